#include "reports/webPageCache.h"

#include <atomic>

#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "reports/fwebUnit1.h"
#include "reports/webPageKit.h"

namespace fweb {

namespace {

std::atomic<quint64> lastSerial{0};

// The generation that the page being built on this thread read its rows in.
thread_local PageCache::Generation* tReadGeneration = nullptr;

}  // namespace

// ---- page files ------------------------------------------------------------------------

void PageFiles::save(const QString& name, const QByteArray& bytes, quint64 serial)
{
    std::lock_guard<std::mutex> g(m_);
    saveLocked(name, bytes, serial);
}

void PageFiles::ensure(const QString& name, const QByteArray& bytes, quint64 serial)
{
    std::lock_guard<std::mutex> g(m_);
    if (holds_.value(webRoot() + name) != serial)
        saveLocked(name, bytes, serial);
}

void PageFiles::saveLocked(const QString& name, const QByteArray& bytes, quint64 serial)
{
    const QString path = webRoot() + name;
    holds_.remove(path);
    saveInWebRoot(name, bytes);
    holds_.insert(path, serial);
}

// ---- page cache ------------------------------------------------------------------------

bool PageCache::find(const QByteArray& key, const Generation& gen, Answer& out)
{
    std::lock_guard<std::mutex> g(m_);
    if (!(gen == gen_))
        return false;
    const auto it = index_.find(key);
    if (it == index_.end())
        return false;
    lru_.splice(lru_.begin(), lru_, it->second);
    out = it->second->answer;
    ++hits_;
    return true;
}

void PageCache::store(const QByteArray& key, const Generation& gen, const Answer& answer)
{
    std::lock_guard<std::mutex> g(m_);
    ++builds_;
    if (!(gen == gen_)) {
        // Answers of another generation are never valid again.
        lru_.clear();
        index_.clear();
        bytes_ = 0;
        gen_ = gen;
    }
    if (const auto it = index_.find(key); it != index_.end())
        drop(it->second);
    const qint64 cost = key.size() + answer.bytes.size();
    if (cost > kPageCacheEntryBytes)
        return;
    while (!lru_.empty() && (int(lru_.size()) >= kPageCacheEntries || bytes_ + cost > kPageCacheBytes))
        drop(std::prev(lru_.end()));
    lru_.push_front({key, answer});
    index_.emplace(key, lru_.begin());
    bytes_ += cost;
}

PageCacheStats PageCache::stats()
{
    std::lock_guard<std::mutex> g(m_);
    return {int(lru_.size()), bytes_, hits_, builds_};
}

void PageCache::drop(Iter it)
{
    bytes_ -= it->key.size() + it->answer.bytes.size();
    index_.erase(it->key);
    lru_.erase(it);
}

// ---- builds in flight ------------------------------------------------------------------

std::shared_ptr<BuildsInFlight::Flight> BuildsInFlight::join(const QByteArray& key, const PageCache::Generation& gen,
                                                             bool& builder)
{
    std::lock_guard<std::mutex> g(m_);
    const auto it = flights_.find(key);
    if (it != flights_.end() && it->second->gen == gen && !it->second->done) {
        builder = false;
        return it->second;
    }
    builder = it == flights_.end();
    if (!builder)
        return nullptr;  // an older generation's build runs: build alone
    auto f = std::make_shared<Flight>();
    f->gen = gen;
    flights_.emplace(key, f);
    return f;
}

bool BuildsInFlight::wait(const std::shared_ptr<Flight>& f, QByteArray& bytes)
{
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait(lk, [&] { return f->done; });
    bytes = f->bytes;
    return f->ok;
}

void BuildsInFlight::finish(const QByteArray& key, const std::shared_ptr<Flight>& f, bool ok, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> g(m_);
    f->ok = ok;
    f->bytes = bytes;
    f->done = true;
    flights_.erase(key);
    cv_.notify_all();
}

// ---- the shared instances and the generation -------------------------------------------

PageCache& pageCache()
{
    static PageCache c;
    return c;
}

PageFiles& pageFiles()
{
    static PageFiles f;
    return f;
}

BuildsInFlight& buildsInFlight()
{
    static BuildsInFlight b;
    return b;
}

PageCacheStats pageCacheStats()
{
    return pageCache().stats();
}

quint64 nextSerial()
{
    return ++lastSerial;
}

PageCache::Generation currentGeneration()
{
    return {TDataModule1::changeCount(), sysclock::today()};
}

void watchReadGeneration(PageCache::Generation* gen)
{
    tReadGeneration = gen;
}

PageReads::PageReads() : hold_(DataModule1->hold())
{
    if (tReadGeneration)
        *tReadGeneration = currentGeneration();
}

}  // namespace fweb

/*
 * Lets built web pages be reused while neither the database's change count nor the day has
 * changed. A generation pairs those two values: PageReads notes it under the data module's lock
 * when a build starts reading, and the cache answers only for the generation it holds. Requests
 * for a page already being built wait on its flight, and a page file is rewritten only when its
 * recorded serial differs. Cache, file records and flights each have their own mutex and one
 * shared instance.
 */
#include "reports/webPageCache.h"

#include <QFile>
#include <atomic>
#include <ctime>
#include <stdexcept>

#include <cstdio>
#include <unistd.h>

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

void PageFiles::place(const QString& name, const QByteArray& tempPath, quint64 serial)
{
    std::lock_guard<std::mutex> g(m_);
    const QString path = webRoot() + name;
    // The record goes before the rename, so a failure leaves the name unknown and the next
    // ensure() writes the file again. The new serial is noted only after the rename has succeeded.
    holds_.remove(path);
    if (::rename(tempPath.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tempPath.constData());
        throw std::runtime_error("cannot write the page file " + path.toStdString());
    }
    holds_.insert(path, serial);
}

void PageFiles::ensure(const QString& name, const PageAnswer& answer)
{
    std::lock_guard<std::mutex> g(m_);
    // A name without a record yields 0, which no serial from nextSerial() equals, so an unknown
    // file is written.
    if (holds_.value(webRoot() + name) != answer.serial)
        saveLocked(name, answer);
}

void PageFiles::saveLocked(const QString& name, const PageAnswer& answer)
{
    const QString path = webRoot() + name;
    holds_.remove(path);
    if (answer.file)
        copyInWebRoot(name, answer.file->fd(), answer.file->size());
    else
        saveInWebRoot(name, answer.bytes);
    holds_.insert(path, answer.serial);
}

// ---- page cache ------------------------------------------------------------------------

bool PageFiles::holds(const QString& name, quint64 serial)
{
    // While a page file is being written the handler answers instead: the event thread never waits.
    std::unique_lock<std::mutex> g(m_, std::try_to_lock);
    return g.owns_lock() && holds_.value(webRoot() + name) == serial;
}

void PageCache::countHit()
{
    std::lock_guard<std::mutex> g(m_);
    ++hits_;
}

bool PageCache::find(const QByteArray& key, const Generation& gen, Answer& out, bool count)
{
    std::lock_guard<std::mutex> g(m_);
    if (!(gen == gen_))
        return false;
    const auto it = index_.find(key);
    if (it == index_.end())
        return false;
    // splice() moves the node without invalidating iterators, so the one kept in index_ stays
    // good.
    lru_.splice(lru_.begin(), lru_, it->second);
    out = it->second->answer;
    hits_ += count ? 1 : 0;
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
        bytes_ = fileBytes_ = 0;
        gen_ = gen;
    }
    if (const auto it = index_.find(key); it != index_.end())
        drop(it->second);
    const qint64 cost = key.size() + answer.bytes.size();
    const qint64 fileCost = answer.file ? answer.file->size() : 0;
    // An answer over these limits still counts as a build but is not kept, and the key's previous
    // entry is already gone by now.
    if (cost > kPageCacheEntryBytes || fileCost > kPageCacheFileBytes)
        return;
    // Entries leave from the least recently used end until count, memory and file size all have
    // room: with 64 held, a new key drops one even when bytes are plentiful.
    while (!lru_.empty() && (int(lru_.size()) >= kPageCacheEntries || bytes_ + cost > kPageCacheBytes ||
                             fileBytes_ + fileCost > kPageCacheFileBytes))
        drop(std::prev(lru_.end()));
    lru_.push_front({key, answer});
    index_.emplace(key, lru_.begin());
    bytes_ += cost;
    fileBytes_ += fileCost;
}

PageCacheStats PageCache::stats()
{
    std::lock_guard<std::mutex> g(m_);
    return {int(lru_.size()), bytes_, fileBytes_, hits_, builds_};
}

// Takes the iterator by value, since erasing from index_ destroys the copy stored there. The list
// node goes last because it owns the key used for that erase. The caller holds m_.
void PageCache::drop(Iter it)
{
    bytes_ -= it->key.size() + it->answer.bytes.size();
    fileBytes_ -= it->answer.file ? it->answer.file->size() : 0;
    index_.erase(it->key);
    lru_.erase(it);
}

// ---- builds in flight ------------------------------------------------------------------

std::shared_ptr<BuildsInFlight::Flight> BuildsInFlight::join(const QByteArray& key, const PageCache::Generation& gen,
                                                             bool& builder)
{
    std::lock_guard<std::mutex> g(m_);
    const auto it = flights_.find(key);
    // Same generation: share the running flight. No flight: the caller becomes the builder and
    // must call finish(), or the waiters never wake. Another generation's flight: null with
    // builder false, and no finish(), which would erase the other build's entry.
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

bool BuildsInFlight::wait(const std::shared_ptr<Flight>& f, PageAnswer& answer)
{
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait(lk, [&] { return f->done; });
    answer = f->answer;
    return f->ok;
}

void BuildsInFlight::finish(const QByteArray& key, const std::shared_ptr<Flight>& f, bool ok, const PageAnswer& answer)
{
    std::lock_guard<std::mutex> g(m_);
    f->ok = ok;
    f->answer = answer;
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

namespace {

// Today by the system clock, without the time zone's lock on every request: the day is worked out
// again only when the time leaves the day's span (or another clock is installed).
QDate today()
{
    if (!dynamic_cast<const sysclock::SystemClock*>(&sysclock::clock()))
        return sysclock::today();
    static std::mutex m;
    static QDate day;
    // The span starts empty, so the first call works the day out.
    static qint64 from = 1, until = 0;  // the day's span, seconds since the epoch
    const qint64 t = std::time(nullptr);
    std::lock_guard<std::mutex> g(m);
    if (t < from || t >= until) {
        day = sysclock::today();
        from = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
        until = QDateTime(day.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    }
    return day;
}

}  // namespace

PageCache::Generation currentGeneration()
{
    return {TDataModule1::changeCount(), today()};
}

void watchReadGeneration(PageCache::Generation* gen)
{
    tReadGeneration = gen;
}

// hold_ is declared first and so initialised first: the change count and the noted generation are
// read under the lock. Attempts 0 to 2 yield between slices, later ones do not.
PageReads::PageReads(int attempt)
    : hold_(DataModule1->holdAfterOthers()), yielding_(attempt < kYieldingAttempts),
      changes_(TDataModule1::changeCount())
{
    if (tReadGeneration)
        *tReadGeneration = currentGeneration();
}

void PageReads::pause()
{
    if (yielding_)
        hold_.release();
}

bool PageReads::resume()
{
    if (hold_.held())
        return true;
    hold_ = DataModule1->holdAfterOthers();
    // changes_ keeps the count from the start of the build, so a change during an earlier pause
    // also makes this false.
    return TDataModule1::changeCount() == changes_;
}

}  // namespace fweb

#pragma once
// The reuse of built pages: answers kept by page and query while the data module's change count
// and the day stay the same, the page files of the web root with the answer each holds, and the
// sharing of one build among requests that ask for the same page at once.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "db/dataModuleUnit1.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"

namespace fweb {

// Built pages are kept for reuse, by page and the values of the keys it reads, while the data
// module's change count and the day stay the same: at most this many answers, those in memory
// none larger and none more in all, those in files (larger pages) none more in all.
constexpr int kPageCacheEntries = 64;
constexpr qint64 kPageCacheEntryBytes = TWebPage::kInMemory;
constexpr qint64 kPageCacheBytes = 32 << 20;
constexpr qint64 kPageCacheFileBytes = 512 << 20;
struct PageCacheStats {
    int entries = 0;
    qint64 bytes = 0;
    qint64 fileBytes = 0;
    quint64 hits = 0;    // answers reused since the start
    quint64 builds = 0;  // pages built and offered to the cache since the start
};
PageCacheStats pageCacheStats();

// A built page: its bytes, or for a large page the file that holds them.
struct PageAnswer {
    QByteArray bytes;
    std::shared_ptr<const httpserver::BodyFile> file;
    quint64 serial = 0;
};

// The page files of the web root with the answer each holds, so that a reused answer rewrites
// a file only when the file holds another one. Every file is written under a temporary name and
// renamed into place.
class PageFiles {
public:
    // The page's temporary file (a page in a file) becomes the named file.
    void place(const QString& name, const QByteArray& tempPath, quint64 serial);
    void ensure(const QString& name, const PageAnswer& answer);
    // Whether the named file holds the answer of that serial number now.
    bool holds(const QString& name, quint64 serial);

private:
    void saveLocked(const QString& name, const PageAnswer& answer);

    std::mutex m_;
    QHash<QString, quint64> holds_;  // 0 or missing: unknown
};

// Built answers by document and raw query, valid while the change count of the data module and
// the day stay as they were when the answers were built; least recently used first out.
class PageCache {
public:
    struct Generation {
        quint64 changes = 0;
        QDate day;
        bool operator==(const Generation&) const = default;
    };
    using Answer = PageAnswer;

    // A reused answer; counted as a hit unless only looked at (then count it with countHit()).
    bool find(const QByteArray& key, const Generation& gen, Answer& out, bool count = true);
    void countHit();
    void store(const QByteArray& key, const Generation& gen, const Answer& answer);
    PageCacheStats stats();

private:
    struct Entry {
        QByteArray key;
        Answer answer;
    };
    using Iter = std::list<Entry>::iterator;

    void drop(Iter it);

    std::mutex m_;
    Generation gen_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<QByteArray, Iter> index_;
    qint64 bytes_ = 0, fileBytes_ = 0;
    quint64 hits_ = 0, builds_ = 0;
};

// Builds of the same page at the same generation share one answer: requests that come while
// a build runs wait for it instead of building and holding a copy of their own.
class BuildsInFlight {
public:
    struct Flight {
        PageCache::Generation gen;
        bool done = false;
        bool ok = false;
        PageAnswer answer;
    };

    // The build of the key that runs now, or null when this request is to build (then finish()).
    std::shared_ptr<Flight> join(const QByteArray& key, const PageCache::Generation& gen, bool& builder);
    bool wait(const std::shared_ptr<Flight>& f, PageAnswer& answer);
    void finish(const QByteArray& key, const std::shared_ptr<Flight>& f, bool ok, const PageAnswer& answer);

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::unordered_map<QByteArray, std::shared_ptr<Flight>> flights_;
};

PageCache& pageCache();
PageFiles& pageFiles();
BuildsInFlight& buildsInFlight();

// A new serial number for a built answer (never 0).
quint64 nextSerial();
// The data module's change count and today.
PageCache::Generation currentGeneration();
// Where the page built on this thread notes the generation its rows are read in; null: nowhere.
void watchReadGeneration(PageCache::Generation* gen);

// The data module's lock for the reads of one page build. A writer that reads all its rows at
// once takes it once and releases it (done()) before it writes the page text. A writer that
// reads in slices gives it up between them (pause()), and takes it again only after the window
// thread's waiting statements (resume()); resume() is false when the data changed meanwhile, and
// the writer then builds its page again. A build that has started again too often keeps the lock
// through all its slices, so that it ends. (Every query reads into its own result object, so
// nothing but the reads needs the lock.)
class PageReads {
public:
    // Attempts after which the slices of a build are read under one hold of the lock.
    static constexpr int kYieldingAttempts = 3;

    explicit PageReads(int attempt = 0);
    void done() { hold_.release(); }
    void pause();
    [[nodiscard]] bool resume();

private:
    TDataModule1::Hold hold_;
    bool yielding_;
    quint64 changes_;
};

}  // namespace fweb

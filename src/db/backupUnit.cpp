#include "db/backupUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <sqlcipher/sqlite3.h>

#include "db/dataModuleUnit1.h"
#include "db/schema.h"
#include "db/sqlitedb.h"
#include "platform/dateformats.h"
#include "platform/textcodec.h"
#include "platform/atomicfile.h"
#include "platform/clock.h"

namespace backup {

namespace {

const QString kCopySuffix = QStringLiteral("fb.bak");
constexpr qint64 kCopyChunk = 4 << 20;
// Whole snapshots started before one is taken without a write in between; then the next tick.
constexpr int kSnapshotTries = 3;
// Page cache of a check's own connection, in KiB: the check reads every page once.
constexpr int kCheckCacheKiB = 2048;
constexpr int kRowsPerRead = 5000;
constexpr qint64 kPumpEveryMs = 40;

[[noreturn]] void fail(const QString& why)
{
    throw BackupError(why);
}

QString what(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

TDataModule1& module()
{
    if (!DataModule1)
        fail(QStringLiteral("no data module"));
    return *DataModule1;
}

QString systemReason(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

[[noreturn]] void failSystem(const QString& what, const QString& path, int e)
{
    const QString reason = systemReason(e);
    throw AutoBackupError(QStringLiteral("%1 %2: %3").arg(what, path, reason), what + QLatin1Char(':') + reason);
}

// The shared whole-file writer, its failures carried as the copies' own ("cannot write <path>: <reason>").
class AtomicFile {
public:
    explicit AtomicFile(const QString& target) : target_(target), out_(opened(target)) {}

    QString tempPath() const { return out_->tempPath(); }
    void rewind() { step([&] { out_->rewind(); }); }
    void write(const char* data, qint64 size) { step([&] { out_->write(data, size); }); }
    void finish() { step([&] { out_->finish(); }); }
    void commit() { step([&] { out_->commit(); }); }

private:
    // Backup copies are readable by their owner only.
    static std::unique_ptr<atomicfile::Writer> opened(const QString& target)
    {
        try {
            return std::make_unique<atomicfile::Writer>(target, 0600);
        } catch (const atomicfile::WriteError& e) {
            failSystem(QStringLiteral("cannot write"), target, e.errorNumber());
        }
    }
    template <typename F>
    void step(F f)
    {
        try {
            f();
        } catch (const atomicfile::WriteError& e) {
            failSystem(QStringLiteral("cannot write"), target_, e.errorNumber());
        }
    }

    QString target_;
    std::unique_ptr<atomicfile::Writer> out_;
};

// Streams the file from into out.
void streamInto(const QString& from, AtomicFile& out)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        failSystem(QStringLiteral("cannot read"), from, errno);
    QByteArray buf(kCopyChunk, Qt::Uninitialized);
    try {
        while (true) {
            const ssize_t n = ::read(in, buf.data(), size_t(buf.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failSystem(QStringLiteral("cannot read"), from, errno);
            if (n == 0)
                break;
            out.write(buf.constData(), n);
        }
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

QString sameFolderKey(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// Only a copy of this folder, named as the copies are, is ever deleted for a line of a list.
void deleteListedCopy(const QString& listed, const QString& folder)
{
    const QFileInfo fi(listed);
    if (sameFolderKey(fi.absolutePath()) != sameFolderKey(folder))
        return;
    if (!fi.fileName().endsWith(kCopySuffix, Qt::CaseInsensitive))
        return;
    QFile::remove(fi.absoluteFilePath());
}

// Lists a copy that took its place: the oldest beyond five go, file and line.
void listCopy(const QString& copy, const QString& listPath, const QString& folder)
{
    QStringList lines = readList(listPath);
    lines.removeAll(copy);
    lines << copy;
    while (lines.size() > kKeepCopies) {
        deleteListedCopy(lines.first(), folder);
        lines.removeFirst();
    }
    writeList(listPath, lines);
}

// Reconnects after a restore; a database that cannot be read is a backup error.
void probeWorkingDatabase()
{
    try {
        module().query(QStringLiteral("select * from rikau limit 1"));
    } catch (const DbError& e) {
        throw AutoBackupError(e.message(), QStringLiteral("read:") + e.message());
    }
}

// What identifies one state of the working file from outside the program.
struct FileId {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId fileIdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

enum class Snapshot { Taken, Busy };

// The working file's bytes into out, a chunk at a time under the data module's lock, so that the
// window thread waits at most for one chunk. Every chunk comes from the state of the first: a
// write in between (the change counter moved) starts the snapshot again. Busy while a
// transaction is open, when the file kept changing, or when cancelled.
Snapshot snapshotInto(AtomicFile& out, QByteArray* key, quint64* count, const std::atomic<bool>* cancel)
{
    TDataModule1& dm = module();
    const QString path = TDataModule1::databasePath();
    QByteArray buf(kCopyChunk, Qt::Uninitialized);
    for (int attempt = 0; attempt < kSnapshotTries; ++attempt) {
        out.rewind();
        int in = -1;
        struct Closer {
            int& fd;
            ~Closer()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } closer{in};
        quint64 start = 0;
        qint64 offset = 0;
        while (true) {
            if (cancel && cancel->load())
                return Snapshot::Busy;
            ssize_t n = 0;
            {
                const auto hold = dm.hold();
                // A copy taken inside a transaction could hold half of it.
                if (dm.inTransaction())
                    return Snapshot::Busy;
                if (in < 0) {
                    if (dm.keyText().isEmpty())
                        dm.loadKey();
                    *key = dm.keyText().toLatin1();
                    start = TDataModule1::changeCount();
                    in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
                    if (in < 0)
                        failSystem(QStringLiteral("cannot read"), path, errno);
                } else if (TDataModule1::changeCount() != start) {
                    break;
                }
                do
                    n = ::pread(in, buf.data(), size_t(buf.size()), offset);
                while (n < 0 && errno == EINTR);
                if (n < 0)
                    failSystem(QStringLiteral("cannot read"), path, errno);
            }
            if (n == 0) {
                *count = start;
                return Snapshot::Taken;
            }
            out.write(buf.constData(), n);
            offset += n;
        }
    }
    return Snapshot::Busy;
}

QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---- full backup: field types and the values written ---------------------------------------

enum class Kind { Number, Boolean, Text, Date, Time, DateTime, Other };

// Declared types as the database components read them.
Kind fieldKind(const QString& declared)
{
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty())
        return Kind::Number;
    if (d.startsWith(QLatin1String("DATETIME")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return Kind::DateTime;
    if (d.startsWith(QLatin1String("DATE")))
        return Kind::Date;
    if (d.startsWith(QLatin1String("TIME")))
        return Kind::Time;
    if (d.startsWith(QLatin1String("BOOL")))
        return Kind::Boolean;
    for (const char* t : {"CHAR", "TEXT", "CLOB", "STRING", "MEMO"})
        if (d.contains(QLatin1String(t)))
            return Kind::Text;
    for (const char* n : {"INT", "WORD", "NUMERIC", "DECIMAL", "REAL", "FLOA", "DOUB", "CURRENCY", "MONEY"})
        if (d.contains(QLatin1String(n)))
            return Kind::Number;
    return Kind::Other;
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

QString dateTimeText(const QDateTime& t)
{
    const QString date = dateformats::storedDateText(t.date());
    if (t.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + t.time().toString(QStringLiteral("hh:mm:ss"));
}

// Digits at [from, from + n) of s as a number, or -1.
int digitsAt(const QString& s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-mm-dd" at from, a real date.
bool isDateTextAt(const QString& s, int from)
{
    return s.size() >= from + 10 && s[from + 4] == u'-' && s[from + 7] == u'-'
           && QDate::isValid(digitsAt(s, from, 4), digitsAt(s, from + 5, 2), digitsAt(s, from + 8, 2));
}

// "hh:mm:ss" at from, a real time.
bool isTimeTextAt(const QString& s, int from)
{
    return s.size() >= from + 8 && s[from + 2] == u':' && s[from + 5] == u':'
           && QTime::isValid(digitsAt(s, from, 2), digitsAt(s, from + 3, 2), digitsAt(s, from + 6, 2));
}

std::optional<QDateTime> readDateTime(const QString& s)
{
    const QString t = s.trimmed();
    for (const char* f : {" hh:mm:ss:zzz", " hh:mm:ss.zzz", " hh:mm:ss", " hh:mm", ""}) {
        const QDateTime d = QDateTime::fromString(t, dateformats::kStoredDateFormat + QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> readTime(const QString& s)
{
    const QString t = s.trimmed();
    for (const char* f : {"hh:mm:ss:zzz", "hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
        const QTime d = QTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Values written for empty date and time columns: the moment of the copy.
struct Stamps {
    explicit Stamps(const QDateTime& now)
        : date(dateformats::storedDateText(now.date())),
          time(now.time().toString(QStringLiteral("hh:mm:ss"))),
          dateTime(dateTimeText(now))
    {
    }
    QVariant date, time, dateTime;
};

// The value written for one column; nullopt leaves the column out so that its default applies.
// A value that its type cannot convert is copied as it stands rather than lost. Texts already in
// the written form come back as they are, without the slower parsers.
std::optional<QVariant> backupValue(Kind k, const QVariant& v, const Stamps& now)
{
    const bool null = !v.isValid() || v.isNull();
    switch (k) {
    case Kind::Number:
        if (null)
            return QVariant(qint64(0));
        if (isText(v)) {
            bool ok = false;
            const qint64 i = v.toString().trimmed().toLongLong(&ok);
            if (ok)
                return QVariant(i);
            const double d = v.toString().trimmed().toDouble(&ok);
            if (ok)
                return QVariant(d);
        }
        return v;
    case Kind::Boolean: {
        if (null)
            return QVariant(qint64(0));
        if (isText(v)) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(1));
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(0));
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok ? QVariant(qint64(d != 0 ? 1 : 0)) : v;
        }
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return QVariant(qint64(v.toDouble() != 0 ? 1 : 0));
    }
    case Kind::Text:
    case Kind::Other:
        if (null)
            return std::nullopt;
        return v;
    case Kind::Date:
        // A date text is written as it is; anything else is kept.
        return null ? now.date : v;
    case Kind::Time: {
        if (null)
            return now.time;
        if (!isText(v))
            return v;
        const QString s = v.toString();
        if (s.size() == 8 && isTimeTextAt(s, 0))
            return v;
        const auto t = readTime(s);
        return t ? QVariant(t->toString(QStringLiteral("hh:mm:ss"))) : v;
    }
    case Kind::DateTime: {
        if (null)
            return now.dateTime;
        if (!isText(v))
            return v;
        const QString s = v.toString();
        if (s.size() == 10 && isDateTextAt(s, 0))
            return v;
        if (s.size() == 19 && isDateTextAt(s, 0) && s[10] == u' ' && isTimeTextAt(s, 11)
            && QStringView(s).mid(11) != QLatin1String("00:00:00"))
            return v;
        const auto t = readDateTime(s);
        return t ? QVariant(dateTimeText(*t)) : v;
    }
    }
    return v;
}

struct Column {
    QString name;
    QString type;      // as declared
    QVariant dflt;     // the default's text, null when none
};

// A table's columns in order; empty when the table is missing.
QList<Column> tableColumns(const std::function<ResultSet(const QString&)>& run, const QString& table)
{
    QList<Column> cols;
    try {
        const ResultSet info = run(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(table)));
        for (int r = 0; r < info.rowCount(); ++r)
            cols << Column{info.value(r, QStringLiteral("name")).toString(), info.value(r, QStringLiteral("type")).toString(),
                           info.value(r, QStringLiteral("dflt_value"))};
    } catch (const DbError&) {
    }
    return cols;
}

// Columns that the start-up's upgrades added to the working table are added to the new one,
// so that their values are copied too.
void addMissingColumns(SqliteDb& bat, const QString& table, const QList<Column>& source, QSet<QString>& inTarget)
{
    for (const Column& c : source) {
        if (inTarget.contains(c.name.toLower()))
            continue;
        QString def = quoteId(c.name);
        if (!c.type.isEmpty())
            def += QLatin1Char(' ') + c.type;
        if (!c.dflt.isNull())
            def += QStringLiteral(" default ") + c.dflt.toString();
        try {
            bat.exec(QStringLiteral("alter table %1 add column %2").arg(quoteId(table), def));
            inTarget.insert(c.name.toLower());
        } catch (const DbError&) {
        }
    }
}

class Pump {
public:
    explicit Pump(const FullBackupHooks& h) : hooks_(h) { timer_.start(); }
    void operator()(bool now = false)
    {
        if (hooks_.processEvents && (now || timer_.elapsed() >= kPumpEveryMs)) {
            hooks_.processEvents();
            timer_.restart();
        }
    }

private:
    const FullBackupHooks& hooks_;
    QElapsedTimer timer_;
};

struct CopyColumn {
    int index;       // in the rows read
    QString quoted;  // name for the insert
    Kind kind;
};

// Inserts of one table, prepared once for each set of columns that take part.
class TableInserter {
public:
    TableInserter(SqliteDb& bat, const QString& table) : bat_(bat), table_(quoteId(table)) {}

    // A row whose insert fails is passed over.
    void insert(const QList<CopyColumn>& cols, const QVariantList& row, const Stamps& now)
    {
        QByteArray used(cols.size(), '0');
        QVariantList values;
        values.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            auto v = backupValue(cols[i].kind, row[cols[i].index], now);
            if (!v)
                continue;
            used[i] = '1';
            values << std::move(*v);
        }
        SqliteDb::Prepared* st = statement(cols, used);
        if (!st)
            return;
        try {
            st->exec(values);
        } catch (const DbError&) {
        }
    }

private:
    SqliteDb::Prepared* statement(const QList<CopyColumn>& cols, const QByteArray& used)
    {
        auto it = cache_.find(used);
        if (it != cache_.end())
            return it->second.get();
        QStringList names, marks;
        for (int i = 0; i < cols.size(); ++i) {
            if (used[i] == '1') {
                names << cols[i].quoted;
                marks << QStringLiteral("?");
            }
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(table_)
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table_, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        std::unique_ptr<SqliteDb::Prepared> st;
        try {
            st = std::make_unique<SqliteDb::Prepared>(bat_, sql);
        } catch (const DbError&) {
        }
        return cache_.emplace(used, std::move(st)).first->second.get();
    }

    SqliteDb& bat_;
    QString table_;
    std::map<QByteArray, std::unique_ptr<SqliteDb::Prepared>> cache_;
};

// Copies one table row by row, in row order, in one transaction of the new file.
void copyTable(TDataModule1& dm, SqliteDb& bat, const QString& table, Pump& pump)
{
    const auto target = tableColumns([&](const QString& q) { return bat.query(q); }, table);
    if (target.isEmpty())
        return;  // not in the new file's schema
    const auto source = tableColumns([&](const QString& q) { return dm.query(q); }, table);
    QHash<QString, QString> declared;
    for (const Column& c : source)
        declared.insert(c.name.toLower(), c.type);
    QSet<QString> inTarget;
    for (const Column& c : target)
        inTarget.insert(c.name.toLower());
    addMissingColumns(bat, table, source, inTarget);

    const QString sql = QStringLiteral("select rowid as \"_backup_rowid_\", * from %1 where rowid > ? order by rowid limit %2")
                            .arg(quoteId(table))
                            .arg(kRowsPerRead);
    try {
        bat.exec(QStringLiteral("begin"));
    } catch (const DbError&) {
    }
    bool byRowid = true;
    qint64 last = std::numeric_limits<qint64>::min();
    bool layoutKnown = false;
    QList<CopyColumn> cols;
    {
        TableInserter inserter(bat, table);
        while (true) {
            ResultSet chunk;
            try {
                chunk = byRowid ? dm.query(sql, {last}) : dm.query(QStringLiteral("select * from %1").arg(quoteId(table)));
            } catch (const DbError&) {
                if (byRowid && !layoutKnown) {
                    byRowid = false;  // a table without row numbers: read whole
                    continue;
                }
                break;
            }
            if (!layoutKnown) {
                const QStringList names = chunk.columns();
                for (int c = byRowid ? 1 : 0; c < names.size(); ++c) {
                    const QString lower = names[c].toLower();
                    if (lower != QLatin1String("id") && inTarget.contains(lower))
                        cols << CopyColumn{c, quoteId(names[c]), fieldKind(declared.value(lower))};
                }
                layoutKnown = true;
            }
            const Stamps now(sysclock::now());
            for (const QVariantList& row : chunk.rows()) {
                inserter.insert(cols, row, now);
                pump();
            }
            if (!byRowid || chunk.rowCount() < kRowsPerRead)
                break;
            last = chunk.value(chunk.rowCount() - 1, 0).toLongLong();
        }
    }
    try {
        bat.exec(QStringLiteral("commit"));
    } catch (const DbError&) {
        try {
            bat.exec(QStringLiteral("rollback"));
        } catch (const DbError&) {
        }
    }
}

QStringList workingTables(TDataModule1& dm)
{
    QStringList names;
    const ResultSet master = dm.query(QStringLiteral("select * from sqlite_master"));
    for (int r = 0; r < master.rowCount(); ++r) {
        try {
            if (master.value(r, QStringLiteral("type")).toString() == QLatin1String("table"))
                names << master.value(r, QStringLiteral("name")).toString();
        } catch (const DbError&) {
        }
    }
    return names;
}

// A new, empty file beside target for the database to be built in.
QString reserveBeside(const QString& target)
{
    QTemporaryFile t(target + QStringLiteral(".XXXXXX"));
    t.setAutoRemove(false);
    if (!t.open())
        fail(QStringLiteral("cannot write in the folder of %1: %2").arg(target, t.errorString()));
    const QString path = t.fileName();
    t.close();
    return path;
}

void removeDatabaseSidecars(const QString& path)
{
    for (const char* s : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(s));
}

void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

// The connection of the check that runs in the background, so that it can be interrupted.
std::mutex g_checkingMutex;
sqlite3* g_checking = nullptr;

struct Interruptible {
    explicit Interruptible(sqlite3* db)
    {
        const std::lock_guard<std::mutex> l(g_checkingMutex);
        g_checking = db;
    }
    ~Interruptible()
    {
        const std::lock_guard<std::mutex> l(g_checkingMutex);
        g_checking = nullptr;
    }
};

void interruptBackgroundCheck()
{
    const std::lock_guard<std::mutex> l(g_checkingMutex);
    if (g_checking)
        sqlite3_interrupt(g_checking);
}

// True when the file opens with the key, holds a schema and passes the engine's quick check,
// on a connection of its own with a small page cache (the check reads every page once).
bool opensWithKey(const QString& path, const QByteArray& key, QString* why, bool background = false)
{
    try {
        SqliteDb probe;
        probe.open(path, key, false);
        if (probe.query(QStringLiteral("select count(*) from sqlite_master")).value(0, 0).toLongLong() == 0) {
            *why = QStringLiteral("%1 holds no tables").arg(path);
            return false;
        }
        probe.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCheckCacheKiB));
        std::optional<Interruptible> registered;
        if (background)
            registered.emplace(probe.handle());
        const QString check = quickCheck(probe);
        if (check != QLatin1String("ok")) {
            *why = QStringLiteral("%1 is damaged: %2").arg(path, checkSummary(check));
            return false;
        }
        return true;
    } catch (const DbError& e) {
        *why = QStringLiteral("%1: %2").arg(path, e.message());
        return false;
    }
}

}  // namespace

// ---- names and list files -------------------------------------------------------------------

QString quickCheck(SqliteDb& db)
{
    const ResultSet r = db.query(QStringLiteral("PRAGMA quick_check"));
    QStringList lines;
    for (int i = 0; i < r.rowCount(); ++i)
        lines << r.value(i, 0).toString();
    return r.isEmpty() ? QStringLiteral("no answer") : lines.join(QLatin1Char('\n'));
}

QString checkSummary(const QString& answer)
{
    QStringList findings;
    for (const QString& line : answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("*** ")))
            findings << line.trimmed();
    if (findings.isEmpty())
        return answer.trimmed();
    if (findings.size() == 1)
        return findings.first();
    return QStringLiteral("%1 (+%2)").arg(findings.first()).arg(findings.size() - 1);
}

QString backupFolder(const QString& datdir)
{
    return datdir + QStringLiteral("datbak/");
}

QString hourStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMdd_hh"));
}

QString hourlyCopyPath(const QString& folder, const QDateTime& t)
{
    return folder + hourStamp(t) + kCopySuffix;
}

QString dailyCopyPath(const QString& folder, const QDate& d)
{
    return folder + d.toString(QStringLiteral("yyyyMMdd")) + kCopySuffix;
}

QString hourlyListPath(const QString& folder)
{
    return folder + QStringLiteral("feibak.txt");
}

QString dailyListPath(const QString& folder)
{
    return folder + QStringLiteral("feidbak.txt");
}

QStringList readList(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    QStringList lines;
    for (QString line : textcodec::fromCodePage936(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void writeList(const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    const QByteArray bytes = textcodec::toCodePage936(text);
    AtomicFile out(path);
    out.write(bytes.constData(), bytes.size());
    out.commit();
}

// ---- automatic copies -----------------------------------------------------------------------

namespace {

// What the automatic copies remember between ticks, for one program folder.
struct CopyState {
    QString programDir;
    QString lastCause;  // told once until a copy succeeds again
    CheckState check = CheckState::NotRun;
    // After a failed check: the hour, the change count and the file it was found in.
    bool blocked = false;
    QString blockedHour;
    quint64 blockedCount = 0;
    FileId blockedFile;
};

std::mutex g_stateMutex;
CopyState g_state;
std::mutex g_jobMutex;  // one run of the copies at a time
std::atomic<int> g_snapshots{0};

// The state of this program folder (a new folder starts afresh); the caller holds g_stateMutex.
CopyState& stateLocked()
{
    if (g_state.programDir != ProgramDir) {
        g_state = CopyState();
        g_state.programDir = ProgramDir;
    }
    return g_state;
}

// True while a failed check stands: the same hour and the working file unchanged.
bool blockedLocked(const CopyState& st, const QDateTime& now)
{
    return st.blocked && st.blockedHour == hourStamp(now) && st.blockedCount == TDataModule1::changeCount()
           && st.blockedFile == fileIdOf(TDataModule1::databasePath());
}

void blockAfterFailedCheck(const QDateTime& now, quint64 count, CheckState check)
{
    const std::lock_guard<std::mutex> l(g_stateMutex);
    CopyState& st = stateLocked();
    st.blocked = true;
    st.blockedHour = hourStamp(now);
    st.blockedCount = count;
    st.blockedFile = fileIdOf(TDataModule1::databasePath());
    if (check != CheckState::NotRun)
        st.check = check;
}

// A snapshot of the working file that failed its check: no copy is kept.
[[noreturn]] void throwDamaged(QString why, const QString& tempPath)
{
    throw AutoBackupError(QStringLiteral("the working database failed the check, no copy kept: ")
                              + why.replace(tempPath, TDataModule1::databasePath()),
                          QStringLiteral("damaged"), true);
}

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// A copy of a checked snapshot, itself checked before it takes target's place.
void copyCheckedFile(const QString& from, const QString& target, const QByteArray& key, const QDateTime& now,
                     quint64 count, const std::atomic<bool>* cancel)
{
    AtomicFile out(target);
    streamInto(from, out);
    out.finish();
    QString why;
    if (!opensWithKey(out.tempPath(), key, &why, true)) {
        if (cancelled(cancel))
            return;
        blockAfterFailedCheck(now, count, CheckState::NotRun);
        throw AutoBackupError(QStringLiteral("the copy failed its check, not kept: ") + why.replace(out.tempPath(), target),
                              QStringLiteral("copy check"));
    }
    out.commit();
}

enum class Run { Done, Skipped };

// The copies due at now (or the working file's check alone); throws AutoBackupError.
Run makeCopies(const QString& folder, const QString& hourlyPath, const QString& dailyPath, const QDateTime& now,
               const std::atomic<bool>* cancel)
{
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot make the folder %1").arg(folder));
    const bool wantHourly = !QFileInfo::exists(hourlyPath);
    const bool wantDaily = !QFileInfo::exists(dailyPath);
    {
        const std::lock_guard<std::mutex> l(g_stateMutex);
        const CopyState& st = stateLocked();
        if (blockedLocked(st, now))
            return Run::Skipped;
        if (!wantHourly && !wantDaily && st.check == CheckState::Passed)
            return Run::Done;
    }
    probeWorkingDatabase();
    // Named as the copy it may become; removed unless it takes that place.
    AtomicFile snap(wantHourly || !wantDaily ? hourlyPath : dailyPath);
    QByteArray key;
    quint64 count = 0;
    if (snapshotInto(snap, &key, &count, cancel) == Snapshot::Busy)
        return Run::Done;  // the next tick tries again
    snap.finish();
    ++g_snapshots;
    // A damaged working file must not take the place of a good copy.
    QString why;
    if (!opensWithKey(snap.tempPath(), key, &why, true)) {
        if (cancelled(cancel))
            return Run::Skipped;
        blockAfterFailedCheck(now, count, CheckState::Failed);
        throwDamaged(why, snap.tempPath());
    }
    {
        const std::lock_guard<std::mutex> l(g_stateMutex);
        CopyState& st = stateLocked();
        st.check = CheckState::Passed;
        st.blocked = false;
    }
    if (wantHourly) {
        snap.commit();
        listCopy(hourlyPath, hourlyListPath(folder), folder);
    }
    if (wantDaily) {
        if (wantHourly)
            copyCheckedFile(hourlyPath, dailyPath, key, now, count, cancel);
        else
            snap.commit();
        if (QFileInfo::exists(dailyPath))
            listCopy(dailyPath, dailyListPath(folder), folder);
    }
    return Run::Done;
}

// One run of the automatic copies; the failure to hand to the window, logged once per cause.
std::optional<AutoBackupError> runCopies(const QString& datdir, const QDateTime& now, const std::atomic<bool>* cancel)
{
    // The worker starts without the data module's lock and may wait; a caller that may hold that
    // lock (autoBackup) must not, so it leaves the copies to a worker that runs.
    std::unique_lock<std::mutex> job(g_jobMutex, std::defer_lock);
    if (cancel)
        job.lock();
    else if (!job.try_lock())
        return std::nullopt;
    const QString folder = backupFolder(datdir);
    const QString hourlyPath = hourlyCopyPath(folder, now);
    std::optional<AutoBackupError> failure;
    Run run = Run::Done;
    try {
        run = makeCopies(folder, hourlyPath, dailyCopyPath(folder, now.date()), now, cancel);
    } catch (const AutoBackupError& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure.emplace(what(e), what(e));
    }
    {
        const std::lock_guard<std::mutex> l(g_stateMutex);
        CopyState& st = stateLocked();
        if (!failure) {
            if (run == Run::Done)
                st.lastCause.clear();
            return std::nullopt;
        }
        failure->hourStamp = hourStamp(now);
        failure->hourlyPath = hourlyPath;
        failure->tell = failure->cause != st.lastCause;
        st.lastCause = failure->cause;
    }
    if (failure->tell && DataModule1)
        DataModule1->WriteErrorLog(QStringLiteral("autoBackup: ") + failure->message());
    return failure;
}

// Whether a tick at now has anything to do.
bool copiesDue(const QString& datdir, const QDateTime& now)
{
    const QString folder = backupFolder(datdir);
    const std::lock_guard<std::mutex> l(g_stateMutex);
    const CopyState& st = stateLocked();
    if (blockedLocked(st, now))
        return false;
    return st.check != CheckState::Passed || !QFileInfo::exists(hourlyCopyPath(folder, now))
           || !QFileInfo::exists(dailyCopyPath(folder, now.date()));
}

}  // namespace

bool copyWorkingFile(const QString& target)
{
    AtomicFile out(target);
    QByteArray key;
    quint64 count = 0;
    if (snapshotInto(out, &key, &count, nullptr) == Snapshot::Busy)
        return false;
    out.finish();
    ++g_snapshots;
    QString why;
    if (!opensWithKey(out.tempPath(), key, &why))
        throwDamaged(why, out.tempPath());
    out.commit();
    return true;
}

void autoBackup(const QString& datdir)
{
    if (auto failure = runCopies(datdir, sysclock::now(), nullptr))
        throw *failure;
}

CheckState workingFileCheck()
{
    const std::lock_guard<std::mutex> l(g_stateMutex);
    return stateLocked().check;
}

int snapshotsTaken()
{
    return g_snapshots.load();
}

int removeLeftoverCopies(const QString& datdir)
{
    // The copy's or the list's name, then the shared writer's marker (or, from older versions, a
    // dot alone) and six characters of mkstemp.
    static const QRegularExpression temp(
        QStringLiteral("^(\\d{8}(_\\d{2})?fb\\.bak|feibak\\.txt|feidbak\\.txt)(\\.|%1)[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(atomicfile::kTempMarker))));
    const QDir folder(backupFolder(datdir));
    if (!folder.exists())
        return 0;
    int removed = 0;
    for (const QFileInfo& fi : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (fi.isSymLink() || !temp.match(fi.fileName()).hasMatch())
            continue;
        const qint64 size = fi.size();
        if (!QFile::remove(fi.absoluteFilePath()))
            continue;
        ++removed;
        if (DataModule1)
            DataModule1->WriteErrorLog(QStringLiteral("autoBackup: removed the temporary file %1 (%2 bytes) that an "
                                                      "interrupted copy left")
                                           .arg(fi.absoluteFilePath())
                                           .arg(size));
    }
    return removed;
}

// ---- the copies off the window thread ---------------------------------------------------------

struct AutoCopies::Worker {
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::optional<AutoBackupError> failure;  // written before done
};

AutoCopies::AutoCopies() = default;

AutoCopies::~AutoCopies()
{
    if (!worker_)
        return;
    worker_->cancel = true;
    interruptBackgroundCheck();
    if (worker_->thread.joinable())
        worker_->thread.join();
}

void AutoCopies::start(const QString& datdir)
{
    if (started_)
        return;
    {
        // A new start of the program: its working file is checked again.
        const std::lock_guard<std::mutex> l(g_stateMutex);
        g_state = CopyState();
        g_state.programDir = ProgramDir;
    }
    removeLeftoverCopies(datdir);
    started_ = true;
    tick(datdir);
}

void AutoCopies::tick(const QString& datdir)
{
    if (!started_)
        return;
    if (worker_) {
        if (!worker_->done)
            return;
        if (worker_->thread.joinable())
            worker_->thread.join();
        std::optional<AutoBackupError> failure = std::move(worker_->failure);
        worker_.reset();
        if (failure)
            throw *failure;
    }
    const QDateTime now = sysclock::now();
    if (!copiesDue(datdir, now))
        return;
    worker_ = std::make_unique<Worker>();
    Worker* w = worker_.get();
    w->thread = std::thread([w, datdir, now] {
        w->failure = runCopies(datdir, now, &w->cancel);
        w->done = true;
    });
}

bool AutoCopies::busy() const
{
    return worker_ && !worker_->done;
}

void AutoCopies::wait()
{
    if (worker_ && worker_->thread.joinable())
        worker_->thread.join();
}

QString autoBackupErrorText(const AutoBackupError& e)
{
    if (e.damaged)
        return QStringLiteral("数据库文件已损坏，没有做这次备份，以前的备份副本都保留着。"
                              "请用主菜单的“恢复数据库”选一个备份副本恢复。\n")
               + e.message();
    return QStringLiteral("备份文件出错:") + e.hourStamp + QStringLiteral("请在设置系统中检查备份目录是否正确！或者")
           + e.hourlyPath + QStringLiteral("盘没有空间了！！") + QStringLiteral("或者根本就没有") + e.hourlyPath
           + QStringLiteral("盘?");
}

// ---- full backup ----------------------------------------------------------------------------

bool isWorkingFile(const QString& path)
{
    const QString p = QFileInfo(path).absoluteFilePath();
    for (const QString& own : {TDataModule1::databasePath(), TDataModule1::keyFilePath()}) {
        const QFileInfo o(own);
        if (QDir::cleanPath(p) == QDir::cleanPath(o.absoluteFilePath()))
            return true;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == o.canonicalFilePath())
            return true;
    }
    return false;
}

void fullBackup(SqliteDb& batDataBase, const QString& target, const FullBackupHooks& hooks)
{
    batDataBase.close();
    auto labels = [&](const QString& a, const QString& b) {
        if (hooks.labels)
            hooks.labels(a, b);
    };
    QString building;
    QByteArray key;
    try {
        TDataModule1& dm = module();
        if (isWorkingFile(target))
            fail(QStringLiteral("%1 is a file of the working database").arg(target));
        {
            const auto hold = dm.hold();
            if (!dm.connected())
                dm.connect();
            key = dm.keyText().toLatin1();
        }
        building = reserveBeside(target);
        batDataBase.open(building, key, true);
        CreateAllTables(true, &batDataBase);

        Pump pump(hooks);
        const QString structure = QStringLiteral("复制数据库结构.......");
        labels(structure, QStringLiteral("开始......"));
        pump(true);
        const QStringList tables = workingTables(dm);

        const QString data = QStringLiteral("复制表格数据.......");
        labels(data, QStringLiteral("开始......"));
        pump(true);
        for (const QString& t : tables) {
            labels(data, QStringLiteral("复制......") + t);
            pump(true);
            copyTable(dm, batDataBase, t, pump);
        }
        batDataBase.close();
        removeDatabaseSidecars(target);
        renameOver(building, target);
        building.clear();
    } catch (const std::exception& e) {
        batDataBase.close();
        if (!building.isEmpty()) {
            QFile::remove(building);
            removeDatabaseSidecars(building);
        }
        const QString why = what(e);
        if (DataModule1)
            DataModule1->WriteErrorLog(QStringLiteral("fullBackup: ") + why);
        throw BackupError(why);
    }
    try {
        batDataBase.open(target, key, false);
    } catch (const DbError& e) {
        module().WriteErrorLog(QStringLiteral("fullBackup: ") + e.message());
    }
}

// ---- restore --------------------------------------------------------------------------------

void restoreDatabase(const QString& copyPath)
{
    TDataModule1& dm = module();
    const auto hold = dm.hold();
    auto log = [&](const QString& why) { dm.WriteErrorLog(QStringLiteral("restoreDatabase: ") + why); };
    auto refuse = [&](const QString& why) {
        log(why);
        throw BackupError(why);
    };
    if (dm.inTransaction())
        refuse(QStringLiteral("a transaction is open on the working database"));
    try {
        if (dm.keyText().isEmpty())
            dm.loadKey();
    } catch (const DbError& e) {
        refuse(e.message());
    }
    QString why;
    if (!opensWithKey(copyPath, dm.keyText().toLatin1(), &why)) {
        log(why);
        throw UnusableCopyError(why);
    }

    const QString working = TDataModule1::databasePath();
    try {
        AtomicFile out(working);
        streamInto(copyPath, out);
        out.finish();
        // The old connection must not go on with the replaced file, nor its journal with the new one.
        dm.disconnect();
        removeDatabaseSidecars(working);
        out.commit();
    } catch (const std::exception& e) {
        refuse(what(e));
    }
}

// ---- listing --------------------------------------------------------------------------------

QFileInfoList listBackupFiles(const QString& folder, const QString& ext)
{
    QString e = ext;
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    QFileInfoList out;
    const QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.suffix().compare(e, Qt::CaseInsensitive) == 0)
            out << fi;
    return out;
}

QDateTime fileTimeToDateTime(const QFileInfo& file)
{
    const QDateTime born = file.birthTime();
    return born.isValid() ? born.toLocalTime() : file.metadataChangeTime().toLocalTime();
}

}  // namespace backup

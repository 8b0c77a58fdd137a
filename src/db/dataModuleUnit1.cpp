/*
 * Guards one keyed database connection with a re-entrant lock and builds statements, logs and
 * password storage on it. Statements on the module's own connection take the lock, open the
 * database when it is closed (which loads or makes the key) and then run. Possible writes move a
 * process-wide counter that tells callers whether cached results still hold. exec and query let
 * exceptions through, while the runner turns them into false, a log line and a remembered first
 * failure. Work that should yield uses the waiting count and last-use time that ordinary holds
 * leave behind.
 */
#include "db/dataModuleUnit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "db/myinifiles.h"
#include "db/pbkdf2.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "platform/clock.h"

// The constructor does not set this pointer; the destructor clears it, but only when it points to
// the module being destroyed.
TDataModule1* DataModule1 = nullptr;

namespace {

constexpr int kErrorLogKeep = 500;  // more lines than this: the oldest goes before the new one is added
// Applies to new hashes only: each stored hash carries its own count, so changing this leaves
// existing passwords checkable.
constexpr int kHashIterations = 100000;
constexpr int kMaxHashIterations = 10000000;  // bounds a stored value read back from the file
// Must stay a multiple of 4, because hashPassword fills the salt as 32-bit words (16 / 4 = 4 of
// them).
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kHashScheme = QStringLiteral("pbkdf2_sha256");

// The pattern has no AM/PM part, so hh runs from 00 to 23. The fixed width makes text order equal
// time order.
QString dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString strerr(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Must stay a multiple of 4: newKeyText fills the buffer as 32-bit words, here 8 of them.
constexpr int kNewKeyBytes = 32;

// Four decimal digits (the key of an older installation) or 64 hexadecimal characters.
bool isKeyText(const QByteArray& k)
{
    if (k.size() == 4) {
        for (char c : k)
            if (c < '0' || c > '9')
                return false;
        return true;
    }
    // The length alone turns away an empty key or one cut short, before any character is looked
    // at.
    if (k.size() != 2 * kNewKeyBytes)
        return false;
    for (char c : k)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// 32 bytes of the system's random source as 64 hexadecimal characters.
QByteArray newKeyText()
{
    QByteArray raw(kNewKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    return raw.toHex();
}

// Writes an owner-only file through a temporary file in the same folder and a rename.
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    // mkstemp replaces the XXXXXX in this buffer with the name it chose, so the later rename and
    // unlink must use the same buffer. Staying in the target's folder keeps the rename within one
    // file system, where it replaces the target in one step.
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw DbError(QStringLiteral("cannot write the database key file %1: %2").arg(path, strerr(errno)));
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is done; a call
    // interrupted by a signal is simply repeated.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete key.
    ok = ok && ::fsync(fd) == 0;
    // Saved here because close and unlink may overwrite errno before the message is built.
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0)
        return;
    const int why = ok ? errno : err;
    ::unlink(tmpl.constData());
    throw DbError(QStringLiteral("cannot write the database key file %1: %2").arg(path, strerr(why)));
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not tell where two hashes of equal length part.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct StoredHash {
    int iterations = 0;
    QByteArray salt, hash;
};

// "pbkdf2_sha256$<iterations>$<salt>$<hash>", salt and hash in base64.
bool parseStoredHash(const QString& stored, StoredHash* out)
{
    // The base64 alphabet has no '$', so a well-formed value splits into exactly four parts.
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kHashScheme)
        return false;
    bool ok = false;
    const int it = parts[1].toInt(&ok);
    if (!ok || it < 1 || it > kMaxHashIterations)
        return false;
    const auto opts = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), opts);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), opts);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    // The output is filled only after all checks have passed; on false it keeps what it held
    // before.
    out->iterations = it;
    out->salt = salt.decoded;
    out->hash = hash.decoded;
    return true;
}

}  // namespace

TDataModule1::TDataModule1()
{
    noteChange();
}

TDataModule1::~TDataModule1()
{
    // The guard is a local of the destructor body, so it gives the lock back before the mutex, a
    // member, is destroyed.
    const Hold held = hold();
    noteChange();
    db_.close();
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

// ---- connection ---------------------------------------------------------------------------

QString TDataModule1::databasePath()
{
    return ProgramDir + QStringLiteral("data/qmjyi.dat");
}

QString TDataModule1::keyFilePath()
{
    return ProgramDir + QStringLiteral("data/qmjyi.key");
}

void TDataModule1::loadKey()
{
    const Hold held = hold();
    const QString keyFile = keyFilePath();
    const QFileInfo info(keyFile);
    if (info.exists()) {
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read the database key file %1: %2").arg(keyFile, f.errorString()));
        // Trimming lets a key file end in a line break: "1234\n" gives the key 1234.
        const QByteArray k = f.read(256).trimmed();
        if (!isKeyText(k))
            throw DbError(QStringLiteral("the database key file %1 holds no key").arg(keyFile));
        key_ = k;
        return;
    }
    // A database without its key file is never opened with a new key.
    if (QFileInfo::exists(databasePath()))
        throw DbError(QStringLiteral("the database key file %1 is missing; the database %2 cannot be opened without it")
                          .arg(keyFile, databasePath()));
    const QString dir = info.absolutePath();
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("cannot make the folder %1").arg(dir));
    const QByteArray k = newKeyText();
    // The file is written before key_ is set. If writing throws, no key is kept in memory, so no
    // database can come to depend on a key that was never saved.
    writeOwnerOnlyFile(keyFile, k);
    key_ = k;
}

void TDataModule1::connect()
{
    const Hold held = hold();
    // The key stays in memory after the first load, so a reconnect does not read the key file
    // again.
    if (key_.isEmpty())
        loadKey();
    const QString path = databasePath();
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("the database file %1 does not exist").arg(path));
    // Counted before the attempt, so a failed open also makes cached results stale.
    noteChange();
    try {
        db_.open(path, key_, false);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("cannot open the database %1: %2").arg(path, e.message()));
    }
}

void TDataModule1::disconnect()
{
    const Hold held = hold();
    noteChange();
    db_.close();
}

namespace {

// Holds that give way which this thread has now; its other holds then note no use.
thread_local int tGivingWay = 0;
// How long the lock must have been left by those that do not give way before one that does takes
// it, and how long one that gives way waits for such a moment at most (so that it gets on).
constexpr qint64 kQuietNs = 2'000'000;
constexpr qint64 kMostWaitNs = 20'000'000;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Called by release() just before the unlock, so the time is stored while the lock is still held.
// The thread's count goes down here, so a giving-way hold must end on the thread that took it.
void TDataModule1::Hold::ended()
{
    if (givesWay_)
        --tGivingWay;
    else if (lastUse_)
        lastUse_->store(steadyNs());
}

// Inside a giving-way hold, nested hold() calls from the same thread keep a null lastUse_.
// Otherwise the statements of yielding work would restart the quiet period for other yielding
// threads.
void TDataModule1::noteUse(Hold& h)
{
    if (tGivingWay == 0)
        h.lastUse_ = &lastUse_;
}

// Call this only when the thread does not already hold the lock: another thread blocked in hold()
// would keep waiting_ above zero, and this loop would wait for it without end.
TDataModule1::Hold TDataModule1::holdAfterOthers()
{
    const qint64 from = steadyNs();
    for (;;) {
        // With a last use 0.5 ms ago, this sleeps about 1.5 ms more. If the lock keeps being used,
        // the quiet condition is dropped 20 ms after the call began, but a waiting hold() still
        // goes first.
        while (waiting_.load() > 0 || (steadyNs() - lastUse_.load() < kQuietNs && steadyNs() - from < kMostWaitNs))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        Hold h(mutex_, std::try_to_lock);
        // A hold() may have started waiting between the loop above and this try, so the count is
        // checked again with the lock in hand.
        if (h.held() && waiting_.load() == 0) {
            h.givesWay_ = true;
            ++tGivingWay;
            return h;
        }
        // This guard has neither lastUse_ nor givesWay_ set, so letting go notes no use and does
        // not restart the quiet period.
        h.release();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// The lock is taken in the initializer list, before connecting. If connecting throws, the
// destructor of Locked does not run, but hold_ is still destroyed and frees the lock.
TDataModule1::Locked::Locked(TDataModule1& dm) : dm_(dm), hold_(dm.hold()), changesBefore_(0)
{
    dm_.ensureConnected();
    // Read after connecting, so that the starting total comes from the connection that the
    // destructor will compare with.
    changesBefore_ = dm_.db_.totalChanges();
}

TDataModule1::Locked::~Locked()
{
    // Runs before the member hold_ is destroyed, so the counter moves while the lock is still
    // held.
    if (dm_.db_.totalChanges() != changesBefore_)
        noteChange();
}

bool TDataModule1::inTransaction()
{
    const Hold held = hold();
    return db_.isOpen() && db_.inTransaction();
}

// Callers already hold the lock; connect() takes it again, which works because the mutex is
// recursive.
void TDataModule1::ensureConnected()
{
    if (!db_.isOpen())
        connect();
}

// Swallows its own failure so that transaction() can rethrow the exception that caused the
// rollback.
void TDataModule1::rollbackQuietly()
{
    try {
        if (db_.inTransaction())
            db_.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

// ---- statements ---------------------------------------------------------------------------

// A select that changed rows nevertheless (a statement with side effects) counts as a change.
template <class Params>
ResultSet TDataModule1::queryCounted(const QString& sql, const Params& params)
{
    // The guard outlives the query call, so rows changed by a statement that then throws are still
    // counted.
    const Locked locked(*this);
    return db_.query(sql, params);
}

ResultSet TDataModule1::query(const QString& sql, const QVariantList& params)
{
    return queryCounted(sql, params);
}

ResultSet TDataModule1::query(const QString& sql, const QVariantMap& params)
{
    return queryCounted(sql, params);
}

void TDataModule1::exec(const QString& sql, const QVariantList& params)
{
    const Hold held = hold();
    ensureConnected();
    // Counted before the statement runs, so one that fails still moves the counter.
    noteChange();
    db_.exec(sql, params);
}

void TDataModule1::exec(const QString& sql, const QVariantMap& params)
{
    const Hold held = hold();
    ensureConnected();
    noteChange();
    db_.exec(sql, params);
}

// To get the id of one's own insert, keep a hold() from the exec to this call; otherwise another
// thread may insert in between. It does not connect when closed.
qint64 TDataModule1::lastInsertRowId()
{
    const Hold held = hold();
    return db_.lastInsertRowId();
}

// ---- the statement runner -----------------------------------------------------------------

namespace {

// The failure is noted after the handlers have ended, while the calling runner function still
// holds the lock.
template <class Run>
bool runLogged(TDataModule1& dm, Run&& run)
{
    QString message;
    try {
        run();
        return true;
    } catch (const DbError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    dm.noteRunnerFailure(message);
    return false;
}

}  // namespace

bool TDataModule1::JVUibQuexe1(const QString& sql, bool vv)
{
    (void)vv;
    // The explicit empty list selects the list overload; with sql alone the call would resolve to
    // this same function and recurse.
    return JVUibQuexe1(sql, QVariantList());
}

bool TDataModule1::JVUibQuexe1(const QString& sql, const QVariantList& params)
{
    const Hold held = hold();
    noteChange();
    return runLogged(*this, [&] {
        // Connecting happens inside the logged part, so a missing key or database also ends as
        // false and a log line instead of an exception.
        ensureConnected();
        db_.exec(sql, params);
    });
}

bool TDataModule1::JVUibQuexe1(const QString& sql, const QVariantMap& params)
{
    const Hold held = hold();
    noteChange();
    return runLogged(*this, [&] {
        ensureConnected();
        db_.exec(sql, params);
    });
}

// The connection is the caller's and must already be open, as nothing here opens it. The statement
// still moves the process-wide counter.
bool TDataModule1::runOn(SqliteDb& db, const QString& sql, const QVariantList& params)
{
    const Hold held = hold();
    noteChange();
    return runLogged(*this, [&] { db.exec(sql, params); });
}

void TDataModule1::noteRunnerFailure(const QString& message)
{
    // Later failures are logged but do not replace the first, which is more likely to be the cause
    // than a consequence.
    if (firstFailure_.isEmpty())
        firstFailure_ = message;
    WriteErrorLog(QStringLiteral("JVUibQuexe1: ") + message);
}

// ---- logs ---------------------------------------------------------------------------------

QString TDataModule1::errorLogPath()
{
    return ProgramDir + QStringLiteral("errer.txt");
}

void TDataModule1::WriteErrorLog(const QString& msg)
{
    try {
        const Hold held = hold();
        writeErrorLogLocked(msg);
    } catch (...) {
        // The error log is the last resort: nothing is left to tell.
    }
}

void TDataModule1::writeErrorLogLocked(const QString& msg)
{
    const QString path = errorLogPath();
    QStringList lines;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // Lines that cannot be read back must not be written over.
            if (f.error() != QFileDevice::NoError)
                return;
            QString text = textcodec::decodeWithBom(bytes);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            lines = text.split(QLatin1Char('\n'));
            // The file ends in a line break, so splitting "a\nb\n" gives "a", "b" and an empty
            // piece. Without removing that piece, each write would add a blank line.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
        } else if (f.exists()) {
            // The file exists but cannot be opened; going on with an empty list would replace the
            // old log. A file that does not exist falls through and starts a new log.
            return;
        }
    }
    // With 500 lines nothing goes and the log grows to 501; with 501 one goes and one comes, so it
    // stays there.
    if (lines.size() > kErrorLogKeep)
        lines.removeFirst();
    // One event per line, whatever the message holds.
    QString one = msg;
    one.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << dateTimeText(sysclock::now()) + QLatin1Char(':') + one;
    // A failed write leaves the old log whole.
    atomicfile::writeWhole(path, textcodec::utf16leWithBom(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void TDataModule1::jiluzhozorizi(const QString& zoname, const QString& bazu)
{
    exec(QStringLiteral("insert into zhozorizi (zoname,zdate,wanli,bazu) values (?,?,?,?)"),
         {zoname, dateTimeText(sysclock::now()), LoginDisplayName, bazu});
}

// ---- users --------------------------------------------------------------------------------

QString TDataModule1::TrimOrDash(const QString& s)
{
    return ::TrimOrDash(s);
}

// pass is looked up in NAME and mima is the text to hash. An empty pass returns false without a
// log line; a mask that is no whole decimal number throws and ends in the handlers below.
bool TDataModule1::Savepasss(const QString& pass, const QString& mima, const QString& jiexian, int vv)
{
    forgetFailures();
    if (pass.isEmpty())
        return false;
    try {
        bool maskOk = false;
        const qint64 mask = jiexian.trimmed().toLongLong(&maskOk);
        if (!maskOk)
            throw DbError(QStringLiteral("rights mask is not a number"));
        const QString trimmed = TrimOrDash(mima);
        // The "-" mark is stored as it is, not hashed, because passwordMatches looks for it first.
        // Hashing happens before this function takes the lock, so its 100000 iterations do not
        // lengthen the hold below.
        const QString stored = trimmed == QStringLiteral("-") ? QStringLiteral("-") : hashPassword(trimmed);

        // One hold spans the lookup and the write, so no other thread using this module can add
        // the same NAME in between.
        const Hold held = hold();
        const ResultSet found = query(QStringLiteral("select NAME from WORDPASS where NAME=?"), {pass});
        if (found.isEmpty())
            exec(QStringLiteral("insert into WORDPASS (cname,NAME,MIMA,jiexian,cljiexian,JIANXIAN) values (?,?,?,?,?,?)"),
                 {QStringLiteral("-"), pass, stored, mask, mask, vv});
        else
            exec(QStringLiteral("update WORDPASS set MIMA=?,jiexian=?,cljiexian=?,JIANXIAN=? where NAME=?"),
                 {stored, mask, mask, vv, pass});
        return true;
    } catch (const std::exception& e) {
        // The cause is kept only for firstFailure(); the log line is a fixed text without it.
        if (firstFailure_.isEmpty())
            firstFailure_ = QString::fromUtf8(e.what());
        WriteErrorLog(QStringLiteral("FbDatams.Savepass"));
        return false;
    } catch (...) {
        WriteErrorLog(QStringLiteral("FbDatams.Savepass"));
        return false;
    }
}

QString TDataModule1::hashPassword(const QString& plain)
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(TrimOrDash(plain).toUtf8(), salt, kHashIterations, kHashBytes);
    // The result looks like pbkdf2_sha256$100000$ followed by 24 base64 characters for the 16 salt
    // bytes, another $ and 44 for the 32 hash bytes.
    return kHashScheme + QLatin1Char('$') + QString::number(kHashIterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool TDataModule1::isHashedPassword(const QString& stored)
{
    StoredHash h;
    return parseStoredHash(stored, &h);
}

bool TDataModule1::passwordMatches(const QString& stored, const QString& typed, bool* oldPlain)
{
    if (oldPlain)
        *oldPlain = false;
    if (stored.trimmed() == QStringLiteral("-"))
        return typed.isEmpty();
    StoredHash h;
    if (parseStoredHash(stored, &h)) {
        const QString t = TrimOrDash(typed);
        // Savepasss never hashes "-", so an entry that comes down to it cannot match and is
        // refused before the costly derivation.
        if (t == QStringLiteral("-"))
            return false;
        // Uses the salt and iteration count from the stored value, not the current constants, so
        // hashes made with another count still verify.
        return sameBytes(pbkdf2Sha256(t.toUtf8(), h.salt, h.iterations, int(h.hash.size())), h.hash);
    }
    // Set before the comparison, so it is true for a wrong entry too; callers must also check the
    // return value before replacing the password. The comparison is exact, without trimming.
    if (oldPlain)
        *oldPlain = true;
    return stored == typed;
}

#pragma once
// The one data module: the connection to the working database, the statement runner,
// the error and operation logs, user passwords, the stock sums and the start-up.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <utility>

#include "db/sqlitedb.h"

// Folder of the executable with a trailing "/"; every fixed path is built from it.
extern QString ProgramDir;

class TDataModule1;
extern TDataModule1* DataModule1;

// The skin layer as the start-up sees it; the default does nothing.
class SkinAttacher {
public:
    virtual ~SkinAttacher() = default;
    // Attaches a skin file with its password; failures are the attacher's to swallow.
    virtual void attach(const QString& skinFile, const QString& password) { (void)skinFile, (void)password; }
};

class TDataModule1 {
public:
    TDataModule1();
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // ---- connection and lock ------------------------------------------------------------
    // The one re-entrant lock; every statement below takes it. Code that needs several
    // statements as one view or one unit holds it through a guard:
    //   const auto held = DataModule1->hold();        // statements through the data module
    //   TDataModule1::Locked locked(*DataModule1);    // also the raw connection, locked.db()

    // Holds the lock for its lifetime, or until release().
    class Hold {
    public:
        Hold(Hold&& o) noexcept
            : lock_(std::move(o.lock_)), lastUse_(std::exchange(o.lastUse_, nullptr)),
              givesWay_(std::exchange(o.givesWay_, false))
        {
        }
        Hold& operator=(Hold&& o) noexcept
        {
            if (this != &o) {
                release();
                lock_ = std::move(o.lock_);
                lastUse_ = std::exchange(o.lastUse_, nullptr);
                givesWay_ = std::exchange(o.givesWay_, false);
            }
            return *this;
        }
        ~Hold() { release(); }
        // Gives the lock back before the end of the scope (after that the guard does nothing).
        void release()
        {
            if (lock_.owns_lock()) {
                ended();
                lock_.unlock();
            }
        }
        // False for a tryHold() that found the lock taken, and after release().
        bool held() const { return lock_.owns_lock(); }

    private:
        friend class TDataModule1;
        explicit Hold(std::recursive_mutex& m) : lock_(m) {}
        Hold(std::recursive_mutex& m, std::try_to_lock_t t) : lock_(m, t) {}
        void ended();
        std::unique_lock<std::recursive_mutex> lock_;
        std::atomic<qint64>* lastUse_ = nullptr;  // where a hold that does not give way notes its end
        bool givesWay_ = false;
    };
    [[nodiscard]] Hold hold()
    {
        ++waiting_;
        Hold h(mutex_);
        --waiting_;
        noteUse(h);
        return h;
    }
    // For work that gives way (the web pages' reads): takes the lock once no hold() waits for it
    // and none has ended for a moment, so that the window thread's statements, and the gaps between
    // the statements of one of its actions, go first.
    [[nodiscard]] Hold holdAfterOthers();
    // Takes the lock only when no other thread holds it; held() tells which.
    [[nodiscard]] Hold tryHold() { return Hold(mutex_, std::try_to_lock); }

    // Raw access to the connection: holds the lock for its lifetime and connects when closed
    // (throws DbError). Rows written through it count as one change when it ends; reads do not.
    class Locked {
    public:
        explicit Locked(TDataModule1& dm);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        SqliteDb& db() const { return dm_.db_; }

    private:
        TDataModule1& dm_;
        Hold hold_;
        qint64 changesBefore_;
    };
    // The connection for a caller that holds a Locked guard.
    SqliteDb& BenDataBase(const Locked& guard) { return guard.db(); }
    // Whether a transaction is open on the connection (false when closed); never a change.
    bool inTransaction();
    // The working database file, ProgramDir + "data/qmjyi.dat".
    static QString databasePath();
    // Opens the working database with the installation's key; throws DbError. Never creates the file.
    void connect();
    void disconnect();
    bool connected() const { return db_.isOpen(); }

    // ---- change counter ------------------------------------------------------------------
    // Moves, under the lock, before every exec and runner statement (JVUibQuexe1, runOn), after a
    // query that changed rows, at every commit or rollback of transaction(), at every connect and
    // disconnect, and when a data module is made or freed; a read never moves it. One count for
    // the whole process, so a new data module never repeats a value an earlier one gave out.
    // Equal values mean the database has not changed in between (what may be cached stays valid).
    static quint64 changeCount() { return changes_.load(); }

    // ---- statements (connect first when closed; throw DbError) --------------------------
    ResultSet query(const QString& sql, const QVariantList& params = {});
    ResultSet query(const QString& sql, const QVariantMap& params);
    void exec(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantMap& params);
    qint64 lastInsertRowId();

    // Runs f between "begin" and "COMMIT" under the lock; any exception rolls back and is rethrown.
    // Inside an open transaction f simply runs, and the outer transaction decides.
    template <class F>
    void transaction(F&& f)
    {
        const Hold held = hold();
        ensureConnected();
        if (db_.inTransaction()) {
            f();
            return;
        }
        db_.exec(QStringLiteral("begin"));
        try {
            f();
            db_.exec(QStringLiteral("COMMIT"));
            noteChange();
        } catch (...) {
            rollbackQuietly();
            noteChange();
            throw;
        }
    }

    // ---- the statement runner: never throws; a failure logs "JVUibQuexe1: " + message ----
    // A caller that runs "begin" ... "COMMIT" through it holds hold() from the first to the last.
    bool JVUibQuexe1(const QString& sql, bool vv = false);
    bool JVUibQuexe1(const QString& sql, const QVariantList& params);
    bool JVUibQuexe1(const QString& sql, const QVariantMap& params);
    // The same rule on another connection (a backup file's).
    bool runOn(SqliteDb& db, const QString& sql, const QVariantList& params = {});
    // The first failure that the runner or Savepasss logged since forgetFailures() (its message
    // without the prefix), so a caller can tell the cause rather than what followed from it.
    QString firstFailure() const { return firstFailure_; }
    void forgetFailures() { firstFailure_.clear(); }
    // Logs "JVUibQuexe1: " + message and keeps it as firstFailure() when none is kept.
    void noteRunnerFailure(const QString& message);

    // ---- logs ----------------------------------------------------------------------------
    // ProgramDir + "errer.txt".
    static QString errorLogPath();
    // Appends "date time:message"; at most 501 lines; UTF-16 LE with a byte-order mark; never throws.
    void WriteErrorLog(const QString& msg);
    // One row of the operation log with the current user's display name; throws DbError.
    void jiluzhozorizi(const QString& zoname, const QString& bazu);

    // ---- users ---------------------------------------------------------------------------
    // Creates or updates the user; returns whether it stored. A failure logs "FbDatams.Savepass".
    bool Savepasss(const QString& pass, const QString& mima, const QString& jiexian, int vv);
    // Stored form of a password (salted PBKDF2-HMAC-SHA256 as text) of the trimmed text.
    static QString hashPassword(const QString& plain);
    // True when typed matches stored ("-" matches only an empty entry). *oldPlain is set when the
    // stored value is an old clear-text password, which the caller then replaces through Savepasss.
    static bool passwordMatches(const QString& stored, const QString& typed, bool* oldPlain = nullptr);
    static bool isHashedPassword(const QString& stored);

    // ---- stock sums over rikau_n of one vaccine (results in the out parameters) ---------
    bool getoldnian(const QString& ss, int& oldsanyu);
    bool getbencusubenrisu(const QString& ss, const QString& ss2, const QString& ss21, int& benrisu, int& bencusu,
                           bool yesnomain);
    bool getyaersenyu(const QString& ss, const QDate& t1, const QDate& t2, int& bensu, int& bencuxi, int& jeimao,
                      int& weifang, bool yesnomain);
    bool getmonthsansu(const QString& ss, const QString& ss1, int& sansu, bool yesnomained);
    bool setfasu_2(const QString& ss, const QString& biho, int& zi, int& xiaohe, int& dahe, int& daxian);
    static int DaysInAMonth(int AYear, int AMonth);

    // ---- start-up ------------------------------------------------------------------------
    // Folders, skin, key, database file, first start, probes, upgrades and migration.
    // The first failure ends it with "DM.DataModuleCreate1: " + message in the error log.
    void DataModuleCreate();
    // Why the last DataModuleCreate stopped before the login, in the operator's words (the file
    // and the ways out); empty when the database is ready. The program shows it and ends.
    QString startupStop() const { return startupStop_; }
    // Creates an empty encrypted database file ss when none exists (true); false when it exists or fails.
    bool CreatedataBaseFile(const QString& ss, bool vv = false);
    bool ProbeTable(const QString& table);
    // True when the column exists; otherwise adds it (and runs the set clause) and returns false.
    // A failure of either statement is raised.
    bool AddColumnIfMissing(const QString& table, const QString& column, const QString& setClause,
                            const QString& definition);
    struct SeedFields {
        QString yimztye, cname, clindex, baoyin, bazu;
    };
    static SeedFields SplitSeedLine(const QString& line);
    void ImportCategorySeed();
    void MigrateRikau();
    // Adds the journal's lookup indexes that an older database lacks, in one transaction.
    void AddJournalIndexes();
    void ApplySkin();
    // The skin layer used by ApplySkin; not owned; nullptr gives the do-nothing default.
    void setSkinAttacher(SkinAttacher* a) { skin_ = a; }

    // ---- the installation's database key -------------------------------------------------
    // ProgramDir + "data/qmjyi.key", owner-only: 64 hexadecimal characters (32 random bytes) for a
    // new installation; an older installation's four digits keep working.
    static QString keyFilePath();
    // Loads the key, or makes one for a new installation (no key file and no database file).
    // Throws DbError (without the key in its text) when the key cannot be had.
    void loadKey();
    // The key as wide text, for the skin password; never log or show it.
    QString keyText() const { return QString::fromLatin1(key_); }

private:
    static void noteChange() { ++changes_; }
    template <class Params>
    ResultSet queryCounted(const QString& sql, const Params& params);
    void ensureConnected();
    void rollbackQuietly();
    static QString TrimOrDash(const QString& s);  // private twin of the shared helper
    void writeErrorLogLocked(const QString& msg);
    void backfillRidanwei();
    // Start-up checks (startupChecks.cpp); each throws StartupStop.
    void loadKeyForStart();
    void refuseUnusableFile(const QString& dbPath);
    void connectForStart();
    void migrateWithoutEndingTheStart();

    static inline std::atomic<quint64> changes_{0};
    std::recursive_mutex mutex_;
    std::atomic<int> waiting_{0};  // hold() calls waiting for the lock
    std::atomic<qint64> lastUse_{0};  // steady-clock ns at which the last hold() that does not give way ended
    void noteUse(Hold& h);
    SqliteDb db_;
    QByteArray key_;
    SkinAttacher* skin_ = nullptr;
    QString startupStop_;
    QString firstFailure_;
};

// A start-up failure that must end the program before the login; what() is the operator's text.
class StartupStop : public DbError {
public:
    using DbError::DbError;
};

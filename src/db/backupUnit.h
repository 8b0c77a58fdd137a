#pragma once
// Backups of the working database: the automatic hourly and daily copies with their list files,
// the full backup into a new encrypted database, and the restore of a copy over the working file.
// Errors: every failure throws a BackupError (or a type derived from it); a return value is
// never a failure, only an outcome the caller acts on (copyWorkingFile's false: no copy while a
// transaction is open). Nothing here shows a window; callers show the texts.
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "db/sqlitedb.h"

namespace backup {

// A backup that failed; a DbError, as every failure of the database layer is.
class BackupError : public DbError {
public:
    using DbError::DbError;
};

// The backup folder under a backup root ending in "/": root + "datbak/".
QString backupFolder(const QString& datdir);
// yyyymmdd_hh of the local time.
QString hourStamp(const QDateTime& t);
// folder + yyyymmdd_hh + "fb.bak" and folder + yyyymmdd + "fb.bak".
QString hourlyCopyPath(const QString& folder, const QDateTime& t);
QString dailyCopyPath(const QString& folder, const QDate& d);
// The list files of the hourly and the daily copies.
QString hourlyListPath(const QString& folder);
QString dailyListPath(const QString& folder);

// How many copies of each kind remain.
inline constexpr int kKeepCopies = 5;

// A list file: one path per line, CR LF, code page 936. A missing file is an empty list.
QStringList readList(const QString& path);
// Written whole through a temporary file and a rename.
void writeList(const QString& path, const QStringList& lines);

// A failure of the automatic copies; what() is why (as in the error log), cause stays the same
// while the same problem lasts, so that the operator hears of it once. autoBackup fills in the rest.
class AutoBackupError : public BackupError {
public:
    AutoBackupError(const QString& error, const QString& cause, bool damaged = false)
        : BackupError(error), cause(cause), damaged(damaged)
    {
    }
    QString hourStamp;   // of the tick
    QString hourlyPath;  // the hourly copy's full path
    QString cause;       // stays the same while the same problem lasts
    bool damaged;        // the working file failed the check; every older copy was kept
    bool tell = false;   // a new cause: the line was logged and the operator is to be told
};

// The work of one timer tick, done in the calling thread: makes the hour's and the day's copy
// when missing, each listed in its list file with the oldest copies beyond five deleted; when no
// copy is due and the working file has not passed a check yet, checks it alone. Every copy is a
// snapshot of the working file's bytes (taken a few MB at a time under the data module's lock,
// all from one state of the file) that enters its list only when it passes the engine's quick
// check on a connection of its own. After a failed check no copy is attempted again until the
// working file has changed or the hour has. A failure goes to the error log once per cause and
// is thrown as an AutoBackupError whatever its cause.
void autoBackup(const QString& datdir);
// The operator's message for a failed check.
QString autoBackupErrorText(const AutoBackupError& e);

// The working file's check: none yet, passed, or failed (then every copy waits for a change).
enum class CheckState { NotRun, Passed, Failed };
CheckState workingFileCheck();
// Snapshots of the working file taken so far by this process.
int snapshotsTaken();

// The automatic copies of the main window, off the window thread: a tick only decides and starts
// a worker thread for the copies (autoBackup's work); the next tick after it ended hands back its
// failure. One worker at a time; the destructor stops it.
class AutoCopies {
public:
    AutoCopies();
    ~AutoCopies();
    AutoCopies(const AutoCopies&) = delete;
    AutoCopies& operator=(const AutoCopies&) = delete;

    // Once the main window is shown: removes leftover temporary copies, lets the ticks work and
    // runs the first (the working file's check, or the copies due).
    void start(const QString& datdir);
    // One timer tick: throws the AutoBackupError of a worker that ended since the last tick, else
    // starts a worker when a copy or the working file's check is due. Never waits for a worker.
    void tick(const QString& datdir);
    bool started() const { return started_; }
    bool busy() const;
    // Until the running worker has ended (its failure is kept for the next tick).
    void wait();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    bool started_ = false;
};

// Removes the temporary files that an interrupted copy or list write left in the backup folder
// of datdir (named as the copies and lists are, with a suffix of six characters), each logged.
// Listed copies and other files stay. Returns how many were removed.
int removeLeftoverCopies(const QString& datdir);

// Copies the working database file to target (temporary file and rename): a snapshot of its bytes
// under the data module's lock, never while a transaction is open on the working connection; the
// copy takes target's place only when it opens with the key and passes the quick check.
// Returns false, without copying, while a transaction is open.
bool copyWorkingFile(const QString& target);

// The engine's quick check of an open database: "ok", or its findings a line each ("no answer"
// when it gave none). Throws DbError.
QString quickCheck(SqliteDb& db);
// The engine's quick-check answer shortened to its first finding (and how many more there are).
QString checkSummary(const QString& answer);

// True when path names the working database file or its key file.
bool isWorkingFile(const QString& path);

// Progress of the full backup: the two title texts, and a call that lets pending window events run.
struct FullBackupHooks {
    std::function<void(const QString& title, const QString& detail)> labels;
    std::function<void()> processEvents;
};

// The full backup: a new encrypted database file at target with the working key, the schema
// without the default rows, and every table's rows. batDataBase is closed first and left open on
// target afterwards. Row and table failures are passed over; when the new file could not be made
// the failure is logged and thrown, and an existing target stays as it was.
void fullBackup(SqliteDb& batDataBase, const QString& target, const FullBackupHooks& hooks);

// A copy that does not open with the installation's key or is damaged.
class UnusableCopyError : public BackupError {
public:
    using BackupError::BackupError;
};

// Replaces the working database file by the copy: checked first, written beside the working file
// and renamed over it, with the working connection closed (it reconnects on next use).
// A refused copy throws UnusableCopyError, any other failure (the working file could not be
// replaced) a BackupError; either is logged, and the working file stays as it was.
void restoreDatabase(const QString& copyPath);

// The files (not folders, no sub-folders) of folder whose extension equals ext without regard to
// case ("bak" or ".bak"), by name.
QFileInfoList listBackupFiles(const QString& folder, const QString& ext);
// A file's creation time in local time, or its change time where the file system keeps none.
QDateTime fileTimeToDateTime(const QFileInfo& file);

}  // namespace backup

#pragma once
// Backups of the working database: the automatic hourly and daily copies with their list files,
// the full backup into a new encrypted database, and the restore of a copy over the working file.
// Nothing here shows a window; callers show the texts.
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class SqliteDb;

namespace backup {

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
// Written whole through a temporary file and a rename; throws std::runtime_error.
void writeList(const QString& path, const QStringList& lines);

struct AutoBackupResult {
    bool ok = true;
    QString hourStamp;   // of the tick
    QString hourlyPath;  // the hourly copy's full path
    QString error;       // why it failed (for the error log)
    QString cause;       // stays the same while the same problem lasts
    bool tell = false;   // a new cause: the line was logged and the operator is to be told
    bool damaged = false;  // the working file failed the check; every older copy was kept
};

// The check of one timer tick: makes the hour's and the day's copy when missing, each listed
// in its list file with the oldest copies beyond five deleted. A copy enters its list only when it
// passes the engine's quick check. A failure goes to the error log once per cause.
AutoBackupResult autoBackup(const QString& datdir);
// The operator's message for a failed check.
QString autoBackupErrorText(const AutoBackupResult& r);

// Copies the working database file to target (temporary file and rename) under the data
// module's lock, never while a transaction is open on the working connection; the copy takes
// target's place only when it opens with the key and passes the quick check.
// Returns false, without copying, while a transaction is open; throws std::runtime_error on failure.
bool copyWorkingFile(const QString& target);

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
// target afterwards. Row and table failures are passed over; false with *error when the new file
// could not be made, and then an existing target stays as it was.
bool fullBackup(SqliteDb& batDataBase, const QString& target, const FullBackupHooks& hooks, QString* error);

enum class RestoreResult {
    Restored,
    NotUsable,  // the copy does not open with the installation's key or is damaged
    Failed,     // the working file could not be replaced
};

// Replaces the working database file by the copy: checked first, written beside the working file
// and renamed over it, with the working connection closed (it reconnects on next use).
// The working file stays as it was unless the result is Restored.
RestoreResult restoreDatabase(const QString& copyPath, QString* error = nullptr);

// The files (not folders, no sub-folders) of folder whose extension equals ext without regard to
// case ("bak" or ".bak"), by name.
QFileInfoList listBackupFiles(const QString& folder, const QString& ext);
// A file's creation time in local time, or its change time where the file system keeps none.
QDateTime fileTimeToDateTime(const QFileInfo& file);

}  // namespace backup

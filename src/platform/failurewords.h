#pragma once
// The store-keeper's words for a failure that the database engine or the system reports in its
// own (English) words.
#include <QString>

namespace failurewords {

enum class Kind {
    Busy,          // another program holds the database
    Full,          // no room left on the disk
    NoPermission,  // the file or folder may not be written
    Corrupt,       // the database file is damaged or no database
    Io,            // the disk failed to read or write
    CannotOpen,    // the database file could not be opened
    Other,
};

// The kind of a failure from the engine's or the system's message.
Kind kindOf(const QString& reason);
// "数据库正被其他程序使用，请稍后再试", "磁盘空间已满", ...; empty for Other.
QString words(Kind kind);

// "<what>：<words>。" and the reason in brackets on a line of its own; a reason that is already
// Chinese and of no known kind stands alone.
QString describe(const QString& what, const QString& reason);

}  // namespace failurewords

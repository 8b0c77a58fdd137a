/*
 * Sorts a failure message by searching it, without regard to case, for known English phrases, and
 * puts a short Chinese wording in front of the original text. describe takes the kind from kindOf
 * and its wording from words; a message of no known kind is then told apart by whether it already
 * holds Chinese. No state is kept between calls.
 */
#include "platform/failurewords.h"

#include <initializer_list>

namespace failurewords {

namespace {

bool holdsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* n : needles)
        if (text.contains(QLatin1String(n), Qt::CaseInsensitive))
            return true;
    return false;
}

bool holdsChinese(const QString& text)
{
    // One character from U+4E00 to U+9FFF is enough; Chinese punctuation alone, such as "。"
    // (U+3002), does not count.
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

}  // namespace

Kind kindOf(const QString& reason)
{
    // The lock first: "cannot open the database ...: database is locked" is a lock.
    if (holdsAny(reason, {"database is locked", "database table is locked", "database is busy"}))
        return Kind::Busy;
    if (holdsAny(reason, {"database or disk is full", "no space left on device", "disk quota exceeded",
                          "file too large"}))
        return Kind::Full;
    if (holdsAny(reason, {"readonly database", "read-only database", "read-only file system", "permission denied",
                          "operation not permitted", "access denied"}))
        return Kind::NoPermission;
    if (holdsAny(reason, {"database disk image is malformed", "file is encrypted or is not a database",
                          "file is not a database", "malformed database schema"}))
        return Kind::Corrupt;
    if (holdsAny(reason, {"disk i/o error", "input/output error"}))
        return Kind::Io;
    // Tested last, since these phrases may only introduce the cause: "cannot open the database x:
    // permission denied" has already returned NoPermission above.
    if (holdsAny(reason, {"unable to open database file", "cannot open the database"}))
        return Kind::CannotOpen;
    return Kind::Other;
}

QString words(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("数据库正被其他程序使用，请稍后再试");
    case Kind::Full:
        return QStringLiteral("磁盘空间已满");
    case Kind::NoPermission:
        return QStringLiteral("没有写入权限");
    case Kind::Corrupt:
        return QStringLiteral("数据库文件已损坏");
    case Kind::Io:
        return QStringLiteral("磁盘读写出错");
    case Kind::CannotOpen:
        return QStringLiteral("不能打开数据库文件");
    case Kind::Other:
        break;
    }
    return {};
}

QString describe(const QString& what, const QString& reason)
{
    const Kind kind = kindOf(reason);
    if (kind == Kind::Other && holdsChinese(reason))
        return reason;
    // With what "保存失败" and reason "disk I/O error" the result is "保存失败：磁盘读写出错。" and, on the next
    // line, "（disk I/O error）". A blank reason adds no second line.
    QString text = what;
    if (kind != Kind::Other)
        text += QStringLiteral("：") + words(kind);
    text += QStringLiteral("。");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n（") + reason.trimmed() + QStringLiteral("）");
    return text;
}

}  // namespace failurewords

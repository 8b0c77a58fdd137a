// Failures as the store-keeper hears of them, whole-file replacement that leaves the old file
// when the write fails, and the lock that keeps a second program off a store folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/failurewords.h"
#include "platform/meminifile.h"
#include "platform/storelock.h"
#include "platform/ui.h"
#include "support/filebytes.h"
#include "support/filesizelimit.h"
#include "support/scriptedui.h"

namespace {

using filebytes::readAll;
using filebytes::writeAll;

}  // namespace

TEST(FailureWords, EngineAndSystemReasonsInTheStoreKeepersWords)
{
    using failurewords::Kind;
    struct Case {
        const char* reason;
        Kind kind;
        const char* words;
    };
    // The cause counts, not the opening words: "cannot open the database ...: database is locked"
    // is Busy, not CannotOpen. A file over its size limit is reported as a full disk, and an
    // unknown reason is Other with empty words.
    const Case cases[] = {
        {"database is locked", Kind::Busy, "数据库正被其他程序使用，请稍后再试"},
        {"cannot open the database /x/data/qmjyi.dat: database is locked", Kind::Busy,
         "数据库正被其他程序使用，请稍后再试"},
        {"database table is locked", Kind::Busy, "数据库正被其他程序使用，请稍后再试"},
        {"database or disk is full", Kind::Full, "磁盘空间已满"},
        {"/x/marvesko.ini: No space left on device", Kind::Full, "磁盘空间已满"},
        {"/x/errer.txt: File too large", Kind::Full, "磁盘空间已满"},
        {"attempt to write a readonly database", Kind::NoPermission, "没有写入权限"},
        {"/x/xls/town9.csv: Operation not permitted", Kind::NoPermission, "没有写入权限"},
        {"/x/a.csv: Permission denied", Kind::NoPermission, "没有写入权限"},
        {"database disk image is malformed", Kind::Corrupt, "数据库文件已损坏"},
        {"file is encrypted or is not a database", Kind::Corrupt, "数据库文件已损坏"},
        {"disk I/O error", Kind::Io, "磁盘读写出错"},
        {"unable to open database file", Kind::CannotOpen, "不能打开数据库文件"},
        {"no such table: rikau_x", Kind::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(failurewords::kindOf(QString::fromUtf8(c.reason)), c.kind);
        EXPECT_EQ(failurewords::words(c.kind), QString::fromUtf8(c.words));
    }
}

TEST(ErrorBox, SaysWhatFailedAndWhyInChineseWithTheEngineWordsInBrackets)
{
    struct Case {
        const char* reason;
        const char* text;
    };
    // A known kind puts its words after a colon. For an unknown one the colon goes too, leaving
    // the bare sentence and the engine's text in brackets.
    const Case cases[] = {
        {"database is locked", "操作没有完成：数据库正被其他程序使用，请稍后再试。\n（database is locked）"},
        {"database or disk is full", "操作没有完成：磁盘空间已满。\n（database or disk is full）"},
        {"no such table: rikau_x", "操作没有完成。\n（no such table: rikau_x）"},
        // Already Chinese: stands as it is.
        {"不能创建文件夹“/x”。", "不能创建文件夹“/x”。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new backend for each case starts with no messages, so the count of one belongs to this
        // call alone.
        ui::ScriptedBackend sb;
        ui::error(nullptr, QString::fromUtf8(c.reason));
        ASSERT_EQ(sb.messages.size(), 1u);
        EXPECT_EQ(sb.messages[0].title, QStringLiteral("错误"));
        EXPECT_EQ(sb.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(sb.messages[0].buttons, QMessageBox::Ok);
    }
    ui::ScriptedBackend sb;
    // Same layout as error, but the caller supplies the opening sentence in place of 操作没有完成.
    ui::failed(nullptr, QStringLiteral("设置没有保存"), QStringLiteral("/x/marvesko.ini: No space left on device"));
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].text,
              QStringLiteral("设置没有保存：磁盘空间已满。\n（/x/marvesko.ini: No space left on device）"));
}

TEST(WholeFileWrite, ReplacesTheFileOrLeavesTheOldOneByteForByte)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("errer.txt"));
    const QByteArray old(138, 'o');
    writeAll(path, old);
    // Takes read permission from others, so that the check after the write can tell whether the
    // new file took over the old mode or got a default one.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    atomicfile::writeWhole(path, QByteArray(200, 'n'));
    EXPECT_EQ(readAll(path), QByteArray(200, 'n'));
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::ReadOther, 0);  // the old file's mode kept

    // Puts the old content back before the limit applies, since the 138 bytes would not fit under
    // it either.
    writeAll(path, old);
    {
        // Small writes are the ones a buffered writer only sends at close, after it has checked.
        FileSizeLimit limit(64);
        // 65 is one byte over the limit; 4096 is far over it.
        for (int size : {65, 100, 4096}) {
            SCOPED_TRACE(size);
            try {
                atomicfile::writeWhole(path, QByteArray(size, 'n'));
                ADD_FAILURE() << "no failure";
            } catch (const atomicfile::WriteError& e) {
                EXPECT_EQ(e.errorNumber(), EFBIG);
                // The message names the file the caller asked for, not a temporary one.
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(path + QStringLiteral(": ")));
            }
        }
    }
    EXPECT_EQ(readAll(path), old);
    // Hidden files are listed too, so a temporary file left behind would show even if its name
    // began with a dot.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("errer.txt")});

    // A folder that is not there.
    EXPECT_THROW(atomicfile::writeWhole(tmp.filePath(QStringLiteral("no/errer.txt")), "x"), atomicfile::WriteError);
}

TEST(WholeFileWrite, LeftoversOfAnInterruptedWriteAreRemovedAndNothingElse)
{
    QTemporaryDir tmp;
    writeAll(tmp.filePath(QStringLiteral("marvesko.ini.qmtmp-aB12cD")), "half");
    writeAll(tmp.filePath(QStringLiteral("marvesko.ini")), "whole");
    writeAll(tmp.filePath(QStringLiteral("notes.qmtmp-x")), "not ours");
    // Both extra names contain .qmtmp-, yet only one is counted and removed; the marker alone is
    // not enough to delete a file.
    EXPECT_EQ(atomicfile::removeLeftovers(tmp.path()), 1);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("marvesko.ini"), QStringLiteral("notes.qmtmp-x")}));
}

TEST(WholeFileWrite, IniFileThatCannotBeWrittenKeepsItsOldText)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("a.ini"));
    const QByteArray old = "[netse]\r\nwintext=old\r\n\r\n";
    writeAll(path, old);
    TMemIniFile ini(path);
    // Changes only the copy in memory; the file is touched by UpdateFile. The 200 characters push
    // the new text past the 64-byte limit set below.
    ini.WriteString(QStringLiteral("netse"), QStringLiteral("wintext"), QString(200, QLatin1Char('n')));
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(ini.UpdateFile(), EIniFileError);
    }
    EXPECT_EQ(readAll(path), old);
}

TEST(StoreLock, HeldByOneHolderAtATimeAndFreedWithItsProcess)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("qmjyi.lock"));
    const QString other = tmp.filePath(QStringLiteral("other.lock"));
    using R = platform::StoreLock::Result;
    {
        // All three live in one process, so the lock belongs to the object that took it. A lock
        // owned by the process, such as an fcntl record lock, would let second in.
        platform::StoreLock first, second, third;
        EXPECT_EQ(first.acquire(file), R::Held);
        EXPECT_EQ(second.acquire(file), R::HeldByOther);
        EXPECT_FALSE(second.held());
        EXPECT_EQ(third.acquire(other), R::Held);  // another store
        first.release();
        // second holds the file until this block ends. It has to be free before the fork, or the
        // child could not take it and would answer n.
        EXPECT_EQ(second.acquire(file), R::Held);
    }
    // Another process holds it until it ends, however it ends.
    int ready[2];
    // The pipe makes the parent wait until the child has tried the lock; without it the parent
    // might get there first.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its result and then sleeps with the lock held until it is killed. It must
    // not return from the test, or it would run the parent's remaining code and cleanup as well.
    if (child == 0) {
        platform::StoreLock held;
        const char c = held.acquire(file) == R::Held ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    platform::StoreLock mine;
    EXPECT_EQ(mine.acquire(file), R::HeldByOther);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL leaves the child no chance to release anything, so the system frees the lock.
    // waitpid comes first because the lock may still be held until the process has ended. The same
    // object may try again after a refusal.
    EXPECT_EQ(mine.acquire(file), R::Held);
    ::close(ready[0]);
    ::close(ready[1]);

    platform::StoreLock nowhere;
    // A missing folder is Failed, not HeldByOther, so a caller can tell a fault from a store in
    // use, and why gives the reason.
    EXPECT_EQ(nowhere.acquire(tmp.filePath(QStringLiteral("no/qmjyi.lock"))), R::Failed);
    EXPECT_FALSE(nowhere.why().isEmpty());
}

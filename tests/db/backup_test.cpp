// Automatic copies with their list files, the full backup database, the restore and the listing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

#include <optional>

#include "db/backupUnit.h"
#include "db/schema.h"
#include "platform/textcodec.h"
#include "platform/clock.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Milliseconds, the unit clock.advance takes. The qint64 type matters: 30 * kDay is 2,592,000,000,
// more than a 32-bit int holds.
constexpr qint64 kHour = 3600 * 1000;
constexpr qint64 kDay = 24 * kHour;

// Counts through the connection passed in, so a test can look inside a copy. The name is put
// between double quotes as an identifier and isn't escaped, so it must not contain a double quote
// itself.
qint64 count(SqliteDb& db, const QString& table)
{
    return db.query(QStringLiteral("select count(*) from \"%1\"").arg(table)).value(0, 0).toLongLong();
}

// The same count over the working database of DataModule1. With the overload above, count(copy, t)
// and count(t) compare a copy with its source.
qint64 count(const QString& table)
{
    return DataModule1->query(QStringLiteral("select count(*) from \"%1\"").arg(table)).value(0, 0).toLongLong();
}

// A file that cannot be opened gives an empty array, just like an empty file. Two missing files
// would therefore compare equal, so tests that depend on a file being there also check its
// existence, size or list entry.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ordered by ID, so the names can be compared with a list written in order of insertion.
QStringList journalNames(SqliteDb& db)
{
    QStringList out;
    const ResultSet r = db.query(QStringLiteral("select cname from rikau_n order by ID"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

// The failure of one timer tick; none when its copies were made.
std::optional<backup::AutoBackupError> tickAt(const QString& datdir)
{
    try {
        backup::autoBackup(datdir);
        return std::nullopt;
    } catch (const backup::AutoBackupError& e) {
        // The exception is handed back as a value, so a test can read what(), tell and damaged
        // after the catch. An empty result also covers a tick that had nothing to do, so tests
        // look at the folder as well.
        return e;
    }
}

// Each test gets a program folder of its own and a clock that moves only when the test advances
// it, which is why file names such as 20240315_14fb.bak can be written out in the expectations.
class Backups : public ::testing::Test {
protected:
    // Ends in a slash because paths are built by plain concatenation. backupFolder adds a further
    // datbak/ below it, hence the doubled datbak/datbak/ in the expected paths.
    QString datdir() const { return prog.path(QStringLiteral("datbak/")); }
    QString folder() const { return backup::backupFolder(datdir()); }
    QString hourly(const QDateTime& t) const { return backup::hourlyCopyPath(folder(), t); }
    QString daily(const QDate& d) const { return backup::dailyCopyPath(folder(), d); }
    std::optional<backup::AutoBackupError> tick() { return tickAt(datdir()); }
    QByteArray key() const { return prog.key().toLatin1(); }

    TempProgramDir prog;
    // 14:05 leaves 55 minutes of the hour, so a test can move on by 50 minutes and still be in
    // hour 14.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 0))};
};

// ---- automatic copies -----------------------------------------------------------------------

TEST_F(Backups, FirstTickMakesTheHourAndDayCopiesAndListsEach)
{
    addJournalRow(JournalRow().name(QStringLiteral("麻疹疫苗")));
    const auto r = tick();
    ASSERT_FALSE(r) << r->what();

    // The expected paths are spelled out rather than taken from hourly() and daily(), so that the
    // naming helpers are tested too.
    const QString h = prog.path(QStringLiteral("datbak/datbak/20240315_14fb.bak"));
    const QString d = prog.path(QStringLiteral("datbak/datbak/20240315fb.bak"));
    EXPECT_EQ(backup::hourStamp(clock.now()), QStringLiteral("20240315_14"));
    EXPECT_EQ(hourly(clock.now()), h);
    // The copy equals the working file byte for byte, which is why the same key opens it further
    // down.
    EXPECT_EQ(fileBytes(h), prog.readFile(QStringLiteral("data/qmjyi.dat")));
    EXPECT_EQ(fileBytes(d), prog.readFile(QStringLiteral("data/qmjyi.dat")));
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("feibak.txt")), textcodec::toCodePage936(h + QStringLiteral("\r\n")));
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("feidbak.txt")), textcodec::toCodePage936(d + QStringLiteral("\r\n")));

    // A copy is a database of its own with the installation's key.
    SqliteDb copy;
    copy.open(h, key());
    EXPECT_EQ(journalNames(copy), QStringList{QStringLiteral("麻疹疫苗")});
    // Nothing but the copies and the lists is left in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("20240315_14fb.bak"), QStringLiteral("20240315fb.bak"),
                           QStringLiteral("feibak.txt"), QStringLiteral("feidbak.txt")}));
}

TEST_F(Backups, EachCopyIsMadeOncePerHourOrDay)
{
    ASSERT_FALSE(tick());
    // Kept to show that the later tick in the same hour leaves the file alone. The row added next
    // makes the working data differ, so a second copy would have other bytes.
    const QByteArray first = fileBytes(hourly(clock.now()));
    addJournalRow(JournalRow());
    clock.advance(50 * 60 * 1000);  // 14:55, same hour
    ASSERT_FALSE(tick());
    EXPECT_EQ(fileBytes(hourly(clock.now())), first);
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())).size(), 1);

    // 14:55 plus 10 minutes enters hour 15 on the same day: the hourly list grows to two entries
    // while the daily list stays at one.
    clock.advance(10 * 60 * 1000);  // 15:05
    ASSERT_FALSE(tick());
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())),
              (QStringList{folder() + QStringLiteral("20240315_14fb.bak"), folder() + QStringLiteral("20240315_15fb.bak")}));
    EXPECT_EQ(backup::readList(backup::dailyListPath(folder())), QStringList{daily(clock.now().date())});
    SqliteDb copy;
    copy.open(hourly(clock.now()), key());
    // The row was added after the 14 o'clock copy, so finding it here shows that the new hour's
    // copy was taken from the current data.
    EXPECT_EQ(count(copy, QStringLiteral("rikau_n")), 1);

    // A copy deleted by hand is made again, and listed once.
    QFile::remove(hourly(clock.now()));
    ASSERT_FALSE(tick());
    EXPECT_TRUE(QFileInfo::exists(hourly(clock.now())));
    // Still the entries for hours 14 and 15: making the second copy again must not add a third
    // line for the same path.
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())).size(), 2);
}

TEST_F(Backups, RotationKeepsTheFiveNewestCopiesOfEachKind)
{
    // One kind of copy: how far the clock moves between ticks, how a moment becomes a file path,
    // and which list file records it. One loop can then check both kinds.
    struct Case {
        const char* kind;
        qint64 step;
        std::function<QString(const QDateTime&)> name;
        QString list;
    };
    const QList<Case> cases{
        {"hourly", kHour, [this](const QDateTime& t) { return hourly(t); }, backup::hourlyListPath(folder())},
        {"daily", kDay, [this](const QDateTime& t) { return daily(t.date()); }, backup::dailyListPath(folder())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QDateTime start = clock.now();
        QStringList made;
        // Seven ticks with six steps between them: the first is made at the starting moment, so
        // the clock moves only from i = 1 on.
        for (int i = 0; i < 7; ++i) {
            if (i > 0)
                clock.advance(c.step);
            made << c.name(clock.now());
            ASSERT_FALSE(tick());
        }
        // Seven copies were made and five stay, so indexes 0 and 1 are gone and the list holds
        // indexes 2 to 6 in the order they were made.
        EXPECT_EQ(backup::readList(c.list), made.mid(2));
        // The files have to agree with the list: the two oldest are deleted from the disk and not
        // merely dropped from the list.
        for (int i = 0; i < made.size(); ++i)
            EXPECT_EQ(QFileInfo::exists(made[i]), i >= 2) << made[i].toStdString();
        // Returning to the start and then going 30 days on gives the next case dates the first one
        // has not used, so a copy left by the hourly case cannot stand in for a daily one.
        clock.advance(start.msecsTo(clock.now()) * -1);  // back for the next case
        clock.advance(30 * kDay);
    }
}

TEST_F(Backups, ListFilesAreCodePage936WithCrLf)
{
    // A folder name outside ASCII is needed here: with a plain ASCII path the code page 936 bytes
    // and the UTF-8 bytes would be the same, and the inequality below could not hold.
    const QString dir = prog.path(QStringLiteral("备份目录/"));
    const auto r = tickAt(dir);
    ASSERT_FALSE(r) << r->what();
    const QString copy = dir + QStringLiteral("datbak/20240315_14fb.bak");
    const QByteArray bytes = fileBytes(dir + QStringLiteral("datbak/feibak.txt"));
    EXPECT_EQ(bytes, textcodec::toCodePage936(copy) + "\r\n");
    EXPECT_NE(bytes, (copy + QStringLiteral("\r\n")).toUtf8());

    // Lines ended by LF alone and blank lines read back as the paths they hold.
    prog.writeFile(QStringLiteral("list.txt"), textcodec::toCodePage936(QStringLiteral("甲.bak\n\r\n乙.bak\r\n")));
    EXPECT_EQ(backup::readList(prog.path(QStringLiteral("list.txt"))),
              (QStringList{QStringLiteral("甲.bak"), QStringLiteral("乙.bak")}));
    // A list that does not exist reads as empty, not as an error, which is the situation of the
    // first tick in a new folder.
    EXPECT_TRUE(backup::readList(prog.path(QStringLiteral("none.txt"))).isEmpty());
}

TEST_F(Backups, RotationDeletesOnlyCopiesOfTheBackupFolder)
{
    // No tick has run yet, so the folder must be made by hand before the list can be written into
    // it.
    QDir().mkpath(folder());
    prog.writeFile(QStringLiteral("keep.txt"), "mine");
    prog.writeFile(QStringLiteral("other/20240101_01fb.bak"), "not in the folder");
    // Seven entries, the two oldest outside the backup folder. The second has the name of a proper
    // hourly copy, so its name alone must not be enough to get it deleted. The entries a to e have
    // no files behind them, which must not make the rotation fail.
    const QStringList listed{prog.path(QStringLiteral("keep.txt")), prog.path(QStringLiteral("other/20240101_01fb.bak")),
                             folder() + QStringLiteral("a"), folder() + QStringLiteral("b"), folder() + QStringLiteral("c"),
                             folder() + QStringLiteral("d"), folder() + QStringLiteral("e")};
    backup::writeList(backup::hourlyListPath(folder()), listed);
    ASSERT_FALSE(tick());
    EXPECT_TRUE(QFileInfo::exists(prog.path(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(prog.path(QStringLiteral("other/20240101_01fb.bak"))));
    // The tick adds an eighth entry and five stay, so the first three leave the list: keep.txt,
    // the file under other/ and a. What remains is b, c, d, e and the new copy. The outside files
    // leave the list but stay on disk.
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), listed.mid(3) << hourly(clock.now()));
}

TEST_F(Backups, AFailedCheckIsReportedAndLogged)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString datdir;
    };
    // The first case puts a plain file where a folder is needed, so the backup folder cannot be
    // created. The second drops a table of the working database and does not bring it back, so it
    // has to come last.
    const QList<Case> cases{
        {"root below a file", [this] { prog.writeFile(QStringLiteral("afile"), "x"); }, prog.path(QStringLiteral("afile/"))},
        {"unreadable database", [] { DataModule1->exec(QStringLiteral("drop table rikau")); }, datdir()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case, so that the count of one below belongs to this tick
        // alone.
        prog.removeErrorLog();
        c.arrange();
        const auto r = tickAt(c.datdir);
        ASSERT_TRUE(r);
        const QString path = c.datdir + QStringLiteral("datbak/20240315_14fb.bak");
        // The message carries the hour stamp once and the path of the hourly copy twice. It is
        // compared in full, so a change of wording or punctuation has to be made here as well.
        EXPECT_EQ(backup::autoBackupErrorText(*r),
                  QStringLiteral("备份文件出错:20240315_14请在设置系统中检查备份目录是否正确！或者") + path
                      + QStringLiteral("盘没有空间了！！或者根本就没有") + path + QStringLiteral("盘?"));
        // Hour and day copies were both due, yet the failing tick leaves a single line in the log.
        ASSERT_EQ(prog.errorLogMessages().size(), 1);
        EXPECT_TRUE(prog.errorLogMessages()[0].startsWith(QStringLiteral("autoBackup: ")));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(Backups, AFailedCopyKeepsTheListAndTheOlderCopies)
{
    // Copies for hours 14 to 18 fill the hourly list to its limit of five. The clock ends at
    // 19:05, so the next tick has a copy to make and an older one to rotate out.
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(tick());
        clock.advance(kHour);
    }
    const QStringList before = backup::readList(backup::hourlyListPath(folder()));
    ASSERT_EQ(before.size(), 5);
    // The connection stays usable while the file is not where the copy reads it.
    DataModule1->query(QStringLiteral("select 1"));
    const QString moved = prog.path(QStringLiteral("data/moved.dat"));
    ASSERT_TRUE(QFile::rename(prog.databasePath(), moved));
    // Two failures in a row, because a rotation done before the copy had succeeded would lose one
    // older copy with each attempt.
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), before);
    for (const QString& p : before)
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_FALSE(QFileInfo::exists(hourly(clock.now())));
    // Five hourly copies, one daily copy and the two list files.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 5 + 1 + 2);  // no temporary files left

    ASSERT_TRUE(QFile::rename(moved, prog.databasePath()));
    EXPECT_FALSE(tick());
    // With the file back, hour 19 gets its copy, and only now does the oldest entry, hour 14, go.
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), before.mid(1) << hourly(clock.now()));
}

// Overwrites 100 bytes in the middle of a file.
void damageMiddle(const QString& path)
{
    // The ASSERT macros return from this function alone, which is why it must return void. A test
    // that calls it goes on even when one of them has failed.
    QFile f(path);
    // ReadWrite keeps the existing content. WriteOnly by itself would cut the file to nothing
    // before the bytes are written.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // More than 32768 bytes, so that the middle lies well away from the start of the file. The
    // file must keep its size, since the damage is meant to show in the content and not in the
    // length.
    ASSERT_GT(f.size(), 8 * 4096);
    ASSERT_TRUE(f.seek(f.size() / 2));
    ASSERT_EQ(f.write(QByteArray(100, '\x5a')), 100);
}

TEST_F(Backups, ADamagedWorkingFileNeverRotatesAGoodCopyOut)
{
    // Enough journal pages that the middle of the file lies inside the data.
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, su, rikaudate, bazu) "
                                     "with recursive n(i) as (select 0 union all select i + 1 from n where i < 2000) "
                                     "select '乙肝疫苗', 'B' || i, 10, '2024-01-15', '第' || i || '行' from n"));
    // Fills the hourly list with hours 14 to 18, so any further success would have to push out
    // hour 14. The clock is left at 19:05.
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(tick());
        clock.advance(kHour);
    }
    const QStringList hourlyBefore = backup::readList(backup::hourlyListPath(folder()));
    const QStringList dailyBefore = backup::readList(backup::dailyListPath(folder()));
    ASSERT_EQ(hourlyBefore.size(), 5);
    // The bytes of all six copies, five hourly and one daily, so that a copy overwritten in place
    // is noticed as well as a deleted one.
    QMap<QString, QByteArray> copies;
    for (const QString& c : hourlyBefore + dailyBefore)
        copies[c] = fileBytes(c);
    // Taken before the damage, to put the sound file back at the end of the test.
    const QByteArray good = fileBytes(prog.databasePath());
    damageMiddle(prog.databasePath());
    prog.removeErrorLog();

    // Six hours and a new day of failing checks.
    clock.advance(20 * kHour);
    // The clock stands at 15:05 on 16 March. Each round is a new hour, so a copy is due every time
    // and each of the six ticks attempts one.
    for (int i = 0; i < 6; ++i) {
        const auto r = tick();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->damaged);
        // Only the first failure asks to be told to the user. The later ones have other hours but
        // the same cause.
        EXPECT_EQ(r->tell, i == 0) << i;
        clock.advance(kHour);
    }
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), hourlyBefore);
    EXPECT_EQ(backup::readList(backup::dailyListPath(folder())), dailyBefore);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        EXPECT_EQ(fileBytes(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), copies.size() + 2);  // nothing half-made left
    const QStringList log = prog.errorLogMessages();
    // Six failed ticks, one line: the log follows the same once-per-cause rule as the tell flag.
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("autoBackup: the working database failed the check"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(prog.databasePath())) << log[0].toStdString();
    // An error built by hand with the damaged flag set, to check that its text points the user to
    // the restore function by its menu name.
    const backup::AutoBackupError r(log[0], QStringLiteral("damaged"), true);
    EXPECT_TRUE(backup::autoBackupErrorText(r).contains(QStringLiteral("“恢复数据库”")));

    // A sound file again: copies are made and the oldest go.
    DataModule1->disconnect();
    QFile f(prog.databasePath());
    // The sound bytes replace the whole file. Truncating first makes sure nothing of the damaged
    // content is left behind them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good);
    // Closing writes out what QFile still holds in its buffer. The tick that follows reads the
    // file from disk and needs all of it.
    f.close();
    EXPECT_FALSE(tick());
    // The clock is now at 21:05 on 16 March. The first success rotates out exactly one copy, hour
    // 14, however many failures came before it.
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), hourlyBefore.mid(1) << hourly(clock.now()));
}

TEST_F(Backups, AFailureIsLoggedAndToldOncePerCauseUntilACopySucceeds)
{
    prog.writeFile(QStringLiteral("afile"), "x");
    const QString blocked = prog.path(QStringLiteral("afile/"));
    // Ticks into a folder below a plain file, which fails each time for the same reason, while the
    // working database stays sound.
    const auto failing = [&] { return tickAt(blocked); };
    prog.removeErrorLog();
    EXPECT_TRUE(failing()->tell);
    // The first round repeats the failure in the same hour and the next two do so in later hours.
    // The file name in the message changes with the hour, so the name must not count as a new
    // cause.
    for (int i = 0; i < 3; ++i) {
        const auto r = failing();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->tell);
        clock.advance(kHour);  // a new hour's copy, the same cause
    }
    EXPECT_EQ(prog.errorLogMessages().size(), 1);
    // Another cause is told.
    DataModule1->exec(QStringLiteral("drop table rikau"));
    // This tick uses the normal folder, so the blocked path plays no part and the dropped table is
    // the new cause.
    EXPECT_TRUE(tick()->tell);
    EXPECT_FALSE(tick()->tell);
    EXPECT_EQ(prog.errorLogMessages().size(), 2);
    // After a success the old cause is told again.
    DataModule1->exec(QStringLiteral("create table rikau (ID integer primary key)"));
    // The success clears what has been told so far. The table needs no more than its ID column for
    // the check to accept the database.
    EXPECT_FALSE(tick());
    DataModule1->exec(QStringLiteral("drop table rikau"));
    // The success just made this hour's copy. Without moving to a new hour nothing would be due,
    // and the next tick would return no failure to look at.
    clock.advance(kHour);
    EXPECT_TRUE(tick()->tell);
    // One line each for the blocked folder, the dropped table, and the dropped table again after
    // the success.
    EXPECT_EQ(prog.errorLogMessages().size(), 3);
}

TEST_F(Backups, NoCopyIsTakenInsideATransaction)
{
    DataModule1->transaction([&] {
        addJournalRow(JournalRow());
        // Inside a transaction the tick puts the copy off: it reports no failure and leaves
        // neither a copy nor a list, so nothing uncommitted can end up in a backup.
        EXPECT_FALSE(tick());
        EXPECT_FALSE(QFileInfo::exists(hourly(clock.now())));
        EXPECT_FALSE(QFileInfo::exists(backup::hourlyListPath(folder())));
    });
    // The hour has not changed, so this tick catches up on the copy that was put off, and the copy
    // holds the row now committed.
    ASSERT_FALSE(tick());
    SqliteDb copy;
    copy.open(hourly(clock.now()), key());
    EXPECT_EQ(count(copy, QStringLiteral("rikau_n")), 1);
}

TEST_F(Backups, ADamagedFileStartsAndTheCheckAfterwardsFindsItOnceWithoutCopyingItEverySecond)
{
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, su, rikaudate, bazu) "
                                     "with recursive n(i) as (select 0 union all select i + 1 from n where i < 2000) "
                                     "select '乙肝疫苗', 'B' || i, 10, '2024-01-15', '第' || i || '行' from n"));
    // The connection is closed first, so that the file is complete on disk and the damage is not
    // hidden by pages the connection still holds.
    DataModule1->disconnect();
    damageMiddle(prog.databasePath());
    // The start reads no more of the file than it needs: the damage is not seen there.
    prog.recreateModule(false);
    DataModule1->DataModuleCreate();
    ASSERT_TRUE(DataModule1->startupStop().isEmpty()) << DataModule1->startupStop().toStdString();
    // Starting up leaves the check undone, and the first tick has to do it.
    EXPECT_EQ(backup::workingFileCheck(), backup::CheckState::NotRun);
    prog.removeErrorLog();

    // The counter keeps running across tests, so only its difference from a starting value means
    // anything.
    const int before = backup::snapshotsTaken();
    const auto r = tick();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->damaged);
    EXPECT_TRUE(r->tell);
    EXPECT_EQ(backup::workingFileCheck(), backup::CheckState::Failed);
    // Hour and day copies were both due, and a single snapshot served the attempt.
    EXPECT_EQ(backup::snapshotsTaken(), before + 1);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList());  // nothing listed, nothing left

    // One change between two pairs of ticks. The field attempted says whether the change is a
    // reason to take another snapshot of a file already known to be damaged.
    struct Case {
        const char* what;
        std::function<void()> between;
        bool attempted;
    };
    // The cases build on one another and their order counts: each starts from the failed check the
    // previous one left. The update sets a column to its own value, which changes no data but
    // still counts as a write.
    const QList<Case> cases{
        {"the next ticks, nothing changed", [] {}, false},
        {"a minute later", [this] { clock.advance(60 * 1000); }, false},
        {"a write to the database", [] { DataModule1->exec(QStringLiteral("update WORDPASS set barname = barname")); }, true},
        {"then nothing again", [] {}, false},
        {"the next hour", [this] { clock.advance(kHour); }, true},
        {"the file replaced from outside", [this] {
             // The file is written through QFile with the connection closed, so no statement run
             // by the program announces the change.
             DataModule1->disconnect();
             damageMiddle(prog.databasePath());
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.between();
        const int n = backup::snapshotsTaken();
        const auto again = tick();
        // A second tick straight after the first must find nothing new to try. That is why the
        // count below rises by one at most for the two together.
        const auto third = tick();
        EXPECT_EQ(backup::snapshotsTaken(), n + (c.attempted ? 1 : 0));
        if (c.attempted) {
            ASSERT_TRUE(again);
            EXPECT_FALSE(again->tell);  // told once
        } else {
            // With no attempt there is no failure to report, even though the file is still
            // damaged. An empty result here does not mean the database is sound, as
            // workingFileCheck shows.
            EXPECT_FALSE(again);
        }
        EXPECT_FALSE(third);
    }
    // Four attempts failed, the first tick and the three attempted cases, but all for one cause,
    // so the log holds one line.
    EXPECT_EQ(prog.errorLogMessages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(backup::hourlyListPath(folder())));
}

TEST_F(Backups, WithTheCopiesPresentTheWorkingFileIsCheckedOnceAndNothingIsListed)
{
    ASSERT_FALSE(tick());
    const QStringList hourlyList = backup::readList(backup::hourlyListPath(folder()));
    const QByteArray copy = fileBytes(hourly(clock.now()));
    // A new start of the program in the same hour: the copies are there, the check is not done yet.
    prog.recreateModule(true);
    backup::AutoCopies copies;
    const int n = backup::snapshotsTaken();
    // Both copies exist, so none is due, and still start takes one snapshot, because the working
    // file has not been checked since the module was created again.
    copies.start(datdir());
    // The work runs beside this thread, so its result can be relied on only after wait. The tick
    // that follows collects the outcome.
    copies.wait();
    copies.tick(datdir());
    EXPECT_EQ(backup::workingFileCheck(), backup::CheckState::Passed);
    EXPECT_EQ(backup::snapshotsTaken(), n + 1);
    // The wait after each tick gives any work it started the time to finish and be counted, so an
    // unchanged counter shows that none was started.
    for (int i = 0; i < 3; ++i) {
        copies.tick(datdir());
        copies.wait();
    }
    EXPECT_FALSE(copies.busy());
    EXPECT_EQ(backup::snapshotsTaken(), n + 1);  // once passed, nothing more until a copy is due
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), hourlyList);
    EXPECT_EQ(fileBytes(hourly(clock.now())), copy);
    // The hourly copy, the daily copy and the two list files. The snapshot taken for the check is
    // gone again.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 4);
}

TEST_F(Backups, LeftoverTemporaryCopiesAreRemovedAtStartAndListedCopiesNeverTouched)
{
    ASSERT_FALSE(tick());
    const QStringList keep{hourly(clock.now()), daily(clock.now().date()), backup::hourlyListPath(folder()),
                           backup::dailyListPath(folder())};
    // Contents and not just existence, since the clean-up must not alter a listed copy or a list
    // either.
    QMap<QString, QByteArray> kept;
    for (const QString& k : keep)
        kept[k] = fileBytes(k);
    // The two forms that are removed: the name of a copy or of a list file followed by a dot and
    // six letters or digits, and the same with qmtmp- in front of the six.
    const QStringList leftovers{QStringLiteral("20240315_15fb.bak.Ab3dE9"), QStringLiteral("20240316fb.bak.ZZZZZZ"),
                                QStringLiteral("feibak.txt.q1w2e3"), QStringLiteral("feidbak.txt.000000"),
                                QStringLiteral("20240317fb.bak.qmtmp-Xy12zW"), QStringLiteral("feibak.txt.qmtmp-abcdef")};
    // Near misses that must stay: an ending of eight characters, a fitting ending on a name that
    // is no copy, a full copy name that no list mentions, and two unrelated files.
    const QStringList others{QStringLiteral("20240315_15fb.bak.toolong1"), QStringLiteral("notes.bak.Ab3dE9"),
                             QStringLiteral("20240315_15fb.bak"), QStringLiteral("A.BAK"), QStringLiteral("readme.txt")};
    for (const QString& f : leftovers + others)
        prog.writeFile(QStringLiteral("datbak/datbak/") + f, QByteArray(1000, 'x'));
    // Emptied before start, so that each line found below comes from the clean-up.
    prog.removeErrorLog();

    backup::AutoCopies copies;
    copies.start(datdir());
    copies.wait();
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(folder() + f)) << f.toStdString();
    for (const QString& f : others)
        EXPECT_TRUE(QFileInfo::exists(folder() + f)) << f.toStdString();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        EXPECT_EQ(fileBytes(it.key()), it.value()) << it.key().toStdString();
    const QStringList log = prog.errorLogMessages();
    ASSERT_EQ(log.size(), leftovers.size()) << log.join('\n').toStdString();
    // Each removal is logged with the full path, and each path occurs in one line only.
    for (const QString& f : leftovers)
        EXPECT_EQ(log.filter(folder() + f).size(), 1) << f.toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("autoBackup: removed the temporary file"))) << log[0].toStdString();
}

// The copies run beside the window thread: a tick returns at once, and the thread goes on
// serving events and running statements while a large file is copied and checked.
TEST_F(Backups, TheWindowThreadKeepsServingWhileTheCopiesRun)
{
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, su, rikaudate, bazu, rucudawei) "
                                     "with recursive n(i) as (select 0 union all select i + 1 from n where i < 150000) "
                                     "select '疫苗' || (i % 30), 'B' || (i % 400), 10, '2024-01-15', "
                                     "'第' || i || '行的备注文字', '乡镇' || (i % 20) from n"));
    // More than 20 MiB (20 << 20 is 20,971,520 bytes), so that the copy lasts long enough for the
    // timer to fire several times while it runs.
    ASSERT_GT(QFileInfo(prog.databasePath()).size(), 20 << 20);
    backup::AutoCopies copies;
    copies.tick(datdir());
    EXPECT_FALSE(copies.busy());  // nothing before start
    copies.start(datdir());
    // Checked straight after start: if the work had run on this thread, it would be over by the
    // time start returned.
    ASSERT_TRUE(copies.busy()) << "the copy ran on the calling thread";
    int served = 0, statements = 0;
    QTimer timer;
    timer.setInterval(2);
    // The lambda holds references to the locals of this test and runs only from processEvents
    // below. The timer is stopped before the results are read.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++served;
        // The name is taken from i % 30, so many rows match and a count above zero shows that the
        // statement really read the table during the copy.
        if (DataModule1->query(QStringLiteral("select count(*) from rikau_n where cname = '疫苗7'")).value(0, 0).toLongLong() > 0)
            ++statements;
        copies.tick(datdir());  // ticks while it runs start nothing more
    });
    timer.start();
    // Measures real time, unlike the fake clock, which stands still here. It ends the loop after
    // 60 seconds if the copy does not finish.
    QElapsedTimer guard;
    guard.start();
    while (copies.busy() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    timer.stop();
    EXPECT_FALSE(copies.busy());
    EXPECT_GE(served, 3);
    EXPECT_GE(statements, 3);
    copies.tick(datdir());  // hands back the outcome: no failure
    copies.wait();
    EXPECT_EQ(backup::workingFileCheck(), backup::CheckState::Passed);
    // Many ticks came in while the copy ran, yet the list holds one entry.
    EXPECT_EQ(backup::readList(backup::hourlyListPath(folder())), QStringList{hourly(clock.now())});
    SqliteDb copy;
    copy.open(hourly(clock.now()), key());
    EXPECT_EQ(backup::quickCheck(copy), QStringLiteral("ok"));
    // The recursive select counts from 0 to 150000 inclusive, hence the odd one.
    EXPECT_EQ(count(copy, QStringLiteral("rikau_n")), 150001);
}

// Writes between the chunks of a snapshot start it again, so that a copy holds one state.
TEST_F(Backups, ACopyMadeWhileTheWindowThreadWritesHoldsOneStateOfTheFile)
{
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, su, rikaudate, bazu) "
                                     "with recursive n(i) as (select 0 union all select i + 1 from n where i < 100000) "
                                     "select '疫苗' || (i % 30), 'B' || (i % 400), 10, '2024-01-15', '第' || i || '行' from n"));
    backup::AutoCopies copies;
    copies.start(datdir());
    int writes = 0;
    QElapsedTimer guard;
    guard.start();
    while (copies.busy() && guard.elapsed() < 60000) {
        // The writes stop at 20. Since each may start the snapshot again, a stream of them without
        // end could keep it from finishing.
        if (writes < 20) {
            addJournalRow(JournalRow().name(QStringLiteral("写入%1").arg(writes)));
            ++writes;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    copies.wait();
    // The writes may have kept the first run from producing a copy. Up to six further ticks, now
    // without writes in between, give it the chance to be made.
    for (int i = 0; i < 6 && !QFileInfo::exists(hourly(clock.now())); ++i) {
        copies.tick(datdir());
        copies.wait();
    }
    ASSERT_TRUE(QFileInfo::exists(hourly(clock.now())));
    SqliteDb copy;
    copy.open(hourly(clock.now()), key());
    EXPECT_EQ(backup::quickCheck(copy), QStringLiteral("ok"));
    const qint64 rows = count(copy, QStringLiteral("rikau_n"));
    EXPECT_GE(rows, 100001);
    // The copy may hold none of the added rows or all of them, depending on when the successful
    // snapshot was taken. Only the bounds are fixed.
    EXPECT_LE(rows, 100001 + writes);
    // The rows written are a prefix of the writes: one state, not a mix.
    const qint64 written = copy.query(QStringLiteral("select count(*) from rikau_n where cname like '写入%'")).value(0, 0).toLongLong();
    EXPECT_EQ(rows - 100001, written);
    // The rows were added one after another, so a gap in their IDs would mean a missing write.
    // Seven rows with IDs 100002 to 100008 give 100008 - 100002 + 1 = 7. With no such row there is
    // no smallest or largest ID to compare.
    if (written > 0)
        EXPECT_EQ(copy.query(QStringLiteral("select max(ID) - min(ID) + 1 from rikau_n where cname like '写入%'")).value(0, 0).toLongLong(),
                  written);
}

// ---- full backup ----------------------------------------------------------------------------

class FullBackup : public ::testing::Test {
protected:
    QString target() const { return prog.path(QStringLiteral("out/full.bak")); }
    // Creates the target folder first, because fullBackup fails when the folder is missing. The
    // hooks record what the user would see, so the tests can check the progress messages without a
    // window.
    void run()
    {
        QDir().mkpath(prog.path(QStringLiteral("out")));
        backup::FullBackupHooks hooks;
        // Both label texts are joined with a bar into one string, so a pair can be compared or
        // searched for as a single entry.
        hooks.labels = [this](const QString& a, const QString& b) { labels << a + QLatin1Char('|') + b; };
        hooks.processEvents = [this] { ++pumped; };
        backup::fullBackup(bat, target(), hooks);
    }

    TempProgramDir prog{TempProgramDir::Start::FullStart};
    // Hour, minute and second all differ, so a time stamp with its parts mixed up would not pass
    // as correct.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 6))};
    // On success fullBackup leaves this connection open on the new file, and on failure it leaves
    // it closed.
    SqliteDb bat;
    QStringList labels;
    int pumped = 0;
};

TEST_F(FullBackup, TheNewFileOpensWithTheKeyAndHoldsEveryTable)
{
    // Both kinds of quotation marks in one value, which would break a copy that built its insert
    // statements from raw text.
    addJournalRow(JournalRow().remark(QStringLiteral("他说\"好\"，'单引号'")));
    addJournalRow(JournalRow().name(QStringLiteral("麻疹疫苗")).qty(-3).type(3));
    addBatchRow(BatchRow());
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, ndate, stype) values (?,?,?,?)"),
                      {QStringLiteral("城关镇"), QStringLiteral("城关镇卫生院"), QStringLiteral("2024-02-01 08:30:00"), 0});
    DataModule1->jiluzhozorizi(QStringLiteral("主菜单："), QStringLiteral("备份数据库"));
    // A table outside the schema's list of names. It is filled here and must be absent from the
    // backup, as the look into sqlite_master shows.
    Createrikau_nList();
    DataModule1->exec(QStringLiteral("insert into rikau_nList (cname) values ('x')"));

    ASSERT_NO_THROW(run());
    ASSERT_TRUE(bat.isOpen());
    EXPECT_EQ(bat.path(), target());

    SqliteDb copy;
    copy.open(target(), prog.key().toLatin1());
    for (const QString& t : SchemaTableNames())
        EXPECT_EQ(count(copy, t), count(t)) << t.toStdString();
    EXPECT_EQ(count(copy, QStringLiteral("sanbintype")), 2);  // copied, not doubled by default rows
    EXPECT_EQ(copy.query(QStringLiteral("select count(*) from sqlite_master where name = 'rikau_nList'")).value(0, 0).toInt(), 0);

    // Every column but ID keeps its value (empty values follow the rules of the next test).
    for (const QString& t : {QStringLiteral("rikau_n"), QStringLiteral("WORDPASS"), QStringLiteral("sanbintype_zi"),
                             QStringLiteral("danweiname"), QStringLiteral("rikau_ci")}) {
        SCOPED_TRACE(t.toStdString());
        // Both sides are read in rowid order and the backup inserts in that order, so row r on one
        // side belongs to row r on the other even where the IDs differ.
        const ResultSet a = DataModule1->query(QStringLiteral("select * from %1 order by rowid").arg(t));
        const ResultSet b = copy.query(QStringLiteral("select * from %1 order by rowid").arg(t));
        ASSERT_EQ(a.rowCount(), b.rowCount());
        ASSERT_EQ(a.columns(), b.columns());
        // The ID column is left out because the copy numbers its rows afresh, and null values
        // because the copy replaces them by type.
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                if (a.columns()[c].toUpper() != QLatin1String("ID") && !a.value(r, c).isNull()) {
                    EXPECT_EQ(a.value(r, c), b.value(r, c)) << a.columns()[c].toStdString() << " row " << r;
                }
    }

    ASSERT_GE(labels.size(), 3);
    EXPECT_EQ(labels[0], QStringLiteral("复制数据库结构.......|开始......"));
    EXPECT_EQ(labels[1], QStringLiteral("复制表格数据.......|开始......"));
    EXPECT_TRUE(labels.contains(QStringLiteral("复制表格数据.......|复制......rikau_n")));
    EXPECT_GT(pumped, 0);
    // The folder holds the finished file alone, with no journal or temporary file beside it.
    EXPECT_EQ(QDir(prog.path(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("full.bak")});
}

TEST_F(FullBackup, ValuesFollowTheColumnTypes)
{
    // Row numbers with gaps are numbered afresh in copy order.
    for (const char* n : {"甲", "乙", "丙"})
        addJournalRow(JournalRow().name(QString::fromUtf8(n)));
    // Removes the first row, so the IDs in the source no longer start at 1. The copy has to show 1
    // to 3 for the three remaining rows.
    DataModule1->exec(QStringLiteral("delete from rikau_n where cname = '甲'"));
    // The nulls are given explicitly. Leaving the columns out would let the table's own defaults
    // fill them, and the copy would have nothing to replace.
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, bianho, jisixio, ricutype, sofei, rikaudate) "
                                     "values ('丁', null, null, null, null, '2024-01-02')"));
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, ndate, dates) values (?,?,?)"),
                      {QStringLiteral("无日期"), QVariant(), QStringLiteral("2024-03-01 00:00:00")});
    // A text that is no date, in a date-time column. The backup must carry it over and not fail on
    // it or replace it.
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, ndate, dates) values (?,?,?)"),
                      {QStringLiteral("读不了"), QStringLiteral("不是日期"), QStringLiteral("2024-03-01 09:08:07")});
    DataModule1->exec(QStringLiteral("insert into zhozorizi (zoname, zdate) values ('m', '2024-03-15 10:20:30')"));

    ASSERT_NO_THROW(run());
    SqliteDb copy;
    copy.open(target(), prog.key().toLatin1());
    const ResultSet j = copy.query(QStringLiteral("select ID, cname, bianho, jisixio, ricutype, sofei, rikaudate from rikau_n order by ID"));
    ASSERT_EQ(j.rowCount(), 3);
    EXPECT_EQ(j.value(0, QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(j.value(0, QStringLiteral("cname")).toString(), QStringLiteral("乙"));
    EXPECT_EQ(j.value(2, QStringLiteral("ID")).toInt(), 3);
    // Reads from the third row, the one inserted with explicit nulls.
    const auto nulls = [&](const char* col) { return j.value(2, QLatin1String(col)); };
    EXPECT_EQ(nulls("cname").toString(), QStringLiteral("丁"));
    EXPECT_EQ(nulls("bianho").toString(), QStringLiteral("-"));           // text: its default
    EXPECT_EQ(nulls("jisixio").toString(), QStringLiteral("2024-03-15"));  // date: the backup day
    EXPECT_EQ(nulls("ricutype").toLongLong(), 0);                          // integer: 0
    EXPECT_EQ(nulls("sofei").toDouble(), 0.0);                             // number: 0
    EXPECT_FALSE(nulls("sofei").isNull());
    EXPECT_EQ(nulls("rikaudate").toString(), QStringLiteral("2024-01-02"));

    const ResultSet u = copy.query(QStringLiteral("select cname, ndate, dates from danweiname order by ID"));
    ASSERT_EQ(u.rowCount(), 2);
    EXPECT_EQ(u.value(0, 1).toString(), QStringLiteral("2024-03-15 14:05:06"));  // date-time: now
    EXPECT_EQ(u.value(0, 2).toString(), QStringLiteral("2024-03-01"));           // midnight: the date alone
    EXPECT_EQ(u.value(1, 1).toString(), QStringLiteral("不是日期"));              // kept as it stands
    EXPECT_EQ(u.value(1, 2).toString(), QStringLiteral("2024-03-01 09:08:07"));

    const ResultSet z = copy.query(QStringLiteral("select zdate from zhozorizi where zoname = 'm'"));
    EXPECT_EQ(z.value(0, 0).toString(), QStringLiteral("2024-03-15 10:20:30"));
}

TEST_F(FullBackup, DateTimesReadBackWithStrftime)
{
    clock.advance(475);  // a moment with milliseconds
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, ndate, dates) values (?,?,?)"),
                      {QStringLiteral("空"), QVariant(), QVariant()});
    // Milliseconds written after a colon and after a dot. Both have to come out cut to whole
    // seconds.
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, ndate, dates) values (?,?,?)"),
                      {QStringLiteral("毫秒"), QStringLiteral("2024-02-03 04:05:06:789"), QStringLiteral("2024-02-03 04:05:06.789")});
    ASSERT_NO_THROW(run());
    SqliteDb copy;
    copy.open(target(), prog.key().toLatin1());
    // SQLite's strftime gives null for a text it cannot read as a time, so comparing its result
    // with the plain value shows that the stored form is one SQLite understands.
    const ResultSet u = copy.query(QStringLiteral("select ndate, dates, strftime('%Y-%m-%d %H:%M:%S', ndate), "
                                                  "strftime('%Y-%m-%d %H:%M:%S', dates) from danweiname order by ID"));
    ASSERT_EQ(u.rowCount(), 2);
    // The clock stood at 14:05:06.475, and the value filled in for null drops the milliseconds as
    // well.
    EXPECT_EQ(u.value(0, 0).toString(), QStringLiteral("2024-03-15 14:05:06"));
    EXPECT_EQ(u.value(0, 2).toString(), QStringLiteral("2024-03-15 14:05:06"));
    EXPECT_EQ(u.value(0, 3).toString(), QStringLiteral("2024-03-15 14:05:06"));
    EXPECT_EQ(u.value(1, 0).toString(), QStringLiteral("2024-02-03 04:05:06"));
    EXPECT_EQ(u.value(1, 2).toString(), QStringLiteral("2024-02-03 04:05:06"));
    EXPECT_EQ(u.value(1, 3).toString(), QStringLiteral("2024-02-03 04:05:06"));
}

TEST_F(FullBackup, MoreRowsThanOneReadAreCopiedInOrder)
{
    // A single transaction, so the 12345 inserts are committed once and not one by one.
    DataModule1->transaction([] {
        for (int i = 0; i < 12345; ++i)
            DataModule1->exec(QStringLiteral("insert into rikau_n (cname, su) values (?, ?)"),
                              {QStringLiteral("v%1").arg(i), i});
    });
    ASSERT_NO_THROW(run());
    SqliteDb copy;
    copy.open(target(), prog.key().toLatin1());
    EXPECT_EQ(count(copy, QStringLiteral("rikau_n")), 12345);
    // Row i was inserted with su = i and gets ID i + 1, so ID 1 must hold su 0 and v0. A row
    // skipped, doubled or out of order breaks this from there on. An empty table would also give
    // 0, hence the separate count above.
    EXPECT_EQ(copy.query(QStringLiteral("select count(*) from rikau_n where su <> ID - 1 or cname <> 'v' || (ID - 1)"))
                  .value(0, 0)
                  .toInt(),
              0);
}

TEST_F(FullBackup, AnOlderTargetIsReplacedOnlyBySuccess)
{
    QDir().mkpath(prog.path(QStringLiteral("out")));
    prog.writeFile(QStringLiteral("out/full.bak"), "an older file");
    // SQLite takes a file with this name for the journal of the database beside it and may try to
    // roll it back into the new file, so it has to go together with the old target.
    prog.writeFile(QStringLiteral("out/full.bak-journal"), "its stale journal");
    ASSERT_NO_THROW(run());
    SqliteDb copy;
    EXPECT_NO_THROW(copy.open(target(), prog.key().toLatin1()));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral("-journal")));

    // A target that cannot be written fails, logged, and leaves nothing behind.
    prog.removeErrorLog();
    try {
        // Called directly and not through run(), with a folder that does not exist.
        backup::fullBackup(bat, prog.path(QStringLiteral("missing/x.bak")), {});
        ADD_FAILURE() << "no failure";
    } catch (const backup::BackupError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The connection was open on the first backup until now, and the failed call has closed it.
    EXPECT_FALSE(bat.isOpen());
    ASSERT_EQ(prog.errorLogMessages().size(), 1);
    EXPECT_TRUE(prog.errorLogMessages()[0].startsWith(QStringLiteral("fullBackup: ")));
}

TEST_F(FullBackup, TheWorkingFilesAreNeverTheTarget)
{
    const QByteArray db = prog.readFile(QStringLiteral("data/qmjyi.dat"));
    const QByteArray keyFile = prog.readFile(QStringLiteral("data/qmjyi.key"));
    // The database and its key file, partly spelled with . and .. in the path, so comparing the
    // path texts alone would not recognise them.
    for (const QString& t : {prog.databasePath(), prog.path(QStringLiteral("data/../data/qmjyi.key")),
                             prog.path(QStringLiteral("data/./qmjyi.dat"))}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(backup::isWorkingFile(t));
        EXPECT_THROW(backup::fullBackup(bat, t, {}), backup::BackupError);
    }
    EXPECT_FALSE(backup::isWorkingFile(target()));
    // The refusal has to come before anything is opened for writing, so both files must still have
    // the bytes read at the start.
    EXPECT_EQ(prog.readFile(QStringLiteral("data/qmjyi.dat")), db);
    EXPECT_EQ(prog.readFile(QStringLiteral("data/qmjyi.key")), keyFile);
    EXPECT_EQ(count(QStringLiteral("WORDPASS")), 1);
}

// ---- restore --------------------------------------------------------------------------------

class Restore : public ::testing::Test {
protected:
    // The place where a tick at the fixture's 14:05, run on the folder datbak/, puts its hourly
    // copy.
    QString copyPath() const { return prog.path(QStringLiteral("datbak/datbak/20240315_14fb.bak")); }

    TempProgramDir prog;
    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 0))};
};

TEST_F(Restore, ReplacesTheWorkingDataAndTheProgramReadsIt)
{
    addJournalRow(JournalRow().name(QStringLiteral("备份前")));
    ASSERT_FALSE(tickAt(prog.path(QStringLiteral("datbak/"))));
    // Added after the copy was made, so it must be gone once the copy has been restored.
    addJournalRow(JournalRow().name(QStringLiteral("备份后")));

    ASSERT_NO_THROW(backup::restoreDatabase(copyPath()));
    EXPECT_FALSE(DataModule1->connected());
    // Compared while the module is still disconnected, before the query below opens the restored
    // file again.
    EXPECT_EQ(prog.readFile(QStringLiteral("data/qmjyi.dat")), fileBytes(copyPath()));
    const ResultSet r = DataModule1->query(QStringLiteral("select cname from rikau_n"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("备份前"));
    EXPECT_TRUE(QDir(prog.path(QStringLiteral("data"))).entryList(QDir::Files).contains(QStringLiteral("qmjyi.dat")));
    EXPECT_EQ(QDir(prog.path(QStringLiteral("data"))).entryList(QDir::Files).size(), 2);  // and the key
}

TEST_F(Restore, ACopyThatIsNoDatabaseOfThisKeyIsRefused)
{
    ASSERT_FALSE(tickAt(prog.path(QStringLiteral("datbak/"))));
    const QByteArray good = fileBytes(copyPath());
    const QString otherKey = prog.path(QStringLiteral("other.bak"));
    {
        // The block closes this database before its file is used as a copy.
        SqliteDb other;
        // Picks a key that differs from the program's own, whichever that is, so the file is a
        // proper database under the wrong key.
        other.open(otherKey, prog.key() == QLatin1String("1234") ? "4321" : "1234", true);
        other.exec(QStringLiteral("create table t (a)"));
    }
    struct Case {
        const char* what;
        QString path;
        QByteArray bytes;  // written to path unless null
    };
    // QByteArray("") is empty but not null, so the empty file is written. QByteArray() is null, so
    // the file with the other key is not overwritten and the missing one stays missing. The file
    // cut in half still has the right key and beginning, so looking at its start alone would
    // accept it.
    const QList<Case> cases{
        {"not a database", prog.path(QStringLiteral("junk.bak")), QByteArray(8192, 'x')},
        {"empty file", prog.path(QStringLiteral("empty.bak")), QByteArray("")},
        {"another key", otherKey, QByteArray()},
        {"cut short", prog.path(QStringLiteral("half.bak")), good.left(good.size() / 2)},
        {"missing", prog.path(QStringLiteral("none.bak")), QByteArray()},
    };
    addJournalRow(JournalRow().name(QStringLiteral("工作数据")));
    const QByteArray working = prog.readFile(QStringLiteral("data/qmjyi.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.isNull())
            prog.writeFile(QFileInfo(c.path).fileName(), c.bytes);
        prog.removeErrorLog();
        try {
            backup::restoreDatabase(c.path);
            ADD_FAILURE() << "restored";
        } catch (const backup::UnusableCopyError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        // A refused copy leaves the working file unchanged to the byte. This is why the copy has
        // to be checked before it replaces anything.
        EXPECT_EQ(prog.readFile(QStringLiteral("data/qmjyi.dat")), working);
        ASSERT_EQ(prog.errorLogMessages().size(), 1);
        EXPECT_TRUE(prog.errorLogMessages()[0].startsWith(QStringLiteral("restoreDatabase: ")));
        // The program can go on working after the refusal: its next statement reads the row that
        // was there before.
        EXPECT_EQ(DataModule1->query(QStringLiteral("select cname from rikau_n")).value(0, 0).toString(),
                  QStringLiteral("工作数据"));
    }
}

TEST_F(Restore, NotInsideATransaction)
{
    ASSERT_FALSE(tickAt(prog.path(QStringLiteral("datbak/"))));
    DataModule1->transaction([&] {
        addJournalRow(JournalRow());
        try {
            backup::restoreDatabase(copyPath());
            ADD_FAILURE() << "restored";
        } catch (const backup::UnusableCopyError&) {
            ADD_FAILURE() << "the copy was refused";
        } catch (const backup::BackupError&) {
        }
        EXPECT_TRUE(DataModule1->connected());
    });
    // The refusal does not disturb the transaction: the row added in it is committed and counted.
    EXPECT_EQ(count(QStringLiteral("rikau_n")), 1);
}

// ---- listing --------------------------------------------------------------------------------

TEST(BackupFiles, ListsFilesOfTheExtensionInAnyCaseButNoSubFolders)
{
    TempProgramDir prog(TempProgramDir::Start::NoDatabase);
    // Three files qualify. The others have the letters bak without being of the extension: inside
    // a name, before a further .txt, as the whole name without a dot, or in a sub-folder.
    for (const char* f : {"b.bak", "A.BAK", "c.Bak", "feibak.txt", "x.bak.txt", "sub/d.bak", "bak"})
        prog.writeFile(QStringLiteral("f/") + QLatin1String(f), "x");
    // A folder whose own name ends in .bak, which must not be listed as a file.
    QDir().mkpath(prog.path(QStringLiteral("f/folder.bak")));
    // The extension is accepted with or without its dot and in either case, with the same result.
    for (const QString& ext : {QStringLiteral(".bak"), QStringLiteral("BAK")}) {
        QStringList names;
        for (const QFileInfo& fi : backup::listBackupFiles(prog.path(QStringLiteral("f/")), ext))
            names << fi.fileName();
        EXPECT_EQ(names, (QStringList{QStringLiteral("A.BAK"), QStringLiteral("b.bak"), QStringLiteral("c.Bak")}));
    }
    EXPECT_TRUE(backup::listBackupFiles(prog.path(QStringLiteral("nowhere/")), QStringLiteral(".bak")).isEmpty());

    const QDateTime t = backup::fileTimeToDateTime(QFileInfo(prog.path(QStringLiteral("f/b.bak"))));
    ASSERT_TRUE(t.isValid());
    EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    // No fake clock here, since the file system stamps the file with real time. Ten minutes of
    // tolerance allow for a slow run but would still show a mix-up between UTC and local time in
    // zones that differ by more than that.
    EXPECT_LE(qAbs(t.secsTo(QDateTime::currentDateTime())), 600);
}

}  // namespace

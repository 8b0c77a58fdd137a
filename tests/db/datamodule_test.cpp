/*
 * Exercises the data module and the layers under it on real files: bound statements, the runner
 * that logs failures, transactions, the change counter, both logs, password storage, the lock, and
 * the key file with its encrypted database. Tests that need a program folder make a
 * TempProgramDir, act through p.dm() and then check the outcome by another route: count() asks the
 * global DataModule1, errorLogLines() and readFile() read files back, and sqlcipherShell() opens
 * the database in a separate process. Tests that compare times set a FakeClock to kNow first. In
 * the runner and change counter tables the cases share one database and run in order, so a case
 * can depend on rows left by an earlier one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "db/myinifiles.h"
#include "db/pbkdf2.h"
#include "db/schema.h"
#include "platform/textcodec.h"
#include "platform/clock.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"
#include "support/threadstate.h"

namespace {

// The same moment twice, as a value for the fake clock and as the text expected in log lines and
// in zdate. Change both together, or the comparisons of times fail.
const QDateTime kNow(QDate(2024, 1, 15), QTime(10, 20, 30));
const QString kNowText = QStringLiteral("2024-01-15 10:20:30");

// Asks through the global DataModule1 and not through p.dm(), so a test that writes with one and
// counts with the other relies on both reaching the same database. A result without rows also
// gives 0, because a null value converts to 0.
qint64 count(const QString& sql)
{
    return DataModule1->query(sql).value(0, 0).toLongLong();
}

// Builds the exact bytes expected of a log file. The last line gets its CR LF too, so {"a","b"}
// becomes the mark, then a CR LF b CR LF. Tests compare whole files with this, so a missing final
// line end would show.
QByteArray utf16Log(const QStringList& lines)
{
    return textcodec::utf16leWithBom(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Counting starts at 1: numbered("old ", 3) gives old 1, old 2, old 3, and n = 0 gives an empty
// list. The number in a line thus tells which lines a shortened log has lost.
QStringList numbered(const QString& prefix, int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << prefix + QString::number(i);
    return l;
}

// The error text with the folder removed, so that digits of the temporary path do not count.
QString withoutPath(QString message, const TempProgramDir& p)
{
    // QString::remove changes the string in place, which is why the message is taken by value: the
    // caller's text stays whole.
    return message.remove(p.dir());
}

// Output and errors are kept apart because a refused file is recognised by its error text, while
// the absence of table names is checked in the output.
struct ShellResult {
    QString out, err;
};

// Runs the sqlcipher shell on a file with the given commands on its input.
ShellResult sqlcipherShell(const QString& file, const QString& commands)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot stand in a
    // function that returns a result.
    EXPECT_FALSE(exe.isEmpty()) << "the sqlcipher shell is not installed";
    QProcess p;
    p.start(exe, {file});
    p.write(commands.toUtf8());
    // Closing the input gives the shell its end of file. Without it the shell would go on waiting
    // for commands and waitForFinished would run into its limit of 30 seconds.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Splits on runs of white space, so names that the shell prints side by side in columns become
// separate entries. Looking up a whole word also keeps a table name from being found inside a
// longer one.
QSet<QString> words(const QString& text)
{
    const QStringList w = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return QSet<QString>(w.begin(), w.end());
}

}  // namespace

// ---- the engine wrapper -------------------------------------------------------------------

TEST(Statements, ValuesBindAndReadBackByDeclaredType)
{
    TempProgramDir p;
    auto& dm = p.dm();
    // Names may be given with or without the colon: "c" and ":s" both find their place in the
    // statement. An empty QVariant binds null, which is read back below as a null bazu.
    dm.exec(QStringLiteral("insert into rikau_n (cname,su,sofei,rikaudate,bazu) values (:c,:s,:f,:d,:b)"),
            QVariantMap{{QStringLiteral("c"), QStringLiteral("乙肝疫苗")},
                        {QStringLiteral(":s"), -5},
                        {QStringLiteral("f"), 12.5},
                        {QStringLiteral("d"), QDate(2024, 2, 29)},
                        {QStringLiteral("b"), QVariant()}});
    // Here the value binds by position to the question mark. The last column, su*2, is an
    // expression and not a table column, so it is fetched further down by its index, 5.
    const ResultSet r = dm.query(QStringLiteral("select cname, su, sofei, rikaudate, bazu, su*2 from rikau_n where su=?"),
                                 {-5});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.field(QStringLiteral("CNAME")).toString(), QStringLiteral("乙肝疫苗"));  // names without case
    EXPECT_EQ(r.field(QStringLiteral("su")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.field(QStringLiteral("su")).toLongLong(), -5);
    EXPECT_EQ(r.field(QStringLiteral("sofei")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.field(QStringLiteral("sofei")).toDouble(), 12.5);
    // A bound QDate comes back as ISO text, year first.
    EXPECT_EQ(r.field(QStringLiteral("rikaudate")).toString(), QStringLiteral("2024-02-29"));
    EXPECT_TRUE(r.field(QStringLiteral("bazu")).isNull());
    EXPECT_EQ(r.value(0, 5).toLongLong(), -10);
    EXPECT_THROW(r.field(QStringLiteral("nosuch")), DbError);
    // A row outside the result gives a null value, whereas an unknown column name, one line above,
    // throws.
    EXPECT_TRUE(r.value(3, 0).isNull());
}

TEST(Statements, MisuseIsAnError)
{
    TempProgramDir p;
    auto& dm = p.dm();
    // Too few values, too many values, two statements in one text, blank text and a syntax error:
    // each must throw instead of being run in part or ignored.
    const struct {
        const char* sql;
        QVariantList params;
    } cases[] = {
        {"insert into zhozorizi (zoname) values (?)", {}},
        {"insert into zhozorizi (zoname) values (?)", {1, 2}},
        {"select 1; select 2", {}},
        {"   ", {}},
        {"selec 1", {}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(dm.exec(QString::fromLatin1(c.sql), c.params), DbError) << c.sql;
    // The statement asks for :a but only b is given. A name that matches no parameter is an error,
    // so a misspelt name cannot quietly bind null.
    EXPECT_THROW(dm.query(QStringLiteral("select :a"), QVariantMap{{QStringLiteral("b"), 1}}), DbError);
    // The two inserts with a wrong number of values must not have left a row behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), 0);
}

TEST(Statements, AnEmptyKeyIsRefused)
{
    TempProgramDir p(TempProgramDir::Start::NoDatabase);
    SqliteDb db;
    // The last argument lets open() make a new file, as other tests do with other.dat. With an
    // empty key the refusal has to come before that, so no file may appear.
    EXPECT_THROW(db.open(p.path(QStringLiteral("data/clear.dat")), QByteArray(), true), DbError);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(p.path(QStringLiteral("data/clear.dat"))));
}

// ---- the statement runner -----------------------------------------------------------------

TEST(Runner, FailureLogsOneLineAndReturnsFalse)
{
    sysclock::FakeClock clock(kNow);
    TempProgramDir p;
    auto& dm = p.dm();
    const struct {
        const char* sql;
        QVariantList params;
        // An empty message marks a case that must succeed. The first insert of CU1 is such a case:
        // it puts the row there that makes the next, identical insert break the UNIQUE constraint.
        const char* message;
    } cases[] = {
        {"insret into rikau_n (cname) values ('a')", {}, "near \"insret\": syntax error"},
        {"insert into nosuch (a) values (1)", {}, "no such table: nosuch"},
        {"insert into rikau_n (su) values (?)", {1}, "NOT NULL constraint failed: rikau_n.cname"},
        {"insert into rikau_n (cname) values (?)", {}, "statement takes 1 values, 0 given"},
        {"insert into cuDanHo (DanHo) values ('CU1')", {}, ""},
        {"insert into cuDanHo (DanHo) values ('CU1')", {}, "UNIQUE constraint failed: cuDanHo.DanHo"},
    };
    for (const auto& c : cases) {
        // Clears the log of the case before, so that the comparison with a one-line list proves
        // that this failure wrote exactly one line.
        p.removeErrorLog();
        const bool ok = dm.JVUibQuexe1(QString::fromLatin1(c.sql), c.params);
        const QString expected = QString::fromLatin1(c.message);
        if (expected.isEmpty()) {
            EXPECT_TRUE(ok) << c.sql;
            EXPECT_TRUE(p.errorLogLines().isEmpty()) << c.sql;
            continue;
        }
        EXPECT_FALSE(ok) << c.sql;
        EXPECT_EQ(p.errorLogLines(), QStringList{kNowText + QStringLiteral(":JVUibQuexe1: ") + expected}) << c.sql;
        // Nothing is left open: the next statement runs.
        EXPECT_FALSE(dm.inTransaction());
        EXPECT_TRUE(dm.JVUibQuexe1(QStringLiteral("insert into zhozorizi (zoname) values (?)"), QVariantList{1}));
    }
}

TEST(Runner, NamedValuesAndTheUnusedFlag)
{
    TempProgramDir p;
    EXPECT_TRUE(p.dm().JVUibQuexe1(QStringLiteral("insert into zhozorizi (zoname,bazu) values (:z,:b)"),
                                   QVariantMap{{QStringLiteral("z"), QStringLiteral("a'b")}, {QStringLiteral("b"), 2}}));
    // The delete matches no row and still counts as success: the return value tells whether the
    // statement ran, not whether it changed something.
    EXPECT_TRUE(p.dm().JVUibQuexe1(QStringLiteral("delete from zhozorizi where bazu='x'"), true));
    // The quote in a'b survives because the value is bound and does not become part of the
    // statement text.
    EXPECT_EQ(p.dm().query(QStringLiteral("select zoname from zhozorizi")).field(QStringLiteral("zoname")).toString(),
              QStringLiteral("a'b"));
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Runner, ReconnectsAfterAClose)
{
    TempProgramDir p;
    addJournalRow(JournalRow());
    p.dm().disconnect();
    EXPECT_FALSE(p.dm().connected());
    // The runner opens the connection again by itself. The row added before the close is still
    // there to be updated.
    EXPECT_TRUE(p.dm().JVUibQuexe1(QStringLiteral("update rikau_n set su=3")));
    EXPECT_TRUE(p.dm().connected());
    p.dm().disconnect();
    // After the second close count() has to reopen the file too, so reading 3 shows both that
    // queries reconnect and that the update reached the disk.
    EXPECT_EQ(count(QStringLiteral("select su from rikau_n")), 3);
}

TEST(Runner, AMissingDatabaseFileIsNotMadeAnew)
{
    TempProgramDir p;
    p.dm().disconnect();
    // The file is moved only after the connection is closed, so the next statement has to open it
    // by name and finds nothing.
    ASSERT_TRUE(QFile::rename(p.databasePath(), p.path(QStringLiteral("data/moved.dat"))));
    EXPECT_FALSE(p.dm().JVUibQuexe1(QStringLiteral("update rikau_n set su=3")));
    // Reconnecting must not create the file. An empty new database in place of a misplaced one
    // would hide the loss of the data, so making a file is left to the first start.
    EXPECT_FALSE(QFileInfo::exists(p.databasePath()));
    // ASSERT stops the test here if the log is empty, because the next line reads element 0.
    ASSERT_EQ(p.errorLogMessages().size(), 1);
    EXPECT_TRUE(p.errorLogMessages()[0].startsWith(QStringLiteral("JVUibQuexe1: the database file ")));
    EXPECT_THROW(p.dm().query(QStringLiteral("select 1")), DbError);
}

TEST(Runner, OtherConnectionFailuresAreLoggedToo)
{
    TempProgramDir p;
    SqliteDb other;
    other.open(p.path(QStringLiteral("data/other.dat")), p.key().toLatin1(), true);
    // The first run creates t and the second fails on it. The failure on a foreign connection goes
    // into the module's own log, under the same name as the runner's other lines.
    EXPECT_TRUE(p.dm().runOn(other, QStringLiteral("create table t (a integer)")));
    EXPECT_FALSE(p.dm().runOn(other, QStringLiteral("create table t (a integer)")));
    EXPECT_EQ(p.errorLogMessages(), QStringList{QStringLiteral("JVUibQuexe1: table t already exists")});
}

// ---- transactions ---------------------------------------------------------------------------

TEST(Transaction, CommitsOrRollsBackAsAWhole)
{
    TempProgramDir p;
    auto& dm = p.dm();
    const QString ins = QStringLiteral("insert into cuDanHo (DanHo) values (?)");

    dm.transaction([&] {
        dm.exec(ins, {QStringLiteral("CU1")});
        dm.exec(ins, {QStringLiteral("CU2")});
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuDanHo")), 2);

    // CU3 is inserted without trouble, then CU1 breaks the UNIQUE constraint. The count stays at
    // 2, so the good insert went away with the bad one, and the DbError still reaches the caller.
    EXPECT_THROW(dm.transaction([&] {
        dm.exec(ins, {QStringLiteral("CU3")});
        dm.exec(ins, {QStringLiteral("CU1")});  // already there
    }),
                 DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuDanHo")), 2);
    EXPECT_FALSE(dm.inTransaction());

    // Exceptions that have nothing to do with the database roll back as well, and they come out
    // with their own type.
    EXPECT_THROW(dm.transaction([&] {
        dm.exec(ins, {QStringLiteral("CU4")});
        throw std::runtime_error("caller gave up");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuDanHo where DanHo='CU4'")), 0);

    // An inner transaction belongs to the outer one.
    EXPECT_THROW(dm.transaction([&] {
        // The inner call ends normally, but that commits nothing yet. When the outer one fails on
        // the next statement, CU5 goes too and the count is still 2.
        dm.transaction([&] { dm.exec(ins, {QStringLiteral("CU5")}); });
        dm.exec(QStringLiteral("insert into nosuch values (1)"));
    }),
                 DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuDanHo")), 2);
}

// ---- the change counter ----------------------------------------------------------------------

TEST(ChangeCount, MovesOnEveryChangeAndNeverOnARead)
{
    TempProgramDir p;
    auto& dm = p.dm();
    const QString ins = QStringLiteral("insert into cuDanHo (DanHo) values (?)");
    SqliteDb other;
    other.open(p.path(QStringLiteral("data/other.dat")), "1234", true);
    struct Case {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    // The order matters. The disconnect has to come just before the case that reconnects, and the
    // raw read expects rows left by earlier inserts. Calls of the module that can write move the
    // count even when they fail or change no row, while raw access under the guard moves it only
    // when rows really change. A reader that keeps results by this count may therefore reload once
    // too often, but does not miss a change.
    const Case cases[] = {
        {"select", [&] { dm.query(QStringLiteral("select count(*) from cuDanHo")); }, false},
        {"select with named values", [&] { dm.query(QStringLiteral("select * from cuDanHo where DanHo=:d"),
                                                    QVariantMap{{QStringLiteral("d"), QStringLiteral("x")}}); }, false},
        {"exec", [&] { dm.exec(ins, {QStringLiteral("CU1")}); }, true},
        {"exec that changes no row", [&] { dm.exec(QStringLiteral("delete from cuDanHo where 0")); }, true},
        {"failing exec", [&] { EXPECT_THROW(dm.exec(QStringLiteral("insert into nosuch values (1)")), DbError); }, true},
        {"exec with named values", [&] { dm.exec(QStringLiteral("insert into cuDanHo (DanHo) values (:d)"),
                                                 QVariantMap{{QStringLiteral("d"), QStringLiteral("CU2")}}); }, true},
        {"runner", [&] { EXPECT_TRUE(dm.JVUibQuexe1(QStringLiteral("delete from cuDanHo where DanHo='CU2'"))); }, true},
        {"failing runner", [&] { EXPECT_FALSE(dm.JVUibQuexe1(QStringLiteral("no sql"))); }, true},
        {"runner with values", [&] { EXPECT_TRUE(dm.JVUibQuexe1(ins, QVariantList{QStringLiteral("CU3")})); }, true},
        {"runner on another connection", [&] { EXPECT_TRUE(dm.runOn(other, QStringLiteral("create table t (a)"))); }, true},
        {"a query that changes rows", [&] { dm.query(QStringLiteral("insert into cuDanHo (DanHo) values ('CU4')")); }, true},
        {"empty transaction", [&] { dm.transaction([] {}); }, true},
        {"transaction rolled back", [&] { EXPECT_THROW(dm.transaction([] { throw std::runtime_error("no"); }),
                                                       std::runtime_error); }, true},
        {"disconnect", [&] { dm.disconnect(); }, true},
        {"reconnect by the next read", [&] { dm.query(QStringLiteral("select 1")); }, true},
        {"whether a transaction is open", [&] { dm.inTransaction(); }, false},
        {"raw read under the guard", [&] {
             TDataModule1::Locked locked(dm);
             int n = 0;
             dm.BenDataBase(locked).forEachRow(QStringLiteral("select DanHo from cuDanHo"), {},
                                               [&](const RowView&) { ++n; });
             EXPECT_GT(n, 0);
         }, false},
        {"raw write under the guard", [&] {
             TDataModule1::Locked locked(dm);
             locked.db().exec(QStringLiteral("delete from cuDanHo where DanHo='CU4'"));
         }, true},
        {"raw write that changes no row", [&] {
             TDataModule1::Locked locked(dm);
             locked.db().exec(QStringLiteral("delete from cuDanHo where 0"));
         }, false},
        {"password check", [&] { TDataModule1::passwordMatches(QStringLiteral("-"), QString()); }, false},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so only the effect of this one run is compared. The test asks
        // whether the count differs, not by how much.
        const quint64 before = TDataModule1::changeCount();
        c.run();
        EXPECT_EQ(TDataModule1::changeCount() != before, c.moves) << c.what;
    }

    // Every statement inside a transaction moves it, and the commit once more after them.
    quint64 inside = 0;
    const quint64 before = TDataModule1::changeCount();
    dm.transaction([&] {
        dm.exec(ins, {QStringLiteral("CU5")});
        inside = TDataModule1::changeCount();
        EXPECT_GT(inside, before);
    });
    // The commit moves the count again because a reader that looked at it during the transaction
    // must notice that the changes have since become final.
    EXPECT_GT(TDataModule1::changeCount(), inside);

    // A data module made anew never repeats a count.
    const quint64 last = TDataModule1::changeCount();
    // changeCount() is static and outlives the module. If a new module began again at 0, it could
    // reach a count that a reader still remembers and make old results look current.
    p.recreateModule();
    EXPECT_GT(TDataModule1::changeCount(), last);
}

// ---- the error log --------------------------------------------------------------------------

TEST(ErrorLog, KeepsAtMostOneLineMoreThanFiveHundred)
{
    sysclock::FakeClock clock(kNow);
    // At most one old line is dropped per write, and only when the log already holds more than
    // 500. With 500 lines the new one makes 501. With 501, old 1 goes and the size stays 501. A
    // log of 600 stays at 600: it is not cut down to the limit, it just stops growing.
    const struct {
        int before, after;
        const char* first;
    } cases[] = {
        {0, 1, nullptr}, {499, 500, "old 1"}, {500, 501, "old 1"},
        {501, 501, "old 2"}, {502, 502, "old 2"}, {600, 600, "old 2"},
    };
    for (const auto& c : cases) {
        TempProgramDir p(TempProgramDir::Start::Empty);
        if (c.before > 0)
            p.writeFile(QStringLiteral("errer.txt"), utf16Log(numbered(QStringLiteral("old "), c.before)));
        p.dm().WriteErrorLog(QStringLiteral("新的一行"));
        const QStringList lines = p.errorLogLines();
        ASSERT_EQ(lines.size(), c.after) << c.before;
        EXPECT_EQ(lines.last(), kNowText + QStringLiteral(":新的一行")) << c.before;
        if (c.first) {
            EXPECT_EQ(lines.first(), QString::fromLatin1(c.first)) << c.before;
        }
        if (c.before > 0) {
            // The line before the new one must be the newest old line, which shows that lines are
            // dropped at the front and not at the end.
            EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("old %1").arg(c.before)) << c.before;
        }
        const QByteArray bytes = p.readFile(QStringLiteral("errer.txt"));
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << c.before;
        EXPECT_EQ(bytes, utf16Log(lines)) << c.before;  // UTF-16 LE, CR LF, one BOM
    }
}

TEST(ErrorLog, ReadsAnyEncodingAndWritesUtf16)
{
    sysclock::FakeClock clock(kNow);
    const QStringList old{QStringLiteral("2023-12-01 08:00:00:旧的"), QStringLiteral("second")};
    // The same two lines in three forms: UTF-8 with a mark and CR LF, UTF-8 without a mark, with
    // bare LF and no final line end, and UTF-16. All must give identical bytes after one write. In
    // the second form a reader that missed the absent line end would glue the new entry to
    // "second".
    const QByteArray forms[] = {
        QByteArray("\xEF\xBB\xBF") + old.join(QStringLiteral("\r\n")).toUtf8() + "\r\n",
        old.join(QStringLiteral("\n")).toUtf8(),
        utf16Log(old),
    };
    for (const QByteArray& f : forms) {
        TempProgramDir p(TempProgramDir::Start::Empty);
        p.writeFile(QStringLiteral("errer.txt"), f);
        p.dm().WriteErrorLog(QStringLiteral("x"));
        EXPECT_EQ(p.readFile(QStringLiteral("errer.txt")), utf16Log(old + QStringList{kNowText + QStringLiteral(":x")}));
    }
}

TEST(ErrorLog, OneEventIsOneLine)
{
    sysclock::FakeClock clock(kNow);
    TempProgramDir p(TempProgramDir::Start::Empty);
    p.dm().WriteErrorLog(QStringLiteral("first\r\nsecond\nthird"));
    // Each CR and each LF becomes one space, so the CR LF after "first" leaves two spaces and the
    // lone LF after "second" leaves one. Without this an event of several lines would upset the
    // count of lines that limits the log.
    EXPECT_EQ(p.errorLogLines(), QStringList{kNowText + QStringLiteral(":first  second third")});
}

TEST(ErrorLog, RewrittenThroughANewFile)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    p.dm().WriteErrorLog(QStringLiteral("one"));
    const QByteArray before = p.readFile(QStringLiteral("errer.txt"));
    // A second name for the old file keeps the old text when the log is replaced, not rewritten in place.
    ASSERT_EQ(::link(QFile::encodeName(p.path(QStringLiteral("errer.txt"))).constData(),
                     QFile::encodeName(p.path(QStringLiteral("old.txt"))).constData()),
              0);
    p.dm().WriteErrorLog(QStringLiteral("two"));
    EXPECT_EQ(p.readFile(QStringLiteral("old.txt")), before);
    EXPECT_EQ(p.errorLogLines().size(), 2);
    // Hidden files are listed too, so a temporary file left over from the replacement would show
    // up here.
    EXPECT_EQ(QDir(p.dir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("errer.txt"), QStringLiteral("old.txt")}));
}

TEST(ErrorLog, AnUnwritableLogNeverThrows)
{
    TempProgramDir p;
    // A folder named errer.txt makes the log impossible to open or replace, for any user. File
    // modes would not do, as they do not bind the superuser.
    ASSERT_TRUE(QDir().mkpath(p.path(QStringLiteral("errer.txt"))));  // a folder in its place
    EXPECT_NO_THROW(p.dm().WriteErrorLog(QStringLiteral("lost")));
    // The runner still reports the failed statement by its return value although the line about it
    // cannot be written.
    EXPECT_FALSE(p.dm().JVUibQuexe1(QStringLiteral("bad sql")));
    EXPECT_TRUE(QFileInfo(p.path(QStringLiteral("errer.txt"))).isDir());
}

// ---- the operation log ----------------------------------------------------------------------

TEST(OperationLog, StoresTextsAsGivenWithTheUserAndTime)
{
    sysclock::FakeClock clock(kNow);
    TempProgramDir p;
    // LoginDisplayName is a global that other tests share. It is put back before the first ASSERT,
    // which could otherwise leave the test early with the changed name in place.
    const QString savedUser = LoginDisplayName;
    LoginDisplayName = QStringLiteral("张三");
    // Quotes, a semicolon and a drop statement inside the text must arrive in bazu unchanged,
    // which holds only if the text is bound as a value.
    p.dm().jiluzhozorizi(QStringLiteral("主菜单："), QStringLiteral("it's \"备份\" '; drop table rikau_n; --"));
    LoginDisplayName = savedUser;
    const ResultSet r = p.dm().query(QStringLiteral("select zoname, zdate, wanli, bazu from zhozorizi"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.field(QStringLiteral("zoname")).toString(), QStringLiteral("主菜单："));
    EXPECT_EQ(r.field(QStringLiteral("zdate")).toString(), kNowText);
    EXPECT_EQ(r.field(QStringLiteral("wanli")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(r.field(QStringLiteral("bazu")).toString(), QStringLiteral("it's \"备份\" '; drop table rikau_n; --"));

    p.dm().exec(QStringLiteral("drop table zhozorizi"));
    // Unlike the runner, which returns false, this call lets the DbError through, so callers must
    // expect it.
    EXPECT_THROW(p.dm().jiluzhozorizi(QStringLiteral("a"), QStringLiteral("b")), DbError);
}

// ---- users and passwords --------------------------------------------------------------------

TEST(Passwords, Pbkdf2KnownAnswer)
{
    // PBKDF2-HMAC-SHA256, P = "passwd", S = "salt", c = 1, dkLen = 64.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    // P = "Password", S = "NaCl", c = 80000, dkLen = 64.
    EXPECT_EQ(pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
    // Answers of another implementation: a password longer than a hash block, a part block of output,
    // and a password as the program takes it, with its count of iterations.
    QByteArray longPassword;
    // 100 bytes are more than the 64-byte block of SHA-256, so HMAC has to hash the password
    // first. The 40 bytes of output need one full 32-byte block and 8 bytes of a second.
    for (int i = 1; i <= 100; ++i)
        longPassword.append(char(i));
    // The length 6 is given because the salt begins with a zero byte. Without it the text would
    // end there and the salt would be empty.
    EXPECT_EQ(pbkdf2Sha256(longPassword, QByteArray("\x00\xffsalt", 6), 1000, 40).toHex(),
              QByteArray("e4b7f19043cd9f729b5c172cc140a08357242f4ae24f9ee089cbfc04ec09118720c62c4c10fd15ca"));
    // With no length given the result is 32 bytes, which are 64 hexadecimal characters.
    EXPECT_EQ(pbkdf2Sha256(QStringLiteral("口令").toUtf8(), "NaCl", 100000).toHex(),
              QByteArray("046ef3766724e7efc55f7c6cb0b856477e0ba90ae0ab26116d113765ef3750f0"));
}

TEST(Passwords, StoredFormIsSaltedAndSlow)
{
    const QString a = TDataModule1::hashPassword(QStringLiteral("geheim-1"));
    const QString b = TDataModule1::hashPassword(QStringLiteral("geheim-1"));
    // Each call draws its own salt, so equal passwords give different texts. Stored forms
    // therefore cannot be compared with each other: checking has to go through passwordMatches,
    // which takes the salt from the stored text.
    EXPECT_NE(a, b);
    EXPECT_TRUE(TDataModule1::isHashedPassword(a));
    EXPECT_FALSE(a.contains(QStringLiteral("geheim")));
    // The stored form has four parts divided by $, and the second is the number of iterations.
    // Because the number is stored with each password, it can be raised later while older entries
    // still match.
    const QStringList parts = a.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_TRUE(TDataModule1::passwordMatches(a, QStringLiteral("geheim-1")));
    EXPECT_TRUE(TDataModule1::passwordMatches(b, QStringLiteral("geheim-1")));
}

TEST(Passwords, Matching)
{
    // Spaces around a password do not count, neither when it is hashed nor when it is typed: "  ab
    // " is stored as if it were "ab", and " ab\t" matches it.
    const QString hashedAb = TDataModule1::hashPassword(QStringLiteral("  ab "));
    // Works on a copy, since replace() changes the string in place. Such an entry counts as old
    // plain text, so "ab" fails at once instead of starting 999999999 iterations.
    const QString tampered = QString(hashedAb).replace(QRegularExpression(QStringLiteral("\\$\\d+\\$")),
                                                       QStringLiteral("$999999999$"));
    const struct {
        QString stored, typed;
        // oldPlain says what kind of entry is stored, not whether the password was right: "secret"
        // with "Secret" typed gives no match but still sets it. The entry "-" means no password
        // and is matched only by empty input, not even by a space.
        bool matches, oldPlain;
    } cases[] = {
        {QStringLiteral("-"), QString(), true, false},
        {QStringLiteral("-"), QStringLiteral("-"), false, false},
        {QStringLiteral("-"), QStringLiteral(" "), false, false},
        {QStringLiteral("-"), QStringLiteral("x"), false, false},
        {hashedAb, QStringLiteral("ab"), true, false},
        {hashedAb, QStringLiteral(" ab\t"), true, false},
        {hashedAb, QStringLiteral("aB"), false, false},
        {hashedAb, QStringLiteral("abc"), false, false},
        {hashedAb, QString(), false, false},
        {hashedAb, hashedAb, false, false},
        {QStringLiteral("secret"), QStringLiteral("secret"), true, true},
        {QStringLiteral("secret"), QStringLiteral("Secret"), false, true},
        {QStringLiteral("secret"), QString(), false, true},
        {tampered, QStringLiteral("ab"), false, true},  // an absurd cost is no stored form
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that forgets to set the flag
        // fails the check below.
        bool oldPlain = !c.oldPlain;
        EXPECT_EQ(TDataModule1::passwordMatches(c.stored, c.typed, &oldPlain), c.matches)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
        EXPECT_EQ(oldPlain, c.oldPlain) << c.stored.toStdString() << " / " << c.typed.toStdString();
    }
}

TEST(Savepasss, CreatesAndUpdatesUsers)
{
    TempProgramDir p;
    auto& dm = p.dm();
    const auto user = [&](const QString& name) {
        return dm.query(QStringLiteral("select * from WORDPASS where NAME=?"), {name});
    };

    // An empty password is stored as "-", and a new user gets "-" as cname. The rights arrive as
    // decimal text and go into both jiexian and cljiexian: 33554367 is 0x1ffffbf.
    EXPECT_TRUE(dm.Savepasss(QStringLiteral("Admin"), QString(), QStringLiteral("33554367"), 0));
    ResultSet r = user(QStringLiteral("Admin"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.field(QStringLiteral("cname")).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.field(QStringLiteral("jiexian")).toLongLong(), 0x1ffffbf);
    EXPECT_EQ(r.field(QStringLiteral("cljiexian")).toLongLong(), 0x1ffffbf);
    EXPECT_EQ(r.field(QStringLiteral("JIANXIAN")).toLongLong(), 0);

    EXPECT_TRUE(dm.Savepasss(QStringLiteral("li"), QStringLiteral("  ab "), QStringLiteral("384"), 2));
    const QString stored = user(QStringLiteral("li")).field(QStringLiteral("MIMA")).toString();
    EXPECT_TRUE(TDataModule1::isHashedPassword(stored));
    EXPECT_TRUE(TDataModule1::passwordMatches(stored, QStringLiteral("ab")));

    // Savepasss takes no cname, so it is set directly here to find out whether a later save keeps
    // it.
    dm.exec(QStringLiteral("update WORDPASS set cname=? where NAME=?"), {QStringLiteral("李四"), QStringLiteral("li")});
    // Saving an existing name updates its one row: rights and level are replaced and cname stays.
    // A password of nothing but white space counts as empty, so the hash saved before gives way to
    // "-". Callers must pass the password again if they only want to change the rights.
    EXPECT_TRUE(dm.Savepasss(QStringLiteral("li"), QStringLiteral(" \t"), QStringLiteral("512"), 7));
    r = user(QStringLiteral("li"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.field(QStringLiteral("cname")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(r.field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.field(QStringLiteral("jiexian")).toLongLong(), 512);
    EXPECT_EQ(r.field(QStringLiteral("cljiexian")).toLongLong(), 512);
    EXPECT_EQ(r.field(QStringLiteral("JIANXIAN")).toLongLong(), 7);

    EXPECT_TRUE(dm.Savepasss(QStringLiteral("wang"), QStringLiteral("-"), QStringLiteral("0"), 3));
    EXPECT_EQ(user(QStringLiteral("wang")).field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));

    // An empty name is refused without a line in the log, and the count stays at three: Admin, li
    // and wang.
    EXPECT_FALSE(dm.Savepasss(QString(), QStringLiteral("x"), QStringLiteral("1"), 0));
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 3);
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Savepasss, FailuresAreLoggedAndReported)
{
    TempProgramDir p;
    // "all" is not a number, so the save fails before a user is stored. Both this and the dropped
    // table below are logged with the same fixed text, which does not tell the cause.
    EXPECT_FALSE(p.dm().Savepasss(QStringLiteral("li"), QStringLiteral("ab"), QStringLiteral("all"), 0));
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 0);
    p.dm().exec(QStringLiteral("drop table WORDPASS"));
    EXPECT_FALSE(p.dm().Savepasss(QStringLiteral("li"), QStringLiteral("ab"), QStringLiteral("1"), 0));
    EXPECT_EQ(p.errorLogMessages(), (QStringList{QStringLiteral("FbDatams.Savepass"), QStringLiteral("FbDatams.Savepass")}));
}

TEST(Savepasss, AnOldPlainPasswordIsReplacedAfterItMatches)
{
    TempProgramDir p;
    auto& dm = p.dm();
    // Written with plain SQL because Savepasss would hash the password, and the test needs an
    // entry in the old plain form.
    dm.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian,cname,JIANXIAN) values (?,?,?,?,?)"),
            {QStringLiteral("zhao"), QStringLiteral("1234"), 384, QStringLiteral("赵六"), 4});
    // Reads the column afresh at each call, so the checks after the save see the new entry and not
    // a remembered one.
    const auto mima = [&] {
        return dm.query(QStringLiteral("select MIMA from WORDPASS where NAME='zhao'")).value(0, 0).toString();
    };
    bool oldPlain = false;
    ASSERT_TRUE(TDataModule1::passwordMatches(mima(), QStringLiteral("1234"), &oldPlain));
    ASSERT_TRUE(oldPlain);
    // Matching alone changes nothing in the table. The caller sees oldPlain and saves the same
    // password again with the user's present rights and level, and that save stores the hash.
    ASSERT_TRUE(dm.Savepasss(QStringLiteral("zhao"), QStringLiteral("1234"), QStringLiteral("384"), 4));
    EXPECT_TRUE(TDataModule1::isHashedPassword(mima()));
    EXPECT_TRUE(TDataModule1::passwordMatches(mima(), QStringLiteral("1234"), &oldPlain));
    EXPECT_FALSE(oldPlain);
    // The stored text itself, typed as a password, must not match once it is a hash, as it would
    // if the entry were still compared as plain text.
    EXPECT_FALSE(TDataModule1::passwordMatches(mima(), mima()));
    EXPECT_EQ(dm.query(QStringLiteral("select cname from WORDPASS where NAME='zhao'")).value(0, 0).toString(),
              QStringLiteral("赵六"));
}

// ---- the lock -------------------------------------------------------------------------------

TEST(Lock, ASecondThreadWaitsForTheHolder)
{
    TempProgramDir p;
    // 0 means that the thread has not reported yet. It stores its id before it runs the statement,
    // so the main thread knows which one to watch.
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    // Taken before the second thread starts, otherwise that thread could finish its insert first
    // and there would be nothing to wait for.
    auto held = p.dm().hold();
    // The holder may run statements of its own.
    EXPECT_TRUE(p.dm().JVUibQuexe1(QStringLiteral("insert into cuDanHo (DanHo) values ('CU1')")));

    std::thread other([&] {
        tid = threadstate::currentTid();
        p.dm().JVUibQuexe1(QStringLiteral("insert into cuDanHo (DanHo) values ('CU2')"));
        done = true;
    });
    while (!tid)
        std::this_thread::yield();
    // The other thread either ends up waiting for the lock or, with no lock, runs its statement.
    EXPECT_TRUE(threadstate::waitUntilInFutex(tid, [&] { return bool(done); }));
    EXPECT_FALSE(done);
    // Locking again in the thread that already holds the lock must not block. The count of 1 is
    // the holder's own row: CU2 has not been written yet.
    EXPECT_EQ(TDataModule1::Locked(p.dm()).db().query(QStringLiteral("select count(*) from cuDanHo")).value(0, 0).toLongLong(), 1);
    // The release has to come before join(). The other way round, the main thread would wait for a
    // thread that is itself waiting for this lock.
    held.release();
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuDanHo")), 2);
}

// ---- the database key and the encrypted file --------------------------------------------------

TEST(DatabaseKey, ANewInstallationGetsAnOwnerOnlyKey)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    // In an empty folder loadKey() makes the data folder and the key file but no database, as the
    // listing below shows.
    p.dm().loadKey();
    const QString keyFile = p.path(QStringLiteral("data/qmjyi.key"));
    const QByteArray k = p.readFile(QStringLiteral("data/qmjyi.key"));
    // 32 random bytes as 64 hexadecimal characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(k)).hasMatch()) << k.constData();
    EXPECT_EQ(p.dm().keyText(), QString::fromLatin1(k));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // The mask removes the file type bits that st_mode also carries. What remains must be read and
    // write for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(p.path(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("qmjyi.key")});

    // Loading again keeps it.
    p.recreateModule(false);
    p.dm().loadKey();
    EXPECT_EQ(p.dm().keyText(), QString::fromLatin1(k));
    EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.key")), k);

    // Another installation gets another key.
    TempProgramDir q(TempProgramDir::Start::Empty);
    q.dm().loadKey();
    EXPECT_NE(q.readFile(QStringLiteral("data/qmjyi.key")), k);
}

TEST(DatabaseKey, AnOlderFourDigitKeyKeepsOpeningItsDatabase)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    // The leading zero matters: the key is text, and turned into a number and back it would be 427
    // and open nothing. A short key from an existing file is used as it stands and is not
    // exchanged for a new one, because the database is encrypted with it.
    p.writeFile(QStringLiteral("data/qmjyi.key"), "0427");
    p.dm().DataModuleCreate();
    ASSERT_TRUE(p.dm().startupStop().isEmpty()) << p.dm().startupStop().toStdString();
    addJournalRow(JournalRow().qty(9));
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.dm().startupStop().isEmpty()) << p.dm().startupStop().toStdString();
    EXPECT_EQ(p.dm().keyText(), QStringLiteral("0427"));
    EXPECT_EQ(count(QStringLiteral("select su from rikau_n")), 9);
    EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.key")), QByteArray("0427"));
    // A second, direct connection with the literal key proves that the database was made with
    // "0427" itself and not with something longer put in its place.
    SqliteDb direct;
    EXPECT_NO_THROW(direct.open(p.databasePath(), "0427"));
}

TEST(DatabaseKey, TheSameKeyOpensTheDatabaseAgain)
{
    TempProgramDir p;
    addJournalRow(JournalRow().qty(7));
    const QString key = p.key();
    p.recreateModule(true);
    EXPECT_EQ(p.dm().keyText(), key);
    EXPECT_EQ(count(QStringLiteral("select su from rikau_n")), 7);
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(DatabaseKey, AnUnusableKeyLeavesTheDatabaseUntouched)
{
    const struct {
        const char* name;
        bool removeKey;
        QByteArray keyBytes;
        const char* message;
    } cases[] = {
        {"missing key file", true, {}, "is missing"},
        {"empty key file", false, "", "holds no key"},
        {"letters", false, "12a4", "holds no key"},
        {"five digits", false, "12345", "holds no key"},
        {"three digits", false, "123\n", "holds no key"},
        {"63 hexadecimal characters", false, QByteArray(63, 'a'), "holds no key"},
        {"not hexadecimal", false, QByteArray(63, 'a') + 'g', "holds no key"},
        {"wrong key", false, "wrong", "file is encrypted or is not a database"},
    };
    for (const auto& c : cases) {
        TempProgramDir p;
        addJournalRow(JournalRow());
        // Closes the database before its bytes are read, so that dbBefore is the finished file and
        // no later write of this connection can disturb the comparison.
        p.dm().disconnect();
        QByteArray keyBytes = c.keyBytes;
        if (keyBytes == "wrong")
            keyBytes = QByteArray(64, p.key().startsWith(QLatin1Char('0')) ? '1' : '0');
        if (c.removeKey)
            ASSERT_TRUE(QFile::remove(p.path(QStringLiteral("data/qmjyi.key"))));
        else
            p.writeFile(QStringLiteral("data/qmjyi.key"), keyBytes);
        const QByteArray dbBefore = p.readFile(QStringLiteral("data/qmjyi.dat"));

        p.recreateModule(false);
        try {
            // connect() reads the key file itself, so a bad key shows up here although loadKey()
            // was not called.
            p.dm().connect();
            ADD_FAILURE() << c.name << ": opened";
        } catch (const DbError& e) {
            const QString m = withoutPath(e.message(), p);
            EXPECT_TRUE(m.contains(QLatin1String(c.message))) << c.name << ": " << m.toStdString();
            EXPECT_FALSE(m.contains(p.key())) << c.name;
            // Every text contains the empty text, so the check makes sense only when the file
            // holds something.
            if (!keyBytes.trimmed().isEmpty()) {
                EXPECT_FALSE(m.contains(QString::fromLatin1(keyBytes.trimmed()))) << c.name;
            }
        }
        // The runner reports the same without the key.
        EXPECT_FALSE(p.dm().JVUibQuexe1(QStringLiteral("update rikau_n set su=1")));
        const QStringList log = p.errorLogMessages();
        // Exactly one line, from the runner: connect() above threw without logging.
        ASSERT_EQ(log.size(), 1) << c.name;
        EXPECT_FALSE(withoutPath(log[0], p).contains(p.key())) << c.name;

        EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.dat")), dbBefore) << c.name;
        // A missing key file must stay missing. A freshly made key could not open the existing
        // database, and would hide that the right one has to be put back.
        EXPECT_EQ(QFileInfo::exists(p.path(QStringLiteral("data/qmjyi.key"))), !c.removeKey) << c.name;
        if (!c.removeKey) {
            EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.key")), keyBytes) << c.name;
        }
    }
}

TEST(DatabaseKey, AForeignFileIsNotOpenedNorChanged)
{
    QByteArray noise(8192, '\0');
    // A repeatable pattern in place of random bytes, so a failure can be run again with the same
    // file. It starts 13, 252, 235.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    const struct {
        const char* name;
        QByteArray bytes;  // empty: a plain database without encryption
    } cases[] = {
        {"plain database", {}},
        {"noise", noise},
        {"text", QByteArray("a text file, not a database\r\n")},
    };
    for (const auto& c : cases) {
        TempProgramDir p(TempProgramDir::Start::NoDatabase);
        if (c.bytes.isEmpty()) {
            sqlcipherShell(p.databasePath(), QStringLiteral("create table t (a integer);\ninsert into t values (1);\n"));
            ASSERT_TRUE(p.readFile(QStringLiteral("data/qmjyi.dat")).startsWith("SQLite format 3"));
        } else {
            p.writeFile(QStringLiteral("data/qmjyi.dat"), c.bytes);
        }
        const QByteArray before = p.readFile(QStringLiteral("data/qmjyi.dat"));
        EXPECT_THROW(p.dm().connect(), DbError) << c.name;
        EXPECT_FALSE(p.dm().connected()) << c.name;
        EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.dat")), before) << c.name;
    }
}

TEST(DatabaseKey, AFolderThatCannotHoldTheKeyIsAnError)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    // A plain file called data stands where the folder belongs, so neither the folder nor a key
    // inside it can be made. keyText() must then stay empty, so that no key is in use which was
    // not saved.
    p.writeFile(QStringLiteral("data"), "a file where the folder should be");
    EXPECT_THROW(p.dm().loadKey(), DbError);
    EXPECT_TRUE(p.dm().keyText().isEmpty());
    EXPECT_EQ(p.readFile(QStringLiteral("data")), QByteArray("a file where the folder should be"));
}

TEST(DatabaseKey, AReadOnlyProgramFolderIsAnError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes do not bind the superuser";
    TempProgramDir p(TempProgramDir::Start::Empty);
    ASSERT_TRUE(QDir().mkpath(p.path(QStringLiteral("data"))));
    // Mode 0500 lets the owner list and enter the folder but create nothing in it.
    ASSERT_EQ(::chmod(QFile::encodeName(p.path(QStringLiteral("data"))).constData(), 0500), 0);
    EXPECT_THROW(p.dm().loadKey(), DbError);
    ::chmod(QFile::encodeName(p.path(QStringLiteral("data"))).constData(), 0700);
    // A failed attempt must not leave part of a key file, not even a hidden temporary one.
    EXPECT_TRUE(QDir(p.path(QStringLiteral("data"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(EncryptedFile, TheShellReadsItOnlyWithTheKey)
{
    TempProgramDir p;
    addJournalRow(JournalRow().name(QStringLiteral("脊灰疫苗")));
    p.dm().disconnect();

    const QByteArray raw = p.readFile(QStringLiteral("data/qmjyi.dat"));
    EXPECT_FALSE(raw.startsWith("SQLite format 3"));
    EXPECT_FALSE(raw.contains(QStringLiteral("脊灰疫苗").toUtf8()));
    // SQLite keeps the text of each CREATE TABLE in the file, so its absence shows that the schema
    // is encrypted as well as the rows.
    EXPECT_FALSE(raw.contains("CREATE TABLE"));

    const ShellResult ok = sqlcipherShell(
        p.databasePath(),
        QStringLiteral("PRAGMA key = '%1';\n.tables\nselect cname from rikau_n;\n").arg(p.key()));
    const QSet<QString> shown = words(ok.out);
    for (const QString& t : SchemaTableNames())
        EXPECT_TRUE(shown.contains(t)) << t.toStdString() << "\n" << ok.out.toStdString() << ok.err.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("脊灰疫苗")));

    // Four digits that differ from the key: 9999 wraps round to 0000. A key that toInt() cannot
    // read counts as 0 and gives 0001.
    const QString wrong = QString::number((p.key().toInt() + 1) % 10000).rightJustified(4, QLatin1Char('0'));
    // Two attempts, one with the wrong key and one with no key at all. Both must end in the same
    // error and show neither a table name nor the row.
    for (const QString& start : {QStringLiteral("PRAGMA key = '%1';\n").arg(wrong), QString()}) {
        const ShellResult bad = sqlcipherShell(p.databasePath(), start + QStringLiteral(".tables\nselect cname from rikau_n;\n"));
        const QSet<QString> seen = words(bad.out);
        for (const QString& t : SchemaTableNames())
            EXPECT_FALSE(seen.contains(t)) << t.toStdString();
        EXPECT_FALSE(bad.out.contains(QStringLiteral("脊灰疫苗")));
        EXPECT_TRUE(bad.err.contains(QStringLiteral("file is encrypted or is not a database"))) << bad.err.toStdString();
    }
    // The shell sessions, with the right key or without it, must leave the file as it was, byte
    // for byte.
    EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.dat")), raw);
}

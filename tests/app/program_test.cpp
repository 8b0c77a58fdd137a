// The whole program start on a new program folder: data module, login, main window, message
// loop, and the end when the main window closes.
#include <QDir>
#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QTest>
#include <QToolButton>

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include "app/appinit.h"
#include "platform/storelock.h"
#include "apptest.h"
#include "support/rawhttp.h"

namespace {

// Starts the real program inside the test process. Dialogs are answered by scripts put in `sb`
// before run(), and the window is reached by a zero timer set before run(), because run() returns
// only once the program has ended. With no script waiting, the login dialog counts as cancelled.
struct ProgramTest : ::testing::Test {
    // The rights are a global that outlives a program run, so a login in an earlier test would
    // otherwise show up in the test that expects 0.
    ProgramTest() { LoginRights = 0; }
    // Queues answers for two dialogs in the order they open: the login form, then the one after
    // it. Nothing is typed, so both are confirmed with what they hold on opening. Call it before
    // run().
    void answerAdminLogin()
    {
        sb.onDialog([](QDialog* d) {
            qobject_cast<TinputpassForm2*>(d)->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return d->result();
        });
        sb.onDialog([](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
            return d->result();
        });
    }
    int run() { return run(prog.dir()); }
    int run(const QString& folder)
    {
        appinit::StartOptions o;
        o.programDir = folder;
        o.serverAddress = QStringLiteral("127.0.0.1");
        // Port 0 lets the system pick a free port, so runs side by side do not collide; a test
        // that needs the number reads it from the running server.
        o.serverPort = 0;
        // Qt allows one application object per process, so the program borrows the test's own.
        return appinit::runProgram(*static_cast<QApplication*>(QApplication::instance()), o);
    }

    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
    ui::ScriptedBackend sb;
    TempProgramDir prog{TempProgramDir::Start::Empty};
};

TEST_F(ProgramTest, FirstStartShowsTheMainWindowAndEndsWhenItCloses)
{
    answerAdminLogin();
    bool shown = false, stillRunningWhenHidden = false;
    QString title;
    rawhttp::Answer page;
    int port = 0;
    // Fires only when the program's message loop turns, which is after the login. The locals taken
    // by reference stay alive because run() returns first.
    QTimer::singleShot(0, [&] {
        shown = mainForm1 && mainForm1->isVisible();
        title = mainForm1->windowTitle();
        port = mainForm1->server1->port();
        page = rawhttp::request(port, "GET", "/index.htm");
        // Hidden to the notification area the program keeps running.
        mainForm1->setTrayAvailable(true);
        mainForm1->findChild<QToolButton*>(QStringLiteral("SpeedButtona4"))->click();
        // A second timer can fire only if the loop survived the hiding, so this proves the program
        // still runs; N24 then ends it and lets run() return.
        QTimer::singleShot(20, [&] {
            stillRunningWhenHidden = mainForm1 && !mainForm1->isVisible();
            mainForm1->findChild<QAction*>(QStringLiteral("N24"))->trigger();
        });
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stillRunningWhenHidden);
    EXPECT_EQ(title, QStringLiteral("疾控中心疫苗管理2013-V1.379------管理员：Admin"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(mainForm1, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_TRUE(LoginName.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(prog.databasePath()));
    EXPECT_TRUE(QFileInfo::exists(prog.path(QStringLiteral("qmROOT"))));
    EXPECT_TRUE(prog.errorLogLines().isEmpty()) << prog.errorLogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sb.messages.empty());
    // The port was noted while the server ran; a refused connection now shows that it stopped
    // listening with the program.
    rawhttp::Connection c(port);
    EXPECT_FALSE(c.isOpen());
}

TEST_F(ProgramTest, CancelledLoginEndsTheProgramBeforeTheLoop)
{
    bool loopRan = false;
    QTimer::singleShot(0, [&] { loopRan = true; });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("用户名密码验证：")});
    EXPECT_EQ(mainForm1, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    // The timer is still pending and refers to the local `loopRan`. Firing it here proves it was
    // really set, and keeps it from writing to a dead variable in a later test's loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(loopRan);  // only now, outside the program's loop
}

// What an interrupted write left (settings, a page of the web root or its spill file, an export)
// goes at the next start; other files there stay.
TEST_F(ProgramTest, StartRemovesTheTemporaryFilesOfInterruptedWrites)
{
    // Each leftover is a target name, then ".qmtmp-" and six characters; those in the web root
    // also begin with a dot. "notes.qmtmp-x" below has neither the dot nor six characters, so it
    // must stay.
    const QStringList leftovers{QStringLiteral("marvesko.ini.qmtmp-aB12cD"), QStringLiteral("data/qmjyi.dat.qmtmp-Qw3rTy"),
                                QStringLiteral("qmROOT/.YAOMO.HTM.qmtmp-Ab12Cd"),
                                QStringLiteral("qmROOT/.page.qmtmp-Zx98Yw"), QStringLiteral("xls/a.xlsx.qmtmp-123456")};
    const QStringList kept{QStringLiteral("qmROOT/aa.JPG"), QStringLiteral("qmROOT/INDEX.HTM"),
                           QStringLiteral("xls/a.xlsx"), QStringLiteral("qmROOT/notes.qmtmp-x")};
    for (const QString& f : leftovers + kept)
        prog.writeFile(f, QByteArray(100, 'x'));
    // No login is scripted, so the files must go even when nobody gets in.
    EXPECT_EQ(run(), 0);  // the login cancelled
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(prog.path(f))) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_TRUE(QFileInfo::exists(prog.path(f))) << f.toStdString();
}

TEST_F(ProgramTest, UnreadableDatabaseEndsTheProgramBeforeTheLoginWithItsReason)
{
    const QByteArray foreign("not a database, and no key beside it");
    prog.writeFile(QStringLiteral("data/qmjyi.dat"), foreign);
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(sb.messages.size(), 1u);  // why, then no login
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    EXPECT_EQ(sb.messages[0].text,
              QStringLiteral("数据库密钥文件 %1 不见了，没有它不能打开数据库 %2，也打不开它的备份副本。"
                             "请把本安装的密钥文件放回原处，然后重新启动。")
                  .arg(QDir::toNativeSeparators(QFileInfo(prog.path(QStringLiteral("data/qmjyi.key"))).absoluteFilePath()),
                       QDir::toNativeSeparators(QFileInfo(prog.databasePath()).absoluteFilePath())));
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    EXPECT_TRUE(LoginName.isEmpty());
    EXPECT_EQ(LoginRights, 0u);
    // The unreadable file must stay byte for byte as it was, not be replaced by a new database.
    EXPECT_EQ(prog.readFile(QStringLiteral("data/qmjyi.dat")), foreign);
    // value(0) gives an empty text when the log is empty, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(prog.errorLogMessages().value(0).startsWith(QStringLiteral("DM.DataModuleCreate1: ")));
}

// Every file of a folder with its size and time of change.
QStringList folderState(const QString& dir)
{
    QStringList out;
    // Hidden files count too, since temporary files may start with a dot. Folders are not listed,
    // so a new empty one would go unnoticed.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        out << f.filePath() + QLatin1Char(' ') + QString::number(f.size()) + QLatin1Char(' ') +
                   QString::number(f.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order; sorting makes two snapshots comparable.
    out.sort();
    return out;
}

TEST_F(ProgramTest, SecondStartOnTheSameStoreSaysSoAndTouchesNothingWhileTheFirstRunsOn)
{
    // The first program: the real one, in a store folder of its own, waiting at its login.
    QTemporaryDir store;
    // The closing slash is needed: file names are appended directly, and the expected message
    // shows the folder with it.
    const QString dir = store.path() + QLatin1Char('/');
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM), dir + QStringLiteral("vaccinestore")));
    // Declared after `store`, so it is destroyed first: if an assertion leaves the test early, the
    // process is killed before its folder is removed.
    QProcess first;
    first.setProcessEnvironment([] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }());
    first.start(dir + QStringLiteral("vaccinestore"), {});
    ASSERT_TRUE(first.waitForStarted());
    // Its start-up is over once the database stands and the key is written.
    QElapsedTimer waited;
    waited.start();
    while (!(QFileInfo::exists(dir + QStringLiteral("data/qmjyi.dat")) && QFileInfo::exists(dir + QStringLiteral("marvesko.ini"))) &&
           waited.elapsed() < 30000)
        QTest::qWait(50);
    // Lets late writes settle, as the snapshot below compares times of change to the millisecond.
    QTest::qWait(300);
    ASSERT_EQ(first.state(), QProcess::Running);
    {
        // Makes sure the lock is really held before the refusal is tested. The block ends the
        // probe before run() tries the same lock.
        platform::StoreLock probe;
        ASSERT_EQ(probe.acquire(dir + QStringLiteral("data/qmjyi.lock")), platform::StoreLock::Result::HeldByOther);
    }
    const QStringList before = folderState(dir);

    EXPECT_EQ(run(dir), 1);
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    EXPECT_EQ(sb.messages[0].text,
              QStringLiteral("这个库房的数据已经由另一个正在运行的疫苗管理程序打开，不能再打开一次。\n库房文件夹：%1")
                  .arg(QDir::toNativeSeparators(dir)));
    EXPECT_TRUE(sb.dialogTitles.isEmpty());  // no login
    EXPECT_EQ(folderState(dir), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Another store folder starts beside it.
    sb.messages.clear();
    answerAdminLogin();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = mainForm1 && mainForm1->isVisible();
        mainForm1->findChild<QAction*>(QStringLiteral("N24"))->trigger();
    });
    // Uses the fixture's own folder, so the lock of the first store does not stand in its way.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // However the first one ends, its store is free again.
    first.kill();
    // A killed process gets no chance to tidy up, so the lock has to come free without its help.
    // Wait for its end before trying.
    ASSERT_TRUE(first.waitForFinished());
    platform::StoreLock after;
    EXPECT_EQ(after.acquire(dir + QStringLiteral("data/qmjyi.lock")), platform::StoreLock::Result::Held);
}

}  // namespace

// Calls the reporting function directly, without a program run. The box gives a readable reason
// with the engine's text in brackets, while the log keeps only the raw text behind its
// "TApplication: " prefix.
TEST(EscapedFailure, IsShownInTheOneErrorBoxAndLogged)
{
    TempProgramDir prog;
    ui::ScriptedBackend sb;
    appinit::reportEscapedFailure(QStringLiteral("database is locked"));
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    EXPECT_EQ(sb.messages[0].text, QStringLiteral("操作没有完成：数据库正被其他程序使用，请稍后再试。\n（database is locked）"));
    EXPECT_EQ(prog.errorLogMessages(), QStringList{QStringLiteral("TApplication: database is locked")});
}

// The restore window and the backup commands of the main window: rights, operation log,
// the automatic check of the timer, the full backup and the restore through the window.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include "app/rendataUnit1.h"
#include "apptest.h"
#include "db/backupUnit.h"
#include "db/rights.h"
#include "platform/dateformats.h"

namespace {

const QString kRefused = QStringLiteral("您没有权限，您不能操作！");

// Drives the main window through AppTest's program folder and scripted backend. Commands are
// started by triggering their QAction by object name, and a scripted dialog answer has to be
// registered before the trigger, because the window is answered while the trigger is still
// running.
class BackupWindowTest : public AppTest {
protected:
    // The doubled name is meant: the windows and Fdatdir are given the root "datbak/", and the
    // copies lie in a "datbak/" folder below that root.
    QString folder() const { return prog->path(QStringLiteral("datbak/datbak/")); }
    QAction* action(TmainForm1& w, const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }
    // Reads through DataModule1, so it shows whatever file is the working database at that moment.
    // After a restore this tells whether the program was connected again to the restored content.
    static QStringList journalNames()
    {
        QStringList out;
        const ResultSet r = DataModule1->query(QStringLiteral("select cname from rikau_n order by ID"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    // Expects an item in each cell of column c; item() gives a null pointer for a cell that was
    // never filled.
    static QStringList column(QTableWidget* t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, c)->text();
        return out;
    }
    // Answers the restore window: picks the row of file (none when null), presses "恢复", runs check, then "退出".
    void answerRestore(const QString& file, const std::function<void(TrendataForm1*)>& check = {})
    {
        // The lambda keeps its own copies of file and check, since it runs only when the window
        // opens, after this helper has returned.
        sb.onDialog([file, check](QDialog* d) {
            auto* f = qobject_cast<TrendataForm1*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return int(QDialog::Rejected);
            // A null name selects nothing, which is how a test presses "恢复" without a choice. A
            // name that the list does not hold gives index -1, which is no row either.
            if (!file.isNull())
                f->findChild<QTableWidget*>(QStringLiteral("ListView1"))
                    ->selectRow(column(f->findChild<QTableWidget*>(QStringLiteral("ListView1")), 0).indexOf(file));
            f->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
            // Runs between the two button presses, so check sees the state right after the restore
            // while the window is still open.
            if (check)
                check(f);
            f->findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->click();
            return f->result();
        });
    }
};

// Five files are laid out and three are expected. "feibak.txt" has another suffix and
// "sub/20240101fb.bak" lies in a subfolder, while "A.BAK" shows that the case of the suffix does
// not matter. The order is by character: '_' comes before 'f', and digits before letters.
TEST_F(BackupWindowTest, RestoreWindowLayoutAndList)
{
    for (const char* f : {"20240315_10fb.bak", "20240315fb.bak", "A.BAK", "feibak.txt", "sub/20240101fb.bak"})
        prog->writeFile(QStringLiteral("datbak/datbak/") + QLatin1String(f), "x");
    TrendataForm1 f(prog->path(QStringLiteral("datbak/")));
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("恢复数据库："));
    EXPECT_EQ(f.size(), QSize(554, 306));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->text(), QStringLiteral("恢复"));
    EXPECT_EQ(f.findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->text(), QStringLiteral("退出"));
    EXPECT_EQ(f.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->parentWidget(),
              f.findChild<QFrame*>(QStringLiteral("Panel1")));
    EXPECT_EQ(f.findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->parentWidget(),
              f.findChild<QFrame*>(QStringLiteral("Panel1")));
    EXPECT_LT(f.findChild<QFrame*>(QStringLiteral("Panel1"))->geometry().bottom(),
              f.findChild<QTableWidget*>(QStringLiteral("ListView1"))->geometry().top());
    EXPECT_TRUE(f.findChild<QTableWidget*>(QStringLiteral("ListView1"))->showGrid());
    QStringList headers;
    for (int c = 0; c < f.findChild<QTableWidget*>(QStringLiteral("ListView1"))->columnCount(); ++c)
        headers << QStringLiteral("%1 %2")
                       .arg(f.findChild<QTableWidget*>(QStringLiteral("ListView1"))->horizontalHeaderItem(c)->text())
                       .arg(
                           f.findChild<QTableWidget*>(QStringLiteral("ListView1"))->horizontalHeader()->sectionSize(c));
    EXPECT_EQ(headers, (QStringList{QStringLiteral("文件名 250"), QStringLiteral("建立时间 110"), QStringLiteral("备注 150")}));

    EXPECT_EQ(
        column(f.findChild<QTableWidget*>(QStringLiteral("ListView1")), 0),
        (QStringList{QStringLiteral("20240315_10fb.bak"), QStringLiteral("20240315fb.bak"), QStringLiteral("A.BAK")}));
    // The expected date is taken from the file itself, because the file system stamps files with
    // the real time and not with the fixture's clock of 2024-03-15. One file serves for the three
    // rows, as they were written together.
    const QString created =
        dateformats::dateText(backup::fileTimeToDateTime(QFileInfo(folder() + QStringLiteral("A.BAK"))).date());
    EXPECT_EQ(column(f.findChild<QTableWidget*>(QStringLiteral("ListView1")), 1),
              (QStringList{created, created, created}));
    EXPECT_EQ(column(f.findChild<QTableWidget*>(QStringLiteral("ListView1")), 2),
              (QStringList{QString(), QString(), QString()}));
}

// Timer ticks, each followed by the end of the copies it started; a tick hands back what the
// copies before it found.
void ticks(TmainForm1& w, int n)
{
    for (int i = 0; i < n; ++i) {
        w.Timer1Timer();
        // Without the wait, the tick that reports a result would depend on how fast the copies
        // finish, and the tick counts in the tests would mean nothing.
        w.autoCopies().wait();
    }
}

// The window shown, as the program shows it after the login: the copies begin.
void shown(TmainForm1& w)
{
    w.show();
    // Delivers the pending show events before the state of the copies is looked at.
    QApplication::processEvents();
    // A failed ASSERT leaves this helper only; the calling test goes on after it.
    ASSERT_TRUE(w.autoCopies().started());
    w.autoCopies().wait();
}

// At the fixture's clock, 2024-03-15 10:20:30, two copies are due: one named by date and hour,
// 20240315_10fb.bak, and one named by date, 20240315fb.bak. The second half points the program at
// a root that cannot be made, and checks that one cause is told once until a copy succeeds again.
TEST_F(BackupWindowTest, TheTimerMakesTheCopiesAndReportsAFailureOnce)
{
    auto w = loggedIn();
    // Nothing before the window is on the screen.
    ticks(*w, 2);
    EXPECT_FALSE(w->autoCopies().started());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("20240315_10fb.bak")));
    shown(*w);
    ticks(*w, 1);
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("20240315_10fb.bak")));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("20240315fb.bak")));

    // A root that cannot be made: one message for the cause, none stacked while it is open.
    prog->writeFile(QStringLiteral("afile"), "x");
    w->Fdatdir = prog->path(QStringLiteral("afile/"));
    // A backend that runs a function while a message box counts as open, to imitate the timer
    // firing under a modal box. The ticks below reach it without a setBackend call, so it takes
    // over when constructed; the later calls switch between it and sb.
    struct Reentrant : ui::ScriptedBackend {
        std::function<void()> during;
        QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override
        {
            // The function is taken out of during before it runs, so a message raised inside it
            // would not start it a second time.
            if (auto f = std::exchange(during, {}))
                f();
            return ScriptedBackend::message(parent, icon, title, text, buttons, defaultButton);
        }
    } boxes;
    boxes.during = [&] { w->Timer1Timer(); };
    ticks(*w, 4);
    ui::setBackend(&sb);
    const QString path = prog->path(QStringLiteral("afile/datbak/20240315_10fb.bak"));
    // The text names the copy as 20240315_10, without "fb.bak", and repeats the full path twice.
    const QString text = QStringLiteral("备份文件出错:20240315_10请在设置系统中检查备份目录是否正确！或者") + path
                         + QStringLiteral("盘没有空间了！！或者根本就没有") + path + QStringLiteral("盘?");
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.texts(), (QStringList{text}));
    EXPECT_EQ(boxes.messages[0].title, QStringLiteral("提示："));
    ui::setBackend(&boxes);
    ticks(*w, 2);
    EXPECT_EQ(boxes.messages.size(), 1u);  // the same cause on later ticks: still tried, not told again
    EXPECT_FALSE(QFileInfo::exists(path));

    // Once a copy succeeds, the next failure is told again.
    w->Fdatdir = prog->path(QStringLiteral("datbak/"));
    // Removing the copy of this hour gives the timer something to make again. Its success is what
    // ends the silence about the earlier cause, so the second failure brings the count to two.
    QFile::remove(folder() + QStringLiteral("20240315_10fb.bak"));
    ticks(*w, 3);
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("20240315_10fb.bak")));
    w->Fdatdir = prog->path(QStringLiteral("afile/"));
    ticks(*w, 3);
    ui::setBackend(&sb);
    EXPECT_EQ(boxes.messages.size(), 2u);
}

// Without the right this command does nothing at all, neither message nor window, unlike the full
// backup, which answers with kRefused. With that single right the window opens, and the operation
// log stays empty.
TEST_F(BackupWindowTest, RestoreNeedsItsRightAndIsNotLogged)
{
    auto w = loggedIn();
    LoginRights = rights::kAll & ~rights::kSetSystem;
    action(*w, "N43")->trigger();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    LoginRights = rights::kSetSystem;
    action(*w, "N43")->trigger();
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("恢复数据库：")});
    EXPECT_EQ(logRows(), 0);
}

// The copies are made by shown(), between the two journal rows, so they hold the first row and not
// the second. After the restore just the first may be left.
TEST_F(BackupWindowTest, RestoreThroughTheWindowBringsBackTheCopy)
{
    auto w = loggedIn();
    addJournalRow(JournalRow().name(QStringLiteral("备份前")));
    shown(*w);
    addJournalRow(JournalRow().name(QStringLiteral("备份后")));

    // At this point the restore has closed the database and the window is still open. The journal
    // query further down works only because the program connects again afterwards.
    answerRestore(QStringLiteral("20240315_10fb.bak"), [](TrendataForm1*) { EXPECT_FALSE(DataModule1->connected()); });
    action(*w, "N43")->trigger();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(prog->readFile(QStringLiteral("data/qmjyi.dat")), prog->readFile(QStringLiteral("datbak/datbak/20240315_10fb.bak")));
    EXPECT_EQ(journalNames(), QStringList{QStringLiteral("备份前")});
}

TEST_F(BackupWindowTest, ABadCopyOrNoChoiceLeavesTheWorkingFile)
{
    auto w = loggedIn();
    addJournalRow(JournalRow().name(QStringLiteral("工作数据")));
    prog->writeFile(QStringLiteral("datbak/datbak/bad.bak"), QByteArray(4096, 'x'));
    const QByteArray working = prog->readFile(QStringLiteral("data/qmjyi.dat"));

    // No row is picked, so pressing "恢复" must end without a message and without touching the
    // database.
    answerRestore(QString());
    action(*w, "N43")->trigger();
    EXPECT_TRUE(sb.messages.empty());

    answerRestore(QStringLiteral("bad.bak"));
    action(*w, "N43")->trigger();
    EXPECT_EQ(sb.texts(),
              QStringList{QStringLiteral("这个备份文件不能用本系统的数据库密钥打开，或者已经损坏，不能恢复！当前数据库没有改变。")});
    EXPECT_EQ(prog->readFile(QStringLiteral("data/qmjyi.dat")), working);
    EXPECT_EQ(journalNames(), QStringList{QStringLiteral("工作数据")});
}

// The log row is due once a usable target is chosen: a missing right, a cancelled chooser and the
// working file as target each leave the log empty.
TEST_F(BackupWindowTest, FullBackupNeedsItsRightAndIsLoggedOnceAFileIsChosen)
{
    auto w = loggedIn();
    LoginRights = rights::kAll & ~rights::kSetSystem;
    action(*w, "N28")->trigger();
    EXPECT_EQ(sb.texts(), QStringList{kRefused});
    EXPECT_TRUE(sb.chooserCaptions.isEmpty());

    LoginRights = rights::kSetSystem;
    sb.messages.clear();
    action(*w, "N28")->trigger();  // the chooser is cancelled
    EXPECT_EQ(sb.chooserCaptions.size(), 1);
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(logRows(), 0);

    // The working file is never the target.
    const QByteArray working = prog->readFile(QStringLiteral("data/qmjyi.dat"));
    sb.choose(prog->databasePath());
    action(*w, "N28")->trigger();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("不能备份到正在使用的数据库文件上，请另选一个文件！")});
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(prog->readFile(QStringLiteral("data/qmjyi.dat")), working);
}

TEST_F(BackupWindowTest, FullBackupWritesTheNewDatabase)
{
    auto w = loggedIn();
    addJournalRow(JournalRow().name(QStringLiteral("全备份")));
    // Both labels are compared before and after the command, which must leave them with the texts
    // they had.
    QLabel* title = w->findChild<QLabel*>(QStringLiteral("sudixingLabel"));
    QLabel* detail = w->findChild<QLabel*>(QStringLiteral("caosiLabel"));
    const QString titleText = title->text();
    const QString detailText = detail->text();

    const QString chosen = prog->path(QStringLiteral("full"));
    sb.choose(chosen);
    action(*w, "N28")->trigger();
    // The chosen name has no suffix, so ".bak" is added to it.
    const QString file = chosen + QStringLiteral(".bak");
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("文件备份成功！备份位置：") + file});
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    ASSERT_EQ(logRows(), 1);
    EXPECT_EQ(lastLogRow().field(QStringLiteral("zoname")).toString(), QStringLiteral("主菜单："));
    EXPECT_EQ(lastLogRow().field(QStringLiteral("bazu")).toString(), QStringLiteral("备份数据库"));
    EXPECT_EQ(title->text(), titleText);
    EXPECT_EQ(detail->text(), detailText);

    // After a success batDataBase stays open on the new file; after the failed attempt at the end
    // it must be closed, although it was open before.
    ASSERT_TRUE(w->batDataBase->isOpen());
    EXPECT_EQ(w->batDataBase->path(), file);
    SqliteDb copy;
    copy.open(file, prog->key().toLatin1());
    EXPECT_EQ(copy.query(QStringLiteral("select cname from rikau_n")).value(0, 0).toString(), QStringLiteral("全备份"));
    // The log row of the command is written before the copy and travels with it.
    EXPECT_EQ(copy.query(QStringLiteral("select bazu from zhozorizi")).value(0, 0).toString(), QStringLiteral("备份数据库"));
    EXPECT_EQ(copy.query(QStringLiteral("select count(*) from WORDPASS")).value(0, 0).toInt(), 1);

    // A target that cannot be written is reported as such.
    sb.messages.clear();
    const QString nowhere = prog->path(QStringLiteral("missing/x.bak"));
    sb.choose(nowhere);
    action(*w, "N28")->trigger();
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    // Only the beginning is compared, as the rest of the message carries the cause.
    EXPECT_TRUE(sb.messages[0].text.startsWith(QStringLiteral("文件备份失败（备份位置：") + nowhere + QStringLiteral("）")))
        << sb.messages[0].text.toStdString();
    EXPECT_FALSE(w->batDataBase->isOpen());
}

}  // namespace

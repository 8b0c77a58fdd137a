// Windows whose statement fails because another program holds the database (a second connection
// with BEGIN EXCLUSIVE on the real encrypted file): the program goes on, one box says in Chinese
// what failed and why, and nothing is written.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/apptest.h"
#include "app/cukuPage.h"
#include "app/pageclicks.h"
#include "app/remimaUnit1.h"
#include "app/setUnit2.h"
#include "reports/bihaowuliUnit.h"
#include "reports/fanxingUnit2.h"
#include "reports/sanyuoutkauUnit1.h"
#include "support/foreignlock.h"

namespace {

using pageclicks::child;
using pageclicks::clickNode;

const QString kRabies = QStringLiteral("狂犬疫苗");
const QString kEast = QStringLiteral("东乡镇");
// Matched as a substring, because the commands wrap this sentence in wording of their own. It says
// that the database is in use by another program and to try again later.
const QString kBusy = QStringLiteral("数据库正被其他程序使用，请稍后再试");

// Every row of every table, as text.
QString snapshot()
{
    QString out;
    // Sorting the tables by name here, and the rows by rowid below, gives unchanged data the same
    // text each time, so two snapshots can be compared as plain strings. The reads go through the
    // program's own connection, so the tests call this while no foreign lock is held.
    const ResultSet tables =
        DataModule1->query(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString name = tables.value(t, 0).toString();
        const ResultSet rows = DataModule1->query(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
        out += name + QLatin1Char('\n');
        for (const QVariantList& r : rows.rows()) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// Base fixture: SetUp stores one vaccine with three journal rows and shows the main window. The
// public methods each bring one window to the point just before its command and return that
// command as a closure, so a test can take the lock in between.
class WriteFailureTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        addVaccineType(QStringLiteral("二类疫苗"), kRabies, 1, 0, 1);
        JournalRow in;
        in.name(kRabies).batch(QStringLiteral("R1")).type(1).qty(50).price(12.5).date(QStringLiteral("2024-03-01")).kind(1);
        addJournalRow(in);
        // Copied from the first receipt and added after it, but dated a month earlier (2024-02-01
        // against 2024-03-01), so insertion order and date order differ and the re-sort command
        // has something to move.
        JournalRow late = in;
        late.date(QStringLiteral("2024-02-01")).qty(5);
        addJournalRow(late);
        JournalRow out = in;
        out.type(3).qty(-10).unit(kEast).date(QStringLiteral("2024-03-05"));
        out.xainzhenyindex = 1;
        // The issue of 10 doses to kEast is the row that the fee and batch tests act on. Its ID is
        // kept so that they can find it again in a grid or in the table.
        issued = addJournalRow(out);
        main = loggedIn();
        main->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test clicks on a
        // window that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // The secondary windows go first, then the main window, and the base fixture's teardown
        // comes last, so no window outlives it. Pointers that a test left empty are harmless to
        // reset.
        fee.reset();
        batches.reset();
        settingsWindow.reset();
        main.reset();
        AppTest::TearDown();
    }
    // Gives null when no action has that object name. Callers trigger the result directly, so the
    // name must exist in the main window.
    QAction* menuItem(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }
    void selectStockOutVaccine()
    {
        main->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
        auto* tree = main->findChild<TcukuPage*>()->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"));
        // Walks from the root node to the vaccine's type and then to the vaccine. Both names must
        // match what SetUp stored.
        clickNode(tree, child(child(tree->topLevelItem(0), QStringLiteral("二类疫苗")), kRabies));
    }

public:
    // The commands of the table below, each made ready while the database is free.
    std::function<void()> feePaid()
    {
        // Runs at once, while the returned closure runs later. The window's opening reads are
        // therefore finished before the lock is taken, and the command meets the lock by itself.
        openFeeStats();
        return [this] { fee->N1Click(); };
    }
    std::function<void()> feeRemark()
    {
        openFeeStats();
        return [this] { fee->N3Click(); };
    }
    std::function<void()> batchRowCorrection()
    {
        batches = std::make_unique<TsanyuoutkauForm1>();
        batches->resize(1100, 700);
        batches->show();
        auto* tree = batches->findChild<QTreeWidget*>(QStringLiteral("meiTreeView1"));
        clickNode(tree, child(child(tree->topLevelItem(0), QStringLiteral("二类疫苗")), kRabies));
        auto* lower = batches->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"));
        // The issued row is looked up by ID, so the test does not depend on the order in which the
        // grid lists the batch's rows.
        for (int r = 0; r < lower->rowCount(); ++r)
            if (lower->value(r, QStringLiteral("ID")).toLongLong() == issued)
                lower->setCurrentDataRow(r);
        return [this] { correctIssuedRow(); };
    }
    // "修改" on the issued row; whileOpen runs once the dialog shows.
    void correctIssuedRow(const std::function<void()>& whileOpen = {})
    {
        // The answer is registered before the click below, since the click does not return until
        // the dialog has closed. whileOpen is captured by value, so the handler holds its own
        // copy.
        pageclicks::answerDialog<TbihaowuliForm2>(sb, [whileOpen](TbihaowuliForm2& d) {
            // Changes the issued quantity from -10 to -8, so that OK has a real correction to
            // write.
            d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setText(QStringLiteral("-8"));
            // OK runs the exit handlers of the box being left, which read again.
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setFocus();
            // Calling an empty std::function would throw, and the default argument is empty.
            if (whileOpen)
                whileOpen();
        });
        batches->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
    }
    std::function<void()> passwordChange()
    {
        return [this] {
            // Registered inside the command because the command runs twice, and each run opens a
            // dialog that needs its answer.
            pageclicks::answerDialog<TremimaForm1>(sb, [](TremimaForm1& d) {
                d.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("new"));
            });
            menuItem("N37")->trigger();
        };
    }
    std::function<void()> journalResort()
    {
        selectStockOutVaccine();
        return [this] { main->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click(); };
    }
    std::function<void()> fullBackup()
    {
        return [this] {
            sb.choose(prog->path(QStringLiteral("full.bak")));
            menuItem("N28")->trigger();
        };
    }
    std::function<void()> settingsNewUser()
    {
        settingsWindow = std::make_unique<TsetForm2>();
        settingsWindow->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(TsetForm2::UsersPage);
        settingsWindow->show();
        return [this] {
            // The fields are filled on every run, so the second click does not rely on what the
            // window kept after the first failure.
            settingsWindow->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(QStringLiteral("li"));
            settingsWindow->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral("pw"));
            settingsWindow->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->setEditText(QStringLiteral("5"));
            settingsWindow->findChild<QPushButton*>(QStringLiteral("FlatButton8"))->click();
        };
    }
    std::function<void()> feeStatsMenu()
    {
        return [this] {
            // Returns the dialog's result without running it, so a modal window cannot block the
            // test. Nothing is prepared beforehand: the window's reads on opening happen under the
            // lock.
            sb.onDialog([](QDialog* d) { return d->result(); });
            menuItem("N7")->trigger();
        };
    }

protected:
    void openFeeStats()
    {
        fee = std::make_unique<TfanxingForm2>();
        fee->show();
        auto* tree = fee->findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"));
        tree->setCurrentItem(tree->findItems(kEast, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        // Setting the current item from code does not send the click signal, so the handler is
        // called directly to fill the grid for kEast.
        fee->xanzenTreeView1Click();
        fee->findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->setCurrentDataRow(0);
    }

    qint64 issued = 0;
    std::unique_ptr<TmainForm1> main;
    std::unique_ptr<TfanxingForm2> fee;
    std::unique_ptr<TsetForm2> settingsWindow;
    std::unique_ptr<TsanyuoutkauForm1> batches;
};

// One row of the table of commands. prepare points to a member of WriteFailureTest and is named
// from outside the class, which is why those methods are public. what becomes the test's name
// suffix, so it must be unique and made of letters, digits or underscores.
struct WindowCase {
    const char* what;
    // Makes the window ready while the database is free; returns the command to run under the lock.
    std::function<void()> (WriteFailureTest::*prepare)();
    // Boxes one command shows: a dialog opened under the lock tells its own reads once, then OK
    // tells that nothing was stored.
    size_t boxes = 1;
};

class WindowWrites : public WriteFailureTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowWrites, FailUnderAForeignLockWithOneChineseBoxAndWriteNothing)
{
    // Preparation comes before the snapshot and the clearing of messages, so whatever opening the
    // window stores or shows is not counted against the command.
    const std::function<void()> command = (this->*GetParam().prepare)();
    const QString before = snapshot();
    sb.messages.clear();
    {
        ForeignLock lock(prog->databasePath(), prog->key());
        command();
        // Still usable under the lock: the command again, again one box.
        command();
    }
    // The command ran twice: 2 boxes for most cases, but 2 * 2 = 4 for BatchRowCorrection, whose
    // dialog reports its failed reads and then the failed OK.
    ASSERT_EQ(sb.messages.size(), 2 * GetParam().boxes) << sb.texts().join(QStringLiteral(" / ")).toStdString();
    for (const ui::ShownMessage& m : sb.messages) {
        EXPECT_EQ(m.title, ui::kErrorTitle);
        EXPECT_TRUE(m.text.contains(kBusy)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("（database is locked）"))) << m.text.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    // A transaction left open by the failed command would take in whatever the program wrote next.
    EXPECT_FALSE(DataModule1->inTransaction());
    EXPECT_TRUE(main->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowWrites,
                         ::testing::Values(WindowCase{"FeePaid", &WriteFailureTest::feePaid},
                                           WindowCase{"FeeRemark", &WriteFailureTest::feeRemark},
                                           WindowCase{"BatchRowCorrection", &WriteFailureTest::batchRowCorrection, 2},
                                           WindowCase{"PasswordChange", &WriteFailureTest::passwordChange},
                                           WindowCase{"JournalResort", &WriteFailureTest::journalResort},
                                           WindowCase{"FullBackup", &WriteFailureTest::fullBackup},
                                           WindowCase{"SettingsNewUser", &WriteFailureTest::settingsNewUser},
                                           WindowCase{"FeeStatsMenu", &WriteFailureTest::feeStatsMenu}),
                         [](const auto& info) { return std::string(info.param.what); });

// Every menu command opened while another program holds the database: one box, no crash.
class MenuUnderLock : public WriteFailureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuUnderLock, OpensWithAtMostOneChineseBoxAndWritesNothing)
{
    const QString before = snapshot();
    sb.messages.clear();
    {
        ForeignLock lock(prog->databasePath(), prog->key());
        // A modal window that opens is closed at once.
        sb.onDialog([](QDialog* d) { return d->result(); });
        menuItem(GetParam())->trigger();
        // Runs work that the command left in the event queue while the lock is still held, so a
        // late failure is counted too.
        QCoreApplication::processEvents();
    }
    // Zero boxes is accepted here, unlike in the table above, since a command need not touch the
    // database in order to open.
    ASSERT_LE(sb.messages.size(), 1u) << sb.texts().join(QStringLiteral(" / ")).toStdString();
    for (const ui::ShownMessage& m : sb.messages) {
        EXPECT_EQ(m.title, ui::kErrorTitle);
        EXPECT_TRUE(m.text.contains(kBusy)) << m.text.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(main->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuUnderLock,
                         ::testing::Values("N38", "N52", "N11", "N9", "N7", "EXEC1", "N6", "N1", "N5", "N43"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(WriteFailureTest, FailedResortSaysInOneLineThatNothingMoved)
{
    selectStockOutVaccine();
    const QString before = snapshot();
    {
        ForeignLock lock(prog->databasePath(), prog->key());
        main->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    }
    // Compares the whole list, so this checks both the exact wording and that there was a single
    // box. The text says that the re-sort was not completed and the records are unchanged, then
    // gives the cause.
    ASSERT_EQ(sb.texts(), QStringList{QStringLiteral(
                              "整理时间没有完成，记录没有改动：数据库正被其他程序使用，请稍后再试（database is locked）。")});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WriteFailureTest, BatchRowCorrectionLockedWhileItsDialogIsOpenTellsOnceAtOk)
{
    // The returned command is dropped on purpose: this call is for opening the window and
    // selecting the row.
    batchRowCorrection();
    const QString before = snapshot();
    sb.messages.clear();
    // Held outside the callback so that the lock, taken once the dialog is open, lasts through OK.
    // The dialog's opening reads have succeeded by then, which leaves one box instead of the two
    // in the table above.
    std::unique_ptr<ForeignLock> lock;
    correctIssuedRow([&] { lock = std::make_unique<ForeignLock>(prog->databasePath(), prog->key()); });
    lock.reset();
    ASSERT_EQ(sb.messages.size(), 1u) << sb.texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(sb.messages[0].text.contains(kBusy));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WriteFailureTest, FeePaidStateThatFailsLeavesTheRowShowingWhatTheJournalHolds)
{
    openFeeStats();
    auto* grid = fee->findChild<DbGrid*>(QStringLiteral("xanGridEh1"));
    {
        ForeignLock lock(prog->databasePath(), prog->key());
        fee->N1Click();
    }
    // Row 0 is the row openFeeStats selected. The grid must not show the paid mark when the write
    // behind it failed.
    EXPECT_EQ(grid->value(0, QStringLiteral("yesshaoed")).toInt(), 0);
    // Once the other program lets go the same command goes through.
    sb.messages.clear();
    fee->N1Click();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(grid->value(0, QStringLiteral("yesshaoed")).toInt(), 1);
    // Reads the stored row as well, so the grid's 1 is checked against the journal and not just
    // against the window's own state.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select yesshaoed from rikau_n where ID = ?"), {issued}).field(
                  QStringLiteral("yesshaoed")).toInt(),
              1);
}

}  // namespace

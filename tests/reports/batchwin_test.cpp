// The per-batch window and its row dialog on a real encrypted database in a temporary program
// folder: batch totals, running balances, batch filter, deletion and correction of journal rows
// with their rights, questions, refusals and log rows, the old-rows delete, and the window that
// the main window creates once and keeps.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/appinit.h"
#include "app/apptest.h"
#include "app/pageclicks.h"
#include "common/stockViews.h"
#include "platform/clock.h"
#include "reports/bihaowuliUnit.h"
#include "reports/sanyuoutkauUnit1.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

using pageclicks::child;
using pageclicks::clickNode;
using pageclicks::clickRow;

// These names double as tree node texts and as journal data. SetUp registers kHepB under kFree and
// kFlu under kCharged, and clickVaccine falls back to the kHepB node. Journal rows built without
// name() show up under that node.
const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kFlu = QStringLiteral("流感疫苗");
const QString kFree = QStringLiteral("一类疫苗");
const QString kCharged = QStringLiteral("二类疫苗");
const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kDelete = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
// One bit guards both deletion and correction of journal rows. The tests clear it from the full
// mask, or grant it alone to show that no other right is needed.
constexpr quint32 kOutEdit = 0x10000;

// Values of one field over the grid's rows, in data order.
QVariantList columnOf(const DbGrid* g, const QString& field)
{
    // Reads through value() by field name, so the result does not depend on where a column stands
    // in the grid.
    QVariantList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field);
    return out;
}

QList<qint64> numbers(const QVariantList& values)
{
    // toLongLong turns a null or non-numeric value into 0, so a list compared through here cannot
    // tell an empty cell from a real zero.
    QList<qint64> out;
    for (const QVariant& v : values)
        out << v.toLongLong();
    return out;
}

int count(const QString& sql, const QVariantList& params = {})
{
    // Takes the first cell of the first row, which makes it usable for any single-number query.
    // One test below also passes it a sum.
    return DataModule1->query(sql, params).value(0, 0).toInt();
}

ResultSet journalRow(qint64 id)
{
    // An empty result means the row no longer exists. The deletion tests rely on that to check the
    // database itself and not just the grid.
    return DataModule1->query(QStringLiteral("select * from rikau_n where ID = ?"), {id});
}

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder and its schema must exist before anything touches DataModule1, and
        // the addVaccineType calls below already write to it. The login globals are set here too,
        // before any test builds a window.
        prog = std::make_unique<TempProgramDir>(TempProgramDir::Start::Schema);
        LoginName = QStringLiteral("Admin");
        LoginDisplayName = QStringLiteral("张三");
        // Contains the kOutEdit bit, so tests that say nothing about rights may delete and correct
        // rows.
        LoginRights = 0x1ffffbf;
        addVaccineType(kFree, kHepB, 0);
        addVaccineType(kCharged, kFlu, 0, 0, 1);
    }
    void TearDown() override
    {
        // The window goes first, while the login globals are still set and the database folder
        // still exists. The globals outlive the fixture, so they are cleared to keep them from
        // leaking into the next test.
        w.reset();
        LoginName.clear();
        LoginDisplayName.clear();
        LoginRights = 0;
    }

    // The window shown, as the main window shows it, at a size the grids can be clicked in.
    TsanyuoutkauForm1& window()
    {
        // Built on first use, not in SetUp, so a test can insert its rows first. Later calls
        // return the same window. Vaccine types added after that need a hide and a show before
        // they have a node.
        if (!w) {
            w = std::make_unique<TsanyuoutkauForm1>();
            w->resize(1100, 700);
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
        return *w;
    }
    QTreeWidgetItem* root()
    {
        // Looks the tree's top item up afresh on each call. Showing the window again rebuilds the
        // tree, so a pointer kept across a hide and show must not be used.
        return window().findChild<QTreeWidget*>(QStringLiteral("meiTreeView1"))->topLevelItem(0);
    }
    QTreeWidgetItem* vaccineNode(const QString& category, const QString& name) { return child(child(root(), category), name); }
    void clickVaccine(const QString& name = kHepB, const QString& category = kFree)
    {
        clickNode(window().findChild<QTreeWidget*>(QStringLiteral("meiTreeView1")), vaccineNode(category, name));
    }
    DbGrid* upper() { return window().findChild<DbGrid*>(QStringLiteral("DBGridEh1")); }
    DbGrid* lower() { return window().findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")); }
    int lowerRowOfId(qint64 id)
    {
        // Searches by ID because row positions shift after a deletion. It returns -1 when the row
        // is not listed, which the deletion test uses as proof that the grid has dropped it.
        for (int r = 0; r < lower()->rowCount(); ++r)
            if (lower()->value(r, QStringLiteral("ID")).toLongLong() == id)
                return r;
        return -1;
    }
    int upperRowOfBatch(const QString& batch)
    {
        // Compares the batch number only. That is enough because the upper grid shows one vaccine
        // at a time, one row per batch.
        for (int r = 0; r < upper()->rowCount(); ++r)
            if (upper()->value(r, QStringLiteral("yibinho")).toString() == batch)
                return r;
        return -1;
    }
    // The batch totals (in, out, rest) of a batch in the upper grid.
    QList<qint64> totals(const QString& batch)
    {
        // A batch that is not shown gives an empty list, so a comparison with three figures fails
        // cleanly and does not read row -1.
        const int r = upperRowOfBatch(batch);
        if (r < 0)
            return {};
        return {upper()->value(r, QStringLiteral("lanrisu1")).toLongLong(),
                upper()->value(r, QStringLiteral("lancusu1")).toLongLong(),
                upper()->value(r, QStringLiteral("sansu")).toLongLong()};
    }
    // Answers the next row dialog: shown, edited, then OK or cancel.
    void answerRow(std::function<void(TbihaowuliForm2&)> edit, bool ok = true)
    {
        // Must be called before the click that opens the dialog: the click does not return until
        // the dialog has closed, so the edit has to be waiting by then.
        pageclicks::answerDialog<TbihaowuliForm2>(sb, std::move(edit), ok);
    }

    // Members are destroyed in reverse order: the window, the scripted answers, the database
    // folder, then the clock. Keep the clock first and the window last. The fixed date also shows
    // up as the expiry in the dialog when a vaccine has no batch.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<TempProgramDir> prog;
    ui::ScriptedBackend sb;
    std::unique_ptr<TsanyuoutkauForm1> w;
};

// ---- tree, totals and running balances -------------------------------------------------------

TEST_F(BatchWindowTest, TreeHoldsCategoriesByClassAndTheirVaccines)
{
    // The first call to root() also creates and shows the window, so the tree is filled from the
    // two vaccine types of SetUp.
    QTreeWidgetItem* r = root();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text(0), QStringLiteral("进库疫苗"));
    EXPECT_TRUE(r->isExpanded());
    ASSERT_EQ(r->childCount(), 2);
    // The state index differs by category: 1 for the one SetUp adds with a trailing 1, 0 for the
    // other.
    EXPECT_EQ(stockviews::stateIndex(child(r, kCharged)), 1);
    EXPECT_EQ(stockviews::stateIndex(child(r, kFree)), 0);
    EXPECT_NE(vaccineNode(kCharged, kFlu), nullptr);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("各批号疫苗情况"));
}

TEST_F(BatchWindowTest, BatchTotalsCountReceiptsAndIssuesOnlyAndTheBalanceEveryMovement)
{
    // Batch A: received 100, issued 30, scrapped 5. Batch B: bought 50, sold 20, and a return,
    // a borrowing, a give-back and a return upwards that stay out of the totals.
    const qint64 a1 = addJournalRow(JournalRow().batch("A").type(0).qty(100).date("2024-01-05"));
    // The second row entered, kept to check below that the lower grid lists rows in order of
    // entry.
    const qint64 a2 = addJournalRow(JournalRow().batch("A").type(3).qty(-30).date("2024-01-20").unit("城关镇"));
    addJournalRow(JournalRow().batch("B").type(1).qty(50).date("2024-02-01").expiry("2025-06-30"));
    addJournalRow(JournalRow().batch("A").type(5).qty(-5).date("2024-02-03"));
    addJournalRow(JournalRow().batch("B").type(4).qty(-20).date("2024-02-04"));
    addJournalRow(JournalRow().batch("B").type(2).qty(3).date("2024-02-05"));
    addJournalRow(JournalRow().batch("B").type(7).qty(10).date("2024-02-06"));
    addJournalRow(JournalRow().batch("B").type(8).qty(-10).date("2024-02-07"));
    addJournalRow(JournalRow().batch("B").type(6).qty(-2).date("2024-02-08"));
    // Entered last for an early date: summed after the rows entered before it.
    addJournalRow(JournalRow().batch("A").type(3).qty(-10).date("2024-01-02"));
    // Another vaccine with the same batch number is not counted.
    addJournalRow(JournalRow().name(kFlu).batch("A").type(0).qty(999));
    // Master rows: the vaccine's own maker, once, though another vaccine shares the number and
    // the batch has a second master row.
    BatchRow master;
    // The maker is joined in from the master table by vaccine and batch number together. Two
    // identical master rows must not double the batch's line or its totals, and the row of the
    // other vaccine must not supply its maker.
    master.yibinho = QStringLiteral("A");
    master.ridanwei = QStringLiteral("甲生物");
    addBatchRow(master);
    addBatchRow(master);
    BatchRow other = master;
    other.cname = kFlu;
    other.ridanwei = QStringLiteral("乙生物");
    addBatchRow(other);

    clickVaccine();

    // Ten journal rows of this vaccine fold into two batch lines.
    ASSERT_EQ(upper()->rowCount(), 2);
    // Types 0 and 1 count as received, 3 and 4 as issued. Batch A: 100 in, 30 + 10 = 40 out, 60
    // left; the scrapped 5 is left out, otherwise 55 would remain.
    EXPECT_EQ(totals("A"), (QList<qint64>{100, 40, 60}));
    // Only the purchase of 50 and the sale of 20 count. The movements +3, +10, -10 and -2 of types
    // 2, 7, 8 and 6 would otherwise change the rest of 30.
    EXPECT_EQ(totals("B"), (QList<qint64>{50, 20, 30}));
    const int rowA = upperRowOfBatch("A");
    EXPECT_EQ(upper()->value(rowA, QStringLiteral("ridanwei")).toString(), QStringLiteral("甲生物"));
    // The batch line carries the ID of the batch's first journal row, not that of a master row.
    EXPECT_EQ(upper()->value(rowA, QStringLiteral("ID")).toLongLong(), a1);
    EXPECT_EQ(upper()->value(rowA, QStringLiteral("cname")).toString(), kHepB);
    // A batch without a master row is still shown, without a maker.
    EXPECT_TRUE(upper()->value(upperRowOfBatch("B"), QStringLiteral("ridanwei")).toString().isEmpty());
    // After a click on a vaccine the last batch line is the current one, yet the lower grid still
    // lists the rows of both batches until a batch is clicked.
    EXPECT_EQ(upper()->currentDataRow(), upper()->rowCount() - 1);
    EXPECT_EQ(upper()->currentValue(QStringLiteral("yibinho")).toString(), QStringLiteral("B"));

    ASSERT_EQ(lower()->rowCount(), 10);
    // The balance adds every signed quantity across both batches in order of entry: 100, then -30
    // gives 70, +50 gives 120, -5 gives 115, -20 gives 95, +3 gives 98, +10 gives 108, -10 gives
    // 98, -2 gives 96. The last row, though dated earliest, brings it to 86.
    EXPECT_EQ(numbers(columnOf(lower(), QStringLiteral("lanrisu1"))),
              (QList<qint64>{100, 70, 120, 115, 95, 98, 108, 98, 96, 86}));
    EXPECT_EQ(lower()->value(1, QStringLiteral("ID")).toLongLong(), a2);
    EXPECT_EQ(lower()->footerText(0), QStringLiteral("小计"));
    // The footer agrees with the last running balance, 86, which is also the sum of all ten
    // quantities.
    EXPECT_EQ(lower()->footerValue(3).toLongLong(), 86);
    // The grid shows the movement type as a word. Types 0, 3 and 5 are checked here, on data rows
    // 0, 1 and 3.
    EXPECT_EQ(lower()->cellText(0, 2), QStringLiteral("领取"));
    EXPECT_EQ(lower()->cellText(1, 2), QStringLiteral("下发"));
    EXPECT_EQ(lower()->cellText(3, 2), QStringLiteral("报废"));
    EXPECT_EQ(lower()->cellText(1, 5), QStringLiteral("城关镇"));
}

TEST_F(BatchWindowTest, ClickOnABatchShowsItsRowsWithTheirOwnBalance)
{
    // The rows of the two batches are interleaved, so a balance carried on from the unfiltered
    // list would give other figures than one restarted for the batch.
    addJournalRow(JournalRow().batch("A").type(0).qty(100));
    addJournalRow(JournalRow().batch("B").type(1).qty(40));
    addJournalRow(JournalRow().batch("A").type(3).qty(-30));
    addJournalRow(JournalRow().batch("B").type(3).qty(-15));
    addJournalRow(JournalRow().batch("A").type(5).qty(-5));
    clickVaccine();

    // The click narrows the lower grid to the batch and starts its balance again from zero.
    clickRow(upper(), upperRowOfBatch("A"));
    EXPECT_EQ(numbers(columnOf(lower(), QStringLiteral("su"))), (QList<qint64>{100, -30, -5}));
    // The batch's upper figures stop at 70, while its balance ends at 65 after the scrap.
    EXPECT_EQ(totals("A"), (QList<qint64>{100, 30, 70}));
    EXPECT_EQ(numbers(columnOf(lower(), QStringLiteral("lanrisu1"))), (QList<qint64>{100, 70, 65}));

    clickRow(upper(), upperRowOfBatch("B"));
    // 40 - 15 = 25, with nothing left over from batch A's 65.
    EXPECT_EQ(numbers(columnOf(lower(), QStringLiteral("lanrisu1"))), (QList<qint64>{40, 25}));

    // Clicking the vaccine node again lifts the batch filter, so all five rows come back.
    clickVaccine();
    EXPECT_EQ(lower()->rowCount(), 5);
}

TEST_F(BatchWindowTest, CategoryAndRootClicksLeaveBothGridsAsTheyWere)
{
    addJournalRow(JournalRow().batch("A").type(0).qty(100));
    addJournalRow(JournalRow().batch("A").type(3).qty(-30));
    // A row in the other category. If a click on a category or the root loaded that node's stock,
    // this batch would appear and the counts below would change.
    addJournalRow(JournalRow().name(kFlu).batch("F").type(1).qty(7));
    clickVaccine();
    // Neither node names a vaccine, so there is nothing to load and both grids keep the last
    // vaccine's rows.
    for (QTreeWidgetItem* node : {child(root(), kCharged), root()}) {
        SCOPED_TRACE(node->text(0).toStdString());
        clickNode(window().findChild<QTreeWidget*>(QStringLiteral("meiTreeView1")), node);
        EXPECT_EQ(lower()->rowCount(), 2);
        EXPECT_EQ(upper()->rowCount(), 1);
        EXPECT_EQ(totals("A"), (QList<qint64>{100, 30, 70}));
    }
    // A vaccine without rows empties both.
    addVaccineType(kFree, QStringLiteral("麻疹疫苗"), 1);
    // The tree is filled when the window is shown, so the vaccine just added has no node to click
    // until the window has been hidden and shown again.
    window().hide();
    window().show();
    clickVaccine(QStringLiteral("麻疹疫苗"));
    EXPECT_EQ(lower()->rowCount(), 0);
    EXPECT_EQ(upper()->rowCount(), 0);
}

// ---- deleting a row --------------------------------------------------------------------------

TEST_F(BatchWindowTest, DeleteNeedsTheRightAndTheYesThenDropsTheRowAndRecountsTheGrids)
{
    // The third row stays in place throughout, so that 20 of this receipt are still out when its
    // own deletion is tried at the end.
    const qint64 in = addJournalRow(JournalRow().batch("A").type(0).qty(100));
    const qint64 out = addJournalRow(JournalRow().batch("A").type(3).qty(-30));
    addJournalRow(JournalRow().batch("A").type(3).qty(-20));
    clickVaccine();

    struct Case {
        const char* what;
        quint32 rights;
        QMessageBox::StandardButton answer;
        QStringList shown;
        bool deleted;
    };
    // The order matters: the first two cases must leave the row in place, because the third
    // deletes it.
    const Case cases[] = {
        {"without the right", 0x1ffffbf & ~kOutEdit, QMessageBox::Yes, {kNoRight}, false},
        {"answered no", kOutEdit, QMessageBox::No, {kDelete}, false},
        {"answered yes", kOutEdit, QMessageBox::Yes, {kDelete}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window already exists by now, so the cases work only because the right is checked at
        // the click, not when the window is built.
        LoginRights = c.rights;
        sb.messages.clear();
        // Without the right no question is asked and this answer stays in the queue. The clear
        // after the click keeps it from answering the next case's question.
        sb.answer(c.answer);
        // A refused or declined deletion may leave another row current, so each case selects its
        // row again by ID.
        lower()->setCurrentDataRow(lowerRowOfId(out));
        window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
        sb.answers.clear();
        EXPECT_EQ(sb.texts(), c.shown);
        ASSERT_FALSE(sb.messages.empty());
        // The refusal and the question differ in title as well as in text. In this expression &
        // binds before ?:, so the choice hangs on the kOutEdit bit alone.
        EXPECT_EQ(sb.messages[0].title, c.rights & kOutEdit ? QStringLiteral("警告：") : QStringLiteral("提示："));
        EXPECT_EQ(journalRow(out).isEmpty(), c.deleted);
    }
    // The grids follow at once: the row is gone and the batch's totals and balances without it.
    EXPECT_EQ(lowerRowOfId(out), -1);
    // With the -30 gone the rows left are 100 and -20, so the balance runs 100, 80 and the batch
    // totals become 100 in, 20 out, 80 left.
    EXPECT_EQ(numbers(columnOf(lower(), QStringLiteral("lanrisu1"))), (QList<qint64>{100, 80}));
    EXPECT_EQ(totals("A"), (QList<qint64>{100, 20, 80}));
    EXPECT_FALSE(journalRow(in).isEmpty());

    // An issued row's deletion is in the operation log; a receipt's is not.
    const ResultSet log = DataModule1->query(QStringLiteral("select * from zhozorizi"));
    // Of the three tries only the confirmed one leaves a log row; the refusal and the no write
    // nothing.
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.field(QStringLiteral("zoname")).toString(), QStringLiteral("出货管理"));
    EXPECT_EQ(log.field(QStringLiteral("bazu")).toString(), QStringLiteral("删除：ID:%1 %2").arg(out).arg(kHepB));
    // The log holds the display name of the user, not the login name.
    EXPECT_EQ(log.field(QStringLiteral("wanli")).toString(), QStringLiteral("张三"));
    // The receipt cannot go while 20 of it are out.
    sb.messages.clear();
    // The yes is still asked for here: the stock check comes after the question, so two messages
    // appear. The batch has 100 - 20 = 80 left, and without the receipt it would be 80 - 100 =
    // -20, below zero, so the row stays.
    sb.answer(QMessageBox::Yes);
    lower()->setCurrentDataRow(lowerRowOfId(in));
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    EXPECT_EQ(sb.texts(), (QStringList{kDelete, kHepB + QStringLiteral(" 批号A 现在剩余80，删除后将剩余-20；剩余数量不能小于0，不能删除！")}));
    EXPECT_FALSE(journalRow(in).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), 1);
}

TEST_F(BatchWindowTest, DeleteWithoutARowAsksNothing)
{
    // The vaccine exists but has no journal rows. Both the delete and the correct button must then
    // return before any question, message or dialog.
    clickVaccine();
    ASSERT_EQ(lower()->rowCount(), 0);
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
    EXPECT_TRUE(sb.texts().isEmpty());
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
}

TEST_F(BatchWindowTest, DeleteThatFailsKeepsTheRowAndItsLogEntryOutAndSaysSo)
{
    // Deleting this issue raises the batch from -30 to 0, so the check on the remaining quantity
    // does not stop it and the delete really reaches the trigger set up below.
    const qint64 out = addJournalRow(JournalRow().batch("A").type(3).qty(-30));
    clickVaccine();
    // The log entry is written first; the delete itself then fails.
    DataModule1->exec(QStringLiteral("create trigger keep_rows before delete on rikau_n "
                                     "begin select raise(abort, 'rows are kept'); end"));
    sb.answer(QMessageBox::Yes);
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    // The first message is the question, the second the error carrying the database's own text.
    ASSERT_EQ(sb.messages.size(), 2u);
    EXPECT_EQ(sb.messages[1].title, ui::kErrorTitle);
    EXPECT_TRUE(sb.messages[1].text.contains(QStringLiteral("rows are kept")));
    EXPECT_FALSE(journalRow(out).isEmpty());
    // Log entry and delete stand or fall together: when the delete aborts, the entry written
    // before it is taken back, so the log never reports a deletion that did not happen.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), 0);
    EXPECT_EQ(lower()->rowCount(), 1);
}

// ---- correcting a row ------------------------------------------------------------------------

TEST_F(BatchWindowTest, CorrectionPresetsTheDialogAndWritesExactlyThatRow)
{
    // Four contacts but only two units to offer: one unit occurs twice and one is blank. The
    // yindex values are not in order of insertion, so the expected list also proves the sorting.
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, yindex) values "
                                     "('王五', '城关镇', 2), ('李四', '新华乡', 1), ('赵六', '城关镇', 3), ('孤人', '', 0)"));
    addJournalRow(JournalRow().batch("A").type(0).qty(100).expiry("2026-05-31"));
    addJournalRow(JournalRow().batch("B").type(0).qty(60).expiry("2027-01-31"));
    const qint64 out = addJournalRow(JournalRow().batch("A").type(3).qty(-30).expiry("2026-05-31").unit("城关镇").remark("首批"));
    // Sets fields the journal helper is not used for here. The fee and the slip number are not
    // edited in the dialog, so they show later whether the update touches more than it should.
    DataModule1->exec(QStringLiteral("update rikau_n set cuwanli = '王五', sofei = 12.5, ricudanho = 'CU2024010101' "
                                     "where ID = ?"),
                      {out});
    clickVaccine();
    lower()->setCurrentDataRow(lowerRowOfId(out));

    // Filled inside the callback and checked after the click, so a wrong list is reported once the
    // dialog has closed.
    QStringList units;
    answerRow([&units](TbihaowuliForm2& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("出库："));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), kHepB);
        EXPECT_EQ(d.Fyibinho, QStringLiteral("A"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentText(), QStringLiteral("A"));
        EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 5, 31));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("王五"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("Edit13"))->currentText(), QStringLiteral("城关镇"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->text(), QStringLiteral("首批"));
        // The quantity appears with its sign as stored, so an issue has to be entered as a
        // negative number.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->text(), QStringLiteral("-30"));
        for (int i = 0; i < d.findChild<QComboBox*>(QStringLiteral("Edit13"))->count(); ++i)
            units << d.findChild<QComboBox*>(QStringLiteral("Edit13"))->itemText(i);
        // To batch B: leaving the name fills the list, and picking B takes its expiry.
        d.Edit1Exit();
        // The list offers B because its rows still sum to 60. Setting the index in code does not
        // emit Qt's activated signal as a user's pick does, so the click handler is called by hand
        // after it.
        d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))
            ->setCurrentIndex(d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->findText(QStringLiteral("B")));
        d.ComboBox3Click();
        d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setText(QStringLiteral("-25"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("李四"));
        d.findChild<QComboBox*>(QStringLiteral("Edit13"))->setEditText(QStringLiteral("新华乡"));
        d.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setText(QStringLiteral("改批号"));
    });
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();

    // The unit with yindex 1 comes first, the one with 2 and 3 appears once, and the blank one is
    // dropped.
    EXPECT_EQ(units, (QStringList{QStringLiteral("新华乡"), QStringLiteral("城关镇")}));
    EXPECT_TRUE(sb.texts().isEmpty());
    const ResultSet row = journalRow(out);
    EXPECT_EQ(row.field(QStringLiteral("yibinho")).toString(), QStringLiteral("B"));
    // The expiry was never typed: picking batch B moved the picker from 2026-05-31 to this date,
    // and OK saved it with the row.
    EXPECT_EQ(row.field(QStringLiteral("jisixio")).toString(), QStringLiteral("2027-01-31"));
    EXPECT_EQ(row.field(QStringLiteral("su")).toInt(), -25);
    EXPECT_EQ(row.field(QStringLiteral("cuwanli")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(row.field(QStringLiteral("rucudawei")).toString(), QStringLiteral("新华乡"));
    EXPECT_EQ(row.field(QStringLiteral("bazu")).toString(), QStringLiteral("改批号"));
    // Nothing else of the row, and no other row, changed.
    EXPECT_EQ(row.field(QStringLiteral("ricutype")).toInt(), 3);
    EXPECT_DOUBLE_EQ(row.field(QStringLiteral("sofei")).toDouble(), 12.5);
    EXPECT_EQ(row.field(QStringLiteral("ricudanho")).toString(), QStringLiteral("CU2024010101"));
    // The other two rows still hold 100 + 60 = 160.
    EXPECT_EQ(count(QStringLiteral("select sum(su) from rikau_n where ID <> ?"), {out}), 160);
    // Unlike the deletion of an issue, a correction leaves no row in the operation log.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), 0);

    // The grids again: the quantity moved from A to B, the corrected row current.
    EXPECT_EQ(totals("A"), (QList<qint64>{100, 0, 100}));
    EXPECT_EQ(totals("B"), (QList<qint64>{60, 25, 35}));
    EXPECT_EQ(lower()->rowCount(), 3);
    // The reload after saving must return to the corrected row by ID, so the user stays where the
    // change was made.
    EXPECT_EQ(lower()->currentValue(QStringLiteral("ID")).toLongLong(), out);
}

TEST_F(BatchWindowTest, CorrectionIsRefusedWithoutTheRightOrForAQuantityTheRowCannotHold)
{
    const qint64 in = addJournalRow(JournalRow().batch("A").type(0).qty(100));
    const qint64 out = addJournalRow(JournalRow().batch("A").type(3).qty(-30));
    // A return is a receiving type as well, so the rule for a positive quantity is tried on two
    // different types.
    const qint64 back = addJournalRow(JournalRow().batch("A").type(2).qty(4));
    clickVaccine();

    struct Case {
        const char* what;
        qint64 row;
        bool ok;  // false: the dialog is cancelled
        QString typed;
        QString message;
    };
    const QString notWhole = QStringLiteral("出库数量必须是整数!");
    // The field's key filter lets through digits and minus, so a lone minus or 5-3 can still be
    // typed and must be caught on OK. Minus zero reads as 0 and gets the zero message, which shows
    // that zero is tested before the sign.
    const Case cases[] = {
        {"cancelled", out, false, QStringLiteral("-20"), {}},
        {"empty", out, true, QString(), notWhole},
        {"a lone minus", out, true, QStringLiteral("-"), notWhole},
        {"minus inside", out, true, QStringLiteral("5-3"), notWhole},
        {"zero", out, true, QStringLiteral("0"), QStringLiteral("进出库数不能为0！")},
        {"minus zero", out, true, QStringLiteral("-0"), QStringLiteral("进出库数不能为0！")},
        {"issue made positive", out, true, QStringLiteral("30"), QStringLiteral("出库类型的进出库数必须小于0！")},
        {"receipt made negative", in, true, QStringLiteral("-100"), QStringLiteral("入库类型的进出库数必须大于0！")},
        {"return made negative", back, true, QStringLiteral("-4"), QStringLiteral("入库类型的进出库数必须大于0！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sb.messages.clear();
        answerRow(
            [&c](TbihaowuliForm2& d) {
                // The remark is changed along with the quantity. If a refused or cancelled dialog
                // wrote anything at all, this text would turn up in the row.
                d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setText(c.typed);
                d.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setText(QStringLiteral("不应写入"));
            },
            c.ok);
        lower()->setCurrentDataRow(lowerRowOfId(c.row));
        window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
        // Cancelling skips the checks altogether, so it gives no message even though -20 would
        // have been valid.
        EXPECT_EQ(sb.texts(), c.ok ? QStringList{c.message} : QStringList{});
        EXPECT_NE(journalRow(c.row).field(QStringLiteral("bazu")).toString(), QStringLiteral("不应写入"));
    }
    EXPECT_EQ(numbers({journalRow(in).field(QStringLiteral("su")), journalRow(out).field(QStringLiteral("su")),
                       journalRow(back).field(QStringLiteral("su"))}),
              (QList<qint64>{100, -30, 4}));

    // Without the right the dialog never opens.
    LoginRights = 0x1ffffbf & ~kOutEdit;
    // No row dialog answer is queued for this click, because the right is checked before the
    // dialog is created.
    sb.messages.clear();
    sb.dialogTitles.clear();
    window().findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoRight});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
}

// ---- the row dialog --------------------------------------------------------------------------

class RowDialogTest : public BatchWindowTest {};

TEST_F(RowDialogTest, BatchListHoldsEveryBatchThatDoesNotSumToZero)
{
    // Sums for the vaccine: A is 10, Z is 10 - 10 = 0, N is -4. The rule is a sum other than zero,
    // so an expired batch and an overdrawn one are both offered. F belongs to the other vaccine
    // and must not appear.
    addJournalRow(JournalRow().batch("A").type(0).qty(10).expiry("2020-01-31"));  // expired long ago
    addJournalRow(JournalRow().batch("Z").type(0).qty(10));
    addJournalRow(JournalRow().batch("Z").type(3).qty(-10));  // sums to 0
    addJournalRow(JournalRow().batch("N").type(3).qty(-4).expiry("2025-08-31"));  // negative sum
    addJournalRow(JournalRow().name(kFlu).batch("F").type(0).qty(3));

    struct Case {
        const char* what;
        QString vaccine;
        QString proposed;
        QStringList list;
        QString shown;
        int index;
        QDate expiry;
    };
    const QStringList both{QStringLiteral("A"), QStringLiteral("N")};
    // Z has an expiry although it is not offered, so the date is looked up from the journal by
    // batch number, not taken from the list. Without any batch the proposed number becomes the
    // only entry and the picker stays on the fake clock's date.
    const Case cases[] = {
        {"proposed batch in the list", kHepB, QStringLiteral("N"), both, QStringLiteral("N"), 1, QDate(2025, 8, 31)},
        {"no proposal takes the first", kHepB, QString(), both, QStringLiteral("A"), 0, QDate(2020, 1, 31)},
        // The row's own batch sums to 0: not offered, but its number stays in the box.
        {"proposed batch not offered", kHepB, QStringLiteral("Z"), both, QStringLiteral("Z"), -1, QDate(2026, 12, 31)},
        {"no batch left", QStringLiteral("无此苗"), QStringLiteral("X9"), {QStringLiteral("X9")}, QStringLiteral("X9"), 0,
         QDate(2024, 3, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so no list, text or date carries over from the one before.
        TbihaowuliForm2 d;
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(c.vaccine);
        // The proposed batch has to be set before Edit1Exit, which fills the list and then tries
        // to select it.
        d.Fyibinho = c.proposed;
        d.show();
        d.Edit1Exit();
        QStringList list;
        for (int i = 0; i < d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->count(); ++i)
            list << d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->itemText(i);
        EXPECT_EQ(list, c.list);
        // An index of -1 together with a non-empty text marks a number that stands in the box
        // without being one of the entries.
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentIndex(), c.index);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentText(), c.shown);
        EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), c.expiry);
    }
}

TEST_F(RowDialogTest, LeavingOrPickingABatchTakesItsExpiryAndOkRunsTheExitFirst)
{
    addJournalRow(JournalRow().batch("A").type(0).qty(10).expiry("2025-01-31"));
    addJournalRow(JournalRow().batch("B").type(0).qty(10).expiry("2026-02-28"));
    addJournalRow(JournalRow().batch("B").type(0).qty(5).expiry("2026-09-30"));  // the newest row wins
    // Inserted directly so that jisixio stays null; the journal helper would put an expiry into
    // the row.
    DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, ricutype, su) values (?, 'C', 0, 1)"), {kHepB});

    TbihaowuliForm2 d;
    d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kHepB);
    d.show();
    // Qt delivers focus changes only within an active window, and the focus step further down
    // depends on them.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("B"));
    // Both handlers look up the expiry by the text in the box, so a typed batch number works the
    // same as one picked from the list.
    d.ComboBox3Exit();
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 9, 30));
    // A batch whose rows hold no expiry leaves the picker as it is.
    d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("C"));
    d.ComboBox3Click();
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 9, 30));

    // A typed batch and a click on OK: the box's exit runs before the dialog closes.
    d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setFocus();
    QApplication::processEvents();
    d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("A"));
    // click() called from code does not move the focus to the button, so the new date cannot come
    // from an ordinary focus change before the press. The OK path itself has to run the box's
    // exit.
    d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2025, 1, 31));
}

TEST_F(RowDialogTest, NameCannotBeTypedAndQuantityTakesDigitsAndMinusOnly)
{
    TbihaowuliForm2 d;
    d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kHepB);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setFocus();
    // setText still works on the field while keys do not: the name is set by the program and can
    // only be read by the user.
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("xyz"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), kHepB);

    d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->clear();
    d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setFocus();
    // Each character is filtered on its own: a, the dot, the space and the plus are dropped and
    // the rest joins up to -123. Nothing checks here where a minus stands; that is left to OK.
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("suEdit")), QStringLiteral("-1a2.3 +"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->text(), QStringLiteral("-123"));
    // Editing keys must pass the filter, or a typing mistake could not be removed.
    QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("suEdit")), Qt::Key_Backspace);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->text(), QStringLiteral("-12"));
    // Input methods deliver text as a commit event and not as key presses, so a filter on keys
    // alone would let this character in.
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("五"));
    QApplication::sendEvent(d.findChild<QLineEdit*>(QStringLiteral("suEdit")), &im);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->text(), QStringLiteral("-12"));
    // A dialog that was never confirmed still has its starting values.
    EXPECT_EQ(d.Fricutype, 0);
    EXPECT_FALSE(d.reok);
}

// ---- old rows of the batch stock table -------------------------------------------------------

TEST_F(BatchWindowTest, Button1DeletesBatchStockRowsThatExpiredBeforeMarch2013WithoutAsking)
{
    // No right at all is set, and the button must still work.
    LoginRights = 0;
    // The batch number repeats the expiry, so the rows left over tell their own dates. The first
    // two lie on either side of the limit: the last day of February goes, the first of March
    // stays.
    for (const char* expiry : {"2013-02-28", "2013-03-01", "2010-07-15", "2030-01-01"})
        DataModule1->exec(QStringLiteral("insert into sanyuoutkau (cname, yibinho, jisixio) values (?, ?, ?)"),
                          {kHepB, QLatin1String(expiry), QLatin1String(expiry)});
    // A row without an expiry cannot count as expired and must survive.
    DataModule1->exec(QStringLiteral("insert into sanyuoutkau (cname, yibinho) values (?, 'none')"), {kHepB});
    // Expired earlier than the limit, but it is in the journal, which the button must not touch.
    const qint64 journal = addJournalRow(JournalRow().expiry("2012-01-31"));
    window().findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_TRUE(sb.texts().isEmpty());
    // Sorted by ID, the survivors come in the order they were inserted.
    const ResultSet left = DataModule1->query(QStringLiteral("select yibinho from sanyuoutkau order by ID"));
    QStringList batches;
    for (int r = 0; r < left.rowCount(); ++r)
        batches << left.value(r, 0).toString();
    EXPECT_EQ(batches, (QStringList{QStringLiteral("2013-03-01"), QStringLiteral("2030-01-01"), QStringLiteral("none")}));
    EXPECT_FALSE(journalRow(journal).isEmpty());
}

// ---- picture for the documentation -------------------------------------------------------------

TEST_F(BatchWindowTest, WritesScreenshot)
{
    // Skipped unless a folder is named, so an ordinary test run writes no pictures.
    const QString dir = qEnvironmentVariable("QM_DOCS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QM_DOCS_DIR to write the pictures";
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    QDir().mkpath(dir);
    addVaccineType(kFree, QStringLiteral("脊灰疫苗"), 1);
    addVaccineType(kFree, QStringLiteral("百白破"), 2);
    BatchRow master;
    master.yibinho = QStringLiteral("20230815");
    master.ridanwei = QStringLiteral("华北生物");
    addBatchRow(master);
    master.yibinho = QStringLiteral("20231102");
    master.ridanwei = QStringLiteral("康泰生物");
    addBatchRow(master);
    // The variable still holds the number assigned last, 20231102, so a is the newer batch and b
    // the older one.
    const QString a = master.yibinho;
    const QString b = QStringLiteral("20230815");
    // The figures give a believable picture: the older batch shows 200 in, 100 out, 100 left, the
    // newer one 150 in, 55 out, 95 left. The scrap and the return change only the running balance.
    addJournalRow(JournalRow().batch(b).type(0).qty(200).date("2024-01-04").expiry("2025-08-31").unit("市疾控中心"));
    addJournalRow(JournalRow().batch(b).type(3).qty(-60).date("2024-01-10").expiry("2025-08-31").unit("城关镇"));
    addJournalRow(JournalRow().batch(a).type(0).qty(150).date("2024-01-18").expiry("2026-11-30").unit("市疾控中心"));
    addJournalRow(JournalRow().batch(b).type(3).qty(-40).date("2024-01-22").expiry("2025-08-31").unit("新华乡"));
    addJournalRow(JournalRow().batch(a).type(3).qty(-30).date("2024-02-02").expiry("2026-11-30").unit("城关镇"));
    addJournalRow(JournalRow().batch(b).type(5).qty(-2).date("2024-02-06").expiry("2025-08-31").remark("破损"));
    addJournalRow(JournalRow().batch(a).type(2).qty(5).date("2024-02-20").expiry("2026-11-30").unit("新华乡"));
    addJournalRow(JournalRow().batch(a).type(3).qty(-25).date("2024-03-01").expiry("2026-11-30").unit("红旗乡"));
    window().resize(1100, 620);
    clickVaccine();
    // Row 3 is the issue of -40 to the unit that the dialog picture below also shows, so the two
    // pictures belong together.
    lower()->setCurrentDataRow(3);
    // Lets pending paint events run before the window is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(window().grab().save(dir + QStringLiteral("/batchwin.png")));

    TbihaowuliForm2 d;
    d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kHepB);
    // Set before Edit1Exit, so that filling the list selects this batch and brings its expiry into
    // the picker.
    d.Fyibinho = b;
    d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(b);
    d.findChild<QComboBox*>(QStringLiteral("Edit13"))->setEditText(QStringLiteral("新华乡"));
    d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("李四"));
    d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setText(QStringLiteral("-40"));
    d.show();
    d.Edit1Exit();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/TbihaowuliForm2.png")));
}

// ---- the main window keeps the window --------------------------------------------------------

class BatchWindowMenuTest : public AppTest {};

TEST_F(BatchWindowMenuTest, MenuItemCreatesTheWindowOnceKeepsItAndShowsItWithoutBlocking)
{
    auto m = loggedIn();
    LoginRights = 0;  // the command needs no right
    auto* item = m->findChild<QAction*>(QStringLiteral("N52"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("疫苗各批号情况"));

    item->trigger();
    // Looked up among the main window's children, which shows that the main window owns it. The
    // list is kept to compare with the one after the second trigger.
    const auto kept = m->findChildren<TsanyuoutkauForm1*>();
    ASSERT_EQ(kept.size(), 1);
    TsanyuoutkauForm1* w = kept.first();
    // Reaching this line with the window visible already shows that the command did not wait for
    // it to close.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(sb.texts().isEmpty());
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    EXPECT_EQ(logRows(), 0);

    // Closing only hides it; its grids keep their rows; the next show rebuilds the tree.
    DataModule1->exec(QStringLiteral("update sanbintype_zi set clindex = clindex + 100"));
    addVaccineType(kFree, QStringLiteral("新加疫苗"), 0);
    // Plants a single row that no database query would give here. If showing the window again
    // reloaded the grid, this row would be gone.
    w->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->setRows({QStringLiteral("ID")}, {{QVariant(7)}});
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());

    item->trigger();
    // The same pointer, not just the same number of windows: a second trigger must reuse the
    // object, which also means that closing must not have deleted it.
    EXPECT_EQ(m->findChildren<TsanyuoutkauForm1*>(), kept);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->rowCount(), 1);
    QTreeWidgetItem* cat = child(w->findChild<QTreeWidget*>(QStringLiteral("meiTreeView1"))->topLevelItem(0), kFree);
    ASSERT_NE(cat, nullptr);
    ASSERT_GT(cat->childCount(), 0);
    EXPECT_EQ(cat->child(0)->text(0), QStringLiteral("新加疫苗"));
    // Opening the window is not an action that goes into the log, neither the first time nor on
    // reopening.
    EXPECT_EQ(logRows(), 0);
}

}  // namespace

// The stock-in workspace on a real encrypted database in a temporary program folder: trees,
// journal with its running balance and yearly figures, note numbers, staging, confirmation,
// corrections of journal rows and the rights that guard them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "app/appinit.h"
#include "app/inputricuUnit2.h"
#include "app/rejiankeUnit1.h"
#include "app/rihoUnit1.h"
#include "app/ztypeaddUnit1.h"
#include "app/ztypesUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "stocktest.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

using namespace stocktest;
using stockviews::stateIndex;

// The vaccine and category names serve twice: they are written to the database as cname values and
// later looked up as node texts in the tree, so both uses must share these constants.
const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kDtp = QStringLiteral("百白破");
const QString kFlu = QStringLiteral("流感疫苗");  // charged
const QString kFree = QStringLiteral("一类疫苗");
const QString kCharged = QStringLiteral("二类疫苗");
// The same question guards the deletion of a staged line and of a journal row; the tests compare
// the whole text, so a changed character in the window's message fails them.
const QString kDelete = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kConfirm = QStringLiteral("一旦确认入库，将不能更改，确定要入库吗？");
// The date the tests expect the window to take for today. Note numbers, posting dates and the
// split between this year and last year all depend on it.
const QString kToday = QStringLiteral("2024-03-15");
// Built from "RI", the day as 20240315 and a two-digit counter that starts at 00.
const QString kNumber = QStringLiteral("RI2024031500");  // the first number of the day with riDanHo empty

// Base fixture for the stock-in tests. It seeds two free vaccines and one charged one but opens no
// window, so that a test can add journal, batch and packing rows first and then call newWindow.
class RihoTest : public StockTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first because the inserts below already need its database.
        StockTest::SetUp();
        // HepB is inserted before DTP but with 1 against DTP's 0 in the third argument. The tree
        // test expects DTP first, so insertion order alone would not pass.
        hepbId = addVaccineType(kFree, kHepB, 1);
        dtpId = addVaccineType(kFree, kDtp, 0);
        fluId = addVaccineType(kCharged, kFlu, 0, 0, 1);
    }
    void TearDown() override
    {
        // Without this the window would live on until the fixture object is destroyed, which is
        // after the base TearDown. It has to go while the base fixture is still set up.
        w.reset();
        StockTest::TearDown();
    }

    // Adds one upper-level unit with its person; stype 2 is what makes the dialog offer them as
    // delivering unit and person. The parameters come unit first, while the columns are filled
    // person first.
    static void addUpperUnit(const QString& unit, const QString& person)
    {
        DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, stype) values (?, ?, 2)"),
                          {person, unit});
    }
    // Adds a packing row for a vaccine and batch. The batch "*" stands for the whole vaccine and
    // is used for batches that have no row of their own: with xiaohe 5 there, 20 of an unlisted
    // batch show as 4 boxes.
    static void addPacking(const QString& name, const QString& batch, int zi, int xiaohe, int dahe)
    {
        DataModule1->exec(QStringLiteral("insert into yimaoqaokau (cname, yibinho, zi, xiaohe, dahe) values (?,?,?,?,?)"),
                          {name, batch, zi, xiaohe, dahe});
    }

    // Replaces the window under test. The assertion inside ends only this helper, not the calling
    // test. The new window is built before the assignment destroys the old one, so a test that
    // wants the old one closed first must call w.reset() itself.
    void newWindow()
    {
        w = std::make_unique<TrihoForm1>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Chooses a vaccine as a user would, by a click on its tree node. This loads the journal and
    // enables the stock-in button, so most command tests start here.
    void clickVaccine(const QString& name)
    {
        clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
                  vaccineNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")), name));
    }
    // Text of a status bar panel, counted from 0. Panel 0 changes its meaning with the last click:
    // a node's state index, or the row ID and box count of a grid row.
    QString status(int i) const { return w->StatusPanels.at(i)->text(); }

    // Stages one line of a vaccine through "入库": the dialog's boxes as `edit` leaves them.
    void stage(const QString& name, std::function<void(TinputcicuForm2&)> edit, bool ok = true)
    {
        // The click must come first, because the stock-in button is disabled until a vaccine is
        // chosen and a click on a disabled button does nothing.
        clickVaccine(name);
        // The answer has to be registered before the button is clicked: the dialog opens and ends
        // inside click(), so there is no later moment to fill it in. With ok false the edits are
        // made and then the dialog is cancelled.
        answer<TinputcicuForm2>(sb, edit, ok);
        w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->click();
    }
    // Shortcut for tests that care only about batch and quantity; the other boxes keep whatever
    // the dialog was preset with.
    void stageQuantity(const QString& name, int q, const QString& batch = QStringLiteral("N001"))
    {
        // Batch and quantity are captured by value, so the callback does not depend on the
        // parameters of this function still being alive.
        stage(name, [q, batch](TinputcicuForm2& f) {
            const auto b = f.boxes();
            b.Edit6->setText(batch);
            b.Edit9->setText(QString::number(q));
        });
    }

    // Owned by the fixture and empty until newWindow runs; TearDown destroys it explicitly.
    std::unique_ptr<TrihoForm1> w;
    qint64 hepbId = 0, dtpId = 0, fluId = 0;
};

// ---- creation and the trees -----------------------------------------------------------------

TEST_F(RihoTest, OpensWithTheTreesTheStagedListAndTheButtonsAsAtStart)
{
    // No journal rows exist here, so both grids are expected empty and only the seeded vaccines
    // show in the tree.
    newWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("进出货流水账："));
    EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0);
    // Stops the test here on a missing root, since the following lines dereference it.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("进库疫苗"));
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->currentItem(), root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childTexts(root), (QStringList{kFree, kCharged}));
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_TRUE(root->child(1)->isExpanded());  // the last category
    EXPECT_EQ(childTexts(root->child(0)), (QStringList{kDtp, kHepB}));
    // The state index of a node carries its key: 1 for the charged category, and for a vaccine its
    // database ID, as the next check shows.
    EXPECT_EQ(stateIndex(root->child(1)), 1);
    EXPECT_EQ(stateIndex(root->child(0)->child(1)), hepbId);

    // The button names say nothing, so for orientation: 27 stages a line, 29 deletes a staged
    // line, 30 confirms the note, 5 edits a journal row, 6 deletes it, 1 changes its price and 31
    // opens the categories. At the start only those that need no selection may be enabled.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->isEnabled());
    EXPECT_FALSE(w->findChild<QTabWidget*>(QStringLiteral("PageControl3"))->tabBar()->isVisible());
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl3"))->currentIndex(), 0);
    // Label11 shows the pending note number. It stays empty on opening, because a number is made
    // only by the first stock-in click.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QString());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label9"))->text(), QStringLiteral("准备入库列表   "));
    // yiriGridEh1 is the journal of the chosen vaccine and rilistDBGridEh2 the list of staged
    // lines, which later tests read by column index. The column count of 21 below therefore
    // protects those indexes too, up to the ID in column 20.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 0);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 0);
    EXPECT_EQ(w->StatusPanels.size(), 5);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->gridColumns().size(), 21);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->gridColumns().size(), 21);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->footerText(0), QStringLiteral("小计"));
}

// The tree has three levels, year, month and note number, and takes its data from the journal, not
// from the table of confirmed numbers, which stays empty here.
TEST_F(RihoTest, NoteTreeGroupsStockInNotesByYearAndMonth)
{
    // Inserts a row whose quantity has the sign that fits its type: types from 3 up get -1, except
    // 7, a borrowing, which brings stock in and gets +1 like types 0 to 2.
    auto row = [](const char* date, int type, const char* note) {
        addJournalRow(JournalRow().date(QLatin1String(date)).type(type).qty(type >= 3 && type != 7 ? -1 : 1)
                          .note(QString::fromUtf8(note)));
    };
    row("2022-05-05", 0, "-");  // too short for a leaf; its year and month stay
    row("2023-06-01", 1, "RI2023060101");
    // Two rows share this number, as the lines of one note do, and must end up as a single leaf.
    row("2024-01-10", 0, "RI2024011001");
    row("2024-01-10", 0, "RI2024011001");
    row("2024-01-20", 7, "RI2024012001");
    row("2024-02-01", 3, "CU2024020100");  // out-bound: no node
    row("2024-03-02", 2, "DEI2024030201");
    newWindow();

    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("ridanTreeView1"))->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("入库单"));
    EXPECT_EQ(childTexts(root), (QStringList{"2022", "2023", "2024"}));
    EXPECT_EQ(childTexts(child(root, "2022")), QStringList{"5 月"});
    // The month node exists although the note "-" gave it no leaf.
    EXPECT_EQ(child(child(root, "2022"), "5 月")->childCount(), 0);
    QTreeWidgetItem* y24 = child(root, "2024");
    // February is absent, because its only row is an issue; an out-bound row adds neither a leaf
    // nor a month.
    EXPECT_EQ(childTexts(y24), (QStringList{"1 月", "3 月"}));
    EXPECT_EQ(childTexts(child(y24, "1 月")), (QStringList{"RI2024011001", "RI2024012001"}));
    EXPECT_EQ(childTexts(child(y24, "3 月")), QStringList{"DEI2024030201"});
    ASSERT_NE(w->findChild<QTreeWidget*>(QStringLiteral("ridanTreeView1"))->currentItem(), nullptr);
    // The last note of the last month is selected on opening, so the newest number is in view.
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ridanTreeView1"))->currentItem()->text(0),
              QStringLiteral("DEI2024030201"));
}

// ---- journal, running balance, yearly figures ------------------------------------------------

class RihoJournal : public RihoTest {
protected:
    // Builds one journal that every test of this fixture reads by fixed positions, then opens the
    // window. The listed rows are 0 to 3 for ids 0, 1, 2 and 6; a row added or moved here shifts
    // the numbers expected in all of them.
    void SetUp() override
    {
        RihoTest::SetUp();
        auto row = [](const char* date, int type, int su, const char* batch) {
            return JournalRow().date(QLatin1String(date)).type(type).qty(su).batch(QLatin1String(batch));
        };
        // Running balance of the free class by date: 20, then 120, 90, 98, 90 and 94. The two BX
        // rows move it by +8 and -8 without being listed, and the 50 of the charged class stay out
        // of it.
        ids << addJournalRow(row("2023-06-01", 1, 20, "B001"));
        ids << addJournalRow(row("2024-01-10", 0, 100, "B002").maker(QStringLiteral("南方生物")));
        ids << addJournalRow(row("2024-02-01", 3, -30, "B002").note(QStringLiteral("CU2024020100")));
        ids << addJournalRow(row("2024-02-05", 7, 8, "BX"));              // no batch row: not listed
        ids << addJournalRow(row("2024-02-06", 1, 50, "B002").kind(1));   // the charged class: not here
        ids << addJournalRow(row("2024-03-01", 8, -8, "BX"));
        ids << addJournalRow(row("2024-03-02", 2, 4, "B002"));
        // A row of another vaccine with a conspicuous quantity, so that a missing filter by name
        // would show at once in balances and yearly figures. Its ID is not kept, so ids holds HepB
        // rows only.
        addJournalRow(row("2024-01-20", 1, 999, "B002").name(kDtp));
        BatchRow b;
        b.yibinho = QStringLiteral("B001");
        addBatchRow(b);
        // The same struct is reused, so B002 takes over everything set for B001 unless it is
        // overwritten here.
        b.yibinho = QStringLiteral("B002");
        b.weigei = QStringLiteral("10μg");
        b.yiji = 1;
        addBatchRow(b);
        // B002 has its own packing of 10 to a box, B001 has none and falls back to the "*" row of
        // 5. Both are needed for the box counts in the row click test.
        addPacking(kHepB, QStringLiteral("B002"), 1, 10, 0);
        addPacking(kHepB, QStringLiteral("*"), 1, 5, 0);
        newWindow();
    }
    // IDs of the seven HepB rows in order of insertion, including the three that the grid does not
    // list.
    QVector<qint64> ids;
};

// Covers the main path of the window: a click on a vaccine loads the grid, its balance, the
// caption and the yearly figures together.
TEST_F(RihoJournal, VaccineClickListsTheClassRowsWithBatchesAndTheirRunningBalance)
{
    clickVaccine(kHepB);
    DbGrid* g = w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"));
    // Of the seven HepB rows three are left out: ids 3 and 5 because batch BX has no batch row,
    // and id 4 because it belongs to the charged class.
    ASSERT_EQ(g->rowCount(), 4);
    // Column 20 holds the row ID, the only sure way to tell which rows were listed and in which
    // order.
    EXPECT_EQ(columnTexts(g, 20), (QStringList{QString::number(ids[0]), QString::number(ids[1]),
                                               QString::number(ids[2]), QString::number(ids[6])}));
    // Rows without a batch row still count in the balance of later rows; the other class does not.
    EXPECT_EQ(columnTexts(g, 9), (QStringList{"20", "120", "90", "94"}));
    EXPECT_EQ(columnTexts(g, 7), (QStringList{"购进", "领取", "下发", "下级退回"}));
    EXPECT_EQ(g->cellText(1, 2), QStringLiteral("冻干"));     // dose form of the batch row
    EXPECT_EQ(g->cellText(1, 3), QStringLiteral("10μg"));
    EXPECT_EQ(g->cellText(1, 1), QStringLiteral("南方生物"));  // the journal row's maker
    EXPECT_EQ(g->cellText(0, 16), QStringLiteral("免费"));
    // The footer sums the listed quantities, 20 + 100 - 30 + 4 = 94. It agrees with the last
    // balance only because the two unlisted BX rows cancel each other out.
    EXPECT_EQ(g->footerValue(8).toInt(), 94);

    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Panel6Caption"))->text(), kHepB + QStringLiteral(" 进货情况列表"));
    EXPECT_EQ(status(0), QString::number(hepbId));
    // Last year's rest is the single 2023 row of 20. For the summary below, receipts are 100 + 8 +
    // 50 + 4 = 162, issues 30 + 8 = 38, and the rest is 20 + 162 - 38 = 144; the 4 returned is the
    // type 2 row.
    EXPECT_EQ(status(1), QStringLiteral("去年剩余：20"));
    // Every movement type and both classes count in the year's in and out.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：20 今年剩余：144  今年入库：162  今年出库：38 今天年总退苗：4 "
                                        "今年退苗剩余：0"));
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->isEnabled());
}

// A click on a category changes the caption and the status panel but leaves the loaded rows in the
// grid, so the row commands must be switched off by that click; only the root empties the grid.
TEST_F(RihoJournal, CategoryClickKeepsTheJournalAndRootClickClosesIt)
{
    clickVaccine(kHepB);
    // A row has to be selected first, otherwise the check that the category click disables the
    // edit button would prove nothing.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    ASSERT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());

    clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
              w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0)->child(1));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 4);
    // Panel 0 now shows the state index of the category, 1 for the charged one, in place of the
    // vaccine's ID.
    EXPECT_EQ(status(0), QStringLiteral("1"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Panel6Caption"))->text(),
              kCharged + QStringLiteral(" 进货情况列表"));
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());

    clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
              w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 0);
}

TEST_F(RihoJournal, RowClicksShowPackingTextsAndEnableTheirCommands)
{
    clickVaccine(kHepB);
    // 100 at 10 to a box gives exactly 10 boxes, and no single doses are shown when nothing is
    // left over.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);  // 100 of B002: its own packing row
    EXPECT_EQ(status(0), QStringLiteral("ID:%1   共盒数：10盒").arg(ids[1]));
    for (QAbstractButton* b : {w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))})
        EXPECT_TRUE(b->isEnabled());
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 0);  // 20 of B001: the vaccine's "*" row
    EXPECT_EQ(status(0), QStringLiteral("ID:%1   共盒数：4盒").arg(ids[0]));
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 2);  // an issue leaves the panel as it was
    EXPECT_EQ(status(0), QStringLiteral("ID:%1   共盒数：4盒").arg(ids[0]));

    // Staging clicks the vaccine again. 25 at 10 to a box gives 2 boxes and 5 single doses; a
    // staged row shows no ID in the panel.
    stageQuantity(kHepB, 25, QStringLiteral("B002"));
    clickRow(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2")), 0);
    EXPECT_EQ(status(0), QStringLiteral("共盒数：2盒 5支"));
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->isEnabled());
    // No packing row exists for the flu vaccine, neither for batch F1 nor under "*", so the panel
    // falls back to "-".
    stageQuantity(kFlu, 3, QStringLiteral("F1"));
    clickRow(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2")), 1);
    EXPECT_EQ(status(0), QStringLiteral("-"));
}

TEST_F(RihoTest, YearlyFiguresOfReceiptsIssuesAndLastYearsRest)
{
    // One row before the year's start and two inside it: the rest is 20 + 100 - 30 = 90. The row
    // of 2023 enters only as last year's rest and not as a receipt of this year.
    addJournalRow(JournalRow().date(QStringLiteral("2023-12-01")).qty(20));
    addJournalRow(JournalRow().date(QStringLiteral("2024-02-01")).type(0).qty(100));
    addJournalRow(JournalRow().date(QStringLiteral("2024-02-02")).type(3).qty(-30));
    // The journal lists only rows that have a batch row, so the default batch gets one here.
    addBatchRow(BatchRow());
    newWindow();
    clickVaccine(kHepB);
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：20 今年剩余：90  今年入库：100  今年出库：30 今天年总退苗：0 "
                                        "今年退苗剩余：0"));
}

// ---- note numbers -----------------------------------------------------------------------------

struct NumberCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores only and
    // must be unique within the suite.
    const char* name;
    // The order matters: the row inserted last gets the highest ID, and the next counter is taken
    // from that row, not from the greatest number.
    QStringList confirmed;  // riDanHo in ID order
    QStringList used;       // note numbers already in the journal
    QString expected;       // empty: the base number with a suffix of random digits
    // Used only when expected is empty; the made number must then begin with this and be longer.
    QString base;
    // Shows whether making a number removed the confirmed numbers of earlier years. Making one
    // never adds a row; that happens on confirmation.
    int confirmedAfter;     // rows left in riDanHo
};

// Each case runs with its own SetUp and therefore starts without confirmed or pending numbers.
class RihoNumbers : public RihoTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(RihoNumbers, FirstStockInMakesThePendingNumber)
{
    // The order below is essential: confirmed and used numbers must be in the tables before the
    // click on stock-in makes the new number.
    const NumberCase& c = GetParam();
    for (const QString& n : c.confirmed)
        DataModule1->exec(QStringLiteral("insert into riDanHo (DanHo) values (?)"), {n});
    for (const QString& n : c.used)
        addJournalRow(JournalRow().note(n));
    newWindow();
    clickVaccine(kHepB);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->click();  // the dialog is cancelled by the double
    const QString number = w->findChild<QLabel*>(QStringLiteral("Label11"))->text();
    // A random suffix cannot be predicted, so those cases are checked by prefix, by length and by
    // the number not being one already used.
    if (!c.expected.isEmpty()) {
        EXPECT_EQ(number, c.expected);
    } else {
        EXPECT_TRUE(number.startsWith(c.base)) << number.toStdString();
        EXPECT_GT(number.size(), c.base.size());
        EXPECT_FALSE(c.used.contains(number));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from riDanHo")), c.confirmedAfter);
    // The number is made before the dialog is answered. A cancelled dialog therefore leaves a
    // pending number but no staged line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);

    // A pending number is kept.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->click();
    // A second click must not draw again. This matters most in the cases with a random suffix,
    // where a new draw would most likely give a different number.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), number);
}

// The new number joins today's date to the counter of the newest confirmed row plus one: after
// RI2024030102 comes RI2024031503. Rows of an earlier year are deleted and counting restarts at
// 00. A result already found in the journal or among the confirmed numbers gets random digits
// appended.
INSTANTIATE_TEST_SUITE_P(
    Riho, RihoNumbers,
    ::testing::Values(
        NumberCase{"EmptyTable", {}, {}, kNumber, {}, 0},
        NumberCase{"NewestIdOfThisYear", {"RI2024010100", "RI2024020101", "RI2024030102"}, {},
                   QStringLiteral("RI2024031503"), {}, 3},
        NumberCase{"LastYearsNumbersAreDropped", {"RI2023120100", "RI2023120201"}, {}, kNumber, {}, 0},
        NumberCase{"TakenInTheJournal", {}, {kNumber}, {}, kNumber, 0},
        // The newest ID is 2, and "...02" was confirmed under ID 1.
        NumberCase{"TakenAmongConfirmed", {"RI2024031502", "RI2024031401"}, {}, {}, QStringLiteral("RI2024031502"),
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RihoTest, AFailedQueryShowsTheEnginesMessageInTheErrorBox)
{
    newWindow();
    // The table is dropped only after the window has opened, so that the failure falls into the
    // click and not into the constructor.
    DataModule1->exec(QStringLiteral("drop table rikau_n"));
    sb.messages.clear();
    clickVaccine(kHepB);
    // One failed click must give exactly one message box, even though a vaccine click refreshes
    // several parts of the window.
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    EXPECT_TRUE(sb.messages[0].text.contains(QStringLiteral("rikau_n"))) << sb.messages[0].text.toStdString();
    // The error is caught within the window's handling; the window stays open and usable.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RihoTest, FirstNoteOfTheYearEndsInZeroAndTheNextOfTheDayInOne)
{
    // A number of the previous year. It must neither pass on its counter nor survive, so after the
    // confirmation the table holds one row, the new number.
    DataModule1->exec(QStringLiteral("insert into riDanHo (DanHo) values ('RI2023123100')"));
    newWindow();
    stageQuantity(kHepB, 5);
    ASSERT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), kNumber);
    // Answers the question whether the note should really be confirmed; like a dialog's answer it
    // is queued before the click.
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    ASSERT_EQ(count(QStringLiteral("select count(*) from riDanHo")), 1);
    // Confirmation ends the note, so the label is emptied and the next stock-in makes a new
    // number, with counter 01 after the confirmed 00.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QString());
    stageQuantity(kHepB, 6);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QStringLiteral("RI2024031501"));
}

// ---- staging -------------------------------------------------------------------------------

TEST_F(RihoTest, DialogIsPresetFromTheNewestReceiptOrPurchase)
{
    // The insertion order decides the order in the boxes: the unit added second is expected at
    // index 0 and the person added first at index 1.
    addUpperUnit(QStringLiteral("市疾控"), QStringLiteral("王五"));
    addUpperUnit(QStringLiteral("省疾控"), QStringLiteral("赵六"));
    // A unit with stype 0 must not be offered, which is why both boxes are expected to hold two
    // entries and not three.
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, stype) values ('李四', '城关镇', 0)"));
    // An older receipt that would qualify too, since its batch row is added below. Only its lower
    // ID makes it lose against B7.
    addJournalRow(JournalRow().batch(QStringLiteral("OLD")).type(0));
    const qint64 newest = addJournalRow(JournalRow()
                                            .batch(QStringLiteral("B7"))
                                            .expiry(QStringLiteral("2026-08-31"))
                                            .type(1)
                                            .maker(QStringLiteral("北方生物"))
                                            .price(12.5)
                                            .cost(9.25)
                                            .remark(QStringLiteral("冷链")));
    // Three kinds of stored value are normalized on the way into the boxes: the barcode is trimmed
    // to 690, the null temperature comes up as 5℃, and the blank bijianfa set further down becomes
    // "-".
    DataModule1->exec(QStringLiteral("update rikau_n set barcode = ' 690 ', wendu = null where ID = ?"), {newest});
    // This row and the next are newer than the wanted one, so simply taking the highest ID would
    // preset from the wrong row.
    addJournalRow(JournalRow().batch(QStringLiteral("B7")).type(3).qty(-2));  // an issue: not a preset
    addJournalRow(JournalRow().batch(QStringLiteral("NOBATCH")).type(1));     // no batch row: not a preset
    BatchRow b;
    b.yibinho = QStringLiteral("B7");
    b.weigei = QStringLiteral("0.5ml");
    b.yiji = 1;
    b.danwei = QStringLiteral("支");
    addBatchRow(b);
    b.yibinho = QStringLiteral("OLD");
    addBatchRow(b);
    DataModule1->exec(QStringLiteral("update rikau_ci set dates = '2024-01-02', biweiho = 'S100', bijianfa = ' ' "
                                     "where yibinho = 'B7'"));
    addPacking(kHepB, QStringLiteral("B7"), 2, 10, 4);
    newWindow();

    // The checks stand inside the callback and would be skipped silently if the dialog never
    // opened; this flag makes that a failure.
    bool seen = false;
    stage(
        kHepB,
        [&](TinputcicuForm2& f) {
            const auto b = f.boxes();
            seen = true;
            EXPECT_EQ(f.windowTitle(), QStringLiteral("入库："));
            EXPECT_FALSE(b.Edit1->isEnabled());
            // The box lists the vaccines of the chosen one's category only, here the two free ones
            // and not the flu vaccine.
            EXPECT_EQ(b.Edit1->count(), 2);
            EXPECT_EQ(b.Edit1->itemText(0), kDtp);
            EXPECT_EQ(b.Edit1->currentText(), kHepB);
            EXPECT_FALSE(b.CheckBox1->isVisible());
            EXPECT_EQ(b.ComboBox4->currentIndex(), 0);
            EXPECT_EQ(b.Edit2->text(), QStringLiteral("690"));
            EXPECT_EQ(b.Edit3->text(), QStringLiteral("北方生物"));
            EXPECT_EQ(b.Edit5->text(), QStringLiteral("0.5ml"));
            EXPECT_EQ(b.Edit6->text(), QStringLiteral("B7"));
            EXPECT_EQ(b.Edit7->text(), QStringLiteral("S100"));
            EXPECT_EQ(b.Edit8->text(), QStringLiteral("-"));
            EXPECT_EQ(b.ComboBox3->currentText(), QStringLiteral("支"));
            EXPECT_EQ(b.ComboBox2->currentIndex(), 1);
            EXPECT_EQ(b.DateTimePicker1->date(), QDate(2026, 8, 31));
            EXPECT_EQ(b.DateTimePicker2->date(), QDate(2024, 1, 2));
            EXPECT_EQ(b.ComboBox1->currentIndex(), 1);
            // The quantity is not taken over from the earlier receipt but starts at 0, which the
            // dialog refuses, so it has to be typed each time.
            EXPECT_EQ(b.Edit9->text(), QStringLiteral("0"));
            EXPECT_EQ(b.Edit13->text(), QStringLiteral("5℃"));
            EXPECT_EQ(b.Edit4->text(), QStringLiteral("12.5"));
            EXPECT_EQ(b.Edit17->text(), QStringLiteral("9.25"));
            EXPECT_EQ(b.Edit10->text(), QStringLiteral("冷链"));
            EXPECT_EQ(b.Edit16->text(), QStringLiteral("1"));
            // The packing values of the B7 row, 2, 10 and 4, in its order zi, xiaohe and dahe.
            EXPECT_EQ((QStringList{b.Edit11->text(), b.Edit18->text(), b.Edit19->text(), b.Edit20->text()}),
                      (QStringList{"2", "10", "4", "0"}));
            // Upper-level units and persons, newest first; both boxes show "-".
            EXPECT_EQ(b.Edit15->count(), 2);
            EXPECT_EQ(b.Edit15->itemText(0), QStringLiteral("省疾控"));
            EXPECT_EQ(b.Edit14->itemText(1), QStringLiteral("王五"));
            EXPECT_EQ(b.Edit15->currentText(), QStringLiteral("-"));
            EXPECT_EQ(b.Edit14->currentText(), QStringLiteral("-"));
        },
        false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);
    // The number exists although the dialog was cancelled, because it is made before the dialog
    // opens.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), kNumber);
}

TEST_F(RihoTest, VaccineWithoutEarlierReceiptGetsOnlyItsName)
{
    // An issue does not count as an earlier receipt and may not supply presets.
    addJournalRow(JournalRow().type(3).qty(-1));  // an issue only
    addBatchRow(BatchRow());
    newWindow();
    stage(
        kFlu,
        [](TinputcicuForm2& f) {
            const auto b = f.boxes();
            EXPECT_EQ(b.Edit1->currentText(), kFlu);
            EXPECT_EQ(b.Edit1->count(), 1);
            EXPECT_EQ(b.ComboBox4->currentIndex(), 1);  // a charged category
            // Text boxes without a preset show "-" and number boxes "0"; the temperature box
            // belongs to the second group here, unlike the 5℃ shown when an earlier receipt has
            // none stored.
            for (QLineEdit* e : {b.Edit2, b.Edit3, b.Edit5, b.Edit6, b.Edit7, b.Edit8, b.Edit10})
                EXPECT_EQ(e->text(), QStringLiteral("-")) << e->objectName().toStdString();
            for (QLineEdit* e : {b.Edit9, b.Edit4, b.Edit17, b.Edit16, b.Edit13, b.Edit11})
                EXPECT_EQ(e->text(), QStringLiteral("0")) << e->objectName().toStdString();
            EXPECT_EQ(b.ComboBox3->currentText(), QStringLiteral("人份"));
        },
        false);
}

TEST_F(RihoTest, AcceptedLineIsStagedWithTheColumnsOfTheNote)
{
    newWindow();
    // Each box gets a distinct value, so that two columns mixed up on storing are noticed.
    stage(kHepB, [](TinputcicuForm2& f) {
        const auto b = f.boxes();
        // The blanks around the maker are trimmed on storing, and the emptied box after it is
        // stored as "-", not as an empty string.
        b.Edit3->setText(QStringLiteral(" 北方生物 "));
        b.Edit5->setText(QString());
        b.Edit6->setText(QStringLiteral("B9"));
        b.Edit7->setText(QStringLiteral("S1"));
        b.Edit8->setText(QStringLiteral("L1"));
        b.ComboBox2->setCurrentIndex(2);
        b.ComboBox1->setCurrentIndex(2);  // "借苗"
        b.ComboBox3->setEditText(QStringLiteral("ml"));
        b.DateTimePicker1->setDate(QDate(2025, 6, 30));
        b.DateTimePicker2->setDate(QDate(2024, 2, 1));
        b.DateTimePicker3->setDate(QDate(2024, 1, 1));  // not stored
        b.Edit9->setText(QStringLiteral("3"));
        b.Edit17->setText(QStringLiteral("1.1"));
        b.Edit4->setText(QStringLiteral("2.5"));
        b.Edit13->setText(QStringLiteral("4"));
        b.Edit16->setText(QStringLiteral("7"));
        b.Edit15->setEditText(QStringLiteral("市疾控"));
        b.Edit14->setEditText(QStringLiteral("王五"));
        b.Edit10->setText(QStringLiteral("借自邻县"));
        b.Edit11->setText(QStringLiteral("9"));  // packing boxes are not stored
    });
    ASSERT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 1);
    const ResultSet r = rows(QStringLiteral("select * from riLisikau"));
    // Worth knowing among the expected values: index 2 of the type box is stored as type 7, and
    // the amount is quantity times purchase price, 3 × 1.1 = 3.3, not times the other price of
    // 2.5. Only the date from DateTimePicker2 reaches the dates column.
    const std::pair<const char*, QVariant> expected[] = {
        {"rikaudate", kToday}, {"cname", kHepB}, {"barcode", "-"}, {"ridanwei", QStringLiteral("北方生物")},
        {"yiji", 2}, {"weigei", "-"}, {"yibinho", "B9"}, {"jisixio", "2025-06-30"}, {"biweiho", "S1"},
        {"bijianfa", "L1"}, {"ricutype", 7}, {"su", 3}, {"weifan", 0}, {"danwei", "ml"}, {"jihofei", 1.1},
        {"sofei", 2.5}, {"yesfei", 3.3}, {"yesnomain", 0}, {"dates", "2024-02-01"}, {"ricuyes", 0},
        {"lanrisu", 0}, {"lancusu", 0}, {"cusu", 0}, {"rucudawei", QStringLiteral("市疾控")}, {"wendu", "4"},
        {"ridanho", kNumber}, {"cuwanli", QStringLiteral("王五")}, {"wanli", QStringLiteral("张三")},
        {"bazu", QStringLiteral("借自邻县")}, {"yindex", 7}, {"Postdate", kToday}, {"cuyaoji", 0}, {"zi", 0},
        {"xiaohe", 0}, {"dahe", 0}, {"daxian", 0}, {"xiji", 0}};
    // Values are compared as text, so it does not matter whether the database returns a number or
    // a string for a column.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(r.field(QLatin1String(field)).toString(), value.toString()) << field;
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 1);
    // The new line becomes the current row of the staged list.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->currentDataRow(), 0);

    // The next line starts with the first line's delivering unit and person.
    stage(
        kHepB,
        [](TinputcicuForm2& f) {
            const auto b = f.boxes();
            EXPECT_EQ(b.Edit15->currentText(), QStringLiteral("市疾控"));
            EXPECT_EQ(b.Edit14->currentText(), QStringLiteral("王五"));
        },
        false);
}

TEST_F(RihoTest, TypeBoxGivesReceiptPurchaseOrBorrowing)
{
    newWindow();
    // Index -1, an empty box, and index 0 both give type 0; 1 gives 1, and 2 gives 7. The stored
    // type is thus not simply the index.
    for (int index : {-1, 0, 1, 2})
        stage(kHepB, [index](TinputcicuForm2& f) {
            const auto b = f.boxes();
            b.ComboBox1->setCurrentIndex(index);
            b.Edit6->setText(QStringLiteral("B1"));
            b.Edit9->setText(QStringLiteral("1"));
        });
    const ResultSet r = rows(QStringLiteral("select ricutype from riLisikau order by ID"));
    ASSERT_EQ(r.rowCount(), 4);
    EXPECT_EQ((QStringList{r.value(0, 0).toString(), r.value(1, 0).toString(), r.value(2, 0).toString(),
                           r.value(3, 0).toString()}),
              (QStringList{"0", "0", "1", "7"}));
}

// The quantity must be a whole number above 0. The check sits in the dialog's own button, which
// keeps the dialog open on a refusal instead of staging nothing silently.
TEST_F(RihoTest, QuantityOfZeroOrNoNumberIsNeverStaged)
{
    newWindow();
    stage(
        kHepB,
        [this](TinputcicuForm2& f) {
            const auto b = f.boxes();
            b.Edit6->setText(QStringLiteral("B1"));
            // Zero, an empty box and a fraction stand for the three ways to fail. The callback
            // presses the button itself each time, so one dialog can be tried three times.
            for (const char* q : {"0", "", "1.5"}) {
                b.Edit9->setText(QLatin1String(q));
                f.findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
                EXPECT_TRUE(f.isVisible()) << q;
                EXPECT_FALSE(f.yesOK) << q;
            }
            // One message for each refused try; the dialog is then left by cancelling.
            EXPECT_EQ(sb.messages.size(), 3u);
        },
        false);
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);
    // Nothing is staged without a chosen vaccine either, though the number is made.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->setEnabled(true);
    clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
              w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0));
    // The click on the root disabled the button again, and click() on a disabled button does
    // nothing, so it is enabled by force to reach the check behind it.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->setEnabled(true);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton27"))->click();
    // Still only the dialog from the first half of the test: without a vaccine none is opened.
    EXPECT_EQ(sb.dialogTitles.size(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);
}

// Staged lines live in riLisikau and carry their note number with them, so an unfinished note can
// be continued after the window is reopened.
TEST_F(RihoTest, StagedLinesAndThePendingNumberSurviveClosingTheWindow)
{
    newWindow();
    stageQuantity(kHepB, 5);
    stageQuantity(kDtp, 7);
    const QString number = w->findChild<QLabel*>(QStringLiteral("Label11"))->text();
    ASSERT_EQ(number, kNumber);
    // The old window must be gone before the new one is built; newWindow alone would create the
    // new one first.
    w.reset();
    newWindow();
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 2);
    EXPECT_EQ(columnTexts(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2")), 9), (QStringList{"5", "7"}));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), number);
    stageQuantity(kHepB, 1);
    // The rows come newest first, so the field is read from the line just staged. It must carry on
    // the old number, or one note would be split over two.
    EXPECT_EQ(rows(QStringLiteral("select ridanho from riLisikau order by ID desc")).field("ridanho").toString(), number);
}

TEST_F(RihoTest, DeletingAStagedLineAsksFirst)
{
    newWindow();
    stageQuantity(kHepB, 5);
    stageQuantity(kDtp, 7);
    // The button is enabled by hand as well; the row click after it sets the current row that the
    // deletion works on.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->setEnabled(true);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2")), 0);
    sb.answer(QMessageBox::No);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->click();
    EXPECT_EQ(sb.messages.back().text, kDelete);
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("警告："));
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 2);
    // After a "No" the row is still selected and the button stays enabled, so the deletion can be
    // tried again without another click on the row.
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->isEnabled());

    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->click();
    // After a deletion the button is off until a row is clicked, so a second press cannot remove
    // the line that moved up.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton29"))->isEnabled());
    const ResultSet left = rows(QStringLiteral("select cname from riLisikau"));
    ASSERT_EQ(left.rowCount(), 1);
    EXPECT_EQ(left.field("cname").toString(), kDtp);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 1);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(),
              kNumber);  // kept while lines are staged or deleted
}

// ---- confirmation ---------------------------------------------------------------------------

class RihoConfirm : public RihoTest {
protected:
    // Leaves a window with a pending note of two lines: HepB in batch B1, which already has a
    // batch row, and flu in batch F1, which has none. A different user is logged in at the end.
    // Confirmation tests start from this state.
    void SetUp() override
    {
        RihoTest::SetUp();
        // An existing batch row of B1 that the confirmation must not change.
        BatchRow b;
        b.yibinho = QStringLiteral("B1");
        b.ridanwei = QStringLiteral("老厂家");
        b.weigei = QStringLiteral("旧规格");
        addBatchRow(b);
        newWindow();
        stage(kHepB, [](TinputcicuForm2& f) {
            const auto b = f.boxes();
            b.Edit6->setText(QStringLiteral("B1"));
            // Index 1 is a purchase. With quantity 10 and purchase price 2 the journal amount is
            // expected as 20, while the 3 in Edit4 must not enter it.
            b.ComboBox1->setCurrentIndex(1);
            b.Edit3->setText(QStringLiteral("新厂家"));
            b.Edit9->setText(QStringLiteral("10"));
            b.Edit17->setText(QStringLiteral("2"));
            b.Edit4->setText(QStringLiteral("3"));
            b.Edit13->setText(QStringLiteral("8"));
            b.Edit15->setEditText(QStringLiteral("市疾控"));
            b.Edit14->setEditText(QStringLiteral("王五"));
        });
        // No delivering unit or person is typed here: the dialog presets both from the first line
        // of the note, which is why the journal shows them for both rows.
        stage(kFlu, [](TinputcicuForm2& f) {
            const auto b = f.boxes();
            b.Edit6->setText(QStringLiteral("F1"));
            b.Edit3->setText(QStringLiteral("流感厂"));
            b.Edit5->setText(QStringLiteral("0.5ml"));
            b.ComboBox2->setCurrentIndex(1);
            b.ComboBox1->setCurrentIndex(2);
            b.Edit7->setText(QStringLiteral("S9"));
            b.Edit8->setText(QStringLiteral("L9"));
            b.DateTimePicker1->setDate(QDate(2025, 1, 31));
            b.DateTimePicker2->setDate(QDate(2023, 12, 1));
            b.Edit9->setText(QStringLiteral("4"));
        });
        // A failed assertion in SetUp keeps the test body from running, so no test works on a half
        // staged note.
        ASSERT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 2);
        // Someone else confirms.
        LoginDisplayName = QStringLiteral("李会计");
    }
    // Puts every row of the four tables a confirmation writes to into one text. Equal texts before
    // and after prove that nothing changed, including row IDs; a null and an empty string look the
    // same in it.
    static QString snapshot()
    {
        QStringList out;
        for (const char* t : {"rikau_n", "rikau_ci", "riLisikau", "riDanHo"}) {
            // A table name cannot be bound as a parameter, so it is put into the SQL text; the
            // names come from the fixed list above.
            const ResultSet r = rows(QStringLiteral("select * from %1 order by ID").arg(QLatin1String(t)));
            for (const QVariantList& row : r.rows()) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << v.toString();
                out << QLatin1String(t) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }
};

TEST_F(RihoConfirm, EmptyListOrNoChangesNothing)
{
    const QString before = snapshot();
    // The snapshot is taken before this, so a "No" must leave journal, batches, staged lines and
    // numbers exactly as they were.
    sb.answer(QMessageBox::No);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    EXPECT_EQ(sb.messages.back().text, kConfirm);
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("警告："));
    EXPECT_EQ(snapshot(), before);

    DataModule1->exec(QStringLiteral("delete from riLisikau"));
    // The lines were deleted behind the window's back, so it is reopened to start from an empty
    // list.
    w.reset();
    newWindow();
    // Drops the question recorded earlier; the next check demands that the hint is the only
    // message, so an empty list is refused before anything is asked.
    sb.messages.clear();
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("出库表中没有数据，如何入库？")});
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("提示："));
}

TEST_F(RihoConfirm, WritesTheJournalTheNewBatchesAndTheNumberInOneGo)
{
    // Chooses a vaccine before confirming, so that the end of the test can see the journal of that
    // vaccine being loaded again.
    clickVaccine(kHepB);
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();

    const ResultSet j = rows(QStringLiteral("select * from rikau_n order by ID"));
    ASSERT_EQ(j.rowCount(), 2);
    // The name of the user comes from the login at confirmation, not from the one who staged the
    // lines. The amount of 20 is 10 × 2, and yesnomain separates the free line, 0, from the
    // charged one, 1.
    const std::pair<const char*, QStringList> journal[] = {
        {"cname", {kHepB, kFlu}},
        {"ricutype", {"1", "7"}},
        {"su", {"10", "4"}},
        {"yibinho", {"B1", "F1"}},
        {"ridanwei", {QStringLiteral("新厂家"), QStringLiteral("流感厂")}},
        {"rikaudate", {kToday, kToday}},
        {"jisixio", {kToday, "2025-01-31"}},
        {"jihofei", {"2", "0"}},
        {"sofei", {"3", "0"}},
        {"yesfei", {"20", "0"}},
        {"yesnomain", {"0", "1"}},
        {"rucudawei", {QStringLiteral("市疾控"), QStringLiteral("市疾控")}},
        {"cuwanli", {QStringLiteral("王五"), QStringLiteral("王五")}},
        {"wanli", {QStringLiteral("李会计"), QStringLiteral("李会计")}},
        {"ricudanho", {kNumber, kNumber}},
        {"Postdate", {kToday, kToday}},
        {"barcode", {"-", "-"}},
        {"wendu", {"-", "-"}},  // not carried over: the column's default
        {"yesshaoed", {"0", "0"}},
    };
    for (const auto& [field, values] : journal)
        EXPECT_EQ((QStringList{j.value(0, QLatin1String(field)).toString(), j.value(1, QLatin1String(field)).toString()}),
                  values)
            << field;

    // B1 existed and keeps its data; F1 is new, with the staged batch data.
    const ResultSet ci = rows(QStringLiteral("select * from rikau_ci order by ID"));
    // Two rows, not three: a batch row is added only for a vaccine and batch that has none, and
    // the existing B1 keeps its old maker although the line named a new one.
    ASSERT_EQ(ci.rowCount(), 2);
    EXPECT_EQ(ci.value(0, "ridanwei").toString(), QStringLiteral("老厂家"));
    EXPECT_EQ(ci.value(0, "weigei").toString(), QStringLiteral("旧规格"));
    const std::pair<const char*, QString> batch[] = {
        {"cname", kFlu}, {"yibinho", "F1"}, {"ridanwei", QStringLiteral("流感厂")}, {"weigei", "0.5ml"},
        {"yiji", "1"}, {"biweiho", "S9"}, {"bijianfa", "L9"}, {"danwei", QStringLiteral("人份")},
        {"dates", "2023-12-01"}, {"barcode", "-"}, {"bazu", "-"}, {"zi", "0"}};
    for (const auto& [field, value] : batch)
        EXPECT_EQ(ci.value(1, QLatin1String(field)).toString(), value) << field;

    // Staged lines are removed and the number is recorded by the same confirmation; afterwards the
    // window is ready for a new note.
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);
    EXPECT_EQ(rows(QStringLiteral("select DanHo from riDanHo")).field("DanHo").toString(), kNumber);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QString());
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 0);
    ASSERT_NE(w->findChild<QTreeWidget*>(QStringLiteral("ridanTreeView1"))->currentItem(), nullptr);
    // The note tree is rebuilt and shows the new note as its current item.
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ridanTreeView1"))->currentItem()->text(0), kNumber);
    // The vaccine click ran again.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 1);
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：0 今年剩余：10  今年入库：10  今年出库：0 今天年总退苗：0 今年退苗剩余：0"));
}

TEST_F(RihoConfirm, ConfirmationNeedsNoRight)
{
    // Rights are withdrawn only after SetUp, because staging a line does need one.
    LoginRights = 0;
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 2);
}

// Another note recorded the pending number meanwhile: the note takes a fresh one and confirms then.
TEST_F(RihoConfirm, TakenNumberIsReplacedAndTheNoteConfirmsAgain)
{
    // Puts the pending number into the table as another note would. The window still shows it as
    // its own and finds out only on confirming.
    DataModule1->exec(QStringLiteral("insert into riDanHo (DanHo) values (?)"), {kNumber});
    const QString fresh = QStringLiteral("RI2024031501");
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    // The replacement follows the usual rule, counter 00 of the newest confirmed row plus one, and
    // the message names both numbers.
    EXPECT_EQ(sb.texts().last(), QStringLiteral("单号%1已被使用，已换成新单号%2，请再确认一次。").arg(kNumber, fresh));
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 0);
    // Only the row inserted by this test; neither the old number nor the fresh one was recorded by
    // the refused confirmation.
    EXPECT_EQ(count(QStringLiteral("select count(*) from riDanHo")), 1);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), fresh);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 2);
    // The staged lines are renumbered in the table as well as in the label, otherwise the second
    // confirmation would write them under the old number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau where ridanho = 'RI2024031501'")), 2);

    // The user has to confirm again after the change of number; the retry does not happen by
    // itself.
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ricudanho = 'RI2024031501'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from riDanHo where DanHo = 'RI2024031501'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from riLisikau")), 0);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QString());
}

// One way to make a confirmation fail, with the text that must appear in the message.
struct FailureCase {
    const char* name;
    const char* setup;  // SQL that makes a statement in the middle fail
    const char* message;
};

// Runs the same check for each failure on the two-line note from RihoConfirm.
class RihoConfirmFailure : public RihoConfirm, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RihoConfirmFailure, LeavesEverythingAsItWas)
{
    DataModule1->exec(QString::fromUtf8(GetParam().setup));
    // Taken after the setup SQL, because that SQL may change a staged line itself and this change
    // must not count as a difference.
    const QString before = snapshot();
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    // All writes of a confirmation stand or fall together. If the journal row of the first line
    // survived a failure at the second, confirming again would book it twice.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), kNumber);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("rilistDBGridEh2"))->rowCount(), 2);
    ASSERT_FALSE(sb.messages.empty());
    EXPECT_TRUE(sb.messages.back().text.contains(QString::fromUtf8(GetParam().message)))
        << sb.messages.back().text.toStdString();
}

// The trigger fires only for flu, since B1 needs no new batch row. The zero quantity is set by SQL
// because the dialog would refuse it, so it tests the separate check at confirmation, which names
// vaccine and batch.
INSTANTIATE_TEST_SUITE_P(
    Riho, RihoConfirmFailure,
    ::testing::Values(
        // The second line's new batch row: the first line's journal row is already written.
        FailureCase{"BatchInsert",
                    "create trigger fail_ci before insert on rikau_ci begin select raise(abort, 'batch refused'); end",
                    "batch refused"},
        FailureCase{"QuantityNotPositive", "update riLisikau set su = 0 where cname = '流感疫苗'",
                    "入库表中有入库数量不大于0的疫苗（流感疫苗 F1），不能入库！"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rights -------------------------------------------------------------------------------

struct RightCase {
    const char* button;
    quint32 right;
};

class RihoRights : public RihoJournal, public ::testing::WithParamInterface<RightCase> {};

TEST_P(RihoRights, MissingRightIsRefusedAndNothingElseHappens)
{
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(GetParam().button));
    ASSERT_NE(b, nullptr);
    // Enabled by force, so that the refusal comes from the rights check and not from a button that
    // ignores clicks.
    b->setEnabled(true);
    const int journal = count(QStringLiteral("select count(*) from rikau_n"));
    // Takes away just the one right under test and leaves the others of the mask, so a refusal can
    // have no other cause.
    LoginRights = 0x1ffffbf & ~GetParam().right;
    // If the check were missing, this "Yes" would let a deletion go through and the row count
    // below would differ.
    sb.answer(QMessageBox::Yes);
    b->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoRight});
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), journal);
    // The right is checked before a note number is made, so a refused stock-in leaves no pending
    // number.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QString());
    EXPECT_TRUE(b->isEnabled());
}

// Edit, delete and price change share one right, while stock-in and the categories window have
// their own. The confirm button is not listed, because it needs none.
INSTANTIATE_TEST_SUITE_P(Riho, RihoRights,
                         ::testing::Values(RightCase{"NewSpeedButton27", 0x100}, RightCase{"NewSpeedButton5", 0x8000},
                                           RightCase{"NewSpeedButton6", 0x8000}, RightCase{"NewSpeedButton1", 0x8000},
                                           RightCase{"NewSpeedButton31", 0x4000}),
                         [](const auto& info) { return std::string(info.param.button); });

// ---- corrections of journal rows ----------------------------------------------------------

TEST_F(RihoJournal, EditChangesTheBatchDataOfEveryRowOfThatVaccineAndBatch)
{
    // Same batch number, other vaccine: the edit must select by both. With the DTP row from SetUp,
    // two rows are later expected to keep their maker "-".
    addJournalRow(JournalRow().name(kDtp).batch(QStringLiteral("B002")).date(QStringLiteral("2024-03-03")));
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    answer<TinputcicuForm2>(sb, [](TinputcicuForm2& f) {
        const auto b = f.boxes();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("入库修改："));
        EXPECT_FALSE(b.Edit1->isEnabled());
        // Vaccine and batch are locked because together they select the rows the edit writes to.
        EXPECT_FALSE(b.Edit6->isEnabled());
        EXPECT_EQ(b.Edit1->currentText(), kHepB);
        EXPECT_EQ(b.Edit6->text(), QStringLiteral("B002"));
        EXPECT_EQ(b.Edit3->text(), QStringLiteral("南方生物"));
        EXPECT_EQ(b.Edit9->text(), QStringLiteral("100"));
        EXPECT_EQ(b.ComboBox1->currentIndex(), 0);
        EXPECT_EQ(b.ComboBox2->currentIndex(), 1);
        EXPECT_EQ(f.findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("修改"));
        EXPECT_TRUE(f.re);
        EXPECT_FALSE(b.CheckBox1->isVisible());
        EXPECT_EQ(b.Edit14->currentText(), QString());  // no person on the row and none listed
        b.Edit14->setEditText(QStringLiteral("王五"));
        b.Edit3->setText(QStringLiteral("东方生物"));
        b.DateTimePicker1->setDate(QDate(2027, 5, 31));
        b.ComboBox2->setCurrentIndex(3);
        b.Edit5->setText(QStringLiteral("20μg"));
        b.DateTimePicker2->setDate(QDate(2024, 1, 5));
        b.Edit7->setText(QStringLiteral("S2"));
        b.Edit8->setText(QStringLiteral("L2"));
        b.ComboBox3->setEditText(QStringLiteral("ml"));
        b.Edit9->setText(QStringLiteral("5"));   // not stored
        b.Edit10->setText(QStringLiteral("x"));  // not stored
    });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    EXPECT_TRUE(sb.messages.empty()) << sb.texts().join(QLatin1Char('|')).toStdString();

    const ResultSet j = rows(QStringLiteral("select ridanwei, jisixio, su, bazu from rikau_n where cname = ? and "
                                            "yibinho = 'B002' order by ID"),
                             {kHepB});
    // Rows 1, 2, 4 and 6 of ids. The edit reaches the issue and the row of the charged class as
    // well, not just the row that was clicked.
    ASSERT_EQ(j.rowCount(), 4);
    for (int r = 0; r < j.rowCount(); ++r) {
        EXPECT_EQ(j.value(r, 0).toString(), QStringLiteral("东方生物"));
        EXPECT_EQ(j.value(r, 1).toString(), QStringLiteral("2027-05-31"));
    }
    // The quantity stays 100 although 5 was typed: an edit changes the data of the batch, never
    // the amount of a movement.
    EXPECT_EQ(j.value(0, 2).toInt(), 100);
    EXPECT_EQ(j.value(0, 3).toString(), QStringLiteral("-"));
    // Another vaccine's rows of the same batch number keep theirs.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where cname = ? and ridanwei = '-'"), {kDtp}), 2);
    const ResultSet ci = rows(QStringLiteral("select * from rikau_ci where yibinho = 'B002'"));
    const std::pair<const char*, QString> batch[] = {
        {"yiji", "3"}, {"weigei", QStringLiteral("20μg")}, {"dates", "2024-01-05"}, {"ridanwei", QStringLiteral("东方生物")},
        {"biweiho", "S2"}, {"bijianfa", "L2"}, {"danwei", "ml"}, {"zi", "0"}, {"xiaohe", "0"}};
    for (const auto& [field, value] : batch)
        EXPECT_EQ(ci.field(QLatin1String(field)).toString(), value) << field;
    // The journal was reloaded.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->cellText(1, 1), QStringLiteral("东方生物"));
    // Reloading the journal drops the selection, so the edit button is off until a row is clicked
    // again.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
}

TEST_F(RihoJournal, EditIsForStockInRowsOnlyAndCancelChangesNothing)
{
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 2);  // an issue
    // The button is enabled for an issue row too; the refusal comes from the command itself,
    // before a dialog opens.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("只能修改领取和购进的疫苗！")});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    // Joins maker and expiry of all journal rows into one text, so a change in any row, not only
    // in the selected one, would show.
    const QString before = rows(QStringLiteral("select group_concat(ridanwei || jisixio) from rikau_n")).value(0, 0).toString();
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    answer<TinputcicuForm2>(
        sb, [](TinputcicuForm2& f) { f.boxes().Edit3->setText(QStringLiteral("东方生物")); }, false);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    EXPECT_EQ(rows(QStringLiteral("select group_concat(ridanwei || jisixio) from rikau_n")).value(0, 0).toString(), before);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 4);
}

TEST_F(RihoTest, EditOfABorrowingShowsAnEmptyTypeBox)
{
    addJournalRow(JournalRow().type(7).qty(3));
    addBatchRow(BatchRow());
    newWindow();
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 0);
    // Starts at -2 so that the expected -1, an empty box, cannot be confused with a dialog that
    // never opened.
    int index = -2;
    answer<TinputcicuForm2>(sb, [&index](TinputcicuForm2& f) { index = f.boxes().ComboBox1->currentIndex(); }, false);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    // Staging maps the box's index 2 to type 7, but editing does not map it back: a borrowing
    // shows no type at all.
    EXPECT_EQ(index, -1);
}

TEST_F(RihoJournal, DeleteRefusesABatchThatWasIssued)
{
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);  // B002 has an issue
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    // The question comes first and the check for issues after the "Yes", so both texts are
    // recorded in this order.
    EXPECT_EQ(sb.texts(), (QStringList{kDelete, QStringLiteral("该批号的疫苗已有出库，不能删除！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {ids[1]}), 1);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 4);
    // The refusal, too, ends with the button disabled; the row must be clicked again for another
    // try.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
}

TEST_F(RihoJournal, DeleteRemovesARowWhoseBatchWasNotIssued)
{
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 0);  // B001
    sb.answer(QMessageBox::No);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {ids[0]}), 1);
    // The row is not clicked again: after the "No" selection and button are unchanged.
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {ids[0]}), 0);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 3);
    // Checked by ID, since a row count of 3 alone would not show which row disappeared.
    EXPECT_EQ(rowOfId(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), ids[0]), -1);
}

TEST_F(RihoTest, DeleteOfAReturnToTheUpperLevelSkipsTheIssueCheck)
{
    const qint64 back = addJournalRow(JournalRow().type(6).qty(-2));
    // An issue from the same batch, which would block the deletion of a receipt. It makes sure
    // that the check is really skipped for type 6.
    addJournalRow(JournalRow().type(3).qty(-1));
    addBatchRow(BatchRow());
    newWindow();
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")),
             rowOfId(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), back));
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {back}), 0);
}

TEST_F(RihoJournal, PriceChangeStoresTheTypedPriceOnly)
{
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    answer<TjiankeForm1>(sb, [](TjiankeForm1& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("修改乙肝疫苗价格："));
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("0"));
        f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("12.5"));
    });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
    ResultSet r = rows(QStringLiteral("select sofei, yesfei from rikau_n where ID = ?"), {ids[1]});
    EXPECT_DOUBLE_EQ(r.value(0, 0).toDouble(), 12.5);
    // The amount of this row is 100 times a purchase price of 0 and stays 0; the new price of 12.5
    // does not enter it.
    EXPECT_DOUBLE_EQ(r.value(0, 1).toDouble(), 0);  // a stock-in amount follows the purchase price
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->cellText(1, 14), QStringLiteral("12.5"));

    // Not a number, or cancelled: nothing stored.
    for (bool ok : {true, false}) {
        // The row is clicked each time because the previous price change left the button disabled.
        clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
        answer<TjiankeForm1>(
            sb,
            [](TjiankeForm1& f) { f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1.2.3")); },
            ok);
        w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
        EXPECT_DOUBLE_EQ(rows(QStringLiteral("select sofei from rikau_n where ID = ?"), {ids[1]}).value(0, 0).toDouble(),
                         12.5);
    }

    // An issued row's amount is its quantity at the new price.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 2);
    answer<TjiankeForm1>(
        sb, [](TjiankeForm1& f) { f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1.15")); });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    r = rows(QStringLiteral("select sofei, yesfei from rikau_n where ID = ?"), {ids[2]});
    EXPECT_DOUBLE_EQ(r.value(0, 0).toDouble(), 1.15);
    // The row has quantity -30, and the amount takes it without its sign: 30 × 1.15 = 34.5.
    EXPECT_DOUBLE_EQ(r.value(0, 1).toDouble(), 34.5);
}

TEST_F(RihoJournal, CommandsOnTheJournalDoNothingWithoutACurrentRow)
{
    // The click on the root closes the journal, so there is no current row the commands could work
    // on.
    clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
              w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0));
    const int journal = count(QStringLiteral("select count(*) from rikau_n"));
    for (QAbstractButton* b : {w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))}) {
        // The buttons are off in this state; forcing them on tests that the commands themselves
        // check for a row.
        b->setEnabled(true);
        b->click();
    }
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), journal);
}

// ---- the categories window --------------------------------------------------------------------

TEST_F(RihoTest, CategoriesWindowOpensAndTheTreeIsRebuiltAfterIt)
{
    newWindow();
    // The callback takes the place of the user in the categories window. It adds a vaccine there
    // through a second, nested dialog, and the outer window must pick up the change afterwards.
    sb.onDialog([this](QDialog* d) {
        auto* f = qobject_cast<TztypesForm1*>(d);
        EXPECT_NE(f, nullptr);
        // A plain return instead of a fatal assertion, because those return nothing and cannot be
        // used in a function that returns int.
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        clickNode(f->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1")),
                  nodeAt(f->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1")), {kCharged}));
        // Registered only now, just before the button that opens the nested dialog.
        answer<TztypeaddForm1>(sb, [](TztypeaddForm1& a) {
            a.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("狂犬疫苗"));
        });
        f->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
        f->hide();
        // The window is left with Rejected, and the tree has to be rebuilt all the same: its
        // changes are stored as they are made and do not depend on the result.
        return int(QDialog::Rejected);
    });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton31"))->click();
    EXPECT_EQ(sb.dialogTitles, (QStringList{QStringLiteral("种类管理："), QStringLiteral("添加疫苗：")}));
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->topLevelItem(0);
    EXPECT_EQ(childTexts(root->child(1)), (QStringList{kFlu, QStringLiteral("狂犬疫苗")}));
    // The new node must carry the ID the database gave the vaccine.
    EXPECT_EQ(stateIndex(root->child(1)->child(1)),
              count(QStringLiteral("select ID from sanbintype_zi where cname = '狂犬疫苗'")));
    // After the rebuild the root is current, as on opening, and no vaccine is chosen.
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1"))->currentItem(), root);
}

// ---- picture for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='RihoJournal.DISABLED_Screenshot'
TEST_F(RihoJournal, DISABLED_Screenshot)
{
    // Changes the look of the whole application object, so it would also affect tests that run
    // later in the same process.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    stageQuantity(kHepB, 25, QStringLiteral("B002"));
    sb.answer(QMessageBox::Yes);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton30"))->click();
    // A second note is begun after the confirmation so that the picture shows both a filled
    // journal and a staged list with a pending number.
    stageQuantity(kHepB, 40, QStringLiteral("B003"));
    clickVaccine(kHepB);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("yiriGridEh1")), 1);
    // The window opens maximized; it has to return to the normal state before a fixed size can
    // apply.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1280, 720);
    // Gives the event loop time to handle the resize and repaint before the window is grabbed.
    QTest::qWait(50);
    // Saving a picture does not create missing folders, so the target folder is made first.
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    EXPECT_TRUE(w->grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/riho.png")));
}

}  // namespace

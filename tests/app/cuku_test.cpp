// The stock-out page on its own, with a fake host for the main window's pieces: trees, journal
// and running sums, yearly summary, note numbers, staging, confirmation, corrections, merge and
// whole-note deletion, on a real encrypted database in a temporary program folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QBoxLayout>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "support/filesizelimit.h"
#include "support/foreignlock.h"
#include "app/appinit.h"
#include "app/cukuPage.h"
#include "cukuhost.h"
#include "app/danrenUnit1.h"
#include "app/inputricuUnit2.h"
#include "common/yicuUnit2.h"
#include "pageclicks.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "stocktest.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

using namespace stocktest;

const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kDtp = QStringLiteral("百白破");
const QString kFlu = QStringLiteral("流感疫苗");  // charged
// The message texts are compared word for word with what the page shows, so a change of wording
// there has to be made here too.
const QString kDelete = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kConfirm = QStringLiteral("一旦确认出库，将不能更改，确定要出库吗？");


// Holds the page and the fake host it reports to. A test first puts its rows into the database,
// then calls newPage(), because the page reads its trees and lists when it is shown; rows added
// later need an explicit refresh such as fillOutNoteTree() or TabSheet3Show().
class CukuTest : public StockTest {
protected:
    void TearDown() override
    {
        // The page goes before the base class takes down what lies beneath it. Left to the
        // destructor it would outlive StockTest::TearDown(), since members are destroyed after
        // that call.
        page.reset();
        StockTest::TearDown();
    }

    // Two free vaccines and a charged one, in the default categories.
    void addTypes()
    {
        // kHepB is added first but with order number 1, and kDtp second with 0, so a tree sorted
        // by ID instead of by that number would show them the wrong way round. The last argument
        // of kFlu marks it as charged.
        hepbId = addVaccineType(QStringLiteral("一类疫苗"), kHepB, 1);
        dtpId = addVaccineType(QStringLiteral("一类疫苗"), kDtp, 0);
        fluId = addVaccineType(QStringLiteral("二类疫苗"), kFlu, 0, 0, 1);
    }

    // Journal of 乙肝疫苗 over two years, with a row of another vaccine in between.
    void addJournal()
    {
        // Rows without a name or batch of their own take the defaults of JournalRow, which are
        // kHepB and batch B001. The running balance over these eight rows is 100, 70, 65, 115, 95,
        // 99, 89, 86, and many expectations below rest on it.
        auto row = [](const char* date, int type, int su) {
            return JournalRow().date(QLatin1String(date)).type(type).qty(su);
        };
        ids << addJournalRow(row("2023-05-01", 1, 100).maker(QStringLiteral("北方生物")).price(2).cost(1.5));
        ids << addJournalRow(row("2023-06-01", 3, -30).note(QStringLiteral("CU2023060100")));
        ids << addJournalRow(row("2023-12-20", 5, -5));
        // Not added to ids, so ids[4] is the issue of 2024-02-01. The quantity of 999 would show
        // at once in a balance that forgot to filter by vaccine.
        addJournalRow(JournalRow().name(kDtp).date(QStringLiteral("2024-01-03")).qty(999));
        ids << addJournalRow(row("2024-01-05", 0, 50));
        ids << addJournalRow(row("2024-02-01", 3, -20).note(QStringLiteral("CU2024020100")).unit(QStringLiteral("城关镇")));
        ids << addJournalRow(row("2024-02-10", 2, 4));
        ids << addJournalRow(row("2024-03-01", 4, -10).note(QStringLiteral("CU2024030100")));
        ids << addJournalRow(row("2024-03-02", 6, -3).note(QStringLiteral("CU2024030200")));
        addBatchRow(BatchRow());
    }

    static void addUnit(const QString& unit, const QString& person, int yindex, int yesxian = 0)
    {
        // The values are bound with the person first, as cname holds the person and danweiName the
        // unit, the reverse of this helper's parameters.
        DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, yindex, yesxian) values (?,?,?,?)"),
                          {person, unit, yindex, yesxian});
    }

    void newPage()
    {
        // The host has to be set before the page is shown, since showing it already fills the
        // host's labels and buttons. TabSheet3Show() is called by hand because no main window is
        // there to do it.
        page = std::make_unique<TcukuPage>();
        page->setHost(fake.host());
        page->resize(1200, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->TabSheet3Show();
    }

    // Needs a page from newPage(). The node is looked up by name at each call, so it is found
    // again after the tree was rebuilt.
    void clickVaccine(const QString& name) {
        clickNode(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1")),
                  vaccineNode(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1")), name));
    }
    // The path starts below the root, for example {"2024", "3 月", "CU2024031000"}; a shorter path
    // clicks the month or the year.
    void clickNote(const QStringList& path) {
        clickNode(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")),
                  nodeAt(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")), path));
    }
    // Reads the fake host's panels, which stand where the main window has its status bar.
    QString status(int i) const { return fake.panels[i].text(); }

    // Answers the next dialog of type Form: shows it, lets `edit` see and change it, then OK (or cancel).
    template <class Form>
    void answer(std::function<void(Form&)> edit, bool ok = true)
    {
        pageclicks::answerDialog<Form>(sb, std::move(edit), ok);
    }
    // The line dialog, with its batch list filled as leaving the name box fills it.
    void answerLine(std::function<void(TyicuForm2&)> edit, bool ok = true)
    {
        answer<TyicuForm2>(
            [edit](TyicuForm2& f) {
                // The name box is enabled for a new line only. When a staged line is corrected it
                // is disabled and the batch list stays unfilled, so such a test calls
                // ComboBox3Exit() itself if it needs the batch's rest.
                if (f.boxes().Edit1->isEnabled())
                    f.Edit1Exit();
                // Tests that simply cancel pass no function.
                if (edit)
                    edit(f);
            },
            ok);
    }
    // Stages one line of a vaccine through "出库" with quantity q for unit and person.
    void stage(const QString& name, int q, const QString& unit = QStringLiteral("城关镇"),
               const QString& person = QStringLiteral("李四"))
    {
        // Selecting the vaccine enables "出库", and the answer has to be registered before the
        // button is pressed, since the click does not return until the dialog is done. The exit
        // handlers are called by hand because setting a text moves no focus.
        clickVaccine(name);
        answerLine([q, unit, person](TyicuForm2& f) {
            const auto b = f.boxes();
            b.Edit13->setEditText(unit);
            b.Edit15->setEditText(person);
            f.Edit15Exit();
            b.Edit2->setText(QString::number(q));
            f.Edit2Exit();
        });
        page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    }

    // Declared before page and so destroyed after it: the page works on widgets that belong to
    // this object.
    StockOutHost fake;
    std::unique_ptr<TcukuPage> page;
    qint64 hepbId = 0, dtpId = 0, fluId = 0;
    QVector<qint64> ids;  // journal rows of 乙肝疫苗 in ID order
};

// ---- trees ----------------------------------------------------------------------------------

TEST_F(CukuTest, VaccineTreeListsCategoriesAndVaccinesInOrderWithStateIndexes)
{
    addTypes();
    DataModule1->exec(QStringLiteral("insert into sanbintype (yimztye, clindex, ctype) values ('注射器', 2, 0)"));
    // A second category of the same name as the first also gets that category's vaccines.
    DataModule1->exec(QStringLiteral("insert into sanbintype (yimztye, clindex, ctype) values ('一类疫苗', 3, 0)"));
    newPage();

    // Two categories share a name here, and vaccines are tied to a category by its name, so both
    // nodes list kDtp and kHepB. The added categories carry clindex 2 and 3, which puts them
    // behind the two default ones.
    QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), QStringLiteral("疫苗分类"));
    EXPECT_TRUE(root->isExpanded());
    // Filling the tree must not select anything, otherwise a vaccine would seem chosen before the
    // operator clicked one.
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->currentItem(), nullptr);
    EXPECT_EQ(childTexts(root), (QStringList{"一类疫苗", "二类疫苗", "注射器", "一类疫苗"}));
    EXPECT_EQ(childTexts(root->child(0)), (QStringList{kDtp, kHepB}));
    EXPECT_EQ(childTexts(root->child(1)), QStringList{kFlu});
    // A category without vaccines keeps its node.
    EXPECT_EQ(root->child(2)->childCount(), 0);
    EXPECT_EQ(childTexts(root->child(3)), (QStringList{kDtp, kHepB}));
    // The number means different things by level: for the root and the categories it is a small
    // index, 0 and 1 here, for a vaccine it is the ID that addVaccineType() returned.
    EXPECT_EQ(TcukuPage::stateIndex(root), 0);
    EXPECT_EQ(TcukuPage::stateIndex(root->child(0)), 0);
    EXPECT_EQ(TcukuPage::stateIndex(root->child(1)), 1);
    EXPECT_EQ(TcukuPage::stateIndex(root->child(0)->child(1)), hepbId);
    EXPECT_EQ(TcukuPage::stateIndex(root->child(1)->child(0)), fluId);
}

// An empty table must still give a usable tree whose root has no children.
TEST_F(CukuTest, EmptyCategoryTableGivesTheRootAlone)
{
    DataModule1->exec(QStringLiteral("delete from sanbintype"));
    newPage();
    ASSERT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItemCount(), 1);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0)->childCount(), 0);
}

// A vaccine is clicked first, so that there is an enabled button to disable and a filled journal
// to keep. The category click changes the caption and the first panel but leaves the grid's rows
// as they were.
TEST_F(CukuTest, CategoryClickLoadsNothingAndDisablesStockOut)
{
    addTypes();
    addJournal();
    newPage();
    clickVaccine(kHepB);
    // Makes sure that the later check sees a change and not a button that was disabled all along.
    ASSERT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->isEnabled());
    const int journalRows = page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->rowCount();

    clickNode(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1")),
              page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0)->child(1));
    EXPECT_EQ(fake.Label13.text(), QStringLiteral("二类疫苗 流水帐"));
    EXPECT_EQ(status(0), QStringLiteral("1"));
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->isEnabled());
    EXPECT_FALSE(fake.NewSpeedButton6.isEnabled());
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->rowCount(), journalRows);
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), 0);
}

// ---- page layout ----------------------------------------------------------------------------

struct GridLayoutCase {
    const char* grid;
    QStringList fields, titles;
    QString sumField;   // the column with the footer sum
    int footerColor;    // TColor; -1 for the window colour
};

TEST_F(CukuTest, PageControlsCarryTheirCaptionsColumnsAndLook)
{
    newPage();
    // The empty seventh entry is a slot for the quantity column, whose field differs between the
    // two grids that share this list. Its title is the same in both, so lineTitles needs no slot.
    const QStringList lineFields{"ID", "cname", "dates", "yibinho", "jisixio", "ridanwei", "", "sofei", "yesfei",
                                 "cuwanli", "rucudawei", "yesnomain", "wanli", "yiji", "weigei", "danwei", "biweiho",
                                 "ricutype", "rikaudate", "bazu"};
    const QStringList lineTitles{"编号", "疫苗名称", "生产时间", "批号", "失效期", "生产企业", "出库数量",
                                 "单价", "付款金额", "对方管理员", "来源/去向单位", "是否免费", "本单位管理员",
                                 "疫苗剂型", "规格", "单位", "批准文号", "进出库类型", "进出库时间", "备注"};
    // Works on a copy of the list: it fills slot 6 and appends the grid's own columns. With "su"
    // and {"ricudanho"} the 20 shared fields become 21, which is why the note number is read from
    // column 20 in later tests.
    auto with = [](QStringList l, const QString& quantity, const QStringList& more) {
        l[6] = quantity;
        return l << more;
    };
    const GridLayoutCase cases[] = {
        {"zuDBGridEh1",
         {"rikaudate", "yibinho", "ridanwei", "yesnomain", "ricutype", "su", "lanrisu2", "lanrisu1", "rucudawei",
          "cuwanli", "wanli", "bazu", "jisixio"},
         {"日期", "批号", "生产企业", "疫苗属性", "进出库类型", "进出库数", "出库累计", "流水账", "去向/来源",
          "对方单位", "本单位", "备注", "失效期"},
         "su", 9616124},
        {"yicuLisiridEh1", with(lineFields, "cusu", {"deisu", "bijianfa"}), lineTitles + QStringList{"下级退回", "批签发"},
         "yesfei", -1},
        {"cuGridEh1", with(lineFields, "su", {"ricudanho"}), lineTitles + QStringList{"出库单"}, "yesfei", -1},
    };
    for (const GridLayoutCase& c : cases) {
        // Adds the grid's name to each failure message of this round.
        SCOPED_TRACE(c.grid);
        auto* g = page->findChild<DbGrid*>(QLatin1String(c.grid));
        ASSERT_NE(g, nullptr);
        QStringList fields, titles;
        for (const dbgrid::Column& col : g->gridColumns()) {
            fields << col.field;
            titles << col.title;
        }
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(titles, c.titles);
        const auto& cols = g->gridColumns();
        EXPECT_EQ(cols.at(0).footer, dbgrid::Footer::Text);
        EXPECT_EQ(cols.at(0).footerText, QStringLiteral("小计"));
        // Checks both directions: the named column has the sum, and no other column after the
        // first has one.
        for (const dbgrid::Column& col : cols.mid(1))
            EXPECT_EQ(col.footer == dbgrid::Footer::Sum, col.field == c.sumField) << col.field.toStdString();
        EXPECT_TRUE(g->footerVisible());
        EXPECT_EQ(g->footerColor(), c.footerColor < 0 ? page->palette().color(QPalette::Window)
                                                      : dbgrid::fromTColor(c.footerColor));
        EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // Equal minimum and maximum widths fix the tree panel at 240 pixels.
    EXPECT_EQ(page->findChild<QFrame*>(QStringLiteral("Panel12"))->minimumWidth(), 240);
    EXPECT_EQ(page->findChild<QFrame*>(QStringLiteral("Panel12"))->maximumWidth(), 240);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->indentation(), 23);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->indentation(), 19);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel14"))->text(), QStringLiteral("出库单"));
    // The tabs are hidden, so the operator cannot switch between the two lists by hand; the page
    // does it, for instance when a note is clicked.
    EXPECT_FALSE(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->tabBar()->isVisible());
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), 0);
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->tabText(0), QStringLiteral("准备出库列表"));
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->tabText(1), QStringLiteral("已出库"));

    QStringList captions;
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{page->findChild<QToolButton*>(QStringLiteral("SpeedButton12")),
                                                 page->findChild<QToolButton*>(QStringLiteral("SpeedButton10")),
                                                 page->findChild<QToolButton*>(QStringLiteral("SpeedButton11")),
                                                 page->findChild<QToolButton*>(QStringLiteral("SpeedButton13")),
                                                 page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton19")),
                                                 page->findChild<QToolButton*>(QStringLiteral("SpeedButton14")),
                                                 page->findChild<QToolButton*>(QStringLiteral("SpeedButton15")),
                                                 page->findChild<QCheckBox*>(QStringLiteral("tableCheckBox")),
                                                 page->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")),
                                                 page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton20")),
                                                 page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))})
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"出库", "修改", "删除", "确认出库", "打印发货单", "打印出库单", "打印运输单",
                                     "打印表格线", "打印预览", "打印发货单", "撤销出库"}));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("单号："));

    QStringList items;
    // The database holds no notes in this test, so none is selected and each command of the menu
    // must be disabled.
    for (QAction* a : page->findChild<QMenu*>(QStringLiteral("PopupMenu1"))->actions()) {
        items << a->text();
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(items, (QStringList{"打印出库单", "打印运输单", "合并到单号...", "删除"}));

    // A selected note is drawn white on blue, with or without focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))
                      ->palette()
                      .color(group, QPalette::Highlight),
                  QColor(Qt::blue));
        EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))
                      ->palette()
                      .color(group, QPalette::HighlightedText),
                  QColor(Qt::white));
    }
}

// ---- journal, running sums and the yearly summary ------------------------------------------

struct JournalCase {
    const char* name;
    QDate today;
    QStringList lanrisu2;  // per row of 乙肝疫苗 in ID order
};

// Joins the page fixture to the dates below, so that one test body runs once per date.
class CukuJournalSums : public CukuTest, public ::testing::WithParamInterface<JournalCase> {};

// The click is expected to fill the grid, the summary panels, the caption and the buttons
// together. Only the outgoing total depends on the date of the case; the balance and the yearly
// summary are the same for the three dates, as these lie in the same year.
TEST_P(CukuJournalSums, VaccineClickFillsJournalSumsAndSummary)
{
    clock.setNow(QDateTime(GetParam().today, QTime(9, 0)), nullptr);
    addTypes();
    addJournal();
    newPage();
    clickVaccine(kHepB);

    DbGrid* g = page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"));
    // Nine journal rows exist; the one of kDtp must be missing.
    ASSERT_EQ(g->rowCount(), 8);
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"2023-05-01", "2023-06-01", "2023-12-20", "2024-01-05", "2024-02-01",
                                              "2024-02-10", "2024-03-01", "2024-03-02"}));
    // Each row adds its signed quantity to the balance of the row before: 100 - 30 = 70, - 5 = 65,
    // + 50 = 115, - 20 = 95, + 4 = 99, - 10 = 89, - 3 = 86.
    EXPECT_EQ(columnTexts(g, 7), (QStringList{"100", "70", "65", "115", "95", "99", "89", "86"}));
    // The total adds up outgoing rows only, so the return of +4 leaves it at -20. Then -10 and -3
    // bring it to -30 and -33. Rows before the first outgoing one of the counted year stay empty.
    EXPECT_EQ(columnTexts(g, 6), GetParam().lanrisu2);
    EXPECT_EQ(g->cellText(0, 3), QStringLiteral("免费"));
    EXPECT_EQ(columnTexts(g, 4), (QStringList{"购进", "下发", "报废", "领取", "下发", "下级退回", "售出", "退回上级"}));
    EXPECT_EQ(g->footerText(0), QStringLiteral("小计"));
    // The sum of the quantity column has to agree with the balance in the last row.
    EXPECT_EQ(g->footerValue(5).toInt(), 86);
    // The journal opens at its newest row.
    EXPECT_EQ(g->currentDataRow(), 7);

    // The summary always counts the calendar year, January or not.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：65 今年剩余：85  今年入库：50  今年出库：30 今天年总退苗：4 今年退苗剩余：0"));
    // The rest of the last year is the balance after its last row, 100 - 30 - 5 = 65. It appears
    // in a panel of its own as well as in the summary.
    EXPECT_EQ(status(1), QStringLiteral("去年剩余：65"));
    EXPECT_EQ(status(0), QString::number(hepbId));
    EXPECT_EQ(fake.Label13.text(), kHepB + QStringLiteral(" 流水帐"));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->isEnabled());
    EXPECT_TRUE(fake.NewSpeedButton6.isEnabled());

    // The summary behind the panel, read as numbers through reference parameters. The rest is 65 +
    // 50 - 30 = 85 and not the journal's 86, because the return of 4 and the 3 sent back are not
    // part of it: 85 + 4 - 3 = 86.
    int rest, in, out, back, out2, last;
    page->yearSummary(kHepB, rest, in, out, back, out2, last);
    EXPECT_EQ((std::vector<int>{rest, in, out, back, out2, last}), (std::vector<int>{85, 50, 30, 0, 30, 65}));
}

// The name of each case becomes part of the test's name, so a failure tells the date it ran at.
// The last day of December must give the same result as a day in March.
INSTANTIATE_TEST_SUITE_P(
    Cuku, CukuJournalSums,
    ::testing::Values(
        JournalCase{"March", QDate(2024, 3, 15), {"", "", "", "", "-20", "-20", "-30", "-33"}},
        // In January the outgoing total runs over last year; this year's rows show 0.
        JournalCase{"January", QDate(2024, 1, 10), {"", "-30", "-35", "0", "0", "0", "0", "0"}},
        JournalCase{"NewYearsEve", QDate(2024, 12, 31), {"", "", "", "", "-20", "-20", "-30", "-33"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CukuTest, YearBoundaryMovesLastYearsRest)
{
    // On the first of January of 2025 everything of 2024 is last year's rest.
    clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(8, 0)), nullptr);
    addTypes();
    addJournal();
    newPage();
    clickVaccine(kHepB);
    // With no rows in 2025 the rest equals last year's, and both are 86: a closed year counts in
    // full, with its returns, whereas the summary of the running year gave 85 for the same rows.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：86 今年剩余：86  今年入库：0  今年出库：0 今天年总退苗：0 今年退苗剩余：0"));
    // January of 2025 sums the outgoing rows of 2024.
    EXPECT_EQ(columnTexts(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 6),
              (QStringList{"", "", "", "", "-20", "-20", "-30", "-33"}));
}

// kHepB is shown first, so that old rows are there to be cleared. Stock-out stays enabled although
// the vaccine has no rows; the refusal comes later, when the button is pressed.
TEST_F(CukuTest, VaccineWithoutRowsShowsEmptyJournal)
{
    addTypes();
    addJournal();
    newPage();
    clickVaccine(kHepB);
    clickVaccine(kFlu);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->rowCount(), 0);
    EXPECT_FALSE(fake.NewSpeedButton6.isEnabled());
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->isEnabled());
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：0 今年剩余：0  今年入库：0  今年出库：0 今天年总退苗：0 今年退苗剩余：0"));
}

// ---- the note tree and its clicks -----------------------------------------------------------

// The tree node by node ("  " per level) with every node opened, and the
// current leaf marked.
QStringList treeDump(QTreeWidget* tree)
{
    // Reading changes the tree: each node is opened before its children are counted, because the
    // page gives years and months their children on opening. Afterwards the whole tree is open, so
    // checks on unopened nodes have to come before a dump.
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0) +
                   (item == tree->currentItem() ? QStringLiteral(" *") : QString());
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

// A journal made to test which rows get a node. The data is complete before newPage() builds the
// tree; tests that add rows later refresh the tree themselves.
class CukuNoteTree : public CukuTest {
protected:
    void SetUp() override
    {
        CukuTest::SetUp();
        addTypes();
        // Adds one outgoing row of 5; the type is 3 unless given.
        auto issue = [](const char* date, const char* note, int type = 3) {
            return addJournalRow(
                JournalRow().date(QLatin1String(date)).type(type).qty(-5).note(QString::fromUtf8(note)));
        };
        addJournalRow(JournalRow().date(QStringLiteral("2023-01-02")).qty(500));
        addBatchRow(BatchRow());
        issue("2023-11-01", "CU2023110100");
        feb1 = issue("2024-02-05", "CU2024020500");
        feb2 = issue("2024-02-05", "CU2024020500");
        issue("2024-03-10", "CU2024031000");
        issue("2024-04-01", "ABC");                 // too short for a node of its own
        issue("2024-03-12", "SALE000001", 4);       // a sale: a node, but no issued rows
        issue("2024-03-11", "RI2024031100", 1);     // a purchase: no node
        // A row of a batch without a batch row is not shown among the issued rows.
        addJournalRow(JournalRow().batch(QStringLiteral("X9")).date(QStringLiteral("2024-03-10")).type(3).qty(-1)
                          .note(QStringLiteral("CU2024031000")));
        newPage();
    }
    // Two rows of one note. They give a single leaf in the tree and two rows in the grid.
    qint64 feb1 = 0, feb2 = 0;
};

// The short number "ABC" leaves April with a node but no leaf, and the purchase of 2024-03-11
// leaves no trace. In March the issue of the 10th stands before the sale of the 12th.
TEST_F(CukuNoteTree, NotesGroupByYearAndMonth)
{
    QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("出库单"));
    EXPECT_EQ(childTexts(root), (QStringList{"2023", "2024"}));
    EXPECT_EQ(childTexts(child(root, "2023")), QStringList{"11 月"});
    EXPECT_EQ(childTexts(child(child(root, "2023"), "11 月")), QStringList{"CU2023110100"});
    QTreeWidgetItem* y24 = child(root, "2024");
    EXPECT_EQ(childTexts(y24), (QStringList{"2 月", "3 月", "4 月"}));
    EXPECT_EQ(childTexts(child(y24, "2 月")), QStringList{"CU2024020500"});
    EXPECT_EQ(childTexts(child(y24, "3 月")), (QStringList{"CU2024031000", "SALE000001"}));
    EXPECT_EQ(child(y24, "4 月")->childCount(), 0);
    // The last note added is selected.
    ASSERT_NE(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem(), nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0),
              QStringLiteral("SALE000001"));
}

TEST_F(CukuNoteTree, YearsAndMonthsGetTheirNodesWhenOpened)
{
    // At first only the last note's year and month are open; the others can be opened.
    QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* y23 = root->child(0);
    // Read with Qt's own childCount(), which opens nothing.
    EXPECT_EQ(y23->childCount(), 0);
    // Without this policy Qt would draw no expander on a node without children, and the operator
    // could not open the year.
    EXPECT_EQ(y23->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QTreeWidgetItem* y24 = root->child(1);
    ASSERT_EQ(y24->childCount(), 3);
    EXPECT_EQ(y24->child(0)->childCount(), 0);
    EXPECT_EQ(y24->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // A month of a short number alone has nothing to open.
    EXPECT_EQ(y24->child(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    // Opened, the nodes are those of the whole tree.
    EXPECT_EQ(treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))),
              (QStringList{"出库单", "  2023", "    11 月", "      CU2023110100", "  2024", "    2 月",
                           "      CU2024020500", "    3 月", "      CU2024031000", "      SALE000001 *", "    4 月"}));
}

// Adding notes to a standing tree must give the same result as building it anew. The rows of
// earlier cases stay in the journal, so each case starts from a fuller tree than the one before.
TEST_F(CukuNoteTree, NotesAddedLaterLandAsARebuiltTreeHoldsThem)
{
    struct Case {
        const char* what;
        const char* date;
        const char* note;
        int type;
    };
    const Case cases[] = {
        {"unopened month of an unopened year", "2023-11-20", "CU2023112000", 3},
        {"dated back in an unopened month", "2024-02-01", "CU2024020100", 6},
        {"a new year", "2022-05-05", "CU2022050500", 8},
        {"the month of a short number alone", "2024-04-02", "CU2024040200", 3},
        {"a short number in a new month", "2024-01-03", "XYZ", 4},
        {"the new last note", "2024-05-01", "CU2024050100", 3},
    };
    for (const Case& c : cases) {
        // Builds the tree anew so that the years opened by the last dump are closed again; the
        // unopened cases depend on it.
        page->fillOutNoteTree();
        // Has to be read before the new row goes in, since addOutNotesAfter() looks at the rows
        // with a higher ID.
        const qint64 last = count("select max(ID) from rikau_n");
        addJournalRow(JournalRow().date(QLatin1String(c.date)).type(c.type).qty(-1).note(QLatin1String(c.note)));
        page->addOutNotesAfter(last);
        // A note of an unopened year must not fill that year in part. Year 2023 is the first child
        // here, because the row of 2022 is added by a later case.
        if (QLatin1String(c.date).startsWith(QLatin1String("2023"))) {
            EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))
                          ->topLevelItem(0)
                          ->child(0)
                          ->childCount(),
                      0)
                << c.what;
        }
        // The dump opens every node, so both trees are compared in full, with the mark of the
        // current leaf.
        const QStringList added = treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")));
        page->fillOutNoteTree();
        EXPECT_EQ(added, treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")))) << c.what;
    }
}

TEST_F(CukuNoteTree, MonthAndNoteClicksShowIssuedRowsAndSetItemStates)
{
    clickNote({"2024", "3 月", "CU2024031000"});
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), 1);
    // The note has two journal rows, but the one of batch X9 has no batch row and is left out.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 1);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->cellText(0, 20), QStringLiteral("CU2024031000"));
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->cellText(0, 17), QStringLiteral("下发"));
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->cellText(0, 15),
              QStringLiteral("支"));  // from the batch row
    // The page's own menu and the host's two menu entries offer commands for a whole note and must
    // be enabled and disabled together.
    for (QAction* a :
         {page->findChild<QAction*>(QStringLiteral("N40")), page->findChild<QAction*>(QStringLiteral("N42")),
          page->findChild<QAction*>(QStringLiteral("MenuItem1")),
          page->findChild<QAction*>(QStringLiteral("MenuItem2")), &fake.N32, &fake.N38})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->isEnabled());
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton15"))->isEnabled());

    clickNote({"2024", "2 月"});
    // Both rows of the February note are shown. The commands are off again, for a month names no
    // single note to work on.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 2);
    for (QAction* a :
         {page->findChild<QAction*>(QStringLiteral("N40")), page->findChild<QAction*>(QStringLiteral("N42")),
          page->findChild<QAction*>(QStringLiteral("MenuItem1")),
          page->findChild<QAction*>(QStringLiteral("MenuItem2")), &fake.N32, &fake.N38})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->isEnabled());

    // A sale's note shows no issued rows; a year node keeps what the grid held.
    clickNote({"2024", "3 月", "SALE000001"});
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 0);
    // The month is clicked first to put two rows into the grid; after the empty grid of the sale,
    // a year click that cleared it could not be told from one that kept it.
    clickNote({"2024", "2 月"});
    clickNote({"2024"});
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 2);
    EXPECT_FALSE(fake.N32.isEnabled());

    clickRow(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1")), 0);
    // "撤销出库" works on one issued row and needs one to be clicked first.
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
}

// The link between the two sides of the page: a row of the journal selects its note in the tree,
// but must not set off what a click on that note does, which would switch the lower list to the
// issued rows.
TEST_F(CukuNoteTree, JournalRowClickShowsNoteNumberAndSelectsItsNode)
{
    clickVaccine(kHepB);
    DbGrid* g = page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"));
    // The row is looked up by its ID, so the test does not depend on the sort order of the grid.
    clickRow(g, rowOfId(g, feb2));
    EXPECT_EQ(fake.Label13.text(), QStringLiteral("单号：CU2024020500"));
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0),
              QStringLiteral("CU2024020500"));
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(),
              0);  // selecting the node loads nothing
    EXPECT_TRUE(fake.NewSpeedButton14.isEnabled());
    EXPECT_TRUE(fake.NewSpeedButton15.isEnabled());

    // A purchase cannot be deleted here; an unknown number leaves the selection.
    clickRow(g, 0);
    EXPECT_FALSE(fake.NewSpeedButton14.isEnabled());
    EXPECT_EQ(fake.Label13.text(), QStringLiteral("单号：-"));
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0),
              QStringLiteral("CU2024020500"));
}

// The note tree as one read of the whole journal builds it: each note at the year and month of
// its first row, leaves for numbers of more than 5 characters, the last leaf current.
QStringList wholeJournalTree()
{
    // In SQLite a query with min() takes its other plain columns from the row that holds the
    // minimum, so year and month are those of the note's first row by ID. Sorting by that date and
    // then by ID gives the order of the leaves.
    const ResultSet r = DataModule1->query(QStringLiteral(
        "select min(ID), ricudanho, strftime('%Y', rikaudate), strftime('%m', rikaudate) from rikau_n "
        "where ricutype in (3,4,6,8) group by ricudanho order by rikaudate, 1"));
    // QMap keeps years and months in rising order by number.
    QMap<int, QMap<int, QStringList>> tree;
    QString last;
    for (int i = 0; i < r.rowCount(); ++i) {
        // strftime gives NULL for a text that is no date, such as "-" or "2015/01/01". A note
        // whose first row has such a date gets no node, whatever its later rows say.
        if (r.value(i, 2).isNull())
            continue;
        // The lookup itself creates the year and the month, so they appear even if the number
        // turns out too short for a leaf.
        QStringList& leaves = tree[r.value(i, 2).toInt()][r.value(i, 3).toInt()];
        const QString number = r.value(i, 1).toString();
        if (number.length() > 5)
            leaves << number;
    }
    // The last filled month in tree order gives the current leaf, wherever the notes stood in the
    // query's result.
    for (auto y = tree.cbegin(); y != tree.cend(); ++y)
        for (auto m = y->cbegin(); m != y->cend(); ++m)
            if (!m->isEmpty())
                last = m->last();
    QStringList out{QStringLiteral("出库单")};
    for (auto y = tree.cbegin(); y != tree.cend(); ++y) {
        out << QStringLiteral("  %1").arg(y.key(), 4, 10, QLatin1Char('0'));
        for (auto m = y->cbegin(); m != y->cend(); ++m) {
            out << QStringLiteral("    %1 月").arg(m.key());
            for (const QString& n : *m)
                out << QStringLiteral("      ") + n + (n == last ? QStringLiteral(" *") : QString());
        }
    }
    return out;
}

// Compares the page's tree, which is read in parts, with the plain model above. The cases pile up
// in one journal, and each one adds a situation where reading by year could place a note
// differently from its first row.
TEST_F(CukuNoteTree, ReadAYearAtATimeItIsTheTreeOfTheWholeJournal)
{
    auto row = [](const char* date, const char* note, int type = 3) {
        return addJournalRow(JournalRow().date(QLatin1String(date)).type(type).qty(-1).note(QLatin1String(note)));
    };
    struct Case {
        const char* what;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"a note into the next year: that year holds no note of its own",
         [&] {
             // The note belongs to 2021 by its first row, so 2022 must not get a node from the
             // second.
             row("2021-12-31", "CU2021123100");
             row("2022-01-02", "CU2021123100");
         }},
        {"the first row dated after a later one",
         [&] {
             // The first row by ID decides, so the note stands in May although a row of March
             // exists.
             row("2020-05-05", "CU2020050500", 6);
             row("2020-03-01", "CU2020050500", 6);
         }},
        {"a later row of an earlier year", [&] {
             // Again the first row decides: the note stands in 2019, and 2018 must not appear.
             row("2019-02-02", "CU2019020200", 8);
             row("2018-07-07", "CU2019020200", 8);
         }},
        {"rows without a number", [&] {
             // A NULL number cannot become a leaf, but the month of the row still gets its node,
             // as with a number that is too short.
             DataModule1->exec(QStringLiteral("update rikau_n set ricudanho = null where ID = ?"),
                               {row("2016-08-08", "x", 6)});
         }},
        {"dates that are no dates", [&] {
             // Four kinds of trouble in one go. CU0000000002 also has a row with a proper date,
             // but its first row has none, so the note stays out of the tree.
             row("-", "CU0000000001");
             row("-", "CU0000000002");
             row("2024-05-05", "CU0000000002");
             row("2015/01/01", "CU2015010100");
             row("1-2-3", "CU0000000003", 4);
         }},
        {"years apart", [&] { row("1999-09-09", "CU1999090900"); }},
    };
    // The new rows go in behind the page's back, hence the rebuild before each comparison.
    for (const Case& c : cases) {
        c.add();
        page->fillOutNoteTree();
        EXPECT_EQ(treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))), wholeJournalTree()) << c.what;
    }
}

// The leaf to select does not exist yet when the row is clicked, so the page has to open the year
// and the month on its way to it.
TEST_F(CukuNoteTree, AJournalRowOfAYearNotOpenedSelectsItsNote)
{
    const qint64 id = addJournalRow(JournalRow().date(QStringLiteral("2022-06-06")).type(3).qty(-2).note(QStringLiteral("CU2022060600")));
    page->fillOutNoteTree();
    QTreeWidgetItem* y22 = child(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0), "2022");
    ASSERT_NE(y22, nullptr);
    // Proves that the year really is unopened before the click.
    EXPECT_EQ(y22->childCount(), 0);
    clickVaccine(kHepB);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), rowOfId(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), id));
    ASSERT_NE(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem(), nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0), QStringLiteral("CU2022060600"));
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->parent()->text(0), QStringLiteral("6 月"));
}

// ---- note numbers ---------------------------------------------------------------------------

TEST_F(CukuTest, NoteNumberRules)
{
    // Records a number as confirmed without going through a confirmation.
    auto danHo = [](const QString& no) {
        DataModule1->exec(QStringLiteral("insert into cuDanHo (DanHo) values (?)"), {no});
    };
    addTypes();
    newPage();
    // Without a selected vaccine "出库" still makes the number, and stops there.
    page->SpeedButton12Click();
    // The number is "CU", the date, "0" and the count N: with the clock at 2024-03-15 and nothing
    // confirmed, N is 0 and the result CU2024031500.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031500"));
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    // A pending number is kept.
    page->SpeedButton12Click();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031500"));

    // After twelve confirmed notes this year N is 12.
    page->findChild<QLabel*>(QStringLiteral("Label4"))->clear();
    for (int i = 0; i < 12; ++i)
        danHo(QStringLiteral("CU202403010%1").arg(i));
    // N is appended as it is, so twelve confirmed notes give "0" and "12", and the number grows to
    // 13 characters.
    page->SpeedButton12Click();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU20240315012"));
    // Making a number records nothing; it enters cuDanHo when its note is confirmed.
    EXPECT_EQ(count("select count(*) from cuDanHo"), 12);

    // A newest number of another year empties the table and restarts the sequence.
    page->findChild<QLabel*>(QStringLiteral("Label4"))->clear();
    // This row is the newest, and its year differs from the clock's. That makes the page start
    // over: the table is emptied and N is 0 again.
    danHo(QStringLiteral("CU20231231012"));
    page->SpeedButton12Click();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031500"));
    EXPECT_EQ(count("select count(*) from cuDanHo"), 0);
}

// The plain number can be taken in two places, the journal and the table of confirmed numbers, and
// the page must avoid both. It does so by lengthening the number; the tests fix its beginning but
// not what is appended.
TEST_F(CukuTest, NewNoteNumberIsUnusedInJournalAndConfirmedNumbers)
{
    addTypes();
    newPage();
    // Taken in the journal.
    addJournalRow(JournalRow().type(3).qty(-1).note(QStringLiteral("CU2024031500")));
    page->SpeedButton12Click();
    const QString a = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    EXPECT_TRUE(a.startsWith(QStringLiteral("CU2024031500")));
    // The plain number has 12 characters, 2 for "CU", 8 for the date and 2 for "00", so a longer
    // one proves that something was appended.
    EXPECT_GT(a.length(), 12);

    // Taken only among the confirmed numbers (its note was merged away): newest ID 1, number ...01.
    DataModule1->exec(QStringLiteral("delete from rikau_n"));
    // The ID is set explicitly because the next number is made from it: ID 1 leads to "01", the
    // very number that this row already holds.
    DataModule1->exec(QStringLiteral("insert into cuDanHo (ID, DanHo) values (1, 'CU2024031501')"));
    page->findChild<QLabel*>(QStringLiteral("Label4"))->clear();
    page->SpeedButton12Click();
    const QString b = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    EXPECT_TRUE(b.startsWith(QStringLiteral("CU2024031501")));
    EXPECT_NE(b, QStringLiteral("CU2024031501"));
    // The number found must be free in the table as well, or the confirmation would meet it there.
    EXPECT_EQ(count("select count(*) from cuDanHo where DanHo = ?", {b}), 0);
}

TEST_F(CukuTest, PendingNumberReturnsFromStagedRowsWhenThePageIsShown)
{
    addTypes();
    // A staged row left from an earlier session. Its number carries the 10th of March, not the
    // clock's 15th, so a number made anew would be noticed.
    DataModule1->exec(QStringLiteral("insert into zuxianqikau (cname, cusu, cudanho) values (?, 5, 'CU2024031007')"),
                      {kHepB});
    newPage();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031007"));
    page->SpeedButton12Click();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031007"));
    // With the staged rows gone, the number belongs to no note and must vanish when the page is
    // shown again.
    DataModule1->exec(QStringLiteral("delete from zuxianqikau"));
    page->TabSheet3Show();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString());
}

// ---- staging ---------------------------------------------------------------------------------

class CukuStaging : public CukuTest {
protected:
    void SetUp() override
    {
        CukuTest::SetUp();
        addTypes();
        addJournal();
        // Only the newest journal row gets these values, so a staged line that shows them must
        // have taken them from there.
        DataModule1->exec(QStringLiteral("update rikau_n set barcode = '6901', wendu = '2-8', cuyaoji = 7 where ID = ?"),
                          {ids.last()});
        BatchRow b;
        b.yibinho = QStringLiteral("B001");
        // The maker stands in the batch row and not in the newest journal row. The stock-out test
        // uses this to tell the two sources apart.
        DataModule1->exec(QStringLiteral("update rikau_ci set ridanwei = '北方生物', biweiho = '国药准字1', "
                                         "bijianfa = 'P1', dates = '2023-01-01', zi = 1, xiaohe = 10 where yibinho = ?"),
                          {b.yibinho});
        addJournalRow(JournalRow().name(kFlu).batch(QStringLiteral("F1")).date(QStringLiteral("2024-02-01")).qty(40)
                          .kind(1).price(25).cost(20));
        // Two persons of the same unit, of whom the second has yesxian set.
        addUnit(QStringLiteral("城关镇"), QStringLiteral("李四"), 3);
        addUnit(QStringLiteral("城关镇"), QStringLiteral("王五"), 3, 1);
        newPage();
    }
    // Reads the staged lines from the table, in the order in which they were staged.
    ResultSet staged() { return rows(QStringLiteral("select * from zuxianqikau order by ID")); }
};

// Follows a line from the dialog's presets to the staged row, then stages a second one on top of
// it. The presets are copied inside the answer, while the form exists, and checked after the
// click.
TEST_F(CukuStaging, StockOutPresetsTheDialogAndStagesTheLine)
{
    clickVaccine(kHepB);
    TyicuForm2* seen = nullptr;
    QString name, rest, quantity, maker;
    int kind = -1, mainfei = -1;
    bool reok = true;
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        // Serves as a sign that the dialog was opened; the pointer is compared with null
        // afterwards and not followed.
        seen = &f;
        name = b.Edit1->text();
        rest = b.zhonSuEdit5->text();
        maker = b.ridanweiEdit->text();
        kind = b.ComboBox1->currentIndex();
        mainfei = f.Fmainfei;
        reok = f.reok;
        b.Edit13->setEditText(QStringLiteral("城关镇"));
        b.Edit15->setEditText(QStringLiteral("李四"));
        b.Edit2->setText(QStringLiteral("30"));
        f.Edit2Exit();
        quantity = b.Edit2->text();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(name, kHepB);
    // The rest offered is the one of the yearly summary, 85, and not the balance of 86 in the
    // journal.
    EXPECT_EQ(rest, QStringLiteral("85"));
    EXPECT_EQ(maker, QStringLiteral("-"));  // the newest row has no maker
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(mainfei, 0);
    EXPECT_FALSE(reok);
    EXPECT_EQ(quantity, QStringLiteral("30"));

    // Worked out from the summary: the rest after the line is 85 - 30 = 55, and the quantity
    // issued this year rises from 30 to 60. The stock quantity su is 0 here; it gets its negative
    // value later.
    const ResultSet s = staged();
    ASSERT_EQ(s.rowCount(), 1);
    const QString number = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    EXPECT_EQ(number, QStringLiteral("CU2024031500"));
    const QVariantMap expect{
        {"ricuyes", 1}, {"rikaudate", "2024-03-15"}, {"cname", kHepB}, {"barcode", "6901"}, {"ridanwei", "北方生物"},
        {"yibinho", "B001"}, {"biweiho", "国药准字1"}, {"bijianfa", "P1"}, {"danwei", "支"}, {"dates", "2023-01-01"},
        {"zi", 1}, {"xiaohe", 10}, {"su", 0}, {"ricutype", 3}, {"cusu", 30}, {"sanyu", 55}, {"lancusu", 60},
        {"deisu", 0}, {"lanrisu", 0}, {"cuwanli", "李四"}, {"rucudawei", "城关镇"}, {"xainzhenyindex", 3},
        {"yindex", 1}, {"yesxian", 0}, {"wanli", "张三"}, {"yesnomain", 0}, {"cudanho", number}, {"wendu", "2-8"},
        {"cuyaoji", 7}, {"yesshaoed", 0}, {"Postdate", "2024-03-15"}, {"bazu", "-"}};
    // Values are compared as text, so the types in the map need not match those of the columns.
    for (auto it = expect.begin(); it != expect.end(); ++it)
        EXPECT_EQ(s.value(0, it.key()).toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1"))->rowCount(), 1);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1"))->cellText(0, 6), QStringLiteral("30"));

    // A second line of the same vaccine and kind chains on the first; the dialog proposes its unit.
    QString proposedUnit;
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        proposedUnit = b.Edit13->currentText();
        b.Edit2->setText(QStringLiteral("10"));
        f.Edit2Exit();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    const ResultSet s2 = staged();
    ASSERT_EQ(s2.rowCount(), 2);
    EXPECT_EQ(proposedUnit, QStringLiteral("城关镇"));
    // The second line builds on the first and not on the journal, which is unchanged so far: 55 -
    // 10 = 45 left and 60 + 10 = 70 issued. Both lines carry the same number, as they will form
    // one note.
    EXPECT_EQ(s2.value(1, "sanyu").toInt(), 45);
    EXPECT_EQ(s2.value(1, "lancusu").toInt(), 70);
    EXPECT_EQ(s2.value(1, "cudanho").toString(), number);
}

// The person is not among the stored ones, which makes the line a cash sale: the flag is set and
// the remark reads "已交费". Leaving the person box is what sets this off, so Edit15Exit() has to be
// called.
TEST_F(CukuStaging, ChargedVaccineStagesWithItsCashFlag)
{
    clickVaccine(kFlu);
    int kind = -1, mainfei = -1;
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        kind = b.ComboBox1->currentIndex();
        mainfei = f.Fmainfei;
        b.Edit13->setEditText(QStringLiteral("城关镇"));
        b.Edit15->setEditText(QStringLiteral("赵六"));  // unknown person: cash needed
        f.Edit15Exit();
        b.Edit2->setText(QStringLiteral("4"));
        f.Edit2Exit();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(mainfei, 1);
    const ResultSet s = staged();
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.value(0, "yesshaoed").toInt(), 1);
    EXPECT_EQ(s.value(0, "bazu").toString(), QStringLiteral("已交费"));
    EXPECT_EQ(s.value(0, "yesnomain").toInt(), 1);
    EXPECT_DOUBLE_EQ(s.value(0, "sofei").toDouble(), 25);
    // Quantity times price: 4 at 25 make 100. The cost of 20 is stored per piece.
    EXPECT_DOUBLE_EQ(s.value(0, "yesfei").toDouble(), 100);
    EXPECT_DOUBLE_EQ(s.value(0, "jihofei").toDouble(), 20);
    // No batch row: its texts are "-".
    EXPECT_EQ(s.value(0, "ridanwei").toString(), QStringLiteral("-"));
}

// Three ways in which pressing "出库" stages nothing: no stock in the last two years, a cancelled
// dialog and a missing right.
TEST_F(CukuStaging, StockOutRefusals)
{
    // A vaccine without rows this year or last.
    DataModule1->exec(QStringLiteral("update rikau_n set rikaudate = '2021-05-05' where cname = ?"), {kDtp});
    clickVaccine(kDtp);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(sb.texts(), QStringList{"失效期为：2024的疫苗仓库中没有货物了，怎么出库？"});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    // Cancelled dialog.
    sb.messages.clear();
    // The cancelled dialog still leaves a number in the label, as the number is made before the
    // dialog opens. That is why the label is cleared before the next case.
    clickVaccine(kHepB);
    answerLine(nullptr, false);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(staged().rowCount(), 0);

    // No right: nothing, not even a number.
    page->findChild<QLabel*>(QStringLiteral("Label4"))->clear();
    LoginRights = 0x1ffffbf & ~0x200u;
    // One bit is masked out of the rights, and the refusal has to come before the number is made.
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoRight});
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString());
    EXPECT_EQ(staged().rowCount(), 0);
}

TEST_F(CukuStaging, EditingAStagedLineKeepsItsCashFlagAndChangesItsQuantity)
{
    // The line to be corrected is a cash sale of 4 pieces at 25, out of a stock of 40.
    clickVaccine(kFlu);
    answerLine([](TyicuForm2& f) {
        const auto b = f.boxes();
        b.Edit15->setEditText(QStringLiteral("赵六"));
        f.Edit15Exit();
        b.Edit2->setText(QStringLiteral("4"));
        f.Edit2Exit();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    ASSERT_EQ(staged().rowCount(), 1);

    // Correcting needs a clicked line; the ASSERT on the button keeps the test from waiting on a
    // dialog that never opens.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    ASSERT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->isEnabled());
    bool cashChecked = false, cashEnabled = false, nameEnabled = true;
    QString quantity, rest, remark;
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        cashChecked = b.CheckBox1->isChecked();
        cashEnabled = b.CheckBox1->isEnabled();
        nameEnabled = b.Edit1->isEnabled();
        quantity = b.Edit2->text();
        rest = b.zhonSuEdit5->text();
        remark = b.bazuEdit10->text();
        b.Edit2->setText(QStringLiteral("6"));
        f.Edit2Exit();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->click();
    EXPECT_TRUE(cashChecked);
    EXPECT_TRUE(cashEnabled);
    // The vaccine of a staged line is fixed; only its other data can be corrected.
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(quantity, QStringLiteral("4"));
    // The rest shown is the one stored with the line, 40 - 4 = 36.
    EXPECT_EQ(rest, QStringLiteral("36"));
    EXPECT_EQ(remark, QStringLiteral("已交费"));
    // After the correction no line counts as chosen, so the button is off until the next click.
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->isEnabled());

    const ResultSet s = staged();
    EXPECT_EQ(s.value(0, "cusu").toInt(), 6);
    // The correction also writes the negative stock quantity, which was 0 when the line was
    // staged. The amount follows the new quantity: 6 at 25 make 150.
    EXPECT_EQ(s.value(0, "su").toInt(), -6);
    EXPECT_EQ(s.value(0, "yesshaoed").toInt(), 1);
    EXPECT_DOUBLE_EQ(s.value(0, "yesfei").toDouble(), 150);
    EXPECT_EQ(s.value(0, "sanyu").toInt(), 36);  // not recomputed

    // The corrected quantity reaches the journal.
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(count("select su from rikau_n where cname = ? and ricutype = 3", {kFlu}), -6);
}

// Two lines of different quantity show which one goes: the clicked one, with 5. After the answer
// No the line is still chosen, so the second press works without another click.
TEST_F(CukuStaging, DeletingAStagedLineAsksAndLogsNothing)
{
    stage(kHepB, 5);
    stage(kHepB, 7);
    ASSERT_EQ(staged().rowCount(), 2);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    sb.answer(QMessageBox::No);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
    EXPECT_EQ(staged().rowCount(), 2);

    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
    const ResultSet s = staged();
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.value(0, "cusu").toInt(), 7);
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("警告："));
    EXPECT_EQ(sb.messages.back().text, kDelete);
    // Staged lines are not yet stock movements, so their deletion leaves no trace in the operation
    // log.
    EXPECT_EQ(count("select count(*) from zhozorizi"), 0);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1"))->rowCount(), 1);
}

// ---- confirmation ----------------------------------------------------------------------------

TEST_F(CukuStaging, ConfirmationThatCannotBeWrittenTellsOnceLogsALineAndWritesNothing)
{
    stage(kHepB, 2);
    const int journal = count("select count(*) from rikau_n");
    struct Case {
        const char* what;
        // Makes the fault and returns its owner. A shared_ptr<void> can hold either class and
        // still runs the right destructor, so the fault ends with the pointer.
        std::function<std::shared_ptr<void>()> fault;
        QString box;
        QString logged;  // empty: no line expected
    };
    const Case cases[] = {
        {"another program holds the database",
         [this] { return std::make_shared<ForeignLock>(prog->databasePath(), prog->key()); },
         QStringLiteral("操作没有完成：数据库正被其他程序使用，请稍后再试。\n（database is locked）"), QString()},
        // Room for a line of the log, none for the database's journal (the engine reports the
        // refused write as an I/O error, a full disk as "database or disk is full").
        {"files that may not grow beyond 2 KB", [] { return std::make_shared<FileSizeLimit>(2048); },
         QStringLiteral("操作没有完成：磁盘读写出错。\n（disk I/O error）"), QStringLiteral("confirmStagedNote: disk I/O error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An old log could already hold the line that is looked for below.
        prog->removeErrorLog();
        sb.messages.clear();
        {
            // The fault lasts until the end of this block. It has to be over before the checks,
            // which read the database themselves.
            const auto fault = c.fault();
            sb.answer(QMessageBox::Yes);
            page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
        }
        ASSERT_EQ(sb.messages.size(), 2u);  // the question, then one box
        EXPECT_EQ(sb.messages[1].title, ui::kErrorTitle);
        EXPECT_EQ(sb.messages[1].text, c.box);
        EXPECT_EQ(count("select count(*) from rikau_n"), journal);
        EXPECT_EQ(staged().rowCount(), 1);
        // An open transaction would keep its lock and make the next confirmation fail too.
        EXPECT_FALSE(DataModule1->inTransaction());
        if (!c.logged.isEmpty())
            EXPECT_TRUE(prog->errorLogMessages().contains(c.logged)) << prog->errorLogMessages().join('\n').toStdString();
    }
    // With room again the same note goes through.
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    // The staged line survived both faults unchanged and goes through without being entered again.
    EXPECT_EQ(count("select count(*) from rikau_n"), journal + 1);
    EXPECT_EQ(staged().rowCount(), 0);
}

// Like the test for added notes, but through the real confirmation. The second round puts a later
// note into the same month first, so the new leaf has to be placed before it and not at the end.
TEST_F(CukuStaging, ConfirmationAddsTheNoteAsARebuiltTreeHoldsIt)
{
    struct Case {
        const char* what;
        const char* laterNote;  // a note already in the tree, dated after today in today's month
    };
    for (const Case& c : {Case{"the new note is the last", nullptr}, Case{"a later note stays last", "CU2024032800"}}) {
        if (c.laterNote) {
            addJournalRow(JournalRow().date(QStringLiteral("2024-03-28")).type(3).qty(-1).note(QLatin1String(c.laterNote)));
            page->fillOutNoteTree();
        }
        stage(kHepB, 2);
        const QString number = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
        sb.answer(QMessageBox::Yes);
        page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
        const QStringList added = treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")));
        // Either form of the leaf is accepted here, marked as current or not; the comparison with
        // the rebuilt tree settles where the mark belongs.
        EXPECT_TRUE(added.contains(QStringLiteral("      ") + number) || added.contains(QStringLiteral("      ") + number + " *"))
            << c.what;
        page->fillOutNoteTree();
        EXPECT_EQ(added, treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")))) << c.what;
    }
}

TEST_F(CukuStaging, ConfirmationWritesJournalBatchAndNumberInOneGo)
{
    // Three lines, two of them of a batch that rikau_ci does not know.
    addJournalRow(JournalRow().batch(QStringLiteral("B777")).date(QStringLiteral("2024-03-10")).qty(20));
    // The row of batch B777 is now the newest one of the vaccine, and its barcode differs from the
    // 6901 of the setup. The staged lines are expected to carry it whatever their batch.
    DataModule1->exec(QStringLiteral("update rikau_n set barcode = '6902' where yibinho = 'B777'"));
    clickVaccine(kHepB);
    // Picks a batch before the quantity is set, as the dialog limits the quantity by the rest of
    // the chosen batch.
    auto stageBatch = [this](const QString& batch, int q) {
        answerLine([batch, q](TyicuForm2& f) {
            const auto b = f.boxes();
            b.Edit13->setEditText(QStringLiteral("城关镇"));
            b.Edit15->setEditText(QStringLiteral("李四"));
            b.ComboBox3->setCurrentIndex(b.ComboBox3->findText(batch));
            f.ComboBox3Click();
            b.Edit2->setText(QString::number(q));
            f.Edit2Exit();
        });
        page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    };
    stageBatch(QStringLiteral("B001"), 5);
    stageBatch(QStringLiteral("B777"), 3);
    stageBatch(QStringLiteral("B777"), 2);
    ASSERT_EQ(staged().rowCount(), 3);
    const QString number = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    const int journalBefore = count("select count(*) from rikau_n");

    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(sb.messages.back().text, kConfirm);
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("警告："));

    // The note's rows are read back by number, in the order in which the lines were staged.
    const ResultSet j = rows(QStringLiteral("select * from rikau_n where ricudanho = ? order by ID"), {number});
    ASSERT_EQ(j.rowCount(), 3);
    EXPECT_EQ(count("select count(*) from rikau_n"), journalBefore + 3);
    // Staged quantities are positive, while the journal stores what goes out as negative.
    const int su[] = {-5, -3, -2};
    const char* batch[] = {"B001", "B777", "B777"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(j.value(r, "ricutype").toInt(), 3);
        EXPECT_EQ(j.value(r, "su").toInt(), su[r]);
        EXPECT_EQ(j.value(r, "yibinho").toString(), QLatin1String(batch[r]));
        EXPECT_EQ(j.value(r, "cname").toString(), kHepB);
        EXPECT_EQ(j.value(r, "rucudawei").toString(), QStringLiteral("城关镇"));
        EXPECT_EQ(j.value(r, "cuwanli").toString(), QStringLiteral("李四"));
        EXPECT_EQ(j.value(r, "wanli").toString(), QStringLiteral("张三"));
        EXPECT_EQ(j.value(r, "rikaudate").toString(), QStringLiteral("2024-03-15"));
        EXPECT_EQ(j.value(r, "Postdate").toString(), QStringLiteral("2024-03-15"));
        EXPECT_EQ(j.value(r, "xainzhenyindex").toInt(), 3);
        EXPECT_EQ(j.value(r, "barcode").toString(), QStringLiteral("6902"));  // of the newest journal row
    }
    // Two lines share the unknown batch, but it must get one batch row and not two.
    EXPECT_EQ(count("select count(*) from rikau_ci where yibinho = 'B777'"), 1);
    EXPECT_EQ(rows(QStringLiteral("select dates from rikau_ci where yibinho = 'B777'")).value(0, 0).toString(),
              QStringLiteral("2024-03-15"));
    // The batch that was known before must not get a second row either.
    EXPECT_EQ(count("select count(*) from rikau_ci where yibinho = 'B001'"), 1);
    // The staged lines and the pending number are used up together: the list is empty and the
    // number has moved to cuDanHo.
    EXPECT_EQ(count("select count(*) from zuxianqikau"), 0);
    EXPECT_EQ(rows(QStringLiteral("select DanHo from cuDanHo")).value(0, 0).toString(), number);

    // The page shows the new note.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString());
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1"))->rowCount(), 0);
    ASSERT_NE(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem(), nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0), number);
    // After the confirmation the page turns to the issued rows of the new note, as if its leaf had
    // been clicked.
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), 1);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 3);
    EXPECT_TRUE(page->findChild<QAction*>(QStringLiteral("MenuItem1"))->isEnabled());

    // The next number counts the confirmed note.
    page->SpeedButton12Click();
    // One confirmed number makes N = 1, so the number ends in "01".
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("CU2024031501"));
}

TEST_F(CukuStaging, ConfirmationRefusalsWriteNothing)
{
    // Empty list.
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(sb.texts(), QStringList{"出库表中没有数据，如何出库？"});

    stage(kHepB, 5);
    stage(kHepB, 4);
    const QString number = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    const int journalBefore = count("select count(*) from rikau_n");
    // The state that each refusal has to leave behind: same journal, two staged lines, no
    // confirmed number, the one batch row of the setup, and the pending number still in the label.
    auto unchanged = [&] {
        EXPECT_EQ(count("select count(*) from rikau_n"), journalBefore);
        EXPECT_EQ(count("select count(*) from zuxianqikau"), 2);
        EXPECT_EQ(count("select count(*) from cuDanHo"), 0);
        EXPECT_EQ(count("select count(*) from rikau_ci"), 1);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), number);
    };

    // Answered No.
    sb.messages.clear();
    sb.answer(QMessageBox::No);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    unchanged();

    // No right.
    LoginRights = 0x200u ^ 0x1ffffbf;
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    // Only the last message is looked at, because the question answered with No stands in the list
    // before it.
    EXPECT_EQ(sb.texts().last(), kNoRight);
    unchanged();
    LoginRights = 0x1ffffbf;

    // A failure in the middle, at the batch row of the second line, undoes the first line too.
    DataModule1->exec(QStringLiteral("update zuxianqikau set yibinho = 'NEW' where ID = (select max(ID) from zuxianqikau)"));
    DataModule1->exec(QStringLiteral("create trigger fail_ci before insert on rikau_ci "
                                     "begin select raise(abort, 'disk full'); end"));
    // The staged rows were changed directly in the table, so the page has to read them again
    // before the button is pressed.
    page->TabSheet3Show();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_TRUE(sb.texts().last().contains(QStringLiteral("disk full")));
    unchanged();
    // The trigger would stop the next case for the wrong reason.
    DataModule1->exec(QStringLiteral("drop trigger fail_ci"));

    // A line without a positive quantity stops the whole note.
    DataModule1->exec(QStringLiteral("update zuxianqikau set cusu = 0 where ID = (select max(ID) from zuxianqikau)"));
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_TRUE(sb.texts().last().contains(QStringLiteral("不能出库")));
    unchanged();
    // Outgoing rows are stored as negative quantities; a positive one of type 3 would add stock
    // instead of taking it.
    EXPECT_EQ(count("select count(*) from rikau_n where su > 0 and ricutype = 3"), 0);
}

TEST_F(CukuStaging, ConfirmationOfANumberLeftInConfirmedNumbersSucceeds)
{
    // The note of the newest number was merged away: only cuDanHo still holds the next number.
    DataModule1->exec(QStringLiteral("insert into cuDanHo (ID, DanHo) values (1, 'CU2024031501')"));
    // The plain number "…01" is taken, so the staged line gets a longer one that is free. The
    // confirmation then records it beside the old one, which gives two entries.
    stage(kHepB, 5);
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(count("select count(*) from cuDanHo"), 2);
    EXPECT_EQ(count("select count(*) from zuxianqikau"), 0);
}

// Batch B001 of 乙肝疫苗 holds 86; staged lines of it share that rest.
TEST_F(CukuStaging, StagedLinesOfOneBatchShareItsRest)
{
    // Takes 60 of the 86, which leaves 26 for the next line although nothing has been written to
    // the journal yet.
    stage(kHepB, 60);
    ASSERT_EQ(staged().rowCount(), 1);

    // A new line is offered what the first leaves, and cannot take more.
    QString offered, proposed, clamped;
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        offered = f.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text();
        proposed = b.Edit2->text();
        // Setting the text is enough to set off the limit: 50 typed turns into 26 at once, without
        // leaving the box.
        b.Edit2->setText(QStringLiteral("50"));
        clamped = b.Edit2->text();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(offered, QStringLiteral("26"));
    EXPECT_EQ(proposed, QStringLiteral("26"));
    EXPECT_EQ(clamped, QStringLiteral("26"));
    ASSERT_EQ(staged().rowCount(), 2);
    EXPECT_EQ(staged().value(1, "cusu").toInt(), 26);

    // Correcting the first line: the other line's 26 does not count for it, so 60 stays, 61 is
    // refused by the dialog.
    const QStringList before = sb.texts();
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    answerLine([&](TyicuForm2& f) {
        const auto b = f.boxes();
        // The name box is disabled for a staged line, so answerLine() has not filled the batch's
        // rest. Leaving the batch box does it: 86 - 26 = 60, with the line's own quantity not held
        // against it.
        f.ComboBox3Exit();
        offered = f.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text();
        b.Edit2->setText(QStringLiteral("61"));
        clamped = b.Edit2->text();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->click();
    EXPECT_EQ(offered, QStringLiteral("60"));
    EXPECT_EQ(clamped, QStringLiteral("60"));
    EXPECT_EQ(staged().value(0, "cusu").toInt(), 60);

    // Without the batch fill the clamp does not run; the dialog's OK check refuses then.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    answerLine([&](TyicuForm2& f) {
        f.boxes().Edit2->setText(QStringLiteral("61"));
        // The OK handler is called directly, and the dialog is then cancelled, since the refusal
        // leaves it open.
        f.BitBtn1Click();
    }, false);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->click();
    EXPECT_EQ(sb.texts().mid(before.size()), QStringList{QStringLiteral("好象仓库中没有这么多疫苗了!!")});
    EXPECT_EQ(staged().value(0, "cusu").toInt(), 60);

    // A third line finds nothing left of the batch.
    answerLine([&](TyicuForm2& f) { offered = f.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text(); },
               false);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    // 60 and 26 staged use up the 86.
    EXPECT_EQ(offered, QStringLiteral("0"));
    EXPECT_EQ(staged().rowCount(), 2);
}

TEST_F(CukuStaging, NoteThatWouldTakeABatchBelowZeroIsRefusedWhole)
{
    stage(kHepB, 60);
    stage(kHepB, 20);
    // Meanwhile another issue took 10 of the batch: 76 are left for the 80 staged.
    addJournalRow(JournalRow().date(QStringLiteral("2024-03-14")).type(3).qty(-10).note(QStringLiteral("CU9")));
    // Taken after the foreign issue, so that the comparison below covers just what the
    // confirmation wrote.
    const int journalBefore = count("select count(*) from rikau_n");
    const QString number = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    sb.messages.clear();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    // Neither line is too large by itself, 60 and 20 against 76; only their sum of 80 is. The
    // check therefore has to add up the lines of a batch before anything is written.
    EXPECT_EQ(sb.texts().last(), QStringLiteral("乙肝疫苗 批号B001 的剩余数量只有76，出库数量不能大于剩余数量！"));
    EXPECT_EQ(count("select count(*) from rikau_n"), journalBefore);
    EXPECT_EQ(count("select count(*) from zuxianqikau"), 2);
    EXPECT_EQ(count("select count(*) from cuDanHo"), 0);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), number);

    // With the second line lowered to what is left, the note goes out.
    DataModule1->exec(QStringLiteral("update zuxianqikau set cusu = 16 where ID = (select max(ID) from zuxianqikau)"));
    page->TabSheet3Show();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    // 60 + 16 = 76 takes the batch down to exactly zero, which is allowed.
    EXPECT_EQ(count("select coalesce(sum(su), 0) from rikau_n where cname = ? and yibinho = 'B001'", {kHepB}), 0);
    EXPECT_EQ(count("select count(*) from zuxianqikau"), 0);
}

// A line is clicked and then disappears through another command. The buttons for correcting and
// deleting must go off with it, or they would act on a line that is no longer there.
TEST_F(CukuStaging, StagedLineButtonsFollowTheList)
{
    stage(kHepB, 5);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->isEnabled());
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->isEnabled());
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    ASSERT_EQ(count("select count(*) from zuxianqikau"), 0);
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton10"))->isEnabled());
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->isEnabled());

    // The same when the last line is deleted.
    stage(kHepB, 5);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), 0);
    ASSERT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->isEnabled());
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
    ASSERT_EQ(count("select count(*) from zuxianqikau"), 0);
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->isEnabled());
}

// Another note recorded the pending number meanwhile: the note takes a fresh one and confirms then.
TEST_F(CukuStaging, TakenNumberIsReplacedAndTheNoteConfirmsAgain)
{
    stage(kHepB, 5);
    stage(kHepB, 4);
    const QString taken = page->findChild<QLabel*>(QStringLiteral("Label4"))->text();
    ASSERT_EQ(taken, QStringLiteral("CU2024031500"));
    // Puts the pending number among the confirmed ones, as another station would. This also makes
    // the newest ID 1, so the replacement ends in "01".
    DataModule1->exec(QStringLiteral("insert into cuDanHo (DanHo) values (?)"), {taken});
    const int journalBefore = count("select count(*) from rikau_n");
    const QString fresh = QStringLiteral("CU2024031501");
    sb.messages.clear();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(sb.texts().last(), QStringLiteral("单号%1已被使用，已换成新单号%2，请再确认一次。").arg(taken, fresh));
    // The first attempt only swaps the number. Nothing is issued until the operator has seen the
    // new number and confirms again.
    EXPECT_EQ(count("select count(*) from rikau_n"), journalBefore);
    EXPECT_EQ(count("select count(*) from cuDanHo"), 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), fresh);
    // The staged lines must carry the new number as well, because the pending number is read back
    // from them when the page is shown.
    EXPECT_EQ(count("select count(*) from zuxianqikau where cudanho = ?", {fresh}), 2);

    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(count("select count(*) from rikau_n where ricudanho = ?", {fresh}), 2);
    EXPECT_EQ(count("select count(*) from cuDanHo where DanHo = ?", {fresh}), 1);
    EXPECT_EQ(count("select count(*) from zuxianqikau"), 0);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString());
}

// ---- issued rows: delete, cancel, correct -------------------------------------------------

struct DeleteCase {
    const char* name;
    bool fromIssuedGrid;  // "撤销出库" on the issued grid, else "删除" on the journal
};

// Hides the difference between the two places behind grid(), button() and pick(), so that the test
// bodies hold for both.
class CukuDeleteRow : public CukuTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    void SetUp() override
    {
        CukuTest::SetUp();
        addTypes();
        addJournal();
        // ids leaves out the row of the other vaccine, so index 4 is the fifth row of kHepB.
        issued = ids[4];  // 2024-02-01, type 3, note CU2024020100
        newPage();
    }
    DbGrid* grid() {
        return GetParam().fromIssuedGrid ? page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))
                                         : page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"));
    }
    QAbstractButton* button() {
        // The cast gives both branches of the conditional one common pointer type.
        return GetParam().fromIssuedGrid
                   ? static_cast<QAbstractButton*>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1")))
                   : &fake.NewSpeedButton14;
    }
    void pick()
    {
        // The issued grid is filled by clicking the note, the journal by clicking the vaccine.
        // Either way the row itself must be clicked too, which enables the button.
        if (GetParam().fromIssuedGrid)
            clickNote({"2024", "2 月", "CU2024020100"});
        else
            clickVaccine(kHepB);
        clickRow(grid(), rowOfId(grid(), issued));
        ASSERT_TRUE(button()->isEnabled());
    }
    int rowsOfIssued() { return count("select count(*) from rikau_n where ID = ?", {issued}); }
    qint64 issued = 0;
};

// Goes through the guards in turn: the right, the question, the paid flag, and at last the
// deletion. Each refusal must leave the row in place, and the log gets its single entry from the
// deletion that succeeds.
TEST_P(CukuDeleteRow, RightQuestionPaidGuardAndLog)
{
    pick();
    LoginRights = 0x1ffffbf & ~0x10000u;
    button()->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoRight});
    EXPECT_EQ(rowsOfIssued(), 1);
    LoginRights = 0x1ffffbf;

    sb.answer(QMessageBox::No);
    button()->click();
    EXPECT_EQ(rowsOfIssued(), 1);

    // The flag is set directly in the table while the row stands chosen in the grid; the refusal
    // has to come all the same.
    DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed = 1 where ID = ?"), {issued});
    sb.answer(QMessageBox::Yes);
    button()->click();
    EXPECT_EQ(sb.texts().last(), QStringLiteral("已收费的疫苗不能删除！"));
    EXPECT_EQ(rowsOfIssued(), 1);
    EXPECT_EQ(count("select count(*) from zhozorizi"), 0);

    DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed = 0 where ID = ?"), {issued});
    const int before = grid()->rowCount();
    sb.answer(QMessageBox::Yes);
    button()->click();
    EXPECT_EQ(rowsOfIssued(), 0);
    // The grid must follow without a new click on the note or the vaccine, and the button goes off
    // because the chosen row is gone.
    EXPECT_EQ(grid()->rowCount(), before - 1);
    EXPECT_EQ(rowOfId(grid(), issued), -1);
    EXPECT_FALSE(button()->isEnabled());
    const ResultSet log = rows(QStringLiteral("select * from zhozorizi"));
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, "zoname").toString(), QStringLiteral("出货管理"));
    // The entry keeps the ID and the vaccine's name, which can no longer be looked up in the
    // journal.
    EXPECT_EQ(log.value(0, "bazu").toString(), QStringLiteral("删除：ID:%1 %2").arg(issued).arg(kHepB));
    EXPECT_EQ(log.value(0, "wanli").toString(), QStringLiteral("张三"));
}

// The trigger makes the database refuse the deletion. The log entry must not stand without the
// deletion it reports, and the row must stay visible in the grid.
TEST_P(CukuDeleteRow, FailedDeleteKeepsRowAndWritesNoLog)
{
    pick();
    DataModule1->exec(QStringLiteral("create trigger no_delete before delete on rikau_n "
                                     "begin select raise(abort, 'locked'); end"));
    sb.answer(QMessageBox::Yes);
    button()->click();
    EXPECT_TRUE(sb.texts().last().contains(QStringLiteral("locked")));
    EXPECT_EQ(sb.messages.back().title, ui::kErrorTitle);  // the error box
    EXPECT_EQ(rowsOfIssued(), 1);
    EXPECT_EQ(count("select count(*) from zhozorizi"), 0);
    EXPECT_NE(rowOfId(grid(), issued), -1);
}

INSTANTIATE_TEST_SUITE_P(Cuku, CukuDeleteRow,
                         ::testing::Values(DeleteCase{"JournalDelete", false}, DeleteCase{"CancelIssued", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Prepares the issue of 2024-02-01 with a person, a temperature, a price and the paid flag, so
// that the dialog has something to show in each of these boxes.
class CukuEditRow : public CukuTest {
protected:
    void SetUp() override
    {
        CukuTest::SetUp();
        addTypes();
        addJournal();
        DataModule1->exec(QStringLiteral("update rikau_n set cuwanli = '李四', wendu = '2-8', yesshaoed = 1, "
                                         "sofei = 3 where ID = ?"),
                          {ids[4]});
        newPage();
        // Fills the journal grid, in whose rows the tests click; row 4 is the prepared issue.
        clickVaccine(kHepB);
    }
    void answerRow(std::function<void(TinputcicuForm2&)> edit, bool ok = true) { answer<TinputcicuForm2>(edit, ok); }
};

// The button can be pressed for a purchase, and the refusal comes as a message. In both cases no
// dialog may open.
TEST_F(CukuEditRow, OnlyIssuesAndSalesCanBeEdited)
{
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 0);  // a purchase
    fake.NewSpeedButton15.click();
    EXPECT_EQ(sb.texts(), QStringList{"只能修改下发和售出的疫苗！"});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    LoginRights = 0x1ffffbf & ~0x10000u;
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 4);
    fake.NewSpeedButton15.click();
    EXPECT_EQ(sb.texts().last(), kNoRight);
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
}

// Shows the round trip of a row: the stored -20 appears as 20 in the dialog, and the 25 entered
// there goes back as -25. The row is marked as paid, which prevents deleting it but not correcting
// it.
TEST_F(CukuEditRow, EditWritesQuantityPriceAmountAndBatchTexts)
{
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 4);
    QString quantity, caption, okText, qtyLabel, unit, person, temp;
    QStringList types;
    int type = -1;
    bool paid = false;
    answerRow([&](TinputcicuForm2& f) {
        const auto b = f.boxes();
        caption = f.windowTitle();
        quantity = b.Edit9->text();
        okText = f.findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->text();
        qtyLabel = f.findChild<QLabel*>(QStringLiteral("Label11"))->text();
        for (int i = 0; i < b.ComboBox1->count(); ++i)
            types << b.ComboBox1->itemText(i);
        // The position in the list of types equals the stored ricutype, so the order of the words
        // must not change.
        type = b.ComboBox1->currentIndex();
        paid = b.CheckBox1->isChecked();
        unit = b.Edit15->currentText();
        person = b.Edit14->currentText();
        temp = b.Edit13->text();
        b.Edit9->setText(QStringLiteral("25"));
        b.Edit4->setText(QStringLiteral("2.5"));
        b.Edit3->setText(QStringLiteral("南方生物"));
        b.CheckBox1->setChecked(false);
        b.Edit10->setText(QStringLiteral("改"));
        b.DateTimePicker3->setDate(QDate(2024, 2, 3));
    });
    fake.NewSpeedButton15.click();
    EXPECT_EQ(caption, QStringLiteral("出库修改："));
    EXPECT_EQ(quantity, QStringLiteral("20"));
    EXPECT_EQ(okText, QStringLiteral("修改"));
    EXPECT_EQ(qtyLabel, QStringLiteral("出库数量："));
    EXPECT_EQ(types, TinputcicuForm2::outboundTypeWords());
    EXPECT_EQ(type, 3);
    EXPECT_TRUE(paid);
    EXPECT_EQ(unit, QStringLiteral("城关镇"));
    EXPECT_EQ(person, QStringLiteral("李四"));
    EXPECT_EQ(temp, QStringLiteral("2-8"));

    const ResultSet r = rows(QStringLiteral("select * from rikau_n where ID = ?"), {ids[4]});
    EXPECT_EQ(r.field("su").toInt(), -25);
    EXPECT_DOUBLE_EQ(r.field("sofei").toDouble(), 2.5);
    // Worked out from the new quantity and price: 25 at 2.5 make 62.5.
    EXPECT_DOUBLE_EQ(r.field("yesfei").toDouble(), 62.5);
    EXPECT_EQ(r.field("ridanwei").toString(), QStringLiteral("南方生物"));
    EXPECT_EQ(r.field("bazu").toString(), QStringLiteral("改"));
    EXPECT_EQ(r.field("yesshaoed").toInt(), 0);
    EXPECT_EQ(r.field("rikaudate").toString(), QStringLiteral("2024-02-03"));
    EXPECT_EQ(r.field("wanli").toString(), QStringLiteral("张三"));
    // Maker and remark are kept in the batch row as well, so a correction of one journal row
    // reaches the batch too.
    const ResultSet ci = rows(QStringLiteral("select * from rikau_ci where cname = ? and yibinho = 'B001'"), {kHepB});
    EXPECT_EQ(ci.field("ridanwei").toString(), QStringLiteral("南方生物"));
    EXPECT_EQ(ci.field("bazu").toString(), QStringLiteral("改"));
    // The journal is shown again with the new balance.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->cellText(7, 7), QStringLiteral("81"));

    // Cancel changes nothing.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 4);
    answerRow([](TinputcicuForm2& f) { f.boxes().Edit9->setText(QStringLiteral("1")); }, false);
    fake.NewSpeedButton15.click();
    EXPECT_EQ(count("select su from rikau_n where ID = ?", {ids[4]}), -25);
}

// ---- whole notes: merge and delete ------------------------------------------------------------

class CukuWholeNote : public CukuTest {
protected:
    void SetUp() override
    {
        CukuTest::SetUp();
        addTypes();
        addBatchRow(BatchRow());
        addJournalRow(JournalRow().date(QStringLiteral("2024-01-02")).qty(500));
        for (int i = 0; i < 2; ++i)
            addJournalRow(JournalRow().date(QStringLiteral("2024-03-01")).type(3).qty(-5).note(QStringLiteral("CU2024030100")));
        addJournalRow(JournalRow().date(QStringLiteral("2024-03-05")).type(3).qty(-7).note(QStringLiteral("CU2024030500")));
        DataModule1->exec(QStringLiteral("insert into cuDanHo (DanHo) values ('CU2024030100'), ('CU2024030500')"));
        newPage();
        clickNote({"2024", "3 月", "CU2024030100"});
    }
    // Answers one merge dialog and notes what it showed, so it has to be called again before each
    // further attempt that gets as far as the dialog.
    void answerMerge(const QString& target, bool ok = true)
    {
        answer<TdanrenForm1>(
            [this, target](TdanrenForm1& f) {
                mergeLabel = f.findChild<QLabel*>(QStringLiteral("Label1"))->text();
                mergeProposal = f.target();
                f.setTarget(target);
            },
            ok);
    }
    int ofNote(const char* no) { return count("select count(*) from rikau_n where ricudanho = ?", {QLatin1String(no)}); }
    // Reads the leaves of March 2024 from the tree, to see whether it followed the database.
    QStringList marchNotes() {
        return childTexts(child(
            child(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0), "2024"), "3 月"));
    }
    QString mergeLabel, mergeProposal;
};

// Four attempts with the same source: a target that does not exist, a cancelled dialog, a question
// answered with No, and one that goes through. The rows may move in the last one only.
TEST_F(CukuWholeNote, MergeMovesRowsIntoAnExistingNote)
{
    answerMerge(QStringLiteral("CU2024039999"));
    page->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    EXPECT_EQ(mergeLabel, QStringLiteral("把单号:CU2024030100 合并到："));
    // The dialog proposes the source's own number, so the operator has to change it.
    EXPECT_EQ(mergeProposal, QStringLiteral("CU2024030100"));
    EXPECT_EQ(sb.texts(), QStringList{"没有这个：CU2024039999单号,怎么合并？"});
    EXPECT_EQ(ofNote("CU2024030100"), 2);

    answerMerge(QStringLiteral("CU2024030500"), false);
    page->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    EXPECT_EQ(ofNote("CU2024030100"), 2);

    answerMerge(QStringLiteral("CU2024030500"));
    sb.answer(QMessageBox::No);
    page->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    EXPECT_EQ(sb.messages.back().text, QStringLiteral("真的要把：单号CU2024030100合并到这个：CU2024030500单号吗？"));
    EXPECT_EQ(sb.messages.back().title, QStringLiteral("提示："));
    EXPECT_EQ(ofNote("CU2024030100"), 2);

    answerMerge(QStringLiteral("CU2024030500"));
    sb.answer(QMessageBox::Yes);
    page->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    EXPECT_EQ(ofNote("CU2024030100"), 0);
    // The target's own row and the two moved ones make three.
    EXPECT_EQ(ofNote("CU2024030500"), 3);
    EXPECT_EQ(marchNotes(), QStringList{"CU2024030500"});
    // The number merged away stays among the confirmed ones and is therefore not given out again.
    EXPECT_EQ(count("select count(*) from cuDanHo"), 2);
    EXPECT_EQ(count("select count(*) from zhozorizi"), 0);

    // No dialog answer is prepared here, for the right is checked before the dialog opens.
    LoginRights = 0;
    clickNote({"2024", "3 月", "CU2024030500"});
    page->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    EXPECT_EQ(sb.texts().last(), kNoRight);
}

TEST_F(CukuWholeNote, AfterDeletingTheLastNoteTheNextNewOneLandsAsARebuiltTreeHoldsIt)
{
    // The note deleted is the last leaf, which the tree had treated as its end. The note added
    // next is dated earlier, and the mark must fall on CU2024030100, now the last one.
    clickNote({"2024", "3 月", "CU2024030500"});
    sb.answer(QMessageBox::Yes);
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    ASSERT_EQ(ofNote("CU2024030500"), 0);
    // Read after the deletion, which removed the row with the highest ID; a value from before
    // could be too high for the new row to be found.
    const qint64 last = count("select max(ID) from rikau_n");
    addJournalRow(JournalRow().date(QStringLiteral("2024-02-01")).type(3).qty(-1).note(QStringLiteral("CU2024020100")));
    page->addOutNotesAfter(last);
    const QStringList added = treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")));
    EXPECT_TRUE(added.contains(QStringLiteral("      CU2024030100 *")));
    page->fillOutNoteTree();
    EXPECT_EQ(added, treeDump(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))));
}

// One paid row protects the whole note, its unpaid row included. Once the flag is cleared the note
// goes as a whole, with one log entry for each of its rows.
TEST_F(CukuWholeNote, DeleteGuardsPaidRowsLogsAndRemovesTheNote)
{
    sb.answer(QMessageBox::No);
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    EXPECT_EQ(ofNote("CU2024030100"), 2);

    DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed = 1 where ID = (select max(ID) from rikau_n "
                                     "where ricudanho = 'CU2024030100')"));
    sb.answer(QMessageBox::Yes);
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    EXPECT_EQ(sb.texts().last(), QStringLiteral("已收费的疫苗不能删除！"));
    EXPECT_EQ(ofNote("CU2024030100"), 2);
    EXPECT_EQ(marchNotes(), (QStringList{"CU2024030100", "CU2024030500"}));

    DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed = 0"));
    // The IDs are needed for the log texts and have to be read while the rows still exist.
    const ResultSet doomed = rows(QStringLiteral("select ID from rikau_n where ricudanho = 'CU2024030100' order by ID"));
    sb.answer(QMessageBox::Yes);
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    EXPECT_EQ(sb.messages.back().text, kDelete);
    EXPECT_EQ(ofNote("CU2024030100"), 0);
    EXPECT_EQ(ofNote("CU2024030500"), 1);
    // The other note of the month keeps its leaf.
    EXPECT_EQ(marchNotes(), QStringList{"CU2024030500"});
    // As with a merge, the deleted note's number stays taken.
    EXPECT_EQ(count("select count(*) from cuDanHo"), 2);
    const ResultSet log = rows(QStringLiteral("select zoname, bazu from zhozorizi order by ID"));
    ASSERT_EQ(log.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(log.value(r, 0).toString(), QStringLiteral("出货管理"));
        EXPECT_EQ(log.value(r, 1).toString(), QStringLiteral("删除：ID:%1 %2").arg(doomed.value(r, 0).toLongLong()).arg(kHepB));
    }
}

TEST_F(CukuWholeNote, FailedNoteDeleteIsReportedAndChangesNothing)
{
    // The trigger refuses the note's row with the highest ID only. The other row could be deleted,
    // so finding both rows afterwards shows that the deletion is undone as a whole.
    DataModule1->exec(QStringLiteral("create trigger no_delete before delete on rikau_n "
                                     "when old.ID = (select max(ID) from rikau_n where ricudanho = 'CU2024030100') "
                                     "begin select raise(abort, 'locked'); end"));
    sb.answer(QMessageBox::Yes);
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    EXPECT_TRUE(sb.texts().last().contains(QStringLiteral("locked")));
    EXPECT_EQ(sb.messages.back().title, ui::kErrorTitle);  // the error box
    EXPECT_EQ(ofNote("CU2024030100"), 2);
    EXPECT_EQ(count("select count(*) from zhozorizi"), 0);
    // The leaf must stay as well, since the note still exists.
    EXPECT_EQ(marchNotes(), (QStringList{"CU2024030100", "CU2024030500"}));

    LoginRights = 0x1ffffbf & ~0x10000u;
    page->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger();
    EXPECT_EQ(sb.texts().last(), kNoRight);
}

// ---- picture for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='CukuStaging.DISABLED_Screenshot'
TEST_F(CukuStaging, DISABLED_Screenshot)
{
    // Gives the picture the program's look instead of the plain one of the tests.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    // Two staged lines and a chosen journal row keep the picture from showing empty lists.
    stage(kHepB, 5);
    stage(kHepB, 3);
    clickVaccine(kHepB);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 4);

    // The page between the main window's tool bar panel and status bar, as the main window holds it.
    QWidget frame;
    auto* v = new QVBoxLayout(&frame);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    fake.NewSpeedButton15.setText(QStringLiteral("修改"));
    fake.NewSpeedButton14.setText(QStringLiteral("删除"));
    for (QWidget* w : std::initializer_list<QWidget*>{&fake.NewSpeedButton15, &fake.NewSpeedButton14, &fake.Label13})
        bar->addWidget(w);
    bar->addStretch();
    v->addLayout(bar);
    // The frame becomes the parent of the page and of the host's widgets for the time of the
    // picture, which has to be taken back before the frame is destroyed.
    page->setParent(&frame);
    v->addWidget(page.get(), 1);
    auto* status = new QHBoxLayout;
    for (int i = 0; i < 5; ++i)
        status->addWidget(&fake.panels[i], i == 4 ? 1 : 0);
    v->addLayout(status);
    frame.resize(1280, 720);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Leaves time for the layout and the painting to settle before the picture is taken.
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    EXPECT_TRUE(frame.grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/cuku.png")));
    // A QWidget deletes its children when it is destroyed. The page belongs to a unique_ptr and
    // the host's widgets are members of fake, so each must leave the frame before it goes out of
    // scope, or it would be destroyed twice.
    page->setParent(nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{&fake.NewSpeedButton15, &fake.NewSpeedButton14, &fake.Label13})
        w->setParent(&fake.owner);
    for (QLabel& l : fake.panels)
        l.setParent(nullptr);
}

}  // namespace

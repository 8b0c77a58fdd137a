// The vaccine journal window: its rows and running balance, the printed register (recorded pages
// and a landscape PDF read back), the carry-over cache and the printer choice combo.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "app/pdfcheck.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "print/print_fixture.h"
#include "print/printers.h"
#include "reports/printerChoice.h"
#include "reports/yimaoyaoUnit1.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"

namespace {

using namespace pdfcheck;

const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kBcg = QStringLiteral("卡介苗");
const QString kShortBatch = QStringLiteral("B00001");     // 6 characters: one line
const QString kLongBatch = QStringLiteral("201603ABC");   // 9 characters: 6 over 3

// Each test gets its own fixture object, and prog and clock are built before SetUp runs, so the
// vaccine types and journal rows go into that test's own program directory and the window takes
// 2016 as the current year. The tests reach widgets by object name: if one is renamed, findChild
// returns null and the test crashes instead of failing cleanly.
class JournalTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The login name is a global that the window reads when it stores a carry-over; the cache
        // test expects it back in the wanli column.
        LoginDisplayName = QStringLiteral("张三");
        addVaccineType(QStringLiteral("一类疫苗"), kHepB, 1);
        addVaccineType(QStringLiteral("一类疫苗"), kBcg, 2);
        // This vaccine puts a second category at the end of the tree, and the tree test expects
        // that last category to be selected when the window opens.
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("狂犬疫苗"), 1, 0, 1);
    }
    void TearDown() override
    {
        // Being a global, the name would otherwise still be set for the tests that run later in
        // the same process.
        LoginDisplayName.clear();
        PrintTest::TearDown();
    }

    // yiji decides a text of the register: 1 prints 冻干 and 0 prints 液体. The vaccine name stays at
    // BatchRow's default here; the long-text test sets its own.
    static void batch(const QString& yibinho, const QString& weigei, int yiji, const QString& biweiho)
    {
        BatchRow b;
        b.yibinho = yibinho;
        b.weigei = weigei;
        b.yiji = yiji;
        addBatchRow(b);
        // The update finds the row by its batch number, so addBatchRow has to come first. bijianfa
        // becomes S plus that number, which is why B00001 prints as SB00001.
        DataModule1->exec(QStringLiteral("update rikau_ci set biweiho = ?, bijianfa = ? where yibinho = ?"),
                          {biweiho, QStringLiteral("S") + yibinho, yibinho});
    }
    // su carries its sign: receipts and returns from below are positive, issues and returns to the
    // upper level negative, so a balance is the plain sum of su. The name stays at JournalRow's
    // default, which the tests read back as kHepB.
    static JournalRow row(const QString& date, int type, int su, const QString& yibinho = kShortBatch)
    {
        // The fixed expiry date shows that the register prints months and days without leading
        // zeros: 2019-03-07 becomes 2019-3 over -7.
        return JournalRow().date(date).type(type).qty(su).batch(yibinho).expiry(QStringLiteral("2019-03-07"));
    }

    // Hepatitis B over two years, its own batches with their own attributes, a BCG row between
    // them and a row whose batch has no master row. Balances by hand: 100 50 70 100 90 85.
    void fixture()
    {
        batch(kShortBatch, QStringLiteral("0.5ml"), 1, QStringLiteral("国药准字A"));
        batch(kLongBatch, QStringLiteral("10ug/0.5ml"), 0, QStringLiteral("国药准字B"));
        addJournalRow(row(QStringLiteral("2015-06-01"), 1, 100).unit(QStringLiteral("市疾控中心")));
        addJournalRow(row(QStringLiteral("2016-01-05"), 3, -50).unit(QStringLiteral("城关镇卫生院")));
        // If these 7 doses leaked into the hepatitis B sum, the balance of 2016-03-12 would be 77
        // instead of 70.
        addJournalRow(JournalRow().name(kBcg).date(QStringLiteral("2016-02-01")).qty(7));
        addJournalRow(row(QStringLiteral("2016-03-12"), 2, 20).unit(QStringLiteral("城关镇卫生院")));
        // The eight characters of the remark are chosen for their line breaks: the register prints
        // them as 3 + 3 + 2.
        addJournalRow(row(QStringLiteral("2016-04-01"), 1, 30, kLongBatch).remark(QStringLiteral("冷链运输全程记录")));
        addJournalRow(row(QStringLiteral("2016-05-01"), 6, -10, kLongBatch));
        // No batch() call creates B999, so this row has to survive the lookup of its attributes
        // and still count in the balance: 90 - 5 = 85.
        addJournalRow(row(QStringLiteral("2016-06-01"), 3, -5, QStringLiteral("B999")));
    }

    // The tree node of a vaccine (or a category, or the root for an empty name).
    QTreeWidgetItem* node(TyimaoyaoForm1& w, const QString& text)
    {
        QTreeWidgetItem* root = w.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0);
        if (text.isEmpty())
            return root;
        // The match takes the whole text at any depth, so a category and a vaccine are found the
        // same way. If a text occurred twice, the first hit would win.
        const auto found = w.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))
                               ->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A missing node ends only this helper, not the calling test, because ASSERT_NE returns from
    // the function it stands in.
    void click(TyimaoyaoForm1& w, const QString& text)
    {
        QTreeWidgetItem* item = node(w, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        w.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->setCurrentItem(item);
        // setCurrentItem does not emit itemClicked, so the signal is sent by hand; the window
        // fills its grid in answer to the click.
        w.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->itemClicked(item, 0);
    }
    // Values are compared as text, which hides their type; the test of the balances therefore
    // checks the type of sanyu separately.
    static QStringList column(const stockviews::Rows& rows, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << rows.value(r, field).toString();
        return out;
    }
    // Prints the register of a vaccine shown with the year limit off; the pages as text.
    std::vector<QStringList> recordRegister(const QString& name)
    {
        TyimaoyaoForm1 w;
        // The year limit is read when a vaccine is clicked, so the radio button has to be set
        // before the click.
        w.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
        click(w, name);
        // Recording must be set up before the print button is pressed. The preview box is ticked
        // when the window opens, so the job goes to the recorded preview and not to a file.
        capturePreview(*w.MWPrintObject1);
        w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->click();
        // The pages are returned by value, so they outlive the window, which is destroyed here.
        return shown;
    }

    TempProgramDir prog;
    // With this date the default year limit keeps the five hepatitis B rows of 2016, and the
    // carry-over is the stock left from 2015.
    sysclock::FakeClock clock{QDateTime(QDate(2016, 7, 1), QTime(9, 0))};
};

// ---- journal rows ---------------------------------------------------------------------------

TEST_F(JournalTest, RowsCarryTheRunningBalanceOverEveryYearAndTheirOwnBatch)
{
    fixture();
    // Year 0 means no limit. A limit only hides rows: 2016 starts at 50, which is the hidden 100
    // of 2015 less 50. A year without rows gives an empty result and no carry-over row.
    const struct {
        int year;
        QStringList dates, balances;
    } cases[] = {
        {0,
         {"2015-06-01", "2016-01-05", "2016-03-12", "2016-04-01", "2016-05-01", "2016-06-01"},
         {"100", "50", "70", "100", "90", "85"}},
        // The first row of 2016 counts the 2015 receipt.
        {2016, {"2016-01-05", "2016-03-12", "2016-04-01", "2016-05-01", "2016-06-01"}, {"50", "70", "100", "90", "85"}},
        {2017, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const stockviews::Rows rows = journal::vaccineJournal(kHepB, c.year);
        EXPECT_EQ(column(rows, QStringLiteral("rikaudate")), c.dates);
        EXPECT_EQ(column(rows, QStringLiteral("sanyu")), c.balances);
        // A balance held as a double would read 50 as text too and pass the comparison above, so
        // the stored type is checked here.
        for (int r = 0; r < rows.rows.size(); ++r)
            EXPECT_EQ(rows.value(r, QStringLiteral("sanyu")).typeId(), QMetaType::LongLong) << "an integer";
    }
    const stockviews::Rows rows = journal::vaccineJournal(kHepB, 2016);
    // su is split by sign into two columns: sui takes the positive quantities and suo the negative
    // ones with their sign. The other column of each row holds 0, not null.
    EXPECT_EQ(column(rows, QStringLiteral("sui")), (QStringList{"0", "20", "30", "0", "0"}));
    EXPECT_EQ(column(rows, QStringLiteral("suo")), (QStringList{"-50", "0", "0", "-10", "-5"}));
    // Each row shows its own batch's attributes; the batch without a master row shows none.
    EXPECT_EQ(column(rows, QStringLiteral("weigei")), (QStringList{"0.5ml", "0.5ml", "10ug/0.5ml", "10ug/0.5ml", ""}));
    EXPECT_EQ(column(rows, QStringLiteral("biweiho")), (QStringList{"国药准字A", "国药准字A", "国药准字B", "国药准字B", ""}));
    // Five equal names also show that the BCG row of February stays out.
    EXPECT_EQ(column(rows, QStringLiteral("cname")), QStringList(5, kHepB));
}

TEST_F(JournalTest, TownshipFilterAndOrderKeepTheBalanceOfAllRows)
{
    fixture();
    // Index 9 is meant to move the earliest row of 2016 behind the others once the order by index
    // is asked for; by date it would come first.
    DataModule1->exec(QStringLiteral("update rikau_n set xainzhenyindex = 9 where rikaudate = '2016-01-05'"));
    // The third argument keeps the two rows of the township hospital. Their balances are still
    // taken over all rows: a sum over just these two would give -50 and -30 instead of 50 and 70.
    const stockviews::Rows towns = journal::vaccineJournal(kHepB, 0, true);
    EXPECT_EQ(column(towns, QStringLiteral("rikaudate")), (QStringList{"2016-01-05", "2016-03-12"}));
    EXPECT_EQ(column(towns, QStringLiteral("sanyu")), (QStringList{"50", "70"}));
    // The fourth argument orders by xainzhenyindex. The row with index 9 goes last and the rest
    // stay in date order.
    const stockviews::Rows ordered = journal::vaccineJournal(kHepB, 2016, false, true);
    EXPECT_EQ(column(ordered, QStringLiteral("rikaudate")),
              (QStringList{"2016-03-12", "2016-04-01", "2016-05-01", "2016-06-01", "2016-01-05"}));
    // A name that would change the statement is only a value.
    EXPECT_TRUE(journal::vaccineJournal(QStringLiteral("x' or '1'='1"), 0).rows.isEmpty());
}

TEST_F(JournalTest, TreeClicksShowEmptyAndKeepTheJournal)
{
    fixture();
    TyimaoyaoForm1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("疫苗流水账"));
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2016, 7, 1));
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    // There is nothing to print until a vaccine is picked, so the button starts disabled.
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->isEnabled());
    // The last category is selected and expanded.
    QTreeWidgetItem* root = node(w, {});
    EXPECT_EQ(root->text(0), QStringLiteral("进库疫苗"));
    EXPECT_EQ(w.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->currentItem(),
              node(w, QStringLiteral("二类疫苗")));
    EXPECT_TRUE(node(w, QStringLiteral("二类疫苗"))->isExpanded());

    click(w, kHepB);
    auto* grid = w.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"));
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->isEnabled());
    EXPECT_EQ(w.StatusPanels[3]->text(), QStringLiteral("共有：5 条记录"));
    // The first panel shows the number stored in the clicked node, and 0 once a category is
    // clicked.
    EXPECT_EQ(w.StatusPanels[0]->text(), QString::number(node(w, kHepB)->data(0, Qt::UserRole).toInt()));
    EXPECT_EQ(grid->footerText(0), QStringLiteral("小计"));
    // Column 10 holds the signed quantity, so its footer is the change over the rows shown: -50 +
    // 20 + 30 - 10 - 5 = -15. It is not the final balance, which is 85.
    EXPECT_EQ(grid->footerValue(10).toLongLong(), -15);
    EXPECT_EQ(grid->footerText(8), QString());
    EXPECT_EQ(grid->gridColumns().at(12).title, QStringLiteral("剩余数量"));
    EXPECT_EQ(grid->cellText(0, 12), QStringLiteral("50"));
    EXPECT_EQ(grid->cellText(0, 7), QStringLiteral("下发"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("免费"));

    // A category leaves the rows but not the print button.
    click(w, QStringLiteral("一类疫苗"));
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->isEnabled());
    EXPECT_EQ(w.StatusPanels[0]->text(), QStringLiteral("0"));

    // "显示全部" takes effect at the next click; the root empties the grid.
    w.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
    click(w, kHepB);
    // The row of 2015-06-01 joins the five of 2016.
    EXPECT_EQ(grid->rowCount(), 6);
    click(w, {});
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->isEnabled());

    // The hidden township boxes give no register.
    w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    click(w, kHepB);
    EXPECT_EQ(grid->rowCount(), 2);
    // The button stays off although a vaccine with rows is selected: a filtered list would leave
    // out movements that its balances include.
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->isEnabled());
}

// ---- register ---------------------------------------------------------------------------------

TEST_F(JournalTest, RegisterRowsCountersAndSplitCells)
{
    fixture();
    // One page holds all six rows. The title names 2016 although the first row is dated 2015,
    // because the year limit is off.
    const std::vector<QStringList> pages = recordRegister(kHepB);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = texts(pages[0]);
    // The title, centred.
    EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("^Text \\S+ 0.51 %1$").arg(QString(23, ' ') + QStringLiteral("2016年 乙肝疫苗进出库登记表")))).size(), 1);
    // Each entry is the recorded call with x and y in inches. Rows lie 0.35 in apart from 1.65 on,
    // so the fourth is at 2.70. A cell of two lines is drawn 0.04 in above and 0.10 in below that,
    // here 2.66 and 2.80. January prints as 元, so 2016-01-05 reads 元.5.
    const QStringList expected{
        // 2015-06-01 receipt of 100: in total 100
        "Text 0.76 1.65 6.1", "Text 1.20 1.65 1", "Text 2.30 1.65 冻干", "Text 2.73 1.65 0.5ml",
        "Text 3.30 1.65 B00001", "Text 3.83 1.61 2019-3", "Text 3.98 1.75 -7", "Text 4.30 1.65 国药准字A",
        "Text 4.94 1.65 SB00001", "Text 5.62 1.65 购进", "Text 6.22 1.65 100", "Text 6.82 1.65 0",
        "Text 7.27 1.61 市疾控中", "Text 7.27 1.75 心", "Text 7.92 1.65 100", "Text 8.52 1.65 100",
        "Text 9.12 1.65 0",
        // 2016-01-05 issue of 50
        "Text 0.76 2.00 元.5", "Text 6.82 2.00 50", "Text 8.52 2.00 100", "Text 9.12 2.00 50",
        // 2016-03-12 return from below of 20: out total 30
        // (the four-character type, 0.5 in at 9 points, meets the rule 0.5 in on: 8 points, its middle kept)
        "Text 0.76 2.35 3.12", "Text 5.62 2.36 下级退回", "Text 9.12 2.35 30",
        // 2016-04-01 receipt of 30 of the long batch, its own dose size (规格) and a long remark,
        // whose six characters fit the 0.31 in of its cell at no size: three lines of 7 points
        "Text 3.25 2.66 201603", "Text 3.25 2.80 ABC", "Text 2.75 2.66 10ug/0", "Text 2.75 2.80 .5ml",
        "Text 2.30 2.70 液体", "Text 10.87 2.61 冷链运", "Text 10.87 2.72 输全程", "Text 10.87 2.84 记录",
        "Text 8.52 2.70 130",
        // 2016-05-01 return to the upper level of 10 raises the in total
        "Text 5.62 3.06 退回上级", "Text 6.82 3.05 10", "Text 8.52 3.05 140", "Text 9.12 3.05 30",
        // 2016-06-01 batch without a master row
        "Text 7.92 3.40 85", "Text 9.12 3.40 35",
        // footer and page number
        "Text 0.66 7.20 填写说明：1、疫苗按品种、生产企业和批号管理；2、要求每类疫苗按每批号出库填报进出库登记表，同时按每类疫苗（不同批号）填报进出库登记表；3、“疫苗",
        "WriteRight 8.10 1 页",
    };
    // Only the presence of an entry is checked, not the order of drawing; on failure the whole
    // page is listed.
    for (const QString& e : expected)
        EXPECT_TRUE(t.contains(e)) << e.toStdString() << "\n" << t.join('\n').toStdString();
    // A unit of fewer than 5 characters stays on one line; no approval number on the last row.
    EXPECT_FALSE(t.contains(QStringLiteral("Text 4.30 3.40 ")));
}

TEST_F(JournalTest, RegisterPagesTakeSixteenRowsAndNumberThemselves)
{
    // Sixteen rows fill a page and the seventeenth opens the next, so 33 rows need 16 + 16 + 1.
    // The journal without rows still reports one page.
    const struct {
        int rows;
        size_t pages;
    } cases[] = {{0, 1}, {16, 1}, {17, 2}, {33, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The rows of the previous case have to go first, or the counts would add up.
        // recordRegister opens a new window each time, so nothing old stays in the grid.
        DataModule1->exec(QStringLiteral("delete from rikau_n"));
        // Days run from 01 to 28 and start again, so the 33-row case has five dates twice and no
        // invalid date.
        for (int i = 0; i < c.rows; ++i)
            addJournalRow(row(QStringLiteral("2016-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), 1, 1));
        const std::vector<QStringList> pages = recordRegister(kHepB);
        ASSERT_EQ(pages.size(), c.pages);
        int titles = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            const QStringList t = texts(pages[p]);
            titles += t.filter(QStringLiteral("乙肝疫苗进出库登记表")).size();
            if (c.rows > 0) {
                EXPECT_TRUE(t.contains(QStringLiteral("WriteRight 8.10 %1 页").arg(p + 1)));
            }
            // Every page of rows is ruled in full: sixteen bands.
            if (c.rows > 0) {
                // The number of rules does not depend on the rows: with 17 rows the second page
                // holds a single row and still has all 18.
                EXPECT_EQ(pages[p].filter(QRegularExpression(QStringLiteral("^Line 0.66 \\S+ 11.20 "))).size(), 18);
            }
        }
        EXPECT_EQ(titles, c.rows == 0 ? 0 : int(c.pages)) << "an empty journal draws no register page";
        if (c.rows == 17) {
            const QStringList last = texts(pages[1]);
            // x 7.92 is the balance column, drawn once for each row, so one match means one row on
            // the second page.
            EXPECT_EQ(last.filter(QRegularExpression(QStringLiteral("^Text 7.92 "))).size(), 1);
            EXPECT_TRUE(last.contains(QStringLiteral("Text 8.52 1.65 17")));  // the counters run on
        }
    }
}

TEST_F(JournalTest, RegisterPrintsOnLandscapeA4)
{
    fixture();
    TyimaoyaoForm1 w;
    w.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
    click(w, kHepB);
    // Without the preview the job goes straight to the default printer, which writes to pdfPath().
    w.findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->setChecked(false);
    w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->click();
    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 1);
    // Landscape A4 measures about 842 by 595 points; swapped values would mean that the page was
    // printed upright.
    EXPECT_NEAR(info.width, 842, 1);
    EXPECT_NEAR(info.height, 595, 1);
    const std::vector<PdfWord> words = pdfWords(pdfPath());
    // These are positions of the recorded register, read back from the finished file to show that
    // the real printer places the texts as the recording does.
    expectPlaced(words, {{QStringLiteral("元.5"), 1, 0.76, 2.00, 9},
                         {QStringLiteral("3.12"), 1, 0.76, 2.35, 9},
                         {QStringLiteral("201603"), 1, 3.25, 2.66, 9},
                         {QStringLiteral("ABC"), 1, 3.25, 2.80, 9},
                         {QStringLiteral("2019-3"), 1, 3.83, 1.61, 9},
                         {QStringLiteral("年度累计"), 1, 8.72, 0.94, 11}});
    // The title is looked up without its year, because the space after 2016年 makes that a separate
    // word in the PDF.
    EXPECT_EQ(count(words, QStringLiteral("乙肝疫苗进出库登记表")), 1);
    EXPECT_NE(word(words, QStringLiteral("下级退回"), 1), nullptr);
    EXPECT_NE(word(words, QStringLiteral("页"), 1), nullptr);
    pngOnDemand("JOURNALWIN_PRINT_PNG", pdfPath());
}

// ---- long texts --------------------------------------------------------------------------------

TEST_F(JournalTest, LongestTextsStayInsideTheirCellsOnEveryPage)
{
    // 17 rows of every movement type, with the longest maker, a 13-character batch number, long
    // dose size, approval and lot release numbers, unit, handlers and remark, four-digit figures.
    const QString name = QStringLiteral("乙型脑炎灭活疫苗(Vero细胞)");
    addVaccineType(QStringLiteral("一类疫苗"), name, 3);
    BatchRow b;
    b.cname = name;
    b.yibinho = longtexts::kBatch;
    b.weigei = QStringLiteral("0.5ml/支(10μg)");
    addBatchRow(b);
    DataModule1->exec(QStringLiteral("update rikau_ci set biweiho = ?, bijianfa = ? where cname = ?"),
                      {QStringLiteral("国药准字S20063123"), QStringLiteral("SZ20231208012"), name});
    // Seventeen rows force a second page. i % 9 runs through the types 0 to 8, and day 28 exists
    // in every month.
    for (int i = 0; i < 17; ++i) {
        const int type = i % 9;
        // The figures run from 1000 to 1000 + 111 * 16 = 2776, so they keep four digits. The sign
        // follows the type: i = 3 is an issue of -1333.
        const int qty = 1000 + 111 * i;
        addJournalRow(JournalRow()
                          .name(name)
                          .batch(longtexts::kBatch)
                          .expiry(QStringLiteral("2028-12-31"))
                          .date(QStringLiteral("2016-%1-28").arg(1 + i % 12, 2, 10, QLatin1Char('0')))
                          .type(type)
                          .qty(type == 0 || type == 1 || type == 2 || type == 7 ? qty : -qty)
                          .unit(QStringLiteral("县疾病预防控制中心本单位结防科"))
                          .maker(longtexts::kMaker)
                          .remark(QStringLiteral("已收费")));
    }
    DataModule1->exec(QStringLiteral("update rikau_n set cuwanli = '欧阳小明', wanli = '司马长风'"));
    TyimaoyaoForm1 w;
    w.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
    click(w, name);
    // To the PDF file, then through the print queue, which turns the landscape pages onto A4 sheets.
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "queue" : "file");
        // The file is checked in the first pass, so a machine without the queue skips the second
        // pass only.
        if (queue && !printToQueue())
            GTEST_SKIP() << "no CUPS queue \"PDF\" (tests/print/cups-env.sh sets one up as root)";
        const QString file = printForm(*w.MWPrintObject1, queue,
                                       [&] { w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->click(); });
        ASSERT_FALSE(file.isEmpty()) << "no PDF from the queue within 60 s";
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(pdfInfo(file).pages, 2);
        expectNoFormFaults(file, shown, queue);
        if (queue) {
            QFile::remove(file);
            // The word checks below read the pages as the register lays them out, so they run on
            // the direct file and not on the turned sheets.
            continue;
        }
        const std::vector<PdfWord> words = pdfWords(file);
        EXPECT_EQ(count(words, name + QStringLiteral("进出库登记表")), 2);
        for (const char* whole : {"北京民海", "下级退回", "退回上级", "欧阳小明", "司马长风", "国药准字S20063123",
                                  "县疾病预防控制中心本单位结防科"})
            EXPECT_TRUE(readsWhole(words, QString::fromUtf8(whole), 1)) << whole;
    }
}

// ---- carry-over cache -------------------------------------------------------------------------

TEST_F(JournalTest, PrintingCachesLastYearsStockOncePerYear)
{
    fixture();
    // Ordering by ID keeps the older entry in row 0, on which the checks below rely.
    auto cached = [] {
        return DataModule1->query(QStringLiteral("select cname, sanyu, zdate, wanli, bazu from oldshenyu order by ID"));
    };
    recordRegister(kHepB);
    // The second print must find the entry of the first one and add no other.
    recordRegister(kHepB);
    ResultSet r = cached();
    ASSERT_EQ(r.rowCount(), 1);
    // The stock at the end of 2015 is the single receipt of 100, although the register was printed
    // with the year limit off.
    EXPECT_EQ(r.row(0), (QVariantList{kHepB, 100, QStringLiteral("2015-07-01"), QStringLiteral("张三"), QStringLiteral("-")}));

    // A cached value is taken as it stands.
    DataModule1->exec(QStringLiteral("update oldshenyu set sanyu = 99"));
    // 99 can come only from the table, since a new sum over the rows would give 100.
    EXPECT_EQ(journal::carryOver(kHepB, 2016), 99);

    // The cast keeps the product in 64 bits: 366 days are 31,622,400,000 ms, more than an int
    // holds.
    clock.advance(qint64(366) * 24 * 3600 * 1000);  // 2017-07-02
    recordRegister(kHepB);
    r = cached();
    ASSERT_EQ(r.rowCount(), 2);
    // The new year gets an entry of its own with the final balance of 2016; the entry changed to
    // 99 plays no part in it.
    EXPECT_EQ(r.value(1, 1).toLongLong(), 85);
    // In both entries zdate lies 366 days before the clock: 2016-07-01 gave 2015-07-01, and
    // 2017-07-02 gives 2016-07-01.
    EXPECT_EQ(r.value(1, 2).toString(), QStringLiteral("2016-07-01"));
    // A vaccine without rows carries 0.
    EXPECT_EQ(journal::carryOver(kBcg, 2015), 0);
}

TEST_F(JournalTest, NoPrinterPrintsNothingButCachesTheCarryOver)
{
    fixture();
    printers::Printer().RemovePdfPrinters();
    TyimaoyaoForm1 w;
    click(w, kHepB);
    w.findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->setChecked(false);
    w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印机没有安装.")});
    // The carry-over is stored before the missing printer stops the job, so one entry exists
    // although nothing was printed.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select count(*) from oldshenyu")).value(0, 0).toInt(), 1);
    // A job left registered as running here could disturb later prints.
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);
}

// ---- printer choice ---------------------------------------------------------------------------

TEST_F(JournalTest, PickedPrinterBecomesTheDefault)
{
    auto& pr = printers::Printer();
    pr.AddPdfPrinter(QStringLiteral("PDF two"), dir.filePath(QStringLiteral("two.pdf")));
    pr.SetDefaultPdfPrinter(QStringLiteral("PDF two"));
    QStringList made;
    // The setter is replaced by one that notes the name and then still sets the default, so the
    // test sees both the call and its effect.
    printerchoice::setDefaultSetter([&](const QString& name) {
        made << name;
        printerchoice::setSystemDefault(name);
    });
    {
        // The window lives in a block of its own, so the checks after it show that the choice
        // outlasts the window.
        TyimaoyaoForm1 w;
        QComboBox* box = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->count(), 2);
        EXPECT_EQ(box->currentText(), QStringLiteral("PDF two"));

        box->setCurrentIndex(box->findText(QStringLiteral("PDF file")));
        // setCurrentIndex does not emit activated, which stands for a choice by the user, so the
        // signal is sent by hand.
        box->activated(box->currentIndex());
        EXPECT_EQ(made, QStringList{QStringLiteral("PDF file")});
        EXPECT_EQ(pr.PrinterName(), QStringLiteral("PDF file"));
    }
    // The setter is shared by the whole process and holds a reference to made, so it has to be
    // reset before this test returns.
    printerchoice::setDefaultSetter({});
    // The next job of any window prints on it.
    EXPECT_EQ(pr.Printers().at(pr.DefaultIndex()), QStringLiteral("PDF file"));
    TMWPrintObject other;
    EXPECT_EQ(pr.PrinterName(), QStringLiteral("PDF file"));
}

// ---- pictures ---------------------------------------------------------------------------------

// Run on demand: test_reports --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
TEST_F(JournalTest, DISABLED_Screenshots)
{
    fixture();
    // Twelve more rows from 10 to 21 June fill the picture: receipts of 5 and issues of 3 take
    // turns.
    for (int i = 0; i < 12; ++i)
        addJournalRow(row(QStringLiteral("2016-06-%1").arg(10 + i), i % 2 ? 3 : 1, i % 2 ? -3 : 5)
                          .unit(i % 2 ? QStringLiteral("大桥乡卫生院") : QStringLiteral("市疾控中心"))
                          .maker(QStringLiteral("北京生物制品所")));
    TyimaoyaoForm1 w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(1200, 640);
    click(w, kHepB);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);
    // This local name hides the fixture's dir, which the printer test uses for its PDF files.
    const QString dir = QStringLiteral(QM_SOURCE_DIR "/docs/");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("journalwin.png")));
    w.findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->setChecked(false);
    w.findChild<QPushButton*>(QStringLiteral("printerButton1"))->click();
    // The variable has to be set before pngOnDemand is called with its name; it stays set for the
    // rest of the process.
    qputenv("JOURNALWIN_PRINT_PNG", (dir + QStringLiteral("journalwin_print.png")).toUtf8());
    pngOnDemand("JOURNALWIN_PRINT_PNG", pdfPath());
}

}  // namespace

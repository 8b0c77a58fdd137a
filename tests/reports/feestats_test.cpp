// Fee-vaccine statistics by township: the lists of a small journal against figures worked out by
// hand, the period, the filters and paid flags, the fee slips printed to PDF and recorded, export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QTreeWidget>

#include "app/apptest.h"
#include "common/notePrint.h"
#include "app/pdfcheck.h"
#include "db/dataModuleUnit1.h"
#include "print/PrintDrv.h"
#include "reports/fanxingUnit2.h"
#include "support/filebytes.h"
#include "support/filesizelimit.h"
#include "support/tempprogram.h"

namespace {

using namespace pdfcheck;

// Runs the statistics form over a journal of known rows and compares its grids, database writes,
// printed slips and exported files with fixed figures. Rows enter through issue(), open() builds
// the form, clickTownship() reloads the lists, and the tests then call the button handlers
// directly. Tests that need other townships insert their rows before open(). Changed filters and
// dates reach the grids at the next clickTownship(), while slip printing reads the journal again.
// Dialog answers are queued before the handler that asks for them. Slips are checked as words in a
// PDF or as the drawing commands recorded in shown.
const QString kHb = QStringLiteral("乙肝疫苗");
const QString kRabies = QStringLiteral("狂犬疫苗");
const QString kEast = QStringLiteral("东乡镇");
const QString kWest = QStringLiteral("西乡镇");

qint64 issue(const QString& vaccine, const QString& unit, int unitIndex, int type, int su, double price,
             const QString& date, int kind = 1, const QString& taker = QStringLiteral("李四"))
{
    JournalRow r;
    r.name(vaccine).unit(unit).type(type).qty(su).price(price).date(date).kind(kind);
    r.xainzhenyindex = unitIndex;
    const qint64 id = addJournalRow(r);
    DataModule1->exec(QStringLiteral("update rikau_n set cuwanli=? where ID=?"), {taker, id});
    return id;
}

// Returns the displayed text rather than the stored values, with the cells in the order of the
// given column list. An empty grid gives an empty list, and a wrong number of rows therefore shows
// up as a plain mismatch.
QList<QStringList> gridRows(const DbGrid* g, const QList<int>& columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << g->cellText(r, c);
        rows << cells;
    }
    return rows;
}

// Selects the township and then calls the click handler itself, because the handler is what
// reloads the lists. The name must occur exactly once in the tree, at whatever depth. A failed
// ASSERT leaves just this helper and the calling test goes on, so the failures that follow may
// come from here.
void clickTownship(TfanxingForm2& w, const QString& name)
{
    const auto items = w.findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"))
                           ->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    w.findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"))->setCurrentItem(items.first());
    w.xanzenTreeView1Click();
}

// Opened on 2024-03-20: the period runs from 2024-01-01 to 2024-03-31.
class FeeStatsTest : public NotePrintTest {
protected:
    void SetUp() override
    {
        NotePrintTest::SetUp();
        addVaccineType(QStringLiteral("一类疫苗"), kHb, 0, 0, 0);
        addVaccineType(QStringLiteral("二类疫苗"), kRabies, 1, 0, 1);
        // East: two charged rows in the period (125.00 and 0.30), one before and one after it.
        issue(kRabies, kEast, 1, 3, -10, 12.5, QStringLiteral("2024-01-10"));
        // Falls on the last day of the period, which has to be included. In doubles 3 * 0.1 is
        // 0.30000000000000004, so this row also shows that amounts are rounded for display.
        issue(kHb, kEast, 1, 4, -3, 0.1, QStringLiteral("2024-03-31"), 1, QStringLiteral("王五"));
        // This row and the next lie one day outside the period, at 2023-12-31 and 2024-04-01. An
        // off-by-one at either end would list them and change the sums.
        issue(kRabies, kEast, 1, 3, -5, 12.5, QStringLiteral("2023-12-31"));
        issue(kRabies, kEast, 1, 3, -5, 12.5, QStringLiteral("2024-04-01"));
        issue(kRabies, kEast, 1, 2, 4, 12.5, QStringLiteral("2024-02-01"));     // a return: not listed
        issue(kHb, kEast, 1, 3, -100, 0, QStringLiteral("2024-02-02"), 0);       // free
        issue(kHb, kEast, 1, 3, -20, 0, QStringLiteral("2024-02-01"), 2);        // free syringe
        // The second township has a single row of 2 * 80 = 160, so rows leaking from one township
        // into the other would be noticed.
        issue(kRabies, kWest, 2, 3, -2, 80, QStringLiteral("2024-02-15"));
    }
    void TearDown() override
    {
        // The form has to go while the base fixture is still set up; as a member it would
        // otherwise outlive the base TearDown().
        w.reset();
        NotePrintTest::TearDown();
    }
    // A second call replaces the form and leaves references from the first call dangling. The new
    // form is built before the old one is destroyed, so both exist for a moment.
    TfanxingForm2& open()
    {
        w = std::make_unique<TfanxingForm2>();
        w->show();
        return *w;
    }
    std::unique_ptr<TfanxingForm2> w;
};

TEST(FormatMoney, WholeYuanGetTwoZerosOtherAmountsAtMostTwoDecimals)
{
    // Rounding to two decimals comes before the test for a whole amount: 25.001 becomes 25 and
    // prints as "25.00", while 120.5 keeps one decimal. 0.125 is exact in binary, so it is a true
    // tie and must round up to 0.13.
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {25, "25.00"}, {120, "120.00"}, {120.5, "120.5"}, {12.5, "12.5"}, {0.3, "0.3"},
        {0.1 + 0.2, "0.3"}, {0, "0.00"}, {0.125, "0.13"}, {25.001, "25.00"}, {-3, "-3.00"}, {99.99, "99.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(formatMoney(c.amount), QString::fromUtf8(c.text));
    }
}

TEST_F(FeeStatsTest, ListsTownshipsAndTheirChargedAndFreeRowsOfThePeriod)
{
    // The fixture's day, 2024-03-20, gives January to March. Opening the form already loads the
    // lists of the selected township, so West can be checked before a click.
    TfanxingForm2& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("二类苗分乡统计"));
    EXPECT_EQ(f.aabb, (QStringList{kEast, kWest}));
    EXPECT_EQ(f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 1, 1));
    EXPECT_EQ(f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->date(), QDate(2024, 3, 31));
    ASSERT_EQ(f.findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"))->topLevelItemCount(), 1);
    EXPECT_EQ(f.findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"))->topLevelItem(0)->text(0),
              QStringLiteral("乡镇名称"));
    EXPECT_EQ(f.findChild<QTreeWidget*>(QStringLiteral("xanzenTreeView1"))->currentItem()->text(0),
              kWest);  // the last township
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1")), {0, 2, 4}),
              (QList<QStringList>{{kRabies, QStringLiteral("-2"), QStringLiteral("160")}}));

    // The amounts as stored, like every other value of the grids.
    clickTownship(f, kEast);
    // The price carries a currency sign and two decimals, but the amount is the bare number 125.
    // The slips print the same amount as "125.00", so the two displays must not be mixed up. The
    // rows come in date order.
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1")), {0, 1, 2, 3, 4, 5, 6, 7}),
              (QList<QStringList>{
                  {kRabies, QStringLiteral("2024-01-10"), QStringLiteral("-10"), QStringLiteral("￥12.50"),
                   QStringLiteral("125"), QStringLiteral("李四"), QStringLiteral("0"), QStringLiteral("-")},
                  {kHb, QStringLiteral("2024-03-31"), QStringLiteral("-3"), QStringLiteral("￥0.10"),
                   QStringLiteral("0.3"), QStringLiteral("王五"), QStringLiteral("0"), QStringLiteral("-")},
              }));
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->footerText(0), QStringLiteral("小计"));
    // The footer adds up the listed rows: -10 - 3 = -13 for the quantity and 125 + 0.3 = 125.3 for
    // the amount. The rows outside the period and the return do not enter the sums.
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->footerText(2), QStringLiteral("-13"));
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->footerText(4), QStringLiteral("125.3"));
    // Of the two rows without charge, the list has the one of kind 0 with -100. The syringe row of
    // kind 2 with -20 stays out.
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("DBGridEh1")), {0, 2, 4}),
              (QList<QStringList>{{kHb, QStringLiteral("-100"), kEast}}));

    // The filter leaves the chosen vaccine out of both lists; the day parts of the pickers do not count.
    f.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentText(kHb);
    // The pickers now say 2024-01-31 to 2024-03-01, yet the row of 2024-01-10 must stay. Only the
    // months count, so the period is still January to the end of March.
    f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2024, 1, 31));
    f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2024, 3, 1));
    clickTownship(f, kEast);
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1")), {0}), (QList<QStringList>{{kRabies}}));
    // The free list held nothing but the filtered vaccine, so it is empty now.
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount(), 0);
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->itemText(0), QStringLiteral("nono(不过滤)"));
}

TEST_F(FeeStatsTest, PeriodRunsFromTwoMonthsBackToTheEndOfYesterdaysMonth)
{
    // The start is counted from today's month and the end from yesterday's. On 2024-03-01
    // yesterday is 2024-02-29, so the period ends in February but still starts on 2024-01-01. From
    // the second of a month on, both days share a month and the period covers three of them.
    // February is tried in a leap year and in a common year.
    const struct {
        QDate today, start, end;
    } cases[] = {
        {{2024, 1, 15}, {2023, 11, 1}, {2024, 1, 31}},
        {{2024, 2, 10}, {2023, 12, 1}, {2024, 2, 29}},
        {{2024, 3, 1}, {2024, 1, 1}, {2024, 2, 29}},
        {{2023, 3, 1}, {2023, 1, 1}, {2023, 2, 28}},
        {{2024, 12, 31}, {2024, 10, 1}, {2024, 12, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The fake day must be set before open(), as the form fills its date pickers while it
        // opens. It ends with the loop pass, so each case starts from its own date.
        sysclock::FakeClock day{QDateTime(c.today, QTime(8, 0))};
        TfanxingForm2& f = open();
        EXPECT_EQ(f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), c.start);
        EXPECT_EQ(f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->date(), c.end);
    }
}

TEST_F(FeeStatsTest, PaidFlagToggledStoredAndFilteredAtTheNextClick)
{
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    f.N1Click();  // no current row yet: the first row is current after a new list
    // Reads the row back from the database, so that a change made just in the grid would not pass.
    // Date and township together identify one row of the fixture.
    const auto stored = [](const QString& date) {
        const ResultSet r = DataModule1->query(
            QStringLiteral("select yesshaoed, bazu from rikau_n where rikaudate=? and rucudawei=?"), {date, kEast});
        return QStringList{r.field(QStringLiteral("yesshaoed")).toString(), r.field(QStringLiteral("bazu")).toString()};
    };
    EXPECT_EQ(stored(QStringLiteral("2024-01-10")), (QStringList{QStringLiteral("1"), QStringLiteral("已收费")}));
    // The grid shows the new flag and remark at once, without another township click.
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1")), {6, 7})[0],
              (QStringList{QStringLiteral("1"), QStringLiteral("已收费")}));
    // Clicking a cell sets the menu text from the row's flag; for a paid row the entry now offers
    // the change back to unpaid.
    f.xanGridEh1CellClick();
    EXPECT_EQ(f.N1->text(), QStringLiteral("修改为不有收费"));

    // Ticked filter: the paid row stays until the next township click, then is gone, also from the slips.
    f.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // Ticking the box does not reload the grid. Both rows stay visible until clickTownship() runs
    // the query again.
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->rowCount(), 2);
    clickTownship(f, kEast);
    EXPECT_EQ(gridRows(f.findChild<DbGrid*>(QStringLiteral("xanGridEh1")), {0}), (QList<QStringList>{{kHb}}));
    // rowQuery() supplies the rows of the slips and obeys the same filter, so the paid row is
    // missing there too.
    EXPECT_EQ(f.rowQuery(kEast, 1).rowCount(), 1);

    // Back to unpaid; the remark follows the flag.
    f.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(false);
    // With the filter off, the reload brings the paid row back as row 0, where it can be made
    // current and toggled again.
    clickTownship(f, kEast);
    f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->setCurrentDataRow(0);
    f.N1Click();
    EXPECT_EQ(stored(QStringLiteral("2024-01-10")), (QStringList{QStringLiteral("0"), QStringLiteral("-")}));
    // The remark is spoilt directly in the database, behind the form's back. N3Click() must write
    // "-" again for the unpaid row and leave its flag at 0.
    DataModule1->exec(QStringLiteral("update rikau_n set bazu='x' where rikaudate='2024-01-10'"));
    f.N3Click();
    EXPECT_EQ(stored(QStringLiteral("2024-01-10")), (QStringList{QStringLiteral("0"), QStringLiteral("-")}));

    // Nothing is current in an empty list: nothing is written.
    f.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentText(kRabies);
    f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2020, 1, 1));
    f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2020, 1, 1));
    clickTownship(f, kEast);
    // The rows marked as paid are counted over the whole table, so a write that hit some other
    // township's row would also be caught.
    const int before = DataModule1->query(QStringLiteral("select * from rikau_n where bazu='已收费'")).rowCount();
    f.N1Click();
    f.N3Click();
    EXPECT_EQ(DataModule1->query(QStringLiteral("select * from rikau_n where bazu='已收费'")).rowCount(), before);
}

TEST_F(FeeStatsTest, SingleSlipPrintsAmountsInFiguresToPdf)
{
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    // With CheckBox1 off, the button by itself leaves a finished PDF at pdfPath(). The page tests
    // below tick the box and look at the recorded pages instead.
    f.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    f.MWPrintObject1->ShowProgress = false;
    f.NewSpeedButton1Click();
    ASSERT_TRUE(QFile::exists(pdfPath()));
    EXPECT_EQ(pdfInfo(pdfPath()).pages, 1);
    const std::vector<PdfWord> words = printedWords();
    // The numbers are the page, x and y in inches and the type size. Rows are 0.2 in apart: the
    // first at 1.05, the second at 1.25. Amounts follow formatMoney(), so 10 * 12.5 prints as
    // "125.00" and the total as "￥125.3". The total has a fixed place at 3.44, although just two
    // rows are filled.
    expectPlaced(words, {
        {QStringLiteral("疫苗名称"), 1, 0.76, 0.84, 10},
        {QStringLiteral("金额（元）"), 1, 4.81, 0.84, 10},
        {QStringLiteral("125.00"), 1, 4.86, 1.05, 10},
        {QStringLiteral("12.5"), 1, 4.06, 1.05, 10},
        {QStringLiteral("0.3"), 1, 4.86, 1.25, 10},
        {QStringLiteral("0.1"), 1, 4.06, 1.25, 10},
        {QStringLiteral("2024-01-10"), 1, 2.26, 1.05, 10},
        {QStringLiteral("合计"), 1, 0.76, 3.44, 10},
        {QStringLiteral("￥125.3"), 1, 4.86, 3.44, 10},
    });
    // The unit is printed once for each filled row, here twice, and not in the empty rows.
    EXPECT_EQ(count(words, QStringLiteral("人份")), 2);
    // The title is checked in two pieces because the PDF text is split into words. The township
    // runs straight into the start date, and the end date into the words after it.
    EXPECT_EQ(count(words, QStringLiteral("东乡镇2024-01-01")), 1);
    EXPECT_EQ(count(words, QStringLiteral("2024-03-31疫苗收费表")), 1);
    // The row texts (10 points, 0.15 in above the rule under them) leave every row rule whole.
    for (double rule : {1.0, 1.2, 1.4})
        EXPECT_EQ(ruleGap(pdfPath(), rule, 0.66, 7.56), 0) << rule;
}

TEST_F(FeeStatsTest, LongestTextsStayInsideTheirCells)
{
    // Every long name, four-digit quantities, prices and amounts with fen, long taker names.
    const QString town = QStringLiteral("县疾病预防控制中心本单位结防科");
    // The rows go in before open(), so that the new township is in the tree. Each one has the
    // longest values in several columns at once: 1234 * 1234.56 = 1523447.04.
    for (const QString& name : longtexts::vaccineNames())
        issue(name, town, 9, 3, -1234, 1234.56, QStringLiteral("2024-03-15"), 1, QStringLiteral("欧阳小明"));
    DataModule1->exec(QStringLiteral("update rikau_n set bazu = '已收费' where rucudawei = ?"), {town});
    TfanxingForm2& f = open();
    clickTownship(f, town);
    f.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    f.MWPrintObject1->ShowProgress = false;
    // To the PDF file, then through the print queue.
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "queue" : "file");
        // The pass to the file has already run when the queue turns out to be missing, so skipping
        // here loses just the second half.
        if (queue && !printToQueue())
            GTEST_SKIP() << "no CUPS queue \"PDF\" (tests/print/cups-env.sh sets one up as root)";
        const QString file = printForm(*f.MWPrintObject1, queue, [&] { f.NewSpeedButton1Click(); });
        ASSERT_FALSE(file.isEmpty()) << "no PDF from the queue within 60 s";
        // The recorded page belongs to this pass alone, and the long rows must fit on one page.
        // The fault check then compares the recorded commands with the PDF made from them.
        ASSERT_EQ(shown.size(), 1u);
        expectNoFormFaults(file, shown);
        const std::vector<PdfWord> words = pdfWords(file);
        for (const QString& name : longtexts::vaccineNames())
            EXPECT_EQ(count(words, name, 1), 1) << name.toStdString();
        // The rows share one quantity and price, so the full amount must occur once per vaccine
        // name. A cut or overprinted amount would lower the count.
        EXPECT_EQ(count(words, QStringLiteral("1523447.04"), 1), int(longtexts::vaccineNames().size()));
        if (queue)
            QFile::remove(file);
        else
            pngOnDemand("FEESLIP_PNG", file);
    }
}

// Recorded pages of a job with the preview on.
class FeeSlipPagesTest : public FeeStatsTest {
protected:
    // The quantities run from 1 to n at a price of 1, so a slip's total tells which rows it holds:
    // rows 1 to 11 give 66, row 12 alone gives 12. With n = 0 nothing is inserted.
    static void rows(const QString& unit, int index, int n)
    {
        for (int i = 0; i < n; ++i)
            issue(kRabies, unit, index, 3, -(i + 1), 1, QStringLiteral("2024-02-01"));
    }
    // Per page: slot tops of the titles, the cut lines' Y, the printed row count, the totals.
    struct PageSummary {
        // Titles are kept as the township name alone, in drawing order, so the list shows which
        // slip sits in which slot.
        QStringList titles, cuts, totals;
        int rows = 0;
    };
    // Sorts the recorded text commands of each page by their content or position. A text command
    // reads "Text x y content"; other commands, such as lines, are passed over.
    std::vector<PageSummary> summaries() const
    {
        std::vector<PageSummary> out;
        for (const QStringList& page : shown) {
            PageSummary s;
            for (const QString& c : page) {
                const QStringList parts = c.split(QLatin1Char(' '));
                if (!c.startsWith(QLatin1String("Text ")) || parts.size() < 4)
                    continue;
                // Takes everything from the fourth field on, because the content may itself
                // contain blanks and parts[3] would hold just its first word.
                const QString text = c.section(QLatin1Char(' '), 3);
                // The township is what stands before the first "2024", the start of the period, so
                // this works for periods that begin in that year. The last branch counts rows by
                // the quantity column at x = 3.26 and leaves out its heading.
                if (text.endsWith(QStringLiteral("疫苗收费表")))
                    s.titles << text.section(QStringLiteral("2024"), 0, 0);
                else if (text == QString(108, QLatin1Char('-')))
                    s.cuts << parts[2];
                else if (text.startsWith(QStringLiteral("￥")))
                    s.totals << text;
                else if (parts[1] == QLatin1String("3.26") && text != QStringLiteral("领取数量"))
                    ++s.rows;
            }
            out.push_back(s);
        }
        return out;
    }
    // Needs open() first. Capturing is set up before the click, and afterwards shown holds the
    // pages of this job alone, so a test can print twice. SpeedButton1 prints all townships,
    // NewSpeedButton1 just the selected one.
    void print(bool all)
    {
        w->MWPrintObject1->ShowProgress = false;
        capturePreview(*w->MWPrintObject1);
        w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        all ? w->SpeedButton1Click() : w->NewSpeedButton1Click();
    }
};

TEST_F(FeeSlipPagesTest, PrintAllFillsThreeSlotsAPageAcrossTownships)
{
    // The fixture's own rows would add slips for East and West and shift the slots.
    DataModule1->exec(QStringLiteral("delete from rikau_n"));
    const QString a = QStringLiteral("甲乡"), b = QStringLiteral("乙乡"), c = QStringLiteral("丙乡");
    rows(a, 1, 11);
    rows(b, 2, 11);
    rows(c, 3, 12);
    rows(QStringLiteral("无收费乡"), 4, 0);
    issue(kRabies, QStringLiteral("丁乡"), 5, 3, -1, 1, QStringLiteral("2023-01-01"));  // no rows in the period
    open();
    print(true);
    const auto pages = summaries();
    ASSERT_EQ(pages.size(), 2u);
    // A slip holds 11 rows. The first two townships fill one slot each and the third, with 12
    // rows, needs two: its first 11 rows end page 1 and row 12 moves to page 2. The township whose
    // row is outside the period takes no slot.
    EXPECT_EQ(pages[0].titles, (QStringList{a, b, c}));
    // A cut line follows the first and second slot but not the third. Page 2 has one slip and
    // still gets the line under it.
    EXPECT_EQ(pages[0].cuts, (QStringList{QStringLiteral("3.90"), QStringLiteral("7.68")}));
    EXPECT_EQ(pages[0].rows, 33);
    // 1 + 2 + ... + 11 = 66 yuan; the twelfth row alone.
    EXPECT_EQ(pages[0].totals, (QStringList{QStringLiteral("￥66.00"), QStringLiteral("￥66.00"), QStringLiteral("￥66.00")}));
    EXPECT_EQ(pages[1].titles, (QStringList{c}));
    EXPECT_EQ(pages[1].cuts, (QStringList{QStringLiteral("3.90")}));
    EXPECT_EQ(pages[1].rows, 1);
    // Each slip adds up its own rows, so the continuation shows 12 and not the township's 78.
    EXPECT_EQ(pages[1].totals, (QStringList{QStringLiteral("￥12.00")}));
}

TEST_F(FeeSlipPagesTest, TwentyFiveRowsGiveThreeSlipsInAllAndTwoInSingle)
{
    // Index 0 places this township before East (1) and West (2), which the page order below relies
    // on.
    rows(QStringLiteral("甲乡"), 0, 25);
    open();
    clickTownship(*w, QStringLiteral("甲乡"));

    print(false);
    auto pages = summaries();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].titles, (QStringList{QStringLiteral("甲乡"), QStringLiteral("甲乡")}));
    // The single print stops after two slips, so 2 * 11 = 22 of the 25 rows appear.
    EXPECT_EQ(pages[0].rows, 22);

    print(true);
    pages = summaries();
    ASSERT_EQ(pages.size(), 2u);  // 甲乡 11 + 11 + 3, then 东乡镇 and 西乡镇 from page 2
    EXPECT_EQ(pages[0].titles, (QStringList{QStringLiteral("甲乡"), QStringLiteral("甲乡"), QStringLiteral("甲乡")}));
    // Printing all has no such stop: 11 + 11 + 3 = 25 rows fill the three slots of page 1.
    EXPECT_EQ(pages[0].rows, 25);
    EXPECT_EQ(pages[1].titles, (QStringList{kEast, kWest}));
}

TEST_F(FeeSlipPagesTest, SingleSlipOfAnEmptyListHasTitlesRulesAndZeroTotal)
{
    open();
    clickTownship(*w, kWest);
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // The rows become paid after the list was loaded and the filter ticked. The slip still comes
    // out empty, which shows that printing queries the journal and does not copy the grid.
    DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed=1"));
    print(false);
    const auto pages = summaries();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].titles, (QStringList{kWest}));
    EXPECT_EQ(pages[0].rows, 0);
    EXPECT_EQ(pages[0].totals, (QStringList{QStringLiteral("￥0.00")}));
    int rules = 0;
    // Adds 1 for each recorded line command. The ruled form must be drawn whole even when no row
    // fills it.
    for (const QString& c : shown[0])
        rules += c.startsWith(QLatin1String("Line "));
    EXPECT_EQ(rules, 15 + 8);
}

TEST_F(FeeStatsTest, ExportWritesTheFreeListAndAsksBeforeReplacing)
{
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    const QString base = dir.filePath(QStringLiteral("free"));
    const QString text = QStringLiteral("Text files (*.txt)");
    // The name is new, so no question comes, and the upper-case extension is kept as typed.
    ui.choose(base + QStringLiteral(".TXT"), text);
    f.SpeedButton2Click();
    ASSERT_TRUE(QFile::exists(base + QStringLiteral(".TXT")));
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("导出成功  "));

    // Replacing asks; Cancel writes nothing.
    QFile::resize(base + QStringLiteral(".TXT"), 0);
    ui.choose(base + QStringLiteral(".TXT"), text);
    ui.answer(QMessageBox::Cancel);
    f.SpeedButton2Click();
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("文件名已存在，是否覆盖   "));
    EXPECT_EQ(QFileInfo(base + QStringLiteral(".TXT")).size(), 0);

    // Without an extension the first filter's applies: a spreadsheet.
    ui.choose(base);
    f.SpeedButton2Click();
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".xlsx")));
}

TEST_F(FeeStatsTest, ExportThatCannotBeWrittenKeepsTheOldFileAndSaysWhyInTheErrorBox)
{
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    const QString path = dir.filePath(QStringLiteral("town9.csv"));
    const QByteArray old("an export of last month\r\n");
    // The old file is written before the size limit applies, and its content is the reference for
    // the comparison at the end.
    filebytes::writeAll(path, old);
    ui.messages.clear();
    {
        // Files may not grow beyond the size of the old one, 25 bytes, so writing the longer
        // export fails part way. The block lifts the limit again before the results are read.
        FileSizeLimit full(old.size());
        ui.choose(path, QStringLiteral("Comma separated values (*.csv)"));
        ui.answer(QMessageBox::Ok);  // replace it
        f.SpeedButton2Click();
    }
    // The first message is the question about replacing, the second the error.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("操作没有完成：磁盘空间已满。\n（") + path + QStringLiteral(": ")))
        << ui.messages[1].text.toStdString();
    EXPECT_EQ(filebytes::readAll(path), old);
    // The directory holds the old file and nothing else, so the failed attempt left no partial
    // file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("town9.csv")});
}

TEST_F(FeeStatsTest, ExportTakesExtensionAndFormatFromTheChosenFilter)
{
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    // The chosen filter decides the format. An extension that matches it is kept in whatever case,
    // as in b.CSV; otherwise the filter's own is appended, as in e.csv.txt. The old spreadsheet
    // filter produces an .xlsx file, which is a zip archive and so starts with "PK".
    const struct {
        const char* filter;
        const char* typed;
        const char* written;
        const char* starts;  // the file's first bytes
    } cases[] = {
        {"Comma separated values (*.csv)", "a", "a.csv", "\xd2\xdf\xc3\xe7"},  // "疫苗" in code page 936
        {"Comma separated values (*.csv)", "b.CSV", "b.CSV", "\xd2\xdf\xc3\xe7"},
        {"HTML file (*.htm)", "c", "c.htm", "<"},
        {"Word 文档 (*.rtf)", "d", "d.rtf", "{\\rtf"},
        // A typed extension of another type does not change the format.
        {"Text files (*.txt)", "e.csv", "e.csv.txt", "\xd2\xdf\xc3\xe7"},
        {"Excel 文档 (*.xls)", "g.csv", "g.csv.xlsx", "PK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ui.choose(dir.filePath(QLatin1String(c.typed)), QString::fromUtf8(c.filter));
        f.SpeedButton2Click();
        EXPECT_EQ(ui.messages.back().text, QStringLiteral("导出成功  "));
        QFile file(dir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(QByteArray(c.starts)));
    }
    // The CSV is comma-separated.
    QFile csv(dir.filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Seven commas separate the eight titles in the first line.
    EXPECT_EQ(csv.readLine().count(','), 7);
}

// ---- pictures for the documentation, on demand:
//   FEESLIP_PNG=docs/feeslip.png test_reports --gtest_also_run_disabled_tests --gtest_filter='FeeStats*'

TEST_F(FeeStatsTest, DISABLED_Screenshot)
{
    // The DISABLED_ prefix keeps this out of normal runs, as it writes a picture into the
    // documentation directory.
    TfanxingForm2& f = open();
    clickTownship(f, kEast);
    f.findChild<DbGrid*>(QStringLiteral("xanGridEh1"))->setCurrentDataRow(0);
    EXPECT_TRUE(f.grab().save(docsPath(QStringLiteral("feestats.png"))));
}

}  // namespace

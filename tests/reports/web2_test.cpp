// The monthly report and township pages through real requests on a loopback port.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/textcodec.h"
#include "platform/clock.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"
#include "reports/webPages.h"
#include "support/fakeclock.h"
#include "support/rawhttp.h"
#include "support/tempprogram.h"
#include "support/webpages.h"

namespace {

// Runs one statement for a test, with params filling its ? marks in order; without params the text
// runs as it stands.
void exec(const QString& sql, const QVariantList& params = {})
{
    DataModule1->exec(sql, params);
}

// A lost golden file is reported here by name, besides whatever comparison the caller makes.
// EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns the page.
QByteArray golden(const char* file)
{
    bool found = false;
    const QByteArray page = webpages::golden(QLatin1String(file), &found);
    EXPECT_TRUE(found) << file;
    return page;
}

using webpages::tableRows;

// The figures of the monthly rows: name, then the ten figures without their ideographic space.
QList<QStringList> monthRows(const QString& page)
{
    // Gives name plus nine figures per vaccine: eleven cells are read and the last one is taken
    // off below.
    QList<QStringList> rows = tableRows(page, QStringLiteral("\t\t\t<tr bgcolor=\"#c8e8fe\">"));
    // The closing row is one cell across all eleven columns, so its cell count tells it from a
    // vaccine row. It must go before the loop, or it would count as a further vaccine; with no
    // vaccines the list ends up empty.
    if (!rows.isEmpty() && rows.last().size() != 11)
        rows.removeLast();  // the closing row
    for (QStringList& r : rows) {
        for (QString& c : r)
            if (c.endsWith(QChar(0x3000)))
                c.chop(1);
        r.removeLast();  // 损耗系数 stays empty
    }
    return rows;
}

// The movement rows of the township page (after the header row of table5).
QList<QStringList> townshipRows(const QString& page)
{
    // The search starts at table5 because other tables of the page, such as the township list,
    // also use plain <tr> rows. A page without table5 gives an empty list.
    const qsizetype at = page.indexOf(QStringLiteral("id=\"table5\""));
    return at < 0 ? QList<QStringList>() : tableRows(page.mid(at), QStringLiteral("\t\t\t<tr>"));
}

// Starts a server per test with a program directory of its own and a fixed clock. The tests fill
// the tables, send real requests and compare the answer, and in some cases the page file under
// qmROOT, with what the rows must give.
class Web2Test : public ::testing::Test {
protected:
    // The clock stands at 15 June 2024. A monthly request carries only a month, so the year of the
    // report comes from here: yimioname=3 means March 2024, and the expected figures and headings
    // depend on it.
    Web2Test() : clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0))), server(fweb::server1CommandGet, fweb::server1AnswerReady) {}

    void SetUp() override
    {
        // The pages are also kept as files in qmROOT, so the directory is made before the first
        // request.
        QDir().mkpath(prog.path(QStringLiteral("qmROOT")));
        QString err;
        // Port 0 lets the system choose a free port, which get() then asks the server for, so
        // parallel runs do not collide. A failed start is fatal in SetUp, and gtest then skips the
        // test body.
        ASSERT_TRUE(server.start(QStringLiteral("127.0.0.1"), 0, &err)) << err.toStdString();
    }

    rawhttp::Answer get(const QByteArray& target) { return rawhttp::get(server.port(), target); }
    // The body arrives in code page 936. Decoding it lets the tests compare with Chinese literals;
    // tests about exact bytes use get() instead.
    QString getText(const QByteArray& target) { return textcodec::fromCodePage936(get(target).body); }
    QString pageFile(const char* name) const { return textcodec::fromCodePage936(prog.readFile(QLatin1String("qmROOT/") + QLatin1String(name))); }

    // Free vaccines 卡介苗, 乙肝疫苗 and 脊灰疫苗 (menu numbers 1 to 3), a charged 狂犬疫苗.
    static void addTypes()
    {
        // The third argument sets the place in the lists, and the rows are inserted out of that
        // order on purpose: 卡介苗 has 0 and becomes option 1, 乙肝疫苗 has 1 and becomes option 2.
        // Reading in insertion order would swap them.
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 1);
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("卡介苗"), 0);
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("狂犬疫苗"), 0, 0, 1);
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("脊灰疫苗"), 2);
    }

    // 乙肝疫苗 over the turn of the year, with rows that some sums must leave out.
    static void addMonthJournal()
    {
        // Quantities carry their sign: receipts are positive, issues negative. Kind 0, the
        // default, is the free vaccine.
        const auto hb = [](int type, int su, const char* date, int kind = 0) {
            addJournalRow(JournalRow().name(QStringLiteral("乙肝疫苗")).type(type).qty(su).date(QLatin1String(date)).kind(kind));
        };
        // These two rows leave 100 - 30 = 70 at the end of 2023, the 上次结余 of January. They belong
        // to no 2024 total.
        hb(0, 100, "2023-11-10");
        hb(3, -30, "2023-12-20");
        hb(1, 40, "2024-01-05");
        hb(3, -25, "2024-02-10");
        hb(0, 7, "2024-02-29");
        hb(0, 60, "2024-03-01");
        hb(3, -35, "2024-03-15");
        hb(5, -2, "2024-03-20");      // scrap: a year issue, no month issue
        hb(4, -3, "2024-03-31", 2);   // sale of the free syringe kind
        hb(1, 10, "2024-03-25", 1);   // charged: only in 剩余库数
        hb(7, 5, "2024-03-28");       // borrowed: no receipt
        hb(0, 50, "2024-04-02");
        addJournalRow(JournalRow().name(QStringLiteral("卡介苗")).type(3).qty(-10).date(QStringLiteral("2024-02-01")));
    }

    // Members are built in this order and destroyed in reverse, so the server goes first, while
    // the clock and the directory that its handlers rely on still exist. Keep server last.
    TempProgramDir prog;
    sysclock::FakeClock clock;
    httpserver::HttpServer server;
};

}  // namespace

namespace {

// ---- monthly report --------------------------------------------------------------------

TEST_F(Web2Test, MonthlyPageBytesHeadersAndFile)
{
    addTypes();
    addMonthJournal();
    const rawhttp::Answer a = get("/yimioreibo.htm?yimioname=3");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("Content-Type"), "text/html;Charset=gb2312");
    EXPECT_EQ(a.body, golden("web_month_golden.txt"));
    // The file must hold the very bytes that were sent, so both sides stay undecoded.
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/YIMIOREIBO.HTM")), a.body);
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(a.body.count("\n"), a.body.count("\r\n"));
}

// Hand-computed figures: 上次结余, 本次入库, 本年累计入库, 本次出库, 本年累计出库, 剩余库数, then the zeros.
TEST_F(Web2Test, MonthlyFigures)
{
    addTypes();
    addMonthJournal();
    const struct {
        int month;
        // March traced: 92 carried over; in 60; year in 40 + 7 + 60 = 107; out 35 + 3 = 38; year
        // out 25 + 38 + 2 = 65; left 92 + 60 - 35 - 2 - 3 + 10 + 5 = 127. April starts from 117,
        // not 127, because the 10 charged doses are left out of 上次结余 while the 5 borrowed ones
        // count.
        QStringList hb;  // 乙肝疫苗
        // The stock would be -10 from February on, but the page shows 0, both as what is left and
        // as what the next month starts from.
        QStringList bcg; // 卡介苗: more out than in
    } cases[] = {
        // January: the rest comes from December of the year before.
        {1, {"70", "40", "40", "0", "0", "110"}, {"0", "0", "0", "0", "0", "0"}},
        // February of a leap year ends on the 29th.
        {2, {"110", "7", "47", "25", "25", "92"}, {"0", "0", "0", "10", "10", "0"}},
        // March: a scrap counts only in the year, a free syringe sale in both, a charged receipt
        // and a borrowing only in what is left.
        {3, {"92", "60", "107", "38", "65", "127"}, {"0", "0", "0", "0", "10", "0"}},
        {4, {"117", "50", "157", "0", "65", "177"}, {"0", "0", "0", "0", "10", "0"}},
        {12, {"167", "0", "157", "0", "65", "177"}, {"0", "0", "0", "0", "10", "0"}},
    };
    // Nine zeros, since monthRows() has dropped the tenth figure. 脊灰疫苗 has no journal rows and
    // must still be listed.
    const QStringList zeros = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    for (const auto& c : cases) {
        const QString page = getText("/yimioreibo.htm?yimioname=" + QByteArray::number(c.month));
        const QList<QStringList> rows = monthRows(page);
        // Fatal, because the lines below index three rows. The charged 狂犬疫苗 must not make a
        // fourth.
        ASSERT_EQ(rows.size(), 3) << c.month;
        EXPECT_EQ(rows[0], QStringList({QStringLiteral("卡介苗")}) + c.bcg + QStringList({"0", "0", "0"})) << c.month;
        EXPECT_EQ(rows[1], QStringList({QStringLiteral("乙肝疫苗")}) + c.hb + QStringList({"0", "0", "0"})) << c.month;
        EXPECT_EQ(rows[2], QStringList({QStringLiteral("脊灰疫苗")}) + zeros) << c.month;
    }
}

// A name entered twice keeps the place of its lower number: 乙肝疫苗 has 1 and 9 and stays ahead of
// 脊灰疫苗 with 2 and "<b>&" with 5.
TEST_F(Web2Test, MonthlyRowsListEachFreeNameOnceWithStripes)
{
    addTypes();
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 9);  // listed twice
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("<b>&"), 5);
    addJournalRow(JournalRow().name(QStringLiteral("乙肝疫苗")).type(0).qty(5).date(QStringLiteral("2024-06-01")));
    const QString page = getText("/yimioreibo.htm?yimioname=6");
    QStringList names;
    for (const QStringList& r : monthRows(page))
        names << r.first();
    EXPECT_EQ(names, QStringList({QStringLiteral("卡介苗"), QStringLiteral("乙肝疫苗"), QStringLiteral("脊灰疫苗"),
                                  QStringLiteral("&lt;b&gt;&amp;")}));
    // Four vaccine rows alternate between plain and coloured, two of each; the closing row is
    // coloured as well, which makes three.
    EXPECT_EQ(page.count(QStringLiteral("\t\t\t<tr height=\"32\">")), 2);
    EXPECT_EQ(page.count(QStringLiteral("\t\t\t<tr bgcolor=\"#CCFFFF\" height=\"32\">")), 3);  // two rows, the closing row
    // The receipt shows as 5. Had the doubled type entry been joined to the journal row, it would
    // count twice and show 10.
    EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t\t<td width=\"80\">5\u3000</td>\r\n\t\t\t\t<td width=\"77\">0\u3000</td>")));
}

// No vaccines or journal rows are added here: the print script, the title and the month menu do
// not depend on data.
TEST_F(Web2Test, MonthlyMenuAndNavigation)
{
    const QString page = getText("/yimioreibo.htm?yimioname=1");
    EXPECT_TRUE(page.startsWith(QStringLiteral("<script language=javascript>\r\nfunction doPrint() {\r\n")));
    // The page opens with the print script, ahead of the head element, and that order is part of
    // the expected output.
    EXPECT_LT(page.indexOf(QStringLiteral("</script>")), page.indexOf(QStringLiteral("<head>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>疫苗每月报表</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("td{font-size:11pt}")));
    EXPECT_TRUE(page.contains(QStringLiteral("<body>\r\n  <br>\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("项目:疫苗每月报表</b>")));
    // One arg() call fills both %1 marks with the same month. The percent sign in 83% has no digit
    // after it, so Qt leaves it alone.
    for (int m = 1; m <= 12; ++m)
        EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t\t<td width=\"83%\"><a href=\"yimioreibo.htm?yimioname=%1\">%1月</a></td>\r\n").arg(m)));
    EXPECT_TRUE(page.contains(QStringLiteral("<!--endprint-->\r\n<a href=\"javascript:;\" onClick=\"doPrint()\">打印</a><br>\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("本单位狂免：2024年1月<br>\r\n</body>\r\n</html>\r\n")));
}

TEST_F(Web2Test, MonthlyRabiesBlock)
{
    addTypes();
    // A remark of "-" stands for no remark; only such rows are to be summed.
    const auto rabies = [](const char* name, const char* date, int cusu, const char* unit, const char* remark) {
        exec(QStringLiteral("insert into rikau (cname, rikaudate, cusu, rucudawei, bazu) values (?,?,?,?,?)"),
             {QString::fromUtf8(name), QLatin1String(date), cusu, QString::fromUtf8(unit), QString::fromUtf8(remark)});
    };
    // The three rows that count give 5 + 7 = 12 for the vaccine and 2 for the globulin. They cover
    // two unit names that share 结防, and the last day of the month. The rows of 100 below each
    // break one condition, so a wrongly counted one is plain in the sum.
    rabies("狂犬疫苗", "2024-09-03", 5, "县结防所", "-");
    rabies("狂免球蛋白", "2024-09-10", 2, "结防科", "-");
    rabies("狂犬疫苗", "2024-09-30", 7, "县结防所", "-");
    rabies("狂犬疫苗", "2024-09-04", 100, "县结防所", "退回");  // remark set
    rabies("狂犬疫苗", "2024-09-05", 100, "城关镇", "-");      // not the unit
    rabies("乙肝疫苗", "2024-09-05", 100, "县结防所", "-");    // not rabies
    rabies("狂犬疫苗", "2023-09-05", 100, "县结防所", "-");    // last year
    rabies("狂犬疫苗", "2024-10-01", 100, "县结防所", "-");    // next month
    const QString tail = QStringLiteral("狂犬疫苗:12 人份<br>\r\n狂免球蛋白:2 人份<br>\r\n</body>\r\n</html>\r\n");
    EXPECT_TRUE(getText("/yimioreibo.htm?yimioname=9").endsWith(QStringLiteral("本单位狂免：2024年9月<br>\r\n") + tail));
    // "09" selects the same rows as "9", but the heading repeats the key as it was typed.
    EXPECT_TRUE(getText("/yimioreibo.htm?yimioname=09").endsWith(QStringLiteral("本单位狂免：2024年09月<br>\r\n") + tail));
    // A month without such rows ends after the heading: no lines with 0 人份.
    EXPECT_TRUE(getText("/yimioreibo.htm?yimioname=8").endsWith(QStringLiteral("本单位狂免：2024年8月<br>\r\n</body>\r\n</html>\r\n")));
}

TEST_F(Web2Test, MonthlyEmptyKeyGivesNoRows)
{
    addTypes();
    addMonthJournal();
    // This row lies in the month of the fake clock, so a page that fell back to the current month
    // for an empty key would show a rabies line.
    exec(QStringLiteral("insert into rikau (cname, rikaudate, cusu, rucudawei, bazu) values ('狂犬疫苗','2024-06-01',3,'结防','-')"));
    // An empty value and a missing parameter must give the same page.
    for (const QByteArray& target : {QByteArray("/yimioreibo.htm?yimioname="), QByteArray("/yimioreibo.htm")}) {
        const rawhttp::Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target.constData();
        const QString page = textcodec::fromCodePage936(a.body);
        EXPECT_TRUE(monthRows(page).isEmpty()) << target.constData();
        // The closing row follows the header row directly, so no vaccine row stands between them,
        // not even one of zeros.
        EXPECT_TRUE(page.contains(QStringLiteral("<td align=\"center\">损耗系数</td>\r\n\t\t\t</tr>\r\n"
                                                 "\t\t\t<tr bgcolor=\"#CCFFFF\" height=\"32\">\r\n\t\t\t\t<td colspan=\"11\">")));
        EXPECT_TRUE(page.endsWith(QStringLiteral("本单位狂免：2024年月<br>\r\n</body>\r\n</html>\r\n"))) << target.constData();
    }
}

// A key that is no month of the year is answered 400 with a line that says so; the page file
// keeps the last whole page.
TEST_F(Web2Test, MonthlyBadKeyIsRefusedAndLeavesThePageFile)
{
    addTypes();
    // A good request comes first so that there is a page file to compare with after the refusals.
    ASSERT_EQ(get("/yimioreibo.htm?yimioname=3").status, 200);
    const QString good = pageFile("YIMIOREIBO.HTM");
    // The keys cover both ends of the range, a sign, letters and a digit with a tail. "%33" would
    // be 3 if percent-decoded; it is refused and repeated in the message as sent.
    for (const QByteArray& key : {QByteArray("0"), QByteArray("13"), QByteArray("-1"), QByteArray("abc"), QByteArray("3x"),
                                 QByteArray("%33")}) {
        const rawhttp::Answer a = get("/yimioreibo.htm?yimioname=" + key);
        EXPECT_EQ(a.status, 400) << key.constData();
        EXPECT_EQ(a.header("Content-Type"), "text/html;Charset=gb2312");
        EXPECT_TRUE(textcodec::fromCodePage936(a.body).contains(QStringLiteral("参数 yimioname 的值“") +
                                                               QString::fromLatin1(key) + QStringLiteral("”不正确")))
            << key.constData();
        EXPECT_EQ(pageFile("YIMIOREIBO.HTM"), good) << key.constData();
    }
    // The row builder refuses a bad month by itself too, when it is called without a request.
    EXPECT_THROW(fweb::buildMonthRows(13), std::exception);
}

// ---- township page ---------------------------------------------------------------------

class TownshipTest : public Web2Test {
protected:
    // The base SetUp runs first, since it starts the server. The rows are then inserted out of
    // yindex order and include near misses for period, type, kind and township.
    void SetUp() override
    {
        Web2Test::SetUp();
        addTypes();
        BatchRow b;
        addBatchRow(b);  // 乙肝疫苗 B001 in 支, twice: the rows must not double
        addBatchRow(b);
        // Only name and unit change; the other fields of b carry over. The unit matters because
        // the page prints it behind the quantity, as in 3人份.
        b.cname = QStringLiteral("卡介苗");
        b.danwei = QStringLiteral("人份");
        addBatchRow(b);
        const auto row = [](const char* name, int type, int su, const char* date, const char* unit, int order,
                            int kind, double price, int yindex) {
            JournalRow r = JournalRow().name(QString::fromUtf8(name)).type(type).qty(su).date(QLatin1String(date))
                               .unit(QString::fromUtf8(unit)).kind(kind).price(price)
                               .note(QStringLiteral("RI2024%1").arg(yindex));
            // This is the order number of the township: 1 for 东坝乡, 2 for 城关镇.
            r.xainzhenyindex = order;
            // The id is needed because yindex, cuwanli and bazu are set by the update that
            // follows, not through JournalRow.
            const qint64 id = addJournalRow(r);
            exec(QStringLiteral("update rikau_n set yindex=?, cuwanli=?, bazu=? where ID=?"),
                 {yindex, QStringLiteral("李四"), QStringLiteral("备%1").arg(yindex), id});
        };
        row("乙肝疫苗", 0, 20, "2024-03-05", "东坝乡", 1, 0, 12.5, 3);
        row("卡介苗", 1, 3, "2024-03-10", "东坝乡", 1, 2, 0.1, 1);
        row("乙肝疫苗", 0, 5, "2024-03-31", "东坝乡", 1, 0, 2, 2);
        row("乙肝疫苗", 0, 9, "2024-04-01", "东坝乡", 1, 0, 2, 4);   // after the period
        row("乙肝疫苗", 0, 4, "2024-02-29", "东坝乡", 1, 0, 2, 5);   // before it
        row("乙肝疫苗", 3, -4, "2024-03-06", "东坝乡", 1, 0, 2, 6);  // an issue
        row("乙肝疫苗", 0, 6, "2024-03-07", "东坝乡", 1, 1, 2, 7);   // charged
        row("乙肝疫苗", 1, 8, "2024-03-08", "城关镇", 2, 0, 1.05, 8);
        // If it were listed by its order 0, it would come first and shift the XIAN numbers of the
        // other two.
        row("乙肝疫苗", 0, 1, "2024-03-08", "河口镇", 0, 1, 1, 9);   // only charged: no township
    }
};

TEST_F(TownshipTest, PageFromTheNavigationBar)
{
    // This request has none of the form's own fields: no township, dates or vaccine.
    const rawhttp::Answer a = get("/xiandong.htm?yimioname=1");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("Content-Type"), "text/html;Charset=gb2312");
    EXPECT_EQ(a.body, golden("web_township_golden.txt"));
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/XIANDONG.HTM")), a.body);
}

TEST_F(TownshipTest, RowsOfTheChosenTownshipVaccineAndPeriod)
{
    // The rows come back by yindex, 1, 2, 3, which is neither date order nor insertion order. Kind
    // 2 prints as 收费苗, yet is listed, while kind 1 is left out.
    const QStringList b1 = {"卡介苗", "2024-03-10", "3人份", "收费苗", "东坝乡", "0.1", "0.3", "李四", "备1", "RI20241"};
    const QStringList b2 = {"乙肝疫苗", "2024-03-31", "5支", "一类苗", "东坝乡", "2", "10", "李四", "备2", "RI20242"};
    const QStringList b3 = {"乙肝疫苗", "2024-03-05", "20支", "一类苗", "东坝乡", "12.5", "250", "李四", "备3", "RI20243"};
    // The amount is price times quantity without binary rounding tails: 8 × 1.05 shows as 8.4, and
    // 3 × 0.1 in the first row as 0.3, not 0.30000000000000004.
    const QStringList g8 = {"乙肝疫苗", "2024-03-08", "8支", "一类苗", "城关镇", "1.05", "8.4", "李四", "备8", "RI20248"};
    const struct {
        // XIAN counts townships from 0, while DD1 counts vaccines from 1 because its 0 means all
        // of them. An unknown DD1 therefore widens the list to all, but an unknown XIAN empties
        // it.
        const char* query;
        QList<QStringList> rows;
    } cases[] = {
        {"XIAN=0&TT1=2024-03-01&TT2=2024-03-31&DD1=0", {b1, b2, b3}},
        {"XIAN=0&TT1=2024-03-01&TT2=2024-03-31&DD1=2", {b2, b3}},
        {"XIAN=0&TT1=2024-03-01&TT2=2024-03-31&DD1=1", {b1}},
        {"XIAN=0&TT1=2024-03-01&TT2=2024-03-31&DD1=3", {}},
        {"XIAN=0&TT1=2024-03-01&TT2=2024-03-31&DD1=9", {b1, b2, b3}},  // no such option: all vaccines
        {"TT1=2024-03-01&TT2=2024-03-31", {b1, b2, b3}},             // XIAN and DD1 count as 0
        {"XIAN=0&TT1=2024-03-06&TT2=2024-03-30&DD1=0", {b1}},
        {"XIAN=1&TT1=2024-03-01&TT2=2024-03-31&DD1=0", {g8}},
        {"XIAN=2&TT1=2024-03-01&TT2=2024-03-31&DD1=0", {}},  // no such township
        {"XIAN=-1&TT1=2024-03-01&TT2=2024-03-31&DD1=0", {}},
        {"XIAN=0&TT1=2024-03-01&DD1=0", {}},  // a date left out
        {"XIAN=0&TT2=2024-03-31&DD1=0", {}},
    };
    for (const auto& c : cases) {
        const rawhttp::Answer a = get(QByteArray("/xiandong.htm?") + c.query);
        EXPECT_EQ(a.status, 200) << c.query;
        // The status is checked first, because an error page without table5 would also read as an
        // empty list.
        EXPECT_EQ(townshipRows(textcodec::fromCodePage936(a.body)), c.rows) << c.query;
    }
}

TEST_F(TownshipTest, FormKeepsTheChoices)
{
    const QString page = getText("/xiandong.htm?XIAN=1&TT1=2024-03-01&TT2=2024-03-31&DD1=2");
    EXPECT_TRUE(page.contains(QStringLiteral("readonly=\"readonly\" value=\"2024-03-01\" > 到\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("readonly=\"readonly\" value=\"2024-03-31\" >&nbsp;&nbsp;&nbsp;&nbsp;\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("\t<option>0:全部疫苗</option>\r\n\t<option>1:卡介苗</option>\r\n"
                                             "\t<option selected>2:乙肝疫苗</option>\r\n\t<option>3:脊灰疫苗</option>\r\n\t</select>\r\n"
                                             "  <table border=\"1\" width=\"1024\" id=\"table3\"")));
    // The number passed to addurl is the XIAN value of that township, counted from 0 in list
    // order.
    EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t\t<td><a href=\"javascript:addurl('0');\" id=\"myurl\">东坝乡</a></td>\r\n"
                                             "\t\t\t</tr>\r\n\t\t\t<tr>\r\n"
                                             "\t\t\t\t<td><a href=\"javascript:addurl('1');\" id=\"myurl\">城关镇</a></td>\r\n")));
    // 河口镇 has only a charged movement and so gets no link.
    EXPECT_FALSE(page.contains(QStringLiteral("河口镇")));
}

TEST_F(TownshipTest, QueryAndDatabaseTextsAreEscaped)
{
    // The township name lives in the journal rows, so changing it there alters both the link and
    // the unit column.
    exec(QStringLiteral("update rikau_n set rucudawei=? where rucudawei=?"), {QStringLiteral("<i>&\"乡"), QStringLiteral("城关镇")});
    const QString page = getText("/xiandong.htm?XIAN=1&TT1=\"><b>&TT2=2024-03-31");
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"&quot;&gt;&lt;b&gt;\" > 到")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"myurl\">&lt;i&gt;&amp;&quot;乡</a>")));
    // The odd TT1 still finds the row of 2024-03-08: compared as text, a quotation mark sorts
    // before the digit 2, so it acts as a very early start date. Missing DD1 means all vaccines.
    ASSERT_EQ(townshipRows(page).size(), 1);
    EXPECT_EQ(townshipRows(page)[0][4], QStringLiteral("&lt;i&gt;&amp;&quot;乡"));
    // A query value is one bound text, never part of the statement.
    EXPECT_EQ(townshipRows(getText("/xiandong.htm?XIAN=1&TT1=2024-03-01&TT2=2024-03-31' or '1'='1")).size(), 0);
    EXPECT_EQ(townshipRows(getText("/xiandong.htm?XIAN=1&TT1=2024-03-01&TT2=2024-03-31")).size(), 1);
}

TEST_F(TownshipTest, KeyThatIsNoNumberIsRefusedAndLeavesThePageFile)
{
    // Writes a whole page first, so the loop can show that a refused request does not touch it.
    ASSERT_EQ(get("/xiandong.htm?yimioname=1").status, 200);
    const QString good = pageFile("XIANDONG.HTM");
    const struct {
        QByteArray query;
        // The key that the message must name. In the third case the empty XIAN passes as 0, so the
        // complaint has to be about DD1=1.5, which is a number but not a whole one.
        const char* key;
    } cases[] = {{"DD1=x", "DD1"}, {"XIAN=1a&DD1=0", "XIAN"}, {"XIAN=&DD1=1.5", "DD1"}, {"XIAN=x", "XIAN"}};
    for (const auto& c : cases) {
        const rawhttp::Answer a = get("/xiandong.htm?" + c.query);
        EXPECT_EQ(a.status, 400) << c.query.constData();
        EXPECT_TRUE(textcodec::fromCodePage936(a.body).contains(QStringLiteral("参数 ") + QLatin1String(c.key)))
            << c.query.constData();
        EXPECT_EQ(pageFile("XIANDONG.HTM"), good) << c.query.constData();
    }
    EXPECT_EQ(get("/xiandong.htm?XIAN=&DD1=").status, 200);  // empty values count as 0
}

}  // namespace

// The web report service through real requests on a loopback port: handler, dispatch, page
// framework, start page, vaccine ledger and stock reminder pages, lock and concurrency.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <sys/stat.h>

#include "platform/textcodec.h"
#include "platform/clock.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"
#include "reports/webPageCache.h"
#include "support/fakeclock.h"
#include "support/rawhttp.h"
#include "support/tempprogram.h"
#include "support/threadstate.h"
#include "support/webpages.h"

namespace {

// Expected on every kind of answer these tests look at: pages, the JPEG picture and the texts of
// 400, 404 and 500. The charset is the reason page bodies are compared as code page 936 bytes or
// decoded with fromCodePage936 first.
const QByteArray kHtmlType = "text/html;Charset=gb2312";

QByteArray cp936(const QString& s)
{
    return textcodec::toCodePage936(s);
}

// A missing golden file is recorded by name and the test runs on with what was read. EXPECT is
// needed here because the ASSERT macros of GoogleTest return without a value and so do not compile
// in a function that returns one.
QByteArray goldenPage(const char* file)
{
    bool found = false;
    const QByteArray page = webpages::golden(QLatin1String(file), &found);
    EXPECT_TRUE(found) << file;
    return page;
}

// The document goes into the text unchanged, so callers pass it as the answer shows it: percent
// sequences decoded, query removed, markup characters escaped.
QByteArray notFoundText(const QString& document)
{
    return cp936(QStringLiteral("The requested URL ") + document + QStringLiteral(" was not found on this server."));
}

void exec(const QString& sql, const QVariantList& params = {})
{
    DataModule1->exec(sql, params);
}

// The cells of the data rows of a ledger page (after its header row).
QList<QStringList> ledgerRows(const QString& page)
{
    return webpages::tableRows(page, QStringLiteral("\t\t\t<tr bgcolor=\"#0099FF\">"));
}

// Inode of a file (0 when missing): a page file written anew through a rename gets a new one.
ino_t inodeOf(const QString& path)
{
    // The struct keyword is needed because stat names both a type and a function. The braces zero
    // the fields, and encodeName turns the Qt string into the bytes the file system uses.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Finds the totals line under the ledger table. The title row holds nearly the same words, but
// inside a cell and with an ASCII colon, so matching the line start with the full-width colon
// keeps it out. Without such a line the result is empty and the caller's comparison fails.
QString checkLine(const QString& page)
{
    for (const QString& l : page.split(QStringLiteral("\r\n")))
        if (l.startsWith(QStringLiteral("其中去年剩余：")))
            return l;
    return {};
}

// A temporary program folder with its web root and picture, a clock in mid-2024, and the server
// on a free loopback port.
class WebTest : public ::testing::Test {
protected:
    // The clock decides which journal rows belong to the page: with 2024 as the current year, rows
    // of 2024 become table rows and rows of 2023 and before are summed into the rest carried over.
    // The server gets its two callbacks here but takes no requests until SetUp starts it.
    WebTest() : clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0))), server(fweb::server1CommandGet, fweb::server1AnswerReady) {}

    void SetUp() override
    {
        // QFile::copy does not create folders, so the web root has to exist before the picture is
        // copied into it.
        QDir().mkpath(prog.path(QStringLiteral("qmROOT")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_SOURCE_DIR "/assets/qmROOT/aa.JPG"), prog.path(QStringLiteral("qmROOT/aa.JPG"))));
        QString err;
        // Port 0 lets the system pick a free port, so test programs can run side by side. Requests
        // must therefore ask server.port() for the number.
        ASSERT_TRUE(server.start(QStringLiteral("127.0.0.1"), 0, &err)) << err.toStdString();
    }

    rawhttp::Answer get(const QByteArray& target) { return rawhttp::get(server.port(), target); }
    // For checks on the wording of a page. Decoding can hide differences between bytes, so exact
    // comparisons use get() and its body.
    QString getText(const QByteArray& target) { return textcodec::fromCodePage936(get(target).body); }

    // Hidden files are listed too, because a page under construction lies here under a name that
    // starts with a dot and a leftover must show up. The sort is case-sensitive, which puts the
    // upper-case page names before aa.JPG in the expected lists.
    QStringList webRootFiles() const
    {
        QStringList l = QDir(prog.path(QStringLiteral("qmROOT"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
        l.sort();
        return l;
    }

    // Two free vaccines and one charged under the two default categories (IDs 1, 2, 3), and a
    // free one whose name holds markup characters (ID 4).
    static void addMenuTypes()
    {
        // Tests write the IDs as literals, so the order of these four calls is part of the
        // fixture: yimioname=1 has to be 乙肝疫苗 and yimioname=3 狂犬疫苗. The fourth argument is the
        // reminder count that StockReminderPage expects to see.
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 1, 50);
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("卡介苗"), 0, 0);
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("狂犬疫苗"), 0, 10, 1);
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("流感<&>\"疫苗"), 2, 0);
    }

    // The journal of the ledger golden page: a rest of 100 from 2023 and six movements of 2024.
    static void addLedgerJournal()
    {
        const QString hb = QStringLiteral("乙肝疫苗");
        // Another vaccine's batch of the same number comes first: it must not be joined.
        BatchRow other;
        other.cname = QStringLiteral("卡介苗");
        other.weigei = QStringLiteral("WRONG");
        addBatchRow(other);
        BatchRow b;
        b.cname = hb;
        b.yiji = 1;
        b.weigei = QStringLiteral("10ug");
        const qint64 batch = addBatchRow(b);
        // Sets two more columns of the batch just added, found through the ID that addBatchRow
        // returned. The golden page needs fixed texts in them.
        exec(QStringLiteral("update rikau_ci set biweiho=?, bijianfa=? where ID=?"),
             {QStringLiteral("国药准字S001"), QStringLiteral("SJ2024001"), batch});

        // These two rows make the carried-over rest: 120 - 20 = 100. Being of 2023 they give no
        // table rows of their own.
        addJournalRow(JournalRow().name(hb).type(0).qty(120).date(QStringLiteral("2023-05-01")));
        addJournalRow(JournalRow().name(hb).type(3).qty(-20).date(QStringLiteral("2023-08-01")));
        // Eight characters, twice the four that the ledger shows of a maker, while 上海 further down
        // is shorter than the cut. The golden page thus covers both.
        const QString maker = QStringLiteral("北京天坛生物公司");
        addJournalRow(JournalRow().name(hb).type(0).qty(50).date(QStringLiteral("2024-01-10")).maker(maker));
        const qint64 issue = addJournalRow(JournalRow().name(hb).type(3).qty(-20).date(QStringLiteral("2024-02-01"))
                                               .maker(maker).unit(QStringLiteral("城关镇")));
        exec(QStringLiteral("update rikau_n set cuwanli=? where ID=?"), {QStringLiteral("张三"), issue});
        // Has the same date as the issue before it, so the golden page also pins down the order of
        // rows with equal dates.
        addJournalRow(JournalRow().name(hb).type(2).qty(5).date(QStringLiteral("2024-02-01")).maker(maker)
                          .unit(QStringLiteral("城关镇")).remark(QStringLiteral("退回")));
        const qint64 giveBack = addJournalRow(JournalRow().name(hb).type(8).qty(-3).date(QStringLiteral("2024-03-05")));
        // Puts a real NULL into the column, so that the golden page covers a database NULL as well
        // as texts.
        exec(QStringLiteral("update rikau_n set rucudawei=NULL where ID=?"), {giveBack});
        addJournalRow(JournalRow().name(hb).type(6).qty(-8).date(QStringLiteral("2024-03-20")).batch(QStringLiteral("B002"))
                          .expiry(QStringLiteral("2025-06-30")).unit(QStringLiteral("上级疾控")));
        addJournalRow(JournalRow().name(hb).type(1).qty(30).date(QStringLiteral("2024-04-01")).kind(1)
                          .maker(QStringLiteral("上海")).remark(QStringLiteral("<&>\"")));
        // Neither another vaccine's rows nor next year's belong on the page.
        addJournalRow(JournalRow().name(QStringLiteral("卡介苗")).type(0).qty(7).date(QStringLiteral("2024-02-02")));
        addJournalRow(JournalRow().name(hb).type(0).qty(9).date(QStringLiteral("2025-01-02")));
    }

    // The order of these three members matters. C++ destroys members in reverse, so the server
    // goes first, while the clock and the program folder that its handlers work with still exist.
    TempProgramDir prog;
    sysclock::FakeClock clock;
    httpserver::HttpServer server;
};

// ---- start page and framework ----------------------------------------------------------

TEST_F(WebTest, StartPageBytesHeadersAndFile)
{
    addMenuTypes();
    const QByteArray expected = goldenPage("web_index_golden.txt");
    // The same bytes are due for the bare root, a lower-case name and an upper-case name with a
    // query, since case does not count and the start page reads no key.
    for (const QByteArray& target : {QByteArray("/"), QByteArray("/index.htm"), QByteArray("/INDEX.HTM?yimioname=7")}) {
        const rawhttp::Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target.constData();
        EXPECT_EQ(a.header("Content-Type"), kHtmlType);
        EXPECT_EQ(a.body, expected) << target.constData();
    }
    // The page file has its upper-case name whatever spelling the request used. On a
    // case-sensitive file system another spelling would make a second file.
    const QByteArray page = prog.readFile(QStringLiteral("qmROOT/INDEX.HTM"));
    EXPECT_EQ(page, expected);
    EXPECT_TRUE(page.startsWith("<head>\r\n"));  // no byte-order mark
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(page.count("\n"), page.count("\r\n"));
    EXPECT_TRUE(page.contains("\xC1\xF7\xCB\xAE\xD5\xCA"));  // 流水帐 in code page 936
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("INDEX.HTM"), QStringLiteral("aa.JPG")}));
}

TEST_F(WebTest, StartPageWithoutCategoriesKeepsItsTable)
{
    // Takes away the default categories too, so the menu loop has nothing to go through. The menu
    // table must still be opened and closed, and the blank ledger beside it must keep its 19 empty
    // cells, one for each column, and its headings.
    exec(QStringLiteral("delete from sanbintype"));
    const QString page = getText("/");
    EXPECT_TRUE(page.contains(QStringLiteral(
        "style=\"border-collapse: collapse\">\r\n\t\t</table>\r\n\t\t</td>\r\n\t\t<td width=\"1100\"")));
    EXPECT_EQ(page.count(QStringLiteral("<td>\u3000</td>")), 19);
    EXPECT_TRUE(page.contains(QStringLiteral("<td>经手人</td>")));
}

TEST_F(WebTest, OtherNamesGetTheStartPageWithoutLeavingAFile)
{
    addMenuTypes();
    const QByteArray start = goldenPage("web_index_golden.txt");
    // The names are chosen to come close to the special ones. yiaoyaosui_sanyu.htm contains the
    // stock page's name and still gets the start page, unlike old_yaomo.htm, which gets the
    // ledger. INDEX.HTM with a dot at its end is not the page file's name, and 5000 letters are
    // more than a file name can usually hold.
    for (const QByteArray& target :
         {QByteArray("/report.htm"), QByteArray("/yiaoyaosui_sanyu.htm?yimioname=1"), QByteArray("/x.txt"),
          QByteArray("/%E4%B8%AD%E6%96%87.htm"), QByteArray("/INDEX.HTM."), QByteArray("/" + QByteArray(5000, 'q'))}) {
        const rawhttp::Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target.left(60).constData();
        EXPECT_EQ(a.body, start) << target.left(60).constData();
    }
    // Not even INDEX.HTM may appear: the content is the start page, but none of the requests asked
    // for it by its own name.
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("aa.JPG")}));
}

TEST_F(WebTest, PicturesAndFilesAsTheyLieAreServedWithoutRegardToCase)
{
    const QByteArray jpg = prog.readFile(QStringLiteral("qmROOT/aa.JPG"));
    // Checks the JPEG start marker first, so that the comparisons below cannot pass on an empty or
    // unreadable picture.
    ASSERT_TRUE(jpg.startsWith("\xFF\xD8"));
    for (const QByteArray& target : {QByteArray("/aa.jpg"), QByteArray("/AA.JPG"), QByteArray("/aa.JPG?x=1")}) {
        const rawhttp::Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target.constData();
        EXPECT_EQ(a.header("Content-Type"), kHtmlType);
        EXPECT_EQ(a.body, jpg) << target.constData();
    }
    // The name on disk is in mixed case and the request in lower case, so the match has to come
    // from the service and not from a case-sensitive file system. The next request shows that a
    // name of this kind without a file gets 404, not the start page.
    prog.writeFile(QStringLiteral("qmROOT/Yiaoyo_Xian_1.htm"), "as it lies");
    EXPECT_EQ(get("/yiaoyo_xian_1.htm").body, "as it lies");
    EXPECT_EQ(get("/YIAOYO_XIAN_2.HTM").status, 404);
}

TEST_F(WebTest, NamesThatAreNoPlainFileAnswer404AndWriteNothing)
{
    struct Case {
        QByteArray target;
        QString document;  // as the 404 text shows it
    };
    // The path is decoded before it is judged, so %2F and %5C count as separators:
    // /sub%2Fyaomo.htm does not reach the ledger although it contains its name. The 404 text shows
    // the decoded path without its query and with markup escaped. A missing .gif or .JPG also ends
    // here, while a missing .txt gets the start page.
    const Case cases[] = {
        {"/sub/x.htm", QStringLiteral("/sub/x.htm")},
        {"/..\\x.htm", QStringLiteral("/..\\x.htm")},
        {"/..%5Cindex.htm", QStringLiteral("/..\\index.htm")},
        {"/sub%2Fyaomo.htm?yimioname=1", QStringLiteral("/sub/yaomo.htm")},
        {"/c:index.htm", QStringLiteral("/c:index.htm")},
        {"/..", QStringLiteral("/..")},
        {"/%2e", QStringLiteral("/.")},
        {"//", QStringLiteral("//")},
        {"/missing.gif", QStringLiteral("/missing.gif")},
        {"/Missing.JPG", QStringLiteral("/Missing.JPG")},
        {"/%3Cb%3E%26%22.gif", QStringLiteral("/&lt;b&gt;&amp;&quot;.gif")},
        {"/%D6%D0.gif", QStringLiteral("/中.gif")},  // code page 936 bytes in the path
    };
    for (const Case& c : cases) {
        const rawhttp::Answer a = get(c.target);
        EXPECT_EQ(a.status, 404) << c.target.constData();
        EXPECT_EQ(a.header("Content-Type"), kHtmlType);
        EXPECT_EQ(a.body, notFoundText(c.document)) << c.target.constData();
    }
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("aa.JPG")}));
}

TEST_F(WebTest, EveryMethodGetsTheSameAnswer)
{
    addMenuTypes();
    const QByteArray start = goldenPage("web_index_golden.txt");
    // The form body is ignored; name and answer are the same as for GET. The DELETE below goes
    // through the same name check and gets its 404.
    EXPECT_EQ(rawhttp::request(server.port(), "POST", "/index.htm", "a=1").body, start);
    EXPECT_EQ(rawhttp::request(server.port(), "PUT", "/index.htm").body, start);
    EXPECT_EQ(rawhttp::request(server.port(), "DELETE", "/sub/x.htm").status, 404);
}

TEST_F(WebTest, CharactersTheCodePageCannotHoldBecomeOneQuestionMarkEach)
{
    // The emoji takes two QChars in a QString but must give one question mark, so a conversion
    // that works by QChar would show three marks here instead of two.
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝\U0001F600\u0980苗"));
    const QByteArray body = get("/").body;
    EXPECT_TRUE(body.contains(cp936(QStringLiteral(">乙肝??苗</a>")))) << body.constData();
}

// Markup in any database value arrives in the browser as text.
TEST_F(WebTest, DatabaseTextsAreEscaped)
{
    // Holds the four markup characters and ends in a plain letter, so that shown is found as one
    // unbroken text wherever a value was escaped exactly once. Escaping twice would turn &lt; into
    // &amp;lt; and lower the count.
    const QString bad = QStringLiteral("<i>&\"x");
    const QString shown = QStringLiteral("&lt;i&gt;&amp;&quot;x");
    exec(QStringLiteral("insert into sanbintype (yimztye,clindex,ctype) values (?,2,0)"), {bad});
    const qint64 id = addVaccineType(bad, bad);
    exec(QStringLiteral("insert into rikau_ci (cname,yibinho,weigei,biweiho,bijianfa) values (?,?,?,?,?)"),
         {bad, bad, bad, bad, bad});
    const qint64 row = addJournalRow(JournalRow().name(bad).batch(bad).expiry(bad).maker(bad).unit(bad).remark(bad)
                                         .type(0).qty(5).date(QStringLiteral("2024-03-01")));
    exec(QStringLiteral("update rikau_n set cuwanli=?, wanli=? where ID=?"), {bad, bad, row});
    // The reminder page lists a vaccine whose stock is below its reminder count. The negative
    // stock brings this one onto the page, where its name is the one value counted for sanyu.htm.
    exec(QStringLiteral("insert into outkau (cname, sanyu, lancusu, yesnomain) values (?,-1,1,0)"), {bad});

    struct Case {
        QByteArray target;
        int escaped;  // whole values shown
    };
    const Case cases[] = {
        {"/index.htm", 2},  // category and vaccine link
        // menu (2), title row, batch, expiry, unit, spec, approval, lot release, receiver, handler, remark
        {"/yaomo.htm?yimioname=" + QByteArray::number(id), 12},
        {"/sanyu.htm?yimioname=1", 1},
    };
    for (const Case& c : cases) {
        const QString page = getText(c.target);
        EXPECT_FALSE(page.contains(QStringLiteral("<i>"))) << c.target.constData();
        // Counts whole values, so the maker is not among the 12: its cell shows the first four
        // characters, <i>&, and no x. Cutting after escaping would leave just &lt; in the cell,
        // which the check after the loop would notice.
        EXPECT_EQ(page.count(shown), c.escaped) << c.target.constData();
        EXPECT_EQ(page.count(QStringLiteral("&\"")), 0) << c.target.constData();
    }
    // The maker is cut to four characters before it is escaped.
    EXPECT_TRUE(getText("/yaomo.htm?yimioname=" + QByteArray::number(id))
                    .contains(QStringLiteral("<td bgcolor=\"#FF0000\">&lt;i&gt;&amp;</td>")));
}

// A build that fails part way answers 500, and the page file keeps the last whole page.
TEST_F(WebTest, FailedBuildAnswers500AndLeavesThePageFileAsItWas)
{
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"));
    struct Case {
        const char* drop;
        QByteArray target;
        const char* file;
    };
    const Case cases[] = {
        {"rikau_ci", "/yaomo.htm?yimioname=" + QByteArray::number(id), "YAOMO.HTM"},
        {"outkau", "/sanyu.htm?yimioname=1", "SANYU.HTM"},
        {"sanbintype", "/index.htm", "INDEX.HTM"},
    };
    // Builds each page once while all tables exist. That puts the three page files in place and
    // leaves answers that could be used again.
    for (const Case& c : cases)
        ASSERT_EQ(get(c.target).status, 200) << c.target.constData();
    for (const Case& c : cases) {
        const QByteArray good = prog.readFile(QStringLiteral("qmROOT/") + QLatin1String(c.file));
        ASSERT_FALSE(good.isEmpty());
        // The same address was answered with 200 a moment ago. A 500 now also proves that dropping
        // the table made the kept answer void, since a reused page would still come back with 200.
        exec(QStringLiteral("drop table %1").arg(QLatin1String(c.drop)));
        const rawhttp::Answer a = get(c.target);
        EXPECT_EQ(a.status, 500) << c.target.constData();
        EXPECT_EQ(a.header("Content-Type"), kHtmlType);
        // A builder that wrote straight into the page file would leave it cut off or empty here.
        EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/") + QLatin1String(c.file)), good) << c.file;
    }
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("INDEX.HTM"), QStringLiteral("SANYU.HTM"),
                                           QStringLiteral("YAOMO.HTM"), QStringLiteral("aa.JPG")}));
    EXPECT_EQ(get("/aa.jpg").status, 200);  // the server goes on
}

// ---- vaccine ledger page ---------------------------------------------------------------

TEST_F(WebTest, LedgerPageBytesAndFile)
{
    addMenuTypes();
    addLedgerJournal();
    const QByteArray expected = goldenPage("web_ledger_golden.txt");
    const rawhttp::Answer a = get("/yaomo.htm?yimioname=1");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("Content-Type"), kHtmlType);
    EXPECT_EQ(a.body, expected);
    // The failure text of the comparison above shows code page 936 bytes. This adds the page as
    // UTF-8, which a terminal can display.
    if (a.body != expected)
        ADD_FAILURE() << textcodec::fromCodePage936(a.body).toStdString();
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/YAOMO.HTM")), expected);
    // The key is taken by substring; the name is matched by substring too, but only yaomo.htm keeps a file.
    EXPECT_EQ(get("/YAOMO.HTM?x=0&yimioname=1").body, expected);
    EXPECT_EQ(get("/old_yaomo.htm?yimioname=1").body, expected);
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("YAOMO.HTM"), QStringLiteral("aa.JPG")}));
}

TEST_F(WebTest, LedgerRunningValues)
{
    struct Move {
        int type;
        int su;
    };
    struct Case {
        const char* what;
        int rest;
        std::vector<Move> moves;
        // In each row the remaining stock equals in-total minus out-total plus the rest from
        // earlier years, with signs kept: in the last case row 3 is -1 - 3 + 0 = -4. A new case
        // has to keep to this, because the totals line prints the same sum and, in brackets, the
        // last stock.
        std::vector<std::array<int, 5>> rows;  // 进库数量, 出库数量, 剩余库存, 进库累计, 出库累计
        const char* check;
    };
    // Returns from below (type 2) lower the out-total and fill a pool; give-backs (type 8) use the
    // pool first. With 5 returned, a give-back of 3 moves the out-total from -5 to -2. With an
    // empty pool it lowers the in-total to -3. In the last case 2 are returned and 5 issued, so
    // the pool is below 0 and the give-back of 1 goes to the in-total. Had the issues not drawn on
    // the pool, it would have come off the 2.
    const Case cases[] = {
        {"receipt then issue", 10, {{0, 50}, {3, -20}}, {{50, 0, 60, 50, 0}, {0, -20, 40, 50, 20}},
         "其中去年剩余：10    下级退回：0   共：10   50-20+10=40(40)"},
        {"return from below then give-back from the pool", 0, {{2, 5}, {8, -3}}, {{5, 0, 5, 0, -5}, {0, -3, 2, 0, -2}},
         "其中去年剩余：0    下级退回：5   共：5   0--2+0=2(2)"},
        {"give-back with an empty pool lowers the in-total", 0, {{8, -3}}, {{0, -3, -3, -3, 0}},
         "其中去年剩余：0    下级退回：0   共：0   -3-0+0=-3(-3)"},
        {"return to the upper level", 20, {{6, -8}}, {{0, -8, 12, -8, 0}}, "其中去年剩余：20    下级退回：0   共：20   -8-0+20=12(12)"},
        {"issues may drive the pool below 0", 0, {{2, 2}, {3, -5}, {8, -1}, {7, 4}, {4, -1}, {5, -1}},
         {{2, 0, 2, 0, -2}, {0, -5, -3, 0, 3}, {0, -1, -4, -1, 3}, {0, 4, 0, 3, 3}, {0, -1, -1, 3, 4}, {0, -1, -2, 3, 5}},
         "其中去年剩余：0    下级退回：2   共：2   3-5+0=-2(-2)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // All cases share one database and the ledger finds its rows by vaccine name, so each case
        // needs a name of its own.
        const QString name = QStringLiteral("疫苗%1").arg(++n);
        const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), name);
        // The last day of the previous year is the closest date that still counts as rest. A rest
        // of 0 adds no row, so those cases also cover a vaccine without any earlier movement.
        if (c.rest)
            addJournalRow(JournalRow().name(name).type(0).qty(c.rest).date(QStringLiteral("2023-12-31")));
        // All moves of a case have the same date, so the expected rows depend on rows of one day
        // being shown in the order they were added.
        for (const Move& m : c.moves)
            addJournalRow(JournalRow().name(name).type(m.type).qty(m.su).date(QStringLiteral("2024-03-01")));
        const QString page = getText("/yaomo.htm?yimioname=" + QByteArray::number(id));
        const QList<QStringList> rows = ledgerRows(page);
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size())) << c.what;
        // Indexes count from 0, and index 12, the unit, is left out. The failure text adds 1 to
        // give the column as a reader counts it.
        const int cell[] = {10, 11, 13, 14, 15};  // the unit cell stands between
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t k = 0; k < 5; ++k)
                EXPECT_EQ(rows[qsizetype(r)].value(cell[k]), QString::number(c.rows[r][k]))
                    << c.what << " row " << r << " cell " << cell[k] + 1;
        EXPECT_EQ(checkLine(page), QString::fromUtf8(c.check)) << c.what;
    }
}

TEST_F(WebTest, LedgerColoursAndStripes)
{
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("甲"));
    // One row for each movement type, on ascending days, so that type t is also row t of the
    // table. Types 0, 1, 2 and 7 bring stock in and get a positive quantity, the others a negative
    // one.
    for (int t = 0; t <= 8; ++t)
        addJournalRow(JournalRow().name(QStringLiteral("甲")).type(t).qty(t <= 2 || t == 7 ? 1 : -1)
                          .date(QStringLiteral("2024-05-0%1").arg(t + 1)));
    const QString page = getText("/yaomo.htm?yimioname=" + QByteArray::number(id));
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    const char* const colour[] = {"#FF0000", "#FFc000", "#FFCCFF", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // A table row takes 21 lines of the page: its opening tag, 19 cells and its closing tag. The
    // header row has the same shape, so the first data row starts 21 lines after it, and the loop
    // goes on in steps of 21.
    qsizetype at = lines.indexOf(QStringLiteral("\t\t\t<tr bgcolor=\"#0099FF\">")) + 21;
    for (int t = 0; t <= 8; ++t, at += 21) {
        // The stripe follows the position of the row while the cell colour follows the movement
        // type. The two can be tested with one number here because both equal t.
        EXPECT_EQ(lines.value(at), t % 2 == 0 ? QStringLiteral("\t\t\t<tr>") : QStringLiteral("\t\t\t<tr bgcolor=\"#CCFFFF\">"))
            << "type " << t;
        const QString cellStart = colour[t] ? QStringLiteral("\t\t\t\t<td bgcolor=\"%1\">").arg(QLatin1String(colour[t]))
                                            : QStringLiteral("\t\t\t\t<td>");
        for (int k = 1; k <= 19; ++k)
            EXPECT_TRUE(lines.value(at + k).startsWith(cellStart)) << "type " << t << " cell " << k;
    }
}

// Codes without a display word leave their cell empty; the kind is shown as its number.
TEST_F(WebTest, LedgerCodesWithoutAWordGiveAnEmptyCell)
{
    const QString name = QStringLiteral("丙");
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), name);
    struct Case {
        const char* batch;
        int yiji;
        int ricutype;
        int yesnomain;
        const char* doseForm;
        const char* movement;
    };
    const Case cases[] = {
        {"C1", 3, 7, 3, "其它", "借入"},
        {"C2", 4, 9, 2, "", ""},
        {"C3", -1, -1, 0, "", ""},
    };
    // Ascending days keep the rows in the order of the cases, which the loop over rows relies on
    // when it pairs cases[r] with row r.
    int day = 1;
    for (const Case& c : cases) {
        BatchRow b;
        b.cname = name;
        // Each case has its own batch number because the dose form comes from the batch record
        // with the same name and number. With one shared number the rows could not show three
        // different forms.
        b.yibinho = QLatin1String(c.batch);
        b.yiji = c.yiji;
        addBatchRow(b);
        addJournalRow(JournalRow().name(name).batch(QLatin1String(c.batch)).type(c.ricutype).kind(c.yesnomain).qty(1)
                          .date(QStringLiteral("2024-04-0%1").arg(day++)));
    }
    const QList<QStringList> rows = ledgerRows(getText("/yaomo.htm?yimioname=" + QByteArray::number(id)));
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Case& c = cases[r];
        EXPECT_EQ(rows[r].value(1), QString::number(c.yesnomain)) << c.batch;
        EXPECT_EQ(rows[r].value(3), QString::fromUtf8(c.doseForm)) << c.batch;
        EXPECT_EQ(rows[r].value(9), QString::fromUtf8(c.movement)) << c.batch;
    }
}

TEST_F(WebTest, LedgerOfAVaccineWithoutMovementsThisYear)
{
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙"));
    // Dated two years back: the carried-over rest is everything before the current year, not just
    // the movements of last year.
    addJournalRow(JournalRow().name(QStringLiteral("乙")).type(0).qty(120).date(QStringLiteral("2022-03-01")));
    const QString page = getText("/yaomo.htm?yimioname=" + QByteArray::number(id));
    EXPECT_TRUE(page.contains(QStringLiteral("<td colspan=\"19\">乙流水帐：(其中去年剩余:120)</td>")));
    EXPECT_TRUE(ledgerRows(page).isEmpty());
    // With an empty table the totals line is still printed and adds up from the rest alone: 0 - 0
    // + 120 = 120.
    EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t</tr>\r\n\t\t\t</table>\r\n其中去年剩余：120    下级退回：0   共：120   "
                                             "0-0+120=120(120)\r\n\t\t</td>\r\n\t</tr>\r\n</table>\r\n</body>\r\n</html>\r\n")));
}

TEST_F(WebTest, LedgerKeyThatNamesNoVaccineGivesTheMenuOnly)
{
    addMenuTypes();
    // A vaccine that exists but has no name. Its ID is a valid key, yet the ledger has no name to
    // search the journal for and leaves the table out.
    const qint64 unnamed = addVaccineType(QStringLiteral("一类疫苗"), QString());
    const QString menuEnd = QStringLiteral("<a href=\"yaomo.htm?yimioname=3\">狂犬疫苗</a></td>\r\n\t\t\t</tr>\r\n\t\t</table>\r\n"
                                           "\t\t</td>\r\n</body>\r\n</html>\r\n");
    // The value has to be a plain number as a whole: 1x is not read as 1, and %31 is not decoded
    // to 1. Each of these gives 200 with the menu, whereas the stock page answers 400 to a value
    // that is no number.
    for (const QByteArray& query : {QByteArray(""), QByteArray("yimioname="), QByteArray("yimioname=abc"),
                                   QByteArray("yimioname=999"), QByteArray("yimioname=1x"), QByteArray("yimioname=%31"),
                                   QByteArray("yimioname=" + QByteArray::number(unnamed)), QByteArray("other=1")}) {
        const rawhttp::Answer a = get("/yaomo.htm?" + query);
        EXPECT_EQ(a.status, 200) << query.constData();
        const QString page = textcodec::fromCodePage936(a.body);
        EXPECT_TRUE(page.endsWith(menuEnd)) << query.constData();
        EXPECT_FALSE(page.contains(QStringLiteral("table3"))) << query.constData();
    }
}

// ---- stock reminder page ---------------------------------------------------------------

TEST_F(WebTest, StockReminderPage)
{
    addMenuTypes();  // 乙肝疫苗 reminds at 50, 卡介苗 at 0, 狂犬疫苗 at 10
    // Stock 0 against a reminder count of 0 must stay off the list, since the stock has to be
    // below the count. 卡介苗 with -5 against 0 is listed, and 白破 with exactly 100 against 100 is
    // not.
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("麻疹疫苗"), 5, 0);
    addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("乙肝疫苗"), 6, 10);  // the first type of a name counts
    const auto stock = [](const QString& name, int sanyu, int lancusu, int kind) {
        exec(QStringLiteral("insert into outkau (cname, sanyu, lancusu, yesnomain) values (?,?,?,?)"),
             {name, sanyu, lancusu, kind});
    };
    // Would keep 乙肝疫苗 off the list, as 80 is above 50. The next row has lancusu 9 instead of 5 and
    // takes its place, so the page shows 30.
    stock(QStringLiteral("乙肝疫苗"), 80, 5, 0);
    stock(QStringLiteral("乙肝疫苗"), 30, 9, 0);  // the row of the greatest lancusu counts
    stock(QStringLiteral("卡介苗"), -5, 1, 0);
    stock(QStringLiteral("麻疹疫苗"), 0, 1, 0);
    stock(QStringLiteral("百白破"), 99, 1, 0);  // no vaccine type: reminds at 100
    stock(QStringLiteral("白破"), 100, 1, 0);
    stock(QStringLiteral("狂犬疫苗"), 3, 1, 1);

    // Collects the texts of the cells that are 5% wide, headings included, in page order. The
    // first 19 characters are four tabs and the opening tag, and the last 5 are the closing tag.
    const auto listed = [&](const QByteArray& key) {
        const QString page = getText("/sanyu.htm?yimioname=" + key);
        QStringList out;
        for (const QString& l : page.split(QStringLiteral("\r\n")))
            if (l.startsWith(QStringLiteral("\t\t\t\t<td width=\"5%\">")))
                out << l.mid(19).chopped(5);
        return out;
    };
    const QStringList header = {QStringLiteral("疫苗名称"), QStringLiteral("预定提醒数量"), QStringLiteral("剩余数量")};
    EXPECT_EQ(listed("1"), header + QStringList({QStringLiteral("卡介苗"), QStringLiteral("0"), QStringLiteral("-5"),
                                                 QStringLiteral("乙肝疫苗"), QStringLiteral("50"), QStringLiteral("30"),
                                                 QStringLiteral("百白破"), QStringLiteral("100"), QStringLiteral("99")}));
    const QStringList charged =
        header + QStringList({QStringLiteral("狂犬疫苗"), QStringLiteral("10"), QStringLiteral("3")});
    EXPECT_EQ(listed("2"), charged);
    // Key 7 names no list of its own and shows the same one as key 2.
    EXPECT_EQ(listed("7"), charged);

    const QString page = getText("/sanyu.htm?yimioname=2");
    EXPECT_TRUE(page.contains(QStringLiteral("<title>疫苗剩余情况</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<table border=\"1\" width=\"1280\" id=\"table1\"  bordercolor=\"#CCFFFF\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t<tr>\r\n\t\t\t\t<td colspan=\"2\"><a href=\"sanyu.htm?yimioname=1\">一类疫苗"
                                             "</a></td>\r\n\t\t\t</tr>\r\n\t\t\t<tr>\r\n\t\t\t\t<td colspan=\"2\"><a href=\"sanyu.htm?"
                                             "yimioname=2\">二类疫苗</a></td>\r\n\t\t\t</tr>\r\n\t\t</table>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td colspan=\"3\">二类疫苗剩余情况</td>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("\t\t\t</tr>\r\n\t\t\t</table>\r\n\t\t</td>\r\n\t</tr>\r\n</table>\r\n</body>\r\n</html>\r\n")));
    // Holds because the request just above was the last one for sanyu.htm: the file has the answer
    // given last, and the earlier keys went through the same file.
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/SANYU.HTM")), cp936(page));
}

TEST_F(WebTest, StockReminderWithoutANumberIsRefused)
{
    ASSERT_EQ(get("/sanyu.htm?yimioname=2").status, 200);
    const QByteArray good = prog.readFile(QStringLiteral("qmROOT/SANYU.HTM"));
    // The last value consists of digits but does not fit a 32-bit int, so it is refused like a
    // word. The refusal must come before anything is written, which the unchanged page file shows.
    // Negative numbers are accepted, as the line after the loop checks.
    for (const QByteArray& query : {QByteArray(""), QByteArray("yimioname="), QByteArray("yimioname=one"),
                                   QByteArray("yimioname=x"), QByteArray("yimioname=99999999999")}) {
        const rawhttp::Answer a = get("/sanyu.htm?" + query);
        EXPECT_EQ(a.status, 400) << query.constData();
        EXPECT_EQ(a.header("Content-Type"), kHtmlType);
        EXPECT_TRUE(textcodec::fromCodePage936(a.body).contains(QStringLiteral("参数 yimioname 的值")));
        EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/SANYU.HTM")), good) << query.constData();
    }
    EXPECT_EQ(get("/sanyu.htm?yimioname=-3").status, 200);
}

// ---- reused answers --------------------------------------------------------------------

TEST_F(WebTest, AReusedAnswerNeedsNoLockAndKeepsItsBytesAndHeaders)
{
    addMenuTypes();
    addLedgerJournal();
    const QByteArray expected = goldenPage("web_ledger_golden.txt");
    ASSERT_EQ(get("/yaomo.htm?yimioname=1").body, expected);
    // The counters keep running, so the tests compare them with a reading taken just before the
    // step they look at.
    const fweb::PageCacheStats before = fweb::pageCacheStats();
    rawhttp::Answer a;
    {
        auto windowThread = DataModule1->hold();
        // Asked from another thread, because this one holds the lock. The name in capitals must
        // find the answer that was kept for the lower-case one.
        auto answer = std::async(std::launch::async, [&] { return get("/YAOMO.HTM?yimioname=1"); });
        // Waiting with a limit turns a request that needs the lock into a failed check instead of
        // a test that hangs.
        const bool answeredWhileLocked = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // Released before answer.get(), and before the future is destroyed, which also waits for
        // its thread. A request stuck on the lock could otherwise never finish.
        windowThread.release();
        EXPECT_TRUE(answeredWhileLocked);
        a = answer.get();
    }
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("Content-Type"), kHtmlType);
    EXPECT_EQ(a.body, expected);
    const fweb::PageCacheStats after = fweb::pageCacheStats();
    EXPECT_EQ(after.hits, before.hits + 1);
    EXPECT_EQ(after.builds, before.builds);
    // Another raw query is another answer.
    get("/yaomo.htm?yimioname=01");
    // yimioname=01 names the same vaccine as yimioname=1, but answers are kept under the value as
    // it was written, so this is one more build.
    EXPECT_EQ(fweb::pageCacheStats().builds, after.builds + 1);
}

// Builds that wait for the lock fill every handler thread; a page reused from the cache is
// answered all the same, and so is a request from an address whose share is free.
TEST_F(WebTest, AReusedPageIsAnsweredWhileEveryHandlerWaits)
{
    addMenuTypes();
    addLedgerJournal();
    const QByteArray expected = goldenPage("web_ledger_golden.txt");
    ASSERT_EQ(get("/yaomo.htm?yimioname=1").body, expected);
    std::vector<std::thread> builds;
    std::atomic<int> built{0};
    {
        auto windowThread = DataModule1->hold();
        const char* const from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
        for (int i = 0; i < 8; ++i)
            builds.emplace_back([&, i] {
                // The keys 10 to 17 are all different, so each request needs a build of its own
                // and none can be served from a kept answer.
                built += rawhttp::get(server.port(), "/sanyu.htm?yimioname=" + QByteArray::number(10 + i), from[i % 4]).status == 200;
            });
        // The reused page may be asked for only once every handler is busy, or the test would
        // prove nothing. The eight requests have to be at least kHandlerThreads, as the loop ends
        // on that number alone.
        while (server.runningHandlers() < httpserver::HttpServer::kHandlerThreads)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto reused = std::async(std::launch::async, [&] { return get("/YAOMO.HTM?yimioname=1&x=2"); });
        const bool answered = reused.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // Not an ASSERT: leaving the test here would destroy threads that have not been joined,
        // which ends the whole program. The lock is released next, before anything waits for the
        // builds.
        EXPECT_TRUE(answered);
        windowThread.release();
        EXPECT_EQ(reused.get().body, expected);
    }
    for (auto& t : builds)
        t.join();
    EXPECT_EQ(built, 8);
}

TEST_F(WebTest, EveryChangeThroughTheDataModuleShowsOnTheNextRequest)
{
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("甲"));
    const QByteArray target = "/yaomo.htm?yimioname=" + QByteArray::number(id);
    const QString ins = QStringLiteral("insert into rikau_n (cname,yibinho,ricutype,su,rikaudate) values (?,?,0,?,?)");
    struct Way {
        const char* what;
        std::function<void(const QVariantList&)> add;
    };
    // Four routes by which a row can reach the journal, each of which must make the kept page
    // void. In the last one the transaction is opened and closed by plain statements, and the hold
    // keeps other threads out from begin to COMMIT.
    const Way ways[] = {
        {"exec", [&](const QVariantList& v) { DataModule1->exec(ins, v); }},
        {"transaction", [&](const QVariantList& v) { DataModule1->transaction([&] { DataModule1->exec(ins, v); }); }},
        {"runner", [&](const QVariantList& v) { EXPECT_TRUE(DataModule1->JVUibQuexe1(ins, v)); }},
        {"runner between begin and COMMIT",
         [&](const QVariantList& v) {
             const auto hold = DataModule1->hold();
             EXPECT_TRUE(DataModule1->JVUibQuexe1(QStringLiteral("begin")));
             EXPECT_TRUE(DataModule1->JVUibQuexe1(ins, v));
             EXPECT_TRUE(DataModule1->JVUibQuexe1(QStringLiteral("COMMIT")));
         }},
    };
    int rows = 0;
    for (const Way& w : ways) {
        // This request also puts the page among the kept answers, so the one after the change
        // would show the old rows if the change went unnoticed.
        ASSERT_EQ(ledgerRows(getText(target)).size(), rows) << w.what;  // the answer is kept now
        w.add({QStringLiteral("甲"), QStringLiteral("P"), 100 + rows, QStringLiteral("2024-03-01")});
        const QList<QStringList> shown = ledgerRows(getText(target));
        ASSERT_EQ(shown.size(), ++rows) << w.what;
        // rows has been raised by now, hence the - 1. The first way inserts 100 + 0, and the check
        // then reads 100 + 1 - 1.
        EXPECT_EQ(shown.last().value(10), QString::number(100 + rows - 1)) << w.what;
    }
    // Changes a value without changing the number of rows, so counting rows would not be enough to
    // notice it.
    DataModule1->exec(QStringLiteral("update rikau_n set su=7 where cname=?"), {QStringLiteral("甲")});
    EXPECT_EQ(ledgerRows(getText(target)).first().value(10), QStringLiteral("7"));
}

TEST_F(WebTest, ANewDayBuildsThePageAnew)
{
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙"));
    const QByteArray target = "/yaomo.htm?yimioname=" + QByteArray::number(id);
    clock.setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 30)), nullptr);
    addJournalRow(JournalRow().name(QStringLiteral("乙")).type(0).qty(40).date(QStringLiteral("2024-12-30")));
    // Already in the journal, but of next year: it stays off the page until the clock passes
    // midnight.
    addJournalRow(JournalRow().name(QStringLiteral("乙")).type(0).qty(9).date(QStringLiteral("2025-01-01")));
    const QString before = getText(target);
    EXPECT_EQ(getText(target), before);
    ASSERT_EQ(ledgerRows(before).size(), 1);
    EXPECT_EQ(ledgerRows(before).first().value(10), QStringLiteral("40"));

    const quint64 builds = fweb::pageCacheStats().builds;
    // Moves 23:30 on 31 December to 00:30 on 1 January 2025. No data change announces this, so the
    // kept page has to be dropped on account of the date. The 40 of December then turns from a
    // table row into the rest from last year.
    clock.advance(60 * 60 * 1000);  // the data stay as they are
    const QString after = getText(target);
    EXPECT_EQ(fweb::pageCacheStats().builds, builds + 1);
    ASSERT_EQ(ledgerRows(after).size(), 1);
    EXPECT_EQ(ledgerRows(after).first().value(10), QStringLiteral("9"));
    EXPECT_TRUE(after.contains(QStringLiteral("乙流水帐：(其中去年剩余:40)")));
}

TEST_F(WebTest, TheReusedAnswersKeepToTheirBounds)
{
    addMenuTypes();
    // Many small answers: at most kPageCacheEntries are kept, the most recently used.
    const auto target = [](int i) {
        // Gives a different address for each i, alternating between two pages. No vaccine has the
        // numbers from 101 up that the odd ones ask for, so those ledgers are just the menu and
        // stay small.
        return i % 2 ? "/yaomo.htm?yimioname=" + QByteArray::number(100 + i) : "/sanyu.htm?yimioname=" + QByteArray::number(i);
    };
    constexpr int kMany = 3 * fweb::kPageCacheEntries;
    for (int i = 0; i < kMany; ++i) {
        ASSERT_EQ(get(target(i)).status, 200);
        const fweb::PageCacheStats s = fweb::pageCacheStats();
        ASSERT_LE(s.entries, fweb::kPageCacheEntries) << i;
        ASSERT_LE(s.bytes, fweb::kPageCacheBytes) << i;
    }
    EXPECT_EQ(fweb::pageCacheStats().entries, fweb::kPageCacheEntries);
    fweb::PageCacheStats s = fweb::pageCacheStats();
    // Asks again for the last kPageCacheEntries addresses. All of them being hits, with no new
    // build, shows that the oldest answers were the ones dropped. target(0) after it is long gone
    // and has to be built.
    for (int i = kMany - fweb::kPageCacheEntries; i < kMany; ++i)
        get(target(i));
    EXPECT_EQ(fweb::pageCacheStats().hits, s.hits + fweb::kPageCacheEntries);
    EXPECT_EQ(fweb::pageCacheStats().builds, s.builds);
    get(target(0));
    EXPECT_EQ(fweb::pageCacheStats().builds, s.builds + 1);

    // Answers in memory: never more than kPageCacheBytes in all, none above kPageCacheEntryBytes.
    const auto addRows = [](const QString& name, int n) {
        // One transaction makes all the rows a single change and is much faster than a commit for
        // each.
        DataModule1->transaction([&] {
            for (int r = 0; r < n; ++r)
                addJournalRow(JournalRow().name(name).type(0).qty(1).date(QStringLiteral("2024-03-01")));
        });
    };
    const qint64 mids[] = {addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("中")),
                           addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("中二"))};
    addRows(QStringLiteral("中"), 60);
    addRows(QStringLiteral("中二"), 60);
    // Serves as the measure for a page of 60 rows, from which the size of the large page is worked
    // out further down. It has to stay under kPageCacheEntryBytes, so that these pages are kept in
    // memory and fileBytes stays 0 in the loop.
    const qsizetype midBytes = get("/yaomo.htm?yimioname=" + QByteArray::number(mids[0])).body.size();
    ASSERT_GT(midBytes, 16 * 1024);
    ASSERT_LT(midBytes, fweb::kPageCacheEntryBytes);
    for (int i = 0; i < fweb::kPageCacheEntries + 8; ++i) {
        // Leading zeros or a plus sign make another key for the same page.
        const int k = i / 2;
        get("/yaomo.htm?yimioname=" + QByteArray(k % 2 ? "+" : "") + QByteArray(k / 2 + 1, '0') +
            QByteArray::number(mids[i % 2]));
        s = fweb::pageCacheStats();
        ASSERT_LE(s.bytes, fweb::kPageCacheBytes) << i;
        ASSERT_LE(s.entries, fweb::kPageCacheEntries) << i;
        ASSERT_EQ(s.fileBytes, 0) << i;
    }
    EXPECT_EQ(fweb::pageCacheStats().entries, fweb::kPageCacheEntries);
    // A larger page is kept as its file, and reused from there.
    const qint64 big = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("大"));
    // Scales the 60 rows up to the limit for one answer in memory. midBytes also contains the
    // fixed frame of the page, so the quotient comes out with too few rows, and the 500 extra ones
    // make up for that.
    addRows(QStringLiteral("大"), int(60 * fweb::kPageCacheEntryBytes / midBytes) + 500);
    const QByteArray bigTarget = "/yaomo.htm?yimioname=" + QByteArray::number(big);
    const QByteArray bigPage = get(bigTarget).body;
    ASSERT_GT(bigPage.size(), fweb::kPageCacheEntryBytes);
    s = fweb::pageCacheStats();
    // The large answer is counted under fileBytes and not under bytes, so the memory bound still
    // holds with it kept.
    EXPECT_GE(s.fileBytes, bigPage.size());
    EXPECT_LE(s.bytes, fweb::kPageCacheBytes);
    EXPECT_EQ(get(bigTarget).body, bigPage);
    EXPECT_EQ(fweb::pageCacheStats().builds, s.builds);
    EXPECT_EQ(fweb::pageCacheStats().hits, s.hits + 1);
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/YAOMO.HTM")), bigPage);
    // Its file answers are in the web root only under the page's name.
    EXPECT_EQ(webRootFiles(), QStringList({QStringLiteral("SANYU.HTM"), QStringLiteral("YAOMO.HTM"), QStringLiteral("aa.JPG")}));
}

// Query keys that a page does not read neither start a build nor take a place of their own.
TEST_F(WebTest, KeysThePageDoesNotReadShareItsAnswer)
{
    addMenuTypes();
    addLedgerJournal();
    const QByteArray expected = goldenPage("web_ledger_golden.txt");
    ASSERT_EQ(get("/yaomo.htm?yimioname=1").body, expected);
    const fweb::PageCacheStats before = fweb::pageCacheStats();
    // Unread keys before or after yimioname must not matter. The four requests therefore give
    // exactly four hits and no build.
    for (const QByteArray& q : {QByteArray("yimioname=1&x=1"), QByteArray("yimioname=1&x=2"), QByteArray("x=3&yimioname=1"),
                                QByteArray("yimioname=1&TT1=2024-01-01")})
        EXPECT_EQ(get("/yaomo.htm?" + q).body, expected) << q.constData();
    EXPECT_EQ(fweb::pageCacheStats().builds, before.builds);
    EXPECT_EQ(fweb::pageCacheStats().hits, before.hits + 4);
    // The start page reads no key: one answer for every name and query.
    get("/index.htm");
    const quint64 builds = fweb::pageCacheStats().builds;
    for (const QByteArray& t : {QByteArray("/index.htm?a=1"), QByteArray("/other.htm"), QByteArray("/x.txt?yimioname=4")})
        EXPECT_EQ(get(t).status, 200);
    EXPECT_EQ(fweb::pageCacheStats().builds, builds);
}

TEST_F(WebTest, APageFileHoldsTheLastAnswerOfItsName)
{
    addMenuTypes();
    addLedgerJournal();
    const QString file = prog.path(QStringLiteral("qmROOT/YAOMO.HTM"));
    const QByteArray one = get("/yaomo.htm?yimioname=1").body;
    // Both ledgers go to the same page file, so this answer replaces the first one there while
    // both stay available for reuse.
    const QByteArray three = get("/yaomo.htm?yimioname=3").body;
    ASSERT_NE(one, three);
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/YAOMO.HTM")), three);
    const quint64 hits = fweb::pageCacheStats().hits;
    // A hit still has to bring the page file up to date. Without that, the file would go on
    // showing vaccine 3 after vaccine 1 was asked for last.
    EXPECT_EQ(get("/yaomo.htm?yimioname=1").body, one);
    EXPECT_EQ(fweb::pageCacheStats().hits, hits + 1);
    EXPECT_EQ(prog.readFile(QStringLiteral("qmROOT/YAOMO.HTM")), one);
    // A file that holds the answer already is left as it is.
    const ino_t inode = inodeOf(file);
    EXPECT_EQ(get("/YAOMO.HTM?yimioname=1").body, one);
    EXPECT_EQ(fweb::pageCacheStats().hits, hits + 2);
    // A page file is replaced by renaming a new one over it, which changes the inode. The same
    // inode means that nothing was written.
    EXPECT_EQ(inodeOf(file), inode);
}

// The page text's own code page conversion agrees with the system's converter, character by
// character, over the basic plane.
TEST(PageCode, EveryCharacterOfTheBasicPlaneConvertsAsTheSystemConverterSays)
{
    int held = 0;
    for (uint u = 1; u < 0x10000; ++u) {
        // Surrogates are halves of characters beyond the basic plane and mean nothing alone.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString c = QChar(char16_t(u));
        const QByteArray b = textcodec::toCodePage936(c);
        ASSERT_TRUE(b.size() == 1 || b.size() == 2) << u;
        // A question mark stands for a character the code page does not hold, so there is nothing
        // to convert back. The real question mark is exempt and has to survive the round trip.
        if (b == "?" && u != '?')
            continue;
        ++held;
        ASSERT_EQ(textcodec::fromCodePage936(b), c) << std::hex << u;
    }
    // Keeps the test from passing on a conversion that answers a question mark for nearly
    // everything, since the loop would skip all of those.
    EXPECT_GT(held, 21000);  // the code page's characters
}

// ---- lock and threads ------------------------------------------------------------------

TEST_F(WebTest, PageBuildWaitsForTheLockAndReleasesItBeforeTheAnswer)
{
    std::atomic<bool> answered{false};
    rawhttp::Answer a;
    {
        auto windowThread = DataModule1->hold();
        std::thread client([&] {
            a = get("/index.htm");
            answered = true;
        });
        // Gives the request time to reach the lock. If it did not need the lock, it would be
        // answered within this time and the two checks below would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(answered);
        EXPECT_FALSE(QFile::exists(prog.path(QStringLiteral("qmROOT/INDEX.HTM"))));
        // Must come before the join, because the client cannot finish while its page build waits
        // for this lock. The answer in a is read after the join, when its thread has ended.
        windowThread.release();
        client.join();
    }
    EXPECT_EQ(a.status, 200);
    for (const QByteArray& target : {QByteArray("/"), QByteArray("/sanyu.htm?yimioname=1"), QByteArray("/yaomo.htm?yimioname=1"),
                                     QByteArray("/yimioreibo.htm?yimioname=2"), QByteArray("/xiandong.htm?XIAN=0")}) {
        EXPECT_EQ(get(target).status, 200) << target.constData();
        std::atomic<bool> released{false};
        std::thread other([&] {
            // tryHold does not wait, so it reports false if a handler still has the lock after its
            // answer has gone out. The guard is a temporary and gives the lock back at the end of
            // the statement.
            released = DataModule1->tryHold().held();
        });
        other.join();
        EXPECT_TRUE(released) << target.constData();
    }
}

// A large page reads its rows a slice at a time and writes its text without the lock: the window
// thread takes the lock again and again while the page is being written, and sees it grow in
// between (with the lock held through the text it could not).
TEST_F(WebTest, LargePageLeavesTheLockWhileItsTextIsWritten)
{
    constexpr int kRows = 30000;
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"));
    // The 30000 inserts go in as one transaction; a commit for each would take far longer. The
    // days run over i % 300 from 1 January, so every row stays inside 2024 and must appear on the
    // page.
    DataModule1->transaction([&] {
        for (int i = 0; i < kRows; ++i)
            exec(QStringLiteral("insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, yesnomain, "
                                "rucudawei, ridanwei, cuwanli, wanli) values (?,?,?,?,?,?,?,?,?,?,?)"),
                 {QStringLiteral("乙肝疫苗"), QStringLiteral("B%1").arg(i % 4), QStringLiteral("2026-12-31"), i % 9,
                  i % 9 <= 2 || i % 9 == 7 ? 10 : -1, QDate(2024, 1, 1).addDays(i % 300).toString(Qt::ISODate), 0,
                  QStringLiteral("城关镇"), QStringLiteral("生物制品研究所"), QStringLiteral("张三"), QStringLiteral("Admin")});
    });
    const QDir root(prog.path(QStringLiteral("qmROOT")));
    // The size of the page being written (its temporary file), 0 when there is none.
    const auto building = [&] {
        // The name starts with a dot, so the Hidden filter is needed to find the file at all.
        const QFileInfoList l = root.entryInfoList({QStringLiteral(".page.*")}, QDir::Files | QDir::Hidden);
        return l.isEmpty() ? qint64(0) : l.first().size();
    };
    std::atomic<bool> answered{false};
    rawhttp::Answer a;
    std::thread client([&] {
        rawhttp::Connection c(server.port());
        // Sent over a connection of its own, so that receiveAnswer can be given a longer wait than
        // usual for a page of this size.
        c.send("GET /yaomo.htm?yimioname=" + QByteArray::number(id) + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        a = rawhttp::parse(c.receiveAnswer(120000)).value(0);
        answered = true;
    });
    QSet<qint64> seenWhileHolding;
    qint64 rows = -1;
    while (!answered) {
        auto windowThread = DataModule1->hold();
        // Looks at the file only while this thread has the lock. Two different sizes in the set
        // mean that the text grew between two holds, so the builder was writing without keeping
        // the lock. A size of 0 is not counted, as it also stands for no file.
        if (const qint64 size = building())
            seenWhileHolding.insert(size);
        rows = DataModule1->query(QStringLiteral("select count(*) from rikau_n")).value(0, 0).toLongLong();
        windowThread.release();
        // An operator's statements leave the lock for moments at a time, in which the build reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    client.join();
    EXPECT_GE(seenWhileHolding.size(), 2) << "the lock was held until the page was written";
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(ledgerRows(textcodec::fromCodePage936(a.body)).size(), kRows);
    EXPECT_EQ(building(), 0);
}

// A change between the slices of a large page starts the page again: the answer shows the journal
// as it stood at one moment. Each change raises the first row by 1000 and adds a row at the end, so
// a page of rows read before and after a change shows a first row that does not fit its length.
TEST_F(WebTest, ChangesBetweenSlicesBuildTheLargePageAgain)
{
    constexpr int kRows = 20000;
    const qint64 id = addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"));
    // Spreads the first kRows rows over days 0 to 299. A row added later has i = kRows, which
    // gives day 300, so it sorts behind all others and still lies in 2024.
    const auto add = [&](int from, int n) {
        for (int i = from; i < from + n; ++i)
            exec(QStringLiteral("insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, yesnomain) "
                                "values (?,?,?,?,?,?,?)"),
                 {QStringLiteral("乙肝疫苗"), QStringLiteral("B1"), QStringLiteral("2026-12-31"), 0, 1,
                  QDate(2024, 1, 1).addDays(std::min(i, kRows) * 300 / kRows).toString(Qt::ISODate), 0});
    };
    DataModule1->transaction([&] { add(0, kRows); });
    const qint64 first = DataModule1->query(QStringLiteral("select min(ID) from rikau_n")).value(0, 0).toLongLong();
    // The rounds differ in the pause between changes, 5, 15 and 25 milliseconds, so the changes
    // fall on different stages of the build. Nothing is reset between them: raises and added rows
    // go on together, and the sum checked at the end stays valid.
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> answered{false};
        rawhttp::Answer a;
        std::thread client([&] {
            a = get("/yaomo.htm?yimioname=" + QByteArray::number(id));
            answered = true;
        });
        // At most six changes a round. After the last one the build has quiet time to finish, so
        // the request ends even if each change made it start over.
        for (int n = 0; !answered && n < 6; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + 10 * round));
            // Both statements must be one transaction. Otherwise a page could rightly show the
            // raised first row without the added last one, and the check would fail for no reason.
            DataModule1->transaction([&] {
                exec(QStringLiteral("update rikau_n set su = su + 1000 where ID = ?"), {first});
                add(kRows, 1);
            });
        }
        client.join();
        const QList<QStringList> rows = ledgerRows(textcodec::fromCodePage936(a.body));
        ASSERT_GE(rows.size(), kRows) << round;
        // After two changes the first row is 1 + 2 * 1000 = 2001 and the page has kRows + 2 rows.
        // A first row read before a change together with a last row read after it would break
        // this.
        EXPECT_EQ(rows.first().value(10).toLongLong(), 1 + 1000 * (rows.size() - kRows)) << round;
    }
}

TEST_F(WebTest, WindowThreadAndEightClientsNeverSeeEachOthersRows)
{
    constexpr int kClients = 8;
    std::vector<qint64> ids;
    for (int v = 0; v < kClients; ++v) {
        const QString name = QStringLiteral("并发%1").arg(v);
        ids.push_back(addVaccineType(QStringLiteral("一类疫苗"), name));
        // Vaccine v gets v + 3 rows with quantities from v * 100 on, so the pages differ in length
        // and content and a mix-up cannot go unseen. The last day is 7 + 2 + 10 = 19, a valid
        // date.
        for (int r = 0; r <= v + 2; ++r)
            addJournalRow(JournalRow().name(name).batch(QStringLiteral("P%1").arg(v)).type(0).qty(v * 100 + r)
                              .date(QStringLiteral("2024-02-%1").arg(r + 10)));
    }
    std::vector<QByteArray> expected;
    // The expected pages are fetched one after another before any thread starts, so they come from
    // undisturbed builds.
    for (int v = 0; v < kClients; ++v)
        expected.push_back(get("/yaomo.htm?yimioname=" + QByteArray::number(ids[size_t(v)])).body);
    for (int v = 0; v < kClients; ++v)
        ASSERT_EQ(ledgerRows(textcodec::fromCodePage936(expected[size_t(v)])).size(), v + 3);

    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int v = 0; v < kClients; ++v)
        clients.emplace_back([&, v] {
            for (int i = 0; i < 25; ++i)
                if (get("/yaomo.htm?yimioname=" + QByteArray::number(ids[size_t(v)])).body != expected[size_t(v)])
                    ++mismatches;
        });
    // Joining happens on a thread of its own because the main thread plays the window thread and
    // has to keep writing until the clients are through.
    std::thread watcher([&] {
        for (auto& c : clients)
            c.join();
        done = true;
    });
    // The window thread meanwhile writes and reads rows of its own vaccine, a write a
    // millisecond: the lock is not fair, and a thread that takes it again at once can keep the
    // builds out until their clients give up, which no operator's event loop does.
    int written = 0, windowMismatches = 0;
    // At least 20 writes are made even if the clients finish quickly.
    while (!done || written < 20) {
        if (written)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DataModule1->transaction([&] {
            addJournalRow(JournalRow().name(QStringLiteral("窗口")).type(1).qty(1).date(QStringLiteral("2024-03-01")));
        });
        ++written;
        // Each row written has quantity 1, so count and sum must both equal the number of writes
        // so far. Less would mean a lost write, more a row from elsewhere.
        const ResultSet r = DataModule1->query(
            QStringLiteral("select count(*), sum(su) from rikau_n where cname=? and strftime('%Y', rikaudate)='2024'"),
            {QStringLiteral("窗口")});
        if (r.value(0, 0).toInt() != written || r.value(0, 1).toInt() != written)
            ++windowMismatches;
    }
    watcher.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(windowMismatches, 0);
}

// Clients reading reused and rebuilt pages while the window thread adds rows to their vaccines:
// each sees only its own rows, never fewer than before, and at the end all of them.
TEST_F(WebTest, EightClientsFollowTheWindowThreadsChanges)
{
    constexpr int kClients = 8;
    constexpr int kAdded = 40;
    std::vector<QByteArray> targets;
    for (int v = 0; v < kClients; ++v) {
        const QString name = QStringLiteral("并发%1").arg(v);
        targets.push_back("/yaomo.htm?yimioname=" + QByteArray::number(addVaccineType(QStringLiteral("一类疫苗"), name)));
        addJournalRow(JournalRow().name(name).batch(QStringLiteral("P%1").arg(v)).type(0).qty(1)
                          .date(QStringLiteral("2024-02-01")));
    }
    std::atomic<bool> done{false};
    std::atomic<int> foreign{0}, fewer{0};
    std::vector<std::thread> clients;
    for (int v = 0; v < kClients; ++v)
        clients.emplace_back([&, v] {
            const QString own = QStringLiteral("P%1").arg(v);
            qsizetype seen = 0;
            while (!done) {
                const QList<QStringList> rows = ledgerRows(textcodec::fromCodePage936(get(targets[size_t(v)]).body));
                // Column 5 is the batch number, which is different for each vaccine, so a row from
                // another client's page gives itself away. The comparison adds 1 for each such
                // row.
                for (const QStringList& r : rows)
                    foreign += r.value(5) != own;
                // Rows are only ever added, so a page shorter than one seen before must be an old
                // answer given out again after a newer one.
                fewer += rows.size() < seen;
                seen = std::max(seen, rows.size());
            }
        });
    for (int i = 0; i < kAdded; ++i) {
        const int v = i % kClients;
        DataModule1->transaction([&] {
            addJournalRow(JournalRow().name(QStringLiteral("并发%1").arg(v)).batch(QStringLiteral("P%1").arg(v)).type(0)
                              .qty(1).date(QStringLiteral("2024-03-01")));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Set after the last write. The clients notice it at their next turn, and the final check then
    // runs without any change in progress.
    done = true;
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(fewer, 0);
    // The 40 added rows go round the 8 vaccines in turn, 5 for each, which makes 6 with the row
    // from the start.
    for (int v = 0; v < kClients; ++v)
        EXPECT_EQ(ledgerRows(getText(targets[size_t(v)])).size(), 1 + kAdded / kClients) << v;
}

// A few thousand requests a browser would not send: the server answers every one, writes
// nothing but the pages' own files into the web root and nothing elsewhere, and holds no lock.
TEST_F(WebTest, FuzzedRequestsLeaveNothingBehind)
{
    addMenuTypes();
    addLedgerJournal();
    // Lists the files of the whole program folder, not just the web root, by their path inside it.
    // errer.txt is taken out, so it may appear or change without counting. The names come out like
    // qmROOT/INDEX.HTM, which needs prog.dir() to end with a slash.
    const auto tree = [&] {
        QStringList files;
        QDirIterator it(prog.dir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(prog.dir().size());
        files.removeAll(QStringLiteral("errer.txt"));
        files.sort();
        return files;
    };
    const QStringList before = tree();
    // Separators, drive colon and dots in plain and encoded form, page names, file endings, bytes
    // of different encodings and broken percent sequences. Strung together at random, they give
    // paths on both sides of the name checks.
    const QByteArray pieces[] = {"..",        "\\",         ":",          "/",          "%2f",        "%5c",
                                 "%00",       "%2e%2e",     "yaomo.htm",  "SANYU.HTM",  "index.htm",  "aa.jpg",
                                 ".gif",      ".JPG",       "yiaoyo_xian", "yiaoyaosui_", "\xb0\xa1",   "%D6%D0",
                                 "%E4%B8%AD", "\xff\xfe",   "%ff",        "x",          "?",          "&",
                                 "=",         "yimioname=", "%",          "%%",         "+",          "#"};
    // GET stands in the list three times to be drawn more often. The last entry is no method that
    // HTTP defines.
    const QByteArray methods[] = {"GET", "GET", "GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "BREW"};
    // A fixed seed makes the four workers draw the same requests in every run. Each worker has a
    // generator of its own, since one QRandomGenerator object must not be shared between threads
    // without a lock.
    QRandomGenerator rng(20240615);
    std::atomic<int> unanswered{0}, unexpected{0};
    const auto worker = [&](quint32 seed) {
        QRandomGenerator r(seed);
        for (int i = 0; i < 750; ++i) {
            QByteArray target = "/";
            // The upper bound of bounded is not included, so a path has 1 to 7 pieces.
            const int n = int(r.bounded(1, 8));
            for (int k = 0; k < n; ++k)
                target += pieces[r.bounded(int(std::size(pieces)))];
            if (r.bounded(10) == 0)
                target += QByteArray(int(r.bounded(1, 7000)), char('a' + r.bounded(26)));
            // Gives keys from -5 to 19: negative, zero, those of the four vaccines and those of
            // none.
            if (r.bounded(3) == 0)
                target += "?yimioname=" + QByteArray::number(r.bounded(-5, 20));
            const QByteArray method = methods[r.bounded(int(std::size(methods)))];
            const QByteArray body = method == "POST" ? QByteArray(int(r.bounded(0, 200)), 'b') : QByteArray();
            QByteArray raw = method + ' ' + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n";
            if (!body.isEmpty())
                raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            rawhttp::Connection c(server.port());
            c.send(raw + "\r\n" + body);
            const QByteArray got = c.receiveAnswer();
            // The status starts at position 9, right after the nine characters of "HTTP/1.1 ". A
            // 500 is accepted only when the address contains SANYU.HTM in any case.
            const int status = got.mid(9, 3).toInt();
            if (!got.startsWith("HTTP/1.1 "))
                ++unanswered;
            else if (status != 200 && status != 404 && status != 400 && status != 414 &&
                     !(status == 500 && target.toUpper().contains("SANYU.HTM")))
                ++unexpected;
        }
    };
    std::vector<std::thread> threads;
    for (quint32 t = 0; t < 4; ++t)
        threads.emplace_back(worker, rng.generate() + t);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(unexpected, 0);

    // After 3000 requests the ledger must still match byte for byte, so none of them changed the
    // journal or spoiled the kept answer.
    EXPECT_EQ(get("/yaomo.htm?yimioname=1").body, goldenPage("web_ledger_golden.txt"));
    const QSet<QString> pages = {QStringLiteral("qmROOT/INDEX.HTM"), QStringLiteral("qmROOT/SANYU.HTM"),
                                 QStringLiteral("qmROOT/YAOMO.HTM"), QStringLiteral("qmROOT/YIMIOREIBO.HTM"),
                                 QStringLiteral("qmROOT/XIANDONG.HTM")};
    // A page file need not exist, as it depends on the requests drawn. What must not exist is a
    // new file under any other name, including a temporary one.
    for (const QString& f : tree())
        EXPECT_TRUE(before.contains(f) || pages.contains(f)) << f.toStdString();
    EXPECT_TRUE(DataModule1->tryHold().held());
}

}  // namespace

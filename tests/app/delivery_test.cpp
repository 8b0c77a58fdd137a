// The delivery note and the transport record: the packing texts, both documents printed to PDF in
// both layouts and read back, the recorded pages of their edge cases, and the main window's
// commands printing straight away or into the preview.
// QM_DELIVERY_PNG and QM_TRANSPORT_PNG, when set, name PNG files that receive page 1 of the ruled
// delivery note and transport record with the longest texts (docs/delivery_note.png,
// docs/transport_record.png).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/cukuPage.h"
#include "app/deliveryPrint.h"
#include "db/myinifiles.h"
#include "pageclicks.h"
#include "stockoutprint.h"
#include "pdfcheck.h"
#include "platform/clock.h"
#include "print/print_fixture.h"
#include "print/printers.h"
#include "support/tempprogram.h"

namespace {

using namespace pdfcheck;

// The journal rows and the staged rows carry different note numbers, so the number printed in a
// heading tells which of the two sources a document was made from.
const QString kNote = QStringLiteral("CU2024031501");
const QString kStagedNote = QStringLiteral("CU2024032000");
const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kMeasles = QStringLiteral("麻疹疫苗");
const QString kRabies = QStringLiteral("狂犬疫苗");
const QString kTown = QStringLiteral("城关镇卫生院");

// Adds one packing row through bound parameters. zi is the doses in a vial, xiaohe the vials in a
// small box and dahe the small boxes in a medium box, and 0 means the level is not used. A yibinho
// of "*" makes the row the vaccine's fallback for batches without a row of their own.
void packing(const QString& cname, const QString& yibinho, int zi, int xiaohe, int dahe, int daxian = 0)
{
    DataModule1->exec(QStringLiteral("insert into yimaoqaokau (cname, yibinho, zi, xiaohe, dahe, daxian) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {cname, yibinho, zi, xiaohe, dahe, daxian});
}

// Adds one line to the staged list under kStagedNote. The quantity goes in positive here, unlike
// in issue(), which stores it negated.
void stage(const QString& cname, const QString& yibinho, qint64 cusu, const QString& unit = kTown)
{
    DataModule1->exec(QStringLiteral("insert into zuxianqikau (cname, yibinho, rucudawei, danwei, cudanho, cusu) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {cname, yibinho, unit, QStringLiteral("支"), kStagedNote, cusu});
}

// Adds the batch row that belongs to a journal row. weigei is the dose size that appears in the
// transport record, so a test that checks that column has to pass its own text.
void batch(const QString& cname, const QString& yibinho, const QString& weigei = QStringLiteral("1剂/支"))
{
    BatchRow b;
    b.cname = cname;
    b.yibinho = yibinho;
    b.weigei = weigei;
    addBatchRow(b);
}

// Builds an out-bound journal row but does not store it. The quantity is negated, so issue(kHepB,
// "B001", 25) holds -25 and the documents have to print 25. The builder is returned by value, so a
// caller can still override the note, maker or expiry before addJournalRow() writes it.
JournalRow issue(const QString& cname, const QString& yibinho, int qty, const QString& unit = kTown)
{
    return JournalRow()
        .name(cname)
        .batch(yibinho)
        .type(3)
        .qty(-qty)
        .note(kNote)
        .date(QStringLiteral("2024-03-15"))
        .unit(unit)
        .maker(QStringLiteral("北京生物制品所"));
}

// Packing rows of the fixtures: B001 has its own row, B002 takes the vaccine's "*" row, the
// measles vaccine has none, the rabies batch doses 10 a vial and nothing more.
void packingRows()
{
    // Vials of one dose, ten to a small box, no medium box: 25 doses are 25 vials, which is 2
    // boxes and 5 loose vials.
    packing(kHepB, QStringLiteral("B001"), 1, 10, 0);
    packing(kHepB, QStringLiteral("*"), 2, 5, 4);
    packing(kRabies, QStringLiteral("K01"), 10, 0, 0);
    packing(kMeasles + QStringLiteral("X"), QStringLiteral("*"), 1, 10, 0);  // another vaccine's
}

// ---- packing texts ------------------------------------------------------------------------------

TEST(DeliveryPacking, PerUnitTextNamesOnlyTheCountsAboveZero)
{
    // The parts run from the largest pack to the smallest, and a part whose count is zero or
    // negative is left out. Each box part brings its own trailing blank, so {-1, -2, 3} ends in a
    // blank because no smaller part follows it.
    const struct {
        int zi, xiaohe, dahe;
        const char* text;
    } cases[] = {
        {0, 0, 0, ""},
        {10, 0, 0, "10人份/支"},
        {1, 10, 0, "10支/小盒 1人份/支"},
        {2, 5, 4, "4小盒/中盒 5支/小盒 2人份/支"},
        {-1, -2, 3, "3小盒/中盒 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(packingPerUnitText(c.zi, c.xiaohe, c.dahe), QString::fromUtf8(c.text));
    }
}

class DeliveryPackTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this directory is created before
    // the test body runs and is destroyed after it.
    TempProgramDir prog;
};

TEST_F(DeliveryPackTest, PackTextUsesTheBatchRowThenTheStarRowElseADash)
{
    // The rows have to be stored before the first getPackText() call, since the cases depend on
    // which of them a batch finds.
    packingRows();
    // The quantity is in doses and is divided down level by level. For B001, 25 doses give 2 boxes
    // and 5 vials, while 5 doses fill no box and give an empty text. For the "*" row, 20 doses are
    // 10 vials or 2 small boxes, short of a medium box of 4, so the label changes to 共小盒数. The
    // rabies row has no box sizes, yet it exists, so the result is a count of 0 and not a dash.
    const struct {
        QString cname, yibinho;
        double quantity;
        const char* text;
    } cases[] = {
        // The batch's own row: zi 1, xiaohe 10, dahe 0.
        {kHepB, QStringLiteral("B001"), 100, "共盒数：10盒"},
        {kHepB, QStringLiteral("B001"), 25, "共盒数：2盒 5支"},
        {kHepB, QStringLiteral("B001"), 5, ""},
        // No row of its own: the vaccine's "*" row (zi 2, xiaohe 5, dahe 4); 100 doses are 50
        // vials, 10 small boxes, 2.5 medium boxes.
        {kHepB, QStringLiteral("B002"), 100, "共盒数：2中盒 2小盒"},
        {kHepB, QStringLiteral("B002"), 20, "共小盒数：2小盒"},
        // No row at all, and another vaccine's "*" row does not count.
        {kMeasles, QStringLiteral("M01"), 100, "-"},
        // A value that would break the statement is a plain value.
        {QStringLiteral("x' or '1'='1"), QStringLiteral("*"), 100, "-"},
        {kRabies, QStringLiteral("K01"), 30, "共小盒数：0小盒"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.cname + QLatin1Char(' ') + c.yibinho).toStdString());
        EXPECT_EQ(getPackText(c.cname, c.yibinho, c.quantity), QString::fromUtf8(c.text));
    }
}

// ---- fixture of the documents ---------------------------------------------------------------------

class DeliveryTest : public NotePrintTest {
protected:
    // Staged lines: own packing row, "*" row, none, zi only, and a line of no quantity.
    static void stagedList()
    {
        packingRows();
        stage(kHepB, QStringLiteral("B001"), 25);
        stage(kHepB, QStringLiteral("B002"), 100);
        stage(kMeasles, QStringLiteral("M01"), 8);
        stage(kRabies, QStringLiteral("K01"), 30);
        stage(kHepB, QStringLiteral("B001"), 0);
    }

    // A confirmed note of n rows; rows from the 14th on go to another unit.
    static void transportNote(int n)
    {
        // Both batches are stored once, ahead of the loop, because many journal rows share B001.
        // The dose size given here is the text the transport tests look for in the dose column.
        batch(kHepB, QStringLiteral("B001"), QStringLiteral("10μg/0.5ml"));
        batch(QStringLiteral("重组乙型肝炎疫苗（酿酒酵母）"), QStringLiteral("R01"));
        // Row i gets the quantity i + 1, so a printed quantity identifies its row: 13 is the last
        // row of page 1 and 14 the first of page 2. The exception is the second row, which has 7
        // instead of 2.
        for (int i = 0; i < n; ++i) {
            // The unit changes exactly where the transport record starts a new page, after 13
            // rows, so each page can be checked for its own receiving unit.
            const QString unit = i < 13 ? kTown : QStringLiteral("大桥乡卫生院");
            // The second row has a name of 14 characters. That is over the 10 at which the plain
            // transport record breaks a name into two lines, while the ruled one keeps it on one
            // line.
            if (i == 1)
                addJournalRow(issue(QStringLiteral("重组乙型肝炎疫苗（酿酒酵母）"), QStringLiteral("R01"), 7, unit));
            else
                addJournalRow(issue(kHepB, QStringLiteral("B001"), i + 1, unit));
        }
    }

    // Collects the options of one print. The transport tests pass an empty title, as that form
    // prints its own heading whatever the job says.
    NoteJob job(const QString& title, bool ruled, bool preview = false) const
    {
        NoteJob j;
        j.title = title;
        j.ruled = ruled;
        j.preview = preview;
        return j;
    }

    // Records with the preview on; each page's commands as text.
    std::vector<QStringList> recordDelivery(const std::vector<DeliveryRow>& rows, bool ruled)
    {
        // The capture has to be attached before printing starts, because the pages are collected
        // while the document is being made. The result is returned by value, so pages from one
        // recording stay valid after the next one.
        TMWPrintObject p;
        capturePreview(p);
        EXPECT_TRUE(printDeliveryRows(p, rows, job(deliveryListTitle(), ruled, true)));
        return shown;
    }
    std::vector<QStringList> recordTransport(const std::vector<NoteRow>& rows, bool ruled)
    {
        // Works as recordDelivery() does, with a fixed sending unit that the tests then look for
        // at the foot of each page.
        TMWPrintObject p;
        capturePreview(p);
        EXPECT_TRUE(printTransportRecord(p, rows, QStringLiteral("县疾控中心"), job({}, ruled, true)));
        return shown;
    }


    void expectA4(int pages)
    {
        // A4 is 210 x 297 mm, which is 595.3 x 841.9 points at 72 to the inch, so a tolerance of
        // one point absorbs the rounding in the page box.
        const PdfInfo info = pdfInfo(pdfPath());
        EXPECT_EQ(info.pages, pages);
        EXPECT_NEAR(info.width, 595, 1);
        EXPECT_NEAR(info.height, 842, 1);
    }
};

// Text of line slot u of the delivery note.
double deliveryY(int u) { return 1.21 + 0.27 * u + 0.07; }

// ---- the delivery note on paper -------------------------------------------------------------------

TEST_F(DeliveryTest, RuledDeliveryNoteOfTheStagedListPrintsEveryTextWhereTheFormHasIt)
{
    // The five staged lines cover the sources of a packing text in turn: own row, "*" row, no row,
    // doses only, and a quantity of 0.
    stagedList();
    TMWPrintObject p;
    ASSERT_TRUE(printDeliveryRows(p, loadStagedDeliveryRows(), job(deliveryListTitle(), true)));
    expectA4(1);
    const auto words = printedWords();

    // Each entry is text, page, x and y in inches, and font size. A text with blanks reads back as
    // separate words, so only its first word is placed: "25 支" is looked up as "25", and "共盒数：2盒
    // 5支" as "共盒数：2盒". deliveryY(1) is 1.21 + 0.27 + 0.07 = 1.55 in.
    expectPlaced(words, {
                            {QStringLiteral("日期："), 1, 0.35, 0.77, 12},
                            {QStringLiteral("2024年3月20日"), 1, 1.15, 0.77, 12},
                            {QStringLiteral("购物单位：") + kTown, 1, 2.55, 0.77, 12},
                            {QStringLiteral("生物制品名称"), 1, 0.65, 1.18, 11},
                            {QStringLiteral("包装"), 1, 1.85, 1.18, 11},
                            {QStringLiteral("数量"), 1, 5.23, 1.18, 11},
                            {QStringLiteral("发货数量"), 1, 6.03, 1.18, 11},
                            // Line 1: the batch's own packing row.
                            {kHepB, 1, 0.46, deliveryY(1), 9},
                            {QStringLiteral("10支/小盒"), 1, 2.21, deliveryY(1), 9},
                            {QStringLiteral("25"), 1, 5.11, deliveryY(1), 9},
                            {QStringLiteral("共盒数：2盒"), 1, 6.01, deliveryY(1), 9},
                            // Line 2: the vaccine's "*" row, in both columns.
                            {QStringLiteral("4小盒/中盒"), 1, 2.21, deliveryY(2), 9},
                            {QStringLiteral("100"), 1, 5.11, deliveryY(2), 9},
                            {QStringLiteral("共盒数：2中盒"), 1, 6.01, deliveryY(2), 9},
                            // Line 3: no packing row: an empty packing text and a dash.
                            {kMeasles, 1, 0.46, deliveryY(3), 9},
                            {QStringLiteral("8"), 1, 5.11, deliveryY(3), 9},
                            {QStringLiteral("-"), 1, 6.01, deliveryY(3), 9},
                            // Line 4: doses per vial only.
                            {QStringLiteral("10人份/支"), 1, 2.21, deliveryY(4), 9},
                            {QStringLiteral("30"), 1, 5.11, deliveryY(4), 9},
                            {QStringLiteral("共小盒数：0小盒"), 1, 6.01, deliveryY(4), 9},
                            // Line 5: no quantity, no breakdown.
                            {QStringLiteral("0"), 1, 5.11, deliveryY(5), 9},
                        });
    // Title centred between the margins at Y 0.43; note number right-aligned with 7 blanks.
    const PdfWord* title = word(words, deliveryListTitle(), 1);
    // The pointer is dereferenced next, so a missing title has to end the test here and not crash
    // it.
    ASSERT_NE(title, nullptr);
    // The margins are at 0.50 and 8.00 in, so their middle is (0.50 + 8.00) / 2 = 4.25 in, or 306
    // points.
    EXPECT_NEAR((title->xMin + title->xMax) / 2, 4.25 * 72, 3);
    EXPECT_NEAR(title->yMin, wordTop(0.43), 2);
    const PdfWord* number = word(words, QStringLiteral("出库单号：") + kStagedNote, 1);
    ASSERT_NE(number, nullptr);
    // Counted back from the right margin at 8.0 in, or 576 points: first 4 units of 1/600 in,
    // which are 0.48 points, then the width of 7 blanks at 12 points. The check uses the right
    // edge because the left edge moves with the length of the number.
    EXPECT_NEAR(number->xMax, 8.0 * 72 - 4 * 72.0 / 600 - widthPoints(QString(7, ' '), 12), 2);
    EXPECT_NEAR(number->yMin, wordTop(0.77), 2);
    // Line 3 has a dash and line 5 no breakdown.
    EXPECT_EQ(count(words, QStringLiteral("共")), 3);
}

TEST_F(DeliveryTest, PlainDeliveryNotePrintsTheSameValuesWithoutTheForm)
{
    // Uses the same data as the ruled test, so a value that is missing or moved here comes from
    // the layout and not from the rows.
    stagedList();
    TMWPrintObject p;
    ASSERT_TRUE(printDeliveryRows(p, loadStagedDeliveryRows(), job(deliveryListTitle(), false)));
    expectA4(1);
    const auto words = printedWords();
    expectPlaced(words, {
                            // Year, 6 blanks, month, 6 blanks, day.
                            {QStringLiteral("2024"), 1, 1.35, 0.77, 12},
                            {kHepB, 1, 0.46, deliveryY(1), 9},
                            {QStringLiteral("10支/小盒"), 1, 2.21, deliveryY(1), 9},
                            {QStringLiteral("25"), 1, 5.11, deliveryY(1), 9},
                            {QStringLiteral("共盒数：2盒"), 1, 6.01, deliveryY(1), 9},
                            {QStringLiteral("共小盒数：0小盒"), 1, 6.01, deliveryY(4), 9},
                        });
    const PdfWord* year = word(words, QStringLiteral("2024"), 1);
    const PdfWord* month = word(words, QStringLiteral("3"), 1);
    const PdfWord* day = word(words, QStringLiteral("20"), 1);
    // All three parts of the date must be found before the gaps between them can be measured.
    ASSERT_TRUE(year && month && day);
    // The gaps are compared with the measured width of 6 blanks at 12 points, so the check follows
    // the font in use instead of a fixed distance.
    EXPECT_NEAR(month->xMin - year->xMax, widthPoints(QString(6, ' '), 12), 2);
    EXPECT_NEAR(day->xMin - month->xMax, widthPoints(QString(6, ' '), 12), 2);
    // The unit, at 2.55 in on the form, starts after the spaced-out date, which is wider.
    const PdfWord* unit = word(words, QStringLiteral("购物单位：") + kTown, 1);
    ASSERT_NE(unit, nullptr);
    // The unit follows the end of the date by 0.03 in, about 2.2 points. Its place is therefore
    // relative, and a date with more digits pushes it further right.
    EXPECT_NEAR(unit->xMin, day->xMax + 0.03 * 72, 2);
    EXPECT_NEAR(unit->yMin, wordTop(0.77), 2);
    EXPECT_NE(word(words, QStringLiteral("出库单号：") + kStagedNote, 1), nullptr);
    // count() also finds a text inside a longer word, as the count of 共 in the ruled test relies
    // on. Short entries such as 日期 and 年 therefore cover every label that contains them.
    for (const QString& absent : {deliveryListTitle(), QStringLiteral("日期"), QStringLiteral("年"),
                                  QStringLiteral("生物制品名称"), QStringLiteral("发货数量")})
        EXPECT_EQ(count(words, absent), 0) << absent.toStdString();

    // Nor a rule.
    const auto pages = recordDelivery(loadStagedDeliveryRows(), false);
    // The words read from the PDF say nothing about rules, so the note is recorded once more and
    // its drawing commands are searched. The size is asserted first because pages[0] is read next.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].filter(QStringLiteral("Line ")).isEmpty());
}

TEST_F(DeliveryTest, ConfirmedNotePrintsItsRowsWithPositiveQuantities)
{
    // Both ways of finding a packing row are used again, this time starting from journal rows:
    // B001 has its own and B002 falls back on "*".
    packingRows();
    batch(kHepB, QStringLiteral("B001"));
    batch(kHepB, QStringLiteral("B002"));
    addJournalRow(issue(kHepB, QStringLiteral("B001"), 25));
    addJournalRow(issue(kHepB, QStringLiteral("B002"), 100));
    TMWPrintObject p;
    // The rows take the route of a confirmed note: they are loaded from the journal by number and
    // then turned into delivery rows. The stored -25 and -100 have to come out as 25 and 100.
    ASSERT_TRUE(printDeliveryRows(p, deliveryRowsOf(loadOutboundNoteRows(kNote)), job(deliveryNoteTitle(), true)));
    expectA4(1);
    const auto words = printedWords();
    expectPlaced(words, {
                            {QStringLiteral("购物单位：") + kTown, 1, 2.55, 0.77, 12},
                            {QStringLiteral("25"), 1, 5.11, deliveryY(1), 9},
                            {QStringLiteral("共盒数：2盒"), 1, 6.01, deliveryY(1), 9},
                            {QStringLiteral("100"), 1, 5.11, deliveryY(2), 9},
                            {QStringLiteral("共盒数：2中盒"), 1, 6.01, deliveryY(2), 9},
                        });
    const PdfWord* title = word(words, deliveryNoteTitle(), 1);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->yMin, wordTop(0.43), 2);
    EXPECT_NE(word(words, QStringLiteral("出库单号：") + kNote, 1), nullptr);
    // Guards the sign separately, since a printed "-25" would still contain the digits looked for
    // above.
    EXPECT_EQ(count(words, QStringLiteral("-25")), 0);
    // The unit comes from the batch row.
    const auto pages = recordDelivery(deliveryRowsOf(loadOutboundNoteRows(kNote)), true);
    ASSERT_EQ(pages.size(), 1u);
    // The recorded command holds the whole text, so quantity and unit can be checked together,
    // which the separate words of the PDF do not allow. The height 1.55 is deliveryY(1).
    EXPECT_TRUE(texts(pages[0]).contains(QStringLiteral("Text 5.11 1.55 25 支")));
}

// ---- the delivery note's grid and its edges, on the recorded page -----------------------------------

TEST_F(DeliveryTest, RuledGridHasAHeaderBandAndThirteenRowBandsEvenWithoutRows)
{
    // An empty list is still a printed form: one page with its heading and grid.
    const auto pages = recordDelivery({}, true);
    ASSERT_EQ(pages.size(), 1u);
    // The expected rules are built in drawing order, because the comparison below is between whole
    // lists: 2 for the header band, 13 under the row bands, then 5 verticals. Changing the order
    // in which the grid is drawn fails the test even if the picture is the same.
    QStringList rules;
    // QString::arg() replaces every occurrence of the lowest marker, so one value fills both ends
    // of the rule.
    for (double y : {1.00, 1.45})
        rules << QStringLiteral("Line 0.35 %1 7.70 %1 w1").arg(y, 0, 'f', 2);
    // The first row band lies between 1.45 and 1.72 in, so the 13 rules from 1.72 on close 13
    // bands.
    for (int i = 0; i <= 12; ++i)
        rules << QStringLiteral("Line 0.35 %1 7.70 %1 w1").arg(1.72 + 0.27 * i, 0, 'f', 2);
    for (double x : {0.35, 1.75, 5.03, 5.93, 7.70})
        rules << QStringLiteral("Line %1 1.00 %1 4.95 w1").arg(x, 0, 'f', 2);
    EXPECT_EQ(pages[0].filter(QStringLiteral("Line ")), rules);
    // Pins the computed list to a literal: index 14 is the last horizontal rule, after 2 header
    // rules and 12 row rules, at 1.72 + 0.27 * 12 = 4.96 in.
    EXPECT_EQ(rules.at(14), QStringLiteral("Line 0.35 4.96 7.70 4.96 w1"));
    // The heading without the unit and the note number.
    const QStringList t = texts(pages[0]);
    EXPECT_EQ(t.filter(QStringLiteral("购物单位")).size(), 0);
    EXPECT_EQ(t.filter(QStringLiteral("出库单号")).size(), 0);
    EXPECT_TRUE(t.contains(QStringLiteral("Text 0.35 0.77 日期：")));
    EXPECT_TRUE(t.contains(QStringLiteral("Text 1.15 0.77 2024年3月20日")));
}

TEST_F(DeliveryTest, LinesGoOnBelowTheGridAndPastTheBottomOnAFollowingPage)
{
    // The names V1 to V40 carry the line number, so a text found on a page shows which line landed
    // there.
    std::vector<DeliveryRow> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({QStringLiteral("V%1").arg(i), QStringLiteral("B"), kTown, QStringLiteral("支"), kStagedNote, i});
    const auto pages = recordDelivery(rows, true);
    ASSERT_EQ(pages.size(), 2u);
    auto at = [](int u, int i) { return QStringLiteral("Text 0.46 %1 V%2").arg(deliveryY(u), 0, 'f', 2).arg(i); };
    const QStringList first = texts(pages[0]), second = texts(pages[1]);
    EXPECT_TRUE(first.contains(at(13, 13)));
    EXPECT_TRUE(first.contains(at(14, 14)));  // below the grid, at the same spacing
    // 33 bands end above 10.5 in; the 34th line starts the next page in the first band's place.
    EXPECT_TRUE(first.contains(at(33, 33)));
    // Band u ends at 1.45 + 0.27 * u. Band 33 ends at 10.36 in, inside the bottom margin of 10.5,
    // whereas band 34 would end at 10.63.
    EXPECT_FALSE(first.contains(at(34, 34)));
    EXPECT_TRUE(second.contains(at(1, 34)));
    EXPECT_TRUE(second.contains(at(7, 40)));
    // 40 lines less the 33 on the first page leave 7. The blank in the filter ties the V to the
    // start of a printed text.
    EXPECT_EQ(second.filter(QStringLiteral(" V")).size(), 7);
    // The following page repeats the page set-up and no heading.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Margins 0.50 10.50 0.50 8.00")));
    EXPECT_EQ(second.filter(deliveryListTitle()).size(), 0);
    // The grid belongs to the first page alone; continued lines are printed without rules, even in
    // the ruled layout.
    EXPECT_TRUE(pages[1].filter(QStringLiteral("Line ")).isEmpty());
}

// ---- the transport record on paper ------------------------------------------------------------------

// Text of row slot m of the ruled and of the plain layout.
// Text of row slot m of the ruled transport record: in the middle of its 0.19 in band.
double ruledRowY(int m) { return 2.79 + 0.19 * m; }
// The plain layout has its own start and a slightly larger step, so the two layouts drift apart
// down the page: slot 13 is at 5.26 in when ruled and at about 5.41 in here. The two functions
// cannot stand in for each other.
double plainRowY(int m) { return 2.825 + 0.199 * m; }

TEST_F(DeliveryTest, RuledTransportRecordOfTwoPagesPrintsEveryTextWhereTheFormHasIt)
{
    // 14 rows are the smallest number that needs a second page, and the 14th is also the first row
    // for the other unit.
    transportNote(14);
    TMWPrintObject p;
    ASSERT_TRUE(printTransportRecord(p, loadOutboundNoteRows(kNote), QStringLiteral("县疾控中心"),
                                     job({}, true)));
    expectA4(2);
    const auto words = printedWords();
    // Covers each zone of the form once: heading, table head, rows, temperature record and
    // signatures. In the rows, 1 and 13 prove the first and last slot of the page, and 7 marks the
    // long-named second row. On page 2 the slots start again, so quantity 14 stands at
    // ruledRowY(1).
    std::vector<Placed> expected = {
        {QStringLiteral("疫苗运输工具："), 1, 0.95, 1.57, 12},
        {QStringLiteral("(1)"), 1, 2.15, 1.57, 12},
        {QStringLiteral("疫苗冷藏方式："), 1, 0.95, 1.87, 12},
        {QStringLiteral("疫苗疫苗运输情况："), 1, 0.95, 2.17, 12},
        {QStringLiteral("疫苗名称"), 1, 1.05, 2.61, 11},
        {QStringLiteral("生产企业"), 1, 2.30, 2.61, 11},
        {QStringLiteral("规格（剂/支或粒)"), 1, 3.08, 2.61, 11},
        {QStringLiteral("批号"), 1, 4.67, 2.61, 11},
        {QStringLiteral("有效日期"), 1, 5.34, 2.61, 11},
        {QStringLiteral("数量"), 1, 6.32, 2.53, 11},
        {QStringLiteral("(支/或粒)"), 1, 6.13, 2.73, 11},
        // Row slot 1 and the long name of slot 2 on one line.
        {kHepB, 1, 1.00, ruledRowY(1), 9},
        {QStringLiteral("北京生物"), 1, 2.32, ruledRowY(1), 9},
        {QStringLiteral("10μg/0.5ml"), 1, 3.12, ruledRowY(1), 9},
        {QStringLiteral("B001"), 1, 4.47, ruledRowY(1), 9},
        {QStringLiteral("2026-12-31"), 1, 5.29, ruledRowY(1), 9},
        {QStringLiteral("1"), 1, 6.22, ruledRowY(1), 9},
        {QStringLiteral("7"), 1, 6.22, ruledRowY(2), 9},
        {QStringLiteral("13"), 1, 6.22, ruledRowY(13), 9},
        {QStringLiteral("运输温度记录："), 1, 0.95, 5.50, 11},
        {QStringLiteral("日期/时间"), 1, 2.40, 5.79, 11},
        {QStringLiteral("疫苗储存温度"), 1, 3.85, 5.79, 11},
        {QStringLiteral("冰排状态"), 1, 4.95, 5.79, 11},
        {QStringLiteral("环境温度"), 1, 5.85, 5.79, 11},
        {QStringLiteral("启运"), 1, 1.05, 6.15, 11},
        {QStringLiteral("途中"), 1, 1.05, 6.92, 11},
        {QStringLiteral("到达"), 1, 1.05, 7.51, 11},
        {QStringLiteral("冻结"), 1, 4.95, 6.78, 11},
        {QStringLiteral("____年___月___日___时___分"), 1, 1.60, 7.48, 11},
        {QStringLiteral("______℃"), 1, 4.10, 6.49, 11},
        {QStringLiteral("______℃"), 1, 6.10, 7.14, 11},
        {QStringLiteral("启运至返回时行驶公里数：________________________________"), 1, 0.95, 8.12, 11},
        {QStringLiteral("送货单位："), 1, 0.95, 8.48, 11},
        {QStringLiteral("县疾控中心"), 1, 1.95, 8.48, 11},
        // The sender's name clears its label, which is a little wider than 0.9 in.
        {QStringLiteral("送货人签名："), 1, 4.25, 8.48, 11},
        {QStringLiteral("张三"), 1, 5.18, 8.48, 11},
        {QStringLiteral("收货单位："), 1, 0.95, 8.80, 11},
        {kTown, 1, 1.95, 8.80, 11},
        {QStringLiteral("收货人签名：_________________"), 1, 4.25, 8.80, 11},
        {QStringLiteral("填写说明：（1）本表供各级发放/购进疫苗运输时填写；（2）运输超过6小时需记录途中温度，每"), 1, 0.95,
         9.30, 10},
        // Page 2: the 14th row and its own receiving unit.
        {QStringLiteral("14"), 2, 6.22, ruledRowY(1), 9},
        {QStringLiteral("大桥乡卫生院"), 2, 1.95, 8.80, 11},
        {QStringLiteral("县疾控中心"), 2, 1.95, 8.48, 11},
    };
    expectPlaced(words, expected);
    // Title, date line and note number are repeated on each page, so they are checked for both;
    // the list above places its labels on page 1 only.
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const PdfWord* title = word(words, QStringLiteral("疫苗运输记录单"), page);
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR((title->xMin + title->xMax) / 2, 4.25 * 72, 3);
        EXPECT_NEAR(title->yMin, wordTop(0.85), 2);
        expectPlaced(words, {{QStringLiteral("出/入日期：_______年___月___日"), page, 0.95, 1.20, 12}});
        EXPECT_NE(word(words, QStringLiteral("出入库单号：") + kNote, page), nullptr);
    }
}

TEST_F(DeliveryTest, PlainTransportRecordPrintsTheValuesOnlyForThePrePrintedForm)
{
    transportNote(3);
    TMWPrintObject p;
    ASSERT_TRUE(printTransportRecord(p, loadOutboundNoteRows(kNote), QStringLiteral("县疾控中心"),
                                     job({}, false)));
    expectA4(1);
    const auto words = printedWords();
    // The plain positions are independent of the ruled ones: names start at 0.90 in instead of
    // 1.00, and the sender line is at 8.74 instead of 8.48. The date line is the one label
    // expected here, since the plain layout prints it as well. The second row shows 7 and the
    // third 3, as transportNote() sets them.
    expectPlaced(words, {
                            {QStringLiteral("出/入日期：_______年___月___日"), 1, 0.95, 1.38, 12},
                            {kHepB, 1, 0.90, plainRowY(1), 9},
                            {QStringLiteral("北京生物"), 1, 2.19, plainRowY(1), 9},
                            {QStringLiteral("10μg/0.5ml"), 1, 3.04, plainRowY(1), 9},
                            {QStringLiteral("B001"), 1, 4.39, plainRowY(1), 9},
                            {QStringLiteral("2026-12-31"), 1, 5.26, plainRowY(1), 9},
                            {QStringLiteral("1"), 1, 6.14, plainRowY(1), 9},
                            {QStringLiteral("7"), 1, 6.14, plainRowY(2), 9},
                            {QStringLiteral("3"), 1, 6.14, plainRowY(3), 9},
                            {QStringLiteral("县疾控中心"), 1, 1.95, 8.74, 11},
                            {QStringLiteral("张三"), 1, 5.15, 8.74, 11},
                            {kTown, 1, 1.95, 9.06, 11},
                        });
    // A name of more than 10 characters on two lines, both within its row's 0.199 in.
    const PdfWord* first = word(words, QStringLiteral("重组乙型肝炎"), 1);
    const PdfWord* rest = word(words, QStringLiteral("疫苗（酿酒酵母）"), 1);
    // Both halves must be found before their boxes are compared. The 14-character name breaks
    // after its 6th character, leaving 8 for the second line.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_NEAR(first->xMin, 0.90 * 72, 1);
    EXPECT_NEAR(rest->xMin, 0.90 * 72, 1);
    // The row reaches from 0.04 in above its text position to the same point of the next row:
    // plainRowY(2) is 3.223 and plainRowY(3) is 3.422, so the limits are 3.183 and 3.382 in, about
    // 229 and 243.5 points. The two lines share those 14.3 points without overlapping.
    EXPECT_GE(first->yMin, (plainRowY(2) - 0.04) * 72);
    EXPECT_GE(rest->yMin, first->yMax);
    EXPECT_LE(rest->yMax, (plainRowY(3) - 0.04) * 72);
    for (const QString& absent : {QStringLiteral("疫苗运输记录单"), QStringLiteral("疫苗名称"), QStringLiteral("送货单位"),
                                  QStringLiteral("运输温度记录"), QStringLiteral("填写说明")})
        EXPECT_EQ(count(words, absent), 0) << absent.toStdString();
    // Recorded again to look for rules, which the words of the PDF cannot show.
    const auto pages = recordTransport(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].filter(QStringLiteral("Line ")).isEmpty());
}

TEST_F(DeliveryTest, TwelveCharacterBatchNumberStaysBetweenItsColumnsRulesAndReadsBackWhole)
{
    const QString batchNo = QStringLiteral("202312080123");
    batch(kHepB, batchNo);
    addJournalRow(issue(kHepB, batchNo, 5));
    const struct {
        const char* name;
        bool ruled;
        double left, right;  // the batch column: its rules, or on the plain layout its text and the next one's
    } cases[] = {{"ruled", true, 4.37, 5.24}, {"plain", false, 4.39, 5.26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the PDF of the previous layout, so that the second pass cannot read the first
        // one's result.
        QFile::remove(pdfPath());
        TMWPrintObject p;
        ASSERT_TRUE(printTransportRecord(p, loadOutboundNoteRows(kNote), QStringLiteral("县疾控中心"), job({}, c.ruled)));
        const auto words = printedWords();
        const PdfWord* w = word(words, batchNo, 1);
        ASSERT_NE(w, nullptr) << "the batch number does not read back whole";
        // Half a point is allowed on the left for the glyph's own edge. On the right there is no
        // allowance, since running over that limit means touching the next column.
        EXPECT_GE(w->xMin, c.left * 72 - 0.5);
        EXPECT_LE(w->xMax, c.right * 72);
        if (c.ruled) {  // the rule under the row stays whole under the batch and the expiry date
            // The first row band starts at 2.95 in and is 0.19 high, so its lower rule is at 3.14
            // in. The stretch from 4.37 to 6.12 in spans the batch and expiry columns, and a gap
            // of 0 means that no text has covered any of it.
            EXPECT_EQ(ruleGap(pdfPath(), 2.95 + 0.19, 4.37, 6.12), 0);
        }
    }
}

// ---- long texts --------------------------------------------------------------------------------

// A confirmed note of n rows of the long names in turn, each with the longest maker, a
// 13-character batch number, a long dose size and four-digit quantities; every batch packs in
// cases, boxes and vials.
std::vector<NoteRow> longNote(int n)
{
    const QStringList names = longtexts::vaccineNames();
    // All names share one batch number, so each name needs a batch row and a packing row of its
    // own; neither could be found by the number alone.
    for (const QString& name : names) {
        BatchRow b;
        b.cname = name;
        b.yibinho = longtexts::kBatch;
        b.danwei = QStringLiteral("人份");
        b.weigei = QStringLiteral("0.5ml/支(10μg)");
        // A long dose size, to fill the narrow dose column of the transport record.
        b.zi = 2;
        b.xiaohe = 10;
        b.dahe = 12;
        addBatchRow(b);
        packing(name, longtexts::kBatch, 2, 10, 12);
    }
    // Names are taken in turn, so a note with more rows than names repeats them. The quantities
    // run 1000, 1137, 1274 and so on, and keep to four digits for up to 66 rows.
    for (int i = 0; i < n; ++i)
        addJournalRow(issue(names[i % names.size()], longtexts::kBatch, 1000 + 137 * i,
                            QStringLiteral("县疾病预防控制中心本单位结防科"))
                          .maker(longtexts::kMaker)
                          .expiry(QStringLiteral("2028-05-31")));
    return loadOutboundNoteRows(kNote);
}

TEST_F(DeliveryTest, LongestTextsStayInsideTheirCellsOnBothDocumentsAndLayouts)
{
    const std::vector<NoteRow> rows = longNote(kTransportRowsPerPage);
    // The later loops run over the loaded rows, so a row lost in loading would weaken them without
    // a failure. This stops the test first.
    ASSERT_EQ(int(rows.size()), kTransportRowsPerPage);
    const QString sender = QStringLiteral("县疾病预防控制中心疫苗冷链管理科");
    const struct {
        const char* name;
        bool transport, ruled;
    } cases[] = {{"delivery ruled", false, true}, {"delivery plain", false, false},
                 {"transport ruled", true, true}, {"transport plain", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMWPrintObject p;
        // The print runs inside printForm(), which leaves both the recorded pages in shown and the
        // PDF at pdfPath(). The checks below need the two together.
        printForm(p, false, [&] {
            if (c.transport)
                EXPECT_TRUE(printTransportRecord(p, rows, sender, job({}, c.ruled, true)));
            else
                EXPECT_TRUE(printDeliveryRows(p, deliveryRowsOf(rows), job(deliveryNoteTitle(), c.ruled, true)));
        });
        // The rows fill one page of the transport record and fit on one page of the delivery note,
        // which is why the word checks look at page 1 only.
        ASSERT_EQ(shown.size(), 1u);
        expectNoFormFaults(pdfPath(), shown);
        const auto words = printedWords();
        // Every name and batch number reads back whole, once a row (a name on the delivery note
        // on one or two lines); names of more than 10 characters go on two lines on the plain
        // transport record.
        for (int i = 0; i < int(rows.size()); ++i) {
            const QString& name = rows[size_t(i)].cname;
            SCOPED_TRACE(name.toStdString());
            // This is the same break after 6 characters as in the plain layout test. At least one
            // hit is asked for and not exactly one, because the names are used in turn and a part
            // may occur in several rows.
            if (c.transport && !c.ruled && name.size() > 10) {
                EXPECT_GE(count(words, name.left(6), 1), 1);
                EXPECT_GE(count(words, name.mid(6), 1), 1);
            } else {
                EXPECT_TRUE(readsWhole(words, name, 1));
            }
        }
        // The delivery note has no batch column, so the count applies to the transport record
        // alone, where each row prints the number once.
        if (c.transport)
            EXPECT_EQ(count(words, longtexts::kBatch, 1), int(rows.size()));
        if (c.ruled)
            pngOnDemand(c.transport ? "QM_TRANSPORT_PNG" : "QM_DELIVERY_PNG", pdfPath());
    }
}

TEST_F(DeliveryTest, EveryFormOfTheMainWindowThroughThePrintQueueKeepsItsTextsInsideTheirCells)
{
    // Without a print queue on the machine the test is skipped, not failed, so it can run anywhere
    // but proves something only where the queue is set up.
    if (!printToQueue())
        GTEST_SKIP() << "no CUPS queue \"PDF\" (tests/print/cups-env.sh sets one up as root)";
    const std::vector<NoteRow> rows = longNote(kTransportRowsPerPage);
    const QString sender = QStringLiteral("县疾病预防控制中心疫苗冷链管理科");
    enum Form { Outbound, Return, Delivery, Transport };
    const struct {
        const char* name;
        Form form;
        bool ruled;
    } cases[] = {{"out-bound ruled", Outbound, true},  {"out-bound plain", Outbound, false},
                 {"return ruled", Return, true},       {"delivery ruled", Delivery, true},
                 {"delivery plain", Delivery, false},  {"transport ruled", Transport, true},
                 {"transport plain", Transport, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMWPrintObject p;
        // One job serves whichever form the case selects, with the out-bound heading as its title;
        // the preview is on so that the pages are recorded as well as printed.
        const NoteJob j = job(settings::defCusutext(), c.ruled, true);
        const QString file = printForm(p, true, [&] {
            switch (c.form) {
            case Outbound:
            // Out-bound and return notes go through the same function, and the flag selects the
            // return form.
            case Return: EXPECT_TRUE(printNoteRows(p, rows, c.form == Return, j)); break;
            case Delivery: EXPECT_TRUE(printDeliveryRows(p, deliveryRowsOf(rows), j)); break;
            case Transport: EXPECT_TRUE(printTransportRecord(p, rows, sender, j)); break;
            }
        });
        // printForm() returns the name of the file the queue wrote, and an empty name when none
        // arrived. Nothing below can be read without it.
        ASSERT_FALSE(file.isEmpty()) << "no PDF from the queue within 60 s";
        // The queue has to deliver as many pages as were recorded, otherwise the comparison page
        // by page would not line up.
        EXPECT_EQ(pdfInfo(file).pages, int(shown.size()));
        expectNoFormFaults(file, shown);
        const auto words = pdfWords(file);
        // The plain transport record is left out because it breaks long names over two lines. The
        // out-bound and return notes are covered here by the check of their cells only.
        if (c.form == Delivery || (c.form == Transport && c.ruled))
            for (const NoteRow& r : rows)
                EXPECT_TRUE(readsWhole(words, r.cname, 1)) << r.cname.toStdString();
        QFile::remove(file);
    }
}

// ---- the transport record's pages, on the recorded pages -------------------------------------------

TEST_F(DeliveryTest, TransportRecordTakesThirteenRowsAPage)
{
    // The cases stand around the page limit: 13 rows just fill a page, 14 spill one row, and 27 =
    // 13 + 13 + 1 fill two pages and start a third.
    const struct {
        int rows;
        size_t pages;
        int lastPageRows;
    } cases[] = {{13, 1, 13}, {14, 2, 1}, {27, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // transportNote() adds to the same note on every call. Without emptying the tables, the
        // case of 14 rows would follow the 13 of the one before and print 27.
        DataModule1->exec(QStringLiteral("delete from rikau_n"));
        DataModule1->exec(QStringLiteral("delete from rikau_ci"));
        transportNote(c.rows);
        for (bool ruled : {true, false}) {
            SCOPED_TRACE(ruled);
            const auto pages = recordTransport(loadOutboundNoteRows(kNote), ruled);
            ASSERT_EQ(pages.size(), c.pages);
            // Each row prints one text in the quantity column, so counting the commands at that x
            // counts the rows. The column is at 6.22 in on the ruled layout and at 6.14 in on the
            // plain one.
            const QString at = QStringLiteral("Text %1 ").arg(ruled ? "6.22" : "6.14");
            EXPECT_EQ(texts(pages.back()).filter(at).size(), c.lastPageRows);
            // Every page after the first repeats the page set-up.
            for (const QStringList& page : pages)
                EXPECT_EQ(page.filter(QStringLiteral("Margins 0.50 10.50 0.50 8.00")).size(), 1);
        }
    }
    // Row slot 13 of the ruled layout stands in the table's 13th band, as every row in its own.
    const auto pages = recordTransport(loadOutboundNoteRows(kNote), true);
    // The tables still hold the 27 rows of the last case, so three pages are at hand. The 13th
    // text is at 2.79 + 0.19 * 13 = 5.26 in, and its band closes at 2.95 + 0.19 * 13 = 5.42 in.
    EXPECT_TRUE(texts(pages[0]).contains(QStringLiteral("Text 6.22 5.26 13")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 0.95 5.42 6.85 5.42 w1")));
    // Sender and sending unit on every page; the receiving unit of each page's last row.
    const struct {
        int page;
        const char* receiver;
    } units[] = {{0, "城关镇卫生院"}, {1, "大桥乡卫生院"}, {2, "大桥乡卫生院"}};
    // Page indexes start at 0 here. Rows 1 to 13 go to the first unit, and rows 14 to 27 to the
    // second, which gives the receivers of pages 0, 1 and 2.
    for (const auto& u : units) {
        const QStringList t = texts(pages[u.page]);
        EXPECT_TRUE(t.contains(QStringLiteral("Text 1.95 8.80 ") + QString::fromUtf8(u.receiver))) << u.page;
        EXPECT_TRUE(t.contains(QStringLiteral("Text 5.18 8.48 张三"))) << u.page;
        EXPECT_TRUE(t.contains(QStringLiteral("Text 1.95 8.48 县疾控中心"))) << u.page;
    }
}

TEST_F(DeliveryTest, TransportRecordWithoutRowsHoldsOneEmptyPage)
{
    // Unlike the delivery note, which prints its heading and grid for an empty list, the transport
    // record leaves the page without any text in both layouts.
    for (bool ruled : {true, false}) {
        const auto pages = recordTransport({}, ruled);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(texts(pages[0]).isEmpty());
    }
}

TEST_F(DeliveryTest, NoPrinterEndsEveryCommandWithTheEnginesMessage)
{
    // Both documents have rows to print, so a false result can only come from the missing printer.
    stagedList();
    transportNote(2);
    printers::Printer().RemovePdfPrinters();
    TMWPrintObject p;
    EXPECT_FALSE(printDeliveryRows(p, loadStagedDeliveryRows(), job(deliveryListTitle(), true)));
    EXPECT_FALSE(printTransportRecord(p, loadOutboundNoteRows(kNote), QString(), job({}, true)));
    // Each command reports once, which makes two equal messages for two calls.
    EXPECT_EQ(ui.texts(), QStringList(2, QStringLiteral("打印机没有安装.")));
    // A print that could not start must not stay registered as running, or it would stand in the
    // way of the next one.
    EXPECT_FALSE(p.PrintingStatus());
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);
}

// ---- the main window's commands -----------------------------------------------------------------

class MainDeliveryTest : public StockOutPrintTest {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base set-up has to be called explicitly.
        // The rows are added here, before a test opens the page, so that the page finds them when
        // it loads.
        StockOutPrintTest::SetUp();
        addVaccineType(QStringLiteral("一类疫苗"), kHepB);
        packingRows();
        batch(kHepB, QStringLiteral("B001"));
        addJournalRow(issue(kHepB, QStringLiteral("B001"), 25));
        // Another note of the same month, to another unit.
        addJournalRow(issue(kHepB, QStringLiteral("B001"), 4, QStringLiteral("大桥乡卫生院")).note(QStringLiteral("CU2024031502")));
        stage(kHepB, QStringLiteral("B001"), 25);
        stage(kHepB, QStringLiteral("B002"), 100);
        // The sending unit of the transport record comes from the settings when the window prints
        // it, so it is written there instead of being passed as in the tests above.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeYutext(ini, QStringLiteral("县疾控中心"));
    }
    // The note node (or, with month, its month node) of the out-bound note tree.
    void clickNoteTree(const QString& note, bool month = false)
    {
        // The tree is walked by its labels: first top-level item, year, month, note. The month
        // label contains a blank, "3 月", and has to match as it is.
        QTreeWidgetItem* m = pageclicks::child(
            pageclicks::child(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0),
                              QStringLiteral("2024")),
            QStringLiteral("3 月"));
        pageclicks::clickNode(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")),
                              month ? m : pageclicks::child(m, note));
    }
};

TEST_F(MainDeliveryTest, CommandsPrintStraightAwayInTheChosenLayout)
{
    openStockOut();
    // The box starts out checked, so one click turns the preview off. The assertion after it
    // matters, as the cases expect a PDF and would otherwise meet a preview window.
    QTest::mouseClick(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")), Qt::LeftButton);  // preview off
    ASSERT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    // Each case holds its command as a function, the layout, and the texts that must and must not
    // appear. The excluded texts show that the right rows were taken: the other unit may not
    // appear when a single note is selected, and no quantity may keep its minus sign.
    const struct {
        const char* name;
        std::function<void()> run;
        bool ruled;
        QStringList printed, notPrinted;
    } cases[] = {
        {"staged list",
         [this] { page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton19"))->click(); },
         true,
         {deliveryListTitle(), QStringLiteral("出库单号：") + kStagedNote, QStringLiteral("共盒数：2中盒"),
          QStringLiteral("100")},
         {deliveryNoteTitle()}},
        {"staged list, plain",
         [this] { page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton19"))->click(); },
         false,
         {QStringLiteral("出库单号：") + kStagedNote, QStringLiteral("共盒数：2盒")},
         {deliveryListTitle()}},
        {"confirmed note",
         [this] {
             clickNoteTree(kNote);
             page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton20"))->click();
         },
         true,
         {deliveryNoteTitle(), QStringLiteral("出库单号：") + kNote, QStringLiteral("25 支"),
          QStringLiteral("共盒数：2盒")},
         {QStringLiteral("大桥乡卫生院"), QStringLiteral("-25")}},
        // A month node: that month's rows as loaded, the first row's note in the heading.
        {"month of notes",
         [this] {
             clickNoteTree(kNote, true);
             page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton20"))->click();
         },
         true,
         {deliveryNoteTitle(), QStringLiteral("出库单号：") + kNote, QStringLiteral("25 支"), QStringLiteral("4 支")},
         {QStringLiteral("-4")}},
        {"transport record",
         [this] {
             clickNoteTree(kNote);
             page->findChild<QToolButton*>(QStringLiteral("SpeedButton15"))->click();
         },
         true,
         {QStringLiteral("疫苗运输记录单"), QStringLiteral("出入库单号：") + kNote, QStringLiteral("县疾控中心"),
          QStringLiteral("Admin")},
         {QStringLiteral("大桥乡卫生院")}},
        {"transport record, pop-up, plain",
         [this] {
             clickNoteTree(kNote);
             page->findChild<QAction*>(QStringLiteral("N42"))->trigger();
         },
         false,
         {QStringLiteral("出入库单号：") + kNote, QStringLiteral("县疾控中心"), kTown},
         {QStringLiteral("疫苗运输记录单")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old PDF goes first, so that finding one afterwards proves that this command printed
        // it.
        QFile::remove(pdfPath());
        sb.messages.clear();
        w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->setChecked(c.ruled);
        // Set to a value no print leaves behind, so the 10.5 checked at the end of the loop shows
        // that this command has set the margin itself.
        w->BottomMargin = 0;
        c.run();
        // Any message box counts as a failure, and its text is put into the report.
        EXPECT_TRUE(sb.texts().isEmpty()) << sb.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(QFile::exists(pdfPath()));
        EXPECT_EQ(pdfInfo(pdfPath()).pages, 1);
        const QString text = pdfText();
        for (const QString& t : c.printed)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
        for (const QString& t : c.notPrinted)
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
        EXPECT_DOUBLE_EQ(w->BottomMargin, 10.5);
    }
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);
}

TEST_F(MainDeliveryTest, WithPreviewEveryCommandOpensThePreviewWindow)
{
    openStockOut();
    ASSERT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    const std::function<void()> commands[] = {
        [&] { page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton19"))->click(); },
        [&] { page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton20"))->click(); },
        [&] { page->findChild<QToolButton*>(QStringLiteral("SpeedButton15"))->click(); },
        [&] { page->findChild<QAction*>(QStringLiteral("N42"))->trigger(); },
    };
    // The note is selected once; the selection has to last through all the commands, since three
    // of them print the selected note.
    clickNoteTree(kNote);
    for (const auto& command : commands) {
        int pages = 0;
        sb.dialogTitles.clear();
        // The closer has to be armed before the command, because the preview is shown and closed
        // again while command() is still running. By the time it returns, pages holds the number
        // of pages seen.
        closePreviewWhenShown(&pages);
        command();
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("打印上机卡预览：")});
        EXPECT_FALSE(QFile::exists(pdfPath())) << "closing the preview prints nothing";
        EXPECT_EQ(TMWPrintObject::Running(), nullptr);
    }
    EXPECT_TRUE(sb.texts().isEmpty()) << sb.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainDeliveryTest, NoPrinterShowsTheEnginesMessageFromTheWindow)
{
    // The preview box is left checked, so the message appears in place of the preview window too,
    // not just when printing straight away.
    openStockOut();
    printers::Printer().RemovePdfPrinters();
    // Two of the three commands work on the selected note. Selecting it first leaves the missing
    // printer as the reason they stop.
    clickNoteTree(kNote);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton19"))->click();
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton20"))->click();
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton15"))->click();
    EXPECT_EQ(sb.texts(), QStringList(3, QStringLiteral("打印机没有安装.")));
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);
}

TEST_F(MainDeliveryTest, StagedLineClickShowsItsPackingTextInStatusPanelZero)
{
    // This becomes the third line of the grid, after the two staged in SetUp(), and must be stored
    // before the page loads its list.
    stage(kMeasles, QStringLiteral("M01"), 0);
    openStockOut();
    QLabel* panel = w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"));
    // A marker text, so that the first expected value can only come from the click.
    panel->setText(QStringLiteral("before"));
    // The order of the cases matters: the line without a quantity leaves the panel alone, so row 2
    // is expected to show what row 1 put there.
    const struct {
        int row;
        const char* text;
    } cases[] = {
        {0, "共盒数：2盒 5支"},
        {1, "共盒数：2中盒 2小盒"},
        {2, "共盒数：2中盒 2小盒"},  // no quantity: the panel keeps its text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        pageclicks::clickRow(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1")), c.row);
        EXPECT_EQ(panel->text(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->isEnabled());
}

}  // namespace

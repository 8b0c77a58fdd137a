// Printed out-bound and return notes: amounts in capitals, the job pattern and page set-up,
// both layouts printed to PDF and read back, and the recorded pages of the edge cases.
// QM_OUTBOUND_PNG, when set, names a PNG file that receives page 1 of the ruled out-bound note
// with the longest texts (docs/outbound_note.png).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "common/notePrint.h"
#include "common/printJob.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "pdfcheck.h"
#include "print/print_fixture.h"
#include "support/tempprogram.h"

namespace {

using namespace pdfcheck;

// ---- amounts ------------------------------------------------------------------------------

TEST(AmountInCapitals, SpellsTheAmountsOfTheForm)
{
    // The table fixes three rules of the spelling. 整 closes an amount that ends at the yuan or the
    // jiao and is left out once fen are spelled, as in 0.29. An empty place between two written
    // ones gives a single 零, so 10.05 reads 壹拾元零伍分, while 0.05 has no yuan and starts at 伍分. In
    // 10001000 the lower group fills its thousands place and follows 万 directly; in 100000100 one
    // 零 stands for the whole run of empty places.
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {0, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {0.29, "贰角玖分"},
        {10.05, "壹拾元零伍分"},
        {100, "壹佰元整"},
        {1001, "壹仟零壹元整"},
        {1200.3, "壹仟贰佰元叁角整"},
        {100000, "壹拾万元整"},
        {10001000, "壹仟万壹仟元整"},
        {100000100, "壹亿零壹佰元整"},
        {-1.05, "负壹元零伍分"},
        // Further zero rules: a group of ten thousand written once, a zero before the tens.
        {100000000, "壹亿元整"},
        {1000010, "壹佰万零壹拾元整"},
        {10.5, "壹拾元伍角整"},
        {0.001, "零元整"},  // rounds to no fen
        // A sum whose floating-point text is 0.30000000000000004 still spells three jiao.
        {0.1 + 0.2, "叁角整"},
    };
    // Figures are compared as whole strings, so a missing or doubled 零 fails just like a wrong
    // digit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(amountInCapitals(c.amount), QString::fromUtf8(c.text));
    }
}

// The limit is on the count of fen: 1e16 yuan is 1e18 fen, a number of nineteen digits, and has to
// be refused. The sign does not matter, and infinity and NaN must end in the same error instead of
// reaching a conversion to an integer.
TEST(AmountInCapitals, FailsBeyondEighteenDigitsOfFen)
{
    for (double tooLarge : {1e16, -1e17, 1e300, double(INFINITY), double(NAN)}) {
        SCOPED_TRACE(tooLarge);
        try {
            amountInCapitals(tooLarge);
            // Reached when nothing was thrown. The try block stands in for EXPECT_THROW because
            // the text of the error is checked too.
            ADD_FAILURE() << "no error";
        } catch (const AmountError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("数值过大!"));
        }
    }
    // Doubles of this size are 2 apart, so 9999999999999998 is the largest one below 1e16. It
    // makes 999999999999999800 fen, eighteen digits, and must still be spelled.
    EXPECT_EQ(amountInCapitals(9999999999999998.0).left(3), QStringLiteral("玖仟玖"));
    // The same limit holds when the fen count is handed over directly: this is 1e18, the smallest
    // number with nineteen digits.
    EXPECT_THROW(fenInCapitals(1000000000000000000LL), AmountError);
}

// Rounding has to start from the decimal text of the amount, not from its binary value. The double
// nearest to 1.005 lies slightly below it, so rounding the binary value gives 100 fen where the
// operator, who reads 1.005, expects 101. The same goes for -2.675, which must become -268 fen.
TEST(AmountFen, RoundsTheDecimalTextAndPrintsAtMostTwoDecimals)
{
    const struct {
        double amount;
        qint64 fen;
        const char* text;
    } cases[] = {
        {0, 0, "0"},
        {0.1 + 0.2, 30, "0.3"},
        {3 * 0.1, 30, "0.3"},
        {1200.3, 120030, "1200.3"},
        {0.29, 29, "0.29"},
        {1.005, 101, "1.01"},  // halves away from zero, on the text the operator sees
        {-2.675, -268, "-2.68"},
        {-12.5, -1250, "-12.5"},
        {100, 10000, "100"},
        {0.004, 0, "0"},
    };
    // The printed text is checked through the fen count, since that is how a note gets it: 120030
    // fen loses its trailing zero and reads 1200.3, and 10000 fen reads 100 without a decimal
    // point.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(amountFen(c.amount), c.fen);
        EXPECT_EQ(fenText(amountFen(c.amount)), QString::fromUtf8(c.text));
    }
    // The capitals of a fen count spell the figure printed beside them.
    EXPECT_EQ(fenInCapitals(amountFen(1.005)), QStringLiteral("壹元零壹分"));
}

// ---- fixture --------------------------------------------------------------------------------

const QString kNote = QStringLiteral("CU2024031501");
const QString kReturnNote = QStringLiteral("DEI202403180");

// Tests build their data with batch() for the master rows and issue() for the journal rows, then
// take one of two ways. Printing with job() gives a PDF whose words are read back with their
// positions, and record() gives the drawing commands of the pages as text, which suits exact
// comparisons of coordinates and rules.
class NotesTest : public NotePrintTest {
protected:

    // The master row is added first and its lot release number is set by a second statement. That
    // update hits whatever rows share the name and batch number, so a second master row that must
    // keep other values has to be added after this call.
    static void batch(const QString& cname, const QString& yibinho, const QString& bijianfa, const QString& danwei)
    {
        BatchRow b;
        b.cname = cname;
        b.yibinho = yibinho;
        b.danwei = danwei;
        addBatchRow(b);
        DataModule1->exec(QStringLiteral("update rikau_ci set bijianfa = ? where cname = ? and yibinho = ?"),
                          {bijianfa, cname, yibinho});
    }
    // An issue is stored with a negative quantity: issue(3, 0.1) writes -3, and the note prints 3.
    // Vaccine name, batch number and expiry date are left to the defaults of JournalRow, which is
    // why the tests that do not override them create a master row for 乙肝疫苗 with batch B001.
    static JournalRow issue(int qty, double price)
    {
        return JournalRow()
            .type(3)
            .qty(-qty)
            .price(price)
            .note(kNote)
            .date(QStringLiteral("2024-03-15"))
            .unit(QStringLiteral("城关镇卫生院"))
            .maker(QStringLiteral("北京生物制品所"));
    }

    // A confirmed out-bound note of 14 joined rows (a syringe among the first 12) and one row
    // whose batch has no master row; page 2 starts with a row of another date and unit.
    void outboundNote()
    {
        // These master rows decide which journal rows can reach the note, because the loader joins
        // on them. A journal row whose batch is not listed here drops out.
        batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("S2023001"), QStringLiteral("支"));
        batch(QStringLiteral("重组乙型肝炎疫苗"), QStringLiteral("2023120801234"), QStringLiteral("S2023002"),
              QStringLiteral("支"));
        batch(QStringLiteral("注射器"), QStringLiteral("Z01"), QStringLiteral("-"), QStringLiteral("个"));
        // The order of insertion matters, as the expected places follow it. The rows that join are
        // this one, the long name, the syringe and the nine of the loop below, which makes exactly
        // the twelve that fill page 1.
        addJournalRow(issue(3, 0.1));
        addJournalRow(issue(2, 12.5).name(QStringLiteral("重组乙型肝炎疫苗")).batch(QStringLiteral("2023120801234")));
        addJournalRow(issue(100, 0.5).name(QStringLiteral("注射器")).batch(QStringLiteral("Z01")).kind(2));
        // Has no master row, so it must neither print nor use up one of the twelve places. If it
        // did, the last row of the loop would move to page 2 and the totals of both pages would
        // change.
        addJournalRow(issue(9, 1).batch(QStringLiteral("NOMASTER")));
        for (int i = 0; i < 9; ++i)
            addJournalRow(issue(1, 0.1));
        // The thirteenth joined row and so the first of page 2. Its date and unit differ from
        // those of page 1, which shows that the heading is taken from the page's own rows and not
        // from the start of the note.
        addJournalRow(issue(4, 2.5)
                          .date(QStringLiteral("2024-03-16"))
                          .unit(QStringLiteral("大桥乡卫生院")));
        addJournalRow(issue(1, 0.29).date(QStringLiteral("2024-03-16")).unit(QStringLiteral("大桥乡卫生院")));
        // Another note and a movement of another type under the same number stay out.
        addJournalRow(issue(5, 1).note(QStringLiteral("CU2024031502")));
        // Shares the note number but has type 4, so a loader that filtered by number alone would
        // pick it up.
        addJournalRow(issue(5, 1).type(4));
    }


    // With the preview off the note goes to the PDF that the tests read back. Tests that look at
    // the recorded pages switch the preview on themselves.
    NoteJob job(bool ruled = true)
    {
        NoteJob j;
        j.title = settings::defCusutext();
        j.ruled = ruled;
        j.preview = false;
        return j;
    }

    // Records the note with the preview on and returns each page's commands as text.
    std::vector<QStringList> record(const std::vector<NoteRow>& rows, bool returnNote, bool ruled = true)
    {
        // The capture has to be in place before printing, because the pages are recorded while the
        // preview runs. The result is a copy of shown, so a later call can record another layout
        // without changing the pages a test already holds.
        TMWPrintObject p;
        capturePreview(p);
        NoteJob j = job(ruled);
        j.preview = true;
        EXPECT_TRUE(printNoteRows(p, rows, returnNote, j));
        return shown;
    }
};

// ---- job pattern and page set-up ----------------------------------------------------------

TEST_F(NotesTest, JobPatternSetsTheJobAndRepeatsThePageSetUpOnEveryPage)
{
    outboundNote();
    TMWPrintObject p;
    capturePreview(p);
    // Holds the job's settings as they are at the moment of the preview; they are copied inside
    // the hook and compared after the print call has returned.
    struct Seen {
        Percentages zoom;
        bool dialog;
        PaperSizes paper;
        TPrinterOrientation orientation;
    } seen{};
    // Takes the place of the hook in use so far, so it must also fill shown itself. The engine
    // counts its pages from 1, hence the loop bounds.
    TMWPrintObject::setPreviewHook([&](TMWPrintObject& o) {
        seen = {o.StartPercent, o.ShowPrintDialog, o.PaperSize(), o.Orientation()};
        shown.clear();
        for (int i = 1; i <= TMWPrintObject::Pages()->Count(); ++i)
            shown.push_back(describePage(*TMWPrintObject::Pages()->Get(i)));
        return true;
    });
    NoteJob j = job();
    j.preview = true;
    ASSERT_TRUE(printOutboundNote(p, kNote, j));
    EXPECT_EQ(seen.zoom, P3_Seventy);
    EXPECT_FALSE(seen.dialog);
    EXPECT_EQ(seen.paper, PAPER_A4);
    EXPECT_EQ(seen.orientation, poPortrait);
    EXPECT_FALSE(QFile::exists(pdfPath())) << "the preview prints nothing by itself";

    // The line height of 16-point bold Times New Roman, measured on a job of its own.
    TMWPrintObject m;
    // The measuring job gets the same set-up as the note, and it must be started before a font can
    // be measured. It is aborted afterwards because nothing but the line height is wanted from it.
    setUpJob(m);
    ASSERT_TRUE(m.Start());
    m.SetFontInfo(TFont{QStringLiteral("Times New Roman"), 16, fsBold, clBlack});
    const double h = m.GetLineHeightInches();
    m.Abort();

    ASSERT_EQ(shown.size(), 2u);
    // The order is part of the expectation. The 16-point bold font is selected before the detail
    // area is set, since the top of that area is two of its lines plus 0.625 inch; then the
    // 10-point font returns for the page numbers. The %d is compared literally: the recording
    // holds the pattern and not the number, so one list fits both pages.
    const QStringList setUp = {
        QStringLiteral("Measure 0"),
        QStringLiteral("Font Times New Roman 10 0"),
        QStringLiteral("Margins 0.50 10.50 0.50 8.00"),
        QStringLiteral("Font Times New Roman 16 1"),
        QStringLiteral("Detail %1 10.00").arg(2 * h + 0.625, 0, 'f', 2),
        QStringLiteral("Font Times New Roman 10 0"),
        QStringLiteral("PageNumber 0.50 Page %d"),
        QStringLiteral("PageNumber 10.40 page %d"),
    };
    for (const QStringList& page : shown) {
        QStringList seenSetUp;
        // Before the first set-up the engine's start records the printable area.
        const qsizetype start = page.indexOf(QStringLiteral("Measure 0"));
        // Drops the drawing commands and the fonts of other families, so that what is left can be
        // compared with the list above. Just the first entries are compared, as many as the list
        // has.
        for (const QString& c : page.mid(start))
            if (c.startsWith(QLatin1String("Measure")) || c.startsWith(QLatin1String("Font Times")) ||
                c.startsWith(QLatin1String("Margins")) || c.startsWith(QLatin1String("Detail")) ||
                c.startsWith(QLatin1String("PageNumber")))
                seenSetUp << c;
        // The page set-up comes first; the note's own SetMeasure follows it.
        EXPECT_EQ(seenSetUp.mid(0, setUp.size()), setUp);
    }
}

// With no printer left the command must return false, show exactly one message and leave no job
// open; a job still marked as printing would be in the way of the next one.
TEST_F(NotesTest, NoPrinterEndsTheCommandWithTheEnginesMessage)
{
    outboundNote();
    printers::Printer().RemovePdfPrinters();
    TMWPrintObject p;
    EXPECT_FALSE(printOutboundNote(p, kNote, job()));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印机没有安装.")});
    EXPECT_FALSE(p.PrintingStatus());
}

TEST_F(NotesTest, PrintChoicesAreStoredInTheSettingsFile)
{
    // The two choices get opposite values in both passes, so a value stored under the other
    // choice's key is noticed, and so is one that never changes.
    for (bool on : {false, true}) {
        printjob::writePreviewChoice(on);
        printjob::writeTableLinesChoice(!on);
        // Opened anew in each pass and after both writes, so the values come from what was stored
        // and not from an object that was read earlier.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        EXPECT_EQ(settings::readCupreewCheck(ini), on);
        EXPECT_EQ(settings::readXingtol(ini), !on);
        // The default handed over is the opposite of the expected value. A missing section or key
        // would return that default and fail the check, where a matching default would hide it.
        EXPECT_EQ(ini.ReadBool(QStringLiteral("cuku"), QStringLiteral("cupreewCheck"), !on), on);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("prins"), QStringLiteral("xingtol"), on), !on);
    }
}

// ---- rows -----------------------------------------------------------------------------------

TEST_F(NotesTest, NoteRowsComeFromTheJoinWithTheBatchMasterRows)
{
    // The fixture writes seventeen journal rows. One has no master row, one belongs to another
    // note and one has type 4, which leaves the fourteen expected here.
    outboundNote();
    const std::vector<NoteRow> rows = loadOutboundNoteRows(kNote);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[1].cname, QStringLiteral("重组乙型肝炎疫苗"));
    EXPECT_EQ(rows[1].bijianfa.toString(), QStringLiteral("S2023002"));
    EXPECT_EQ(rows[1].danwei.toString(), QStringLiteral("支"));
    EXPECT_EQ(rows[1].ridanwei, QStringLiteral("北京生物制品所"));  // the journal's maker
    // The journal holds -2 for this row and quantity() turns the sign. The amount is 2 × 12.5 = 25
    // yuan, given as 2500 fen.
    EXPECT_EQ(rows[1].quantity(), 2);
    EXPECT_EQ(rows[1].amountFen(), 2500);
    // Syringes are still among the loaded rows; it is the printing that leaves them out. That is
    // why they count towards the twelve rows of a page without showing on it.
    EXPECT_TRUE(rows[2].syringe());
    for (const NoteRow& r : rows)
        EXPECT_NE(r.yibinho, QStringLiteral("NOMASTER"));
    // A note number that would break the statement is a plain value.
    EXPECT_TRUE(loadOutboundNoteRows(QStringLiteral("x' or '1'='1")).empty());
}

// ---- the ruled out-bound note on paper --------------------------------------------------------

TEST_F(NotesTest, RuledOutboundNoteOfTwoPagesPrintsEveryTextWhereTheFormHasIt)
{
    outboundNote();
    TMWPrintObject p;
    ASSERT_TRUE(printOutboundNote(p, kNote, job()));

    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 2);
    // Sizes are in points, 72 to the inch: A4 upright is about 595 by 842.
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);
    const auto words = printedWords();

    // Row base of slot s and the bottom of the last band.
    auto V = [](int s) { return 1.23 + 0.25 * s; };
    // Entries give text, page, left and top in inches and font size in points. Ordinary text
    // stands 0.07 below the row base, while a text on two lines starts above it: slot 1 has its
    // base at 1.48, so the long name stands at 1.47 and 1.59. The total band begins 0.22 below the
    // base of the last printed slot; for slot 10 that is 3.73 + 0.22 = 3.95, which puts the total
    // at 4.03 and the signatures at 4.31.
    std::vector<Placed> expected = {
        {QStringLiteral("购物日期：2024年3月15日"), 1, 0.35, 0.72, 12},
        {QStringLiteral("购物单位：城关镇卫生院"), 1, 4.05, 0.72, 12},
        {QStringLiteral("生物制品名称"), 1, 0.45, 1.00, 11},
        {QStringLiteral("生产厂家"), 1, 1.52, 1.00, 11},
        {QStringLiteral("批签发编号"), 1, 2.75, 1.00, 11},
        {QStringLiteral("批号"), 1, 3.85, 1.00, 11},
        {QStringLiteral("效期"), 1, 4.75, 1.00, 11},
        {QStringLiteral("数量"), 1, 5.40, 1.00, 11},
        {QStringLiteral("单价（元）"), 1, 6.05, 1.00, 11},
        {QStringLiteral("金额（元）"), 1, 6.93, 1.00, 11},
        // Slot 0: 3 at 0.1.
        {QStringLiteral("乙肝疫苗"), 1, 0.46, V(0) + 0.07, 9},
        {QStringLiteral("北京生物"), 1, 1.56, V(0) + 0.07, 9},
        {QStringLiteral("S2023001"), 1, 2.71, V(0) + 0.07, 9},
        {QStringLiteral("B001"), 1, 3.66, V(0) + 0.07, 9},
        {QStringLiteral("2026-12-31"), 1, 4.56, V(0) + 0.07, 9},
        {QStringLiteral("3支"), 1, 5.36, V(0) + 0.07, 9},
        {QStringLiteral("0.1"), 1, 6.11, V(0) + 0.07, 9},
        {QStringLiteral("0.3"), 1, 6.91, V(0) + 0.07, 9},
        // Slot 1: a long name and a long batch number on two lines each.
        {QStringLiteral("重组乙型肝"), 1, 0.46, V(1) - 0.01, 9},
        {QStringLiteral("炎疫苗"), 1, 0.46, V(1) + 0.11, 9},
        {QStringLiteral("S2023002"), 1, 2.71, V(1) + 0.07, 9},
        {QStringLiteral("202312080123"), 1, 3.66, V(1) - 0.02, 9},
        {QStringLiteral("4"), 1, 3.66, V(1) + 0.11, 9},
        {QStringLiteral("2支"), 1, 5.36, V(1) + 0.07, 9},
        {QStringLiteral("12.5"), 1, 6.11, V(1) + 0.07, 9},
        {QStringLiteral("25"), 1, 6.91, V(1) + 0.07, 9},
        // The syringe row takes a place but no slot: slots 2 to 10 are the nine rows of 0.1.
        {QStringLiteral("1支"), 1, 5.36, V(2) + 0.07, 9},
        {QStringLiteral("1支"), 1, 5.36, V(10) + 0.07, 9},
        // Page total 0.3 + 25 + 9 × 0.1 = 26.2, below the eleventh printed row.
        {QStringLiteral("大写人民币：贰拾陆元贰角整"), 1, 0.37, V(10) + 0.22 + 0.08, 9},
        {QStringLiteral("小写人民币：26.2元整"), 1, 4.35, V(10) + 0.22 + 0.08, 9},
        {QStringLiteral("主管：Admin"), 1, 0.35, V(10) + 0.22 + 0.36, 9},
        {QStringLiteral("开单人：张三"), 1, 3.35, V(10) + 0.22 + 0.36, 9},
        {QStringLiteral("经手人："), 1, 6.35, V(10) + 0.22 + 0.36, 9},
        // Page 2: its own date, unit, rows and total.
        {QStringLiteral("购物日期：2024年3月16日"), 2, 0.35, 0.72, 12},
        {QStringLiteral("购物单位：大桥乡卫生院"), 2, 4.05, 0.72, 12},
        {QStringLiteral("生物制品名称"), 2, 0.45, 1.00, 11},
        {QStringLiteral("4支"), 2, 5.36, V(0) + 0.07, 9},
        {QStringLiteral("2.5"), 2, 6.11, V(0) + 0.07, 9},
        {QStringLiteral("10"), 2, 6.91, V(0) + 0.07, 9},
        {QStringLiteral("0.29"), 2, 6.11, V(1) + 0.07, 9},
        {QStringLiteral("0.29"), 2, 6.91, V(1) + 0.07, 9},
        {QStringLiteral("大写人民币：壹拾元贰角玖分"), 2, 0.37, V(1) + 0.22 + 0.08, 9},
        {QStringLiteral("小写人民币：10.29元整"), 2, 4.35, V(1) + 0.22 + 0.08, 9},
        {QStringLiteral("主管：Admin"), 2, 0.35, V(1) + 0.22 + 0.36, 9},
    };
    expectPlaced(words, expected);

    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // Title centred between the margins (0.5 and 8.0 in) at Y 0.25. The engine centres by
        // the width measured on its screen-resolution page, about 1 % short at 16 points.
        const PdfWord* title = word(words, settings::defCusutext(), page);
        ASSERT_NE(title, nullptr);
        // The middle of the margins is (0.5 + 8.0) / 2 = 4.25 inches, or 306 points.
        EXPECT_NEAR((title->xMin + title->xMax) / 2, 4.25 * 72, 3);
        EXPECT_NEAR(title->yMin, wordTop(0.25), 2);
        // Note number centred with its 7 trailing blanks; page text right-aligned with 13.
        const PdfWord* number = word(words, QStringLiteral("单据编号：") + kNote, page);
        ASSERT_NE(number, nullptr);
        // The engine centres the text together with its blanks, but the word read from the PDF
        // ends at its last visible character. The width of the seven blanks is therefore added
        // before the middle is taken.
        EXPECT_NEAR((number->xMin + number->xMax + widthPoints(QString(7, ' '), 9)) / 2, 4.25 * 72, 2);
        EXPECT_NEAR(number->yMin, wordTop(0.54), 2);
        const PdfWord* pageText = word(words, QStringLiteral("第%1页/共2页").arg(page), page);
        ASSERT_NE(pageText, nullptr);
        // The right margin is at 576 points. From it go four six-hundredths of an inch, 0.48
        // point, and the width of the thirteen blanks that follow the visible text.
        EXPECT_NEAR(pageText->xMax, 8.0 * 72 - 4 * 72.0 / 600 - widthPoints(QString(13, ' '), 9), 2);
        EXPECT_NEAR(pageText->yMin, wordTop(0.54), 2);
    }
    // Nothing of the syringe row, of the row without a batch master row or of the other notes.
    EXPECT_EQ(count(words, QStringLiteral("注射器")), 0);
    EXPECT_EQ(count(words, QStringLiteral("100个")), 0);
    EXPECT_EQ(count(words, QStringLiteral("NOMASTER")), 0);
    EXPECT_EQ(count(words, QStringLiteral("5支")), 0);
    // The page has to be named here, because page 2 also holds a row with quantity 1, the one at
    // 0.29. Nine is the number of rows the fixture's loop adds.
    EXPECT_EQ(count(words, QStringLiteral("1支"), 1), 9);
    EXPECT_EQ(count(words, QStringLiteral("第3页")), 0);

    pngOnDemand("QM_NOTE_PNG", pdfPath());
}

TEST_F(NotesTest, PlainOutboundNotePrintsTheValuesOnlyForThePrePrintedForm)
{
    outboundNote();
    // One vaccine alone gets a temperature, and it has a single row on the note, so the sign ℃
    // must turn up exactly once in the whole PDF.
    DataModule1->exec(QStringLiteral("update rikau_n set wendu = ? where cname = ?"),
                      {QStringLiteral("2-8"), QStringLiteral("重组乙型肝炎疫苗")});
    TMWPrintObject p;
    ASSERT_TRUE(printOutboundNote(p, kNote, job(false)));

    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);
    const auto words = printedWords();

    // Rows of this layout are 0.29 inch apart and counted from 1, so the first has its base at
    // 1.45 and the eleventh at 4.35. The total does not follow the rows as on the ruled form: it
    // stands at 5.00 on both pages, although page 1 prints eleven rows and page 2 two.
    auto R = [](int t) { return 1.16 + 0.29 * t; };
    std::vector<Placed> expected = {
        {QStringLiteral("2024年3月15日"), 1, 1.25, 0.72, 12},
        {QStringLiteral("城关镇卫生院"), 1, 4.05, 0.72, 12},
        {QStringLiteral("乙肝疫苗"), 1, 0.46, R(1) + 0.07, 9},
        {QStringLiteral("北京生物"), 1, 1.21, R(1) + 0.07, 9},
        {QStringLiteral("S2023001"), 1, 1.81, R(1) + 0.07, 9},
        {QStringLiteral("B001"), 1, 2.71, R(1) + 0.09, 9},
        {QStringLiteral("2026-12-31"), 1, 3.61, R(1) + 0.07, 9},
        {QStringLiteral("3支"), 1, 4.46, R(1) + 0.07, 9},
        {QStringLiteral("0.1"), 1, 5.51, R(1) + 0.07, 9},
        {QStringLiteral("0.3"), 1, 6.01, R(1) + 0.07, 9},
        {QStringLiteral("张三"), 1, 7.02, R(1) + 0.07, 9},
        {QStringLiteral("重组乙型肝"), 1, 0.46, R(2) - 0.01, 9},
        {QStringLiteral("炎疫苗"), 1, 0.46, R(2) + 0.11, 9},
        {QStringLiteral("202312080123"), 1, 2.71, R(2) - 0.02, 9},
        {QStringLiteral("4"), 1, 2.71, R(2) + 0.11, 9},
        {QStringLiteral("2-8℃"), 1, 5.11, R(2) + 0.07, 9},
        {QStringLiteral("25"), 1, 6.01, R(2) + 0.07, 9},
        {QStringLiteral("1支"), 1, 4.46, R(11) + 0.07, 9},
        {QStringLiteral("26.2"), 1, 5.99, 5.00, 9},
        {QStringLiteral("2024年3月16日"), 2, 1.25, 0.72, 12},
        {QStringLiteral("大桥乡卫生院"), 2, 4.05, 0.72, 12},
        {QStringLiteral("4支"), 2, 4.46, R(1) + 0.07, 9},
        {QStringLiteral("10.29"), 2, 5.99, 5.00, 9},
    };
    expectPlaced(words, expected);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const PdfWord* number = word(words, QStringLiteral("出库单号：") + kNote, page);
        ASSERT_NE(number, nullptr);
        // Same reckoning as for the page text of the ruled note, here with two trailing blanks in
        // the 12-point font.
        EXPECT_NEAR(number->xMax, 8.0 * 72 - 4 * 72.0 / 600 - widthPoints(QStringLiteral("  "), 12), 2);
        EXPECT_NEAR(number->yMin, wordTop(0.72), 2);
    }
    // No title, labels, page texts or totals in words; "-" is no temperature.
    for (const QString& absent : {settings::defCusutext(), QStringLiteral("生物制品名称"), QStringLiteral("购物日期"),
                                  QStringLiteral("第1页"), QStringLiteral("大写人民币"), QStringLiteral("主管")})
        EXPECT_EQ(count(words, absent), 0) << absent.toStdString();
    EXPECT_EQ(count(words, QStringLiteral("℃")), 1);
    EXPECT_EQ(count(words, QStringLiteral("-℃")), 0);
}

// ---- the return note -------------------------------------------------------------------------

TEST_F(NotesTest, BatchNumbersOfTwelveCharactersStayInTheirColumnAndLongerOnesSplitAfterTheTwelfth)
{
    // The two numbers differ only by the thirteenth character. The first line of the split number
    // therefore reads exactly like the whole shorter one, and the checks below have to tell them
    // apart by position.
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("202312080123"), QStringLiteral("S2023001"), QStringLiteral("支"));
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("2023120801234"), QStringLiteral("S2023001"), QStringLiteral("支"));
    addJournalRow(issue(3, 0.1).batch(QStringLiteral("202312080123")));
    addJournalRow(issue(2, 0.1).batch(QStringLiteral("2023120801234")));
    const struct {
        const char* name;
        bool ruled;
        double left, right;  // the batch column: its rules, or on the plain layout its text and the expiry date's
    } cases[] = {{"ruled", true, 3.55, 4.45}, {"plain", false, 2.71, 3.61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the PDF of the previous pass; otherwise a layout that printed nothing would be
        // checked against the old file.
        QFile::remove(pdfPath());
        TMWPrintObject p;
        ASSERT_TRUE(printOutboundNote(p, kNote, job(c.ruled)));
        const auto words = printedWords();
        // The twelve-character number once on the first row, whole; the thirteen-character one as
        // its first twelve characters over its last on the second row.
        std::vector<const PdfWord*> twelve;
        for (const PdfWord& w : words)
            if (w.text == QStringLiteral("202312080123"))
                twelve.push_back(&w);
        // One match is the whole number of the first row, the other the first line of the split
        // number. Three would mean a number printed twice, one that a row is missing or split
        // elsewhere.
        ASSERT_EQ(twelve.size(), 2u);
        EXPECT_LT(twelve[0]->yMin, twelve[1]->yMin);
        const PdfWord* last = word(words, QStringLiteral("4"), 1);
        ASSERT_NE(last, nullptr);
        // The thirteenth character must stand on a line below its twelve, with one point allowed
        // for touching line boxes.
        EXPECT_GT(last->yMin, twelve[1]->yMax - 1);
        EXPECT_EQ(count(words, QStringLiteral("2023120801234")), 0);
        for (const PdfWord* w : {twelve[0], twelve[1], last}) {
            SCOPED_TRACE(w->text.toStdString());
            // Half a point is allowed on the left, but none on the right, where a wider text would
            // run into the expiry date.
            EXPECT_GE(w->xMin, c.left * 72 - 0.5);
            EXPECT_LE(w->xMax, c.right * 72);
        }
    }
}

TEST_F(NotesTest, ReturnNoteFromLowerUnitsPrintsNegativeQuantitiesAndAmounts)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("S2023001"), QStringLiteral("支"));
    // Takes the stored quantity with its sign, unlike issue(). Printing turns the sign in both
    // directions: a return from a lower unit is stored as 5 and prints as -5, a return to the
    // upper level is stored as -2 and prints as 2.
    auto back = [](int type, int su, double price) {
        return JournalRow()
            .type(type)
            .qty(su)
            .price(price)
            .note(kReturnNote)
            .date(QStringLiteral("2024-03-18"))
            .unit(QStringLiteral("城关镇卫生院"));
    };
    // Twelve returns from a lower unit (type 2, positive su), then a return to the upper level.
    addJournalRow(back(2, 5, 2.5));
    // With the row before it this makes twelve, a full page, so the type 6 row that follows opens
    // page 2 and gives that page its own unit, suffix and total.
    for (int i = 0; i < 11; ++i)
        addJournalRow(back(2, 1, 0.1));
    addJournalRow(back(6, -2, 3).unit(QStringLiteral("市疾控中心")));
    TMWPrintObject p;
    NoteJob j = job();
    j.title = settings::defDeisutext();
    ASSERT_TRUE(printReturnNote(p, kReturnNote, j));

    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);
    const auto words = printedWords();
    auto V = [](int s) { return 1.23 + 0.25 * s; };
    // Tops of the two total bands. Page 1 prints twelve rows, so its band starts at 3.98 + 0.22 =
    // 4.20; page 2 prints one and starts at 1.45.
    const double b1 = V(11) + 0.22, b2 = V(0) + 0.22;
    // 5 × 2.5 + 11 × 0.1 = 13.6, negated.
    expectPlaced(words, {
                            {QStringLiteral("购物日期：2024年3月18日"), 1, 0.35, 0.72, 12},
                            {QStringLiteral("-5支"), 1, 5.36, V(0) + 0.07, 9},
                            {QStringLiteral("2.5"), 1, 6.11, V(0) + 0.07, 9},
                            {QStringLiteral("-12.5"), 1, 6.91, V(0) + 0.07, 9},
                            {QStringLiteral("-1支"), 1, 5.36, V(11) + 0.07, 9},
                            {QStringLiteral("-0.1"), 1, 6.91, V(11) + 0.07, 9},
                            {QStringLiteral("大写人民币：负壹拾叁元陆角整"), 1, 0.37, b1 + 0.08, 9},
                            {QStringLiteral("小写人民币：-13.6元整"), 1, 4.35, b1 + 0.08, 9},
                            {QStringLiteral("购物单位：市疾控中心"), 2, 4.05, 0.72, 12},
                            {QStringLiteral("2支"), 2, 5.36, V(0) + 0.07, 9},
                            {QStringLiteral("6"), 2, 6.91, V(0) + 0.07, 9},
                            {QStringLiteral("大写人民币：陆元整"), 2, 0.37, b2 + 0.08, 9},
                        });
    for (int page : {1, 2}) {
        const PdfWord* title = word(words, settings::defDeisutext(), page);
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(title->yMin, wordTop(0.25), 2);
        EXPECT_NE(word(words, QStringLiteral("单据编号：") + kReturnNote, page), nullptr);
        EXPECT_NE(word(words, QStringLiteral("第%1页/共2页").arg(page), page), nullptr);
    }
    // The date line's suffix follows the type of each page's first row.
    const PdfWord* suffix1 = word(words, QStringLiteral("(下级退回)"), 1);
    const PdfWord* suffix2 = word(words, QStringLiteral("(退回上级)"), 2);
    ASSERT_NE(suffix1, nullptr);
    ASSERT_NE(suffix2, nullptr);
    const PdfWord* date1 = word(words, QStringLiteral("购物日期：2024年3月18日"), 1);
    ASSERT_NE(date1, nullptr);
    // The suffix is a separate word on the date line: to the right of the date and at the same
    // height.
    EXPECT_GT(suffix1->xMin, date1->xMax);
    EXPECT_NEAR(suffix1->yMin, wordTop(0.72), 2);
}

// ---- edge cases on the recorded pages -------------------------------------------------------

TEST_F(NotesTest, TwelveRowsMakeOnePageAndThirteenTwo)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("-"), QStringLiteral("支"));
    for (int i = 0; i < 12; ++i)
        addJournalRow(issue(1, 1));
    auto pages = record(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages[0]).filter(QStringLiteral("第1页/共1页")).size() == 1);

    // A quantity found nowhere else in the note, so the row on page 2 can be recognised as the
    // thirteenth.
    addJournalRow(issue(7, 1));
    pages = record(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(texts(pages[1]).filter(QStringLiteral("第2页/共2页")).size(), 1);
    EXPECT_EQ(texts(pages[1]).filter(QStringLiteral("支")).size(), 1);
    // The row stands in slot 0 again: 1.23 + 0.07 = 1.30. Slots start over on a new page and do
    // not run on from the twelfth.
    EXPECT_EQ(texts(pages[1]).filter(QStringLiteral("Text 5.36 1.30 7支")).size(), 1);
}

TEST_F(NotesTest, PageOfSyringesOnlyShowsTheFormWithAZeroTotal)
{
    batch(QStringLiteral("注射器"), QStringLiteral("Z01"), QStringLiteral("-"), QStringLiteral("个"));
    // Kinds 2 and 3 both count as syringes and must be left out of the print and of the total.
    for (int kind : {2, 3})
        addJournalRow(issue(100, 0.5).name(QStringLiteral("注射器")).batch(QStringLiteral("Z01")).kind(kind));
    const auto pages = record(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = texts(pages[0]);
    EXPECT_EQ(t.filter(QStringLiteral("生物制品名称")).size(), 1);
    EXPECT_EQ(t.filter(QStringLiteral("注射器")).size(), 0);
    // The total band right below the header band (B = 1.20) and the signature line.
    EXPECT_TRUE(t.contains(QStringLiteral("Text 0.37 1.28 大写人民币：零元整")));
    EXPECT_TRUE(t.contains(QStringLiteral("Text 4.35 1.28 小写人民币：0元整")));
    EXPECT_TRUE(t.contains(QStringLiteral("Text 0.35 1.56 主管：Admin")));
    // The top and bottom rules of the total band, 0.25 apart. With no printed row between, the
    // rule under the header is also the top of the band.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 0.35 1.20 7.84 1.20 w1")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 0.35 1.45 7.84 1.45 w1")));

    // On the plain layout a zero total is still printed, at its usual place, so the box on the
    // form does not stay empty.
    const auto plain = record(loadOutboundNoteRows(kNote), false, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(texts(plain[0]).contains(QStringLiteral("Text 5.99 5.00 0")));
}

TEST_F(NotesTest, RuledNoteDrawsTheFormsRulesAndThePlainOneNone)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("-"), QStringLiteral("支"));
    addJournalRow(issue(1, 1));
    // Builds the text exactly as the recorder writes it, with two decimals and the pen width, so
    // expected and recorded rules can be compared as strings.
    auto rule = [](double x1, double y1, double x2, double y2) {
        return QStringLiteral("Line %1 %2 %3 %4 w1")
            .arg(x1, 0, 'f', 2)
            .arg(y1, 0, 'f', 2)
            .arg(x2, 0, 'f', 2)
            .arg(y2, 0, 'f', 2);
    };
    // One row: header band 0.95-1.20, row band 1.20-1.45 (B), total band 1.45-1.70.
    QStringList expected{rule(0.35, 0.95, 7.84, 0.95)};
    // Nine upright rules enclose the eight columns. The last one is at 7.83 while the level rules
    // run on to 7.84.
    const double columns[] = {0.35, 1.45, 2.65, 3.55, 4.45, 5.30, 6.03, 6.83, 7.83};
    for (double x : columns)
        expected << rule(x, 0.95, x, 1.20);
    expected << rule(0.35, 1.20, 7.84, 1.20);
    for (double x : columns)
        expected << rule(x, 1.20, x, 1.45);
    // The total band has no columns, just a divider at 3.95 between the amount in capitals and the
    // one in figures. The left side is one rule drawn from 1.20 to 1.69, past the row band, while
    // the divider and the right side span 1.45 to 1.70.
    expected << rule(0.35, 1.45, 7.84, 1.45) << rule(0.35, 1.20, 0.35, 1.69) << rule(3.95, 1.45, 3.95, 1.70)
             << rule(7.83, 1.45, 7.83, 1.70) << rule(0.35, 1.70, 7.84, 1.70);

    auto pages = record(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 1u);
    // The whole list is compared, so an extra rule, a missing one or a different order of drawing
    // fails the test.
    EXPECT_EQ(pages[0].filter(QRegularExpression(QStringLiteral("^Line "))), expected);

    pages = record(loadOutboundNoteRows(kNote), false, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].filter(QRegularExpression(QStringLiteral("^Line "))).isEmpty());
}

TEST_F(NotesTest, BatchWithTwoMasterRowsPrintsItsRowOnceWithTheFirst)
{
    // Goes first because batch() would otherwise set the lot release number on both master rows.
    // The second row has another unit, 盒, which shows which of the two the join has taken.
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("S1"), QStringLiteral("支"));
    BatchRow again;
    again.cname = QStringLiteral("乙肝疫苗");
    again.yibinho = QStringLiteral("B001");
    again.danwei = QStringLiteral("盒");
    addBatchRow(again);
    addJournalRow(issue(2, 1));
    // Both loaders are run on the same note. A plain join would give the journal row twice, once
    // for each master row.
    for (const auto& rows : {loadOutboundNoteRows(kNote), loadReturnNoteRows(kNote)}) {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].bijianfa.toString(), QStringLiteral("S1"));
        EXPECT_EQ(rows[0].danwei.toString(), QStringLiteral("支"));
    }
    const auto pages = record(loadOutboundNoteRows(kNote), false);
    // The total shows the same from the paper's side: 2 × 1 is 2, and a doubled row would make it
    // 4.
    EXPECT_EQ(texts(pages.at(0)).filter(QStringLiteral("小写人民币：2元整")).size(), 1);
}

// An empty list of rows is no error: the job succeeds and holds one page, but without title,
// labels or total.
TEST_F(NotesTest, NoteWithoutRowsHoldsOneEmptyPage)
{
    const auto pages = record({}, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages[0]).isEmpty());
}

TEST_F(NotesTest, SignatureIsTheLastKnownManagerOfThePage)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("-"), QStringLiteral("支"));
    JournalRow r = issue(1, 1);
    r.wanli = QStringLiteral("李四");
    addJournalRow(r);
    addJournalRow(issue(1, 1));
    // The second row loses its manager, so the name must come from the row before it. Taking the
    // last row as it is would print no name, and skipping back to it proves that empty values are
    // passed over.
    DataModule1->exec(QStringLiteral("update rikau_n set wanli = null where ID = 2"));
    auto pages = record(loadOutboundNoteRows(kNote), false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages[0]).filter(QStringLiteral("主管：李四")).size(), 1);

    // With no manager left on the page, a dash takes the place of the name.
    DataModule1->exec(QStringLiteral("update rikau_n set wanli = null"));
    pages = record(loadOutboundNoteRows(kNote), false);
    EXPECT_EQ(texts(pages[0]).filter(QStringLiteral("主管：-")).size(), 1);
}

TEST_F(NotesTest, TotalsAddWholeFenSoFigureAndCapitalsAgree)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("-"), QStringLiteral("支"));
    // Adding 0.1 three times as doubles gives 0.30000000000000004. Adding 10 fen three times gives
    // 30, from which both the figure and the capitals are made.
    for (int i = 0; i < 3; ++i)
        addJournalRow(issue(1, 0.1));
    const auto pages = record(loadOutboundNoteRows(kNote), false);
    const QStringList t = texts(pages.at(0));
    EXPECT_EQ(t.filter(QStringLiteral("小写人民币：0.3元整")).size(), 1);
    EXPECT_EQ(t.filter(QStringLiteral("大写人民币：叁角整")).size(), 1);
    // Catches the tail of such a sum in whatever text of the page it might appear, not just in the
    // total.
    EXPECT_EQ(t.filter(QStringLiteral("0000")).size(), 0);
}

TEST_F(NotesTest, AmountTooLargeShowsTheMessageAndPrintsNothing)
{
    batch(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("-"), QStringLiteral("支"));
    addJournalRow(issue(1, 1));
    // The amount is 1000000000 × 1e8 = 1e17 yuan, ten times the limit of 1e16. The row before it
    // is fine, so the error has to stop the note even though part of it could be printed.
    addJournalRow(issue(1000000000, 1e8));
    for (bool ruled : {true, false}) {
        TMWPrintObject p;
        // Messages pile up over the passes; without this the second layout would find two of them.
        ui.messages.clear();
        EXPECT_FALSE(printOutboundNote(p, kNote, job(ruled)));
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("数值过大!")});
        EXPECT_FALSE(p.PrintingStatus());
        EXPECT_FALSE(QFile::exists(pdfPath()));
    }
    // The engine is free for the next job.
    DataModule1->exec(QStringLiteral("delete from rikau_n where su < -1"));
    TMWPrintObject p;
    EXPECT_TRUE(printOutboundNote(p, kNote, job()));
    EXPECT_TRUE(QFile::exists(pdfPath()));
}

}  // namespace

// ---- long texts -----------------------------------------------------------------------------

class LongNotesTest : public NotesTest {
protected:
    // A row for every long name, with the longest maker, a 13-character batch and lot release
    // number, four-digit quantities and money with fen, 2-8 ℃.
    std::vector<NoteRow> longRows()
    {
        // Each name needs its own master row, or its journal row would fall out of the join and
        // the test would check fewer texts than the list has.
        for (const QString& name : longtexts::vaccineNames()) {
            batch(name, longtexts::kBatch, QStringLiteral("SZ20231208012"), QStringLiteral("人份"));
            addJournalRow(issue(1234, 1234.56).name(name).batch(longtexts::kBatch).maker(longtexts::kMaker).expiry(QStringLiteral("2028-05-31")));
        }
        DataModule1->exec(QStringLiteral("update rikau_n set wendu = '2-8'"));
        return loadOutboundNoteRows(kNote);
    }
};

TEST_F(LongNotesTest, LongestTextsStayInsideTheirCellsOnEveryLayout)
{
    const std::vector<NoteRow> rows = longRows();
    // Makes sure that no name was lost on the way, since the layout checks below can say nothing
    // about a row that was not loaded.
    ASSERT_EQ(rows.size(), longtexts::vaccineNames().size());
    const struct {
        const char* name;
        bool returnNote, ruled;
    } cases[] = {{"out-bound ruled", false, true}, {"out-bound plain", false, false},
                 {"return ruled", true, true},     {"return plain", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMWPrintObject p;
        NoteJob j = job(c.ruled);
        j.preview = true;
        printForm(p, false, [&] { EXPECT_TRUE(printNoteRows(p, rows, c.returnNote, j)); });
        // The check takes the PDF and the recorded commands together, which is why the preview is
        // switched on for a job that also prints.
        expectNoFormFaults(pdfPath(), shown);
        // The names and batch numbers split after their 5th and 12th characters read back whole.
        const auto words = printedWords();
        for (const QString& name : longtexts::vaccineNames()) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_NE(word(words, name.left(5), 1), nullptr);
            EXPECT_NE(word(words, name.mid(5), 1), nullptr);
        }
        EXPECT_EQ(count(words, longtexts::kBatch.left(12), 1), int(rows.size()));
        EXPECT_EQ(count(words, QStringLiteral("北京民海"), 1), int(rows.size()));
        if (c.ruled) {
            EXPECT_NE(word(words, QStringLiteral("单价（元）"), 1), nullptr);
            // The 6 stands for the number of names, so a change to that list needs a change here.
            // A row comes to 1234 × 1234.56 = 1523447.04 and six of them to 9140682.24;
            // amountFen() removes what the multiplication of doubles adds to that.
            EXPECT_EQ(count(words, QStringLiteral("大写人民币：") + fenInCapitals(amountFen(1234 * 1234.56 * 6)), 1), 1);
        }
        // Limited to the first pass, so that the passes after it do not replace the picture with
        // another layout.
        if (c.ruled && !c.returnNote)
            pngOnDemand("QM_OUTBOUND_PNG", pdfPath());
    }
}

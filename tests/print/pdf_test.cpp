// Jobs printed to a PDF file and read back: page count, page size, where the texts landed and
// what they read back as; the faces the print fonts are drawn in.
#include <QFile>
#include <QFontMetricsF>

#include "print_fixture.h"

namespace {
// Returns the first exact match as a pointer into the caller's vector, so the vector must outlive
// the result. Null means that the text was not found as one whole word.
const PdfWord* find(const std::vector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

TFont songti(int size) { return TFont{QStringLiteral("宋体"), size, 0, clBlack}; }

}  // namespace

class PdfTest : public PrintTest {};

TEST_F(PdfTest, TwoA4PagesOfChineseTextLandWhereTheLayoutPutThem)
{
    TMWPrintObject p;
    setUpJob(p);
    ASSERT_TRUE(p.Start());
    p.SetMeasure(mtInches);
    p.SetFontInfo(songti(12));
    // The last value, 7.8, is the right margin to which WriteLineRight aligns further down.
    p.SetMargins(0.5, 11.0, 0.5, 7.8);
    p.WriteLine(1.0, 1.0, QStringLiteral("疫苗出库单"));
    p.WriteLine(4.0, 1.5, QStringLiteral("CU2024010101"));
    p.DrawLine(0.5, 2.0, 7.8, 2.0, 1);
    p.SetTab(0.5);
    p.WriteLine(1.0, 3.0, QStringLiteral("领取"));
    // The tab is added to the x of the lines that follow, so it goes back to 0 here. Left at 0.5,
    // it would move the line on page 2 from 144 to 180 points.
    p.SetTab(0);
    p.WriteLineRight(4.0, QStringLiteral("合计"));
    p.NewPage();
    p.SetFontInfo(songti(10));
    p.WriteLine(2.0, 5.0, QStringLiteral("发放记录"));
    ASSERT_TRUE(p.Quit());

    ASSERT_TRUE(QFile::exists(pdfPath()));
    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 2);
    // A4 is 210 x 297 mm, which is about 595 x 842 points at 72 points to the inch.
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);

    const auto words = pdfWords(pdfPath());
    struct Expect {
        QString text;
        int page;
        double x, y;  // top left of the line in points
    };
    // Positions are the inches given to WriteLine times 72: (4.0, 1.5) becomes (288, 108), and
    // with the tab (1.0 + 0.5) * 72 = 108.
    const std::vector<Expect> expected = {
        {QStringLiteral("疫苗出库单"), 1, 72, 72},
        {QStringLiteral("CU2024010101"), 1, 288, 108},
        {QStringLiteral("领取"), 1, 108, 216},  // the tab moves it by half an inch
        {QStringLiteral("发放记录"), 2, 144, 360},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const PdfWord* w = find(words, e.text);
        // The pointer is read right below, so a missing word has to end the test here.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->page, e.page);
        EXPECT_NEAR(w->xMin, e.x, 2);
        EXPECT_NEAR(w->yMin, e.y, 2);
    }
    // Right-aligned at the right margin, 7.8 in, less the engine's 4 pixels.
    const PdfWord* total = find(words, QStringLiteral("合计"));
    ASSERT_NE(total, nullptr);
    // 7.8 in is 561.6 points and 4 pixels at 600 dpi are 0.48, so the text should end near 561.1.
    EXPECT_NEAR(total->xMax, 7.8 * 72 - 4 * 72.0 / 600, 2);
    EXPECT_NEAR(total->yMin, 288, 2);
}

TEST_F(PdfTest, LandscapeJobGivesLandscapePages)
{
    TMWPrintObject p;
    setUpJob(p, PAPER_A4, poLandscape);
    ASSERT_TRUE(p.Start());
    p.SetFontInfo(songti(12));
    // 9 in lies beyond the width of an upright A4 page, about 8.3 in, so this text fits just when
    // the layout itself is turned too.
    p.WriteLine(9.0, 6.0, QStringLiteral("横向"));
    ASSERT_TRUE(p.Quit());
    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, 842, 1);
    EXPECT_NEAR(info.height, 595, 1);
    const auto words = pdfWords(pdfPath());
    const PdfWord* w = find(words, QStringLiteral("横向"));
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->xMin, 648, 2);
    EXPECT_NEAR(w->yMin, 432, 2);
}

TEST(PrintFaces, EveryFontNameOfTheFormsGetsAFaceWithHalfWidthDigitsAndAnEmHighLine)
{
    for (const char* name : {"宋体", "SimSun", "Times New Roman", "Tahoma", "Arial", "黑体", "Courier New"}) {
        SCOPED_TRACE(name);
        const QStringList families = printFamilies(QString::fromUtf8(name));
        ASSERT_FALSE(families.isEmpty());
        // The first family of the list is the one measured, so a usable face further back would
        // not rescue a bad first choice.
        const PrintFaceMetrics m = measurePrintFace(families.first());
        EXPECT_TRUE(m.fitsForms()) << m.family.toStdString() << " digit " << m.digit << " em, line " << m.line
                                   << " em";
        // What the printer draws is what the dry run measured: 12 digits at 9 points fit 57 points.
        const QFont f = printQFont(TFont{QString::fromUtf8(name), 9, 0, clBlack}, 9 * 600 / 72);
        // Font metrics are in pixels at 600 dpi, and / 600 * 72 turns them into points. Digits
        // half an em wide at 9 points take 12 * 4.5 = 54, just under the limit of 55.
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(QStringLiteral("202312080123")) / 600 * 72, 55);
        EXPECT_LE(QFontMetricsF(f).height() / 600 * 72, 9 * 1.1);
    }
}

TEST(PrintFaces, AFaceThatDrawsRadicalsWithItsIdeographsGlyphsDoesNotFit)
{
    const PrintFaceMetrics noto = measurePrintFace(QStringLiteral("Noto Serif CJK SC"));
    // The result depends on the fonts of the machine, so a missing face skips the test instead of
    // failing it.
    if (!noto.installed)
        GTEST_SKIP() << "Noto Serif CJK SC is not installed";
    EXPECT_FALSE(noto.radicalsApart);
    EXPECT_FALSE(noto.fitsForms());
    EXPECT_FALSE(measurePrintFace(QStringLiteral("DejaVu Serif")).fitsForms());  // no CJK, wide digits
    // Qt replaces an unknown family with another face, so a missing name has to be reported as not
    // installed instead of passing on the substitute's measurements.
    EXPECT_FALSE(measurePrintFace(QStringLiteral("No Such Face")).installed);
}

TEST_F(PdfTest, ChineseTextReadsBackAsPrintedWithoutRadicalForms)
{
    // Several of these characters, such as 日, 月 and 角, have look-alikes among the Unicode
    // radicals. A PDF that maps the shared glyph to the radical looks right on paper but cannot be
    // searched for the text.
    const QString line = QStringLiteral("乙肝疫苗 2支 日期 1月 第1页 金额 角 民");
    for (const char* name : {"宋体", "Tahoma"}) {
        SCOPED_TRACE(name);
        // The file of the previous face must go first, or a job that wrote nothing would be judged
        // by old output.
        QFile::remove(pdfPath());
        TMWPrintObject p;
        setUpJob(p);
        ASSERT_TRUE(p.Start());
        p.SetMeasure(mtInches);
        p.SetFontInfo(TFont{QString::fromUtf8(name), 10, 0, clBlack});
        p.WriteLine(1.0, 1.0, line);
        // The same line is printed again in bold, so that style has to read back correctly too;
        // hence the count of 2 below.
        p.SetFontInfo(TFont{QString::fromUtf8(name), 10, fsBold, clBlack});
        p.WriteLine(1.0, 2.0, line);
        ASSERT_TRUE(p.Quit());
        const QString text = runTool(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
        EXPECT_EQ(text.count(line), 2) << text.toStdString();
        // The range from U+2E80 up to U+2FDF spans the CJK Radicals Supplement and the Kangxi
        // Radicals.
        for (QChar c : text)
            EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() < 0x2FE0) << "radical U+" << QString::number(c.unicode(), 16).toStdString();
    }
}

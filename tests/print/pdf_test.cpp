// Jobs printed to a PDF file and read back: page count, page size, and where the texts landed.
#include <QFile>
#include <QFontMetricsF>

#include "print_fixture.h"

namespace {
const PdfWord* find(const std::vector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

TFont songti(int size) { return TFont{QStringLiteral("宋体"), size, 0, clBlack}; }

// pdftotext boxes a word by its face's ascent; the line's top is the Latin face's, and the
// CJK face reaches higher by this much (points, at a font size in points).
double cjkBoxRise(int size)
{
    QFont latin(QStringLiteral("DejaVu Serif")), cjk(QStringLiteral("Noto Serif CJK SC"));
    latin.setPixelSize(1000);
    cjk.setPixelSize(1000);
    return (QFontMetricsF(cjk).ascent() - QFontMetricsF(latin).ascent()) / 1000.0 * size;
}
}  // namespace

class PdfTest : public PrintTest {};

TEST_F(PdfTest, TwoA4PagesOfChineseTextLandWhereTheLayoutPutThem)
{
    TMWPrintObject p;
    setUpJob(p);
    ASSERT_TRUE(p.Start());
    p.SetMeasure(mtInches);
    p.SetFontInfo(songti(12));
    p.SetMargins(0.5, 11.0, 0.5, 7.8);
    p.WriteLine(1.0, 1.0, QStringLiteral("疫苗出库单"));
    p.WriteLine(4.0, 1.5, QStringLiteral("CU2024010101"));
    p.DrawLine(0.5, 2.0, 7.8, 2.0, 1);
    p.SetTab(0.5);
    p.WriteLine(1.0, 3.0, QStringLiteral("领取"));
    p.SetTab(0);
    p.WriteLineRight(4.0, QStringLiteral("合计"));
    p.NewPage();
    p.SetFontInfo(songti(10));
    p.WriteLine(2.0, 5.0, QStringLiteral("发放记录"));
    ASSERT_TRUE(p.Quit());

    ASSERT_TRUE(QFile::exists(pdfPath()));
    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);

    const auto words = pdfWords(pdfPath());
    struct Expect {
        QString text;
        int page;
        double x, y;  // top left of the line in points
    };
    const double rise12 = cjkBoxRise(12), rise10 = cjkBoxRise(10);
    const std::vector<Expect> expected = {
        {QStringLiteral("疫苗出库单"), 1, 72, 72 - rise12},
        {QStringLiteral("CU2024010101"), 1, 288, 108},
        {QStringLiteral("领取"), 1, 108, 216 - rise12},  // the tab moves it by half an inch
        {QStringLiteral("发放记录"), 2, 144, 360 - rise10},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const PdfWord* w = find(words, e.text);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->page, e.page);
        EXPECT_NEAR(w->xMin, e.x, 2);
        EXPECT_NEAR(w->yMin, e.y, 2);
    }
    // Right-aligned at the right margin, 7.8 in, less the engine's 4 pixels.
    const PdfWord* total = find(words, QStringLiteral("合计"));
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(total->xMax, 7.8 * 72 - 4 * 72.0 / 600, 2);
    EXPECT_NEAR(total->yMin, 288 - rise12, 2);
}

TEST_F(PdfTest, LandscapeJobGivesLandscapePages)
{
    TMWPrintObject p;
    setUpJob(p, PAPER_A4, poLandscape);
    ASSERT_TRUE(p.Start());
    p.SetFontInfo(songti(12));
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
    EXPECT_NEAR(w->yMin, 432 - cjkBoxRise(12), 2);
}

#pragma once
// Reading the main window's printed notes back from PDF: where a text stands, how often it is
// printed, the texts of recorded pages; and the fixture of the note printing tests.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <vector>

#include "db/myinifiles.h"
#include "platform/clock.h"
#include "print/PrintCanvas.h"
#include "print/print_fixture.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"

namespace pdfcheck {

// pdftotext boxes a word from the ascent of its face, the top of the line: one face draws Latin
// and CJK texts alike.
inline double wordTop(double yInches) { return yInches * 72; }

// Width in points of a text in a note font at the PDF printer's resolution.
inline double widthPoints(const QString& text, int size)
{
    const int dpi = 600;
    const QFont f = printQFont(TFont{QStringLiteral("宋体"), size, 0, clBlack}, size * dpi / 72);
    return QFontMetricsF(f).horizontalAdvance(text) / dpi * 72;
}

struct Placed {
    QString text;
    int page;
    double x, y;  // inches: left edge and top of the line
    int size;
};

// Each text stands where the layout puts it, within 2 points.
inline void expectPlaced(const std::vector<PdfWord>& words, const std::vector<Placed>& expected)
{
    for (const Placed& e : expected) {
        SCOPED_TRACE(QStringLiteral("%1 page %2").arg(e.text).arg(e.page).toStdString());
        const double x = e.x * 72, y = wordTop(e.y);
        const QString& text = e.text;
        const PdfWord* best = nullptr;
        for (const PdfWord& w : words)
            if (w.page == e.page && w.text == text &&
                (!best || std::hypot(w.xMin - x, w.yMin - y) < std::hypot(best->xMin - x, best->yMin - y)))
                best = &w;
        ASSERT_NE(best, nullptr) << "not printed";
        EXPECT_NEAR(best->xMin, x, 2);
        EXPECT_NEAR(best->yMin, y, 2);
    }
}

// Words that hold the text, on one page or (page 0) on all.
inline int count(const std::vector<PdfWord>& words, const QString& text, int page = 0)
{
    int n = 0;
    for (const PdfWord& w : words)
        n += w.text.contains(text) && (page == 0 || w.page == page);
    return n;
}

inline const PdfWord* word(const std::vector<PdfWord>& words, const QString& text, int page)
{
    for (const PdfWord& w : words)
        if (w.text == text && w.page == page)
            return &w;
    return nullptr;
}

// Whether a text reads back whole on a page: as one word, or as words one under another at the
// same left edge (a text on several lines of its cell), read down.
inline bool readsWhole(const std::vector<PdfWord>& words, const QString& text, int page)
{
    for (const PdfWord& w : words) {
        if (w.page != page || !text.startsWith(w.text))
            continue;
        QString read = w.text;
        double bottom = w.yMax;
        while (read.size() < text.size()) {
            const PdfWord* next = nullptr;
            for (const PdfWord& n : words)
                if (n.page == page && std::abs(n.xMin - w.xMin) < 1 && n.yMin >= bottom - 0.5 &&
                    (!next || n.yMin < next->yMin))
                    next = &n;
            if (!next || !text.mid(read.size()).startsWith(next->text))
                break;
            read += next->text;
            bottom = next->yMax;
        }
        if (read == text)
            return true;
    }
    return false;
}

// The text commands of a recorded page.
inline QStringList texts(const QStringList& page)
{
    QStringList out;
    for (const QString& c : page)
        if (c.startsWith(QLatin1String("Text ")) || c.startsWith(QLatin1String("WriteRight ")))
            out << c;
    return out;
}

// Renders page 1 of a PDF to the PNG file named by an environment variable, when it is set.
inline void pngOnDemand(const char* variable, const QString& pdf)
{
    const QString png = qEnvironmentVariable(variable);
    if (png.isEmpty())
        return;
    QString base = png;
    base.chop(4);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
    EXPECT_TRUE(QFile::exists(png));
}

// Notes printed to the PDF printer from a temporary program folder, by the user 张三 on
// 2024-03-20.
class NotePrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        LoginDisplayName = QStringLiteral("张三");
    }
    void TearDown() override
    {
        LoginDisplayName.clear();
        PrintTest::TearDown();
    }
    std::vector<PdfWord> printedWords() { return pdfWords(pdfPath()); }

    TempProgramDir prog;
    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 20), QTime(9, 0))};
};

}  // namespace pdfcheck

// A job printed through a real CUPS queue (cups-pdf, set up by tests/print/cups-env.sh) and read back.
#include <QFile>

#include "print_fixture.h"


// Latin and CJK characters in one text, as the notes print them.
const QString kMixedLine = QStringLiteral("单据编号：CU2024031501 第1页/共2页 “乙肝”");

class CupsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        if (!printToQueue())
            GTEST_SKIP() << "no CUPS queue \"PDF\" (tests/print/cups-env.sh sets one up as root)";
    }

    QString printJob(TPrinterOrientation o, int pages)
    {
        const QString title = uniqueJobTitle();
        TMWPrintObject p;
        setUpJob(p, PAPER_A4, o);
        p.Title = title;
        if (!p.Start())
            return {};
        p.SetFontInfo(TFont{QStringLiteral("宋体"), 12, 0, clBlack});
        for (int i = 1; i <= pages; ++i) {
            if (i > 1)
                p.NewPage();
            p.WriteLine(1.0, 1.0, QStringLiteral("疫苗进出库登记表"));
            p.WriteLine(1.0, 1.5, QStringLiteral("Page%1").arg(i));
            p.WriteLine(1.0, 2.0, kMixedLine);
        }
        if (!p.Quit())
            return {};
        return waitForQueueOutput(title);
    }
};

TEST_F(CupsTest, JobThroughTheQueueKeepsPaperOrientationAndTexts)
{
    // The queue prints on A4 sheets: a landscape job comes out turned a quarter on the sheet,
    // its lines running up the long edge.
    struct Case {
        TPrinterOrientation orientation;
        int pages;
    };
    for (const Case c : {Case{poPortrait, 2}, Case{poLandscape, 1}}) {
        SCOPED_TRACE(c.orientation == poPortrait ? "portrait" : "landscape");
        const QString file = printJob(c.orientation, c.pages);
        ASSERT_FALSE(file.isEmpty()) << "no PDF from the queue within 60 s";
        const PdfInfo info = pdfInfo(file);
        EXPECT_EQ(info.pages, c.pages);
        EXPECT_NEAR(info.width, 595, 2);
        EXPECT_NEAR(info.height, 842, 2);
        const auto words = pdfWords(file);
        for (int i = 1; i <= c.pages; ++i) {
            const QString label = QStringLiteral("Page%1").arg(i);
            const auto w = std::find_if(words.begin(), words.end(), [&](const PdfWord& x) { return x.text == label; });
            ASSERT_NE(w, words.end()) << label.toStdString();
            EXPECT_EQ(w->page, i);
            if (c.orientation == poPortrait) {
                EXPECT_NEAR(w->xMin, 72, 2);  // 1 in from the left, 1.5 in from the top
                EXPECT_NEAR(w->yMin, 108, 3);
                EXPECT_GT(w->xMax - w->xMin, w->yMax - w->yMin);
            } else {
                EXPECT_NEAR(w->xMin, 108, 3);  // the line's top is now 1.5 in from the left
                EXPECT_NEAR(w->yMax, 842 - 72, 2);
                EXPECT_GT(w->yMax - w->yMin, w->xMax - w->xMin);
            }
        }
        const auto title = std::find_if(words.begin(), words.end(),
                                        [](const PdfWord& x) { return x.text == QStringLiteral("疫苗进出库登记表"); });
        EXPECT_NE(title, words.end());
        // Every character of a mixed text reads back, on every page.
        EXPECT_EQ(runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).count(kMixedLine), c.pages);
        QFile::remove(file);
    }
}

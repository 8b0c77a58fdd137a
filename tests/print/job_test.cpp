// The print job: start and end, the printer's paper and orientation, the paper table.
#include <QFile>
#include <functional>

#include "print_fixture.h"

using printers::Printer;
using printers::TDevMode;

class JobTest : public PrintTest {};

TEST_F(JobTest, PropertiesStartAtTheirDefaults)
{
    TMWPrintObject p;
    EXPECT_FALSE(p.AutomaticPaging);
    EXPECT_FALSE(p.Preview);
    EXPECT_TRUE(p.ShowProgress);
    EXPECT_TRUE(p.ShowPrintDialog);
    EXPECT_EQ(p.Orientation(), poPortrait);
    EXPECT_TRUE(p.ShowTotalPages());
    EXPECT_FALSE(p.PrintPageNumbers);
    EXPECT_EQ(p.ProgressBarMax, 100);
    EXPECT_EQ(p.ProgressBarInc, 1);
    EXPECT_FALSE(p.Transparent);
    EXPECT_EQ(p.StartPercent, P6_Full);
    EXPECT_EQ(p.PaperSize(), PAPER_LETTER);
    EXPECT_FALSE(p.ShowCancelBtn);
    EXPECT_EQ(p.Measurement(), mtInches);
    EXPECT_EQ(p.ProgressFormColor, clInfoBk);
    EXPECT_EQ(p.ProgressTextColor, clBlack);
    EXPECT_TRUE(p.AutoPageFeed);
    EXPECT_FALSE(p.PrintingStatus());
    p.setVersion(QStringLiteral("V 9"));
    EXPECT_EQ(p.Version(), QStringLiteral("V 3.3"));
}

TEST_F(JobTest, PaperTableRoundTripsEveryCode)
{
    EXPECT_EQ(PaperRow(PAPER_ENV_C3).Code, 29);
    EXPECT_EQ(PaperRow(PAPER_ENV_C5).Code, 28);
    EXPECT_EQ(PaperRow(PAPER_A4).Code, 9);
    EXPECT_FLOAT_EQ(PaperRow(PAPER_A4).Width, 8.3f);
    EXPECT_FLOAT_EQ(PaperRow(PAPER_A4).Height, 11.7f);
    EXPECT_EQ(PaperRow(PAPER_CUSTOM_WIDE).Code, 39);
    EXPECT_EQ(PaperRow(PAPER_CUSTOM_LABEL).Code, 45);
    for (int i = 0; i < PaperSizeCount; ++i) {
        PaperSizes back = PAPER_LETTER;
        ASSERT_TRUE(PaperSizeOfCode(PaperRow(PaperSizes(i)).Code, &back)) << i;
        EXPECT_EQ(int(back), i);
    }
    PaperSizes none = PAPER_A3;
    EXPECT_FALSE(PaperSizeOfCode(99, &none));
    EXPECT_EQ(none, PAPER_A3);
}

TEST_F(JobTest, JobGivesThePrinterItsPaperAndReadsItBack)
{
    TMWPrintObject p;
    setUpJob(p, PAPER_ENV_C3, poLandscape);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(Printer().GetPrinter().PaperSize, 29);
    EXPECT_EQ(Printer().GetPrinter().Orientation, printers::DMORIENT_LANDSCAPE);

    Printer().SetPrinter(TDevMode{28, printers::DMORIENT_PORTRAIT});
    p.GetPrinterSpecs();
    EXPECT_EQ(p.PaperSize(), PAPER_ENV_C5);
    EXPECT_EQ(p.Orientation(), poPortrait);

    Printer().SetPrinter(TDevMode{77, printers::DMORIENT_LANDSCAPE});
    p.GetPrinterSpecs();
    EXPECT_EQ(p.PaperSize(), PAPER_ENV_C5) << "an unknown code leaves the paper";
    EXPECT_EQ(p.Orientation(), poLandscape);
    p.Abort();
}

TEST_F(JobTest, PrinterGetsItsPaperBackHoweverTheJobEnds)
{
    struct Case {
        const char* name;
        bool preview;
        std::function<void(PrintTest&, TMWPrintObject&)> end;
    };
    TMWPrintObject::setPreviewHook([](TMWPrintObject&) { return false; });
    const std::vector<Case> cases = {
        {"printed", false, [](PrintTest&, TMWPrintObject& p) { EXPECT_TRUE(p.Quit()); }},
        {"previewed", true, [](PrintTest&, TMWPrintObject& p) { EXPECT_FALSE(p.Quit()); }},
        {"cancelled", false,
         [](PrintTest& t, TMWPrintObject& p) {
             t.ui.answer(QMessageBox::Yes);
             p.OnCancelPrint(false);
             EXPECT_FALSE(p.PrintingStatus());
             EXPECT_TRUE(p.Quit());
         }},
        {"aborted", false, [](PrintTest&, TMWPrintObject& p) { p.Abort(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printer().SetPrinter(TDevMode{1, printers::DMORIENT_PORTRAIT});
        TMWPrintObject p;
        setUpJob(p, PAPER_A4, poLandscape);
        p.Preview = c.preview;
        int done = 0;
        p.PrintDone = [&](TMWPrintObject*) { ++done; };
        ASSERT_TRUE(p.Start());
        EXPECT_EQ(Printer().GetPrinter(), (TDevMode{9, printers::DMORIENT_LANDSCAPE}));
        p.WriteLine(1, 1, QStringLiteral("x"));
        c.end(*this, p);
        EXPECT_EQ(Printer().GetPrinter(), (TDevMode{1, printers::DMORIENT_PORTRAIT}));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(p.PrintingStatus());
        EXPECT_EQ(TMWPrintObject::Pages(), nullptr);
        EXPECT_EQ(TMWPrintObject::Running(), nullptr);
    }
}

TEST_F(JobTest, ImageModeAlsoPutsThePaperBack)
{
    Printer().SetPrinter(TDevMode{1, printers::DMORIENT_PORTRAIT});
    TImageCanvas canvas(QSize(400, 300), 96, 96);
    TMWPrintObject p;
    setUpJob(p);
    p.setPrinterCanvas(&canvas);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(TMWPrintObject::Pages(), nullptr) << "image mode records nothing";
    p.SetMargins(0, 3, 0, 4);
    p.SetFontInfo(TFont{QStringLiteral("宋体"), 12, 0, clBlack});
    p.WriteLine(0.5, 0.5, QStringLiteral("图"));
    EXPECT_TRUE(p.Quit());
    EXPECT_EQ(p.PrinterCanvas(), nullptr);
    EXPECT_EQ(Printer().GetPrinter(), (TDevMode{1, printers::DMORIENT_PORTRAIT}));
    // The text went straight onto the image.
    const QImage* img = canvas.Image();
    bool inked = false;
    for (int y = 48; y < 70 && !inked; ++y)
        for (int x = 48; x < 70 && !inked; ++x)
            inked = img->pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

TEST_F(JobTest, NoPrinterShowsTheMessageAndRecordsNothing)
{
    Printer().RemovePdfPrinters();
    TMWPrintObject p;
    setUpJob(p);
    EXPECT_FALSE(p.Start());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印机没有安装.")});
    EXPECT_FALSE(p.PrintingStatus());
    EXPECT_EQ(TMWPrintObject::Pages(), nullptr);
    p.WriteLine(1, 1, QStringLiteral("x"));
    p.NewPage();
    EXPECT_FALSE(p.Quit());
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(JobTest, SecondStartIsRefusedWhileAJobRuns)
{
    TMWPrintObject a, b;
    setUpJob(a);
    setUpJob(b);
    ASSERT_TRUE(a.Start());
    a.WriteLine(1, 1, QStringLiteral("first"));
    EXPECT_FALSE(a.Start());
    EXPECT_FALSE(b.Start());
    EXPECT_FALSE(b.PrintingStatus());
    b.WriteLine(1, 2, QStringLiteral("second"));  // must not land in a's document
    ASSERT_NE(TMWPrintObject::Pages(), nullptr);
    const QStringList page = describePage(*TMWPrintObject::Pages()->Get(1));
    EXPECT_FALSE(page.join('\n').contains(QStringLiteral("second")));
    EXPECT_EQ(TMWPrintObject::Running(), &a);
    EXPECT_TRUE(a.Quit());
    EXPECT_TRUE(b.Start()) << "free again once the first job ended";
    b.Abort();
}

TEST_F(JobTest, EngineSelectsTheDefaultPrinterElseTheFirst)
{
    Printer().AddPdfPrinter(QStringLiteral("second"), dir.filePath(QStringLiteral("b.pdf")));
    Printer().SetPrinterIndex(1);
    {
        Printer().SetDefaultPdfPrinter(QString());
        TMWPrintObject p;
        EXPECT_EQ(Printer().PrinterName(), QStringLiteral("PDF file"));
    }
    Printer().SetDefaultPdfPrinter(QStringLiteral("second"));
    Printer().SetPrinterIndex(0);
    TMWPrintObject p;
    EXPECT_EQ(Printer().PrinterName(), QStringLiteral("second"));
}

TEST_F(JobTest, CancelEndsTheRecordingAndNoLeavesItAlone)
{
    struct FakeBar : TPrintProgress {
        std::vector<int>* positions;
        explicit FakeBar(std::vector<int>* p) : positions(p) {}
        void IncBar(int x) override { positions->push_back(positions->empty() ? x : positions->back() + x); }
        void UpdateBar(int x) override { positions->push_back(x); }
        void SetMax(int) override {}
        void SetDisplayText(const QString&) override {}
    };
    std::vector<int> positions;
    std::vector<TProgressOptions> opened;
    TMWPrintObject::setProgressFactory([&](TMWPrintObject&, const TProgressOptions& o) {
        opened.push_back(o);
        return std::make_unique<FakeBar>(&positions);
    });
    TMWPrintObject p;
    setUpJob(p);
    p.ShowProgress = true;
    p.ShowCancelBtn = true;
    int cancels = 0;
    p.OnCancel = [&](TMWPrintObject*) { ++cancels; };
    ASSERT_TRUE(p.Start());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Caption, QStringLiteral("正在生成打印数据，请稍等....."));
    EXPECT_TRUE(opened[0].CancelButton);
    p.WriteLine(1, 1, QStringLiteral("a"));
    p.Increment();
    p.Increment();

    ui.answer(QMessageBox::No);
    p.OnCancelPrint(false);
    EXPECT_TRUE(p.PrintingStatus());
    p.WriteLine(1, 2, QStringLiteral("b"));
    const int before = TMWPrintObject::Pages()->Get(1)->Count();

    ui.answer(QMessageBox::Yes);
    p.OnCancelPrint(false);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("放异打印吗？"), QStringLiteral("放异打印吗？")}));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(p.PrintingStatus());
    p.WriteLine(1, 3, QStringLiteral("c"));
    p.NewPage();
    p.Increment();
    EXPECT_EQ(TMWPrintObject::Pages()->Get(1)->Count(), before);
    EXPECT_EQ(TMWPrintObject::Pages()->Count(), 1);
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(p.Quit());
    EXPECT_FALSE(QFile::exists(pdfPath())) << "a cancelled job prints nothing";
}

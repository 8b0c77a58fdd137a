// The print job: start and end, the printer's paper and orientation, the paper table.
#include <QFile>
#include <functional>

#include "print_fixture.h"

using printers::Printer;
using printers::TDevMode;

// Takes print jobs through their life: setUpJob configures an engine, Start opens the recording,
// the write calls add to it, and Quit, Abort or OnCancelPrint ends it. The tests then compare what
// the job left behind: the printer's paper and orientation, the recorded pages, the logged
// messages and events, and the PDF file. Printer(), Pages() and Running() are shared by the
// engines, so one job has to end before another can start. Hooks, factories and queued answers
// must be in place before the call that uses them.
class JobTest : public PrintTest {};

TEST_F(JobTest, PropertiesStartAtTheirDefaults)
{
    // setUpJob is left out on purpose here: the values read are those the constructor gives.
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
    // The setter accepts a value but the version stays fixed, so "V 9" must not show up
    // afterwards.
    p.setVersion(QStringLiteral("V 9"));
    EXPECT_EQ(p.Version(), QStringLiteral("V 3.3"));
}

TEST_F(JobTest, PaperTableRoundTripsEveryCode)
{
    // The printer's code is not the position in the enum, so it has to come from the table. Width
    // and height are in inches.
    EXPECT_EQ(PaperRow(PAPER_ENV_C3).Code, 29);
    EXPECT_EQ(PaperRow(PAPER_ENV_C5).Code, 28);
    EXPECT_EQ(PaperRow(PAPER_A4).Code, 9);
    EXPECT_FLOAT_EQ(PaperRow(PAPER_A4).Width, 8.3f);
    EXPECT_FLOAT_EQ(PaperRow(PAPER_A4).Height, 11.7f);
    EXPECT_EQ(PaperRow(PAPER_CUSTOM_WIDE).Code, 39);
    EXPECT_EQ(PaperRow(PAPER_CUSTOM_LABEL).Code, 45);
    // Going from row to code and back proves the codes unique: if two rows shared one, the lookup
    // would give the same row for both and fail for one of them. It also needs the enum to run
    // without gaps from 0.
    for (int i = 0; i < PaperSizeCount; ++i) {
        PaperSizes back = PAPER_LETTER;
        ASSERT_TRUE(PaperSizeOfCode(PaperRow(PaperSizes(i)).Code, &back)) << i;
        EXPECT_EQ(int(back), i);
    }
    // The output starts at a value other than the letter default, so a failed lookup that reset it
    // would be noticed. On failure the caller's variable must stay as it was.
    PaperSizes none = PAPER_A3;
    EXPECT_FALSE(PaperSizeOfCode(99, &none));
    EXPECT_EQ(none, PAPER_A3);
}

TEST_F(JobTest, JobGivesThePrinterItsPaperAndReadsItBack)
{
    TMWPrintObject p;
    setUpJob(p, PAPER_ENV_C3, poLandscape);
    // Start hands the job's settings to the printer: the C3 envelope becomes code 29, together
    // with landscape.
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(Printer().GetPrinter().PaperSize, 29);
    EXPECT_EQ(Printer().GetPrinter().Orientation, printers::DMORIENT_LANDSCAPE);

    // The printer is changed behind the job's back. The engine follows only when GetPrinterSpecs
    // reads the settings, turning code 28 into the C5 envelope.
    Printer().SetPrinter(TDevMode{28, printers::DMORIENT_PORTRAIT});
    p.GetPrinterSpecs();
    EXPECT_EQ(p.PaperSize(), PAPER_ENV_C5);
    EXPECT_EQ(p.Orientation(), poPortrait);

    // Paper and orientation are taken over separately: code 77 is in no table row, so the C5
    // envelope stays, while landscape is still accepted.
    Printer().SetPrinter(TDevMode{77, printers::DMORIENT_LANDSCAPE});
    p.GetPrinterSpecs();
    EXPECT_EQ(p.PaperSize(), PAPER_ENV_C5) << "an unknown code leaves the paper";
    EXPECT_EQ(p.Orientation(), poLandscape);
    p.Abort();
}

TEST_F(JobTest, PrinterGetsItsPaperBackHoweverTheJobEnds)
{
    // The end step also receives the fixture, because cancelling needs an answer queued in its ui
    // before the engine asks.
    struct Case {
        const char* name;
        bool preview;
        std::function<void(PrintTest&, TMWPrintObject&)> end;
    };
    // The preview hook answers false, and Quit then returns false for the previewed job. That
    // still counts as an end, so the paper must come back here too.
    TMWPrintObject::setPreviewHook([](TMWPrintObject&) { return false; });
    const std::vector<Case> cases = {
        {"printed", false, [](PrintTest&, TMWPrintObject& p) { EXPECT_TRUE(p.Quit()); }},
        {"previewed", true, [](PrintTest&, TMWPrintObject& p) { EXPECT_FALSE(p.Quit()); }},
        {"cancelled", false,
         [](PrintTest& t, TMWPrintObject& p) {
             // Cancelling stops the recording, but the recorded pages are released only by the
             // Quit that follows. A cancelled job therefore still needs its Quit, which returns
             // true.
             t.ui.answer(QMessageBox::Yes);
             p.OnCancelPrint(false);
             EXPECT_FALSE(p.PrintingStatus());
             EXPECT_TRUE(p.Quit());
         }},
        {"aborted", false, [](PrintTest&, TMWPrintObject& p) { p.Abort(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts from code 1 in portrait, which differs from the job's A4 landscape in
        // both fields. Without the reset, settings left over from the round before could hide a
        // missing restore.
        Printer().SetPrinter(TDevMode{1, printers::DMORIENT_PORTRAIT});
        TMWPrintObject p;
        setUpJob(p, PAPER_A4, poLandscape);
        p.Preview = c.preview;
        int done = 0;
        // PrintDone has to fire exactly once for each kind of end, an abort included.
        p.PrintDone = [&](TMWPrintObject*) { ++done; };
        ASSERT_TRUE(p.Start());
        // The parentheses around the braced value are needed: the preprocessor would otherwise
        // split the macro argument at the comma inside the braces.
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
    // A canvas set before Start switches the job to image mode: calls draw on it at once and no
    // page list is created. The canvas belongs to the test and must outlive the job.
    p.setPrinterCanvas(&canvas);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(TMWPrintObject::Pages(), nullptr) << "image mode records nothing";
    // The order is top, bottom, left, right. At 96 pixels per inch the bottom is 288 and the right
    // edge 384, both inside the 400 by 300 image.
    p.SetMargins(0, 3, 0, 4);
    p.SetFontInfo(TFont{QStringLiteral("宋体"), 12, 0, clBlack});
    p.WriteLine(0.5, 0.5, QStringLiteral("图"));
    // The area is given in pixels, and its right and bottom edges are exclusive: (349, 249) turns
    // red while (350, 250) stays white.
    p.ClearCanvasArea(300, 200, 350, 250, clRed);
    EXPECT_TRUE(p.Quit());
    EXPECT_EQ(p.PrinterCanvas(), nullptr);
    EXPECT_EQ(Printer().GetPrinter(), (TDevMode{1, printers::DMORIENT_PORTRAIT}));
    // The text went straight onto the image.
    const QImage* img = canvas.Image();
    bool inked = false;
    // 0.5 in at 96 pixels per inch is pixel 48, so the glyph is looked for from there. One pixel
    // that is not white is enough, and finding it stops both loops.
    for (int y = 48; y < 70 && !inked; ++y)
        for (int x = 48; x < 70 && !inked; ++x)
            inked = img->pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
    EXPECT_EQ(img->pixelColor(300, 200), QColor(Qt::red));
    EXPECT_EQ(img->pixelColor(349, 249), QColor(Qt::red));
    EXPECT_EQ(img->pixelColor(350, 250), QColor(Qt::white));
}

TEST_F(JobTest, NoPrinterShowsTheMessageAndRecordsNothing)
{
    // With no printer left, Start must fail before it opens a recording.
    Printer().RemovePdfPrinters();
    TMWPrintObject p;
    setUpJob(p);
    EXPECT_FALSE(p.Start());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印机没有安装.")});
    EXPECT_FALSE(p.PrintingStatus());
    EXPECT_EQ(TMWPrintObject::Pages(), nullptr);
    // Calls after a failed Start do nothing and stay silent: the message count below is still one,
    // so neither the write, the new page nor Quit reports the missing printer again.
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
    // The running engine is refused as well as the second one, and a refused Start must not
    // disturb the job under way.
    EXPECT_FALSE(a.Start());
    EXPECT_FALSE(b.Start());
    EXPECT_FALSE(b.PrintingStatus());
    b.WriteLine(1, 2, QStringLiteral("second"));  // must not land in a's document
    ASSERT_NE(TMWPrintObject::Pages(), nullptr);
    // Pages() gives the same document whichever engine asks, so a write from the refused engine
    // could end up on this page if it were not held back.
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
    // The selection is first moved to the printer that is not expected. Only the engine's
    // constructor can then bring about the result checked below.
    Printer().SetPrinterIndex(1);
    {
        // An empty default name means there is no default, so the first printer is chosen. The
        // inner scope destroys this engine before the next one is constructed.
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
    // The engine owns the bar and may destroy it before the test ends, so positions go into a
    // vector that the test owns. IncBar adds its step to the last entry, which keeps absolute
    // positions in the list.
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
    // Set after setUpJob, so that the test's own choice is the one in force when Start asks the
    // factory for a bar.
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

    // The answer is queued before the call that asks the question. No leaves the job running, so
    // "b" is still recorded.
    ui.answer(QMessageBox::No);
    p.OnCancelPrint(false);
    EXPECT_TRUE(p.PrintingStatus());
    p.WriteLine(1, 2, QStringLiteral("b"));
    // Counted while the job is still recording, as the reference for the calls made after the
    // cancel.
    const int before = TMWPrintObject::Pages()->Get(1)->Count();

    ui.answer(QMessageBox::Yes);
    // Both attempts asked the question, but only Yes fires OnCancel, hence two texts and one
    // cancel.
    p.OnCancelPrint(false);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("放异打印吗？"), QStringLiteral("放异打印吗？")}));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(p.PrintingStatus());
    // After the cancel a write, a new page and a progress step are all ignored: the command count,
    // the single page and the bar's 0, 1, 2 stay as they were.
    p.WriteLine(1, 3, QStringLiteral("c"));
    p.NewPage();
    p.Increment();
    EXPECT_EQ(TMWPrintObject::Pages()->Get(1)->Count(), before);
    EXPECT_EQ(TMWPrintObject::Pages()->Count(), 1);
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(p.Quit());
    EXPECT_FALSE(QFile::exists(pdfPath())) << "a cancelled job prints nothing";
}

TEST_F(JobTest, MarginsArePositionsAndFallBackOnlyWhenTheyCannotBeLaidOut)
{
    // The dry run measures an A4 page at 96 pixels per inch: 796 x 1123 pixels, no gutters.
    struct Case {
        // Margins go in as inches from the page's top left corner, in the order top, bottom, left,
        // right. The expected values are pixels.
        float t, b, l, r;
        int top, bottom, left, right;
    };
    // Top and bottom are judged as one pair, left and right as another. In the fourth row 12 in is
    // pixel 1152, beyond 1123, so both vertical margins fall back while 1 and 7 in still give 96
    // and 672. A zero or negative value replaces only its own edge, as in the last row.
    const std::vector<Case> cases = {
        {0.5f, 10.5f, 0.5f, 8.0f, 48, 1008, 48, 768},
        {1, 10, 5, 5, 96, 960, 0, 796},     // right not after left: the printable width
        {1, 10, 6, 2, 96, 960, 0, 796},
        {1, 12, 1, 7, 0, 1123, 96, 672},    // bottom beyond the page: the printable height
        {5, 2, 1, 7, 0, 1123, 96, 672},
        {0, 0, 0, 0, 0, 1123, 0, 796},      // zero means the printable edge
        {-1, 10, 1, -3, 0, 960, 96, 796},
    };
    TMWPrintObject p;
    setUpJob(p);
    ASSERT_TRUE(p.Start());
    EXPECT_NEAR(p.GetPageWidthInches(), 8.29, 0.01);
    EXPECT_NEAR(p.GetPageHeightInches(), 11.70, 0.01);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " " << c.b << " " << c.l << " " << c.r);
        p.SetMargins(c.t, c.b, c.l, c.r);
        EXPECT_EQ(p.GetTopMargin(), c.top);
        EXPECT_EQ(p.GetBottomMargin(), c.bottom);
        EXPECT_EQ(p.GetLeftMargin(), c.left);
        EXPECT_EQ(p.GetRightMargin(), c.right);
    }
    // The first row again in millimetres: 203.2 / 25.4 is 8 in, pixel 768, and 266.7 / 25.4 is
    // 10.5 in, pixel 1008.
    p.SetMeasure(mtMM);
    p.SetMargins(12.7f, 266.7f, 12.7f, 203.2f);
    EXPECT_EQ(p.GetRightMargin(), 768);
    EXPECT_EQ(p.GetBottomMargin(), 1008);
    p.Abort();
}

TEST_F(JobTest, PrintingMeasuresThePrinterAndKeepsMarginsInsideItsGutters)
{
    Printer().RemovePdfPrinters();
    // QMarginsF takes left, top, right, bottom: 0.25 in at the sides and 0.5 in above and below,
    // at 600 pixels per inch.
    Printer().AddPdfPrinter(QStringLiteral("gutters"), pdfPath(), 600, QMarginsF(0.25, 0.5, 0.25, 0.5));
    TMWPrintObject p;
    setUpJob(p);
    int gt = 0, gb = 0, gl = 0, gr = 0, ppiX = 0, ppiY = 0, pageX = 0, pageY = 0, left = 0, right = 0, top = 0;
    // Quit lays the pages out again with the printer's own measures, so they are collected in
    // events fired during printing; before that the engine answers with those of the dry run.
    p.OnFirstPage = [&](TMWPrintObject* o) {
        o->GetGutter(gt, gb, gl, gr);
        o->GetPixelsPerInch(ppiX, ppiY);
        o->GetPixelsPerPage(pageX, pageY);
    };
    p.AfterPrint = [&](TMWPrintObject* o) {
        left = o->GetLeftMargin();
        right = o->GetRightMargin();
        top = o->GetTopMargin();
    };
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.GetLeftMargin(), 0) << "the dry run has no gutters";
    p.SetMargins(0.1f, 11.5f, 0.1f, 8.2f);  // inside the printer's gutters
    p.WriteLine(0.1f, 0.1f, QStringLiteral("边"));
    ASSERT_TRUE(p.Quit());
    EXPECT_EQ(ppiX, 600);
    EXPECT_EQ(ppiY, 600);
    // 0.25 in at 600 pixels per inch is 150 and 0.5 in is 300. The page size reported excludes the
    // gutters on both sides, which is why 300 and 600 are subtracted below.
    EXPECT_EQ(gl, 150);
    EXPECT_EQ(gr, 150);
    EXPECT_EQ(gt, 300);
    EXPECT_EQ(gb, 300);
    // A4 is 595 x 842 points.
    EXPECT_NEAR(pageX, 595 * 600 / 72.0 - 300, 1);
    EXPECT_NEAR(pageY, 842 * 600 / 72.0 - 600, 1);
    // The requested 0.1 in would be pixel 60, so left and top are raised to the gutters, and the
    // right margin of 4920 is lowered to about 4808.
    EXPECT_EQ(left, 150);
    EXPECT_EQ(top, 300);
    EXPECT_NEAR(right, 595 * 600 / 72.0 - 150, 1);
    // The text was raised to the printable area.
    const auto words = pdfWords(pdfPath());
    ASSERT_EQ(words.size(), 1u);
    // PDF positions are in points: the gutter ends at 18, while the requested 0.1 in would be 7.2,
    // well outside the tolerance.
    EXPECT_NEAR(words[0].xMin, 0.25 * 72, 2);
}

TEST_F(JobTest, CancelWhilePrintingStopsAfterThePage)
{
    // This bar cancels from inside its own update, so the request reaches the engine in the middle
    // of its print loop.
    struct CancelBar : TPrintProgress {
        TMWPrintObject* engine;
        bool printing;
        explicit CancelBar(TMWPrintObject* e, bool p) : engine(e), printing(p) {}
        void IncBar(int) override {}
        void UpdateBar(int x) override
        {
            // The recording's bar is built with printing false and never cancels. Position 0 is
            // passed over, so the request comes only once printing has moved on.
            if (printing && x > 0)
                engine->OnCancelPrint(true);  // the cancel button, pressed during the first page
        }
        void SetMax(int) override {}
        void SetDisplayText(const QString&) override {}
    };
    std::vector<TProgressOptions> opened;
    TMWPrintObject::setProgressFactory([&](TMWPrintObject& e, const TProgressOptions& o) {
        opened.push_back(o);
        return std::make_unique<CancelBar>(&e, o.Printing);
    });
    TMWPrintObject p;
    setUpJob(p);
    p.ShowProgress = true;
    int cancels = 0;
    p.OnCancel = [&](TMWPrintObject*) { ++cancels; };
    ASSERT_TRUE(p.Start());
    for (int i = 1; i <= 3; ++i) {
        // Start has already opened page 1, so only the later pages need a NewPage.
        if (i > 1)
            p.NewPage();
        p.WriteLine(1, 1, QStringLiteral("Page%1").arg(i));
    }
    // The question is asked during Quit, so its answer has to be waiting beforehand.
    ui.answer(QMessageBox::Yes);
    EXPECT_TRUE(p.Quit());
    // One bar is opened for recording and another for printing. The second has a cancel button
    // although this test does not set ShowCancelBtn.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].Printing);
    EXPECT_TRUE(opened[1].CancelButton);
    EXPECT_EQ(opened[1].Caption, QStringLiteral("Printing Report......."));
    EXPECT_EQ(cancels, 0) << "a cancel while printing does not fire OnCancel";
    // Three pages were recorded. The one in progress is finished and the other two are dropped,
    // yet Quit still returns true.
    EXPECT_EQ(pdfInfo(pdfPath()).pages, 1);
    EXPECT_FALSE(p.PrintingStatus());
}

TEST_F(JobTest, EventsFollowTheJobAndPagingIsOffInsidePageEvents)
{
    TMWPrintObject p;
    setUpJob(p);
    p.AutomaticPaging = true;
    p.Title = QStringLiteral("疫苗出库单");
    QStringList events;
    // The returned handler outlives this call, so it copies the name and refers only to the event
    // list, which lives as long as the test.
    auto log = [&](const char* name) { return [&events, name](TMWPrintObject*) { events << QString::fromLatin1(name); }; };
    // A "+" is added when paging is on inside the handler. The expected list has none, which
    // proves that it was off.
    auto logPaging = [&](const char* name) {
        return [&events, name](TMWPrintObject* o) { events << QString::fromLatin1(name) + (o->GetAutoPaging() ? "+" : ""); };
    };
    p.OnNewPage = logPaging("NewPage");
    p.AfterNewPage = logPaging("AfterNewPage");
    p.BeforePrint = log("BeforePrint");
    p.OnFirstPage = log("FirstPage");
    p.OnLastPage = log("LastPage");
    p.AfterPrint = log("AfterPrint");
    p.PrintDone = log("PrintDone");
    ASSERT_TRUE(p.Start());
    p.WriteLine(1, 1, QStringLiteral("一"));
    p.NewPage();
    EXPECT_TRUE(p.GetAutoPaging()) << "back on after the page events";
    p.WriteLine(1, 1, QStringLiteral("二"));
    ASSERT_TRUE(p.Quit());
    // Two pages give two NewPage events but only one AfterNewPage, since no page follows the last.
    // The printing events come afterwards, with PrintDone at the very end.
    EXPECT_EQ(events, (QStringList{"NewPage", "AfterNewPage", "NewPage", "BeforePrint", "FirstPage", "LastPage",
                                   "AfterPrint", "PrintDone"}));
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdfPath()}).contains(QStringLiteral("疫苗出库单")))
        << "the title goes to the printer";
}

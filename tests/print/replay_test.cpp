// Replay of recorded pages: every command kind applied to the surface, texts by the top of
// their line, the page-number line, error guards, and pages that look the same however
// they are reached.
#include <QFile>

#include "print/PrintReplay.h"
#include "replay_fixture.h"

namespace {

// Matches the whole word and gives the first hit in list order; page 0 searches every page. The
// pointer leads into the caller's vector, which must outlive it; nullptr when nothing matches.
const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 0)
{
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

// The text command that a page-number line writes, on a recorded page.
const TMWText* pageNumberText(const TMWPageList& page)
{
    // Set by commWritePage, which opens the page-number line. The first text behind it is the one
    // wanted, so body texts ahead of it are passed over.
    bool inLine = false;
    for (const auto& c : page.Items) {
        if (c->Command() == commWritePage)
            inLine = true;
        else if (inLine && c->Command() == commText)
            return static_cast<const TMWText*>(c.get());
    }
    return nullptr;
}

}  // namespace

// Records a run of state-setting calls, spoils the engine's state, draws the page and reads the
// state back. The values then have to come from the recorded commands.
TEST_F(ReplayTest, StateCommandsRebuildTheJobStateAsRecorded)
{
    TMWPrintObject p;
    const TFont header{QStringLiteral("黑体"), 14, fsBold, clNavy};
    const TFont pageFont{QStringLiteral("宋体"), 9, fsItalic, clMaroon};
    recordThen(
        p,
        [&](TMWPrintObject& r) {
            r.SetMargins(0.6f, 11.0f, 0.7f, 7.6f);
            r.SetDetailTopBottom(1.5f, 10.5f);
            r.SetTab(0.3f);
            r.SetIndent(0.2f);
            r.CreateColumn(2, 1.0f, 2.5f);
            r.SetHeaderInfo(1, 0.4f, QStringLiteral("疫苗出库单"), 1, header);
            r.SetFooterInfo(2, 11.2f, QStringLiteral("第一联：存根"), 2, pageFont);
            r.SetPageNumberInfo(11.3f, QStringLiteral("x"), 1, false, pageFont);
            r.SetPenColor(clRed);
            r.SetPenStyle(psDash);
            r.SetPenMode(pmXor);
            r.SetBrushColor(clSilver);
            r.SetBrushStyle(bsCross);
            r.SetFontInfo(songti(12, fsBold));
            r.SetFontColor(clGreen);
            r.SetFontAngle(30);
            // Millimetres and back: two unit changes are recorded, and the page ends in inches,
            // the unit expected after the replay.
            r.SetMeasure(mtMM);
            r.SetMeasure(mtInches);
        },
        [&](TMWPrintObject& e, TMWPages&) {
            // Whatever the engine held before, the page sets it again.
            e.SetTab(2);
            e.SetIndent(1);
            // A left of 5 and a width of 1, so that stale values cannot pass for the recorded 1.0
            // and 2.5.
            e.CreateColumn(2, 5, 1);
            e.SetPenColor(clBlue);
            drawPage(e, 1);
            EXPECT_FLOAT_EQ(e.GetTab(), 0.3f);
            EXPECT_FLOAT_EQ(e.GetIndent(), 0.2f);
            EXPECT_FLOAT_EQ(e.GetColumnLeft(2), 1.0f);
            EXPECT_FLOAT_EQ(e.GetColumnWidth(2), 2.5f);
            EXPECT_FLOAT_EQ(e.GetDetailTop(), 1.5f);
            EXPECT_FLOAT_EQ(e.GetDetailBottom(), 10.5f);
            // Margins come back in pixels, cut off as px does it. The comparison is exact and fits
            // the zoom of 1 drawn here.
            EXPECT_EQ(e.GetLeftMargin(), px(0.7));
            EXPECT_EQ(e.GetRightMargin(), px(7.6));
            EXPECT_EQ(e.HeaderLine(1).Text, QStringLiteral("疫苗出库单"));
            EXPECT_EQ(e.HeaderLine(1).Font, header);
            EXPECT_EQ(e.HeaderLine(1).Alignment, 1);
            EXPECT_EQ(e.FooterLine(2).Text, QStringLiteral("第一联：存根"));
            EXPECT_EQ(e.FooterLine(2).Alignment, 2);
            EXPECT_FALSE(e.PageNumberInfo().ShowTotalPages);
            EXPECT_EQ(e.PageNumberInfo().Font, pageFont);
            EXPECT_EQ(e.GetFontAngle(), 30);
            EXPECT_EQ(e.Measurement(), mtInches);
            // Canvas settings of the last drawing are left on the surface it drew on.
            const int ppi = TMWPrintObject::NormalPixelsPerInch();
            // drawPage hands back only an image, so the page is drawn again on a canvas kept here,
            // whose pen, brush and font can be read. The picture itself does not matter, so 50 by
            // 50 pixels will do.
            TImageCanvas canvas(QSize(50, 50), ppi, ppi);
            e.SetCanvas(&canvas);
            e.PrintPage(*TMWPrintObject::Pages()->Get(1), 1);
            EXPECT_EQ(canvas.Pen.Color, clRed);
            EXPECT_EQ(canvas.Pen.Style, psDash);
            EXPECT_EQ(canvas.Pen.Mode, pmXor);
            EXPECT_EQ(canvas.Brush.Color, clSilver);
            EXPECT_EQ(canvas.Brush.Style, bsCross);
            EXPECT_EQ(canvas.Font, (TFont{QStringLiteral("宋体"), 12, fsBold, clGreen}));
            e.SetCanvas(nullptr);
        });
    // The replay reports a command it cannot apply through the ui, so silence means that none was
    // refused.
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join('|').toStdString();
}

// Each case draws its page at zoom 1 and counts pixels of the expected colour in a box within the
// shape, then in a far corner that has to stay free of it.
TEST_F(ReplayTest, DrawingCommandsPaintWhereTheyWereRecorded)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    TImage picture;
    picture.setGraphic(TImage::gkBitmap, red);
    // 0.5 by 0.25 inches on the screen.
    QImage bigRed(TMWPrintObject::NormalPixelsPerInch() / 2, TMWPrintObject::NormalPixelsPerInch() / 4, QImage::Format_RGB32);
    bigRed.fill(QColor(255, 0, 0));
    TImage big;
    // Printed below with -1 for place and size. Centred on A4, 8.27 by 11.69 in, it covers about
    // 3.88 to 4.38 in across and 5.72 to 5.97 in down, around the sampled box.
    big.setGraphic(TImage::gkBitmap, bigRed);

    struct Case {
        const char* name;
        std::function<void(TMWPrintObject&)> draw;
        QRectF inches;  // where the colour must appear: along a thin box, or filling a wide one
        QColor colour;
    };
    // The boxes, given as x, y, width and height, keep off the ends of a shape: the line from 1 to
    // 3 in is sampled from 1.1 to 2.9.
    const std::vector<Case> cases = {
        {"line", [](TMWPrintObject& r) { r.DrawLine(1, 1, 3, 1, 1); }, {1.1, 0.95, 1.8, 0.1}, Qt::black},
        {"box", [](TMWPrintObject& r) { r.DrawBox(1, 1, 2, 2, 1); }, {1.9, 1.1, 0.2, 0.8}, Qt::black},
        {"filled rectangle",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clBlue);
             r.FillRect(1, 1, 2, 2);
         },
         {1.1, 1.1, 0.8, 0.8}, Qt::blue},
        {"shaded box", [](TMWPrintObject& r) { r.DrawBoxShade(1, 1, 2, 2, 1, clGreen); }, {1.2, 1.2, 0.6, 0.6},
         QColor(0, 128, 0)},
        {"frame",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clRed);
             r.FrameRect(1, 1, 2, 2);
         },
         {0.95, 1.2, 0.1, 0.6}, Qt::red},
        {"ellipse",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clRed);
             r.Ellipse(1, 1, 3, 2);
         },
         {1.8, 1.4, 0.4, 0.2}, Qt::red},
        {"pen move and line",
         [](TMWPrintObject& r) {
             r.SetPenColor(clBlue);
             r.SetLineWidth(3);
             // Fixes where LineTo starts, so blue from 3.2 to 4.8 in shows that both calls were
             // replayed in order.
             r.MoveTo(1, 3);
             r.LineTo(1, 5);
         },
         {0.95, 3.2, 0.1, 1.6}, Qt::blue},
        {"polyline",
         [](TMWPrintObject& r) {
             r.SetPenColor(clRed);
             // The values are x, y pairs: (1, 1), (3, 1), (3, 3). The sample lies on the second
             // stretch, down x = 3, so a replay that stops after two points fails.
             r.PolyLine({1, 1, 3, 1, 3, 3});
         },
         {2.95, 1.2, 0.1, 1.6}, Qt::red},
        {"polygon",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clBlue);
             r.Polygon({1, 1, 3, 1, 3, 3, 1, 3});
         },
         {1.2, 1.2, 1.6, 1.6}, Qt::blue},
        {"pie",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clGreen);
             // The arc runs anticlockwise from (3, 2), right of the centre, to (2, 1) above it.
             // The sample's far corner (2.6, 1.3) is about 0.92 in from the centre (2, 2), within
             // the radius of 1.
             r.Pie(1, 1, 3, 3, 3, 2, 2, 1);  // the quarter at the top right
         },
         {2.2, 1.3, 0.4, 0.4}, QColor(0, 128, 0)},
        {"flood fill",
         [](TMWPrintObject& r) {
             // The black outline holds the fill in: fsSurface spreads over connected white and
             // stops at other colours. Without the box the red would run on into the far corner
             // checked below.
             r.DrawBox(1, 1, 2, 2, 1);
             r.SetBrushColor(clRed);
             r.FloodFill(1.5f, 1.5f, clWhite, fsSurface);
         },
         {1.1, 1.1, 0.8, 0.8}, Qt::red},
        {"picture", [&](TMWPrintObject& r) { r.PrintGraphic(4, 4, 1, 0.5f, &picture); }, {4.05, 4.05, 0.9, 0.4},
         Qt::red},
        {"picture at its own size in the middle of the page",
         [&](TMWPrintObject& r) { r.PrintGraphic(-1, -1, -1, -1, &big); }, {3.95, 5.75, 0.4, 0.21}, Qt::red},
        {"polyline with an odd last value",
         [](TMWPrintObject& r) {
             r.SetPenColor(clRed);
             // The fifth value has no y to go with it; the stretch from (1, 1) to (3, 1) must be
             // drawn all the same.
             r.PolyLine({1, 1, 3, 1, 3});
         },
         {1.1, 0.95, 1.8, 0.1}, Qt::red},
        {"transparent text keeps the fill behind its letters",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clBlue);
             r.FillRect(1, 1, 3, 2);
             r.SetBrushColor(clGreen);
             r.Transparent = true;
             r.SetFontInfo(songti(20));
             r.WriteLine(1.2f, 1.2f, QStringLiteral("透明"));
         },
         {1.25, 1.25, 0.4, 0.2}, Qt::blue},
        {"opaque text paints its background",
         [](TMWPrintObject& r) {
             r.SetBrushColor(clBlue);
             r.FillRect(1, 1, 3, 2);
             r.SetBrushColor(clGreen);
             r.SetFontInfo(songti(20));
             r.WriteLine(1.2f, 1.2f, QStringLiteral("透明"));
         },
         {1.25, 1.25, 0.4, 0.2}, QColor(0, 128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new print object for each case, so that a setting such as Transparent does not carry
        // over.
        TMWPrintObject p;
        QImage page;
        recordThen(p, c.draw, [&](TMWPrintObject& e, TMWPages&) { page = drawPage(e, 1); });
        ASSERT_FALSE(page.isNull());
        const QRect r(px(c.inches.left()), px(c.inches.top()), std::max(1, px(c.inches.width())),
                      std::max(1, px(c.inches.height())));
        const bool stroke = std::min(c.inches.width(), c.inches.height()) <= 0.2;
        // A thin box needs only a stroke one pixel thick along four fifths of its longer side; a
        // wide one must be half filled. At 96 pixels per inch the line's box is 172 by 9 pixels
        // and needs 137, the filled rectangle's is 76 by 76 and needs 2888.
        const int needed = stroke ? std::max(r.width(), r.height()) * 4 / 5 : r.width() * r.height() / 2;
        EXPECT_GE(countColour(page, r, c.colour), needed);
        // Nothing strays far from the drawing.
        EXPECT_EQ(countColour(page, QRect(px(5.5), px(6), px(2), px(5)), c.colour), 0);
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join('|').toStdString();
}

TEST_F(ReplayTest, TextsSitOnTheTopOfTheirLineAtEveryZoom)
{
    struct Text {
        float x, y;
        QString text;
    };
    // Far enough apart to stay out of each other's search window. At 96 pixels per inch and zoom
    // 0.52 the first window covers rows 39 to 69, and the second text starts at row 74.
    const std::vector<Text> texts = {
        {1.0f, 1.0f, QStringLiteral("疫苗出库单")},
        {4.0f, 1.5f, QStringLiteral("CU2024010101")},
        {0.5f, 6.25f, QStringLiteral("乙肝疫苗 10μg 200支")},
    };
    // The two smaller zooms give fractional pixel positions, where rounding could lift a text
    // above its line.
    for (double zoom : {1.0, 0.64, 0.52}) {
        SCOPED_TRACE(zoom);
        TMWPrintObject p;
        recordThen(
            p,
            [&](TMWPrintObject& r) {
                r.SetFontInfo(songti(12));
                for (const Text& t : texts)
                    r.WriteLine(t.x, t.y, t.text);
            },
            [&](TMWPrintObject& e, TMWPages&) {
                const QImage page = drawPage(e, 1, zoom);
                // Points to inches, times 1.3 for the line, then to pixels: 20.8 at 96 pixels per
                // inch and zoom 1, rounded to 21.
                const int lineHeight = int(std::lround(12.0 / 72 * 1.3 * zoom * TMWPrintObject::NormalPixelsPerInch()));
                for (const Text& t : texts) {
                    SCOPED_TRACE(t.text.toStdString());
                    const int left = px(t.x, zoom), top = px(t.y, zoom);
                    // The Song face's hairlines come out light grey on a preview page.
                    const QRect ink = inkBox(page, QRect(left - 10, top - 10, px(4, zoom), lineHeight + 20), 224);
                    ASSERT_FALSE(ink.isEmpty());
                    EXPECT_NEAR(ink.left(), left, 2 + zoom * 2);
                    // The glyphs hang below the line's top, never above it, and stay in the line.
                    EXPECT_GE(ink.top(), top - 1);
                    EXPECT_LE(ink.top(), top + lineHeight / 3);
                    EXPECT_LE(ink.bottom(), top + lineHeight + 1);
                }
            });
    }
}

// Prints straight to the file, without a preview. The total is known only once the last page is
// begun, yet page 1 has to show it, so its number line cannot be final when it is laid out.
TEST_F(ReplayTest, PageNumberLineWritesTheRealPageNumberWhereRecorded)
{
    for (bool total : {true, false}) {
        SCOPED_TRACE(total);
        TMWPrintObject p;
        setUpJob(p);
        p.PrintPageNumbers = true;
        ASSERT_TRUE(p.Start());
        p.SetFontInfo(songti(10));
        p.SetPageNumberInfo(11.0f, QStringLiteral("ignored"), 1, total, songti(10));
        for (int page = 1; page <= 5; ++page) {
            if (page > 1)
                p.NewPage();
            p.WriteLine(1, 1, QStringLiteral("Page%1").arg(page));
        }
        ASSERT_TRUE(p.Quit());

        const auto words = pdfWords(pdfPath());
        ASSERT_EQ(pdfInfo(pdfPath()).pages, 5);
        for (int page = 1; page <= 5; ++page) {
            SCOPED_TRACE(page);
            QStringList line;
            // Points from the top: the body text at 1 in is near 72 and the number line at 11 in
            // near 792, so the limit of 756 parts them.
            for (const PdfWord& w : words)
                if (w.page == page && w.yMin > 10.5 * 72)
                    line << w.text;
            const QString expected = total ? QStringLiteral("第 %1 页 of 5").arg(page) : QStringLiteral("第 %1 页").arg(page);
            EXPECT_EQ(line.join(' '), expected);
        }
    }
}

// Notes where page 3's number text was recorded, prints that page alone, and checks that the real
// numbers stand at that position.
TEST_F(ReplayTest, PageNumberTextGoesWhereItsCommandWasRecorded)
{
    TMWPrintObject p;
    setUpJob(p);
    p.PrintPageNumbers = true;
    float x = 0, y = 0;
    recordThen(
        p,
        [&](TMWPrintObject& r) {
            // recordThen has run setUpJob again since the flag was set above, so the layout sets
            // it for itself.
            r.PrintPageNumbers = true;
            r.SetPageNumberInfo(10.0f, QString(), 1, true, songti(10));
            for (int page = 2; page <= 5; ++page)
                r.NewPage();
        },
        [&](TMWPrintObject& e, TMWPages& doc) {
            const TMWText* t = pageNumberText(*doc.Get(3));
            ASSERT_NE(t, nullptr);
            x = t->X();
            y = t->Y();
            EXPECT_EQ(t->Text(), QStringLiteral("第 1 页 of 3")) << "the recording knew page 1 and 3 pages so far";
            e.ShowPrintDialog = false;
            // Both ends of the range are 3, so the words read back below belong to that page
            // alone.
            doc.setFromPage(3);
            doc.setToPage(3);
            e.PrintFromPreview();
        });
    const auto words = pdfWords(pdfPath());
    // A 3 alone proves little, as the recorded text has one for its total. The 5 and the missing 1
    // below show that both numbers were replaced.
    const PdfWord* digit = findWord(words, QStringLiteral("3"));
    ASSERT_NE(digit, nullptr);
    EXPECT_NEAR(digit->yMin, y * 72, 2);
    const PdfWord* first = findWord(words, QStringLiteral("第"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->xMin, x * 72, 2);
    ASSERT_NE(findWord(words, QStringLiteral("5")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("1")), nullptr);
}

// Draws one layout with and without a change of unit in it and expects the two images to be equal
// pixel for pixel.
TEST_F(ReplayTest, MeasureOutsideAPageNumberLineChangesNothing)
{
    TMWPrintObject p;
    QImage withMeasure, plain;
    auto layout = [](bool measure) {
        return [measure](TMWPrintObject& r) {
            r.SetFontInfo(songti(12));
            r.SetTab(0.5f);
            if (measure)
                r.SetMeasure(mtMM);
            r.WriteLineRight(-2, QStringLiteral("END"));  // keeps the tab of inches across the call
            r.WriteLine(-1, -2, QStringLiteral("ABC"));
        };
    };
    recordThen(p, layout(true), [&](TMWPrintObject& e, TMWPages& doc) {
        // If the command were not on the page, the two images would match without proving
        // anything.
        bool hasMeasure = false;
        for (const auto& c : doc.Get(1)->Items)
            hasMeasure |= c->Command() == commMeasure;
        EXPECT_TRUE(hasMeasure);
        withMeasure = drawPage(e, 1);
        EXPECT_EQ(e.Measurement(), mtInches);
    });
    TMWPrintObject q;
    recordThen(q, layout(false), [&](TMWPrintObject& e, TMWPages&) { plain = drawPage(e, 1); });
    EXPECT_EQ(withMeasure, plain);
}

// Puts a command that is not of the class its kind calls for between a text and a rule. Drawing
// must report it once and still paint both neighbours.
TEST_F(ReplayTest, ACommandThatCannotBeAppliedCostsOnlyThatCommand)
{
    struct Case {
        CommandSet kind;
        QString message;
    };
    const std::vector<Case> cases = {
        {commText, QStringLiteral("错误.")},      {commLine, QStringLiteral("错误")},
        {commFont, QStringLiteral("错误")},       {commPageNumber, QStringLiteral("错误")},
        {commColumn, QStringLiteral("错误.")},    {commGraphic, QStringLiteral("错误.")},
        {commWritePage, QStringLiteral("错误.")},  // a page-number line with no text after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TMWPrintObject p;
        recordThen(
            p, [](TMWPrintObject& r) { r.SetFontInfo(songti(14)); },
            [&](TMWPrintObject& e, TMWPages&) {
                // A hand-made page: a text, a command of the wrong class, then a rule.
                TMWPageList page;
                page.Add(std::make_unique<TMWSetY>(2.0f));
                // White is not the letters' colour here: dark ink is looked for at this place
                // afterwards.
                page.Add(std::make_unique<TMWText>(1.0f, 2.0f, QStringLiteral("DRAWN"), clWhite));
                // The base class itself, given a kind but none of the data that goes with that
                // kind.
                page.Add(std::make_unique<TMWPrintCommand>(c.kind));
                // A rule and not a text, so that the commWritePage case finds no text behind it.
                page.Add(std::make_unique<TMWLine>(1.0f, 4.0f, 3.0f, 4.0f, 1));
                const int ppi = TMWPrintObject::NormalPixelsPerInch();
                // drawPage fetches pages from the document by number, so this hand-made one needs
                // its own canvas, a little over A4 in size.
                TImageCanvas canvas(QSize(px(8.3), px(11.7)), ppi, ppi);
                e.SetCanvas(&canvas);
                ui.messages.clear();
                e.PrintPage(page, 1);
                e.SetCanvas(nullptr);
                EXPECT_EQ(ui.texts(), QStringList{c.message});
                EXPECT_FALSE(inkBox(*canvas.Image(), QRect(px(1) - 2, px(2) - 2, px(2), px(0.5))).isEmpty());
                EXPECT_FALSE(inkBox(*canvas.Image(), QRect(px(1.5), px(4) - 2, px(1), 5)).isEmpty()) << "after it";
            });
    }
}

// Page 2 relies on settings made on page 1, and page 3 overrides them, so state left by another
// page would show. The repeats are compared with the images of the first run in order.
TEST_F(ReplayTest, APageLooksTheSameWhicheverPageWasDrawnBefore)
{
    TMWPrintObject p;
    recordThen(
        p,
        [](TMWPrintObject& r) {
            r.SetFontInfo(songti(20, fsBold));  // carried into page 2, which sets no font
            r.SetTab(0.25f);
            r.CreateColumn(1, 2.0f, 3.0f);
            r.WriteLine(1, 1, QStringLiteral("第一页"));
            r.NewPage();
            r.WriteLine(1, 1, QStringLiteral("二页：大字"));
            r.WriteLineColumnRight(1, 2, QStringLiteral("99.5"));
            r.WriteLine(-1, -2, QStringLiteral("续"));
            r.NewPage();
            // Font, tab and column all differ from page 1's, so page 2 drawn after page 3 goes
            // wrong if they linger.
            r.SetFontInfo(songti(8));
            r.SetTab(0);
            r.CreateColumn(1, 5.0f, 1.0f);
            r.WriteLine(1, 1, QStringLiteral("第三页小字"));
        },
        [&](TMWPrintObject& e, TMWPages&) {
            const QImage inOrder1 = drawPage(e, 1);
            const QImage inOrder2 = drawPage(e, 2);
            const QImage inOrder3 = drawPage(e, 3);
            EXPECT_EQ(drawPage(e, 2), inOrder2) << "after the last page";
            EXPECT_EQ(drawPage(e, 2), inOrder2) << "twice on the same surface";
            EXPECT_EQ(drawPage(e, 1), inOrder1);
            EXPECT_EQ(drawPage(e, 3), inOrder3) << "straight from the first page";
            EXPECT_EQ(drawPage(e, 1), inOrder1);
            // From here page 2 has to come out right without help from the drawings before it,
            // although its font is set only on page 1.
            forgetReplayState();
            EXPECT_EQ(drawPage(e, 2), inOrder2);
            // Page 2 really is in the large font of page 1.
            const QRect ink = inkBox(inOrder2, QRect(0, px(0.9), px(8), px(0.6)));
            // 20 points is about 0.28 in and the 8 points of page 3 about 0.11, so 0.2 tells them
            // apart.
            EXPECT_GT(ink.height(), px(0.2));
        });
}

// Draws the pages as the preview does, then prints them from the same hook. The PDF is checked
// against the layout's inches, and the preview images against the word boxes read from the PDF.
TEST_F(ReplayTest, PrintedAndPreviewedPagesPutTheTextsWhereTheyWereRecorded)
{
    TMWPrintObject p;
    struct Recorded {
        int page;
        float x, y;
        QString text;
    };
    std::vector<Recorded> recorded;
    std::vector<QImage> previewed;
    recordThen(
        p,
        [](TMWPrintObject& r) {
            r.SetFontInfo(songti(11));
            r.SetMargins(0.5f, 11.0f, 0.5f, 7.8f);
            // The first row names no y of its own and is expected at the detail top, 1.0 in.
            r.SetDetailTopBottom(1.0f, 10.0f);
            r.CreateColumn(1, 0.5f, 2.0f);
            // The right edge is at 2.5 + 1.5 = 4.0 in, where the amounts have to end.
            r.CreateColumn(2, 2.5f, 1.5f);
            for (int row = 0; row < 3; ++row) {
                // A y of -1 gives each row a line of its own. The -2 in the next two calls stays
                // on that line, and an x of -1 goes on where the last text ended.
                r.WriteLine(0.6f, -1, QStringLiteral("HBV%1").arg(row));
                r.WriteLineColumnRight(2, -2, QStringLiteral("%1.00").arg(120 + row));
                r.WriteLine(-1, -2, QStringLiteral(" ml"));
            }
            r.WriteLineCenter(8.0f, QStringLiteral("SUMMARY"));
            r.NewPage();
            // Added to a given x: NEXT, written at 2.0, is expected at 2.5 in.
            r.SetTab(0.5f);
            r.WriteLine(2.0f, 3.0f, QStringLiteral("NEXT"));
            r.WriteLineRight(4.0f, QStringLiteral("RIGHT"));
        },
        [&](TMWPrintObject& e, TMWPages& doc) {
            for (int page = 1; page <= doc.Count(); ++page)
                previewed.push_back(drawPage(e, page, 0.78));
            // What the replay writes, and where, as the printer's surface sees it.
            e.ShowPrintDialog = false;
            // drawPage leaves its zoom of 0.78 set as the scale, which must not reach the printed
            // pages.
            e.SetScale(1);
            e.PrintFromPreview();
        });
    // The recorded X of a text may be a sentinel; the printed PDF shows where the engine put it.
    const auto words = pdfWords(pdfPath());
    ASSERT_EQ(pdfInfo(pdfPath()).pages, 2);
    struct Expect {
        QString text;
        int page;
        double x, y;  // inches; x < 0: not pinned
    };
    const std::vector<Expect> expected = {
        {QStringLiteral("HBV0"), 1, 0.6, 1.0},   {QStringLiteral("HBV1"), 1, 0.6, -1}, {QStringLiteral("HBV2"), 1, 0.6, -1},
        {QStringLiteral("120.00"), 1, -1, 1.0},  {QStringLiteral("SUMMARY"), 1, -1, 8.0},
        {QStringLiteral("NEXT"), 2, 2.5, 3.0},   {QStringLiteral("RIGHT"), 2, -1, 4.0},
    };
    for (const Expect& x : expected) {
        SCOPED_TRACE(x.text.toStdString());
        const PdfWord* w = findWord(words, x.text, x.page);
        ASSERT_NE(w, nullptr);
        if (x.x >= 0) {
            EXPECT_NEAR(w->xMin, x.x * 72, 2);
        }
        if (x.y >= 0) {
            EXPECT_NEAR(w->yMin, x.y * 72, 2);
        }
        // The preview image has ink in the same box, scaled to its zoom.
        const double s = 0.78 * TMWPrintObject::NormalPixelsPerInch() / 72.0;
        // Two pixels of margin on each side, so that ink just outside the word's box is seen; the
        // checks below take the margin off again.
        const QRect box(int(w->xMin * s) - 2, int(w->yMin * s) - 2, int((w->xMax - w->xMin) * s) + 4,
                        int((w->yMax - w->yMin) * s) + 4);
        const QRect ink = inkBox(previewed[size_t(x.page - 1)], box);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.left(), box.left() + 2, 3);
        EXPECT_NEAR(ink.right(), box.right() - 2, 4);
    }
    // Column right: the amount ends at the column's right edge less the engine's 4 pixels.
    const PdfWord* amount = findWord(words, QStringLiteral("121.00"));
    ASSERT_NE(amount, nullptr);
    EXPECT_NEAR(amount->xMax, 4.0 * 72, 2);
    const PdfWord* unit = findWord(words, QStringLiteral("ml"));
    ASSERT_NE(unit, nullptr);
    EXPECT_GT(unit->xMin, amount->xMax) << "continues after the amount";
    // The text begins with a space, about half the 11 point size, so a limit of 6 points leaves no
    // room for a wider gap.
    EXPECT_LT(unit->xMin, amount->xMax + 6);
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join('|').toStdString();
}

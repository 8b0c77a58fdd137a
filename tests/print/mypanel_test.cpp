// The panel control on the offscreen platform: defaults, border room, fill, grid, caption,
// disabled look, the children's enabled memory and the repaint rules.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QPaintEvent>
#include <QPainter>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "print/mypanelUnit2.h"

namespace {

using P = TmyRzCustomPanel;

// These colours are compared for exact equality, so each one differs from the rest. A pixel then
// tells which layer produced it: parent, fill, grid, caption or one half of the embossed text.
const QColor kHost(255, 0, 0);        // the parent's background
const QColor kFill(255, 255, 255);    // the panel's Color
const QColor kGrid(0, 0, 255);
const QColor kText(0, 0, 0);
const QColor kLight(255, 255, 0);     // button highlight
const QColor kDark(0, 128, 0);        // button shadow

// A panel that counts its paint events and collects their regions.
class ProbePanel : public TmyRzPanel {
public:
    using TmyRzPanel::TmyRzPanel;
    // Paint events since the last reset(). Grabbing the panel also goes through paintEvent, so
    // tests that check this counter avoid grabs between reset() and the check.
    int paints = 0;
    // Union of the event regions since the last reset(), so its bounding rectangle covers
    // everything repainted even when the work came in several events.
    QRegion painted;
    void reset()
    {
        paints = 0;
        painted = QRegion();
    }

protected:
    // The event is recorded before it is passed on, and the base class still does the real
    // painting, so the probe looks and behaves like a plain panel.
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        painted += e->region();
        TmyRzPanel::paintEvent(e);
    }
};

// A child whose repaints can be counted, used to show that a change on the panel reaches the
// children and not just the panel's own surface.
class CountingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        QPushButton::paintEvent(e);
    }
};

// A shown window with a red background holding one panel at (10, 10).
class PanelTest : public ::testing::Test {
protected:
    // Runs before each test. The panel is created before the host is shown, so it becomes visible
    // together with it. A failed ASSERT here keeps the test body from running on a window that
    // never appeared.
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        QPalette hp = host->palette();
        hp.setColor(QPalette::Window, kHost);
        host->setPalette(hp);
        host->setAutoFillBackground(true);
        host->resize(400, 300);
        // The host owns the panel through the Qt parent link, so the raw pointer stays valid as
        // long as the host does and must not be deleted separately.
        panel = new ProbePanel(host.get());
        QPalette pp = panel->palette();
        pp.setColor(QPalette::WindowText, kText);
        pp.setColor(QPalette::Light, kLight);
        pp.setColor(QPalette::Dark, kDark);
        panel->setPalette(pp);
        QFont f = panel->font();
        f.setPixelSize(16);
        // Without antialiasing the caption's pixels are exactly the text colour. Smoothed edges
        // would be blends that countColour and inkBox do not match.
        f.setStyleStrategy(QFont::NoAntialias);
        panel->setFont(f);
        panel->setColor(kFill);
        panel->setGridColor(kGrid);
        panel->setGeometry(10, 10, 100, 50);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // Drains the first layout and paint events, so that a test starts from a window with
        // nothing pending.
        settle();
    }

    // update() merely schedules a repaint, so tests call this before reading pixels or counters.
    // The second pass picks up events that handlers posted during the first one.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Renders the panel alone. The conversion to RGB32 gives opaque pixels in a known format,
    // which lets them compare equal to the opaque colour constants. Use it when the panel fills
    // its own background; otherwise grabShown() is the one that includes the parent.
    QImage grabPanel() { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The panel as it shows on its parent (parent pixels where it paints none).
    QImage grabShown()
    {
        // geometry() is in the parent's coordinates, which is what a grab of the host expects.
        // Pixel (0, 0) of the result is therefore the panel's top left corner, as in grabPanel().
        return host->grab(panel->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Destroying the host at the end of a test also deletes the panel and the buttons a test put
    // on it.
    std::unique_ptr<QWidget> host;
    ProbePanel* panel = nullptr;
};

// Counts exact matches: each comparison adds 0 or 1. A blended pixel counts as no match, so a
// total equal to width times height proves that the area has one single colour.
int countColour(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

// Bounding box of the pixels of one colour (null when there are none).
QRect inkBox(const QImage& img, const QColor& c)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives just that pixel.
    // Matches at (3, 4) and (7, 5) end up as x 3, y 4, width 5, height 2.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                box |= QRect(x, y, 1, 1);
    return box;
}

// ---- defaults

TEST(PanelDefaults, PropertiesAsConstructed)
{
    // A panel without a parent takes the application palette, so the expected colours can be read
    // from there instead of being fixed numbers.
    TmyRzPanel p;
    const QPalette pal = QApplication::palette();
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    const QColor shadow = pal.color(QPalette::Active, QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Light);
    // The enum and quint16 values go through fromValue so that the variant holds that very type
    // and not a plain int.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"AlignmentVertical", QVariant::fromValue(P::avCenter)},
        {"BorderInner", QVariant::fromValue(P::fsNone)},
        {"BorderOuter", QVariant::fromValue(P::fsRaised)},
        {"BorderSides", QVariant::fromValue(P::TSides(P::sdLeft | P::sdTop | P::sdRight | P::sdBottom))},
        {"BorderColor", face},
        {"BorderHighlight", highlight},
        {"BorderShadow", shadow},
        {"FlatColor", shadow},
        {"FlatColorAdjustment", 30},
        {"VisualStyle", QVariant::fromValue(P::vsWinXP)},
        {"GradientColorStyle", QVariant::fromValue(P::gcsSystem)},
        {"GradientColorStart", QColor(0xFFFFFF)},
        {"GradientColorStop", face},
        {"GradientDirection", QVariant::fromValue(P::gdHorizontalEnd)},
        {"ShowGrid", false},
        {"GridStyle", QVariant::fromValue(P::gsDots)},
        {"GridColor", shadow},
        {"GridXSize", QVariant::fromValue(quint16(8))},
        {"GridYSize", QVariant::fromValue(quint16(8))},
        {"Transparent", false},
        {"TextMargin", 0},
        {"WordWrap", true},
        {"ShowDockClientCaptions", true},
        {"Alignment", QVariant::fromValue(P::taCenter)},
        {"BevelWidth", 1},
        {"BorderWidth", 0},
        {"Caption", QString()},
        {"Color", face},
        {"DockSite", false},
        {"FullRepaint", true},
        {"Locked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // indexOfProperty gives -1 for a name that is not declared as a property. That ends the
        // test, since there is nothing to read, whereas a wrong value is reported and the loop
        // goes on to the next property.
        const int idx = p.metaObject()->indexOfProperty(c.name);
        ASSERT_GE(idx, 0) << "not published";
        const QVariant v = p.metaObject()->property(idx).read(&p);
        EXPECT_EQ(v, c.value) << v.toString().toStdString();
    }
    EXPECT_TRUE(p.EnabledList().isEmpty());
    // A default panel is not transparent and not in the gradient style, so it fills its whole area
    // and may declare itself opaque.
    EXPECT_TRUE(p.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(PanelDefaults, LayoutEntriesSetByName)
{
    // Window layouts set the published properties by name, enums by their key names.
    TmyRzPanel p;
    // setProperty returns false when the text cannot be turned into the enum, so the return value
    // checks the key name and the getter checks that the value arrived.
    EXPECT_TRUE(p.setProperty("VisualStyle", QStringLiteral("vsClassic")));
    EXPECT_EQ(p.VisualStyle(), P::vsClassic);
    EXPECT_TRUE(p.setProperty("AlignmentVertical", QStringLiteral("avBottom")));
    EXPECT_EQ(p.AlignmentVertical(), P::avBottom);
    // Flags are given as key names joined by "|". Their order does not matter, as the comparison
    // is on the combined bits.
    EXPECT_TRUE(p.setProperty("BorderSides", QStringLiteral("sdTop|sdLeft")));
    EXPECT_EQ(p.BorderSides(), P::TSides(P::sdTop | P::sdLeft));

    // The older Boolean entry: True means the gradient style, False changes nothing.
    p.setProperty("UseGradients", false);
    // The style is still vsClassic from the first step. As that differs from the default vsWinXP,
    // both a switch to gradient and a reset to the default would be noticed here.
    EXPECT_EQ(p.VisualStyle(), P::vsClassic);
    p.setProperty("UseGradients", true);
    EXPECT_EQ(p.VisualStyle(), P::vsGradient);
}

TEST(PanelDefaults, GradientColoursOnlyWhenCustom)
{
    TmyRzPanel p;
    p.setGradientColorStart(Qt::red);
    p.setGradientColorStop(Qt::blue);
    // Both outputs start as black, a colour the panel was not given, so an untouched argument can
    // be told from a written one. A caller has to initialise its variables, because with gcsSystem
    // the call leaves them as they are.
    QColor a(Qt::black), b(Qt::black);
    p.GetGradientColors(a, b);
    EXPECT_EQ(a, QColor(Qt::black));
    EXPECT_EQ(b, QColor(Qt::black));
    p.setGradientColorStyle(P::gcsCustom);
    p.GetGradientColors(a, b);
    EXPECT_EQ(a, QColor(Qt::red));
    EXPECT_EQ(b, QColor(Qt::blue));
}

// ---- border room

TEST(PanelBorders, RoomOfFrameStylesAndSides)
{
    const P::TSides all(P::sdLeft | P::sdTop | P::sdRight | P::sdBottom);
    // Room per frame style as the rows show it: raised takes 2 pixels, flat takes 1, status and
    // popup take BevelWidth. Outer and inner add up, so raised plus flat is 3. Margins are in the
    // order left, top, right, bottom; sides left and bottom with popup at bevel 4 give {4, 0, 0,
    // 4}.
    const struct {
        const char* what;
        P::TFrameStyleEx outer, inner;
        P::TSides sides;
        int bevel, borderWidth;
        QMargins room;       // client rectangle inside (0, 0, 100, 50)
        QMargins childRoom;  // where the layout puts the children (BorderWidth added)
    } cases[] = {
        {"none", P::fsNone, P::fsNone, all, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"raised all sides", P::fsRaised, P::fsNone, all, 1, 0, {2, 2, 2, 2}, {2, 2, 2, 2}},
        {"raised top only", P::fsRaised, P::fsNone, P::TSides(P::sdTop), 1, 0, {0, 2, 0, 0}, {0, 2, 0, 0}},
        {"flat", P::fsFlat, P::fsNone, all, 1, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"status takes bevel width", P::fsStatus, P::fsNone, all, 3, 0, {3, 3, 3, 3}, {3, 3, 3, 3}},
        {"popup takes bevel width", P::fsNone, P::fsPopup, P::TSides(P::sdLeft | P::sdBottom), 4, 0,
         {4, 0, 0, 4}, {4, 0, 0, 4}},
        {"outer and inner add", P::fsRaised, P::fsFlat, all, 1, 0, {3, 3, 3, 3}, {3, 3, 3, 3}},
        {"flat rounded", P::fsFlatRounded, P::fsGroove, P::TSides(P::sdRight), 1, 0, {0, 0, 4, 0}, {0, 0, 4, 0}},
        {"border width only for children", P::fsRaised, P::fsNone, all, 1, 5, {2, 2, 2, 2}, {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TmyRzPanel p;
        auto* lay = new QVBoxLayout(&p);
        // With no margins of its own, the layout gives the label exactly the rectangle that the
        // panel leaves for children, so the label's geometry measures the border room.
        lay->setContentsMargins(0, 0, 0, 0);
        auto* child = new QLabel(&p);
        lay->addWidget(child);
        p.setBorderOuter(P::fsNone);
        p.resize(100, 50);
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        // Confirms the starting point: without a frame the label fills the panel. Any later shift
        // then comes from the setters below and not from the first layout.
        ASSERT_EQ(child->geometry(), QRect(0, 0, 100, 50));
        p.setBevelWidth(c.bevel);
        p.setBorderWidth(c.borderWidth);
        p.setBorderOuter(c.outer);
        p.setBorderInner(c.inner);
        p.setBorderSides(c.sides);
        // The client rectangle leaves out the frame room but not BorderWidth. With raised and
        // BorderWidth 5 it is (2, 2, 96, 46).
        EXPECT_EQ(p.GetClientRect(), QRect(0, 0, 100, 50).marginsRemoved(c.room));
        QRect shrunk(0, 0, 100, 50);
        // FixClientRect changes the rectangle in place, and with true it takes off BorderWidth as
        // well. For raised and BorderWidth 5 that is 2 + 5 = 7 on each side, leaving (7, 7, 86,
        // 36).
        p.FixClientRect(shrunk, true);
        EXPECT_EQ(shrunk, QRect(0, 0, 100, 50).marginsRemoved(c.childRoom));
        // The children are realigned at once, without waiting for the event loop.
        EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 50).marginsRemoved(c.childRoom));
    }
}

// The frame room must be taken off once. A dock site reports its whole area as client rectangle,
// so AdjustClientRect removes the frame room there. Otherwise GetClientRect has already removed
// it, and AdjustClientRect takes BorderWidth alone.
TEST(PanelBorders, DockSiteKeepsWholeClientRect)
{
    TmyRzPanel p;
    p.resize(100, 50);
    p.setDockSite(true);
    EXPECT_EQ(p.GetClientRect(), QRect(0, 0, 100, 50));
    QRect r(0, 0, 100, 50);
    p.setBorderWidth(1);
    p.AdjustClientRect(r);
    EXPECT_EQ(r, QRect(3, 3, 94, 44));  // BorderWidth, then the raised room
    p.setDockSite(false);
    // The rectangle is changed in place, so it is set back before the second measurement. Now just
    // the BorderWidth of 1 comes off, giving (1, 1, 98, 48).
    r = QRect(0, 0, 100, 50);
    p.AdjustClientRect(r);
    EXPECT_EQ(r, QRect(1, 1, 98, 48));
}

// A bottom or right aligned panel that changes size must grow away from its docked edge. Bottom:
// from y 100 and height 50 the edge is at 150, so height 80 gives y 150 - 80 = 70. Right: the edge
// is at 150 + 50 = 200, so width 100 gives x 100. The alTop and alNone rows show that other
// alignments take the asked position unchanged.
TEST(PanelBorders, BottomAndRightAlignedKeepTheirEdge)
{
    QWidget host;
    TmyRzPanel p(&host);
    const struct {
        P::TAlign align;
        QRect asked, expected;
    } cases[] = {
        {P::alBottom, QRect(0, 100, 200, 80), QRect(0, 70, 200, 80)},
        {P::alRight, QRect(150, 0, 100, 50), QRect(100, 0, 100, 50)},
        {P::alTop, QRect(0, 100, 200, 80), QRect(0, 100, 200, 80)},
        {P::alNone, QRect(150, 0, 100, 50), QRect(150, 0, 100, 50)},
    };
    for (const auto& c : cases) {
        // Puts the panel at the position whose bottom or right edge has to be kept. The right
        // aligned case needs its own start, as its edge is measured along x.
        p.setGeometry(c.align == P::alRight ? QRect(150, 0, 50, 50) : QRect(0, 100, 200, 50));
        p.setAlign(c.align);
        p.SetBounds(c.asked.x(), c.asked.y(), c.asked.width(), c.asked.height());
        EXPECT_EQ(p.geometry(), c.expected) << int(c.align);
    }
}

// ---- fill and background

TEST_F(PanelTest, FillByVisualStyle)
{
    const struct {
        const char* what;
        P::TRzVisualStyle style;
        bool transparent;
        P::TGradientDirection direction;
        QColor shown;  // what shows at a pixel without grid or caption
    } cases[] = {
        {"classic", P::vsClassic, false, P::gdHorizontalEnd, kFill},
        {"xp", P::vsWinXP, false, P::gdHorizontalEnd, kFill},
        {"transparent", P::vsWinXP, true, P::gdHorizontalEnd, kHost},
        {"transparent classic", P::vsClassic, true, P::gdHorizontalEnd, kHost},
        // The gradient style paints no background whatever its direction.
        {"gradient", P::vsGradient, false, P::gdHorizontalEnd, kHost},
        {"gradient vertical", P::vsGradient, false, P::gdVerticalCenter, kHost},
        {"gradient diagonal", P::vsGradient, false, P::gdDiagonalUp, kHost},
        {"gradient big box", P::vsGradient, false, P::gdBigSquareBox, kHost},
    };
    // Black to white custom colours make a gradient visible if one were drawn: its pixels would
    // differ from the red parent and lower the count.
    panel->setGradientColorStyle(P::gcsCustom);
    panel->setGradientColorStart(Qt::black);
    panel->setGradientColorStop(Qt::white);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->setVisualStyle(c.style);
        panel->setTransparent(c.transparent);
        panel->setGradientDirection(c.direction);
        settle();
        // The parent's red shows up only in a grab through the host, which is why this test does
        // not use grabPanel().
        const QImage img = grabShown();
        // There is no grid or caption, so all 5000 pixels must have one colour. This also proves
        // that the default raised outer frame takes room without drawing any line.
        EXPECT_EQ(countColour(img, c.shown), 100 * 50);
    }
}

TEST_F(PanelTest, GridAndCaptionDrawnWithoutBackground)
{
    for (P::TRzVisualStyle style : {P::vsGradient, P::vsWinXP}) {
        for (bool transparent : {true, false}) {
            // A vsWinXP panel that is not transparent fills its background, so it does not belong
            // here. The three remaining combinations leave the parent visible.
            if (style == P::vsWinXP && !transparent)
                continue;
            SCOPED_TRACE(::testing::Message() << "style " << style << " transparent " << transparent);
            panel->setVisualStyle(style);
            panel->setTransparent(transparent);
            panel->setShowGrid(true);
            panel->setCaption(QStringLiteral("WM"));
            settle();
            const QImage img = grabShown();
            // With the default 8 by 8 dots, (7, 7) is the first grid point. (2, 2) is off the grid
            // and far from the centred caption, so the parent must show there.
            EXPECT_EQ(img.pixelColor(7, 7), kGrid);
            EXPECT_EQ(img.pixelColor(2, 2), kHost);
            EXPECT_GT(countColour(img, kText), 10);
        }
    }
}

// The attribute tells Qt that the widget paints every pixel, so Qt skips drawing the parent below
// it. It has to go off as soon as the background is not painted, or old content would remain in
// those pixels. Both Transparent and the gradient style lead to that.
TEST_F(PanelTest, OpaqueExactlyWhenPaintingItsBackground)
{
    EXPECT_TRUE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
    panel->setTransparent(true);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
    panel->setTransparent(false);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
    panel->setVisualStyle(P::vsGradient);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
}

// ---- grid

TEST_F(PanelTest, GridPixels)
{
    // Grid lines lie at size - 1 and then every size pixels, so the last pixel of each cell is
    // marked. For 10 by 20, x runs 9, 19, ..., 99 and y is 19 and 39, which makes 10 * 2 = 20
    // dots. A size of zero drops the lines of that direction, and dots need both sizes. With x
    // size 0, solid lines leave 6 rows of 100, so 600 pixels.
    const struct {
        const char* what;
        P::TRzGridStyle style;
        quint16 xs, ys;
        int count;  // grid pixels in the 100 by 50 panel
        QList<QPoint> on, off;
    } cases[] = {
        // 12 columns, 6 rows: x = 7, 15, ..., 95 and y = 7, 15, ..., 47.
        {"dots", P::gsDots, 8, 8, 72, {{7, 7}, {95, 7}, {7, 47}, {95, 47}, {15, 15}},
         {{0, 0}, {8, 7}, {7, 8}, {103 - 8, 46}, {99, 49}, {6, 6}}},
        {"dots 10 by 20", P::gsDots, 10, 20, 20, {{9, 19}, {99, 39}}, {{9, 49}, {19, 29}}},
        {"dots no x size", P::gsDots, 0, 8, 0, {}, {{7, 7}}},
        {"dots no y size", P::gsDots, 8, 0, 0, {}, {{7, 7}}},
        // Full-length lines: 12 * 50 + 6 * 100 less the 72 crossings.
        {"solid", P::gsSolidLines, 8, 8, 1128, {{7, 0}, {7, 49}, {0, 7}, {99, 7}, {95, 30}, {50, 47}},
         {{8, 0}, {6, 49}, {0, 8}, {99, 48}, {96, 30}}},
        {"solid no x size", P::gsSolidLines, 0, 8, 600, {{0, 7}, {99, 47}}, {{7, 0}, {7, 49}}},
        {"solid no y size", P::gsSolidLines, 8, 0, 600, {{7, 0}, {95, 49}}, {{0, 7}, {99, 47}}},
        // Every second pixel from one after the start: 12 * 25 + 6 * 50 less 72 shared ones.
        {"dotted", P::gsDottedLines, 8, 8, 528, {{7, 1}, {7, 49}, {1, 7}, {99, 7}, {95, 3}},
         {{7, 0}, {7, 2}, {0, 7}, {2, 7}, {8, 1}}},
        {"dotted no sizes", P::gsDottedLines, 0, 0, 0, {}, {{7, 1}, {1, 7}}},
    };
    panel->setShowGrid(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->setGridStyle(c.style);
        panel->SetGridSize(c.xs, c.ys);
        settle();
        const QImage img = grabPanel();
        // The exact count catches extra or missing pixels anywhere, while the two point lists
        // below catch a grid of the right size in the wrong place.
        EXPECT_EQ(countColour(img, kGrid), c.count);
        for (QPoint pt : c.on)
            EXPECT_EQ(img.pixelColor(pt), kGrid) << pt.x() << "," << pt.y();
        for (QPoint pt : c.off)
            EXPECT_EQ(img.pixelColor(pt), kFill) << pt.x() << "," << pt.y();
    }
    // Switching the grid off has to clear the pixels already drawn, which works because the fill
    // covers the whole panel again.
    panel->setShowGrid(false);
    settle();
    EXPECT_EQ(countColour(grabPanel(), kGrid), 0);
}

TEST_F(PanelTest, GridSpansTheBorderRoom)
{
    // The borders only take room for the children; the grid covers the whole panel.
    panel->setBorderOuter(P::fsRaised);
    panel->setBorderInner(P::fsFlatBold);
    panel->setShowGrid(true);
    panel->setGridStyle(P::gsSolidLines);
    // With step 2 the lines fall on the odd coordinates. (1, 0) is on the first vertical line and
    // (99, 49) on the last of both directions, and both points lie inside the room taken by the
    // frames.
    panel->SetGridSize(2, 2);
    settle();
    const QImage img = grabPanel();
    EXPECT_EQ(img.pixelColor(1, 0), kGrid);
    EXPECT_EQ(img.pixelColor(99, 49), kGrid);
}

// ---- caption

TEST_F(PanelTest, CaptionPlacement)
{
    panel->resize(200, 120);
    const QString text = QStringLiteral("WMW");
    const QFontMetrics fm(panel->font());
    const int H = fm.height();
    // Expected line tops come from the height H of one line. The bottom rows leave one pixel free:
    // with H = 20 the top is 120 - 20 - 1 = 99, and with margin 10 it is 110 - 20 - 1 = 89. In the
    // centre the margin cancels out, as it narrows the panel equally from above and below, so the
    // top is 50 with or without it.
    const struct {
        const char* what;
        P::TAlignmentVertical vert;
        P::TAlignment horz;
        int margin;
        int top;  // top of the caption's line
        int left, right;  // where the ink must lie horizontally
    } cases[] = {
        {"top left", P::avTop, P::taLeftJustify, 0, 0, 0, 200 / 2},
        {"centre", P::avCenter, P::taCenter, 0, (120 - H) / 2, 50, 150},
        {"bottom right", P::avBottom, P::taRightJustify, 0, 120 - H - 1, 200 / 2, 200},
        {"top with margin", P::avTop, P::taLeftJustify, 10, 10, 10, 200 / 2},
        {"bottom with margin", P::avBottom, P::taRightJustify, 10, 110 - H - 1, 200 / 2, 190},
        {"centre with margin", P::avCenter, P::taLeftJustify, 10, (120 - H) / 2, 10, 200 / 2},
    };
    panel->setCaption(text);
    // Where the ink starts below the top of its line.
    panel->setAlignmentVertical(P::avTop);
    settle();
    // At avTop with no margin the line begins at y 0, so the ink's top equals the empty space
    // above the letters. That space depends on the font and not on the placement, so it can be
    // added to each expected line top below.
    const int inkOffset = inkBox(grabPanel(), kText).top();
    ASSERT_GE(inkOffset, 0);
    ASSERT_LT(inkOffset, H / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->setAlignmentVertical(c.vert);
        panel->setAlignment(c.horz);
        panel->setTextMargin(c.margin);
        settle();
        const QRect ink = inkBox(grabPanel(), kText);
        // Needed before the positions are read, since a null box still returns coordinates that
        // could look plausible.
        ASSERT_FALSE(ink.isNull());
        EXPECT_EQ(ink.top(), c.top + inkOffset);
        EXPECT_LT(ink.bottom(), c.top + H);
        EXPECT_GE(ink.left(), c.left);
        EXPECT_LT(ink.right(), c.right);
        if (c.horz == P::taCenter) {
            EXPECT_NEAR(ink.center().x(), 100, 3);
        }
        if (c.horz == P::taLeftJustify) {
            // The 2 pixels, like the 3 at the right edge, allow for the blank space that glyphs
            // carry at their sides.
            EXPECT_LE(ink.left(), c.margin + 2);
        }
        if (c.horz == P::taRightJustify) {
            EXPECT_GE(ink.right(), 200 - c.margin - 3);
        }
    }
}

TEST_F(PanelTest, CaptionTallerThanPanelStaysAtTopForBottomAlignment)
{
    // avBottom never moves the caption above the top margin.
    panel->resize(200, 10);
    // The line is taller than the 10 pixel panel. With H = 20 the bottom rule alone would give 10
    // - 2 - 20 - 1 = -13, above the panel; the caption starts at the margin of 2 instead.
    panel->setCaption(QStringLiteral("WMW"));
    panel->setAlignmentVertical(P::avBottom);
    panel->setTextMargin(2);
    settle();
    const QRect ink = inkBox(grabPanel(), kText);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 2);
}

TEST_F(PanelTest, WordWrap)
{
    panel->resize(80, 200);
    panel->setAlignmentVertical(P::avTop);
    panel->setAlignment(P::taLeftJustify);
    panel->setCaption(QStringLiteral("WMW WMW WMW WMW"));
    const QFontMetrics fm(panel->font());
    settle();
    const QRect wrapped = inkBox(grabPanel(), kText);
    // Ink higher than two line spacings means at least three lines, so the text was broken more
    // than once. The panel is 200 high to leave room for them.
    EXPECT_GT(wrapped.height(), 2 * fm.lineSpacing());
    EXPECT_LT(wrapped.right(), 80);

    panel->setWordWrap(false);
    settle();
    const QRect oneLine = inkBox(grabPanel(), kText);
    EXPECT_LT(oneLine.height(), fm.height());
    // Without wrapping the text is wider than the panel and gets cut at its edge, so ink close to
    // the 80 pixel limit shows that the line was neither broken nor shortened.
    EXPECT_GE(oneLine.right(), 70) << "one line runs on to the panel's edge";
}

TEST_F(PanelTest, CaptionTabsAndMnemonic)
{
    panel->setAlignment(P::taLeftJustify);
    panel->resize(300, 50);
    panel->setCaption(QStringLiteral("W\tM"));
    settle();
    // Widths of the ink are compared, which does not depend on where the caption starts. The panel
    // is 300 wide so that the expanded tab is not cut off.
    const int tabbed = inkBox(grabPanel(), kText).width();
    panel->setCaption(QStringLiteral("WM"));
    settle();
    EXPECT_GT(tabbed, inkBox(grabPanel(), kText).width() + 10) << "tab not expanded";

    // "&" marks the next letter and is not drawn; "&&" draws one "&".
    const int plain = inkBox(grabPanel(), kText).width();
    panel->setCaption(QStringLiteral("W&M"));
    settle();
    EXPECT_NEAR(inkBox(grabPanel(), kText).width(), plain, 2);
    panel->setCaption(QStringLiteral("W&&M"));
    settle();
    EXPECT_GT(inkBox(grabPanel(), kText).width(), plain + 5);
}

// A disabled caption is drawn twice, in the highlight and in the shadow colour, and not at all in
// the text colour. Both colours are first shown to be absent while the panel is enabled, so that
// finding them later is down to the disabled state.
TEST_F(PanelTest, DisabledCaptionIsEmbossed)
{
    panel->resize(200, 60);
    panel->setCaption(QStringLiteral("WMW"));
    settle();
    QImage img = grabPanel();
    EXPECT_GT(countColour(img, kText), 20);
    EXPECT_EQ(countColour(img, kLight), 0);
    EXPECT_EQ(countColour(img, kDark), 0);

    panel->setEnabled(false);
    settle();
    img = grabPanel();
    EXPECT_EQ(countColour(img, kText), 0);
    const QRect light = inkBox(img, kLight), dark = inkBox(img, kDark);
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    // The highlight copy sits one pixel to the right of and below the shadow copy. The lower right
    // corner is compared because the highlight extends past the shadow there and cannot be covered
    // by it.
    EXPECT_EQ(light.bottomRight(), dark.bottomRight() + QPoint(1, 1));

    panel->setEnabled(true);
    settle();
    img = grabPanel();
    EXPECT_EQ(countColour(img, kLight), 0);
    EXPECT_GT(countColour(img, kText), 20);
}

// ---- children's enabled state

TEST_F(PanelTest, DisablingRemembersWhichChildrenWereEnabled)
{
    auto* on = new QPushButton(QStringLiteral("on"), panel);
    auto* off = new QPushButton(QStringLiteral("off"), panel);
    // Disabled on its own account, before the panel is. This is the state that a later enabling of
    // the panel must not undo.
    off->setEnabled(false);

    panel->setEnabled(false);
    EXPECT_FALSE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    const auto& list = panel->EnabledList();
    // Stops the test if the size differs, because the entries are then read by index. There is one
    // entry for each child in the order of creation: "1" or "0" for its state before, and the
    // child itself.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].first, QStringLiteral("1"));
    EXPECT_EQ(list[0].second, on);
    EXPECT_EQ(list[1].first, QStringLiteral("0"));
    EXPECT_EQ(list[1].second, off);

    // A child added while disabled was never recorded: it is enabled with the panel.
    auto* late = new QPushButton(QStringLiteral("late"), panel);
    // Qt disables a child that is added to a disabled parent, so the button is off although it has
    // no entry in the list.
    EXPECT_FALSE(late->isEnabled());

    panel->setEnabled(true);
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(late->isEnabled());

    // A second round records the states anew.
    off->setEnabled(true);
    on->setEnabled(false);
    panel->setEnabled(false);
    panel->setEnabled(true);
    EXPECT_FALSE(on->isEnabled());
    EXPECT_TRUE(off->isEnabled());
}

// Here setEnabled is called on the parent, and the panel learns of the change just through Qt
// passing it down. The children's states must come out the same as when the panel itself is
// switched.
TEST_F(PanelTest, DisabledThroughItsParent)
{
    auto* on = new QPushButton(QStringLiteral("on"), panel);
    auto* off = new QPushButton(QStringLiteral("off"), panel);
    off->setEnabled(false);
    host->setEnabled(false);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(on->isEnabled());
    host->setEnabled(true);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
}

TEST_F(PanelTest, DeletedChildIsForgotten)
{
    auto* gone = new QPushButton(QStringLiteral("gone"), panel);
    auto* stays = new QPushButton(QStringLiteral("stays"), panel);
    panel->setEnabled(false);
    // The button is deleted while the panel holds a recorded state for it. Enabling the panel
    // afterwards must not touch the deleted object, and the remaining child must still be
    // restored.
    delete gone;
    panel->setEnabled(true);
    EXPECT_TRUE(stays->isEnabled());
}

// ---- repaint rules

TEST_F(PanelTest, PropertyWritesRepaintOnlyOnChange)
{
    // The stored values to write back. face and shadow also serve GradientColorStop and FlatColor,
    // which start out with the same colours as BorderColor and BorderShadow.
    const QColor face = panel->BorderColor(), light = panel->BorderHighlight(), shadow = panel->BorderShadow();
    const P::TSides all = panel->BorderSides();
    // Writing false has to reproduce the value the fixture's panel holds, or the first check
    // fails. That is why WordWrap, whose default is true, passes !d. A repaint is expected even if
    // nothing visible changes at the moment, as with GridStyle while the grid is off.
    const struct {
        const char* what;
        std::function<void(bool)> write;  // false: the stored value again; true: another one
        bool repaints;
    } cases[] = {
        {"AlignmentVertical", [&](bool d) { panel->setAlignmentVertical(d ? P::avTop : P::avCenter); }, true},
        {"BorderColor", [&](bool d) { panel->setBorderColor(d ? QColor(Qt::cyan) : face); }, true},
        {"BorderInner", [&](bool d) { panel->setBorderInner(d ? P::fsFlat : P::fsNone); }, true},
        {"BorderOuter", [&](bool d) { panel->setBorderOuter(d ? P::fsFlat : P::fsRaised); }, true},
        {"BorderSides", [&](bool d) { panel->setBorderSides(d ? P::TSides(P::sdTop) : all); },
         true},
        {"BorderHighlight",
         [&](bool d) { panel->setBorderHighlight(d ? QColor(Qt::cyan) : light); }, true},
        {"BorderShadow", [&](bool d) { panel->setBorderShadow(d ? QColor(Qt::cyan) : shadow); },
         true},
        {"FlatColor", [&](bool d) { panel->setFlatColor(d ? QColor(Qt::cyan) : shadow); }, true},
        {"FlatColorAdjustment", [&](bool d) { panel->setFlatColorAdjustment(d ? 10 : 30); }, true},
        {"VisualStyle", [&](bool d) { panel->setVisualStyle(d ? P::vsClassic : P::vsWinXP); }, true},
        {"GradientColorStyle", [&](bool d) { panel->setGradientColorStyle(d ? P::gcsMSOffice : P::gcsSystem); },
         true},
        {"GradientColorStart", [&](bool d) { panel->setGradientColorStart(d ? Qt::cyan : QColor(0xFFFFFF)); },
         true},
        {"GradientColorStop",
         [&](bool d) { panel->setGradientColorStop(d ? QColor(Qt::cyan) : face); }, true},
        {"GradientDirection",
         [&](bool d) { panel->setGradientDirection(d ? P::gdSquareBox : P::gdHorizontalEnd); }, true},
        {"ShowGrid", [&](bool d) { panel->setShowGrid(d); }, true},
        {"GridStyle", [&](bool d) { panel->setGridStyle(d ? P::gsSolidLines : P::gsDots); }, true},
        {"GridColor", [&](bool d) { panel->setGridColor(d ? Qt::cyan : kGrid); }, true},
        {"GridXSize", [&](bool d) { panel->setGridXSize(d ? 4 : 8); }, true},
        {"GridYSize", [&](bool d) { panel->setGridYSize(d ? 4 : 8); }, true},
        {"SetGridSize", [&](bool d) { panel->SetGridSize(d ? 5 : 8, d ? 6 : 8); }, true},
        {"Transparent", [&](bool d) { panel->setTransparent(d); }, true},
        {"TextMargin", [&](bool d) { panel->setTextMargin(d ? 3 : 0); }, true},
        {"WordWrap", [&](bool d) { panel->setWordWrap(!d); }, true},
        {"Alignment", [&](bool d) { panel->setAlignment(d ? P::taLeftJustify : P::taCenter); }, true},
        {"BevelWidth", [&](bool d) { panel->setBevelWidth(d ? 2 : 1); }, true},
        {"BorderWidth", [&](bool d) { panel->setBorderWidth(d ? 2 : 0); }, true},
        {"Caption", [&](bool d) { panel->setCaption(d ? QStringLiteral("x") : QString()); }, true},
        {"Color", [&](bool d) { panel->setColor(d ? Qt::cyan : kFill); }, true},
        // Plain stored settings.
        {"ShowDockClientCaptions", [&](bool d) { panel->setShowDockClientCaptions(!d); }, false},
        {"FullRepaint", [&](bool d) { panel->setFullRepaint(!d); }, false},
        {"Locked", [&](bool d) { panel->setLocked(d); }, false},
        {"DockSite", [&](bool d) { panel->setDockSite(d); }, false},
        {"Align", [&](bool d) { panel->setAlign(d ? P::alTop : P::alNone); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->reset();
        // The same value must cause no paint at all. This comes first, while the counter is zero
        // and the panel still holds its original value.
        c.write(false);
        settle();
        EXPECT_EQ(panel->paints, 0) << "same value repainted";
        c.write(true);
        settle();
        EXPECT_EQ(panel->paints > 0, c.repaints);
        // Puts the original value back so that the next case starts from the same panel. The
        // settle() after it uses up this repaint, which would otherwise be counted in the next
        // case.
        c.write(false);
        settle();
    }
}

TEST_F(PanelTest, TransparentRepaintsEveryChild)
{
    auto* a = new CountingButton(QStringLiteral("a"), panel);
    auto* b = new CountingButton(QStringLiteral("b"), panel);
    a->setGeometry(5, 5, 30, 20);
    b->setGeometry(50, 5, 30, 20);
    // The panel is already visible, and Qt does not show children added later on its own, so both
    // buttons need an explicit show().
    a->show();
    b->show();
    settle();
    a->paints = b->paints = 0;
    // Writing the value that is already stored must leave the children alone. Only the real change
    // below may repaint them, and it has to reach both, since what lies behind them is now the
    // parent.
    panel->setTransparent(false);
    settle();
    EXPECT_EQ(a->paints + b->paints, 0);
    panel->setTransparent(true);
    settle();
    EXPECT_GT(a->paints, 0);
    EXPECT_GT(b->paints, 0);
}

TEST_F(PanelTest, ResizeRepaints)
{
    // 100 by 50, raised outer frame on all sides: inner edges 98 and 48.
    const struct {
        const char* what;
        bool fullRepaint;
        QString caption;
        QSize to;
        // Without full repaint and caption, one strip is painted from one pixel before the smaller
        // inner edge to the new outer edge. Growing from 100 to 120: the old inner edge is 98, so
        // x runs from 97 to 120, a width of 23. Shrinking to 80: the new inner edge is 78, so x
        // runs from 77 to 80, a width of 3. Heights follow the same rule.
        QRect painted;  // bounding rectangle of what is repainted
    } cases[] = {
        {"full repaint", true, {}, {120, 50}, {0, 0, 120, 50}},
        {"caption", false, QStringLiteral("c"), {120, 50}, {0, 0, 120, 50}},
        {"wider", false, {}, {120, 50}, {97, 0, 23, 50}},
        {"narrower", false, {}, {80, 50}, {77, 0, 3, 50}},
        {"taller", false, {}, {100, 70}, {0, 47, 100, 23}},
        {"shorter", false, {}, {100, 30}, {0, 27, 100, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the panel back to the common start before the case's own settings are applied.
        // settle() and reset() follow, so that the paints caused by this preparation are not
        // counted.
        panel->setFullRepaint(true);
        panel->setCaption(QString());
        panel->resize(100, 50);
        panel->setFullRepaint(c.fullRepaint);
        panel->setCaption(c.caption);
        settle();
        panel->reset();
        panel->resize(c.to);
        settle();
        EXPECT_GT(panel->paints, 0);
        EXPECT_EQ(panel->painted.boundingRect(), c.painted);
        if (!c.fullRepaint && c.caption.isEmpty()) {
            // A bounding rectangle could also hide several separate pieces, so this makes sure
            // that the strip is a single rectangle.
            EXPECT_EQ(panel->painted.rectCount(), 1);
        }
    }
}

TEST_F(PanelTest, ResizeStripsFollowBorderWidth)
{
    panel->setFullRepaint(false);
    panel->setBorderWidth(3);
    settle();
    panel->reset();
    panel->resize(100, 60);
    settle();
    // BorderWidth 3 adds to the raised frame's 2, so the old inner edge is 50 - 5 = 45. The strip
    // starts one pixel before it, at 44, and reaches the new bottom at 60, a height of 16.
    EXPECT_EQ(panel->painted.boundingRect(), QRect(0, 44, 100, 16));
}

// Moving leaves the panel's content unchanged, so it costs no paint unless FullRepaint is on or
// there is a caption. In either of those cases the whole panel is painted.
TEST_F(PanelTest, MoveRepaintsWithFullRepaintOrCaption)
{
    const struct {
        bool fullRepaint;
        QString caption;
        bool repaints;
    } cases[] = {
        {true, {}, true},
        {false, QStringLiteral("c"), true},
        {false, {}, false},
    };
    int x = 10;
    for (const auto& c : cases) {
        panel->setFullRepaint(c.fullRepaint);
        panel->setCaption(c.caption);
        settle();
        panel->reset();
        // x grows with each case because a move to the current position would not be a move at
        // all, and the test would say nothing.
        panel->move(x += 10, 10);
        settle();
        EXPECT_EQ(panel->paints > 0, c.repaints) << c.fullRepaint << c.caption.toStdString();
        if (c.repaints) {
            EXPECT_EQ(panel->painted.boundingRect(), QRect(0, 0, 100, 50));
        }
    }
}

TEST_F(PanelTest, EnabledChangeRepaints)
{
    panel->reset();
    panel->setEnabled(false);
    settle();
    EXPECT_GT(panel->paints, 0);
    // Clears the paints of the disabling, so that the enabling has to produce one of its own.
    panel->reset();
    panel->setEnabled(true);
    settle();
    EXPECT_GT(panel->paints, 0);
}

// ---- events

TEST_F(PanelTest, EventsNameThePanel)
{
    QSignalSpy paint(panel, &TmyRzCustomPanel::OnPaint);
    QSignalSpy enter(panel, &TmyRzCustomPanel::OnMouseEnter);
    QSignalSpy leave(panel, &TmyRzCustomPanel::OnMouseLeave);
    panel->update();
    settle();
    // A single update() must give exactly one signal. Its first argument is the panel itself,
    // which lets one handler serve several panels.
    ASSERT_EQ(paint.count(), 1);
    EXPECT_EQ(paint.at(0).at(0).value<QObject*>(), panel);

    // The points are local, window and global. The panel sits at (10, 10), so local (5, 5) is (15,
    // 15) in the window. sendEvent delivers at once, so the signals can be checked without
    // settle().
    QEnterEvent in(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QCoreApplication::sendEvent(panel, &in);
    QEvent out(QEvent::Leave);
    QCoreApplication::sendEvent(panel, &out);
    ASSERT_EQ(enter.count(), 1);
    ASSERT_EQ(leave.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<QObject*>(), panel);
    EXPECT_EQ(leave.at(0).at(0).value<QObject*>(), panel);
}

TEST_F(PanelTest, PopupMenuOnContextClick)
{
    QMenu menu;
    menu.addAction(QStringLiteral("项"));
    panel->setPopupMenu(&menu);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(panel, &ev);
    EXPECT_TRUE(ev.isAccepted());
    // The menu is already open when sendEvent returns, so the panel shows it without waiting for a
    // choice. A blocking menu would hold up the test here.
    EXPECT_TRUE(menu.isVisible());
    // Closes the popup before the local menu object is destroyed at the end of the test.
    menu.hide();
}

// ---- gallery

// A striped background, so that what shows through a panel can be seen.
class StripedHost : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(230, 236, 245));
        p.setPen(QPen(QColor(150, 170, 210), 6));
        // Each line rises to the right by the full height, from (x, height) to (x + height, 0).
        // Starting at -height is needed to cover the upper left corner as well. The step of 24
        // with a pen of 6 leaves the background visible between the stripes.
        for (int x = -height(); x < width(); x += 24)
            p.drawLine(x, height(), x + height(), 0);
    }
};

// Writes a picture of several panel styles to the file named by QM_PANEL_PNG.
TEST(PanelGallery, WritesScreenshot)
{
    // An unset and an empty variable are treated alike: the test is skipped and no file is
    // written.
    const QString out = qEnvironmentVariable("QM_PANEL_PNG");
    if (out.isEmpty())
        GTEST_SKIP() << "set QM_PANEL_PNG to write the picture";
    StripedHost host;
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(14);
    host.setFont(f);
    auto* grid = new QGridLayout(&host);
    grid->setSpacing(12);
    grid->setContentsMargins(12, 12, 12, 12);
    const QSize cell(220, 90);
    // Creates a panel of fixed size in one cell of the grid. The host owns it, so the returned
    // pointer is there just for setting further properties. The fixed size keeps the layout from
    // stretching the cells by their captions.
    auto add = [&](int row, int col, const QString& caption) {
        auto* p = new TmyRzPanel(&host);
        p->setFixedSize(cell);
        p->setCaption(caption);
        grid->addWidget(p, row, col);
        return p;
    };
    add(0, 0, QStringLiteral("默认：按钮底色，居中"));
    auto* dots = add(0, 1, QStringLiteral("点网格，顶部左对齐"));
    dots->setShowGrid(true);
    dots->setAlignmentVertical(P::avTop);
    dots->setAlignment(P::taLeftJustify);
    dots->setTextMargin(4);
    auto* dotted = add(0, 2, QStringLiteral("虚线网格，底部右对齐"));
    dotted->setShowGrid(true);
    dotted->setGridStyle(P::gsDottedLines);
    dotted->SetGridSize(16, 16);
    dotted->setAlignmentVertical(P::avBottom);
    dotted->setAlignment(P::taRightJustify);
    dotted->setTextMargin(4);
    auto* solid = add(1, 0, QStringLiteral("实线网格，自定颜色"));
    solid->setColor(QColor(255, 250, 225));
    solid->setShowGrid(true);
    solid->setGridStyle(P::gsSolidLines);
    solid->setGridColor(QColor(230, 180, 120));
    solid->SetGridSize(20, 15);
    auto* gradient = add(1, 1, QStringLiteral("vsGradient：不画底色"));
    gradient->setVisualStyle(P::vsGradient);
    // The style paints no background, so the dots appear directly on the host's stripes.
    gradient->setShowGrid(true);
    auto* transparent = add(1, 2, QStringLiteral("透明：显出父窗口"));
    transparent->setTransparent(true);
    auto* wrapped = add(2, 0, QStringLiteral("自动换行：疫苗进出库登记表，出库单，退货单，运输记录"));
    wrapped->setColor(QColor(214, 234, 248));
    wrapped->setTextMargin(8);
    auto* disabled = add(2, 1, QStringLiteral("禁用：浮雕标题"));
    disabled->setAlignmentVertical(P::avTop);
    disabled->setTextMargin(4);
    auto* lay = new QHBoxLayout(disabled);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addStretch();
    auto* stays = new QPushButton(QStringLiteral("原已禁用"), disabled);
    // Disabled before the panel is, so that it counts as a child that was already off.
    stays->setEnabled(false);
    lay->addWidget(stays, 0, Qt::AlignBottom);
    lay->addWidget(new QPushButton(QStringLiteral("按钮"), disabled), 0, Qt::AlignBottom);
    // Comes after both buttons have been added, so that the panel finds them among its children
    // and records their states.
    disabled->setEnabled(false);
    auto* frame = add(2, 2, QStringLiteral("边框只留位置，不画线"));
    frame->setBorderOuter(P::fsRaised);
    frame->setBorderInner(P::fsFlatBold);
    frame->setBorderWidth(6);
    auto* inner = new QVBoxLayout(frame);
    // With no margins in the layout, the gap seen around the inner panel is purely the outer
    // panel's frame room plus its BorderWidth of 6.
    inner->setContentsMargins(0, 0, 0, 0);
    auto* child = new TmyRzPanel(frame);
    child->setColor(QColor(200, 225, 200));
    inner->addWidget(child);
    child->setCaption(QStringLiteral("子面板（边框内）"));

    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    const QImage img = host.grab().toImage();
    // The transparent panel shows the stripes; the default one is filled flat.
    const QImage t = img.copy(transparent->geometry());
    // The stripes are drawn without antialiasing, so their colour can be matched exactly. The low
    // limit leaves room for the caption that covers part of them.
    EXPECT_GT(countColour(t, QColor(150, 170, 210)), 100);
    // save() returns false if the file cannot be written, so a bad path makes the test fail.
    EXPECT_TRUE(img.save(out, "PNG"));
}

}  // namespace

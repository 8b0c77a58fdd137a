/*
 * Implements a panel widget with a frame, an optional grid and a caption, painted with QPainter.
 * Property writers store a value and, if it changed and affects the look, request a repaint; those
 * that alter the border room also call AlignControls, which turns that room into contents margins
 * for the layout. FixClientRect is the one place where border room is computed, and the client
 * rectangles, the margins and the resize repaint all build on it. ApplyOpaqueStyle tells Qt which
 * pixels the panel covers itself and has to be called again whenever transparency, visual style or
 * full repaint changes.
 */
#include "print/mypanelUnit2.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {
// Stores v in field; true when it differed.
template <typename T>
bool store(T& field, const T& v)
{
    // An unchanged value ends here, which spares the callers a repaint and a new layout.
    if (field == v)
        return false;
    field = v;
    return true;
}
}  // namespace

TmyRzCustomPanel::TmyRzCustomPanel(QWidget* AOwner) : QWidget(AOwner)
{
    const QPalette pal = palette();
    FBorderColor = pal.color(QPalette::Active, QPalette::Button);
    FBorderHighlight = pal.color(QPalette::Active, QPalette::Light);
    FBorderShadow = pal.color(QPalette::Active, QPalette::Dark);
    // Copies of the shadow colour, so it has to be set before them. A later setBorderShadow does
    // not change the flat or grid colour.
    FFlatColor = FBorderShadow;
    FGradientColorStart = QColor(255, 255, 255);
    FGradientColorStop = FBorderColor;
    FGridColor = FBorderShadow;
    FColor = FBorderColor;
    // The fields were assigned directly and not through their writers, so the margins and Qt
    // attributes are brought into line once at the end.
    AlignControls();
    ApplyOpaqueStyle();
}

TmyRzCustomPanel::~TmyRzCustomPanel() = default;

// ---- property writers

void TmyRzCustomPanel::setAlignmentVertical(TAlignmentVertical v)
{
    if (store(FAlignmentVertical, v))
        Invalidate();
}

void TmyRzCustomPanel::setBorderInner(TFrameStyleEx v)
{
    if (store(FBorderInner, v)) {
        // Frame style decides how much room FrameRoom reserves, so the children's margins have to
        // follow.
        AlignControls();
        CustomFramingChanged();
        Invalidate();
    }
}

void TmyRzCustomPanel::setBorderOuter(TFrameStyleEx v)
{
    if (store(FBorderOuter, v)) {
        AlignControls();
        CustomFramingChanged();
        Invalidate();
    }
}

void TmyRzCustomPanel::setBorderSides(TSides v)
{
    // A side that is switched off reserves no frame room, which moves the children on that side
    // only.
    if (store(FBorderSides, v)) {
        AlignControls();
        CustomFramingChanged();
        Invalidate();
    }
}

void TmyRzCustomPanel::setBorderColor(const QColor& v)
{
    if (store(FBorderColor, v))
        Invalidate();
}

void TmyRzCustomPanel::setBorderHighlight(const QColor& v)
{
    if (store(FBorderHighlight, v))
        Invalidate();
}

void TmyRzCustomPanel::setBorderShadow(const QColor& v)
{
    if (store(FBorderShadow, v))
        Invalidate();
}

void TmyRzCustomPanel::setFlatColor(const QColor& v)
{
    if (store(FFlatColor, v))
        Invalidate();
}

void TmyRzCustomPanel::setFlatColorAdjustment(int v)
{
    if (store(FFlatColorAdjustment, v))
        Invalidate();
}

void TmyRzCustomPanel::setVisualStyle(TRzVisualStyle v)
{
    if (store(FVisualStyle, v)) {
        // vsGradient takes away the promise that the panel paints its whole area, so the attribute
        // must change along with the style.
        ApplyOpaqueStyle();
        Invalidate();
    }
}

void TmyRzCustomPanel::setGradientColorStyle(TRzGradientColorStyle v)
{
    if (store(FGradientColorStyle, v))
        Invalidate();
}

void TmyRzCustomPanel::setGradientColorStart(const QColor& v)
{
    if (store(FGradientColorStart, v))
        Invalidate();
}

void TmyRzCustomPanel::setGradientColorStop(const QColor& v)
{
    if (store(FGradientColorStop, v))
        Invalidate();
}

void TmyRzCustomPanel::setGradientDirection(TGradientDirection v)
{
    if (store(FGradientDirection, v))
        Invalidate();
}

void TmyRzCustomPanel::setShowGrid(bool v)
{
    if (store(FShowGrid, v))
        Invalidate();
}

void TmyRzCustomPanel::setGridStyle(TRzGridStyle v)
{
    if (store(FGridStyle, v))
        Invalidate();
}

void TmyRzCustomPanel::setGridColor(const QColor& v)
{
    if (store(FGridColor, v))
        Invalidate();
}

void TmyRzCustomPanel::setGridXSize(quint16 v)
{
    if (store(FGridXSize, v))
        Invalidate();
}

void TmyRzCustomPanel::setGridYSize(quint16 v)
{
    if (store(FGridYSize, v))
        Invalidate();
}

void TmyRzCustomPanel::SetGridSize(quint16 XSize, quint16 YSize)
{
    setGridXSize(XSize);
    setGridYSize(YSize);
}

void TmyRzCustomPanel::setTransparent(bool v)
{
    if (!store(FTransparent, v))
        return;
    ApplyOpaqueStyle();
    Invalidate();
    // What lies behind the child widgets has changed as well, so the direct ones are repainted.
    // The cast skips children that are no widgets, such as a layout.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->update();
}

void TmyRzCustomPanel::setTextMargin(int v)
{
    if (store(FTextMargin, v))
        Invalidate();
}

void TmyRzCustomPanel::setWordWrap(bool v)
{
    if (store(FWordWrap, v))
        Invalidate();
}

// A plain stored setting: nothing of the panel's look depends on it.
void TmyRzCustomPanel::setShowDockClientCaptions(bool v) { FShowDockClientCaptions = v; }

void TmyRzCustomPanel::setUseGradients(bool v)
{
    // Only true has an effect. False keeps the present style, since it does not say which other
    // style to take.
    if (v)
        setVisualStyle(vsGradient);
}

// Nothing moves at this point; SetBounds reads the value at the next change of size.
void TmyRzCustomPanel::setAlign(TAlign v) { FAlign = v; }

void TmyRzCustomPanel::setAlignment(TAlignment v)
{
    if (store(FAlignment, v))
        Invalidate();
}

void TmyRzCustomPanel::setBevelWidth(int v)
{
    if (store(FBevelWidth, v)) {
        // The bevel width is the room of the fsStatus and fsPopup frames, so the margins may
        // change with it.
        AlignControls();
        Invalidate();
    }
}

void TmyRzCustomPanel::setBorderWidth(int v)
{
    if (store(FBorderWidth, v)) {
        AlignControls();
        Invalidate();
    }
}

void TmyRzCustomPanel::setCaption(const QString& v)
{
    if (store(FCaption, v))
        Invalidate();
}

void TmyRzCustomPanel::setColor(const QColor& v)
{
    if (store(FColor, v))
        Invalidate();
}

// Needs no new margins: the flag only shifts the frame room between GetClientRect and
// AdjustClientRect.
void TmyRzCustomPanel::setDockSite(bool v) { FDockSite = v; }
void TmyRzCustomPanel::setFullRepaint(bool v)
{
    FFullRepaint = v;
    // The flag decides WA_StaticContents. The look stays the same, so no repaint is requested.
    ApplyOpaqueStyle();
}
void TmyRzCustomPanel::setLocked(bool v) { FLocked = v; }
QMenu* TmyRzCustomPanel::PopupMenu() const { return FPopupMenu.data(); }
void TmyRzCustomPanel::setPopupMenu(QMenu* m) { FPopupMenu = m; }

// ---- geometry

QPoint TmyRzCustomPanel::CursorPosition() const { return mapFromGlobal(QCursor::pos()); }

// Gives the pixels one frame takes on one side. The outer and inner frame each ask for it, so
// their rooms add up.
int TmyRzCustomPanel::FrameRoom(TFrameStyleEx s) const
{
    switch (s) {
    case fsNone:
        return 0;
    case fsFlat:
        return 1;
    case fsStatus:
    case fsPopup:
        return FBevelWidth;
    default:
        return 2;
    }
}

// BorderWidth is taken from all four sides, frame room only from those in FBorderSides. With
// BorderWidth 3, an outer fsFlat and an inner fsStatus at bevel width 1, a framed side moves in by
// 3 + 1 + 1 = 5 and an unframed one by 3. Nothing stops the result from getting a negative size on
// a very small panel.
void TmyRzCustomPanel::FixClientRect(QRect& R, bool ShrinkByBorder) const
{
    if (ShrinkByBorder)
        R.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    for (TFrameStyleEx s : {FBorderOuter, FBorderInner}) {
        const int n = FrameRoom(s);
        R.adjust(FBorderSides.testFlag(sdLeft) ? n : 0, FBorderSides.testFlag(sdTop) ? n : 0,
                 FBorderSides.testFlag(sdRight) ? -n : 0, FBorderSides.testFlag(sdBottom) ? -n : 0);
    }
}

QRect TmyRzCustomPanel::GetControlRect() const { return QRect(0, 0, width(), height()); }

QRect TmyRzCustomPanel::GetClientRect() const
{
    QRect r = GetControlRect();
    // A dock site reports its full area here and loses the frame room in AdjustClientRect instead.
    // Applying both functions in turn therefore removes the frame exactly once in either case.
    if (!FDockSite)
        FixClientRect(r, false);
    return r;
}

void TmyRzCustomPanel::AdjustClientRect(QRect& R) const
{
    R.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    if (FDockSite)
        FixClientRect(R, false);
}

void TmyRzCustomPanel::AlignControls()
{
    // The panel's layout places the children inside the border room and BorderWidth.
    const QRect all(0, 0, 1000, 1000);
    // A large square stands in for the panel, so the margins do not depend on its current size.
    // With 5 pixels of room, inner runs from 5 to 994 and all from 0 to 999, giving 5 on each
    // side.
    QRect inner = all;
    FixClientRect(inner, true);
    // A shown panel's layout moves the children at once.
    setContentsMargins(inner.left() - all.left(), inner.top() - all.top(), all.right() - inner.right(),
                       all.bottom() - inner.bottom());
}

void TmyRzCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Keeps the bottom edge in place and overrides the ATop passed in. A panel at y 100 with
    // height 50 that gets height 30 moves to 120, so its lower edge stays at 150.
    if (FAlign == alBottom && AHeight != height())
        ATop = y() + height() - AHeight;
    // Likewise keeps the right edge fixed when the width changes.
    if (FAlign == alRight && AWidth != width())
        ALeft = x() + width() - AWidth;
    setGeometry(ALeft, ATop, AWidth, AHeight);
}

void TmyRzCustomPanel::GetGradientColors(QColor& StartColor, QColor& StopColor) const
{
    // For other styles both arguments stay untouched, so the caller has to set them beforehand.
    if (FGradientColorStyle == gcsCustom) {
        StartColor = FGradientColorStart;
        StopColor = FGradientColorStop;
    }
}

QRegion TmyRzCustomPanel::ResizeInvalidRegion(const QSize& OldSize, const QSize& NewSize) const
{
    const QRect whole(QPoint(0, 0), NewSize);
    // A caption may be centred, wrapped or aligned to the far edge, so a new size can move it
    // anywhere and a strip would not be enough.
    if (FFullRepaint || !FCaption.isEmpty())
        return QRegion(whole);
    // Inner edges (exclusive) of the old and the new size; the strip starts one pixel inside
    // the nearer one so that both the old and the new border room are repainted.
    QRect oldInner(QPoint(0, 0), OldSize), newInner = whole;
    FixClientRect(oldInner, true);
    FixClientRect(newInner, true);
    QRegion r;
    if (OldSize.width() != NewSize.width()) {
        // With BorderWidth 2 and no frames, growing from 100 to 120 wide gives inner edges 98 and
        // 118, so the strip starts at 97 and is 23 wide. Shrinking from 120 to 100 also starts at
        // 97 and leaves 3 pixels.
        const int from = std::min(oldInner.x() + oldInner.width(), newInner.x() + newInner.width()) - 1;
        r += QRect(from, 0, NewSize.width() - from, NewSize.height());
    }
    if (OldSize.height() != NewSize.height()) {
        const int from = std::min(oldInner.y() + oldInner.height(), newInner.y() + newInner.height()) - 1;
        r += QRect(0, from, NewSize.width(), NewSize.height() - from);
    }
    // The start can be negative when a size is smaller than the border room; the intersection cuts
    // the strip back to the panel.
    return r & whole;
}

void TmyRzCustomPanel::ApplyOpaqueStyle()
{
    // A gradient panel paints no background either, so the parent must show through it.
    setAttribute(Qt::WA_OpaquePaintEvent, !FTransparent && FVisualStyle != vsGradient);
    // With static contents Qt repaints only newly exposed parts on a resize. The old border would
    // then remain inside a grown panel, which is why resizeEvent adds its own region.
    setAttribute(Qt::WA_StaticContents, !FFullRepaint);
    setAutoFillBackground(false);
}

// ---- events

void TmyRzCustomPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const QRegion r = ResizeInvalidRegion(e->oldSize(), e->size());
    if (!r.isEmpty())
        update(r);
}

void TmyRzCustomPanel::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (FFullRepaint || !FCaption.isEmpty())
        update();
}

void TmyRzCustomPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Qt sends this event after the state has changed, so EnabledChanged can read the new state
    // from isEnabled.
    if (e->type() == QEvent::EnabledChange)
        EnabledChanged();
}

void TmyRzCustomPanel::EnabledChanged()
{
    Invalidate();
    QList<QWidget*> kids;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            kids << w;
    // Example: child A is enabled and child B was disabled by itself. Disabling the panel records
    // "1" for A and "0" for B, then disables both; enabling it again turns on A and leaves B off.
    if (!isEnabled()) {
        // Record each child's own state (not the one it inherits from the panel) first.
        FEnabledList.clear();
        for (QWidget* w : kids)
            FEnabledList.append({w->testAttribute(Qt::WA_ForceDisabled) ? QStringLiteral("0") : QStringLiteral("1"),
                                 QPointer<QWidget>(w)});
        // Runs only after the recording loop, because setEnabled(false) sets WA_ForceDisabled, the
        // very attribute that is recorded.
        for (QWidget* w : kids)
            w->setEnabled(false);
    } else {
        for (QWidget* w : kids) {
            auto it = std::find_if(FEnabledList.cbegin(), FEnabledList.cend(),
                                   [w](const auto& p) { return p.second == w; });
            // A child missing from the list was added while the panel was disabled and is enabled
            // too. Entries of deleted children have become null pointers and match nothing.
            if (it == FEnabledList.cend() || it->first == QLatin1String("1"))
                w->setEnabled(true);
        }
    }
}

void TmyRzCustomPanel::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    emit OnMouseEnter(this);
}

void TmyRzCustomPanel::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit OnMouseLeave(this);
}

void TmyRzCustomPanel::contextMenuEvent(QContextMenuEvent* e)
{
    if (FPopupMenu) {
        FPopupMenu->popup(e->globalPos());
        e->accept();
        return;
    }
    // Without a menu the base class ignores the event, which lets it travel on to the parent
    // widget.
    QWidget::contextMenuEvent(e);
}

// ---- painting

void TmyRzCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect R = GetControlRect();
    // Has to agree with ApplyOpaqueStyle: a style that is declared opaque but not filled here
    // would show leftover pixels.
    if (!FTransparent && (FVisualStyle == vsClassic || FVisualStyle == vsWinXP))
        p.fillRect(R, FColor);
    if (FShowGrid)
        DrawGrid(p, R);
    p.setBrush(Qt::NoBrush);
    DrawCaption(p, R);
    p.setBrush(Qt::SolidPattern);
    p.end();
    // The painter is closed first because Qt allows one active painter per widget and a handler
    // may open its own. Being last, the handler's drawing lies above the grid and caption.
    emit OnPaint(this);
}

void TmyRzCustomPanel::DrawGrid(QPainter& p, const QRect& R)
{
    // Right and bottom are exclusive, as the rectangles of the drawing surface.
    const int left = R.left(), top = R.top();
    const int right = R.left() + R.width(), bottom = R.top() + R.height();
    // A step of 0 gives no lines and avoids a division by zero. Width 100 with step 8 gives 12
    // columns at x = 7, 15, up to 95; the -1 used below puts each on the last pixel of its cell,
    // so it stays inside even when the width divides evenly.
    const int cols = FGridXSize ? (right - left) / FGridXSize : 0;
    const int rows = FGridYSize ? (bottom - top) / FGridYSize : 0;
    // Saved so that the grid's pen does not carry over to the caption.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(FGridColor, 0));
    QList<QPoint> dots;
    switch (FGridStyle) {
    case gsDots:
        // One dot for each crossing of a column and a row.
        dots.reserve(cols * rows);
        for (int i = 1; i <= cols; ++i)
            for (int j = 1; j <= rows; ++j)
                dots.append(QPoint(left + FGridXSize * i - 1, top + FGridYSize * j - 1));
        break;
    case gsSolidLines:
        for (int i = 1; i <= cols && bottom > top; ++i) {
            const int x = left + FGridXSize * i - 1;
            // drawLine includes its end point, hence bottom - 1 with the exclusive edge.
            p.drawLine(x, top, x, bottom - 1);
        }
        for (int j = 1; j <= rows && right > left; ++j) {
            const int y = top + FGridYSize * j - 1;
            p.drawLine(left, y, right - 1, y);
        }
        break;
    case gsDottedLines:
        for (int i = 1; i <= cols; ++i) {
            const int x = left + FGridXSize * i - 1;
            // Every second pixel, starting one below the top edge: 1, 3, 5 and so on.
            for (int y = top + 1; y < bottom; y += 2)
                dots.append(QPoint(x, y));
        }
        for (int j = 1; j <= rows; ++j) {
            const int y = top + FGridYSize * j - 1;
            for (int x = left + 1; x < right; x += 2)
                dots.append(QPoint(x, y));
        }
        break;
    }
    // Dots are collected and drawn in one call, which costs far less than a call for each point.
    // The solid style leaves the list empty.
    if (!dots.isEmpty())
        p.drawPoints(dots.constData(), int(dots.size()));
    p.restore();
}

void TmyRzCustomPanel::DrawCaption(QPainter& p, QRect R)
{
    if (FCaption.isEmpty())
        return;
    p.setFont(font());
    R.adjust(FTextMargin, FTextMargin, -FTextMargin, -FTextMargin);
    // The vertical place is computed below, so the text starts at the top of its rectangle;
    // "&" marks a mnemonic as in the platform's text call.
    int flags = Qt::TextExpandTabs | Qt::TextShowMnemonic | Qt::AlignTop;
    if (FWordWrap)
        flags |= Qt::TextWordWrap;
    switch (FAlignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    // Measured with the same flags as the drawing, so that wrapping and tabs give the same height
    // in both.
    const int H = p.boundingRect(R, flags, FCaption).height();
    int top = R.top();
    int bottom = R.top() + R.height();  // exclusive
    switch (FAlignmentVertical) {
    case avTop:
        break;
    case avCenter:
        // With an area from 0 to 40 and a text 16 high, the text starts at 12, and the limit below
        // then becomes 28.
        top = (top + bottom - H) / 2;
        break;
    case avBottom:
        // The same text starts at 40 - 16 - 1 = 23. One that is taller than the area starts at its
        // top, so the first lines stay visible.
        top = std::max(top, bottom - H - 1);
        break;
    }
    // Trims the rectangle to the text for top and centre placement. A text too tall for the area
    // keeps the area's lower edge as its limit.
    if (FAlignmentVertical != avBottom && top + H < bottom)
        bottom = top + H;
    const QRect text(R.left(), top, R.width(), bottom - top);
    // The colours are asked for in the Active group by name, because a disabled widget's palette
    // would otherwise answer with its Disabled colours.
    if (isEnabled()) {
        p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        p.drawText(text, flags, FCaption);
    } else {
        // Embossed: highlight one pixel right and down, shadow on top.
        p.setPen(palette().color(QPalette::Active, QPalette::Light));
        p.drawText(text.translated(1, 1), flags, FCaption);
        p.setPen(palette().color(QPalette::Active, QPalette::Dark));
        p.drawText(text, flags, FCaption);
    }
}

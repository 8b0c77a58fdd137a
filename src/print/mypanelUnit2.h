/*
 * Declares a panel widget whose look and layout are kept in private fields, read through getters
 * and changed through setters. The base class carries that state together with painting, geometry
 * and enabled-state handling, while the class at the end adds property entries and no state of its
 * own. Qt's event handlers are the way in, and the caption and grid are virtual steps that a
 * subclass can replace. The popup menu and the remembered children are held without being owned.
 */
#pragma once
// Flat panel control: one fill colour, an optional dot or line grid, a caption with
// vertical alignment and word wrap, room for frame borders around the children, and
// memory of which children were enabled while the panel itself is disabled.
#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

class QMenu;
class QPainter;

// No Q_PROPERTY stands in this class. On a plain instance, setProperty with "Caption" would just
// create a dynamic property and never reach setCaption, so code that sets values by name needs the
// derived class.
class TmyRzCustomPanel : public QWidget {
    Q_OBJECT
public:
    enum TAlignmentVertical { avTop, avCenter, avBottom };
    // Registers the enumerator names with the meta-object system, so a value can be given as text
    // such as avCenter. Renaming an enumerator breaks such text without a compile error.
    Q_ENUM(TAlignmentVertical)
    enum TFrameStyleEx {
        // Values count up from 0, so fsRaised is 6 and fsFlatRounded is 11. A style inserted in
        // the middle would shift the later ones and change the meaning of any number already
        // stored.
        fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp,
        fsStatus, fsPopup, fsFlatBold, fsFlatRounded
    };
    Q_ENUM(TFrameStyleEx)
    enum TSide { sdLeft = 0x1, sdTop = 0x2, sdRight = 0x4, sdBottom = 0x8 };
    // Each side is one bit, so a set is their OR: sdLeft | sdRight is 0x1 + 0x4 = 0x5, and the
    // empty set is 0.
    Q_DECLARE_FLAGS(TSides, TSide)
    Q_FLAG(TSides)
    enum TRzVisualStyle { vsClassic, vsWinXP, vsGradient };
    Q_ENUM(TRzVisualStyle)
    enum TRzGradientColorStyle { gcsSystem, gcsMSOffice, gcsCustom };
    Q_ENUM(TRzGradientColorStyle)
    enum TGradientDirection {
        gdDiagonalUp, gdDiagonalDown, gdHorizontalEnd, gdHorizontalCenter, gdHorizontalBox,
        gdVerticalEnd, gdVerticalCenter, gdVerticalBox, gdSquareBox, gdBigSquareBox
    };
    Q_ENUM(TGradientDirection)
    enum TRzGridStyle { gsDots, gsDottedLines, gsSolidLines };
    Q_ENUM(TRzGridStyle)
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    // The centre comes last here (2), while TAlignmentVertical has it in the middle (1). Neither
    // matches the bit values of Qt::Alignment, so map them case by case instead of casting.
    Q_ENUM(TAlignment)
    enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
    Q_ENUM(TAlign)

    explicit TmyRzCustomPanel(QWidget* AOwner = nullptr);
    ~TmyRzCustomPanel() override;

    // Own properties.
    TAlignmentVertical AlignmentVertical() const { return FAlignmentVertical; }
    void setAlignmentVertical(TAlignmentVertical v);
    TFrameStyleEx BorderInner() const { return FBorderInner; }
    void setBorderInner(TFrameStyleEx v);
    TFrameStyleEx BorderOuter() const { return FBorderOuter; }
    void setBorderOuter(TFrameStyleEx v);
    TSides BorderSides() const { return FBorderSides; }
    void setBorderSides(TSides v);
    QColor BorderColor() const { return FBorderColor; }
    void setBorderColor(const QColor& v);
    QColor BorderHighlight() const { return FBorderHighlight; }
    void setBorderHighlight(const QColor& v);
    QColor BorderShadow() const { return FBorderShadow; }
    void setBorderShadow(const QColor& v);
    QColor FlatColor() const { return FFlatColor; }
    void setFlatColor(const QColor& v);
    int FlatColorAdjustment() const { return FFlatColorAdjustment; }
    void setFlatColorAdjustment(int v);
    TRzVisualStyle VisualStyle() const { return FVisualStyle; }
    void setVisualStyle(TRzVisualStyle v);
    TRzGradientColorStyle GradientColorStyle() const { return FGradientColorStyle; }
    void setGradientColorStyle(TRzGradientColorStyle v);
    QColor GradientColorStart() const { return FGradientColorStart; }
    void setGradientColorStart(const QColor& v);
    QColor GradientColorStop() const { return FGradientColorStop; }
    void setGradientColorStop(const QColor& v);
    TGradientDirection GradientDirection() const { return FGradientDirection; }
    void setGradientDirection(TGradientDirection v);
    bool ShowGrid() const { return FShowGrid; }
    void setShowGrid(bool v);
    TRzGridStyle GridStyle() const { return FGridStyle; }
    void setGridStyle(TRzGridStyle v);
    QColor GridColor() const { return FGridColor; }
    void setGridColor(const QColor& v);
    quint16 GridXSize() const { return FGridXSize; }
    // An int argument is converted modulo 65536 before the setter sees it, so -1 arrives as 65535;
    // callers that compute a size must keep it within 0 to 65535.
    void setGridXSize(quint16 v);
    quint16 GridYSize() const { return FGridYSize; }
    void setGridYSize(quint16 v);
    void SetGridSize(quint16 XSize, quint16 YSize);
    bool Transparent() const { return FTransparent; }
    void setTransparent(bool v);
    int TextMargin() const { return FTextMargin; }
    void setTextMargin(int v);
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool v);
    bool ShowDockClientCaptions() const { return FShowDockClientCaptions; }
    void setShowDockClientCaptions(bool v);
    // Older layouts hold this Boolean entry; True means the gradient style.
    bool UseGradients() const { return FVisualStyle == vsGradient; }
    // No field of its own stands behind this property. The getter compares FVisualStyle with
    // vsGradient, so vsClassic and vsWinXP both read as false and cannot be told apart through it.
    void setUseGradients(bool v);

    // The usual panel properties.
    TAlign Align() const { return FAlign; }
    void setAlign(TAlign v);
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment v);
    int BevelWidth() const { return FBevelWidth; }
    void setBevelWidth(int v);
    int BorderWidth() const { return FBorderWidth; }
    void setBorderWidth(int v);
    QString Caption() const { return FCaption; }
    void setCaption(const QString& v);
    QColor Color() const { return FColor; }
    void setColor(const QColor& v);
    bool DockSite() const { return FDockSite; }
    void setDockSite(bool v);
    bool FullRepaint() const { return FFullRepaint; }
    void setFullRepaint(bool v);
    bool Locked() const { return FLocked; }
    void setLocked(bool v);
    // Not inline like the other getters, because turning the stored QPointer into a QMenu* needs
    // the complete QMenu type, which is only forward-declared here.
    QMenu* PopupMenu() const;
    void setPopupMenu(QMenu* m);

    // Geometry.
    // Cursor position in client coordinates.
    QPoint CursorPosition() const;
    // Shrinks R by the border room; with ShrinkByBorder first by BorderWidth on all sides.
    void FixClientRect(QRect& R, bool ShrinkByBorder) const;
    // (0, 0, width, height).
    QRect GetControlRect() const;
    // The client rectangle: the whole rectangle less the border room unless a dock site.
    QRect GetClientRect() const;
    // The inherited client adjustment (BorderWidth), plus the border room on a dock site.
    void AdjustClientRect(QRect& R) const;
    // Moves and sizes the panel; a bottom- or right-aligned panel keeps that edge.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Sets start and stop only when GradientColorStyle is gcsCustom.
    virtual void GetGradientColors(QColor& StartColor, QColor& StopColor) const;
    // The part of the panel invalidated when its size changes from OldSize to NewSize.
    QRegion ResizeInvalidRegion(const QSize& OldSize, const QSize& NewSize) const;
    // Enabled states recorded when the panel was last disabled ("1" or "0" with the child).
    const QList<QPair<QString, QPointer<QWidget>>>& EnabledList() const { return FEnabledList; }

signals:
    void OnMouseEnter(QObject* Sender);
    void OnMouseLeave(QObject* Sender);
    void OnPaint(QObject* Sender);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

    // R is a copy, so an implementation can shrink or shift it without changing the caller's
    // rectangle. The painter is shared: a pen, font or clip set here stays set unless it is saved
    // and restored.
    virtual void DrawCaption(QPainter& p, QRect R);
    virtual void DrawGrid(QPainter& p, const QRect& R);
    // Called after the frame settings changed; does nothing here.
    virtual void CustomFramingChanged() {}
    // Gives the children the room inside the borders.
    void AlignControls();

private:
    // update() queues a paint event instead of painting at once, and Qt merges pending requests,
    // so several calls in a row normally cost one repaint.
    void Invalidate() { update(); }
    int FrameRoom(TFrameStyleEx s) const;
    void ApplyOpaqueStyle();
    void EnabledChanged();

    TAlignmentVertical FAlignmentVertical = avCenter;
    TFrameStyleEx FBorderInner = fsNone;
    TFrameStyleEx FBorderOuter = fsRaised;
    // All four bits, 0xF. The explicit TSides(...) is needed because the flag operators are
    // declared after the class, so | yields a plain integer at this point.
    TSides FBorderSides = TSides(sdLeft | sdTop | sdRight | sdBottom);
    // A default-constructed QColor is invalid, not a chosen black: isValid() stays false until a
    // colour is assigned.
    QColor FBorderColor;
    QColor FBorderHighlight;
    QColor FBorderShadow;
    QColor FFlatColor;
    int FFlatColorAdjustment = 30;
    TRzVisualStyle FVisualStyle = vsWinXP;
    TRzGradientColorStyle FGradientColorStyle = gcsSystem;
    QColor FGradientColorStart;
    QColor FGradientColorStop;
    TGradientDirection FGradientDirection = gdHorizontalEnd;
    bool FShowGrid = false;
    TRzGridStyle FGridStyle = gsDots;
    QColor FGridColor;
    quint16 FGridXSize = 8;
    quint16 FGridYSize = 8;
    bool FTransparent = false;
    int FTextMargin = 0;
    bool FWordWrap = true;
    bool FShowDockClientCaptions = true;

    TAlign FAlign = alNone;
    TAlignment FAlignment = taCenter;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    QString FCaption;
    QColor FColor;
    bool FDockSite = false;
    bool FFullRepaint = true;
    bool FLocked = false;
    // Turns null by itself when the menu is destroyed elsewhere, so test it before use. It does
    // not own the menu, and destroying the panel does not delete the menu through it.
    QPointer<QMenu> FPopupMenu;

    // Once a parent is disabled, isEnabled() reads false for its children too and no longer tells
    // their earlier state, hence a separate record. A child destroyed in the meantime leaves its
    // entry behind with a null pointer, so code walking the list must check for that.
    QList<QPair<QString, QPointer<QWidget>>> FEnabledList;
};

// Has to stand at namespace scope after the class. It makes sdLeft | sdTop a TSides of value 0x3;
// without it the result would be an int, which setBorderSides does not accept.
Q_DECLARE_OPERATORS_FOR_FLAGS(TmyRzCustomPanel::TSides)

// The published form: the properties as a window layout sets them.
class TmyRzPanel : public TmyRzCustomPanel {
    Q_OBJECT
    Q_PROPERTY(TmyRzCustomPanel::TAlignmentVertical AlignmentVertical READ AlignmentVertical WRITE setAlignmentVertical)
    Q_PROPERTY(TmyRzCustomPanel::TFrameStyleEx BorderInner READ BorderInner WRITE setBorderInner)
    Q_PROPERTY(TmyRzCustomPanel::TFrameStyleEx BorderOuter READ BorderOuter WRITE setBorderOuter)
    Q_PROPERTY(TmyRzCustomPanel::TSides BorderSides READ BorderSides WRITE setBorderSides)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(QColor BorderHighlight READ BorderHighlight WRITE setBorderHighlight)
    Q_PROPERTY(QColor BorderShadow READ BorderShadow WRITE setBorderShadow)
    Q_PROPERTY(QColor FlatColor READ FlatColor WRITE setFlatColor)
    Q_PROPERTY(int FlatColorAdjustment READ FlatColorAdjustment WRITE setFlatColorAdjustment)
    Q_PROPERTY(TmyRzCustomPanel::TRzVisualStyle VisualStyle READ VisualStyle WRITE setVisualStyle)
    Q_PROPERTY(TmyRzCustomPanel::TRzGradientColorStyle GradientColorStyle READ GradientColorStyle WRITE setGradientColorStyle)
    Q_PROPERTY(QColor GradientColorStart READ GradientColorStart WRITE setGradientColorStart)
    Q_PROPERTY(QColor GradientColorStop READ GradientColorStop WRITE setGradientColorStop)
    Q_PROPERTY(TmyRzCustomPanel::TGradientDirection GradientDirection READ GradientDirection WRITE setGradientDirection)
    Q_PROPERTY(bool ShowGrid READ ShowGrid WRITE setShowGrid)
    Q_PROPERTY(TmyRzCustomPanel::TRzGridStyle GridStyle READ GridStyle WRITE setGridStyle)
    Q_PROPERTY(QColor GridColor READ GridColor WRITE setGridColor)
    Q_PROPERTY(quint16 GridXSize READ GridXSize WRITE setGridXSize)
    Q_PROPERTY(quint16 GridYSize READ GridYSize WRITE setGridYSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(int TextMargin READ TextMargin WRITE setTextMargin)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(bool ShowDockClientCaptions READ ShowDockClientCaptions WRITE setShowDockClientCaptions)
    Q_PROPERTY(bool UseGradients READ UseGradients WRITE setUseGradients STORED false DESIGNABLE false)
    Q_PROPERTY(TmyRzCustomPanel::TAlign Align READ Align WRITE setAlign)
    Q_PROPERTY(TmyRzCustomPanel::TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool DockSite READ DockSite WRITE setDockSite)
    Q_PROPERTY(bool FullRepaint READ FullRepaint WRITE setFullRepaint)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
public:
    // Behaviour comes entirely from the base class. UseGradients is marked STORED false because
    // VisualStyle already carries the same state. PopupMenu has no property entry, so it must be
    // set in code through setPopupMenu.
    explicit TmyRzPanel(QWidget* AOwner = nullptr) : TmyRzCustomPanel(AOwner) {}
};

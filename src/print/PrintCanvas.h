#pragma once
// Drawing surface of the print engine: colours, fonts, pen and brush as the layouts give
// them, and a canvas over a QPainter that measures and draws in device pixels.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>

class QPainter;

// 0x00BBGGRR; values with the top byte 0x80 name system colours.
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clInfoBk = TColor(0x80000018);

QColor toQColor(TColor c);
TColor fromQColor(const QColor& c);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// What a command copies of a font: name, size in points, style and colour.
struct TFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    bool operator==(const TFont&) const = default;
};

// A face's line box in em above and below the baseline: its typographic ascender and descender
// (a CJK face's ideographic em box), else its ascent and descent. A text's opaque box is this box.
struct PrintLineBox {
    double above = 0, below = 0;
};
PrintLineBox printLineBox(const QFont& f);

// How a face measures, in em: the forms' column widths assume half-width digits and a line box
// of about one em.
struct PrintFaceMetrics {
    QString family;
    bool installed = false;
    double digit = 0;  // advance of a digit
    double line = 0;   // height of the line box
    bool drawsCjk = false;
    bool radicalsApart = false;  // no ideograph shares its glyph with a radical
    bool fitsForms() const;
};
PrintFaceMetrics measurePrintFace(const QString& family);

enum class PrintFaceClass { Serif, Sans, Mono };
// The face chosen by its metrics for a class of font names, the same for measuring and printing.
QString printFace(PrintFaceClass kind);
// A sibling face of the same design whose Latin glyphs advance as the face's own; empty when
// there is none. Latin runs are drawn in it.
QString printLatinFace(const QString& face);
// Faces a print font is drawn in: the chosen face, then faces for what it lacks.
QStringList printFamilies(const QString& name);
// The font at a given em height in device pixels; the angle is in degrees, counter-clockwise.
QFont printQFont(const TFont& f, int pixelHeight);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFillStyle { fsSurface, fsBorder };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// A picture as the layouts hand it over: a bitmap, an icon, or some other graphic.
class TImage {
public:
    enum GraphicKind { gkNone, gkBitmap, gkIcon, gkOther };
    TImage() = default;
    // Loads a file; .bmp files are bitmaps, .ico icons, any other readable picture is "other".
    bool LoadFromFile(const QString& path);
    void setGraphic(GraphicKind kind, const QImage& image);
    GraphicKind Kind() const { return kind_; }
    const QImage& Graphic() const { return image_; }
    bool Empty() const { return kind_ == gkNone || image_.isNull(); }

    bool AutoSize = false;
    bool Stretch = false;
    int Height = 0;
    int Width = 0;

private:
    GraphicKind kind_ = gkNone;
    QImage image_;
};

// The surface the engine measures and draws on. Positions are device pixels; fonts are
// sized by FontPixelsPerInch, which the preview zoom sets apart from the device resolution.
class TCanvas {
public:
    TCanvas(QPainter* painter, int pixelsPerInchX, int pixelsPerInchY, int fontPixelsPerInch);
    virtual ~TCanvas() = default;

    TFont Font;
    int FontAngle = 0;  // degrees
    int FontHeightOverride = 0;  // cell height in pixels of a rotated font, 0 when unused
    TPen Pen;
    TBrush Brush;
    QPoint PenPos;

    int PixelsPerInchX() const { return ppiX_; }
    int PixelsPerInchY() const { return ppiY_; }
    int FontPixelsPerInch() const { return fontPpi_; }
    void setFontPixelsPerInch(int v) { fontPpi_ = v > 0 ? v : 1; }
    QPainter* Painter() const { return painter_; }
    // The image behind the canvas when it has one (flood fill needs it).
    virtual QImage* Image() { return nullptr; }

    QFont qFont() const;
    QFont latinFont(const QFont& f) const;
    double runsAdvance(const QFont& f, const QString& s) const;
    int TextWidth(const QString& s) const;
    int TextHeight(const QString& s) const;
    int TextAscent() const;
    void TextOut(int x, int y, const QString& s);
    void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void FillRect(const QRect& r);
    void FrameRect(const QRect& r);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polyline(const QVector<QPoint>& pts);
    void Polygon(const QVector<QPoint>& pts);
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    void StretchDraw(const QRect& r, const QImage& image);

protected:
    void setPainter(QPainter* p) { painter_ = p; }

private:
    void applyPen() const;
    void applyBrush() const;
    QPainter* painter_;
    int ppiX_, ppiY_, fontPpi_;
};

// A canvas over an image of its own (the dry-run page, a preview page).
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(QSize size, int pixelsPerInch, int fontPixelsPerInch);
    ~TImageCanvas() override;
    QImage* Image() override { return &image_; }
    // Fills the whole image white.
    void Clear();

private:
    QImage image_;
    QPainter* owned_;
};

/*
 * Declares small classes for the print commands and the containers that hold them. The commands
 * derive from TMWPrintCommand, whose CommandSet tag tells a reader of the list which class it has
 * in hand, while the derived object carries the arguments as they were given. TMWPages owns its
 * pages and each TMWPageList owns its commands; their Get methods lend plain pointers. Recording
 * starts with NewPage and goes on through the Store methods, while FirstPage and LastPage mark a
 * page range independently of what is recorded.
 */
#pragma once
// Print commands and the recorded document: a job is recorded as pages of commands,
// which the preview and the printer replay.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "print/PrintCanvas.h"

// Tags that need no arguments can be recorded as a plain TMWPrintCommand through StoreGeneral.
// Values run from 0 in the order listed and have to fit in one byte, and a name inserted in the
// middle shifts the value of those after it.
enum CommandSet : std::uint8_t {
    commLine, commNewLine, commNewPage, commGraphic, commWritePage, commDetailArea, commFont,
    commFooterDim, commFooterInf, commGraphicFile, commHeaderDim, commHeaderInf, commLineWidth,
    commMargins, commOrient, commPageNumber, commTab, commTopOfPage, commSetY, commText, commColumn,
    commSetPrint, commGetPrint, commSizeLetter, commSizeLegal, commAutoPageTrue, commAutoPageFalse,
    commSaveY, commRestoreY, commFColor, commBColor, commPColor, commMoveTo, commLineTo, commEllipse,
    commBrushStyle, commFloodFill, commFillRect, commFrameRect, commArc, commPie, commPolyLine,
    commPolygon, commMeasure, commPStyle, commPMode, commFontAngle, commColRight, commWriteRight,
    commIndent
};

enum TPrinterOrientation { poPortrait, poLandscape };

// Stays a plain aggregate so that the commands can fill it with {x, y}. That form goes by
// position, so X has to be declared before Y.
struct TMWPoint {
    float X = 0;
    float Y = 0;
};

class TMWPrintCommand {
public:
    explicit TMWPrintCommand(CommandSet commCommand) : fCommand(commCommand) {}
    // The page lists delete commands through this base type, so the destructor must be virtual for
    // the strings, fonts, images and vectors in derived classes to be released.
    virtual ~TMWPrintCommand() = default;
    CommandSet Command() const { return fCommand; }
    // Changes the tag but not the class of the object, so the new tag must be one the same class
    // serves, as TMWPieArc serves both commArc and commPie.
    void setCommand(CommandSet c) { fCommand = c; }

private:
    CommandSet fCommand;
};

// Holds a line as two end points and a width. The points are kept as passed, so despite the member
// names the first need not lie above or to the left of the second.
class TMWLine : public TMWPrintCommand {
public:
    TMWLine(float x, float y, float x1, float y1, int Width)
        : TMWPrintCommand(commLine), xTop(x), yTop(y), xBottom(x1), yBottom(y1), lWidth(Width) {}
    float X1() const { return xTop; }
    float Y1() const { return yTop; }
    float X2() const { return xBottom; }
    float Y2() const { return yBottom; }
    int LineWidth() const { return lWidth; }
    float xTop, yTop, xBottom, yBottom;
    int lWidth;
    int shade = 0;
};

class TMWGraphic : public TMWPrintCommand {
public:
    // h is the picture's width and w its height, as the recorder hands them over.
    TMWGraphic(float x, float y, float h, float w, const TImage* Bitmap, int imageType);
    float X() const { return xTop; }
    float Y() const { return yTop; }
    // Returns h, which by the note on the constructor is the picture's width. Code that places the
    // picture takes its horizontal extent from here and its vertical extent from Width.
    float Height() const { return xHeight; }
    float Width() const { return yWidth; }
    // Refers to the image inside the command, so the reference ends when the command is destroyed,
    // for instance by TMWPages::ClearAll.
    const TImage& BitMap() const { return image; }
    int ImageType() const { return iType; }
    float xTop, yTop, xHeight, yWidth;
    // Holds no graphic when the constructor was given a null pointer or a picture that is neither
    // bitmap nor icon, so a reader must be ready for an empty image.
    TImage image;
    int iType;
};

class TMWDetail : public TMWPrintCommand {
public:
    TMWDetail(float x, float x1) : TMWPrintCommand(commDetailArea), xTop(x), xBottom(x1) {}
    float X() const { return xTop; }
    // Returns the constructor's second argument, x1. The command holds two x values and no
    // vertical position.
    float Y() const { return xBottom; }
    float xTop, xBottom;
};

// Records a complete font rather than a difference from the previous one, so the command can be
// applied without knowing which font was set before it.
class TMWFont : public TMWPrintCommand {
public:
    TMWFont(const QString& Name, int Size, TFontStyles Style, TColor Color)
        : TMWPrintCommand(commFont), fFont{Name, Size, Style, Color} {}
    const TFont& Font() const { return fFont; }
    QString Name() const { return fFont.Name; }
    int Size() const { return fFont.Size; }
    TFontStyles Style() const { return fFont.Style; }
    TColor Color() const { return fFont.Color; }
    TFont fFont;
};

// Shared store for the header and footer boxes, which differ only in the tag their constructors
// pass as kind. Width and Shading are kept even when Boxed is false, so they do not tell whether a
// frame is wanted; only Boxed does.
class TMWBoxDim : public TMWPrintCommand {
public:
    TMWBoxDim(CommandSet kind, float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading)
        : TMWPrintCommand(kind), xTop(x), yTop(y), xBottom(x1), yBottom(y1), isBox(Boxed), lWidth(Width),
          shade(Shading) {}
    float X1() const { return xTop; }
    float Y1() const { return yTop; }
    float X2() const { return xBottom; }
    float Y2() const { return yBottom; }
    bool Boxed() const { return isBox; }
    int LineWidth() const { return lWidth; }
    TColor Shading() const { return shade; }
    float xTop, yTop, xBottom, yBottom;
    bool isBox;
    int lWidth;
    TColor shade;
};

class TMWHeaderDim : public TMWBoxDim {
public:
    TMWHeaderDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading)
        : TMWBoxDim(commHeaderDim, x, y, x1, y1, Boxed, Width, Shading) {}
};

class TMWFooterDim : public TMWBoxDim {
public:
    TMWFooterDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading)
        : TMWBoxDim(commFooterDim, x, y, x1, y1, Boxed, Width, Shading) {}
};

// Shared store for one line of header or footer text. Each line carries its own full font,
// independent of any TMWFont command recorded on the page, and the tag passed as kind says whether
// it belongs to the header or the footer.
class TMWLineInf : public TMWPrintCommand {
public:
    TMWLineInf(CommandSet kind, int Line, float y, const QString& Text, int Alignment, const TFont& f)
        : TMWPrintCommand(kind), iLine(Line), yBottom(y), sText(Text), wAlign(Alignment), fFont(f) {}
    // The number is neither checked nor used as an index here, so two commands may carry the same
    // one and both stay in the list.
    int Line() const { return iLine; }
    float yPosition() const { return yBottom; }
    QString Text() const { return sText; }
    int Alignment() const { return wAlign; }
    const TFont& Font() const { return fFont; }
    QString FontName() const { return fFont.Name; }
    int Size() const { return fFont.Size; }
    TFontStyles Style() const { return fFont.Style; }
    TColor Color() const { return fFont.Color; }
    int iLine;
    float yBottom;
    QString sText;
    int wAlign;
    TFont fFont;
};

class TMWHeaderInf : public TMWLineInf {
public:
    TMWHeaderInf(int Line, float y, const QString& Text, int Alignment, const TFont& f)
        : TMWLineInf(commHeaderInf, Line, y, Text, Alignment, f) {}
};

class TMWFooterInf : public TMWLineInf {
public:
    TMWFooterInf(int Line, float y, const QString& Text, int Alignment, const TFont& f)
        : TMWLineInf(commFooterInf, Line, y, Text, Alignment, f) {}
};

class TMWLineWidth : public TMWPrintCommand {
public:
    explicit TMWLineWidth(int Width) : TMWPrintCommand(commLineWidth), lWidth(Width) {}
    int LineWidth() const { return lWidth; }
    int lWidth;
};

// Top, bottom, left and right margins, in that order.
class TMWMargins : public TMWPrintCommand {
public:
    // The members have corner names but hold the four margins in argument order, so t goes to
    // xTop, b to yTop, l to xBottom and r to yBottom.
    TMWMargins(float t, float b, float l, float r)
        : TMWPrintCommand(commMargins), xTop(t), yTop(b), xBottom(l), yBottom(r) {}
    // The getters keep to that order: after StoreMargins(1, 2, 3, 4), X1 is the top margin 1, Y1
    // the bottom 2, X2 the left 3 and Y2 the right 4.
    float X1() const { return xTop; }
    float Y1() const { return yTop; }
    float X2() const { return xBottom; }
    float Y2() const { return yBottom; }
    float xTop, yTop, xBottom, yBottom;
};

class TMWOrient : public TMWPrintCommand {
public:
    explicit TMWOrient(TPrinterOrientation o) : TMWPrintCommand(commOrient), pOrient(o) {}
    TPrinterOrientation Orientation() const { return pOrient; }
    TPrinterOrientation pOrient;
};

class TMWPageNumber : public TMWPrintCommand {
public:
    TMWPageNumber(float y, const QString& Text, int Alignment, const TFont& f, bool TotalPage)
        : TMWPrintCommand(commPageNumber), yBottom(y), sText(Text), wAlign(Alignment), fFont(f), DoTotal(TotalPage) {}
    float yPosition() const { return yBottom; }
    QString Text() const { return sText; }
    int Alignment() const { return wAlign; }
    const TFont& Font() const { return fFont; }
    QString FontName() const { return fFont.Name; }
    int Size() const { return fFont.Size; }
    TFontStyles Style() const { return fFont.Style; }
    TColor Color() const { return fFont.Color; }
    // Only a flag is recorded. The command holds neither the current page number nor the number of
    // pages, so both have to be supplied when it is replayed.
    bool IncludeTotal() const { return DoTotal; }
    float yBottom;
    QString sText;
    int wAlign;
    TFont fFont;
    bool DoTotal;
};

class TMWTab : public TMWPrintCommand {
public:
    // The value is kept as passed, with no conversion to pixels, so the command does not depend on
    // the resolution or zoom of the surface it is replayed on.
    explicit TMWTab(float Inches) : TMWPrintCommand(commTab), sTab(Inches) {}
    float Tab() const { return sTab; }
    float sTab;
};

class TMWIndent : public TMWPrintCommand {
public:
    explicit TMWIndent(float x) : TMWPrintCommand(commIndent), sIndent(x) {}
    float Indent() const { return sIndent; }
    float sIndent;
};

class TMWSetY : public TMWPrintCommand {
public:
    explicit TMWSetY(float y) : TMWPrintCommand(commSetY), yBottom(y) {}
    float yPosition() const { return yBottom; }
    float yBottom;
};

// Shared store for the colour commands. The colour is the only data, and the three classes below
// differ solely in the tag they pass, so a reader has to look at Command to know what the colour
// applies to.
class TMWColorCmd : public TMWPrintCommand {
public:
    TMWColorCmd(CommandSet kind, TColor c) : TMWPrintCommand(kind), iColor(c) {}
    TColor Color() const { return iColor; }
    TColor iColor;
};

class TMWFColor : public TMWColorCmd {
public:
    explicit TMWFColor(TColor c) : TMWColorCmd(commFColor, c) {}
};
class TMWBColor : public TMWColorCmd {
public:
    explicit TMWBColor(TColor c) : TMWColorCmd(commBColor, c) {}
};
class TMWPColor : public TMWColorCmd {
public:
    explicit TMWPColor(TColor c) : TMWColorCmd(commPColor, c) {}
};

class TMWPStyle : public TMWPrintCommand {
public:
    explicit TMWPStyle(TPenStyle s) : TMWPrintCommand(commPStyle), penStyle(s) {}
    TPenStyle Style() const { return penStyle; }
    // Alters the recorded command itself, so a later replay of the page sees the new style.
    void setStyle(TPenStyle s) { penStyle = s; }
    TPenStyle penStyle;
};

class TMWPMode : public TMWPrintCommand {
public:
    explicit TMWPMode(TPenMode m) : TMWPrintCommand(commPMode), penMode(m) {}
    TPenMode Mode() const { return penMode; }
    void setMode(TPenMode m) { penMode = m; }
    TPenMode penMode;
};

class TMWBrushStyle : public TMWPrintCommand {
public:
    explicit TMWBrushStyle(TBrushStyle s) : TMWPrintCommand(commBrushStyle), fStyle(s) {}
    TBrushStyle Style() const { return fStyle; }
    TBrushStyle fStyle;
};

// The brush colour travels with the text, separately from any TMWBColor command on the same page.
class TMWText : public TMWPrintCommand {
public:
    TMWText(float x, float y, const QString& Text, TColor BrushColor)
        : TMWPrintCommand(commText), xTop(x), yTop(y), sText(Text), bColor(BrushColor) {}
    float X() const { return xTop; }
    float Y() const { return yTop; }
    QString Text() const { return sText; }
    TColor BrushColor() const { return bColor; }
    float xTop, yTop;
    QString sText;
    TColor bColor;
};

// Stores a column number and no x position, so the horizontal place of the text cannot be told
// from this command alone.
class TMWColRight : public TMWPrintCommand {
public:
    TMWColRight(int Col, float y, const QString& Text)
        : TMWPrintCommand(commColRight), yTop(y), sText(Text), Column(Col) {}
    int ColumnNumber() const { return Column; }
    float Y() const { return yTop; }
    QString Text() const { return sText; }
    float yTop;
    QString sText;
    int Column;
};

class TMWWriteRight : public TMWPrintCommand {
public:
    TMWWriteRight(float y, const QString& Text) : TMWPrintCommand(commWriteRight), yTop(y), sText(Text) {}
    float Y() const { return yTop; }
    QString Text() const { return sText; }
    float yTop;
    QString sText;
};

// Defines a column by number, position and length. Nothing here checks that a number is new, so a
// second definition of column 2 is stored after the first and does not replace it.
class TMWColumn : public TMWPrintCommand {
public:
    TMWColumn(int Number, float Position, float Length)
        : TMWPrintCommand(commColumn), Numb(Number), sPosition(Position), sLength(Length) {}
    int Number() const { return Numb; }
    float XPosition() const { return sPosition; }
    float Length() const { return sLength; }
    int Numb;
    float sPosition, sLength;
};

// One point for either commMoveTo or commLineTo. A line recorded this way has only its end in the
// command; its start depends on what was replayed before, so the recording order must be kept.
class TMWGraphicPoint : public TMWPrintCommand {
public:
    TMWGraphicPoint(CommandSet kind, float x, float y) : TMWPrintCommand(kind), lPoint{x, y} {}
    float X1() const { return lPoint.X; }
    float Y1() const { return lPoint.Y; }
    TMWPoint lPoint;
};

// Shared store for the shapes given by two corner points. The corners are not sorted, so X1 may be
// greater than X2 if the caller passed them that way.
class TMWTwoPoints : public TMWPrintCommand {
public:
    TMWTwoPoints(CommandSet kind, float x1, float y1, float x2, float y2)
        : TMWPrintCommand(kind), Point1{x1, y1}, Point2{x2, y2} {}
    float X1() const { return Point1.X; }
    float Y1() const { return Point1.Y; }
    float X2() const { return Point2.X; }
    float Y2() const { return Point2.Y; }
    TMWPoint Point1, Point2;
};

class TMWEllipse : public TMWTwoPoints {
public:
    TMWEllipse(float x1, float y1, float x2, float y2) : TMWTwoPoints(commEllipse, x1, y1, x2, y2) {}
};
class TMWFillRect : public TMWTwoPoints {
public:
    TMWFillRect(float x1, float y1, float x2, float y2) : TMWTwoPoints(commFillRect, x1, y1, x2, y2) {}
};
class TMWFrameRect : public TMWTwoPoints {
public:
    TMWFrameRect(float x1, float y1, float x2, float y2) : TMWTwoPoints(commFrameRect, x1, y1, x2, y2) {}
};

class TMWFloodFill : public TMWPrintCommand {
public:
    TMWFloodFill(float x, float y, TColor c, TFillStyle f)
        : TMWPrintCommand(commFloodFill), lX(x), lY(y), lColor(c), lFill(f) {}
    float X() const { return lX; }
    float Y() const { return lY; }
    TColor Color() const { return lColor; }
    TFillStyle FillStyle() const { return lFill; }
    float lX, lY;
    TColor lColor;
    TFillStyle lFill;
};

// Four points for commArc or commPie, kept in argument order. StorePie(1, 2, 3, 4, 5, 6, 7, 8)
// gives Point3 {5, 6} and Point4 {7, 8}, so X3 is 5 and Y4 is 8.
class TMWPieArc : public TMWPrintCommand {
public:
    TMWPieArc(CommandSet kind, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
        : TMWPrintCommand(kind), Point1{x1, y1}, Point2{x2, y2}, Point3{x3, y3}, Point4{x4, y4} {}
    float X1() const { return Point1.X; }
    float Y1() const { return Point1.Y; }
    float X2() const { return Point2.X; }
    float Y2() const { return Point2.Y; }
    float X3() const { return Point3.X; }
    float Y3() const { return Point3.Y; }
    float X4() const { return Point4.X; }
    float Y4() const { return Point4.Y; }
    TMWPoint Point1, Point2, Point3, Point4;
};

// X and Y values alternating; the store grows with the list.
class TMWPolygon : public TMWPrintCommand {
public:
    // Used for both commPolyLine and commPolygon; the tag is the only difference in the stored
    // data. An odd number of values is accepted and stored as it is.
    TMWPolygon(CommandSet kind, const std::vector<float>& iPoints)
        : TMWPrintCommand(kind), Points(iPoints), Num(int(iPoints.size())) {}
    std::vector<float> Points;
    // Counts the floats, not the points: the list 0, 0, 4, 0, 4, 3 gives 6 for three points. It is
    // set once in the constructor, so code that changes Points afterwards has to update it too.
    int Num;
};

class TMWMeasure : public TMWPrintCommand {
public:
    explicit TMWMeasure(int Meas) : TMWPrintCommand(commMeasure), Measure(Meas) {}
    int Measure;
};

class TMWFontAngle : public TMWPrintCommand {
public:
    explicit TMWFontAngle(int a) : TMWPrintCommand(commFontAngle), Angle(a) {}
    int Angle;
};

// One page: its commands in recording order.
class TMWPageList {
public:
    // Takes ownership of the command. When the vector grows only the owning pointers move, so
    // pointers obtained earlier from Get stay valid.
    void Add(std::unique_ptr<TMWPrintCommand> PrintCommand) { Items.push_back(std::move(PrintCommand)); }
    // 1-based; nullptr beyond Count.
    TMWPrintCommand* Get(int Number) const;
    int Count() const { return int(Items.size()); }
    // The order is part of the recording, since commands such as font, colour and move-to affect
    // those that come after them.
    std::vector<std::unique_ptr<TMWPrintCommand>> Items;
};

// The recorded document.
class TMWPages {
public:
    TMWPages() = default;
    // Pages are held by unique_ptr and cannot be copied. Declaring these also removes the implicit
    // move operations, so a document stays in the object it was recorded in.
    TMWPages(const TMWPages&) = delete;
    TMWPages& operator=(const TMWPages&) = delete;

    void NewPage();
    // Appends to the page being recorded; nothing before the first page.
    void Add(std::unique_ptr<TMWPrintCommand> PrintCommand);
    // Gives nullptr outside 1 to Count, so a caller either tests the result or checks the range
    // first, as CountCommands does. The page remains owned by the document and is destroyed by
    // ClearAll.
    TMWPageList* Get(int Number) const;
    int Count() const { return int(PageList.size()); }
    void ClearAll();
    int CountCommands() const;
    int FromPage() const { return FirstPage; }
    // The two setters store what they are given, without comparing it with Count or with each
    // other. CountCommands allows for that by cutting the range to existing pages, and a range
    // with the start after the end counts as 0.
    void setFromPage(int v) { FirstPage = v; }
    int ToPage() const { return LastPage; }
    void setToPage(int v) { LastPage = v; }

    // The Store methods add to the page opened last; there is no way to name an earlier page. They
    // return nothing, even when the command is dropped because no page is open.
    void StoreLine(float x, float y, float x1, float y1, int Width);
    // Meant for tags without arguments. A tag that has its own class would be stored as a bare
    // TMWPrintCommand, and a reader casting it to that class would read members that do not exist.
    void StoreGeneral(CommandSet Command);
    void StoreGraphic(float x, float y, float h, float w, const TImage* Bitmap);
    void StoreDetailArea(float x, float x1);
    void StoreFontChange(const QString& Name, int Size, TFontStyles Style, TColor Color);
    void StoreHeaderDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading);
    void StoreFooterDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading);
    void StoreHeaderInf(int Line, float y, const QString& Text, int Alignment, const QString& FontName,
                        int FontSize, TFontStyles FontStyle, TColor FontColor);
    void StoreFooterInf(int Line, float y, const QString& Text, int Alignment, const QString& FontName,
                        int FontSize, TFontStyles FontStyle, TColor FontColor);
    void StoreLineWidth(int Width);
    void StoreMargins(float t, float b, float l, float r);
    void StoreOrient(TPrinterOrientation Orient);
    void StorePageNumber(float y, const QString& Text, int Alignment, bool TotalPage, const QString& FontName,
                         int FontSize, TFontStyles FontStyle, TColor FontColor);
    void StoreTab(float Inches);
    void StoreIndent(float x);
    void StoreSetY(float y);
    void StoreText(float x, float y, const QString& Text, TColor BrushColor);
    void StoreColRight(int Col, float y, const QString& Text);
    void StoreWriteLineRight(float y, const QString& Text);
    void StoreColumn(int Number, float Position, float Length);
    void StoreFColor(TColor c);
    void StoreBColor(TColor c);
    void StorePColor(TColor c);
    void StoreBStyle(TBrushStyle s);
    void StorePStyle(TPenStyle s);
    void StorePMode(TPenMode m);
    void StoreMoveTo(float x, float y);
    void StoreLineTo(float x, float y);
    void StoreEllipse(float x1, float y1, float x2, float y2);
    void StoreFillRect(float x1, float y1, float x2, float y2);
    void StoreFrameRect(float x1, float y1, float x2, float y2);
    void StoreFloodFill(float x1, float y1, TColor iColor, TFillStyle iFillStyle);
    void StoreArc(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void StorePie(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // Expects one flat list of alternating X and Y values, so a line from (0, 0) to (4, 3) is
    // passed as 0, 0, 4, 3.
    void StorePolyLine(const std::vector<float>& iPoints);
    void StorePolygon(const std::vector<float>& iPoints);
    void StoreMeasure(int Meas);
    void StoreFontAngle(int Angle);

    std::vector<std::unique_ptr<TMWPageList>> PageList;
    // 1-based number of the page being recorded, 0 while there is none. It must match an existing
    // page for Add to work, so code that changes PageList directly has to keep the two in step.
    int CurrentPage = 0;
    // The selected page range, 1-based and inclusive at both ends. At 0 and 0 no page is selected,
    // and CountCommands returns 0.
    int FirstPage = 0;
    int LastPage = 0;
};

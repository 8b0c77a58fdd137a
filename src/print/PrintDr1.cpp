/*
 * Builds the recorded document: the Store methods wrap their arguments in a command object and
 * pass it to TMWPages::Add, which appends it to the page named by CurrentPage. StoreGeneral is the
 * exception, since commNewPage opens a page through NewPage instead of being stored. A page must
 * therefore be opened before anything else is recorded, or the commands are dropped. Pages and
 * commands are read back by 1-based numbers through Get, and ClearAll returns the document to its
 * empty state.
 */
#include "print/PrintDr1.h"

#include <exception>

#include "platform/ui.h"

// A null Bitmap or an unsupported kind still gives a finished command with its position and size,
// and a std::exception during the copy is reported and goes no further. StoreGraphic therefore
// records the command in each of these cases.
TMWGraphic::TMWGraphic(float x, float y, float h, float w, const TImage* Bitmap, int imageType)
    : TMWPrintCommand(commGraphic), xTop(x), yTop(y), xHeight(h), yWidth(w), iType(imageType)
{
    // Only bitmaps and icons are copied; any other graphic leaves the copy empty.
    try {
        if (!Bitmap)
            return;
        image.AutoSize = Bitmap->AutoSize;
        image.Stretch = Bitmap->Stretch;
        image.Height = Bitmap->Height;
        image.Width = Bitmap->Width;
        if (Bitmap->Kind() == TImage::gkBitmap || Bitmap->Kind() == TImage::gkIcon)
            image.setGraphic(Bitmap->Kind(), Bitmap->Graphic());
    } catch (const std::exception& e) {
        ui::info(nullptr, QStringLiteral("Error in TMWGrphic: ") + QString::fromLocal8Bit(e.what()));
    }
}

// With three commands on the page, 1 to 3 are valid, 1 being Items[0], while 0 and 4 give nullptr.
// The page keeps ownership, so the caller must not delete the result.
TMWPrintCommand* TMWPageList::Get(int Number) const
{
    if (Number < 1 || Number > Count())
        return nullptr;
    return Items[size_t(Number - 1)].get();
}

void TMWPages::NewPage()
{
    // CurrentPage and the length of PageList grow together, so the first call on an empty document
    // gives page 1, stored at index 0.
    ++CurrentPage;
    PageList.push_back(std::make_unique<TMWPageList>());
}

void TMWPages::Add(std::unique_ptr<TMWPrintCommand> PrintCommand)
{
    // Before the first NewPage CurrentPage is 0, so the command is destroyed with the parameter
    // and the caller gets no sign of it.
    if (CurrentPage < 1 || CurrentPage > Count())
        return;
    PageList[size_t(CurrentPage - 1)]->Add(std::move(PrintCommand));
}

TMWPageList* TMWPages::Get(int Number) const
{
    if (Number < 1 || Number > Count())
        return nullptr;
    return PageList[size_t(Number - 1)].get();
}

void TMWPages::ClearAll()
{
    while (!PageList.empty())
        PageList.pop_back();
    // Resetting this matters as much as emptying the list: left at 3, the next NewPage would make
    // it 4 while Count is 1, and Add would drop every command that follows.
    CurrentPage = 0;
    FirstPage = 0;
    LastPage = 0;
}

int TMWPages::CountCommands() const
{
    int n = 0;
    // The range is cut to pages that exist, so Get cannot return nullptr in the loop. FirstPage 0
    // and LastPage 5 in a document of two pages add up pages 1 and 2, while LastPage 0, as after
    // ClearAll, gives 0.
    for (int p = std::max(1, FirstPage); p <= LastPage && p <= Count(); ++p)
        n += Get(p)->Count();
    return n;
}

void TMWPages::StoreLine(float x, float y, float x1, float y1, int Width)
{
    Add(std::make_unique<TMWLine>(x, y, x1, y1, Width));
}

void TMWPages::StoreGeneral(CommandSet Command)
{
    // A page break is kept as the boundary between two page lists, so no commNewPage command
    // enters a list through this method.
    if (Command == commNewPage)
        NewPage();
    else
        Add(std::make_unique<TMWPrintCommand>(Command));
}

void TMWPages::StoreGraphic(float x, float y, float h, float w, const TImage* Bitmap)
{
    // Graphics recorded this way have ImageType 1, and h and w are passed on in the order they
    // came in.
    Add(std::make_unique<TMWGraphic>(x, y, h, w, Bitmap, 1));
}

void TMWPages::StoreDetailArea(float x, float x1) { Add(std::make_unique<TMWDetail>(x, x1)); }

void TMWPages::StoreFontChange(const QString& Name, int Size, TFontStyles Style, TColor Color)
{
    Add(std::make_unique<TMWFont>(Name, Size, Style, Color));
}

void TMWPages::StoreHeaderDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading)
{
    Add(std::make_unique<TMWHeaderDim>(x, y, x1, y1, Boxed, Width, Shading));
}

void TMWPages::StoreFooterDim(float x, float y, float x1, float y1, bool Boxed, int Width, TColor Shading)
{
    Add(std::make_unique<TMWFooterDim>(x, y, x1, y1, Boxed, Width, Shading));
}

void TMWPages::StoreHeaderInf(int Line, float y, const QString& Text, int Alignment, const QString& FontName,
                              int FontSize, TFontStyles FontStyle, TColor FontColor)
{
    // The brace list fills TFont by position, so it depends on the order name, size, style,
    // colour.
    Add(std::make_unique<TMWHeaderInf>(Line, y, Text, Alignment, TFont{FontName, FontSize, FontStyle, FontColor}));
}

void TMWPages::StoreFooterInf(int Line, float y, const QString& Text, int Alignment, const QString& FontName,
                              int FontSize, TFontStyles FontStyle, TColor FontColor)
{
    Add(std::make_unique<TMWFooterInf>(Line, y, Text, Alignment, TFont{FontName, FontSize, FontStyle, FontColor}));
}

void TMWPages::StoreLineWidth(int Width) { Add(std::make_unique<TMWLineWidth>(Width)); }

void TMWPages::StoreMargins(float t, float b, float l, float r) { Add(std::make_unique<TMWMargins>(t, b, l, r)); }

void TMWPages::StoreOrient(TPrinterOrientation Orient) { Add(std::make_unique<TMWOrient>(Orient)); }

void TMWPages::StorePageNumber(float y, const QString& Text, int Alignment, bool TotalPage, const QString& FontName,
                               int FontSize, TFontStyles FontStyle, TColor FontColor)
{
    // TotalPage stands before the font in this method but last in the constructor, so the two
    // argument lists do not line up.
    Add(std::make_unique<TMWPageNumber>(y, Text, Alignment, TFont{FontName, FontSize, FontStyle, FontColor},
                                        TotalPage));
}

void TMWPages::StoreTab(float Inches) { Add(std::make_unique<TMWTab>(Inches)); }
void TMWPages::StoreIndent(float x) { Add(std::make_unique<TMWIndent>(x)); }
void TMWPages::StoreSetY(float y) { Add(std::make_unique<TMWSetY>(y)); }

void TMWPages::StoreText(float x, float y, const QString& Text, TColor BrushColor)
{
    Add(std::make_unique<TMWText>(x, y, Text, BrushColor));
}

void TMWPages::StoreColRight(int Col, float y, const QString& Text)
{
    Add(std::make_unique<TMWColRight>(Col, y, Text));
}

void TMWPages::StoreWriteLineRight(float y, const QString& Text) { Add(std::make_unique<TMWWriteRight>(y, Text)); }

void TMWPages::StoreColumn(int Number, float Position, float Length)
{
    Add(std::make_unique<TMWColumn>(Number, Position, Length));
}

void TMWPages::StoreFColor(TColor c) { Add(std::make_unique<TMWFColor>(c)); }
void TMWPages::StoreBColor(TColor c) { Add(std::make_unique<TMWBColor>(c)); }
void TMWPages::StorePColor(TColor c) { Add(std::make_unique<TMWPColor>(c)); }
void TMWPages::StoreBStyle(TBrushStyle s) { Add(std::make_unique<TMWBrushStyle>(s)); }
void TMWPages::StorePStyle(TPenStyle s) { Add(std::make_unique<TMWPStyle>(s)); }
void TMWPages::StorePMode(TPenMode m) { Add(std::make_unique<TMWPMode>(m)); }
// commMoveTo and commLineTo share one class, so the tag passed here is all that tells the two
// commands apart.
void TMWPages::StoreMoveTo(float x, float y) { Add(std::make_unique<TMWGraphicPoint>(commMoveTo, x, y)); }
void TMWPages::StoreLineTo(float x, float y) { Add(std::make_unique<TMWGraphicPoint>(commLineTo, x, y)); }

void TMWPages::StoreEllipse(float x1, float y1, float x2, float y2)
{
    Add(std::make_unique<TMWEllipse>(x1, y1, x2, y2));
}

void TMWPages::StoreFillRect(float x1, float y1, float x2, float y2)
{
    Add(std::make_unique<TMWFillRect>(x1, y1, x2, y2));
}

void TMWPages::StoreFrameRect(float x1, float y1, float x2, float y2)
{
    Add(std::make_unique<TMWFrameRect>(x1, y1, x2, y2));
}

void TMWPages::StoreFloodFill(float x1, float y1, TColor iColor, TFillStyle iFillStyle)
{
    Add(std::make_unique<TMWFloodFill>(x1, y1, iColor, iFillStyle));
}

void TMWPages::StoreArc(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    Add(std::make_unique<TMWPieArc>(commArc, x1, y1, x2, y2, x3, y3, x4, y4));
}

void TMWPages::StorePie(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    Add(std::make_unique<TMWPieArc>(commPie, x1, y1, x2, y2, x3, y3, x4, y4));
}

void TMWPages::StorePolyLine(const std::vector<float>& iPoints)
{
    // The command takes its own copy of the values, so the caller may change or free its vector
    // afterwards.
    Add(std::make_unique<TMWPolygon>(commPolyLine, iPoints));
}

void TMWPages::StorePolygon(const std::vector<float>& iPoints)
{
    Add(std::make_unique<TMWPolygon>(commPolygon, iPoints));
}

void TMWPages::StoreMeasure(int Meas) { Add(std::make_unique<TMWMeasure>(Meas)); }
void TMWPages::StoreFontAngle(int Angle) { Add(std::make_unique<TMWFontAngle>(Angle)); }

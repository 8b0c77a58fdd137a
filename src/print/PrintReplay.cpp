/*
 * Turns a page's recorded commands back into layout and drawing calls on a TMWPrintObject.
 * replayPage switches the engine to inches, makes sure it holds the page's start state, and passes
 * the page to drawCommands, which sends commands to apply or, for a page-number line, to
 * writePageNumber. fastForward runs the same drawCommands over the earlier pages on a canvas that
 * shows nothing, then copies the resulting settings to the real one. A single Cursor, shared by
 * all replays in the process, records where the last one ended, so that pages replayed in order
 * need no fast-forward.
 */
#include "print/PrintReplay.h"

#include <stdexcept>

#include "platform/ui.h"
#include "print/PrintDrv.h"

namespace {

const QString kError = QStringLiteral("错误");
const QString kErrorDot = QStringLiteral("错误.");

// A dynamic_cast to a reference throws std::bad_cast when the object's type does not fit its
// command code. drawCommands catches that, so a mismatched command is dropped instead of being
// read as the wrong type.
template <class T>
const T& as(const TMWPrintCommand& c)
{
    return dynamic_cast<const T&>(c);
}

// What the engine holds after the last replay: the start state of page nextPage, drawn on
// this surface at this scale, with these canvas settings left behind.
struct Cursor {
    // These three addresses are only compared, never followed, so they may outlast the objects
    // they name. A null engine marks an empty cursor, which matches no engine.
    const TMWPrintObject* engine = nullptr;
    const TMWPages* doc = nullptr;
    const TCanvas* canvas = nullptr;
    int ppiX = 0, ppiY = 0, fontPpi = 0;
    float scale = 0;
    // Pages count from 1, so the initial 0 stands for no page.
    int nextPage = 0;
    TFont font;
    TPen pen;
    TBrush brush;
    QPoint penPos;
};

// Both holdsStartOf and remember work on this one instance. A replay on a second engine therefore
// replaces what was known about the first, whose next page is then fast-forwarded again.
Cursor& cursor()
{
    static Cursor c;
    return c;
}

bool samePen(const TPen& a, const TPen& b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style && a.Mode == b.Mode;
}

bool sameBrush(const TBrush& a, const TBrush& b) { return a.Color == b.Color && a.Style == b.Style; }

// The settings are compared with the canvas as it is now, so a font, pen, brush or pen position
// changed between two replays also forces a fast-forward. After page 3 nextPage is 4: page 4 can
// follow directly, while drawing page 3 again first replays pages 1 and 2. The engine test comes
// first, so an empty cursor fails at once.
bool holdsStartOf(const TMWPrintObject& e, const TMWPages* doc, int iPage)
{
    const Cursor& k = cursor();
    const TCanvas* c = e.Canvas();
    return k.engine == &e && k.doc == doc && k.canvas == c && k.nextPage == iPage && k.scale == e.GetScale() &&
           k.ppiX == c->PixelsPerInchX() && k.ppiY == c->PixelsPerInchY() && k.fontPpi == c->FontPixelsPerInch() &&
           k.font == c->Font && samePen(k.pen, c->Pen) && sameBrush(k.brush, c->Brush) && k.penPos == c->PenPos;
}

// Has to run after the page's last command, because it takes the canvas settings as they stand and
// files them as the start of nextPage. Any field added here also needs its comparison in
// holdsStartOf, or a difference in it would go unnoticed.
void remember(const TMWPrintObject& e, const TMWPages* doc, int nextPage)
{
    Cursor& k = cursor();
    const TCanvas* c = e.Canvas();
    k.engine = &e;
    k.doc = doc;
    k.canvas = c;
    k.ppiX = c->PixelsPerInchX();
    k.ppiY = c->PixelsPerInchY();
    k.fontPpi = c->FontPixelsPerInch();
    k.scale = e.GetScale();
    k.nextPage = nextPage;
    k.font = c->Font;
    k.pen = c->Pen;
    k.brush = c->Brush;
    k.penPos = c->PenPos;
}

// Applies one command of the table.
void apply(TMWPrintObject& e, const TMWPrintCommand& c)
{
    // The command code selects the class to cast to. Where two codes share one class, as header
    // and footer or arc and pie do, the code is tested again inside the case to pick the engine
    // call.
    switch (c.Command()) {
    case commLine: {
        const auto& l = as<TMWLine>(c);
        e.DrawLine(l.X1(), l.Y1(), l.X2(), l.Y2(), l.LineWidth());
        break;
    }
    case commNewLine: e.NextLine(); break;
    case commGraphic: {
        // The recorder keeps the picture's width in Height and its height in Width.
        const auto& g = as<TMWGraphic>(c);
        e.PrintGraphic(g.X(), g.Y(), g.Height(), g.Width(), &g.BitMap());
        break;
    }
    case commDetailArea: {
        const auto& d = as<TMWDetail>(c);
        e.SetDetailTopBottom(d.X(), d.Y());
        break;
    }
    case commFont: e.SetFontInfo(as<TMWFont>(c).Font()); break;
    case commFooterDim:
    case commHeaderDim: {
        const auto& b = as<TMWBoxDim>(c);
        if (c.Command() == commHeaderDim)
            e.SetHeaderDim(b.X1(), b.Y1(), b.X2(), b.Y2(), b.Boxed(), b.LineWidth(), b.Shading());
        else
            e.SetFooterDim(b.X1(), b.Y1(), b.X2(), b.Y2(), b.Boxed(), b.LineWidth(), b.Shading());
        break;
    }
    case commFooterInf:
    case commHeaderInf: {
        const auto& h = as<TMWLineInf>(c);
        if (c.Command() == commHeaderInf)
            e.SetHeaderInfo(h.Line(), h.yPosition(), h.Text(), h.Alignment(), h.Font());
        else
            e.SetFooterInfo(h.Line(), h.yPosition(), h.Text(), h.Alignment(), h.Font());
        break;
    }
    case commLineWidth: e.SetLineWidth(as<TMWLineWidth>(c).LineWidth()); break;
    case commMargins: {
        const auto& m = as<TMWMargins>(c);
        e.SetMargins(m.X1(), m.Y1(), m.X2(), m.Y2());
        break;
    }
    case commOrient: e.SetOrientation(as<TMWOrient>(c).Orientation()); break;
    case commPageNumber: {
        const auto& p = as<TMWPageNumber>(c);
        e.SetPageNumberInfo(p.yPosition(), p.Text(), p.Alignment(), p.IncludeTotal(), p.Font());
        break;
    }
    case commTab: e.SetTab(as<TMWTab>(c).Tab()); break;
    case commTopOfPage: e.SetTopOfPage(); break;
    case commSetY: e.SetYPosition(as<TMWSetY>(c).yPosition()); break;
    case commText: {
        const auto& t = as<TMWText>(c);
        TCanvas* surface = e.Canvas();
        // The recorded brush colour holds for this text alone. Putting the old one back keeps
        // later fills, and the brush that remember stores, free of it.
        const TColor saved = surface->Brush.Color;
        surface->Brush.Color = t.BrushColor();
        e.WriteLine(t.X(), t.Y(), t.Text());
        surface->Brush.Color = saved;
        break;
    }
    case commColumn: {
        const auto& k = as<TMWColumn>(c);
        e.CreateColumn(k.Number(), k.XPosition(), k.Length());
        break;
    }
    case commAutoPageTrue: e.SetAutoPaging(true); break;
    case commAutoPageFalse: e.SetAutoPaging(false); break;
    case commSaveY: e.SaveCurrentY(); break;
    case commRestoreY: e.RestoreCurrentY(); break;
    case commFColor: e.SetFontColor(as<TMWFColor>(c).Color()); break;
    case commBColor: e.SetBrushColor(as<TMWBColor>(c).Color()); break;
    case commPColor: e.SetPenColor(as<TMWPColor>(c).Color()); break;
    case commMoveTo: {
        const auto& p = as<TMWGraphicPoint>(c);
        e.MoveTo(p.X1(), p.Y1());
        break;
    }
    case commLineTo: {
        const auto& p = as<TMWGraphicPoint>(c);
        e.LineTo(p.X1(), p.Y1());
        break;
    }
    case commEllipse: {
        const auto& r = as<TMWEllipse>(c);
        e.Ellipse(r.X1(), r.Y1(), r.X2(), r.Y2());
        break;
    }
    case commFillRect: {
        const auto& r = as<TMWFillRect>(c);
        e.FillRect(r.X1(), r.Y1(), r.X2(), r.Y2());
        break;
    }
    case commFrameRect: {
        const auto& r = as<TMWFrameRect>(c);
        e.FrameRect(r.X1(), r.Y1(), r.X2(), r.Y2());
        break;
    }
    case commBrushStyle: e.SetBrushStyle(as<TMWBrushStyle>(c).Style()); break;
    case commFloodFill: {
        const auto& f = as<TMWFloodFill>(c);
        e.FloodFill(f.X(), f.Y(), f.Color(), f.FillStyle());
        break;
    }
    case commArc:
    case commPie: {
        const auto& a = as<TMWPieArc>(c);
        if (c.Command() == commArc)
            e.Arc(a.X1(), a.Y1(), a.X2(), a.Y2(), a.X3(), a.Y3(), a.X4(), a.Y4());
        else
            e.Pie(a.X1(), a.Y1(), a.X2(), a.Y2(), a.X3(), a.Y3(), a.X4(), a.Y4());
        break;
    }
    case commPolyLine:
    case commPolygon: {
        const auto& p = as<TMWPolygon>(c);
        // The count is held between 0 and the number of stored values, so the copy stays inside
        // Points: a Num of 10 with 8 stored values gives 8, and a negative Num gives an empty
        // list.
        const std::vector<float> values(p.Points.begin(),
                                        p.Points.begin() + std::clamp<std::ptrdiff_t>(p.Num, 0, p.Points.size()));
        if (c.Command() == commPolyLine)
            e.PolyLine(values);
        else
            e.Polygon(values);
        break;
    }
    case commPStyle: e.SetPenStyle(as<TMWPStyle>(c).Style()); break;
    case commPMode: e.SetPenMode(as<TMWPMode>(c).Mode()); break;
    case commFontAngle: e.SetFontAngle(as<TMWFontAngle>(c).Angle); break;
    case commColRight: {
        const auto& r = as<TMWColRight>(c);
        e.WriteLineColumnRight(r.ColumnNumber(), r.Y(), r.Text());
        break;
    }
    case commWriteRight: {
        const auto& r = as<TMWWriteRight>(c);
        e.WriteLineRight(r.Y(), r.Text());
        break;
    }
    case commIndent: e.SetIndent(as<TMWIndent>(c).Indent()); break;
    default: break;  // commMeasure outside a page-number line, and kinds never recorded
    }
}

// The page-number line that starts at items[first] (its commWritePage): the kinds that place
// the text are applied, the text itself is written with the real page number. Returns the
// index of its commText.
size_t writePageNumber(TMWPrintObject& e, const TMWPageList& page, size_t first, int iPage)
{
    const auto& items = page.Items;
    size_t text = first + 1;
    while (text < items.size() && items[text]->Command() != commText)
        ++text;
    // Thrown before anything of the line is applied. drawCommands catches it and goes on with the
    // command after commWritePage.
    if (text >= items.size())
        throw std::runtime_error("page-number line without its text");
    // Only commands between commWritePage and the text are looked at. Those that set the unit, the
    // tab or the vertical place, or write at the right, take effect; other kinds are passed over.
    for (size_t j = first + 1; j < text; ++j) {
        const TMWPrintCommand& c = *items[j];
        switch (c.Command()) {
        case commMeasure: e.SetMeasure(MeasureType(as<TMWMeasure>(c).Measure)); break;
        case commTab:
        case commWriteRight:
        case commSetY: apply(e, c); break;
        default: break;
        }
    }
    // The number comes from iPage, not from the recorded text, which supplies only the position.
    // Page 3 of 12 gives "第 3 页 of 12" with totals shown and "第 3 页" without.
    QString s = QStringLiteral("第 %1 页").arg(iPage);
    if (e.ShowTotalPages())
        s += QStringLiteral(" of ") + QString::number(TMWPrintObject::PageCount());
    const auto& t = as<TMWText>(*items[text]);
    e.WriteLine(t.X(), t.Y(), s);
    // The caller's loop steps on from this index, so the recorded text is not written a second
    // time. With commWritePage at 4 and the text at 7, the loop continues at 8.
    return text;
}

// These kinds carry no data to cast. They run outside the try block of drawCommands, so an
// exception from one of them ends the page and reaches the caller.
bool unguarded(CommandSet k)
{
    return k == commAutoPageTrue || k == commAutoPageFalse || k == commSaveY || k == commRestoreY;
}

void drawCommands(TMWPrintObject& e, const TMWPageList& page, int iPage, bool quiet)
{
    // Must come before the first command, since positions that follow depend on where the page
    // starts.
    if (e.AutoPageFeed)
        e.SetTopOfPage();
    const auto& items = page.Items;
    for (size_t i = 0; i < items.size(); ++i) {
        const TMWPrintCommand& c = *items[i];
        const CommandSet kind = c.Command();
        if (unguarded(kind)) {
            apply(e, c);
            continue;
        }
        // One command that cannot be applied costs that command, not the page.
        try {
            if (kind == commWritePage)
                i = writePageNumber(e, page, i, iPage);
            else
                apply(e, c);
        } catch (...) {
            // Quiet is set while earlier pages are fast-forwarded, so that a failing command there
            // raises no message for a page the user did not ask for. The message text depends on
            // the kind of command.
            if (!quiet)
                ui::info(nullptr, kind == commLine || kind == commFont || kind == commPageNumber ? kError : kErrorDot);
        }
    }
}

// The state the recording started from, as far as the recorded commands do not set it again.
void resetToJobStart(TMWPrintObject& e, TCanvas& surface)
{
    surface.Font = TFont{};
    surface.Pen = TPen{};
    surface.Brush = TBrush{};
    surface.PenPos = QPoint();
    surface.FontAngle = 0;
    e.SetFontAngle(0);
    e.SetTab(0);
    e.SetIndent(0);
    e.SetYPosition(0);
    // Clears columns 1 to 20, so that none defined by a previous replay is still in place when
    // page 1 begins.
    for (int n = 1; n <= 20; ++n)
        e.CreateColumn(n, 0, 0);
}

// Brings the engine to the start state of page iPage by replaying the pages before it
// without drawing, on a surface of the same resolution.
void fastForward(TMWPrintObject& e, const TMWPages& doc, int iPage)
{
    TCanvas* surface = e.Canvas();
    // Equal resolution matters because the settings reached here are carried over to the real
    // surface, where a pen position in pixels must mean the same place.
    TCanvas blind(nullptr, surface->PixelsPerInchX(), surface->PixelsPerInchY(), surface->FontPixelsPerInch());
    e.SetCanvas(&blind);
    try {
        // The engine already points at the blind canvas, so the reset does not touch the real one.
        // For page 1 the loop below does not run and this reset is the whole start state.
        resetToJobStart(e, blind);
        for (int p = 1; p < iPage; ++p)
            drawCommands(e, *doc.Get(p), p, true);
    } catch (...) {
        // The blind canvas is a local object, so the engine must be given its own surface again
        // before the exception leaves this function.
        e.SetCanvas(surface);
        throw;
    }
    e.SetCanvas(surface);
    // The engine keeps its own state across the change of canvas, but these settings belong to the
    // canvas object and have to be copied by hand.
    surface->Font = blind.Font;
    surface->Pen = blind.Pen;
    surface->Brush = blind.Brush;
    surface->PenPos = blind.PenPos;
    surface->FontAngle = blind.FontAngle;
}

}  // namespace

// The cursor knows a document by its address, not its content. When pages change inside the same
// TMWPages object, this call is what makes the next replay start from page 1 again.
void forgetReplayState() { cursor() = Cursor{}; }

void replayPage(TMWPrintObject& engine, const TMWPageList& page, int iPage)
{
    // Recorded values are inches; a unit change inside a page-number line ends with the page.
    const MeasureType unitOfCaller = engine.Measurement();
    engine.setMeasurement(mtInches);
    engine.SetPreviewPage(iPage);

    const TMWPages* doc = TMWPrintObject::Pages();
    // The page must be the very object stored under iPage, not merely an equal one. Otherwise the
    // pages before it in the document say nothing about its start state.
    const bool inDocument = doc && iPage >= 1 && doc->Get(iPage) == &page;
    if (inDocument && !holdsStartOf(engine, doc, iPage))
        fastForward(engine, *doc, iPage);
    drawCommands(engine, page, iPage, false);
    // A page from elsewhere leaves the engine in a state that fits no page of the document, so the
    // cursor is emptied.
    if (inDocument)
        remember(engine, doc, iPage + 1);
    else
        forgetReplayState();
    engine.setMeasurement(unitOfCaller);
}

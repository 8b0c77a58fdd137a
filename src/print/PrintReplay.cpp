#include "print/PrintReplay.h"

#include "platform/ui.h"
#include "print/PrintDrv.h"

namespace {

template <class T>
const T& as(const TMWPrintCommand& c)
{
    return dynamic_cast<const T&>(c);
}

// Applies one command; false for kinds this replay does not draw yet.
bool apply(TMWPrintObject& e, const TMWPrintCommand& c)
{
    switch (c.Command()) {
    case commLine: {
        const auto& l = as<TMWLine>(c);
        e.DrawLine(l.X1(), l.Y1(), l.X2(), l.Y2(), l.LineWidth());
        return true;
    }
    case commNewLine: e.NextLine(); return true;
    case commDetailArea: {
        const auto& d = as<TMWDetail>(c);
        e.SetDetailTopBottom(d.X(), d.Y());
        return true;
    }
    case commFont: e.SetFontInfo(as<TMWFont>(c).Font()); return true;
    case commLineWidth: e.SetLineWidth(as<TMWLineWidth>(c).LineWidth()); return true;
    case commMargins: {
        const auto& m = as<TMWMargins>(c);
        e.SetMargins(m.X1(), m.Y1(), m.X2(), m.Y2());
        return true;
    }
    case commTab: e.SetTab(as<TMWTab>(c).Tab()); return true;
    case commIndent: e.SetIndent(as<TMWIndent>(c).Indent()); return true;
    case commTopOfPage: e.SetTopOfPage(); return true;
    case commSetY: e.SetYPosition(as<TMWSetY>(c).yPosition()); return true;
    case commText: {
        const auto& t = as<TMWText>(c);
        const TColor saved = e.GetBrushColor();
        e.Canvas()->Brush.Color = t.BrushColor();
        e.WriteLine(t.X(), t.Y(), t.Text());
        e.Canvas()->Brush.Color = saved;
        return true;
    }
    case commColumn: {
        const auto& k = as<TMWColumn>(c);
        e.CreateColumn(k.Number(), k.XPosition(), k.Length());
        return true;
    }
    case commAutoPageTrue: e.SetAutoPaging(true); return true;
    case commAutoPageFalse: e.SetAutoPaging(false); return true;
    case commSaveY: e.SaveCurrentY(); return true;
    case commRestoreY: e.RestoreCurrentY(); return true;
    case commFColor: e.SetFontColor(as<TMWFColor>(c).Color()); return true;
    case commBColor: e.SetBrushColor(as<TMWBColor>(c).Color()); return true;
    case commPColor: e.SetPenColor(as<TMWPColor>(c).Color()); return true;
    case commFillRect: {
        const auto& r = as<TMWFillRect>(c);
        e.FillRect(r.X1(), r.Y1(), r.X2(), r.Y2());
        return true;
    }
    case commFrameRect: {
        const auto& r = as<TMWFrameRect>(c);
        e.FrameRect(r.X1(), r.Y1(), r.X2(), r.Y2());
        return true;
    }
    case commColRight: {
        const auto& r = as<TMWColRight>(c);
        e.WriteLineColumnRight(r.ColumnNumber(), r.Y(), r.Text());
        return true;
    }
    case commWriteRight: {
        const auto& r = as<TMWWriteRight>(c);
        e.WriteLineRight(r.Y(), r.Text());
        return true;
    }
    case commMeasure: return true;
    default: return false;
    }
}

}  // namespace

void replayPage(TMWPrintObject& engine, const TMWPageList& page, int iPage)
{
    engine.SetPreviewPage(iPage);
    if (engine.AutoPageFeed)
        engine.SetTopOfPage();
    for (const auto& c : page.Items) {
        try {
            apply(engine, *c);
        } catch (...) {
            // One command that cannot be applied costs that command, not the page.
            ui::info(nullptr, QStringLiteral("错误."));
        }
    }
}

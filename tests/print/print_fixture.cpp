#include "print_fixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace {
QString n2(float v) { return QString::number(double(v), 'f', 2); }
}  // namespace

QString describe(const TMWPrintCommand& c)
{
    switch (c.Command()) {
    case commLine: {
        const auto& l = static_cast<const TMWLine&>(c);
        return QStringLiteral("Line %1 %2 %3 %4 w%5").arg(n2(l.X1()), n2(l.Y1()), n2(l.X2()), n2(l.Y2())).arg(l.LineWidth());
    }
    case commNewLine: return QStringLiteral("NewLine");
    case commWritePage: return QStringLiteral("WritePage");
    case commDetailArea: {
        const auto& d = static_cast<const TMWDetail&>(c);
        return QStringLiteral("Detail %1 %2").arg(n2(d.X()), n2(d.Y()));
    }
    case commFont: {
        const auto& f = static_cast<const TMWFont&>(c);
        return QStringLiteral("Font %1 %2 %3").arg(f.Name()).arg(f.Size()).arg(f.Style());
    }
    case commMargins: {
        const auto& m = static_cast<const TMWMargins&>(c);
        return QStringLiteral("Margins %1 %2 %3 %4").arg(n2(m.X1()), n2(m.Y1()), n2(m.X2()), n2(m.Y2()));
    }
    case commTab: return QStringLiteral("Tab %1").arg(n2(static_cast<const TMWTab&>(c).Tab()));
    case commTopOfPage: return QStringLiteral("TopOfPage");
    case commSetY: return QStringLiteral("SetY %1").arg(n2(static_cast<const TMWSetY&>(c).yPosition()));
    case commText: {
        const auto& t = static_cast<const TMWText&>(c);
        return QStringLiteral("Text %1 %2 %3").arg(n2(t.X()), n2(t.Y()), t.Text());
    }
    case commColumn: {
        const auto& k = static_cast<const TMWColumn&>(c);
        return QStringLiteral("Column %1 %2 %3").arg(k.Number()).arg(n2(k.XPosition()), n2(k.Length()));
    }
    case commColRight: {
        const auto& r = static_cast<const TMWColRight&>(c);
        return QStringLiteral("ColRight %1 %2 %3").arg(r.ColumnNumber()).arg(n2(r.Y()), r.Text());
    }
    case commWriteRight: {
        const auto& r = static_cast<const TMWWriteRight&>(c);
        return QStringLiteral("WriteRight %1 %2").arg(n2(r.Y()), r.Text());
    }
    case commAutoPageTrue: return QStringLiteral("AutoPage on");
    case commAutoPageFalse: return QStringLiteral("AutoPage off");
    case commSaveY: return QStringLiteral("SaveY");
    case commRestoreY: return QStringLiteral("RestoreY");
    case commPageNumber: {
        const auto& p = static_cast<const TMWPageNumber&>(c);
        return QStringLiteral("PageNumber %1 %2").arg(n2(p.yPosition()), p.Text());
    }
    case commHeaderInf: {
        const auto& h = static_cast<const TMWHeaderInf&>(c);
        return QStringLiteral("HeaderInf %1 %2 %3").arg(h.Line()).arg(n2(h.yPosition()), h.Text());
    }
    case commFooterInf: {
        const auto& h = static_cast<const TMWFooterInf&>(c);
        return QStringLiteral("FooterInf %1 %2 %3").arg(h.Line()).arg(n2(h.yPosition()), h.Text());
    }
    case commIndent: return QStringLiteral("Indent %1").arg(n2(static_cast<const TMWIndent&>(c).Indent()));
    case commMeasure: return QStringLiteral("Measure %1").arg(static_cast<const TMWMeasure&>(c).Measure);
    case commFColor: return QStringLiteral("FColor %1").arg(static_cast<const TMWFColor&>(c).Color(), 6, 16, QLatin1Char('0'));
    case commBColor: return QStringLiteral("BColor %1").arg(static_cast<const TMWBColor&>(c).Color(), 6, 16, QLatin1Char('0'));
    case commPColor: return QStringLiteral("PColor %1").arg(static_cast<const TMWPColor&>(c).Color(), 6, 16, QLatin1Char('0'));
    case commMoveTo:
    case commLineTo: {
        // Shapes are pixels of the dry run.
        const auto& g = static_cast<const TMWGraphicPoint&>(c);
        return QStringLiteral("%1 %2 %3").arg(c.Command() == commMoveTo ? "MoveTo" : "LineTo").arg(g.X1()).arg(g.Y1());
    }
    case commEllipse:
    case commFillRect:
    case commFrameRect: {
        const auto& r = static_cast<const TMWTwoPoints&>(c);
        const char* name = c.Command() == commEllipse ? "Ellipse" : c.Command() == commFillRect ? "FillRect" : "FrameRect";
        return QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(r.X1()).arg(r.Y1()).arg(r.X2()).arg(r.Y2());
    }
    case commPolyLine:
    case commPolygon: {
        const auto& g = static_cast<const TMWPolygon&>(c);
        QStringList values;
        for (int i = 0; i < g.Num; ++i)
            values << QString::number(g.Points[size_t(i)]);
        return QStringLiteral("%1 %2").arg(c.Command() == commPolyLine ? "PolyLine" : "Polygon", values.join(' '));
    }
    default: return QStringLiteral("Kind %1").arg(int(c.Command()));
    }
}

QStringList describePage(const TMWPageList& page)
{
    QStringList out;
    for (const auto& c : page.Items)
        out << describe(*c);
    return out;
}

QString runTool(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

PdfInfo pdfInfo(const QString& path)
{
    PdfInfo info;
    const QString out = runTool(QStringLiteral("pdfinfo"), {path});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

std::vector<PdfWord> pdfWords(const QString& path)
{
    std::vector<PdfWord> words;
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.page = page;
            w.text = xml.readElementText();
            // pdftotext ends a word where a bold text changes faces or a text starts a little
            // inside the one before, yet reads the two on without a space: one word, as its text
            // output and a search see it.
            if (!words.empty()) {
                PdfWord& last = words.back();
                const double gap = w.xMin - last.xMax;
                if (last.page == w.page && gap < 0.05 && gap > -0.3 * (w.yMax - w.yMin) &&
                    std::abs(last.yMin - w.yMin) < 0.5 && std::abs(last.yMax - w.yMax) < 0.5) {
                    last.text += w.text;
                    last.xMax = w.xMax;
                    continue;
                }
            }
            words.push_back(w);
        }
    }
    return words;
}

double ruleGap(const QString& pdf, double y, double x1, double x2)
{
    // A strip of the page around the rule at the printer's 600 dpi, one dot of rule per column.
    const int dpi = 600, band = 3;
    const int top = int(std::lround(y * dpi)) - band, left = int(std::lround(x1 * dpi));
    const int width = int(std::lround((x2 - x1) * dpi)), height = 2 * band + 1;
    QTemporaryDir tmp;
    const QString base = tmp.filePath(QStringLiteral("strip"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"), QString::number(left), QStringLiteral("-y"),
             QString::number(top), QStringLiteral("-W"), QString::number(width), QStringLiteral("-H"),
             QString::number(height), QStringLiteral("-singlefile"), pdf, base});
    const QImage strip(base + QStringLiteral(".pgm"));
    if (strip.isNull())
        return x2 - x1;
    int blank = 0;
    for (int x = 0; x < strip.width(); ++x) {
        bool ink = false;
        for (int r = 0; r < strip.height() && !ink; ++r)
            ink = qGray(strip.pixel(x, r)) < 160;
        blank += !ink;
    }
    return double(blank) / dpi;
}

void printOnlyTo(const QString& pdfFile)
{
    auto& pr = printers::Printer();
    pr.SetSystemPrinters(false);
    pr.RemovePdfPrinters();
    pr.AddPdfPrinter(QStringLiteral("PDF file"), pdfFile);
    pr.SetPrinterIndex(-1);
}

void restorePrinters()
{
    printers::Printer().RemovePdfPrinters();
    printers::Printer().SetSystemPrinters(true);
}

void PrintTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    printOnlyTo(pdfPath());
    TMWPrintObject::setPreviewHook(nullptr);
    TMWPrintObject::setProgressFactory(nullptr);
    TMWPrintObject::setPrintDialogHook(nullptr);
}

void PrintTest::TearDown()
{
    TMWPrintObject::setPreviewHook(nullptr);
    TMWPrintObject::setProgressFactory(nullptr);
    TMWPrintObject::setPrintDialogHook(nullptr);
    restorePrinters();
}

void PrintTest::setUpJob(TMWPrintObject& p, PaperSizes paper, TPrinterOrientation o)
{
    p.Preview = false;
    p.ShowPrintDialog = false;
    p.ShowProgress = false;
    p.SetPaperSize(paper);
    p.SetOrientation(o);
}

void PrintTest::capturePreview(TMWPrintObject& p)
{
    p.Preview = true;
    TMWPrintObject::setPreviewHook([this](TMWPrintObject&) {
        shown.clear();
        TMWPages* doc = TMWPrintObject::Pages();
        for (int i = 1; doc && i <= doc->Count(); ++i)
            shown.push_back(describePage(*doc->Get(i)));
        return previewResult;
    });
}

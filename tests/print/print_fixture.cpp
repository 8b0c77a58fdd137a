/*
 * Reads printed forms back and checks them against what the print jobs recorded. Recorded commands
 * become text lines through describe and describePage, and pageRules later parses the ruled lines
 * out of that text again. On the output side, poppler's command line tools run through runTool and
 * give page sizes, word boxes and rendered pages. formFaults sets both sides against each other
 * page by page, and expectNoFormFaults turns what it finds into test failures. The PrintTest
 * methods choose the printer, install a preview hook that fills shown while a job runs, and clear
 * the static hooks again after each test.
 */
#include "print_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "platform/textcodec.h"

namespace {
// Two decimals keep recorded lines comparable as text: 1.004 and 1.0 both become "1.00". Positions
// read back from these lines are therefore up to 0.005 off.
QString n2(float v) { return QString::number(double(v), 'f', 2); }
}  // namespace

// Turns one command into a line of text, its kind first and its values after it, separated by
// spaces. The kind returned by Command() decides the static_cast, so each case must cast to the
// class that reports that kind.
QString describe(const TMWPrintCommand& c)
{
    switch (c.Command()) {
    case commLine: {
        const auto& l = static_cast<const TMWLine&>(c);
        // pageRules parses this text: it expects exactly six fields split at spaces, with "Line"
        // first and the coordinates next. Change the two together.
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
        // The three values go in with one arg call, so a "%1" inside the printed text stays as it
        // is and is not taken for a placeholder.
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
    // Six hex digits, padded with zeros: a value of 255 reads "0000ff".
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
        // Num bounds the loop, so Points must hold at least that many values.
        for (int i = 0; i < g.Num; ++i)
            values << QString::number(g.Points[size_t(i)]);
        return QStringLiteral("%1 %2").arg(c.Command() == commPolyLine ? "PolyLine" : "Polygon", values.join(' '));
    }
    // A kind without a case of its own still leaves a line with its number, so the recorded list
    // keeps one entry per command.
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

// Runs a program to its end and returns its standard output as UTF-8. A program that cannot be
// started or overruns timeoutMs gives an empty string, which callers treat as nothing found. The
// exit code is not passed on.
QString runTool(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Gives the killed process time to end before p is destroyed.
        p.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Picks the page count and the size in points out of pdfinfo's text, so "Page size: 595 x 842 pts"
// gives width 595 and height 842. A value that is not found keeps its initial state in PdfInfo;
// waitForQueueOutput relies on this to tell an unreadable file.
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

// Reads the word boxes, in points from the page's top left, out of the XHTML that pdftotext writes
// to its standard output. Words come in the tool's order, and joining split words depends on that
// order because it looks at the previous word only.
std::vector<PdfWord> pdfWords(const QString& path)
{
    std::vector<PdfWord> words;
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QXmlStreamReader xml(html);
    int page = 0;
    // atEnd also turns true on a parse error, so empty or broken output ends the loop with the
    // words read so far.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Page elements enclose their words, so counting the starts gives each word its page
            // number from 1.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.page = page;
            // This moves the reader on to the word's end tag, so the attributes have to be taken
            // before it.
            w.text = xml.readElementText();
            // pdftotext ends a word where a bold text changes faces or a text starts a little
            // inside the one before, yet reads the two on without a space: one word, as its text
            // output and a search see it.
            if (!words.empty()) {
                PdfWord& last = words.back();
                const double gap = w.xMin - last.xMax;
                // The next piece may start up to 0.05 pt after the last one or overlap it by less
                // than 0.3 of its height. With a height of 12 pt, an overlap of 1 pt gives a gap
                // of -1, above -3.6, and the pieces join. Top and bottom must agree within 0.5 pt,
                // which keeps text of other lines apart.
                if (last.page == w.page && gap < 0.05 && gap > -0.3 * (w.yMax - w.yMin) &&
                    std::abs(last.yMin - w.yMin) < 0.5 && std::abs(last.yMax - w.yMax) < 0.5) {
                    last.text += w.text;
                    // The right edge moves along, so a third piece is measured against the end of
                    // the joined word.
                    last.xMax = w.xMax;
                    continue;
                }
            }
            words.push_back(w);
        }
    }
    return words;
}

// Returns how many inches of a horizontal rule on the first page lack ink; y, x1 and x2 are
// inches, with x1 the left end. For y = 2 the strip covers rows 1197 to 1203, three on either side
// of row 1200, so a small shift in placement does not count as a gap.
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
    // Without an image the whole length counts as missing, so a failed rendering cannot pass for
    // an unbroken rule.
    if (strip.isNull())
        return x2 - x1;
    int blank = 0;
    for (int x = 0; x < strip.width(); ++x) {
        bool ink = false;
        // One pixel darker than 160 anywhere in the column is enough, and the search stops there.
        for (int r = 0; r < strip.height() && !ink; ++r)
            ink = qGray(strip.pixel(x, r)) < 160;
        blank += !ink;
    }
    // Columns back to inches: 30 blank columns are 30 / 600 = 0.05.
    return double(blank) / dpi;
}

// Long names for trying out narrow form fields: the two longest from the seed file, then four
// fixed ones. If the file cannot be opened, the fixed ones alone are returned.
QStringList longtexts::vaccineNames()
{
    QFile seed(QStringLiteral(QM_SOURCE_DIR "/assets/ztyep.sql"));
    QStringList shipped;
    // The seed is in code page 936 and has to be decoded before it is split. The name is the
    // second comma-separated field of a line; lines where that field is empty are passed over.
    if (seed.open(QIODevice::ReadOnly))
        for (const QString& line : textcodec::fromCodePage936(seed.readAll()).split(QLatin1Char('\n')))
            if (const QString name = line.section(QLatin1Char(','), 1, 1).trimmed(); !name.isEmpty())
                shipped << name;
    // Longest first; the stable sort leaves names of equal length in file order, so the two picked
    // do not vary between runs.
    std::stable_sort(shipped.begin(), shipped.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return shipped.mid(0, 2) + QStringList{QStringLiteral("A+C群脑膜炎球菌多糖疫苗"), QStringLiteral("乙型肝炎疫苗(汉逊酵母)"),
                                           QStringLiteral("乙型脑炎灭活疫苗(Vero细胞)"),
                                           QStringLiteral("b型流感嗜血杆菌结合疫苗")};
}

std::vector<PageRule> pageRules(const QStringList& page)
{
    std::vector<PageRule> rules;
    for (const QString& c : page) {
        const QStringList f = c.split(QLatin1Char(' '));
        if (f.size() == 6 && f[0] == QLatin1String("Line"))
            rules.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
    }
    return rules;
}

namespace {

// One page rendered in grey without smoothing, so that a rule of one printer dot is a dark line.
class RenderedPage {
public:
    // Renders the page into a temporary folder and loads it into memory at once, since the folder
    // goes when the constructor returns. If the tool fails there is no file to load and image_
    // stays null, so ask valid() before counting dots.
    RenderedPage(const QString& pdf, int page)
    {
        QTemporaryDir tmp;
        const QString base = tmp.filePath(QStringLiteral("page"));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"),
                                             QString::number(page), QStringLiteral("-l"), QString::number(page),
                                             QStringLiteral("-singlefile"), pdf, base});
        image_ = QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
    }
    bool valid() const { return !image_.isNull(); }
    // Dots along a rule, its two end dots aside, without ink within 2 dots across it.
    int blankDots(const PageRule& r) const
    {
        // Takes a rule with equal y values as horizontal and treats others as vertical, so a
        // slanted rule would be measured along its first x.
        const bool across = std::abs(r.y1 - r.y2) < 1e-6;
        const int fixed = int(std::lround((across ? r.y1 : r.x1) * kDpi));
        // For a rule from x = 1 to 2 this gives dots 302 to 598. Taking min and max lets the ends
        // come in either order, which turned sheets need. A rule too short to leave a dot between
        // the limits reports 0.
        const int from = int(std::lround((across ? std::min(r.x1, r.x2) : std::min(r.y1, r.y2)) * kDpi)) + 2;
        const int to = int(std::lround((across ? std::max(r.x1, r.x2) : std::max(r.y1, r.y2)) * kDpi)) - 2;
        int blank = 0;
        for (int t = from; t <= to; ++t) {
            bool ink = false;
            // Recorded positions are rounded to 0.01 inch, which can move a rule by 1.5 dots at
            // 300 dpi; two dots either way take that up.
            for (int d = -2; d <= 2 && !ink; ++d)
                ink = dark(across ? t : fixed + d, across ? fixed + d : t);
            blank += !ink;
        }
        return blank;
    }

private:
    bool dark(int x, int y) const
    {
        // Dots outside the image count as no ink, so a rule running off the page is reported as
        // blank there. The bounds test must stay ahead of the scan line access.
        return x >= 0 && y >= 0 && x < image_.width() && y < image_.height() && image_.constScanLine(y)[x] < 128;
    }
    static constexpr int kDpi = 300;
    QImage image_;
};

// A word's box may reach this far (points) across a rule or into another word's box: less than
// a printer dot.
constexpr double kTouch = 0.1;

QString describeWord(const PdfWord& w)
{
    return QStringLiteral("\"%1\" (%2-%3, %4-%5 pt)")
        .arg(w.text)
        .arg(w.xMin, 0, 'f', 1)
        .arg(w.xMax, 0, 'f', 1)
        .arg(w.yMin, 0, 'f', 1)
        .arg(w.yMax, 0, 'f', 1);
}

QString describeRule(const PageRule& r)
{
    return QStringLiteral("rule %1,%2-%3,%4 in").arg(r.x1).arg(r.y1).arg(r.x2).arg(r.y2);
}

}  // namespace

// Collects three kinds of faults: words crossed by rules, words over other words, and rules with
// missing ink. recordedPages[0] belongs to page 1 of the PDF. Word boxes are in points and rules
// in inches, so rules are multiplied by 72 before the two are compared.
FormFaults formFaults(const QString& pdf, const std::vector<QStringList>& recordedPages, bool turned)
{
    FormFaults f;
    std::vector<PdfWord> words = pdfWords(pdf);
    // A turned sheet's top left is the page's bottom left: the page's x runs up the sheet.
    const double sheetHeight = turned ? pdfInfo(pdf).height : 0;
    // Moves the words into the page's own coordinates, where the recorded rules are. On a sheet
    // 842 pt high, a word at x 50 to 60 and y 100 to 150 lands at x 692 to 742 and y 50 to 60.
    // This must come before pointers into words are taken below.
    if (turned)
        for (PdfWord& w : words)
            w = PdfWord{w.text, sheetHeight - w.yMax, w.xMin, sheetHeight - w.yMin, w.xMax, w.page};
    for (int page = 1; page <= int(recordedPages.size()); ++page) {
        std::vector<PageRule> rules = pageRules(recordedPages[size_t(page) - 1]);
        std::vector<const PdfWord*> onPage;
        for (const PdfWord& w : words)
            if (w.page == page)
                onPage.push_back(&w);
        f.words += int(onPage.size());
        f.rules += int(rules.size());
        const QString where = QStringLiteral("page %1: ").arg(page);
        for (const PdfWord* w : onPage) {
            for (const PageRule& r : rules) {
                const double x1 = std::min(r.x1, r.x2) * 72, x2 = std::max(r.x1, r.x2) * 72;
                const double y1 = std::min(r.y1, r.y2) * 72, y2 = std::max(r.y1, r.y2) * 72;
                // Exact comparison works here: both values were parsed from two-decimal text, so
                // equal text gives equal numbers.
                const bool across = y1 == y2;
                // The word's box is shrunk by kTouch on each side, and the rule must pass strictly
                // through what is left. A rule at 144 pt does not cross a word whose top is at
                // 143.95, as 144.05 is not below 144.
                const bool crosses = across ? w->yMin + kTouch < y1 && y1 < w->yMax - kTouch && w->xMin + kTouch < x2 &&
                                                  w->xMax - kTouch > x1
                                            : w->xMin + kTouch < x1 && x1 < w->xMax - kTouch && w->yMin + kTouch < y2 &&
                                                  w->yMax - kTouch > y1;
                if (crosses)
                    f.overRules << where + describeWord(*w) + QStringLiteral(" on ") + describeRule(r);
            }
        }
        // The queue draws a bold text again a hair to the right: its words read twice, whole and
        // in parts. A part within the whole's box is no text of its own.
        auto within = [](const PdfWord& part, const PdfWord& whole) {
            // The whole must be strictly longer, so a word is never within itself and two equal
            // words do not remove each other. The box may stick out by less than 1 pt on each
            // side.
            return whole.text.size() > part.text.size() && whole.text.contains(part.text) &&
                   part.xMin > whole.xMin - 1 && part.xMax < whole.xMax + 1 && part.yMin > whole.yMin - 1 &&
                   part.yMax < whole.yMax + 1;
        };
        std::vector<const PdfWord*> own;
        for (const PdfWord* w : onPage)
            if (std::none_of(onPage.begin(), onPage.end(), [&](const PdfWord* o) { return within(*w, *o); }))
                own.push_back(w);
        // On a turned sheet the doubled bold title reads as overlapping pieces: only rules count there.
        for (size_t i = 0; i < own.size() && !turned; ++i)
            for (size_t j = i + 1; j < own.size(); ++j) {
                // Each pair is looked at once, as j starts after i.
                const PdfWord& a = *own[i];
                const PdfWord& b = *own[j];
                // The same text within 1 pt is the second drawing of a bold word, not a collision.
                if (a.text == b.text && std::abs(a.xMin - b.xMin) < 1 && std::abs(a.yMin - b.yMin) < 1)
                    continue;
                // The smaller far edge minus the larger near edge is the shared extent: boxes from
                // 10 to 20 and from 18 to 30 share 2. Both directions must exceed kTouch,
                // otherwise the boxes are merely side by side or one above the other.
                if (std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kTouch &&
                    std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kTouch)
                    f.overlapping << where + describeWord(a) + QStringLiteral(" and ") + describeWord(b);
            }
        // Rendering is the slow step, so pages without rules skip it.
        if (rules.empty())
            continue;
        const RenderedPage rendered(pdf, page);
        if (!rendered.valid()) {
            f.brokenRules << where + QStringLiteral("not rendered");
            continue;
        }
        const double h = sheetHeight / 72;
        for (const PageRule& r : rules) {
            // The reverse of the turn applied to the words, in inches, because the image shows the
            // sheet as it is. With h = 11, a page rule at y = 1 from x = 2 to 5 becomes a vertical
            // one at x = 1 from y = 9 to 6.
            const PageRule onSheet = turned ? PageRule{r.y1, h - r.x1, r.y2, h - r.x2} : r;
            if (const int blank = rendered.blankDots(onSheet))
                f.brokenRules << where + describeRule(r) + QStringLiteral(": %1 dots without ink").arg(blank);
        }
    }
    return f;
}

// Reports each kind of fault by itself, with the places listed, so one run shows them all.
void expectNoFormFaults(const QString& pdf, const std::vector<QStringList>& recordedPages, bool turned)
{
    // Without recorded pages formFaults has nothing to compare and would find no faults. The
    // assertion leaves this function only; the calling test goes on.
    ASSERT_FALSE(recordedPages.empty()) << "no recorded pages";
    const FormFaults f = formFaults(pdf, recordedPages, turned);
    // A PDF that could not be read gives no words and hence no text faults, so the count is
    // checked as well.
    EXPECT_GT(f.words, 0) << "no text read back";
    EXPECT_TRUE(f.overRules.isEmpty()) << "texts on rules:\n" << f.overRules.join('\n').toStdString();
    EXPECT_TRUE(f.overlapping.isEmpty()) << "texts over texts:\n" << f.overlapping.join('\n').toStdString();
    EXPECT_TRUE(f.brokenRules.isEmpty()) << "broken rules:\n" << f.brokenRules.join('\n').toStdString();
}

// Selects the system queue named "PDF" and returns false if there is none, leaving the printer
// index alone. System printers are switched on before the list is searched, and they stay on in
// either case.
bool printToQueue()
{
    auto& pr = printers::Printer();
    pr.RemovePdfPrinters();
    pr.SetSystemPrinters(true);
    const int queue = int(pr.Printers().indexOf(QStringLiteral("PDF")));
    if (queue < 0)
        return false;
    pr.SetPrinterIndex(queue);
    return true;
}

QString uniqueJobTitle()
{
    // The upper bound is exclusive, so the number always has seven digits. With equal lengths no
    // title can be the beginning of a different one, which matters as waitForQueueOutput searches
    // file names for the title.
    return QStringLiteral("qmcups%1").arg(QRandomGenerator::global()->bounded(1000000, 9999999));
}

// Polls the folders until a PDF with the title in its name can be read, and returns its path, or
// an empty string once the time is up. The limit is tested between rounds, so a scan under way is
// finished first.
QString waitForQueueOutput(const QString& title, int timeoutMs)
{
    // cups-pdf writes into the home folder's PDF/ of the job's user, or into its spool for
    // anonymous jobs.
    const QStringList roots = {QDir::homePath() + QStringLiteral("/PDF"), QStringLiteral("/root/PDF"),
                               QStringLiteral("/var/spool/cups-pdf")};
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        for (const QString& root : roots) {
            QDirIterator it(root, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                // Complete once pdfinfo reads it.
                if (QFileInfo(f).fileName().contains(title) && pdfInfo(f).pages > 0)
                    return f;
            }
        }
        QThread::msleep(250);
    }
    return {};
}

// Leaves a single PDF printer that writes to pdfFile. Printers is shared by the whole process, so
// restorePrinters has to undo this after the test.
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
    // On failure GoogleTest skips the test body but still calls TearDown, so the clean-up there
    // must work after a SetUp that stopped here.
    ASSERT_TRUE(dir.isValid());
    printOnlyTo(pdfPath());
    TMWPrintObject::setPreviewHook(nullptr);
    TMWPrintObject::setProgressFactory(nullptr);
    TMWPrintObject::setPrintDialogHook(nullptr);
}

void PrintTest::TearDown()
{
    // The capture hooks hold this fixture's address and are static, so they must be gone before
    // the fixture is destroyed.
    TMWPrintObject::setPreviewHook(nullptr);
    TMWPrintObject::setProgressFactory(nullptr);
    TMWPrintObject::setPrintDialogHook(nullptr);
    restorePrinters();
}

// Makes the job run without preview, dialog or progress window. Call it before captureAndPrint or
// capturePreview, which switch Preview on again.
void PrintTest::setUpJob(TMWPrintObject& p, PaperSizes paper, TPrinterOrientation o)
{
    p.Preview = false;
    p.ShowPrintDialog = false;
    p.ShowProgress = false;
    p.SetPaperSize(paper);
    p.SetOrientation(o);
}

// Only prepares the job: shown is filled when the job later runs and calls the hook. The hook then
// prints from the preview, so one run yields both the recorded pages and the output.
void PrintTest::captureAndPrint(TMWPrintObject& p)
{
    p.Preview = true;
    TMWPrintObject::setPreviewHook([this](TMWPrintObject& job) {
        shown.clear();
        TMWPages* doc = TMWPrintObject::Pages();
        // Pages are numbered from 1, and a null document leaves shown empty.
        for (int i = 1; doc && i <= doc->Count(); ++i)
            shown.push_back(describePage(*doc->Get(i)));
        job.PrintFromPreview();
        return true;
    });
}

// Runs print with capture on and returns the path of the PDF. p must be the job that print runs,
// since the title and the preview flag are set on it. For the queue the path is empty if no output
// turned up in time.
QString PrintTest::printForm(TMWPrintObject& p, bool queue, const std::function<void()>& print)
{
    p.Title = uniqueJobTitle();
    // Removes the result of an earlier print, which could otherwise be read as this one's.
    if (!queue)
        QFile::remove(pdfPath());
    captureAndPrint(p);
    print();
    return queue ? waitForQueueOutput(p.Title) : pdfPath();
}

// Records the pages as captureAndPrint does but prints nothing itself. previewResult is read when
// the hook runs, so a test can still change it after this call.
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

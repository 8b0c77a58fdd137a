/*
 * Turns the layouts' colours, fonts, pens and brushes into Qt's and draws with them through a
 * QPainter. A face is chosen by measuring the installed ones, and the font built from it serves
 * text measuring and text drawing alike, so a width found beforehand matches what is drawn later.
 * Mixed text is split into Latin and other runs, and both paths must split it the same way.
 * Results of face and line box lookups are kept in function statics for the life of the process.
 * The shape methods push the current pen and brush to the painter just before drawing, and without
 * a painter the canvas still measures but draws nothing.
 */
#include "print/PrintCanvas.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <vector>

// Red sits in the low byte: clMaroon, 0x000080, gives QColor(128, 0, 0). System colours are looked
// up in the application palette at the time of the call, so they follow the desktop theme.
QColor toQColor(TColor c)
{
    // TColor is signed, so the top byte is tested on an unsigned copy; 0x8000000F passes and its
    // low byte 0x0F picks the Button colour.
    if ((std::uint32_t(c) & 0xFF000000u) == 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (c & 0xFF) {
        case 0x0F: return pal.color(QPalette::Button);
        case 0x18: return pal.color(QPalette::ToolTipBase);
        case 0x05: return pal.color(QPalette::Base);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The top byte stays zero and alpha is dropped, so a system colour sent through toQColor comes
// back as a plain RGB value, no longer tied to the palette.
TColor fromQColor(const QColor& c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The box is in em and kept per first family name, so size plays no part, and bold or italic fonts
// of a family share the box of whichever was measured first.
PrintLineBox printLineBox(const QFont& f)
{
    static QHash<QString, PrintLineBox> boxes;
    const QString family = f.families().value(0, f.family());
    const auto known = boxes.constFind(family);
    if (known != boxes.constEnd())
        return *known;
    QFont probe(f);
    probe.setPixelSize(1000);
    const QFontMetricsF fm(probe);
    PrintLineBox box{fm.ascent() / 1000.0, fm.descent() / 1000.0};
    const QRawFont raw = QRawFont::fromFont(probe);
    const QByteArray os2 = raw.fontTable("OS/2");
    const double upem = raw.unitsPerEm();
    // Bytes 68 to 71 of the OS/2 table hold the typographic ascender and descender, hence the 72
    // byte minimum. With 1000 units per em, 880 and -120 give a box of 0.88 above and 0.12 below.
    // A missing or short table leaves the ascent and descent set above.
    if (os2.size() >= 72 && upem > 0) {
        // Font tables are big-endian. The uchar casts stop a high byte from sign-extending, and
        // qint16 then restores the sign that a descender needs.
        auto int16 = [&](int at) { return double(qint16((uchar(os2[at]) << 8) | uchar(os2[at + 1]))); };
        const double above = int16(68) / upem, below = -int16(70) / upem;
        if (above > 0 && below >= 0)
            box = {above, below};
    }
    boxes.insert(family, box);
    return box;
}

// A family that is not installed returns early with the other fields at their defaults, which
// fitsForms() rejects.
PrintFaceMetrics measurePrintFace(const QString& family)
{
    PrintFaceMetrics m;
    m.family = family;
    QFont f(family);
    f.setPixelSize(1000);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Qt silently substitutes another face for an unknown family, so the name it resolved to is
    // compared with the one asked for; otherwise the substitute would be measured under the wrong
    // name.
    m.installed = QFontInfo(f).family().compare(family, Qt::CaseInsensitive) == 0;
    if (!m.installed)
        return m;
    const QFontMetricsF fm(f);
    // Ten digits at 1000 pixels per em: half-width digits add up to 5000, which gives 0.5.
    m.digit = fm.horizontalAdvance(QStringLiteral("0123456789")) / 10000.0;
    const PrintLineBox box = printLineBox(f);
    m.line = box.above + box.below;

    const QRawFont raw = QRawFont::fromFont(f);
    m.drawsCjk = true;
    for (QChar c : QStringLiteral("0123456789乙日月页支金"))
        m.drawsCjk = m.drawsCjk && raw.supportsCharacter(c);

    // The PDF writer names each glyph by the lowest code that maps to it: a face that gives a
    // radical and an ideograph one glyph has its ideographs read back as radicals.
    QString radicals, ideographs;
    for (char16_t u = 0x2E80; u < 0x2FE0; ++u)
        radicals += QChar(u);
    for (char16_t u = 0x3400; u < 0xA000; ++u)
        ideographs += QChar(u);
    QSet<quint32> radicalGlyphs;
    for (quint32 g : raw.glyphIndexesForString(radicals))
        if (g != 0)
            radicalGlyphs.insert(g);
    m.radicalsApart = true;
    // Glyph 0 means the face lacks the character. It is skipped in both loops, or a radical and an
    // ideograph that are both missing would count as sharing a glyph. One real match settles the
    // answer.
    for (quint32 g : raw.glyphIndexesForString(ideographs))
        if (g != 0 && radicalGlyphs.contains(g)) {
            m.radicalsApart = false;
            break;
        }
    return m;
}

// Digits may advance 0.48 to 0.52 em. A face with digits of 0.5 and a line of 1.0 passes; one with
// digits of 0.56 fails however well it covers CJK.
bool PrintFaceMetrics::fitsForms() const
{
    return installed && drawsCjk && radicalsApart && std::abs(digit - 0.5) <= 0.02 && line <= 1.1;
}

namespace {

// The first candidate that fits the forms; failing that, the CJK face with the narrowest digits.
QString chooseFace(const QStringList& candidates)
{
    // Measurements are kept as they are made, so the fallback below can compare the candidates
    // without measuring again.
    std::vector<PrintFaceMetrics> measured;
    for (const QString& c : candidates) {
        measured.push_back(measurePrintFace(c));
        if (measured.back().fitsForms())
            return c;
    }
    const PrintFaceMetrics* best = nullptr;
    // false sorts before true, so a face that draws CJK beats one that doesn't whatever the
    // digits: (false, 0.6) is less than (true, 0.5). On a tie the earlier candidate stays.
    for (const PrintFaceMetrics& m : measured)
        if (m.installed && (!best || std::pair(!m.drawsCjk, m.digit) < std::pair(!best->drawsCjk, best->digit)))
            best = &m;
    // With no candidate installed, the first name is returned anyway and Qt substitutes a face
    // when it is used.
    return best ? best->family : candidates.value(0);
}

const QStringList& serifCandidates()
{
    static const QStringList c = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("DejaVu Serif")};
    return c;
}

}  // namespace

// The first call measures candidates for the three classes, whichever kind is asked for; later
// calls just return the stored names. Fonts installed while the program runs are therefore not
// picked up.
QString printFace(PrintFaceClass kind)
{
    static const QString serif = chooseFace(serifCandidates());
    // The serif names come last, so a serif face that fits the forms is taken before a sans face
    // that doesn't.
    static const QString sans = chooseFace(QStringList{QStringLiteral("Noto Sans CJK SC"),
                                                       QStringLiteral("DejaVu Sans")} + serifCandidates());
    static const QString mono = chooseFace(QStringList{QStringLiteral("Noto Sans Mono CJK SC"),
                                                       QStringLiteral("DejaVu Sans Mono")} + serifCandidates());
    switch (kind) {
    case PrintFaceClass::Sans: return sans;
    case PrintFaceClass::Mono: return mono;
    default: return serif;
    }
}

QStringList printFamilies(const QString& name)
{
    // The chosen face draws everything it covers; the CJK face only what it lacks.
    auto faces = [](PrintFaceClass kind) {
        // The chosen face may itself be one of the extras; the check keeps it from being listed
        // twice.
        QStringList f{printFace(kind)};
        for (const QString& extra : {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Serif")})
            if (!f.contains(extra))
                f << extra;
        return f;
    };
    // Trimming and lower case serve the matching alone: " Tahoma " finds the sans list.
    const QString n = name.trimmed().toLower();
    static const QStringList serifNames = {"宋体", "simsun", "新宋体", "nsimsun", "仿宋", "fangsong", "仿宋_gb2312",
                                           "楷体", "kaiti", "楷体_gb2312", "times new roman", "serif"};
    static const QStringList sansNames = {"黑体", "simhei", "tahoma", "arial", "微软雅黑", "microsoft yahei",
                                          "ms sans serif", "sans serif", "sans", "verdana"};
    static const QStringList monoNames = {"courier new", "courier", "monospace"};
    if (n.isEmpty() || serifNames.contains(n))
        return faces(PrintFaceClass::Serif);
    if (sansNames.contains(n))
        return faces(PrintFaceClass::Sans);
    if (monoNames.contains(n))
        return faces(PrintFaceClass::Mono);
    // An unlisted name is tried first, as given, with the serif faces behind it for missing glyphs
    // or a missing font.
    return QStringList{name} + faces(PrintFaceClass::Serif);
}

namespace {
// Punctuation beyond Latin-1 that PDF's Latin text encoding holds.
const QString kLatinPunctuation = QStringLiteral("\u02C6\u02DC\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E"
                                                 "\u2020\u2021\u2022\u2026\u2030\u2039\u203A\u20AC\u2122");
}  // namespace

QString printLatinFace(const QString& face)
{
    // An empty answer is stored too, so the costly walk over the installed families runs once per
    // face even when no sibling is found.
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(face);
    if (known != chosen.constEnd())
        return *known;
    // A sibling of the face (same name but the last word) whose Latin glyphs advance alike.
    QString companion;
    // "Noto Serif CJK SC" gives the stem "Noto Serif CJK". A one-word name gives an empty stem,
    // and the search is skipped.
    const QString stem = face.section(QLatin1Char(' '), 0, -2);
    // Uses the same hinting and kerning settings as printQFont, so equal advances here mean equal
    // widths in print.
    auto advances = [](const QString& family) {
        QFont f(family);
        f.setPixelSize(1000);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        const QFontMetricsF fm(f);
        std::vector<double> a;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            a.push_back(fm.horizontalAdvance(QChar(c)));
        for (QChar c : kLatinPunctuation)
            a.push_back(fm.horizontalAdvance(c));
        return a;
    };
    if (!stem.isEmpty()) {
        const std::vector<double> own = advances(face);
        for (const QString& family : QFontDatabase::families()) {
            // The added space makes the stem end at a word boundary, so a family whose name merely
            // begins with the same letters is passed over.
            if (family == face || !family.startsWith(stem + QLatin1Char(' ')))
                continue;
            // The lists must match exactly; a sibling that differed in one advance would shift the
            // text after that character.
            if (advances(family) == own) {
                companion = family;
                break;
            }
        }
    }
    chosen.insert(face, companion);
    return companion;
}

// The size comes from pixelHeight alone; f.Size is ignored here and converted by the caller. Qt
// refuses a pixel size of zero or less, so the lower clamp keeps tiny text at one pixel.
QFont printQFont(const TFont& f, int pixelHeight)
{
    QFont q;
    q.setFamilies(printFamilies(f.Name));
    q.setPixelSize(std::clamp(pixelHeight, 1, 10000));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    // Advances then scale with the size alone, so the dry run measures what the printer draws.
    q.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning, a character's advance doesn't depend on its neighbour, so cutting a text
    // into runs leaves its width alone.
    q.setKerning(false);
    return q;
}

// The kind follows the format Qt detects for the file. A failed load also discards the earlier
// picture and sets Width and Height to zero.
bool TImage::LoadFromFile(const QString& path)
{
    const QByteArray fmt = QImageReader::imageFormat(path).toLower();
    const QImage img(path);
    if (img.isNull()) {
        setGraphic(gkNone, QImage());
        return false;
    }
    const GraphicKind kind = fmt == "bmp" ? gkBitmap : fmt == "ico" ? gkIcon : gkOther;
    setGraphic(kind, img);
    return true;
}

// A null image forces gkNone whatever kind was passed. Width and Height are overwritten with the
// picture's own size, so a layout's size has to be set after this call.
void TImage::setGraphic(GraphicKind kind, const QImage& image)
{
    kind_ = image.isNull() ? gkNone : kind;
    image_ = image;
    Width = image.width();
    Height = image.height();
}

// The painter is not owned and may be null. A resolution of zero or less becomes 96, which keeps
// the font size arithmetic meaningful.
TCanvas::TCanvas(QPainter* painter, int pixelsPerInchX, int pixelsPerInchY, int fontPixelsPerInch)
    : painter_(painter),
      ppiX_(pixelsPerInchX > 0 ? pixelsPerInchX : 96),
      ppiY_(pixelsPerInchY > 0 ? pixelsPerInchY : 96),
      fontPpi_(fontPixelsPerInch > 0 ? fontPixelsPerInch : 96)
{
}

QFont TCanvas::qFont() const
{
    // The override is a cell height while Qt wants an em height, so the ratio is measured at 100
    // pixels. If that probe is 125 high, an override of 50 gives 50 * 100 / 125 = 40 pixels.
    if (FontHeightOverride > 0) {
        const QFont probe = printQFont(Font, 100);
        const double h = QFontMetricsF(probe).height();
        return printQFont(Font, h > 0 ? int(std::lround(FontHeightOverride * 100.0 / h)) : FontHeightOverride);
    }
    const int size = Font.Size > 0 ? Font.Size : 1;
    // A point is 1/72 inch: 8 points at 96 pixels per inch is 10.67, rounded to 11.
    return printQFont(Font, int(std::lround(double(size) * fontPpi_ / 72.0)));
}

namespace {
// Latin runs of a text and the rest, in order. Latin: what a PDF's 8-bit Latin font can name.
template <class Fn>
void forEachRun(const QString& s, Fn fn)
{
    auto latin = [](QChar c) { return c.unicode() < 0x250 || kLatinPunctuation.contains(c); };
    // "A4纸张" yields "A4" as Latin and then "纸张" as not. The character at i matches its own class,
    // so j moves on at least once and the loop ends. Both halves of a surrogate pair lie above the
    // Latin range, so a pair is not split.
    for (qsizetype i = 0; i < s.size();) {
        const bool l = latin(s[i]);
        qsizetype j = i;
        while (j < s.size() && latin(s[j]) == l)
            ++j;
        fn(s.mid(i, j - i), l);
        i = j;
    }
}
}  // namespace

// The companion goes first and the original families stay behind it for glyphs it lacks. With no
// companion the font comes back unchanged, which runsAdvance uses as its sign to measure the text
// whole.
QFont TCanvas::latinFont(const QFont& f) const
{
    const QString companion = printLatinFace(f.families().value(0, f.family()));
    if (companion.isEmpty())
        return f;
    QFont l(f);
    l.setFamilies(QStringList{companion} + f.families());
    return l;
}

// Must split and sum as TextOut does, or measured widths drift from drawn ones.
double TCanvas::runsAdvance(const QFont& f, const QString& s) const
{
    const QFont latin = latinFont(f);
    if (latin == f)
        return QFontMetricsF(f).horizontalAdvance(s);
    double x = 0;
    forEachRun(s, [&](const QString& run, bool l) { x += QFontMetricsF(l ? latin : f).horizontalAdvance(run); });
    return x;
}

int TCanvas::TextWidth(const QString& s) const
{
    // The fraction is cut off, not rounded: 41.8 becomes 41. TextHeight and TextAscent round
    // instead.
    return int(runsAdvance(qFont(), s));
}

int TCanvas::TextHeight(const QString&) const
{
    return int(std::lround(QFontMetricsF(qFont()).height()));
}

// Distance from the y given to TextOut down to the baseline, rounded here while TextOut uses the
// exact value.
int TCanvas::TextAscent() const
{
    return int(std::lround(QFontMetricsF(qFont()).ascent()));
}

// The pen and composition mode stay set on the painter afterwards, which is why the text, fill,
// frame and image methods choose SourceOver themselves.
void TCanvas::applyPen() const
{
    QPen p;
    if (Pen.Style == psClear) {
        p = QPen(Qt::NoPen);
    } else {
        p.setColor(toQColor(Pen.Color));
        // Width 0 is Qt's cosmetic pen, one device pixel wide under any scaling.
        p.setWidth(std::max(0, Pen.Width));
        switch (Pen.Style) {
        case psDash: p.setStyle(Qt::DashLine); break;
        case psDot: p.setStyle(Qt::DotLine); break;
        case psDashDot: p.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
        default: p.setStyle(Qt::SolidLine); break;
        }
    }
    painter_->setPen(p);
    auto mode = QPainter::CompositionMode_SourceOver;
    // Raster operations need support from the paint engine. Where it is absent, and for modes not
    // listed here, the pen draws normally.
    if (painter_->paintEngine() && painter_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
        switch (Pen.Mode) {
        case pmXor: mode = QPainter::RasterOp_SourceXorDestination; break;
        case pmNot: mode = QPainter::RasterOp_NotDestination; break;
        case pmNotCopy: mode = QPainter::RasterOp_NotSource; break;
        case pmMask: mode = QPainter::RasterOp_SourceAndDestination; break;
        case pmMerge: mode = QPainter::RasterOp_SourceOrDestination; break;
        default: break;
        }
    }
    painter_->setCompositionMode(mode);
}

void TCanvas::applyBrush() const
{
    const QColor c = toQColor(Brush.Color);
    switch (Brush.Style) {
    case bsClear: painter_->setBrush(Qt::NoBrush); break;
    case bsHorizontal: painter_->setBrush(QBrush(c, Qt::HorPattern)); break;
    case bsVertical: painter_->setBrush(QBrush(c, Qt::VerPattern)); break;
    case bsFDiagonal: painter_->setBrush(QBrush(c, Qt::FDiagPattern)); break;
    case bsBDiagonal: painter_->setBrush(QBrush(c, Qt::BDiagPattern)); break;
    case bsCross: painter_->setBrush(QBrush(c, Qt::CrossPattern)); break;
    case bsDiagCross: painter_->setBrush(QBrush(c, Qt::DiagCrossPattern)); break;
    default: painter_->setBrush(QBrush(c)); break;
    }
}

// The point (x, y) is the top left of the text cell, not the baseline.
void TCanvas::TextOut(int x, int y, const QString& s)
{
    if (!painter_ || s.isEmpty())
        return;
    const QFont f = qFont();
    const QFontMetricsF fm(f);
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Moving the origin first makes the text turn about (x, y). Qt turns clockwise for positive
    // angles, so the sign is flipped.
    painter_->translate(x, y);
    if (FontAngle != 0)
        painter_->rotate(-FontAngle);
    // A solid brush gives the text an opaque background, placed around the baseline. With an em of
    // 100, an ascent of 115 and a box of 0.88 and 0.12, it covers 27 to 127 with the baseline at
    // 115.
    if (Brush.Style == bsSolid) {
        const PrintLineBox box = printLineBox(f);
        const double em = f.pixelSize();
        painter_->fillRect(QRectF(0, fm.ascent() - box.above * em, runsAdvance(f, s), (box.above + box.below) * em),
                           toQColor(Brush.Color));
    }
    painter_->setPen(toQColor(Font.Color));
    // Latin runs go in a PDF font of their own: PostScript filters lose the text of Latin glyphs
    // that share one font with CJK glyphs.
    const QFont latin = latinFont(f);
    // Kept fractional across runs, so rounding errors don't add up and the end agrees with
    // runsAdvance.
    double pen = 0;
    forEachRun(s, [&](const QString& run, bool l) {
        const QFont& runFont = l ? latin : f;
        painter_->setFont(runFont);
        painter_->drawText(QPointF(pen, fm.ascent()), run);
        pen += QFontMetricsF(runFont).horizontalAdvance(run);
    });
    painter_->restore();
}

void TCanvas::LineTo(int x, int y)
{
    if (painter_) {
        applyPen();
        painter_->drawLine(PenPos, QPoint(x, y));
    }
    // The position moves even without a painter, so a chain of LineTo calls keeps its state.
    PenPos = QPoint(x, y);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!painter_)
        return;
    applyPen();
    applyBrush();
    // The right and bottom edges are exclusive, while a QRect built from two points includes both:
    // 0 to 10 becomes 0 to 9, ten pixels wide. Arc and Pie do the same.
    painter_->drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void TCanvas::FillRect(const QRect& r)
{
    if (!painter_ || Brush.Style == bsClear)
        return;
    applyBrush();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(r, painter_->brush());
}

// The frame takes the brush's colour, not the pen's. QPainter outlines a rectangle one pixel past
// its size, so r is shrunk by one to keep the line inside it.
void TCanvas::FrameRect(const QRect& r)
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setPen(QPen(toQColor(Brush.Color), 0));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(r.adjusted(0, 0, -1, -1));
    painter_->restore();
}

namespace {
// Windows arcs run counter-clockwise from the ray through the start point to the ray through the end point.
void arcAngles(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int& start16, int& span16)
{
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    // Device y grows downwards, so it is negated to get counter-clockwise angles.
    const double a1 = std::atan2(-(y3 - cy), x3 - cx) * 180.0 / M_PI;
    const double a2 = std::atan2(-(y4 - cy), x4 - cx) * 180.0 / M_PI;
    double span = a2 - a1;
    // Brings the span above 0 and up to 360, so equal rays give a full turn. In a box of 0 to 100,
    // from (100, 50) to (50, 0) is 0 to 90 degrees, a span of 1440 sixteenths; swapped, -90
    // becomes 270, or 4320.
    while (span <= 0)
        span += 360.0;
    start16 = int(std::lround(a1 * 16));
    span16 = int(std::lround(span * 16));
}
}  // namespace

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!painter_)
        return;
    int s, n;
    arcAngles(x1, y1, x2, y2, x3, y3, x4, y4, s, n);
    applyPen();
    painter_->drawArc(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), s, n);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!painter_)
        return;
    int s, n;
    arcAngles(x1, y1, x2, y2, x3, y3, x4, y4, s, n);
    applyPen();
    applyBrush();
    painter_->drawPie(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), s, n);
}

void TCanvas::Polyline(const QVector<QPoint>& pts)
{
    if (!painter_ || pts.size() < 2)
        return;
    applyPen();
    painter_->drawPolyline(pts.constData(), int(pts.size()));
}

void TCanvas::Polygon(const QVector<QPoint>& pts)
{
    if (!painter_ || pts.size() < 2)
        return;
    applyPen();
    applyBrush();
    // Qt joins the last point back to the first and fills the inside, unlike Polyline, which stays
    // open and unfilled.
    painter_->drawPolygon(pts.constData(), int(pts.size()));
}

// Reads by image pixel but paints in painter coordinates, so the two agree as long as the painter
// has no transform.
void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    // Only an image can be read back; a printer page cannot be flood filled.
    QImage* img = Image();
    if (!painter_ || !img || !img->rect().contains(x, y))
        return;
    // Tests read this copy, taken before painting, so freshly filled pixels can't change what
    // counts as inside.
    const QImage src = img->convertToFormat(QImage::Format_RGB32);
    const QRgb target = toQColor(color).rgb() & 0xFFFFFF;
    // fsSurface spreads over pixels of the given colour; fsBorder spreads until it meets that
    // colour.
    auto inside = [&](int px, int py) {
        const QRgb c = src.pixel(px, py) & 0xFFFFFF;
        return style == fsSurface ? c == target : c != target;
    };
    if (!inside(x, y))
        return;
    const int w = src.width(), h = src.height();
    // Marks painted pixels. The copy never shows the fill, so without these marks the search would
    // revisit the same pixels forever.
    std::vector<char> done(size_t(w) * size_t(h), 0);
    std::vector<QPoint> stack{QPoint(x, y)};
    applyBrush();
    painter_->setPen(Qt::NoPen);
    const QBrush fill = painter_->brush();
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        int lx = p.x(), rx = p.x();
        const int py = p.y();
        // A pixel can be pushed several times before its row is painted; later copies are dropped
        // here.
        if (done[size_t(py) * w + lx])
            continue;
        while (lx > 0 && !done[size_t(py) * w + lx - 1] && inside(lx - 1, py))
            --lx;
        while (rx < w - 1 && !done[size_t(py) * w + rx + 1] && inside(rx + 1, py))
            ++rx;
        for (int i = lx; i <= rx; ++i)
            done[size_t(py) * w + i] = 1;
        painter_->fillRect(QRect(lx, py, rx - lx + 1, 1), fill);
        // Fillable pixels touching the span from above or below become new starting points, and
        // each grows to its own span when popped. Diagonal neighbours don't connect.
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            for (int i = lx; i <= rx; ++i)
                if (!done[size_t(ny) * w + i] && inside(i, ny))
                    stack.emplace_back(i, ny);
        }
    }
}

// The image is scaled to fill r, without keeping its proportions.
void TCanvas::StretchDraw(const QRect& r, const QImage& image)
{
    if (!painter_ || image.isNull() || r.isEmpty())
        return;
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->drawImage(r, image);
    painter_->restore();
}

// The base starts with a null painter because image_ is not built until after it. The size is
// raised to at least 1 by 1, since an empty image can't be painted on.
TImageCanvas::TImageCanvas(QSize size, int pixelsPerInch, int fontPixelsPerInch)
    : TCanvas(nullptr, pixelsPerInch, pixelsPerInch, fontPixelsPerInch),
      image_(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32),
      owned_(nullptr)
{
    // Inches to metres: 96 pixels per inch is 3779.5 dots per metre, stored as 3780.
    const int dpm = int(std::lround(PixelsPerInchX() / 0.0254));
    image_.setDotsPerMeterX(dpm);
    image_.setDotsPerMeterY(dpm);
    // A new QImage holds undefined pixels, so it is whitened before use.
    image_.fill(Qt::white);
    owned_ = new QPainter(&image_);
    setPainter(owned_);
}

TImageCanvas::~TImageCanvas()
{
    // This body runs before image_ is destroyed, so the painter lets go of the image while it
    // still exists.
    owned_->end();
    delete owned_;
}

void TImageCanvas::Clear()
{
    owned_->save();
    // Source mode replaces the pixels whatever mode the last pen left behind; save and restore
    // then give that state back. The canvas's own font, pen, brush and position are untouched.
    owned_->setCompositionMode(QPainter::CompositionMode_Source);
    owned_->fillRect(image_.rect(), Qt::white);
    owned_->restore();
}

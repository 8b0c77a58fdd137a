/*
 * Keeps the list of printers and runs one print job at a time on the chosen one. The choice is
 * stored as a name and resolved again on each use, and that name leads to the paper settings, the
 * cached measurements and a freshly built QPrinter. A job runs from BeginDoc through NewPage to
 * EndDoc or Abort, and a non-null painter_ is what marks it as running.
 */
#include "print/printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace printers {

namespace {
QPageSize pageSizeOf(int paperCode)
{
    // A code Qt does not know comes back as Custom, which has no dimensions of its own, so A4 is
    // used instead.
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    if (id == QPageSize::Custom)
        return QPageSize(QPageSize::A4);
    return QPageSize(id);
}

QString capsKey(const QString& name, const TDevMode& m)
{
    // A printer "Lab" with paper 9 and orientation 1 gives "Lab|9|1". New settings give a new key,
    // so SetPrinter need not clear the cache.
    return name + QLatin1Char('|') + QString::number(m.PaperSize) + QLatin1Char('|') + QString::number(m.Orientation);
}
}  // namespace

TPrinter::TPrinter() = default;

TPrinter::~TPrinter()
{
    if (painter_)
        Abort();
}

QStringList TPrinter::Printers() const
{
    QStringList out;
    if (systemPrinters_)
        out = QPrinterInfo::availablePrinterNames();
    // A PDF printer that shares a queue's name is listed once; makeQPrinter looks in pdf_ first,
    // so the job then goes to the file.
    for (const QString& n : pdfOrder_)
        if (!out.contains(n))
            out << n;
    return out;
}

int TPrinter::DefaultIndex() const
{
    const QStringList list = Printers();
    if (systemPrinters_) {
        const QString sys = QPrinterInfo::defaultPrinterName();
        if (!sys.isEmpty() && list.contains(sys))
            return int(list.indexOf(sys));
    }
    return pdfDefault_.isEmpty() ? -1 : int(list.indexOf(pdfDefault_));
}

QString TPrinter::selected() const
{
    const QStringList list = Printers();
    // selected_ is not cleared when its printer disappears. The default, or else the first
    // printer, stands in until the name is listed again.
    if (!selected_.isEmpty() && list.contains(selected_))
        return selected_;
    const int d = DefaultIndex();
    if (d >= 0)
        return list.at(d);
    return list.isEmpty() ? QString() : list.first();
}

int TPrinter::PrinterIndex() const
{
    const QString s = selected();
    return s.isEmpty() ? -1 : int(Printers().indexOf(s));
}

void TPrinter::SetPrinterIndex(int index)
{
    const QStringList list = Printers();
    // Storing the name keeps the choice steady when the list changes order. An index out of range
    // clears it.
    selected_ = (index >= 0 && index < list.size()) ? list.at(index) : QString();
}

QString TPrinter::PrinterName() const { return selected(); }

TDevMode& TPrinter::modeOf(const QString& name) const
{
    // Settings are created on first use, even from const callers, as modes_ is mutable. The
    // reference points into the map, so do not hold it across forget().
    auto it = modes_.find(name);
    if (it == modes_.end()) {
        TDevMode m;
        if (!pdf_.contains(name)) {
            const QPrinterInfo info = QPrinterInfo::printerInfo(name);
            const int code = info.defaultPageSize().windowsId();
            if (code > 0)
                m.PaperSize = code;
        }
        it = modes_.insert(name, m);
    }
    return it.value();
}

TDevMode TPrinter::GetPrinter() const
{
    const QString s = selected();
    return s.isEmpty() ? TDevMode{} : modeOf(s);
}

void TPrinter::SetPrinter(const TDevMode& mode)
{
    const QString s = selected();
    if (!s.isEmpty())
        modeOf(s) = mode;
}

std::unique_ptr<QPrinter> TPrinter::makeQPrinter(const QString& name, const TDevMode& mode) const
{
    std::unique_ptr<QPrinter> p;
    auto pdf = pdf_.constFind(name);
    if (pdf != pdf_.constEnd()) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf->filePath);
        p->setResolution(pdf->dpi);
    } else {
        p = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    }
    p->setFullPage(false);
    p->setPageSize(pageSizeOf(mode.PaperSize));
    p->setPageOrientation(mode.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (pdf != pdf_.constEnd())
        p->setPageMargins(pdf->gutter, QPageLayout::Inch);
    return p;
}

TDeviceCaps TPrinter::Caps() const
{
    const QString s = selected();
    if (s.isEmpty())
        return {};
    const TDevMode m = modeOf(s);
    const QString key = capsKey(s, m);
    auto it = capsCache_.constFind(key);
    if (it != capsCache_.constEnd())
        return *it;
    const std::unique_ptr<QPrinter> p = makeQPrinter(s, m);
    const int res = p->resolution();
    const QPageLayout layout = p->pageLayout();
    TDeviceCaps c;
    c.LogPixelsX = res;
    c.LogPixelsY = res;
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    c.PhysicalSize = full.size();
    // With 600 dpi and a left gutter of 0.25 inch, the horizontal offset is 150 pixels.
    c.PrintingOffset = paint.topLeft() - full.topLeft();
    c.PrintableSize = paint.size();
    capsCache_.insert(key, c);
    return c;
}

bool TPrinter::BeginDoc()
{
    if (painter_)
        return false;
    const QString s = selected();
    if (s.isEmpty())
        return false;
    // The settings are applied to the job here, so a later SetPrinter or SetPrinterIndex does not
    // alter the running document.
    job_ = makeQPrinter(s, modeOf(s));
    job_->setDocName(Title);
    painter_ = new QPainter;
    if (!painter_->begin(job_.get())) {
        delete painter_;
        painter_ = nullptr;
        job_.reset();
        return false;
    }
    const int res = job_->resolution();
    canvas_ = std::make_unique<TCanvas>(painter_, res, res, res);
    pageNumber_ = 1;
    return true;
}

void TPrinter::NewPage()
{
    if (!painter_)
        return;
    job_->newPage();
    ++pageNumber_;
}

void TPrinter::EndDoc()
{
    if (!painter_)
        return;
    // The painter must finish while job_, the device it draws on, still exists.
    painter_->end();
    delete painter_;
    painter_ = nullptr;
    canvas_.reset();
    job_.reset();
    pageNumber_ = 0;
}

void TPrinter::Abort()
{
    if (!painter_)
        return;
    // abort() needs the live job, so it precedes EndDoc, which frees it.
    job_->abort();
    EndDoc();
}

void TPrinter::AddPdfPrinter(const QString& name, const QString& filePath, int dpi, const QMarginsF& gutterInches)
{
    if (!pdf_.contains(name))
        pdfOrder_ << name;
    pdf_.insert(name, PdfPrinter{filePath, dpi > 0 ? dpi : 600, gutterInches});
    // Re-adding a name may change dpi or gutters, so measurements cached under it must go.
    forget(name);
}

void TPrinter::forget(const QString& name)
{
    modes_.remove(name);
    // The '|' in the prefix keeps "Lab" from also removing the entries of "Lab2".
    for (auto it = capsCache_.begin(); it != capsCache_.end();)
        it = it.key().startsWith(name + QLatin1Char('|')) ? capsCache_.erase(it) : std::next(it);
}

void TPrinter::RemovePdfPrinters()
{
    for (const QString& n : pdfOrder_)
        forget(n);
    pdf_.clear();
    pdfOrder_.clear();
    pdfDefault_.clear();
}

TPrinter& Printer()
{
    static TPrinter p;
    return p;
}

}  // namespace printers

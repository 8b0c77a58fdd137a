/*
 * Records a report as pages of commands, then previews them or sends them to the printer. Start
 * opens a dry run at screen resolution, in which the writing and drawing methods store their calls
 * in the shared TMWPages. Quit finishes the last page and calls the preview or PrintFromPreview,
 * which hands the recorded pages to replayPage with the printer's canvas in place. With an
 * ImageCanvas set nothing is recorded and the output goes straight to that canvas. Text positions
 * are kept in inches and become pixels only for the canvas in use. One shared Unit limits the
 * program to a single job at a time.
 */
#include "print/PrintDrv.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/ui.h"
#include "print/PrintDr1Preview.h"
#include "print/PrintDr2.h"
#include "print/PrintReplay.h"
#include "print/printers.h"

using printers::Printer;

namespace {

// The position of a row is the PaperSizes value, while the first number is the code exchanged with
// the printer. The two orders differ, as code 28 stands after code 30, so a code has to be
// searched for and cannot serve as an index. Sizes are inches, upright.
const TPaperRow kPaperTable[PaperSizeCount] = {
    {1, 8.5f, 11}, {2, 8.5f, 11}, {3, 11, 17}, {4, 17, 11}, {5, 8.5f, 14}, {6, 5.5f, 8.5f},
    {7, 7.5f, 10.5f}, {8, 11.7f, 16.5f}, {9, 8.3f, 11.7f}, {10, 0, 0}, {11, 5.9f, 8.3f}, {12, 9.9f, 14},
    {13, 7.2f, 10.1f}, {14, 8.5f, 13}, {15, 8.5f, 10.8f}, {16, 10, 14}, {17, 11, 17}, {18, 8.5f, 11},
    {19, 3.875f, 8.9f}, {20, 4.1f, 9.5f}, {21, 4.5f, 10.4f}, {22, 4.1f, 9.5f}, {23, 5, 11.5f}, {24, 0, 0},
    {25, 0, 0}, {26, 0, 0}, {27, 4.3f, 8.7f}, {29, 12.8f, 18}, {30, 9, 12}, {28, 6.4f, 9}, {31, 4.5f, 6.4f},
    {32, 4.5f, 9}, {33, 9.8f, 14}, {34, 7, 9.8f}, {35, 7, 5}, {36, 4.3f, 9.1f}, {37, 3.9f, 7.5f},
    {38, 3.6f, 6.5f}, {39, 17.1f, 14.5f}, {40, 11.7f, 8.3f}, {41, 8.3f, 3.9f}, {42, 4.2f, 6}, {43, 8.3f, 5.85f},
    {44, 8.3f, 5.85f}, {45, 1.575f, 1.181f},
};

const QString kError = QStringLiteral("错误.");
const QString kPageNumberText = QStringLiteral("第 %d 页");

// The job shared by the engine's unit: one at a time.
struct Unit {
    // Exists only while a recorded job runs; an image job has no pages.
    std::unique_ptr<TMWPages> pages;
    int pageCount = 0;
    float paperWidth = 0;
    float paperHeight = 0;
    // The object whose job is running. It doubles as the lock that makes Start refuse a second
    // job, so endJob has to clear it.
    TMWPrintObject* running = nullptr;
    // The engine's own windows unless a test puts others in their place.
    TMWPrintObject::PreviewHook preview = ShowPreviewForm;
    TMWPrintObject::ProgressFactory progress = CreatePrintBarForm;
    TMWPrintObject::PrintDialogHook dialog = SetPrintOptions;
};

Unit& unit()
{
    // Built on first use, so a hook can be set before any print object exists.
    static Unit u;
    return u;
}

// Compares positions with codes such as -1 and -2 using a small tolerance, because they are
// floats.
bool is(float v, float sentinel) { return std::fabs(v - sentinel) < 1e-4f; }

// Cuts towards zero, as 8.3 inches at 96 per inch give 796.8 and so 796 pixels. Infinite and
// undefined values become 0, and large ones are limited first, because converting a double outside
// the range of int is undefined behaviour.
int truncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

void reportError() { ui::info(nullptr, kError); }

// Texts of header and footer lines are kept to 240 bytes of the system's code page.
QString cutToCodePageBytes(const QString& s, int limit)
{
    // ASCII counts as one byte and other characters as two, so a limit of 240 holds 240 Latin
    // letters or 120 Chinese characters. A surrogate pair counts as two bytes together and is kept
    // or dropped whole, so the cut leaves no half character.
    int bytes = 0;
    for (int i = 0; i < s.size(); ++i) {
        const int n = s.at(i).unicode() < 0x80 ? 1 : 2;
        if (s.at(i).isHighSurrogate() && i + 1 < s.size()) {
            if (bytes + 2 > limit)
                return s.left(i);
            bytes += 2;
            ++i;
            continue;
        }
        if (bytes + n > limit)
            return s.left(i);
        bytes += n;
    }
    return s;
}

// Splits a number for alignment on its point: "12.50" has the head "12" and the tail ".50".
// Without a point the whole text is the head and the tail is empty, so an integer ends where the
// others have their point.
QString decimalHead(const QString& t)
{
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? t : t.left(dot);
}

QString decimalTail(const QString& t)
{
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : t.mid(dot);
}

}  // namespace

const TPaperRow& PaperRow(PaperSizes p)
{
    // A value outside the table is moved to its first or last row, so the reference returned is
    // valid for any argument.
    return kPaperTable[std::clamp(int(p), 0, PaperSizeCount - 1)];
}

// Leaves out untouched when the code is unknown; ReadPrinterSpecs relies on the result to keep its
// paper size.
bool PaperSizeOfCode(int code, PaperSizes* out)
{
    for (int i = 0; i < PaperSizeCount; ++i)
        if (kPaperTable[i].Code == code) {
            *out = PaperSizes(i);
            return true;
        }
    return false;
}

// The hooks live in the shared unit and so apply to all print objects. An empty progress factory
// means no bar and an empty dialog hook means printing without asking, while a job with preview
// but no preview hook makes Quit return false.
void TMWPrintObject::setPreviewHook(PreviewHook h) { unit().preview = std::move(h); }
void TMWPrintObject::setProgressFactory(ProgressFactory f) { unit().progress = std::move(f); }
void TMWPrintObject::setPrintDialogHook(PrintDialogHook h) { unit().dialog = std::move(h); }
// Null outside a recorded job. The pages are freed by Quit and Abort, so a pointer from here must
// not be kept beyond the job.
TMWPages* TMWPrintObject::Pages() { return unit().pages.get(); }
int TMWPrintObject::PageCount() { return unit().pageCount; }
float TMWPrintObject::PaperWidthInches() { return unit().paperWidth; }
float TMWPrintObject::PaperHeightInches() { return unit().paperHeight; }
TMWPrintObject* TMWPrintObject::Running() { return unit().running; }

// The resolution at which jobs are recorded and to which shapes are related when drawn elsewhere.
// It serves as a divisor, so a missing screen or a zero value gives 96.
int TMWPrintObject::NormalPixelsPerInch()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const int ppi = s ? int(std::lround(s->logicalDotsPerInch())) : 96;
    return ppi > 0 ? ppi : 96;
}

TMWPrintObject::TMWPrintObject(QObject* AOwner)
    : QObject(AOwner), MeasureCanvas(nullptr, NormalPixelsPerInch(), NormalPixelsPerInch(), NormalPixelsPerInch())
{
    // TheCanvas points at the measuring canvas whenever no job has set another, so fonts, pens and
    // text widths can be asked for outside a job.
    TheCanvas = &MeasureCanvas;
    PixelsPerInchHorizontal = PixelsPerInchVertical = NormalPixelsPerInch();
    // The system's default printer, the first one only when there is no default.
    auto& p = Printer();
    if (!p.Printers().isEmpty())
        p.SetPrinterIndex(p.DefaultIndex() >= 0 ? p.DefaultIndex() : 0);
}

// Ending the job here releases the shared slot; otherwise running would point at a destroyed
// object and Start would be refused from then on.
TMWPrintObject::~TMWPrintObject()
{
    if (IsPrinting)
        Abort();
}

// ---- job ---------------------------------------------------------------------------------

bool TMWPrintObject::Start()
{
    // One job at a time: a second Start, from this object or another, is refused.
    if (IsPrinting || unit().running)
        return false;
    try {
        // Setting ImageCanvas before Start is what selects an image job. Such a job needs no
        // installed printer.
        ImagePrinting = ImageCanvas != nullptr;
        if (!ImagePrinting && Printer().Printers().isEmpty()) {
            ui::info(nullptr, QStringLiteral("打印机没有安装."));
            return false;
        }
        // Both flags go up before the printer is touched, because ReadPrinterSpecs and
        // WritePrinterSpecs do nothing while IsPrinting is false. They also let the catch block
        // below recognise a half-started job and abort it.
        PrintingOK = true;
        IsPrinting = true;
        unit().running = this;
        // The choice is fixed here, so changing Preview during the job has no effect on what Quit
        // does.
        ActualPreview = Preview;

        // The printer's own paper and orientation are saved before the job's are written over
        // them; the reverse order would leave restorePrinter nothing but the job's values to put
        // back.
        ReadPrinterSpecs(true);
        WritePrinterSpecs(false);

        const TPaperRow& row = PaperRow(FPaperSize);
        unit().paperWidth = row.Width;
        unit().paperHeight = row.Height;

        if (!ImagePrinting) {
            PreviewMode = true;
            const int ppi = NormalPixelsPerInch();
            // Paper of 8.3 by 11.7 inches at 96 pixels per inch gives an image of 796 by 1123
            // pixels. The table holds upright sizes, so landscape swaps the two.
            QSize size(truncInt(row.Width * ppi), truncInt(row.Height * ppi));
            if (FOrientation == poLandscape)
                size.transpose();
            ThePrinter = std::make_unique<TImageCanvas>(size, ppi, ppi);
            TheCanvas = ThePrinter.get();
            unit().pages = std::make_unique<TMWPages>();
            unit().pages->NewPage();
            unit().pages->setFromPage(1);
            unit().pages->setToPage(1);
            // Set only after the first page exists, because the recording methods test DryRun and
            // then use the pages without a further check.
            DryRun = true;
        }
        unit().pageCount = 1;
        ScaleByValue = 1;
        PreviewPage = 1;

        // An image job shows no bar. The factory may return null, so Progress is tested before
        // use.
        if (!ImagePrinting && ShowProgress && unit().progress) {
            TProgressOptions o;
            o.PanelColor = ProgressFormColor;
            o.TextColor = ProgressTextColor;
            o.CancelButton = ShowCancelBtn;
            o.Caption = QStringLiteral("正在生成打印数据，请稍等.....");
            o.Max = ProgressBarMax;
            Progress = unit().progress(*this, o);
            BarShowing = Progress != nullptr;
            ProgressServesPrinting = false;
            if (Progress)
                Progress->UpdateBar(0);
        }
        if (ImagePrinting)
            TheCanvas = ImageCanvas;

        RotateAngle = 0;
        CurrentFontRecord = 0;
        CurrentYRecord = 0;
        // Needs the canvas chosen and the scale reset, since page size and gutters follow from the
        // current canvas.
        CalculateMeasurements();
        PageNumber.Text.clear();
        // The margins below are worked out in inches, so the caller's unit is set aside for the
        // call; in millimetres a right edge of 8.3 would be taken as a third of an inch. During a
        // dry run the gutters are zero and the margins open to the whole page.
        const MeasureType unitOfCaller = Measure;
        Measure = mtInches;
        SetMargins(PixelsToInchesVertical(GutterTop), TotalPageHeightInches - PixelsToInchesVertical(GutterBottom),
                   PixelsToInchesHorizontal(GutterLeft),
                   TotalPageWidthInches - PixelsToInchesHorizontal(GutterRight));
        Measure = unitOfCaller;
        for (auto& l : Header)
            l.Text.clear();
        for (auto& l : Footer)
            l.Text.clear();
        HeaderCoordinates.Boxed = FooterCoordinates.Boxed = false;
        HeaderCoordinates.Shading = FooterCoordinates.Shading = clBlack;
        CurrentTab = 0;
        LastYPosition = 0;
        LastXPosition = 0;

        // Goes through the setter and not the field, so the paging state is recorded at the start
        // of the first page.
        SetAutoPaging(AutomaticPaging);
        SetOrientation(FOrientation);
        SetPaperSize(FPaperSize);
        return true;
    } catch (...) {
        // An exception from any step above ends here: the user is told, and Abort undoes whatever
        // was already set up, including the printer's settings.
        reportError();
        if (IsPrinting)
            Abort();
        return false;
    }
}

// Ends the job normally. It completes the last page, stops recording, shows or prints the pages,
// and then returns the object and the printer to their idle state. The result is that of the
// preview, or true when the job was printed directly; it is false without a job or after an Abort
// on the way.
bool TMWPrintObject::Quit()
{
    if (!IsPrinting)
        return false;
    if (ImagePrinting) {
        // Forgetting the canvas makes the next Start a printer job unless a canvas is set again.
        ImageCanvas = nullptr;
        endJob();
        restorePrinter();
        return true;
    }
    bool result = true;
    if (PrintingOK) {
        // NewPage writes header, footer and page number when a page is finished, so the last page
        // still lacks them. InNewPage makes NewPage return at once meanwhile, so that a handler
        // called here cannot add another page.
        InNewPage = true;
        try {
            WriteHeader();
            WriteFooter();
            WritePageNumber();
            DoNewPage();
        } catch (...) {
            reportError();
        }
        InNewPage = false;
        if (!IsPrinting)
            return false;  // aborted from an event handler
        // Recording stops before the calls below, so the paging, angle and unit set for output do
        // not end up as commands on the last page.
        DryRun = false;
        closeProgress();
        // The whole job is the default range; PrintFromPreview reads it again after the print
        // dialog, which may have changed it.
        unit().pages->setFromPage(1);
        unit().pages->setToPage(unit().pageCount);
        const bool savedPaging = AutoPaging;
        const MeasureType savedMeasure = Measure;
        SetAutoPaging(false);
        SetFontAngle(0);
        // Recorded positions of text are in inches, so output runs in inches whatever unit the
        // caller worked in. The caller's unit comes back afterwards.
        Measure = mtInches;
        try {
            if (ActualPreview)
                result = unit().preview ? unit().preview(*this) : false;
            else
                PrintFromPreview();
        } catch (...) {
            reportError();
        }
        // An Abort during preview or printing has already cleaned up and fired PrintDone; going on
        // would do both a second time.
        if (!IsPrinting)
            return false;
        Measure = savedMeasure;
        AutoPaging = savedPaging;
    } else {
        // The user cancelled during recording, so nothing is shown or printed and only the
        // clean-up remains.
        closeProgress();
    }
    clearJobState();
    try {
        unit().pages.reset();
    } catch (...) {
        reportError();
    }
    endJob();
    restorePrinter();
    // Fired last, when the shared slot is free and the printer has its settings back.
    fire(PrintDone);
    return result;
}

// Ends the job at once and drops its pages. It may be called from event handlers and while events
// are processed, so code that runs either must test IsPrinting or running() before it goes on.
// Without a job it does nothing, which makes a second call harmless.
void TMWPrintObject::Abort()
{
    if (!IsPrinting)
        return;
    if (ImagePrinting) {
        ImageCanvas = nullptr;
        endJob();
        restorePrinter();
        return;
    }
    clearJobState();
    // PreviewMode is true while recording and while the preview shows pages, and false while
    // sheets go to the printer. It decides whether the window or the printer's document has to be
    // stopped.
    if (TPreviewForm* shown = PreviewForm(); shown && PreviewMode)
        shown->Abort();
    if (!PreviewMode && Printer().Printing())
        Printer().Abort();
    closeProgress();
    unit().pages.reset();
    endJob();
    restorePrinter();
    fire(PrintDone);
}

// Takes away header and footer lines, columns, page number and tab, so that they do not carry over
// into the next job of this object.
void TMWPrintObject::clearJobState()
{
    for (auto& l : Header)
        l = THeaderLine{};
    for (auto& l : Footer)
        l = THeaderLine{};
    ColumnInformation.fill(TColumnRecord{});
    PageNumber.Text.clear();
    PageNumber.Font = TFont{};
    CurrentTab = 0;
}

void TMWPrintObject::endJob()
{
    PrintingOK = false;
    IsPrinting = false;
    DryRun = false;
    PreviewMode = false;
    ImagePrinting = false;
    // Only the holder of the slot may free it.
    if (unit().running == this)
        unit().running = nullptr;
    unit().pageCount = 0;
    // TheCanvas may point at the recording image, so it is moved to the measuring canvas before
    // that image is destroyed.
    TheCanvas = &MeasureCanvas;
    ThePrinter.reset();
    ScaleByValue = 1;
}

void TMWPrintObject::restorePrinter()
{
    WritePrinterSpecs(true);
    // With the mark cleared a further restore does nothing, so settings made after the job are not
    // overwritten by old ones.
    OrigSaved = false;
}

void TMWPrintObject::fire(const TNotifyEvent& e)
{
    if (e)
        e(this);
}

// Calls a page event with automatic paging off, so text that a handler writes near the page's
// bottom does not start another page. The field is set directly, which keeps this passing change
// out of the recording.
void TMWPrintObject::fireWithoutPaging(const TNotifyEvent& e)
{
    if (!e)
        return;
    const bool saved = AutoPaging;
    AutoPaging = false;
    e(this);
    AutoPaging = saved;
}

void TMWPrintObject::DoNewPage() { fireWithoutPaging(OnNewPage); }
void TMWPrintObject::DoAfterNewPage() { fireWithoutPaging(AfterNewPage); }

void TMWPrintObject::closeProgress()
{
    Progress.reset();
    BarShowing = false;
}

// Prints the chosen range of the recorded pages. Quit calls it for a job without preview, and the
// job outlives it, so it can run more than once on the same pages. The ways out that leave the job
// alive have PreviewMode and PrintingOK set to true again, so that the preview can go on.
void TMWPrintObject::PrintFromPreview()
{
    TMWPages* pages = unit().pages.get();
    if (!IsPrinting || !PrintingOK || !pages)
        return;
    SetAutoPaging(false);
    // The printer gets the job's paper and orientation before the dialog opens. A cancelled dialog
    // returns while PreviewMode is still true, so nothing has to be undone.
    WritePrinterSpecs(false);
    if (ShowPrintDialog && unit().dialog && !unit().dialog(*this))
        return;
    // From here measurements come from the printer's own page, and an Abort also ends the
    // printer's document.
    PreviewMode = false;
    // The range is limited to existing pages: 0 to 99 in a job of five pages prints 1 to 5. An
    // empty range prints nothing.
    const int from = std::max(1, pages->FromPage());
    const int to = std::min(pages->ToPage(), pages->Count());
    if (to < from) {
        PreviewMode = true;
        return;
    }
    // Each page's share of the bar. Pages 2 to 4 are three pages of 33.3, and the bar goes to 33,
    // 67 and 100. The sum is kept as a double, so rounding errors do not add up.
    const double step = 100.0 / (to - from + 1);
    if (ShowProgress && unit().progress) {
        TProgressOptions o;
        o.PanelColor = ProgressFormColor;
        o.TextColor = ProgressTextColor;
        o.CancelButton = true;
        o.Caption = QStringLiteral("Printing Report.......");
        o.Max = 100;
        o.Printing = true;
        Progress = unit().progress(*this, o);
        BarShowing = Progress != nullptr;
        ProgressServesPrinting = true;
        if (Progress)
            Progress->UpdateBar(0);
    }
    // The handler may abort the job or the user may have cancelled by now; both are checked before
    // a document is opened.
    fire(BeforePrint);
    if (!IsPrinting)
        return;
    if (!PrintingOK) {
        // Cancelled before the first page: no document, no sheet.
        closeProgress();
        PreviewMode = true;
        PrintingOK = true;
        return;
    }
    Printer().Title = Title;
    TCanvas* previous = TheCanvas;
    if (!Printer().BeginDoc()) {
        closeProgress();
        PreviewMode = true;
        // Left to the caller, with the progress window closed and the preview state restored
        // first. In a direct print Quit catches it and reports the error.
        throw std::runtime_error("the printer refused the document");
    }
    // The order matters: CalculateMeasurements reads the resolution from TheCanvas, and a dry
    // run's values would place text by screen pixels on the printer.
    TheCanvas = Printer().Canvas();
    CalculateMeasurements();
    fire(OnFirstPage);
    double sum = 0;
    bool cancelled = false;
    for (int p = from; p <= to; ++p) {
        // The sheet is fed before the next page, so a cancel leaves no blank sheet behind.
        if (p > from && AutoPageFeed) {
            Printer().NewPage();
            SetTopOfPage();
        }
        PrintPage(*pages->Get(p), p);
        sum += step;
        if (Progress)
            Progress->UpdateBar(int(std::lround(sum)));
        // Gives a click on the cancel button, or an Abort, the chance to run between two pages.
        QCoreApplication::processEvents();
        if (!IsPrinting)
            return;  // aborted meanwhile: everything is cleaned up
        if (!PrintingOK) {
            cancelled = true;
            break;
        }
    }
    fire(OnLastPage);
    if (Progress)
        Progress->UpdateBar(100);
    SetFontAngle(0);
    // Also reached after a cancel, so the pages already drawn are finished as a normal document.
    Printer().EndDoc();
    fire(AfterPrint);
    // Must come before the preview goes on, as the printer's canvas belongs to the document just
    // closed.
    TheCanvas = previous;
    closeProgress();
    PreviewMode = true;
    ImagePrinting = false;
    // The cancel ended the printing, not the job: the preview goes on showing its pages.
    if (cancelled)
        PrintingOK = true;
}

void TMWPrintObject::PrintPage(const TMWPageList& Page, int iPage)
{
    replayPage(*this, Page, iPage);
}

void TMWPrintObject::OnCancelPrint(bool printing)
{
    // A job that is already cancelled does not ask again.
    if (!PrintingOK)
        return;
    if (ui::questionYesNo(nullptr, QStringLiteral("放异打印吗？"))) {
        // Only the flag changes here and the job is not taken apart, as this runs inside a
        // progress update. PrintFromPreview stops after the page in hand, and Quit skips preview
        // and printing. OnCancel is fired just for a cancelled recording.
        PrintingOK = false;
        if (!printing)
            fire(OnCancel);
    }
}

// Null selects the measuring canvas, so TheCanvas can be used without a null test. The
// measurements are not updated here.
void TMWPrintObject::SetCanvas(TCanvas* c)
{
    TheCanvas = c ? c : &MeasureCanvas;
}

// ---- measurements ------------------------------------------------------------------------

void TMWPrintObject::CalculateMeasurements()
{
    // Derives page size, gutters and margin limits from the current canvas. There are three
    // sources: the printer's capabilities while printing, the job's paper at screen resolution
    // while recording or previewing, and the margins or the image itself for an image job. It has
    // to run again after a change of canvas or scale.
    PixelsPerInchVertical = TheCanvas->PixelsPerInchY();
    PixelsPerInchHorizontal = TheCanvas->PixelsPerInchX();
    const bool device = !ImagePrinting && !PreviewMode;
    const printers::TDeviceCaps caps = device ? Printer().Caps() : printers::TDeviceCaps{};
    if (device) {
        GutterLeft = caps.PrintingOffset.x();
        GutterTop = caps.PrintingOffset.y();
        TotalPageWidthPixels = caps.PhysicalSize.width();
        TotalPageHeightPixels = caps.PhysicalSize.height();
    } else {
        GutterLeft = GutterTop = 0;
        if (PreviewMode) {
            const int ppi = NormalPixelsPerInch();
            TotalPageWidthPixels = truncInt(unit().paperWidth * ppi);
            TotalPageHeightPixels = truncInt(unit().paperHeight * ppi);
            if (FOrientation == poLandscape)
                std::swap(TotalPageWidthPixels, TotalPageHeightPixels);
        } else {
            // An image job takes its right and bottom margins as the page size and falls back to
            // the size of the image where a margin is zero or less.
            TotalPageWidthPixels = RightMargin;
            TotalPageHeightPixels = BottomMargin;
            const QImage* img = TheCanvas->Image();
            if (img && TotalPageWidthPixels <= 0)
                TotalPageWidthPixels = img->width();
            if (img && TotalPageHeightPixels <= 0)
                TotalPageHeightPixels = img->height();
        }
    }
    TotalPageWidthInches = float(TotalPageWidthPixels) / float(PixelsPerInchHorizontal);
    TotalPageHeightInches = float(TotalPageHeightPixels) / float(PixelsPerInchVertical);
    if (device) {
        // What remains beyond the printable area: a sheet 5100 dots wide with an offset of 100 and
        // 4900 printable dots has 100 left on the right.
        GutterRight = TotalPageWidthPixels - GutterLeft - caps.PrintableSize.width();
        GutterBottom = TotalPageHeightPixels - GutterTop - caps.PrintableSize.height();
    } else {
        GutterRight = GutterBottom = 0;
    }
    // Margins are only pulled inwards here. A right margin of 900 on a page of 796 pixels becomes
    // 796 and stays so on a wider page; widening it again takes SetMargins.
    TopMargin = std::max(TopMargin, GutterTop);
    BottomMargin = std::min(BottomMargin, TotalPageHeightPixels - GutterBottom);
    LeftMargin = std::max(LeftMargin, GutterLeft);
    RightMargin = std::min(RightMargin, TotalPageWidthPixels - GutterRight);
}

void TMWPrintObject::SetMargins(float Top, float Bottom, float Left, float Right)
{
    if (!running())
        return;
    float t = Top, b = Bottom, l = Left, r = Right;
    // When converting() is false the values are taken as inches already.
    if (converting()) {
        t = toInchesV(t);
        b = toInchesV(b);
        l = toInchesH(l);
        r = toInchesH(r);
    }
    // The page size of an image job depends on its right and bottom margins, so they are set first
    // and the measurements follow from them.
    if (ImagePrinting) {
        TopMargin = InchesToPixelsVertical(t);
        BottomMargin = InchesToPixelsVertical(b);
        LeftMargin = InchesToPixelsHorizontal(l);
        RightMargin = InchesToPixelsHorizontal(r);
        CalculateMeasurements();
        return;
    }
    // Recorded as asked for, before the corrections below. These depend on the page in use, so a
    // replay can correct the same request against the printer's own edges.
    if (DryRun)
        unit().pages->StoreMargins(t, b, l, r);
    // Right and bottom are positions on the page; a pair that cannot be laid out falls back
    // to the printable area, and zero or less means the printable edge.
    const float printLeft = PixelsToInchesHorizontal(GutterLeft);
    const float printRight = TotalPageWidthInches - PixelsToInchesHorizontal(GutterRight);
    const float printTop = PixelsToInchesVertical(GutterTop);
    const float printBottom = TotalPageHeightInches - PixelsToInchesVertical(GutterBottom);
    if (l <= 0)
        l = printLeft;
    if (r <= 0)
        r = printRight;
    // Left and right are replaced together: a left of 7 with a right of 2 gives the whole
    // printable width, not one kept edge and one changed one.
    if (r <= l || r > TotalPageWidthInches) {
        l = printLeft;
        r = printRight;
    }
    if (t <= 0)
        t = printTop;
    if (b <= 0)
        b = printBottom;
    if (b <= t || b > TotalPageHeightInches) {
        t = printTop;
        b = printBottom;
    }
    // A limit in pixels on top of the one in inches, so that no margin lies in the strip the
    // printer cannot reach.
    TopMargin = std::max(InchesToPixelsVertical(t), GutterTop);
    BottomMargin = std::min(InchesToPixelsVertical(b), TotalPageHeightPixels - GutterBottom);
    LeftMargin = std::max(InchesToPixelsHorizontal(l), GutterLeft);
    RightMargin = std::min(InchesToPixelsHorizontal(r), TotalPageWidthPixels - GutterRight);
}

// Includes the scale: 1.5 inches at 96 pixels per inch are 144 pixels, and 288 at a scale of 2.
// PixelsToInchesHorizontal does not take the scale out again, so scaled pixels have to pass
// through unscaledPixels first.
int TMWPrintObject::InchesToPixelsHorizontal(float Inches) const
{
    return truncInt(double(PixelsPerInchHorizontal) * Inches * ScaleByValue);
}

int TMWPrintObject::InchesToPixelsVertical(float Inches) const
{
    return truncInt(double(PixelsPerInchVertical) * Inches * ScaleByValue);
}

float TMWPrintObject::PixelsToInchesHorizontal(int Pixels) const
{
    return float(Pixels) / float(PixelsPerInchHorizontal);
}

float TMWPrintObject::PixelsToInchesVertical(int Pixels) const
{
    return float(Pixels) / float(PixelsPerInchVertical);
}

void TMWPrintObject::GetPixelsPerInch(int& X, int& Y) const
{
    X = PixelsPerInchHorizontal;
    Y = PixelsPerInchVertical;
}

void TMWPrintObject::GetPixelsPerMM(int& X, int& Y) const
{
    // Whole pixels only, so the result is coarse: 96 per inch gives 3 per millimetre instead of
    // 3.78.
    X = truncInt(PixelsPerInchHorizontal / 25.4);
    Y = truncInt(PixelsPerInchVertical / 25.4);
}

void TMWPrintObject::GetPixelsPerPage(int& X, int& Y) const
{
    // The printable part of the page, without the gutters, not the whole sheet.
    X = TotalPageWidthPixels - GutterLeft - GutterRight;
    Y = TotalPageHeightPixels - GutterTop - GutterBottom;
}

void TMWPrintObject::GetGutter(int& Top, int& Bottom, int& Left, int& Right) const
{
    Top = GutterTop;
    Bottom = GutterBottom;
    Left = GutterLeft;
    Right = GutterRight;
}

void TMWPrintObject::SetScale(float ScaleFactor)
{
    // Zero or a negative factor means no scaling; the scale is a divisor in the text measurements
    // and must stay positive.
    ScaleByValue = ScaleFactor > 0 ? ScaleFactor : 1;
    CalculateMeasurements();
}

float TMWPrintObject::unscaledPixels(int scaledPixels) const
{
    return float(scaledPixels) / ScaleByValue;
}

// Turns a value in the caller's unit into inches: 50.8 millimetres become 2, and 192 pixels at 96
// per inch also become 2. When converting() is false the value passes through unchanged. Codes
// such as -1 must be sorted out before, as in millimetres they would turn into small fractions.
float TMWPrintObject::toInchesH(float v) const
{
    if (!converting())
        return v;
    switch (Measure) {
    case mtMM: return v / 25.4f;
    case mtPixels: return float(truncInt(v)) / float(PixelsPerInchHorizontal);
    default: return v;
    }
}

float TMWPrintObject::toInchesV(float v) const
{
    if (!converting())
        return v;
    switch (Measure) {
    case mtMM: return v / 25.4f;
    case mtPixels: return float(truncInt(v)) / float(PixelsPerInchVertical);
    default: return v;
    }
}

// The way back depends on Measure alone and has no converting() test, so callers use it only where
// the receiver expects the caller's unit.
float TMWPrintObject::fromInchesH(float inches) const
{
    switch (Measure) {
    case mtMM: return inches * 25.4f;
    case mtPixels: return float(InchesToPixelsHorizontal(inches));
    default: return inches;
    }
}

float TMWPrintObject::fromInchesV(float inches) const
{
    switch (Measure) {
    case mtMM: return inches * 25.4f;
    case mtPixels: return float(InchesToPixelsVertical(inches));
    default: return inches;
    }
}

// ---- printer settings --------------------------------------------------------------------

void TMWPrintObject::ReadPrinterSpecs(bool SaveState)
{
    if (!IsPrinting)
        return;
    const printers::TDevMode m = Printer().GetPrinter();
    // Saving only notes the printer's settings for later and leaves the job's paper and
    // orientation alone; without it the job takes over what the printer has.
    if (SaveState) {
        OrigPaperSize = m.PaperSize;
        OrigPaperOrient = m.Orientation;
        OrigSaved = true;
        return;
    }
    PaperSizes p;
    if (PaperSizeOfCode(m.PaperSize, &p))
        FPaperSize = p;  // an unknown code leaves the paper as it was
    FOrientation = m.Orientation == printers::DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TMWPrintObject::WritePrinterSpecs(bool RestoreState)
{
    // Starts from the printer's present settings, so that only paper and orientation change and
    // the rest is written back as it was.
    printers::TDevMode m = Printer().GetPrinter();
    if (RestoreState) {
        if (!OrigSaved)
            return;
        m.PaperSize = OrigPaperSize;
        m.Orientation = OrigPaperOrient;
    } else {
        if (!IsPrinting)
            return;
        m.PaperSize = PaperRow(FPaperSize).Code;
        m.Orientation = FOrientation == poLandscape ? printers::DMORIENT_LANDSCAPE : printers::DMORIENT_PORTRAIT;
    }
    Printer().SetPrinter(m);
}

int TMWPrintObject::CurrentPageNumber() const
{
    return PreviewMode ? PreviewPage : Printer().PageNumber();
}

int TMWPrintObject::GetPageNumber() const
{
    // An image job and an idle object have no page number and answer -1.
    return (ImagePrinting || !IsPrinting) ? -1 : CurrentPageNumber();
}

// ---- text --------------------------------------------------------------------------------

void TMWPrintObject::SetMeasure(MeasureType Meas)
{
    Measure = Meas;
    if (DryRun)
        unit().pages->StoreMeasure(int(Meas));
}

void TMWPrintObject::SetAutoPaging(bool Value)
{
    AutoPaging = Value;
    // Part of the recording, so setters called during a dry run leave a trace in the page. Code
    // that needs a passing change sets the AutoPaging field instead.
    if (DryRun)
        unit().pages->StoreGeneral(Value ? commAutoPageTrue : commAutoPageFalse);
}

int TMWPrintObject::GetLineHeightPixels() const
{
    // The canvas measures scaled text; dividing by the scale gives a height that
    // InchesToPixelsVertical can scale again without counting it twice.
    return truncInt(TheCanvas->TextHeight(QStringLiteral("A")) / ScaleByValue);
}

float TMWPrintObject::GetLineHeightInches() const
{
    return float(GetLineHeightPixels()) / float(PixelsPerInchVertical);
}

int TMWPrintObject::GetTextWidth(const QString& Text) const
{
    return truncInt(TheCanvas->TextWidth(Text) / ScaleByValue);
}

float TMWPrintObject::GetTextWidthInches(const QString& Text) const
{
    return float(GetTextWidth(Text)) / float(PixelsPerInchHorizontal);
}

// Puts one line of text at a position, or where a negative code says. An X of -1 goes on where the
// last text ended, and other negative values start at the left margin. A Y of -1 moves down one
// line first, and -2 stays on the current line. A dry run stores the text, other runs draw it.
// LastXPosition and LastYPosition keep the place for the next call.
void TMWPrintObject::WriteLine(float X, float Y, const QString& Text)
{
    if (!running())
        return;
    // Only real positions are converted. In millimetres a code of -1 would become -0.039 and no
    // longer be recognised.
    if (X > -0.01f)
        X = toInchesH(X);
    if (Y > -0.01f)
        Y = toInchesV(Y);

    int xPixels;
    if (X >= 0)
        xPixels = InchesToPixelsHorizontal(X);
    else if (is(X, -1))
        xPixels = InchesToPixelsHorizontal(LastXPosition);
    else
        xPixels = LeftMargin;
    xPixels = std::max(xPixels, GutterLeft);
    // The tab shifts any starting point, even one that continues the last text. Methods that work
    // out an exact place, such as WriteLineCenter, therefore set it to 0 first.
    if (CurrentTab > 0)
        xPixels += InchesToPixelsHorizontal(CurrentTab);

    const float lineHeight = GetLineHeightInches();
    int yPixels = 0;
    if (Y > -0.01f) {
        yPixels = std::clamp(InchesToPixelsVertical(Y), GutterTop, std::max(GutterTop, TotalPageHeightPixels - GutterBottom));
        LastYPosition = Y;
    } else if (is(Y, -1)) {
        // Pages break by themselves only while recording; a replay follows the recorded breaks.
        // With a detail bottom of 10, a last position of 9.9 and lines of 0.2 inches, the next
        // line would reach 10.1, so a new page begins.
        if (DryRun && AutoPaging && DetailBottom / ScaleByValue < LastYPosition + lineHeight)
            NewPage();
        LastYPosition += GetLineHeightInches();
        yPixels = InchesToPixelsVertical(LastYPosition);
    } else if (is(Y, -2)) {
        // The text stays on the current line, so only a position already past the bottom asks for
        // a new page.
        if (DryRun && AutoPaging && DetailBottom / ScaleByValue < LastYPosition)
            NewPage();
        yPixels = InchesToPixelsVertical(LastYPosition);
    }
    // NewPage runs the caller's handlers, which may have ended the job.
    if (!running())
        return;

    // The whole brush is saved, as its style is changed for the text and its colour goes into the
    // recording.
    const TBrush savedBrush = TheCanvas->Brush;
    TheCanvas->Brush.Style = Transparent ? bsClear : bsSolid;

    // LastYPosition is in inches already. With the caller's unit in force SetYPosition would
    // convert it a second time, and 1 inch would end up as 0.039 in millimetres.
    const MeasureType unitOfCaller = Measure;
    Measure = mtInches;
    SetYPosition(LastYPosition);
    Measure = unitOfCaller;

    const bool rotated = RotateAngle != 0;
    if (rotated) {
        TheCanvas->FontAngle = RotateAngle;
        TheCanvas->FontHeightOverride = truncInt(GetLineHeightPixels() * ScaleByValue);
    } else {
        // The end of this text, so that an X of -1 continues there. The scale is taken out, as the
        // position is kept unscaled. Rotated text leaves it alone, because its width does not run
        // along the line.
        LastXPosition = PixelsToInchesHorizontal(GetTextWidth(Text) + truncInt(xPixels / ScaleByValue));
    }

    // The recorded X may still be a code and is resolved again on the canvas of the replay, while
    // Y is stored as the place already found. In drawing, the gutter is subtracted because the
    // canvas begins at the corner of the printable area and positions count from the edge of the
    // sheet.
    if (DryRun)
        unit().pages->StoreText(X, LastYPosition, Text, savedBrush.Color);
    else
        TheCanvas->TextOut(xPixels - GutterLeft, yPixels - GutterTop, Text);

    if (rotated) {
        TheCanvas->FontAngle = 0;
        TheCanvas->FontHeightOverride = 0;
        // Brings the measurements back in line with the level font.
        CalculateMeasurements();
    }
    TheCanvas->Brush = savedBrush;
}

void TMWPrintObject::writeAtPixels(int xPixels, float Y, const QString& Text)
{
    // A text wider than its room starts at the left edge rather than at a negative position,
    // which WriteLine would read as a sentinel.
    const float inches = PixelsToInchesHorizontal(std::max(0, xPixels));
    // WriteLine expects the caller's unit while recording and inches otherwise, so the value is
    // prepared for whichever applies. xPixels must be unscaled.
    WriteLine(DryRun ? fromInchesH(inches) : inches, Y, Text);
}

namespace {
// Texts are fitted as a 1200 dpi printer draws them, with a hair to spare for a printer whose
// font sizes round to other whole pixels.
constexpr double kFitPixelsPerInch = 1200;
constexpr double kFitSpare = 1.01;

QFont fitFont(TFont f, int size)
{
    f.Size = size;
    // The size in pixels at the fitting resolution: 12 points are 12 * 1200 / 72 = 200. Because
    // the screen's resolution plays no part, a fitted size is the same in recording and printing.
    return printQFont(f, int(std::lround(size * kFitPixelsPerInch / 72.0)));
}

double fitWidthInches(const TCanvas& c, const TFont& f, int size, const QString& text)
{
    return c.runsAdvance(fitFont(f, size), text) * kFitSpare / kFitPixelsPerInch;
}

double fitLineInches(const TFont& f, int size)
{
    return QFontMetricsF(fitFont(f, size)).height() * kFitSpare / kFitPixelsPerInch;
}

// Whether lines at a size each fit a width and together a height (inches).
bool linesFit(const TCanvas& c, const TFont& f, int size, const QStringList& lines, double width, double height)
{
    // The cheaper test comes first; widths are measured only when the lines fit by height.
    if (lines.size() * fitLineInches(f, size) > height)
        return false;
    for (const QString& l : lines)
        if (fitWidthInches(c, f, size, l) > width)
            return false;
    return true;
}

// A text broken into lines of at most a width at a size: between characters, a Latin word or
// number kept whole (with an opening bracket before it) unless it is wider than a line.
QStringList breakLines(const TCanvas& c, const TFont& f, int size, const QString& text, double width)
{
    // Letters and digits below U+0250, that is Latin ones, stick together with the point, so a
    // number such as 12.5 is not torn apart. Chinese characters fall outside and may be separated
    // anywhere.
    auto wordChar = [](QChar ch) { return ch.unicode() < 0x250 && (ch.isLetterOrNumber() || ch == QLatin1Char('.')); };
    auto opening = [](QChar ch) { return ch == QLatin1Char('(') || ch == QChar(0xFF08) || ch == QLatin1Char('['); };
    // For example "共12.5(kg)" gives the pieces "共", "12.5", "(kg" and ")". A bracket thus stays
    // with what follows and does not end a line alone.
    QStringList tokens;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && opening(text[j]))
            ++j;
        if (j < text.size() && wordChar(text[j])) {
            while (j < text.size() && wordChar(text[j]))
                ++j;
        } else {
            j = std::min(j + 1, text.size());
        }
        tokens << text.mid(i, j - i);
        i = j;
    }
    QStringList lines{QString()};
    auto fits = [&](const QString& t) { return fitWidthInches(c, f, size, t) <= width; };
    for (const QString& token : tokens) {
        // A piece that does not fit begins a new line, and the test below is repeated there with
        // the line empty.
        if (!lines.back().isEmpty() && !fits(lines.back() + token))
            lines << QString();
        if (fits(lines.back() + token)) {
            lines.back() += token;
            continue;
        }
        // Reached only by a piece wider than a whole line. The first character on a line is taken
        // even if it does not fit, so no character is lost.
        for (QChar ch : token) {
            if (!lines.back().isEmpty() && !fits(lines.back() + ch))
                lines << QString();
            lines.back() += ch;
        }
    }
    return lines;
}

// As breakLines, with the lines made as even as their count allows.
QStringList evenLines(const TCanvas& c, const TFont& f, int size, const QString& text, double width)
{
    QStringList lines = breakLines(c, f, size, text, width);
    // Narrows the width by one point at a time for as long as the number of lines stays the same.
    // Twelve equally wide characters in room for ten first break as 10 and 2 and end as 6 and 6;
    // at five per line a third line would appear, so the narrowing stops.
    for (double w = width - 1 / 72.0; w > 0; w -= 1 / 72.0) {
        QStringList narrower = breakLines(c, f, size, text, w);
        if (narrower.size() != lines.size())
            break;
        lines = std::move(narrower);
    }
    return lines;
}
}  // namespace

// Goes down point by point from the current size until the text fits or MinFitFontSize is reached.
// At that limit the text may still be too wide. A font that is already smaller keeps its size.
int TMWPrintObject::FitFontSize(const QString& Text, float Width) const
{
    const TFont f = GetFont();
    const double room = toInchesH(Width);
    int size = std::max(f.Size, 1);
    while (size > MinFitFontSize && fitWidthInches(*TheCanvas, f, size, Text) > room)
        --size;
    return size;
}

void TMWPrintObject::WriteLineFit(float X, float Y, float Right, const QString& Text)
{
    if (!running())
        return;
    // The room is the distance from X to Right, so X must be a real position here and not a code.
    writeLineAtSize(X, Y, Text, FitFontSize(Text, Right - X));
}

void TMWPrintObject::writeLineAtSize(float X, float Y, const QString& Text, int fitted)
{
    const int size = GetFont().Size;
    if (fitted >= size) {
        WriteLine(X, Y, Text);
        return;
    }
    SetFontSize(fitted);
    // Half the difference in size moves the smaller text down, so it stays about centred on the
    // line: from 12 to 10 points that is 2 / 144 inch, one point. Y must be a real position, as
    // the addition would spoil a code.
    WriteLine(X, Y + fromInchesV(float(size - fitted) / 144.0f), Text);
    SetFontSize(size);
}

void TMWPrintObject::writeLinesInBand(float X, float Top, float Bottom, const QStringList& Lines, int Size)
{
    const TFont f = GetFont();
    const double line = fitLineInches(f, Size);
    const int n = int(Lines.size());
    // The spare height is shared out above, between and below the lines. Three lines of 0.2 inches
    // in a band of 1 inch leave gaps of 0.1 and start at 0.1, 0.4 and 0.7. Lines too tall for the
    // band follow each other without gaps from its top.
    const double gap = std::max(0.0, (toInchesV(Bottom - Top) - n * line) / (n + 1));
    if (Size != f.Size)
        SetFontSize(Size);
    for (int i = 0; i < n; ++i)
        WriteLine(X, Top + fromInchesV(float(gap * (i + 1) + line * i)), Lines[i]);
    if (Size != f.Size)
        SetFontSize(f.Size);
}

// Writes several lines into a band and tries four ways in turn: at the given positions with each
// line fitted alone, with the given breaks at one common size, with the text broken anew, and
// finally at the smallest size regardless of fit. The earlier ways change the caller's layout
// least.
void TMWPrintObject::WriteLinesFit(float X, const std::vector<float>& Ys, float Right, float Top, float Bottom,
                                   const QStringList& Lines)
{
    if (!running() || Lines.isEmpty())
        return;
    const TFont f = GetFont();
    const int n = int(Lines.size());
    const double top = toInchesV(Top), room = toInchesV(Bottom) - top, width = toInchesH(Right - X);
    const double line = fitLineInches(f, f.Size);
    // The positions are used only if there is one for each line, the lines stay in the band
    // without overlapping, and each can fit the width at the smallest size. One failure drops them
    // all. The 1e-4 allows for rounding in the conversion to inches.
    bool asPlaced = int(Ys.size()) == n;
    for (int i = 0; asPlaced && i < n; ++i) {
        const double y = toInchesV(Ys[size_t(i)]);
        asPlaced = y >= top - 1e-4 && y + line <= top + room + 1e-4 &&
                   (i + 1 == n || y + line <= toInchesV(Ys[size_t(i) + 1]) + 1e-4) &&
                   fitWidthInches(*TheCanvas, f, MinFitFontSize, Lines[i]) <= width;
    }
    if (asPlaced) {
        for (int i = 0; i < n; ++i)
            WriteLineFit(X, Ys[size_t(i)], Right, Lines[i]);
        return;
    }
    // From the largest size down, so the first that fits is the largest possible.
    for (int size = std::max(f.Size, 1); size >= MinFitFontSize; --size)
        if (linesFit(*TheCanvas, f, size, Lines, width, room)) {
            writeLinesInBand(X, Top, Bottom, Lines, size);
            return;
        }
    // The given breaks fit at no size: the whole text broken anew, as many lines as the band holds.
    const QString whole = Lines.join(QString());
    for (int size = std::max(f.Size, 1); size >= MinFitFontSize; --size) {
        const QStringList wrapped = evenLines(*TheCanvas, f, size, whole, width);
        if (linesFit(*TheCanvas, f, size, wrapped, width, room)) {
            writeLinesInBand(X, Top, Bottom, wrapped, size);
            return;
        }
    }
    // Nothing fits at any size, yet the text is still written, with the caller's breaks and
    // possibly beyond the band.
    writeLinesInBand(X, Top, Bottom, Lines, MinFitFontSize);
}

void TMWPrintObject::WriteCellFit(float X, float Y, float Right, float Top, float Bottom, const QString& Text)
{
    if (!running())
        return;
    const TFont f = GetFont();
    const int single = FitFontSize(Text, Right - X);
    const double width = toInchesH(Right - X), room = toInchesV(Bottom - Top);
    // Lines only where they keep the text at least two points larger than one line would, and
    // none of them holds a lone character.
    for (int size = std::max(f.Size, 1); size >= single + 2; --size) {
        const QStringList lines = evenLines(*TheCanvas, f, size, Text, width);
        const bool lone = std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.size() < 2; });
        if (lines.size() > 1 && !lone && linesFit(*TheCanvas, f, size, lines, width, room)) {
            writeLinesInBand(X, Top, Bottom, lines, size);
            return;
        }
    }
    writeLineAtSize(X, Y, Text, single);
}

void TMWPrintObject::WriteLineCenter(float Y, const QString& Text)
{
    if (!running())
        return;
    const int left = truncInt(unscaledPixels(LeftMargin));
    const int right = truncInt(unscaledPixels(RightMargin));
    // Margins at 0 and 796 and a text 196 pixels wide give 300. A text wider than the room gives a
    // negative value, which writeAtPixels raises to 0.
    const int x = left + (right - left - GetTextWidth(Text)) / 2;
    const float savedTab = GetTab();
    // WriteLine would add the tab to the centred position, so it is off for this one call.
    SetTab(0);
    writeAtPixels(x, Y, Text);
    SetTab(savedTab);
}

void TMWPrintObject::WriteLineRight(float Y, const QString& Text)
{
    if (!running())
        return;
    // Keeps four pixels free before the right margin.
    const int x = truncInt(unscaledPixels(RightMargin)) - (GetTextWidth(Text) + 4);
    const float savedTab = GetTab();
    SetTab(0);
    // The text is recorded as right-aligned and not with its x, because its width on the printer
    // differs from that on the screen; the replay can work out the place from the printer's
    // measurements. Y is resolved here, as WriteLine is not involved.
    if (DryRun) {
        if (is(Y, -1))
            NextLine();
        else if (Y >= 0)
            LastYPosition = toInchesV(Y);
        unit().pages->StoreWriteLineRight(LastYPosition, Text);
    } else {
        writeAtPixels(x, Y, Text);
    }
    SetTab(savedTab);
}

void TMWPrintObject::WriteLineCenterToX(float X, float Y, const QString& Text)
{
    if (!running())
        return;
    // An X of 2 inches at 96 pixels per inch is 192; a text 50 pixels wide then starts at 167 and
    // is centred on X.
    const int x = int(std::lround(double(PixelsPerInchHorizontal) * toInchesH(X))) - GetTextWidth(Text) / 2;
    writeAtPixels(x, Y, Text);
}

void TMWPrintObject::WriteLineRightToX(float X, float Y, const QString& Text)
{
    if (!running())
        return;
    const int x = int(std::lround(double(PixelsPerInchHorizontal) * toInchesH(X))) - GetTextWidth(Text);
    writeAtPixels(x, Y, Text);
}

void TMWPrintObject::WriteLineDecimal(float X, float Y, const QString& Text)
{
    if (!running())
        return;
    // Only the part before the point is subtracted, so the points of numbers written with the same
    // X stand under each other.
    const int x = int(std::lround(double(PixelsPerInchHorizontal) * toInchesH(X))) - GetTextWidth(decimalHead(Text));
    writeAtPixels(x, Y, Text);
}

void TMWPrintObject::WriteLineAlign(float Y, const QString& Text, int Align)
{
    if (!running())
        return;
    const int left = truncInt(unscaledPixels(LeftMargin));
    // Align 1 centres, 2 goes to the right margin, 3 lines up on the decimal point, 4 starts at
    // the indent, and anything else starts at the left margin.
    switch (Align) {
    case 1: WriteLineCenter(Y, Text); break;
    case 2: WriteLineRight(Y, Text); break;
    case 3: {
        // Leaves room to the right of the point for the decimals and the width of a W. Points line
        // up among numbers whose decimals are equally wide.
        const int point = truncInt(unscaledPixels(RightMargin)) - GetTextWidth(decimalTail(Text) + QLatin1Char('W'));
        writeAtPixels(point - GetTextWidth(decimalHead(Text)), Y, Text);
        break;
    }
    case 4: writeAtPixels(left + truncInt(double(PixelsPerInchHorizontal) * CurrentIndent), Y, Text); break;
    default: writeAtPixels(left, Y, Text); break;
    }
}

void TMWPrintObject::WriteLineColumn(int ColumnNumber, float Y, const QString& Text)
{
    if (!running())
        return;
    WriteLine(GetColumnLeft(ColumnNumber) + 0.02f, Y, Text);
}

void TMWPrintObject::WriteLineColumnRight(int ColumnNumber, float Y, const QString& Text)
{
    if (!running())
        return;
    // A column number outside 1 to 20 counts as a right edge of 0, so the array is not read out of
    // bounds.
    const float right = ColumnNumber >= 1 && ColumnNumber <= 20
                            ? ColumnInformation[size_t(ColumnNumber - 1)].Left + ColumnInformation[size_t(ColumnNumber - 1)].Width
                            : 0;
    const int x = truncInt(double(PixelsPerInchHorizontal) * right) - (GetTextWidth(Text) + 4);
    const float savedTab = GetTab();
    SetTab(0);
    // As in WriteLineRight, the alignment is recorded and not the screen position; here the column
    // number stands for the edge.
    if (DryRun) {
        if (is(Y, -1))
            NextLine();
        else if (Y >= 0)
            LastYPosition = toInchesV(Y);
        unit().pages->StoreColRight(ColumnNumber, LastYPosition, Text);
    } else {
        writeAtPixels(x, Y, Text);
    }
    SetTab(savedTab);
}

// Works out the place of a text in a column: Align 1 centres it, 3 puts its decimal point near the
// right edge, and other values start at the left. With tabOff the tab is 0 for the call and
// restored after it; otherwise it shifts the text. A number outside 1 to 20 acts as a column of no
// width at 0.
void TMWPrintObject::writeColumnText(int ColumnNumber, float Y, const QString& Text, int Align, bool tabOff)
{
    const TColumnRecord c = ColumnNumber >= 1 && ColumnNumber <= 20 ? ColumnInformation[size_t(ColumnNumber - 1)]
                                                                     : TColumnRecord{};
    const int left = truncInt(double(PixelsPerInchHorizontal) * c.Left);
    const int width = truncInt(double(PixelsPerInchHorizontal) * c.Width);
    const float savedTab = GetTab();
    if (tabOff)
        SetTab(0);
    if (Align == 1) {
        writeAtPixels(left + (width - GetTextWidth(Text)) / 2, Y, Text);
    } else if (Align == 3) {
        const int point = left + width - GetTextWidth(decimalTail(Text) + QLatin1Char('W'));
        writeAtPixels(point - GetTextWidth(decimalHead(Text)), Y, Text);
    } else {
        writeAtPixels(left, Y, Text);
    }
    if (tabOff)
        SetTab(savedTab);
}

void TMWPrintObject::WriteLineColumnCenter(int ColumnNumber, float Y, const QString& Text)
{
    if (!running())
        return;
    writeColumnText(ColumnNumber, Y, Text, 1, true);
}

void TMWPrintObject::WriteLineColumnDecimal(int ColumnNumber, float X, float Y, const QString& Text)
{
    if (!running())
        return;
    const float left = ColumnNumber >= 1 && ColumnNumber <= 20 ? ColumnInformation[size_t(ColumnNumber - 1)].Left : 0;
    // X is a distance from the column's left edge to the decimal point, not a position on the
    // page.
    const int x = truncInt(double(PixelsPerInchHorizontal) * (left + toInchesH(X))) - GetTextWidth(decimalHead(Text));
    writeAtPixels(x, Y, Text);
}

void TMWPrintObject::WriteLineColumnAlign(int ColumnNumber, float Y, const QString& Text, int Align)
{
    if (!running())
        return;
    switch (Align) {
    case 1: WriteLineColumnCenter(ColumnNumber, Y, Text); break;
    case 2: WriteLineColumnRight(ColumnNumber, Y, Text); break;
    case 3: writeColumnText(ColumnNumber, Y, Text, 3, false); break;
    case 4: writeColumnText(ColumnNumber, Y, Text, 0, true); break;
    default: WriteLineColumn(ColumnNumber, Y, Text); break;
    }
}

// Breaks a text into lines for the room between two horizontal edges; X is the left one and Y the
// right one. A line ends at its last space, which is dropped, or inside a word that is too wide by
// itself. Line breaks in the text are kept except at its end, and an empty text yields one empty
// line.
void TMWPrintObject::WrapText(const QString& Text, QStringList& theText, float X, float Y)
{
    QString t = Text;
    // A tab has no width of its own here and becomes two spaces; the three styles of line end
    // become one, so the loop has a single case to handle.
    t.replace(QLatin1Char('\t'), QStringLiteral("  "));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    theText.clear();
    const float room = toInchesH(Y) - toInchesH(X);
    qsizetype start = 0, brk = -1, i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\n')) {
            theText << t.mid(start, i - start);
            start = ++i;
            brk = -1;
            continue;
        }
        if (c == QLatin1Char(' '))
            brk = i;
        if (GetTextWidthInches(t.mid(start, i - start + 1)) > room) {
            if (brk >= start) {
                theText << t.mid(start, brk - start);
                start = brk + 1;
                brk = -1;
                // When the character that no longer fits is the space itself, the next line starts
                // after it, so i has to move on as well or it would lie before the line's start.
                if (start > i)
                    ++i;
                continue;  // measure the rest of this line again
            }
            // A word wider than the room: cut it where it no longer fits, one character at least.
            const qsizetype end = i > start ? i : i + 1;
            theText << t.mid(start, end - start);
            start = end;
            i = end;
            continue;
        }
        ++i;
    }
    if (start < t.size() || theText.isEmpty())
        theText << t.mid(start);
}

void TMWPrintObject::WriteLineWrap(float XL, float XR, float Y, const QString& Text, bool KeepY, bool SamePage)
{
    if (!running())
        return;
    QStringList lines;
    WrapText(Text, lines, XL, XR);
    // Blank lines at the end would only use up height and could push the text to another page.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (KeepY)
        SaveCurrentY();
    // Settles the first line's position, after which the lines are written with -2, on the current
    // line, and NextLine moves between them.
    if (is(Y, -1))
        NextLine();
    else if (Y >= 0)
        SetYPosition(Y);
    // Too few lines left sends the whole text to the next page. This happens once, so a text
    // longer than a page still breaks later.
    if (SamePage && GetLinesLeft() < lines.size()) {
        // The saved position belongs to the old page. It is taken off before the page changes and
        // saved again after it, so that the restore at the end leads to the start of the text on
        // the new page.
        if (KeepY)
            RestoreCurrentY();
        NewPage();
        if (KeepY)
            SaveCurrentY();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        WriteLine(XL, -2, lines.at(i));
        if (i + 1 < lines.size())
            NextLine();
    }
    if (KeepY)
        RestoreCurrentY();
}

void TMWPrintObject::WriteLineColumnWrap(int ColumnNumber, float Y, const QString& Text, bool KeepY, bool SamePage)
{
    if (!running())
        return;
    WriteLineWrap(GetColumnLeft(ColumnNumber), GetColumnRight(ColumnNumber), Y, Text, KeepY, SamePage);
}

void TMWPrintObject::WriteLineColumnArray(float Y, const std::vector<int>& Cols, const std::vector<int>& Justif,
                                          const QStringList& Strings, bool KeepY, bool SamePage)
{
    if (!running())
        return;
    // The three lists describe the same cells one by one; if their lengths differ, an error is
    // shown and nothing is written.
    if (Cols.size() != Justif.size() || Cols.size() != size_t(Strings.size())) {
        reportError();
        return;
    }
    std::vector<QStringList> wrapped(Cols.size());
    qsizetype rows = 0;
    for (size_t i = 0; i < Cols.size(); ++i) {
        WrapText(Strings.at(qsizetype(i)), wrapped[i], GetColumnLeft(Cols[i]), GetColumnRight(Cols[i]));
        while (!wrapped[i].isEmpty() && wrapped[i].last().trimmed().isEmpty())
            wrapped[i].removeLast();
        // The tallest cell decides how many rows the whole array takes.
        rows = std::max(rows, wrapped[i].size());
    }
    if (KeepY)
        SaveCurrentY();
    if (is(Y, -1))
        NextLine();
    else if (Y >= 0)
        SetYPosition(Y);
    bool pageAdded = false;
    if (SamePage && rows > GetLinesLeft()) {
        NewPage();
        pageAdded = true;
    }
    for (qsizetype row = 0; row < rows; ++row) {
        for (size_t i = 0; i < Cols.size(); ++i) {
            // A shorter cell has no text for this row and leaves its column blank.
            if (row >= wrapped[i].size())
                continue;
            const QString& s = wrapped[i].at(row);
            switch (Justif[i]) {
            case 1: WriteLineColumnCenter(Cols[i], -2, s); break;
            case 2: WriteLineColumnRight(Cols[i], -2, s); break;
            default: WriteLineColumn(Cols[i], -2, s); break;
            }
        }
        // NextLine may start a page by itself, which shows only in the page count.
        const int pagesBefore = unit().pageCount;
        NextLine();
        if (unit().pageCount != pagesBefore)
            pageAdded = true;
        // Without automatic paging the array breaks its own pages, and only before a row it still has.
        if (!AutoPaging && row + 1 < rows && LastYPosition + GetLineHeightInches() > DetailBottom) {
            NewPage();
            pageAdded = true;
        }
    }
    if (KeepY) {
        RestoreCurrentY();
        // After a page break the restored position belongs to an earlier page, so the array ends
        // at the top of the detail area instead.
        if (pageAdded)
            SetTopOfPage();
    }
}

// ---- lines and pages ---------------------------------------------------------------------

void TMWPrintObject::NextLine()
{
    if (!running())
        return;
    LastYPosition += GetLineHeightInches();
    // Looks one line ahead: with a bottom of 10 and lines of 0.2 inches, moving from 9.7 to 9.9
    // starts a new page because a line there would end at 10.1. Only a move within the page is
    // recorded as a new line; the new page records its own top.
    if (DryRun && AutoPaging && DetailBottom / ScaleByValue < LastYPosition + GetLineHeightInches())
        NewPage();
    else if (DryRun)
        unit().pages->StoreGeneral(commNewLine);
    LastXPosition = PixelsToInchesHorizontal(truncInt(unscaledPixels(LeftMargin)));
}

void TMWPrintObject::NewLines(int Number)
{
    for (int i = 0; i < Number && running(); ++i) {
        NextLine();
        // Landing on the detail top means a new page has begun, so the rest of the blank lines are
        // dropped and the page does not start with a gap.
        if (std::fabs(LastYPosition - DetailTop) < 0.001f)
            break;
    }
}

// Finishes the current page and starts the next. Header, footer and page number are written now,
// at the end of the page they belong to, then OnNewPage runs, the page changes and AfterNewPage
// runs on the new one. InNewPage blocks a nested call from any of these steps, which would
// otherwise recurse.
void TMWPrintObject::NewPage()
{
    if (!running() || ImagePrinting || InNewPage)
        return;
    InNewPage = true;
    const float savedY = LastYPosition;
    SaveCurrentFont();
    WriteHeader();
    WriteFooter();
    WritePageNumber();
    DoNewPage();
    // The handler may have ended the job, in which case there are no pages left to add to.
    if (running()) {
        if (DryRun) {
            unit().pages->NewPage();
            ++unit().pageCount;
        } else if (!PreviewMode && AutoPageFeed) {
            Printer().NewPage();
        }
        // One line above the detail area, so that a handler writing with a Y of -1 starts exactly
        // at its top.
        LastYPosition = DetailTop - GetLineHeightInches();
        LastXPosition = PixelsToInchesHorizontal(truncInt(unscaledPixels(LeftMargin)));
        DoAfterNewPage();
        if (DryRun || AutoPaging)
            SetTopOfPage();
        else
            LastYPosition = savedY;
    }
    // While recording, this also stores the font on the new page, so the page begins with the font
    // the text was using.
    RestoreCurrentFont();
    InNewPage = false;
}

// Changes the page without header, footer, page number or events, and leaves the position where it
// was. Use NewPage for a finished page.
void TMWPrintObject::PageFeed()
{
    if (!running() || ImagePrinting)
        return;
    if (DryRun) {
        unit().pages->NewPage();
        ++unit().pageCount;
    } else if (!PreviewMode) {
        Printer().NewPage();
    }
}

void TMWPrintObject::SetTopOfPage()
{
    if (!running())
        return;
    LastYPosition = DetailTop;
    LastXPosition = PixelsToInchesHorizontal(truncInt(unscaledPixels(LeftMargin)));
    if (DryRun)
        unit().pages->StoreGeneral(commTopOfPage);
}

void TMWPrintObject::SetYPosition(float YPosition)
{
    if (!running())
        return;
    LastYPosition = toInchesV(YPosition);
    if (DryRun)
        unit().pages->StoreSetY(LastYPosition);
}

float TMWPrintObject::GetYPosition() const { return fromInchesV(LastYPosition); }

void TMWPrintObject::SaveCurrentY()
{
    // Ten positions are kept. Further saves only raise the count, so that later restores still
    // pair up with the right entries.
    if (CurrentYRecord < 10)
        CurrentYPosition[size_t(CurrentYRecord)] = LastYPosition;
    ++CurrentYRecord;
    if (DryRun)
        unit().pages->StoreGeneral(commSaveY);
}

void TMWPrintObject::RestoreCurrentY()
{
    if (CurrentYRecord >= 1 && CurrentYRecord <= 10)
        LastYPosition = CurrentYPosition[size_t(CurrentYRecord - 1)];
    if (CurrentYRecord > 0)
        --CurrentYRecord;
    if (DryRun)
        unit().pages->StoreGeneral(commRestoreY);
}

void TMWPrintObject::SetDetailTopBottom(float Top, float Bottom)
{
    if (!running())
        return;
    const float t = toInchesV(Top), b = toInchesV(Bottom);
    if (DryRun)
        unit().pages->StoreDetailArea(t, b);
    DetailTop = t;
    DetailBottom = b;
    // One line above the top, so the first text written with a Y of -1 lands on the top of the
    // area. Changing the area therefore also moves the current position.
    LastYPosition = t - GetLineHeightInches();
}

int TMWPrintObject::GetLinesLeft() const
{
    const float h = GetLineHeightInches();
    if (LastYPosition > DetailBottom || h <= 0)
        return 0;
    // Counts whole lines from the current position, including the one it stands on: 1 inch left
    // with lines of 0.25 inches is 4.
    return truncInt((DetailBottom - LastYPosition) / h);
}

int TMWPrintObject::GetLinesInDetailArea() const
{
    const int h = GetLineHeightPixels();
    return h > 0 ? InchesToPixelsVertical(DetailBottom - DetailTop) / h : 0;
}

int TMWPrintObject::GetLinesPerPage() const
{
    const int h = GetLineHeightPixels();
    return h > 0 ? (TotalPageHeightPixels - GutterTop - GutterBottom) / h : 0;
}

int TMWPrintObject::LinesToPixels(int Line) const
{
    return Line <= 0 ? 0 : GetLineHeightPixels() * (Line - 1);
}

int TMWPrintObject::GetColumnsPerLine() const
{
    // The right margin is a position, so the room is between the two margins.
    const int w = TheCanvas->TextWidth(QStringLiteral("B"));
    return w > 0 ? (RightMargin - LeftMargin) / w : 0;
}

// ---- fonts -------------------------------------------------------------------------------

void TMWPrintObject::SetFontInfo(const TFont& Font)
{
    if (!running())
        return;
    if (DryRun)
        unit().pages->StoreFontChange(Font.Name, Font.Size, Font.Style, Font.Color);
    TheCanvas->Font = Font;
    // The canvas has the new font by now; the measurements are brought up to date with it.
    CalculateMeasurements();
}

// Changes a copy of the font and records it as a whole, even for a single attribute, so that a
// recorded change does not depend on the ones before it.
void TMWPrintObject::setFontAttribute(const std::function<void(TFont&)>& change)
{
    if (!running())
        return;
    TFont f = TheCanvas->Font;
    change(f);
    if (DryRun)
        unit().pages->StoreFontChange(f.Name, f.Size, f.Style, f.Color);
    TheCanvas->Font = f;
}

void TMWPrintObject::SetFontName(const QString& Name)
{
    setFontAttribute([&](TFont& f) { f.Name = Name; });
}

void TMWPrintObject::SetFontSize(int Size)
{
    setFontAttribute([&](TFont& f) { f.Size = Size; });
}

void TMWPrintObject::SetFontStyle(TFontStyles Style)
{
    setFontAttribute([&](TFont& f) { f.Style = Style; });
}

void TMWPrintObject::SetFontColor(TColor iColor)
{
    // Without a running() test this also works outside a job, as TheCanvas is set then too; the
    // pages are touched only while recording.
    if (DryRun)
        unit().pages->StoreFColor(iColor);
    TheCanvas->Font.Color = iColor;
}

void TMWPrintObject::SetFontAngle(int Angle)
{
    if (!IsPrinting)
        return;
    // The angle is only noted and takes effect in the next WriteLine, which sets it on the canvas
    // and removes it again. It lasts until it is set to 0, as Quit does before output.
    RotateAngle = Angle;
    if (DryRun && running())
        unit().pages->StoreFontAngle(Angle);
}

TFont TMWPrintObject::GetFont() const { return TheCanvas->Font; }

void TMWPrintObject::SaveCurrentFont()
{
    // A stack of ten fonts; deeper saves are counted but not kept.
    if (CurrentFontRecord < 10)
        CurrentFonts[size_t(CurrentFontRecord)] = TheCanvas->Font;
    ++CurrentFontRecord;
}

void TMWPrintObject::RestoreCurrentFont()
{
    // Saves past the tenth kept nothing; their restores only unwind the count.
    if (CurrentFontRecord >= 1 && CurrentFontRecord <= 10)
        SetFontInfo(CurrentFonts[size_t(CurrentFontRecord - 1)]);
    if (CurrentFontRecord > 0)
        --CurrentFontRecord;
}

// ---- header, footer, page number ---------------------------------------------------------

void TMWPrintObject::setHeaderLine(std::array<THeaderLine, 10>& lines, int Line, float YPosition, const QString& Text,
                                   int Alignment, const TFont& Font, bool footer)
{
    if (!running() || Line < 1 || Line > 10)
        return;
    // The line is kept in the caller's unit and converted when WriteLine puts it on the page, so
    // Measure must still be the same when the page ends. The recording gets inches.
    THeaderLine& l = lines[size_t(Line - 1)];
    l.Text = cutToCodePageBytes(Text, 240);
    l.YPosition = YPosition;
    l.Alignment = Alignment;
    l.Font = Font;
    if (!DryRun)
        return;
    const float y = toInchesV(YPosition);
    if (footer)
        unit().pages->StoreFooterInf(Line, y, l.Text, Alignment, Font.Name, Font.Size, Font.Style, Font.Color);
    else
        unit().pages->StoreHeaderInf(Line, y, l.Text, Alignment, Font.Name, Font.Size, Font.Style, Font.Color);
}

void TMWPrintObject::SetHeaderInfo(int Line, float YPosition, const QString& Text, int Alignment, const TFont& Font)
{
    setHeaderLine(Header, Line, YPosition, Text, Alignment, Font, false);
}

void TMWPrintObject::SetFooterInfo(int Line, float YPosition, const QString& Text, int Alignment, const TFont& Font)
{
    setHeaderLine(Footer, Line, YPosition, Text, Alignment, Font, true);
}

void TMWPrintObject::SetHeaderDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed, int LineWidth,
                                  TColor Shading)
{
    if (!running())
        return;
    // Like the lines, the box stays in the caller's unit here and is recorded in inches.
    HeaderCoordinates = {XTop, YTop, XBottom, YBottom, Boxed, Shading, LineWidth};
    if (DryRun)
        unit().pages->StoreHeaderDim(toInchesH(XTop), toInchesV(YTop), toInchesH(XBottom), toInchesV(YBottom), Boxed,
                                     LineWidth, Shading);
}

void TMWPrintObject::SetFooterDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed, int LineWidth,
                                  TColor Shading)
{
    if (!running())
        return;
    FooterCoordinates = {XTop, YTop, XBottom, YBottom, Boxed, Shading, LineWidth};
    if (DryRun)
        unit().pages->StoreFooterDim(toInchesH(XTop), toInchesV(YTop), toInchesH(XBottom), toInchesV(YBottom), Boxed,
                                     LineWidth, Shading);
}

void TMWPrintObject::writeHeaderLines(std::array<THeaderLine, 10>& lines, const THeaderCoordinates& box)
{
    for (const THeaderLine& l : lines) {
        if (l.Text.isEmpty() || !running())
            continue;
        // Set before the width is taken, since the measurement uses the canvas's font.
        SetFontInfo(l.Font);
        const float width = fromInchesH(GetTextWidthInches(l.Text));
        // The box gives the edges for the alignment even when it is not drawn. With edges at 1 and
        // 7 and a text 2 wide, centred text starts at 3 and right-aligned text at 5.
        float x = box.XTop;
        if (l.Alignment == 1)
            x = Measure == mtPixels ? float(truncInt((box.XTop + box.XBottom) / 2 - width / 2))
                                    : (box.XTop + box.XBottom) / 2 - width / 2;
        else if (l.Alignment == 2)
            x = box.XBottom - width;
        // A text wider than the box could give a negative x, which WriteLine would read as a code.
        WriteLine(std::max(0.0f, x), l.YPosition, l.Text);
    }
}

void TMWPrintObject::WriteHeader()
{
    if (!running())
        return;
    const THeaderCoordinates& b = HeaderCoordinates;
    if (b.Boxed) {
        // A Shading below 1 stands for no fill, and only the frame is drawn. The box comes before
        // the text, which a filled one would cover.
        if (b.Shading >= 1)
            DrawBoxShade(b.XTop, b.YTop, b.XBottom, b.YBottom, b.LineWidth, b.Shading);
        else
            DrawBox(b.XTop, b.YTop, b.XBottom, b.YBottom, b.LineWidth);
    }
    SaveCurrentFont();
    writeHeaderLines(Header, b);
    RestoreCurrentFont();
}

void TMWPrintObject::WriteFooter()
{
    if (!running())
        return;
    const THeaderCoordinates& b = FooterCoordinates;
    SaveCurrentFont();
    if (b.Boxed) {
        if (b.Shading >= 1)
            DrawBoxShade(b.XTop, b.YTop, b.XBottom, b.YBottom, b.LineWidth, b.Shading);
        else
            DrawBox(b.XTop, b.YTop, b.XBottom, b.YBottom, b.LineWidth);
    }
    const bool savedPaging = AutoPaging;
    // The footer may lie below the detail area, where a line that moves on by itself would ask for
    // a new page. The field is set directly, so nothing is recorded.
    AutoPaging = false;
    writeHeaderLines(Footer, b);
    AutoPaging = savedPaging;
    RestoreCurrentFont();
}

void TMWPrintObject::SetPageNumberInfo(float YPosition, const QString& Text, int Alignment, bool IncludeTotal,
                                       const TFont& Font)
{
    if (!running())
        return;
    PageNumber.YPosition = YPosition;
    PageNumber.Alignment = Alignment;
    PageNumber.Font = Font;
    PageNumber.ShowTotalPages = IncludeTotal;
    if (DryRun)
        unit().pages->StorePageNumber(toInchesV(YPosition), Text, Alignment, IncludeTotal, Font.Name, Font.Size,
                                      Font.Style, Font.Color);
    // The caller's text goes into the recording only. Here a fixed pattern marks that a page
    // number is wanted, as WritePageNumber tests whether this is empty and composes its own text.
    PageNumber.Text = kPageNumberText;
}

void TMWPrintObject::WritePageNumber()
{
    if (!running() || !PrintPageNumbers || PageNumber.Text.isEmpty())
        return;
    QString text = QStringLiteral("第 %1 页").arg(CurrentPageNumber());
    // While pages are still being recorded this is the number so far; the full total is known once
    // recording has ended.
    if (PageNumber.ShowTotalPages)
        text += QStringLiteral(" of ") + QString::number(unit().pageCount);
    SaveCurrentFont();
    SetFontInfo(PageNumber.Font);
    const bool savedPaging = AutoPaging;
    SetAutoPaging(false);
    if (DryRun)
        unit().pages->StoreGeneral(commWritePage);
    WriteLineCenter(PageNumber.YPosition, text);
    SetAutoPaging(savedPaging);
    RestoreCurrentFont();
}

// ---- tabs, indent, columns ---------------------------------------------------------------

void TMWPrintObject::SetTab(float Inches)
{
    if (!running())
        return;
    // While recording the value is in the caller's unit, otherwise it is already inches. The field
    // holds inches in both cases.
    CurrentTab = DryRun ? toInchesH(Inches) : Inches;
    if (DryRun)
        unit().pages->StoreTab(CurrentTab);
}

float TMWPrintObject::GetTab() const { return fromInchesH(CurrentTab); }

void TMWPrintObject::SetIndent(float Indent)
{
    if (!running())
        return;
    CurrentIndent = DryRun ? toInchesH(Indent) : Indent;
    if (DryRun)
        unit().pages->StoreIndent(CurrentIndent);
}

float TMWPrintObject::GetIndent() const { return fromInchesH(CurrentIndent); }

void TMWPrintObject::CreateColumn(int Number, float XPosition, float Length)
{
    if (!running())
        return;
    // A wrong number shows a message and creates nothing; numbers 1 to 20 map to the entries 0 to
    // 19.
    if (Number < 1 || Number > 20) {
        ui::info(nullptr, QStringLiteral("Column value must be between 1 and ") + QString::number(20) +
                              QStringLiteral("."));
        return;
    }
    TColumnRecord& c = ColumnInformation[size_t(Number - 1)];
    c.Left = toInchesH(XPosition);
    c.Width = toInchesH(Length);
    if (DryRun)
        unit().pages->StoreColumn(Number, c.Left, c.Width);
}

// Answers in the form WriteLine expects, which is the caller's unit while recording and inches
// otherwise, so the result can be passed straight on. An unknown column gives 0.
float TMWPrintObject::GetColumnLeft(int Number) const
{
    if (Number < 1 || Number > 20)
        return 0;
    const float v = ColumnInformation[size_t(Number - 1)].Left;
    return DryRun ? fromInchesH(v) : v;
}

float TMWPrintObject::GetColumnRight(int Number) const
{
    if (Number < 1 || Number > 20)
        return 0;
    const TColumnRecord& c = ColumnInformation[size_t(Number - 1)];
    return DryRun ? fromInchesH(c.Left + c.Width) : c.Left + c.Width;
}

float TMWPrintObject::GetColumnWidth(int Number) const
{
    if (Number < 1 || Number > 20)
        return 0;
    const float v = ColumnInformation[size_t(Number - 1)].Width;
    return DryRun ? fromInchesH(v) : v;
}

// ---- lines, boxes, pen and brush ---------------------------------------------------------

int TMWPrintObject::scaledPenWidth(int w) const
{
    // Widths are meant in dots of the printer and reduced to the page in use: 10 dots on a page of
    // 796 pixels against 3980 printable dots give 2. Without a usable printer width the value is
    // taken as it is.
    const int printable = Printer().PageWidth();
    if (printable <= 0)
        return std::max(0, w);
    return std::max(0, truncInt(double(w) * TotalPageWidthPixels / printable * ScaleByValue));
}

// Unlike text, a line is also drawn on the canvas during a dry run. The width is recorded
// unscaled, so a replay can scale it to its own page, and the pen's width is put back afterwards.
void TMWPrintObject::DrawLine(float TopX, float TopY, float BottomX, float BottomY, int LineWidth)
{
    if (!running())
        return;
    const float x1 = toInchesH(TopX), y1 = toInchesV(TopY), x2 = toInchesH(BottomX), y2 = toInchesV(BottomY);
    if (DryRun)
        unit().pages->StoreLine(x1, y1, x2, y2, LineWidth);
    const int saved = TheCanvas->Pen.Width;
    TheCanvas->Pen.Width = ImagePrinting ? std::max(0, LineWidth) : scaledPenWidth(LineWidth);
    TheCanvas->MoveTo(InchesToPixelsHorizontal(x1) - GutterLeft, InchesToPixelsVertical(y1) - GutterTop);
    TheCanvas->LineTo(InchesToPixelsHorizontal(x2) - GutterLeft, InchesToPixelsVertical(y2) - GutterTop);
    TheCanvas->Pen.Width = saved;
}

void TMWPrintObject::DrawTheBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth)
{
    if (!running())
        return;
    // Recorded as four separate lines, so the recording has no box command for it.
    DrawLine(XTop, YTop, XBottom, YTop, LineWidth);
    DrawLine(XBottom, YTop, XBottom, YBottom, LineWidth);
    DrawLine(XBottom, YBottom, XTop, YBottom, LineWidth);
    DrawLine(XTop, YBottom, XTop, YTop, LineWidth);
}

void TMWPrintObject::DrawBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth)
{
    if (!running())
        return;
    const TColor saved = TheCanvas->Brush.Color;
    TheCanvas->Brush.Color = TheCanvas->Pen.Color;
    DrawTheBox(XTop, YTop, XBottom, YBottom, LineWidth);
    TheCanvas->Brush.Color = saved;
}

void TMWPrintObject::DrawBoxShade(float XTop, float YTop, float XBottom, float YBottom, int LineWidth, TColor Shading)
{
    if (!running())
        return;
    const TColor saved = GetBrushColor();
    // Goes through the recording setter, so that the replay fills with the same colour and then
    // returns to the old one. The frame is drawn after the fill, which would otherwise cover its
    // inner edge.
    SetBrushColor(Shading);
    FillRect(XTop, YTop, XBottom, YBottom);
    SetBrushColor(saved);
    DrawBox(XTop, YTop, XBottom, YBottom, LineWidth);
}

void TMWPrintObject::TextColumnBox(float XTop, float YTop, float XBottom, float YBottom, int LineWidth, TColor Shading,
                                   const QString& Text, int Column, int Alignment, bool framed)
{
    if (!running())
        return;
    if (Shading >= 1) {
        const TColor saved = GetBrushColor();
        SetBrushColor(Shading);
        FillRect(XTop, YTop, XBottom, YBottom);
        SetBrushColor(saved);
    }
    if (framed)
        DrawBox(XTop, YTop, XBottom, YBottom, LineWidth);
    // Last, so that the fill does not cover the text. It goes on the current line, not at a place
    // derived from the box, so the caller has to set the position first.
    WriteLineColumnAlign(Column, -2, Text, Alignment);
}

void TMWPrintObject::SetLineWidth(int Width)
{
    if (DryRun)
        unit().pages->StoreLineWidth(Width);
    // Taken as printer dots and reduced to the page, while SetPenWidth uses its value as pixels of
    // the canvas.
    TheCanvas->Pen.Width = ImagePrinting ? std::max(0, Width) : scaledPenWidth(Width);
}

void TMWPrintObject::SetPenWidth(int iWidth)
{
    if (DryRun)
        unit().pages->StoreLineWidth(iWidth);
    TheCanvas->Pen.Width = std::max(0, iWidth);
}

// The setters for pen and brush change the canvas directly and also store the change while
// recording, so that shapes are replayed with the same settings. They have no running() test and
// may be called outside a job.
void TMWPrintObject::SetPenColor(TColor c)
{
    if (DryRun)
        unit().pages->StorePColor(c);
    TheCanvas->Pen.Color = c;
}

void TMWPrintObject::SetPenStyle(TPenStyle s)
{
    if (DryRun)
        unit().pages->StorePStyle(s);
    TheCanvas->Pen.Style = s;
}

void TMWPrintObject::SetPenMode(TPenMode m)
{
    if (DryRun)
        unit().pages->StorePMode(m);
    TheCanvas->Pen.Mode = m;
}

void TMWPrintObject::SetBrushColor(TColor c)
{
    if (DryRun)
        unit().pages->StoreBColor(c);
    TheCanvas->Brush.Color = c;
}

void TMWPrintObject::SetBrushStyle(TBrushStyle s)
{
    if (DryRun)
        unit().pages->StoreBStyle(s);
    TheCanvas->Brush.Style = s;
}

// Reads the canvas, so after SetLineWidth this is the scaled width and not the number that was
// passed in.
int TMWPrintObject::GetLineWidth() const { return TheCanvas->Pen.Width; }
TColor TMWPrintObject::GetPenColor() const { return TheCanvas->Pen.Color; }
TPenStyle TMWPrintObject::GetPenStyle() const { return TheCanvas->Pen.Style; }
TPenMode TMWPrintObject::GetPenMode() const { return TheCanvas->Pen.Mode; }
TColor TMWPrintObject::GetBrushColor() const { return TheCanvas->Brush.Color; }
TBrushStyle TMWPrintObject::GetBrushStyle() const { return TheCanvas->Brush.Style; }

// ---- shapes ------------------------------------------------------------------------------

float TMWPrintObject::shapeToRecordX(float v) const
{
    // Shapes are recorded in pixels of the dry run, whereas text and lines are recorded in inches.
    // At a scale of 1 and 96 pixels per inch, 25.4 millimetres become 96; pixels and replayed
    // values pass unchanged.
    if (!converting() || Measure == mtPixels)
        return v;
    return float(InchesToPixelsHorizontal(Measure == mtMM ? v / 25.4f : v));
}

float TMWPrintObject::shapeToRecordY(float v) const
{
    if (!converting() || Measure == mtPixels)
        return v;
    return float(InchesToPixelsVertical(Measure == mtMM ? v / 25.4f : v));
}

// Recorded shapes are pixels of the screen-resolution dry run; other surfaces scale them up.
int TMWPrintObject::shapeX(float v) const
{
    // On a printer with 600 dots per inch against 96 the factor is 6.25, so a recorded 96 becomes
    // 600, less the gutter. The higher of the two resolutions serves both directions.
    const double f = double(std::max(TheCanvas->PixelsPerInchX(), TheCanvas->PixelsPerInchY())) / NormalPixelsPerInch();
    return truncInt(v * ScaleByValue * f) - GutterLeft;
}

int TMWPrintObject::shapeY(float v) const
{
    const double f = double(std::max(TheCanvas->PixelsPerInchX(), TheCanvas->PixelsPerInchY())) / NormalPixelsPerInch();
    return truncInt(v * ScaleByValue * f) - GutterTop;
}

// Shapes share one pattern: convert to recorded pixels, store them while recording, then draw on
// the current canvas. The same converted values feed both steps, so the dry run and the replay
// start from equal numbers.
void TMWPrintObject::MoveTo(float X1, float Y1)
{
    if (!running())
        return;
    const float x = shapeToRecordX(X1), y = shapeToRecordY(Y1);
    if (DryRun)
        unit().pages->StoreMoveTo(x, y);
    TheCanvas->MoveTo(shapeX(x), shapeY(y));
}

void TMWPrintObject::LineTo(float X1, float Y1)
{
    if (!running())
        return;
    const float x = shapeToRecordX(X1), y = shapeToRecordY(Y1);
    if (DryRun)
        unit().pages->StoreLineTo(x, y);
    TheCanvas->LineTo(shapeX(x), shapeY(y));
}

void TMWPrintObject::Ellipse(float X1, float Y1, float X2, float Y2)
{
    if (!running())
        return;
    const float x1 = shapeToRecordX(X1), y1 = shapeToRecordY(Y1), x2 = shapeToRecordX(X2), y2 = shapeToRecordY(Y2);
    if (DryRun)
        unit().pages->StoreEllipse(x1, y1, x2, y2);
    TheCanvas->Ellipse(shapeX(x1), shapeY(y1), shapeX(x2), shapeY(y2));
}

void TMWPrintObject::FillRect(float X1, float Y1, float X2, float Y2)
{
    if (!running())
        return;
    const float x1 = shapeToRecordX(X1), y1 = shapeToRecordY(Y1), x2 = shapeToRecordX(X2), y2 = shapeToRecordY(Y2);
    if (DryRun)
        unit().pages->StoreFillRect(x1, y1, x2, y2);
    // QRect takes its second corner as part of the rectangle, so 1 is subtracted: from 10 to 20
    // fills ten pixels, 10 to 19. Corners given in reverse order are put right by normalized.
    TheCanvas->FillRect(QRect(QPoint(shapeX(x1), shapeY(y1)), QPoint(shapeX(x2) - 1, shapeY(y2) - 1)).normalized());
}

void TMWPrintObject::FrameRect(float X1, float Y1, float X2, float Y2)
{
    if (!running())
        return;
    const float x1 = shapeToRecordX(X1), y1 = shapeToRecordY(Y1), x2 = shapeToRecordX(X2), y2 = shapeToRecordY(Y2);
    if (DryRun)
        unit().pages->StoreFrameRect(x1, y1, x2, y2);
    TheCanvas->FrameRect(QRect(QPoint(shapeX(x1), shapeY(y1)), QPoint(shapeX(x2) - 1, shapeY(y2) - 1)).normalized());
}

void TMWPrintObject::FloodFill(float X, float Y, TColor Color, TFillStyle FillStyle)
{
    if (!running())
        return;
    const float x = shapeToRecordX(X), y = shapeToRecordY(Y);
    if (DryRun)
        unit().pages->StoreFloodFill(x, y, Color, FillStyle);
    TheCanvas->FloodFill(shapeX(x), shapeY(y), Color, FillStyle);
}

void TMWPrintObject::Arc(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4)
{
    if (!running())
        return;
    // The values alternate x and y, since the two directions have their own conversion and gutter.
    const float v[8] = {shapeToRecordX(X1), shapeToRecordY(Y1), shapeToRecordX(X2), shapeToRecordY(Y2),
                        shapeToRecordX(X3), shapeToRecordY(Y3), shapeToRecordX(X4), shapeToRecordY(Y4)};
    if (DryRun)
        unit().pages->StoreArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    TheCanvas->Arc(shapeX(v[0]), shapeY(v[1]), shapeX(v[2]), shapeY(v[3]), shapeX(v[4]), shapeY(v[5]), shapeX(v[6]),
                   shapeY(v[7]));
}

void TMWPrintObject::Pie(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4)
{
    if (!running())
        return;
    const float v[8] = {shapeToRecordX(X1), shapeToRecordY(Y1), shapeToRecordX(X2), shapeToRecordY(Y2),
                        shapeToRecordX(X3), shapeToRecordY(Y3), shapeToRecordX(X4), shapeToRecordY(Y4)};
    if (DryRun)
        unit().pages->StorePie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    TheCanvas->Pie(shapeX(v[0]), shapeY(v[1]), shapeX(v[2]), shapeY(v[3]), shapeX(v[4]), shapeY(v[5]), shapeX(v[6]),
                   shapeY(v[7]));
}

// Takes a flat list of alternating x and y values, stores it as a polyline or polygon while
// recording, and returns the points for the canvas. The stored list is the converted one, not the
// caller's.
QVector<QPoint> TMWPrintObject::shapePoints(const std::vector<float>& Points, bool record, CommandSet kind)
{
    std::vector<float> values(Points.size());
    for (size_t i = 0; i < Points.size(); ++i)
        values[i] = i % 2 == 0 ? shapeToRecordX(Points[i]) : shapeToRecordY(Points[i]);
    if (record && DryRun) {
        if (kind == commPolyLine)
            unit().pages->StorePolyLine(values);
        else
            unit().pages->StorePolygon(values);
    }
    QVector<QPoint> pts;
    for (size_t i = 0; i + 1 < values.size(); i += 2)  // an odd last value has no partner
        pts << QPoint(shapeX(values[i]), shapeY(values[i + 1]));
    return pts;
}

void TMWPrintObject::PolyLine(const std::vector<float>& Points)
{
    if (!running())
        return;
    TheCanvas->Polyline(shapePoints(Points, true, commPolyLine));
}

void TMWPrintObject::Polygon(const std::vector<float>& Points)
{
    if (!running())
        return;
    TheCanvas->Polygon(shapePoints(Points, true, commPolygon));
}

void TMWPrintObject::PrintGraphic(float X, float Y, float W, float H, const TImage* thePicture)
{
    if (!running())
        return;
    // A -1 is kept as a code and not converted: for X and Y it means centred on the page, for W
    // and H the picture's own size.
    const float x = is(X, -1) ? X : toInchesH(X);
    const float y = is(Y, -1) ? Y : toInchesV(Y);
    const float w = is(W, -1) ? W : toInchesH(W);
    const float h = is(H, -1) ? H : toInchesV(H);
    // A picture is only stored during a dry run and not drawn. The checks for an empty or
    // unsuitable picture come at drawing time.
    if (DryRun) {
        unit().pages->StoreGraphic(x, y, w, h, thePicture);
        return;
    }
    if (!thePicture || thePicture->Empty())
        return;
    // Outside an image job only bitmaps and icons are drawn; other kinds are passed over without a
    // message.
    if (!ImagePrinting && thePicture->Kind() != TImage::gkBitmap && thePicture->Kind() != TImage::gkIcon)
        return;
    const double f = double(std::max(TheCanvas->PixelsPerInchX(), TheCanvas->PixelsPerInchY())) / NormalPixelsPerInch();
    // The picture's own size counts in screen pixels: one 100 wide becomes 625 dots at 600 dots
    // per inch against 96.
    const int pw = is(w, -1) ? truncInt(thePicture->Graphic().width() * ScaleByValue * f) : InchesToPixelsHorizontal(w);
    const int ph = is(h, -1) ? truncInt(thePicture->Graphic().height() * ScaleByValue * f) : InchesToPixelsVertical(h);
    // Centred on the sheet and then shifted by the gutter: with a page of 5100 dots, a picture of
    // 625 and a gutter of 100 the result is 2187. A picture wider than the page starts at 0.
    const int px = is(x, -1) ? std::max(0, (truncInt(TotalPageWidthPixels * ScaleByValue) - pw - GutterLeft) / 2)
                             : InchesToPixelsHorizontal(x) - GutterLeft;
    const int py = is(y, -1) ? std::max(0, (truncInt(TotalPageHeightPixels * ScaleByValue) - ph - GutterTop) / 2)
                             : InchesToPixelsVertical(y) - GutterTop;
    if (pw <= 0 || ph <= 0)
        return;
    TheCanvas->StretchDraw(QRect(px, py, pw, ph), thePicture->Graphic());
}

void TMWPrintObject::ClearCanvas(TColor iColor)
{
    // Works for image jobs only and is not recorded. The painter is tested because the canvas may
    // have none.
    if (!running() || !ImagePrinting || !TheCanvas->Painter())
        return;
    QPaintDevice* d = TheCanvas->Painter()->device();
    TheCanvas->Painter()->fillRect(QRect(0, 0, d->width(), d->height()), toQColor(iColor));
}

void TMWPrintObject::ClearCanvasArea(int XTop, int YTop, int XBottom, int YBottom, TColor iColor)
{
    if (!running() || !ImagePrinting || !TheCanvas->Painter())
        return;
    // Plain pixels of the image, without unit, scale or gutter; the right and bottom edges are not
    // part of the area.
    TheCanvas->Painter()->fillRect(QRect(QPoint(XTop, YTop), QPoint(XBottom - 1, YBottom - 1)).normalized(),
                                   toQColor(iColor));
}

// ---- progress ----------------------------------------------------------------------------

void TMWPrintObject::progressStep(const std::function<void(TPrintProgress&)>& f)
{
    if (PrintingOK && ShowProgress && Progress && !ImagePrinting)
        f(*Progress);
}

void TMWPrintObject::Increment()
{
    // Moves by the step set in ProgressBarInc, so a report can advance the bar without knowing its
    // range.
    progressStep([this](TPrintProgress& p) { p.IncBar(ProgressBarInc); });
}

void TMWPrintObject::IncBar(int x)
{
    progressStep([x](TPrintProgress& p) { p.IncBar(x); });
}

void TMWPrintObject::UpdateBar(int x)
{
    progressStep([x](TPrintProgress& p) { p.UpdateBar(x); });
}

void TMWPrintObject::SetProgressMax(int Max)
{
    progressStep([Max](TPrintProgress& p) { p.SetMax(Max); });
}

void TMWPrintObject::SetProgressText(const QString& s)
{
    progressStep([&s](TPrintProgress& p) { p.SetDisplayText(s); });
}

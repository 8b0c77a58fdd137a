/*
 * Shows a recorded print job in a window by replaying one page at a time onto an in-memory image,
 * which TPreviewPage paints. Page moves go through the page edit: the buttons write a number
 * there, PgNumbExit checks and applies it, and CopyCurrentCanvas has the engine draw that page.
 * Zooming swaps the image and gives the engine the new canvas and scale before redrawing. The
 * engine only borrows the canvas, so it must be detached before the page widget is deleted.
 * SetPrintOptions carries the choices of the print dialog to the document, the printer and the
 * engine.
 */
#include "print/PrintDr1Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <cmath>

#include "platform/ui.h"
#include "print/PrintReplay.h"
#include "print/printers.h"
#include "ui_PrintDr1Preview.h"

namespace {

// Zoom list entries and the factors of the screen's pixels per inch they stand for.
int ZoomTable[5];

// The window now showing, not owned. FormShow sets it, and both FormClose and the destructor clear
// it, but only if it still points to the window that is going away.
TPreviewForm* gPreview = nullptr;

const QString kLastPageHint = QStringLiteral("last page");

// Takes the colour from the application palette at the time of the call. Automatic filling has to
// be turned on as well, since a plain child widget otherwise lets its parent's background show
// through.
void setBackground(QWidget* w, QPalette::ColorRole role)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(role));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

TPreviewForm* PreviewForm() { return gPreview; }

// ---- page image --------------------------------------------------------------------------

TPreviewPage::TPreviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DisplayPage"));
    // Qt no longer erases the widget before painting, so paintEvent has to cover all of it. It
    // does because SetImage gives the widget the size of the image, and without an image the whole
    // area is filled white.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Replaces the image and returns the previous canvas instead of destroying it. The engine may
// still hold a pointer to that one, so the caller keeps it alive until the engine has been given
// the new canvas.
std::unique_ptr<TImageCanvas> TPreviewPage::SetImage(QSize size, int pixelsPerInch, int fontPixelsPerInch)
{
    std::unique_ptr<TImageCanvas> old = std::move(FCanvas);
    FCanvas = std::make_unique<TImageCanvas>(size, pixelsPerInch, fontPixelsPerInch);
    resize(size);
    update();
    return old;
}

void TPreviewPage::Clear()
{
    if (FCanvas)
        FCanvas->Clear();
    // Only schedules a repaint. When a page is drawn right after the call, the later paint event
    // shows the finished image.
    update();
}

void TPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FCanvas)
        p.drawImage(0, 0, *FCanvas->Image());
    else
        p.fillRect(rect(), Qt::white);
}

// ---- window ------------------------------------------------------------------------------

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::PreviewForm>())
{
    // The widgets have to exist before FormCreate colours them, fills them and connects their
    // signals.
    ui->setupUi(this);
    FormCreate();
}

TPreviewForm::~TPreviewForm()
{
    // Must come before the base destructor deletes the child widgets, because DisplayPage owns the
    // canvas the engine may be using. After FormClose the pointer is null and this does nothing.
    releaseSurface();
    if (gPreview == this)
        gPreview = nullptr;
}

void TPreviewForm::FormCreate()
{
    CurrentPage = 1;
    CanvasOrient = poPortrait;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setBackground(this, QPalette::Button);
    setBackground(ui->Panel2, QPalette::Window);
    setBackground(ui->PreviewPane->viewport(), QPalette::Dark);
    setBackground(ui->PreviewArea, QPalette::Dark);

    DisplayPage = new TPreviewPage(ui->PreviewArea);
    // The size lasts only until the first SetImage, but the y of 10 stays, since the later moves
    // pass the current y back and change only x.
    DisplayPage->setGeometry(10, 10, 2000, 2000);
    NormalPixelsPerInch = TMWPrintObject::NormalPixelsPerInch();
    NormalFontSize = font().pointSize();

    // Percentages by position in the zoom list: entry 2 is 78, which ZoomFactorChange turns into
    // the factor 0.78. The table is all zeros until this copy, so it has to be filled before the
    // first zoom.
    const int factors[5] = {52, 64, 78, 94, 100};
    std::copy(std::begin(factors), std::end(factors), std::begin(ZoomTable));

    QStyle* st = style();
    ui->FirstPage->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->PrevPage->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->NextPage->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    ui->LastPage->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));

    const int widths[3] = {150, 250, 50};
    for (int i = 0; i < 3; ++i) {
        FPanels[i] = new QLabel(ui->StatusBar1);
        FPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        FPanels[i]->setFixedWidth(widths[i]);
        FPanels[i]->setFrameShape(QFrame::Panel);
        FPanels[i]->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addWidget(FPanels[i]);
    }

    connect(ui->CloseBtn, &QPushButton::clicked, this, &TPreviewForm::CloseBtnClick);
    connect(ui->PrintBtn, &QPushButton::clicked, this, &TPreviewForm::PrintBtnClick);
    connect(ui->FirstPage, &QToolButton::clicked, this, &TPreviewForm::FirstPageClick);
    connect(ui->PrevPage, &QToolButton::clicked, this, &TPreviewForm::PrevPageClick);
    connect(ui->NextPage, &QToolButton::clicked, this, &TPreviewForm::NextPageClick);
    connect(ui->LastPage, &QToolButton::clicked, this, &TPreviewForm::LastPageClick);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // FormShow and FormKeyPress therefore call ZoomFactorChange themselves after setting the
    // index.
    connect(ui->ZoomFactor, &QComboBox::activated, this, &TPreviewForm::ZoomFactorChange);
    connect(this, &QDialog::finished, this, &TPreviewForm::FormClose);

    // Key preview: the window sees every key before the control that has the focus.
    installEventFilter(this);
    // Reaches only the widgets that exist now, so this loop has to stay after the creation of
    // DisplayPage and the status panels. A control added later needs the filter installed
    // separately.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Size in pixels of the zoomed page. With 96 pixels per inch, paper of 8.5 by 11 inches and factor
// 0.78, the result is 636 by 824, and landscape swaps it to 824 by 636.
QSize TPreviewForm::pageSizeAt(double factor) const
{
    QSize s(int(std::lround(factor * NormalPixelsPerInch * TMWPrintObject::PaperWidthInches())),
            int(std::lround(factor * NormalPixelsPerInch * TMWPrintObject::PaperHeightInches())));
    if (CanvasOrient == poLandscape)
        s.transpose();
    // Keeps at least one pixel each way, so a tiny paper size cannot lead to an image without
    // area.
    return s.expandedTo(QSize(1, 1));
}

// Width of the page without zoom, with the sides swapped for landscape. The fraction is cut off,
// unlike the rounding in pageSizeAt: 8.27 inches at 96 pixels per inch give 793 here and 794
// there.
int TPreviewForm::GetWidth() const
{
    const float inches = CanvasOrient == poLandscape ? TMWPrintObject::PaperHeightInches()
                                                     : TMWPrintObject::PaperWidthInches();
    return int(inches * float(NormalPixelsPerInch));
}

int TPreviewForm::GetHeight() const
{
    const float inches = CanvasOrient == poLandscape ? TMWPrintObject::PaperWidthInches()
                                                     : TMWPrintObject::PaperHeightInches();
    return int(inches * float(NormalPixelsPerInch));
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can receive further show events, for example after being hidden. The flag lets the
    // preview start only once, so the current page and zoom are not reset.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TPreviewForm::FormShow()
{
    gPreview = this;
    forgetReplayState();
    // Taken once when the window opens. The buttons and the page edit go by this number until
    // Abort sets it to 0.
    FPageCount = TMWPrintObject::PageCount();
    // StartPercent is used as a position in the zoom list, not as a percentage, and is limited to
    // the entries the list has.
    ui->ZoomFactor->setCurrentIndex(std::clamp(int(StartPercent), 0, ui->ZoomFactor->count() - 1));
    CurrentPage = 1;
    ui->PgNumb->setText(QStringLiteral("1"));
    ui->LastPage->setToolTip(kLastPageHint + QStringLiteral(" (") + QString::number(FPageCount) + QStringLiteral(")"));
    // Draws the first page, so the zoom entry, CurrentPage and the page count are set before it.
    ZoomFactorChange();
    updateButtons();
    FPanels[0]->setText(QStringLiteral("共　：") + QString::number(FPageCount) + QStringLiteral("页"));
}

void TPreviewForm::ZoomFactorChange()
{
    // The index is -1 when nothing is selected, which becomes entry 0, and the upper limit keeps
    // it inside ZoomTable.
    const int entry = std::clamp(ui->ZoomFactor->currentIndex(), 0, 4);
    const double factor = ZoomTable[entry] / 100.0;
    DisplayPage->hide();
    // The old image goes only once the engine draws on the new one.
    const std::unique_ptr<TImageCanvas> old =
        DisplayPage->SetImage(pageSizeAt(factor), NormalPixelsPerInch, int(factor * NormalPixelsPerInch));
    // Both are set before CopyCurrentCanvas replays the page, so it lands on the new image at the
    // matching scale. The previous canvas is destroyed only when this method returns.
    if (FPrn) {
        FPrn->SetCanvas(DisplayPage->Canvas());
        FPrn->SetScale(float(factor));
    }
    CopyCurrentCanvas();
    DisplayPage->show();
    FormResize();
}

void TPreviewForm::CopyCurrentCanvas()
{
    TImageCanvas* canvas = DisplayPage ? DisplayPage->Canvas() : nullptr;
    if (!canvas)
        return;
    // Cleared before the checks below, so if the job has ended or the page does not exist the
    // window shows an empty sheet and not the previous page.
    DisplayPage->Clear();
    const int box = ui->PreviewPane->viewport()->width();
    DisplayPage->move(DisplayPage->width() < box ? (box - DisplayPage->width()) / 2 : 0, DisplayPage->y());
    TMWPages* doc = TMWPrintObject::Pages();
    if (!FPrn || !doc || TMWPrintObject::Running() != FPrn) {
        Abort();  // the job ended under the window
        return;
    }
    // CurrentPage is 0 after Abort, and a document without pages has no valid number at all. The
    // check also makes sure that Get below does not return nullptr.
    if (CurrentPage < 1 || CurrentPage > doc->Count())
        return;
    FPrn->SetCanvas(canvas);
    // An exception from the replay stops here and is reported. Whatever was drawn up to that point
    // stays on the image and is shown by the update below.
    try {
        FPrn->PrintPage(*doc->Get(CurrentPage), CurrentPage);
    } catch (...) {
        ui::info(this, QStringLiteral("There was an error displaying the page."));
    }
    DisplayPage->update();
}

void TPreviewForm::FormResize()
{
    // Resizing the area can change the viewport, whose resize event comes back here through
    // eventFilter. The flag ends that recursion, and the DisplayPage test covers the time after
    // closing.
    if (!DisplayPage || FResizing)
        return;
    FResizing = true;
    QScrollArea* box = ui->PreviewPane;
    QScrollBar* h = box->horizontalScrollBar();
    QScrollBar* v = box->verticalScrollBar();
    // Laying out again can move the scroll bars, so their positions are saved and put back at the
    // end. A value beyond the new range is limited by the scroll bar itself.
    const int hPos = h->value(), vPos = v->value();
    // The area fills the box; a scroll bar that comes or goes changes the box, so lay out again.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize viewport = box->viewport()->size();
        const int w = DisplayPage->width(), ht = DisplayPage->height();
        // In a viewport 800 wide, a page 636 wide gives an area of 800 with the page at x 82. A
        // page 1000 wide gives an area of 1030 with the page at x 5.
        ui->PreviewArea->resize(std::max(w + 30, viewport.width()), std::max(ht + 30, viewport.height()));
        DisplayPage->move(w < viewport.width() ? (viewport.width() - w) / 2 : 5, DisplayPage->y());
        // Stops as soon as a pass leaves the viewport unchanged. The limit of three passes ends
        // the case where a scroll bar keeps appearing and disappearing.
        if (box->viewport()->size() == viewport)
            break;
    }
    h->setValue(hPos);
    v->setValue(vPos);
    FResizing = false;
}

void TPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resize events before the first showing are skipped, since FormShow does the first layout
    // through ZoomFactorChange.
    if (FShown)
        FormResize();
}

void TPreviewForm::Abort()
{
    // Page 0 makes CopyCurrentCanvas draw nothing, and a count of 0 makes the next updateButtons
    // disable the buttons for later pages.
    CurrentPage = 0;
    FPageCount = 0;
    if (DisplayPage)
        DisplayPage->Clear();
}

// ---- page moves --------------------------------------------------------------------------

void TPreviewForm::applyPageEdit()
{
    QString text = ui->PgNumb->text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("1");
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // Text that is not a number, or is beyond the int range, is refused: the edit goes back to the
    // current page and nothing is redrawn. Numbers merely outside the document pass this test and
    // are limited below.
    if (!ok || n > INT_MAX) {
        ui::info(this, QStringLiteral("Error in page number.\n'") + text +
                           QStringLiteral("' is not a valid integer value"));
        ui->PgNumb->setText(QString::number(std::max(1, CurrentPage)));
        return;
    }
    // In a document of 5 pages, 12 becomes 5, and 0 or -3 becomes 1. The inner max keeps the upper
    // limit at 1 or more when there are no pages, as std::clamp needs its limits in order.
    const int page = int(std::clamp<qlonglong>(n, 1, std::max(1, FPageCount)));
    ui->PgNumb->setText(QString::number(page));
    CurrentPage = page;
    // The document is touched only while its job is still the one this window shows. Its range
    // then starts at the displayed page; the end of the range is left as it was.
    if (TMWPages* doc = TMWPrintObject::Pages(); doc && TMWPrintObject::Running() == FPrn)
        doc->setFromPage(page);
    CopyCurrentCanvas();
    FormResize();
}

void TPreviewForm::updateButtons()
{
    // Reads the edit and not CurrentPage, so it has to run after applyPageEdit has corrected the
    // text. On page 5 of 5 the two forward buttons go off and the two backward ones stay on.
    const int page = ui->PgNumb->text().toInt();
    ui->FirstPage->setEnabled(page > 1);
    ui->PrevPage->setEnabled(page > 1);
    ui->NextPage->setEnabled(page < FPageCount);
    ui->LastPage->setEnabled(page < FPageCount);
}

// The common end of each page move, used by the four buttons and when the edit loses the focus.
void TPreviewForm::PgNumbExit()
{
    applyPageEdit();
    updateButtons();
}

void TPreviewForm::FirstPageClick()
{
    ui->PgNumb->setText(QStringLiteral("1"));
    PgNumbExit();
}

void TPreviewForm::LastPageClick()
{
    ui->PgNumb->setText(QString::number(FPageCount));
    PgNumbExit();
}

void TPreviewForm::PrevPageClick()
{
    // Starts from the text in the edit, even if it has not been applied yet. With 99 typed in a
    // document of 5 pages, this writes 98 and applyPageEdit then limits it to 5.
    const int page = ui->PgNumb->text().toInt();
    if (page > 1)
        ui->PgNumb->setText(QString::number(page - 1));
    PgNumbExit();
}

void TPreviewForm::NextPageClick()
{
    const int page = ui->PgNumb->text().toInt();
    if (page < FPageCount)
        ui->PgNumb->setText(QString::number(page + 1));
    PgNumbExit();
}

// ---- keys --------------------------------------------------------------------------------

bool TPreviewForm::FormKeyDown(QKeyEvent* Key)
{
    QScrollBar* v = ui->PreviewPane->verticalScrollBar();
    switch (Key->key()) {
    case Qt::Key_Escape: ui->CloseBtn->click(); return true;
    case Qt::Key_PageUp: NextPageClick(); return true;
    case Qt::Key_PageDown: PrevPageClick(); return true;
    // Moves up in steps of 10 and jumps to the top from 10 or less, so 25 goes to 15, then 5, then
    // 0.
    case Qt::Key_Up: v->setValue(v->value() < 11 ? 0 : v->value() - 10); return true;
    case Qt::Key_Down: v->setValue(std::min(v->value() + 10, v->maximum())); return true;
    default: return false;
    }
}

bool TPreviewForm::FormKeyPress(const QString& Key)
{
    QComboBox* z = ui->ZoomFactor;
    const bool plus = Key == QLatin1String("+"), minus = Key == QLatin1String("-");
    if (plus && z->currentIndex() < z->count() - 1) {
        z->setCurrentIndex(z->currentIndex() + 1);
        ZoomFactorChange();
    } else if (minus && z->currentIndex() > 0) {
        z->setCurrentIndex(z->currentIndex() - 1);
        ZoomFactorChange();
    }
    // Reports both keys as handled even at the ends of the zoom list, so they do not go on to the
    // control that has the focus.
    return plus || minus;
}

bool TPreviewForm::PgNumbKeyDown(QKeyEvent* Key)
{
    if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
        return false;
    // Moving the focus raises FocusOut on the edit, and eventFilter answers that with PgNumbExit.
    // Reporting the key as handled also keeps Enter from pressing the dialog's default button.
    focusNextChild();  // leaving the edit applies it
    return true;
}

bool TPreviewForm::PgNumbKeyPress(QKeyEvent* Key)
{
    const QString t = Key->text();
    // Keys without printable text, such as Backspace and the arrows, go through to the edit. Text
    // pasted with the mouse does not pass here at all, which is why applyPageEdit still checks the
    // number.
    if (t.isEmpty() || !t.at(0).isPrint())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;  // dropped
    return false;
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (!DisplayPage)
        return QDialog::eventFilter(watched, event);  // closed: the page image is gone
    // ShortcutOverride is held back too, as Qt sends it ahead of the key press when it looks for
    // shortcuts.
    if (FPrinting && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return true;  // the window waits while it prints
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys the window acts on are consumed, so they reach it once.
        if (FormKeyDown(key) || FormKeyPress(key->text()))
            return true;
        // Tested after the window's own keys, so plus and minus change the zoom even while the
        // page edit has the focus.
        if (watched == ui->PgNumb && (PgNumbKeyDown(key) || PgNumbKeyPress(key)))
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == ui->PgNumb) {
        // The event is not consumed: it goes on to the edit afterwards, which needs it to end its
        // own focus state.
        PgNumbExit();
    } else if (event->type() == QEvent::Resize && watched == ui->PreviewPane->viewport() && FShown) {
        FormResize();  // the box also changes when the bars around it settle, not only with the window
    }
    return QDialog::eventFilter(watched, event);
}

// ---- printing and closing ----------------------------------------------------------------

void TPreviewForm::PrintBtnClick()
{
    // Events run during printing, so the button could otherwise start a second print inside the
    // first. Without an engine there is nothing to print.
    if (FPrinting || !FPrn)
        return;
    // The window's controls stay still while the print loop lets events run.
    FPrinting = true;
    ui->Panel2->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The engine holds the zoom of the preview at this point. Printing needs a scale of 1, so the
    // zoom is kept to be put back afterwards.
    const float scale = FPrn->GetScale();
    try {
        FPrn->SetScale(1);
        FPrn->PrintFromPreview();
    } catch (...) {
        ui::info(this, QStringLiteral("错误."));
    }
    // The job may have ended while events were running, so the engine is touched again only if it
    // is still the running one.
    if (TMWPrintObject::Running() == FPrn) {
        FPrn->SetCanvas(DisplayPage->Canvas());
        FPrn->SetScale(scale);
    }
    // Override cursors are stacked, so the one set above needs exactly one restore. Catching all
    // exceptions ensures that this and the lines below are reached.
    QApplication::restoreOverrideCursor();
    ui->Panel2->setEnabled(true);
    FPrinting = false;
}

void TPreviewForm::CloseBtnClick() { close(); }

void TPreviewForm::closeEvent(QCloseEvent* event)
{
    // Closing now would let FormClose delete DisplayPage, which PrintBtnClick still uses once the
    // print loop returns.
    if (FPrinting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Detaches the engine only if it is drawing on this window's image; a canvas set from elsewhere is
// left alone.
void TPreviewForm::releaseSurface()
{
    if (FPrn && DisplayPage && FPrn->Canvas() == DisplayPage->Canvas())
        FPrn->SetCanvas(nullptr);
}

void TPreviewForm::FormClose()
{
    // The order matters: the comparison in releaseSurface needs DisplayPage, so the engine is
    // detached before the widget and its image are deleted. The null pointer then tells
    // eventFilter, FormResize and the destructor that the page is gone.
    releaseSurface();
    delete DisplayPage;
    DisplayPage = nullptr;
    if (gPreview == this)
        gPreview = nullptr;
}

// ---- the engine's hooks ------------------------------------------------------------------

bool ShowPreviewForm(TMWPrintObject& Prn)
{
    auto form = std::make_unique<TPreviewForm>();
    // The engine, orientation and starting zoom are set before the dialog runs, because FormShow
    // draws the first page as soon as the window appears.
    form->SetPreviewPrn(&Prn);
    form->SetOrient(Prn.Orientation());
    form->StartPercent = Prn.StartPercent;
    form->setWindowState(Qt::WindowMaximized);
    const int result = ui::exec(form.get());
    // True only if the dialog ends as accepted. The close button and Escape go through close(),
    // which Qt treats as a rejection.
    return result == QDialog::Accepted;
}

bool SetPrintOptions(TMWPrintObject& Prn)
{
    TMWPages* doc = TMWPrintObject::Pages();
    if (!doc)
        return false;
    auto& printer = printers::Printer();
    const printers::TDevMode mode = printer.GetPrinter();
    // Serves to carry settings into and out of the dialog. The choices are copied to the engine's
    // printer below, and only after the dialog is accepted, so cancelling changes neither the
    // document nor that printer.
    QPrinter q(QPrinter::HighResolution);
    const QString name = printer.PrinterName();
    // A name Qt does not list is not set, and the dialog then starts with the printer QPrinter
    // picked itself.
    if (QPrinterInfo::availablePrinterNames().contains(name))
        q.setPrinterName(name);
    q.setPageSize(QPageSize(QPageSize::id(mode.PaperSize)));
    q.setPageOrientation(mode.Orientation == printers::DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
    const int count = doc->Count();
    QPrintDialog dialog(&q, PreviewForm());
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    // Only real printers: a file chosen here would not be where the engine prints.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, count);
    dialog.setFromTo(1, count);
    if (ui::exec(&dialog) != QDialog::Accepted)
        return false;

    // A page range counts only if the user chose that option and the dialog gave a first page; a
    // first page of 0 means that no range was set.
    const bool range = dialog.printRange() == QAbstractPrintDialog::PageRange && dialog.fromPage() > 0;
    doc->setFromPage(range ? std::clamp(dialog.fromPage(), 1, count) : 1);
    // The lower limit is the first page just stored, so the range cannot run backwards. In a
    // document of 10 pages, 3 to 20 becomes 3 to 10, and 8 to 2 becomes 8 to 8.
    doc->setToPage(range ? std::clamp(dialog.toPage(), doc->FromPage(), count) : count);

    const int index = int(printer.Printers().indexOf(q.printerName()));
    // indexOf gives -1 for a printer that is not in the engine's list, and the current printer
    // then stays selected.
    if (!q.printerName().isEmpty() && index >= 0)
        printer.SetPrinterIndex(index);
    printers::TDevMode chosen;
    const int code = q.pageLayout().pageSize().windowsId();
    // Not every page size has a Windows code. Without a positive one the paper that was set before
    // the dialog is kept.
    chosen.PaperSize = code > 0 ? code : mode.PaperSize;
    chosen.Orientation = q.pageLayout().orientation() == QPageLayout::Landscape ? printers::DMORIENT_LANDSCAPE
                                                                                : printers::DMORIENT_PORTRAIT;
    printer.SetPrinter(chosen);
    Prn.SetOrientation(chosen.Orientation == printers::DMORIENT_PORTRAIT ? poPortrait : poLandscape);
    PaperSizes paper;
    // If the code has no matching PaperSizes value, the engine keeps its paper size, although the
    // printer has already been given the code.
    if (PaperSizeOfCode(chosen.PaperSize, &paper))
        Prn.SetPaperSize(paper);
    return true;
}

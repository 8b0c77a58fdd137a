/*
 * Shows the progress window of a print job and feeds it through the TPrintProgress interface.
 * CreatePrintBarForm builds the window and returns a ProgressHandle, so updates reach the window
 * only through that handle. Each update repaints the window and runs pending events, which is how
 * a click on the cancel button gets handled in the middle of a job. The click goes back to the
 * job's object through OnCancelPrint, whose handlers may destroy the window, so the handle and the
 * click handler both hold it by QPointer.
 */
#include "print/PrintDr2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "ui_PrintDr2.h"

namespace {

void setBackground(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    // Without auto-fill Qt leaves a plain child widget's background to its parent, and the new
    // colour would not show.
    w->setAutoFillBackground(true);
}

// The program's main window, when one is shown.
QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

TPrintBarForm::TPrintBarForm(TMWPrintObject* Prn, const TProgressOptions& Options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(std::make_unique<Ui::PrintBarForm>()), FPrn(Prn),
      FPrinting(Options.Printing)
{
    ui->setupUi(this);
    setBackground(ui->PrintPanel, QColor(196, 225, 201));
    // The recording's window takes the job's colours; the printing one keeps its own.
    if (!FPrinting) {
        setBackground(ui->PrintPanel, toQColor(Options.PanelColor));
        QPalette pal = ui->PrintCaption->palette();
        pal.setColor(QPalette::WindowText, toQColor(Options.TextColor));
        ui->PrintCaption->setPalette(pal);
    }
    if (!Options.Caption.isEmpty())
        ui->PrintCaption->setText(Options.Caption);
    ui->CancelBtn->setText(QStringLiteral("取消"));
    ui->CancelBtn->setVisible(Options.CancelButton);
    // A Max of zero or less falls back to a range of 0 to 100.
    ui->PrintBar->setRange(0, Options.Max > 0 ? Options.Max : 100);
    ui->PrintBar->setValue(0);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TPrintBarForm::CancelBtnClick);
}

TPrintBarForm::~TPrintBarForm() = default;

void TPrintBarForm::ShowForJob()
{
    QWidget* main = FPrinting ? mainWindow() : nullptr;
    if (main) {
        const QRect m = main->frameGeometry();
        // A third of the spare room goes to the left and top: a main window at 100, 1000 wide,
        // puts a 400 wide bar at 100 + 600 / 3 = 300.
        move(m.left() + (m.width() - width()) / 3, m.top() + (m.height() - height()) / 3);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    show();
    raise();
    refresh();
}

int TPrintBarForm::Position() const { return ui->PrintBar->value(); }

// Paints at once, because a busy job does not return to the event loop, then dispatches waiting
// events. A cancel click can run in here and the window may be gone afterwards, so callers touch
// no member after this call.
void TPrintBarForm::refresh()
{
    repaint();
    QCoreApplication::processEvents();
}

void TPrintBarForm::IncBar(int x)
{
    ui->PrintBar->setValue(std::min(ui->PrintBar->value() + x, ui->PrintBar->maximum()));
    refresh();
}

void TPrintBarForm::UpdateBar(int x)
{
    ui->PrintBar->setValue(std::clamp(x, ui->PrintBar->minimum(), ui->PrintBar->maximum()));
    refresh();
}

void TPrintBarForm::SetMax(int max)
{
    // A maximum of zero would turn the bar into Qt's busy indicator, so at least 1 is set.
    ui->PrintBar->setMaximum(max > 0 ? max : 1);
    refresh();
}

void TPrintBarForm::SetDisplayText(const QString& s)
{
    ui->PrintCaption->setText(s);
    refresh();
}

void TPrintBarForm::CancelBtnClick()
{
    // OnCancelPrint asks the user and may run a handler that ends the job and deletes this window;
    // show is called only if it still exists.
    const QPointer<TPrintBarForm> self(this);
    hide();
    if (FPrn)
        FPrn->OnCancelPrint(FPrinting);
    if (self)
        show();
}

namespace {

// The engine's hold on a progress window, which its owner window may free first.
class ProgressHandle : public TPrintProgress {
public:
    explicit ProgressHandle(TPrintBarForm* form) : form_(form) {}
    // When the parent window has already deleted the form, the QPointer is null and the delete
    // does nothing.
    ~ProgressHandle() override { delete form_.data(); }
    void IncBar(int x) override
    {
        if (form_)
            form_->IncBar(x);
    }
    void UpdateBar(int x) override
    {
        if (form_)
            form_->UpdateBar(x);
    }
    void SetMax(int max) override
    {
        if (form_)
            form_->SetMax(max);
    }
    void SetDisplayText(const QString& s) override
    {
        if (form_)
            form_->SetDisplayText(s);
    }

private:
    QPointer<TPrintBarForm> form_;
};

}  // namespace

std::unique_ptr<TPrintProgress> CreatePrintBarForm(TMWPrintObject& Prn, const TProgressOptions& Options)
{
    auto* form = new TPrintBarForm(&Prn, Options, QApplication::activeModalWidget());
    // The handle exists before the window is shown, since ShowForJob runs events.
    auto handle = std::make_unique<ProgressHandle>(form);
    form->ShowForJob();
    return handle;
}

/*
 * Sends message boxes, file choosers and dialog runs through one replaceable Backend. The free
 * functions pick titles, buttons and defaults and then call backend(), which gives the installed
 * object or else the Qt one. Failure reports meet in failed, which also counts them. The backend
 * pointer and the counter are plain globals without locking.
 */
#include "platform/ui.h"

#include <QDialog>
#include <QFileDialog>

#include "platform/failurewords.h"

namespace ui {

namespace {
QtBackend& qtBackend()
{
    // Built on first use and shared by all later calls.
    static QtBackend b;
    return b;
}
Backend* g_backend = nullptr;
int g_failuresShown = 0;
}  // namespace

QMessageBox::StandardButton QtBackend::message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // With NoButton the choice of default is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec blocks in its own event loop until the box closes, so other events of the program can
    // run before this returns.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int QtBackend::execDialog(QDialog* dialog) { return dialog->exec(); }

QString QtBackend::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    // Returns a null string when the user cancels, as do the two choosers below.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtBackend::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString QtBackend::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

Backend& backend() { return g_backend ? *g_backend : qtBackend(); }
// The pointer is not owned: the object must outlive its use here. Null brings back the Qt backend.
void setBackend(Backend* b) { g_backend = b; }

void info(QWidget* parent, const QString& text)
{
    backend().message(parent, QMessageBox::Information, kInfoTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

int failuresShown() { return g_failuresShown; }

void failed(QWidget* parent, const QString& what, const QString& reason)
{
    // Counted before the box opens, so code that runs while it is showing already sees the new
    // number. A critical box shown through message is not counted.
    ++g_failuresShown;
    backend().message(parent, QMessageBox::Critical, kErrorTitle, failurewords::describe(what, reason),
                      QMessageBox::Ok, QMessageBox::NoButton);
}

void error(QWidget* parent, const QString& reason)
{
    // For callers with only a reason: the fixed text says that the operation was not completed. It
    // goes through failed, so it is counted too.
    failed(parent, QStringLiteral("操作没有完成"), reason);
}

bool warningYesNo(QWidget* parent, const QString& text)
{
    // No is the default, so pressing Enter at once does not confirm. Any result other than Yes
    // gives false.
    return backend().message(parent, QMessageBox::Warning, kWarningTitle, text,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool questionYesNo(QWidget* parent, const QString& text)
{
    // Here Yes is the default, unlike in warningYesNo, so Enter at once agrees.
    return backend().message(parent, QMessageBox::Question, kInfoTitle, text,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return backend().message(parent, icon, title, text, buttons, defaultButton);
}

// Modal dialogs run from here go through the backend too, so a replacement can answer them without
// showing a window.
int exec(QDialog* dialog) { return backend().execDialog(dialog); }

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return backend().openFileName(parent, caption, dir, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                     QString* selectedFilter)
{
    // selectedFilter is handed on as it came; the Qt backend accepts null when the caller does not
    // need the chosen filter.
    return backend().saveFileName(parent, caption, dir, filter, selectedFilter);
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return backend().existingDirectory(parent, caption, dir);
}

}  // namespace ui

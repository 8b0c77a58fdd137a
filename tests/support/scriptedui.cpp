/*
 * Each call is recorded first and then served from the front of a queue, so what was shown can be
 * checked even after the script has run out. Message boxes, dialogs and choosers have separate
 * queues, so order matters only within one kind. All three chooser methods go through nextPath and
 * share one queue of paths. The destructor resets the backend only while this object is still the
 * current one.
 */
#include "support/scriptedui.h"

#include <QDialog>

namespace ui {

ScriptedBackend::ScriptedBackend()
{
    setBackend(this);
}

ScriptedBackend::~ScriptedBackend()
{
    if (&backend() == this)
        setBackend(nullptr);
}

QMessageBox::StandardButton ScriptedBackend::message(QWidget*, QMessageBox::Icon, const QString& title,
                                                     const QString& text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    messages.push_back({title, text, buttons});
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // Without a default, declining choices come first: Ok with Cancel answers Cancel.
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

int ScriptedBackend::execDialog(QDialog* dialog)
{
    dialogTitles << dialog->windowTitle();
    if (dialogs.empty())
        return QDialog::Rejected;
    // The handler leaves the queue before it runs, so a dialog opened from inside it gets the next
    // handler and not the same one again.
    auto f = std::move(dialogs.front());
    dialogs.pop_front();
    return f(dialog);
}

QString ScriptedBackend::nextPath(const QString& caption, QString* filter)
{
    chooserCaptions << caption;
    if (paths.empty())
        return {};
    QString p = paths.front();
    paths.pop_front();
    QString f;
    // The filter is taken even when the caller wants none, because choose() queues one per path.
    // Otherwise an open chooser would leave its filter behind for the next save chooser.
    if (!filters.empty()) {
        f = filters.front();
        filters.pop_front();
    }
    if (filter)
        *filter = f;
    return p;
}

QString ScriptedBackend::openFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    return nextPath(caption);
}

QString ScriptedBackend::saveFileName(QWidget*, const QString& caption, const QString&, const QString& filter,
                                      QString* selectedFilter)
{
    QString chosen;
    const QString p = nextPath(caption, &chosen);
    // Filters are separated by ";;", so "Text (*.txt);;All (*)" falls back to "Text (*.txt)". This
    // also happens when the chooser is cancelled.
    if (selectedFilter)
        *selectedFilter = chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen;
    return p;
}

QString ScriptedBackend::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    return nextPath(caption);
}

QStringList ScriptedBackend::texts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

}  // namespace ui

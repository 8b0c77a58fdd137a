#pragma once
// Test double of the ui seam: answers in the order scripted and records everything shown.
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/ui.h"

namespace ui {

struct ShownMessage {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

class ScriptedBackend : public Backend {
public:
    // Installs itself as the backend for its lifetime.
    ScriptedBackend();
    ~ScriptedBackend() override;

    // Answers of the next message boxes; when none is left, a box answers its default
    // button (No for Yes/No boxes without one), or its only button.
    void answer(QMessageBox::StandardButton b) { answers.push_back(b); }
    // Handlers of the next modal dialogs; when none is left, the dialog is rejected.
    void onDialog(std::function<int(QDialog*)> f) { dialogs.push_back(std::move(f)); }
    // Results of the next file or folder choosers; when none is left, the chooser is cancelled.
    // A save chooser reports `filter` as chosen, or its first filter when none is given.
    void choose(const QString& path, const QString& filter = {})
    {
        paths.push_back(path);
        filters.push_back(filter);
    }

    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int execDialog(QDialog* dialog) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                         QString* selectedFilter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;

    std::vector<ShownMessage> messages;  // every box shown, in order
    QStringList dialogTitles;            // window titles of the dialogs shown modally
    QStringList chooserCaptions;         // captions of the choosers shown
    QStringList texts() const;           // texts of the boxes shown

    std::deque<QMessageBox::StandardButton> answers;
    std::deque<std::function<int(QDialog*)>> dialogs;
    std::deque<QString> paths;
    std::deque<QString> filters;  // one per path

private:
    QString nextPath(const QString& caption, QString* filter = nullptr);
};

}  // namespace ui

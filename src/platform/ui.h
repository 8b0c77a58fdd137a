#pragma once
// One seam for message boxes, modal dialogs and file/folder choosers, so tests can answer them.
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace ui {

inline const QString kInfoTitle = QStringLiteral("提示：");
inline const QString kWarningTitle = QStringLiteral("警告：");
// The title of every failure box.
inline const QString kErrorTitle = QStringLiteral("错误");

class Backend {
public:
    virtual ~Backend() = default;
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    virtual int execDialog(QDialog* dialog) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // selectedFilter, when given, receives the filter the operator left chosen.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                 QString* selectedFilter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

// Real Qt dialogs.
class QtBackend : public Backend {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int execDialog(QDialog* dialog) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                         QString* selectedFilter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
};

// The backend in use; the Qt one unless a test installed another. Not owned.
Backend& backend();
void setBackend(Backend* b);  // nullptr restores the Qt backend

// "提示：" with OK.
void info(QWidget* parent, const QString& text);
// "警告：" with Yes and No; true on Yes.
bool warningYesNo(QWidget* parent, const QString& text);
// "提示：" with Yes and No; true on Yes.
bool questionYesNo(QWidget* parent, const QString& text);
// The one box for a failure: what failed and why in the store-keeper's words, the engine's or the
// system's own words in brackets after them (failurewords::describe), under kErrorTitle, OK.
void failed(QWidget* parent, const QString& what, const QString& reason);
// failed() for a statement or file operation that did not complete.
void error(QWidget* parent, const QString& reason);
// How many failure boxes have been shown so far, so one command can show at most one.
int failuresShown();
// Any other box.
QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// Shows a dialog modally and returns its result code.
int exec(QDialog* dialog);
QString openFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
// selectedFilter, when given, receives the filter chosen in the dialog (one of filter's ";;" parts).
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {},
                     QString* selectedFilter = nullptr);
QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir = {});

}  // namespace ui

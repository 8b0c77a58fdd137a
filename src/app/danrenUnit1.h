#pragma once
// Asks for the note number that another out-bound note is merged into.
#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class TdanrenForm1;
}

class TdanrenForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TdanrenForm1(QWidget* parent = nullptr);
    ~TdanrenForm1() override;

    // The line above the box.
    void setPrompt(const QString& text);
    // The note number in the box.
    QString target() const;
    void setTarget(const QString& text);

    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TdanrenForm1> ui;
};

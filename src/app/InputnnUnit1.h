#pragma once
// A one-line text input; the caller presets the text and reads it after OK.
#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class TInputnnForm1;
}

class TInputnnForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TInputnnForm1(QWidget* parent = nullptr);
    ~TInputnnForm1() override;

    QString text() const;
    void setText(const QString& text);

    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TInputnnForm1> ui;
};

#pragma once
// Asks for one price; the caller sets the caption and the price and reads it after OK.
#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class TjiankeForm1;
}

class TjiankeForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TjiankeForm1(QWidget* parent = nullptr);
    ~TjiankeForm1() override;

    QString price() const;
    void setPrice(const QString& text);

private:
    std::unique_ptr<Ui::TjiankeForm1> ui;
};

#pragma once
// Statistics by year: per counterpart unit, year and charged vaccine, the quantities that went
// out in a period, optionally for one unit or one vaccine; exported to a spreadsheet.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class TCellHighlight;

namespace Ui {
class TnianduForm1;
}

class TnianduForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TnianduForm1(QWidget* parent = nullptr);
    ~TnianduForm1() override;

    // The unit of the grid row clicked last.
    QString fstr;

    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void DBGridEh1CellClick(int dataRow);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillFilter(QComboBox* box, const std::function<QStringList()>& items);

    std::unique_ptr<Ui::TnianduForm1> ui;
    TCellHighlight* highlight_;
};

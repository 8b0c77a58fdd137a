#pragma once
// The fee-vaccine pivot: per year since 2012, how much of each charged vaccine went out to each
// counterpart unit, written to Listfeiyi, shown in a grid and exported to a spreadsheet.
#include <QDialog>
#include <QStringList>
#include <QVector>
#include <memory>

class TCellHighlight;

namespace Ui {
class TSanfeiYimaoForm1;
}

class TSanfeiYimaoForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TSanfeiYimaoForm1(QWidget* parent = nullptr);
    ~TSanfeiYimaoForm1() override;

    // "单位", then the charged vaccine types in ID order; entry i names column a<i>.
    QStringList vaccineList;
    // Every year from 2012 to the current year.
    QStringList yearList;
    // The unit name of the grid row clicked last.
    QString fstr;

    void FormCreate();
    void NewSpeedButton1Click();
    void NewSpeedButton2Click();
    void NewSpeedButton3Click();
    void DBGridEh1CellClick(int dataRow);

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct PivotRow {
        QString label;
        QStringList cells;
    };

    void buildVaccineList();
    void buildYearList();
    void pivotYear(const QString& year);
    void flushPivotRows();

    std::unique_ptr<Ui::TSanfeiYimaoForm1> ui;
    TCellHighlight* highlight_;
    QVector<PivotRow> workList_;
};

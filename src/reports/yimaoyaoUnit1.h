#pragma once
// The vaccine journal "疫苗流水账": the chosen vaccine's journal rows with their running balance,
// optionally of one year, and its printed yearly in/out register (A4 landscape, sixteen rows a
// page).
#include <memory>

#include <QDialog>
#include <QList>

#include "common/stockViews.h"
#include "common/printJob.h"

class QComboBox;
class QLabel;

namespace journal {

// The journal rows of a vaccine in ID order, each with its own batch row's columns (empty when
// the batch has none), the integer columns sui, suo and sanyu (the running balance over every
// row of the vaccine up to this one). year 0 shows every year. Throws DbError.
stockviews::Rows vaccineJournal(const QString& name, int year, bool townshipsOnly = false,
                                bool byTownshipOrder = false);

// The yearly counters of one register row; q is the row's out quantity (-suo).
void countRow(int ricutype, qint64 sui, qint64 q, qint64& in, qint64& out);

// The carry-over of the vaccine at the end of the year before `year`: the cached oldshenyu row
// of that year, else the sum of the earlier journal rows, then cached. Throws DbError.
qint64 carryOver(const QString& name, int year);

}  // namespace journal

namespace Ui {
class TyimaoyaoForm1;
}

class TyimaoyaoForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TyimaoyaoForm1(QWidget* parent = nullptr);
    ~TyimaoyaoForm1() override;

    // The status bar's four panels.
    QList<QLabel*> StatusPanels;
    TMWPrintObject* MWPrintObject1;
    // The bottom margin of the page set-up, inches.
    double BottomMargin = printjob::kNoteBottomMargin;

    void FormCreate();
    void yicuTreeView1Click();
    void printerButton1Click();
    void ComboBox1Click();
    void NewSpeedButton1Click() {}

    // The rows the grid shows (yaozanQuery1).
    const stockviews::Rows& journalRows() const { return Fjournal; }

private:
    void buildVaccineTree();
    void addVaccineNodes(QTreeWidgetItem* category, const QString& categoryName);
    void fillPrinterList();
    void printPageSetup();
    void printJournal(const QString& name);
    void printJournalPage(int page, qint64& inCount, qint64& outCount);
    void setStatus(int panel, const QString& text);

    stockviews::Rows Fjournal;
    int Fcursor = 0;  // the register's current row
    int Fyear = 0;    // the register's year

    std::unique_ptr<Ui::TyimaoyaoForm1> ui;
};

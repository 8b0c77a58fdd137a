#pragma once
// Charged and free vaccines issued or sold to one township in a period; paid flags of the
// charged rows; export of the free list; fee slips (疫苗收费表), three to an A4 page.
#include <QColor>
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

#include "db/sqlitedb.h"
#include "platform/dbgrid.h"

class QAction;
class QMenu;
class QTreeWidgetItem;
class TMWPrintObject;

namespace Ui {
class TfanxingForm2;
}

// Fee text of an amount in whole fen: whole yuan get ".00" ("25.00"), any other amount at most
// two decimals without trailing zeros ("12.5", "0.13").
QString formatMoney(qint64 fen);
// The same for an amount in yuan, first rounded to whole fen (halves away from zero).
QString formatMoney(double amount);

// One listed journal row of a fee slip.
struct FeeRow {
    QString cname;
    QString rikaudate;
    qint64 su = 0;       // signed, negative for an issue
    qint64 sofeiFen = 0;
    qint64 xijiFen = 0;  // -su times the price
    QString cuwanli;
    QString bazu;
};

class TfanxingForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TfanxingForm2(QWidget* parent = nullptr);
    ~TfanxingForm2() override;

    QColor Shading;
    bool CancelMe = false;
    double BottomMargin = 10.5;
    QString TestText;
    QStringList aabb;  // township names in tree order
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N3;
    TMWPrintObject* MWPrintObject1;

    void FormCreate();
    void FormShow();
    void xanzenTreeView1Click();
    void xanGridEh1CellClick();
    void N1Click();
    void N3Click();
    void NewSpeedButton1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ComboBox1Click(int index);

    // The charged (kind 1) or free (kind 0) rows of a township under the window's period and
    // filters, with the amount xiji. Throws DbError.
    ResultSet rowQuery(const QString& township, int kind) const;

    // Prints slips from the current row of the charged list onward; true when the row limit
    // stopped the slip while rows remained.
    bool printFeeSlip(const QString& township, int slot, bool newPage);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void exportGrid(DbGrid* grid);
    void fillPrinterList();
    void fillVaccineFilter();
    void printPageSetup();
    void buildTownshipTree();
    QTreeWidgetItem* selectedTownship() const;
    // Loads the charged rows of a township for printing; the cursor goes to the first.
    void loadSlipRows(const QString& township);
    bool startPrintJob();
    void storePaidState(int dataRow, const QVariant& yesshaoed, const QString& bazu);

    std::unique_ptr<Ui::TfanxingForm2> ui;
    QStringList upperFields_;  // what the upper grid shows
    QVector<QVariantList> upperRows_;
    std::vector<FeeRow> slipRows_;
    size_t slipCursor_ = 0;
    bool shownOnce_ = false;
};

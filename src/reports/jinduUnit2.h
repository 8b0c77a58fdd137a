#pragma once
// The monthly progress table of the vaccines with its printed form, and the list of charged
// vaccines the centre's own unit took, printed from its grid.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "print/PrintDrv.h"

class QPainter;

namespace dbgrid {
class DbGrid;
}

namespace Ui {
class TjinduForm2;
}

// One row of the progress table, in the list's column order.
struct ProgressRow {
    QString cname;
    qint64 carried = 0;      // 上次结余: stock at the end of the month before the period
    qint64 in = 0;           // 本次入库
    qint64 inYear = 0;       // 入库累计
    qint64 out = 0;          // 本次出库
    qint64 outYear = 0;      // 出库累计
    qint64 remaining = 0;    // 剩余库存: every kind and class up to the end date, never below 0
    qint64 fromLower = 0;    // 下级退回 in the start month
    qint64 borrowed = 0;     // 借苗
    qint64 givenBack = 0;    // 还苗 (negative)
    qint64 toUpper = 0;      // 退回上级 in the start month (negative)
    qint64 scrapped = 0;     // 报废 in the start month (negative)

    // The sixteen cell texts of the list.
    QStringList cells() const;
};

// The table's figures for each vaccine of `names`, in order, for the period S..E and the
// free (true) or charged class. Throws DbError.
std::vector<ProgressRow> buildProgressRows(const QStringList& names, const QDate& S, const QDate& E, bool freeClass);

// The own unit's rabies issues of a month ("yyyymm"): vaccine name and doses.
std::vector<std::pair<QString, qint64>> ownRabiesIssues(const QString& month);

// Draws a grid's titles, rows and footer on pages: a centred bold header, a title line, then the
// table, with a new page (through newPage) whenever the rows run past the bottom.
struct GridPrintLayout {
    QString header;       // centre text of the page header
    QString title;        // the line under it
    double marginMm = 10;
};
void paintGridPages(QPainter& painter, const QRectF& pageRect, double dpi, const dbgrid::DbGrid& grid,
                    const GridPrintLayout& layout, const std::function<void()>& newPage);

class TjinduForm2 : public QDialog {
    Q_OBJECT
public:
    // captionPrefix: the main window's caption prefix (Fcaption).
    explicit TjinduForm2(QWidget* parent = nullptr, const QString& captionPrefix = {});
    ~TjinduForm2() override;

    TMWPrintObject MWPrintObject1;
    // Bottom of the printed area in inches from the top edge; 10.5 during a print job.
    double BottomMargin = 10.5;
    QString Fcaption;

    void FormCreate();
    void FormShow();
    void CheckBox3Click();
    void BitBtn1Click();
    void SpeedButton1Click();
    void ComboBox2Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void ComboBox1Click() {}

    // The own-unit grid's print layout for the current dates.
    GridPrintLayout gridPrintLayout() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillPrinterList();
    void fillVaccineList(int ctype);
    void printPageSetup();
    void printProgressTable();
    void pageHead(const QDate& S);
    void pageFoot(const QDate& S, int pageNumber, bool last);
    void printGridNow();

    std::unique_ptr<Ui::TjinduForm2> ui;
    bool shown_ = false;
};

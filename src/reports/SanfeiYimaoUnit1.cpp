/*
 * Builds a year-by-unit table of vaccine quantities in the database and shows it in a grid.
 * Opening the dialog creates the table and the grid columns from the vaccine list; the first
 * button then refills it, one year at a time, through workList_. Position i in vaccineList, column
 * a<i> and cell i - 1 of a row stand for the same vaccine, and the steps rely on that match.
 */
#include "reports/SanfeiYimaoUnit1.h"

#include <QShowEvent>
#include <QToolButton>
#include <algorithm>

#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"
#include "reports/cellHighlight.h"
#include "reports/gridExport.h"
#include "ui_SanfeiYimaoUnit1.h"

namespace {

// Marks a cell without a quantity and equals the default given to the table's text columns.
const QString kDash = QStringLiteral("-");

QString columnName(int i) { return QStringLiteral("a%1").arg(i); }

}  // namespace

TSanfeiYimaoForm1::TSanfeiYimaoForm1(QWidget* parent) : QDialog(parent), ui(new Ui::TSanfeiYimaoForm1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);

    // The rows are blocks of years; a sort would break them up.
    ui->DBGridEh1->setTitleSort(false);
    highlight_ = new TCellHighlight(ui->DBGridEh1);
    ui->DBGridEh1->setItemDelegate(highlight_);

    connect(ui->NewSpeedButton1, &QToolButton::clicked, this, &TSanfeiYimaoForm1::NewSpeedButton1Click);
    connect(ui->NewSpeedButton2, &QToolButton::clicked, this, &TSanfeiYimaoForm1::NewSpeedButton2Click);
    connect(ui->NewSpeedButton3, &QToolButton::clicked, this, &TSanfeiYimaoForm1::NewSpeedButton3Click);
    connect(ui->DBGridEh1, &DbGrid::cellClick, this, [this](int dataRow, int) { DBGridEh1CellClick(dataRow); });
    // Comes last because it sets the columns of the grid that setupUi has created.
    FormCreate();
}

TSanfeiYimaoForm1::~TSanfeiYimaoForm1() = default;

void TSanfeiYimaoForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; skipping them leaves a moved dialog where the user put it.
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}

void TSanfeiYimaoForm1::buildVaccineList()
{
    // The heading of the unit column takes index 0, so vaccines start at 1 and their index is also
    // their column number.
    vaccineList = QStringList{QStringLiteral("单位")};
    const ResultSet r = DataModule1->query(QStringLiteral("select * from sanbintype_zi where ctype=1 order by ID"));
    for (int i = 0; i < r.rowCount(); ++i)
        vaccineList.append(r.value(i, QStringLiteral("cname")).toString());
}

void TSanfeiYimaoForm1::buildYearList()
{
    yearList.clear();
    const int now = sysclock::today().year();
    for (int y = 2012; y <= now; ++y)
        yearList.append(QString::number(y));
}

void TSanfeiYimaoForm1::FormCreate()
{
    fstr.clear();
    try {
        buildVaccineList();
    } catch (const DbError& e) {
        DataModule1->WriteErrorLog(QStringLiteral("TSanfeiYimaoForm1: ") + e.message());
        // After a database error the form still opens, with the unit column alone.
        vaccineList = QStringList{QStringLiteral("单位")};
    }

    // One text column per charged vaccine type; the names are made here, never taken from data.
    QStringList defs{QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY"), QStringLiteral("danName char(30) default '-'")};
    for (int i = 1; i < vaccineList.size(); ++i)
        defs.append(columnName(i) + QStringLiteral(" char(30) default '-'"));
    defs.append(QStringLiteral("bazu varCHAR(50)"));
    // The number of columns depends on the vaccine list, so the table is made anew: three types
    // give a1, a2 and a3.
    DataModule1->JVUibQuexe1(QStringLiteral("DROP TABLE Listfeiyi"));
    DataModule1->JVUibQuexe1(QStringLiteral("CREATE TABLE Listfeiyi (") + defs.join(QLatin1Char(',')) +
                             QLatin1Char(')'));

    QVector<dbgrid::Column> cols{dbgrid::col(QStringLiteral("danName"), vaccineList[0], 120)};
    for (int i = 1; i < vaccineList.size(); ++i)
        cols.append(dbgrid::col(columnName(i), vaccineList[i], 62));
    ui->DBGridEh1->setColumns(cols);
}

void TSanfeiYimaoForm1::pivotYear(const QString& year)
{
    const int n = int(vaccineList.size()) - 1;
    workList_.clear();
    // The year's heading row comes first, and its cells stay dashes.
    workList_.append({year + QStringLiteral("年"), QStringList(n, kDash)});
    for (int v = 1; v <= n; ++v) {
        // The sum is negated: a unit whose su values add up to -30 shows 30. The year is bound as
        // text because strftime returns text.
        const ResultSet r = DataModule1->query(
            QStringLiteral("select rucudawei, -sum(su) as ssu from rikau_n where ricutype>1 and yesnomain=1 "
                           "and strftime('%Y',rikaudate)=? and cname=? group by rucudawei order by xainzhenyindex"),
            {year, vaccineList[v]});
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString unit = r.value(i, QStringLiteral("rucudawei")).toString();
            const QString qty = QString::number(r.value(i, QStringLiteral("ssu")).toLongLong());
            // Units only: the year row's label is no unit.
            auto it = std::find_if(workList_.begin() + 1, workList_.end(),
                                   [&](const PivotRow& row) { return row.label == unit; });
            if (it == workList_.end()) {
                workList_.append({unit, QStringList(n, kDash)});
                // append() may move the storage and invalidate it, so the iterator is taken again
                // from the end.
                it = workList_.end() - 1;
            }
            // v counts from 1 and cells from 0, so vaccine 1 lands in cells[0], later column a1. A
            // unit without rows for some vaccine keeps its dash there.
            it->cells[v - 1] = qty;
        }
    }
}

void TSanfeiYimaoForm1::flushPivotRows()
{
    const int n = int(vaccineList.size()) - 1;
    QStringList names{QStringLiteral("danName")};
    for (int i = 1; i <= n; ++i)
        names.append(columnName(i));
    // With two vaccines this gives (danName,a1,a2) VALUES (?,?,?). ID is left out, so the database
    // numbers the rows in the order they are inserted.
    const QString sql = QStringLiteral("INSERT INTO Listfeiyi (") + names.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (") + QStringList(n + 1, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    for (const PivotRow& row : workList_) {
        QVariantList values{row.label};
        for (const QString& c : row.cells)
            values.append(c);
        DataModule1->exec(sql, values);
    }
    workList_.clear();
}

void TSanfeiYimaoForm1::NewSpeedButton1Click()
{
    try {
        // The whole pivot or none of it.
        DataModule1->transaction([this] {
            DataModule1->exec(QStringLiteral("delete from Listfeiyi"));
            buildVaccineList();
            buildYearList();
            for (const QString& year : yearList) {
                pivotYear(year);
                flushPivotRows();
            }
        });
        // Runs after the transaction has returned; an exception skips it, and the grid keeps its
        // earlier result.
        ui->DBGridEh1->setResult(DataModule1->query(QStringLiteral("select * from Listfeiyi")));
    } catch (const DbError& e) {
        // A failure may leave a half-built year in this member, so it is emptied here.
        workList_.clear();
ui::error(this, e.message());
    }
}

void TSanfeiYimaoForm1::NewSpeedButton2Click() { gridexport::exportToSpreadsheet(this, *ui->DBGridEh1); }

void TSanfeiYimaoForm1::NewSpeedButton3Click() { close(); }

void TSanfeiYimaoForm1::DBGridEh1CellClick(int dataRow)
{
    // The unit name is read from the row whichever column was clicked.
    fstr = ui->DBGridEh1->value(dataRow, QStringLiteral("danName")).toString();
    highlight_->setText(fstr);
    // Cells are painted on the viewport, so that is the widget to repaint for the new highlight
    // text to show.
    ui->DBGridEh1->viewport()->update();
}

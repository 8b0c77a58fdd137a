/*
 * Compares the IDs of rikau_n with a running count, lists numbers found missing, and then loads
 * three fixed rows into the grid. A separate button runs one fixed update and does not refresh
 * what is shown.
 */
#include "app/findIDUnit1.h"
#include "ui_findIDUnit1.h"

#include <QHeaderView>

#include "common/stockViews.h"
#include "db/dataModuleUnit1.h"
#include "platform/dateformats.h"
#include "platform/ui.h"

TfindIDForm1::TfindIDForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfindIDForm1>())
{
    ui->setupUi(this);
    int col = 0;
    for (int w : {90, 130, 80})
        ui->ListView1->header()->resizeSection(col++, w);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TfindIDForm1::BitBtn1Click);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &TfindIDForm1::BitBtn2Click);
    FormCreate();
}

TfindIDForm1::~TfindIDForm1() = default;

void TfindIDForm1::FormCreate()
{
    ui->yicudbgrid1->setColumns({dbgrid::col(QStringLiteral("ID"), QStringLiteral("ID号")),
                             dbgrid::col(QStringLiteral("cname"), QStringLiteral("疫苗"))});
}

void TfindIDForm1::BitBtn1Click()
{
    // The scan below moves forward only, so it depends on the rows arriving in ascending ID order.
    ResultSet rows;
    try {
        // The scan needs the IDs and dates only.
        rows = DataModule1->query(QStringLiteral("select ID, rikaudate from rikau_n  order by ID"));
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    const int idCol = rows.columnIndex(QStringLiteral("ID"));
    const int dateCol = rows.columnIndex(QStringLiteral("rikaudate"));
    const int n = rows.rowCount();

    ui->ListView1->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> lines;
    // Position p walks 1, 2, ...; a row whose ID is not p stays current and names the gap.
    int r = 0;
    qint64 p = 1;
    for (int k = 0; k < n && r < n; ++k, ++p) {
        const qint64 id = rows.value(r, idCol).toLongLong();
        if (id == p) {
            ++r;
            continue;
        }
        // For IDs 1, 2, 4, 5 the third step has p = 3 and id = 4, so the line shows 3, the date of
        // row 4, and 4. r stays put, and the next step matches that row with p = 4.
        lines << new QTreeWidgetItem(QStringList{QString::number(p),
                                                 dateformats::storedDateText(dateformats::storedDate(rows.value(r, dateCol))),
                                                 QString::number(id)});
    }
    ui->ListView1->addTopLevelItems(lines);
    ui->ListView1->setUpdatesEnabled(true);

    // This query has its own try block: if it fails, the gap lines already added remain in the
    // list.
    try {
        ui->yicudbgrid1->setResult(
            DataModule1->query(QStringLiteral("select * from rikau_n where ID=11854 or ID=11855 or ID=11856")));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TfindIDForm1::BitBtn2Click()
{
    DataModule1->JVUibQuexe1(QStringLiteral("Update rikau_n set id=5837 where ID=11854"));
}

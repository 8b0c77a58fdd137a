/*
 * Fills a grid with yearly sums of the journal's charged movements, narrowed by a period and by an
 * optional unit and vaccine. The constructor lays out the columns, connects the buttons and calls
 * FormCreate, which sets the period and fills both filter boxes. SpeedButton1Click turns the
 * filters into one query and replaces the grid's rows; SpeedButton2Click exports that grid. A cell
 * click stores the row's unit in fstr and hands it to the highlight delegate.
 */
#include "reports/nianduUnit1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QShowEvent>
#include <QToolButton>

#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"
#include "reports/cellHighlight.h"
#include "reports/gridExport.h"
#include "reports/journalLists.h"
#include "ui_nianduUnit1.h"

namespace {

// SpeedButton1Click recognises this entry by the characters 全部 in it; a changed text must keep
// them, or the query would look for the entry itself as a name.
const QString kAll = QStringLiteral("显示全部");

}  // namespace

TnianduForm1::TnianduForm1(QWidget* parent) : QDialog(parent), ui(new Ui::TnianduForm1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);

    ui->DBGridEh1->setColumns({dbgrid::col(QStringLiteral("rucudawei"), QStringLiteral("单位"), 160),
                           dbgrid::col(QStringLiteral("niandu"), QStringLiteral("年度"), 70),
                           dbgrid::col(QStringLiteral("cname"), QStringLiteral("疫苗名称"), 180),
                           dbgrid::col(QStringLiteral("ssu"), QStringLiteral("领取数量"), 90)});
    highlight_ = new TCellHighlight(ui->DBGridEh1);
    ui->DBGridEh1->setItemDelegate(highlight_);

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TnianduForm1::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TnianduForm1::SpeedButton2Click);
    connect(ui->DBGridEh1, &DbGrid::cellClick, this, [this](int dataRow, int) { DBGridEh1CellClick(dataRow); });
    FormCreate();
}

TnianduForm1::~TnianduForm1() = default;

void TnianduForm1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        dialoglook::centreOnScreen(this);
}

void TnianduForm1::fillFilter(QComboBox* box, const std::function<QStringList()>& items)
{
    // The catch-all entry goes in before the lists are read, so a DbError leaves a box with that
    // single choice; the error is logged, not shown.
    box->clear();
    box->addItem(kAll);
    try {
        box->addItems(items());
    } catch (const DbError& e) {
        DataModule1->WriteErrorLog(QStringLiteral("TnianduForm1: ") + e.message());
    }
    box->setCurrentIndex(0);
}

void TnianduForm1::FormCreate()
{
    fstr.clear();
    const QDate today = sysclock::today();
    ui->DateTimePicker1->setDate(QDate(today.year(), 1, 1));
    ui->DateTimePicker2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    fillFilter(ui->ComboBox1, journallists::chargedOutUnits);
    fillFilter(ui->ComboBox2, journallists::chargedOutVaccines);
}

void TnianduForm1::SpeedButton1Click()
{
    const QString unit = ui->ComboBox1->currentText();
    const QString vaccine = ui->ComboBox2->currentText();
    const QDate to = ui->DateTimePicker2->date();
    // The period is widened to a whole year at its start and a whole month at its end: 10 May to 3
    // June is queried as 1 January to 30 June.
    const QString from = QDate(ui->DateTimePicker1->date().year(), 1, 1).toString(QStringLiteral("yyyyMMdd"));
    const QString until = QDate(to.year(), to.month(), to.daysInMonth()).toString(QStringLiteral("yyyyMMdd"));

    // Issues are stored with a negative su, so the negated sum shows 30 for rows of -20 and -10,
    // and a positive row among these types lowers it. Dates are compared as eight-digit texts,
    // whose text order is date order.
    QString sql = QStringLiteral("select rucudawei, strftime('%Y',rikaudate) as niandu, cname, -sum(su) as ssu "
                                 "from rikau_n where ricutype>1 and yesnomain=1 "
                                 "and strftime('%Y%m%d',rikaudate) between ? and ?");
    QVariantList params{from, until};
    if (!unit.contains(QStringLiteral("全部"))) {
        sql += QStringLiteral(" and rucudawei=?");
        params.append(unit);
    }
    if (!vaccine.contains(QStringLiteral("全部"))) {
        sql += QStringLiteral(" and cname=?");
        params.append(vaccine);
    }
    sql += QStringLiteral(" group by cname, rucudawei, strftime('%Y',rikaudate) order by xainzhenyindex");
    try {
        ui->DBGridEh1->setResult(DataModule1->query(sql, params));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TnianduForm1::SpeedButton2Click() { gridexport::exportToSpreadsheet(this, *ui->DBGridEh1); }

void TnianduForm1::DBGridEh1CellClick(int dataRow)
{
    fstr = ui->DBGridEh1->value(dataRow, QStringLiteral("rucudawei")).toString();
    highlight_->setText(fstr);
    ui->DBGridEh1->viewport()->update();
}

/*
 * Shows a vaccine's stock by batch in the upper grid and its journal rows with a running balance
 * in the lower one, and lets an entitled operator delete or change a journal row. A tree click or
 * a batch click reads the rows and then records in Fcname and Fbatch what the grids show. Both
 * edits go through stockrules, which may refuse them, and end in reload, which reads the grids
 * again from those two fields. They must therefore change only after a successful read.
 */
#include "reports/sanyuoutkauUnit1.h"
#include "ui_sanyuoutkauUnit1.h"

#include <QShowEvent>

#include "common/stockRules.h"
#include "common/stockViews.h"
#include "db/dataModuleUnit1.h"
#include "db/rights.h"
#include "platform/dateformats.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"
#include "reports/bihaowuliUnit.h"

namespace {

const QString kDeleteQuestion = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kModule = QStringLiteral("出货管理");

using stockviews::present;

// Rows of one grid, read whole before either grid changes.
struct GridRows {
    QStringList fields;
    QVector<QVariantList> rows;
};

// Per batch: received and issued of the receipts, purchases, issues and sales, the rest, and the
// maker of the batch's master row; the other columns from the batch's first journal row.
GridRows batchTotals(const QString& name)
{
    // The inner query makes one group per batch, and its smallest ID picks the journal row that
    // supplies the descriptive columns. Rows of 100, 50 and -30 give 150 received, 30 issued and
    // 120 left. Movement types outside the four listed are not counted, so the rest can differ
    // from the last running balance in the lower grid. The subselect on the smallest master ID
    // keeps a batch to one line even if the master table holds it twice.
    const ResultSet rs = DataModule1->query(
        QStringLiteral("select n.ID, n.rikaudate, c.ridanwei, n.jisixio, n.cname, n.yibinho, g.lanrisu1, g.lancusu1, "
                       "g.lanrisu1 - g.lancusu1 as sansu from "
                       "(select yibinho, min(ID) as firstId, sum(case when su > 0 then su else 0 end) as lanrisu1, "
                       "-sum(case when su < 0 then su else 0 end) as lancusu1 from rikau_n "
                       "where cname = ? and ricutype in (0, 1, 3, 4) group by yibinho) g "
                       "join rikau_n n on n.ID = g.firstId "
                       "left join rikau_ci c on c.ID = (select min(c2.ID) from rikau_ci c2 "
                       "where c2.cname = n.cname and c2.yibinho = n.yibinho) "
                       "order by g.yibinho"),
        {name});
    return {rs.columns(), rs.rows()};
}

// The journal rows in ID order with lanrisu1, the sum of su up to and including each row.
GridRows movements(const QString& name, const std::optional<QVariant>& batch)
{
    // The batch is compared with "is" because it may be null: "=" would find no row for a batch
    // without a number. No batch at all (nullopt) means every row of the vaccine. ID order
    // matters, since the running sums follow the order of the rows.
    const ResultSet rs =
        batch ? DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? and yibinho is ? order by ID"),
                                   {name, *batch})
              : DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? order by ID"), {name});
    // For su values 100, -30 and 20 the added column reads 100, 70 and 90. With a batch given, the
    // balance is that of the batch alone.
    const QVector<qint64> sums = stockviews::runningSums(rs, rs.columnIndex(QStringLiteral("su")));
    GridRows g{rs.columns(), rs.rows()};
    g.fields << QStringLiteral("lanrisu1");
    for (int r = 0; r < g.rows.size(); ++r)
        g.rows[r] << sums.at(r);
    return g;
}

void showRows(DbGrid* grid, const GridRows& g)
{
    grid->setRows(g.fields, g.rows);
}

// Together with takesStockOut this sorts types 0 to 8 by the sign their quantity must have; a type
// must not appear in both, or quantityRefusal would turn down every quantity for it.
bool bringsStockIn(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 7;
}

bool takesStockOut(int type)
{
    return type == 3 || type == 4 || type == 5 || type == 6 || type == 8;
}

// Why a quantity cannot stand in a row of that movement type; empty when it can.
QString quantityRefusal(int type, int su)
{
    // Zero is refused for every type. Otherwise type 3 accepts -5 and refuses 5, type 0 the
    // reverse, and a type in neither group accepts both signs.
    if (su == 0)
        return QStringLiteral("进出库数不能为0！");
    if (bringsStockIn(type) && su < 0)
        return QStringLiteral("入库类型的进出库数必须大于0！");
    if (takesStockOut(type) && su > 0)
        return QStringLiteral("出库类型的进出库数必须小于0！");
    return {};
}

// Finds a journal row again after a reload, when its position may have changed; -1 when the grid
// no longer holds it.
int dataRowOfId(const DbGrid* grid, const QVariant& id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("ID")) == id)
            return r;
    return -1;
}

}  // namespace

TsanyuoutkauForm1::TsanyuoutkauForm1(QWidget* owner) : QWidget(owner), ui(std::make_unique<Ui::TsanyuoutkauForm1>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({148, 480});
    setupGrids();

    connect(ui->meiTreeView1, &QTreeWidget::itemClicked, this, [this] { meiTreeView1Click(); });
    connect(ui->DBGridEh1, &DbGrid::cellClick, this, [this] { DBGridEh1CellClick(); });
    connect(ui->NewSpeedButton3, &QAbstractButton::clicked, this, &TsanyuoutkauForm1::NewSpeedButton3Click);
    connect(ui->NewSpeedButton4, &QAbstractButton::clicked, this, &TsanyuoutkauForm1::NewSpeedButton4Click);
    connect(ui->Button1, &QAbstractButton::clicked, this, &TsanyuoutkauForm1::Button1Click);
}

TsanyuoutkauForm1::~TsanyuoutkauForm1() = default;

TsanyuoutkauForm1* TsanyuoutkauForm1::showKept(QWidget* owner)
{
    // The empty name matches a child of any name, so the type alone identifies the window. Only
    // direct children count, which keeps a window belonging to a nested widget from being taken
    // for the owner's own.
    auto* w = owner ? owner->findChild<TsanyuoutkauForm1*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!w) {
        w = new TsanyuoutkauForm1(owner);
        // Set only when the window is made, so a later call keeps the size the user has given it.
        w->setWindowState(Qt::WindowMaximized);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void TsanyuoutkauForm1::setupGrids()
{
    using dbgrid::col;
    using dbgrid::sumCol;
    using dbgrid::textCol;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    for (DbGrid* g : {ui->DBGridEh1, ui->zuDBGridEh1})
        g->setFont(font);

    ui->DBGridEh1->setTitleSort(true);
    ui->DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGridEh1->setColumns({col("ID", "编号", 50), col("rikaudate", "入库日期", 90), col("ridanwei", "生产厂家", 150),
                           col("jisixio", "失效期", 90), col("cname", "疫苗名称", 120), col("yibinho", "批号", 100),
                           col("lanrisu1", "累计入库", 76), col("lancusu1", "累计出库", 76), col("sansu", "剩余", 70)});

    stockviews::applyGridLook(ui->zuDBGridEh1);
    ui->zuDBGridEh1->setColumns({textCol("rikaudate", "日期", "小计", 90), col("jisixio", "失效期", 90),
                             col("ricutype", "进出库类型", 84), sumCol("su", "进出库数", 76),
                             col("lanrisu1", "流水账", 76), col("rucudawei", "去向/来源", 130),
                             col("cuwanli", "对方单位", 90), col("wanli", "本单位", 80), col("bazu", "备注", 130),
                             col("ID", "ID", 50)});
    stockviews::useWordsOf(ui->zuDBGridEh1, QStringLiteral("sanyuoutkauQuery1"));
}

void TsanyuoutkauForm1::showEvent(QShowEvent* e)
{
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window; the tree is refilled only when the program itself shows the window.
    if (!e->spontaneous())
        FormShow();
    QWidget::showEvent(e);
}

void TsanyuoutkauForm1::FormShow()
{
    try {
        stockviews::fillVaccineTree(ui->meiTreeView1, QStringLiteral("进库疫苗"), stockviews::CategoryState::Class)
            ->setExpanded(true);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

bool TsanyuoutkauForm1::showVaccine(const QString& name, const std::optional<QVariant>& batch)
{
    try {
        // Both results are read before either grid is touched. If the second query fails, the
        // lower grid still matches the upper one, and callers can keep Fcname and Fbatch
        // unchanged.
        const GridRows moves = movements(name, batch);
        const GridRows totals = batchTotals(name);
        showRows(ui->zuDBGridEh1, moves);
        showRows(ui->DBGridEh1, totals);
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return false;
    }
    ui->DBGridEh1->last();
    return true;
}

void TsanyuoutkauForm1::meiTreeView1Click()
{
    // Only nodes at level 2 are taken as vaccines; a click on a node above them leaves the grids
    // alone.
    QTreeWidgetItem* node = stockviews::selectedNode(ui->meiTreeView1);
    if (!node || stockviews::nodeLevel(node) != 2)
        return;
    if (!showVaccine(node->text(0), std::nullopt))
        return;
    // Recorded after the read has succeeded, so that a later reload repeats what is on the screen
    // and not a failed choice.
    Fcname = node->text(0);
    Fbatch.reset();
}

void TsanyuoutkauForm1::DBGridEh1CellClick()
{
    const int r = ui->DBGridEh1->currentDataRow();
    const QVariant name = ui->DBGridEh1->value(r, QStringLiteral("cname"));
    if (r < 0 || !present(name))
        return;
    // This value may be null and is still a picked batch: Fbatch holding a null QVariant shows the
    // rows without a batch number, while an empty Fbatch shows the whole vaccine.
    const QVariant batch = ui->DBGridEh1->value(r, QStringLiteral("yibinho"));
    try {
        showRows(ui->zuDBGridEh1, movements(name.toString(), batch));
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    Fcname = name.toString();
    Fbatch = batch;
}

void TsanyuoutkauForm1::reload(int keepRow)
{
    if (!showVaccine(Fcname, Fbatch))
        return;
    // showVaccine has put the cursor on the last batch; this moves it back to the one shown below.
    // If that batch has lost its last counted row, the cursor stays where it is.
    if (Fbatch)
        for (int r = 0; r < ui->DBGridEh1->rowCount(); ++r)
            if (ui->DBGridEh1->value(r, QStringLiteral("yibinho")) == *Fbatch)
                ui->DBGridEh1->setCurrentDataRow(r);
    // After the last of five rows is deleted, keepRow is 4 and only indexes 0 to 3 remain, so the
    // cursor lands on 3. An empty grid is skipped because it has no valid upper bound.
    if (ui->zuDBGridEh1->rowCount() > 0)
        ui->zuDBGridEh1->setCurrentDataRow(qBound(0, keepRow, ui->zuDBGridEh1->rowCount() - 1));
}

void TsanyuoutkauForm1::NewSpeedButton3Click()
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    const int r = ui->zuDBGridEh1->currentDataRow();
    if (r < 0)
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    const QVariant id = ui->zuDBGridEh1->value(r, QStringLiteral("ID"));
    // The stored row decides, not the grid's copy of it; a row gone already is left gone.
    const stockrules::Outcome done = stockrules::deleteJournalRowOnPage(this, id, [&] {
        // The type and name are read by ID inside the callback, which needs the row to be still
        // there. Only types that take stock out are written to the operation log; deleting a
        // receipt leaves no entry from here.
        const ResultSet now = DataModule1->query(QStringLiteral("select ricutype, cname from rikau_n where ID = ?"), {id});
        if (takesStockOut(intOf(now.field(QStringLiteral("ricutype")))))
            DataModule1->jiluzhozorizi(kModule, QStringLiteral("删除：ID:%1 %2").arg(
                                                    id.toString(), now.field(QStringLiteral("cname")).toString()));
    });
    if (done == stockrules::Outcome::Refused)
        return;
    // Totals and running balances without the row.
    reload(r);
}

void TsanyuoutkauForm1::NewSpeedButton4Click()
{
    if (!stockviews::hasRight(this, rights::kOutEdit))
        return;
    const int r = ui->zuDBGridEh1->currentDataRow();
    if (r < 0)
        return;
    auto v = [this, r](const char* f) { return ui->zuDBGridEh1->value(r, QLatin1String(f)); };
    const QVariant id = v("ID");

    // The dialog starts from the grid's copy of the row and changes nothing itself; its values are
    // used only after it is accepted.
    TbihaowuliForm2 d(this);
    d.Fyibinho = v("yibinho").toString();
    d.setRow({v("cname").toString(), d.Fyibinho, dateformats::storedDate(v("jisixio")), v("cuwanli").toString(),
              v("rucudawei").toString(), v("bazu").toString(), QString::number(v("su").toLongLong())});
    if (ui::exec(&d) != QDialog::Accepted)
        return;

    const TbihaowuliForm2::Row row = d.row();
    const QString text = row.su;
    int su = 0;
    // The text is checked before the database is asked for anything. Only a whole number in range
    // leaves the switch; the other two results tell the user and end the edit with the row
    // unchanged.
    switch (stockrules::readQuantity(text, &su, true)) {
    case stockrules::Quantity::NotWhole:
        ui::info(this, QStringLiteral("出库数量必须是整数!"));
        return;
    case stockrules::Quantity::TooLarge:
        ui::info(this, stockrules::tooLargeText(QStringLiteral("出库数量")));
        return;
    case stockrules::Quantity::Whole:
        break;
    }
    ResultSet now;
    try {
        // The type comes from the stored row, not the grid, because the row may have changed or
        // gone while the dialog was open. An empty result skips the update, and the grids are
        // simply read again.
        now = DataModule1->query(QStringLiteral("select ricutype from rikau_n where ID = ?"), {id});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (!now.isEmpty()) {
        const QString refusal = quantityRefusal(intOf(now.field(QStringLiteral("ricutype"))), su);
        if (!refusal.isEmpty()) {
            ui::info(this, refusal);
            return;
        }
        // A receipt lowered below what has gone out, an issue raised past the rest, or a row moved
        // off a batch that needs it is refused whole.
        if (stockrules::writeJournalRowsOnPage(this, stockrules::Edit::Change, QStringLiteral("ID = ?"), {id}, [&] {
                DataModule1->exec(QStringLiteral("update rikau_n set yibinho = ?, jisixio = ?, cuwanli = ?, "
                                                 "rucudawei = ?, bazu = ?, su = ? where ID = ?"),
                                  {row.yibinho, dateformats::storedDateText(row.jisixio), row.cuwanli, row.rucudawei,
                                   row.bazu, su, id});
            }) == stockrules::Outcome::Refused)
            return;
    }
    // The vaccine's rows again, the corrected one current.
    Fbatch.reset();
    // The edit may have moved the row to another batch, where the old batch filter would hide it;
    // hence the whole vaccine is shown. Row 0 is only the fallback for when the ID is not found
    // afterwards.
    reload(0);
    if (const int row = dataRowOfId(ui->zuDBGridEh1, id); row >= 0)
        ui->zuDBGridEh1->setCurrentDataRow(row);
}

void TsanyuoutkauForm1::Button1Click()
{
    try {
        // Year and month are compared as six-digit texts, so a jisixio in the month before the
        // limit goes and one in the limit's own month stays. A row without a jisixio compares as
        // null and is kept. The grids read other tables and need no reload.
        DataModule1->exec(QStringLiteral("delete from sanyuoutkau where strftime('%Y%m', jisixio) < ?"),
                          {QStringLiteral("201303")});
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

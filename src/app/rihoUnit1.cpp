/*
 * Runs the stock-in workspace: the vaccine tree decides whose journal rows are shown, new
 * deliveries are collected as staged lines in riLisikau, and confirming turns them into journal
 * rows under one note number. Fjournal and Fstaged hold the rows behind the two grids, and the
 * commands look a row up by the grid's current data row, so a grid and its rows must change
 * together. Label11 carries the number of the pending note from the first staged line to the
 * confirmation. Corrections work on a clicked journal row and check the operator's right before
 * they start.
 */
#include "app/rihoUnit1.h"
#include "ui_rihoUnit1.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidgetItem>

#include "app/inputricuUnit2.h"
#include "app/rejiankeUnit1.h"
#include "app/ztypesUnit1.h"
#include "common/stockRules.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/dbgrid.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

using namespace stockviews;

namespace {

const QString kDeleteQuestion = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kNotNumbers = QStringLiteral("数量或价格不是有效的数字！");
const QString kQuantityNotPositive = QStringLiteral("入库数量必须是大于0的整数!");

// Movement type of the stock-in dialog's type box: "领取", "购进", "借苗".
int movementTypeOf(int boxIndex)
{
    // The box index is not the stored type: index 2 is stored as 7, while index 0, and also -1 for
    // an empty box, gives 0.
    switch (boxIndex) {
    case 1:
        return 1;
    case 2:
        return 7;
    default:
        return 0;
    }
}

QString numberText(const QVariant& v)
{
    return fields::decimalText(v.toDouble());
}

// The journal row's batch row: of the same batch number, the vaccine's own first.
const QString kBatchOfRow = QStringLiteral(
    "left join rikau_ci c on c.ID = coalesce("
    "(select min(c2.ID) from rikau_ci c2 where c2.yibinho = n.yibinho and c2.cname = n.cname), "
    "(select min(c2.ID) from rikau_ci c2 where c2.yibinho = n.yibinho)) ");
// The batch row's columns that the journal row lacks.
const QString kBatchColumns = QStringLiteral(
    "c.ID as batch_id_, c.dates, c.danwei, c.yiji, c.weigei, c.biweiho, c.bijianfa, "
    "c.zi, c.xiaohe, c.dahe, c.daxian, c.baozhang");

void setDate(QDateEdit* box, const QVariant& v)
{
    // A value that gives no valid date leaves the box at the date it already shows.
    const QDate d = dateformats::storedDate(v);
    if (d.isValid())
        box->setDate(d);
}

}  // namespace

TrihoForm1::TrihoForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TrihoForm1>())
{
    ui->setupUi(this);
    // These flags replace those of a dialog, so the workspace gets minimise and maximise buttons
    // like an ordinary window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The first four panels have equal minimum and maximum widths and so stay fixed; the fifth has
    // only a minimum and takes the remaining space. Callers of setStatus depend on this order:
    // panel 0 shows details of the clicked node or row, 1 last year's remainder and 4 the figures
    // of the year.
    for (int width : {150, 150, 250, 130, 150}) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setMinimumWidth(width);
        if (StatusPanels.size() < 4)
            panel->setMaximumWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        ui->StatusBar1->addWidget(panel, StatusPanels.size() == 4 ? 1 : 0);
        StatusPanels << panel;
    }
    // With stretch 0 the tree side keeps its width when the window grows, and the grids take the
    // gain.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({240, 960});
    ui->Splitter3->setStretchFactor(0, 3);
    ui->Splitter3->setStretchFactor(1, 2);

    // itemClicked comes from a mouse click only, so filling the tree or setting its current item
    // in code loads no journal; code that wants a reload calls ricuTreeView1Click itself.
    connect(ui->ricuTreeView1, &QTreeWidget::itemClicked, this, [this] { ricuTreeView1Click(); });
    connect(ui->yiriGridEh1, &DbGrid::cellClick, this, [this] { yiriGridEh1CellClick(); });
    connect(ui->rilistDBGridEh2, &DbGrid::cellClick, this, [this] { rilistDBGridEh2CellClick(); });
    connect(ui->NewSpeedButton27, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton27Click);
    connect(ui->NewSpeedButton29, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton29Click);
    connect(ui->NewSpeedButton30, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton30Click);
    connect(ui->NewSpeedButton5, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton5Click);
    connect(ui->NewSpeedButton6, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton6Click);
    connect(ui->NewSpeedButton1, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton1Click);
    connect(ui->NewSpeedButton31, &QAbstractButton::clicked, this, &TrihoForm1::NewSpeedButton31Click);
    FormCreate();
}

TrihoForm1::~TrihoForm1() = default;

void TrihoForm1::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->NewSpeedButton27->setEnabled(false);
    // The pages are switched by code alone, so the tab bar that would let the operator do it is
    // hidden.
    ui->PageControl3->tabBar()->hide();
    ui->PageControl3->setCurrentIndex(0);
    setupGrids();
    ui->yiriGridEh1->clearRows();
    // Emptied along with the grid, so that no row index can refer to rows that are not displayed.
    Fjournal = {};
    try {
        buildVaccineTree();
        buildDocTree();
        openStagingList();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        // The window stays open with whatever was built before the error, and the note number is
        // not read, because the staged rows may not have been loaded.
        return;
    }
    // A pending note number lives on in its staged rows.
    ui->Label11->setText(Fstaged.rows.isEmpty() ? QString() : Fstaged.value(0, QStringLiteral("ridanho")).toString());
}

void TrihoForm1::setupGrids()
{
    using dbgrid::col;
    using dbgrid::sumCol;
    using dbgrid::textCol;
    for (DbGrid* g : {ui->yiriGridEh1, ui->rilistDBGridEh2})
        applyGridLook(g);
    // The zhoncinpu1 column has its values from ricuTreeView1Click, which computes the running
    // balance and appends it to each row under that field name.
    ui->yiriGridEh1->setColumns(
        {textCol("rikaudate", "进出库时间", "小计", 84), col("ridanwei", "生产企业", 120), col("yiji", "疫苗剂型", 60),
         col("weigei", "规格", 70), col("yibinho", "批号", 90), col("jisixio", "失效期", 84),
         col("biweiho", "批准文号", 100), col("ricutype", "进出库类型", 70), sumCol("su", "进库数量", 64),
         col("zhoncinpu1", "进出货累计", 70), col("danwei", "单位", 44), col("rucudawei", "来源", 100),
         col("cuwanli", "对方管理员", 70), col("wanli", "本单位管理员", 80), col("sofei", "单价", 54),
         col("bazu", "备注", 90), col("yesnomain", "类型", 44), sumCol("yesfei", "付款金额", 70),
         col("yindex", "排列", 40), col("bijianfa", "批签发/进口编号", 110), col("ID", "ID", 50)});
    useWordsOf(ui->yiriGridEh1, QStringLiteral("ricuUniTable1"));
    ui->rilistDBGridEh2->setColumns(
        {textCol("ID", "编号", "小计", 50), col("cname", "疫苗名称", 110), col("ridanwei", "生产企业", 120),
         col("yiji", "疫苗剂型", 60), col("weigei", "规格", 70), col("yibinho", "批号", 90),
         col("jisixio", "失效期", 84), col("biweiho", "批准文号", 100), col("ricutype", "进出库类型", 70),
         col("su", "进库数量", 64), col("danwei", "单位", 44), col("rucudawei", "来源", 100),
         col("cuwanli", "对方管理员", 70), col("wanli", "本单位管理员", 80), col("sofei", "单价", 54),
         col("bazu", "备注", 90), col("yesnomain", "类型", 44), sumCol("xiji", "应付金额", 70),
         sumCol("yesfei", "付款金额", 70), col("yindex", "排列", 40), col("bijianfa", "批签发/进口编号", 110)});
}

// ---- helpers ------------------------------------------------------------------------------------

void TrihoForm1::setStatus(int panel, const QString& text)
{
    // value gives a null pointer for an index outside the list, so an unknown panel number is
    // ignored.
    if (QLabel* l = StatusPanels.value(panel))
        l->setText(text);
}

QString TrihoForm1::getPackText(const QString& name, const QString& batch, double quantity)
{
    return stockviews::getPackText(name, batch, quantity);
}

int TrihoForm1::getVaccineIndex(const QString& name)
{
    return vaccineOrder(name);
}

// ---- trees, journal and figures ---------------------------------------------------------------

void TrihoForm1::buildVaccineTree()
{
    QTreeWidgetItem* root = fillVaccineTree(ui->ricuTreeView1, QStringLiteral("进库疫苗"), CategoryState::Class);
    // After every rebuild the root is current, so the vaccine selected before is no longer the
    // selected node.
    ui->ricuTreeView1->setCurrentItem(root);
    root->setExpanded(true);
    // The check matters for an empty tree: child would return null for index -1, and setExpanded
    // would be called on it.
    if (root->childCount() > 0)
        root->child(root->childCount() - 1)->setExpanded(true);
}

void TrihoForm1::buildDocTree()
{
    fillNoteTree(ui->ridanTreeView1, QStringLiteral("入库单"), {0, 1, 2, 7});
}

void TrihoForm1::openStagingList()
{
    // The whole table is read without a filter, so all staged lines count as one pending note. Row
    // 0 later supplies the note number after a restart and the suggested source and deliverer for
    // the next line.
    Fstaged = rowsOf(DataModule1->query(QStringLiteral("select * from riLisikau")));
    ui->rilistDBGridEh2->setRows(Fstaged.fields, Fstaged.rows);
}

void TrihoForm1::showYearStats(const QString& name)
{
    setStatus(4, yearFiguresText(yearFigures(name, false)));
}

// Loads the journal of the selected vaccine; confirming and correcting call it as well to refresh
// the list. The node's level decides: the root empties the journal, a class changes only caption
// and status and leaves the rows, and a vaccine at level 2 runs the query.
void TrihoForm1::ricuTreeView1Click()
{
    ui->PageControl3->setCurrentIndex(0);
    QTreeWidgetItem* node = selectedNode(ui->ricuTreeView1);
    if (!node)
        return;
    ui->Panel6Caption->setText(node->text(0) + QStringLiteral(" 进货情况列表"));
    setStatus(0, QString::number(stateIndex(node)));
    // Buttons 5 and 6 correct or delete a journal row and wait for a click in the grid; button 27
    // stages a delivery and comes back below once a vaccine is selected.
    for (QAbstractButton* b : {ui->NewSpeedButton5, ui->NewSpeedButton6, ui->NewSpeedButton27})
        b->setEnabled(false);
    const int level = nodeLevel(node);
    if (level == 0) {
        Fjournal = {};
        ui->yiriGridEh1->clearRows();
        return;
    }
    if (level != 2)
        return;

    ui->NewSpeedButton27->setEnabled(true);
    const QString name = node->text(0);
    // The parent's state index is the class, and the query accepts it and the value two above it
    // in yesnomain: class 1 reads the rows with 1 and 3.
    const int cls = stateIndex(node->parent());
    try {
        // Every row of the vaccine's class counts in the running balance; only rows with a batch
        // row are listed.
        const ResultSet r = DataModule1->query(
            QStringLiteral("select n.*, ") + kBatchColumns + QStringLiteral(" from rikau_n n ") + kBatchOfRow +
                QStringLiteral("where n.cname = ? and n.yesnomain in (?, ?) order by n.ID"),
            {name, cls, cls + 2});
        // The sums are taken before rows are left out. Quantities of 100, -30 and 50 give balances
        // of 100, 70 and 120; if the second row has no batch row, the grid shows 100 and 120.
        const QVector<qint64> balance = runningSums(r, r.columnIndex(QStringLiteral("su")));
        const int batchCol = r.columnIndex(QStringLiteral("batch_id_"));
        Rows j;
        // batch_id_ only tells whether a batch row was found. Its name is skipped here and its
        // value removed from each row below, because names and values are matched by position.
        for (int c = 0; c < r.columnCount(); ++c)
            if (c != batchCol)
                j.fields << r.columns().at(c);
        j.fields << QStringLiteral("zhoncinpu1");
        for (int i = 0; i < r.rowCount(); ++i) {
            if (r.value(i, batchCol).isNull())
                continue;
            QVariantList row = r.row(i);
            row.removeAt(batchCol);
            // The balance goes last, where zhoncinpu1 stands in the field list. The index is that
            // of the query row, not of the shorter list being built.
            row << balance.at(i);
            j.rows << row;
        }
        // Replaced only after the result is complete, so a query that throws leaves the former
        // rows and their grid matching each other.
        Fjournal = std::move(j);
        ui->yiriGridEh1->setRows(Fjournal.fields, Fjournal.rows);
        showYearStats(name);
        int old = 0;
        DataModule1->getoldnian(name, old);
        setStatus(1, QStringLiteral("去年剩余：") + QString::number(old));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TrihoForm1::yiriGridEh1CellClick()
{
    const int r = ui->yiriGridEh1->currentDataRow();
    const QVariant su = Fjournal.value(r, QStringLiteral("su"));
    // Without a quantity there is nothing to describe, and the row commands are not enabled.
    if (su.isNull())
        return;
    try {
        // Only incoming rows have their quantity broken down into packs; for an out-going row,
        // with a negative su, panel 0 keeps its text.
        if (su.toLongLong() > 0)
            setStatus(0, QStringLiteral("ID:") + Fjournal.value(r, QStringLiteral("ID")).toString() +
                             QStringLiteral("   ") +
                             getPackText(Fjournal.value(r, QStringLiteral("cname")).toString(),
                                         Fjournal.value(r, QStringLiteral("yibinho")).toString(), su.toDouble()));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Reached after a database error too, since the pack text is mere information and the commands
    // do not depend on it.
    for (QAbstractButton* b : {ui->NewSpeedButton6, ui->NewSpeedButton5, ui->NewSpeedButton1})
        b->setEnabled(true);
}

void TrihoForm1::rilistDBGridEh2CellClick()
{
    const int r = ui->rilistDBGridEh2->currentDataRow();
    const QVariant su = Fstaged.value(r, QStringLiteral("su"));
    // The same rule as in the journal grid: no quantity, no details and no delete command.
    if (su.isNull())
        return;
    try {
        if (su.toLongLong() > 0)
            setStatus(0, getPackText(Fstaged.value(r, QStringLiteral("cname")).toString(),
                                     Fstaged.value(r, QStringLiteral("yibinho")).toString(), su.toDouble()));
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Deleting needs a chosen line, so button 29 is enabled by a click and switched off again by
    // the deletion itself.
    ui->NewSpeedButton29->setEnabled(true);
}

// ---- staging ----------------------------------------------------------------------------------

void TrihoForm1::listDeliverers(TinputcicuForm2& d)
{
    const auto b = d.boxes();
    // The latest entries come first. Callers set the edit texts after this call, because adding an
    // item to an empty combo box makes that item current and would overwrite a text set earlier.
    const ResultSet up = DataModule1->query(
        QStringLiteral("select cname, danweiName from danweiname where stype = 2 order by ID desc"));
    for (int r = 0; r < up.rowCount(); ++r) {
        // Either column may be null and then adds nothing to its box, so entries at the same
        // position in the two boxes need not belong together.
        if (!up.value(r, 0).isNull())
            b.Edit14->addItem(up.value(r, 0).toString());
        if (!up.value(r, 1).isNull())
            b.Edit15->addItem(up.value(r, 1).toString());
    }
}

void TrihoForm1::NewSpeedButton27Click()
{
    // Taken once, before the dialog opens, so rikaudate and Postdate of the line agree even when
    // the dialog stays open past midnight. The enter callback refers to this local variable and
    // must not run after this method has returned.
    const QDate today = sysclock::today();
    StagedLine line;
    line.page = this;
    line.right = rights::kStockIn;
    // A text shorter than three characters, such as an empty label or a lone dash, counts as no
    // number. A longer one is kept, so later lines join the pending note instead of drawing a
    // number each.
    line.makeNumber = [this] {
        if (ui->Label11->text().length() < 3)
            ui->Label11->setText(newNoteNumber(QStringLiteral("RI"), QStringLiteral("riDanHo")));
    };
    line.tree = ui->ricuTreeView1;
    line.stagingTable = QStringLiteral("riLisikau");
    line.reopen = [this] { openStagingList(); };
    line.grid = ui->rilistDBGridEh2;
    // Asks for one delivery and returns the column values of its staged row, or nullopt when the
    // operator cancels or an entry is refused; it writes nothing to the tables itself. The node
    // must have a parent, whose text is the category for the name list.
    line.enter = [this, &today](QTreeWidgetItem* node) -> std::optional<Values> {
        const QString name = node->text(0);
        const QString category = node->parent()->text(0);

        TinputcicuForm2 d(this);
        const auto b = d.boxes();
        // The box index is stored as yesnomain; class 1 selects 1 and every other class 0.
        b.ComboBox4->setCurrentIndex(stateIndex(node->parent()) == 1 ? 1 : 0);
        b.CheckBox1->hide();
        const ResultSet names = DataModule1->query(
            QStringLiteral("select cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {category});
        for (int r = 0; r < names.rowCount(); ++r)
            b.Edit1->addItem(names.value(r, 0).toString());
        // Locked, so the operator cannot move the line to another vaccine. Filling the list has
        // made its first name current, which is why both branches below set the text again.
        b.Edit1->setEnabled(false);

        // The newest row of type 0 or 1 that has a batch row serves as a template for the entry; a
        // borrowing, type 7, is not used for it.
        const ResultSet last = DataModule1->query(
            QStringLiteral("select n.*, ") + kBatchColumns + QStringLiteral(" from rikau_n n ") + kBatchOfRow +
                QStringLiteral("where n.ricutype in (0, 1) and n.cname = ? and c.ID is not null order by n.ID desc "
                               "limit 1"),
            {name});
        // A vaccine without such a row gets only its name, and the other boxes keep the dialog's
        // initial contents.
        if (last.isEmpty()) {
            b.Edit1->setEditText(name);
        } else {
            auto v = [&last](const char* f) { return last.field(QLatin1String(f)); };
            auto text = [&v](const char* f) { return TrimOrDash(v(f).toString()); };
            b.Edit1->setEditText(v("cname").toString());
            b.Edit2->setText(text("barcode"));
            b.Edit3->setText(text("ridanwei"));
            b.Edit5->setText(text("weigei"));
            b.Edit6->setText(text("yibinho"));
            b.Edit7->setText(text("biweiho"));
            b.Edit8->setText(text("bijianfa"));
            b.ComboBox3->setEditText(text("danwei"));
            b.ComboBox2->setCurrentIndex(intOf(v("yiji")));
            setDate(b.DateTimePicker1, v("jisixio"));
            // Type and box index are the same for 0 and 1, the only types the query returns; 7
            // would first have to be turned back into index 2.
            b.ComboBox1->setCurrentIndex(intOf(v("ricutype")));
            // The quantity is not taken from the template. It starts at 0, which the check after
            // the dialog refuses, so the operator has to enter one.
            b.Edit9->setText(QStringLiteral("0"));
            b.Edit13->setText(v("wendu").isNull() ? QStringLiteral("5℃") : text("wendu"));
            b.Edit4->setText(numberText(v("sofei")));
            b.Edit17->setText(numberText(v("jihofei")));
            setDate(b.DateTimePicker2, v("dates"));
            b.Edit10->setText(v("bazu").toString());
            b.Edit16->setText(QString::number(getVaccineIndex(name)));
            // The pack sizes are looked up for the batch number now in Edit6, so that box has to
            // be filled first.
            int zi = 0, xiaohe = 0, dahe = 0, daxian = 0;
            DataModule1->setfasu_2(name, b.Edit6->text(), zi, xiaohe, dahe, daxian);
            b.Edit11->setText(QString::number(zi));
            b.Edit18->setText(QString::number(xiaohe));
            b.Edit19->setText(QString::number(dahe));
            b.Edit20->setText(QString::number(daxian));
        }

        listDeliverers(d);
        b.Edit15->setEditText(QStringLiteral("-"));
        b.Edit14->setEditText(QStringLiteral("-"));
        // Once a note has lines, its first line suggests source and deliverer for the next one; a
        // null there leaves the dash.
        if (!Fstaged.rows.isEmpty()) {
            if (!Fstaged.value(0, QStringLiteral("rucudawei")).isNull())
                b.Edit15->setEditText(Fstaged.value(0, QStringLiteral("rucudawei")).toString());
            if (!Fstaged.value(0, QStringLiteral("cuwanli")).isNull())
                b.Edit14->setEditText(Fstaged.value(0, QStringLiteral("cuwanli")).toString());
        }

        ui::exec(&d);
        // The dialog's own yesOK flag decides, not the result of exec.
        if (!d.yesOK)
            return std::nullopt;

        int q = 0;
        double price = 0, cost = 0;
        int order = 0;
        // Parsing comes before the range check, so "abc" as a quantity is reported as no number
        // and 0 or -5 as not positive. The first failure ends the evaluation, and the values left
        // at 0 are never used.
        if (!fields::readWhole(b.Edit9->text(), &q) || !fields::readDecimal(b.Edit4->text(), &price) ||
            !fields::readDecimal(b.Edit17->text(), &cost) || !fields::readWhole(b.Edit16->text(), &order)) {
            ui::info(this, kNotNumbers);
            return std::nullopt;
        }
        if (q <= 0) {
            ui::info(this, kQuantityNotPositive);
            return std::nullopt;
        }
        const QString todayText = dateformats::storedDateText(today);
        // yesfei is reckoned from the purchase price in jihofei, not from sofei: 12 units at 3.25
        // give 39.00. The type box goes through movementTypeOf, since its index is not always the
        // type.
        return Values{{"rikaudate", todayText},
                      {"cname", b.Edit1->currentText()},
                      {"barcode", QStringLiteral("-")},
                      {"ridanwei", TrimOrDash(b.Edit3->text())},
                      {"yiji", b.ComboBox2->currentIndex()},
                      {"weigei", TrimOrDash(b.Edit5->text())},
                      {"yibinho", TrimOrDash(b.Edit6->text())},
                      {"jisixio", dateformats::storedDateText(b.DateTimePicker1->date())},
                      {"biweiho", TrimOrDash(b.Edit7->text())},
                      {"bijianfa", TrimOrDash(b.Edit8->text())},
                      {"ricutype", movementTypeOf(b.ComboBox1->currentIndex())},
                      {"su", q},
                      {"weifan", 0},
                      {"danwei", TrimOrDash(b.ComboBox3->currentText())},
                      {"jihofei", cost},
                      {"sofei", price},
                      {"yesfei", roundCents(q * cost)},
                      {"yesnomain", b.ComboBox4->currentIndex()},
                      {"dates", dateformats::storedDateText(b.DateTimePicker2->date())},
                      {"ricuyes", 0},
                      {"lanrisu", 0},
                      {"lancusu", 0},
                      {"cusu", 0},
                      {"rucudawei", TrimOrDash(b.Edit15->currentText())},
                      {"wendu", TrimOrDash(b.Edit13->text())},
                      {"ridanho", TrimOrDash(ui->Label11->text())},
                      {"cuwanli", TrimOrDash(b.Edit14->currentText())},
                      {"wanli", TrimOrDash(LoginDisplayName)},
                      {"bazu", TrimOrDash(b.Edit10->text())},
                      {"yindex", order},
                      {"Postdate", todayText},
                      {"cuyaoji", 0},
                      {"daxian", 0},
                      {"dahe", 0},
                      {"xiaohe", 0},
                      {"zi", 0}};
    };
    stageLine(line);
}

void TrihoForm1::NewSpeedButton29Click()
{
    const int r = ui->rilistDBGridEh2->currentDataRow();
    // The current row may be missing from the staged rows, for example when the list is empty, and
    // then nothing is asked or deleted.
    if (!Fstaged.has(r))
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    // Stays off until another line is clicked, so a second press cannot delete the line that has
    // moved up into this place.
    ui->NewSpeedButton29->setEnabled(false);
    try {
        deleteStagedLine(QStringLiteral("riLisikau"), Fstaged, r, ui->rilistDBGridEh2, [this] { openStagingList(); });
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TrihoForm1::NewSpeedButton30Click()
{
    // Checked before the question, so the operator is not asked to confirm an empty note.
    if (Fstaged.rows.isEmpty()) {
        ui::info(this, QStringLiteral("出库表中没有数据，如何入库？"));
        return;
    }
    if (!ui::warningYesNo(this, QStringLiteral("一旦确认入库，将不能更改，确定要入库吗？")))
        return;
    const QString today = dateformats::storedDateText(sysclock::today());
    // Describes the note for confirmOnPage: where its lines are staged, which field holds the
    // quantity, and how one line becomes a journal row.
    StagedNote note;
    note.stagingTable = QStringLiteral("riLisikau");
    note.quantityField = QStringLiteral("su");
    note.refusedText = QStringLiteral("入库表中有入库数量不大于0的疫苗（%1 %2），不能入库！");
    note.numbersTable = QStringLiteral("riDanHo");
    // The label was restored from the staged rows at start, so a note begun in an earlier session
    // is confirmed under the number it already had.
    note.number = ui->Label11->text();
    note.numberField = QStringLiteral("ridanho");
    // Builds the journal values of one staged line; the quantity is the one handed in, not read
    // again from the line. rikaudate keeps the day of staging and Postdate gets the day of
    // confirming: staged on Monday and confirmed on Wednesday, the row holds both days. The note
    // number changes its field name from ridanho to ricudanho, and wanli names the user who
    // confirms, who may differ from the one who staged.
    note.journalRow = [&today](const ResultSet& st, int r, qint64 q) {
        auto v = [&st, r](const char* f) { return st.value(r, QLatin1String(f)); };
        Values journal;
        for (const char* f : {"cname", "barcode", "yibinho", "ridanwei", "ricutype", "jihofei", "sofei", "yesfei",
                              "yesnomain", "rucudawei", "cuwanli", "bazu", "yindex", "cuyaoji"})
            journal.append({QLatin1String(f), v(f)});
        journal.append({QStringLiteral("rikaudate"), dateformats::storedDateText(dateformats::storedDate(v("rikaudate")))});
        journal.append({QStringLiteral("jisixio"), dateformats::storedDateText(dateformats::storedDate(v("jisixio")))});
        journal.append({QStringLiteral("su"), q});
        journal.append({QStringLiteral("wanli"), TrimOrDash(LoginDisplayName)});
        journal.append({QStringLiteral("ricudanho"), v("ridanho")});
        journal.append({QStringLiteral("Postdate"), today});
        return journal;
    };
    // The journal has no dates column; this value belongs to the batch row and is therefore passed
    // separately.
    note.batchDate = [](const ResultSet& st, int r) {
        return QVariant(dateformats::storedDateText(dateformats::storedDate(st.value(r, QStringLiteral("dates")))));
    };
    // On false the method ends here without reloading the trees or emptying the label, so the
    // pending note can be confirmed again.
    if (!confirmOnPage(
            this, note, ui->Label11, [] { return newNoteNumber(QStringLiteral("RI"), QStringLiteral("riDanHo")); },
            [this] { openStagingList(); }))
        return;
    try {
        openStagingList();
        buildDocTree();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Reloads the journal of the selected vaccine so that its new rows and balances appear; it
    // reports its own database errors.
    ricuTreeView1Click();
    // Only an emptied label makes the next staged line draw a fresh number, so this must follow
    // the confirmation and not precede it.
    ui->Label11->clear();
}

// ---- corrections of journal rows ------------------------------------------------------------

void TrihoForm1::NewSpeedButton5Click()
{
    if (!stockviews::hasRight(this, rights::kInEdit))
        return;
    const int r = ui->yiriGridEh1->currentDataRow();
    if (!Fjournal.has(r))
        return;
    auto v = [this, r](const char* f) { return Fjournal.value(r, QLatin1String(f)); };
    const int type = intOf(v("ricutype"));
    // These are the types that movementTypeOf can produce, so rows of other movements cannot be
    // changed through this dialog.
    if (type != 0 && type != 1 && type != 7) {
        ui::info(this, QStringLiteral("只能修改领取和购进的疫苗！"));
        return;
    }
    ui->NewSpeedButton5->setEnabled(false);
    // Vaccine and batch number select the rows to update. They are taken from the row before the
    // dialog opens, and their boxes are locked, so the update cannot reach another batch.
    const QVariant name = v("cname");
    const QVariant batch = v("yibinho");
    try {
        TinputcicuForm2 d(this);
        const auto b = d.boxes();
        d.setWindowTitle(QStringLiteral("入库修改："));
        b.Edit1->addItem(name.toString());
        b.Edit1->setCurrentIndex(0);
        b.Edit1->setEnabled(false);
        b.Edit6->setEnabled(false);
        b.Edit2->setText(v("barcode").toString());
        b.Edit3->setText(v("ridanwei").toString());
        b.ComboBox2->setCurrentIndex(intOf(v("yiji")));
        b.Edit5->setText(v("weigei").toString());
        b.Edit6->setText(batch.toString());
        setDate(b.DateTimePicker1, v("jisixio"));
        b.Edit7->setText(v("biweiho").toString());
        b.Edit8->setText(v("bijianfa").toString());
        // A borrowing (type 7) has no item at its index and shows an empty type box.
        if (!v("ricutype").isNull())
            b.ComboBox1->setCurrentIndex(type < b.ComboBox1->count() ? type : -1);
        b.Edit9->setText(QString::number(v("su").toLongLong()));
        b.ComboBox3->setEditText(v("danwei").toString());
        setDate(b.DateTimePicker2, v("dates"));
        if (!v("wendu").isNull())
            b.Edit13->setText(v("wendu").toString());
        b.Edit4->setText(numberText(v("sofei")));
        b.ComboBox4->setCurrentIndex(intOf(v("yesnomain")));
        b.Edit10->setText(v("bazu").toString());
        b.Edit17->setText(numberText(v("jihofei")));
        d.re = true;
        d.setAcceptText(QStringLiteral("修改"));
        b.CheckBox1->hide();
        listDeliverers(d);
        if (!v("rucudawei").isNull())
            b.Edit15->setEditText(v("rucudawei").toString());
        if (!v("cuwanli").isNull())
            b.Edit14->setEditText(v("cuwanli").toString());

        ui::exec(&d);
        if (d.yesOK) {
            // Both updates use this one text, so journal and batch row name the same manufacturer.
            const QString maker = TrimOrDash(b.Edit3->text());
            const QString expiry = dateformats::storedDateText(b.DateTimePicker1->date());
            // The condition names the batch and the vaccine, not the ID of the clicked row: maker
            // and expiry change on all journal rows of the batch, out-going ones included. If a
            // batch came in twice and went out five times, seven rows are updated.
            stockrules::writeJournalRowsOnPage(this, stockrules::Edit::Change, QStringLiteral("yibinho = ? and cname = ?"),
                                               {batch, name}, [&] {
                DataModule1->exec(
                    QStringLiteral("update rikau_n set ridanwei = ?, jisixio = ? where yibinho = ? and cname = ?"),
                    {maker, expiry, batch, name});
                // The remaining details exist only in rikau_ci, which is why they are changed
                // there. The four pack counts return to 0, the value a newly staged line also has.
                DataModule1->exec(QStringLiteral("update rikau_ci set yiji = ?, weigei = ?, dates = ?, ridanwei = ?, "
                                                 "biweiho = ?, bijianfa = ?, danwei = ?, zi = 0, xiaohe = 0, dahe = 0, "
                                                 "daxian = 0 where yibinho = ? and cname = ?"),
                                  {b.ComboBox2->currentIndex(), TrimOrDash(b.Edit5->text()),
                                   dateformats::storedDateText(b.DateTimePicker2->date()), maker, TrimOrDash(b.Edit7->text()),
                                   TrimOrDash(b.Edit8->text()), TrimOrDash(b.ComboBox3->currentText()), batch, name});
            });
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Runs after a cancelled dialog and after an error too; the reload shows what is really stored
    // and switches the row commands off until a row is clicked.
    ricuTreeView1Click();
}

void TrihoForm1::NewSpeedButton6Click()
{
    if (!stockviews::hasRight(this, rights::kInEdit))
        return;
    const int r = ui->yiriGridEh1->currentDataRow();
    if (!Fjournal.has(r))
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    // Off even when the deletion is refused below; the operator has to click a row again first.
    ui->NewSpeedButton6->setEnabled(false);
    try {
        // A batch with a row of type 3, 4, 5, 6 or 8 counts as issued, and the test goes by batch
        // number alone, whatever the vaccine. A row of type 6 would find itself in this query, so
        // it is exempt; one of type 3 does find itself and is refused here.
        if (intOf(Fjournal.value(r, QStringLiteral("ricutype"))) != 6 &&
            !DataModule1
                 ->query(QStringLiteral("select 1 from rikau_n where yibinho = ? and ricutype in (3, 4, 5, 6, 8) limit 1"),
                         {Fjournal.value(r, QStringLiteral("yibinho"))})
                 .isEmpty()) {
            ui::info(this, QStringLiteral("该批号的疫苗已有出库，不能删除！"));
            return;
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
        // If the check itself fails, nothing may be deleted, because it is unknown whether the
        // batch has been issued.
        return;
    }
    // Only a refusal keeps the row in the list. dropRow gets the grid together with Fjournal,
    // since their row indexes have to go on matching.
    if (stockrules::deleteJournalRowOnPage(this, Fjournal.value(r, QStringLiteral("ID"))) != stockrules::Outcome::Refused)
        dropRow(ui->yiriGridEh1, Fjournal, r);
}

void TrihoForm1::NewSpeedButton1Click()
{
    if (!stockviews::hasRight(this, rights::kInEdit))
        return;
    const int r = ui->yiriGridEh1->currentDataRow();
    if (!Fjournal.has(r))
        return;
    ui->NewSpeedButton1->setEnabled(false);
    TjiankeForm1 d(this);
    d.setWindowTitle(QStringLiteral("修改") + Fjournal.value(r, QStringLiteral("cname")).toString() +
                     QStringLiteral("价格："));
    d.setPrice(numberText(Fjournal.value(r, QStringLiteral("sofei"))));
    if (ui::exec(&d) != QDialog::Accepted)
        return;
    double price = 0;
    // Text that is no number ends the command before anything is written.
    if (!fields::readDecimal(d.price(), &price))
        return;
    const QVariant id = Fjournal.value(r, QStringLiteral("ID"));
    // An out-going row's amount is its quantity at this price; a stock-in row's follows its purchase price.
    if (stockrules::writeJournalRowsOnPage(this, stockrules::Edit::Change, QStringLiteral("ID = ?"), {id}, [&] {
            // The price is bound twice, for sofei and for the product. With su = -4 and a price of
            // 12.5 yesfei becomes 50.00; with su = 4 it stays as it was.
            DataModule1->exec(QStringLiteral("update rikau_n set sofei = ?, "
                                             "yesfei = case when su < 0 then round(-su * ?, 2) else yesfei end "
                                             "where ID = ?"),
                              {price, price, id});
        }) == stockrules::Outcome::Refused)
        return;
    try {
        // Read back because the database computes yesfei, so the list shows the stored amount and
        // not a second calculation.
        const ResultSet now =
            DataModule1->query(QStringLiteral("select sofei, yesfei from rikau_n where ID = ?"), {id});
        if (!now.isEmpty()) {
            // Changing the two cells is enough: the quantity is untouched, so the running balances
            // still hold and the journal need not be queried again.
            Fjournal.rows[r][Fjournal.index(QStringLiteral("sofei"))] = now.value(0, 0);
            Fjournal.rows[r][Fjournal.index(QStringLiteral("yesfei"))] = now.value(0, 1);
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    ui->yiriGridEh1->setRows(Fjournal.fields, Fjournal.rows);
    // Set again after the rows were replaced, so the operator stays on the corrected row.
    ui->yiriGridEh1->setCurrentDataRow(r);
}

void TrihoForm1::NewSpeedButton31Click()
{
    if (!stockviews::hasRight(this, rights::kTypes))
        return;
    {
        // The inner block destroys the dialog before the tree is rebuilt.
        TztypesForm1 d(this);
        ui::exec(&d);
    }
    try {
        // The dialog's result is not looked at, so the tree is rebuilt however it was closed. The
        // root becomes current, while the journal grid keeps its rows until a node is clicked.
        buildVaccineTree();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

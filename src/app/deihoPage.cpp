/*
 * Runs the returns page: a vaccine is picked in the tree, its return is entered in a dialog,
 * staged in deihoLisikau and later confirmed into the journal. Quantities carry their direction in
 * the sign of su, positive for type 2 and negative for types 5, 6 and 8, so a plain sum of su
 * gives the stock. Label7 holds the pending note number, which comes back from the staged rows
 * when the page is shown and is cleared after a confirmation. Fstaged and Fconfirmed mirror the
 * two lower grids row for row, so rows and grid must change together.
 */
#include "app/deihoPage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <type_traits>

#include "app/duweiUnit2.h"
#include "common/notePrint.h"
#include "app/xianweiUnit2.h"
#include "common/stockRules.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/dateformats.h"
#include "platform/textcodec.h"
#include "platform/clock.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"
#include "ui_deihoPage.h"

using namespace stockviews;

namespace {

const QString kDeleteQuestion = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kModule = QStringLiteral("退货管理");
const QString kNotWhole = QStringLiteral("退货数量“%1”不是有效的整数！");
const QString kNotPositive = QStringLiteral("退货数量必须是大于0的整数!");
// %1 is the vaccine, %2 the batch and %3 what is left. Staging and confirming both use this text,
// so the order of the places must stay the same for both.
const QString kAboveStock = QStringLiteral("%1 批号%2 的剩余数量只有%3，退货数量不能大于剩余数量！");

// Outgoing returns take stock out; a return from a lower unit brings it back.
bool outgoing(int type)
{
    return type == 5 || type == 6 || type == 8;
}

// Length in bytes, not characters: a Chinese character of this code page counts as two and an
// ASCII letter as one.
int bytes936(const QString& s)
{
    return int(textcodec::toCodePage936(s).size());
}

// The text as a buffer of that many bytes of code page 936 holds it: cut before the first
// character that does not fit whole. Null stays null.
QVariant cutToWidth(const QVariant& v, int width)
{
    if (v.isNull())
        return v;
    const QString s = v.toString();
    int used = 0, end = 0;
    while (end < s.size()) {
        // A surrogate pair is measured and kept as one unit, so the cut never leaves half a
        // character behind.
        const int len = s.at(end).isHighSurrogate() && end + 1 < s.size() ? 2 : 1;
        const int b = bytes936(s.mid(end, len));
        // With a width of 30, 15 Chinese characters fit exactly. After 29 ASCII letters a Chinese
        // character would make 31, so the text ends at 29 and nothing behind that character is
        // tried, even if it is narrower.
        if (used + b > width)
            break;
        used += b;
        end += len;
    }
    return s.left(end);
}

// Name and batch checks of the dialogs count bytes of code page 936, so that a vaccine name of
// two Chinese characters passes.
bool longEnough(const QString& s, int minimum)
{
    return bytes936(s) >= minimum;
}

double numberOf(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// The named values of a line, in that order, for an insert.
Values pick(const QVariantMap& line, std::initializer_list<const char*> names)
{
    // A name that the line lacks gives a null value rather than an error, so a misspelt column
    // name here would silently write null.
    Values out;
    for (const char* n : names)
        out.append({QLatin1String(n), line.value(QLatin1String(n))});
    return out;
}

// The quantity of a staged line when it moves stock the way its type does, else 0.
qint64 returnedQuantity(const ResultSet& st, int r)
{
    // The sign has to agree with the type: type 2 with su 5 and type 6 with su -5 both give 5,
    // while type 2 with -5, type 6 with 5 or an unknown type gives 0. Confirming uses this result
    // to find lines whose quantity is wrong.
    const int type = intOf(st.value(r, QStringLiteral("ricutype")));
    const qint64 su = st.value(r, QStringLiteral("su")).toLongLong();
    if (type == 2 && su > 0)
        return su;
    return outgoing(type) && su < 0 ? -su : 0;
}

// The batch record of sanyuoutkau, which no window reads: made by the first line of a batch,
// grown by the others.
void recordBatch(const QVariantMap& line, double jihofei)
{
    // This su is signed, so an outgoing line lowers the record. For a batch without a record,
    // lines of 10 and then -4 leave su and sanyu at 6, while lanrisu stays at the 10 of the first
    // line because the update does not touch it.
    const qint64 su = line.value(QStringLiteral("su")).toLongLong();
    const ResultSet kept =
        DataModule1->query(QStringLiteral("select ID from sanyuoutkau where cname = ? and yibinho = ? order by ID limit 1"),
                           {line.value(QStringLiteral("cname")), line.value(QStringLiteral("yibinho"))});
    if (!kept.isEmpty()) {
        DataModule1->exec(QStringLiteral("update sanyuoutkau set su = su + ?, sanyu = sanyu + ? where ID = ?"),
                          {su, su, kept.field(QStringLiteral("ID"))});
        return;
    }
    // These names must be keys of the map that NewSpeedButton8Click builds for a journal row.
    // jihofei is not among them, which is why it comes in as a separate argument.
    Values rec = pick(line, {"rikaudate", "cname", "barcode", "ridanwei", "yibinho", "jisixio", "ricutype", "su",
                             "sofei", "yesnomain", "rucudawei", "cuwanli", "bazu", "yindex"});
    rec.append({QStringLiteral("jihofei"), jihofei});
    rec.append({QStringLiteral("sanyu"), su});
    rec.append({QStringLiteral("lanrisu"), su});
    rec.append({QStringLiteral("wanli"), LoginDisplayName});
    for (const char* f : {"yiji", "ricuyes", "lancusu", "zi", "xiaohe", "dahe", "daxian"})
        rec.append({QLatin1String(f), 0});
    for (const char* f : {"weigei", "biweiho", "bijianfa", "danwei"})
        rec.append({QLatin1String(f), QString()});
    rec.append({QStringLiteral("dates"), QStringLiteral("1899-12-30")});
    insertRow(QStringLiteral("sanyuoutkau"), rec);
}

}  // namespace

TdeihoPage::TdeihoPage(QWidget* parent) : QWidget(parent), ui(new Ui::TdeihoPage)
{
    ui->setupUi(this);
    // Needs the widgets that setupUi has just made; changeEvent calls it again for later font
    // changes.
    applyOwnFonts();
    ui->deihoSplitter->setStretchFactor(0, 1);
    ui->deihoSplitter->setStretchFactor(1, 1);
    ui->deihoLeftSplitter->setStretchFactor(0, 3);
    ui->deihoLeftSplitter->setStretchFactor(1, 1);
    ui->LisShoView1->setColumnWidth(0, 100);
    ui->LisShoView1->setColumnWidth(1, 65);
    ui->LisShoView1->setColumnWidth(2, 65);
    setupGrids();

    connect(ui->deihoTreeView1, &QTreeWidget::itemClicked, this, [this] { deihoTreeView1Click(); });
    connect(ui->deihoGridEh1, &DbGrid::cellClick, this, [this] { deihoGridEh1CellClick(); });
    connect(ui->deihoyesGridEh2, &DbGrid::cellClick, this, [this] { deihoyesGridEh2CellClick(); });
    // This slot takes the button as an argument, since the button's Tag decides the type of
    // return. The other two outgoing buttons have slots of their own that pass themselves on to
    // it.
    connect(ui->NewSpeedButton16, &QAbstractButton::clicked, this,
            [this] { NewSpeedButton16Click(ui->NewSpeedButton16); });
    connect(ui->NewSpeedButton4, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton4Click);
    connect(ui->NewSpeedButton26, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton26Click);
    connect(ui->NewSpeedButton3, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton3Click);
    connect(ui->NewSpeedButton18, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton18Click);
    connect(ui->NewSpeedButton8, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton8Click);
    connect(ui->NewSpeedButton9, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton9Click);
    connect(ui->NewSpeedButton5, &QAbstractButton::clicked, this, &TdeihoPage::NewSpeedButton5Click);
}

TdeihoPage::~TdeihoPage() = default;

QCheckBox* TdeihoPage::tableLinesBox() const { return ui->CheckBox3; }

void TdeihoPage::changeEvent(QEvent* e)
{
    // A new font on the page would otherwise reach the panel and the button without their own
    // family and weight. Setting the children's fonts sends the event to them and not to this
    // page, so this does not call itself again.
    if (e->type() == QEvent::FontChange)
        applyOwnFonts();
    QWidget::changeEvent(e);
}

void TdeihoPage::applyOwnFonts()
{
    // Starts from the page's font, so the size follows the page and only the family is replaced.
    // The panel gets the font before bold is switched on, which leaves bold to the button alone.
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体")});
    ui->Panel25->setFont(f);
    f.setBold(true);
    ui->NewSpeedButton8->setFont(f);
}

void TdeihoPage::setupGrids()
{
    using dbgrid::col;
    using dbgrid::sumCol;
    using dbgrid::textCol;
    for (DbGrid* g : {ui->deihoGridEh1, ui->deihoyesGridEh2}) {
        applyGridLook(g);
        g->setFooterColor(palette().color(QPalette::Window));
    }
    // The field su is shown in two columns of this grid, under 退货数量 and again at the end under
    // 进库数量. Outgoing lines therefore show a negative number in both.
    ui->deihoGridEh1->setColumns(
        {textCol("ID", "编号", "小计", 50), col("rikaudate", "退货时间", 84), col("cname", "疫苗名称", 110),
         col("barcode", "条形码", 90), col("yibinho", "批号", 90), col("jisixio", "失效期", 84),
         col("ricutype", "退货类型", 70), sumCol("su", "退货数量", 70), col("rucudawei", "退货单位", 110),
         col("sanyu", "剩余数量", 70), col("cuwanli", "对方管理员", 80), col("wanli", "本单位管理员", 84),
         col("sofei", "单价", 56), col("bazu", "备注", 100), sumCol("yesfei", "付款金额", 70),
         col("yindex", "排列", 50), col("su", "进库数量", 70)});
    useWordsOf(ui->deihoGridEh1, QStringLiteral("deihoListiQuery1"));
    ui->deihoyesGridEh2->setColumns(
        {textCol("rikaudate", "退货时间", "小计", 84), col("ridanwei", "生产厂家", 130), col("yibinho", "批号", 90),
         col("jisixio", "失效期", 84), col("ricutype", "进出库类型", 76), col("su", "退货数量", 70),
         col("rucudawei", "退货单位", 110), col("cuwanli", "对方管理员", 80), col("wanli", "本单位管理员", 84),
         col("sofei", "单价", 56), col("bazu", "备注", 100), col("yindex", "排列", 50),
         col("yesnomain", "免费收费", 64)});
    useWordsOf(ui->deihoyesGridEh2, QStringLiteral("deihoUniQuery1"));
}

// ---- helpers ------------------------------------------------------------------------------------

void TdeihoPage::setStatus(int panel, const QString& text)
{
    setPanelText(Fhost.StatusBar1, panel, text);
}

void TdeihoPage::openStagingList()
{
    // Reads the whole staging table, not just the lines of one vaccine or note. Handlers use the
    // grid's data row as an index into Fstaged, so the two are replaced together. Database errors
    // are left to the callers, which show them.
    Fstaged = rowsOf(DataModule1->query(QStringLiteral("select * from deihoLisikau")));
    ui->deihoGridEh1->setRows(Fstaged.fields, Fstaged.rows);
}

// ---- page and tree ------------------------------------------------------------------------------

void TdeihoPage::TabSheet4Show()
{
    enable(ui->NewSpeedButton16, false);
    enable(Fhost.NewSpeedButton6, false);
    // If either list cannot be read, the page keeps its old note number and the state of
    // NewSpeedButton8, since the return below skips both.
    try {
        fillReturnTree();
        openStagingList();
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    // A pending note number lives on in its staged rows.
    ui->Label7->setText(Fstaged.rows.isEmpty() ? QString() : Fstaged.value(0, QStringLiteral("ridanho")).toString());
    enable(ui->NewSpeedButton8, !Fstaged.rows.isEmpty());
}

void TdeihoPage::fillReturnTree()
{
    QTreeWidgetItem* root = fillVaccineTree(ui->deihoTreeView1, QStringLiteral("疫苗分类"), CategoryState::Class);
    root->setExpanded(true);
    ui->deihoTreeView1->setCurrentItem(root);
    // The last category ends up selected and open; with no categories the root stays selected.
    // Selecting from code does not raise itemClicked, so deihoTreeView1Click does not run until
    // the user clicks a node.
    if (root->childCount() > 0) {
        QTreeWidgetItem* last = root->child(root->childCount() - 1);
        last->setExpanded(true);
        ui->deihoTreeView1->setCurrentItem(last);
    }
}

void TdeihoPage::deihoTreeView1Click()
{
    QTreeWidgetItem* node = selectedNode(ui->deihoTreeView1);
    if (!node)
        return;
    const QString name = node->text(0);
    setStatus(0, QString::number(stateIndex(node)));
    // Everything that acts on a vaccine is switched off first and only what applies is switched on
    // again below. A click on the root or a category, or a failed query, thus leaves no button
    // enabled for the vaccine chosen before.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(ui->NewSpeedButton16), static_cast<QAbstractButton*>(ui->NewSpeedButton4),
          static_cast<QAbstractButton*>(ui->NewSpeedButton26), static_cast<QAbstractButton*>(ui->NewSpeedButton3),
          Fhost.SpeedButton12})
        enable(b, false);
    // Confirming depends on the staged lines alone, not on the node, so it stays possible whatever
    // is selected.
    enable(ui->NewSpeedButton8, !Fstaged.rows.isEmpty());
    ui->Panel11->setText(name + QStringLiteral(" 已退货列表"));
    if (nodeLevel(node) != 2)
        return;

    try {
        // Only the four return types are listed, out of a journal that also feeds the stock sum
        // below. The order by ID is the order in which the rows were added.
        Fconfirmed = rowsOf(DataModule1->query(
            QStringLiteral("select * from rikau_n where cname = ? and ricutype in (2, 6, 8, 5) order by ID"), {name}));
        ui->deihoyesGridEh2->setRows(Fconfirmed.fields, Fconfirmed.rows);
        enable(Fhost.SpeedButton12, true);
        // A return from below needs no stock of one's own, so it is allowed for any vaccine; the
        // three outgoing kinds wait for the stock test further down.
        enable(ui->NewSpeedButton3, true);
        const YearFigures year = yearFigures(name, true);
        setStatus(4, yearFiguresText(year));
        int old = 0;
        DataModule1->getoldnian(name, old);
        setStatus(1, QStringLiteral("去年剩余：") + QString::number(old));

        // Sums the whole journal of the vaccine, not just this year: rows of 50 and -30 give 20.
        // Staged lines are not counted here but in the dialog. The coalesce turns a vaccine
        // without rows into 0 instead of null.
        const qint64 stock = DataModule1->query(QStringLiteral("select coalesce(sum(su), 0) from rikau_n where cname = ?"),
                                                {name})
                                 .value(0, 0)
                                 .toLongLong();
        // Cleared before the test, so that a vaccine with no stock shows an empty table rather
        // than the figures of the one before it.
        ui->LisShoView1->setRowCount(0);
        ui->Panel25->setText(name + QStringLiteral(" 剩余情况"));
        if (stock > 0) {
            ui->LisShoView1->setRowCount(1);
            ui->LisShoView1->setItem(0, 0, new QTableWidgetItem(name));
            ui->LisShoView1->setItem(0, 1, new QTableWidgetItem(QString::number(stock)));
            ui->LisShoView1->setItem(0, 2, new QTableWidgetItem(QStringLiteral("-")));
            for (QAbstractButton* b : {ui->NewSpeedButton16, ui->NewSpeedButton4, ui->NewSpeedButton26})
                b->setEnabled(true);
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

// ---- note number and staging --------------------------------------------------------------------

QString TdeihoPage::newReturnNumber()
{
    // The number is DEI, the day as yyyyMMdd and the ID of the newest row in deihoDanHo, or 0 when
    // the table is empty. A newest ID of 41 thus ends the number in 41.
    const ResultSet newest = DataModule1->query(QStringLiteral("select * from deihoDanHo order by ID desc limit 1"));
    QString number = QStringLiteral("DEI") + sysclock::today().toString(QStringLiteral("yyyyMMdd")) +
                     QString::number(newest.isEmpty() ? 0 : newest.field(QStringLiteral("ID")).toLongLong());
    // While the number is taken, more digits are appended to it, so each try is longer than the
    // last. An ending of 41 with 17 drawn becomes 4117.
    while (numberTaken(QStringLiteral("deihoDanHo"), number))
        number += QString::number(RandomBelow(99));
    return number;
}

void TdeihoPage::makeNoteNumber()
{
    // Numbers from newReturnNumber have at least 12 characters, so a length of 3 or more means
    // that one is pending. All lines staged until the confirmation share it.
    if (ui->Label7->text().length() >= 3)
        return;
    ui->Label7->setText(newReturnNumber());
}

template <class Form>
void TdeihoPage::stageReturnLine(int type, const QString& caption)
{
    // The dialog class decides the direction at compile time: TxianweiiForm2 stands for a return
    // from a lower unit, any other form for an outgoing one. The type passed in has to match, as
    // in the two callers below, because the sign of su follows the form and not the type.
    constexpr bool fromLower = std::is_same_v<Form, TxianweiiForm2>;
    StagedLine line;
    line.page = this;
    line.right = rights::kStockOut;
    line.makeNumber = [this] { makeNoteNumber(); };
    line.tree = ui->deihoTreeView1;
    line.vaccineNodeOnly = false;
    line.stagingTable = QStringLiteral("deihoLisikau");
    // A return from below brings stock in and takes nothing.
    line.takenExpr = QStringLiteral("-su");
    line.takenOf = [](const Values& row) { return -fieldOf(row, QStringLiteral("su")).toLongLong(); };
    line.aboveStockText = kAboveStock;
    line.reopen = [this] {
        openStagingList();
        enable(ui->NewSpeedButton8, !Fstaged.rows.isEmpty());
    };
    line.grid = ui->deihoGridEh1;
    // Captures the locals of this function by reference, so it must not outlive the call of
    // stageLine at the end. An empty result means that nothing is staged.
    line.enter = [&](QTreeWidgetItem* node) -> std::optional<Values> {
        const QString name = node->text(0);
        // A return from below shows this year's rest; an outgoing one the vaccine's stock less
        // what the staged lines take.
        const qint64 rest =
            fromLower ? yearFigures(name, true).rest
                      : DataModule1
                            ->query(QStringLiteral("select (select coalesce(sum(su), 0) from rikau_n where cname = ?) + "
                                                   "(select coalesce(sum(su), 0) from deihoLisikau where cname = ?)"),
                                    {name, name})
                            .value(0, 0)
                            .toLongLong();
        // The vaccine's first journal row: any for a return from below, else one that expires
        // in or after the same month a year back.
        const ResultSet firstNameRow =
            fromLower ? DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? order by ID limit 1"), {name})
                      : DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? and "
                                                          "strftime('%Y%m', jisixio) >= ? order by ID limit 1"),
                                           {name, monthAYearBack()});

        Form d(this);
        const auto& b = d.boxes();
        d.reok = false;
        // This value is for the dialog; the staged row takes its ricutype from the type argument,
        // so a return from below is still stored as 2.
        d.Fricutype = fromLower ? 1 : type;
        d.setWindowTitle(caption);
        b.Label7->setText(QStringLiteral("退货数量："));
        b.Label11->setText(QStringLiteral("退款金额："));
        b.Label14->setText(QStringLiteral("退货单位："));
        if (fromLower)
            b.Edit1->setText(name);
        // An outgoing return never shows less than 0 as the rest. Its quantity starts at 0, which
        // Fcheck refuses, so the user has to type one.
        b.Edit5->setText(QString::number(fromLower ? rest : qMax<qint64>(0, rest)));
        b.Edit2->setText(QString::number(fromLower ? rest : 0));
        b.ComboBox3->clear();
        d.Fstaged = stagedFromBatches(QStringLiteral("deihoLisikau"), QStringLiteral("-su"), name);

        // Each batch with its stock and the values of its newest journal row.
        const ResultSet batches = DataModule1->query(
            QStringLiteral("select t.yibinho, g.rest, t.sofei, t.jisixio, t.ridanwei from "
                           "(select yibinho, sum(su) as rest, max(ID) as newest from rikau_n where cname = ? "
                           "group by yibinho) g join rikau_n t on t.ID = g.newest order by g.yibinho"),
            {name});
        // Stops only when the vaccine has no batch in the journal at all. Batches with nothing
        // left pass this test and are left out by the loop below.
        if (!fromLower && batches.isEmpty()) {
            ui::info(this, name + QStringLiteral(" 剩余数为零!您拿什么退货、报废、归还？"));
            return std::nullopt;
        }
        for (int r = 0; r < batches.rowCount(); ++r) {
            auto v = [&batches, r](const char* f) { return batches.value(r, QLatin1String(f)); };
            ReturnBatchEntry e;
            e.price = numberOf(v("sofei"));
            e.remaining = qint32(v("rest").toLongLong());
            e.expiry = dateformats::storedDate(v("jisixio"));
            e.batch = v("yibinho").toString();
            e.manufacturer = v("ridanwei").toString();
            // Used-up batches are not offered, nor is a batch number that the box already lists.
            if (e.remaining > 0 && b.ComboBox3->findText(e.batch) < 0)
                d.addBatch(e);
        }
        // Fills the boxes from the first batch offered. An invalid expiry leaves the picker's date
        // alone. For a return from below, the batch's rest replaces the yearly rest set above as
        // the proposed quantity. Without any batch on offer, the boxes keep what they had.
        if (b.ComboBox3->count() > 0) {
            const ReturnBatchEntry first = d.batchEntry(0);
            b.Edit1->setText(firstNameRow.field(QStringLiteral("cname")).toString());
            b.Edit4->setText(fields::decimalText(first.price));
            b.ComboBox3->setCurrentIndex(0);
            if (first.expiry.isValid())
                b.DateTimePicker1->setDate(first.expiry);
            d.makerBox()->setText(first.manufacturer);
            if (fromLower)
                b.Edit2->setText(QString::number(first.remaining));
            d.showBatchRest();
        }
        b.ComboBox1->setCurrentIndex(0);
        // The index chosen here is what the row stores as yesnomain. It starts at 1 for a category
        // node and for a vaccine whose category has state 1, otherwise at 0; the user can still
        // change it in the dialog.
        const int level = nodeLevel(node);
        if ((level == 2 && stateIndex(node->parent()) == 1) || level == 1)
            b.ComboBox1->setCurrentIndex(1);
        // The unit and person of a staged line carry over to the next.
        const int staged = fromLower ? 0 : ui->deihoGridEh1->currentDataRow();
        if (Fstaged.has(staged)) {
            b.Edit13->setEditText(Fstaged.value(staged, QStringLiteral("rucudawei")).toString());
            b.Edit15->setEditText(Fstaged.value(staged, QStringLiteral("cuwanli")).toString());
        }
        // The quantity is checked while the dialog is open, so a refusal keeps what was typed.
        int q = 0;
        d.Fcheck = [&] {
            // A name or batch too short stages nothing, without a word.
            if (!longEnough(b.Edit1->text(), fromLower ? 2 : 3) || !longEnough(b.ComboBox3->currentText(), 3))
                return true;
            switch (stockrules::readQuantity(b.Edit2->text(), &q)) {
            case stockrules::Quantity::NotWhole:
                ui::info(&d, kNotWhole.arg(b.Edit2->text()));
                return false;
            case stockrules::Quantity::TooLarge:
                ui::info(&d, stockrules::tooLargeText(QStringLiteral("退货数量")));
                return false;
            case stockrules::Quantity::Whole:
                break;
            }
            if (q <= 0) {
                ui::info(&d, kNotPositive);
                return false;
            }
            // Only outgoing returns can ask for more than there is. The test runs on the name and
            // batch as they stand in the boxes, since both may differ from what was first filled
            // in.
            const QString refusal = fromLower ? QString()
                                              : aboveRestText(QStringLiteral("deihoLisikau"), QStringLiteral("-su"),
                                                              b.Edit1->text(), b.ComboBox3->currentText(), q, kAboveStock);
            if (!refusal.isEmpty()) {
                ui::info(&d, refusal);
                b.Edit2->setFocus(Qt::OtherFocusReason);
                return false;
            }
            return true;
        };
        if (ui::exec(&d) != QDialog::Accepted)
            return std::nullopt;

        const QString lineName = b.Edit1->text();
        const QString batch = b.ComboBox3->currentText();
        // Supplies the values the dialog does not ask for, such as the barcode and wendu. An
        // outgoing line takes them from the oldest row of the very batch returned, a return from
        // below from the vaccine's first journal row.
        const ResultSet source =
            fromLower ? firstNameRow
                      : DataModule1->query(QStringLiteral("select * from rikau_n where cname = ? and yibinho = ? "
                                                          "order by ID limit 1"),
                                           {lineName, batch});
        // The same limits as in Fcheck, in bytes: a name needs 2 for a return from below and 3
        // otherwise, a batch 3. One Chinese character is enough in the first case but not in the
        // second.
        if (!longEnough(lineName, fromLower ? 2 : 3) || !longEnough(batch, 3))
            return std::nullopt;
        double amount = 0;
        fields::readDecimal(b.Edit6->text(), &amount);
        auto src = [&source](const char* f) { return source.field(QLatin1String(f)); };
        const QString today = dateformats::storedDateText(sysclock::today());
        // The sign of su is set here: a return of 5 to the upper level becomes -5, one from below
        // stays 5. Label7 is read at this point, so the note number must have been made before the
        // dialog closes.
        return Values{{"rikaudate", today},
                      {"cname", lineName},
                      {"barcode", src("barcode")},
                      {"ridanwei", d.makerBox()->text()},
                      {"yibinho", batch},
                      {"jisixio", dateformats::storedDateText(b.DateTimePicker1->date())},
                      {"ricutype", type},
                      {"su", fromLower ? q : -q},
                      {"xainzhenyindex", src("xainzhenyindex")},
                      {"sofei", src("sofei")},
                      {"yesfei", amount},
                      {"jihofei", src("jihofei")},
                      {"cuwanli", b.Edit15->currentText()},
                      {"rucudawei", b.Edit13->currentText()},
                      {"wanli", LoginDisplayName},
                      {"yesnomain", b.ComboBox1->currentIndex()},
                      {"wendu", src("wendu")},
                      {"yindex", src("yindex")},
                      {"bazu", b.bazuEdit10->text()},
                      {"ridanho", ui->Label7->text()},
                      {"Postdate", today}};
    };
    stageLine(line);
}

void TdeihoPage::NewSpeedButton16Click(QAbstractButton* sender)
{
    struct Kind {
        int tag, type;
        const char* caption;
    };
    // The Tag of each outgoing button picks its type and caption: 100 gives type 6, 101 gives 5
    // and 102 gives 8. The type ends up in the journal, so changing a Tag in the form changes what
    // is recorded.
    static const Kind kinds[] = {{100, 6, "退回上级："}, {101, 5, "报废："}, {102, 8, "归还："}};
    // Without a sender the Tag of NewSpeedButton16 counts. A button without the property reads as
    // 0, matches no entry and opens no dialog.
    const int tag = (sender ? sender : ui->NewSpeedButton16)->property("Tag").toInt();
    for (const Kind& k : kinds)
        if (k.tag == tag)
            stageReturnLine<TduweiForm2>(k.type, QString::fromUtf8(k.caption));
}

void TdeihoPage::NewSpeedButton4Click()
{
    NewSpeedButton16Click(ui->NewSpeedButton4);
}

void TdeihoPage::NewSpeedButton26Click()
{
    NewSpeedButton16Click(ui->NewSpeedButton26);
}

void TdeihoPage::NewSpeedButton3Click()
{
    // Type 2 and this form belong together: the form makes the quantity positive and the type
    // marks the row as a return from below.
    stageReturnLine<TxianweiiForm2>(2, QStringLiteral("下级退回："));
}

// ---- staged lines -------------------------------------------------------------------------------

void TdeihoPage::deihoGridEh1CellClick()
{
    const bool line = present(Fstaged.value(ui->deihoGridEh1->currentDataRow(), QStringLiteral("cname")));
    enable(ui->NewSpeedButton17, line);
    enable(ui->NewSpeedButton18, line);
}

void TdeihoPage::NewSpeedButton18Click()
{
    const int r = ui->deihoGridEh1->currentDataRow();
    if (!Fstaged.has(r))
        return;
    // Switched off before deleting, so each deletion needs a fresh click on a line. The list is
    // read again afterwards, and the same row index could then mean another line.
    enable(ui->NewSpeedButton18, false);
    try {
        deleteStagedLine(QStringLiteral("deihoLisikau"), Fstaged, r, ui->deihoGridEh1, [this] { openStagingList(); });
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TdeihoPage::NewSpeedButton8Click()
{
    if (!hasRight(this, rights::kStockOut))
        return;
    if (Fstaged.rows.isEmpty()) {
        ui::info(this, QStringLiteral("出库表中没有数据，如何出库？"));
        return;
    }
    if (!ui::warningYesNo(this, QStringLiteral("一旦确认退货，将不能更改，确定要退货吗？")))
        return;
    // Taken before anything is written, because the log entry below needs it and Label7 is cleared
    // once the confirmation is through.
    const QString number = ui->Label7->text();
    const QString today = dateformats::storedDateText(sysclock::today());
    // Texts as the journal's column buffers hold them; the vaccine and the batch stay whole,
    // since they tie the row to its stock.
    auto journalRow = [&today](const ResultSet& st, int r) {
        auto v = [&st, r](const char* f) { return st.value(r, QLatin1String(f)); };
        return QVariantMap{{"yesnomain", intOf(v("yesnomain"))},
                           {"rikaudate", v("rikaudate")},
                           {"cname", v("cname")},
                           {"barcode", cutToWidth(v("barcode"), 32)},
                           {"yibinho", v("yibinho")},
                           {"jisixio", v("jisixio")},
                           {"ridanwei", cutToWidth(v("ridanwei"), 50)},
                           {"ricutype", intOf(v("ricutype"))},
                           {"su", v("su").toLongLong()},
                           {"sofei", numberOf(v("sofei"))},
                           {"cuwanli", cutToWidth(v("cuwanli"), 30)},
                           {"rucudawei", cutToWidth(v("rucudawei"), 30)},
                           {"wanli", cutToWidth(v("wanli"), 30)},
                           {"wendu", cutToWidth(v("wendu"), 20)},
                           {"bazu", cutToWidth(v("bazu"), 50)},
                           {"yesfei", numberOf(v("yesfei"))},
                           {"ricudanho", cutToWidth(v("ridanho"), 50)},
                           {"Postdate", today},
                           {"yindex", intOf(v("yindex"))}};
    };
    StagedNote note;
    note.stagingTable = QStringLiteral("deihoLisikau");
    note.quantityOf = returnedQuantity;
    note.refusedText = QStringLiteral("退货表中有退货数量不对的疫苗（%1 %2），不能退货！");
    note.numbersTable = QStringLiteral("deihoDanHo");
    note.number = number;
    note.numberField = QStringLiteral("ridanho");
    note.belowZeroText = kAboveStock;
    // A map sorts its keys and holds no column order, so pick turns it into the ordered list of
    // the insert. A column added to the map is not written until it is named here too.
    note.journalRow = [&journalRow](const ResultSet& st, int r, qint64) {
        return pick(journalRow(st, r), {"yesnomain", "rikaudate", "cname", "barcode", "yibinho", "jisixio", "ridanwei",
                                        "ricutype", "su", "sofei", "cuwanli", "rucudawei", "wanli", "wendu", "bazu",
                                        "yesfei", "ricudanho", "Postdate", "yindex"});
    };
    // A staged line without a date of its own gets the day of confirming.
    note.batchDate = [&today](const ResultSet& st, int r) {
        const QVariant dates = st.value(r, QStringLiteral("dates"));
        return present(dates) ? dates : QVariant(today);
    };
    // Lines are recorded one after another, so a second line of a batch finds the record made by
    // the first. New lines of -3 and -2 leave its su at -5.
    note.alsoWrite = [&](const ResultSet& st) {
        for (int r = 0; r < st.rowCount(); ++r)
            recordBatch(journalRow(st, r), numberOf(st.value(r, QStringLiteral("jihofei"))));
        DataModule1->jiluzhozorizi(kModule, QStringLiteral("退货：") + number);
    };
    // A refusal or failure rolls back: the journal and the numbers are as they were, the staged
    // lines remain.
    if (!confirmOnPage(this, note, ui->Label7, [this] { return newReturnNumber(); }, [this] { openStagingList(); }))
        return;
    // With the label empty, makeNoteNumber gives the next staged line a new number. The reload has
    // its own handler because the return is already confirmed, and an error here concerns only the
    // display.
    ui->Label7->clear();
    try {
        openStagingList();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    // Has to follow the reload: it sets NewSpeedButton8 from Fstaged, and it fetches the confirmed
    // rows and the stock again for the selected vaccine.
    deihoTreeView1Click();
}

// ---- confirmed returns --------------------------------------------------------------------------

void TdeihoPage::deihoyesGridEh2CellClick()
{
    // Reset first, so that a click that hits no row does not leave the number of the previous one
    // standing. NewSpeedButton5Click prints the note whose number is in this label.
    ui->Label8->setText(QStringLiteral("--"));
    const int r = ui->deihoyesGridEh2->currentDataRow();
    if (!present(Fconfirmed.value(r, QStringLiteral("ID"))))
        return;
    enable(ui->NewSpeedButton5, true);
    ui->Label8->setText(Fconfirmed.value(r, QStringLiteral("ricudanho")).toString());
}

void TdeihoPage::NewSpeedButton9Click()
{
    const int r = ui->deihoyesGridEh2->currentDataRow();
    if (!Fconfirmed.has(r))
        return;
    if (!hasRight(this, rights::kOutEdit))
        return;
    if (!ui::warningYesNo(this, kDeleteQuestion))
        return;
    const QVariant id = Fconfirmed.value(r, QStringLiteral("ID"));
    // A return from below that has gone out again cannot be taken back.
    const stockrules::Outcome done = stockrules::deleteJournalRowOnPage(this, id, [&] {
        DataModule1->jiluzhozorizi(kModule, QStringLiteral("删除：") + Fconfirmed.value(r, QStringLiteral("cname")).toString());
    });
    if (done != stockrules::Outcome::Refused)
        dropRow(ui->deihoyesGridEh2, Fconfirmed, r);
}

void TdeihoPage::NewSpeedButton5Click()
{
    if (!Fhost.MWPrintObject1)
        return;
    NoteJob job;
    // Missing host parts have defaults: without a title text the one from the settings is used,
    // and without a preview box the job is previewed instead of going straight to the printer.
    job.title = Fhost.Fdeisutext ? *Fhost.Fdeisutext : settings::defDeisutext();
    job.ruled = ui->CheckBox3->isChecked();
    job.preview = !Fhost.preewCheckBox || Fhost.preewCheckBox->isChecked();
    job.BottomMargin = printjob::kNoteBottomMargin;
    try {
        printReturnNote(*Fhost.MWPrintObject1, ui->Label8->text(), job);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

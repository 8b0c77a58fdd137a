#include "app/ztypesUnit1.h"
#include "ui_ztypesUnit1.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

#include "app/InputnnUnit1.h"
#include "app/ztypeaddUnit1.h"
#include "db/dataModuleUnit1.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "platform/dbgrid.h"
#include "platform/devmode.h"
#include "platform/fieldevents.h"
#include "platform/ui.h"

using namespace stockviews;

namespace {

// Tables whose rows name a vaccine type by its name; a rename carries them along, so that the
// renamed type keeps its journal, batches, packing counts and staged lines.
const char* const kNamedByVaccine[] = {"rikau", "sanbintype_zi", "rikau_n", "rikau_ci",
                                       "yimaoqaokau", "riLisikau", "zuxianqikau", "deihoLisikau"};

// The numbers of the add dialog, read strictly; the name of the first box that holds none.
struct TypeValues {
    int clindex = 0, baoyin = 0;
    double jingjian = 0, binjian = 0, ningsojian = 0, sofeibozun = 0;
};

using F = TztypeaddForm1;

QString labelName(const F& d, F::Field f)
{
    QString t = d.caption(f);
    if (t.endsWith(QStringLiteral("：")))
        t.chop(1);
    return t;
}

// A category uses the order only; a vaccine type every number.
bool readValues(const F& d, bool vaccine, TypeValues& v, QString& bad)
{
    bool ok = false;
    v.clindex = d.text(F::Clindex).trimmed().toInt(&ok);
    if (!ok) {
        bad = labelName(d, F::Clindex);
        return false;
    }
    if (!vaccine)
        return true;
    const std::pair<F::Field, double*> prices[] = {{F::Jingjian, &v.jingjian},
                                                   {F::Binjian, &v.binjian},
                                                   {F::Ningsojian, &v.ningsojian},
                                                   {F::Sofeibozun, &v.sofeibozun}};
    if (!fields::readWhole(d.text(F::Baoyin), &v.baoyin)) {
        bad = labelName(d, F::Baoyin);
        return false;
    }
    for (const auto& [field, value] : prices)
        if (!fields::readDecimal(d.text(field), value)) {
            bad = labelName(d, field);
            return false;
        }
    return true;
}

}  // namespace

TztypesForm1::TztypesForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TztypesForm1>())
{
    ui->setupUi(this);
    fields::fixedDialog(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("添加"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除"));
    N3 = PopupMenu1->addAction(QStringLiteral("修改"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N4 = PopupMenu2->addAction(QStringLiteral("修改"));
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
    N4->setObjectName(QStringLiteral("N4"));
    connect(ui->ztypeTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ui->ztypeTreeView1->viewport()->mapToGlobal(p)); });
    connect(ui->DBGridEh2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ui->DBGridEh2->viewport()->mapToGlobal(p)); });

    // Rows stay in query order, which the export walks.
    for (DbGrid* g : {ui->DBGridEh1, ui->DBGridEh2}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setTitleSort(false);
    }

    connect(ui->ztypeTreeView1, &QTreeWidget::itemClicked, this, [this] { ztypeTreeView1Click(); });
    connect(N1, &QAction::triggered, this, &TztypesForm1::N1Click);
    connect(ui->NewSpeedButton1, &QAbstractButton::clicked, this, &TztypesForm1::N1Click);
    connect(ui->NewSpeedButton4, &QAbstractButton::clicked, this, &TztypesForm1::N1Click);
    connect(N2, &QAction::triggered, this, &TztypesForm1::N2Click);
    connect(N3, &QAction::triggered, this, &TztypesForm1::N3Click);
    connect(N4, &QAction::triggered, this, &TztypesForm1::N4Click);
    connect(ui->NewSpeedButton5, &QAbstractButton::clicked, this, &TztypesForm1::NewSpeedButton5Click);
    connect(ui->NewSpeedButton6, &QAbstractButton::clicked, this, &TztypesForm1::NewSpeedButton6Click);
    connect(ui->DBGridEh1, &DbGrid::cellClick, this, [this] { DBGridEh1CellClick(); });
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this, &TztypesForm1::SpeedButton2Click);
    FormCreate();
}

TztypesForm1::~TztypesForm1() = default;

void TztypesForm1::FormCreate()
{
    using dbgrid::col;
    ui->DBGridEh1->setColumns({col("cname", "疫苗名称", 120), col("clindex", "排序", 50), col("yimztye", "种类", 90),
                           col("baoyin", "报警数量", 64), col("bazu", "备注", 100), col("jingjian", "进货价", 60),
                           col("binjian", "批发价", 60), col("ningsojian", "零售价", 60),
                           col("sofeibozun", "收费标准", 64), col("bianho", "编号", 70), col("sbazu", "其它备注", 90)});
    ui->DBGridEh2->setColumns({col("yimztye", "商品种类", 140), col("clindex", "排序", 60), col("ctype", "类型", 60),
                           col("bazu", "备注", 160)});
    for (QAbstractButton* b : {ui->NewSpeedButton1, ui->NewSpeedButton2, ui->NewSpeedButton3, ui->NewSpeedButton4,
                               ui->NewSpeedButton5, ui->NewSpeedButton6})
        b->setEnabled(false);
    for (QAction* a : {N1, N2, N3})
        a->setEnabled(false);
    try {
        buildTree();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    ui->SpeedButton2->setEnabled(true);
    ui->SpeedButton2->setVisible(devmode::debuggerAttached());
}

void TztypesForm1::buildTree()
{
    fillVaccineTree(ui->ztypeTreeView1, QStringLiteral("进库疫苗"), CategoryState::Id)->setExpanded(true);
}

void TztypesForm1::loadVaccines(const QString& where, const QVariantList& params)
{
    Fvaccines = rowsOf(DataModule1->query(QStringLiteral("select * from sanbintype_zi ") + where +
                                              QStringLiteral(" order by clindex, ID"),
                                          params));
    ui->DBGridEh1->setRows(Fvaccines.fields, Fvaccines.rows);
}

void TztypesForm1::loadCategories(const QString& where, const QVariantList& params)
{
    Fcategories = rowsOf(DataModule1->query(
        QStringLiteral("select * from sanbintype ") + where + QStringLiteral(" order by clindex, ID"), params));
    ui->DBGridEh2->setRows(Fcategories.fields, Fcategories.rows);
}

void TztypesForm1::reloadGrids(QTreeWidgetItem* node)
{
    switch (nodeLevel(node)) {
    case 0:
        loadCategories({}, {});
        loadVaccines({}, {});
        break;
    case 1:
        loadCategories(QStringLiteral("where yimztye = ?"), {node->text(0)});
        loadVaccines(QStringLiteral("where yimztye = ?"), {node->text(0)});
        break;
    case 2:
        loadVaccines(QStringLiteral("where yimztye = ? and cname = ?"), {node->parent()->text(0), node->text(0)});
        break;
    default:
        break;
    }
}

void TztypesForm1::ztypeTreeView1Click()
{
    for (QAction* a : {N1, N2, N3})
        a->setEnabled(false);
    for (QAbstractButton* b : {ui->NewSpeedButton1, ui->NewSpeedButton2, ui->NewSpeedButton3, ui->NewSpeedButton4,
                               ui->NewSpeedButton5, ui->NewSpeedButton6})
        b->setEnabled(false);
    QTreeWidgetItem* node = selectedNode(ui->ztypeTreeView1);
    if (!node)
        return;
    switch (nodeLevel(node)) {
    case 0:
        for (QAction* a : {N1, N2, N3})
            a->setEnabled(true);
        for (QAbstractButton* b : {ui->NewSpeedButton1, ui->NewSpeedButton2, ui->NewSpeedButton3})
            b->setEnabled(true);
        break;
    case 1:
        for (QAction* a : {N1, N2, N3})
            a->setEnabled(true);
        for (QAbstractButton* b : {ui->NewSpeedButton1, ui->NewSpeedButton2, ui->NewSpeedButton4})
            b->setEnabled(true);
        break;
    case 2:
        for (QAction* a : {N2, N3})
            a->setEnabled(true);
        for (QAbstractButton* b : {ui->NewSpeedButton2, ui->NewSpeedButton3})
            b->setEnabled(true);
        break;
    default:
        break;
    }
    try {
        reloadGrids(node);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

int TztypesForm1::categoryClass(const QString& category)
{
    const int r = ui->DBGridEh2->currentDataRow();
    if (Fcategories.value(r, QStringLiteral("yimztye")).toString() == category)
        return intOf(Fcategories.value(r, QStringLiteral("ctype")));
    return intOf(DataModule1
                     ->query(QStringLiteral("select ctype from sanbintype where yimztye = ? order by clindex, ID limit 1"),
                             {category})
                     .value(0, 0));
}

void TztypesForm1::N1Click()
{
    QTreeWidgetItem* node = selectedNode(ui->ztypeTreeView1);
    const int level = nodeLevel(node);
    if (!node || level > 1)
        return;
    TztypeaddForm1 d(this);
    try {
        if (level == 0) {
            d.setCaption(F::Cname, QStringLiteral("各类名称："));
            d.setWindowTitle(QStringLiteral("添加种类："));
        } else {
            d.setCaption(F::Cname, QStringLiteral("疫苗名称："));
            d.setWindowTitle(QStringLiteral("添加疫苗："));
            const QVariant top = DataModule1
                                     ->query(QStringLiteral("select max(clindex) from sanbintype_zi where yimztye = ?"),
                                             {node->text(0)})
                                     .value(0, 0);
            if (!top.isNull())
                d.setText(F::Clindex, QString::number(top.toLongLong() + 1));
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    if (ui::exec(&d) != QDialog::Accepted)
        return;

    const QString name = d.text(F::Cname);
    if (name.trimmed().isEmpty())
        return;
    TypeValues v;
    QString bad;
    if (!readValues(d, level == 1, v, bad)) {
        ui::info(this, bad + QStringLiteral("不是有效的数字！"));
        return;
    }
    try {
        if (level == 0) {
            insertRow(QStringLiteral("sanbintype"),
                      {{"yimztye", name}, {"clindex", v.clindex}, {"bazu", d.text(F::Bazu)}});
        } else {
            const QString category = node->text(0);
            insertRow(QStringLiteral("sanbintype_zi"),
                      {{"bianho", d.text(F::Bianho)},
                       {"yimztye", category},
                       {"cname", name},
                       {"clindex", v.clindex},
                       {"ctype", categoryClass(category)},
                       {"baoyin", v.baoyin},
                       {"bazu", d.text(F::Bazu)},
                       {"jingjian", v.jingjian},
                       {"binjian", v.binjian},
                       {"ningsojian", v.ningsojian},
                       {"sofeibozun", v.sofeibozun}});
        }
        const qint64 id = DataModule1->lastInsertRowId();
        addNode(node, name, int(id), level == 0 ? categoryIcon() : vaccineIcon());
        node->setExpanded(true);
        reloadGrids(node);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TztypesForm1::N2Click()
{
    QTreeWidgetItem* node = selectedNode(ui->ztypeTreeView1);
    const int level = nodeLevel(node);
    if (!node || level < 1)
        return;
    try {
        if (level == 1) {
            const QString category = node->text(0);
            DataModule1->transaction([&] {
                DataModule1->exec(QStringLiteral("delete from sanbintype_zi where yimztye = ?"), {category});
                DataModule1->exec(QStringLiteral("delete from sanbintype where yimztye = ?"), {category});
            });
        } else {
            DataModule1->exec(QStringLiteral("delete from sanbintype_zi where yimztye = ? and cname = ?"),
                              {node->parent()->text(0), node->text(0)});
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    delete node;
}

void TztypesForm1::N3Click()
{
    QTreeWidgetItem* node = selectedNode(ui->ztypeTreeView1);
    if (nodeLevel(node) != 2)
        return;
    const QString oldName = node->text(0);
    TInputnnForm1 d(this);
    d.setText(oldName);
    if (ui::exec(&d) != QDialog::Accepted)
        return;
    const QString newName = d.text();
    if (newName.trimmed().isEmpty() || newName == oldName)
        return;
    try {
        DataModule1->transaction([&] {
            for (const char* table : kNamedByVaccine)
                DataModule1->exec(QStringLiteral("update %1 set cname = ? where cname = ?").arg(QLatin1String(table)),
                                  {newName, oldName});
        });
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    node->setText(0, newName);
}

void TztypesForm1::N4Click()
{
    const int r = ui->DBGridEh2->currentDataRow();
    if (!Fcategories.has(r))
        return;
    try {
        DataModule1->exec(QStringLiteral("update sanbintype_zi set ctype = ? where yimztye = ?"),
                          {intOf(Fcategories.value(r, QStringLiteral("ctype"))),
                           Fcategories.value(r, QStringLiteral("yimztye"))});
        if (QTreeWidgetItem* node = selectedNode(ui->ztypeTreeView1))
            reloadGrids(node);
    } catch (const DbError&) {
        // The class stays as it was.
    }
}

void TztypesForm1::DBGridEh1CellClick()
{
    ui->NewSpeedButton5->setEnabled(true);
    ui->NewSpeedButton6->setEnabled(true);
}

void TztypesForm1::NewSpeedButton5Click()
{
    ui->NewSpeedButton5->setEnabled(false);
    const int r = ui->DBGridEh1->currentDataRow();
    if (!Fvaccines.has(r))
        return;
    auto v = [this, r](const char* f) { return Fvaccines.value(r, QLatin1String(f)); };
    TztypeaddForm1 d(this);
    d.setCaption(F::Cname, QStringLiteral("疫苗名称："));
    d.setWindowTitle(QStringLiteral("修改："));
    d.setAcceptText(QStringLiteral("修改"));
    d.setText(F::Bianho, v("bianho").toString());
    d.setText(F::Cname, v("cname").toString());
    d.setText(F::Clindex, QString::number(intOf(v("clindex"))));
    d.setText(F::Baoyin, QString::number(intOf(v("baoyin"))));
    d.setText(F::Bazu, v("bazu").toString());
    d.setText(F::Jingjian, fields::decimalText(v("jingjian").toDouble()));
    d.setText(F::Binjian, fields::decimalText(v("binjian").toDouble()));
    d.setText(F::Ningsojian, fields::decimalText(v("ningsojian").toDouble()));
    d.setText(F::Sofeibozun, fields::decimalText(v("sofeibozun").toDouble()));
    if (ui::exec(&d) != QDialog::Accepted)
        return;
    if (d.text(F::Cname).trimmed().isEmpty())
        return;
    TypeValues t;
    QString bad;
    if (!readValues(d, true, t, bad)) {
        ui::info(this, bad + QStringLiteral("不是有效的数字！"));
        return;
    }
    try {
        DataModule1->exec(QStringLiteral("update sanbintype_zi set bianho = ?, cname = ?, clindex = ?, baoyin = ?, "
                                         "bazu = ?, jingjian = ?, binjian = ?, ningsojian = ?, sofeibozun = ? "
                                         "where ID = ?"),
                          {d.text(F::Bianho), d.text(F::Cname), t.clindex, t.baoyin, d.text(F::Bazu), t.jingjian,
                           t.binjian, t.ningsojian, t.sofeibozun, v("ID")});
        const ResultSet now = DataModule1->query(QStringLiteral("select * from sanbintype_zi where ID = ?"), {v("ID")});
        if (!now.isEmpty())
            Fvaccines.rows[r] = now.row(0);
        ui->DBGridEh1->setRows(Fvaccines.fields, Fvaccines.rows);
        ui->DBGridEh1->setCurrentDataRow(r);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TztypesForm1::NewSpeedButton6Click()
{
    const int r = ui->DBGridEh1->currentDataRow();
    if (!Fvaccines.has(r))
        return;
    try {
        DataModule1->exec(QStringLiteral("delete from sanbintype_zi where ID = ?"),
                          {Fvaccines.value(r, QStringLiteral("ID"))});
    } catch (const DbError&) {
        return;  // the row stays
    }
    dropRow(ui->DBGridEh1, Fvaccines, r);
}

QByteArray TztypesForm1::seedText(const Rows& rows)
{
    QString text;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QVariant category = rows.value(r, QStringLiteral("yimztye"));
        const QVariant name = rows.value(r, QStringLiteral("cname"));
        const QVariant remark = rows.value(r, QStringLiteral("bazu"));
        if (!category.isNull() && !name.isNull() && !remark.isNull())
            text += QStringList{category.toString(), name.toString(),
                                QString::number(intOf(rows.value(r, QStringLiteral("clindex")))),
                                QString::number(intOf(rows.value(r, QStringLiteral("baoyin")))), remark.toString()}
                        .join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    }
    return textcodec::toCodePage936(text);
}

void TztypesForm1::SpeedButton2Click()
{
    if (Fvaccines.rows.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = seedText(Fvaccines);
    } catch (const std::exception& e) {
        ui::error(this, QString::fromUtf8(e.what()));
        return;
    }
    try {
        atomicfile::writeWhole(ProgramDir + QStringLiteral("ztyep.sql"), bytes);
    } catch (const atomicfile::WriteError& e) {
        ui::error(this, QString::fromUtf8(e.what()));
    }
}

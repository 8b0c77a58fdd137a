#include "app/setUnit2.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QShowEvent>
#include <QTreeWidgetItem>

#include "app/AdddanysUnit2.h"
#include "common/dialoglook.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/devmode.h"
#include "platform/ui.h"

namespace {

constexpr int kUserCodes = 14;  // "0" to "13"

const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kNoEntry = QStringLiteral("登录名或密码没有输入！请检查！");

// The stored password is never read into the window.
const QString kUsersSql = QStringLiteral("select JIANXIAN, NAME, cname, jiexian from WORDPASS order by JIANXIAN");
const QString kContactsSql = QStringLiteral("select * from danweiname order by yindex");
const QString kLogSql = QStringLiteral("select * from zhozorizi");

// Savepasss said no; the transaction rolls back.
struct UserNotStored {};

// Columns of danweiname that the contacts grid shows, and which of them hold integers.
struct ContactColumn {
    const char* field;
    const char* title;
    int width;
    bool integer;
};
const ContactColumn kContactColumns[] = {
    {"cname", "姓名", 70, false},     {"danweiName", "单位", 150, false}, {"tifai", "联系电话", 90, false},
    {"sotifai", "手机", 90, false},   {"QQ", "QQ", 70, false},            {"Email", "电子邮件", 110, false},
    {"ndate", "加入日期", 80, false}, {"wali", "管理员", 60, false},      {"yindex", "排序", 40, true},
    {"bazu", "备注", 100, false},     {"stype", "级别", 40, true},        {"yesxian", "是否现金", 60, true},
};

QString todayText() { return dateformats::storedDateText(sysclock::today()); }

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

const QVector<TsetForm2::Right>& TsetForm2::rightsTable()
{
    static const QVector<Right> table = [] {
        QVector<Right> t;
        for (const rights::Named& r : rights::kList)
            t.push_back({QString::fromUtf16(r.label), r.value});
        return t;
    }();
    return table;
}

TsetForm2::TsetForm2(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);
    setFixedSize(733, 381);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    connect(BitBtn1, &QPushButton::clicked, this, &TsetForm2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TsetForm2::BitBtn2Click);
    connect(NewSpeedButton2, &QPushButton::clicked, this, &TsetForm2::NewSpeedButton2Click);
    connect(PasDBGrid4, &DbGrid::cellClick, this, &TsetForm2::PasDBGrid4CellClick);
    connect(FlatButton8, &QPushButton::clicked, this, &TsetForm2::FlatButton8Click);
    connect(FlatButton10, &QPushButton::clicked, this, &TsetForm2::FlatButton10Click);
    connect(FlatButton9, &QPushButton::clicked, this, &TsetForm2::FlatButton9Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TsetForm2::SpeedButton2Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TsetForm2::SpeedButton5Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TsetForm2::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TsetForm2::SpeedButton4Click);
    connect(DBGridEh2, &DbGrid::cellClick, this, &TsetForm2::DBGridEh2CellClick);
    connect(NewSpeedButton1, &QPushButton::clicked, this, &TsetForm2::NewSpeedButton1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TsetForm2::pageShown);
    FormCreate();
}

TsetForm2::~TsetForm2() = default;

int TsetForm2::showOn(QWidget* parent, int page)
{
    TsetForm2 f(parent);
    f.PageControl1->setCurrentIndex(page);
    return ui::exec(&f);
}

void TsetForm2::FormCreate()
{
    PasDBGrid4->setColumns({dbgrid::col(QStringLiteral("JIANXIAN"), QStringLiteral("代号"), 40),
                            dbgrid::col(QStringLiteral("NAME"), QStringLiteral("用户名"), 80),
                            dbgrid::col(QStringLiteral("cNAME"), QStringLiteral("姓名"), 88)});
    for (int i = 0; i < kUserCodes; ++i)
        FlatComboBox1->addItem(QString::number(i));

    ListView1->clear();
    for (const Right& r : rightsTable()) {
        auto* item = new QTreeWidgetItem(ListView1, {r.label, QString::number(r.value)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    ListView1->header()->resizeSection(0, 145);

    // Developer mode lets a user with the settings right edit contacts in the grid.
    if (devmode::debuggerAttached() && (LoginRights & rights::kSetSystem) != 0)
        DBGridEh1->setEditHook(
            [this](int row, const QString& field, const QVariant& v) { return storeContactCell(row, field, v); });
}

void TsetForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    dialoglook::centreOnScreen(this);
    FormShow();
    pageShown(PageControl1->currentIndex());
}

void TsetForm2::pageShown(int index)
{
    if (!isVisible())
        return;
    if (index == ContactsPage)
        TabSheet3Show();
    else if (index == LogPage)
        TabSheet4Show();
}

// ---- helpers --------------------------------------------------------------------------------

void TsetForm2::plainMessage(const QString& message)
{
    ui::message(this, QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok);
}

bool TsetForm2::hasRight(quint32 right)
{
    if ((LoginRights & right) != 0)
        return true;
    ui::info(this, kNoRight);
    return false;
}

bool TsetForm2::withSettings(const std::function<void(TMyIniFile&)>& f)
{
    try {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        f(ini);
    } catch (const EIniFileError& e) {
        ui::error(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TsetForm2::userCode(int* code) const
{
    bool ok = false;
    *code = FlatComboBox1->currentText().trimmed().toInt(&ok);
    return ok;
}

quint32 TsetForm2::rightsMask() const
{
    quint32 mask = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            mask |= item->text(1).toUInt();
    }
    return mask;
}

// ---- general settings -----------------------------------------------------------------------

void TsetForm2::FormShow()
{
    openUsers();
    const int users = PasDBGrid4->rowCount();
    // The next free code is offered; none when every code is taken.
    FlatComboBox1->setCurrentIndex(users < FlatComboBox1->count() ? users : -1);

    withSettings([this](TMyIniFile& ini) {
        Edit3->setText(settings::readYimaodateText(ini));
        rootCheckBox1->setChecked(settings::readRootrun(ini));
        Edit4->setText(settings::readWintext(ini));
        Edit2->setText(settings::readCusutext(ini));
        Edit6->setText(settings::readDeisutext(ini));
        Edit5->setText(settings::readYutext(ini));
        dirEdit1->setText(settings::readDatbakpath(ini));
    });
}

void TsetForm2::BitBtn1Click()
{
    const bool written = withSettings([this](TMyIniFile& ini) {
        settings::writeYimaodateText(ini, Edit3->text());
        settings::writeRootrun(ini, rootCheckBox1->isChecked());
        settings::writeWintext(ini, Edit4->text());
        settings::writeCusutext(ini, Edit2->text());
        settings::writeDeisutext(ini, Edit6->text());
        settings::writeYutext(ini, Edit5->text());
        settings::writeDatbakpath(ini, dirEdit1->text());
    });
    if (written)
        accept();
}

void TsetForm2::BitBtn2Click() { reject(); }

void TsetForm2::NewSpeedButton2Click()
{
    // A start folder that is not there would fail the chooser: it opens without one.
    QString start = dirEdit1->text();
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    const QString chosen = ui::existingDirectory(this, GroupBox1->title(), start);
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isDir()) {
        // A typed name of a new folder: made after a question.
        if (!ui::questionYesNo(this, QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(QDir::toNativeSeparators(chosen))))
            return;
        if (!QDir().mkpath(chosen)) {
            ui::error(this, QStringLiteral("不能创建文件夹“%1”。").arg(QDir::toNativeSeparators(chosen)));
            return;
        }
    }
    dirEdit1->setText(chosen);
}

// ---- users ----------------------------------------------------------------------------------

bool TsetForm2::fillGrid(DbGrid* grid, const QString& sql)
{
    try {
        grid->setResult(DataModule1->query(sql));
    } catch (const DbError& e) {
        grid->clearRows();
        ui::error(this, e.message());
        return false;
    }
    return true;
}

void TsetForm2::openUsers() { fillGrid(PasDBGrid4, kUsersSql); }

void TsetForm2::PasDBGrid4CellClick()
{
    const int row = PasDBGrid4->currentDataRow();
    if (row < 0)
        return;
    FlatButton10->setEnabled(true);
    FlatButton9->setEnabled(true);
    const QVariant cname = PasDBGrid4->value(row, QStringLiteral("cname"));
    if (!cname.isNull())
        Edit1->setText(cname.toString());
    FuserName = PasDBGrid4->value(row, QStringLiteral("NAME")).toString();
    UseNameEdit10->setText(FuserName);
    const int code = FlatComboBox1->findText(textOf(PasDBGrid4->value(row, QStringLiteral("JIANXIAN"))));
    FlatComboBox1->setCurrentIndex(code);
    const quint32 mask = quint32(PasDBGrid4->value(row, QStringLiteral("jiexian")).toLongLong());
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const quint32 bits = item->text(1).toUInt();
        item->setCheckState(0, (mask & bits) == bits ? Qt::Checked : Qt::Unchecked);
    }
}

bool TsetForm2::userBoxes(UserEntry* e)
{
    e->name = UseNameEdit10->text().trimmed();
    e->pass = Edit12->text().trimmed();
    if (e->name.isEmpty() || e->pass.isEmpty() || !userCode(&e->code)) {
        plainMessage(kNoEntry);
        return false;
    }
    return true;
}

bool TsetForm2::storeUser(const UserEntry& e, const std::function<bool()>& before, const QString& failText)
{
    try {
        DataModule1->transaction([&] {
            if (!before())
                return;
            // The password goes in only in its one-way form.
            if (!DataModule1->Savepasss(e.name, e.pass, QString::number(rightsMask()), e.code))
                throw UserNotStored{};
            DataModule1->exec(QStringLiteral("update WORDPASS set cname = ?, cljiexian = 0 where NAME = ?"),
                              {TrimOrDash(Edit1->text()), e.name});
        });
    } catch (const UserNotStored&) {
        ui::info(this, failText);
        return false;
    } catch (const DbError& err) {
        ui::error(this, err.message());
        return false;
    }
    return true;
}

void TsetForm2::FlatButton8Click()
{
    UserEntry e;
    if (!userBoxes(&e))
        return;
    bool duplicate = false;
    const bool stored = storeUser(
        e,
        [&] {
            duplicate = !DataModule1->query(QStringLiteral("select NAME from WORDPASS where NAME = ? or JIANXIAN = ?"),
                                            {e.name, e.code})
                             .isEmpty();
            return !duplicate;
        },
        QStringLiteral("新增失败！"));
    if (!stored)
        return;
    ui::info(this, duplicate ? QStringLiteral("登录名或代号已经有了！不能再加！！") : QStringLiteral("新增成功！"));
    UseNameEdit10->clear();
    Edit12->clear();
    if (!duplicate)
        openUsers();
}

void TsetForm2::FlatButton10Click()
{
    if (!hasRight(rights::kInEdit))
        return;
    FlatButton10->setEnabled(false);
    UserEntry e;
    if (!userBoxes(&e))
        return;
    const QString old = FuserName;
    const bool stored = storeUser(
        e,
        [&] {
            // The user loaded into the boxes, renamed when its login name changed.
            if (old.isEmpty()
                || DataModule1->query(QStringLiteral("select NAME from WORDPASS where NAME = ?"), {old}).isEmpty())
                throw UserNotStored{};
            if (e.name != old)
                DataModule1->exec(QStringLiteral("update WORDPASS set NAME = ? where NAME = ?"), {e.name, old});
            return true;
        },
        QStringLiteral("修改失败！"));
    if (!stored)
        return;
    FuserName = e.name;
    openUsers();
}

void TsetForm2::FlatButton9Click()
{
    if (!hasRight(rights::kInEdit))
        return;
    FlatButton9->setEnabled(false);
    if (FuserName.isEmpty())
        return;
    try {
        DataModule1->exec(QStringLiteral("delete from WORDPASS where NAME = ?"), {FuserName});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    FuserName.clear();
    openUsers();
}

// ---- contacts -------------------------------------------------------------------------------

void TsetForm2::TabSheet3Show()
{
    QVector<dbgrid::Column> cols;
    for (const ContactColumn& c : kContactColumns)
        cols.append(dbgrid::col(QLatin1String(c.field), QString::fromUtf8(c.title), c.width));
    DBGridEh1->setColumns(cols);
    openContacts();
}

void TsetForm2::openContacts(const QVariant& keepId)
{
    if (!fillGrid(DBGridEh1, kContactsSql) || keepId.isNull())
        return;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("ID")) == keepId)
            DBGridEh1->setCurrentDataRow(r);
}

void TsetForm2::SpeedButton2Click()
{
    DBGridEh1->last();
    const QVariant last = DBGridEh1->currentValue(QStringLiteral("yindex"));
    TAdddanysForm2 d(this);
    d.Edit8->setText(last.isNull() ? QStringLiteral("0") : last.toString());
    ui::exec(&d);
    openContacts();
    DBGridEh1->last();
}

void TsetForm2::SpeedButton5Click()
{
    const int row = DBGridEh1->currentDataRow();
    if (row < 0)
        return;
    auto value = [&](const char* field) { return DBGridEh1->value(row, QLatin1String(field)); };
    const QVariant id = value("ID");

    TAdddanysForm2 d(this);
    d.re = true;
    d.Edit1->setText(textOf(value("cname")));
    d.Edit2->setText(textOf(value("danweiName")));
    d.Edit3->setText(textOf(value("tifai")));
    d.Edit4->setText(textOf(value("sotifai")));
    d.Edit5->setText(textOf(value("QQ")));
    d.Edit6->setText(textOf(value("Email")));
    d.ComboBox1->setCurrentIndex(value("stype").toInt());
    d.Edit8->setText(textOf(value("yindex")));
    d.Edit7->setText(textOf(value("bazu")));
    d.CheckBox1->setChecked(value("yesxian").toInt() != 0);
    d.setWindowTitle(QStringLiteral("修改"));
    d.BitBtn1->setText(QStringLiteral("修改"));
    ui::exec(&d);
    if (!d.reOK)
        return;
    try {
        DataModule1->exec(QStringLiteral("update danweiname set cname = ?, danweiName = ?, tifai = ?, sotifai = ?, "
                                         "QQ = ?, Email = ?, dates = ?, stype = ?, yindex = ?, yesxian = ?, bazu = ? "
                                         "where ID = ?"),
                          {d.Edit1->text(), d.Edit2->text(), d.Edit3->text(), d.Edit4->text(), d.Edit5->text(),
                           d.Edit6->text(), todayText(), d.ComboBox1->currentIndex(), d.yindexValue(),
                           d.yesxianValue(), d.Edit7->text(), id});
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    openContacts(id);
}

void TsetForm2::SpeedButton3Click()
{
    const int row = DBGridEh1->currentDataRow();
    if (row < 0)
        return;
    if (!ui::warningYesNo(this, QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！")))
        return;
    try {
        DataModule1->exec(QStringLiteral("delete from danweiname where ID = ?"),
                          {DBGridEh1->value(row, QStringLiteral("ID"))});
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    openContacts();
}

void TsetForm2::SpeedButton4Click()
{
    // The journal's unit order is what the statistics by year sort the units by.
    try {
        DataModule1->transaction([] {
            const ResultSet units =
                DataModule1->query(QStringLiteral("select danweiName, yindex from danweiname order by yindex"));
            for (const QVariantList& u : units.rows())
                DataModule1->exec(QStringLiteral("update rikau_n set xainzhenyindex = ? where rucudawei = ?"),
                                  {u.at(1), u.at(0)});
        });
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

bool TsetForm2::storeContactCell(int dataRow, const QString& field, const QVariant& value)
{
    const ContactColumn* column = nullptr;
    for (const ContactColumn& c : kContactColumns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            column = &c;
    if (!column)
        return false;
    QVariant stored = value.isNull() ? QVariant(QString()) : QVariant(value.toString());
    if (column->integer) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!text.isEmpty() && !ok)
            return false;
        stored = text.isEmpty() ? QVariant() : QVariant(n);
    }
    try {
        DataModule1->exec(QStringLiteral("update danweiname set %1 = ? where ID = ?").arg(QLatin1String(column->field)),
                          {stored, DBGridEh1->value(dataRow, QStringLiteral("ID"))});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return false;
    }
    return true;
}

// ---- operation log --------------------------------------------------------------------------

void TsetForm2::TabSheet4Show()
{
    DBGridEh2->setColumns({dbgrid::col(QStringLiteral("id"), QStringLiteral("编号"), 50),
                           dbgrid::col(QStringLiteral("zoname"), QStringLiteral("名称"), 90),
                           dbgrid::col(QStringLiteral("zdate"), QStringLiteral("产生时间"), 130),
                           dbgrid::col(QStringLiteral("wanli"), QStringLiteral("管理员"), 80),
                           dbgrid::col(QStringLiteral("bazu"), QStringLiteral("内容"), 330)});
    openLog();
}

void TsetForm2::openLog()
{
    FlogId = -1;
    NewSpeedButton1->setEnabled(false);
    fillGrid(DBGridEh2, kLogSql);
}

void TsetForm2::DBGridEh2CellClick()
{
    const int row = DBGridEh2->currentDataRow();
    if (row < 0)
        return;
    // The button deletes the row clicked last; a row without a module does not enable it.
    FlogId = DBGridEh2->value(row, QStringLiteral("ID")).toLongLong();
    if (!DBGridEh2->value(row, QStringLiteral("zoname")).isNull())
        NewSpeedButton1->setEnabled(true);
}

void TsetForm2::NewSpeedButton1Click()
{
    if ((LoginRights & rights::kSetSystem) == 0)
        return;
    NewSpeedButton1->setEnabled(false);
    if (FlogId < 0)
        return;
    try {
        DataModule1->exec(QStringLiteral("delete from zhozorizi where ID = ?"), {FlogId});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    openLog();
}

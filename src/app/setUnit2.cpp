#include "app/setUnit2.h"
#include "ui_setUnit2.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QShowEvent>
#include <QTreeWidgetItem>

#include "app/AdddanysUnit2.h"
#include "common/dialoglook.h"
#include "common/stockViews.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/rights.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/devmode.h"
#include "platform/ui.h"

namespace {

constexpr int kUserCodes = 14;  // "0" to "13"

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

TsetForm2::TsetForm2(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TsetForm2>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("Tahoma"), 12);
    setFixedSize(733, 381);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TsetForm2::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TsetForm2::BitBtn2Click);
    connect(ui->NewSpeedButton2, &QPushButton::clicked, this, &TsetForm2::NewSpeedButton2Click);
    connect(ui->PasDBGrid4, &DbGrid::cellClick, this, &TsetForm2::PasDBGrid4CellClick);
    connect(ui->FlatButton8, &QPushButton::clicked, this, &TsetForm2::FlatButton8Click);
    connect(ui->FlatButton10, &QPushButton::clicked, this, &TsetForm2::FlatButton10Click);
    connect(ui->FlatButton9, &QPushButton::clicked, this, &TsetForm2::FlatButton9Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &TsetForm2::SpeedButton2Click);
    connect(ui->SpeedButton5, &QPushButton::clicked, this, &TsetForm2::SpeedButton5Click);
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &TsetForm2::SpeedButton3Click);
    connect(ui->SpeedButton4, &QPushButton::clicked, this, &TsetForm2::SpeedButton4Click);
    connect(ui->DBGridEh2, &DbGrid::cellClick, this, &TsetForm2::DBGridEh2CellClick);
    connect(ui->NewSpeedButton1, &QPushButton::clicked, this, &TsetForm2::NewSpeedButton1Click);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TsetForm2::pageShown);
    FormCreate();
}

TsetForm2::~TsetForm2() = default;

int TsetForm2::showOn(QWidget* parent, int page)
{
    TsetForm2 f(parent);
    f.ui->PageControl1->setCurrentIndex(page);
    return ui::exec(&f);
}

void TsetForm2::FormCreate()
{
    ui->PasDBGrid4->setColumns({dbgrid::col(QStringLiteral("JIANXIAN"), QStringLiteral("代号"), 40),
                            dbgrid::col(QStringLiteral("NAME"), QStringLiteral("用户名"), 80),
                            dbgrid::col(QStringLiteral("cNAME"), QStringLiteral("姓名"), 88)});
    for (int i = 0; i < kUserCodes; ++i)
        ui->FlatComboBox1->addItem(QString::number(i));

    ui->ListView1->clear();
    for (const rights::Named& r : rights::kList) {
        auto* item = new QTreeWidgetItem(ui->ListView1, {QString::fromUtf16(r.label), QString::number(r.value)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    ui->ListView1->header()->resizeSection(0, 145);

    // Developer mode lets a user with the settings right edit contacts in the grid.
    if (devmode::debuggerAttached() && stockviews::holdsRight(rights::kSetSystem))
        ui->DBGridEh1->setEditHook(
            [this](int row, const QString& field, const QVariant& v) { return storeContactCell(row, field, v); });
}

void TsetForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    dialoglook::centreOnScreen(this);
    FormShow();
    pageShown(ui->PageControl1->currentIndex());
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

bool TsetForm2::withSettings(const std::function<void(TMyIniFile&)>& f)
{
    try {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        f(ini);
    } catch (const EIniFileError& e) {
        ui::failed(this, QStringLiteral("设置没有保存"), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TsetForm2::userCode(int* code) const
{
    bool ok = false;
    *code = ui->FlatComboBox1->currentText().trimmed().toInt(&ok);
    return ok;
}

quint32 TsetForm2::rightsMask() const
{
    quint32 mask = 0;
    for (int i = 0; i < ui->ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            mask |= item->text(1).toUInt();
    }
    return mask;
}

// ---- general settings -----------------------------------------------------------------------

void TsetForm2::FormShow()
{
    openUsers();
    const int users = ui->PasDBGrid4->rowCount();
    // The next free code is offered; none when every code is taken.
    ui->FlatComboBox1->setCurrentIndex(users < ui->FlatComboBox1->count() ? users : -1);

    withSettings([this](TMyIniFile& ini) {
        ui->Edit3->setText(settings::readYimaodateText(ini));
        ui->rootCheckBox1->setChecked(settings::readRootrun(ini));
        ui->Edit4->setText(settings::readWintext(ini));
        ui->Edit2->setText(settings::readCusutext(ini));
        ui->Edit6->setText(settings::readDeisutext(ini));
        ui->Edit5->setText(settings::readYutext(ini));
        ui->dirEdit1->setText(settings::readDatbakpath(ini));
    });
}

void TsetForm2::BitBtn1Click()
{
    const bool written = withSettings([this](TMyIniFile& ini) {
        settings::writeYimaodateText(ini, ui->Edit3->text());
        settings::writeRootrun(ini, ui->rootCheckBox1->isChecked());
        settings::writeWintext(ini, ui->Edit4->text());
        settings::writeCusutext(ini, ui->Edit2->text());
        settings::writeDeisutext(ini, ui->Edit6->text());
        settings::writeYutext(ini, ui->Edit5->text());
        settings::writeDatbakpath(ini, ui->dirEdit1->text());
    });
    if (written)
        accept();
}

void TsetForm2::BitBtn2Click() { reject(); }

void TsetForm2::NewSpeedButton2Click()
{
    // A start folder that is not there would fail the chooser: it opens without one.
    QString start = ui->dirEdit1->text();
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    const QString chosen = ui::existingDirectory(this, ui->GroupBox1->title(), start);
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
    ui->dirEdit1->setText(chosen);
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

void TsetForm2::openUsers() { fillGrid(ui->PasDBGrid4, kUsersSql); }

void TsetForm2::PasDBGrid4CellClick()
{
    const int row = ui->PasDBGrid4->currentDataRow();
    if (row < 0)
        return;
    ui->FlatButton10->setEnabled(true);
    ui->FlatButton9->setEnabled(true);
    const QVariant cname = ui->PasDBGrid4->value(row, QStringLiteral("cname"));
    if (!cname.isNull())
        ui->Edit1->setText(cname.toString());
    FuserName = ui->PasDBGrid4->value(row, QStringLiteral("NAME")).toString();
    ui->UseNameEdit10->setText(FuserName);
    const int code = ui->FlatComboBox1->findText(textOf(ui->PasDBGrid4->value(row, QStringLiteral("JIANXIAN"))));
    ui->FlatComboBox1->setCurrentIndex(code);
    const quint32 mask = quint32(ui->PasDBGrid4->value(row, QStringLiteral("jiexian")).toLongLong());
    for (int i = 0; i < ui->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->ListView1->topLevelItem(i);
        const quint32 bits = item->text(1).toUInt();
        item->setCheckState(0, (mask & bits) == bits ? Qt::Checked : Qt::Unchecked);
    }
}

bool TsetForm2::userBoxes(UserEntry* e)
{
    e->name = ui->UseNameEdit10->text().trimmed();
    e->pass = ui->Edit12->text().trimmed();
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
                              {TrimOrDash(ui->Edit1->text()), e.name});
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
    ui->UseNameEdit10->clear();
    ui->Edit12->clear();
    if (!duplicate)
        openUsers();
}

void TsetForm2::FlatButton10Click()
{
    if (!stockviews::hasRight(this, rights::kInEdit))
        return;
    ui->FlatButton10->setEnabled(false);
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
    if (!stockviews::hasRight(this, rights::kInEdit))
        return;
    ui->FlatButton9->setEnabled(false);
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
    ui->DBGridEh1->setColumns(cols);
    openContacts();
}

void TsetForm2::openContacts(const QVariant& keepId)
{
    if (!fillGrid(ui->DBGridEh1, kContactsSql) || keepId.isNull())
        return;
    for (int r = 0; r < ui->DBGridEh1->rowCount(); ++r)
        if (ui->DBGridEh1->value(r, QStringLiteral("ID")) == keepId)
            ui->DBGridEh1->setCurrentDataRow(r);
}

void TsetForm2::SpeedButton2Click()
{
    ui->DBGridEh1->last();
    const QVariant last = ui->DBGridEh1->currentValue(QStringLiteral("yindex"));
    TAdddanysForm2 d(this);
    d.setOrderText(last.isNull() ? QStringLiteral("0") : last.toString());
    ui::exec(&d);
    openContacts();
    ui->DBGridEh1->last();
}

void TsetForm2::SpeedButton5Click()
{
    const int row = ui->DBGridEh1->currentDataRow();
    if (row < 0)
        return;
    auto value = [&](const char* field) { return ui->DBGridEh1->value(row, QLatin1String(field)); };
    const QVariant id = value("ID");

    TAdddanysForm2 d(this);
    d.re = true;
    d.setContact({textOf(value("cname")), textOf(value("danweiName")), textOf(value("tifai")),
                  textOf(value("sotifai")), textOf(value("QQ")), textOf(value("Email")), value("stype").toInt(),
                  textOf(value("yindex")), textOf(value("bazu")), value("yesxian").toInt() != 0});
    d.setWindowTitle(QStringLiteral("修改"));
    d.setAcceptText(QStringLiteral("修改"));
    ui::exec(&d);
    if (!d.reOK)
        return;
    const TAdddanysForm2::Contact c = d.contact();
    try {
        DataModule1->exec(QStringLiteral("update danweiname set cname = ?, danweiName = ?, tifai = ?, sotifai = ?, "
                                         "QQ = ?, Email = ?, dates = ?, stype = ?, yindex = ?, yesxian = ?, bazu = ? "
                                         "where ID = ?"),
                          {c.cname, c.danweiName, c.tifai, c.sotifai, c.QQ, c.Email, todayText(), c.stype,
                           d.yindexValue(), d.yesxianValue(), c.bazu, id});
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    openContacts(id);
}

void TsetForm2::SpeedButton3Click()
{
    const int row = ui->DBGridEh1->currentDataRow();
    if (row < 0)
        return;
    if (!ui::warningYesNo(this, QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！")))
        return;
    try {
        DataModule1->exec(QStringLiteral("delete from danweiname where ID = ?"),
                          {ui->DBGridEh1->value(row, QStringLiteral("ID"))});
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
                          {stored, ui->DBGridEh1->value(dataRow, QStringLiteral("ID"))});
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return false;
    }
    return true;
}

// ---- operation log --------------------------------------------------------------------------

void TsetForm2::TabSheet4Show()
{
    ui->DBGridEh2->setColumns({dbgrid::col(QStringLiteral("id"), QStringLiteral("编号"), 50),
                           dbgrid::col(QStringLiteral("zoname"), QStringLiteral("名称"), 90),
                           dbgrid::col(QStringLiteral("zdate"), QStringLiteral("产生时间"), 130),
                           dbgrid::col(QStringLiteral("wanli"), QStringLiteral("管理员"), 80),
                           dbgrid::col(QStringLiteral("bazu"), QStringLiteral("内容"), 330)});
    openLog();
}

void TsetForm2::openLog()
{
    FlogId = -1;
    ui->NewSpeedButton1->setEnabled(false);
    fillGrid(ui->DBGridEh2, kLogSql);
}

void TsetForm2::DBGridEh2CellClick()
{
    const int row = ui->DBGridEh2->currentDataRow();
    if (row < 0)
        return;
    // The button deletes the row clicked last; a row without a module does not enable it.
    FlogId = ui->DBGridEh2->value(row, QStringLiteral("ID")).toLongLong();
    if (!ui->DBGridEh2->value(row, QStringLiteral("zoname")).isNull())
        ui->NewSpeedButton1->setEnabled(true);
}

void TsetForm2::NewSpeedButton1Click()
{
    if (!stockviews::holdsRight(rights::kSetSystem))
        return;
    ui->NewSpeedButton1->setEnabled(false);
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

// The settings window: general settings, users and rights, contacts with their dialog,
// the operation log, and the two menu commands that open it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/AdddanysUnit2.h"
#include "app/appinit.h"
#include "app/setUnit2.h"
#include "apptest.h"
#include "support/filesizelimit.h"
#include "db/rights.h"
#include "platform/dbgrid.h"

namespace {

// Besides being an expected text, this constant tells the two kinds of refusal apart in the test
// of refused users: an entry refused with it comes in a box titled with the application's name,
// the others under "提示：".
const QString kNoEntry = QStringLiteral("登录名或密码没有输入！请检查！");
// Expected from two places: the edit and delete buttons for users inside the settings window, and
// the menu commands of the main window that open it.
const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kAskDelete = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
// The day the tested code takes for today. It is expected in the date columns of contacts, and the
// log test spells out the same day with the time 10:20:30, so a different test clock means
// changing both places.
const QString kToday = QStringLiteral("2024-03-15");

// The chooser double also records the folder it was opened at.
class ChooserBackend : public ui::ScriptedBackend {
public:
    // Notes the folder first and then hands the call on, so a pick queued with choose() still
    // decides the result. An empty start folder is noted too: the list grows by one entry for each
    // opening, and last() is the folder of the latest one.
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        startDirs << dir;
        return ScriptedBackend::existingDirectory(parent, caption, dir);
    }
    QStringList startDirs;
};

// Drives the settings window through its widgets, found by object name, so renaming a widget
// breaks these tests at run time and not at compile time. Rows are prepared and checked with
// direct queries on DataModule1, past the window, so a wrong display cannot hide a wrong row. The
// login globals and DataModule1 are shared with the tested code, and a test may change the rights
// while a window is open.
class SetFormTest : public AppTest {
protected:
    // The base fixture runs first, then the login globals are filled by hand, because most of
    // these tests build the window without going through a login. The display name is what new
    // contacts and log rows carry as their user; the login name is not used for that.
    void SetUp() override
    {
        AppTest::SetUp();
        LoginName = QStringLiteral("Admin");
        LoginDisplayName = QStringLiteral("管理员甲");
        LoginRights = rights::kAll;
    }

    // The window shown on a page, as the main window opens it.
    std::unique_ptr<TsetForm2> shown(int page = TsetForm2::GeneralPage)
    {
        auto w = std::make_unique<TsetForm2>();
        // The page is chosen before the window is shown. Turning to a page matters for its data:
        // the menu test finds the contacts grid empty while the general page is in front and
        // filled on its own page.
        w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
        w->show();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // Sends a real mouse click to the middle of the cell, so selection and the click handling of
    // the window run as for a user. The row counts in display order and must exist; a -1 from
    // rowOf gives an invalid index and no row is hit.
    static void clickRow(DbGrid* grid, int viewRow, int column = 0)
    {
        const QModelIndex idx = grid->model()->index(viewRow, column);
        // Without scrolling, the rectangle of a row outside the visible part lies outside the
        // viewport and the click would miss it.
        grid->scrollTo(idx);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
    }
    // The view row of the grid whose field holds the value; -1 when none.
    static int rowOf(DbGrid* grid, const QString& field, const QVariant& v)
    {
        // The loop counts display rows while value() wants a data row, so dataRow() translates
        // between them. Both sides are compared as text, which lets a number match its written
        // form, and the first match wins.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->value(grid->gridModel()->dataRow(r), field).toString() == v.toString())
                return r;
        return -1;
    }
    static QStringList titles(const DbGrid* grid)
    {
        QStringList out;
        for (const dbgrid::Column& c : grid->gridColumns())
            out << c.title;
        return out;
    }
    // Sets each box from the mask, so ticks left from an earlier user are cleared as well. The
    // second column holds the value of a right as decimal text: the mask 0x200 | 0x800 | 0x10000
    // ticks the rows "512", "2048" and "65536".
    static void checkRights(TsetForm2& w, quint32 mask)
    {
        for (int i = 0; i < w.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(i);
            item->setCheckState(0, (item->text(1).toUInt() & mask) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Gives the names of the ticked rights in the order of the list, so a test can compare the
    // result with a literal list.
    static QStringList checkedRights(const TsetForm2& w)
    {
        QStringList out;
        const auto* list = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked) out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Opens the settings file anew for each read, so the value comes from what was stored and not
    // from the boxes of a window. The parameter is a plain function pointer: the settings readers
    // fit directly, and a lambda fits as long as it captures nothing.
    static QString setting(QString (*read)(const TMemIniFile&))
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        return read(ini);
    }

    // Inserts a contact past the dialog. The dates in 2023 and the fixed user differ from today
    // and from the login of the fixture, so an edit that overwrote them would show. Columns not
    // listed here, such as sotifai, are left to the table.
    static qint64 addContact(const QString& cname, const QString& unit, QVariant yindex, int stype = 0)
    {
        DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, tifai, ndate, dates, wali, stype, "
                                         "yindex, yesxian, bazu) values (?, ?, '123', '2023-01-02', '2023-01-02', "
                                         "'老王', ?, ?, 0, '-')"),
                          {cname, unit, stype, yindex});
        // Has to follow the insert directly, since another insert on the connection would change
        // the id.
        return DataModule1->lastInsertRowId();
    }
    // For an id that is gone the result has no rows, which is how the delete test checks it.
    static ResultSet contact(qint64 id)
    {
        return DataModule1->query(QStringLiteral("select * from danweiname where ID = ?"), {id});
    }
    static int count(const QString& table)
    {
        // A table name cannot be a bound parameter in SQL, so it is joined into the text; the
        // callers pass literals.
        return DataModule1->query(QStringLiteral("select count(*) as n from ") + table).field(QStringLiteral("n")).toInt();
    }
};

// ---- window ---------------------------------------------------------------------------------

TEST_F(SetFormTest, WindowTabsButtonsAndLists)
{
    auto w = shown();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("设置系统"));
    EXPECT_EQ(w->size(), QSize(733, 381));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    const QStringList tabs{QStringLiteral("一般设置"), QStringLiteral("权限设置"), QStringLiteral("人员往来"),
                           QStringLiteral("日志管理")};
    // ASSERT stops here on a wrong count, before the loop reads titles by index.
    ASSERT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabText(i), tabs[i]);
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("保存返回"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取消"));
    EXPECT_EQ(w->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("数据库备份路径"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->text(), QStringLiteral("浏览..."));
    EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("rootCheckBox1"))->text(),
              QStringLiteral("进入WINDOWS时自动装入"));

    EXPECT_EQ(w->findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title(), QStringLiteral("添加新管理员"));
    EXPECT_EQ(w->findChild<QGroupBox*>(QStringLiteral("GroupBox3"))->title(), QStringLiteral("权限"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->echoMode(), QLineEdit::Password);
    // Edit and delete for users, and delete for log rows, stay disabled until a row is chosen; the
    // tests further down click a row before they use these buttons.
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("FlatButton9"))->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
    // The codes run from 0 to 13, so the index of an entry equals its code. Other tests rely on
    // this when they pick a code with setCurrentIndex.
    ASSERT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->count(), 14);
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->itemText(13), QStringLiteral("13"));

    // Each value is one bit of the rights mask, and each is twice the one before: 128 is 0x80 and
    // 65536 is 0x10000. Together they make 0x1ff80, the largest mask the boxes can give. The text
    // is compared because checkRights reads the number back from it.
    const QList<std::pair<QString, QString>> rightsList{
        {QStringLiteral("设置系统"), QStringLiteral("128")},       {QStringLiteral("疫苗入库"), QStringLiteral("256")},
        {QStringLiteral("疫苗出库"), QStringLiteral("512")},       {QStringLiteral("打印入出库单"), QStringLiteral("1024")},
        {QStringLiteral("疫苗出库记录表"), QStringLiteral("2048")}, {QStringLiteral("疫苗进出库登记表"), QStringLiteral("4096")},
        {QStringLiteral("注射器进出库登记表"), QStringLiteral("8192")}, {QStringLiteral("疫苗种类管理"), QStringLiteral("16384")},
        {QStringLiteral("进货修改删除"), QStringLiteral("32768")}, {QStringLiteral("出货修改删除"), QStringLiteral("65536")}};
    ASSERT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItemCount(), rightsList.size());
    for (int i = 0; i < rightsList.size(); ++i) {
        EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(i)->text(0),
                  rightsList[i].first);
        EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(i)->text(1),
                  rightsList[i].second);
        EXPECT_TRUE(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(i)->flags() &
                    Qt::ItemIsUserCheckable);
    }

    EXPECT_EQ(titles(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))),
              (QStringList{QStringLiteral("代号"), QStringLiteral("用户名"), QStringLiteral("姓名")}));
    // The users grid above has its columns while the general page is still in front. The contacts
    // and log grids are read after turning to their page.
    w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(TsetForm2::ContactsPage);
    EXPECT_EQ(titles(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))).join(QLatin1Char(',')),
              QStringLiteral("姓名,单位,联系电话,手机,QQ,电子邮件,加入日期,管理员,排序,备注,级别,是否现金"));
    w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(TsetForm2::LogPage);
    EXPECT_EQ(titles(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))).join(QLatin1Char(',')),
              QStringLiteral("编号,名称,产生时间,管理员,内容"));
}

TEST_F(SetFormTest, ContactDialogLayout)
{
    TAdddanysForm2 d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("添加来往人员"));
    EXPECT_EQ(d.size(), QSize(385, 407));
    // Both flags start false in a new dialog. The editing test finds the first one true when the
    // dialog opens for an existing contact, and the second true after a successful change.
    EXPECT_FALSE(d.re);
    EXPECT_FALSE(d.reOK);
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->count(), 3);
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->itemText(0), QStringLiteral("下级"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->itemText(1), QStringLiteral("本级"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->itemText(2), QStringLiteral("上级"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 0);
    EXPECT_FALSE(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->isEditable());
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit8"))->text(), QStringLiteral("0"));
    EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->text(), QStringLiteral("不需要现金交易"));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("添加"));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取消"));
    // The labels are collected without regard to their order, and further labels do not disturb
    // the check. A missing one is reported by its text.
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    for (const char* t : {"姓名：", "单位", "联系电话：", "手机：", "QQ：", "电子邮件：", "级别：", "排序：", "备注："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t;
    // Typing does not change the level.
    d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setFocus();
    QTest::keyClicks(d.findChild<QComboBox*>(QStringLiteral("ComboBox1")), QStringLiteral("x"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 0);
}

// ---- general settings -----------------------------------------------------------------------

TEST_F(SetFormTest, GeneralSettingsShowTheirDefaults)
{
    // Nothing has been written by the test, so the boxes show the fallback values of the settings
    // code together with what the fixture prepared.
    auto w = shown();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("30"));
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("rootCheckBox1"))->isChecked());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("疾控中心疫苗管理"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品出库单"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit6"))->text(),
              QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品退货单"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit5"))->text(), QStringLiteral("澄岭疾病控制中心"));
    // prog->dir() is joined without a separator, so it has to end in "/" itself. The default
    // backup folder lies below the program folder.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), prog->dir() + QStringLiteral("datbak/"));
}

TEST_F(SetFormTest, GeneralSettingsAreWrittenOnlyBySaveAndReadBack)
{
    {
        // The block ends the life of this ini object before a window reads the same file.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeDatbakpath(ini, QStringLiteral("/srv/bak"));  // no trailing "/": shown as stored
    }
    // The same entries serve both rounds, so the only difference between them is the button. Each
    // value differs from the default or from the stored one, which makes an unwanted write visible
    // in the first round and a lost one in the second.
    auto fill = [](TsetForm2& w) {
        w.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("45"));
        w.findChild<QCheckBox*>(QStringLiteral("rootCheckBox1"))->setChecked(true);
        w.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("县疾控"));
        w.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("出库单甲"));
        w.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("退货单乙"));
        w.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("丙单位"));
        w.findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->setText(QStringLiteral("/srv/other"));
    };
    {
        auto w = shown();
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), QStringLiteral("/srv/bak"));
        fill(*w);
        // First round: the boxes are filled and the window is cancelled. The old values must still
        // be in the file afterwards, including the path stored above.
        w->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(setting(settings::readWintext), QStringLiteral("疾控中心疫苗管理"));
    EXPECT_EQ(setting(settings::readDatbakpath), QStringLiteral("/srv/bak"));
    EXPECT_EQ(setting(settings::readYimaodateText), QStringLiteral("30"));
    {
        auto w = shown();
        fill(*w);
        w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(setting(settings::readYimaodateText), QStringLiteral("45"));
    // This reader gives a number, so a small lambda without captures turns it into the text that
    // setting() expects.
    EXPECT_EQ(setting([](const TMemIniFile& i) { return QString::number(settings::readRootrun(i)); }), QStringLiteral("1"));
    EXPECT_EQ(setting(settings::readWintext), QStringLiteral("县疾控"));
    EXPECT_EQ(setting(settings::readCusutext), QStringLiteral("出库单甲"));
    EXPECT_EQ(setting(settings::readDeisutext), QStringLiteral("退货单乙"));
    EXPECT_EQ(setting(settings::readYutext), QStringLiteral("丙单位"));
    EXPECT_EQ(setting(settings::readDatbakpath), QStringLiteral("/srv/other"));
    // UTF-16 LE with its byte-order mark.
    EXPECT_TRUE(prog->readFile(QStringLiteral("marvesko.ini")).startsWith("\xff\xfe"));

    // A new window reads the stored values back, which shows that reading and writing use the same
    // keys and forms. The path comes back without an added slash.
    auto w = shown();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("45"));
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("rootCheckBox1"))->isChecked());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("县疾控"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), QStringLiteral("/srv/other"));
}

TEST_F(SetFormTest, SettingsFileThatCannotBeWrittenIsReportedAndTheWindowStays)
{
    // A folder in place of the settings file can be neither read nor written.
    QFile::remove(settings::filePath());
    // The file is removed first because mkpath cannot make a folder where a file stands. The
    // result of the removal is not checked, since there may be no file yet.
    ASSERT_TRUE(QDir().mkpath(settings::filePath()));
    auto w = shown();
    // Opening the window already reports the failed read, with a single OK button and the name of
    // the file in the text. ASSERT protects the access to the first message.
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].buttons, QMessageBox::Ok);
    EXPECT_TRUE(sb.messages[0].text.contains(QStringLiteral("marvesko.ini"))) << sb.messages[0].text.toStdString();
    w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    // The count goes on from the opening: one message for the failed read and one for the failed
    // save.
    EXPECT_EQ(sb.messages.size(), 2u);
    EXPECT_TRUE(w->isVisible());
    // Zero is the result of a dialog that was neither accepted nor rejected, so the failed save
    // did not close it halfway.
    EXPECT_EQ(w->result(), 0);
}

TEST_F(SetFormTest, SaveOnAFullDiskKeepsTheOldFileSaysSoOnceAndTheWindowStays)
{
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeDatbakpath(ini, QStringLiteral("/srv/bak/"));
        // This entry belongs to none of the boxes the test touches. It shows at the end that a
        // save keeps the other entries of the file.
        settings::writeUseName(ini, QStringLiteral("li"));
    }
    // The raw bytes are kept so that the comparison after the failed save also catches a cut or
    // half-written file, which a reader of single entries might miss.
    const QByteArray old = prog->readFile(QStringLiteral("marvesko.ini"));
    auto w = shown();
    w->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("县疾控中心疫苗管理系统"));
    {
        // Files may grow no further than the old settings file. The new title and the settings
        // that were not stored before need more room, so the write must fail. The block lifts the
        // limit again before the second click.
        FileSizeLimit full(old.size());
        w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
    // Exactly one message: a failure noticed in more than one step of the save must not be shown
    // twice.
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    EXPECT_TRUE(sb.messages[0].text.startsWith(QStringLiteral("设置没有保存：磁盘空间已满。"))) << sb.messages[0].text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prog->readFile(QStringLiteral("marvesko.ini")), old);
    // With room again the same click saves.
    w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(setting(settings::readWintext), QStringLiteral("县疾控中心疫苗管理系统"));
    EXPECT_EQ(setting(settings::readUseName), QStringLiteral("li"));
}

TEST_F(SetFormTest, FolderChooser)
{
    // From here on this object takes the questions and picks of the window, so the test looks at
    // cb.messages and not at the messages of the fixture.
    ChooserBackend cb;
    const QString existing = prog->path(QStringLiteral("bak1"));
    // Neither "new" nor "bak2" exists, so accepting the question has to create two levels.
    const QString missing = prog->path(QStringLiteral("new/bak2"));
    ASSERT_TRUE(QDir().mkpath(existing));
    auto w = shown();

    // Opened at the folder of the box when it exists; the pick goes into the box.
    w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->setText(prog->dir());
    // The pick is queued before the click, because the chooser runs inside it.
    cb.choose(existing);
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
    EXPECT_EQ(cb.startDirs.last(), prog->dir());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), existing);
    EXPECT_TRUE(cb.messages.empty());

    // A start folder that is not there: opened without one; cancelling keeps the box.
    w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->setText(QStringLiteral("D:\\bak"));
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
    // "D:\bak" does not exist here, so the window passes an empty start folder instead of the text
    // of the box. No pick is queued this time, which counts as cancelling and leaves the box
    // alone.
    EXPECT_EQ(cb.startDirs.last(), QString());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), QStringLiteral("D:\\bak"));

    // A typed new folder: made after a question, or left alone on No.
    cb.choose(missing);
    // The answer is queued before the click for the same reason as the pick: chooser and question
    // both run before click() returns.
    cb.answer(QMessageBox::No);
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
    EXPECT_EQ(cb.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo(missing).exists());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), QStringLiteral("D:\\bak"));
    cb.choose(missing);
    cb.answer(QMessageBox::Yes);
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
    // On Yes the folder is made before its path goes into the box. On No neither happened,
    // although the chooser had returned a path.
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("dirEdit1"))->text(), missing);
    // Nothing is written before "保存返回".
    EXPECT_EQ(setting(settings::readDatbakpath), prog->dir() + QStringLiteral("datbak/"));
}

// ---- users ----------------------------------------------------------------------------------

TEST_F(SetFormTest, UsersAreListedByCodeAndTheNextCodeIsOffered)
{
    // The codes 5 and 2 are added in that order so that sorting by code differs from the order of
    // insertion: the added user with 2 must come before the one with 5, and Admin before both.
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x80, QStringLiteral("李四"), 5);
    addUser(QStringLiteral("wang"), QStringLiteral("-"), 0x80, QStringLiteral("王五"), 2);
    auto w = shown(TsetForm2::UsersPage);
    ASSERT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->rowCount(), 3);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->cellText(0, 1), QStringLiteral("Admin"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->cellText(1, 1), QStringLiteral("wang"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->cellText(1, 2), QStringLiteral("王五"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->cellText(2, 0), QStringLiteral("5"));
    // The offered code equals the number of users, here 3. It is not the highest code plus one,
    // which would be 6 with the codes used here.
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->currentText(), QStringLiteral("3"));
    w->close();

    // Eleven more users make 14. Their codes from 103 to 113 lie outside the list and clash with
    // nobody.
    for (int i = 3; i <= 13; ++i)
        addUser(QStringLiteral("u%1").arg(i), QStringLiteral("-"), 0, QStringLiteral("-"), 100 + i);
    // A new window is needed for the offer to be worked out again. An entry for 14 would lie past
    // the last one, 13, so the box has no selection.
    w = shown(TsetForm2::UsersPage);
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->currentIndex(),
              -1);  // 14 users: no code left to offer
}

TEST_F(SetFormTest, AddingAUserStoresTheOneWayPasswordAndTheMaskAndLogsInAfterwards)
{
    {
        auto w = shown(TsetForm2::UsersPage);
        // The spaces around the display name, the login name and the password are there to show
        // that all three are trimmed before they are stored: the checks below look up and match
        // the bare texts.
        w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral(" 张三 "));
        w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(QStringLiteral(" zhang "));
        w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral(" s3cret "));
        w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->setCurrentIndex(4);
        checkRights(*w, 0x200 | 0x800 | 0x10000);
        w->findChild<QPushButton*>(QStringLiteral("FlatButton8"))->click();
        EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("新增成功！")});
        EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
        EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->text().isEmpty());
        EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->text().isEmpty());
        // The grid is already refreshed when the click returns. Code 4 puts the new user behind
        // Admin, in row 1.
        EXPECT_EQ(
            rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("zhang")),
            1);
    }
    const ResultSet u = userRow(QStringLiteral("zhang"));
    ASSERT_EQ(u.rowCount(), 1);
    EXPECT_EQ(u.field(QStringLiteral("cname")).toString(), QStringLiteral("张三"));
    // Only the three ticked rights are stored, as the bits 0x200, 0x800 and 0x10000 of one number.
    // The companion column cljiexian is written as 0.
    EXPECT_EQ(u.field(QStringLiteral("jiexian")).toLongLong(), 0x200 | 0x800 | 0x10000);
    EXPECT_EQ(u.field(QStringLiteral("cljiexian")).toLongLong(), 0);
    EXPECT_EQ(u.field(QStringLiteral("JIANXIAN")).toLongLong(), 4);
    const QString mima = u.field(QStringLiteral("MIMA")).toString();
    EXPECT_FALSE(mima.contains(QStringLiteral("s3cret")));
    // The stored text is checked by what it does and not against a fixed value: it is recognised
    // as a hash, matches the right password and rejects another. The plain password must be
    // neither in the column nor in the error log.
    EXPECT_TRUE(TDataModule1::isHashedPassword(mima));
    EXPECT_TRUE(TDataModule1::passwordMatches(mima, QStringLiteral("s3cret")));
    EXPECT_FALSE(TDataModule1::passwordMatches(mima, QStringLiteral("other")));
    EXPECT_FALSE(prog->readFile(QStringLiteral("errer.txt")).contains("s3cret"));

    // The real login takes the new user with the display name and the rights.
    auto main = loggedIn(QStringLiteral("zhang"), QStringLiteral("s3cret"));
    // The login overwrites the globals that SetUp had filled, so these values come from the stored
    // row of the new user.
    EXPECT_EQ(LoginName, QStringLiteral("zhang"));
    EXPECT_EQ(LoginDisplayName, QStringLiteral("张三"));
    EXPECT_EQ(LoginRights, 0x200u | 0x800u | 0x10000u);
}

TEST_F(SetFormTest, AddingAUserIsRefusedForMissingEntriesAndTakenNamesOrCodes)
{
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x80, QStringLiteral("李四"), 5);
    struct Case {
        const char* what;
        QString name, pass, code;
        QString message;
        // A missing entry leaves the boxes as typed so that the user can complete them; a taken
        // name or code empties the name and password boxes.
        bool boxesEmptied;
    };
    // The code 6 is free and 5 belongs to the added user, so each case has just one reason for
    // refusal. Entries made of spaces count as missing, because they are empty after trimming.
    const Case cases[] = {
        {"no login name", QStringLiteral("  "), QStringLiteral("pw"), QStringLiteral("6"), kNoEntry, false},
        {"no password", QStringLiteral("neo"), QStringLiteral("   "), QStringLiteral("6"), kNoEntry, false},
        {"no code", QStringLiteral("neo"), QStringLiteral("pw"), QString(), kNoEntry, false},
        {"name taken", QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral("6"),
         QStringLiteral("登录名或代号已经有了！不能再加！！"), true},
        {"code taken by another user", QStringLiteral("neo"), QStringLiteral("pw"), QStringLiteral("5"),
         QStringLiteral("登录名或代号已经有了！不能再加！！"), true},
    };
    // One window serves all cases, which is why each round clears the messages and fills all three
    // boxes again.
    auto w = shown(TsetForm2::UsersPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sb.messages.clear();
        w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(c.name);
        w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(c.pass);
        w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->setEditText(c.code);
        w->findChild<QPushButton*>(QStringLiteral("FlatButton8"))->click();
        // ASSERT, because the lines below read the first message.
        ASSERT_EQ(sb.texts(), QStringList{c.message});
        if (c.message == kNoEntry)
            EXPECT_EQ(sb.messages[0].title, QApplication::applicationDisplayName());  // a plain box
        else
            EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
        // The kept text is compared with the raw entry, spaces included: trimming is done for the
        // check and is not written back into the box.
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->text(),
                  c.boxesEmptied ? QString() : c.name);
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->text(), c.boxesEmptied ? QString() : c.pass);
        // Admin and the added user make two; no refused case may add a row.
        EXPECT_EQ(count(QStringLiteral("WORDPASS")), 2);
    }
}

TEST_F(SetFormTest, AUserThatCannotBeStoredIsReportedAndNothingIsKept)
{
    // The trigger lets the database itself refuse the insert. All checks of the window pass, so
    // the failure comes from the store step, which a wrong entry could not reach.
    DataModule1->exec(QStringLiteral("create trigger refuse_users before insert on WORDPASS "
                                     "begin select raise(abort, 'refused'); end"));
    auto w = shown(TsetForm2::UsersPage);
    w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("新人"));
    w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(QStringLiteral("neo"));
    w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral("pw"));
    w->findChild<QPushButton*>(QStringLiteral("FlatButton8"))->click();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("新增失败！")});
    EXPECT_EQ(userRow(QStringLiteral("neo")).rowCount(), 0);
    // The user sees a short message, while the error log names the place where it failed. The next
    // check makes sure that the failed insert left no transaction open, which would hold back
    // later writes.
    EXPECT_TRUE(prog->errorLogMessages().contains(QStringLiteral("FbDatams.Savepass")));
    EXPECT_FALSE(DataModule1->inTransaction());
}

TEST_F(SetFormTest, ChoosingAUserFillsTheBoxesButNeverThePassword)
{
    // 0x1ffffbf has the lowest 25 bits set except 0x40. It holds all ten rights of the list and
    // many bits that have no box.
    addUser(QStringLiteral("all"), TDataModule1::hashPassword(QStringLiteral("pw")), 0x1ffffbf, QStringLiteral("全能"), 7);
    // The password is stored as plain text on purpose: if it reached the grid, the loop below
    // would recognise it.
    addUser(QStringLiteral("some"), QStringLiteral("plainold"), 0x80 | 0x8000 | 0x40, QStringLiteral("-"), 3);
    auto w = shown(TsetForm2::UsersPage);
    // No cell of the grid holds a stored password.
    for (int r = 0; r < w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NE(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->cellText(r, c), QStringLiteral("plainold"));
    // Looking at the cells alone would miss a hidden column. The field must not be loaded into the
    // model at all, whatever the case of its name.
    EXPECT_FALSE(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))
                     ->gridModel()
                     ->fields()
                     .contains(QStringLiteral("MIMA"), Qt::CaseInsensitive));

    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
             rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("all")));
    // Choosing a row enables both edit and delete and fills every box but the password.
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->isEnabled());
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("FlatButton9"))->isEnabled());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("全能"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->text(), QStringLiteral("all"));
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->currentText(), QStringLiteral("7"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->text().isEmpty());
    // The extra bits of the mask do no harm: exactly the ten boxes of the list are ticked.
    EXPECT_EQ(checkedRights(*w).size(), 10);

    // Only the rights whose bits are all set; the bit 0x40 belongs to no box.
    clickRow(
        w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
        rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("some")));
    EXPECT_EQ(checkedRights(*w), (QStringList{QStringLiteral("设置系统"), QStringLiteral("进货修改删除")}));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("-"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->text().isEmpty());
    // The mask is put together from the boxes, not kept from the row: 0x80 | 0x8000 | 0x40 was
    // stored and 0x8080 comes back.
    EXPECT_EQ(w->rightsMask(), 0x80u | 0x8000u);
}

TEST_F(SetFormTest, EditingAUserKeepsOnlyTheTenRightsAndStoresTheNewPasswordOneWay)
{
    // The mask again has bits without a box, so the saved value can show that they are dropped.
    addUser(QStringLiteral("all"), TDataModule1::hashPassword(QStringLiteral("old")), 0x1ffffbf, QStringLiteral("全能"), 7);
    auto w = shown(TsetForm2::UsersPage);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
             rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("all")));

    // An empty password box is refused: the stored password is never put there.
    w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoEntry});
    // The refusal disables the button as well. That is why the row is clicked again before the
    // second attempt.
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->isEnabled());
    EXPECT_TRUE(TDataModule1::passwordMatches(userRow(QStringLiteral("all")).field(QStringLiteral("MIMA")).toString(),
                                              QStringLiteral("old")));

    sb.messages.clear();
    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
             rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("all")));
    w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("全能二"));
    w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(QStringLiteral("all2"));
    w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral("new"));
    w->findChild<QComboBox*>(QStringLiteral("FlatComboBox1"))->setCurrentIndex(9);
    w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->click();
    EXPECT_TRUE(sb.texts().isEmpty());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->isEnabled());
    // The row is found by its old name and changed in place: the old name is gone, and the count
    // of two further down shows that no second row was made.
    EXPECT_EQ(userRow(QStringLiteral("all")).rowCount(), 0);
    const ResultSet u = userRow(QStringLiteral("all2"));
    ASSERT_EQ(u.rowCount(), 1);
    EXPECT_EQ(u.field(QStringLiteral("cname")).toString(), QStringLiteral("全能二"));
    // 0x1ffffbf was stored before. Only the ten boxes count on saving, so the bits from 0x80 to
    // 0x10000 remain and the rest is lost.
    EXPECT_EQ(u.field(QStringLiteral("jiexian")).toLongLong(), 0x1ff80);  // the OR of the ten values
    EXPECT_EQ(u.field(QStringLiteral("cljiexian")).toLongLong(), 0);
    EXPECT_EQ(u.field(QStringLiteral("JIANXIAN")).toLongLong(), 9);
    EXPECT_TRUE(TDataModule1::passwordMatches(u.field(QStringLiteral("MIMA")).toString(), QStringLiteral("new")));
    EXPECT_FALSE(TDataModule1::passwordMatches(u.field(QStringLiteral("MIMA")).toString(), QStringLiteral("old")));
    EXPECT_EQ(count(QStringLiteral("WORDPASS")), 2);
    // The code is now 9, which still sorts after Admin, so the renamed user is found in row 1 of
    // the refreshed grid.
    EXPECT_EQ(
        rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("all2")), 1);
}

TEST_F(SetFormTest, RenamingAUserOntoAnotherIsReportedAndChangesNothing)
{
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x80, QStringLiteral("李四"), 5);
    auto w = shown(TsetForm2::UsersPage);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
             rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("li")));
    // Admin already exists, so the new name breaks the uniqueness of login names.
    w->findChild<QLineEdit*>(QStringLiteral("UseNameEdit10"))->setText(QStringLiteral("Admin"));
    w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral("pw"));
    w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->click();
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    // The failed change must leave both rows alone: the edited user keeps the old password text
    // although a new one was typed, and Admin keeps all rights.
    EXPECT_EQ(userRow(QStringLiteral("li")).field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));
    EXPECT_EQ(userRow(QStringLiteral("Admin")).field(QStringLiteral("jiexian")).toLongLong(), rights::kAll);
    EXPECT_FALSE(DataModule1->inTransaction());
}

TEST_F(SetFormTest, EditingAndDeletingUsersNeedTheStockEditRight)
{
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x80, QStringLiteral("李四"), 5);
    // All rights but the bit 0x8000, the list entry "进货修改删除". The right for the settings
    // themselves, 0x80, is still there and is not enough for editing or deleting users.
    LoginRights = rights::kAll & ~0x8000u;
    auto w = shown(TsetForm2::UsersPage);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")),
             rowOf(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), QStringLiteral("NAME"), QStringLiteral("li")));
    w->findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText(QStringLiteral("pw"));
    // The refused edit must leave the delete button usable; otherwise the second click would do
    // nothing and only one message would come.
    w->findChild<QPushButton*>(QStringLiteral("FlatButton10"))->click();
    w->findChild<QPushButton*>(QStringLiteral("FlatButton9"))->click();
    EXPECT_EQ(sb.texts(), (QStringList{kNoRight, kNoRight}));
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    EXPECT_EQ(userRow(QStringLiteral("li")).field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));
    EXPECT_EQ(count(QStringLiteral("WORDPASS")), 2);

    // With the right, deleting asks nothing.
    LoginRights = 0x80 | 0x8000;
    sb.messages.clear();
    w->findChild<QPushButton*>(QStringLiteral("FlatButton9"))->click();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("FlatButton9"))->isEnabled());
    EXPECT_EQ(userRow(QStringLiteral("li")).rowCount(), 0);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4"))->rowCount(), 1);
}

// ---- contacts -------------------------------------------------------------------------------

TEST_F(SetFormTest, ContactsAreListedInTheirOrder)
{
    // The orders are 3, 1, 3, 2. The expected list puts 1 and 2 first and keeps the two contacts
    // with 3 in the order they were added.
    addContact(QStringLiteral("丙"), QStringLiteral("城关镇"), 3);
    addContact(QStringLiteral("甲"), QStringLiteral("上级疾控"), 1, 2);
    addContact(QStringLiteral("乙"), QStringLiteral("城关镇"), 3);
    addContact(QStringLiteral("丁"), QStringLiteral("河西乡"), 2);
    auto w = shown(TsetForm2::ContactsPage);
    QStringList names;
    for (int r = 0; r < w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount(); ++r)
        names << w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->cellText(r, 0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("甲"), QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙")}));
    // The level column shows the stored number, not the name that the dialog offers for it.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->cellText(0, 10), QStringLiteral("2"));
}

TEST_F(SetFormTest, AddingContactsTakesTheLastOrderAndTheOrderOfAKnownUnit)
{
    // The orders 4 and 9 differ so that the offer of the last contact, 9, can be told from the
    // order taken over from the known unit, 4.
    addContact(QStringLiteral("甲"), QStringLiteral("城关镇卫生院"), 4);
    addContact(QStringLiteral("乙"), QStringLiteral("河西乡卫生院"), 9);
    auto w = shown(TsetForm2::ContactsPage);

    QString offered;
    QStringList cleared;
    // The handler runs in place of the modal loop, inside the click on the add button, and its
    // return value stands for the result of the dialog. What has to be checked later is carried
    // out through the captured variables.
    sb.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<TAdddanysForm2*>(d);
        EXPECT_NE(f, nullptr);
        // A lambda that returns int cannot use ASSERT, so a failed cast is reported by EXPECT and
        // left by hand. int() gives this return the same type as f->result().
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        // Focus changes are delivered only in the active window, and the lookup of the unit below
        // depends on one.
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        offered = f->findChild<QLineEdit*>(QStringLiteral("Edit8"))->text();
        // A person of a new unit, right after the last contact: the same order.
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("张医生"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("新设点"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("0771-1"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("139"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("10001"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("a@b.cn"));
        f->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(2);
        f->findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("备注一"));
        f->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        // Adds the contact without closing the dialog. The name box is emptied, and its text is
        // noted here because the dialog is gone when the test compares it.
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        cleared << f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        // Part of a known unit's name takes over its order when "单位" is left.
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("李医生"));
        // The focus has to be in the unit box first, so that moving to another box counts as
        // leaving it. "城关" is part of "城关镇卫生院", whose order 4 then replaces the 9 in the order
        // box.
        f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setFocus();
        f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("城关"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit7"))->setFocus();
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit8"))->text(), QStringLiteral("4"));
        // Box and level are set back to the opposite of the first contact, so the second row shows
        // that each save reads the current state.
        f->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        f->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(0);
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        cleared << f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        EXPECT_TRUE(f->isVisible());  // stays open for the next
        f->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        return f->result();
    });
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(offered, QStringLiteral("9"));
    // One message for each contact added; leaving with cancel adds none.
    EXPECT_EQ(sb.texts(), (QStringList{QStringLiteral("加入成功！"), QStringLiteral("加入成功！")}));
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    EXPECT_EQ(cleared, (QStringList{QString(), QString()}));

    const ResultSet a = DataModule1->query(QStringLiteral("select * from danweiname where cname = ?"), {QStringLiteral("张医生")});
    ASSERT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.field(QStringLiteral("danweiName")).toString(), QStringLiteral("新设点"));
    EXPECT_EQ(a.field(QStringLiteral("tifai")).toString(), QStringLiteral("0771-1"));
    EXPECT_EQ(a.field(QStringLiteral("sotifai")).toString(), QStringLiteral("139"));
    EXPECT_EQ(a.field(QStringLiteral("QQ")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(a.field(QStringLiteral("Email")).toString(), QStringLiteral("a@b.cn"));
    EXPECT_EQ(a.field(QStringLiteral("ndate")).toString(), kToday);
    EXPECT_EQ(a.field(QStringLiteral("dates")).toString(), kToday);
    EXPECT_EQ(a.field(QStringLiteral("wali")).toString(), QStringLiteral("管理员甲"));
    EXPECT_EQ(a.field(QStringLiteral("stype")).toLongLong(), 2);
    // The unit is not known yet, so the offered order 9 was kept.
    EXPECT_EQ(a.field(QStringLiteral("yindex")).toLongLong(), 9);
    // A ticked "不需要现金交易" is stored as 1 and an empty one as 0, as the second contact shows.
    EXPECT_EQ(a.field(QStringLiteral("yesxian")).toLongLong(), 1);
    EXPECT_EQ(a.field(QStringLiteral("bazu")).toString(), QStringLiteral("备注一"));
    const ResultSet b = DataModule1->query(QStringLiteral("select * from danweiname where cname = ?"), {QStringLiteral("李医生")});
    EXPECT_EQ(b.field(QStringLiteral("yindex")).toLongLong(), 4);
    EXPECT_EQ(b.field(QStringLiteral("yesxian")).toLongLong(), 0);
    EXPECT_EQ(b.field(QStringLiteral("stype")).toLongLong(), 0);

    // Two contacts from the start and two added: the grid is read again without reopening the
    // window.
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount(), 4);
}

TEST_F(SetFormTest, AddingTheFirstContactOffersOrderZero)
{
    auto w = shown(TsetForm2::ContactsPage);
    QString offered;
    sb.onDialog([&](QDialog* d) {
        // The dialog is filled before it is run, so the offer can be read without showing it. The
        // handler then refuses at once, and the table stays empty.
        offered = qobject_cast<TAdddanysForm2*>(d)->findChild<QLineEdit*>(QStringLiteral("Edit8"))->text();
        return int(QDialog::Rejected);
    });
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(offered, QStringLiteral("0"));
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("添加来往人员")});
    EXPECT_EQ(count(QStringLiteral("danweiname")), 0);
}

TEST_F(SetFormTest, EditingAContactUpdatesItsRowButKeepsWhenAndWhoAddedIt)
{
    const qint64 id = addContact(QStringLiteral("甲"), QStringLiteral("城关镇"), 4, 1);
    // Fills columns that addContact leaves at 0 or unset, so the test can see that they reach the
    // dialog.
    DataModule1->exec(QStringLiteral("update danweiname set yesxian = 1, QQ = '77' where ID = ?"), {id});
    auto w = shown(TsetForm2::ContactsPage);
    // The edit button works on the chosen row, so it is clicked first.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 0);

    // Cancelled: nothing changes.
    sb.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<TAdddanysForm2*>(d);
        EXPECT_TRUE(f->re);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("修改"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("甲"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("城关镇"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("123"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit5"))->text(), QStringLiteral("77"));
        EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 1);
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit8"))->text(), QStringLiteral("4"));
        EXPECT_TRUE(f->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
        f->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        return f->result();
    });
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton5"))->click();
    EXPECT_EQ(contact(id).field(QStringLiteral("dates")).toString(), QStringLiteral("2023-01-02"));

    // The second round gets a handler of its own. It changes some boxes and leaves the unit alone,
    // which must then come back unchanged.
    sb.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<TAdddanysForm2*>(d);
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("甲二"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("138"));
        f->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(2);
        f->findChild<QLineEdit*>(QStringLiteral("Edit8"))->setText(QStringLiteral("6"));
        f->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        f->findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("改过"));
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_TRUE(f->reOK);
        // Unlike adding, a successful change closes the dialog and shows no message.
        EXPECT_FALSE(f->isVisible());
        return f->result();
    });
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton5"))->click();
    EXPECT_TRUE(sb.texts().isEmpty());
    const ResultSet c = contact(id);
    EXPECT_EQ(c.field(QStringLiteral("cname")).toString(), QStringLiteral("甲二"));
    EXPECT_EQ(c.field(QStringLiteral("danweiName")).toString(), QStringLiteral("城关镇"));
    EXPECT_EQ(c.field(QStringLiteral("sotifai")).toString(), QStringLiteral("138"));
    EXPECT_EQ(c.field(QStringLiteral("stype")).toLongLong(), 2);
    EXPECT_EQ(c.field(QStringLiteral("yindex")).toLongLong(), 6);
    EXPECT_EQ(c.field(QStringLiteral("yesxian")).toLongLong(), 0);
    EXPECT_EQ(c.field(QStringLiteral("bazu")).toString(), QStringLiteral("改过"));
    // The date in dates moves to today with each change. The date of entry in ndate and the user
    // who added the contact stay, although another user is logged in now.
    EXPECT_EQ(c.field(QStringLiteral("dates")).toString(), kToday);
    EXPECT_EQ(c.field(QStringLiteral("ndate")).toString(), QStringLiteral("2023-01-02"));
    EXPECT_EQ(c.field(QStringLiteral("wali")).toString(), QStringLiteral("老王"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->cellText(0, 0), QStringLiteral("甲二"));
}

TEST_F(SetFormTest, DeletingAContactAsksFirst)
{
    const qint64 a = addContact(QStringLiteral("甲"), QStringLiteral("城关镇"), 1);
    addContact(QStringLiteral("乙"), QStringLiteral("河西乡"), 2);
    auto w = shown(TsetForm2::ContactsPage);
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 0);
    // The answer has to be queued before the click, because the question is asked inside it.
    sb.answer(QMessageBox::No);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton3"))->click();
    ASSERT_EQ(sb.texts(), QStringList{kAskDelete});
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("警告："));
    EXPECT_EQ(sb.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(count(QStringLiteral("danweiname")), 2);

    sb.answer(QMessageBox::Yes);
    // The row is not clicked again: after No it is still the chosen one, and the same button asks
    // once more.
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton3"))->click();
    EXPECT_EQ(contact(a).rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("danweiname")), 1);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount(), 1);
}

TEST_F(SetFormTest, CopyPutsEachUnitsOrderIntoTheJournalRowsOfThatUnit)
{
    addContact(QStringLiteral("甲"), QStringLiteral("城关镇"), 3);
    addContact(QStringLiteral("乙"), QStringLiteral("城关镇"), 5);  // the later of one unit's orders wins
    addContact(QStringLiteral("丙"), QStringLiteral("河西乡"), 2);
    const qint64 r1 = addJournalRow(JournalRow().type(3).qty(-1).unit(QStringLiteral("城关镇")));
    const qint64 r2 = addJournalRow(JournalRow().type(3).qty(-1).unit(QStringLiteral("河西乡")));
    // This unit is only the beginning of "河西乡". The copy compares whole names, unlike the lookup
    // in the dialog, so the row keeps order 0.
    const qint64 r3 = addJournalRow(JournalRow().type(3).qty(-1).unit(QStringLiteral("河西")));
    auto w = shown(TsetForm2::ContactsPage);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton4"))->click();
    EXPECT_TRUE(sb.messages.empty());
    // Reads the order that the copy has put into a journal row, straight from the table.
    auto order = [](qint64 id) {
        return DataModule1->query(QStringLiteral("select xainzhenyindex from rikau_n where ID = ?"), {id})
            .field(QStringLiteral("xainzhenyindex"))
            .toLongLong();
    };
    EXPECT_EQ(order(r1), 5);
    EXPECT_EQ(order(r2), 2);
    EXPECT_EQ(order(r3), 0);
}

TEST_F(SetFormTest, DeveloperModeEditsContactsInTheGrid)
{
    const qint64 id = addContact(QStringLiteral("甲"), QStringLiteral("城关镇"), 3);
    {
        auto w = shown(TsetForm2::ContactsPage);  // no debugger
        EXPECT_FALSE(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))
                         ->gridModel()
                         ->flags(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->model()->index(0, 0)) &
                     Qt::ItemIsEditable);
    }
    // Three windows go through the conditions: no developer mode, developer mode without the
    // settings right, and both together. Only the last may edit in the grid. Both values are set
    // before the window is made, and the blocks close the earlier windows first.
    developer = true;
    LoginRights = rights::kAll & ~rights::kSetSystem;
    {
        auto w = shown(TsetForm2::ContactsPage);
        EXPECT_FALSE(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))
                         ->gridModel()
                         ->flags(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->model()->index(0, 0)) &
                     Qt::ItemIsEditable);
    }
    LoginRights = rights::kSetSystem;
    auto w = shown(TsetForm2::ContactsPage);
    QAbstractItemModel* m = w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->model();
    // setData stores at once, without a save button: the row is read from the table right after
    // it. Column 1 is the unit and 8 the order.
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("城关镇卫生院")));
    EXPECT_TRUE(m->setData(m->index(0, 8), QStringLiteral("12")));
    EXPECT_FALSE(m->setData(m->index(0, 10), QStringLiteral("x")));  // the level is a number
    const ResultSet c = contact(id);
    EXPECT_EQ(c.field(QStringLiteral("danweiName")).toString(), QStringLiteral("城关镇卫生院"));
    EXPECT_EQ(c.field(QStringLiteral("yindex")).toLongLong(), 12);
    // The refused text has not touched the level, which still has the 0 from addContact.
    EXPECT_EQ(c.field(QStringLiteral("stype")).toLongLong(), 0);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->cellText(0, 1), QStringLiteral("城关镇卫生院"));
}

// ---- operation log --------------------------------------------------------------------------

TEST_F(SetFormTest, LogRowsAreListedAndDeletedWithTheSettingsRight)
{
    // The first two rows go through the logging call, which adds the current time and the user.
    // The third is inserted directly, with neither a module nor a user.
    DataModule1->jiluzhozorizi(QStringLiteral("主菜单："), QStringLiteral("进出库流水账"));
    DataModule1->jiluzhozorizi(QStringLiteral("出货管理"), QStringLiteral("删除 CU1"));
    DataModule1->exec(QStringLiteral("insert into zhozorizi (zdate, bazu) values ('2024-01-01 08:00:00', '无名')"));
    auto w = shown(TsetForm2::LogPage);
    // The rows stand in the order they were written: the third has the earliest time and is still
    // last.
    ASSERT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->rowCount(), 3);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->cellText(0, 1), QStringLiteral("主菜单："));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->cellText(0, 2),
              QStringLiteral("2024-03-15 10:20:30"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->cellText(0, 3), QStringLiteral("管理员甲"));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->cellText(1, 4), QStringLiteral("删除 CU1"));

    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2")), 2);  // no module: not offered for deletion
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2")), 1);
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());

    // The right is taken away while a row is chosen. The click then does nothing and says nothing,
    // unlike the buttons for users, and the delete button stays enabled.
    LoginRights = rights::kAll & ~rights::kSetSystem;
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(logRows(), 3);
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());

    // With the right back, the same choice is deleted without a question. The button is disabled
    // afterwards, since no row is chosen any more.
    LoginRights = rights::kSetSystem;
    w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->isEnabled());
    EXPECT_EQ(logRows(), 2);
    // The count alone would not tell which row is gone; this shows that it was the chosen one.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select * from zhozorizi where zoname = ?"), {QStringLiteral("出货管理")}).rowCount(), 0);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->rowCount(), 2);
}

// ---- the menu commands ----------------------------------------------------------------------

TEST_F(SetFormTest, MenuCommandsOpenTheirPageCheckTheRightAndLogAfterClosing)
{
    // One contact is enough to tell a filled contacts grid from an empty one in the check below.
    addContact(QStringLiteral("甲"), QStringLiteral("城关镇"), 3);
    auto w = loggedIn();
    const std::pair<const char*, int> commands[] = {{"N1", TsetForm2::GeneralPage}, {"N5", TsetForm2::ContactsPage}};
    for (const auto& [action, page] : commands) {
        SCOPED_TRACE(action);
        QAction* a = w->findChild<QAction*>(QLatin1String(action));
        // ASSERT, because the pointer is used right after this; the trace names the command that
        // failed.
        ASSERT_NE(a, nullptr);

        LoginRights = rights::kAll & ~rights::kSetSystem;
        sb.messages.clear();
        sb.dialogTitles.clear();
        // The log may already hold rows, from the login or from the round before, so the checks
        // compare with this count and not with a fixed number.
        int before = logRows();
        a->trigger();
        EXPECT_EQ(sb.texts(), QStringList{kNoRight});
        EXPECT_TRUE(sb.dialogTitles.isEmpty());
        EXPECT_EQ(logRows(), before);

        LoginRights = rights::kSetSystem;
        sb.messages.clear();
        before = logRows();
        // -1 is no valid page or count. If the handler never runs, the comparisons below fail
        // instead of passing by chance.
        int shownPage = -1, contacts = -1, logWhileOpen = -1;
        sb.onDialog([&](QDialog* d) {
            auto* f = qobject_cast<TsetForm2*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            shownPage = f->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex();
            contacts = f->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount();
            // The count is taken while the window is still open. It must equal the earlier one,
            // because the command writes its log row after the window has closed.
            logWhileOpen = logRows();
            f->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
            return f->result();
        });
        a->trigger();
        EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("设置系统")});
        EXPECT_EQ(shownPage, page);
        // The contacts are loaded when their page is shown: one row with the contacts command,
        // none with the general one.
        EXPECT_EQ(contacts, page == TsetForm2::ContactsPage ? 1 : 0);
        EXPECT_EQ(logWhileOpen, before);
        ASSERT_EQ(logRows(), before + 1);
        EXPECT_EQ(lastLogRow().field(QStringLiteral("zoname")).toString(), QStringLiteral("主菜单："));
        // The log row carries the text of the menu entry, so a renamed entry also changes what is
        // logged.
        EXPECT_EQ(lastLogRow().field(QStringLiteral("bazu")).toString(), a->text());
        EXPECT_TRUE(sb.messages.empty());
    }
}

// ---- pictures for the documentation, run on demand ------------------------------------------
//   test_app --gtest_also_run_disabled_tests --gtest_filter='*SetFormScreenshots*'

using SetFormScreenshots = SetFormTest;

TEST_F(SetFormScreenshots, DISABLED_FirstTabAndUsers)
{
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    // The code 1 places this user in row 1, the one clicked for the second picture. Three rights
    // are set so that the list shows both ticked and empty boxes.
    addUser(QStringLiteral("zhang"), TDataModule1::hashPassword(QStringLiteral("pw")), 0x80 | 0x200 | 0x8000,
            QStringLiteral("张三"), 1);
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        // Without a stored path the box would show a folder below the test's own program folder,
        // which has no place in the documentation.
        settings::writeDatbakpath(ini, QStringLiteral("/home/yimiao/datbak/"));
    }
    auto w = shown();
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(docsPath(QStringLiteral("setform.png"))));
    w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(TsetForm2::UsersPage);
    // Fills the boxes and ticks the rights, so the picture shows a chosen user and not an empty
    // form.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("PasDBGrid4")), 1);
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(docsPath(QStringLiteral("setform_users.png"))));
}

}  // namespace

// The categories window on a real encrypted database: the tree, the commands each node level
// offers, adding, editing, renaming and deleting categories and vaccine types, copying a
// category's class, and the export of the seed file ztyep.sql.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "app/InputnnUnit1.h"
#include "app/appinit.h"
#include "app/rihoUnit1.h"
#include "app/ztypeaddUnit1.h"
#include "app/ztypesUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "platform/devmode.h"
#include "stocktest.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

using namespace stocktest;
using stockviews::stateIndex;

// The tests compare these names as exact text in the tables, the tree and the grids, so changing
// one also means changing the literals spelled out in the dialog checks and the bytes expected
// from the export.
const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kDtp = QStringLiteral("百白破");
const QString kFlu = QStringLiteral("流感疫苗");
const QString kFree = QStringLiteral("一类疫苗");
const QString kCharged = QStringLiteral("二类疫苗");

// Starts each test with three vaccine types: 百白破 (order 0) and 乙肝疫苗 (order 1) under 一类疫苗, and 流感疫苗
// (order 0) under 二类疫苗. Many expected counts, row numbers and sort orders below follow from this
// set. A test opens the window itself with newWindow(), so it can change rows or the developer
// flag first.
class ZtypesTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // The probe reads the member each time it is called, so a test can set developer at any
        // point before it opens a window.
        devmode::setProbe([this] { return developer; });
        // 乙肝疫苗 is inserted before 百白破 but has the higher order, so the two sort differently by ID
        // and by clindex. A list that ignored clindex would fail the order checks.
        hepbId = addVaccineType(kFree, kHepB, 1, 300);
        dtpId = addVaccineType(kFree, kDtp, 0, 50);
        fluId = addVaccineType(kCharged, kFlu, 0, 0, 1);
        // The remarks cover three export cases: one holding a comma, one that is a bare dash, and
        // none at all for 百白破.
        DataModule1->exec(QStringLiteral("update sanbintype_zi set bazu = ? where ID = ?"),
                          {QStringLiteral("备注,含逗号"), hepbId});
        DataModule1->exec(QStringLiteral("update sanbintype_zi set bazu = '-' where ID = ?"), {fluId});
    }
    void TearDown() override
    {
        // The window goes first, while the probe, the login and the database it was built with are
        // still in place. The probe is then cleared because it captures this fixture.
        w.reset();
        devmode::setProbe({});
        StockTest::TearDown();
    }

    void newWindow()
    {
        // The assignment builds the new window before it destroys the old one. A test that reopens
        // the window therefore calls w.reset() first, so that two never exist at once.
        w = std::make_unique<TztypesForm1>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Looks the node up afresh by its texts, and an empty path gives the root. Tests call it again
    // after a command instead of keeping an item pointer, which a change to the tree could leave
    // dangling.
    QTreeWidgetItem* node(const QStringList& path)
    {
        return nodeAt(w->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1")), path);
    }
    void click(const QStringList& path)
    {
        clickNode(w->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1")), node(path));
    }
    // Reads one field of each row by its column name in the data, in grid order. It also serves
    // for fields other than names, such as ctype.
    QStringList gridNames(DbGrid* g, const char* field)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->value(r, QLatin1String(field)).toString();
        return out;
    }
    // Asks the database, not the window, so a test can tell what was stored from what the tree or
    // grid still shows. The sort is by clindex, then ID, the same order the tree is expected to
    // have.
    static QStringList typeNames(const QString& category)
    {
        QStringList out;
        const ResultSet r =
            rows(QStringLiteral("select cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {category});
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    // Null until newWindow() runs, so node() and click() must not be called before it.
    std::unique_ptr<TztypesForm1> w;
    bool developer = false;
    qint64 hepbId = 0, dtpId = 0, fluId = 0;
};

TEST_F(ZtypesTest, OpensWithTheTreeAndEveryCommandDisabled)
{
    newWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("种类管理："));
    EXPECT_EQ(w->size(), QSize(957, 446));
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1"))->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("进库疫苗"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childTexts(root), (QStringList{kFree, kCharged}));
    // 百白破 has order 0 and 乙肝疫苗 order 1, so the later insert comes first.
    EXPECT_EQ(childTexts(root->child(0)), (QStringList{kDtp, kHepB}));
    // Here a category node carries the category's ID.
    EXPECT_EQ(stateIndex(root->child(1)),
              count(QStringLiteral("select ID from sanbintype where yimztye = ?"), {kCharged}));
    // On a vaccine node the same index holds the ID of the sanbintype_zi row.
    EXPECT_EQ(stateIndex(root->child(0)->child(1)), hepbId);
    for (QAbstractButton* b : {w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton2")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction* a : {w->N1, w->N2, w->N3})
        EXPECT_FALSE(a->isEnabled());
    // isVisible() is false for any child of a window that is not shown. The check means something
    // because newWindow() has already waited for the window to appear.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->isVisible());
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->gridColumns().size(), 11);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->gridColumns().size(), 4);

    // The flag is set between closing the old window and building the new one, so the new window
    // sees developer mode from its construction on.
    w.reset();
    developer = true;
    newWindow();
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->isVisible());
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->text(), QStringLiteral("导出"));
}

// One row of the table of node levels: the path to click and what the commands and both grids must
// show afterwards. The name becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct LevelCase {
    const char* name;
    QStringList path;
    QString enabled;  // of N1 N2 N3, then NewSpeedButton1 to 6, as 0 and 1
    QStringList vaccines;
    QStringList categories;
};

class ZtypesLevels : public ZtypesTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ZtypesLevels, NodeClickEnablesItsCommandsAndFillsTheGrids)
{
    newWindow();
    click({});  // the root fills the categories grid first
    click(GetParam().path);
    // Collects the nine enabled states into one string, so a failure shows the whole pattern at
    // once. For the category case, "111110100" reads as N1 to N3 on, then buttons 1, 2 and 4 on
    // and 3, 5 and 6 off.
    QString on;
    for (QAction* a : {w->N1, w->N2, w->N3})
        on += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    for (QAbstractButton* b : {w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton2")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5")),
                               w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))})
        on += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(on, GetParam().enabled);
    EXPECT_EQ(gridNames(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), "cname"), GetParam().vaccines);
    EXPECT_EQ(gridNames(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2")), "yimztye"), GetParam().categories);
}

// Buttons 5 and 6 are off at all three levels because they work on a grid row and wait for a click
// there. In the root case 百白破 and 流感疫苗 share order 0, so the lower ID decides, and 乙肝疫苗 with order
// 1 comes last.
INSTANTIATE_TEST_SUITE_P(
    Ztypes, ZtypesLevels,
    ::testing::Values(LevelCase{"Root", {}, "111111000", {kDtp, kFlu, kHepB}, {kFree, kCharged}},
                      LevelCase{"Category", {kFree}, "111110100", {kDtp, kHepB}, {kFree}},
                      // A vaccine leaves the categories grid as the last click left it.
                      LevelCase{"Vaccine", {kCharged, kFlu}, "011011000", {kFlu}, {kFree, kCharged}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZtypesTest, AddingACategoryUnderTheRoot)
{
    newWindow();
    click({});
    // The answer has to be queued before the command is triggered. The dialog is modal, so
    // trigger() does not return until the scripted reply has filled it in and closed it.
    answer<TztypeaddForm1>(sb, [](TztypeaddForm1& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("添加种类："));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("各类名称："));
        // A new category is offered order 0 even though two categories exist, unlike a new vaccine
        // type, which is offered the next free order.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("0"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("注射器"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("5"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("一次性"));
    });
    w->N1->trigger();
    const ResultSet r = rows(QStringLiteral("select * from sanbintype where yimztye = '注射器'"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.field("clindex").toInt(), 5);
    EXPECT_EQ(r.field("ctype").toInt(), 0);  // the free class until changed
    EXPECT_EQ(r.field("bazu").toString(), QStringLiteral("一次性"));
    // The same window is searched without being reopened, so the command itself must have added
    // the node and given it the ID of the new row.
    QTreeWidgetItem* added = node({QStringLiteral("注射器")});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(stateIndex(added), r.field("ID").toInt());

    // Cancelled: nothing.
    answer<TztypeaddForm1>(
        sb,
        [](TztypeaddForm1& d) { d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("别的")); },
        false);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    // Three is the two starting categories plus 注射器; storing the cancelled one would make four.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 3);
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1"))->topLevelItem(0)->childCount(), 3);
}

TEST_F(ZtypesTest, AddingAVaccineTypeTakesTheNextOrderAndTheCategorysClass)
{
    // Inserted before the window is built, so that its tree contains the category. Its class is 1,
    // which sets the later result apart from the 0 a new category gets.
    DataModule1->exec(QStringLiteral("insert into sanbintype (yimztye, clindex, ctype) values ('注射器', 2, 1)"));
    newWindow();
    click({kCharged});
    answer<TztypeaddForm1>(sb, [](TztypeaddForm1& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("添加疫苗："));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("疫苗名称："));
        // 流感疫苗 holds order 0 in this category, so the dialog proposes 1. The 300 in Edit4 is a
        // preset and not a copy of that neighbour, whose value is 0.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("1"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("300"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("K01"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("狂犬疫苗"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("人用"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("40"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("45.5"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit8"))->setText(QStringLiteral("50"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit9"))->setText(QStringLiteral("60"));
    });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
    const ResultSet r = rows(QStringLiteral("select * from sanbintype_zi where cname = '狂犬疫苗'"));
    ASSERT_EQ(r.rowCount(), 1);
    // Category, order, class and baoyin were never typed: they come from the clicked node, the
    // category's row and the dialog's presets. The rest pairs each edit box with its column, for
    // example Edit7 with binjian. Comparing as text lets whole and fractional numbers share one
    // table.
    const std::pair<const char*, QString> expected[] = {
        {"bianho", "K01"}, {"yimztye", kCharged}, {"clindex", "1"}, {"ctype", "1"}, {"baoyin", "300"},
        {"bazu", QStringLiteral("人用")}, {"jingjian", "40"}, {"binjian", "45.5"}, {"ningsojian", "50"},
        {"sofeibozun", "60"}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(r.field(QLatin1String(field)).toString(), value) << field;
    EXPECT_EQ(childTexts(node({kCharged})), (QStringList{kFlu, QStringLiteral("狂犬疫苗")}));
    EXPECT_EQ(stateIndex(node({kCharged, QStringLiteral("狂犬疫苗")})), r.field("ID").toInt());
    EXPECT_EQ(gridNames(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), "cname"),
              (QStringList{kFlu, QStringLiteral("狂犬疫苗")}));

    // A category without vaccine types starts at order 0.
    click({QStringLiteral("注射器")});
    answer<TztypeaddForm1>(sb, [](TztypeaddForm1& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("0"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1ml"));
    });
    w->N1->trigger();
    // Order 0 because the category was empty, and class 1 taken from the 注射器 row inserted above.
    EXPECT_EQ(rows(QStringLiteral("select clindex, ctype from sanbintype_zi where cname = '1ml'")).row(0),
              (QVariantList{0, 1}));
}

TEST_F(ZtypesTest, NumberBoxesDropLettersAndABadNumberStoresNothing)
{
    TztypeaddForm1 d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    for (QLineEdit* e :
         {d.findChild<QLineEdit*>(QStringLiteral("Edit4")), d.findChild<QLineEdit*>(QStringLiteral("Edit6")),
          d.findChild<QLineEdit*>(QStringLiteral("Edit7")), d.findChild<QLineEdit*>(QStringLiteral("Edit8")),
          d.findChild<QLineEdit*>(QStringLiteral("Edit9"))}) {
        // Clears any preset, which would otherwise stay in front of the typed characters.
        e->clear();
        // Real key presses are needed here, since the filter acts on typing. Of "a1x.2b" the
        // digits and the point get through, which leaves "1.2".
        QTest::keyClicks(e, QStringLiteral("a1x.2b"));
        EXPECT_EQ(e->text(), QStringLiteral("1.2")) << e->objectName().toStdString();
    }
    d.hide();

    newWindow();
    click({kFree});
    answer<TztypeaddForm1>(sb, [](TztypeaddForm1& a) {
        a.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("新苗"));
        // Edit2 is not among the boxes checked above, and setText() bypasses key handling anyway.
        // The letters therefore reach the OK step, where the order must be rejected with a message
        // before anything is written.
        a.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("abc"));
    });
    w->N1->trigger();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("排序不是有效的数字！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype_zi where cname = '新苗'")), 0);
    EXPECT_EQ(node({kFree})->childCount(), 2);
}

TEST_F(ZtypesTest, EditingAVaccineTypeFromTheGridWritesItsRowOnly)
{
    newWindow();
    click({kFree});
    // Row 1 is 乙肝疫苗 because the grid sorts by order. The row click is what enables buttons 5 and
    // 6; the category click before it leaves them off.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 1);  // 乙肝疫苗
    ASSERT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
    ASSERT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
    answer<TztypeaddForm1>(sb, [](TztypeaddForm1& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改："));
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("修改"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("疫苗名称："));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("乙肝疫苗"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("1"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("300"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("备注,含逗号"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit6"))->text(), QStringLiteral("0"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("H1"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("120"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit8"))->setText(QStringLiteral("25.5"));
    });
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    // The edit drops the row selection's commands again, so another edit needs a new click in the
    // grid.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
    const ResultSet r = rows(QStringLiteral("select bianho, baoyin, ningsojian, cname from sanbintype_zi where ID = ?"),
                             {hepbId});
    // Three values changed and the name, left alone in the dialog, is unchanged. The next check
    // reads the new 120 from the grid to show that it was refreshed without another click.
    EXPECT_EQ(r.row(0), (QVariantList{QStringLiteral("H1"), 120, 25.5, kHepB}));
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->cellText(1, 3), QStringLiteral("120"));
    // The neighbour keeps its 50, which would be lost if the update matched the category instead
    // of the single ID.
    EXPECT_EQ(rows(QStringLiteral("select baoyin from sanbintype_zi where ID = ?"), {dtpId}).value(0, 0).toInt(), 50);
}

TEST_F(ZtypesTest, DeletingFromTheGridAsksNothingAndLeavesTheTree)
{
    newWindow();
    click({kFree});
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 0);  // 百白破
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    EXPECT_TRUE(sb.messages.empty());
    // The row is gone from the table and the grid, while the tree keeps its node until something
    // rebuilds it. The last check of this test pins that difference.
    EXPECT_EQ(typeNames(kFree), QStringList{kHepB});
    EXPECT_EQ(gridNames(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), "cname"), QStringList{kHepB});
    EXPECT_EQ(childTexts(node({kFree})), (QStringList{kDtp, kHepB}));
}

TEST_F(ZtypesTest, DeletingACategoryRemovesItWithItsVaccineTypesAtOnce)
{
    // A journal row that must outlive the category, since deleting master data is not meant to
    // erase stock movements.
    addJournalRow(JournalRow());
    newWindow();
    click({kFree});
    w->N2->trigger();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype where yimztye = ?"), {kFree}), 0);
    EXPECT_TRUE(typeNames(kFree).isEmpty());
    EXPECT_EQ(typeNames(kCharged), QStringList{kFlu});
    EXPECT_EQ(childTexts(w->findChild<QTreeWidget*>(QStringLiteral("ztypeTreeView1"))->topLevelItem(0)),
              QStringList{kCharged});
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 1);  // the journal stays

    // Deleting at the vaccine level removes that one type and leaves its category in place, now
    // with no children.
    click({kCharged, kFlu});
    w->N2->trigger();
    EXPECT_TRUE(typeNames(kCharged).isEmpty());
    EXPECT_EQ(node({kCharged})->childCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 1);

    click({});
    // N2 is enabled on the root too, as the level cases show, so the command itself has to
    // recognise the root and do nothing.
    w->N2->trigger();  // the root: nothing
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 1);
}

TEST_F(ZtypesTest, DeletingACategoryThatFailsHalfWayDeletesNothing)
{
    // The trigger makes the delete of the category's row fail. Its vaccine types sit in another
    // table, so finding both of them afterwards shows that the two deletes succeed or fail
    // together.
    DataModule1->exec(QStringLiteral("create trigger keep_cat before delete on sanbintype "
                                     "begin select raise(abort, 'category kept'); end"));
    newWindow();
    click({kFree});
    w->N2->trigger();
    EXPECT_EQ(typeNames(kFree), (QStringList{kDtp, kHepB}));
    ASSERT_NE(node({kFree}), nullptr);
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_TRUE(sb.messages[0].text.contains(QStringLiteral("category kept")));
}

TEST_F(ZtypesTest, RenamingAVaccineTypeCarriesItsJournalAlong)
{
    // Each of the seven tables checked below gets exactly one row with the old name: the type
    // itself comes from SetUp, rikau_n and rikau_ci from the two helpers, and the other four from
    // direct inserts.
    addJournalRow(JournalRow().qty(40));
    addBatchRow(BatchRow());
    DataModule1->exec(QStringLiteral("insert into rikau (cname) values (?)"), {kHepB});
    DataModule1->exec(QStringLiteral("insert into yimaoqaokau (cname, yibinho) values (?, 'B001')"), {kHepB});
    DataModule1->exec(QStringLiteral("insert into riLisikau (cname) values (?)"), {kHepB});
    DataModule1->exec(QStringLiteral("insert into zuxianqikau (cname) values (?)"), {kHepB});
    newWindow();
    click({kFree, kHepB});
    answer<TInputnnForm1>(sb, [](TInputnnForm1& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("输入："));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("乙肝疫苗"));
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("乙肝疫苗(10μg)"));
    });
    w->N3->trigger();
    const QString renamed = QStringLiteral("乙肝疫苗(10μg)");
    // With one row per table, the old name must drop to 0 and the new one rise to 1. A table that
    // keeps names but is left out of the rename would cut the type off from its history, so a new
    // one belongs in this list. Table names cannot be bound as SQL parameters, hence the arg().
    for (const char* t : {"sanbintype_zi", "rikau", "rikau_n", "rikau_ci", "yimaoqaokau", "riLisikau", "zuxianqikau"}) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where cname = ?").arg(QLatin1String(t)), {kHepB}), 0) << t;
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where cname = ?").arg(QLatin1String(t)), {renamed}), 1)
            << t;
    }
    EXPECT_EQ(childTexts(node({kFree})), (QStringList{kDtp, renamed}));

    // The renamed type still sees its stock in the stock-in workspace.
    TrihoForm1 riho;
    riho.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&riho));
    clickNode(riho.findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")),
              nodeAt(riho.findChild<QTreeWidget*>(QStringLiteral("ricuTreeView1")), {kFree, renamed}));
    EXPECT_EQ(riho.findChild<DbGrid*>(QStringLiteral("yiriGridEh1"))->rowCount(), 1);
    // The panel's text is split at spaces and piece 1 is the second one. The 40 is the quantity of
    // the journal row added under the old name, now found through the new one.
    EXPECT_EQ(riho.StatusPanels.at(4)->text().section(QLatin1Char(' '), 1, 1), QStringLiteral("今年剩余：40"));
}

TEST_F(ZtypesTest, RenameThatFailsRenamesNothing)
{
    // The trigger fires once per updated row, so it needs the rikau_ci row added below. Without
    // that row the update would touch nothing and the rename would go through.
    addJournalRow(JournalRow());
    DataModule1->exec(QStringLiteral("create trigger keep_name before update on rikau_ci "
                                     "begin select raise(abort, 'name kept'); end"));
    addBatchRow(BatchRow());
    newWindow();
    click({kFree, kHepB});
    answer<TInputnnForm1>(sb, [](TInputnnForm1& d) {
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("新名"));
    });
    w->N3->trigger();
    EXPECT_EQ(typeNames(kFree), (QStringList{kDtp, kHepB}));
    // The journal still carries the old name although the failure came from a different table, so
    // the rename has to be a single transaction.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where cname = ?"), {kHepB}), 1);
    EXPECT_EQ(node({kFree, kHepB})->text(0), kHepB);
    ASSERT_FALSE(sb.messages.empty());

    // Cancelled, blank, or on a category: nothing is asked or renamed.
    sb.messages.clear();
    // Both records are emptied so that the counts at the end cover just the three attempts that
    // follow.
    sb.dialogTitles.clear();
    answer<TInputnnForm1>(
        sb, [](TInputnnForm1& d) { d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("新名")); },
        false);
    w->N3->trigger();
    answer<TInputnnForm1>(
        sb, [](TInputnnForm1& d) { d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("  ")); });
    w->N3->trigger();
    click({kFree});
    w->N3->trigger();
    // The cancelled and the blank attempt each opened a dialog, which makes two. On a category N3
    // is enabled but opens none; a third title would mean that it had asked.
    EXPECT_EQ(sb.dialogTitles.size(), 2);
    EXPECT_EQ(typeNames(kFree), (QStringList{kDtp, kHepB}));
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(ZtypesTest, CopyingTheClassOfACategoryToItsVaccineTypes)
{
    newWindow();
    // Changed behind the open window, so the copy is right only if the class is read from the
    // table at the click or later, not remembered from when the window was built.
    DataModule1->exec(QStringLiteral("update sanbintype set ctype = 1 where yimztye = ?"), {kFree});
    click({kFree});
    w->N4->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype_zi where yimztye = ? and ctype = 1"), {kFree}), 2);
    EXPECT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh2"))->value(0, QStringLiteral("ctype")).toInt(), 1);
    // Both grids show the new class straight after the command, with no further click.
    EXPECT_EQ(gridNames(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), "ctype"), (QStringList{"1", "1"}));
}

// ---- the seed file ----------------------------------------------------------------------------

TEST_F(ZtypesTest, ExportWritesTheListedVaccineTypesInTheSeedFormat)
{
    developer = true;
    // Old content that must disappear completely, which shows that the export replaces the file
    // and does not append to it.
    prog->writeFile(QStringLiteral("ztyep.sql"), "old");
    newWindow();
    // The export writes what the vaccine grid lists, so the clicked node decides its extent: the
    // root gives all three types, a category just its own.
    click({});
    w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    // 百白破 has no remark: an empty line. Order: clindex, then ID.
    const QByteArray all = QByteArray("\r\n") +
                           "\xb6\xfe\xc0\xe0\xd2\xdf\xc3\xe7,\xc1\xf7\xb8\xd0\xd2\xdf\xc3\xe7,0,0,-\r\n"
                           "\xd2\xbb\xc0\xe0\xd2\xdf\xc3\xe7,\xd2\xd2\xb8\xce\xd2\xdf\xc3\xe7,1,300,"
                           "\xb1\xb8\xd7\xa2,\xba\xac\xb6\xba\xba\xc5\r\n";
    // Comparing raw bytes pins the encoding and the CRLF line ends as well as the text.
    EXPECT_EQ(prog->readFile(QStringLiteral("ztyep.sql")), all);
    // The start-up reads the remark back whole, commas included.
    const auto f = TDataModule1::SplitSeedLine(QStringLiteral("一类疫苗,乙肝疫苗,1,300,备注,含逗号"));
    // The first four commas separate category, name, order and baoyin from the remark; the fifth
    // belongs to the remark itself.
    EXPECT_EQ(f.bazu, QStringLiteral("备注,含逗号"));

    // The grid now lists 流感疫苗 alone, so the file shrinks to one line and keeps nothing of the
    // longer export before it.
    click({kCharged});
    w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(prog->readFile(QStringLiteral("ztyep.sql")),
              QByteArray("\xb6\xfe\xc0\xe0\xd2\xdf\xc3\xe7,\xc1\xf7\xb8\xd0\xd2\xdf\xc3\xe7,0,0,-\r\n"));

    // An empty grid writes nothing; no temporary file is left behind.
    DataModule1->exec(QStringLiteral("insert into sanbintype (yimztye, clindex) values ('空', 9)"));
    // The category was inserted directly into the table, so a new window is opened to get a tree
    // that contains it.
    w.reset();
    newWindow();
    click({QStringLiteral("空")});
    w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    // Still the content of the previous export: an empty grid must leave an existing file alone,
    // not truncate it.
    EXPECT_EQ(prog->readFile(QStringLiteral("ztyep.sql")),
              QByteArray("\xb6\xfe\xc0\xe0\xd2\xdf\xc3\xe7,\xc1\xf7\xb8\xd0\xd2\xdf\xc3\xe7,0,0,-\r\n"));
    const QStringList names = QDir(prog->dir()).entryList(QDir::Files);
    // The trailing dot in the prefix spares ztyep.sql itself and catches names built by adding a
    // suffix to it.
    for (const QString& n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("ztyep.sql."))) << n.toStdString();
}

TEST_F(ZtypesTest, ExportedSeedFileFillsANewDatabase)
{
    developer = true;
    newWindow();
    click({});
    w->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    const QByteArray seed = prog->readFile(QStringLiteral("ztyep.sql"));
    // Closes the window before the database behind DataModule1 is replaced, so that it never works
    // on the new one.
    w.reset();

    TempProgramDir fresh(TempProgramDir::Start::NoDatabase);
    fresh.writeFile(QStringLiteral("ztyep.sql"), seed);
    // Runs the start-up step by hand: with no database in the new folder, it creates one and fills
    // it from the seed file, which must therefore already be written.
    DataModule1->DataModuleCreate();
    const ResultSet r = rows(QStringLiteral("select yimztye, cname, clindex, baoyin, bazu from sanbintype_zi order by ID"));
    // Two rows and not three, because 百白破 has no remark and was exported as an empty line. The new
    // IDs follow the order of the lines, so 流感疫苗 comes first.
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.row(0), (QVariantList{kCharged, kFlu, 0, 0, QStringLiteral("-")}));
    EXPECT_EQ(r.row(1), (QVariantList{kFree, kHepB, 1, 300, QStringLiteral("备注,含逗号")}));
}

// ---- picture for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='ZtypesTest.DISABLED_Screenshot'
TEST_F(ZtypesTest, DISABLED_Screenshot)
{
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    developer = true;
    newWindow();
    click({});
    click({kFree});
    // Selecting a row enables the edit and delete buttons, so the picture shows them in use.
    clickRow(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 1);
    QTest::qWait(50);
    // save() does not create folders, so the target must exist first. QM_SOURCE_DIR has to be a
    // string literal, as it is joined to the path when the code is compiled.
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    EXPECT_TRUE(w->grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/ztypes.png")));
}

}  // namespace

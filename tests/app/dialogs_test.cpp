/*
 * Drives four Qt dialogs the way their callers and an operator would, then checks the box texts,
 * the focus, the messages shown and the dialog result. The fixtures fix the date, set up a program
 * folder and put a scripted backend behind messages and modal dialogs; the stock-out tests also
 * seed journal and unit rows. A typical test presets boxes, shows the dialog, and types or moves
 * the focus. Much of the stock-out dialog's work runs when a box loses the focus, so a test has to
 * enter a box before it leaves it. Modal runs go through ui::exec, which plays the handlers queued
 * with onDialog; other tests show the dialog directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFont>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/danrenUnit1.h"
#include "app/inputricuUnit2.h"
#include "app/rejiankeUnit1.h"
#include "common/yicuUnit2.h"
#include "platform/clock.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Has to equal the name carried by journal rows that set none, because the tests look up B001 to
// B005 under this name while SetUp leaves it out for those rows.
const QString kName = QStringLiteral("乙肝疫苗");

// Today is 2025-06-15 for every test here.
QDateTime testNow() { return QDateTime(QDate(2025, 6, 15), QTime(9, 30, 0)); }

// The arguments come unit first, but the insert binds the person first, since cname is the first
// column in the statement. yindex decides the place in the lists and yesxian = 1 marks a person
// who needs no cash.
void addPerson(const QString& unit, const QString& person, int yindex, int yesxian = 0, int stype = 0)
{
    // The result is kept in a named variable so that it lives until the insert is done; an unnamed
    // one would be destroyed at the end of its own statement.
    const auto hold = DataModule1->hold();
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, yindex, yesxian, stype) values (?,?,?,?,?)"),
                      {person, unit, yindex, yesxian, stype});
}

// Chinese text as an input method commits it.
void typeChinese(QWidget* w, const QString& text)
{
    // A committed text reaches the widget without any key press, so it gets past a filter that
    // looks at key events alone. The number box tests use this to prove that such text is kept out
    // as well. For an editable combo box, pass its lineEdit().
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

bool showActive(QDialog& d)
{
    // Qt gives a widget the keyboard focus only inside the active window. Without the wait, the
    // focus moves that follow could do nothing and the leave handlers would not run.
    d.show();
    d.activateWindow();
    return QTest::qWaitForWindowActive(&d);
}

// Moves the focus from one control to the next, as a Tab or a click would.
void moveFocus(QWidget* to)
{
    // The control that had the focus loses it inside this call. The event loop is then run once,
    // so that work posted by the leave handlers is finished before the test reads any box.
    to->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// Base of all the tests here. GoogleTest builds a new fixture object for each test, so scripts and
// messages do not carry over. Members are built in the order they are declared: the clock already
// stands at testNow() when the program folder and the scripted backend are made, and it is
// destroyed last.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() : clock(testNow()) {}
    sysclock::FakeClock clock;
    TempProgramDir prog;
    ui::ScriptedBackend sb;
};

// ---- stock-out line dialog --------------------------------------------------------------

class LineDialogTest : public DialogTest {
protected:
    // Runs before every LineDialogTest, so a test may change or delete these rows freely. B003 is
    // added ahead of B001 on purpose for the order check: a list in insertion order would show
    // B003 first.
    void SetUp() override
    {
        // Batches of 乙肝疫苗 (today is June 2025):
        addJournalRow(JournalRow().batch("B003").expiry("2025-06-30").qty(10).price(2.5).cost(2));  // this month
        // B001 is spread over two rows, 100 in and 30 out, which leaves 70. The second row also
        // changes the price from 1.5 to 1.6 and the cost from 1 to 1.1, so a test can tell whether
        // the newest prices were taken.
        addJournalRow(JournalRow().batch("B001").expiry("2026-01-31").qty(100).price(1.5).cost(1));
        addJournalRow(JournalRow().batch("B001").expiry("2026-01-31").type(3).qty(-30).price(1.6).cost(1.1)
                          .maker("北生"));
        // Expired at the end of last month, while B003 runs out at the end of this one and still
        // counts as good. The two mark both sides of the expiry limit.
        addJournalRow(JournalRow().batch("B002").expiry("2025-05-31").qty(50));                     // expired
        addJournalRow(JournalRow().batch("B004").expiry("2027-03-31").qty(20));
        addJournalRow(JournalRow().batch("B004").expiry("2027-03-31").type(3).qty(-20));           // rest 0
        addJournalRow(JournalRow().batch("B005").expiry("2027-03-31").qty(5));
        addJournalRow(JournalRow().batch("B005").expiry("2027-03-31").type(3).qty(-10));           // rest -5
        // A vaccine with a single good batch, which is the case where the quantity box opens
        // without a batch being picked.
        addJournalRow(JournalRow().name("麻疹疫苗").batch("M001").expiry("2027-01-31").qty(40));
        addJournalRow(JournalRow().name("卡介苗").batch("K001").expiry("2025-01-31").qty(40));        // expired only
        // Units are listed by yindex, so the one with 1 comes before the one with 2 although it is
        // inserted later. One unit has three persons under yindex 2, 2 and 3 and must still appear
        // once in the unit list.
        addPerson("城关镇", "张三", 2, 1);
        addPerson("城关镇", "李四", 2, 0);
        addPerson("城东乡", "王五", 1, 0);
        addPerson("城关镇", "赵六", 3, 1);
    }

    // Presets of a new line as the stock-out page makes them.
    void presetNew(TyicuForm2& d, const QString& name, const QString& batch, int rest)
    {
        // The stock left goes into both the total box and the quantity box, and the batch goes
        // into both the proposal field and the combo text. Call this before the dialog is shown.
        // The usual rest of 75 equals the unexpired batches added up: 10 + 70 + 0 - 5.
        const auto b = d.boxes();
        d.reok = false;
        b.zhonSuEdit5->setText(QString::number(rest));
        b.Edit2->setText(QString::number(rest));
        b.Edit1->setText(name);
        d.Fyibinho = batch;
        b.ComboBox3->setEditText(batch);
    }

    // Reads the drop-down entries alone; the text in the edit part can differ from all of them, as
    // when an expired batch was proposed.
    QStringList batchItems(const TyicuForm2& d)
    {
        const auto b = d.boxes();
        QStringList out;
        for (int i = 0; i < b.ComboBox3->count(); ++i)
            out << b.ComboBox3->itemText(i);
        return out;
    }

    // Shows the dialog and leaves the name box, which fills the batch list.
    void openAndLeaveName(TyicuForm2& d)
    {
        // The name box must really hold the focus first, or moving to the batch box would not
        // count as leaving it and the list would stay empty. A failed ASSERT_TRUE ends this helper
        // but not the test that called it, so later checks in that test still run.
        const auto b = d.boxes();
        ASSERT_TRUE(showActive(d));
        b.Edit1->setFocus(Qt::OtherFocusReason);
        moveFocus(b.ComboBox3);
    }
};

// Of the five batches, B002 is dropped as expired, B004 because nothing is left and B005 because
// its rest is below zero. The proposed B003 is selected although B001 stands first in the list.
TEST_F(LineDialogTest, ListsUnexpiredBatchesWithStockInBatchOrder)
{
    TyicuForm2 d;
    const auto b = d.boxes();
    EXPECT_EQ(d.windowTitle(), "出库：");
    EXPECT_EQ(d.size(), QSize(393, 526));
    // The 75 preset as quantity is replaced by the rest of the proposed batch once the name box is
    // left, which is why 10 is expected below.
    presetNew(d, kName, "B003", 75);
    openAndLeaveName(d);

    EXPECT_EQ(batchItems(d), (QStringList{"B001", "B003"}));
    EXPECT_EQ(b.ComboBox3->currentText(), "B003");
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text(), "10");
    EXPECT_EQ(b.Edit2->text(), "10");  // the whole rest of the batch is proposed
    EXPECT_EQ(b.Edit4->text(), "2.5");
    EXPECT_EQ(b.Edit7->text(), "2");
    EXPECT_EQ(b.Edit6->text(), "25");
    EXPECT_EQ(b.DateTimePicker1->date(), QDate(2025, 6, 30));
    EXPECT_FALSE(b.Edit2->isEnabled());  // two batches: enabled once one is picked

    // Picking the other batch takes its newest prices and expiry.
    b.ComboBox3->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // test calls the handler itself. This call is also what opens the quantity box when there are
    // two batches.
    d.ComboBox3Click();
    EXPECT_TRUE(b.Edit2->isEnabled());
    // 100 in less 30 out gives 70, and the amount follows as 70 * 1.6 = 112. With the older price
    // of 1.5 it would have been 105.
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text(), "70");
    EXPECT_EQ(b.Edit2->text(), "70");
    EXPECT_EQ(b.Edit4->text(), "1.6");
    EXPECT_EQ(b.Edit6->text(), "112");
    EXPECT_EQ(b.DateTimePicker1->date(), QDate(2026, 1, 31));
}

TEST_F(LineDialogTest, ProposedBatchChoosesTheSelection)
{
    // One row per outcome of filling the batch list: what is offered, what ends up in the edit
    // part, and whether the quantity can be typed at once. The char pointers hold UTF-8 and are
    // converted with fromUtf8 where they are passed on as presets.
    struct Case {
        const char* name;
        const char* proposed;
        QStringList items;
        const char* shown;
        bool quantityEnabled;
    } cases[] = {
        {"乙肝疫苗", "", {"B001", "B003"}, "B001", false},     // no proposal: the first batch
        {"乙肝疫苗", "B002", {"B001", "B003"}, "", false},     // an expired proposal is not selected
        {"麻疹疫苗", "M001", {"M001"}, "M001", true},          // one batch: the quantity is open
        {"卡介苗", "K001", {"K001"}, "K001", true},            // nothing to offer: the proposal alone
    };
    // Each case gets a new dialog, so neither a selection nor the enabled state of the quantity
    // box can leak from the case before. For K001 the list has no good batch and falls back to the
    // proposal, although it is expired; refusing such a batch is left to the OK button, which has
    // its own test.
    for (const Case& c : cases) {
        TyicuForm2 d;
        const auto b = d.boxes();
        presetNew(d, QString::fromUtf8(c.name), c.proposed, 0);
        openAndLeaveName(d);
        EXPECT_EQ(batchItems(d), c.items) << c.name << c.proposed;
        EXPECT_EQ(b.ComboBox3->currentText(), c.shown) << c.name << c.proposed;
        EXPECT_EQ(b.Edit2->isEnabled(), c.quantityEnabled) << c.name << c.proposed;
        d.reject();
    }
}

TEST_F(LineDialogTest, QuantityIsHeldToTheBatchRest)
{
    TyicuForm2 d;
    const auto b = d.boxes();
    presetNew(d, kName, "B001", 75);
    openAndLeaveName(d);
    // B001 is already selected, but with two batches on offer the quantity stays disabled until a
    // batch is picked. Picking the same one again opens it.
    d.ComboBox3Click();
    ASSERT_TRUE(b.Edit2->isEnabled());

    // Typing 500 where the batch holds 70 gives 70 at once; letters and "-" never get in, points do.
    b.Edit2->setFocus();
    b.Edit2->selectAll();
    // The limit acts while typing: 5 and 50 are within the 70 in the batch, and the last 0 makes
    // 500, which is cut to 70. The box has to be typed into for this; a plain setText does not
    // stand for the operator.
    QTest::keyClicks(b.Edit2, "500");
    EXPECT_EQ(b.Edit2->text(), "70");
    b.Edit2->selectAll();
    // The letters and the minus sign are dropped one by one and the rest is kept, so 12.3.4 can
    // stand in the box. The filter looks at characters, not at whether they form a number; that is
    // checked on OK.
    QTest::keyClicks(b.Edit2, "a-1x2.3.4");
    EXPECT_EQ(b.Edit2->text(), "12.3.4");
    b.Edit2->selectAll();
    // A paste is taken whole or not at all: 8b changes nothing, not even down to 8. The selection
    // survives the refused paste, so the next one replaces the whole text.
    QApplication::clipboard()->setText("8b");
    QTest::keyClick(b.Edit2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b.Edit2->text(), "12.3.4");
    QApplication::clipboard()->setText("8");
    QTest::keyClick(b.Edit2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b.Edit2->text(), "8");
    typeChinese(b.Edit2, QStringLiteral("五"));
    EXPECT_EQ(b.Edit2->text(), "8");

    // Leaving the quantity works out the amount and the cash rule (free vaccine: no cash).
    moveFocus(b.Edit15);
    // 8 * 1.6 = 12.8, with the newest price of the batch. Fmainfei is not set in this test, and
    // the cash box is therefore both cleared and disabled; UnitsPersonsAndTheCashRule sets it to 1
    // and finds the box enabled.
    EXPECT_EQ(b.Edit6->text(), "12.8");
    EXPECT_FALSE(b.CheckBox1->isChecked());
    EXPECT_FALSE(b.CheckBox1->isEnabled());
    EXPECT_EQ(b.bazuEdit10->text(), "-");
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(LineDialogTest, IncomingTypeTakesAnyQuantity)
{
    TyicuForm2 d;
    const auto b = d.boxes();
    // With this type, neither the limit while typing nor the stock check on leaving applies, and
    // the total box is left as it was. It is set before the name box is left so that the whole run
    // happens under it.
    d.Fricutype = 1;
    presetNew(d, kName, "B001", 75);
    openAndLeaveName(d);
    d.ComboBox3Click();
    b.Edit2->setFocus();
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "500");
    EXPECT_EQ(b.Edit2->text(), "500");  // above the batch rest of 70 and the stock of 75
    moveFocus(b.Edit15);
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(b.Edit2->text(), "500");
    EXPECT_EQ(b.zhonSuEdit5->text(), "75");
}

// Leaving the batch box refreshes the line, and that must not put the batch rest back over a
// number the operator has typed. The rest is proposed again only when the batch really changes:
// the 5 survives two leaves and gives way to 10 once B003 is picked.
TEST_F(LineDialogTest, LeavingTheBatchKeepsATypedQuantity)
{
    TyicuForm2 d;
    const auto b = d.boxes();
    presetNew(d, kName, "B001", 75);
    openAndLeaveName(d);
    d.ComboBox3Click();
    b.Edit2->setFocus();
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "5");
    moveFocus(b.ComboBox3);
    moveFocus(b.Edit15);  // the batch box is left: same batch, the 5 stays
    EXPECT_EQ(b.Edit2->text(), "5");
    moveFocus(b.Edit1);
    moveFocus(b.ComboBox3);  // the name box is left again: the list is rebuilt, still the 5
    EXPECT_EQ(b.Edit2->text(), "5");

    // Another batch proposes its own rest.
    b.ComboBox3->setCurrentIndex(b.ComboBox3->findText("B003"));
    d.ComboBox3Click();
    EXPECT_EQ(b.Edit2->text(), "10");
}

TEST_F(LineDialogTest, EditModeKeepsTheLineAndChecksTheStockLeft)
{
    // A staged line of 20 with 30 left after it: 50 are available to it.
    TyicuForm2 d;
    // The presets follow the order a caller would use, all before the dialog is shown. reok = true
    // marks a line that already exists, so the quantity is open from the start and the unit,
    // person and quantity are kept as given.
    const auto b = d.boxes();
    b.Edit1->setEnabled(false);
    d.reok = true;
    d.Fbijianfa = "-";
    b.Edit1->setText(kName);
    b.ComboBox3->setEditText("B001");
    b.zhonSuEdit5->setText("30");
    b.Edit2->setText("20");
    b.Edit4->setText("1.5");
    b.Edit6->setText("30");
    b.Edit15->setEditText("李四");
    b.Edit13->setEditText("城关镇");
    b.bazuEdit10->setText("第二次");
    ASSERT_TRUE(showActive(d));
    EXPECT_TRUE(b.Edit2->isEnabled());
    EXPECT_EQ(b.Edit13->currentText(), "城关镇");
    EXPECT_EQ(b.Edit15->currentText(), "李四");

    // Leaving the batch box refreshes the batch but keeps the staged quantity.
    b.ComboBox3->setFocus();
    moveFocus(b.Edit2);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("benbihaozhonsuEdit3"))->text(), "70");
    EXPECT_EQ(b.Edit2->text(), "20");

    // 51 is one more than the 20 of the line plus the 30 left after it. The batch rest of 70 would
    // allow it, so it can be typed in full, and the refusal comes from the stock check on leaving.
    // The box then gets back 20, the last accepted quantity, along with the focus.
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "51");
    moveFocus(b.Edit15);
    EXPECT_EQ(sb.texts(), QStringList{"好象仓库中没有这么多疫苗了!!"});
    EXPECT_EQ(b.Edit2->text(), "20");
    EXPECT_EQ(QApplication::focusWidget(), b.Edit2);

    // Exactly the 50 available are accepted, which takes the stock left to 0. The message count
    // stays at 1, so no second message came up.
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "50");
    moveFocus(b.DateTimePicker3);
    EXPECT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(b.zhonSuEdit5->text(), "0");
    EXPECT_EQ(b.Edit6->text(), "80");  // with the batch's newest price 1.6

    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(b.Edit2->text(), "50");
    // The line of a free vaccine in QuantityIsHeldToTheBatchRest ended with a dash as its remark;
    // here the preset remark must survive although the quantity box was left in the same way.
    EXPECT_EQ(b.bazuEdit10->text(), "第二次");
}

TEST_F(LineDialogTest, OkRefusesLinesThatCannotBeIssued)
{
    // Each row gives one reason to refuse the line and the exact message for it. The quantities
    // are set by setText, so values that typing would cut or filter, such as 71 or -5, reach the
    // check behind the OK button.
    struct Case {
        const char* why;
        const char* name;
        const char* batch;
        const char* quantity;
        const char* message;
    } cases[] = {
        {"zero", "乙肝疫苗", "B001", "0", "出库数量必须是大于0的整数!"},
        {"empty", "乙肝疫苗", "B001", "", "出库数量必须是大于0的整数!"},
        {"fraction", "乙肝疫苗", "B001", "1.5", "出库数量必须是大于0的整数!"},
        {"negative preset", "乙肝疫苗", "B001", "-5", "出库数量必须是大于0的整数!"},
        {"above the batch", "乙肝疫苗", "B001", "71", "好象仓库中没有这么多疫苗了!!"},
        {"expired batch", "乙肝疫苗", "B002", "5", "该批号的疫苗已过失效期，不能出库！"},
        {"batch used up", "乙肝疫苗", "B004", "5", "该批号的疫苗没有库存，不能出库！"},
        {"batch overdrawn", "乙肝疫苗", "B005", "5", "该批号的疫苗没有库存，不能出库！"},
        {"unknown batch", "乙肝疫苗", "X999", "5", "该批号的疫苗没有库存，不能出库！"},
        {"no batch", "乙肝疫苗", "-", "5", "疫苗批号没有填!"},
        {"blank batch", "乙肝疫苗", " ", "5", "疫苗批号没有填!"},
        {"no vaccine", "-", "B001", "5", "疫苗名称没有填!"},
    };
    // Every case must end with one message, a dialog that is still open and a result other than
    // Accepted.
    for (const Case& c : cases) {
        sb.messages.clear();
        TyicuForm2 d;
        const auto b = d.boxes();
        d.reok = true;  // a corrected line: the batch and the quantity stand as preset
        b.Edit1->setEnabled(false);
        b.Edit1->setText(QString::fromUtf8(c.name));
        b.ComboBox3->setEditText(QString::fromUtf8(c.batch));
        // Far above any quantity in the table, so the total stock can never be the reason for a
        // refusal. 71 fails because the batch holds 70.
        b.zhonSuEdit5->setText("1000");
        // Chosen before showing, so the dialog opens with the focus on the remark. If the batch
        // box had it, leaving that box would refresh the line and the case would no longer test OK
        // on its own.
        b.bazuEdit10->setFocus();  // the batch box is never left: no fill before OK
        ASSERT_TRUE(showActive(d));
        b.Edit2->setText(QString::fromUtf8(c.quantity));
        d.BitBtn1Click();
        EXPECT_EQ(sb.texts(), QStringList{QString::fromUtf8(c.message)}) << c.why;
        EXPECT_NE(d.result(), QDialog::Accepted) << c.why;
        EXPECT_TRUE(d.isVisible()) << c.why;
        d.reject();
    }

    // The same line with a sound quantity goes through; so does any quantity of an incoming type.
    for (int type : {0, 1}) {
        sb.messages.clear();
        TyicuForm2 d;
        const auto b = d.boxes();
        d.Fricutype = type;
        d.reok = true;
        b.zhonSuEdit5->setText("1000");
        b.Edit1->setEnabled(false);
        b.Edit1->setText(kName);
        b.ComboBox3->setEditText("B001");
        ASSERT_TRUE(showActive(d));
        b.Edit2->setText(type == 1 ? "5000" : "70");
        d.BitBtn1Click();
        EXPECT_TRUE(sb.messages.empty()) << type;
        EXPECT_EQ(d.result(), QDialog::Accepted) << type;
    }
}

TEST_F(LineDialogTest, OkLeavesTheQuantityFirst)
{
    // Clicking OK with too much typed: the quantity is left first, one message, the dialog stays.
    TyicuForm2 d;
    const auto b = d.boxes();
    b.Edit1->setEnabled(false);
    d.reok = true;
    b.Edit1->setText(kName);
    b.ComboBox3->setEditText("B001");
    b.zhonSuEdit5->setText("30");
    b.Edit2->setText("20");
    ASSERT_TRUE(showActive(d));
    b.Edit2->setFocus();
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "51");
    // The click takes the focus from the quantity box, so the refusal on leaving and the check on
    // OK both have a chance to run for the same 51. The operator must see one message, not two,
    // and the quantity must be back at 20.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(sb.texts(), QStringList{"好象仓库中没有这么多疫苗了!!"});
    EXPECT_EQ(b.Edit2->text(), "20");
    EXPECT_EQ(QApplication::focusWidget(), b.Edit2);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);

    // With a sound quantity the same click leaves the box (stock left updated) and accepts.
    b.Edit2->selectAll();
    QTest::keyClicks(b.Edit2, "45");
    // Return in a line edit triggers the default button of the dialog without moving the focus, so
    // no leave happens by itself. The stock left must be brought up to date all the same: 30 + 20
    // - 45 = 5.
    QTest::keyClick(b.Edit2, Qt::Key_Return);
    EXPECT_EQ(b.zhonSuEdit5->text(), "5");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(sb.messages.size(), 1u);
}

TEST_F(LineDialogTest, UnitAndPersonWithoutPresetAreTheFirstListed)
{
    // Separates a caller that gave nothing from one that gave a text. An empty text counts as
    // nothing and yields the first unit and person, while a dash is a text like any other and
    // stays. With no units in the table, the dash is what the dialog shows.
    const struct {
        const char* name;
        bool preset;
        QString unit, person;        // preset texts
        QString shownUnit, shownPerson;
        bool noUnits;                // danweiname emptied first
    } cases[] = {
        {"nothing preset", false, {}, {}, "城东乡", "王五", false},
        {"empty texts preset", true, "", "", "城东乡", "王五", false},
        {"the caller's texts stand", true, "城关镇", "李四", "城关镇", "李四", false},
        {"a preset dash stands", true, "-", "-", "-", "-", false},
        {"no units at all", false, {}, {}, "-", "-", true},
    };
    // The case that empties the table has to stay last, because SetUp runs once for the whole test
    // and the rows are not put back between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.noUnits)
            DataModule1->exec(QStringLiteral("delete from danweiname"));
        TyicuForm2 d;
        const auto b = d.boxes();
        presetNew(d, kName, "B001", 75);
        if (c.preset) {
            b.Edit13->setEditText(c.unit);
            b.Edit15->setEditText(c.person);
        }
        // The name box is not left here, so the unit and the person must already be settled when
        // the dialog is shown.
        ASSERT_TRUE(showActive(d));
        EXPECT_EQ(b.Edit13->currentText(), c.shownUnit);
        EXPECT_EQ(b.Edit15->currentText(), c.shownPerson);
    }
}

TEST_F(LineDialogTest, UnitsPersonsAndTheCashRule)
{
    TyicuForm2 d;
    const auto b = d.boxes();
    presetNew(d, kName, "B001", 75);
    // Makes the cash rule apply: with 1 the cash box is enabled and follows the person, whereas a
    // free vaccine keeps it off.
    d.Fmainfei = 1;
    b.Edit13->setEditText("");  // no unit preset: the first unit and person are taken
    openAndLeaveName(d);
    QStringList units, persons;
    for (int i = 0; i < b.Edit13->count(); ++i)
        units << b.Edit13->itemText(i);
    for (int i = 0; i < b.Edit15->count(); ++i)
        persons << b.Edit15->itemText(i);
    EXPECT_EQ(units, (QStringList{"城东乡", "城关镇"}));
    // Before the unit box is left, the person list holds everyone from all units in yindex order,
    // with equal numbers in the order they were added, even though a unit is already shown.
    EXPECT_EQ(persons, (QStringList{"王五", "张三", "李四", "赵六"}));
    EXPECT_EQ(b.Edit13->currentText(), "城东乡");
    EXPECT_EQ(b.Edit15->currentText(), "王五");
    EXPECT_TRUE(b.CheckBox1->isEnabled());

    b.Edit13->setCurrentIndex(1);
    // The unit box has to be entered before it is left; leaving it is what cuts the person list
    // down to the chosen unit and selects its first person.
    b.Edit13->setFocus();
    moveFocus(b.Edit15);
    persons.clear();
    for (int i = 0; i < b.Edit15->count(); ++i)
        persons << b.Edit15->itemText(i);
    EXPECT_EQ(persons, (QStringList{"张三", "李四", "赵六"}));
    EXPECT_EQ(b.Edit15->currentText(), "张三");

    // The rule is to ask for cash unless the person is marked otherwise, so a name that is not in
    // the table counts as paying.
    struct Case {
        QString person;
        bool cash;
        const char* remark;
    } cases[] = {
        {"张三", false, "-"},        // marked as needing no cash
        {"李四", true, "已交费"},
        {"陌生人", true, "已交费"},  // unknown person
    };
    for (const Case& c : cases) {
        // Each round ends with the focus on the remark, so the person box must get it back first;
        // otherwise the next move would not be a leave and the rule would not run.
        b.Edit15->setFocus();
        b.Edit15->setEditText(c.person);
        moveFocus(b.bazuEdit10);
        EXPECT_EQ(b.CheckBox1->isChecked(), c.cash) << c.person.toStdString();
        EXPECT_EQ(b.bazuEdit10->text(), QString::fromUtf8(c.remark)) << c.person.toStdString();
    }
    // A click on the box sets the remark alone.
    QTest::mouseClick(b.CheckBox1, Qt::LeftButton);
    // The last case left the box checked, so one click clears it and the remark follows.
    EXPECT_FALSE(b.CheckBox1->isChecked());
    EXPECT_EQ(b.bazuEdit10->text(), "-");
}

TEST_F(LineDialogTest, CallerReadsTheLineBackAfterOk)
{
    // The handler plays the operator while ui::exec runs, and the result it returns is what
    // ui::exec hands to the caller. The dialog outlives the call, which lets the caller read the
    // boxes afterwards.
    sb.onDialog([&](QDialog* dlg) {
        auto* d = static_cast<TyicuForm2*>(dlg);
        const auto b = d->boxes();
        // An EXPECT, because the fatal ASSERT macros return without a value and do not compile in
        // a lambda that returns a result.
        EXPECT_TRUE(showActive(*d));
        b.Edit1->setFocus();
        moveFocus(b.ComboBox3);
        b.ComboBox3->setCurrentIndex(b.ComboBox3->findText("B001"));
        d->ComboBox3Click();
        b.Edit2->setFocus();
        b.Edit2->selectAll();
        QTest::keyClicks(b.Edit2, "12");
        moveFocus(b.Edit13);
        b.Edit13->setEditText(QString());
        // The unit name arrives as input method text and is not picked from the list. Leaving the
        // box must still find its persons, which the test confirms by reading back the one person
        // of that unit.
        typeChinese(b.Edit13->lineEdit(), QStringLiteral("城东乡"));
        moveFocus(b.Edit15);
        b.ComboBox1->setCurrentIndex(1);
        b.DateTimePicker3->setDate(QDate(2025, 6, 14));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return d->result();
    });
    TyicuForm2 d;
    const auto b = d.boxes();
    presetNew(d, kName, "B003", 75);
    ASSERT_EQ(ui::exec(&d), QDialog::Accepted);
    EXPECT_EQ(sb.dialogTitles, QStringList{"出库："});
    // Everything tied to the batch must have moved from the proposed B003 to B001: the price is
    // 1.6, the expiry is January 2026 and the amount is 12 * 1.6 = 19.2.
    EXPECT_EQ(b.ComboBox3->currentText(), "B001");
    EXPECT_EQ(b.Edit2->text(), "12");
    EXPECT_EQ(b.Edit4->text(), "1.6");
    EXPECT_EQ(b.Edit6->text(), "19.2");
    EXPECT_EQ(b.Edit13->currentText(), "城东乡");
    EXPECT_EQ(b.Edit15->currentText(), "王五");
    EXPECT_EQ(b.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(b.DateTimePicker3->date(), QDate(2025, 6, 14));
    EXPECT_EQ(b.DateTimePicker1->date(), QDate(2026, 1, 31));
    EXPECT_TRUE(sb.messages.empty());
}

// ---- stock-in and row edit dialog -------------------------------------------------------

class RowDialogTest : public DialogTest {};

TEST_F(RowDialogTest, CreationState)
{
    TinputcicuForm2 d;
    const auto b = d.boxes();
    EXPECT_EQ(d.windowTitle(), "入库：");
    EXPECT_EQ(d.size(), QSize(639, 462));
    EXPECT_FALSE(d.yesOK);
    EXPECT_FALSE(d.re);
    EXPECT_EQ(b.ComboBox1->currentText(), "领取");
    EXPECT_EQ(b.ComboBox2->currentText(), "液体");
    EXPECT_EQ(b.ComboBox4->currentText(), "免费疫苗");
    EXPECT_EQ(b.ComboBox3->currentText(), "人份");
    // The date comes from the fake clock; with the system clock this check would fail on any other
    // day.
    EXPECT_EQ(b.DateTimePicker3->date(), QDate(2025, 6, 15));
    EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("Edit12"))->isHidden());
    EXPECT_EQ(d.font().family(), "Tahoma");
    EXPECT_EQ(d.font().pointSize(), 8);
    // The hidden box carries a number from the caller, and it is read into rcu1 when the dialog is
    // shown. It therefore has to be filled before show().
    d.findChild<QLineEdit*>(QStringLiteral("Edit12"))->setText("17");
    d.show();
    EXPECT_EQ(d.rcu1, 17);
}

// Three callers preset the same dialog in different ways, each in its own block so that every
// dialog is gone before the next is made. The message list is never cleared in between, so each
// emptiness check also covers the blocks before it.
TEST_F(RowDialogTest, EachModeReadsBackWhatWasTyped)
{
    // New stock-in line, as the stock-in page presets it.
    {
        TinputcicuForm2 d;
        const auto b = d.boxes();
        b.ComboBox4->setCurrentIndex(1);
        b.CheckBox1->hide();
        b.Edit1->addItems({kName, "麻疹疫苗"});
        b.Edit1->setCurrentIndex(0);
        b.Edit1->setEnabled(false);
        b.Edit9->setText("0");
        b.Edit15->addItems({"市疾控", "省疾控"});
        b.Edit14->addItems({"刘七"});
        // The caller starts with a dash in both delivery boxes, and they are filled in later as
        // the operator would: the unit picked from the list, the person typed as a new name.
        b.Edit15->setEditText("-");
        b.Edit14->setEditText("-");
        ASSERT_TRUE(showActive(d));
        b.Edit6->setText(QString());
        typeChinese(b.Edit6, QStringLiteral("批2025A"));
        b.Edit9->setFocus();
        b.Edit9->selectAll();
        QTest::keyClicks(b.Edit9, "120");
        b.Edit17->selectAll();
        QTest::keyClicks(b.Edit17, "3.25");
        b.Edit4->selectAll();
        QTest::keyClicks(b.Edit4, "4.5");
        b.ComboBox1->setCurrentIndex(2);
        b.ComboBox2->setCurrentIndex(1);
        b.ComboBox3->setCurrentIndex(1);
        b.Edit3->setText(QString());
        typeChinese(b.Edit3, QStringLiteral("北京生物"));
        b.Edit15->setCurrentIndex(1);
        b.Edit14->setEditText(QString());
        typeChinese(b.Edit14->lineEdit(), QStringLiteral("陈八"));
        b.DateTimePicker1->setDate(QDate(2027, 5, 31));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        EXPECT_TRUE(d.yesOK);
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(b.Edit1->currentText(), kName);
        EXPECT_EQ(b.Edit6->text(), "批2025A");
        EXPECT_EQ(b.Edit9->text(), "120");
        EXPECT_EQ(b.Edit17->text(), "3.25");
        EXPECT_EQ(b.Edit4->text(), "4.5");
        EXPECT_EQ(b.ComboBox1->currentIndex(), 2);  // movement type 7
        EXPECT_EQ(b.ComboBox2->currentIndex(), 1);
        EXPECT_EQ(b.ComboBox3->currentText(), "支");
        EXPECT_EQ(b.ComboBox4->currentIndex(), 1);
        EXPECT_EQ(b.Edit3->text(), "北京生物");
        EXPECT_EQ(b.Edit15->currentText(), "省疾控");
        EXPECT_EQ(b.Edit14->currentText(), "陈八");
        EXPECT_EQ(b.DateTimePicker1->date(), QDate(2027, 5, 31));
    }
    // Stock-in row edit.
    {
        TinputcicuForm2 d;
        const auto b = d.boxes();
        d.setWindowTitle("入库修改：");
        b.Edit1->setEditText(kName);
        b.Edit1->setEnabled(false);
        b.Edit6->setText("B001");
        b.Edit6->setEnabled(false);
        b.Edit9->setText("100");
        b.Edit3->setText("旧企业");
        // Marks an existing row. Name and batch are disabled by the caller, so the test changes
        // the other boxes and checks that they can be read back after OK.
        d.re = true;
        d.setAcceptText("修改");
        b.CheckBox1->hide();
        b.Edit15->setEditText("市疾控");
        b.Edit14->setEditText("刘七");
        ASSERT_TRUE(showActive(d));
        b.Edit3->setText(QString());
        typeChinese(b.Edit3, QStringLiteral("新企业"));
        b.ComboBox2->setCurrentIndex(3);
        b.Edit5->setText(QString());
        typeChinese(b.Edit5, QStringLiteral("1ml/支"));
        b.DateTimePicker2->setDate(QDate(2025, 1, 2));
        b.Edit7->setText("国药准字S1");
        b.Edit8->setText("签2025");
        b.ComboBox3->setCurrentIndex(2);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        EXPECT_TRUE(d.yesOK);
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(b.Edit3->text(), "新企业");
        EXPECT_EQ(b.ComboBox2->currentIndex(), 3);
        EXPECT_EQ(b.Edit5->text(), "1ml/支");
        EXPECT_EQ(b.DateTimePicker2->date(), QDate(2025, 1, 2));
        EXPECT_EQ(b.Edit7->text(), "国药准字S1");
        EXPECT_EQ(b.Edit8->text(), "签2025");
        EXPECT_EQ(b.ComboBox3->currentText(), "ml");
    }
    // Out-bound row edit of an issued row (su -30, paid).
    {
        TinputcicuForm2 d;
        const auto b = d.boxes();
        d.setWindowTitle("出库修改：");
        b.Edit1->setEditText(kName);
        b.Edit1->setEnabled(false);
        // The list starts out with the stock-in words. They must be cleared first, or the outbound
        // words would be appended and index 3 would point at the wrong one.
        b.ComboBox1->clear();
        b.ComboBox1->addItems(TinputcicuForm2::outboundTypeWords());
        b.ComboBox1->setCurrentIndex(3);
        // An issued row is stored with a negative quantity, and the caller turns the sign so that
        // the operator sees 30. The dialog itself works with the positive number and gives back
        // 25.
        b.Edit9->setText(QString::number(-(-30)));
        b.CheckBox1->setChecked(true);
        b.DateTimePicker3->setDate(QDate(2025, 6, 1));
        b.Edit4->setText("1.5");
        b.Edit10->setText("原备注");
        b.Edit15->setEditText("城关镇");
        b.Edit14->setEditText("张三");
        d.re = true;
        d.yesOK = false;
        d.setAcceptText("修改");
        d.setQuantityCaption("出库数量：");
        ASSERT_TRUE(showActive(d));
        EXPECT_EQ(b.Edit9->text(), "30");
        EXPECT_EQ(b.ComboBox1->currentText(), "下发");
        EXPECT_EQ(b.ComboBox1->count(), 9);
        b.Edit9->setFocus();
        b.Edit9->selectAll();
        QTest::keyClicks(b.Edit9, "25");
        b.Edit4->selectAll();
        QTest::keyClicks(b.Edit4, "1.8");
        b.DateTimePicker3->setDate(QDate(2025, 6, 2));
        b.Edit3->setText("企业");
        b.Edit14->setEditText(QString());
        typeChinese(b.Edit14->lineEdit(), QStringLiteral("李四"));
        // The click also overwrites the remark with a dash, so the new remark is typed after it;
        // the other way round it would be lost.
        QTest::mouseClick(b.CheckBox1, Qt::LeftButton);  // no longer paid
        EXPECT_EQ(b.Edit10->text(), "-");
        b.Edit10->setText(QString());
        typeChinese(b.Edit10, QStringLiteral("改过"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        EXPECT_TRUE(d.yesOK);
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(b.Edit9->text(), "25");
        EXPECT_EQ(b.Edit4->text(), "1.8");
        EXPECT_EQ(b.DateTimePicker3->date(), QDate(2025, 6, 2));
        EXPECT_EQ(b.Edit3->text(), "企业");
        EXPECT_EQ(b.Edit10->text(), "改过");
        EXPECT_EQ(b.Edit14->currentText(), "李四");
        EXPECT_FALSE(b.CheckBox1->isChecked());
    }
}

TEST_F(RowDialogTest, OkNeedsTheDeliveringUnitAndPerson)
{
    TinputcicuForm2 d;
    const auto b = d.boxes();
    b.Edit1->setEditText(kName);
    b.Edit6->setText("B001");
    b.Edit9->setText("10");
    ASSERT_TRUE(showActive(d));
    // Blanks count as not filled in. Both boxes are empty here, but the unit is checked first and
    // its message is the only one.
    b.Edit15->setEditText("  ");
    b.Edit14->setEditText("");
    // Puts the focus somewhere neutral, so that finding it on the unit box afterwards proves the
    // refusal moved it there.
    b.Edit10->setFocus();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(sb.texts(), QStringList{"送货单位没有填!"});
    EXPECT_EQ(sb.messages[0].title, "提示：");
    EXPECT_EQ(QApplication::focusWidget(), b.Edit15);
    EXPECT_FALSE(d.yesOK);
    EXPECT_TRUE(d.isVisible());

    b.Edit15->setEditText("市疾控");
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_EQ(sb.texts().last(), "送货人单位没有填!");
    EXPECT_EQ(sb.messages.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), b.Edit14);
    EXPECT_FALSE(d.yesOK);

    // Tab onto the button checks too; Enter clicks without the focus and still checks.
    b.Edit14->setEditText("刘七");
    b.Edit15->setEditText("");
    // The button never gets the focus on this path, so a check tied to entering the button would
    // be skipped; the click itself has to check too.
    QTest::keyClick(b.Edit14, Qt::Key_Return);
    EXPECT_EQ(sb.texts().last(), "送货单位没有填!");
    EXPECT_FALSE(d.yesOK);
    b.Edit15->setEditText("市疾控");
    QTest::keyClick(b.Edit15, Qt::Key_Return);
    EXPECT_TRUE(d.yesOK);
    EXPECT_EQ(sb.messages.size(), 3u);
    // An editable combo box in Qt adds its text to the list on Enter by default. Here the list
    // must stay empty, so a typed unit does not become an entry.
    EXPECT_EQ(b.Edit15->count(), 0);  // Enter adds nothing to the list
}

TEST_F(RowDialogTest, OkRefusesNumbersTheCallerCannotStore)
{
    // Each case spoils one box of an otherwise acceptable line. The pointer to member picks that
    // box from whichever Boxes value the loop has at hand, and the focus must end up on the same
    // box after the refusal.
    struct Case {
        const char* why;
        bool edit;
        QLineEdit* TinputcicuForm2::Boxes::*box;
        const char* text;
        const char* message;
    } cases[] = {
        {"zero quantity", false, &TinputcicuForm2::Boxes::Edit9, "0", "进库数量必须是大于0的整数!"},
        {"fractional quantity", false, &TinputcicuForm2::Boxes::Edit9, "1.5", "进库数量必须是大于0的整数!"},
        {"empty quantity", false, &TinputcicuForm2::Boxes::Edit9, "", "进库数量必须是大于0的整数!"},
        {"empty price", false, &TinputcicuForm2::Boxes::Edit4, "", "单价不是有效的数字!"},
        {"bare dot", false, &TinputcicuForm2::Boxes::Edit17, ".", "进货价不是有效的数字!"},
        {"two points", false, &TinputcicuForm2::Boxes::Edit4, "1.2.3", "单价不是有效的数字!"},
        {"fractional order", false, &TinputcicuForm2::Boxes::Edit16, "2.5", "序号必须是整数!"},
        {"no batch", false, &TinputcicuForm2::Boxes::Edit6, "-", "疫苗批号没有填!"},
        {"edited to zero", true, &TinputcicuForm2::Boxes::Edit9, "0", "出库数量必须是大于0的整数!"},
    };
    for (const Case& c : cases) {
        sb.messages.clear();
        TinputcicuForm2 d;
        const auto b = d.boxes();
        b.Edit1->setEditText(kName);
        b.Edit6->setText("B001");
        b.Edit9->setText("10");
        b.Edit15->setEditText("市疾控");
        b.Edit14->setEditText("刘七");
        // The edited case also shows that the message follows the caption: with the outbound
        // caption the same mistake is reported as an outbound quantity instead of an incoming one.
        if (c.edit) {
            d.re = true;
            d.setQuantityCaption("出库数量：");
        }
        ASSERT_TRUE(showActive(d));
        QLineEdit* box = b.*(c.box);
        box->setFocus();
        box->selectAll();
        // Clears the old text by key press, so the box counts as touched by the operator even when
        // the case types nothing after it.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.text);
        if (QString::fromUtf8(c.text) == "-")
            box->setText("-");
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        EXPECT_EQ(sb.texts(), QStringList{QString::fromUtf8(c.message)}) << c.why;
        EXPECT_FALSE(d.yesOK) << c.why;
        EXPECT_EQ(QApplication::focusWidget(), box) << c.why;
    }

    // An edited row keeps what the operator did not touch, as the caller preset it.
    sb.messages.clear();
    TinputcicuForm2 d;
    const auto b = d.boxes();
    d.re = true;
    b.Edit1->setEditText(kName);
    // A dash as batch and a quantity of 0 are both refused in the cases above. Here they come from
    // the caller and the operator changes neither, so OK must let an old row through with them.
    b.Edit6->setText("-");
    b.Edit6->setEnabled(false);
    b.Edit9->setText("0");
    b.Edit15->setEditText("市疾控");
    b.Edit14->setEditText("刘七");
    ASSERT_TRUE(showActive(d));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_TRUE(d.yesOK);
}

TEST_F(RowDialogTest, NumberBoxesTakeDigitsAndPoints)
{
    TinputcicuForm2 d;
    const auto b = d.boxes();
    ASSERT_TRUE(showActive(d));
    // The nine number boxes share one filter: from x.1-2a.3 . the digits and points remain as
    // .12.3. and input method text adds nothing. Backspace must still work, so the filter may not
    // swallow editing keys.
    for (QLineEdit* e : {b.Edit9, b.Edit17, b.Edit4, b.Edit16, b.Edit13, b.Edit11, b.Edit18, b.Edit19, b.Edit20}) {
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, "x.1-2a.3 .");
        EXPECT_EQ(e->text(), ".12.3.") << e->objectName().toStdString();
        typeChinese(e, QStringLiteral("六"));
        EXPECT_EQ(e->text(), ".12.3.") << e->objectName().toStdString();
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), ".12.3") << e->objectName().toStdString();
    }
    // A unit the caller set stays editable around it.
    b.Edit13->setText("5℃");
    // The filter judges the typed character and not the whole text, so a digit can go in front of
    // a unit sign that could not itself be typed.
    b.Edit13->setCursorPosition(0);
    QTest::keyClicks(b.Edit13, "1");
    EXPECT_EQ(b.Edit13->text(), "15℃");
    // Text boxes take anything.
    b.Edit10->clear();
    QTest::keyClicks(b.Edit10, "a-1");
    EXPECT_EQ(b.Edit10->text(), "a-1");
}

TEST_F(RowDialogTest, PaidBoxSetsTheRemarkAndCancelLeavesNoResult)
{
    TinputcicuForm2 d;
    const auto b = d.boxes();
    b.Edit10->setText("旧备注");
    ASSERT_TRUE(showActive(d));
    // Checking and clearing the box both replace whatever remark was there; the old text does not
    // come back after the second click.
    QTest::mouseClick(b.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(b.Edit10->text(), "已收费");
    QTest::mouseClick(b.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(b.Edit10->text(), "-");

    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.yesOK);

    // Closing the window must count as a cancel. Unit and person are filled in, so a wrongly
    // triggered OK would not be stopped by the check for them and would show up in yesOK.
    TinputcicuForm2 closed;
    const auto cb = closed.boxes();
    cb.Edit15->setEditText("市疾控");
    cb.Edit14->setEditText("刘七");
    ASSERT_TRUE(showActive(closed));
    closed.close();
    EXPECT_FALSE(closed.yesOK);
    EXPECT_TRUE(sb.messages.empty());
}

// ---- price and merge dialogs ------------------------------------------------------------

TEST_F(DialogTest, PriceDialog)
{
    // Two handlers are queued and used in turn: the first ui::exec below types a price and
    // accepts, the second cancels.
    sb.onDialog([](QDialog* dlg) {
        auto* d = static_cast<TjiankeForm1*>(dlg);
        d->show();
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setFocus();
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->selectAll();
        // Letters are dropped and the trailing zero is kept, so the caller gets the text 3.50 and
        // not a reformatted number. selectAll before it makes the typing replace the preset 2.5.
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("Edit1")), "y3.50x");
        typeChinese(d->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("元"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return d->result();
    });
    sb.onDialog([](QDialog* dlg) {
        auto* d = static_cast<TjiankeForm1*>(dlg);
        d->show();
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        return d->result();
    });
    TjiankeForm1 d;
    EXPECT_EQ(d.size(), QSize(310, 134));
    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), 10.5);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), "请输入出货价格：");
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), "0");
    d.setWindowTitle("修改" + kName + "价格：");
    d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText("2.5");
    ASSERT_EQ(ui::exec(&d), QDialog::Accepted);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), "3.50");
    EXPECT_EQ(sb.dialogTitles, QStringList{"修改乙肝疫苗价格："});
    // The same dialog object runs again after an accepted run, so the earlier result must not
    // stick.
    EXPECT_EQ(ui::exec(&d), QDialog::Rejected);
}

TEST_F(DialogTest, MergeDialog)
{
    // Replaces the preset number by typing, which shows that the box starts with the target and
    // that target() reads what stands there after OK.
    sb.onDialog([](QDialog* dlg) {
        dlg->show();
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        box->selectAll();
        QTest::keyClicks(box, "CU2025061502");
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return dlg->result();
    });
    TdanrenForm1 d;
    EXPECT_EQ(d.windowTitle(), "合并单号...");
    auto* prompt = d.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(prompt->text(), "请输入要合并的目的单号：");
    d.setPrompt("把单号:CU2025061501 合并到：");
    EXPECT_EQ(prompt->text(), "把单号:CU2025061501 合并到：");
    d.setTarget("CU2025061501");
    ASSERT_EQ(ui::exec(&d), QDialog::Accepted);
    EXPECT_EQ(d.target(), "CU2025061502");
    EXPECT_EQ(ui::exec(&d), QDialog::Rejected);  // unscripted: cancelled
    // Queued only now, because the run just before needs an empty queue to show what happens
    // without a handler.
    sb.onDialog([](QDialog* dlg) {
        dlg->show();
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        return dlg->result();
    });
    EXPECT_EQ(ui::exec(&d), QDialog::Rejected);
}

// ---- pictures ---------------------------------------------------------------------------

// Writes docs/<dialog>.png into the folder named by QM_DOCS_DIR.
TEST_F(LineDialogTest, WritesScreenshots)
{
    const QString dir = qEnvironmentVariable("QM_DOCS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QM_DOCS_DIR to write the pictures";
    // Qt turns to the substitute when the named family is not installed. Both are registered
    // before any dialog of this test is created.
    QFont::insertSubstitution("Tahoma", "Noto Sans CJK SC");
    QFont::insertSubstitution("宋体", "Noto Serif CJK SC");
    QDir().mkpath(dir);

    {
        TyicuForm2 d;
        const auto b = d.boxes();
        presetNew(d, kName, "B001", 75);
        d.Fmainfei = 1;
        b.ComboBox1->setCurrentIndex(1);
        b.Edit13->setEditText("城关镇");
        b.Edit15->setEditText("李四");
        openAndLeaveName(d);
        d.ComboBox3Click();
        // The box is entered before 20 is set, so that moving on counts as leaving it and the
        // picture shows a worked-out amount. Leaving the person box next applies the cash rule.
        moveFocus(b.Edit2);
        b.Edit2->setText("20");
        moveFocus(b.Edit15);
        moveFocus(b.DateTimePicker3);
        ASSERT_TRUE(d.grab().save(dir + "/TyicuForm2.png"));
    }
    {
        TinputcicuForm2 d;
        const auto b = d.boxes();
        b.Edit1->addItems({kName});
        b.Edit1->setEnabled(false);
        b.Edit6->setText("B001");
        b.Edit9->setText("100");
        b.Edit17->setText("1");
        b.Edit4->setText("1.5");
        b.Edit13->setText("5℃");
        b.Edit3->setText("北京生物");
        b.Edit15->setEditText("市疾控");
        b.Edit14->setEditText("刘七");
        b.CheckBox1->hide();
        // The window must be shown and active before the grab, so the picture has the laid-out
        // state the operator sees. ASSERT_TRUE around save() fails the test if the file cannot be
        // written.
        ASSERT_TRUE(showActive(d));
        ASSERT_TRUE(d.grab().save(dir + "/TinputcicuForm2.png"));
    }
    {
        TjiankeForm1 d;
        d.setWindowTitle("修改" + kName + "价格：");
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText("1.5");
        ASSERT_TRUE(showActive(d));
        ASSERT_TRUE(d.grab().save(dir + "/TjiankeForm1.png"));
    }
    {
        TdanrenForm1 d;
        d.setPrompt("把单号:CU2025061501 合并到：");
        d.setTarget("CU2025061501");
        ASSERT_TRUE(showActive(d));
        ASSERT_TRUE(d.grab().save(dir + "/TdanrenForm1.png"));
    }
}

}  // namespace

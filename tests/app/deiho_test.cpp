// The returns page on its own, with a fake host for the main window's pieces: tree, stock list
// and confirmed returns of a vaccine, the "DEI" note numbers, staging of the four return types
// through their dialogs, the confirmation into the journal, deletions, rights and the printed
// return note; then the two return dialogs alone, and the page inside the real main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/appinit.h"
#include "app/deihoPage.h"
#include "app/duweiUnit2.h"
#include "app/xianweiUnit2.h"
#include "apptest.h"
#include "db/myinifiles.h"
#include "print/PrintDrv.h"
#include "print/print_fixture.h"
#include "stocktest.h"

namespace {

using pageclicks::answerDialog;
using stocktest::child;
using stocktest::clickNode;
using stocktest::clickRow;
using stocktest::count;
using stocktest::rows;

// Each vaccine stands for one situation, so a test picks its case by name. SetUp gives them the
// journal rows that make the situation true.
const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kFlu = QStringLiteral("流感疫苗");       // charged
const QString kVaricella = QStringLiteral("水痘");     // a name of two characters
const QString kMeasles = QStringLiteral("麻疹疫苗");   // no journal rows
const QString kOld = QStringLiteral("脊灰疫苗");       // every row expired more than a year back
const QString kNoRight = QStringLiteral("您没有权限，您不能操作！");
const QString kDelete = QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！");
const QString kConfirm = QStringLiteral("一旦确认退货，将不能更改，确定要退货吗？");
// A note number is "DEI", the day as yyyymmdd and the count of numbers already in deihoDanHo. The
// tests run on 2024-03-15 and start with none confirmed, so 20240315 and 0 give this text.
const QString kFirstNumber = QStringLiteral("DEI202403150");

// The main window's pieces that the page drives.
struct FakeHost {
    // Must stay the first member. The buttons are its children but live inside this struct;
    // members are destroyed in reverse order, so the buttons detach themselves before the owner
    // goes. The other way round the owner would delete objects that were never allocated with new.
    QWidget owner;
    QToolButton NewSpeedButton6{&owner}, SpeedButton12{&owner};
    QCheckBox preewCheckBox{&owner};
    // Without a parent, unlike the buttons. The screenshot test puts them into a window for a
    // while and has to take them out again before that window is destroyed.
    QLabel panels[5];
    TMWPrintObject print;
    // The print test looks for this same text on the note, so it reads it from here and does not
    // repeat the default.
    QString Fdeisutext = settings::defDeisutext();

    // Hands out pointers into this object, so the FakeHost must outlive the page that gets them.
    // The panels go into StatusBar1 in index order, which is why status(i) can read the page's
    // status text i straight from panels[i].
    TdeihoHost host()
    {
        TdeihoHost h;
        for (QLabel& p : panels)
            h.StatusBar1 << &p;
        h.NewSpeedButton6 = &NewSpeedButton6;
        h.SpeedButton12 = &SpeedButton12;
        h.preewCheckBox = &preewCheckBox;
        h.MWPrintObject1 = &print;
        h.Fdeisutext = &Fdeisutext;
        return h;
    }
};

// Adds a unit with its person for the two boxes of the dialogs. Mind the order: the caller passes
// unit then person, while the insert fills cname with the person and danweiName with the unit.
void addUnit(const QString& unit, const QString& person, int yindex)
{
    DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, yindex) values (?,?,?)"),
                      {person, unit, yindex});
}

// Fixture with a fixed set of stock and a shown page. The numbers in the tests are worked out from
// the rows in SetUp, so a row added or changed there moves stock totals, row counts and note
// numbers in many expectations at once.
class DeihoTest : public stocktest::StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        ASSERT_TRUE(pdfDir.isValid());
        // Printing ends in a file of the temporary directory. The hooks are reset so that none set
        // elsewhere joins in, and with the preview box unticked the print test can look for the
        // PDF right after its click. TearDown undoes the printer choice.
        printOnlyTo(pdfPath());
        TMWPrintObject::setPreviewHook(nullptr);
        TMWPrintObject::setProgressFactory(nullptr);
        TMWPrintObject::setPrintDialogHook(nullptr);
        fake.preewCheckBox.setChecked(false);

        // Two of the IDs are kept: the tests compare them with the status bar and with the index
        // stored in the tree node.
        hepbId = addVaccineType(QStringLiteral("一类疫苗"), kHepB, 0);
        addVaccineType(QStringLiteral("一类疫苗"), kVaricella, 1);
        addVaccineType(QStringLiteral("一类疫苗"), kMeasles, 2);
        addVaccineType(QStringLiteral("一类疫苗"), kOld, 3);
        fluId = addVaccineType(QStringLiteral("二类疫苗"), kFlu, 0, 0, 1);

        // 乙肝疫苗: B001 holds 70, B002 nothing, B003 (expired long ago) 5; returns already made.
        ids << addJournalRow(JournalRow().date("2024-01-05").qty(100).price(2.5).maker("北方生物"));
        // B001 adds up to 100 - 30 + 4 - 3 - 1 = 70 with the returns below. Its price goes from
        // 2.5 in the first row to 2.6 in the later ones, so a test can tell whether a value was
        // taken from the first or the newest row.
        ids << addJournalRow(JournalRow().date("2024-02-01").type(3).qty(-30).price(2.6).maker("北方生物"));
        ids << addJournalRow(JournalRow().batch("B002").expiry("2025-01-31").date("2024-01-06").type(0).qty(20).price(3));
        ids << addJournalRow(JournalRow().batch("B002").expiry("2025-01-31").date("2024-02-02").type(3).qty(-20));
        ids << addJournalRow(JournalRow().batch("B003").expiry("2022-01-31").date("2023-01-06").type(0).qty(5).price(1));
        auto back = [](const char* date, int type, int su, const char* note) {
            return JournalRow().date(date).type(type).qty(su).note(note).price(2.6).maker("北方生物");
        };
        // The three confirmed returns land at ids[5] to ids[7]. The last two share one number but
        // differ in type, which gives the note tests a note of two lines.
        ids << addJournalRow(back("2024-02-10", 2, 4, "DEI202402100").unit("城关镇"));
        ids << addJournalRow(back("2024-02-11", 6, -3, "DEI202402111"));
        ids << addJournalRow(back("2024-02-12", 5, -1, "DEI202402111"));
        // Marks the first row of B001 with values that its later rows are not given. A staged line
        // that carries them was therefore filled from that row.
        DataModule1->exec(QStringLiteral("update rikau_n set barcode = '6901', wendu = '2-8', yindex = 4, "
                                         "xainzhenyindex = 9, jihofei = 1.5 where ID = ?"),
                          {ids.first()});
        // Puts B001 into rikau_ci. The confirmation tests rely on it: a line of B001 finds its
        // batch there, while B900 has to be added, so the table goes from one row to two.
        addBatchRow(BatchRow());
        // Other vaccines.
        addJournalRow(JournalRow().name(kFlu).batch("F1").date("2024-02-01").qty(40).kind(1).price(25));
        // This return has no batch of its own and so falls on B001 too, under another vaccine.
        // Stock must be counted per vaccine and batch: the B001 of 乙肝疫苗 stays at 70, not 72, and
        // its list of returns stays at three.
        addJournalRow(JournalRow().name(kFlu).type(2).qty(2).date("2024-02-03").note("DEI202402032"));
        addJournalRow(JournalRow().name(kVaricella).batch("V01").date("2024-02-01").qty(12));
        // Eight are in stock, but the expiry lies more than a year before the day of the tests. So
        // the buttons are enabled for this vaccine although the outgoing dialog finds no name for
        // it.
        addJournalRow(JournalRow().name(kOld).batch("P01").expiry("2022-12-31").date("2022-01-01").qty(8));
        addUnit(QStringLiteral("市疾控中心"), QStringLiteral("赵六"), 1);
        addUnit(QStringLiteral("城关镇"), QStringLiteral("李四"), 2);
        // Comes last, because showing the page reads the tree and the lists from the rows inserted
        // above.
        newPage();
    }
    void TearDown() override
    {
        // Goes in the opposite order to SetUp: the page first, while the data and the printer set
        // up for it still exist, and the base class last.
        page.reset();
        restorePrinters();
        StockTest::TearDown();
    }

    QString pdfPath() const { return pdfDir.filePath(QStringLiteral("note.pdf")); }

    // Builds a fresh page over the same database and host, which is also how a test plays a
    // restart of the program: what the new page knows, it has read from the tables. A failed
    // ASSERT leaves this helper alone, not the calling test; TabSheet4Show is then not reached.
    void newPage()
    {
        page = std::make_unique<TdeihoPage>();
        page->setHost(fake.host());
        page->resize(1200, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->TabSheet4Show();
    }

    // Finds a node below the single root: the category if no name is given, else the vaccine
    // inside it. Look it up anew for each use, since a page that fills its tree again replaces the
    // items.
    QTreeWidgetItem* node(const QString& category, const QString& name = {})
    {
        QTreeWidgetItem* c =
            child(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1"))->topLevelItem(0), category);
        return name.isEmpty() ? c : child(c, name);
    }
    // 流感疫苗 is the one test vaccine in the second category; a new vaccine of that category has to
    // be added to this choice.
    void clickVaccine(const QString& name)
    {
        clickNode(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1")),
                  node(name == kFlu ? QStringLiteral("二类疫苗") : QStringLiteral("一类疫苗"), name));
    }
    QString status(int i) const { return fake.panels[i].text(); }

    // Has to be called before the click that opens the dialog. The click does not return until the
    // dialog closes, so edit must already be waiting to run inside it. With ok set to false the
    // dialog is cancelled after the edit.
    template <class Form>
    void answer(std::function<void(Form&)> edit, bool ok = true)
    {
        answerDialog<Form>(sb, edit, ok);
    }
    // Stages one line through the button: the quantity typed, unit and person chosen.
    template <class Form>
    void stage(QAbstractButton* button, const QString& quantity, const QString& batch = QStringLiteral("B001"))
    {
        // This body runs later, inside button->click() at the end of the function, once the page
        // has opened and preset its dialog.
        answer<Form>([quantity, batch](Form& f) {
            auto* batches = f.template findChild<QComboBox*>(QStringLiteral("ComboBox3"));
            auto* qty = f.template findChild<QLineEdit*>(QStringLiteral("Edit2"));
            // Picked from the list when it is there, else typed.
            batches->setCurrentIndex(batches->findText(batch));
            // findText gives -1 for a batch that is not offered, and setting -1 leaves the box
            // unselected, so the name is typed. For a batch from the list, ComboBox3Click is
            // called by hand, because a selection made in code does not count as a choice by the
            // user.
            if (batches->currentIndex() < 0)
                batches->setEditText(batch);
            else
                f.ComboBox3Click();
            f.template findChild<QComboBox*>(QStringLiteral("Edit13"))->setEditText(QStringLiteral("市疾控中心"));
            f.template findChild<QComboBox*>(QStringLiteral("Edit15"))->setEditText(QStringLiteral("赵六"));
            // The quantity is typed last, in its own box.
            qty->setFocus();
            // Choosing a batch sets the quantity to 0, and so does leaving the batch box of the
            // dialog from below. The focus change must be over before the quantity is written;
            // otherwise a late reset would stage 0, which the page refuses.
            QCoreApplication::processEvents();
            qty->setText(quantity);
        });
        button->click();
    }
    // Stages a return to the unit above, type 6. Pass a positive quantity: the page stores it with
    // a minus, so stageOut(3) leaves a line with su = -3.
    void stageOut(int q, const QString& batch = QStringLiteral("B001"))
    {
        stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")), QString::number(q),
                           batch);
    }
    // ID order is the order of staging, so row 0 is the line staged first.
    ResultSet staged() { return rows(QStringLiteral("select * from deihoLisikau order by ID")); }
    int journalRows() { return count(QStringLiteral("select count(*) from rikau_n")); }

    QTemporaryDir pdfDir;
    FakeHost fake;
    // Declared after fake, so even without TearDown the page would be destroyed before the widgets
    // its host points to.
    std::unique_ptr<TdeihoPage> page;
    qint64 hepbId = 0, fluId = 0;
    QVector<qint64> ids;  // journal rows of 乙肝疫苗 in ID order
};

// ---- page, tree and lists ---------------------------------------------------------------------

TEST_F(DeihoTest, ShowingThePageBuildsTheTreeAndSetsTheButtons)
{
    // SetUp has already shown the page, so this test just looks at the state it left behind.
    QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1"))->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("疫苗分类"));
    ASSERT_EQ(root->childCount(), 2);
    // A category node carries its position, counted from 0, and a vaccine node carries its ID from
    // the table. The status bar shows the same value when a node is clicked.
    EXPECT_EQ(stockviews::stateIndex(root->child(0)), 0);
    EXPECT_EQ(stockviews::stateIndex(root->child(1)), 1);
    EXPECT_EQ(stockviews::stateIndex(node(QStringLiteral("二类疫苗"), kFlu)), fluId);
    EXPECT_EQ(node(QStringLiteral("一类疫苗"))->childCount(), 4);
    // Root and last category open, the last category chosen.
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(1)->isExpanded());
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1"))->currentItem(), root->child(1));

    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QString());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("--"));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton9"))->isEnabled());
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isEnabled());
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
    // A category is chosen, not a vaccine, and nothing is staged. So there is nothing to return,
    // confirm, delete from the staged lines or print yet.
    for (QToolButton* b : {page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton26")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton17")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton18")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1"))->footerText(0), QStringLiteral("小计"));
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"))->footerText(0), QStringLiteral("小计"));
    // The tests address cells by column number, for example 4 for the type in the list of
    // confirmed returns, so a column added or moved in a grid needs those numbers adapted.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1"))->gridColumns().size(), 17);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"))->gridColumns().size(), 13);
}

TEST_F(DeihoTest, VaccineClickListsItsReturnsItsStockAndItsYear)
{
    // Switched off by hand first, so that finding it enabled further down proves that the click
    // did it.
    fake.SpeedButton12.setEnabled(false);
    clickVaccine(kHepB);
    EXPECT_EQ(status(0), QString::number(hepbId));
    EXPECT_EQ(status(1), QStringLiteral("去年剩余：5"));
    // Worked out from the rows of SetUp: 5 left from 2023 (B003), 100 + 20 = 120 received, 30 + 20
    // = 50 issued, 4 returned from below, and 4 - 3 - 1 = 0 of the returns left. The rest is 5 +
    // 120 - 50 + 0 = 75.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：5 今年剩余：75  今年入库：120  今年出库：50 今天年总退苗：4 今年退苗剩余：0"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel11"))->text(), kHepB + QStringLiteral(" 已退货列表"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel25"))->text(), kHepB + QStringLiteral(" 剩余情况"));

    // Its return movements of the four types, in ID order, with the words of the types.
    DbGrid* g = page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"));
    ASSERT_EQ(g->rowCount(), 3);
    // ids[5], ids[6] and ids[7] are the returns; the receipts and issues before them must not show
    // up here.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(g->value(r, QStringLiteral("ID")).toLongLong(), ids[5 + r]);
    EXPECT_EQ(g->cellText(0, 4), QStringLiteral("下级退回"));
    EXPECT_EQ(g->cellText(1, 4), QStringLiteral("退回上级"));
    EXPECT_EQ(g->cellText(2, 4), QStringLiteral("报废"));
    EXPECT_EQ(g->cellText(0, 12), QStringLiteral("0"));

    // Stock 100 - 30 + 20 - 20 + 5 + 4 - 3 - 1 = 75.
    ASSERT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->rowCount(), 1);
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->item(0, 0)->text(), kHepB);
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->item(0, 1)->text(), QStringLiteral("75"));
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->item(0, 2)->text(), QStringLiteral("-"));
    // With 75 in stock the outgoing returns are possible as well as the one from below.
    for (QToolButton* b : {page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton26")), &fake.SpeedButton12})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // A vaccine without stock: no item, only "下级退回".
    clickVaccine(kMeasles);
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->rowCount(), 0);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"))->rowCount(), 0);
    // A return from below brings goods in, so it needs no stock. The three others take goods out
    // and stay disabled at zero.
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->isEnabled());
    for (QToolButton* b : {page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")),
                           page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton26"))})
        EXPECT_FALSE(b->isEnabled());

    // A category: its title, and every command off.
    clickNode(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1")), node(QStringLiteral("二类疫苗")));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel11"))->text(), QStringLiteral("二类疫苗 已退货列表"));
    // The second category shows its position 1 here, where a vaccine shows its ID.
    EXPECT_EQ(status(0), QStringLiteral("1"));
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->isEnabled());
    EXPECT_FALSE(fake.SpeedButton12.isEnabled());
}

// A click on one line chooses the whole note: the number goes to Label8, and the print button, off
// until then, works on that number.
TEST_F(DeihoTest, ConfirmedRowClickChoosesItsNote)
{
    clickVaccine(kHepB);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2")), 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("DEI202402111"));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->isEnabled());
}

// ---- staging -----------------------------------------------------------------------------------

struct TypeCase {
    // Object name of the button, which also serves as the name of the test case.
    const char* button;
    // Code the page writes to ricutype: 6 for 退回上级, 5 for 报废, 8 for 归还 and 2 for 下级退回.
    int type;
    const char* caption;
    // Direction of the stock movement. The dialog takes 6 in each case; su becomes 6 * -1 = -6 for
    // goods going out and 6 * 1 = 6 for goods coming back.
    int sign;
};

class DeihoStagingTypes : public DeihoTest, public ::testing::WithParamInterface<TypeCase> {};

// One run per button. Types 6, 5 and 8 share the outgoing dialog and differ in its caption and
// Fricutype; type 2 has a dialog of its own. The run reads the dialog while it is open, accepts
// it, and then compares the staged row field by field.
TEST_P(DeihoStagingTypes, EachReturnTypeStagesItsLine)
{
    const TypeCase& c = GetParam();
    clickVaccine(kHepB);
    auto* button = page->findChild<QAbstractButton*>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    QString caption, quantityLabel;
    int fricutype = -1;
    // Reads what is gone once the dialog has closed. Both dialogs derive from TreturnLineForm, so
    // one lambda serves them; the label is passed in because each branch looks it up on its own
    // form.
    auto look = [&](TreturnLineForm& f, QLabel* label) {
        caption = f.windowTitle();
        fricutype = f.Fricutype;
        quantityLabel = label->text();
    };
    if (c.type == 2)
        answer<TxianweiiForm2>([&](TxianweiiForm2& f) {
            look(f, f.findChild<QLabel*>(QStringLiteral("Label7")));
            f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("6"));
            f.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setText(QStringLiteral("破损"));
        });
    else
        answer<TduweiForm2>([&](TduweiForm2& f) {
            look(f, f.findChild<QLabel*>(QStringLiteral("Label7")));
            f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("6"));
            f.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setText(QStringLiteral("破损"));
        });
    button->click();
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    // Fricutype is not the stored type in every case: the dialog from below carries 1 while its
    // line gets ricutype 2. The outgoing dialog carries the same code that is stored.
    EXPECT_EQ(fricutype, c.type == 2 ? 1 : c.type);
    EXPECT_EQ(quantityLabel, QStringLiteral("退货数量："));

    const ResultSet s = staged();
    ASSERT_EQ(s.rowCount(), 1);
    auto v = [&s](const char* f) { return s.value(0, QLatin1String(f)); };
    EXPECT_EQ(v("ricutype").toInt(), c.type);
    EXPECT_EQ(v("su").toInt(), 6 * c.sign);
    EXPECT_EQ(v("cname").toString(), kHepB);
    EXPECT_EQ(v("yibinho").toString(), QStringLiteral("B001"));
    EXPECT_EQ(v("jisixio").toString(), QStringLiteral("2026-12-31"));
    EXPECT_EQ(v("ridanwei").toString(), QStringLiteral("北方生物"));
    EXPECT_EQ(v("rikaudate").toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(v("Postdate").toString(), QStringLiteral("2024-03-15"));
    // Opening the dialog has made the number, so the staged line already carries it, before there
    // is any confirmation.
    EXPECT_EQ(v("ridanho").toString(), kFirstNumber);
    EXPECT_EQ(v("wanli").toString(), QStringLiteral("张三"));
    EXPECT_EQ(v("bazu").toString(), QStringLiteral("破损"));
    EXPECT_EQ(v("yesnomain").toInt(), 0);
    EXPECT_DOUBLE_EQ(v("yesfei").toDouble(), 0);
    // Source values of the batch's first journal row (for a return from below: the vaccine's).
    EXPECT_EQ(v("barcode").toString(), QStringLiteral("6901"));
    EXPECT_EQ(v("wendu").toString(), QStringLiteral("2-8"));
    EXPECT_EQ(v("yindex").toInt(), 4);
    EXPECT_EQ(v("xainzhenyindex").toInt(), 9);
    // 2.5 is the price of the batch's first row. The outgoing dialog proposes 2.6 from the newest
    // row, but the line does not take its price from there.
    EXPECT_DOUBLE_EQ(v("sofei").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(v("jihofei").toDouble(), 1.5);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1"))->rowCount(), 1);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->isEnabled());
    // Staging leaves the journal alone. SetUp wrote 8 rows for 乙肝疫苗, 2 for 流感疫苗 and one each for
    // 水痘 and 脊灰疫苗: 12.
    EXPECT_EQ(journalRows(), 12);
}

// The button name becomes part of the test name, which may hold letters, digits and underscores; a
// label with other characters would be rejected by the test library.
INSTANTIATE_TEST_SUITE_P(Types, DeihoStagingTypes,
                         ::testing::Values(TypeCase{"NewSpeedButton16", 6, "退回上级：", -1},
                                           TypeCase{"NewSpeedButton4", 5, "报废：", -1},
                                           TypeCase{"NewSpeedButton26", 8, "归还：", -1},
                                           TypeCase{"NewSpeedButton3", 2, "下级退回：", 1}),
                         [](const auto& info) { return std::string(info.param.button); });

// Gathers the presets inside the open dialog, cancels it and compares afterwards. That way a wrong
// preset is reported without a dialog left hanging, and the cancelling shows that nothing is
// staged.
TEST_F(DeihoTest, OutgoingDialogOffersTheBatchesWithStockAndPresetsTheFirst)
{
    clickVaccine(kHepB);
    QStringList batches, labels;
    QString name, price, total, quantity, maker, expiry, batchRest;
    ReturnBatchEntry entry;
    int kind = -1;
    answer<TduweiForm2>(
        [&](TduweiForm2& f) {
            for (int i = 0; i < f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->count(); ++i)
                batches << f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->itemText(i);
            // Entries are numbered like the items of the batch box, so index 1 is B003, the second
            // batch offered.
            entry = f.batchEntry(1);
            name = f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            price = f.findChild<QLineEdit*>(QStringLiteral("Edit4"))->text();
            total = f.findChild<QLineEdit*>(QStringLiteral("Edit5"))->text();
            batchRest = f.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text();
            quantity = f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
            maker = f.findChild<QLineEdit*>(QStringLiteral("ridanweiEdit5"))->text();
            expiry = f.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date().toString(Qt::ISODate);
            labels << f.findChild<QLabel*>(QStringLiteral("Label11"))->text()
                   << f.findChild<QLabel*>(QStringLiteral("Label14"))->text();
            kind = f.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex();
        },
        false);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4"))->click();
    // B002 holds nothing; B003 expired long ago but still holds 5.
    EXPECT_EQ(batches, (QStringList{"B001", "B003"}));
    EXPECT_EQ(entry.batch, QStringLiteral("B003"));
    EXPECT_EQ(entry.remaining, 5);
    EXPECT_DOUBLE_EQ(entry.price, 1);
    EXPECT_EQ(entry.expiry, QDate(2022, 1, 31));
    EXPECT_EQ(name, kHepB);
    // The first entry: its newest journal row's price.
    EXPECT_EQ(price, QStringLiteral("2.6"));
    // The vaccine's stock and the first batch's rest; the quantity is typed.
    EXPECT_EQ(total, QStringLiteral("75"));
    EXPECT_EQ(batchRest, QStringLiteral("70"));
    EXPECT_EQ(quantity, QStringLiteral("0"));
    EXPECT_EQ(maker, QStringLiteral("北方生物"));
    EXPECT_EQ(expiry, QStringLiteral("2026-12-31"));
    EXPECT_EQ(labels, (QStringList{"退款金额：", "退货单位："}));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(staged().rowCount(), 0);  // cancelled
    // The number was made all the same and stays pending.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);

    // A charged vaccine proposes the charged kind.
    clickVaccine(kFlu);
    answer<TduweiForm2>(
        [&](TduweiForm2& f) { kind = f.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(); }, false);
    // The outgoing dialog for the charged vaccine; index 1 of ComboBox1 is the charged kind, index
    // 0 the free one checked above.
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16"))->click();
    EXPECT_EQ(kind, 1);
}

TEST_F(DeihoTest, ReturnFromBelowPresetsTheYearsRestAndTheFirstBatch)
{
    clickVaccine(kHepB);
    // Two units are now staged but the journal is unchanged, so the dialog below still shows 75
    // and 70, not 73 and 68.
    stageOut(2);  // its unit and person are proposed for the next line
    QString name, total, quantity, unit, person;
    answer<TxianweiiForm2>(
        [&](TxianweiiForm2& f) {
            name = f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            total = f.findChild<QLineEdit*>(QStringLiteral("Edit5"))->text();
            quantity = f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
            unit = f.findChild<QComboBox*>(QStringLiteral("Edit13"))->currentText();
            person = f.findChild<QComboBox*>(QStringLiteral("Edit15"))->currentText();
        },
        false);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    EXPECT_EQ(name, kHepB);
    EXPECT_EQ(total, QStringLiteral("75"));    // this year's rest
    EXPECT_EQ(quantity, QStringLiteral("70"));  // the first batch's stock
    EXPECT_EQ(unit, QStringLiteral("市疾控中心"));
    EXPECT_EQ(person, QStringLiteral("赵六"));

    // Without any journal row the dialog still opens, with the name and nothing to choose.
    clickVaccine(kMeasles);
    int items = -1;
    answer<TxianweiiForm2>(
        [&](TxianweiiForm2& f) {
            name = f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            items = f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->count();
        },
        false);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    EXPECT_EQ(name, kMeasles);
    EXPECT_EQ(items, 0);
}

// The minimum length applies to batch numbers, not to names: 水痘 has two characters and is
// accepted, while the batch "B1" of two characters is refused further down. V01 is long enough,
// and 12 in stock cover the 2 going out.
TEST_F(DeihoTest, TwoCharacterVaccineNamesAreStaged)
{
    clickVaccine(kVaricella);
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")), QStringLiteral("2"),
                       QStringLiteral("V01"));
    stage<TxianweiiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")), QStringLiteral("1"),
                          QStringLiteral("V01"));
    EXPECT_EQ(staged().rowCount(), 2);
}

struct RefusedCase {
    // Becomes the name of the test case, so it must be one word of letters and digits.
    const char* what;
    const char* quantity;
    const char* batch;
    // False cancels the dialog, whatever was typed into it.
    bool ok;
    const char* message;  // empty: nothing shown
};

class DeihoStagingRefused : public DeihoTest, public ::testing::WithParamInterface<RefusedCase> {};

// Starts from one accepted line of 30, then tries a second one. The count must stay at that one
// line, and the message, if there is one, must be the expected text alone.
TEST_P(DeihoStagingRefused, NothingIsStaged)
{
    const RefusedCase& c = GetParam();
    clickVaccine(kHepB);
    stageOut(30);  // B001 then holds 40 once the staged lines are written
    // Drops what staging the first line may have shown, since the texts are compared as a whole
    // list below.
    sb.messages.clear();
    answer<TduweiForm2>(
        [&c](TduweiForm2& f) {
            f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(QLatin1String(c.batch));
            f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromUtf8(c.quantity));
        },
        c.ok);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16"))->click();
    EXPECT_EQ(staged().rowCount(), 1);
    EXPECT_EQ(sb.texts(), c.message[0] ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
}

// The stock limit is checked against the journal minus the lines already staged: 70 - 30 = 40, so
// 41 is one too many. A batch without journal rows counts as 0 in stock. Cancelling and too short
// a batch number end without a word; a bad quantity is named in the message.
INSTANTIATE_TEST_SUITE_P(
    Lines, DeihoStagingRefused,
    ::testing::Values(RefusedCase{"Cancelled", "5", "B001", false, ""},
                      RefusedCase{"ShortBatch", "5", "B1", true, ""},
                      RefusedCase{"DashBatch", "5", "-", true, ""},
                      RefusedCase{"NotAWholeNumber", "2.5", "B001", true, "退货数量“2.5”不是有效的整数！"},
                      RefusedCase{"Letters", "abc", "B001", true, "退货数量“abc”不是有效的整数！"},
                      RefusedCase{"Negative", "-3", "B001", true, "退货数量“-3”不是有效的整数！"},
                      RefusedCase{"Zero", "0", "B001", true, "退货数量必须是大于0的整数!"},
                      RefusedCase{"AboveTheStockLeft", "41", "B001", true,
                                  "乙肝疫苗 批号B001 的剩余数量只有40，退货数量不能大于剩余数量！"},
                      RefusedCase{"UnknownBatch", "1", "B999", true,
                                  "乙肝疫苗 批号B999 的剩余数量只有0，退货数量不能大于剩余数量！"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DeihoTest, OutgoingReturnsNeedJournalRowsAndAnUnexpiredName)
{
    // No journal rows at all: the message, and no dialog.
    clickVaccine(kMeasles);
    // Called directly because the button is disabled for a vaccine without stock, and click() does
    // nothing on a disabled button. The handler checks the stock again for itself.
    page->NewSpeedButton16Click(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")));
    EXPECT_EQ(sb.texts(), QStringList{kMeasles + QStringLiteral(" 剩余数为零!您拿什么退货、报废、归还？")});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());

    // Stock, but every row expired more than a year back: an empty name, nothing staged.
    sb.messages.clear();
    // The 8 in stock enable the button and let the dialog open. The name is left empty because no
    // row is recent enough, and with an empty name even an accepted quantity of 1 is dropped
    // without a message.
    clickVaccine(kOld);
    QString name = QStringLiteral("?");
    answer<TduweiForm2>([&name](TduweiForm2& f) {
        name = f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("1"));
    });
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton26"))->click();
    EXPECT_EQ(name, QString());
    EXPECT_EQ(staged().rowCount(), 0);
    EXPECT_TRUE(sb.texts().isEmpty());
}

// Staged lines are a draft, so removing one needs no question and leaves no trace in zhozorizi.
// Deleting a confirmed return does both, as a later test shows.
TEST_F(DeihoTest, DeletingAStagedLineAsksNothingAndLogsNothing)
{
    clickVaccine(kHepB);
    stageOut(2);
    stageOut(3);
    const int logs = count(QStringLiteral("select count(*) from zhozorizi"));
    sb.messages.clear();
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1")), 0);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton17"))->isEnabled());
    ASSERT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton18"))->isEnabled());
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton18"))->click();
    // The delete button goes off again after each deletion, so a second click cannot take a line
    // that nobody chose.
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton18"))->isEnabled());
    const ResultSet s = staged();
    ASSERT_EQ(s.rowCount(), 1);
    // Row 0 was the line of 2, so the line of 3 remains.
    EXPECT_EQ(s.value(0, QStringLiteral("su")).toInt(), -3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), logs);

    // The last one too: the number stays pending.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1")), 0);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton18"))->click();
    EXPECT_EQ(staged().rowCount(), 0);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
}

// ---- note numbers ------------------------------------------------------------------------------

TEST_F(DeihoTest, NoteNumberRules)
{
    clickVaccine(kHepB);
    stageOut(2);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
    // Kept while it is pending.
    clock.setNow(QDateTime(QDate(2024, 3, 16), QTime(9, 0)), nullptr);
    // The day has changed to the 16th, yet the second line joins the pending note of the 15th; the
    // date in a number is the day it was made.
    stageOut(1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);

    // Two lines under one number survive a restart, and confirm under it once.
    newPage();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->isEnabled());
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
    // Both lines reach the journal under the number, but deihoDanHo gets it once. A row per line
    // there would push the count, and with it the next number, too far.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ricudanho = ?"), {kFirstNumber}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo where DanHo = ?"), {kFirstNumber}), 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QString());

    // The next number counts the confirmed one; deihoDanHo is never emptied, even in a new year.
    clock.setNow(QDateTime(QDate(2025, 1, 2), QTime(9, 0)), nullptr);
    // Needed because newPage chose a category again; without a vaccine the button for outgoing
    // returns is disabled and the stage helper would click in vain.
    clickVaccine(kHepB);
    stageOut(1);
    // 20250102 and a count of 1. The new year does not start the count again at 0.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("DEI202501021"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo")), 1);
}

TEST_F(DeihoTest, NewNumberIsUnusedInJournalAndConfirmedNumbers)
{
    // The regular number is taken, so the page has to lengthen it: the new one begins with the
    // taken text, is longer, and is found in neither of the two tables. The exact ending is left
    // open.
    auto expectFree = [](const QString& n, const QString& taken) {
        EXPECT_TRUE(n.startsWith(taken)) << n.toStdString();
        EXPECT_GT(n.size(), taken.size());
        EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ricudanho = ?"), {n}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo where DanHo = ?"), {n}), 0);
    };
    // Taken by a journal row.
    addJournalRow(JournalRow().type(6).qty(-1).note(kFirstNumber).date("2024-03-01"));
    clickVaccine(kHepB);
    stageOut(1);
    expectFree(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);

    // Taken among the confirmed numbers.
    page->findChild<QLabel*>(QStringLiteral("Label7"))->clear();
    // One row in deihoDanHo makes the count 1, so the regular number would be DEI202403151, which
    // is exactly the number this row occupies.
    DataModule1->exec(QStringLiteral("insert into deihoDanHo (ID, DanHo) values (1, 'DEI202403151')"));
    stageOut(1);
    expectFree(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("DEI202403151"));
}

// ---- confirmation ------------------------------------------------------------------------------

TEST_F(DeihoTest, ConfirmationWritesTheStagedLinesWithTheirSignsAndTheNumber)
{
    clickVaccine(kHepB);
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")), QStringLiteral("5"));
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")), QStringLiteral("2"),
                       QStringLiteral("B003"));
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton26")), QStringLiteral("1"));
    // A batch from below that the master table does not know.
    stage<TxianweiiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")), QStringLiteral("7"),
                          QStringLiteral("B900"));
    ASSERT_EQ(staged().rowCount(), 4);
    const int before = journalRows();
    // Drops earlier messages, so that the size of 1 below proves that nothing but the question was
    // shown.
    sb.messages.clear();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
    ASSERT_FALSE(sb.messages.empty());
    EXPECT_EQ(sb.messages.front().text, kConfirm);
    EXPECT_EQ(sb.messages.front().title, QStringLiteral("警告："));
    EXPECT_EQ(sb.messages.size(), 1u);

    EXPECT_EQ(journalRows(), before + 4);
    const ResultSet j = rows(QStringLiteral("select * from rikau_n where ricudanho = ? order by ID"), {kFirstNumber});
    ASSERT_EQ(j.rowCount(), 4);
    // In the order of staging, since the journal rows are read by ID and the lines are written in
    // that order. Quantities carry the sign of their type.
    const struct {
        int type, su;
        const char* batch;
    } expected[] = {{6, -5, "B001"}, {5, -2, "B003"}, {8, -1, "B001"}, {2, 7, "B900"}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        auto v = [&j, r](const char* f) { return j.value(r, QLatin1String(f)); };
        EXPECT_EQ(v("ricutype").toInt(), expected[r].type);
        EXPECT_EQ(v("su").toInt(), expected[r].su);
        EXPECT_EQ(v("yibinho").toString(), QLatin1String(expected[r].batch));
        EXPECT_EQ(v("cname").toString(), kHepB);
        EXPECT_EQ(v("rucudawei").toString(), QStringLiteral("市疾控中心"));
        EXPECT_EQ(v("cuwanli").toString(), QStringLiteral("赵六"));
        EXPECT_EQ(v("wanli").toString(), QStringLiteral("张三"));
        EXPECT_EQ(v("rikaudate").toString(), QStringLiteral("2024-03-15"));
        EXPECT_EQ(v("Postdate").toString(), QStringLiteral("2024-03-15"));
        // From the batch's first journal row, or from the vaccine's for a return from below.
        EXPECT_EQ(v("barcode").toString(), r == 1 ? QString() : QStringLiteral("6901"));
        EXPECT_EQ(v("yindex").toInt(), r == 1 ? 0 : 4);
        // Left at their defaults.
        EXPECT_DOUBLE_EQ(v("jihofei").toDouble(), 0);
        EXPECT_EQ(v("xainzhenyindex").toInt(), 0);
    }
    EXPECT_EQ(j.value(1, QStringLiteral("jisixio")).toString(), QStringLiteral("2022-01-31"));
    // The price of B003, not the 2.5 or 2.6 of B001.
    EXPECT_DOUBLE_EQ(j.value(1, QStringLiteral("sofei")).toDouble(), 1);

    EXPECT_EQ(staged().rowCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("select DanHo from deihoDanHo")).value(0, 0).toString(), kFirstNumber);
    // The unknown batch is added to the master table, and B001, which is known, does not get a
    // second row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_ci where yibinho = 'B900'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_ci where yibinho = 'B001'")), 1);
    const ResultSet log = rows(QStringLiteral("select * from zhozorizi order by ID desc limit 1"));
    EXPECT_EQ(log.field(QStringLiteral("zoname")).toString(), QStringLiteral("退货管理"));
    EXPECT_EQ(log.field(QStringLiteral("bazu")).toString(), QStringLiteral("退货：") + kFirstNumber);
    EXPECT_EQ(log.field(QStringLiteral("wanli")).toString(), QStringLiteral("张三"));
    // The batch records: one row per batch, grown by its further lines.
    const ResultSet rec = rows(QStringLiteral("select yibinho, su, sanyu, lanrisu from sanyuoutkau order by yibinho"));
    // Sorted by batch: B001, B003, B900. The two lines of B001 add up to -5 - 1 = -6 in su and
    // sanyu, while lanrisu stays at the -5 of the first line. B900 has its single line of 7.
    ASSERT_EQ(rec.rowCount(), 3);
    EXPECT_EQ(rec.value(0, 1).toInt(), -6);
    EXPECT_EQ(rec.value(0, 2).toInt(), -6);
    EXPECT_EQ(rec.value(0, 3).toInt(), -5);
    EXPECT_EQ(rec.value(2, 0).toString(), QStringLiteral("B900"));
    EXPECT_EQ(rec.value(2, 1).toInt(), 7);

    // The page shows the outcome.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QString());
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1"))->rowCount(), 0);
    // The 3 returns from SetUp and the 4 new ones.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"))->rowCount(), 7);
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("LisShoView1"))->item(0, 1)->text(),
              QStringLiteral("74"));  // 75 - 5 - 2 - 1 + 7
}

// A confirmation is all or nothing. It is made to fail at three later and later points, and after
// each failure the tables, the pending number and the staged lines must be as before, so that the
// user can simply confirm again.
TEST_F(DeihoTest, FailureInTheMiddleLeavesNothing)
{
    clickVaccine(kHepB);
    stageOut(5);
    stage<TxianweiiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")), QStringLiteral("7"),
                          QStringLiteral("B900"));
    stageOut(1);
    const int before = journalRows();
    const int logs = count(QStringLiteral("select count(*) from zhozorizi"));
    auto unchanged = [&] {
        EXPECT_EQ(journalRows(), before);
        EXPECT_EQ(staged().rowCount(), 3);
        EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo")), 0);
        // The one row is B001 from SetUp; B900 must not stay behind.
        EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_ci")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from sanyuoutkau")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), logs);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
        EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoGridEh1"))->rowCount(), 3);
    };
    struct Fault {
        const char* table;
        // Condition of the trigger, put into its when clause. "1" is always true, so the first
        // insert into that table fails.
        const char* when;
    } faults[] = {{"rikau_n", "new.yibinho = 'B900'"},  // the second line's journal row
                  {"rikau_ci", "1"},                    // its new batch row
                  {"deihoDanHo", "1"}};                 // recording the number
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.table);
        // raise(abort) undoes the failing insert alone and leaves earlier changes of the
        // transaction in place. In the first round the journal row of the line before B900 is
        // already written, so it vanishes only if the page rolls the whole confirmation back.
        DataModule1->exec(QStringLiteral("create trigger fail_it before insert on %1 when %2 "
                                         "begin select raise(abort, 'disk full'); end")
                              .arg(QLatin1String(f.table), QLatin1String(f.when)));
        sb.messages.clear();
        sb.answer(QMessageBox::Yes);
        page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
        // The question, then the error with the text from the database.
        ASSERT_EQ(sb.messages.size(), 2u);
        EXPECT_TRUE(sb.messages.back().text.contains(QStringLiteral("disk full")));
        unchanged();
        // The name is used again in the next round, and the last confirmation needs the tables
        // without a trigger.
        DataModule1->exec(QStringLiteral("drop trigger fail_it"));
    }
    // Then it goes through.
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
    // The same three lines go through at last, which shows that the failures left them usable.
    EXPECT_EQ(journalRows(), before + 3);
}

// Changes the staged lines or the stock behind the page's back, as another user could, and
// confirms. The page must check the lines again at that moment and refuse the whole note for one
// bad line, the good line of 5 included.
TEST_F(DeihoTest, UnsoundLinesStopTheWholeNote)
{
    sb.messages.clear();
    // Called directly, since the button is disabled while nothing is staged.
    page->NewSpeedButton8Click();
    EXPECT_EQ(sb.texts(), QStringList{"出库表中没有数据，如何出库？"});

    clickVaccine(kHepB);
    stageOut(5);
    stageOut(4);
    const int before = journalRows();
    auto unchanged = [&] {
        EXPECT_EQ(journalRows(), before);
        EXPECT_EQ(staged().rowCount(), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo")), 0);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), kFirstNumber);
    };
    // Answered No.
    sb.answer(QMessageBox::No);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
    unchanged();

    const QString wrong = QStringLiteral("退货表中有退货数量不对的疫苗（乙肝疫苗 B001），不能退货！");
    // Each case spoils the newest line, or the stock, and then puts it back for the next one. 0
    // moves nothing, 4 has the wrong sign for an outgoing type, and 3 is an issue, not one of the
    // four return types. In the last case the lines of 5 and 4 would each fit into the 5 left;
    // together they do not, so the check has to add up the lines of a batch.
    const struct {
        const char *change, *undo;
        QString message;
    } cases[] = {
        {"update deihoLisikau set su = 0 where ID = (select max(ID) from deihoLisikau)",
         "update deihoLisikau set su = -4 where ID = (select max(ID) from deihoLisikau)", wrong},
        {"update deihoLisikau set su = 4 where ID = (select max(ID) from deihoLisikau)",
         "update deihoLisikau set su = -4 where ID = (select max(ID) from deihoLisikau)", wrong},
        {"update deihoLisikau set ricutype = 3 where ID = (select max(ID) from deihoLisikau)",
         "update deihoLisikau set ricutype = 6 where ID = (select max(ID) from deihoLisikau)", wrong},
        // The batch was issued meanwhile: 70 - 65 leaves 5 for lines of 9.
        {"insert into rikau_n (cname, yibinho, ricutype, su, rikaudate, ricudanho) "
         "values ('乙肝疫苗', 'B001', 3, -65, '2024-03-15', 'CU2024031500')",
         "delete from rikau_n where ricudanho = 'CU2024031500'",
         QStringLiteral("乙肝疫苗 批号B001 的剩余数量只有5，退货数量不能大于剩余数量！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        DataModule1->exec(QString::fromUtf8(c.change));
        // Makes the page read the tables again after the change made past it.
        page->TabSheet4Show();
        // Counted after the change, because the last case adds a journal row of its own.
        const int now = journalRows();
        sb.answer(QMessageBox::Yes);
        page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
        EXPECT_EQ(sb.texts().last(), c.message);
        EXPECT_EQ(journalRows(), now);
        EXPECT_EQ(staged().rowCount(), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from deihoDanHo")), 0);
        DataModule1->exec(QString::fromUtf8(c.undo));
    }
    page->TabSheet4Show();
    unchanged();
}

// Widths are counted in bytes of the Chinese code page, where a Chinese character takes two and a
// Latin letter one. Counting characters instead would let the 30 characters of the remark through
// uncut.
TEST_F(DeihoTest, TextsAreCutToTheirColumnWidthsInCodePageBytes)
{
    clickVaccine(kHepB);
    stageOut(1);
    // 30 Chinese characters of remark (60 bytes) into 50 bytes; 16 into 30 (cuwanli) gives 15.
    const QString remark(30, QChar(0x7834));
    // The leading letter makes the limit of 30 fall inside a character: 1 + 14 * 2 = 29, and one
    // more would make 31. The cut must stop at 29 and not keep half a character.
    const QString person = QStringLiteral("a") + QString(16, QChar(0x674e));
    DataModule1->exec(QStringLiteral("update deihoLisikau set bazu = ?, cuwanli = ?, rucudawei = ?"),
                      {remark, person, QStringLiteral("城关镇卫生院")});
    page->TabSheet4Show();
    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->click();
    const ResultSet j = rows(QStringLiteral("select bazu, cuwanli, rucudawei, cname from rikau_n where ricudanho = ?"),
                             {kFirstNumber});
    ASSERT_EQ(j.rowCount(), 1);
    EXPECT_EQ(j.value(0, 0).toString(), remark.left(25));
    EXPECT_EQ(j.value(0, 1).toString(), person.left(15));  // "a" and 14 characters: 29 bytes
    EXPECT_EQ(j.value(0, 2).toString(), QStringLiteral("城关镇卫生院"));
    EXPECT_EQ(j.value(0, 3).toString(), kHepB);
}

// ---- rights ------------------------------------------------------------------------------------

struct RightCase {
    // Object name of the button to try, and name of the test case.
    const char* button;
    // The bit taken out of the user's rights for this run.
    quint32 missing;
};

class DeihoRights : public DeihoTest, public ::testing::WithParamInterface<RightCase> {};

// Prepares a state in which each command would have something to do: a vaccine chosen, a line
// staged, a confirmed row clicked. Then it removes one right and clicks. The refusal has to come
// before the first question or dialog, and the data must stay as it was.
TEST_P(DeihoRights, MissingRightIsRefusedAndChangesNothing)
{
    clickVaccine(kHepB);
    stageOut(2);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2")), 0);
    const int before = journalRows();
    sb.messages.clear();
    // Staging the line above opened a dialog, so its title has to go before the check that none
    // was opened.
    sb.dialogTitles.clear();
    // Clears one bit and leaves the others set: 0x1ffffbf without 0x200 is 0x1fffdbf. So a refusal
    // can come from that bit alone.
    LoginRights = 0x1ffffbf & ~GetParam().missing;
    auto* b = page->findChild<QAbstractButton*>(QLatin1String(GetParam().button));
    ASSERT_NE(b, nullptr);
    // Forced on, so that the click reaches the handler in any case and it is the right, not a
    // disabled button, that stops the command.
    b->setEnabled(true);
    b->click();
    EXPECT_EQ(sb.texts(), QStringList{kNoRight});
    EXPECT_EQ(sb.messages.front().title, QStringLiteral("提示："));
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    EXPECT_EQ(journalRows(), before);
    EXPECT_EQ(staged().rowCount(), 1);
}

// Staging and confirming hang on one bit, deleting a confirmed return on another, so a user may be
// able to do the first without the second.
INSTANTIATE_TEST_SUITE_P(Commands, DeihoRights,
                         ::testing::Values(RightCase{"NewSpeedButton16", 0x200}, RightCase{"NewSpeedButton4", 0x200},
                                           RightCase{"NewSpeedButton26", 0x200}, RightCase{"NewSpeedButton3", 0x200},
                                           RightCase{"NewSpeedButton8", 0x200}, RightCase{"NewSpeedButton9", 0x10000}),
                         [](const auto& info) { return std::string(info.param.button); });

// ---- confirmed returns --------------------------------------------------------------------------

TEST_F(DeihoTest, DeletingAConfirmedReturnAsksLogsAndDeletes)
{
    clickVaccine(kHepB);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2")), 1);
    const int logs = count(QStringLiteral("select count(*) from zhozorizi"));
    sb.messages.clear();
    sb.answer(QMessageBox::No);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton9"))->click();
    EXPECT_EQ(sb.texts(), QStringList{kDelete});
    EXPECT_EQ(sb.messages.front().title, QStringLiteral("警告："));
    // ids[6] is the row clicked: row 1 of the list, which starts at ids[5].
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {ids[6]}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zhozorizi")), logs);

    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton9"))->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n where ID = ?"), {ids[6]}), 0);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2"))->rowCount(), 2);
    const ResultSet log = rows(QStringLiteral("select zoname, bazu from zhozorizi order by ID desc limit 1"));
    EXPECT_EQ(log.value(0, 0).toString(), QStringLiteral("退货管理"));
    EXPECT_EQ(log.value(0, 1).toString(), QStringLiteral("删除：") + kHepB);

    // With no row nothing happens.
    clickVaccine(kMeasles);
    sb.messages.clear();
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton9"))->click();
    EXPECT_TRUE(sb.messages.empty());
}

// Prints one note in both layouts and reads the words back from the PDF. The tick in CheckBox3
// decides between the full form with title text and the plain one, which leaves out what the paper
// already shows.
TEST_F(DeihoTest, ChosenReturnNotePrintsToPdfInTheChosenLayout)
{
    auto printedText = [this] {
        QStringList out;
        for (const PdfWord& w : pdfWords(pdfPath()))
            out << w.text;
        return out.join(QLatin1Char(' '));
    };
    const QString note = QStringLiteral("DEI202402111");
    clickVaccine(kHepB);
    // Row 2 is the 报废 line, but its note also holds the 退回上级 line of row 1. The words looked for
    // below come from that other line, so the note is printed as a whole, not just the clicked
    // row.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2")), 2);
    ASSERT_EQ(page->findChild<QLabel*>(QStringLiteral("Label8"))->text(), note);
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    EXPECT_TRUE(sb.texts().isEmpty()) << sb.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(pdfPath()));
    QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("单据编号：") + note)) << text.toStdString();
    EXPECT_TRUE(text.contains(fake.Fdeisutext)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(退回上级)"))) << text.toStdString();

    // Unticked: the plain layout for the pre-printed form.
    QFile::remove(pdfPath());
    page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
    page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton5"))->click();
    text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("出库单号：") + note)) << text.toStdString();
    EXPECT_FALSE(text.contains(fake.Fdeisutext)) << text.toStdString();
}

// ---- the two dialogs alone ----------------------------------------------------------------------

class ReturnDialogTest : public DeihoTest {};

// Opens both dialogs without a page and goes through the behaviour they share in one loop, over
// their common base class. Size, place and first text of the manufacturer box differ, so those are
// checked before it.
TEST_F(ReturnDialogTest, LayoutAndWhatTheDialogsLeaveAlone)
{
    TduweiForm2 out;
    TxianweiiForm2 in;
    EXPECT_EQ(out.size(), QSize(393, 499));
    EXPECT_EQ(in.size(), QSize(393, 489));
    // The manufacturer stands below the total in one, above it in the other.
    EXPECT_GT(out.findChild<QLineEdit*>(QStringLiteral("ridanweiEdit5"))->y(),
              out.findChild<QLineEdit*>(QStringLiteral("Edit5"))->y());
    EXPECT_LT(in.findChild<QLineEdit*>(QStringLiteral("Eridanweidit7"))->y(),
              in.findChild<QLineEdit*>(QStringLiteral("Edit5"))->y());
    EXPECT_EQ(out.findChild<QLineEdit*>(QStringLiteral("ridanweiEdit5"))->text(), QStringLiteral("0"));
    EXPECT_EQ(in.findChild<QLineEdit*>(QStringLiteral("Eridanweidit7"))->text(), QStringLiteral("-"));
    for (TreturnLineForm* f : std::initializer_list<TreturnLineForm*>{&out, &in}) {
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_FALSE(f->reok);
        EXPECT_EQ(f->Fricutype, 0);
        EXPECT_EQ(f->Fmainfei, 0);
        EXPECT_EQ(f->font().pointSize(), 8);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        auto* cash = f->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        EXPECT_FALSE(cash->isVisible());
        EXPECT_FALSE(cash->isEnabled());
        auto* units = f->findChild<QComboBox*>(QStringLiteral("Edit13"));
        // The two units added in SetUp; the dialogs load the list themselves, without the page.
        EXPECT_EQ(units->count(), 2);
        EXPECT_EQ(units->currentText(), QStringLiteral("-"));
        for (const char* disabled : {"Edit5", "Edit3", "Edit4", "Edit6"})
            EXPECT_FALSE(f->findChild<QLineEdit*>(QLatin1String(disabled))->isEnabled()) << disabled;
        // Typing into the name is blocked; any quantity, even none, is taken as it stands.
        auto* name = f->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("xyz"));
        EXPECT_EQ(name->text(), QStringLiteral("-"));
        f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("abc"));
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // The dialog accepts "abc" and shows no message. Checking the quantity is the page's task
        // after the dialog has closed, so code that uses a dialog elsewhere must check it too.
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit6"))->text(), QStringLiteral("0"));
        f->hide();
    }
}

// Checks the handler behind the batch box for both dialogs. Choosing a known batch sets the
// quantity to 0 and fills price, expiry, manufacturer and rest from the journal; an unknown one
// changes nothing. The steps build on each other, so their order matters.
TEST_F(ReturnDialogTest, ChoosingABatchClearsTheQuantityAndShowsTheBatch)
{
    addJournalRow(JournalRow().batch("B005").expiry("2027-05-31").date("2024-03-01").qty(9).price(4.5));  // no maker
    TduweiForm2 out;
    TxianweiiForm2 in;
    for (TreturnLineForm* f : std::initializer_list<TreturnLineForm*>{&out, &in}) {
        SCOPED_TRACE(f->objectName().toStdString());
        const bool lower = f == &in;
        auto* batch = f->findChild<QComboBox*>(QStringLiteral("ComboBox3"));
        auto* quantity = f->findChild<QLineEdit*>(QStringLiteral("Edit2"));
        auto* price = f->findChild<QLineEdit*>(QStringLiteral("Edit4"));
        auto* expiry = f->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
        // The box has a different object name in each dialog; makerBox() hides that from the loop.
        QLineEdit* maker = f->makerBox();
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kHepB);
        // Plain items without batch entries, so what appears in the boxes has to come from the
        // journal, looked up by vaccine name and batch.
        batch->addItems({QStringLiteral("B001"), QStringLiteral("B005")});
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));

        quantity->setText(QStringLiteral("12"));
        batch->setCurrentIndex(0);
        f->ComboBox3Click();
        EXPECT_EQ(quantity->text(), QStringLiteral("0"));
        // 2.5 here, where the page presets 2.6 for the same batch when it opens the outgoing
        // dialog: a choice takes the first row's price, the preset the newest row's.
        EXPECT_EQ(price->text(), QStringLiteral("2.5"));  // the batch's first row
        EXPECT_EQ(expiry->date(), QDate(2026, 12, 31));
        EXPECT_EQ(maker->text(), QStringLiteral("北方生物"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("70"));

        // A null manufacturer empties the box of the dialog from below only.
        DataModule1->exec(QStringLiteral("update rikau_n set ridanwei = null where yibinho = 'B005'"));
        batch->setCurrentIndex(1);
        f->ComboBox3Click();
        EXPECT_EQ(price->text(), QStringLiteral("4.5"));
        // The outgoing dialog keeps the manufacturer of B001, chosen just before, when the new
        // batch has none.
        EXPECT_EQ(maker->text(), lower ? QString() : QStringLiteral("北方生物"));

        // A batch the journal does not know leaves everything as it was.
        quantity->setText(QStringLiteral("3"));
        batch->setEditText(QStringLiteral("X99"));
        f->ComboBox3Click();
        // The 3 stays, unlike the 12 above, since the reset to 0 belongs to finding the batch.
        EXPECT_EQ(quantity->text(), QStringLiteral("3"));
        EXPECT_EQ(price->text(), QStringLiteral("4.5"));
        EXPECT_EQ(expiry->date(), QDate(2027, 5, 31));
        f->hide();
    }
}

// The dialog from below also reacts to the focus leaving two of its boxes: the batch box looks the
// batch up again, and the name box rebuilds the list of batches.
TEST_F(ReturnDialogTest, FromBelowLeavingTheBatchOrTheNameLooksAgain)
{
    TxianweiiForm2 f;
    f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kHepB);
    f.addBatch({2.5, QDate(2026, 12, 31), 70, QStringLiteral("B001"), QStringLiteral("北方生物")});
    f.show();
    // Waits for the window to be active, not just visible: focus events, which this test depends
    // on, reach active windows only.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setFocus();
    QCoreApplication::processEvents();
    f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("8"));
    // Leaving the batch box sets the quantity to 0 again.
    f.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("0"));

    // Leaving the name box lists every batch that expires in or after March 2023, stock or not.
    f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("8"));
    f.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setFocus();
    QCoreApplication::processEvents();
    f.findChild<QLineEdit*>(QStringLiteral("bazuEdit10"))->setFocus();
    QCoreApplication::processEvents();
    QStringList items;
    for (int i = 0; i < f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->count(); ++i)
        items << f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->itemText(i);
    // The limit is one year before the month of the tests. B002 expires in January 2025 and is
    // listed although its stock is 0; B003 expired in January 2022 and is left out although it
    // still holds 5.
    EXPECT_EQ(items, (QStringList{"B001", "B002"}));
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentIndex(), 0);
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("0"));
    // The entry added by hand above is dropped with the old list, so batchEntry gives an empty
    // one, and code must not count on entries after the name box was left.
    EXPECT_EQ(f.batchEntry(0).batch, QString());  // entries are gone

    // A batch that is not in the new list stays in the box, unselected.
    f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("B003"));
    // Called directly this time, so the text in the batch box is what the handler finds. It must
    // keep what the user typed and not replace it with the first item.
    f.Edit1Exit();
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentIndex(), -1);
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentText(), QStringLiteral("B003"));
}

// ---- in the main window -------------------------------------------------------------------------

class MainDeihoTest : public AppTest {};

// Checks the wiring that the fake host stands in for elsewhere: the tool button opens the page's
// tab, the page gets pointers to the window's own print object and title text, and ticking its box
// writes the setting.
TEST_F(MainDeihoTest, ToolBarShowsThePageWhoseBoxStoresTheStockOutChoice)
{
    auto w = loggedIn();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    TdeihoPage* page = w->findChild<TdeihoPage*>();
    ASSERT_NE(page, nullptr);
    // Enabled first, so that finding it disabled after the page is shown proves the page did it.
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->setEnabled(true);
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona7"))->click();
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 2);
    EXPECT_EQ(page->parentWidget(), w->findChild<QWidget*>(QStringLiteral("TabSheet4")));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
    EXPECT_EQ(page->host().MWPrintObject1, w->findChild<TMWPrintObject*>(QStringLiteral("MWPrintObject1")));
    // Compares addresses, not texts: the page reads the window's own string, so a change made
    // there later reaches the page.
    EXPECT_EQ(page->host().Fdeisutext, &w->Fdeisutext);
    ASSERT_NE(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1"))->topLevelItem(0), nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("deihoTreeView1"))->topLevelItem(0)->text(0),
              QStringLiteral("疫苗分类"));
    // Its 宋体 titles at the window's size.
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->font().family(), QStringLiteral("宋体"));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton8"))->font().bold());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel25"))->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Panel25"))->font().pixelSize(), w->font().pixelSize());

    // "打印表格线" of this page stores the stock-out page's box, not its own.
    w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->setChecked(false);
    page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
    {
        // Lives in its own block, so this reader is gone before the next click writes the file;
        // the check at the end opens the file anew.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        EXPECT_FALSE(settings::readXingtol(ini));
    }
    w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->setChecked(true);
    page->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
    TMyIniFile ini(settings::filePath(), tfUnicode);
    EXPECT_TRUE(settings::readXingtol(ini));
}

// ---- picture for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='DeihoTest.DISABLED_Screenshot'
TEST_F(DeihoTest, DISABLED_Screenshot)
{
    // Gives the test program the look of the real one, so the picture resembles what users see.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    clickVaccine(kHepB);
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton16")), QStringLiteral("5"));
    stage<TduweiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton4")), QStringLiteral("2"),
                       QStringLiteral("B003"));
    stage<TxianweiiForm2>(page->findChild<QToolButton*>(QStringLiteral("NewSpeedButton3")), QStringLiteral("7"));
    clickVaccine(kHepB);
    clickRow(page->findChild<DbGrid*>(QStringLiteral("deihoyesGridEh2")), 1);

    // Stands in for the main window: the page on top, the five status panels in a row below. Page
    // and panels become its children just for the picture.
    QWidget frame;
    auto* v = new QVBoxLayout(&frame);
    v->setContentsMargins(0, 0, 0, 0);
    page->setParent(&frame);
    v->addWidget(page.get(), 1);
    auto* status = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        fake.panels[i].setFrameShape(QFrame::Panel);
        fake.panels[i].setFrameShadow(QFrame::Sunken);
        // The last panel takes the spare width, as it holds the long line with the year's figures.
        status->addWidget(&fake.panels[i], i == 4 ? 1 : 0);
    }
    v->addLayout(status);
    frame.resize(1280, 720);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    EXPECT_TRUE(frame.grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/deiho.png")));
    // Frame is destroyed at the end of this test and would delete its children. The page belongs
    // to the unique_ptr and the labels are members of fake, so they have to leave it before that.
    page->setParent(nullptr);
    for (QLabel& l : fake.panels)
        l.setParent(nullptr);
}

}  // namespace

// The stock-out page inside the real main window: shown by the tool bar, driving the window's
// tool bar panel and status bar, staging and confirming a note, printing the out-bound note to a
// PDF file or into the preview window, and the two print choices stored in the settings file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/appinit.h"
#include "app/cukuPage.h"
#include "app/deihoPage.h"
#include "common/yicuUnit2.h"
#include "pageclicks.h"
#include "stockoutprint.h"
#include "print/PrintDr1Preview.h"
#include "print/PrintDr2.h"
#include "print/print_fixture.h"
#include "print/printers.h"

namespace {

using pageclicks::child;
using pageclicks::clickNode;
using pageclicks::clickRow;

// SetUp gives this one name to the type row, the journal rows and the batch, and clickVaccine
// finds the tree node by it, so these uses must agree.
const QString kVaccine = QStringLiteral("甲型肝炎疫苗");
// Characters 2 to 5 are the year and 6 to 7 the month. clickNote cuts both out to find the node,
// so a number of another shape could not be clicked.
const QString kNote = QStringLiteral("CU2024020100");
// Same month as kNote, so it hangs under the same month node. SetUp does not add it; the printing
// test does.
const QString kSaleNote = QStringLiteral("CU2024022000");

// Fixture with a small stock history seeded before a window exists. The tests then open the window
// and drive it through w, page and the dialog double sb, which come from the base class. The
// expected numbers in the tests follow from the rows added in SetUp, so a changed quantity there
// changes the status bar texts too.
class MainCukuTest : public StockOutPrintTest {
protected:
    void SetUp() override
    {
        // The base goes first: the rows below are written through its helpers and the shared
        // DataModule1.
        StockOutPrintTest::SetUp();
        // The id is kept because the first status panel shows it once the vaccine is clicked.
        vaccineId = addVaccineType(QStringLiteral("一类疫苗"), kVaccine);
        // Last year's rest 100; this year 50 in and a confirmed note of 30 out.
        addJournalRow(JournalRow().name(kVaccine).date(QStringLiteral("2023-11-01")).type(0).qty(100));
        // Receipts carry a positive quantity, issues a negative one, so the rest is a plain sum of
        // qty.
        addJournalRow(JournalRow().name(kVaccine).date(QStringLiteral("2024-01-10")).type(1).qty(50).price(2));
        addJournalRow(JournalRow()
                          .name(kVaccine)
                          .date(QStringLiteral("2024-02-01"))
                          .type(3)
                          .qty(-30)
                          .price(2)
                          .note(kNote)
                          .unit(QStringLiteral("城关镇")));
        // Just the name is set; the other batch fields keep the defaults of BatchRow.
        BatchRow b;
        b.cname = kVaccine;
        addBatchRow(b);
        // Added first and with the lowest yindex: the staging test expects this unit and its
        // person to be proposed.
        addUnit(QStringLiteral("城东乡"), QStringLiteral("王五"), 1);
        addUnit(QStringLiteral("城关镇"), QStringLiteral("李四"), 2);
    }
    // The arguments come as unit, person, while the columns are cname (the person) and then
    // danweiName (the unit). The value list below swaps them, so keep the order in step with the
    // SQL.
    static void addUnit(const QString& unit, const QString& person, int yindex)
    {
        DataModule1->exec(QStringLiteral("insert into danweiname (cname, danweiName, yindex) values (?,?,?)"),
                          {person, unit, yindex});
    }
    // Walks root, category, vaccine by node text and clicks the leaf. The tree is filled when the
    // page is shown, so call this after the page has been opened.
    void clickVaccine()
    {
        QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0);
        clickNode(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1")),
                  child(child(root, QStringLiteral("一类疫苗")), kVaccine));
    }
    // Finds the node from the number alone: for CU2024020100 the path is "2024", then "2 月", then
    // the full number.
    void clickNote(const QString& note)
    {
        QTreeWidgetItem* root = page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0);
        // toInt drops the leading zero, so "02" becomes "2 月", the way the tree writes its months.
        clickNode(
            page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")),
            child(child(child(root, note.mid(2, 4)), QString::number(note.mid(6, 2).toInt()) + QStringLiteral(" 月")),
                  note));
    }
    // Panels count from 0 to 4; the label's object name ends in that number.
    QString status(int i) const { return w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i))->text(); }

    qint64 vaccineId = 0;
};

// ---- the page in the window -------------------------------------------------------------------

TEST_F(MainCukuTest, ToolBarShowsThePageWhichDrivesPanel7AndTheStatusBar)
{
    // Leaves w and page set, with the stock-out page in front.
    openStockOut();
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    EXPECT_TRUE(w->findChild<QFrame*>(QStringLiteral("Panel7"))->isVisible());
    // The page is a child of the tab sheet and, as the size check below shows, fills it
    // completely.
    EXPECT_EQ(page->parentWidget(), w->findChild<QWidget*>(QStringLiteral("TabSheet3")));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->size(), w->findChild<QWidget*>(QStringLiteral("TabSheet3"))->size());
    // The window's controls are the page's own; the placeholders are gone.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label4")), page->findChild<QLabel*>(QStringLiteral("Label4")));
    // Pointers are compared, not texts, so a second box with the same caption would not pass.
    EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox")),
              page->findChild<QCheckBox*>(QStringLiteral("tableCheckBox")));
    EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")),
              page->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")));
    // findChildren searches the whole window, so a leftover control of the same name would make
    // the count 2. findChild alone would return one of them and hide the duplicate.
    for (const char* name : {"Panel4", "Panel15", "Label4", "tableCheckBox", "preewCheckBox"}) {
        const QList<QWidget*> found = w->findChildren<QWidget*>(QLatin1String(name));
        EXPECT_EQ(found.size(), 1) << name;
        for (QWidget* c : found)
            EXPECT_TRUE(page->isAncestorOf(c)) << name;
    }
    // The journal row buttons and the title sit in Panel7, disabled until a row is clicked.
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton15"))->parentWidget(),
              w->findChild<QFrame*>(QStringLiteral("Panel7")));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton14"))->parentWidget(),
              w->findChild<QFrame*>(QStringLiteral("Panel7")));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label13"))->parentWidget(),
              w->findChild<QFrame*>(QStringLiteral("Panel7")));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton15"))->text(), QStringLiteral("修改"));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton14"))->text(), QStringLiteral("删除"));
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton15"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton14"))->isEnabled());

    // Showing the page filled its trees.
    ASSERT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItemCount(), 1);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItem(0)->text(0),
              QStringLiteral("疫苗分类"));
    // kNote is the one note seeded, and it is already selected without a click.
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0), kNote);

    clickVaccine();
    // One row for each journal entry of SetUp, last year's included.
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"))->rowCount(), 3);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label13"))->text(), kVaccine + QStringLiteral(" 流水帐"));
    EXPECT_EQ(status(0), QString::number(vaccineId));
    EXPECT_EQ(status(1), QStringLiteral("去年剩余：100"));
    // The rest is 100 + 50 - 30 = 120. The issue is stored as -30 but shown as 30.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：100 今年剩余：120  今年入库：50  今年出库：30 今天年总退苗：0 今年退苗剩余：0"));
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());

    // A journal row of the note names it in Panel7 and arms the row buttons there.
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 2);
    // Rows count from 0, so row 2 is the third entry, the issue of 30 and the one row that carries
    // a note number.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label13"))->text(), QStringLiteral("单号：") + kNote);
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton15"))->isEnabled());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton14"))->isEnabled());
    // The answer is queued before the click, because the click does not return until the question
    // has been answered.
    sb.answer(QMessageBox::No);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton14"))->click();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！")});
    // Answering No must leave the three rows in the table.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select count(*) from rikau_n where cname = ?"), {kVaccine}).value(0, 0),
              3);

    // Leaving the page hides Panel7; coming back rebuilds the trees.
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    EXPECT_FALSE(w->findChild<QFrame*>(QStringLiteral("Panel7"))->isVisible());
    // Emptied by hand, so the single root found afterwards can only come from the refill on
    // showing the page.
    page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->clear();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"))->topLevelItemCount(), 1);
}

// Checks that the long summary is never cut off. The text is measured with the label's own font
// and compared with the room the layout gives it, at a narrow and at a wide window.
TEST_F(MainCukuTest, YearlySummaryShowsWholeInTheLastStatusPanel)
{
    // The look is set before the window is built, since the fonts decide how much room the text
    // needs.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    openStockOut();
    clickVaccine();
    QLabel* last = w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel4"));
    const QString text = status(4);
    // The tail is checked first, so the measuring below works on the complete summary and not on a
    // shortened one.
    ASSERT_TRUE(text.endsWith(QStringLiteral("今年退苗剩余：0")));
    // At 1024 pixels the text wraps in its panel, at 1600 it fits on one line.
    for (int width : {1024, 1600}) {
        SCOPED_TRACE(width);
        // The window starts maximised; without clearing that state the resize would not reliably
        // take effect.
        w->setWindowState(Qt::WindowNoState);
        w->resize(width, 700);
        // Label sizes change when the layout runs, which takes a turn of the event loop. Measuring
        // straight after resize would see the old widths.
        QTest::qWait(20);
        QApplication::processEvents();
        // A platform that refuses the width would make the measurements below meaningless, so the
        // test stops here.
        ASSERT_EQ(w->width(), width);
        // The other panels keep their widths.
        int i = 0;
        // These add up to 680, so at 1024 the last panel has at most 344 pixels and at 1600 at
        // most 920.
        for (int fixed : {150, 150, 250, 130})
            EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i++))->width(), fixed);
        // Wraps the text at the label's present width, so the height grows with the number of
        // lines needed.
        const QRect need = last->fontMetrics().boundingRect(last->contentsRect(), Qt::TextWordWrap, text);
        EXPECT_GE(last->contentsRect().width(), need.width());
        EXPECT_GE(last->contentsRect().height(), need.height());
        // A wide window keeps it on one line.
        if (width == 1600) {
            // A height under two line spacings means that the text did not wrap.
            EXPECT_LT(need.height(), 2 * last->fontMetrics().lineSpacing());
        }
        // The tool tip repeats the full text at both widths.
        EXPECT_EQ(last->toolTip(), text);
    }
}

// Takes one issue through both stages: the dialog stages a row under a new note number, then
// confirming moves it into the journal. The dialog is driven inside the handler given to sb, so
// the handler must be set before SpeedButton12 is clicked.
TEST_F(MainCukuTest, StagingAndConfirmationThroughTheWindow)
{
    openStockOut();
    clickVaccine();
    QString proposedUnit, proposedPerson;
    // The returned value stands for the result of the dialog, so it has to be the form's own
    // result for the page to go on.
    sb.onDialog([&](QDialog* d) {
        // The cast gives null for any other dialog. Returning Rejected then ends the handler
        // without using the pointer, and the checks after it fail in the ordinary way.
        auto* f = qobject_cast<TyicuForm2*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        // Called directly, in place of the focus leaving Edit1. The proposals are read after it.
        f->Edit1Exit();
        const auto b = f->boxes();
        // Nothing staged yet: the first unit and person are proposed.
        proposedUnit = b.Edit13->currentText();
        // Copied to the outer strings, because the form may no longer exist when they are checked.
        proposedPerson = b.Edit15->currentText();
        b.Edit2->setText(QStringLiteral("20"));
        // The quantity is typed, then the leave handler runs, then OK is clicked: the same order
        // as a user's steps.
        f->Edit2Exit();
        f->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
        f->hide();
        return f->result();
    });
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();
    EXPECT_EQ(proposedUnit, QStringLiteral("城东乡"));
    EXPECT_EQ(proposedPerson, QStringLiteral("王五"));
    // Same shape as kNote: CU, the date 2024-03-15 as 20240315, then 00.
    const QString number = QStringLiteral("CU2024031500");
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label4"))->text(), number);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("yicuLisiridEh1"))->rowCount(), 1);

    sb.answer(QMessageBox::Yes);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton13"))->click();
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("一旦确认出库，将不能更改，确定要出库吗？")});
    const ResultSet issued =
        DataModule1->query(QStringLiteral("select * from rikau_n where ricudanho = ?"), {number});
    // The field reads below need a row, hence the hard stop.
    ASSERT_EQ(issued.rowCount(), 1);
    EXPECT_EQ(issued.field(QStringLiteral("ricutype")).toInt(), 3);
    // The 20 typed in the dialog is stored with its sign turned, as in the seeded issue of -30.
    EXPECT_EQ(issued.field(QStringLiteral("su")).toInt(), -20);
    EXPECT_EQ(issued.field(QStringLiteral("rucudawei")).toString(), QStringLiteral("城东乡"));
    EXPECT_EQ(issued.field(QStringLiteral("cuwanli")).toString(), QStringLiteral("王五"));
    // Confirming empties this table, so the row is not left to be issued a second time.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select count(*) from zuxianqikau")).value(0, 0), 0);
    EXPECT_EQ(DataModule1->query(QStringLiteral("select DanHo from cuDanHo")).value(0, 0).toString(), number);
    // The number leaves the label once its note is confirmed.
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("Label4"))->text().isEmpty());
    // The new note is selected and loaded, ready to print.
    ASSERT_NE(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem(), nullptr);
    EXPECT_EQ(page->findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->currentItem()->text(0), number);
    EXPECT_EQ(page->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), 1);
    EXPECT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 1);
    // Both ways to print, the button and the pop-up item, are open without another click on the
    // tree.
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->isEnabled());
    EXPECT_TRUE(page->findChild<QAction*>(QStringLiteral("N40"))->isEnabled());
}

// ---- printing the out-bound note ------------------------------------------------------------

TEST_F(MainCukuTest, ConfirmedNotePrintsToThePrinterInTheChosenLayout)
{
    // The two layouts head the number differently: "单据编号：" when ruled, "出库单号：" when plain. The
    // plain case also lists the ruled texts as absent, so printing the wrong layout fails in
    // either direction.
    const struct {
        const char* name;
        bool popup;  // the note tree's pop-up item instead of the button
        bool ruled;
        QStringList printed, notPrinted;
    } cases[] = {
        {"button, ruled", false, true, {settings::defCusutext(), QStringLiteral("单据编号：") + kNote}, {}},
        {"pop-up, ruled", true, true, {settings::defCusutext(), QStringLiteral("单据编号：") + kNote}, {}},
        {"button, plain", false, false, {QStringLiteral("出库单号：") + kNote}, {settings::defCusutext(), QStringLiteral("单据编号")}},
    };
    openStockOut();
    // The box starts ticked, so one click turns it off. Left on, the print commands would open the
    // preview window and write no file.
    QTest::mouseClick(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")), Qt::LeftButton);  // preview off
    ASSERT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file goes first; otherwise the result of the previous case would pass for this
        // one.
        QFile::remove(pdfPath());
        sb.messages.clear();
        w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->setChecked(c.ruled);
        clickNote(kNote);
        ASSERT_TRUE(page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->isEnabled());
        if (c.popup)
            page->findChild<QAction*>(QStringLiteral("N40"))->trigger();
        else
            page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->click();
        EXPECT_TRUE(sb.texts().isEmpty()) << sb.texts().join(QLatin1Char('|')).toStdString();
        // The page count and text below are read from this file, so nothing more can be checked
        // without it.
        ASSERT_TRUE(QFile::exists(pdfPath()));
        EXPECT_EQ(pdfInfo(pdfPath()).pages, 1);
        const QString text = pdfText();
        for (const QString& t : c.printed)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
        for (const QString& t : c.notPrinted)
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("城关镇")));
        EXPECT_DOUBLE_EQ(w->BottomMargin, 10.5);
    }
    // No job may stay registered after printing has ended.
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);

    // A note of sales only shows no issued rows: its job holds one empty page.
    addJournalRow(JournalRow().name(kVaccine).date(QStringLiteral("2024-02-20")).type(4).qty(-1).note(kSaleNote));
    // Leaving and coming back rebuilds the note tree. The new note has no node before that, and
    // clickNote would not find it.
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    // Removed again, so that the empty page is read from the new job.
    QFile::remove(pdfPath());
    clickNote(kSaleNote);
    ASSERT_EQ(page->findChild<DbGrid*>(QStringLiteral("cuGridEh1"))->rowCount(), 0);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->click();
    EXPECT_EQ(pdfInfo(pdfPath()).pages, 1);
    EXPECT_TRUE(pdfText().isEmpty()) << pdfText().toStdString();
}

// Printing with the preview box in its initial, ticked state: the job goes to a window, and
// closing that window must leave neither a file nor a running job.
TEST_F(MainCukuTest, WithPreviewTheNoteOpensInThePreviewWindow)
{
    openStockOut();
    ASSERT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    clickNote(kNote);
    int pages = 0;
    // Set up before the click, which does not return while the preview is open. The helper notes
    // the page count and closes the window; pages stays 0 if no preview appears.
    closePreviewWhenShown(&pages);
    page->findChild<QToolButton*>(QStringLiteral("SpeedButton14"))->click();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("打印上机卡预览：")});
    EXPECT_FALSE(QFile::exists(pdfPath())) << "closing the preview prints nothing";
    EXPECT_EQ(PreviewForm(), nullptr);
    EXPECT_EQ(TMWPrintObject::Running(), nullptr);
}

// ---- the two stored choices -------------------------------------------------------------------

TEST_F(MainCukuTest, PrintChoicesAreStoredOnClickAndReadAtTheNextStart)
{
    openStockOut();
    // The pointers belong to w, so they are good only until w.reset() below.
    const struct {
        QCheckBox* box;
        const char* section;
        const char* key;
    } boxes[] = {{w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox")), "cuku", "cupreewCheck"},
                 {w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox")), "prins", "xingtol"}};
    // Opens the settings file afresh on each call, so it sees what was written and not a value
    // held in memory. The default is true, so false proves that the key was stored.
    auto stored = [](const char* section, const char* key) {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        return ini.ReadBool(QLatin1String(section), QLatin1String(key), true);
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.key);
        ASSERT_TRUE(b.box->isChecked());
        // Covers both directions and ends on false. That differs from the default, so the new
        // window below can show it only by reading the file.
        for (bool expect : {false, true, false}) {
            QTest::mouseClick(b.box, Qt::LeftButton);
            EXPECT_EQ(b.box->isChecked(), expect);
            EXPECT_EQ(stored(b.section, b.key), expect);
        }
    }
    // The first window is gone before the second one starts, as with a real restart.
    w.reset();
    auto again = loggedIn();
    EXPECT_FALSE(again->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    EXPECT_FALSE(again->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->isChecked());
    // The returns page's box is not stored: ticked again.
    EXPECT_TRUE(again->findChild<TdeihoPage*>()->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
}

// ---- picture for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='MainCukuTest.DISABLED_Screenshot'
TEST_F(MainCukuTest, DISABLED_Screenshot)
{
    // As in the summary test, the look comes before the window.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    // Quantities run from -2 to -7 and the units alternate. In the note text arg reads at most two
    // digits as the marker, so "%1001" is marker %10 followed by "01": i = 0 gives CU2024030101.
    for (int i = 0; i < 6; ++i)
        addJournalRow(JournalRow()
                          .name(kVaccine)
                          .date(QStringLiteral("2024-03-0%1").arg(i + 1))
                          .type(3)
                          .qty(-(i + 2))
                          .price(2)
                          .note(QStringLiteral("CU202403%1001").arg(i + 1, 2, 10, QLatin1Char('0')))
                          .unit(i % 2 ? QStringLiteral("城关镇") : QStringLiteral("城东乡"))
                          .maker(QStringLiteral("北方生物")));
    w = loggedIn();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1280, 760);
    w->show();
    // An unexposed window may not have been laid out or painted yet, and the picture would show
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    // Set by hand, because this test does not go through openStockOut and clickVaccine relies on
    // page.
    page = w->findChild<TcukuPage*>();
    clickVaccine();
    clickRow(page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1")), 2);
    QTest::qWait(50);
    // Saving a picture does not create missing folders.
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    // Writes into the source tree and replaces the picture there, so the test does not belong in a
    // normal run.
    EXPECT_TRUE(w->grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/mainwindow_cuku.png")));
}

}  // namespace

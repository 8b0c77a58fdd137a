// Changing and deleting confirmed journal rows through the real main window and its four windows
// (stock-in, stock-out page, returns page, per-batch window), each checked in the journal: a change
// that would take a batch below zero is refused with nothing written, one that would not is written.
// Then the returns dialog's rest, the status bar after a confirmation, a pending note number that
// only a journal row holds, the largest quantity and a typed day that does not exist.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "app/appinit.h"
#include "app/cukuPage.h"
#include "app/deihoPage.h"
#include "app/duweiUnit2.h"
#include "app/inputricuUnit2.h"
#include "app/rihoUnit1.h"
#include "app/xianweiUnit2.h"
#include "apptest.h"
#include "common/yicuUnit2.h"
#include "pageclicks.h"
#include "reports/bihaowuliUnit.h"
#include "reports/sanyuoutkauUnit1.h"

namespace {

using pageclicks::answerDialog;
using pageclicks::child;
using pageclicks::clickNode;
using pageclicks::clickRow;

const QString kFlu = QStringLiteral("流感疫苗");    // 二类疫苗 in the seed types
const QString kPox = QStringLiteral("水痘疫苗");
const QString kCharged = QStringLiteral("二类疫苗");
// Note numbers carry their date after CU: this one reads 2024, 02, 01 and then 00. clickNote cuts
// the year and month out of it to find the tree node.
const QString kIssueNote = QStringLiteral("CU2024020100");
const QString kMixedNote = QStringLiteral("CU2024020500");  // holds a receipt as well
// Shared by an issue of LG02 (-15) and one of LG03 (-30), so deleting the note gives stock back to
// two batches.
const QString kLateNote = QStringLiteral("CU2024020600");

// The batch's stock as the journal has it, the signed sum of its rows. Without rows the sum is
// null and coalesce turns it into 0, so a batch deleted to nothing and an unknown one read the
// same.
qint64 rest(const QString& name, const QString& batch)
{
    return DataModule1->query(QStringLiteral("select coalesce(sum(su), 0) from rikau_n where cname = ? and yibinho = ?"),
                              {name, batch})
        .value(0, 0)
        .toLongLong();
}

// Every journal row and the operation log as text: what "nothing written" compares.
QString journalText()
{
    QStringList out;
    // Sorted by ID so that two snapshots of an unchanged journal are the same text; without an
    // order the database may return rows in any sequence.
    const ResultSet r = DataModule1->query(QStringLiteral("select * from rikau_n order by ID"));
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (const QVariant& v : r.row(i))
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    // The operation log enters by its row count alone, which is enough to notice an entry written
    // for a refused change.
    out << DataModule1->query(QStringLiteral("select count(*) from zhozorizi")).value(0, 0).toString();
    return out.join(QLatin1Char('\n'));
}

// Turns a journal ID into the row where the grid shows it now, or -1 if it is not shown. The right
// vaccine has to be selected first, and the result is stale once the grid reloads.
int rowOfId(DbGrid* grid, qint64 id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("ID")).toLongLong() == id)
            return r;
    return -1;
}

// Fixture with four batches of one vaccine and a helper for each way of changing a journal row.
// The helpers are public because the case table calls them from lambdas that are not members.
class JournalEditTest : public AppTest {
public:
    void SetUp() override
    {
        AppTest::SetUp();
        // Adds each type only if the seed data lacks it, since a second row of the same name would
        // put the vaccine in twice.
        for (const QString& name : {kFlu, kPox})
            if (DataModule1->query(QStringLiteral("select 1 from sanbintype_zi where cname = ?"), {name}).isEmpty())
                addVaccineType(kCharged, name, 0, 0, 1);
        // Starts a row with what all the rows below share; each call returns a fresh builder to
        // which date, type and quantity are added.
        auto flu = [](const char* batch) {
            return JournalRow().name(kFlu).batch(QLatin1String(batch)).kind(1).unit(QStringLiteral("城关镇"));
        };
        // LG01: 210 in, 90 out: 120 left.
        receipt = addJournalRow(flu("LG01").date("2024-01-10").type(0).qty(210).price(2));
        // Issues are stored negative: 210 - 90 = 120. An edit replaces this -90, so its effect on
        // the rest is the difference between old and new.
        issue = addJournalRow(flu("LG01").date("2024-02-01").type(3).qty(-90).price(2).note(kIssueNote));
        // LG02: 20 back from below, 15 of them out again: 5 left.
        returned = addJournalRow(flu("LG02").date("2024-02-02").type(2).qty(20).note(QStringLiteral("DEI202402020")));
        // 20 - 15 = 5. Deleting the return would leave the issue uncovered at -15, which the
        // returns case relies on.
        addJournalRow(flu("LG02").date("2024-02-03").type(3).qty(-15).note(kLateNote));
        // LG03: a note that holds its receipt and an issue, and a later note: 10 left.
        addJournalRow(flu("LG03").date("2024-02-05").type(0).qty(50).note(kMixedNote));
        // The mixed note adds 50 - 10 = 40 to LG03. Taking it away with the later issue of 30
        // still there gives 10 - 40 = -30, so the note cannot be deleted.
        addJournalRow(flu("LG03").date("2024-02-05").type(3).qty(-10).note(kMixedNote));
        addJournalRow(flu("LG03").date("2024-02-06").type(3).qty(-30).note(kLateNote));
        // LG04: 40 in, 8 given back up: 32 left.
        addJournalRow(flu("LG04").date("2024-02-07").type(1).qty(40));
        // A give-back up is negative like an issue, so deleting it raises LG04 from 32 to 40 and
        // is allowed.
        upReturn = addJournalRow(flu("LG04").date("2024-02-08").type(6).qty(-8).note(QStringLiteral("DEI202402080")));
        for (const char* b : {"LG01", "LG02", "LG03", "LG04"}) {
            BatchRow row;
            row.cname = kFlu;
            row.yibinho = QLatin1String(b);
            addBatchRow(row);
        }
        // Logs in after all rows are written, so the window starts on the finished journal.
        w = loggedIn();
        w->show();
        // The helpers click in real widgets, so the window must be on screen. A failed ASSERT in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // Gives the lambdas of the case table the same scripted answers that the helpers here use.
    ui::ScriptedBackend& script() { return sb; }
    QString status(int i) const { return w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i))->text(); }
    // Finds a child by type and object name at any depth. A miss is recorded with the name, but
    // EXPECT does not stop the test, so null still goes back to the caller.
    template <class T>
    T* find(QObject* in, const char* name)
    {
        T* found = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Walks from the first top-level node through 二类疫苗 to the vaccine, so it serves only vaccines
    // of that type.
    void clickVaccine(QTreeWidget* tree, const QString& name)
    {
        clickNode(tree, child(child(tree->topLevelItem(0), kCharged), name));
    }

    // ---- the stock-out page ----
    TcukuPage* stockOut()
    {
        find<QToolButton>(w.get(), "SpeedButtona5")->click();
        auto* page = w->findChild<TcukuPage*>();
        // Selecting the vaccine fills the journal grid; rowOfId finds the ID only after that.
        clickVaccine(find<QTreeWidget>(page, "yicuTreeView1"), kFlu);
        return page;
    }
    void clickJournalRow(TcukuPage* page, qint64 id)
    {
        auto* grid = find<DbGrid>(page, "zuDBGridEh1");
        clickRow(grid, rowOfId(grid, id));
    }
    // Changes an issue through the journal's edit dialog. The quantity is typed without a sign:
    // 500 replaces the stored -90 by -500, and 120 + 90 - 500 = -290 is the figure in the refusal.
    void editIssue(qint64 id, const QString& quantity)
    {
        TcukuPage* page = stockOut();
        clickJournalRow(page, id);
        // The answer is set up before the click, because the click opens a modal dialog and does
        // not return until it is closed.
        answerDialog<TinputcicuForm2>(sb, [quantity](TinputcicuForm2& d) {
            d.boxes().Edit9->setText(quantity);
            d.boxes().Edit14->setEditText(QStringLiteral("李四"));
        });
        find<QToolButton>(w.get(), "NewSpeedButton15")->click();
    }
    void deleteFromJournal(qint64 id)
    {
        TcukuPage* page = stockOut();
        clickJournalRow(page, id);
        // Queued ahead of the click, which asks the deletion question before it returns.
        sb.answer(QMessageBox::Yes);
        find<QToolButton>(w.get(), "NewSpeedButton14")->click();
    }
    // Opens the tree at year, month and note. For CU2024020100 that is 2024, then 2 月, then the
    // note itself.
    void clickNote(TcukuPage* page, const QString& note)
    {
        auto* tree = find<QTreeWidget>(page, "cudanTreeView1");
        // toInt drops the leading zero, as the month nodes read 2 月 and not 02 月.
        clickNode(tree, child(child(child(tree->topLevelItem(0), note.mid(2, 4)),
                                    QString::number(note.mid(6, 2).toInt()) + QStringLiteral(" 月")),
                              note));
    }
    void cancelIssued(const QString& note)
    {
        TcukuPage* page = stockOut();
        clickNote(page, note);
        // Takes the first line of the note; the note used with this helper holds a single journal
        // row, the issue of 90.
        clickRow(find<DbGrid>(page, "cuGridEh1"), 0);
        sb.answer(QMessageBox::Yes);
        find<QToolButton>(page, "NewSpeedButton1")->click();
    }
    void deleteNote(const QString& note)
    {
        TcukuPage* page = stockOut();
        clickNote(page, note);
        sb.answer(QMessageBox::Yes);
        // Calls the menu item's handler directly, with the note already selected in the tree and
        // the Yes already queued.
        page->MenuItem2Click();
    }

    // ---- the returns page ----
    void deleteReturn(qint64 id)
    {
        find<QToolButton>(w.get(), "SpeedButtona7")->click();
        auto* page = w->findChild<TdeihoPage*>();
        // As on the stock-out page, the vaccine comes first so that the grid holds the row to be
        // looked up.
        clickVaccine(find<QTreeWidget>(page, "deihoTreeView1"), kFlu);
        auto* grid = find<DbGrid>(page, "deihoyesGridEh2");
        clickRow(grid, rowOfId(grid, id));
        sb.answer(QMessageBox::Yes);
        find<QToolButton>(page, "NewSpeedButton9")->click();
    }

    // ---- the stock-in window, modal: `act` runs while it is open ----
    void inStockIn(const std::function<void(TrihoForm1&)>& act)
    {
        // The handler runs inside the button click below, while the window is modal, and the click
        // returns only after it. Everything done to this window therefore has to happen in act.
        sb.onDialog([this, act](QDialog* d) {
            auto* f = qobject_cast<TrihoForm1*>(d);
            EXPECT_NE(f, nullptr);
            // Leaves early for a dialog of another kind, since the failed EXPECT above would not
            // keep the null pointer from being used.
            if (!f)
                return int(QDialog::Rejected);
            // Shown by hand for the clicks that follow and hidden again before the handler
            // returns.
            f->show();
            auto* tree = find<QTreeWidget>(f, "ricuTreeView1");
            clickVaccine(tree, kFlu);
            act(*f);
            f->hide();
            return int(QDialog::Rejected);
        });
        // Comes last: the handler must be registered before the button opens the window.
        find<QToolButton>(w.get(), "SpeedButtona2")->click();
    }
    void clickStockInRow(TrihoForm1& f, qint64 id)
    {
        auto* grid = find<DbGrid>(&f, "yiriGridEh1");
        clickRow(grid, rowOfId(grid, id));
    }
    // The Yes is queued inside the window's handler, so it is there for the question that the
    // delete button raises while the window is still open.
    void deleteInStockIn(qint64 id)
    {
        inStockIn([this, id](TrihoForm1& f) {
            clickStockInRow(f, id);
            sb.answer(QMessageBox::Yes);
            find<QToolButton>(&f, "NewSpeedButton6")->click();
        });
    }

    // ---- the per-batch window ----
    TsanyuoutkauForm1* batchWindow()
    {
        find<QAction>(w.get(), "N52")->trigger();
        // The window is looked up as a child of the main window, which owns it; the pointer is
        // good only as long as the main window lives.
        auto* bw = w->findChild<TsanyuoutkauForm1*>();
        clickVaccine(find<QTreeWidget>(bw, "meiTreeView1"), kFlu);
        return bw;
    }
    // Corrects any row in the per-batch window. Here the quantity is typed with its sign, unlike
    // in editIssue: -500 for an issue, 150 for a receipt. An empty batch leaves the row in its
    // batch.
    void correctInBatchWindow(qint64 id, const QString& su, const QString& batch = {})
    {
        TsanyuoutkauForm1* bw = batchWindow();
        auto* grid = find<DbGrid>(bw, "zuDBGridEh1");
        clickRow(grid, rowOfId(grid, id));
        answerDialog<TbihaowuliForm2>(sb, [su, batch](TbihaowuliForm2& d) {
            d.findChild<QLineEdit*>(QStringLiteral("suEdit"))->setText(su);
            // Moving a row changes two batches at once: the old one loses the row's quantity and
            // the new one gains it.
            if (!batch.isEmpty())
                d.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setEditText(batch);
        });
        find<QToolButton>(bw, "NewSpeedButton4")->click();
    }
    void deleteInBatchWindow(qint64 id)
    {
        TsanyuoutkauForm1* bw = batchWindow();
        auto* grid = find<DbGrid>(bw, "zuDBGridEh1");
        clickRow(grid, rowOfId(grid, id));
        sb.answer(QMessageBox::Yes);
        find<QToolButton>(bw, "NewSpeedButton3")->click();
    }

    // Owns the main window and, through Qt's parent chain, the pages and windows that the helpers
    // find in it.
    std::unique_ptr<TmainForm1> w;
    // IDs of the LG01 receipt (210), the LG01 issue (-90), the LG02 return (20) and the LG04
    // give-back (-8), set anew by SetUp for each test.
    qint64 receipt = 0, issue = 0, returned = 0, upReturn = 0;
};

// ---- every edit and delete path, a change that would go below zero and one that would not -----

struct EditCase {
    // Also becomes the test's name in the generator at the end of the table, so it must be unique
    // and made of letters, digits and underscores.
    const char* what;
    // Performs the change through one window, on a fixture that SetUp has already logged in.
    std::function<void(JournalEditTest&)> act;
    const char* message;  // the refusal; empty: written without a word
    const char* batch;    // the batch checked afterwards
    qint64 restAfter;     // its rest afterwards
};

class JournalEdits : public JournalEditTest, public ::testing::WithParamInterface<EditCase> {};

// Takes a snapshot, lets the case act, then checks three things: what was said, whether the
// journal changed, and the rest of the batch. A refusal must leave the snapshot equal to the last
// cell.
TEST_P(JournalEdits, BelowZeroIsRefusedWholeAndTheRestIsWritten)
{
    const EditCase& c = GetParam();
    const QString before = journalText();
    // Drops whatever was said during SetUp, so that only the messages of this action are counted.
    sb.messages.clear();
    c.act(*this);
    // What was said beside the deletion's question.
    QStringList said = sb.texts();
    // The question appears in the delete cases whether or not the deletion goes through, so it is
    // removed before the comparison with the refusal.
    said.removeAll(QStringLiteral("真的要删除吗？删除后不能恢复！小心！！！！"));
    // The messages are Chinese text in narrow literals and need decoding as UTF-8; QLatin1String
    // would garble them. The batch numbers are plain ASCII, for which it is enough.
    const QString refusal = QString::fromUtf8(c.message);
    if (refusal.isEmpty()) {
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
        // Shows only that something was written. For edits that leave the quantity alone this is
        // the proof, since their rest stays at 120.
        EXPECT_NE(journalText(), before);
    } else {
        // Exactly one message, so a refusal told twice or followed by another notice fails too.
        EXPECT_EQ(said, QStringList{refusal}) << said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(journalText(), before);
    }
    EXPECT_EQ(rest(kFlu, QLatin1String(c.batch)), c.restAfter);
    // No batch of the store below zero whatever the window did.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select count(*) from (select 1 from rikau_n group by cname, yibinho "
                                                "having sum(su) < 0)"))
                  .value(0, 0)
                  .toInt(),
              0);
}

// The figures follow from the fixture. LG01 stands at 120: without its receipt 120 - 210 = -90,
// with the receipt cut to 50 it is -40, cut to 150 it is 60. An issue of 90 moved to LG04 gives 32
// - 90 = -58, one of 30 leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Windows, JournalEdits,
    ::testing::Values(
        // 出货管理: the journal row's 修改 and 删除, 撤销出库 of an issued row, 删除 of a whole note.
        EditCase{"StockOutEditPastTheRest", [](JournalEditTest& t) { t.editIssue(t.issue, QStringLiteral("500")); },
                 "流感疫苗 批号LG01 现在剩余120，修改后将剩余-290；剩余数量不能小于0，不能修改！", "LG01", 120},
        EditCase{"StockOutEditWithinTheRest", [](JournalEditTest& t) { t.editIssue(t.issue, QStringLiteral("200")); },
                 "", "LG01", 10},
        EditCase{"StockOutDeleteIssue", [](JournalEditTest& t) { t.deleteFromJournal(t.issue); }, "", "LG01", 210},
        EditCase{"StockOutCancelIssued", [](JournalEditTest& t) { t.cancelIssued(kIssueNote); }, "", "LG01", 210},
        EditCase{"StockOutDeleteNoteWithItsReceipt", [](JournalEditTest& t) { t.deleteNote(kMixedNote); },
                 "流感疫苗 批号LG03 现在剩余10，删除后将剩余-30；剩余数量不能小于0，不能删除！", "LG03", 10},
        EditCase{"StockOutDeleteNote", [](JournalEditTest& t) { t.deleteNote(kLateNote); }, "", "LG03", 40},
        // 退货管理: 删除 of a confirmed return.
        EditCase{"ReturnsDeleteReturnThatWentOutAgain", [](JournalEditTest& t) { t.deleteReturn(t.returned); },
                 "流感疫苗 批号LG02 现在剩余5，删除后将剩余-15；剩余数量不能小于0，不能删除！", "LG02", 5},
        EditCase{"ReturnsDeleteGiveBackUp", [](JournalEditTest& t) { t.deleteReturn(t.upReturn); }, "", "LG04", 40},
        // 进出货流水账: 删除, 修改 and 改出货价; its own guard refuses a receipt with issues first.
        EditCase{"StockInDeleteReceiptWithIssues", [](JournalEditTest& t) { t.deleteInStockIn(t.receipt); },
                 "该批号的疫苗已有出库，不能删除！", "LG01", 120},
        EditCase{"StockInDeleteGiveBackUp", [](JournalEditTest& t) { t.deleteInStockIn(t.upReturn); }, "", "LG04", 40},
        EditCase{"StockInEditBatchData",
                 [](JournalEditTest& t) {
                     // Capturing by reference is fine here, as inStockIn does not return until the
                     // lambda has run.
                     t.inStockIn([&t](TrihoForm1& f) {
                         t.clickStockInRow(f, t.receipt);
                         // A second dialog inside the first: its answer is queued while the
                         // stock-in window is open, just before the edit button asks for it.
                         answerDialog<TinputcicuForm2>(t.script(), [](TinputcicuForm2& d) {
                             // Changes a text field and no quantity, so the journal must differ
                             // while the rest remains 120.
                             d.boxes().Edit3->setText(QStringLiteral("南方生物"));
                             d.boxes().Edit14->setEditText(QStringLiteral("李四"));
                         });
                         t.find<QToolButton>(&f, "NewSpeedButton5")->click();
                     });
                 },
                 "", "LG01", 120},
        EditCase{"StockInPrice",
                 [](JournalEditTest& t) {
                     t.inStockIn([&t](TrihoForm1& f) {
                         t.clickStockInRow(f, t.issue);
                         // The price dialog is handled as a plain QDialog: the first line edit in
                         // it takes the price, and the returned Accepted stands for its OK.
                         t.script().onDialog([](QDialog* d) {
                             d->findChild<QLineEdit*>()->setText(QStringLiteral("3.5"));
                             return int(QDialog::Accepted);
                         });
                         t.find<QToolButton>(&f, "NewSpeedButton1")->click();
                     });
                 },
                 "", "LG01", 120},
        // 各批号疫苗情况: 修改 and 删除 of any row.
        EditCase{"BatchWindowReceiptLoweredBelowTheIssues",
                 [](JournalEditTest& t) { t.correctInBatchWindow(t.receipt, QStringLiteral("50")); },
                 "流感疫苗 批号LG01 现在剩余120，修改后将剩余-40；剩余数量不能小于0，不能修改！", "LG01", 120},
        EditCase{"BatchWindowReceiptLowered",
                 [](JournalEditTest& t) { t.correctInBatchWindow(t.receipt, QStringLiteral("150")); }, "", "LG01", 60},
        EditCase{"BatchWindowIssueRaisedPastTheRest",
                 [](JournalEditTest& t) { t.correctInBatchWindow(t.issue, QStringLiteral("-500")); },
                 "流感疫苗 批号LG01 现在剩余120，修改后将剩余-290；剩余数量不能小于0，不能修改！", "LG01", 120},
        EditCase{"BatchWindowIssueMovedToABatchWithoutEnough",
                 [](JournalEditTest& t) { t.correctInBatchWindow(t.issue, QStringLiteral("-90"), QStringLiteral("LG04")); },
                 "流感疫苗 批号LG04 现在剩余32，修改后将剩余-58；剩余数量不能小于0，不能修改！", "LG04", 32},
        EditCase{"BatchWindowIssueMovedToABatchWithEnough",
                 [](JournalEditTest& t) { t.correctInBatchWindow(t.issue, QStringLiteral("-30"), QStringLiteral("LG04")); },
                 "", "LG04", 2},
        EditCase{"BatchWindowDeleteReceiptWithIssues", [](JournalEditTest& t) { t.deleteInBatchWindow(t.receipt); },
                 "流感疫苗 批号LG01 现在剩余120，删除后将剩余-90；剩余数量不能小于0，不能删除！", "LG01", 120},
        EditCase{"BatchWindowDeleteIssue", [](JournalEditTest& t) { t.deleteInBatchWindow(t.issue); }, "", "LG01", 210}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the returns dialog ----------------------------------------------------------------------

TEST_F(JournalEditTest, ReturnDialogOffersTheBatchRestLessStagedReturnsAndKeepsARefusedQuantity)
{
    find<QToolButton>(w.get(), "SpeedButtona7")->click();
    auto* page = w->findChild<TdeihoPage*>();
    clickVaccine(find<QTreeWidget>(page, "deihoTreeView1"), kFlu);
    auto* upButton = find<QToolButton>(page, "NewSpeedButton16");

    // Picking LG01 shows what it holds, the vaccine's total beside it.
    QString batchRest, total;
    // The lambda runs during the click on the button below and fills the two strings by reference;
    // they are empty until then.
    answerDialog<TduweiForm2>(sb, [&](TduweiForm2& d) {
        auto* batch = d.boxes().ComboBox3;
        batch->setCurrentIndex(batch->findText(QStringLiteral("LG01")));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // handler is called by hand.
        d.ComboBox3Click();
        batchRest = d.boxes().Edit3->text();
        total = d.boxes().Edit5->text();
        d.boxes().Edit2->setText(QStringLiteral("50"));
    });
    upButton->click();
    EXPECT_EQ(batchRest, QStringLiteral("120"));
    EXPECT_EQ(total, QStringLiteral("167"));  // 120 + 5 + 10 + 32
    // The return of 50 is only staged so far; the journal still has 120 for LG01, and the next
    // dialog has to subtract this line itself.
    ASSERT_EQ(DataModule1->query(QStringLiteral("select count(*) from deihoLisikau")).value(0, 0).toInt(), 1);

    // With 50 staged the dialog offers 70, refuses 71 with the dialog still open and the 71 in
    // its box, and takes 70 on the second OK.
    sb.messages.clear();
    QStringList seen;
    bool openAfterRefusal = false;
    // Driven by hand instead of through answerDialog, because OK is pressed twice and the state
    // between the two presses is what matters.
    sb.onDialog([&](QDialog* dlg) {
        auto& d = *qobject_cast<TduweiForm2*>(dlg);
        d.show();
        auto* batch = d.boxes().ComboBox3;
        batch->setCurrentIndex(batch->findText(QStringLiteral("LG01")));
        d.ComboBox3Click();
        // Both figures drop by the staged 50: 120 to 70 for the batch and 167 to 117 for the
        // vaccine.
        seen << d.boxes().Edit3->text() << d.boxes().Edit5->text();
        // One more than the 70 left, the smallest quantity that must be refused.
        d.boxes().Edit2->setText(QStringLiteral("71"));
        d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // Read straight after the refused OK; later the accepted 70 would hide whether the dialog
        // had closed too early.
        openAfterRefusal = d.isVisible() && d.result() != QDialog::Accepted;
        seen << d.boxes().Edit2->text();
        d.boxes().Edit2->setText(QStringLiteral("70"));
        d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        d.hide();
        // Hands back the dialog's own result, so the page stages the line only if the second OK
        // was really accepted.
        return d.result();
    });
    upButton->click();
    EXPECT_EQ(seen, (QStringList{"70", "117", "71"}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("流感疫苗 批号LG01 的剩余数量只有70，退货数量不能大于剩余数量！")});
    // Staged give-backs are negative like their journal rows: -50 - 70 = -120. The refused 71 left
    // no line.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select sum(su) from deihoLisikau where yibinho = 'LG01'")).value(0, 0).toInt(),
              -120);

    // A return from below shows the batch's rest after the staged lines too.
    answerDialog<TxianweiiForm2>(
        sb,
        [&](TxianweiiForm2& d) {
            auto* batch = d.boxes().ComboBox3;
            batch->setCurrentIndex(batch->findText(QStringLiteral("LG01")));
            d.ComboBox3Click();
            // Reuses the string from the first dialog, which held 120, so the 0 expected below can
            // only come from this one.
            batchRest = d.boxes().Edit3->text();
        },
        false);
    find<QToolButton>(page, "NewSpeedButton3")->click();
    // 120 less the staged 50 and 70.
    EXPECT_EQ(batchRest, QStringLiteral("0"));
}

// ---- the status bar after a confirmation and a number held only by the journal ----------------

TEST_F(JournalEditTest, ConfirmationShowsTheVaccineOfThePageAndRenewsANumberTheJournalHolds)
{
    // Another page's vaccine in the status bar first.
    find<QToolButton>(w.get(), "SpeedButtona7")->click();
    // The page pointer is kept for the whole test, since the steps below come back to this page
    // twice.
    auto* returns = w->findChild<TdeihoPage*>();
    clickVaccine(find<QTreeWidget>(returns, "deihoTreeView1"), kPox);
    // 水痘疫苗 has no movement yet, so its zeros are easy to tell from the figures of 流感疫苗 expected at
    // the end.
    ASSERT_TRUE(status(4).startsWith(QStringLiteral("去年剩余：0 今年剩余：0")));

    // A line of 流感疫苗 staged; then a look at 水痘疫苗 on the returns page.
    TcukuPage* page = stockOut();
    // Stages 20 of LG01, well within its 120. The exit handler is called directly after the batch
    // is typed, before the quantity goes in.
    answerDialog<TyicuForm2>(sb, [](TyicuForm2& d) {
        d.boxes().ComboBox3->setEditText(QStringLiteral("LG01"));
        d.ComboBox3Exit();
        d.boxes().Edit2->setText(QStringLiteral("20"));
    });
    find<QToolButton>(page, "SpeedButton12")->click();
    find<QToolButton>(w.get(), "SpeedButtona7")->click();
    clickVaccine(find<QTreeWidget>(returns, "deihoTreeView1"), kPox);
    find<QToolButton>(w.get(), "SpeedButtona5")->click();
    // The number waiting for the staged line: today's date, 20240315, between CU and 00.
    const QString pending = find<QLabel>(page, "Label4")->text();
    ASSERT_EQ(pending, QStringLiteral("CU2024031500"));
    // Meanwhile a journal row takes that number (no cuDanHo row holds it).
    addJournalRow(JournalRow().name(kPox).batch("SD02").type(3).qty(-1).note(pending).kind(1));
    // Balances the -1 above, so SD02 ends at 0 and not below it.
    addJournalRow(JournalRow().name(kPox).batch("SD02").type(0).qty(1).kind(1));

    sb.messages.clear();
    // Answers the confirmation question; the notice about the new number comes after it.
    sb.answer(QMessageBox::Yes);
    find<QToolButton>(page, "SpeedButton13")->click();
    // Not added to that note: the staged line gets a new number and waits for the next 确认出库.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select count(*) from rikau_n where ricudanho = ?"), {pending})
                  .value(0, 0)
                  .toInt(),
              1);
    // The new number starts with the old one and differs from it, so it is the old number with
    // something appended.
    const QString renewed = find<QLabel>(page, "Label4")->text();
    EXPECT_NE(renewed, pending);
    EXPECT_TRUE(renewed.startsWith(pending));
    // The question and the notice, in that order. The ASSERT keeps at(1) below within the list.
    ASSERT_EQ(sb.texts().size(), 2) << sb.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sb.texts().at(1),
              QStringLiteral("单号%1已被使用，已换成新单号%2，请再确认一次。").arg(pending, renewed));

    // Confirmed under the new number; the status bar and the journal show 流感疫苗 with it.
    find<QToolButton>(w.get(), "SpeedButtona7")->click();
    // Puts 水痘疫苗 back in the status bar, so the figures after the confirmation must have been set
    // by the confirmation or the return to the page.
    clickVaccine(find<QTreeWidget>(returns, "deihoTreeView1"), kPox);
    find<QToolButton>(w.get(), "SpeedButtona5")->click();
    sb.answer(QMessageBox::Yes);
    find<QToolButton>(page, "SpeedButton13")->click();
    // The line reached the journal under the new number, stored negative as an issue of 20.
    EXPECT_EQ(DataModule1->query(QStringLiteral("select su from rikau_n where ricudanho = ?"), {renewed}).value(0, 0).toInt(),
              -20);
    // Receipts and purchases 300; issues 145 and the 20 of the note.
    EXPECT_EQ(status(4), QStringLiteral("去年剩余：0 今年剩余：135  今年入库：300  今年出库：165 今天年总退苗：20 今年退苗剩余：0"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label13"))->text(), kFlu + QStringLiteral(" 流水帐"));
    auto* journal = find<DbGrid>(page, "zuDBGridEh1");
    // The confirmed issue is expected in the last row of the grid, so the grid was reloaded after
    // the confirmation.
    EXPECT_EQ(journal->value(journal->rowCount() - 1, QStringLiteral("ricudanho")).toString(), renewed);
}

// ---- quantity and date boxes -------------------------------------------------------------------

TEST_F(JournalEditTest, QuantityBoxesSayTheirLargestAndATypedDayThatDoesNotExistIsRefused)
{
    // Built directly with the main window as parent and worked without a modal loop, so the OK
    // button can be pressed repeatedly and yesOK read after each press.
    TinputcicuForm2 d(w.get());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto b = d.boxes();
    EXPECT_EQ(b.Edit9->toolTip(), QStringLiteral("最大999999999"));
    // The other boxes are filled so that the quantity is the only thing left to refuse; the same
    // entries pass below once it is in range.
    b.Edit1->setEditText(kFlu);
    b.Edit6->setText(QStringLiteral("LG01"));
    b.Edit14->setEditText(QStringLiteral("李四"));
    b.Edit15->setEditText(QStringLiteral("省疾控"));
    sb.messages.clear();
    // The first value does not fit a 32-bit integer, the second does and is just one above the
    // limit, so both a failed conversion and a plain comparison are covered.
    for (const char* q : {"99999999999999", "1000000000"}) {
        b.Edit9->setText(QLatin1String(q));
        d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_FALSE(d.yesOK) << q;
    }
    // One message for each value, since the list was cleared before the loop and not inside it.
    EXPECT_EQ(sb.texts(), (QStringList{"进库数量不能大于999999999！", "进库数量不能大于999999999！"}));
    // The limit itself is still allowed.
    b.Edit9->setText(QStringLiteral("999999999"));
    d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_TRUE(d.yesOK);

    // "2026-02-30" typed into the expiry box: refused, and the box keeps its date.
    TyicuForm2 line(w.get());
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    EXPECT_EQ(line.boxes().Edit2->toolTip(), QStringLiteral("最大999999999"));
    QDateEdit* expiry = line.boxes().DateTimePicker1;
    // A known date, different from everything typed below, so that a kept value can be recognised.
    expiry->setDate(QDate(2025, 6, 30));
    sb.messages.clear();
    expiry->setFocus();
    // Typing starts in the year and runs on through month and day, so the whole date can be keyed
    // in one go.
    expiry->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(expiry, QStringLiteral("20260230"));
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("日期“2026-02-30”不存在，请重新输入！")});
    EXPECT_EQ(expiry->date(), QDate(2025, 6, 30));
    // The same with its dashes; and a day that exists is taken as typed, with or without them.
    expiry->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(expiry, QStringLiteral("2026-02-30"));
    // Two copies of the message: the one from the digits alone is still in the list, and the
    // dashes add the second.
    EXPECT_EQ(sb.texts(), QStringList(2, QStringLiteral("日期“2026-02-30”不存在，请重新输入！")));
    EXPECT_EQ(expiry->date(), QDate(2025, 6, 30));
    for (const char* typed : {"20260228", "2026-02-27"}) {
        sb.messages.clear();
        // Back to the year for each round, because the previous typing ended in a later section.
        expiry->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(expiry, QLatin1String(typed));
        EXPECT_TRUE(sb.texts().isEmpty()) << typed;
        // The expected day is built from the last character typed: 8 gives 2026-02-28, 7 gives
        // 2026-02-27. The two days differ, so the second round cannot pass on the date left by the
        // first.
        EXPECT_EQ(expiry->date().toString(Qt::ISODate), QStringLiteral("2026-02-2") + QLatin1Char(typed[strlen(typed) - 1]));
    }
}

}  // namespace

/*
 * Shows one township's charged and free vaccine rows for a span of months, marks charged rows as
 * paid, exports the free list and prints fee slips. A click in the tree runs rowQuery for both
 * kinds and fills the two grids, plus the copy of the upper one that storePaidState edits.
 * Printing does not read the grids: loadSlipRows queries again into slipRows_, startPrintJob opens
 * the job, and printFeeSlip moves slipCursor_ on until the slip is full or the rows run out. Quit
 * ends the job after the last slip.
 */
#include "reports/fanxingUnit2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include "common/dialoglook.h"
#include "common/notePrint.h"
#include "common/printJob.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/ui.h"
#include "print/PrintDrv.h"
#include "reports/gridExport.h"
#include "reports/journalLists.h"
#include "reports/printerChoice.h"
#include "ui_fanxingUnit2.h"

namespace {

// A filter entry that contains this word switches the vaccine filter off in rowQuery.
const QString kNono = QStringLiteral("nono");
// Eleven rows fill the bands from T + 0.5 to T + 2.7 of a slip; the next band stays blank and the
// one from T + 2.9 holds the total.
constexpr int kSlipRows = 11;
// Top edges of the slots in inches. A slip is 3.1 high, so the third one ends at 8.08 + 3.1 =
// 11.18.
constexpr float kSlotTop[3] = {0.5f, 4.3f, 8.08f};
constexpr float kRuleLeft = 0.66f, kRuleRight = 7.56f;
// printFeeSlip repeats these positions as the right limits of its cells, so both must be changed
// together.
constexpr float kVerticalRules[] = {0.66f, 2.16f, 3.16f, 3.96f, 4.76f, 5.96f, 6.76f, 7.56f};

// Gives the same shape as strftime('%Y%m') in rowQuery, for instance 202403, which sorts as text
// in the order of time.
QString month(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

}  // namespace

QString formatMoney(qint64 fen)
{
    // The remainder keeps the sign, -1250 % 100 being -50, so negative amounts with a part of a
    // yuan are caught as well.
    if (fen % 100 != 0)
        return fenText(fen);
    // The sign is written apart from the digits: -2500 gives "-" and 25 and ".00", and 0 gives
    // "0.00".
    return (fen < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(fen / 100)) + QStringLiteral(".00");
}

QString formatMoney(double amount) { return formatMoney(amountFen(amount)); }

TfanxingForm2::TfanxingForm2(QWidget* parent) : QDialog(parent), ui(new Ui::TfanxingForm2)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialoglook::setPixelFont(this, QStringLiteral("宋体"), 12);
    ui->Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui->StatusBar1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui->Splitter1->setSizes({200, 904});
    ui->Splitter2->setSizes({300, 220});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("修改为已收费"));
    N1->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("修改备注"));
    N3->setObjectName(QStringLiteral("N3"));

    for (int w : {150, 150, 150, 50}) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setFixedWidth(w);
        ui->StatusBar1->addWidget(panel);
    }

    MWPrintObject1 = new TMWPrintObject(this);
    MWPrintObject1->setObjectName(QStringLiteral("MWPrintObject1"));
    MWPrintObject1->AutomaticPaging = false;
    MWPrintObject1->ShowProgress = true;
    MWPrintObject1->PrintPageNumbers = false;
    MWPrintObject1->setShowTotalPages(true);
    MWPrintObject1->ShowCancelBtn = false;
    // The slip positions in printFeeSlip are in inches and depend on this setting.
    MWPrintObject1->setMeasurement(mtInches);
    MWPrintObject1->AutoPageFeed = true;

    for (DbGrid* g : {ui->xanGridEh1, ui->DBGridEh1}) {
        // A scroll area reports this position relative to its viewport, so the viewport does the
        // mapping to the screen.
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& pos) { PopupMenu1->popup(g->viewport()->mapToGlobal(pos)); });
    }
    connect(ui->xanzenTreeView1, &QTreeWidget::itemClicked, this, [this] { xanzenTreeView1Click(); });
    connect(ui->xanGridEh1, &DbGrid::cellClick, this, [this] { xanGridEh1CellClick(); });
    connect(N1, &QAction::triggered, this, &TfanxingForm2::N1Click);
    connect(N3, &QAction::triggered, this, &TfanxingForm2::N3Click);
    connect(ui->NewSpeedButton1, &QToolButton::clicked, this, &TfanxingForm2::NewSpeedButton1Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfanxingForm2::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfanxingForm2::SpeedButton2Click);
    connect(ui->ComboBox1, &QComboBox::activated, this, &TfanxingForm2::ComboBox1Click);
    // Comes last because it fills the tree and runs the first queries through the widgets set up
    // above.
    FormCreate();
}

TfanxingForm2::~TfanxingForm2() = default;

void TfanxingForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, such as a restore after minimising. Together
    // with the flag this keeps the period the user picked when the window shows again.
    if (e->spontaneous() || shownOnce_)
        return;
    shownOnce_ = true;
    dialoglook::centreOnScreen(this);
    FormShow();
}

void TfanxingForm2::FormCreate()
{
    const QDate today = sysclock::today();
    // An interim period for the first lists; FormShow sets the real one.
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox1->setChecked(true);

    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setPixelSize(14);
    const QColor alternate = dbgrid::fromTColor(16765650);
    for (DbGrid* g : {ui->xanGridEh1, ui->DBGridEh1}) {
        g->setFont(gridFont);
        g->setEvenRowColor(alternate);
        g->clearRows();
    }
    dbgrid::Column price = dbgrid::col(QStringLiteral("sofei"), QStringLiteral("单价(元)"), 80);
    price.displayFormat = QStringLiteral("￥0.00");
    // The amount is column 4 counted from zero, and setFooterText and footerText use that number,
    // so moving the column means changing those calls too.
    ui->xanGridEh1->setColumns({
        dbgrid::textCol(QStringLiteral("cname"), QStringLiteral("疫苗名称"), QStringLiteral("小计"), 150),
        dbgrid::col(QStringLiteral("rikaudate"), QStringLiteral("出库日期"), 100),
        dbgrid::sumCol(QStringLiteral("su"), QStringLiteral("数量"), 70),
        price,
        dbgrid::col(QStringLiteral("xiji"), QStringLiteral("金额(元)"), 90),
        dbgrid::col(QStringLiteral("cuwanli"), QStringLiteral("领取人"), 90),
        dbgrid::col(QStringLiteral("yesshaoed"), QStringLiteral("是否交费"), 70),
        dbgrid::col(QStringLiteral("bazu"), QStringLiteral("备注"), 120),
    });
    ui->xanGridEh1->setFooterVisible(true);
    ui->DBGridEh1->setColumns({
        dbgrid::col(QStringLiteral("cname"), QStringLiteral("疫苗名称"), 150),
        dbgrid::col(QStringLiteral("rikaudate"), QStringLiteral("出库日期"), 100),
        dbgrid::col(QStringLiteral("su"), QStringLiteral("数量"), 70),
        price,
        dbgrid::col(QStringLiteral("rucudawei"), QStringLiteral("地址"), 150),
        dbgrid::col(QStringLiteral("cuwanli"), QStringLiteral("领取人"), 90),
        dbgrid::col(QStringLiteral("yesshaoed"), QStringLiteral("是否交费"), 70),
        dbgrid::col(QStringLiteral("bazu"), QStringLiteral("备注"), 120),
    });
    ui->DBGridEh1->setFooterVisible(false);

    buildTownshipTree();
    fillPrinterList();
    fillVaccineFilter();
}

void TfanxingForm2::buildTownshipTree()
{
    ui->xanzenTreeView1->clear();
    // Holds the same names in the same order as the tree; SpeedButton1Click prints from it.
    aabb.clear();
    // This item has no parent, which is how selectedTownship tells the heading from a township.
    auto* root = new QTreeWidgetItem(ui->xanzenTreeView1, QStringList{QStringLiteral("乡镇名称")});
    root->setData(0, Qt::UserRole, 0);
    QTreeWidgetItem* last = nullptr;
    for (const QString& name : journallists::issueUnits()) {
        last = new QTreeWidgetItem(root, QStringList{name});
        aabb.append(name);
    }
    root->setExpanded(true);
    // The last township starts out selected. Without any units nothing is selected and the grids
    // stay empty.
    if (last) {
        ui->xanzenTreeView1->setCurrentItem(last);
        // setCurrentItem emits no itemClicked, so the lists are filled by a direct call.
        xanzenTreeView1Click();
    }
}

void TfanxingForm2::fillVaccineFilter()
{
    ui->ComboBox2->clear();
    // Carries the kNono word, so the default choice adds no condition.
    ui->ComboBox2->addItem(QStringLiteral("nono(不过滤)"));
    const ResultSet r = DataModule1->query(QStringLiteral("select * from sanbintype_zi order by clindex"));
    for (int i = 0; i < r.rowCount(); ++i)
        ui->ComboBox2->addItem(r.value(i, QStringLiteral("cname")).toString());
    ui->ComboBox2->setCurrentIndex(0);
}

void TfanxingForm2::FormShow()
{
    // The end date is taken from yesterday, so on the 1st it still falls in the month just
    // finished. The start is the 1st of the month two back: on 1 May as on 15 May it is 1 March.
    const QDate today = sysclock::today();
    ui->DateTimePicker2->setDate(LastDayOfMonth(today.addDays(-1)));
    ui->DateTimePicker1->setDate(QDate(today.year(), today.month(), 1).addMonths(-2));
    // The first lists were made before the period was set.
    xanzenTreeView1Click();
}

QTreeWidgetItem* TfanxingForm2::selectedTownship() const
{
    // Null both when nothing is selected and when the heading is.
    QTreeWidgetItem* item = ui->xanzenTreeView1->currentItem();
    return item && item->parent() ? item : nullptr;
}

ResultSet TfanxingForm2::rowQuery(const QString& township, int kind) const
{
    // The months' own test, and the days they span, which the township's index finds.
    const QDate from = ui->DateTimePicker1->date(), to = ui->DateTimePicker2->date();
    // su is negative for an issue, so the factor -1 makes the amount positive: su -3 at 12.5 gives
    // 37.5.
    QString sql = QStringLiteral(
        "select *, su*sofei*(-1) as xiji from rikau_n where (ricutype=3 or ricutype=4) and yesnomain=? "
        "and strftime('%Y%m',rikaudate)>=? and strftime('%Y%m',rikaudate)<=? and rucudawei=? "
        "and rikaudate>=? and rikaudate<?");
    // The values follow the order of the question marks. Whole months count, not the picked days:
    // 15 March to 10 May 2024 gives 202403 to 202405, and days from 1 March up to but not
    // including 1 June.
    QVariantList values{kind,
                        month(from),
                        month(to),
                        township,
                        dateformats::storedDateText(QDate(from.year(), from.month(), 1)),
                        dateformats::storedDateText(QDate(to.year(), to.month(), 1).addMonths(1))};
    if (ui->CheckBox2->isChecked())
        sql += QStringLiteral(" and yesshaoed=0");
    const QString filter = ui->ComboBox2->currentText();
    if (!filter.contains(kNono)) {
        // The chosen vaccine is the one left out; the others stay listed. The value is appended
        // together with its placeholder to keep the two in step.
        sql += QStringLiteral(" and cname<>?");
        values.append(filter);
    }
    // The charged rows come in this order both in the upper grid and on the slips, as loadSlipRows
    // uses the same query.
    sql += kind == 1 ? QStringLiteral(" order by xainzhenyindex") : QStringLiteral(" order by cname");
    return DataModule1->query(sql, values);
}

void TfanxingForm2::xanzenTreeView1Click()
{
    const QTreeWidgetItem* item = selectedTownship();
    // A click on the heading keeps the lists of the township shown before.
    if (!item)
        return;
    try {
        // Both lists are read before either grid is touched, so a failure in the second cannot
        // leave grids of two different townships.
        const ResultSet charged = rowQuery(item->text(0), 1);
        const ResultSet free = rowQuery(item->text(0), 0);
        upperFields_ = charged.columns();
        // storePaidState changes this copy and feeds it back, and its dataRow is an index into it.
        upperRows_ = charged.rows();
        ui->xanGridEh1->setResult(charged);
        ui->DBGridEh1->setResult(free);
        // Each amount is rounded to fen before adding, so three rows of 0.1 yuan give 10 + 10 + 10
        // = 30 fen without drift from binary fractions.
        qint64 total = 0;
        for (int i = 0; i < charged.rowCount(); ++i)
            total += amountFen(charged.value(i, QStringLiteral("xiji")).toDouble());
        ui->xanGridEh1->setFooterText(4, formatMoney(total));
    } catch (const std::exception&) {
        // The lists stay as they were.
    }
}

void TfanxingForm2::xanGridEh1CellClick()
{
    // The menu text names what N1Click would do next, the opposite of the present state. An empty
    // value converts to 0 and reads as unpaid.
    const bool paid = ui->xanGridEh1->currentValue(QStringLiteral("yesshaoed")).toInt() == 1;
    N1->setText(paid ? QStringLiteral("修改为不有收费") : QStringLiteral("修改为已收费"));
}

// Writes the flag and remark to the journal first, then to the copy of the rows, and rebuilds the
// grid with its sort order, footer and cursor position as before.
void TfanxingForm2::storePaidState(int dataRow, const QVariant& yesshaoed, const QString& bazu)
{
    // indexOf gives -1 for a missing column; then nothing is written at all.
    const int cId = int(upperFields_.indexOf(QStringLiteral("ID"), 0));
    const int cPaid = int(upperFields_.indexOf(QStringLiteral("yesshaoed")));
    const int cRemark = int(upperFields_.indexOf(QStringLiteral("bazu")));
    if (cId < 0 || cPaid < 0 || cRemark < 0)
        return;
    // A reference into the copy, so the two assignments after the update change what the grid is
    // given.
    QVariantList& row = upperRows_[dataRow];
    try {
        DataModule1->exec(QStringLiteral("update rikau_n set yesshaoed=?, bazu=? where ID=?"),
                          {yesshaoed, bazu, row[cId]});
    } catch (const DbError& e) {
        // The row keeps showing what the journal still holds.
        ui::error(this, e.message());
        return;
    }
    row[cPaid] = yesshaoed;
    row[cRemark] = bazu;
    // The row stays listed, now with its new values.
    const int viewRow = ui->xanGridEh1->gridModel()->viewRow(dataRow);
    // Sort column, order and footer are taken before setRows loads the rows again, and put back
    // afterwards.
    const int sortCol = ui->xanGridEh1->sortColumn();
    const Qt::SortOrder order = ui->xanGridEh1->gridModel()->sortOrder();
    const QString footer = ui->xanGridEh1->footerText(4);
    ui->xanGridEh1->setRows(upperFields_, upperRows_);
    if (sortCol >= 0)
        ui->xanGridEh1->sortByColumn(sortCol, order);
    // The old total still holds, since the paid flag does not alter amounts and the row stays in
    // the list even while paid rows are being filtered out.
    ui->xanGridEh1->setFooterText(4, footer);
    // The cursor returns to the same line on screen. When the grid is sorted by a changed column,
    // another row may stand there now.
    ui->xanGridEh1->setCurrentDataRow(ui->xanGridEh1->gridModel()->dataRow(viewRow));
}

void TfanxingForm2::N1Click()
{
    const int row = ui->xanGridEh1->currentDataRow();
    if (row < 0)
        return;
    // Any value other than 1 counts as unpaid, an empty one included. The remark is replaced along
    // with the flag in both directions.
    if (ui->xanGridEh1->value(row, QStringLiteral("yesshaoed")).toInt() != 1)
        storePaidState(row, 1, QStringLiteral("已收费"));
    else
        storePaidState(row, 0, QStringLiteral("-"));
}

void TfanxingForm2::N3Click()
{
    const int row = ui->xanGridEh1->currentDataRow();
    if (row < 0)
        return;
    const QVariant paid = ui->xanGridEh1->value(row, QStringLiteral("yesshaoed"));
    // The flag goes back unchanged; what changes is the remark, which is set to the text that
    // belongs to the flag.
    storePaidState(row, paid, paid.toInt() == 1 ? QStringLiteral("已收费") : QStringLiteral("-"));
}

// ---- export ----------------------------------------------------------------------------------

void TfanxingForm2::SpeedButton2Click() { exportGrid(ui->DBGridEh1); }

void TfanxingForm2::exportGrid(DbGrid* grid)
{
    using gridexport::Format;
    struct Kind {
        const char* ext;
        Format format;
    };
    // In the same order as the entries of the filter string below, because the position of the
    // chosen filter is the index into this table.
    static const Kind kinds[] = {{"xls", Format::Xls}, {"txt", Format::Text}, {"csv", Format::Csv},
                                 {"htm", Format::Html}, {"rtf", Format::Rtf}};
    const QString filter = gridexport::qtFilter(QStringLiteral(
        "Excel 文档 (*.xls)|*.XLS|Text files (*.txt)|*.TXT|Comma separated values (*.csv)|*.CSV|HTML file "
        "(*.htm)|*.HTM|Word 文档 (*.rtf)|*.RTF"));
    QString chosen;
    QString name = ui::saveFileName(this, QString(), QString(), filter, &chosen);
    // Cancelling the file dialog ends here too, as it yields no name.
    if (name.trimmed().isEmpty())
        return;
    // The chosen filter picks the extension and the format; the first when none is reported.
    const int index = qMax(0, filter.split(QStringLiteral(";;")).indexOf(chosen));
    // The upper limit keeps the index inside the table should the filter list grow longer than it.
    const Kind* kind = &kinds[qMin<int>(index, std::size(kinds) - 1)];
    // Compares the last three letters without regard to case: "list.XLS" stays, "list" becomes
    // "list.xls", and "list.txt" with the Excel filter becomes "list.txt.xls".
    if (name.right(3).compare(QLatin1String(kind->ext), Qt::CaseInsensitive) != 0)
        name += QLatin1Char('.') + QLatin1String(kind->ext);
    // For Excel the overwrite question looks at the name spreadsheetName returns, while exportGrid
    // is still handed name itself.
    const QString target = kind->format == Format::Xls ? gridexport::spreadsheetName(name) : name;
    // Asked here because the extension may have been added after the file dialog closed, so that
    // dialog did not see the final name.
    if (QFileInfo::exists(target) &&
        ui::message(this, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("文件名已存在，是否覆盖   "),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
        return;
    try {
        // Override cursors are stacked, so each path has to restore exactly once; both do so
        // before their message appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        gridexport::exportGrid(*grid, name, kind->format);
        QApplication::restoreOverrideCursor();
        ui::message(this, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("导出成功  "),
                    QMessageBox::Ok);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ui::error(this, QString::fromUtf8(e.what()));
    }
}

// ---- printer choice --------------------------------------------------------------------------

void TfanxingForm2::fillPrinterList() { printerchoice::fillPrinterList(ui->ComboBox1); }

void TfanxingForm2::ComboBox1Click(int) { printerchoice::pickPrinter(ui->ComboBox1); }

// ---- printing --------------------------------------------------------------------------------

void TfanxingForm2::printPageSetup() { printjob::printPageSetup(*MWPrintObject1, BottomMargin); }

void TfanxingForm2::loadSlipRows(const QString& township)
{
    // Runs before the old rows are cleared; if it throws, the list and the cursor are as they
    // were.
    const ResultSet r = rowQuery(township, 1);
    slipRows_.clear();
    slipCursor_ = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        FeeRow f;
        f.cname = r.value(i, QStringLiteral("cname")).toString();
        f.rikaudate = dateformats::storedDateOrText(r.value(i, QStringLiteral("rikaudate")).toString());
        f.su = r.value(i, QStringLiteral("su")).toLongLong();
        const double price = r.value(i, QStringLiteral("sofei")).toDouble();
        f.sofeiFen = amountFen(price);
        // Counted from the unrounded price, not from sofeiFen. Eight doses at 0.125 yuan make 100
        // fen, whereas the rounded 13 fen times 8 would make 104.
        f.xijiFen = amountFen(double(-f.su) * price);
        f.cuwanli = r.value(i, QStringLiteral("cuwanli")).toString();
        f.bazu = r.value(i, QStringLiteral("bazu")).toString();
        slipRows_.push_back(f);
    }
}

bool TfanxingForm2::startPrintJob()
{
    // Running is asked of the class, not of this form's print object. On false no job is open, so
    // the callers return without Quit.
    if (TMWPrintObject::Running())
        return false;
    TestText = QStringLiteral("bounds.");
    BottomMargin = 10.5;
    return printjob::startJob(*MWPrintObject1, ui->CheckBox1->isChecked(), BottomMargin);
}

void TfanxingForm2::NewSpeedButton1Click()
{
    const QTreeWidgetItem* item = selectedTownship();
    if (!item || TMWPrintObject::Running())
        return;
    const QString name = item->text(0);
    try {
        loadSlipRows(name);
    } catch (const std::exception& e) {
        ui::error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!startPrintJob())
        return;
    // The second slot is used only when the first reports rows left, and it goes on from the
    // cursor: 15 rows print as 11 and 4. A township without rows still gets one slip with an empty
    // table and a zero total.
    if (printFeeSlip(name, 1, false))
        printFeeSlip(name, 2, false);
    MWPrintObject1->Quit();
}

void TfanxingForm2::SpeedButton1Click()
{
    // Any selected item will do, the heading included, since the townships come from aabb.
    if (!ui->xanzenTreeView1->currentItem() || TMWPrintObject::Running())
        return;
    // Every township's rows are read before the job starts, so a failure leaves no job half made.
    std::vector<std::pair<QString, std::vector<FeeRow>>> lists;
    try {
        for (const QString& name : aabb) {
            loadSlipRows(name);
            // The rows are moved out; loadSlipRows clears the vector before it fills it again.
            lists.emplace_back(name, std::move(slipRows_));
        }
    } catch (const std::exception& e) {
        ui::error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!startPrintJob())
        return;
    // Counts the slips of all townships together, so the next township takes the next free slot on
    // the page.
    int k = 0;
    bool newPage = false;
    for (auto& [name, rows] : lists) {
        slipRows_ = std::move(rows);
        slipCursor_ = 0;
        const int n = int(slipRows_.size());
        // Rounds up: 22 rows need 2 slips and 23 need 3. A township without rows gets none.
        const int slips = n / kSlipRows + (n % kSlipRows > 0 ? 1 : 0);
        for (int s = 0; s < slips; ++s) {
            // Turns k = 0, 1, 2, 3 into slots 1, 2, 3, 1.
            const int slot = (k + 1) % 3 == 0 ? 3 : (k + 1) % 3;
            printFeeSlip(name, slot, newPage);
            // Stays true from the first full page on. printFeeSlip heeds it in slot 1, so the page
            // turns when the fourth slip begins and no blank page follows the last one.
            if (slot == 3)
                newPage = true;
            ++k;
        }
    }
    MWPrintObject1->Quit();
}

bool TfanxingForm2::printFeeSlip(const QString& township, int slot, bool newPage)
{
    TMWPrintObject& p = *MWPrintObject1;
    // slot must be 1, 2 or 3; it is used as an index without a check.
    const float T = kSlotTop[slot - 1];
    // A new page (and its set-up) before a first slot when asked; progress, paging off, inches.
    beginNotePage(p, slot == 1 && newPage ? 1 : 0, BottomMargin);
    setNoteFont(p, 11, fsBold);
    p.WriteLineCenter(T + 0.05f, township + dateformats::storedDateText(ui->DateTimePicker1->date()) +
                                     QStringLiteral(" 到 ") + dateformats::storedDateText(ui->DateTimePicker2->date()) +
                                     QStringLiteral("疫苗收费表"));
    p.NextLine();
    p.Increment();

    p.DrawLine(kRuleLeft, T + 0.3f, kRuleRight, T + 0.3f, 1);
    p.DrawLine(kRuleLeft, T + 0.5f, kRuleRight, T + 0.5f, 1);
    // Thirteen rules from T + 0.7 to T + 3.1, the last at 0.7 + 0.2 * 12.
    for (int i = 0; i <= 12; ++i)
        p.DrawLine(kRuleLeft, T + 0.7f + 0.2f * i, kRuleRight, T + 0.7f + 0.2f * i, 1);
    for (float x : kVerticalRules)
        p.DrawLine(x, T + 0.3f, x, T + 3.1f, 1);

    setNoteFont(p, 10);
    const float titleY = T + 0.34f;
    p.WriteLine(0.76f, titleY, QStringLiteral("疫苗名称"));
    p.WriteLine(2.26f, titleY, QStringLiteral("领苗日期"));
    p.WriteLine(3.26f, titleY, QStringLiteral("领取数量"));
    p.WriteLine(4.01f, titleY, QStringLiteral("单价（元）"));
    p.WriteLine(4.81f, titleY, QStringLiteral("金额（元）"));
    p.WriteLine(6.06f, titleY, QStringLiteral("领取人"));
    p.WriteLine(6.86f, titleY, QStringLiteral("备注"));

    bool more = false;
    qint64 total = 0;
    int counter = 0;
    while (slipCursor_ < slipRows_.size()) {
        // The twelfth row ends the slip before it is drawn and before the cursor moves, so the
        // next slip begins with it.
        if (++counter > kSlipRows) {
            more = true;
            break;
        }
        const FeeRow& r = slipRows_[slipCursor_];
        // The counter starts at 1, putting the first row at T + 0.55 and the eleventh at T + 2.55.
        const float y = T + 0.35f + 0.2f * counter;
        // Each text ends a hair before the rule right of it.
        auto cell = [&](float x, float rule, const QString& t) { p.WriteLineFit(x, y, rule - 0.01f, t); };
        cell(0.76f, 2.16f, r.cname);
        cell(2.26f, 3.16f, r.rikaudate);
        // Issues are stored negative and shown positive.
        cell(3.26f, 3.96f, QString::number(-r.su) + (slot == 1 ? QStringLiteral(" 人份") : QString()));
        cell(4.06f, 4.76f, formatMoney(r.sofeiFen));
        cell(4.86f, 5.96f, formatMoney(r.xijiFen));
        cell(6.06f, 6.76f, r.cuwanli);
        cell(6.86f, 7.56f, r.bazu);
        // Adds up this slip's rows, so a township spread over two slips gets a total on each.
        total += r.xijiFen;
        ++slipCursor_;
    }

    p.WriteLine(0.76f, T + 2.94f, QStringLiteral("合计"));
    p.WriteLineFit(4.86f, T + 2.94f, 5.96f - 0.01f, QStringLiteral("￥") + formatMoney(total));
    // A dashed line in the gap below the slip: 3.9 lies between the end of the first at 3.6 and
    // the second's top at 4.3, and 7.68 between 7.4 and 8.08. The third slot needs none.
    if (slot == 1 || slot == 2)
        p.WriteLine(0.1f, slot == 1 ? 3.9f : 7.68f, QString(108, QLatin1Char('-')));
    return more;
}

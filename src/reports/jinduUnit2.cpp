/*
 * Drives the vaccine progress window: it sums the stock movements in rikau_n into one row per
 * vaccine, prints that table as a fixed form, and lists and prints the own unit's charged
 * vaccines. The vaccine names in ComboBox1 feed buildProgressRows, whose rows become text in
 * ListView1, and the form is printed from that text, so the table has to be filled before
 * printing. The charged list goes from a query into DBGridEh1, and paintGridPages draws it for
 * both the preview and the direct print. The form is laid out in inches through MWPrintObject1,
 * while the grid is laid out in device dots.
 */
#include "reports/jinduUnit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "common/printJob.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"
#include "print/PrintCanvas.h"
#include "print/printers.h"
#include "reports/printerChoice.h"
#include "ui_jinduUnit2.h"

namespace {

// Tied to the coordinates in pageHead: 23 bands of 0.3 inch below 1.42 end at 1.42 + 6.9 = 8.32,
// where the vertical rules stop, and the notes of pageFoot start at 8.42. Another count needs all
// of these moved.
constexpr int kRowsPerPage = 23;

// The two yesnomain values that make up one class. The charged list in BitBtn4Click spells out the
// same pair, 1 and 3, in its own SQL, so a change here has to be made there too.
QVariantList kindsOf(bool freeClass) { return freeClass ? QVariantList{0, 2} : QVariantList{1, 3}; }

// Has to give the same shape as strftime('%Y%m') in ownRabiesIssues, because the two are compared
// as text: a day in March 2024 gives "202403".
QString monthText(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

}  // namespace

// The order is a contract with printProgressTable, which reads the cells by position: 0 to 6 are
// the name and the main figures, 12 is borrowed and 13 is givenBack. The constant zeros at 8 to 11
// hold the later positions in place.
QStringList ProgressRow::cells() const
{
    auto t = [](qint64 v) { return QString::number(v); };
    return {cname, t(carried), t(in), t(inYear), t(out), t(outYear), t(remaining), t(fromLower),
            t(0), t(0), t(0), QStringLiteral("0"), t(borrowed), t(givenBack), t(toUpper), t(scrapped)};
}

// Returns one row per name, in the order of names, even for a vaccine without any movement. S
// gives the first month and the start of the year, E the last month and the last day. A database
// error leaves as DbError and no partial result is returned.
std::vector<ProgressRow> buildProgressRows(const QStringList& names, const QDate& S, const QDate& E, bool freeClass)
{
    const auto hold = DataModule1->hold();
    // Every figure of a vaccine in one pass over its rows (the index on cname and rikaudate holds
    // all the columns read). Periods are text ranges on the stored "yyyy-mm-dd" dates.
    const QVariantList k = kindsOf(freeClass);
    // The upper bounds are the first day after the period and are compared with "<", so month
    // lengths never matter. For S = 2024-12-05 and E = 2024-12-20: m1 is 2024-12-01, m1End and
    // m2End are both 2025-01-01, j is 2024-01-01 and eEnd is 2024-12-21.
    const QString m1 = dateformats::storedDateText(QDate(S.year(), S.month(), 1));           // month M1
    const QString m1End = dateformats::storedDateText(QDate(S.year(), S.month(), 1).addMonths(1));
    const QString m2End = dateformats::storedDateText(QDate(E.year(), E.month(), 1).addMonths(1));  // after month M2
    const QString j = dateformats::storedDateText(QDate(S.year(), 1, 1));
    const QString eEnd = dateformats::storedDateText(E.addDays(1));
    const QString s = dateformats::storedDateText(S);
    // The position of each sum is its index in the num(f, ...) calls below, so a sum added in the
    // middle shifts every later figure. Incoming and outgoing quantities share the column su and
    // are told apart by its sign. The last sum has no class filter and no lower date bound: it
    // takes every row of the vaccine up to E.
    const QString sql = QStringLiteral(
        "select "
        "sum(case when yesnomain in (:k0,:k1) and ricutype=2 and rikaudate>=:m1 and rikaudate<:m1end then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype=2 and rikaudate>=:j and rikaudate<:eend then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype=6 and rikaudate>=:m1 and rikaudate<:m1end then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype=5 and rikaudate>=:m1 and rikaudate<:m1end then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and rikaudate>=:nodate and rikaudate<:m1 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (0,1,3,4) and rikaudate>=:m1 and rikaudate<:m2end and su>0 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (0,1,3,4) and rikaudate>=:m1 and rikaudate<:m2end and su<0 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (0,1,3,6,5,4) and rikaudate>=:j and rikaudate<:eend and su>0 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (0,1,3,6,5,4) and rikaudate>=:j and rikaudate<:eend and su<0 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (7,8) and rikaudate>=:s and rikaudate<:eend and su>0 then su else 0 end),"
        "sum(case when yesnomain in (:k0,:k1) and ricutype in (7,8) and rikaudate>=:s and rikaudate<:eend and su<0 then su else 0 end),"
        "sum(case when rikaudate<=:e then su else 0 end) "
        "from rikau_n where cname=:v");
    // An aggregate without "group by" returns one row even when nothing matches, but its sums are
    // then null. Reading row 0 is therefore valid for an unknown vaccine, and null becomes 0.
    auto num = [](const ResultSet& r, int c) { return r.value(0, c).isNull() ? 0 : r.value(0, c).toLongLong(); };
    std::vector<ProgressRow> rows;
    rows.reserve(size_t(names.size()));
    for (const QString& v : names) {
        const ResultSet f = DataModule1->query(
            sql, QVariantMap{{QStringLiteral("v"), v},
                             {QStringLiteral("k0"), k[0]},
                             {QStringLiteral("k1"), k[1]},
                             {QStringLiteral("m1"), m1},
                             {QStringLiteral("m1end"), m1End},
                             {QStringLiteral("m2end"), m2End},
                             {QStringLiteral("j"), j},
                             {QStringLiteral("eend"), eEnd},
                             {QStringLiteral("s"), s},
                             {QStringLiteral("e"), dateformats::storedDateText(E)},
                             {QStringLiteral("nodate"), dateformats::kNoDateBelow}});
        // The stock sums give ints; the figures keep their range.
        const qint64 r = num(f, 0), r2 = num(f, 1), b = num(f, 2), sc = num(f, 3);
        // A negative balance before the first month is shown as 0. Rows whose stored date sorts
        // below kNoDateBelow are left out of this sum.
        const int carried = qMax(0, int(num(f, 4)));
        const int in = int(num(f, 5)), out = -int(num(f, 6));
        const int inYear = int(num(f, 7)), outYear = int(num(f, 8));
        ProgressRow row;
        row.cname = v;
        row.carried = carried;
        row.in = in;
        row.inYear = inYear;
        // The sum of negative quantities was turned positive above; r, b and sc are then
        // subtracted with their own signs. With an outgoing sum of -100, r = 10, b = -5 and sc =
        // -2, out is 100 - 10 + 5 + 2 = 97.
        row.out = qint64(out) - r - b - sc;
        // Only r2 is taken off here, because the yearly sum already includes types 5 and 6;
        // subtracting those as well would count them twice.
        row.outYear = -qint64(outYear) - r2;
        row.remaining = std::max<qint64>(0, num(f, 11));
        row.fromLower = r;
        row.borrowed = int(num(f, 9));
        row.givenBack = int(num(f, 10));
        // toUpper, scrapped and givenBack keep the sign of their stored sums; unlike out, they are
        // not turned positive for display.
        row.toUpper = b;
        row.scrapped = sc;
        rows.push_back(row);
    }
    return rows;
}

// Quantities issued in one month, given as "yyyyMM", summed per vaccine. Outgoing stock is
// negative in su, so the factor -1 makes the result positive: rows of -3 and -2 give 5. The two
// instr tests match the text anywhere in the column, while bazu has to be exactly "-".
std::vector<std::pair<QString, qint64>> ownRabiesIssues(const QString& month)
{
    const ResultSet r = DataModule1->query(
        QStringLiteral("select cname, sum(su)*-1 from rikau_n where strftime('%Y%m',rikaudate)=? and bazu=? "
                       "and instr(rucudawei,?)>0 and ricutype between 2 and 4 and instr(cname,?)>0 "
                       "group by cname order by cname"),
        {month, QStringLiteral("-"), QStringLiteral("结防"), QStringLiteral("狂")});
    std::vector<std::pair<QString, qint64>> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.emplace_back(r.value(i, 0).toString(), r.value(i, 1).toLongLong());
    return out;
}

// ---- grid printing --------------------------------------------------------------------------

void paintGridPages(QPainter& painter, const QRectF& pageRect, double dpi, const dbgrid::DbGrid& grid,
                    const GridPrintLayout& layout, const std::function<void()>& newPage)
{
    // Dots per millimetre. All lengths below are in device dots, so the same code serves a screen
    // preview and a printer with a different resolution.
    const double mm = dpi / 25.4;
    const QRectF area = pageRect.adjusted(layout.marginMm * mm, layout.marginMm * mm, -layout.marginMm * mm,
                                          -layout.marginMm * mm);
    // Turns points into dots: size 9 at 600 dpi becomes 75.
    auto font = [dpi](int size, TFontStyles style) {
        return printQFont(TFont{QStringLiteral("Tahoma"), size, style, clBlack}, int(size * dpi / 72));
    };
    const QFont headerFont = font(12, fsBold), titleFont = font(10, 0), cellFont = font(9, 0),
                titleRowFont = font(9, fsBold);

    const dbgrid::Model* model = grid.gridModel();
    const int columns = model->columnCount();
    double total = 0;
    std::vector<double> widths;
    // Screen widths serve only as proportions, scaled so that the table fills the printable width:
    // columns of 100 and 300 on 1000 dots become 250 and 750. The minimum of 20 keeps a hidden or
    // very narrow column from shrinking to nothing.
    for (int c = 0; c < columns; ++c) {
        widths.push_back(std::max(20, grid.columnWidth(c)));
        total += widths.back();
    }
    for (double& w : widths)
        w = w / total * area.width();
    const double rowHeight = QFontMetricsF(cellFont).height() * 1.5;
    const double pad = 1.0 * mm;

    // Draws one bordered row for titles, data and footer alike, so their columns line up.
    // QStringList::value gives an empty text for a missing index, so a short list leaves empty
    // cells instead of failing.
    auto drawRow = [&](double y, const QStringList& texts, const QFont& f) {
        painter.setFont(f);
        double x = area.left();
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[size_t(c)], rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft, texts.value(c));
            x += widths[size_t(c)];
        }
    };
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QStringList footer;
    for (int c = 0; c < columns; ++c)
        footer << model->footerText(c);

    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    double y = 0;
    // Draws the header, the title and the column titles, and leaves y at the first data row. It
    // sets pen and fonts itself, so a page does not depend on what the previous page or newPage
    // left in the painter.
    auto pageTop = [&] {
        painter.setPen(pen);
        painter.setFont(headerFont);
        const double h = QFontMetricsF(headerFont).height();
        painter.drawText(QRectF(area.left(), area.top(), area.width(), h), Qt::AlignCenter, layout.header);
        y = area.top() + h * 1.5;
        painter.setFont(titleFont);
        const double t = QFontMetricsF(titleFont).height();
        painter.drawText(QRectF(area.left(), y, area.width(), t), Qt::AlignCenter, layout.title);
        y += t * 1.5;
        drawRow(y, titles, titleRowFont);
        y += rowHeight;
    };
    // The caller has already opened the first page, so newPage is called only for the following
    // ones.
    pageTop();
    const int rows = model->rowCount();
    // The extra pass with r == rows belongs to the footer, which thus goes through the same
    // page-break test as a data row and cannot be drawn below the printable area.
    for (int r = 0; r <= rows; ++r) {
        if (y + rowHeight > area.bottom()) {
            // newPage has to come before pageTop; otherwise the headings would be drawn over the
            // rows of the full page.
            newPage();
            pageTop();
        }
        if (r == rows) {
            if (grid.footerVisible())
                drawRow(y, footer, titleRowFont);
            break;
        }
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts << model->cellText(r, c);
        drawRow(y, texts, cellFont);
        y += rowHeight;
    }
}

// ---- the window -----------------------------------------------------------------------------

TjinduForm2::TjinduForm2(QWidget* parent, const QString& captionPrefix)
    : QDialog(parent), Fcaption(captionPrefix), ui(new Ui::TjinduForm2)
{
    ui->setupUi(this);

    connect(ui->CheckBox3, &QCheckBox::clicked, this, &TjinduForm2::CheckBox3Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TjinduForm2::BitBtn1Click);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TjinduForm2::SpeedButton1Click);
    // activated fires only on a choice by the user, so filling a combo box or setting its index in
    // code does not run these handlers.
    connect(ui->ComboBox2, qOverload<int>(&QComboBox::activated), this, &TjinduForm2::ComboBox2Click);
    connect(ui->ComboBox1, qOverload<int>(&QComboBox::activated), this, &TjinduForm2::ComboBox1Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TjinduForm2::BitBtn4Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TjinduForm2::BitBtn3Click);
    FormCreate();
}

TjinduForm2::~TjinduForm2() = default;

void TjinduForm2::FormCreate()
{
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet3), false);
    ui->ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui->ListView1->setColumnWidth(0, 120);
    for (int c = 1; c < ui->ListView1->columnCount(); ++c)
        ui->ListView1->setColumnWidth(c, 70);

    dbgrid::Column fifth;  // no title, no field
    // The field names have to match the result columns of the query in BitBtn4Click; xiji exists
    // only as an alias computed there.
    ui->DBGridEh1->setColumns(
        {dbgrid::textCol(QStringLiteral("cuwanli"), QStringLiteral("姓名"), QStringLiteral("小计"), 90),
         dbgrid::col(QStringLiteral("cname"), QStringLiteral("疫苗名称"), 140),
         dbgrid::col(QStringLiteral("rikaudate"), QStringLiteral("拿苗时间"), 100),
         dbgrid::col(QStringLiteral("danwei"), QStringLiteral("单位"), 60),
         fifth,
         dbgrid::col(QStringLiteral("sofei"), QStringLiteral("单价"), 70),
         dbgrid::col(QStringLiteral("xiji"), QStringLiteral("总金额"), 80),
         dbgrid::col(QStringLiteral("bazu"), QStringLiteral("备注"), 120)});
    ui->DBGridEh1->setFooterVisible(true);
    fillPrinterList();
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
}

void TjinduForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs once, on the first show asked for by the program. Spontaneous events, such as
    // restoring a minimized window, and later shows leave the chosen dates and the vaccine list
    // alone.
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TjinduForm2::FormShow()
{
    const QDate today = sysclock::today();
    // Presets the whole previous month. Going to day 1 before stepping back makes the result
    // independent of today's day, and addMonths carries the year: on 2024-01-15 the range is
    // 2023-12-01 to 2023-12-31.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate last = LastDayOfMonth(first);
    ui->DateTimePicker1->setDate(first);
    ui->DateTimePicker3->setDate(first);
    ui->DateTimePicker2->setDate(last);
    ui->DateTimePicker4->setDate(last);
    fillVaccineList(0);
}

// ComboBox1 also serves as the list of vaccines that BitBtn1Click calculates, so what is left out
// here is missing from the table. It is cleared before the query, so a failed query leaves it
// empty instead of showing the other class.
void TjinduForm2::fillVaccineList(int ctype)
{
    ui->ComboBox1->clear();
    try {
        const ResultSet r = DataModule1->query(
            QStringLiteral("select * from sanbintype_zi where ctype=? group by cname order by clindex"), {ctype});
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString name = r.value(i, QStringLiteral("cname")).toString();
            if (!name.isEmpty())
                ui->ComboBox1->addItem(name);
        }
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
    if (ui->ComboBox1->count() > 0)
        ui->ComboBox1->setCurrentIndex(0);
}

// Checked means ctype 0, the free class. BitBtn1Click passes the same box to buildProgressRows,
// which keeps the names and the movements counted for them in the same class.
void TjinduForm2::CheckBox3Click() { fillVaccineList(ui->CheckBox3->isChecked() ? 0 : 1); }

void TjinduForm2::BitBtn1Click()
{
    // Cleared first, so after a database error the table is empty and old figures cannot be taken
    // for the new period.
    ui->ListView1->clear();
    QStringList names;
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        names << ui->ComboBox1->itemText(i);
    try {
        const std::vector<ProgressRow> rows = buildProgressRows(
            names, ui->DateTimePicker1->date(), ui->DateTimePicker2->date(), ui->CheckBox3->isChecked());
        // The items are created only after every row has been calculated, and addTopLevelItems
        // hands their ownership to the tree.
        QList<QTreeWidgetItem*> items;
        for (const ProgressRow& r : rows)
            items << new QTreeWidgetItem(r.cells());
        ui->ListView1->addTopLevelItems(items);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TjinduForm2::fillPrinterList() { printerchoice::fillPrinterList(ui->ComboBox2); }

void TjinduForm2::ComboBox2Click() { printerchoice::pickPrinter(ui->ComboBox2); }

void TjinduForm2::printPageSetup() { printjob::printPageSetup(MWPrintObject1, BottomMargin); }

void TjinduForm2::SpeedButton1Click()
{
    BottomMargin = 10.5;
    // When startJob returns false nothing is drawn and Quit is not called; otherwise Quit has to
    // follow the last page.
    if (!printjob::startJob(MWPrintObject1, ui->CheckBox2->isChecked(), BottomMargin))
        return;
    printProgressTable();
    MWPrintObject1.Quit();
}

// Draws the title, the ruling and the headings of one page, and leaves the font at size 11 for the
// rows. It has to run after each NewPage, as each page carries the full form.
void TjinduForm2::pageHead(const QDate& S)
{
    TMWPrintObject& p = MWPrintObject1;
    p.ProgressBarInc = 2;
    p.UpdateBar(0);
    // The page breaks come from the row count in printProgressTable, so the print object must not
    // start pages by itself.
    p.AutomaticPaging = false;
    p.SetAutoPaging(false);
    p.SetMeasure(mtInches);
    p.SetFontInfo(TFont{QStringLiteral("宋体"), 14, fsBold, clBlack});
    p.WriteLineCenter(0.51f, QString::number(S.year()) + QStringLiteral("年度第 ") + QString::number(S.month()) +
                                 QStringLiteral("次国家免疫规划疫苗和注射器使用进度报表"));
    p.NextLine();
    p.Increment();

    const float left = 0.66f, right = 7.56f, top = 0.86f, sub = 1.11f, bottom = 8.32f;
    p.DrawLine(left, top, right, top, 1);
    // One rule more than there are rows: k = 0 closes the heading and k = 23 is the bottom line at
    // 8.32.
    for (int k = 0; k <= kRowsPerPage; ++k) {
        const float y = 1.42f + 0.3f * float(k);
        p.DrawLine(left, y, right, y, 1);
    }
    for (float x : {0.66f, 2.16f, 2.86f, 3.86f, 4.86f, 5.46f, 6.06f, 7.06f, 7.56f})
        p.DrawLine(x, top, x, bottom, 1);
    // These rules start at sub instead of top, because they split a column into two halves under
    // one shared heading. The two short horizontal rules below separate that heading from its
    // halves.
    for (float x : {3.36f, 4.36f, 6.56f})
        p.DrawLine(x, sub, x, bottom, 1);
    p.DrawLine(2.86f, sub, 4.86f, sub, 1);
    p.DrawLine(6.06f, sub, 7.06f, sub, 1);

    p.SetFontInfo(TFont{QStringLiteral("宋体"), 11, 0, clBlack});
    const struct {
        float x, y;
        const char* text;
    } heads[] = {
        {1.00f, 1.06f, "疫苗名称"}, {2.33f, 0.96f, "上次"}, {2.26f, 1.16f, "结余数"},
        {2.96f, 0.88f, "疫苗入库数"}, {2.96f, 1.21f, "本次"}, {3.46f, 1.21f, "累计"},
        {3.96f, 0.88f, "疫苗出库数"}, {3.96f, 1.21f, "本次"}, {4.46f, 1.21f, "累计"},
        {5.03f, 0.96f, "剩余"}, {4.96f, 1.16f, "库存数"},
        {5.58f, 0.88f, "下期"}, {5.58f, 1.06f, "计划"}, {5.51f, 1.23f, "领取数"},
        {6.16f, 0.88f, "接种人次数"}, {6.16f, 1.21f, "本次"}, {6.66f, 1.21f, "累计"},
        {7.16f, 0.96f, "损耗"}, {7.16f, 1.16f, "系数"},
    };
    for (const auto& h : heads)
        p.WriteLine(h.x, h.y, QString::fromUtf8(h.text));
}

void TjinduForm2::pageFoot(const QDate& S, int pageNumber, bool last)
{
    TMWPrintObject& p = MWPrintObject1;
    p.SetFontSize(10);
    static const char* const lines[] = {
        "填写说明：1、乡级接种单位单月10日前向当地疾控机构报告，“上次结余数”指上期“剩余库存数”；“疫苗入",
        "库数”和“疫苗出库数”是指疫苗进出库数，“”指当期末剩余库存数；“本次”是指当期的情况；“",
        "累计”是指当年的累计。“接种人次数”指接疫苗的实际人次数；“损耗系数”=累计出库数/累计接种人",
        "次数。3、“下期计划领取数”是指2个月后计划领取的疫苗数。例如此时为9月20日，“下期计划领取数”是指日",
        "月份疫苗计划领取数。4、乙肝疫苗、无细胞百白破疫苗、注射器单位为“支”，其余疫苗单位为“人份”。",
    };
    float y = 8.42f;
    for (const char* line : lines) {
        p.WriteLine(0.66f, y, QString::fromUtf8(line));
        y += 0.2f;
    }
    // addMonths carries the year, so a December start prints the following year with month 1.
    const QDate next = S.addMonths(1);
    p.WriteLine(0.66f, 9.82f,
                QStringLiteral("填报日期：   ") + QString::number(next.year()) + QStringLiteral(" 年 ") +
                    QString::number(next.month()) + QStringLiteral(" 月 ") + QString::number(S.day()) +
                    QStringLiteral(" 日   填报单位（签章）：      填报人（签章）：") + LoginDisplayName);
    // The list of own rabies vaccine issues appears only on the last page, and only when the
    // caption prefix given to the constructor contains this text. It covers the month of S,
    // whatever the end date is.
    if (last && Fcaption.contains(QStringLiteral("澄岭"))) {
        p.SetFontSize(9);
        p.WriteLine(0.76f, 10.76f, QStringLiteral("本单位狂免："));
        float ry = 11.0f;
        for (const auto& [cname, n] : ownRabiesIssues(monthText(S))) {
            p.WriteLine(1.06f, ry, cname + QStringLiteral(":") + QString::number(n) + QStringLiteral(" 人份"));
            ry += 0.23f;
        }
    }
    p.WriteLineRight(11.3f, QString::number(pageNumber) + QStringLiteral(" 页"));
}

// Prints the rows as they stand in ListView1, while the date on the form is read from the picker
// now. An empty table still gives one page with head and foot.
void TjinduForm2::printProgressTable()
{
    TMWPrintObject& p = MWPrintObject1;
    const QDate S = ui->DateTimePicker1->date();
    int page = 1;
    pageHead(S);
    int r = 0;
    for (int i = 0; i < ui->ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->ListView1->topLevelItem(i);
        // 0.1 inch below the upper rule of the band, which pageHead draws at 1.42 + 0.3 * r. For r
        // = 2 the text is at 2.12 and the band runs from 2.02 to 2.32.
        const float y = 1.52f + 0.3f * float(r);
        p.SetFontSize(11);
        // Each text ends a hair before the rule right of it; the band runs from y - 0.10 to y + 0.20.
        const struct {
            float x, rule;
        } cells[] = {{0.71f, 2.16f}, {2.28f, 2.86f}, {2.91f, 3.36f}, {3.41f, 3.86f},
                     {3.91f, 4.36f}, {4.41f, 4.86f}, {4.91f, 5.46f}};
        // A long name may take two lines of its band rather than shrink.
        p.WriteCellFit(cells[0].x, y, cells[0].rule - 0.01f, y - 0.10f, y + 0.20f, item->text(0));
        for (int c = 1; c < 7; ++c)
            p.WriteLineFit(cells[c].x, y, cells[c].rule - 0.01f, item->text(c));
        // Borrowed and returned quantities have no column of their own on the form; they go, with
        // a label, into the two halves between 6.06 and 7.06. The first number is the position in
        // ProgressRow::cells.
        const struct {
            int column;
            float x, rule;
            const char* label;
        } borrowing[] = {{12, 6.11f, 6.56f, "借苗："}, {13, 6.61f, 7.06f, "还苗："}};
        for (const auto& b : borrowing) {
            const QString v = item->text(b.column);
            // The comparison is on text and works because cells() writes a zero as exactly "0";
            // another number format would make empty entries appear.
            if (v == QLatin1String("0"))
                continue;
            p.SetFontSize(9);
            p.WriteLinesFit(b.x, {y - 0.06f, y + 0.07f}, b.rule - 0.01f, y - 0.10f, y + 0.20f,
                            {QString::fromUtf8(b.label), v});
            // Back to the row size, as the second entry and the next row expect it.
            p.SetFontSize(11);
        }
        // The foot has to be written before NewPage, while the full page is still open, and r
        // restarts with the new head. With 30 rows, page 1 takes 23 and page 2 takes 7.
        if (++r == kRowsPerPage) {
            pageFoot(S, page, false);
            p.NewPage();
            ++page;
            pageHead(S);
            r = 0;
        }
    }
    pageFoot(S, page, true);
}

// ---- the own unit's charged vaccines --------------------------------------------------------

void TjinduForm2::BitBtn4Click()
{
    try {
        // Both dates are included by "between". The amount turns outgoing stock positive: su = -10
        // at a price of 12.5 gives xiji = 125. If the query fails, setResult is not reached and
        // the grid keeps its previous rows.
        const ResultSet r = DataModule1->query(
            QStringLiteral("select *, round(su*sofei*-1, 2) as xiji from rikau_n where ricutype in (3,4) "
                           "and yesnomain in (1,3) and rikaudate between ? and ? and instr(rucudawei,?)>0 "
                           "group by ID order by cuwanli"),
            {dateformats::storedDateText(ui->DateTimePicker3->date()), dateformats::storedDateText(ui->DateTimePicker4->date()),
             QStringLiteral("本单位")});
        ui->DBGridEh1->setResult(r);
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

// Reads the dates from the pickers at the moment of the call, so the title shows their present
// values even if the grid was filled earlier.
GridPrintLayout TjinduForm2::gridPrintLayout() const
{
    GridPrintLayout l;
    l.header = QStringLiteral("本单位领苗情况");
    l.title = dateformats::storedDateText(ui->DateTimePicker3->date()) + QStringLiteral("  到  ") + dateformats::storedDateText(ui->DateTimePicker4->date());
    return l;
}

void TjinduForm2::BitBtn3Click()
{
    if (!ui->CheckBox1->isChecked()) {
        printGridNow();
        return;
    }
    const QString name = printers::Printer().PrinterName();
    QPrinter printer(QPrinter::HighResolution);
    // A name that Qt does not list is not set; the QPrinter then stays on the printer it was
    // created with.
    if (QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    const GridPrintLayout layout = gridPrintLayout();
    // The preview may ask for painting again, for instance after a change of page setup, so each
    // call makes its own painter and reads the resolution anew. layout is captured by reference
    // and has to live as long as the dialog runs.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &layout](QPrinter* pr) {
        QPainter painter(pr);
        // Only the size of the printable area is used, since the painter's origin already lies at
        // its top left corner.
        const QRectF page(QPointF(0, 0), pr->pageLayout().paintRectPixels(pr->resolution()).size());
        paintGridPages(painter, page, pr->resolution(), *ui->DBGridEh1, layout, [pr] { pr->newPage(); });
    });
    ui::exec(&preview);
}

void TjinduForm2::printGridNow()
{
    auto& printer = printers::Printer();
    // The printer object is shared with other code, so its settings are saved here and put back on
    // both ways out: when BeginDoc fails and after EndDoc. The portrait setting has to be made
    // before BeginDoc, which starts the job.
    const printers::TDevMode saved = printer.GetPrinter();
    printer.SetPrinter(printers::TDevMode{9, printers::DMORIENT_PORTRAIT});
    printer.Title = windowTitle();
    if (!printer.BeginDoc()) {
        printer.SetPrinter(saved);
        ui::info(this, QStringLiteral("打印机没有安装."));
        return;
    }
    const printers::TDeviceCaps caps = printer.Caps();
    // The vertical resolution serves as dpi for both directions, so the layout assumes equal dots
    // per inch across and down.
    paintGridPages(*printer.Canvas()->Painter(), QRectF(QPointF(0, 0), caps.PrintableSize), caps.LogPixelsY,
                   *ui->DBGridEh1, gridPrintLayout(), [&printer] { printer.NewPage(); });
    printer.EndDoc();
    printer.SetPrinter(saved);
}

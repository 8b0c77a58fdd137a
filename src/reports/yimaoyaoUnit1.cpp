/*
 * Shows one vaccine's stock journal in a grid and prints it as a ruled landscape register. A click
 * on a vaccine in the tree loads its rows through journal::vaccineJournal into Fjournal, which
 * feeds both the grid and the printout. Printing first makes sure the previous year's closing
 * stock is stored, then walks Fjournal with Fcursor, sixteen rows to a page, while the running in
 * and out totals pass from page to page. The header table sets the vertical rules and also the
 * right edge of each printed cell.
 */
#include "reports/yimaoyaoUnit1.h"
#include "ui_yimaoyaoUnit1.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidgetItem>

#include "common/notePrint.h"
#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"
#include "reports/printerChoice.h"

using namespace stockviews;

// ---- journal --------------------------------------------------------------------------------

namespace journal {

namespace {

// Each journal row with the first master row of its own vaccine and batch.
const QString kJournalSql = QStringLiteral(
    "select t1.*, c.dates, c.danwei, c.yiji, c.weigei, c.biweiho, c.bijianfa, c.zi, c.xiaohe, c.dahe, c.daxian, "
    "c.baozhang, case when t1.su > 0 then t1.su else 0 end as sui, case when t1.su < 0 then t1.su else 0 end as suo "
    "from rikau_n t1 left join rikau_ci c on c.ID = (select min(c2.ID) from rikau_ci c2 "
    "where c2.cname = t1.cname and c2.yibinho = t1.yibinho) where t1.cname = ?");

}  // namespace

// A year of 0 or less means every year. Each condition appends its placeholder and its parameter
// together, because the values are bound by position. The filters narrow only the rows returned,
// not the balance computed below.
Rows vaccineJournal(const QString& name, int year, bool townshipsOnly, bool byTownshipOrder)
{
    QString sql = kJournalSql;
    QVariantList params{name};
    if (year > 0) {
        sql += QStringLiteral(" and strftime('%Y', t1.rikaudate) = ?");
        // strftime('%Y') yields four-digit text, so the year is padded and compared as text.
        params << QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    }
    if (townshipsOnly) {
        sql += QStringLiteral(" and t1.rucudawei like ?");
        params << QStringLiteral("%卫生院%");
    }
    sql += byTownshipOrder ? QStringLiteral(" order by t1.xainzhenyindex, t1.ID") : QStringLiteral(" order by t1.ID");

    // Both queries run under one hold, so that no write falls between them and the balances belong
    // to the rows shown.
    const auto hold = DataModule1->hold();
    const ResultSet r = DataModule1->query(sql, params);
    // The balance runs over every row of the vaccine, shown or not, in ID order.
    const ResultSet all = DataModule1->query(QStringLiteral("select ID, su from rikau_n where cname = ? order by ID"), {name});
    // Quantities 100, -30 and 50 give balances 100, 70 and 120. If a filter hides the second row,
    // the other two still read 100 and 120.
    const QVector<qint64> sums = runningSums(all, 1);
    QHash<qint64, qint64> balance;
    balance.reserve(all.rowCount());
    for (int i = 0; i < all.rowCount(); ++i)
        balance.insert(all.value(i, 0).toLongLong(), sums.at(i));

    Rows rows = rowsOf(r);
    // The field name is appended here and each row's value below, both at the end, so names and
    // values stay aligned.
    rows.fields << QStringLiteral("sanyu");
    const int id = rows.index(QStringLiteral("ID"));
    for (QVariantList& row : rows.rows)
        row << balance.value(row.at(id).toLongLong());
    return rows;
}

// Adds one journal row to the running totals. sui is the quantity in and q the quantity out, both
// passed as positive numbers; a type not listed changes neither total.
void countRow(int ricutype, qint64 sui, qint64 q, qint64& in, qint64& out)
{
    switch (ricutype) {
    case 0:
    case 1:
    case 7:
        in += sui;
        break;
    case 6:
        in += q;
        break;
    case 2:
        // This type lowers the out total by its incoming quantity: with out at 30, a row with sui
        // 5 leaves 25.
        out -= sui;
        break;
    case 3:
    case 4:
    case 5:
    case 8:
        out += q;
        break;
    default:
        break;
    }
}

// Gives the stock left at the end of the year before the given one. A figure already in oldshenyu
// is used as it stands; otherwise it is summed from the journal and stored, so that later calls
// find it. Lookup and insert share one transaction.
qint64 carryOver(const QString& name, int year)
{
    const QString last = QString::number(year - 1);
    qint64 rest = 0;
    DataModule1->transaction([&] {
        const ResultSet cached = DataModule1->query(
            QStringLiteral("select sanyu from oldshenyu where cname = ? and strftime('%Y', zdate) = ? order by ID limit 1"),
            {name, last});
        if (!cached.isEmpty()) {
            rest = cached.value(0, 0).toLongLong();
            // Leaves only the lambda; the function still returns the rest set just above.
            return;
        }
        // coalesce turns the null sum of a vaccine without rows into 0, and that 0 is stored like
        // any other figure.
        rest = DataModule1
                   ->query(QStringLiteral("select coalesce(sum(su), 0) from rikau_n where cname = ? "
                                          "and cast(strftime('%Y', rikaudate) as integer) <= ?"),
                           {name, year - 1})
                   .value(0, 0)
                   .toLongLong();
        // The lookup compares only the year of zdate. Day 1 exists in every month, so the date is
        // valid whatever today's month is: for year 2024, called in May, it is 2023-05-01.
        const QDate zdate(year - 1, sysclock::today().month(), 1);
        insertRow(QStringLiteral("oldshenyu"), {{QStringLiteral("cname"), name},
                                                {QStringLiteral("sanyu"), rest},
                                                {QStringLiteral("zdate"), dateformats::storedDateText(zdate)},
                                                {QStringLiteral("wanli"), LoginDisplayName},
                                                {QStringLiteral("bazu"), QStringLiteral("-")}});
    });
    return rest;
}

}  // namespace journal

// ---- window -----------------------------------------------------------------------------------

namespace {

// Sixteen bands of 0.35 from 1.55 down end at 7.15, just inside the vertical rules, which run to
// 7.16. Changing one of these three values means checking the rules, the foot text and the page
// count too.
constexpr int kRowsPerPage = 16;
constexpr float kBandTop = 1.55f;
constexpr float kBand = 0.35f;

// One register column: its left rule and its stacked title, each line with its own y. Positions
// are in inches on the page.
struct HeaderColumn {
    float rule;       // left rule; 0 for none
    bool fromGroup;   // the rule starts under a group title, at y 1.19
    float x;
    std::vector<std::pair<const char*, float>> lines;
};

// Stacked header lines stand an 11-point line apart (0.165 in), so that none covers the one above.
const std::vector<HeaderColumn>& headerColumns()
{
    // Keep the columns in ascending order of rule: cellRight() takes the first rule beyond x as
    // the cell's edge.
    static const std::vector<HeaderColumn> cols{
        {0.66f, false, 0.73f, {{"日期", 1.16f}}},  // in the middle of its 0.44 in: from 0.80 it met the next rule
        {1.10f, false, 1.20f, {{"疫", 0.88f}, {"苗", 1.04f}, {"属", 1.21f}, {"性", 1.38f}}},
        {1.50f, false, 1.70f, {{"生产", 1.04f}, {"企业", 1.21f}}},
        {2.20f, false, 2.40f, {{"疫", 0.88f}, {"苗", 1.04f}, {"剂", 1.21f}, {"型", 1.38f}}},
        {2.70f, false, 2.90f, {{"规", 1.04f}, {"格", 1.21f}}},
        {3.20f, false, 3.40f, {{"疫苗", 1.04f}, {"批号", 1.21f}}},
        {3.78f, false, 3.98f, {{"失", 0.90f}, {"效", 1.065f}, {"期", 1.23f}}},
        {4.28f, false, 4.38f, {{"批准", 1.04f}, {"文号", 1.21f}}},
        {4.92f, false, 5.02f, {{"批签发", 0.90f}, {"/进口", 1.065f}, {"编号", 1.23f}}},
        {5.52f, false, 5.62f, {{"进出库", 1.04f}, {"类型", 1.21f}}},
        {6.12f, false, 6.27f, {{"进库", 1.04f}, {"数量", 1.21f}}},
        {6.62f, false, 6.77f, {{"出库", 1.04f}, {"数量", 1.21f}}},
        {7.22f, false, 7.32f, {{"来源/", 0.90f}, {"去向", 1.065f}, {"单位", 1.23f}}},
        {7.82f, false, 7.97f, {{"剩余", 1.04f}, {"库存", 1.21f}}},
        {8.42f, false, 8.52f, {{"进库", 1.32f}}},
        {9.02f, true, 9.12f, {{"出库", 1.32f}}},
        {9.62f, false, 9.75f, {{"对方", 1.21f}, {"单位", 1.375f}}},
        {10.22f, true, 10.30f, {{"本单位", 1.32f}}},
        {10.82f, false, 10.84f, {{"备注", 1.16f}}},
    };
    return cols;
}

// Where the cell of a text at x ends: a hair before the next rule.
float cellRight(float x)
{
    // For x 6.22 the first rule beyond is 6.62, so the text must end at 6.61. The last column has
    // no rule after it in the table and falls through to the frame at 11.19.
    for (const HeaderColumn& c : headerColumns())
        if (c.rule > x)
            return c.rule - 0.01f;
    return 11.19f - 0.01f;
}

const char* const kInstructions[] = {
    "填写说明：1、疫苗按品种、生产企业和批号管理；2、要求每类疫苗按每批号出库填报进出库登记表，同时按每类疫苗（不同批号）填报进出库登记表；3、“疫苗",
    "属性”；填“1”为第一类，填“2”为第二类；4：“疫苗剂型”：填“1”为液体，“2”冻干,“3”丸剂，“4”其它。5、批号按疫苗标明的实际批号填写；6、“批",
    "签发/进口编号“：填批签发合格证明编号和或进口通关编号；7、”进出库类型“填写：”领取/购进、下级退回、下发/售出、报废、退回上级；8、“来源/去向单位“",
    "填写:进库填来源单位，出库填去向单位；9、数量单位：乙肝疫苗、无细胞百白破疫苗数量单位为”支“，其余疫苗单位为”人份“。",
};

// "3.12"; January reads "元.5".
QString registerDate(const QVariant& v)
{
    const QDate d = dateformats::storedDate(v);
    // A missing or unreadable date prints as an empty cell.
    if (!d.isValid())
        return {};
    const QString month = d.month() == 1 ? QStringLiteral("元") : QString::number(d.month());
    return month + QLatin1Char('.') + QString::number(d.day());
}

}  // namespace

TyimaoyaoForm1::TyimaoyaoForm1(QWidget* parent)
    : QDialog(parent), MWPrintObject1(new TMWPrintObject(this)), ui(std::make_unique<Ui::TyimaoyaoForm1>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    MWPrintObject1->setObjectName(QStringLiteral("MWPrintObject1"));
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setFixedWidth(150);
        panel->setFrameShape(QFrame::StyledPanel);
        ui->StatusBar1->addWidget(panel);
        StatusPanels << panel;
    }
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({200, 1000});
    // Node texts are never edited in place.
    ui->yicuTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(ui->yicuTreeView1, &QTreeWidget::itemClicked, this, [this] { yicuTreeView1Click(); });
    connect(ui->printerButton1, &QAbstractButton::clicked, this, &TyimaoyaoForm1::printerButton1Click);
    // activated is sent only for a choice by the user, so filling the list in FormCreate() does
    // not pick a printer.
    connect(ui->ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(ui->NewSpeedButton1, &QAbstractButton::clicked, this, &TyimaoyaoForm1::NewSpeedButton1Click);
    // Runs last, since it needs the widgets made by setupUi() and the status panels.
    FormCreate();
}

// Defaulted here because the unique_ptr can delete the form's Ui class only where that class is
// complete, which the ui_ header makes it in this file.
TyimaoyaoForm1::~TyimaoyaoForm1() = default;

void TyimaoyaoForm1::FormCreate()
{
    using dbgrid::col;
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->DateTimePicker1->setDate(sysclock::today());
    applyGridLook(ui->yicudbgrid1);
    // Columns find their data by field name. sui and suo are computed in the journal's SQL, and
    // sanyu is the balance that vaccineJournal() appends, so a renamed field must change in both
    // places.
    ui->yicudbgrid1->setColumns(
        {dbgrid::textCol("rikaudate", "进出库时间", "小计", 84), col("yesnomain", "疫苗属性", 60),
         col("ridanwei", "生产企业", 120), col("yiji", "疫苗剂型", 60), col("weigei", "规格", 70),
         col("yibinho", "疫苗批号", 90), col("jisixio", "失效期", 84), col("ricutype", "进出库类型", 70),
         col("sui", "进库数量", 64), col("suo", "出库数量", 64), dbgrid::sumCol("su", "进出库数量", 70),
         col("rucudawei", "来源/去向单位", 110), col("sanyu", "剩余数量", 64), col("cuwanli", "对方管理员", 70),
         col("wanli", "本单位管理员", 80), col("bazu", "备注", 90)});
    useWordsOf(ui->yicudbgrid1, QStringLiteral("yaozanQuery1"));
    fillPrinterList();
    // A database error is shown and the window still opens, without a complete tree.
    try {
        buildVaccineTree();
    } catch (const DbError& e) {
        ui::error(this, e.message());
    }
}

void TyimaoyaoForm1::setStatus(int panel, const QString& text)
{
    // value() gives null for an index out of range, so an unknown panel is ignored.
    if (QLabel* l = StatusPanels.value(panel))
        l->setText(text);
}

void TyimaoyaoForm1::buildVaccineTree()
{
    QTreeWidgetItem* root = fillVaccineTree(ui->yicuTreeView1, QStringLiteral("进库疫苗"), CategoryState::Class);
    root->setExpanded(true);
    if (root->childCount() > 0) {
        QTreeWidgetItem* last = root->child(root->childCount() - 1);
        // Setting the current item does not send itemClicked, so no journal is loaded until the
        // user clicks.
        ui->yicuTreeView1->setCurrentItem(last);
        last->setExpanded(true);
    } else {
        ui->yicuTreeView1->setCurrentItem(nullptr);
    }
}

void TyimaoyaoForm1::addVaccineNodes(QTreeWidgetItem* category, const QString& categoryName)
{
    stockviews::addVaccineNodes(category, categoryName);
}

void TyimaoyaoForm1::fillPrinterList() { printerchoice::fillPrinterList(ui->ComboBox1); }

void TyimaoyaoForm1::ComboBox1Click() { printerchoice::pickPrinter(ui->ComboBox1); }

void TyimaoyaoForm1::yicuTreeView1Click()
{
    QTreeWidgetItem* node = selectedNode(ui->yicuTreeView1);
    if (!node)
        return;
    setStatus(0, QString::number(stateIndex(node)));
    // Printing is off from the start and comes back only after a complete journal has loaded, so
    // every early return below leaves it off.
    ui->printerButton1->setEnabled(false);
    const int level = nodeLevel(node);
    if (level == 0) {
        Fjournal = {};
        ui->yicudbgrid1->clearRows();
        return;
    }
    // Level 2 is a vaccine. A click on a category, level 1, keeps the journal shown but with
    // printing disabled.
    if (level != 2)
        return;
    // 0 tells vaccineJournal() not to filter by year.
    const int year = ui->RadioButton1->isChecked() ? ui->DateTimePicker1->date().year() : 0;
    try {
        Fjournal = journal::vaccineJournal(node->text(0), year, ui->CheckBox1->isChecked(), ui->CheckBox3->isChecked());
    } catch (const DbError& e) {
        // The old rows are dropped along with the grid's, so Fjournal does not keep another
        // vaccine's rows under the newly selected node.
        Fjournal = {};
        ui->yicudbgrid1->clearRows();
        ui::error(this, e.message());
        return;
    }
    ui->yicudbgrid1->setRows(Fjournal.fields, Fjournal.rows);
    // The register's running totals add up the rows as listed, so it is printed only when no
    // township filter hides rows and they stand in ID order.
    ui->printerButton1->setEnabled(!ui->CheckBox1->isChecked() && !ui->CheckBox3->isChecked());
    setStatus(3, QStringLiteral("共有：") + QString::number(Fjournal.rows.size()) + QStringLiteral(" 条记录"));
}

void TyimaoyaoForm1::printerButton1Click()
{
    QTreeWidgetItem* node = selectedNode(ui->yicuTreeView1);
    if (!node)
        return;
    printJournal(node->text(0));
}

void TyimaoyaoForm1::printPageSetup() { printjob::printPageSetup(*MWPrintObject1, BottomMargin); }

void TyimaoyaoForm1::printJournal(const QString& name)
{
    Fyear = sysclock::today().year();
    // An error here ends the job before a page is begun.
    try {
        journal::carryOver(name, Fyear);
    } catch (const DbError& e) {
        ui::error(this, e.message());
        return;
    }
    BottomMargin = printjob::kNoteBottomMargin;
    TMWPrintObject& p = *MWPrintObject1;
    runNoteJob(
        p, ui->preewCheckBox->isChecked(), BottomMargin,
        [&] {
            // Cursor and totals start afresh inside the lambda, so each run of it prints from the
            // first row.
            Fcursor = 0;
            const int n = int(Fjournal.rows.size());
            // Rounds up: 40 rows take 3 pages, 32 take 2, and an empty journal takes none.
            const int pages = n / kRowsPerPage + (n % kRowsPerPage > 0 ? 1 : 0);
            qint64 in = 0, out = 0;
            try {
                for (int page = 0; page < pages; ++page)
                    printJournalPage(page, in, out);
            } catch (...) {
                // printJournalPage() turns the grid's painting off while it writes rows. An
                // exception in between would leave the grid frozen without this.
                ui->yicudbgrid1->setUpdatesEnabled(true);
                throw;
            }
        },
        poLandscape);
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

// Prints one page from Fcursor and leaves the cursor on the first row of the next, so pages must
// be printed in order. The totals come in with the earlier pages' sums and go out with this page's
// added.
void TyimaoyaoForm1::printJournalPage(int page, qint64& inCount, qint64& outCount)
{
    TMWPrintObject& p = *MWPrintObject1;
    beginNotePage(p, page, BottomMargin);
    setNoteFont(p, 14, fsBold);
    const QString name = Fjournal.value(Fcursor, QStringLiteral("cname")).toString().trimmed();
    p.WriteLineCenter(0.51f, QString(23, QLatin1Char(' ')) + QString::number(Fyear) + QStringLiteral("年 ") + name +
                                 QStringLiteral("进出库登记表"));
    p.NextLine();
    p.Increment();

    p.DrawLine(0.66f, 0.86f, 11.2f, 0.86f, 1);
    // Sixteen bands need seventeen rules, hence <=.
    for (int k = 0; k <= kRowsPerPage; ++k) {
        const float y = kBandTop + kBand * float(k);
        p.DrawLine(0.66f, y, 11.2f, y, 1);
    }
    setNoteFont(p, 11);
    for (const HeaderColumn& c : headerColumns()) {
        // The rules at 9.02 and 10.22 start lower, at 1.19, because a group title spans the two
        // columns on either side of each.
        p.DrawLine(c.rule, c.fromGroup ? 1.19f : 0.86f, c.rule, 7.16f, 1);
        for (const auto& [text, y] : c.lines)
            p.WriteLine(c.x, y, QString::fromUtf8(text));
    }
    p.DrawLine(8.42f, 1.19f, 10.82f, 1.19f, 1);
    p.DrawLine(11.19f, 0.86f, 11.19f, 7.13f, 1);
    p.WriteLine(8.72f, 0.94f, QStringLiteral("年度累计"));
    p.WriteLine(10.00f, 0.94f, QStringLiteral("经手人"));

    setNoteFont(p, 9);
    ui->yicudbgrid1->setUpdatesEnabled(false);
    // Stops at a full page or at the last row. r gives the place on this page, while Fcursor runs
    // on through the whole journal.
    for (int r = 0; r < kRowsPerPage && Fjournal.has(Fcursor); ++r, ++Fcursor) {
        // For r = 2 the band starts at 2.25: a single line stands at 2.35, a split text at 2.31
        // and 2.45.
        const float b = kBandTop + kBand * float(r);
        const float one = b + 0.1f, first = b + 0.06f, second = b + 0.2f;
        auto v = [this](const char* f) { return Fjournal.value(Fcursor, QLatin1String(f)); };
        // Every text ends before its cell does; the two lines of a split text share the band.
        // A one-line text may take two lines of the band rather than shrink.
        auto write = [&](float x, const QString& text) { p.WriteCellFit(x, one, cellRight(x), b, b + kBand, text); };
        // A text that is split after `keep` characters once it reaches `split` characters.
        auto cell = [&](float x, float xLong, const QString& text, int split, int keep) {
            // With split 7 and keep 6, the nine characters "20230115A" print as "202301" over
            // "15A", while six characters stay on one line. The longer form may start at its own
            // x.
            if (text.size() >= split)
                p.WriteLinesFit(xLong, {first, second}, cellRight(xLong), b, b + kBand, {text.left(keep), text.mid(keep)});
            else
                write(x, text);
        };
        auto optional = [&](float x, const char* f) {
            const QString t = v(f).toString();
            if (!t.isEmpty())
                write(x, t);
        };

        write(0.76f, registerDate(v("rikaudate")));
        // The numbers follow the legend at the foot of the page: 1 for the first class, 2 for the
        // second.
        write(1.20f, intOf(v("yesnomain")) == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        write(1.60f, v("ridanwei").toString().left(4));
        write(2.30f, displayTexts::yijiText(v("yiji")));
        cell(2.73f, 2.75f, v("weigei").toString(), 7, 6);
        cell(3.30f, 3.25f, v("yibinho").toString(), 7, 6);
        const QDate expiry = dateformats::storedDate(v("jisixio"));
        if (expiry.isValid()) {
            // 2025-08-31 prints as "2025-8" over "-31". Without a valid date the cell stays empty.
            p.WriteLineFit(3.83f, first, cellRight(3.83f), QStringLiteral("%1-%2").arg(expiry.year()).arg(expiry.month()));
            p.WriteLineFit(3.98f, second, cellRight(3.98f), QStringLiteral("-%1").arg(expiry.day()));
        }
        optional(4.30f, "biweiho");
        optional(4.94f, "bijianfa");

        const qint64 sui = v("sui").toLongLong();
        // suo is zero or negative in the query's result, so a movement of -30 becomes 30 here, the
        // positive form that countRow() expects.
        const qint64 q = -v("suo").toLongLong();
        // Must come before the two totals are written below, since they include the current row.
        journal::countRow(intOf(v("ricutype")), sui, q, inCount, outCount);
        write(5.62f, displayTexts::ricutypeText(v("ricutype")));
        write(6.22f, QString::number(sui));
        write(6.82f, QString::number(q));
        const QString unit = v("rucudawei").toString();
        if (!unit.isEmpty())
            cell(7.25f, 7.27f, unit, 5, 4);
        // The balance over all of the vaccine's rows, so under a year filter it still includes the
        // years before.
        write(7.92f, QString::number(v("sanyu").toLongLong()));
        write(8.52f, QString::number(inCount));
        write(9.12f, QString::number(outCount));
        optional(9.72f, "cuwanli");
        optional(10.32f, "wanli");
        cell(10.85f, 10.87f, v("bazu").toString(), 7, 6);
    }
    ui->yicudbgrid1->setUpdatesEnabled(true);

    setNoteFont(p, 10);
    float y = 7.2f;
    // Four lines from 7.2 in steps of 0.2 end at 7.8, above the page number at 8.1.
    for (const char* line : kInstructions) {
        p.WriteLine(0.66f, y, QString::fromUtf8(line));
        y += 0.2f;
    }
    p.WriteLineRight(8.1f, QString::number(page + 1) + QStringLiteral(" 页"));
}

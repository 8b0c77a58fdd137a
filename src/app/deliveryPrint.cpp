/*
 * Prints two documents through a TMWPrintObject: a delivery note and a vaccine transport record,
 * each either ruled with its own lines and headings or plain with mostly just the values. Rows
 * come from the zuxianqikau table, from note rows or from a grid's model, and are placed by
 * coordinates in inches. printDeliveryRows and printTransportRecord hand their page drawing to
 * runNoteJob as a callback. The delivery note breaks pages by height against BottomMargin, while
 * the transport record takes a fixed number of rows per page and remembers its place in
 * TransportPrinter's cursor_.
 */
#include "app/deliveryPrint.h"


#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"

namespace {

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

// Where the transport record's layouts put a row's texts; slot 1 stands at firstBase. The ruled
// rows follow the table's rules, one row a 0.19 in band, each text in the middle of its band; the
// plain rows end before the next column's text and a two-line name stays within its row.
constexpr TransportColumns kRuledRows{2.98f, 0.19f,
                                      {1.00f, 2.20f - kInset}, {2.32f, 3.02f - kInset}, {3.12f, 4.37f - kInset},
                                      {4.47f, 5.24f - kInset}, {5.29f, 6.12f - kInset}, {6.22f, 6.85f - kInset},
                                      false, 0, 0};
// bandTop and bandBottom are offsets from a row's y. From -0.04 to 0.159 they span exactly one
// 0.199 step, so a two-line name ends where the next row's band begins; change them together with
// the step. kRuledRows leaves both 0 because they are read only when splitNames is true.
constexpr TransportColumns kPlainRows{2.825f + 0.199f, 0.199f,
                                      {0.90f, 2.19f - kGap}, {2.19f, 3.04f - kGap}, {3.04f, 4.39f - kGap},
                                      {4.39f, 5.26f - kGap}, {5.26f, 6.14f - kGap}, {6.14f, 8.0f},
                                      true, -0.04f, 0.159f};

// The delivery note's columns (both layouts): the grid's cells, which the pre-printed form shares.
constexpr NoteCell kDeliveryName{0.46f, 1.75f - kInset}, kDeliveryPacking{2.21f, 5.03f - kInset},
    kDeliveryQuantity{5.11f, 5.93f - kInset}, kDeliveryBreakdown{6.01f, 7.70f - kInset};

}  // namespace

// ---- packing ----------------------------------------------------------------------------------

QString packingPerUnitText(int zi, int xiaohe, int dahe)
{
    // Goes from the largest packing level to the smallest and skips a level that is zero or
    // negative: zi 1, xiaohe 10, dahe 5 gives "5小盒/中盒 10支/小盒 1人份/支". With all three at 0 the text
    // is empty.
    QString t;
    if (dahe > 0)
        t += QString::number(dahe) + QStringLiteral("小盒/中盒 ");
    if (xiaohe > 0)
        t += QString::number(xiaohe) + QStringLiteral("支/小盒 ");
    if (zi > 0)
        t += QString::number(zi) + QStringLiteral("人份/支");
    return t;
}

// ---- rows -------------------------------------------------------------------------------------

const QString& deliveryListTitle()
{
    // Static because a reference is returned; an ordinary local would be destroyed on return.
    static const QString t = QStringLiteral("发货单（方便自己发货用）");
    return t;
}

const QString& deliveryNoteTitle()
{
    static const QString t = QStringLiteral("发货单（主要是自己方便发货用）");
    return t;
}

std::vector<DeliveryRow> loadStagedDeliveryRows()
{
    // The value() indexes below follow the order of this select list, so a column added or moved
    // here must be moved there too. The order by ID also decides which row comes first, and that
    // row supplies the note's unit and number.
    const ResultSet r = DataModule1->query(
        QStringLiteral("select cname, yibinho, rucudawei, danwei, cudanho, cusu from zuxianqikau order by ID"));
    std::vector<DeliveryRow> rows;
    rows.reserve(size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i)
        rows.push_back({r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(), r.value(i, 3),
                        r.value(i, 4).toString(), r.value(i, 5).toLongLong()});
    return rows;
}

// Narrows note rows to the fields the delivery note prints, keeping their order. The amount comes
// from quantity(), and ricudanho becomes the note number.
std::vector<DeliveryRow> deliveryRowsOf(const std::vector<NoteRow>& rows)
{
    std::vector<DeliveryRow> out;
    out.reserve(rows.size());
    for (const NoteRow& n : rows)
        out.push_back({n.cname, n.yibinho, n.rucudawei, n.danwei, n.ricudanho, n.quantity()});
    return out;
}

// Rebuilds a ResultSet from the grid's model so that noteRowsFromResult can turn it into note rows
// like a query's result. The grid must have a model, as the pointer is dereferenced at once.
std::vector<NoteRow> noteRowsOfGrid(const DbGrid& grid)
{
    const dbgrid::Model& m = *grid.gridModel();
    ResultSet r;
    r.setColumns(m.fields());
    for (int i = 0; i < m.dataRowCount(); ++i) {
        QVariantList values;
        // Values are appended in the order of m.fields(), the same order given to setColumns,
        // which keeps each value under its own column name.
        values.reserve(m.fields().size());
        for (int c = 0; c < m.fields().size(); ++c)
            values << m.value(i, m.fields().at(c));
        r.appendRow(std::move(values));
    }
    return noteRowsFromResult(r);
}

// ---- delivery note ----------------------------------------------------------------------------

void printDeliveryPage(TMWPrintObject& p, const std::vector<DeliveryRow>& rows, const QString& title, bool ruled,
                       double BottomMargin)
{
    // Title, date, column headings and grid are drawn once, for page 0. Pages begun later in the
    // row loop receive rows only, starting again at kDeliveryFirstBase.
    beginNotePage(p, 0, BottomMargin);
    if (ruled)
        p.WriteLineCenter(0.43f, title);

    setNoteFont(p, 12);
    p.NextLine();
    p.Increment();
    const QDate today = sysclock::today();
    // The unit starts after the plain layout's spaced-out date, which is wider than the 1.2 in
    // before 2.55.
    float unitX = 2.55f;
    if (ruled) {
        p.WriteLine(0.35f, 0.77f, QStringLiteral("日期："));
        p.WriteLine(1.15f, 0.77f, chineseDateText(today));
    } else {
        const QString date = QString::number(today.year()) + spaces(6) + QString::number(today.month()) + spaces(6) +
                             QString::number(today.day()) + spaces(2);
        p.WriteLine(1.35f, 0.77f, date);
        // The trailing spaces are trimmed before measuring so that they don't push the unit
        // further right. If the date measures 1.5 in, the unit starts at 2.85 plus kGap; a date
        // short enough leaves it at 2.55.
        unitX = std::max(unitX, 1.35f + p.GetTextWidthInches(date.trimmed()) + kGap);
    }
    // The heading takes its unit and note number from the first row alone, so the rows are
    // expected to belong to one note. Without rows both are left out.
    if (!rows.empty()) {
        // The padded string is both measured for the unit's limit and printed, so the two must
        // stay the same text.
        const QString number = QStringLiteral("出库单号：") + rows.front().noteNo + spaces(7);
        // The unit ends before the note number, which ends at the right margin.
        p.WriteLineFit(unitX, 0.77f, 8.0f - p.GetTextWidthInches(number) - kGap,
                       QStringLiteral("购物单位：") + rows.front().rucudawei);
        p.WriteLineRight(0.77f, number);
    }

    setNoteFont(p, 11);
    if (ruled) {
        p.DrawLine(0.35f, 1.00f, 7.70f, 1.00f, 1);
        p.DrawLine(0.35f, 1.45f, 7.70f, 1.45f, 1);
        // These 13 rules run from 1.72 to 4.96 and, with the one at 1.45, bound 13 row bands of
        // 0.27 in. The vertical rules stand at the right edges of the kDelivery cells before
        // kInset is taken off, so move both together.
        for (int i = 0; i <= 12; ++i) {
            const float y = 1.72f + 0.27f * float(i);
            p.DrawLine(0.35f, y, 7.70f, y, 1);
        }
        for (float x : {0.35f, 1.75f, 5.03f, 5.93f, 7.70f})
            p.DrawLine(x, 1.00f, x, 4.95f, 1);
        p.WriteLine(0.65f, 1.18f, QStringLiteral("生物制品名称"));
        p.WriteLine(1.85f, 1.18f, QStringLiteral("包装"));
        p.WriteLine(5.23f, 1.18f, QStringLiteral("数量"));
        p.WriteLine(6.03f, 1.18f, QStringLiteral("发货数量"));
    }

    setNoteFont(p, 9);
    int pageIndex = 0, slot = 0;
    for (const DeliveryRow& r : rows) {
        float v = kDeliveryFirstBase + kDeliveryRowStep * float(slot);
        // A row moves to a new page when its lower end would pass BottomMargin. The slot > 0 test
        // keeps at least one row on a page: with a very small margin each page holds one row,
        // instead of the first page being left without any.
        if (slot > 0 && v + kDeliveryRowStep > float(BottomMargin)) {
            beginNotePage(p, ++pageIndex, BottomMargin);
            // The heading and each page start come before rows, so the row size is set again here
            // rather than relying on the font in force.
            setNoteFont(p, 9);
            slot = 0;
            v = kDeliveryFirstBase;
        }
        ++slot;
        const float y = v + 0.07f;
        auto text = [&](const NoteCell& cell, const QString& t) { p.WriteLineFit(cell.x, y, cell.right, t); };
        // A long name may take two lines of the row's band rather than shrink.
        p.WriteCellFit(kDeliveryName.x, y, kDeliveryName.right, v - 0.03f, v + 0.24f, r.cname);
        // Declared inside the loop so that each row starts from zeros and no packing figure
        // carries over from the row before. daxian is only received; the packing text does not use
        // it.
        int zi = 0, xiaohe = 0, dahe = 0, daxian = 0;
        DataModule1->setfasu_2(r.cname, r.yibinho, zi, xiaohe, dahe, daxian);
        text(kDeliveryPacking, packingPerUnitText(zi, xiaohe, dahe));
        text(kDeliveryQuantity, QString::number(r.quantity) + QLatin1Char(' ') + r.danwei.toString());
        // A zero or negative quantity is still printed in its own column, but its breakdown stays
        // blank.
        if (r.quantity > 0)
            text(kDeliveryBreakdown, getPackText(r.cname, r.yibinho, double(r.quantity)));
    }
}

// The callback captures its arguments by reference, so it has to run before this function returns.
bool printDeliveryRows(TMWPrintObject& p, const std::vector<DeliveryRow>& rows, const NoteJob& job)
{
    return runNoteJob(p, job.preview, job.BottomMargin,
                      [&] { printDeliveryPage(p, rows, job.title, job.ruled, job.BottomMargin); });
}

// ---- transport record -------------------------------------------------------------------------

int transportPageCount(int rowCount) { return (rowCount + kTransportRowsPerPage - 1) / kTransportRowsPerPage; }

TransportPrinter::TransportPrinter(TMWPrintObject& p, const std::vector<NoteRow>& rows, const QString& sendingUnit,
                                   double BottomMargin)
    : p_(p), rows_(rows), sendingUnit_(sendingUnit), bottomMargin_(BottomMargin)
{
}

// Reads the note number from the row at the cursor without advancing it. It must therefore run
// before takePageRows, or the page would show the number of the next page's first row. With no row
// left the number is blank.
void TransportPrinter::dateLine(float y)
{
    const NoteRow* first = current();
    p_.WriteLine(0.95f, y,
                 QStringLiteral("出/入日期：_______年___月___日      出入库单号：") + (first ? first->ricudanho : QString()));
}

// Prints rows from cursor_ until the page is full or the rows run out, and leaves cursor_ at the
// next page's first row. The returned receiver is that of the last row printed here, or empty if
// there was none.
QString TransportPrinter::takePageRows(const TransportColumns& c)
{
    QString receiver;
    for (int m = 1; m <= kTransportRowsPerPage && current(); ++m) {
        const NoteRow& r = rows_[cursor_++];
        // Slots count from 1, hence m - 1: in the ruled layout slot 1 stands at 2.98 and slot 2 at
        // 3.17, inside the band from 3.14 to 3.33.
        const float y = c.firstBase + c.step * float(m - 1);
        auto text = [&](const NoteCell& cell, const QString& t) { p_.WriteLineFit(cell.x, y, cell.right, t); };
        // A name of 10 characters stays on one line; one of 14 is split into 6 and 8.
        if (c.splitNames && r.cname.size() > 10)
            p_.WriteLinesFit(c.name.x, {y - 0.04f, y + 0.10f}, c.name.right, y + c.bandTop, y + c.bandBottom,
                             {r.cname.left(6), r.cname.mid(6)});
        else
            text(c.name, r.cname);
        text(c.maker, r.ridanwei.left(4));
        text(c.spec, r.weigei.toString());
        text(c.batch, r.yibinho);
        text(c.expiry, r.jisixio);
        text(c.quantity, QString::number(r.quantity()));
        receiver = r.rucudawei;
    }
    return receiver;
}

// Draws the whole form, labels and blanks included. The order matters in two places: dateLine
// comes before takePageRows, and the receiving unit near the bottom is known only once the rows
// are printed.
void TransportPrinter::printTransportPageRuled(int pageIndex)
{
    beginNotePage(p_, pageIndex, bottomMargin_);
    p_.WriteLineCenter(0.85f, QStringLiteral("疫苗运输记录单"));
    setNoteFont(p_, 12);
    p_.NextLine();
    p_.Increment();
    dateLine(1.20f);
    p_.NextLine();
    p_.Increment();

    const struct {
        float y;
        const char* label;
        const char* choices;
    } means[] = {
        {1.57f, "疫苗运输工具：", "(1) 冷藏车 (2) 疫苗运输车 (3) 其它_____________________"},
        {1.87f, "疫苗冷藏方式：", "(1) 冷藏车 (2) 车载冷藏箱 (3) 其它_____________________"},
        {2.17f, "疫苗疫苗运输情况：", nullptr},
    };
    // The font switches from bold label to regular choices within a pass, so bold is set again for
    // each entry. An entry with null choices prints its label alone.
    for (const auto& m : means) {
        setNoteFont(p_, 12, fsBold);
        p_.WriteLine(0.95f, m.y, QString::fromUtf8(m.label));
        if (m.choices) {
            setNoteFont(p_, 12);
            p_.WriteLine(2.15f, m.y, QString::fromUtf8(m.choices));
        }
    }

    // The vaccine table.
    setNoteFont(p_, 11);
    p_.DrawLine(0.95f, 2.45f, 6.85f, 2.45f, 1);
    // The 14 rules from 2.95 to 5.42 bound 13 bands under the heading. The vertical rules after
    // the first match the right edges in kRuledRows, so a column is moved in both places.
    for (int i = 0; i <= 13; ++i) {
        const float y = 2.95f + 0.19f * float(i);
        p_.DrawLine(0.95f, y, 6.85f, y, 1);
    }
    for (float x : {0.95f, 2.20f, 3.02f, 4.37f, 5.24f, 6.12f, 6.85f})
        p_.DrawLine(x, 2.45f, x, 5.43f, 1);
    p_.WriteLine(1.05f, 2.61f, QStringLiteral("疫苗名称"));
    p_.WriteLine(2.30f, 2.61f, QStringLiteral("生产企业"));
    p_.WriteLine(3.08f, 2.61f, QStringLiteral("规格（剂/支或粒)"));
    p_.WriteLine(4.67f, 2.61f, QStringLiteral("批号"));
    p_.WriteLine(5.34f, 2.61f, QStringLiteral("有效日期"));
    p_.WriteLine(6.32f, 2.53f, QStringLiteral("数量"));
    p_.WriteLine(6.13f, 2.73f, QStringLiteral("(支/或粒)"));

    setNoteFont(p_, 9);
    const QString receiver = takePageRows(kRuledRows);

    // The temperature log.
    setNoteFont(p_, 11, fsBold);
    p_.WriteLine(0.95f, 5.50f, QStringLiteral("运输温度记录："));
    setNoteFont(p_, 11);
    for (float y : {5.75f, 6.07f, 6.39f, 7.43f, 7.73f})
        p_.DrawLine(0.95f, y, 6.85f, y, 1);
    for (float x : {0.95f, 1.50f, 3.75f, 4.85f, 5.75f, 6.85f})
        p_.DrawLine(x, 5.75f, x, 7.73f, 1);
    p_.WriteLine(2.40f, 5.79f, QStringLiteral("日期/时间"));
    p_.WriteLine(3.85f, 5.79f, QStringLiteral("疫苗储存温度"));
    p_.WriteLine(4.95f, 5.79f, QStringLiteral("冰排状态"));
    p_.WriteLine(5.85f, 5.79f, QStringLiteral("环境温度"));
    // A null label marks a further blank line within a band. The middle band, 6.39 to 7.43, holds
    // the blanks at 6.49, 6.82 and 7.14, and "途中" has its own height, 6.92, to stand near the
    // band's middle.
    const struct {
        const char* label;
        float labelY, blankY;
    } entries[] = {{"启运", 6.15f, 6.15f}, {nullptr, 0, 6.49f}, {"途中", 6.92f, 6.82f}, {nullptr, 0, 7.14f},
                   {"到达", 7.51f, 7.48f}};
    for (const auto& e : entries) {
        if (e.label)
            p_.WriteLine(1.05f, e.labelY, QString::fromUtf8(e.label));
        p_.WriteLine(1.60f, e.blankY, QStringLiteral("____年___月___日___时___分"));
        p_.WriteLine(4.10f, e.blankY, QStringLiteral("______℃"));
        p_.WriteLine(6.10f, e.blankY, QStringLiteral("______℃"));
    }
    p_.WriteLine(4.95f, 6.78f, QStringLiteral("冻结"));

    setNoteFont(p_, 11, fsBold);
    p_.WriteLine(0.95f, 8.12f, QStringLiteral("启运至返回时行驶公里数：________________________________"));
    p_.WriteLine(0.95f, 8.48f, QStringLiteral("送货单位："));
    p_.WriteLineFit(1.95f, 8.48f, 4.25f - kGap, sendingUnit_);
    p_.WriteLine(4.25f, 8.48f, QStringLiteral("送货人签名："));
    // The sender clears its label, which is wider than the 0.9 in before it.
    p_.WriteLineFit(5.18f, 8.48f, 8.0f, LoginDisplayName);
    p_.WriteLine(0.95f, 8.80f, QStringLiteral("收货单位："));
    p_.WriteLineFit(1.95f, 8.80f, 4.25f - kGap, receiver);
    p_.WriteLine(4.25f, 8.80f, QStringLiteral("收货人签名：_________________"));

    setNoteFont(p_, 10);
    p_.WriteLine(0.95f, 9.30f,
                 QStringLiteral("填写说明：（1）本表供各级发放/购进疫苗运输时填写；（2）运输超过6小时需记录途中温度，每"));
    p_.WriteLine(0.95f, 9.50f,
                 QStringLiteral("天记录2次，间隔不少于6小时；如运输时间未超过6小时，应记录启运温度和到达温度。使无自动温"));
    p_.WriteLine(0.95f, 9.70f,
                 QStringLiteral("度显示的冰排保冷设备时，只在启运和到达时填写冰排状态（冻结、冰水混合物、完全融化）。"));
}

// Writes the row values, the two units and the login name, without table rules, column headings or
// the temperature log. Only the date line brings its labels along.
void TransportPrinter::printTransportPagePlain(int pageIndex)
{
    beginNotePage(p_, pageIndex, bottomMargin_);
    setNoteFont(p_, 12);
    p_.NextLine();
    p_.Increment();
    dateLine(1.38f);
    p_.NextLine();
    p_.Increment();

    setNoteFont(p_, 9);
    const QString receiver = takePageRows(kPlainRows);

    setNoteFont(p_, 11, fsBold);
    p_.WriteLineFit(1.95f, 8.74f, 5.15f - kGap, sendingUnit_);
    p_.WriteLineFit(5.15f, 8.74f, 8.0f, LoginDisplayName);
    p_.WriteLineFit(1.95f, 9.06f, 8.0f, receiver);
}

bool printTransportRecord(TMWPrintObject& p, const std::vector<NoteRow>& rows, const QString& sendingUnit,
                          const NoteJob& job)
{
    return runNoteJob(p, job.preview, job.BottomMargin, [&] {
        // One printer serves all pages of the run, because its cursor carries the position from
        // page to page. Creating it inside the callback ties that position to a single run.
        TransportPrinter pages(p, rows, sendingUnit, job.BottomMargin);
        // The count is rounded up: one row more than a full page gives two pages, and no rows give
        // none, so the loop draws nothing.
        const int n = transportPageCount(int(rows.size()));
        for (int i = 0; i < n; ++i) {
            if (job.ruled)
                pages.printTransportPageRuled(i);
            else
                pages.printTransportPagePlain(i);
        }
    });
}

/*
 * Loads the rows of a stock note from the database and draws them page by page, either with ruled
 * lines or onto a pre-printed form. printOutboundNote and printReturnNote load the rows and pass
 * them to printNoteRows, which runs the drawing inside runNoteJob. One NotePrinter draws the pages
 * in order, because its cursor_ moves on through the rows and the next page starts where the last
 * one stopped. Money is summed as whole fen in qint64, so totals carry no binary fractions. An
 * amount out of range throws AmountError, which ends the whole job.
 */
#include "common/notePrint.h"

#include <QDate>
#include <charconv>
#include <cmath>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/ui.h"

namespace {

// Equals 9999999999999999.99 yuan. It fits in a qint64, and fenInCapitals relies on it to keep the
// digit positions at 17 or below.
constexpr qint64 kMaxFen = 999999999999999999LL;  // 18 digits

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Units from the tens of yuan upwards, indexed with (k - 3) % 8, where k counts digits from the
// fen at 0. So k = 6 gives 万, k = 10 gives 亿, and k = 11 starts again at 拾.
const QString kUnits = QStringLiteral("拾佰仟万拾佰仟亿");
const QString kFenUnits = QStringLiteral("分角元");

// The shortest decimal text that reads back as v, without an exponent.
std::string shortestFixed(double v)
{
    // Without an exponent the largest double needs 309 digits before the point, and the smallest
    // ones need more than 320 places after it. The result always fits, so the error code is not
    // looked at.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

QString shortestText(double v)
{
    // Catches negative zero too, which to_chars would write as "-0".
    if (v == 0)
        return QStringLiteral("0");
    return QString::fromStdString(shortestFixed(v));
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// "2024年1月5日" of a stored date text; the text itself when it is no date.
QString noteDateText(const QString& stored)
{
    // The first ten characters drop a time part, so "2024-01-05 08:30:00" gives 2024年1月5日. A text
    // such as "2024-02-30" splits into three numbers but fails isValid and is returned whole.
    const QStringList parts = stored.left(10).split(QLatin1Char('-'));
    if (parts.size() == 3) {
        bool y = false, m = false, d = false;
        const QDate date(parts[0].toInt(&y), parts[1].toInt(&m), parts[2].toInt(&d));
        if (y && m && d && date.isValid())
            return chineseDateText(date);
    }
    return stored;
}


QString returnSuffix(int ricutype)
{
    switch (ricutype) {
    case 2: return QStringLiteral(" (下级退回)");
    case 5: return QStringLiteral(" (报废)");
    case 6: return QStringLiteral(" (退回上级)");
    default: return {};
    }
}

QString quantityText(const NoteRow& r)
{
    QString s = QString::number(r.quantity());
    if (!r.danwei.isNull())
        s += r.danwei.toString();
    return s;
}

// A missing price leaves the cell blank, while NoteRow::amountFen counts it as 0, so such a row
// still prints an amount of "0".
QString priceText(const NoteRow& r) { return r.sofei.isNull() ? QString() : shortestText(r.sofei.toDouble()); }

qint64 addFen(qint64 a, qint64 b)
{
    // The overflow test comes first, because s holds the true sum only when the addition did not
    // wrap.
    qint64 s = 0;
    if (__builtin_add_overflow(a, b, &s) || s > kMaxFen || s < -kMaxFen)
        throw AmountError();
    return s;
}

// Where the two layouts put a row's texts: the ruled cells end a hair before their rules, the
// plain ones before the next column's text; a row's band runs to the next row's.
constexpr NoteColumns kRuledColumns{{0.46f, 1.45f - kInset}, {1.56f, 2.65f - kInset}, {2.71f, 3.55f - kInset},
                                    {3.66f, 4.45f - kInset}, {4.56f, 5.30f - kInset}, {5.36f, 6.03f - kInset},
                                    {-1, -1},                {6.11f, 6.83f - kInset}, {6.91f, 7.83f - kInset},
                                    {-1, -1},                0.07f, -0.03f, 0.22f};
// The pre-printed form has all ten cells, while the ruled layout marks the two it lacks with -1,
// which takePageRows skips. The last two numbers are the row's band relative to its base. Their
// distance, 0.27 + 0.02 = 0.29, must equal the row step passed by printNotePagePlain, as 0.22 +
// 0.03 = 0.25 does for the ruled layout.
constexpr NoteColumns kPlainColumns{{0.46f, 1.21f - kGap}, {1.21f, 1.81f - kGap}, {1.81f, 2.71f - kGap},
                                    {2.71f, 3.61f - kGap}, {3.61f, 4.46f - kGap}, {4.46f, 5.11f - kGap},
                                    {5.11f, 5.51f - kGap}, {5.51f, 6.01f - kGap}, {6.01f, 7.02f - kGap},
                                    {7.02f, 8.0f},         0.09f, -0.02f, 0.27f};

// Column X positions of the ruled layout's rules, from its left edge.
constexpr float kRuleOffsets[] = {0, 1.1f, 2.3f, 3.2f, 4.1f, 4.95f, 5.68f, 6.48f, 7.48f};

// Each journal row once, with the first master row of its batch (as the issued grid shows it).
const char* const kSelectNote =
    "select a.rikaudate, a.ricudanho, a.rucudawei, a.ricutype, a.wanli, a.yesnomain, a.cname, a.ridanwei, "
    "b.bijianfa, a.yibinho, a.jisixio, a.su, b.danwei, a.wendu, a.sofei, b.weigei "
    "from rikau_n a join rikau_ci b on b.ID = (select min(c.ID) from rikau_ci c "
    "where c.cname = a.cname and c.yibinho = a.yibinho) ";

}  // namespace

AmountError::AmountError() : std::runtime_error("数值过大!") {}

QString AmountError::message() const { return QString::fromUtf8(what()); }

// Rounds half a fen away from zero, working on the shortest decimal text instead of the binary
// value. 1.005 is stored slightly below 1.005, yet its text has a 5 in the third place, so the
// result is 101 and not 100. The sign is put back at the end, so -1.005 gives -101.
qint64 amountFen(double amount)
{
    // Below 1e16 the whole part has at most 16 digits, so the sums below stay under 1e18 and
    // cannot overflow. NaN and infinity have no digits to read and are refused here.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e16)
        throw AmountError();
    const std::string s = shortestFixed(std::fabs(amount));
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // Pads with zeros so that frac[0] to frac[2] exist even for "2" or "2.5"; a longer fraction
    // keeps its length.
    frac.resize(std::max<size_t>(frac.size(), 3), '0');
    qint64 fen = 0;
    for (char c : whole)
        fen = fen * 10 + (c - '0');
    fen = fen * 100 + (frac[0] - '0') * 10 + (frac[1] - '0');
    if (frac[2] >= '5')
        ++fen;
    if (fen > kMaxFen)
        throw AmountError();
    return amount < 0 ? -fen : fen;
}

// Trailing zeros are dropped: 1200 gives "12", 1230 gives "12.3" and 1205 gives "12.05". The sign
// is added last, so that -5 becomes "-0.05"; the division alone would lose it.
QString fenText(qint64 fen)
{
    const qint64 a = fen < 0 ? -fen : fen;
    QString s = QString::number(a / 100);
    const int rest = int(a % 100);
    if (rest % 10)
        s += QStringLiteral(".%1").arg(rest, 2, 10, QLatin1Char('0'));
    else if (rest)
        s += QStringLiteral(".%1").arg(rest / 10);
    return fen < 0 ? QLatin1Char('-') + s : s;
}

// Walks the digits from the left, with k as the position counted from the fen and z as the number
// of zeros directly before the current digit. Zeros are not written when met; a later non-zero
// digit writes one 零 for the whole run. 100000500.00 yuan gives 壹亿零伍佰元整, and 1.05 yuan gives
// 壹元零伍分.
QString fenInCapitals(qint64 fen)
{
    if (fen == 0)
        return QStringLiteral("零元整");
    if (fen > kMaxFen || fen < -kMaxFen)
        throw AmountError();
    QString out;
    if (fen < 0)
        out += QStringLiteral("负");
    const int signLength = int(out.size());
    const QString digits = QString::number(fen < 0 ? -fen : fen);
    const int n = int(digits.size());
    const bool lastIsZero = digits.back() == QLatin1Char('0');
    int z = 0;
    for (int i = 0; i < n; ++i) {
        const int d = digits[i].digitValue();
        const int k = n - 1 - i;
        if (d == 0) {
            // A zero at the end of a group of four (k = 6, 10, 14) must still write the group's
            // unit, as in 壹拾万. At k = 6, three zeros before it mean that the whole 万 group is
            // empty, and 万 is left out; otherwise 100000500 yuan would read 壹亿万零伍佰元.
            if ((k - 2) % 4 == 0 && k > 3 && (k >= 8 || z < 3))
                out += kUnits[(k - 3) % 8];
            ++z;
            // A zero jiao before a non-zero fen is written here, since the branch below adds 零
            // only from the yuan upwards.
            if (n > 1 && k == 1 && !lastIsZero)
                out += kDigits[0];
        } else {
            // Before a 仟 digit (k = 5, 9, 13, 17) zeros belong to the group above and need no 零,
            // unless four or more show that a whole group was empty. So 105000 yuan gives 壹拾万伍仟元整,
            // without 零 after 万.
            if (z >= 1 && k >= 2 && ((k - 1) % 4 != 0 || z >= 4))
                out += kDigits[0];
            out += kDigits[d];
            z = 0;
        }
        // The yuan position writes its unit even for a zero digit, so 10 yuan still gets its 元.
        // Other zero digits get no unit here.
        if (z == 0 || k == 2)
            out += k < 3 ? kFenUnits[k] : kUnits[(k - 3) % 8];
    }
    if (out.size() == signLength)
        out += QStringLiteral("零元整");
    else if (lastIsZero)
        out += QStringLiteral("整");
    return out;
}

QString amountInCapitals(double amount)
{
    if (amount == 0)
        return QStringLiteral("零元整");
    // Rounding comes before the sign is judged: -0.004 becomes 0 fen, and fenInCapitals could no
    // longer tell that it was negative.
    const qint64 fen = amountFen(amount);
    // A negative amount that rounds to no fen keeps its sign.
    if (fen == 0)
        return amount < 0 ? QStringLiteral("负零元整") : QStringLiteral("零元整");
    return fenInCapitals(fen);
}

qint64 NoteRow::amountFen() const
{
    // The leading :: is needed, because inside the class the plain name would find this method and
    // not the free function.
    return ::amountFen(double(quantity()) * (sofei.isNull() ? 0.0 : sofei.toDouble()));
}

// Columns are found by name, so the order in the select does not matter, but the names must stay
// the same. Fields read through textOf turn null into an empty text; those kept as QVariant let
// the printing code tell null from empty.
std::vector<NoteRow> noteRowsFromResult(const ResultSet& r)
{
    const int cDate = r.columnIndex(QStringLiteral("rikaudate")), cNote = r.columnIndex(QStringLiteral("ricudanho")),
              cUnit = r.columnIndex(QStringLiteral("rucudawei")), cType = r.columnIndex(QStringLiteral("ricutype")),
              cWanli = r.columnIndex(QStringLiteral("wanli")), cKind = r.columnIndex(QStringLiteral("yesnomain")),
              cName = r.columnIndex(QStringLiteral("cname")), cMaker = r.columnIndex(QStringLiteral("ridanwei")),
              cLot = r.columnIndex(QStringLiteral("bijianfa")), cBatch = r.columnIndex(QStringLiteral("yibinho")),
              cExpiry = r.columnIndex(QStringLiteral("jisixio")), cSu = r.columnIndex(QStringLiteral("su")),
              cDanwei = r.columnIndex(QStringLiteral("danwei")), cWendu = r.columnIndex(QStringLiteral("wendu")),
              cPrice = r.columnIndex(QStringLiteral("sofei")), cSpec = r.columnIndex(QStringLiteral("weigei"));
    std::vector<NoteRow> rows;
    rows.reserve(size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        NoteRow n;
        n.rikaudate = textOf(r.value(i, cDate));
        n.ricudanho = textOf(r.value(i, cNote));
        n.rucudawei = textOf(r.value(i, cUnit));
        n.ricutype = r.value(i, cType).toInt();
        n.wanli = r.value(i, cWanli);
        n.yesnomain = r.value(i, cKind).toInt();
        n.cname = textOf(r.value(i, cName));
        n.ridanwei = textOf(r.value(i, cMaker));
        n.bijianfa = r.value(i, cLot);
        n.yibinho = textOf(r.value(i, cBatch));
        n.jisixio = textOf(r.value(i, cExpiry));
        n.su = r.value(i, cSu).toLongLong();
        n.danwei = r.value(i, cDanwei);
        n.wendu = r.value(i, cWendu);
        n.sofei = r.value(i, cPrice);
        n.weigei = r.value(i, cSpec);
        rows.push_back(std::move(n));
    }
    return rows;
}

// The inner join in kSelectNote drops a journal row whose name and batch have no master row.
// Ordering by ID fixes which rows fall on which page.
std::vector<NoteRow> loadOutboundNoteRows(const QString& noteNo)
{
    const auto hold = DataModule1->hold();
    return noteRowsFromResult(DataModule1->query(
        QString::fromUtf8(kSelectNote) + QStringLiteral("where a.ricutype = 3 and a.ricudanho = ? order by a.ID"),
        {noteNo}));
}

// Unlike the outbound query this one does not filter on ricutype; the type of a page's first row
// picks the suffix after the date.
std::vector<NoteRow> loadReturnNoteRows(const QString& noteNo)
{
    const auto hold = DataModule1->hold();
    return noteRowsFromResult(
        DataModule1->query(QString::fromUtf8(kSelectNote) + QStringLiteral("where a.ricudanho = ? order by a.ID"), {noteNo}));
}

// Rounds up, so one row more than a full page starts another page, and no rows give 0 pages.
// Syringe rows count here although they are not printed.
int notePageCount(int rowCount) { return (rowCount + kNoteRowsPerPage - 1) / kNoteRowsPerPage; }

NotePrinter::NotePrinter(TMWPrintObject& p, const std::vector<NoteRow>& rows, bool returnNote, const QString& title,
                         double BottomMargin)
    : p_(p), rows_(rows), returnNote_(returnNote), title_(title), bottomMargin_(BottomMargin)
{
}

QString chineseDateText(const QDate& d) { return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

void setNoteFont(TMWPrintObject& p, int size, TFontStyles style)
{
    p.SetFontInfo(TFont{QStringLiteral("宋体"), size, style, clBlack});
}

void beginNotePage(TMWPrintObject& p, int pageIndex, double BottomMargin)
{
    // startJob has already been given the margin for the first page; later pages are started here
    // and set up again before anything is drawn.
    if (pageIndex > 0) {
        p.NewPage();
        printjob::printPageSetup(p, BottomMargin);
    }
    p.ProgressBarInc = 2;
    p.UpdateBar(0);
    p.AutomaticPaging = false;
    p.SetAutoPaging(false);
    p.SetMeasure(mtInches);
    setNoteFont(p, 16, fsBold);
}

// Returns false when the job does not start or an amount is out of range. Amounts are worked out
// while drawing, so an AmountError can come after earlier pages are done; the job is then aborted
// as a whole. Other exceptions are passed on to the caller after the abort.
bool runNoteJob(TMWPrintObject& p, bool preview, double BottomMargin, const std::function<void()>& pages,
                TPrinterOrientation orientation)
{
    if (!printjob::startJob(p, preview, BottomMargin, orientation))
        return false;
    try {
        pages();
    } catch (const AmountError& e) {
        p.Abort();
        ui::info(nullptr, e.message());
        return false;
    } catch (...) {
        p.Abort();  // the engine runs one job at a time: never leave it running
        throw;
    }
    return p.Quit();
}

// Must run before takePageRows, because current() is the page's first row only until the cursor
// moves. Without a row the date is today's.
QString NotePrinter::pageBeginning(int pageIndex)
{
    beginNotePage(p_, pageIndex, bottomMargin_);
    const NoteRow* row = current();
    QString date = row ? noteDateText(row->rikaudate) : chineseDateText(sysclock::today());
    if (returnNote_ && row)
        date += returnSuffix(row->ricutype);
    return date;
}

void NotePrinter::drawNoteRowRules(float X0, float top, float bottom)
{
    for (float dx : kRuleOffsets)
        p_.DrawLine(X0 + dx, top, X0 + dx, bottom, 1);
}

// Draws one page's rows and returns the total of that page, not of the note. The signer, when
// asked for, is the last non-null wanli on the page, or "-" if there is none.
qint64 NotePrinter::takePageRows(const NoteColumns& c, float firstBase, float step, QString* signer,
                                 const std::function<void(float base)>& afterRow)
{
    qint64 total = 0;
    if (signer)
        *signer = QStringLiteral("-");
    int slot = 0;
    // taken counts the rows used up, syringes included, which keeps the paging in step with
    // notePageCount. slot counts only the printed rows, so a skipped syringe leaves no gap.
    for (int taken = 0; taken < kNoteRowsPerPage && current(); ++taken) {
        const NoteRow& r = rows_[cursor_++];
        // Stands before the syringe test, so a syringe row can still supply the signer though it
        // is neither printed nor added to the total.
        if (signer && !r.wanli.isNull())
            *signer = r.wanli.toString();
        if (r.syringe())
            continue;
        const qint64 fen = r.amountFen();
        total = addFen(total, fen);
        // In the ruled layout the third printed row has its base at 1.23 + 2 * 0.25 = 1.73 and its
        // text at 1.80.
        const float v = firstBase + step * float(slot++);
        const float y = v + 0.07f;
        // Two-line texts share the row's band; every text ends before its cell does.
        auto twoLines = [&](const NoteCell& cell, float y1, float y2, const QString& first, const QString& rest) {
            p_.WriteLinesFit(cell.x, {v + y1, v + y2}, cell.right, v + c.bandTop, v + c.bandBottom, {first, rest});
        };
        auto text = [&](const NoteCell& cell, float at, const QString& t) {
            if (cell.x >= 0)
                p_.WriteLineFit(cell.x, at, cell.right, t);
        };
        // Names of six or more characters are split after the fifth, so seven characters print as
        // five and two. Batch numbers split in the same way after the twelfth, from a length of
        // 13.
        if (r.cname.size() >= 6)
            twoLines(c.name, -0.01f, 0.11f, r.cname.left(5), r.cname.mid(5));
        else
            text(c.name, y, r.cname);
        text(c.maker, y, r.ridanwei.left(4));
        if (!r.bijianfa.isNull())
            text(c.lot, y, r.bijianfa.toString());
        if (r.yibinho.size() >= 13)
            twoLines(c.batch, -0.02f, 0.11f, r.yibinho.left(12), r.yibinho.mid(12));
        else
            text(c.batch, v + c.batchDy, r.yibinho);
        text(c.expiry, y, r.jisixio);
        text(c.quantity, y, quantityText(r));
        const QString wendu = textOf(r.wendu);
        // Null, empty and "-" mean that no temperature is printed, so the ℃ sign never stands
        // alone.
        if (!r.wendu.isNull() && !wendu.isEmpty() && wendu != QStringLiteral("-"))
            text(c.wendu, y, wendu + QStringLiteral("℃"));
        text(c.price, y, priceText(r));
        text(c.amount, y, fenText(fen));
        text(c.user, y, LoginDisplayName);
        afterRow(v);
    }
    return total;
}

void NotePrinter::printNotePageRuled(int pageIndex, int pageCount)
{
    const QString date = pageBeginning(pageIndex);
    // Taken before takePageRows moves the cursor; the title above the table and the unit come from
    // this row.
    const NoteRow* first = current();
    p_.WriteLineCenter(0.25f, title_);

    setNoteFont(p_, 9);
    p_.WriteLineCenter(0.54f, QStringLiteral("单据编号：") + (first ? first->ricudanho : QString()) + QString(7, QLatin1Char(' ')));
    p_.WriteLineRight(0.54f, QStringLiteral("第%1页/共%2页").arg(pageIndex + 1).arg(pageCount) + QString(13, QLatin1Char(' ')));

    setNoteFont(p_, 12);
    p_.NextLine();
    p_.Increment();
    p_.WriteLine(0.35f, 0.72f, QStringLiteral("购物日期："));
    // The date clears its label, which is wider than the 0.8 in before it.
    p_.WriteLine(1.19f, 0.72f, date);
    if (first)
        p_.WriteLineFit(4.05f, 0.72f, 7.84f, QStringLiteral("购物单位：") + first->rucudawei);

    setNoteFont(p_, 11);
    p_.DrawLine(0.35f, 0.95f, 7.84f, 0.95f, 1);
    drawNoteRowRules(0.35f, 0.95f, 1.20f);
    static const struct {
        float x;
        const char* text;
    } titles[] = {{0.45f, "生物制品名称"}, {1.52f, "生产厂家"}, {2.75f, "批签发编号"}, {3.85f, "批号"},
                  {4.75f, "效期"},         {5.40f, "数量"},     {6.05f, "单价（元）"}, {6.93f, "金额（元）"}};
    for (const auto& t : titles)
        p_.WriteLine(t.x, 1.00f, QString::fromUtf8(t.text));

    setNoteFont(p_, 9);
    QString signer;
    // The bottom of the heading cells. It stays the table's end when the page holds nothing but
    // syringe rows, so the foot then follows the headings directly.
    float bandBottom = 1.20f;
    const qint64 total = takePageRows(kRuledColumns, 1.23f, 0.25f, &signer, [&](float v) {
        // Each row draws its own top line, and the bottom line follows after the loop. The first
        // row's top is 1.23 - 0.03 = 1.20, where the headings end, and its bottom at 1.45 is the
        // next row's top.
        p_.DrawLine(0.35f, v - 0.03f, 7.84f, v - 0.03f, 1);
        drawNoteRowRules(0.35f, v - 0.03f, v + 0.22f);
        bandBottom = v + 0.22f;
    });

    // The foot is placed from the end of the last row, so it moves up on a short page. After three
    // printed rows b is 1.95.
    const float b = bandBottom;
    p_.DrawLine(0.35f, b, 7.84f, b, 1);
    p_.DrawLine(0.35f, b - 0.25f, 0.35f, b + 0.24f, 1);
    p_.DrawLine(3.95f, b, 3.95f, b + 0.25f, 1);
    p_.DrawLine(7.83f, b, 7.83f, b + 0.25f, 1);
    // Inside the left frame, not on it.
    p_.WriteLineFit(0.37f, b + 0.08f, 3.95f - kInset, QStringLiteral("大写人民币：") + fenInCapitals(total));
    p_.WriteLineFit(4.35f, b + 0.08f, 7.83f - kInset,
                    QStringLiteral("小写人民币：") + fenText(total) + QStringLiteral("元整"));
    p_.DrawLine(0.35f, b + 0.25f, 7.84f, b + 0.25f, 1);

    p_.WriteLineFit(0.35f, b + 0.36f, 3.35f - kGap, QStringLiteral("主管：") + signer);
    p_.WriteLineFit(3.35f, b + 0.36f, 6.35f - kGap, QStringLiteral("开单人：") + LoginDisplayName);
    p_.WriteLine(6.35f, b + 0.36f, QStringLiteral("经手人："));
}

// Writes values without table lines or column titles, as the form already has them. Positions must
// therefore match the paper, and the total stays at 5.00 however many rows there are.
void NotePrinter::printNotePagePlain(int pageIndex)
{
    const QString date = pageBeginning(pageIndex);
    const NoteRow* first = current();

    setNoteFont(p_, 12);
    p_.NextLine();
    p_.Increment();
    p_.WriteLine(1.25f, 0.72f, date);
    if (first) {
        const QString number = QStringLiteral("出库单号：") + first->ricudanho + QStringLiteral("  ");
        // The unit ends before the note number, which ends at the right margin.
        p_.WriteLineFit(4.05f, 0.72f, 8.0f - p_.GetTextWidthInches(number) - kGap, first->rucudawei);
        p_.WriteLineRight(0.72f, number);
    }

    setNoteFont(p_, 9);
    // The pre-printed form's first row is slot 1.
    const qint64 total = takePageRows(kPlainColumns, 1.16f + 0.29f, 0.29f, nullptr, [](float) {});
    p_.WriteLine(5.99f, 5.00f, fenText(total));
}

bool printNoteRows(TMWPrintObject& p, const std::vector<NoteRow>& rows, bool returnNote, const NoteJob& job)
{
    return runNoteJob(p, job.preview, job.BottomMargin, [&] {
        // A single NotePrinter must serve all pages of the job; a new one for each page would lose
        // the cursor and start again from the first row.
        NotePrinter pages(p, rows, returnNote, job.title, job.BottomMargin);
        const int n = notePageCount(int(rows.size()));
        for (int i = 0; i < n; ++i) {
            if (job.ruled)
                pages.printNotePageRuled(i, n);
            else
                pages.printNotePagePlain(i);
        }
    });
}

bool printOutboundNote(TMWPrintObject& p, const QString& noteNo, const NoteJob& job)
{
    // The rows are loaded before the print job starts, so a query that throws leaves no job to
    // abort.
    return printNoteRows(p, loadOutboundNoteRows(noteNo), false, job);
}

bool printReturnNote(TMWPrintObject& p, const QString& noteNo, const NoteJob& job)
{
    return printNoteRows(p, loadReturnNoteRows(noteNo), true, job);
}

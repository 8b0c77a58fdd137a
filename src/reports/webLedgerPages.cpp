/*
 * Builds three web pages into a TWebPage: an empty ledger with its category menu, the ledger of
 * one vaccine for the current year, and the list of vaccines whose stock is below their reminder
 * level. Database reads are bracketed by PageReads and kept apart from most of the writing. The
 * vaccine ledger is read in slices, each continuing after the last date and ID of the one before,
 * while Running carries the totals across them. If the data changes between two slices,
 * writeVaccineLedgerPage discards the page and builds it again.
 */
#include "reports/webPages.h"

#include <QDate>
#include <algorithm>
#include <climits>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/textcodec.h"
#include "reports/webPageCache.h"
#include "reports/webPageKit.h"

namespace fweb {

// ---- start page ------------------------------------------------------------------------

bool writeLedgerPage(TWebPage& page, const QString& /*query*/)
{
    static const char* const header[] = {
        "领苗日期|5%", "疫苗属性|5%", "生产企业|5%", "疫苗剂型|5%", "规格|3%", "疫苗批号", "失效期|5%",
        "批准文号",    "批签发|4%",   "进出库类型|6%", "进库数量", "出库数量|5%", "去向来源单位", "剩余库存|5%",
        "进库累计|5%", "出库累计",    "领取人|4%",   "经手人",    "备注|3%"};
    closedPage(page, [&] {
        writePageTop(page, QStringLiteral("流水帐"), true);
        PageReads reads;
        const CategoryMenu menu = readCategoryMenu();
        // The reads end before the menu is written, since the rest of this page needs nothing from
        // the database.
        reads.done();
        writeCategoryMenu(page, menu);
        writeMenuEnd(page);
        writeContentCellStart(page);
        writeContentTableStart(page);
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td colspan=\"19\" background=\"aa.JPG\">") + kIdeographicSpace +
                            QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));
        page.writeln(3, QStringLiteral("<tr>"));
        // One blank row as wide as the table: the count must match the nineteen header entries and
        // the colspan above.
        for (int i = 0; i < 19; ++i)
            page.writeln(4, QStringLiteral("<td>") + kIdeographicSpace + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeLayoutEnd(page);
    });
    return true;
}

// ---- vaccine ledger page ---------------------------------------------------------------

namespace {

// Running values of one ledger page.
struct Running {
    // balance is the stock after the row, and starts at last year's rest; in and out are the
    // totals since the start of the year. returned sums the type 2 rows, and pool is the part of
    // them that later issues have not yet used up. For types 0 to 8 each step keeps balance equal
    // to the starting rest plus in minus out.
    qint64 balance = 0, in = 0, out = 0, pool = 0, returned = 0;

    void add(int type, qint64 su)
    {
        switch (type) {
        // Type 6 takes stock away, yet its negative su is booked here: it lowers in and leaves out
        // alone.
        case 0: case 1: case 7: case 6:
            in += su;
            break;
        case 2:
            // A return lowers out instead of raising in. After a return of 10 and an issue of 4,
            // out is -6, pool is 6 and returned is 10.
            out -= su;
            pool += su;
            returned += su;
            break;
        case 3: case 4: case 5:
            out += -su;
            // pool may drop below zero, as when an issue of 10 meets a pool of 6 and leaves -4.
            // From then on it stays put until another return lifts it.
            if (pool > 0)
                pool -= -su;
            break;
        case 8:
            // While returned stock is left in the pool, a type 8 row counts as going out and draws
            // the pool down; otherwise it reduces in. The balance falls by the same amount either
            // way.
            if (pool > 0) {
                out += -su;
                pool -= -su;
            } else {
                in += su;
            }
            break;
        default:
            break;
        }
        // Runs for every row, including one of an unknown or missing type, which changes neither
        // in nor out. Such a row makes the two results in the page's closing line differ.
        balance += su;
    }
};

// A missing value has no word (the display texts read it as 0).
QString wordOf(QString (*word)(const QVariant&), const QVariant& v)
{
    return v.isNull() ? QString() : word(v);
}

// The text of a database value, without a copy when it is one; spare holds any other value's text.
QStringView textView(const QVariant& v, QString& spare)
{
    // The view points into v or into spare. It must be used before v's row is released and before
    // the next call with the same spare, which overwrites the text.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    spare = text(v);
    return spare;
}

// A stored date "yyyy-MM-dd..." as its month and day (or whole), else the text as it is.
QStringView ledgerDate(QStringView s, bool monthDay)
{
    // Gives -1 for any character that is not a digit. The positions are in range because the
    // length is tested before the first call.
    const auto digits = [&](int from, int n) {
        int x = 0;
        for (int k = from; k < from + n; ++k) {
            const char16_t c = s.at(k).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            x = x * 10 + (c - u'0');
        }
        return x;
    };
    if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        // A text such as "2024-03-05 00:00" becomes "03-05" or "2024-03-05". An impossible date
        // such as 30 February fails isValid and is printed exactly as stored.
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d))
            return monthDay ? s.mid(5, 5) : s.left(10);
    }
    return s;
}

// One cell line "<td...>" + value + close of a ledger row, markup characters of the value as
// character references.
void ledgerCell(TWebPage& page, std::string_view open, QStringView value, std::string_view close = "</td>")
{
    // Only a value with markup characters is copied for escaping; any other is written straight
    // from the view.
    if (needsEscape(value))
        page.writeParts(4, open, htmlEscape(value.toString()), close);
    else
        page.writeParts(4, open, value, close);
}

void ledgerNumber(TWebPage& page, std::string_view open, qint64 n)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion always fits.
    // to_chars writes no terminating zero, which is why the length is taken from the returned
    // pointer.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    page.writeParts(4, open, std::string_view(buf, size_t(r.ptr - buf)), "</td>");
}

// Journal rows of a ledger page read under the lock at a time: the window thread's statements
// wait at most for one such read.
constexpr int kLedgerSlice = 250;

// This year's journal rows of the vaccine after the row of (date, ID), each once, with the batch
// master row of its own vaccine and batch when there is one; the year is a text range on the
// stored dates, which the index on (cname, rikaudate) serves from the last row read on.
ResultSet readLedgerSlice(const QString& name, int year, const QString& afterDate, qint64 afterId)
{
    // The lower date bound includes afterDate, and the extra condition then drops the rows of that
    // day up to afterId. After 10 March with ID 57, ID 58 of the same day and ID 12 of 11 March
    // follow, while ID 40 of 10 March does not return. For the first slice the bound is 1 January,
    // and any ID above 0 passes.
    return DataModule1->query(
        QStringLiteral("select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, c.yiji, c.weigei, n.yibinho, "
                       "n.jisixio, c.biweiho, c.bijianfa, n.su, n.rucudawei, n.cuwanli, n.wanli, n.bazu, n.ID "
                       "from rikau_n n left join rikau_ci c on c.ID = "
                       "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
                       "where n.cname = ? and n.rikaudate >= ? and n.rikaudate < ? "
                       "and (n.rikaudate > ? or n.ID > ?) "
                       "order by n.rikaudate, n.ID limit ?"),
        {name, std::max(afterDate, yearText(year) + QStringLiteral("-01-01")), yearText(year + 1) + QStringLiteral("-01-01"),
         afterDate, afterId, kLedgerSlice});
}

// The ledger page; false when the data changed between its slices and it is to be built again.
bool writeLedgerBody(TWebPage& page, const QString& key, int attempt)
{
    writePageTop(page, QStringLiteral("疫苗领取流水帐"), false);

    qint64 id = 0;
    const bool hasKey = parseWhole(key, id);
    QString name;
    int rest = 0;
    ResultSet rows;
    std::exception_ptr rowsFailed;  // the page is written up to its header row, then fails
    const int year = sysclock::today().year();
    PageReads reads(attempt);
    const CategoryMenu menu = readCategoryMenu();
    if (hasKey) {
        const ResultSet type = DataModule1->query(QStringLiteral("select cname from sanbintype_zi where ID = ?"), {id});
        name = text(type.field(QStringLiteral("cname")));
    }
    // A key that is not a whole number, or an ID with no vaccine, leaves the name empty. The page
    // then has only its menu and counts as complete.
    if (!name.isEmpty()) {
        DataModule1->getoldnian(name, rest);
        try {
            rows = readLedgerSlice(name, year, QString(), 0);
        } catch (...) {
            rowsFailed = std::current_exception();
        }
    }
    // Pausing here lets other database work run while the text is written; each later slice has
    // its own resume and pause.
    reads.pause();

    writeCategoryMenu(page, menu);
    writeMenuEnd(page);
    if (name.isEmpty())
        return true;

    writeContentCellStart(page);
    writeContentTableStart(page);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"19\">") + htmlEscape(name) + QStringLiteral("流水帐：(其中去年剩余:") +
                        QString::number(rest) + QStringLiteral(")</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    static const char* const header[] = {
        "领苗日期|4%", "疫苗属性|3%", "生产企业|5%",  "疫苗剂型|3%",     "规格|5%",     "疫苗批号|4%", "失效期|6%",
        "批准文号|4%", "批签发|4%",   "进出库类型|5%", "进库数量|4%",    "出库数量|4%", "去向来源单位|8%",
        "剩余库存|5%", "进库累计|5%", "出库累计",     "领取人|4%",       "经手人",      "备注|5%"};
    writeHeaderRow(page, QStringLiteral("<tr bgcolor=\"#0099FF\">"), header, int(std::size(header)));
    if (rowsFailed)
        std::rethrow_exception(rowsFailed);

    Running run;
    // writeParts is given bytes here, so the space is encoded to the page's code page beforehand.
    // The array is static, which keeps dateClose valid and does the encoding once.
    run.balance = rest;
    // The date cell ends with an ideographic space.
    static const QByteArray spaceClose = textcodec::toCodePage936(kIdeographicSpace) + "</td>";
    const std::string_view dateClose(spaceClose.constData(), size_t(spaceClose.size()));
    QString spare;
    page.reserve(page.size() + qsizetype(rows.rowCount()) * 560);
    // counted runs on across slices, so the row stripes do not depend on the slice size being
    // even.
    for (int counted = 0;;) {
        for (int r = 0; r < rows.rowCount(); ++r, ++counted) {
            const QVariantList& v = rows.row(r);
            // toInt would turn a missing type into 0, a receipt with a red background; -1 gives a
            // plain row that changes only the balance.
            const int t = v.at(1).isNull() ? -1 : v.at(1).toInt();
            const qint64 su = v.at(10).toLongLong();
            const bool incoming = t == 0 || t == 1 || t == 2;
            page.writeAscii(3, (counted % 2 == 0) ? "<tr>" : "<tr bgcolor=\"#CCFFFF\">");
            // Called before the number cells, so the balance and totals in a row already include
            // that row.
            run.add(t, su);
            const std::string_view open = t == 0 ? "<td bgcolor=\"#FF0000\">"
                                          : t == 1 ? "<td bgcolor=\"#FFc000\">"
                                          : t == 2 ? "<td bgcolor=\"#FFCCFF\">"
                                                   : "<td>";
            const auto cell = [&](int c) { ledgerCell(page, open, textView(v.at(c), spare)); };
            ledgerCell(page, open, ledgerDate(textView(v.at(0), spare), true), dateClose);
            ledgerNumber(page, open, v.at(2).toLongLong());
            ledgerCell(page, open, textView(v.at(3), spare).left(4));
            page.writeParts(4, open, wordOf(displayTexts::yijiText, v.at(4)), "</td>");
            cell(5);
            cell(6);
            ledgerCell(page, open, ledgerDate(textView(v.at(7), spare), false));
            cell(8);
            cell(9);
            page.writeParts(4, open, wordOf(displayTexts::ricutypeText, v.at(1)), "</td>");
            // A return (type 2) appears in the incoming column, although Running subtracts it from
            // out. The outgoing column keeps the journal's sign, so an issue of 5 reads -5.
            ledgerNumber(page, open, incoming ? su : 0);
            ledgerNumber(page, open, incoming ? 0 : su);
            if (v.at(11).isNull())
                page.writeParts(4, open, std::string_view(" "), "</td>");
            else
                cell(11);
            ledgerNumber(page, open, run.balance);
            ledgerNumber(page, open, run.in);
            ledgerNumber(page, open, run.out);
            cell(12);
            cell(13);
            cell(14);
            page.writeAscii(3, "</tr>");
        }
        // A slice that is not full is the last one. If the rows end exactly on a full slice, one
        // more read returns nothing and ends the loop here.
        if (rows.rowCount() < kLedgerSlice)
            break;
        // The position is copied out before the rows are released, because the next read continues
        // from it.
        const QString lastDate = text(rows.value(rows.rowCount() - 1, 0));
        const qint64 lastId = rows.value(rows.rowCount() - 1, 15).toLongLong();
        rows = ResultSet();
        // Balances already written rest on the earlier data, so a change cannot be patched in; the
        // caller has to start over.
        if (!reads.resume())
            return false;
        rows = readLedgerSlice(name, year, lastDate, lastId);
        reads.pause();
    }
    page.writeln(3, QStringLiteral("</table>"));
    // Prints the balance twice, recomputed from the totals and, in brackets, as carried row by
    // row. With a rest of 20, 100 in and 30 out it ends in 100-30+20=90(90). Returns are already
    // taken off out, so they are shown but not added again.
    page.writeln(QStringLiteral("其中去年剩余：") + QString::number(rest) + QStringLiteral("    下级退回：") +
                 QString::number(run.returned) + QStringLiteral("   共：") + QString::number(rest + run.returned) +
                 QStringLiteral("   ") + QString::number(run.in) + QStringLiteral("-") + QString::number(run.out) +
                 QStringLiteral("+") + QString::number(rest) + QStringLiteral("=") +
                 QString::number(run.in + rest - run.out) + QStringLiteral("(") + QString::number(run.balance) +
                 QStringLiteral(")"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(QStringLiteral("</table>"));
    return true;
}

}  // namespace

bool writeVaccineLedgerPage(TWebPage& page, const QString& query)
{
    const QString key = GetQueryParam(query, QStringLiteral("yimioname"));
    // Only a complete page or an exception ends the loop. The attempt number goes to PageReads,
    // and the page is cleared between attempts so that the abandoned half does not precede the new
    // one.
    for (int attempt = 0;; ++attempt) {
        bool whole = false;
        closedPage(page, [&] { whole = writeLedgerBody(page, key, attempt); });
        if (whole)
            return true;
        page.clear();
    }
}

// ---- stock reminder page ---------------------------------------------------------------

bool writeStockReminderPage(TWebPage& page, const QString& query)
{
    const QString key = GetQueryParam(query, QStringLiteral("yimioname"));
    qint64 n = 0;
    // Refused before anything is written: a missing key, text that is no whole number, or a number
    // outside the int range. Of the accepted numbers 1 selects the free class and every other one
    // the charged class.
    if (!parseWhole(key, n) || n < INT_MIN || n > INT_MAX)
        throw BadParameter(QStringLiteral("yimioname"), key);
    const bool freeClass = n == 1;

    writePageTop(page, QStringLiteral("疫苗剩余情况"), true);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\"><a href=\"sanyu.htm?yimioname=1\">一类疫苗</a></td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\"><a href=\"sanyu.htm?yimioname=2\">二类疫苗</a></td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    writeMenuEnd(page);
    writeContentCellStart(page);
    writeContentTableStart(page);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, freeClass ? QStringLiteral("<td colspan=\"3\">一类疫苗剩余情况</td>")
                         : QStringLiteral("<td colspan=\"3\">二类疫苗剩余情况</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    static const char* const header[] = {"疫苗名称|5%", "预定提醒数量|5%", "剩余数量|5%"};
    writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));

    struct Low {
        QString name;
        qint64 reminder, sanyu;
    };
    QList<Low> low;
    PageReads reads;
    // SQLite fills the plain columns of a group from the row holding the maximum, so sanyu is that
    // of the vaccine's row with the highest lancusu, not a sum.
    const ResultSet stock = DataModule1->query(
        freeClass ? QStringLiteral("select *,max(lancusu) from outkau where yesnomain=0  group by cname  order by sanyu")
             : QStringLiteral("select *,max(lancusu) from outkau where yesnomain=1  group by cname  order by sanyu"));
    for (int r = 0; r < stock.rowCount(); ++r) {
        const QString name = text(stock.value(r, QStringLiteral("cname")));
        const qint64 sanyu = stock.value(r, QStringLiteral("sanyu")).toLongLong();
        const ResultSet type = DataModule1->query(
            QStringLiteral("select baoyin from sanbintype_zi where cname = ? order by ID limit 1"), {name});
        // A vaccine without a type row is measured against 100, while an empty baoyin reads as 0.
        // With a level of 100, a stock of 99 is listed and one of 100 is not.
        const qint64 reminder = type.isEmpty() ? 100 : type.field(QStringLiteral("baoyin")).toLongLong();
        if (sanyu < reminder)
            low.append({name, reminder, sanyu});
    }
    // The short rows were collected first, so the reads can end before the table is written.
    reads.done();
    for (const Low& l : low) {
        page.writeln(3, QStringLiteral("<tr>"));
        writeCells(page, QStringLiteral("<td width=\"5%\">"),
                   {htmlEscape(l.name), QString::number(l.reminder), QString::number(l.sanyu)});
        page.writeln(3, QStringLiteral("</tr>"));
    }
    writeLayoutEnd(page);
    writePageEnd(page);
    return true;
}

}  // namespace fweb

/*
 * Builds two HTML pages of vaccine stock figures, one for a month and one for a township, and
 * offers the monthly rows without a page as well. Each page writer puts out its script first, then
 * head, navigation and tables, line by line through TWebPage, with the choices taken from the
 * query string. Figures come from the shared DataModule1 and are gathered into local lists and
 * result sets before the lines that show them are written. PageReads brackets those reads: the
 * monthly page pauses it between vaccines and starts over when resuming reports a change, while
 * the township page reads in one go. A key that is no valid number ends the build with
 * BadParameter at the point where the key is evaluated, after part of the page is written.
 */
#include "reports/webPages.h"

#include <QDate>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/notePrint.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dateformats.h"
#include "reports/webPageCache.h"
#include "reports/webPageKit.h"

namespace fweb {

// ---- monthly report page ---------------------------------------------------------------

namespace {

// A block of source lines, each written as one page line without indent.
void writeLines(TWebPage& page, const char* block)
{
    // Empty pieces are dropped, so a line break at the end of a block adds nothing, but a block
    // cannot produce a blank page line either. Nothing is escaped here, so blocks must already be
    // valid page text.
    const QStringList lines = QString::fromUtf8(block).split(QLatin1Char('\n'));
    for (const QString& l : lines)
        if (!l.isEmpty())
            page.writeln(l);
}

// Prints only the part between two marker comments by swapping it in as the whole body, printing,
// and putting the old body back. The 17 is the length of the start marker: 4 characters for the
// opening, 10 for the word, 3 for the closing. Change the marker text and this number must follow,
// as must the marker lines that writeMonthlyBody writes.
const char kPrintScript[] = R"JS(<script language=javascript>
function doPrint() {
	var whole = window.document.body.innerHTML;
	var start = "<!--startprint-->";
	var end = "<!--endprint-->";
	var part = whole.substr(whole.indexOf(start) + 17);
	part = part.substring(0, part.indexOf(end));
	window.document.body.innerHTML = part;
	window.print();
	window.document.body.innerHTML = whole;
}
</script>)JS";

QString monthText(int year, int month)
{
    // Pads the month to two digits, so month 3 ends in "03". The result is compared as text with
    // strftime('%Y%m'), where an unpadded month would match no row.
    return yearText(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The month of the key: an empty key has none (0); anything but 1 to 12 fails the build.
int monthOfKey(const QString& key)
{
    // The empty key is not handled here: writeMonthlyBody tests for it first and uses 0 itself.
    // The range is checked on the 64-bit value, before the narrowing to int, so a huge number
    // cannot wrap into a valid month.
    qint64 m = 0;
    if (!parseWhole(key, m) || m < 1 || m > 12)
        throw BadParameter(QStringLiteral("yimioname"), key);
    return int(m);
}

// One cell of the monthly table: the value, an ideographic space, the header's width.
QString monthCell(const char* width, const QString& value)
{
    // The value goes in as it is, so the caller has to escape any text first.
    return QStringLiteral("<td width=\"") + QLatin1String(width) + QStringLiteral("\">") + value + kIdeographicSpace +
           QStringLiteral("</td>");
}

// The rows of the month; between(), called after each vaccine, may end the reading early (false).
QList<MonthRow> monthRows(int month, const std::function<bool()>& between)
{
    // Guards the date arithmetic below for callers that bring their own number, such as
    // buildMonthRows; the page has already checked its key by then.
    if (month < 1 || month > 12)
        throw std::runtime_error("month " + std::to_string(month) + " is out of range");
    // The month is always one of the current year, so the last day may still lie in the future,
    // and the sums then cover whatever is recorded so far.
    const int year = sysclock::today().year();
    const QDate lastDay(year, month, TDataModule1::DaysInAMonth(year, month));
    const QString thisMonth = monthText(year, month);
    // January takes its carry-over from December of the year before: month 1 of 2024 gives the
    // text for 2023 and 12, not month 0.
    const QString previousMonth = month == 1 ? monthText(year - 1, 12) : monthText(year, month - 1);

    // One row per name; a name listed twice keeps the place of its first type.
    const ResultSet types = DataModule1->query(QStringLiteral(
        "select cname from sanbintype_zi where ctype=0 group by cname order by min(clindex), min(ID)"));
    QList<MonthRow> rows;
    rows.reserve(types.rowCount());
    for (int r = 0; r < types.rowCount(); ++r) {
        MonthRow m;
        m.cname = text(types.value(r, 0));
        DataModule1->getmonthsansu(m.cname, previousMonth, m.lastRest, true);
        DataModule1->getbencusubenrisu(m.cname, thisMonth, thisMonth, m.monthIn, m.monthOut, true);
        // Filled only because the call returns them; neither value reaches the row.
        int borrowedIn = 0, givenBack = 0;
        DataModule1->getyaersenyu(m.cname, lastDay, lastDay, m.yearIn, m.yearOut, borrowedIn, givenBack, true);
        // The stock left is the signed sum of all movements up to and including the last day of
        // the month, not only those of this year. Both sides are eight-digit dates, so comparing
        // them as text gives date order.
        const ResultSet rest = DataModule1->query(
            QStringLiteral("select sum(cast(su as integer)) from rikau_n where cname = ? "
                           "and strftime('%Y%m%d', rikaudate) <= ?"),
            {m.cname, lastDay.toString(QStringLiteral("yyyyMMdd"))});
        // Without any movement the sum is null and converts to 0. A negative balance is also shown
        // as 0.
        m.rest = std::max<qint64>(0, rest.value(0, 0).toLongLong());
        rows << m;
        // Called after the row is appended, and after the last vaccine too, so a true result
        // vouches for the complete list. After false the list is only a part, and the caller has
        // to discard it.
        if (!between())
            break;
    }
    return rows;
}

// Writes menu and header row first, then reads all figures, then writes the rows, so a repeated
// read never puts a row on the page twice. The key is the raw month text; when it is empty, the
// page has its frame, menu and notes but no vaccine rows.
void writeMonthlyBody(TWebPage& page, const QString& key)
{
    writeHead(page, QStringLiteral("疫苗每月报表"), QStringLiteral("11pt"));
    writeBodyStart(page, true);
    writeNavigationBar(page, QStringLiteral("疫苗每月报表"));
    writeLayoutStart(page, false);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\">月份（运转次数）</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    for (int m = 1; m <= 12; ++m) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td width=\"17%\"></td>"));
        // One arg() call fills both places of %1, so month 3 yields the address ending in
        // yimioname=3 and the label 3月. The percent sign of the width is followed by a quote, not
        // a digit, and so is left alone.
        page.writeln(4, QStringLiteral("<td width=\"83%\"><a href=\"yimioreibo.htm?yimioname=%1\">%1月</a></td>").arg(m));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    writeMenuEnd(page);

    writeContentCellStart(page);
    // The start marker sits before the table and the end marker after the notes, so the menu, the
    // print link and the rabies lines stay off the paper.
    page.writeln(QStringLiteral("<!--startprint-->"));
    page.writeln(2, QStringLiteral("<table border=\"1\" width=\"100%\" id=\"table2\" style=\"border-collapse: collapse\" "
                                   "bordercolor=\"#99CCFF\">"));
    page.writeln(3, QStringLiteral("<tr bgcolor=\"#c8e8fe\">"));
    // Title and width of each column. The data rows take their widths from the first ten entries
    // by index, so the order here must match the array of values below; the eleventh has no width
    // and its cells are written separately.
    static const char* const header[][2] = {
        {"疫苗名称", "181"},     {"上次结余", "80"},      {"本次入库", "75"},     {"本年累计入库", "74"},
        {"本次出库", "85"},      {"本年累计出库", "80"},  {"剩余库数", "80"},     {"下期计划", "77"},
        {"本次接种人次", "115"}, {"本年累计人次", "100"}, {"损耗系数", nullptr}};
    for (const auto& h : header)
        page.writeln(4, (h[1] ? QStringLiteral("<td align=\"center\" width=\"") + QLatin1String(h[1]) + QStringLiteral("\">")
                              : QStringLiteral("<td align=\"center\">")) +
                            QString::fromUtf8(h[0]) + QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));

    // A wrong key throws here, when the menu and the header row are already in the page. From here
    // on 0 means that no month was chosen.
    const int month = key.isEmpty() ? 0 : monthOfKey(key);
    const int year = sysclock::today().year();
    QList<MonthRow> rows;
    ResultSet rabies;
    // The lock is given up between the vaccines; a change meanwhile reads them all again.
    for (int attempt = 0;; ++attempt) {
        // Lives for one attempt only: continue ends it and the next round makes a new one with a
        // higher attempt number.
        PageReads reads(attempt);
        bool same = true;
        // The callback both stores the outcome in same and returns it, so a failed resume stops
        // monthRows early and also tells the loop below that the rows are incomplete.
        rows = month ? monthRows(month, [&] {
            reads.pause();
            return same = reads.resume();
        })
                     : QList<MonthRow>();
        // Tested before the rabies query, so that query runs only after the last resume succeeded
        // and belongs to the same state of the data as the rows.
        if (!same)
            continue;
        // The rabies doses of the unit, from the older wide movement table.
        if (month)
            rabies = DataModule1->query(QStringLiteral("select cname, sum(cast(cusu as integer)) from rikau "
                                                       "where strftime('%Y%m', rikaudate) = ? and bazu = '-' "
                                                       "and instr(rucudawei, '结防') > 0 and instr(cname, '狂') > 0 "
                                                       "group by cname order by min(ID)"),
                                        {monthText(year, month)});
        break;
    }
    for (int r = 0; r < rows.size(); ++r) {
        const MonthRow& m = rows[r];
        page.writeln(3, r % 2 == 0 ? QStringLiteral("<tr height=\"32\">") : QStringLiteral("<tr bgcolor=\"#CCFFFF\" height=\"32\">"));
        // The order is that of the header. The year's outgoing total is shown with its sign
        // turned, so -30 prints as 30, while the month's outgoing figure is printed as it came.
        // Widening to 64 bits before the minus keeps the smallest int from overflowing.
        const QString n[] = {htmlEscape(m.cname),          QString::number(m.lastRest), QString::number(m.monthIn),
                             QString::number(m.yearIn),    QString::number(m.monthOut), QString::number(-qint64(m.yearOut)),
                             QString::number(m.rest),      QString::number(m.plan),     QString::number(m.doses),
                             QString::number(m.yearDoses)};
        for (int c = 0; c < 10; ++c)
            page.writeln(4, monthCell(header[c][1], n[c]));
        page.writeln(4, QStringLiteral("<td>") + kIdeographicSpace + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    page.writeln(3, QStringLiteral("<tr bgcolor=\"#CCFFFF\" height=\"32\">"));
    page.writeln(4, QStringLiteral("<td colspan=\"11\">"));
    page.writeln(4, QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(QStringLiteral("<br>"));
    writeLines(page, R"TXT(填写说明：1：乡级接种单位单月10日前向当地疾控机构报告，“上次结余数”指上期“剩余库存数”；“疫苗入
库数“和”疫苗出库数“是指疫苗进出库数，”“指当期末剩余库存数；”本次“是指当期的情况；”
累计“是指当年的累计。”接种人次数“指接种疫苗实际人次数;"损耗系统“=累计出库数/累计接种人
次数。3、“下期计划领取数”是指2个月后计划领取的疫苗数。例如此时为9月20日，“下期计划领取数”是指日
月份疫苗计划领取数。4、乙肝疫苗、无细胞百白破疫苗、注射器单位为“支”，其余疫苗单位为“人份”。)TXT");
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(QStringLiteral("</table>"));
    page.writeln(QStringLiteral("<!--endprint-->"));
    page.writeln(QStringLiteral("<a href=\"javascript:;\" onClick=\"doPrint()\">打印</a><br>"));

    // Prints the text of the key rather than the parsed number, hence the escaping. Without a key
    // the month stays blank and no rabies lines follow, because that query was never run.
    page.writeln(QStringLiteral("本单位狂免：") + yearText(year) + QStringLiteral("年") + htmlEscape(key) +
                 QStringLiteral("月<br>"));
    for (int r = 0; r < rabies.rowCount(); ++r)
        page.writeln(html(rabies.value(r, 0)) + QStringLiteral(":") + QString::number(rabies.value(r, 1).toLongLong()) +
                     QStringLiteral(" 人份<br>"));
}

}  // namespace

// Gives the same rows as the page, but holds the data module from the first read to the last. The
// callback never stops the reading, so the list is always complete and needs no second attempt. A
// month outside 1 to 12 throws std::runtime_error.
QList<MonthRow> buildMonthRows(int month)
{
    const auto hold = DataModule1->hold();
    return monthRows(month, [] { return true; });
}

// The script goes out before closedPage starts, and the key is fetched only inside the callback,
// so an error over the key arises under closedPage.
bool writeMonthlyReportPage(TWebPage& page, const QString& query)
{
    writeLines(page, kPrintScript);
    closedPage(page, [&] { writeMonthlyBody(page, GetQueryParam(query, QStringLiteral("yimioname"))); });
    return true;
}

// ---- township page ---------------------------------------------------------------------

namespace {

// A pop-up calendar for the date boxes, plus addurl, which reloads the page for a township. Months
// count from 0; calSetMonth carries over year ends and stays within 2000 to 2049. calDraw shows 42
// days: if the 1st is a Wednesday (3), it starts at day -2, which Date turns into the end of the
// previous month. A click on the document hides the calendar, so fPopCalendar must stop its own
// click or it would close at once. addurl sends only the number before the colon, so "3:name"
// becomes DD1=3.
const char kCalendarScript[] = R"JS(<script type="text/javascript">
var calTarget = null;
var calYear = 2000, calMonth = 0;
var calMonthNames = ["一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"];
document.write('<div id="calendardiv" onclick="calStop(event)" style="position:absolute;display:none;z-index:9999;background-color:#FFFFFF;border:1px solid #99CCFF;padding:2px"></div>');
function calStop(e) {
	if (!e) e = window.event;
	if (e.stopPropagation) e.stopPropagation(); else e.cancelBubble = true;
}
function calHide() {
	document.getElementById("calendardiv").style.display = "none";
}
if (document.addEventListener) document.addEventListener("click", calHide, false); else document.attachEvent("onclick", calHide);
function calPad(n) {
	return (n < 10 ? "0" : "") + n;
}
function calSetMonth(y, m) {
	if (m < 0) { m = 11; y--; }
	if (m > 11) { m = 0; y++; }
	if (y < 2000) { y = 2000; m = 0; }
	if (y > 2049) { y = 2049; m = 11; }
	calYear = y; calMonth = m;
	calDraw();
}
function fPopCalendar(evt, popCtrl, dateCtrl) {
	calStop(evt);
	calTarget = dateCtrl;
	var x = 0, y = popCtrl.offsetHeight;
	for (var o = popCtrl; o; o = o.offsetParent) { x += o.offsetLeft; y += o.offsetTop; }
	var div = document.getElementById("calendardiv");
	div.style.left = x + "px";
	div.style.top = y + "px";
	var t = new Date();
	calSetMonth(t.getFullYear(), t.getMonth());
	div.style.display = "block";
}
function calPick(y, m, d) {
	var t = new Date(y, m, d);
	if (calTarget) calTarget.value = t.getFullYear() + "-" + calPad(t.getMonth() + 1) + "-" + calPad(t.getDate());
	calHide();
}
function calSelect() {
	calSetMonth(parseInt(document.getElementById("tbSelYear").value, 10), parseInt(document.getElementById("tbSelMonth").value, 10));
}
function calDay(t, today, inMonth) {
	var k = t.getDay();
	var isToday = t.getFullYear() == today.getFullYear() && t.getMonth() == today.getMonth() && t.getDate() == today.getDate();
	var colour = !inMonth ? "#E0E0E0" : (k == 0 || k == 6 ? "#FF0000" : "#444444");
	var ground = isToday ? "#79D0FF" : "#F4F4F4";
	var over = isToday ? "#6699FF" : "#79D0FF";
	return '<td align="center" style="height:12px;cursor:pointer;background-color:' + ground + ';color:' + colour + ';font-size:12px;font-weight:bold"'
		+ ' onmouseover="this.style.backgroundColor=\'' + over + '\'" onmouseout="this.style.backgroundColor=\'' + ground + '\'"'
		+ ' onclick="calPick(' + t.getFullYear() + ',' + t.getMonth() + ',' + t.getDate() + ')">' + t.getDate() + '</td>';
}
function calDraw() {
	var today = new Date();
	var h = '<table border="0" cellspacing="1" cellpadding="1" style="font-size:12px">';
	h += '<tr><td colspan="7" align="center" nowrap><input type="button" value="&lt;" onclick="calSetMonth(calYear, calMonth - 1)"> ';
	h += '<select id="tbSelYear" onchange="calSelect()">';
	for (var y = 2000; y <= 2049; y++) h += '<option value="' + y + '"' + (y == calYear ? ' selected' : '') + '>' + y + '年</option>';
	h += '</select><select id="tbSelMonth" onchange="calSelect()">';
	for (var m = 0; m < 12; m++) h += '<option value="' + m + '"' + (m == calMonth ? ' selected' : '') + '>' + calMonthNames[m] + '</option>';
	h += '</select> <input type="button" value="&gt;" onclick="calSetMonth(calYear, calMonth + 1)"></td></tr><tr>';
	var heads = ["日", "一", "二", "三", "四", "五", "六"];
	for (var k = 0; k < 7; k++) h += '<td align="center" style="font-size:12px">' + heads[k] + '</td>';
	h += '</tr>';
	var first = 1 - new Date(calYear, calMonth, 1).getDay();
	for (var w = 0; w < 6; w++) {
		h += '<tr>';
		for (var d = 0; d < 7; d++) {
			var t = new Date(calYear, calMonth, first + w * 7 + d);
			h += calDay(t, today, t.getMonth() == calMonth);
		}
		h += '</tr>';
	}
	h += '<tr><td colspan="7" align="center" style="cursor:pointer;font-size:12px" onclick="calPick(' + today.getFullYear() + ',' + today.getMonth() + ',' + today.getDate() + ')">'
		+ '今天' + ':' + today.getFullYear() + '年' + (today.getMonth() + 1) + '月' + today.getDate() + '日' + '</td></tr></table>';
	document.getElementById("calendardiv").innerHTML = h;
}
function addurl(n) {
	var t1 = document.getElementById("ttitme1").value;
	var t2 = document.getElementById("ttitme2").value;
	var list = document.getElementById("dddd1");
	var v = list.options[list.selectedIndex].text;
	var colon = v.indexOf(":");
	if (colon >= 0) v = v.substring(0, colon);
	window.location.href = "xiandong.htm?XIAN=" + n + "&TT1=" + t1 + "&TT2=" + t2 + "&DD1=" + v;
}
</script>)JS";

// A number key of the township page: missing counts as 0, anything but a whole number fails.
qint64 numberKey(const QString& query, const QString& name)
{
    QString v = GetQueryParam(query, name);
    // The default passes through the same parser as a given value. What 0 means depends on the
    // key: all vaccines for DD1, but the first township for XIAN.
    if (v.isEmpty())
        v = QStringLiteral("0");
    qint64 n = 0;
    if (!parseWhole(v, n))
        throw BadParameter(name, v);
    return n;
}

}  // namespace

// Shows the date boxes, the vaccine list, the townships as links and, once both dates are given,
// the journal rows of the chosen township. All queries run between the creation of reads and
// done(); everything written after that comes from the result sets.
bool writeTownshipPage(TWebPage& page, const QString& query)
{
    writeLines(page, kCalendarScript);
    writeHead(page, QStringLiteral("按乡统计"));
    writeBodyStart(page, false);
    writeNavigationBar(page, QStringLiteral("按乡统计"));

    // The dates are not checked: they are bound to the query as text and compared with YYYY-MM-DD
    // strings. The calendar pads month and day to two digits, which that comparison relies on.
    const QString first = GetQueryParam(query, QStringLiteral("TT1"));
    const QString last = GetQueryParam(query, QStringLiteral("TT2"));
    // The ids put in for %1 are the ones addurl looks up, so they must change together with the
    // script. The boxes are read-only and get their value from the calendar.
    const QString input = QStringLiteral("<input type=\"text\" id=\"%1\" name=\"%2\" size=\"20\" "
                                         "onclick=\"fPopCalendar(event,this,this)\" onfocus=\"this.select()\" "
                                         "readonly=\"readonly\" value=\"");
    page.writeln(1, QStringLiteral("<p>开始时间"));
    // The fallback date is only displayed. The query below tests the real parameter, so a first
    // visit shows no rows until a township link sends the dates along.
    page.writeln(1, input.arg(QStringLiteral("ttitme1"), QStringLiteral("T1")) +
                        (first.isEmpty() ? QStringLiteral("2012-07-13") : htmlEscape(first)) + QStringLiteral("\" > 到"));
    page.writeln(1, input.arg(QStringLiteral("ttitme2"), QStringLiteral("T2")) +
                        (last.isEmpty() ? QStringLiteral("2012-07-30") : htmlEscape(last)) +
                        QStringLiteral("\" >&nbsp;&nbsp;&nbsp;&nbsp;"));

    page.writeln(1, QStringLiteral("疫苗：<select size=\"1\" name=\"D1\" id=\"dddd1\">"));
    // The list position stands before the colon, where addurl cuts it off; 0 selects no single
    // vaccine.
    page.writeln(1, QStringLiteral("<option>0:全部疫苗</option>"));
    // Read before any query, so a wrong DD1 throws here, ahead of the database work.
    const qint64 vaccineNo = numberKey(query, QStringLiteral("DD1"));
    // A township key that is no number fails the build after the vaccine list, where it is read.
    bool townKeyOk = true;
    qint64 townshipNo = 0;
    try {
        townshipNo = numberKey(query, QStringLiteral("XIAN"));
    } catch (const BadParameter&) {
        // Only remembered here. The vaccine list is still read and written, and the same call is
        // repeated further down to raise the error in its place.
        townKeyOk = false;
    }

    PageReads reads;
    // The number in DD1 is a position in this order, not an ID, so the same ordering has to be
    // used for the option list and for looking up the choice.
    const ResultSet types = DataModule1->query(
        QStringLiteral("select cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {QStringLiteral("一类疫苗")});
    QString vaccine;  // empty: all vaccines
    // The list counts from 1 and the rows from 0: DD1=3 takes row 2. Zero, negative and too large
    // numbers all fall back to every vaccine; no option is then marked as selected and the browser
    // shows the first one.
    if (vaccineNo >= 1 && vaccineNo <= types.rowCount())
        vaccine = text(types.value(int(vaccineNo - 1), 0));
    const bool allVaccines = vaccineNo < 1 || vaccineNo > types.rowCount();
    // Only units with a yesnomain of 0 are listed, while the rows below also take 2, so a unit
    // that has nothing but 2 cannot be chosen. A wrong XIAN skips the query and leaves no
    // townships.
    const ResultSet towns = townKeyOk ? DataModule1->query(QStringLiteral(
                                            "select rucudawei from rikau_n where (ricutype=0 or ricutype=1) and yesnomain=0 "
                                            "group by rucudawei order by min(xainzhenyindex), min(ID)"))
                                      : ResultSet();
    const bool townChosen = townshipNo >= 0 && townshipNo < towns.rowCount();
    const QVariant township = townChosen ? towns.value(int(townshipNo), 0) : QVariant();
    ResultSet rows;
    // A null unit can appear as a group in the list, but no row equals null in SQL, so the query
    // is left out for it.
    if (!first.isEmpty() && !last.isEmpty() && townChosen && !township.isNull()) {
        // Each journal row once, with the unit of its own vaccine's batch.
        rows = DataModule1->query(
            QStringLiteral("select n.cname, n.rikaudate, n.su, c.danwei, n.yesnomain, n.rucudawei, n.sofei, "
                           "n.cuwanli, n.bazu, n.ricudanho from rikau_n n left join rikau_ci c on c.ID = "
                           "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
                           "where (n.ricutype=0 or n.ricutype=1) and (n.yesnomain=0 or n.yesnomain=2) "
                           "and strftime('%Y-%m-%d', n.rikaudate) between ? and ? and n.rucudawei = ? "
                           "and (? or n.cname = ?) order by n.yindex, n.ID"),
            {first, last, township, allVaccines ? 1 : 0, vaccine});
    }
    // Ends the reading before the long run of output, which needs no more queries.
    reads.done();

    for (int r = 0; r < types.rowCount(); ++r) {
        const QString n = QString::number(r + 1);
        const QString name = text(types.value(r, 0));
        page.writeln(1, (r + 1 == vaccineNo ? QStringLiteral("<option selected>") : QStringLiteral("<option>")) + n +
                            QStringLiteral(":") + htmlEscape(name) + QStringLiteral("</option>"));
    }
    // Browsers drop a table opened inside an unclosed list, townships and rows with it.
    page.writeln(1, QStringLiteral("</select>"));

    page.writeln(QStringLiteral("  <table border=\"1\" width=\"1024\" id=\"table3\" cellspacing=\"0\" bordercolor=\"#FFCCCC\" "
                                "style=\"border-collapse: collapse\" cellpadding=\"0\">"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td width=\"172\">乡镇</td>"));
    page.writeln(2, QStringLiteral("<td>领苗情况</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td width=\"172\" valign=\"top\">"));
    page.writeln(2, QStringLiteral("<table border=\"0\" width=\"100%\" id=\"table4\">"));
    // Repeats the failed parse to throw now, after the vaccine list and before the first township
    // row.
    if (!townKeyOk)
        numberKey(query, QStringLiteral("XIAN"));  // throws
    for (int r = 0; r < towns.rowCount(); ++r) {
        page.writeln(3, QStringLiteral("<tr>"));
        // The link carries the row index, which comes back as XIAN and is looked up in a freshly
        // read list. arg() is applied before the name is appended, so a percent sign in a name is
        // not taken for a placeholder.
        page.writeln(4, QStringLiteral("<td><a href=\"javascript:addurl('%1');\" id=\"myurl\">").arg(r) +
                            html(towns.value(r, 0)) + QStringLiteral("</a></td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));

    page.writeln(2, QStringLiteral("<td valign=\"top\">"));
    page.writeln(2, QStringLiteral("<table border=\"1\" width=\"100%\" id=\"table5\" cellspacing=\"0\" bordercolor=\"#99CCFF\" "
                                   "style=\"border-collapse: collapse\" cellpadding=\"0\">"));
    // These ten titles have to stay in the order of the ten cells written for each row below.
    static const char* const header[] = {"疫苗名称|148", "领苗时间", "领苗数量|59", "是否收费|56", "领苗单位|148",
                                         "单价|50",      "金额|50",  "领苗人|59",   "备注|74",     "出库单号|88"};
    writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));

    for (int r = 0; r < rows.rowCount(); ++r) {
        // The positions follow the select list of the query, so a column added in its middle
        // shifts all the indexes below.
        const QVariantList& v = rows.row(r);
        const qint64 su = v.at(2).toLongLong();
        // The price is turned into whole fen once and multiplied as an integer, so the amount
        // shows no floating-point remainder: 20 doses at 350 fen give exactly 7000.
        const qint64 price = amountFen(v.at(6).toDouble());
        const QString unit = text(v.at(3));
        page.writeln(3, QStringLiteral("<tr>"));
        // The quantity and its unit share one cell, and a unit of "-" is left out. Given the
        // query's filter, yesnomain is 0 or 2 here, so the second label stands for 2.
        writeCells(page, QStringLiteral("<td>"),
                   {html(v.at(0)),
                    htmlEscape(dateformats::storedDateOrText(text(v.at(1)))),
                    QString::number(su) + (unit == QLatin1String("-") ? QString() : htmlEscape(unit)),
                    v.at(4).toLongLong() == 0 ? QStringLiteral("一类苗") : QStringLiteral("收费苗"),
                    html(v.at(5)),
                    fenText(price),
                    fenText(su * price),
                    html(v.at(7)),
                    html(v.at(8)),
                    html(v.at(9))});
        page.writeln(3, QStringLiteral("</tr>"));
    }
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(QStringLiteral("</table>"));
    // This page closes its own document instead of going through closedPage, so these lines are
    // not reached when a key fails.
    page.writeln(QStringLiteral("  </body>"));
    page.writeln(QStringLiteral("</html>"));
    return true;
}

}  // namespace fweb

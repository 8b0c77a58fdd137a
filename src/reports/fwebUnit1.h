#pragma once
// The web report pages: the request handler with its dispatch, the page framework that every
// page shares, and the page writers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <string_view>

#include "platform/httpServer.h"

namespace fweb {

// An open page: lines of text, each ended by CR LF, kept, sent and stored in code page 936.
class TWebPage {
public:
    // One line, indented by that many tabs; a character the code page cannot hold becomes "?".
    void writeln(int tabs, const QString& line);
    void writeln(const QString& line) { writeln(0, line); }
    // A line of plain ASCII, as it stands.
    void writeAscii(int tabs, std::string_view line);
    // A line made of an ASCII start, a text (or plain ASCII) and an ASCII end.
    void writeParts(int tabs, std::string_view open, QStringView text, std::string_view close);
    void writeParts(int tabs, std::string_view open, std::string_view ascii, std::string_view close);
    void reserve(qsizetype bytes) { bytes_.reserve(bytes); }
    // The page in code page 936.
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// ProgramDir + "qmROOT/".
QString webRoot();

// Built pages are kept for reuse, by upper-cased name and raw query, while the data module's change
// count and the day stay the same: at most this many answers, none larger and none more in all.
constexpr int kPageCacheEntries = 64;
constexpr qint64 kPageCacheEntryBytes = 4 << 20;
constexpr qint64 kPageCacheBytes = 32 << 20;
struct PageCacheStats {
    int entries = 0;
    qint64 bytes = 0;
    quint64 hits = 0;    // answers reused since the start
    quint64 builds = 0;  // pages built and offered to the cache since the start
};
PageCacheStats pageCacheStats();

// The handler of every request (any method), run on the request's connection thread.
void server1CommandGet(const httpserver::Request& request, httpserver::Response& response);

// ---- page framework --------------------------------------------------------------------
// The head with its cache lines and the style block; tdFont is the size of "td{font-size:..}".
void writeHead(TWebPage& page, const QString& title, const QString& tdFont = QStringLiteral("9pt"));
// "<body>", then "  <br>" when asked.
void writeBodyStart(TWebPage& page, bool withBreak = true);
// The navigation bar on the background picture aa.JPG.
void writeNavigationBar(TWebPage& page, const QString& title);
// The layout table up to the start tag of the menu table; twoBlanks puts two blanks before
// "bordercolor" (start and reminder pages).
void writeLayoutStart(TWebPage& page, bool twoBlanks);
// Head, body start with "  <br>", navigation bar and layout table start: framework items 2 to 6
// up to the menu rows.
void writePageTop(TWebPage& page, const QString& title, bool twoBlanks,
                  const QString& tdFont = QStringLiteral("9pt"));
// Closes the menu table and its cell.
void writeMenuEnd(TWebPage& page);
// The content cell's start tag.
void writeContentCellStart(TWebPage& page);
// The start tag of the content table "table3" of the start, ledger and reminder pages.
void writeContentTableStart(TWebPage& page);
// Closes the content table, its cell, the row and the layout table.
void writeLayoutEnd(TWebPage& page);
// "</body>", "</html>".
void writePageEnd(TWebPage& page);

// The category rows of "select * from sanbintype order by clindex", each with its vaccine links.
void writeCategoryMenu(TWebPage& page);
// The link rows of the vaccine types of one category.
void writeVaccineLinks(TWebPage& page, const QString& category);

// ---- page writers: each writes the whole page and returns true when it is written ------
// Each takes the data module's lock once, for all the rows it reads, and writes the page text
// without it.
// Start page "流水帐" (index.htm and any name without a writer of its own).
bool writeLedgerPage(TWebPage& page, const QString& query);
// yaomo.htm?yimioname=<ID of a vaccine type>: this year's journal of one vaccine.
bool writeVaccineLedgerPage(TWebPage& page, const QString& query);
// sanyu.htm?yimioname=<1 free, any other number charged>: stock below the reminder quantity.
bool writeStockReminderPage(TWebPage& page, const QString& query);
// yimioreibo.htm?yimioname=<month 1 to 12 of the current year>: monthly report of the free vaccines.
bool writeMonthlyReportPage(TWebPage& page, const QString& query);
// xiandong.htm?XIAN=<township number>&TT1=<first day>&TT2=<last day>&DD1=<vaccine number>: one
// township's receipts in a period.
bool writeTownshipPage(TWebPage& page, const QString& query);

// One free vaccine's figures for one month of the monthly report.
struct MonthRow {
    QString cname;
    int lastRest = 0;      // 上次结余: rest at the end of the previous month
    int monthIn = 0;       // 本次入库
    int monthOut = 0;      // 本次出库
    int yearIn = 0;        // 本年累计入库
    int yearOut = 0;       // 本年累计出库, as the stock sums give it (negative)
    qint64 rest = 0;       // 剩余库数: every row up to the month's last day, 0 when negative
    int doses = 0;         // 本次接种人次
    int yearDoses = 0;     // 本年累计人次
    int plan = 0;          // 下期计划
};
// The rows of month 1 to 12 of the current year, one per free vaccine type; throws on another month.
QList<MonthRow> buildMonthRows(int month);

}  // namespace fweb

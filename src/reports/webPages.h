#pragma once
// The page writers of the web report pages (the ledger pages, the stock reminder, the monthly
// report and the township page): each writes its whole page on the framework of fwebUnit1.h.
#include <QList>
#include <QString>

#include "reports/fwebUnit1.h"

namespace fweb {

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

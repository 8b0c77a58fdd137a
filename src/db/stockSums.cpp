// Stock sums over the journal rikau_n of one vaccine.
#include <QDate>

#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dateformats.h"

namespace {

// The kinds of the free class (free vaccine, free syringe) or of the charged class.
QVariantList kindClass(bool freeClass)
{
    // Always two values, so that callers can fill both marks of "yesnomain in (?,?)" from kinds[0]
    // and kinds[1].
    return freeClass ? QVariantList{0, 2} : QVariantList{1, 3};
}

// Compact day such as "20240310", to compare with strftime('%Y%m%d') when no range on the stored
// text can be used.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Dates are stored as "yyyy-mm-dd" text: a period is a text range on the column, which the
// index on (cname, rikaudate) serves; strftime on the column would read every row of the vaccine.
// The lower bound dateformats::kNoDateBelow keeps out what strftime cannot read as a date.
using dateformats::kNoDateBelow;

// First day of a month given as "yyyymm"; invalid when the text is no such month.
QDate monthStart(const QString& yyyymm)
{
    // The text is checked first because toInt() would turn bad text into 0. "202413" passes these
    // checks, but month 13 still gives an invalid QDate, so callers must test the result with
    // rangeable().
    if (yyyymm.size() != 6)
        return {};
    for (QChar c : yyyymm)
        if (!c.isDigit())
            return {};
    return QDate(yyyymm.left(4).toInt(), yyyymm.mid(4).toInt(), 1);
}

// Whether a date can bound a range of stored text. Such text sorts by date only while the year has
// four digits, and callers add a day or a month for the upper bound: from 9999-12-31 that would
// give year 10000, which sorts before "9999". Year 9999 is therefore left out and goes the
// strftime way.
bool rangeable(const QDate& d)
{
    return d.isValid() && d.year() >= 1 && d.year() < 9999;
}

}  // namespace

// Carry-over from earlier years: the signed sum of every movement dated before 1 January of the
// current year, whatever its kind or type. With today in 2024 the upper bound is 2024-01-01,
// itself excluded. The sum over no rows is NULL, which intOf turns into 0.
bool TDataModule1::getoldnian(const QString& ss, int& oldsanyu)
{
    const Hold held = hold();
    const int lastYear = sysclock::today().year() - 1;
    const ResultSet r = query(QStringLiteral("select sum(su) from rikau_n where cname=? "
                                             "and rikaudate>=? and rikaudate<?"),
                              {ss, kNoDateBelow, dateformats::storedDateText(QDate(lastYear + 1, 1, 1))});
    oldsanyu = intOf(r.value(0, 0));
    return true;
}

// Received and issued amounts from month ss2 to month ss21, both included. Issues are stored as
// negative su, so rows of 50, -20 and -5 give benrisu 50 and bencusu 25.
bool TDataModule1::getbencusubenrisu(const QString& ss, const QString& ss2, const QString& ss21, int& benrisu,
                                     int& bencusu, bool yesnomain)
{
    const Hold held = hold();
    const QVariantList kinds = kindClass(yesnomain);
    const QString sums = QStringLiteral("select sum(case when su>0 then su else 0 end),"
                                        "sum(case when su<0 then su else 0 end) from rikau_n "
                                        "where cname=? and yesnomain in (?,?) and ricutype in (0,1,3,4) and ");
    const QDate from = monthStart(ss2), to = monthStart(ss21);
    // The upper bound is the first day of the month after ss21, excluded: "202401" to "202403"
    // reads from 2024-01-01 up to, but not including, 2024-04-01, so the length of the last month
    // never matters. If either month is unusable, both are compared as text with strftime instead.
    const ResultSet r = rangeable(from) && rangeable(to)
                            ? query(sums + QStringLiteral("rikaudate>=? and rikaudate<?"),
                                    {ss, kinds[0], kinds[1], dateformats::storedDateText(from), dateformats::storedDateText(to.addMonths(1))})
                            : query(sums + QStringLiteral("strftime('%Y%m',rikaudate) between ? and ?"),
                                    {ss, kinds[0], kinds[1], ss2, ss21});
    benrisu = intOf(r.value(0, 0));
    bencusu = -intOf(r.value(0, 1));
    return true;
}

// Totals up to t2 included, with two different starts. For t1 = 2024-03-10 and t2 = 2024-05-31,
// bensu and bencuxi count from 2024-01-01, while jeimao and weifang (ricutype 7 and 8) count from
// 2024-03-10. Unlike getbencusubenrisu, the outgoing sums bencuxi and weifang keep their minus
// sign.
bool TDataModule1::getyaersenyu(const QString& ss, const QDate& t1, const QDate& t2, int& bensu, int& bencuxi,
                                int& jeimao, int& weifang, bool yesnomain)
{
    const Hold held = hold();
    const QVariantList kinds = kindClass(yesnomain);
    // Padded to four digits because it is compared as text with strftime's "yyyymmdd".
    const QString yearStart = QStringLiteral("%1").arg(t1.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("0101");

    // The marks are bound in the order of the SQL text: t1 comes twice at the front for the two
    // borrowing sums in the select list, before the values of the where clause. Keep both lists in
    // step when changing either.
    if (rangeable(t1) && rangeable(t2)) {
        // One pass from the start of t1's year: the in/out totals count from there, borrowing from t1.
        const ResultSet r = query(
            QStringLiteral("select sum(case when ricutype<>7 and ricutype<>8 and su>0 then su else 0 end),"
                           "sum(case when ricutype<>7 and ricutype<>8 and su<0 then su else 0 end),"
                           "sum(case when ricutype in (7,8) and rikaudate>=? and su>0 then su else 0 end),"
                           "sum(case when ricutype in (7,8) and rikaudate>=? and su<0 then su else 0 end) "
                           "from rikau_n where cname=? and yesnomain in (?,?) and ricutype in (0,1,3,6,5,4,7,8) "
                           "and rikaudate>=? and rikaudate<?"),
            {dateformats::storedDateText(t1), dateformats::storedDateText(t1), ss, kinds[0], kinds[1], dateformats::storedDateText(QDate(t1.year(), 1, 1)),
             dateformats::storedDateText(t2.addDays(1))});
        bensu = intOf(r.value(0, 0));
        bencuxi = intOf(r.value(0, 1));
        jeimao = intOf(r.value(0, 2));
        weifang = intOf(r.value(0, 3));
        return true;
    }

    // arg() replaces only %1, the list of types; the %Y%m%d of strftime passes through unchanged.
    // This way needs two queries, because the periods of the two groups of types start on
    // different days.
    const QString sums = QStringLiteral("select sum(case when su>0 then su else 0 end),"
                                        "sum(case when su<0 then su else 0 end) from rikau_n "
                                        "where cname=? and yesnomain in (?,?) and ricutype in (%1) "
                                        "and strftime('%Y%m%d',rikaudate) between ? and ?");
    const ResultSet moves = query(sums.arg(QStringLiteral("0,1,3,6,5,4")), {ss, kinds[0], kinds[1], yearStart, dayText(t2)});
    bensu = intOf(moves.value(0, 0));
    bencuxi = intOf(moves.value(0, 1));
    const ResultSet borrowed = query(sums.arg(QStringLiteral("7,8")), {ss, kinds[0], kinds[1], dayText(t1), dayText(t2)});
    jeimao = intOf(borrowed.value(0, 0));
    weifang = intOf(borrowed.value(0, 1));
    return true;
}

// Stock at the end of month ss1: the signed sum of everything up to and including that month, with
// no filter on ricutype.
bool TDataModule1::getmonthsansu(const QString& ss, const QString& ss1, int& sansu, bool yesnomained)
{
    const Hold held = hold();
    const QVariantList kinds = kindClass(yesnomained);
    const QString sum = QStringLiteral("select sum(su) from rikau_n where cname=? and yesnomain in (?,?) and ");
    const QDate month = monthStart(ss1);
    const ResultSet r = rangeable(month)
                            ? query(sum + QStringLiteral("rikaudate>=? and rikaudate<?"),
                                    {ss, kinds[0], kinds[1], kNoDateBelow, dateformats::storedDateText(month.addMonths(1))})
                            : query(sum + QStringLiteral("strftime('%Y%m',rikaudate)<=?"), {ss, kinds[0], kinds[1], ss1});
    // A negative balance is reported as 0: 30 received and 50 issued gives 0, not -20.
    sansu = qMax(0, intOf(r.value(0, 0)));
    return true;
}

// The return value is true even when no packing row is found; the caller sees that case as four
// zeros.
bool TDataModule1::setfasu_2(const QString& ss, const QString& biho, int& zi, int& xiaohe, int& dahe, int& daxian)
{
    const Hold held = hold();
    zi = xiaohe = dahe = daxian = 0;
    // The batch's own packing row, else the row of batch "*" that holds for every batch.
    for (const QString& batch : {biho, QStringLiteral("*")}) {
        const ResultSet r = query(QStringLiteral("select zi,xiaohe,dahe,daxian from yimaoqaokau "
                                                 "where cname=? and yibinho=? order by ID limit 1"),
                                  {ss, batch});
        // Only a missing row leads on to "*". A row of the batch itself is used even if its
        // numbers are 0, and among duplicates the lowest ID wins.
        if (r.isEmpty())
            continue;
        zi = intOf(r.value(0, 0));
        xiaohe = intOf(r.value(0, 1));
        dahe = intOf(r.value(0, 2));
        daxian = intOf(r.value(0, 3));
        return true;
    }
    return true;
}

// Returns 0 for a month outside 1 to 12, which also keeps the table index in range. February
// follows the Gregorian rule: 29 for 2024, 28 for 1900.
int TDataModule1::DaysInAMonth(int AYear, int AMonth)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12)
        return 0;
    if (AMonth == 2 && QDate::isLeapYear(AYear))
        return 29;
    return days[AMonth - 1];
}

// Stock sums over the journal rikau_n of one vaccine.
#include <QDate>

#include "db/dataModuleUnit1.h"
#include "platform/clock.h"

namespace {

// The kinds of the free class (free vaccine, free syringe) or of the charged class.
QVariantList kindClass(bool freeClass)
{
    return freeClass ? QVariantList{0, 2} : QVariantList{1, 3};
}

int intOf(const QVariant& v)
{
    return v.isNull() ? 0 : int(v.toLongLong());
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

bool TDataModule1::getoldnian(const QString& ss, int& oldsanyu)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    const QString lastYear = QStringLiteral("%1").arg(sysclock::today().year() - 1, 4, 10, QLatin1Char('0'));
    const ResultSet r = query(QStringLiteral("select sum(su) from rikau_n where cname=? "
                                             "and strftime('%Y',rikaudate)<=?"),
                              {ss, lastYear});
    oldsanyu = intOf(r.value(0, 0));
    return true;
}

bool TDataModule1::getbencusubenrisu(const QString& ss, const QString& ss2, const QString& ss21, int& benrisu,
                                     int& bencusu, bool yesnomain)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    const QVariantList kinds = kindClass(yesnomain);
    const ResultSet r = query(QStringLiteral("select sum(case when su>0 then su else 0 end),"
                                             "sum(case when su<0 then su else 0 end) from rikau_n "
                                             "where cname=? and yesnomain in (?,?) and ricutype in (0,1,3,4) "
                                             "and strftime('%Y%m',rikaudate) between ? and ?"),
                              {ss, kinds[0], kinds[1], ss2, ss21});
    benrisu = intOf(r.value(0, 0));
    bencusu = -intOf(r.value(0, 1));
    return true;
}

bool TDataModule1::getyaersenyu(const QString& ss, const QDate& t1, const QDate& t2, int& bensu, int& bencuxi,
                                int& jeimao, int& weifang, bool yesnomain)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    const QVariantList kinds = kindClass(yesnomain);
    const QString yearStart = QStringLiteral("%1").arg(t1.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("0101");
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

bool TDataModule1::getmonthsansu(const QString& ss, const QString& ss1, int& sansu, bool yesnomained)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    const QVariantList kinds = kindClass(yesnomained);
    const ResultSet r = query(QStringLiteral("select sum(su) from rikau_n where cname=? and yesnomain in (?,?) "
                                             "and strftime('%Y%m',rikaudate)<=?"),
                              {ss, kinds[0], kinds[1], ss1});
    sansu = qMax(0, intOf(r.value(0, 0)));
    return true;
}

bool TDataModule1::setfasu_2(const QString& ss, const QString& biho, int& zi, int& xiaohe, int& dahe, int& daxian)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    zi = xiaohe = dahe = daxian = 0;
    // The batch's own packing row, else the row of batch "*" that holds for every batch.
    for (const QString& batch : {biho, QStringLiteral("*")}) {
        const ResultSet r = query(QStringLiteral("select zi,xiaohe,dahe,daxian from yimaoqaokau "
                                                 "where cname=? and yibinho=? order by ID limit 1"),
                                  {ss, batch});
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

int TDataModule1::DaysInAMonth(int AYear, int AMonth)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12)
        return 0;
    if (AMonth == 2 && QDate::isLeapYear(AYear))
        return 29;
    return days[AMonth - 1];
}

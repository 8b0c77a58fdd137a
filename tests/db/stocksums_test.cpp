/*
 * Checks journal sums, packing counts and month lengths from the data module against known
 * answers. The fixture loads a small fixed journal under a fake clock, and thin wrappers reduce
 * the out-parameter sums to one returned figure, so a table can pair each call with a sum worked
 * out by hand. A second pass generates 3,000 rows and compares the same sum methods with plain SQL
 * that defines them. In both passes the free class means kinds 0 and 2, the charged class kinds 1
 * and 3. The earlier-year total also depends on the fake date, so the clock must be set before it
 * is read.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"

namespace {

const QString A = QStringLiteral("乙肝疫苗");
const QString B = QStringLiteral("卡介苗");
const QString C = QStringLiteral("Hib疫苗");  // no rows

// The journal every sum below is checked against: date, movement type, signed quantity, kind.
struct Move {
    // Points at one of the constants above, which must outlive the table; SetUp dereferences it
    // for each row.
    const QString* cname;
    const char* date;
    int type;
    // The sign is stored here, not derived from the type: stock coming in is positive, stock going
    // out negative.
    int su;
    int kind;
};
// Several tests share these rows, so a changed quantity, date or kind shifts many expected
// figures. The type 2 row of 4, for example, counts in the month-end stock but in neither the
// benrisu nor the bensu figures.
const Move kJournal[] = {
    {&A, "2022-05-01", 1, 100, 0},  // earlier years
    {&A, "2023-12-31", 3, -30, 0},
    {&A, "2023-06-01", 1, 11, 1},
    {&A, "2024-01-01", 0, 50, 0},   // this year
    {&A, "2024-01-05", 1, 20, 0},
    {&A, "2024-02-10", 3, -40, 0},
    {&A, "2024-03-01", 7, 15, 0},   // borrowed before t1
    {&A, "2024-03-15", 7, 5, 0},
    {&A, "2024-03-20", 8, -3, 0},
    {&A, "2024-03-31", 4, -7, 0},   // sale on the last day of the quarter
    {&A, "2024-03-12", 5, -2, 0},   // scrap
    {&A, "2024-02-20", 2, 4, 0},    // return from a lower unit
    {&A, "2024-03-25", 6, -6, 0},   // return to the upper level
    {&A, "2024-04-01", 3, -10, 0},  // after the quarter
    {&A, "2024-01-10", 1, 1000, 1}, // charged vaccine
    {&A, "2024-02-11", 0, 8, 2},    // free syringe: free class
    {&A, "2024-02-12", 3, -9, 3},   // charged syringe: charged class
    {&B, "2024-01-03", 1, 10, 0},
    {&B, "2024-01-20", 3, -25, 0},  // more out than in
};

class StockSums : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Move& m : kJournal)
            addJournalRow(JournalRow().name(*m.cname).date(QLatin1String(m.date)).type(m.type).qty(m.su).kind(m.kind));
    }
    TempProgramDir p;
    // The year 2024 makes 2023 the last of the earlier years for getoldnian. Being declared after
    // p, the clock is built after it and destroyed before it.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    TDataModule1& dm() { return p.dm(); }
};

// The call is held as a function because the data module exists only once the fixture is running.
// std::function also lets lambdas with and without captures share one array.
struct SumCase {
    const char* what;
    std::function<int(TDataModule1&)> got;
    int want;
};

int oldnian(TDataModule1& dm, const QString& v)
{
    // Starting at -1 exposes a method that leaves its output untouched, which a start of 0 would
    // hide for a vaccine without rows. No year is passed in, since the cut-off comes from the
    // clock.
    int out = -1;
    dm.getoldnian(v, out);
    return out;
}

// 0: benrisu, 1: bencusu.
int benrisu(TDataModule1& dm, const QString& v, const char* from, const char* to, bool free, int which)
{
    int in = -1, out = -1;
    dm.getbencusubenrisu(v, QLatin1String(from), QLatin1String(to), in, out, free);
    return which == 0 ? in : out;
}

// 0: bensu, 1: bencuxi, 2: jeimao, 3: weifang.
int yaersenyu(TDataModule1& dm, const QString& v, QDate t1, QDate t2, bool free, int which)
{
    // Some of these sums are legitimately negative, but no case in the table expects exactly -1,
    // so an unwritten output still shows up. The caller must keep which within 0 to 3.
    int r[4] = {-1, -1, -1, -1};
    dm.getyaersenyu(v, t1, t2, r[0], r[1], r[2], r[3], free);
    return r[which];
}

// The month is text of the form yyyyMM and has no matching start: the stock accumulates from the
// first row ever entered, so March 2024 still includes the 100 received in 2022.
int monthsansu(TDataModule1& dm, const QString& v, const char* month, bool free)
{
    int out = -1;
    dm.getmonthsansu(v, QLatin1String(month), out, free);
    return out;
}

}  // namespace

TEST_F(StockSums, EverySumAgainstHandFigures)
{
    // The start date falls between the borrowings of 1 March (15) and 15 March (5), so jeimao
    // gives 5 here and 20 when the period starts on 1 March. The end date is the day of the 7
    // sold, which proves that the last day counts.
    const QDate t1(2024, 3, 10), t2(2024, 3, 31);
    // Signs differ by method: getbencusubenrisu reports issues as a positive number (40 + 7 = 47),
    // while getyaersenyu keeps them negative (-40 - 7 - 2 - 6 = -55). The second also counts scrap
    // and returns to the upper level, types 5 and 6. For vaccine B, 10 - 25 = -15 is reported as a
    // stock of 0.
    const SumCase cases[] = {
        // Rest of earlier years: 2023 and before, every type and both classes.
        {"oldnian A", [](TDataModule1& d) { return oldnian(d, A); }, 100 - 30 + 11},
        {"oldnian B", [](TDataModule1& d) { return oldnian(d, B); }, 0},
        {"oldnian none", [](TDataModule1& d) { return oldnian(d, C); }, 0},
        // Receipts, purchases, issues and sales of January to March, free class.
        {"benrisu in", [](TDataModule1& d) { return benrisu(d, A, "202401", "202403", true, 0); }, 50 + 20 + 8},
        {"benrisu out", [](TDataModule1& d) { return benrisu(d, A, "202401", "202403", true, 1); }, 40 + 7},
        {"benrisu charged in", [](TDataModule1& d) { return benrisu(d, A, "202401", "202403", false, 0); }, 1000},
        {"benrisu charged out", [](TDataModule1& d) { return benrisu(d, A, "202401", "202403", false, 1); }, 9},
        {"benrisu last year's December", [](TDataModule1& d) { return benrisu(d, A, "202312", "202312", true, 1); }, 30},
        {"benrisu one month", [](TDataModule1& d) { return benrisu(d, A, "202402", "202402", true, 0); }, 8},
        {"benrisu April", [](TDataModule1& d) { return benrisu(d, A, "202404", "202412", true, 1); }, 10},
        {"benrisu reversed range", [](TDataModule1& d) { return benrisu(d, A, "202403", "202401", true, 0); }, 0},
        {"benrisu none", [](TDataModule1& d) { return benrisu(d, C, "202401", "202412", true, 0); }, 0},
        // Year to date from 1 January of t1's year; borrowing from t1 itself.
        {"bensu", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, true, 0); }, 50 + 20 + 8},
        {"bencuxi", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, true, 1); }, -40 - 7 - 2 - 6},
        {"jeimao", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, true, 2); }, 5},
        {"weifang", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, true, 3); }, -3},
        {"jeimao from 1 March", [](TDataModule1& d) { return yaersenyu(d, A, QDate(2024, 3, 1), QDate(2024, 3, 31), true, 2); }, 20},
        {"bensu charged", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, false, 0); }, 1000},
        {"bencuxi charged", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, false, 1); }, -9},
        {"jeimao charged", [=](TDataModule1& d) { return yaersenyu(d, A, t1, t2, false, 2); }, 0},
        {"bencuxi to 31 Dec 2023", [](TDataModule1& d) { return yaersenyu(d, A, QDate(2023, 12, 1), QDate(2023, 12, 31), true, 1); }, -30},
        {"bensu to 1 Jan", [](TDataModule1& d) { return yaersenyu(d, A, QDate(2024, 1, 1), QDate(2024, 1, 1), true, 0); }, 50},
        // Stock at the end of a month, every type, clamped at 0.
        {"sansu March", [](TDataModule1& d) { return monthsansu(d, A, "202403", true); },
         100 - 30 + 50 + 20 - 40 + 15 + 5 - 3 - 7 - 2 + 4 - 6 + 8},
        {"sansu April", [](TDataModule1& d) { return monthsansu(d, A, "202404", true); },
         100 - 30 + 50 + 20 - 40 + 15 + 5 - 3 - 7 - 2 + 4 - 6 + 8 - 10},
        {"sansu December 2023", [](TDataModule1& d) { return monthsansu(d, A, "202312", true); }, 70},
        {"sansu charged", [](TDataModule1& d) { return monthsansu(d, A, "202403", false); }, 11 + 1000 - 9},
        {"sansu negative clamps", [](TDataModule1& d) { return monthsansu(d, B, "202401", true); }, 0},
        {"sansu before any row", [](TDataModule1& d) { return monthsansu(d, B, "202312", true); }, 0},
        {"sansu none", [](TDataModule1& d) { return monthsansu(d, C, "202412", true); }, 0},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every wrong sum, each under its
    // label.
    for (const SumCase& c : cases)
        EXPECT_EQ(c.got(dm()), c.want) << c.what;
}

TEST_F(StockSums, RestOfEarlierYearsFollowsToday)
{
    struct Case {
        QDate today;
        int want;
    };
    // The total must change exactly at New Year: on 31 December 2023 only the 100 of 2022 counts,
    // and one day later the rows of 2023 make it 81. In 2025 all rows of A count, charged ones
    // included, giving 1106.
    const Case cases[] = {
        {QDate(2023, 1, 1), 100},
        {QDate(2023, 12, 31), 100},
        {QDate(2024, 1, 1), 100 - 30 + 11},
        {QDate(2025, 1, 1), 100 - 30 + 11 + 50 + 20 - 40 + 15 + 5 - 3 - 7 - 2 + 4 - 6 - 10 + 1000 + 8 - 9},
    };
    for (const Case& c : cases) {
        // The same data module is asked again after each move of the clock, so a year remembered
        // from an earlier call would fail here.
        clock.setNow(QDateTime(c.today, QTime(0, 0)), nullptr);
        EXPECT_EQ(oldnian(dm(), A), c.want) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(StockSums, PackingCountsOfABatchOrOfEveryBatch)
{
    dm().exec(QStringLiteral("insert into yimaoqaokau (cname,yibinho,zi,xiaohe,dahe,daxian) values (?,?,?,?,?,?)"),
              {A, QStringLiteral("B001"), 10, 5, 2, 1});
    // The batch "*" stands for every batch without a row of its own. B001 therefore gets 10, 5, 2,
    // 1 from its own row, while B999 falls back to 1, 10, 0, 0.
    dm().exec(QStringLiteral("insert into yimaoqaokau (cname,yibinho,zi,xiaohe,dahe,daxian) values (?,?,?,?,?,?)"),
              {A, QStringLiteral("*"), 1, 10, 0, 0});
    struct Case {
        QString cname;
        const char* batch;
        int want[4];
    };
    const Case cases[] = {
        {A, "B001", {10, 5, 2, 1}},
        {A, "B999", {1, 10, 0, 0}},
        {B, "B001", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that the zeros wanted for B, which has no packing row at all,
        // must really be written by the call.
        int got[4] = {-1, -1, -1, -1};
        dm().setfasu_2(c.cname, QLatin1String(c.batch), got[0], got[1], got[2], got[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], c.want[i]) << c.batch << " " << i;
    }
}

TEST(StockSumsCalendar, DaysInAMonth)
{
    struct Case {
        int year, month, want;
    };
    // The century years test the full leap rule: 2000 is divisible by 400 and has 29 days in
    // February, 1900 and 2100 are not and have 28. Months outside 1 to 12 give 0.
    const Case cases[] = {
        {2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1900, 2, 28},
        {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDataModule1::DaysInAMonth(c.year, c.month), c.want) << c.year << "-" << c.month;
}

// ---- the sums against their defining strftime queries on a generated journal ----------------

namespace {

// 3,000 rows of three vaccines over 2022-11 to 2025-02, every type and kind, some dates with a
// time, empty, "-" or missing.
void generateJournal(TDataModule1& dm)
{
    // All values derive from the row number, so every run builds the same journal. Steps of 37
    // days modulo 850 reach each day from 2022-11-01 to 2025-02-27. SQLite's strftime yields null
    // for the empty, "-" and missing dates, which drops those rows from every dated sum. A date
    // with a time still belongs to its day, where a plain text comparison would place it after
    // that day.
    dm.exec(QStringLiteral(
        "insert into rikau_n (cname, yibinho, ricutype, su, yesnomain, rikaudate) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < 3000) "
        "select '疫苗' || (i % 3), 'B' || (i % 7), (i * 7) % 9, "
        "case when (i * 7) % 9 in (0, 1, 2, 7) then 1 + (i * 13) % 50 else -(1 + (i * 11) % 30) end, (i * 5) % 4, "
        "case when i % 97 = 0 then '' when i % 89 = 0 then '-' when i % 83 = 0 then null "
        "when i % 79 = 0 then date('2022-11-01', '+' || ((i * 37) % 850) || ' days') || ' 10:20:30' "
        "else date('2022-11-01', '+' || ((i * 37) % 850) || ' days') end from n"));
}

qint64 one(TDataModule1& dm, const QString& sql, const QVariantList& params)
{
    // A sum over no rows is null in SQL, while the methods report 0, so null is mapped to 0 before
    // comparing.
    const QVariant v = dm.query(sql, params).value(0, 0);
    return v.isNull() ? 0 : v.toLongLong();
}

}  // namespace

TEST(StockSumsGenerated, AgreeWithTheDefiningQueries)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    // Has to stay in 2024, because the earlier-years query below uses a literal 2023 as its last
    // year.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    TDataModule1& dm = p.dm();
    generateJournal(dm);
    // The places take the list of types, the strftime format and the date condition, in that
    // order. Rows are split by the sign of su, not by type.
    const QString pos = QStringLiteral("select sum(case when su>0 then su else 0 end) from rikau_n where cname=? "
                                       "and yesnomain in (?,?) and ricutype in (%1) and strftime('%2',rikaudate) %3");
    // Works by text replacement, so the condition above must keep the exact spelling su>0.
    const QString neg = QString(pos).replace(QStringLiteral("su>0"), QStringLiteral("su<0"));
    // Fixed-width yyyyMM text sorts in date order, so the queries can compare it as strings. The
    // list runs from the first month of the generated journal to its last.
    const QStringList months{QStringLiteral("202211"), QStringLiteral("202301"), QStringLiteral("202312"),
                             QStringLiteral("202402"), QStringLiteral("202412"), QStringLiteral("202502")};
    // Includes a period across New Year, a single leap day, and one whose end precedes its start,
    // for which every sum must be 0.
    const QList<std::pair<QDate, QDate>> periods{
        {QDate(2024, 3, 10), QDate(2024, 3, 31)}, {QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {QDate(2023, 12, 31), QDate(2024, 1, 1)}, {QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {QDate(2023, 11, 5), QDate(2024, 2, 10)}, {QDate(2025, 1, 15), QDate(2024, 12, 31)}};
    int checked = 0;
    for (int v = 0; v < 3; ++v) {
        const QString name = QStringLiteral("疫苗%1").arg(v);
        int old = -1;
        dm.getoldnian(name, old);
        EXPECT_EQ(old, one(dm, QStringLiteral("select sum(su) from rikau_n where cname=? and strftime('%Y',rikaudate)<=?"),
                           {name, QStringLiteral("2023")}))
            << name.toStdString();
        for (bool free : {true, false}) {
            const QVariantList k = free ? QVariantList{0, 2} : QVariantList{1, 3};
            for (const QString& m : months) {
                int sansu = -1;
                dm.getmonthsansu(name, m, sansu, free);
                const qint64 want = one(dm, QStringLiteral("select sum(su) from rikau_n where cname=? and yesnomain in (?,?) "
                                                           "and strftime('%Y%m',rikaudate)<=?"),
                                        {name, k[0], k[1], m});
                // Only the month-end stock is clamped at 0, so the clamp is applied to the query
                // result here and nowhere else.
                EXPECT_EQ(sansu, std::max<qint64>(0, want)) << name.toStdString() << " " << m.toStdString();
                // Pairing every month with every month also produces reversed ranges, where
                // between matches nothing and both figures must be 0.
                for (const QString& m2 : months) {
                    int in = -1, out = -1;
                    dm.getbencusubenrisu(name, m, m2, in, out, free);
                    const QString between = QStringLiteral("between ? and ?");
                    const QVariantList args{name, k[0], k[1], m, m2};
                    EXPECT_EQ(in, one(dm, pos.arg(QStringLiteral("0,1,3,4"), QStringLiteral("%Y%m"), between), args));
                    // Negated because the method returns issues as a positive quantity; the
                    // getyaersenyu results below are compared with their sign kept.
                    EXPECT_EQ(out, -one(dm, neg.arg(QStringLiteral("0,1,3,4"), QStringLiteral("%Y%m"), between), args));
                    ++checked;
                }
            }
            for (const auto& [t1, t2] : periods) {
                int r[4] = {-1, -1, -1, -1};
                dm.getyaersenyu(name, t1, t2, r[0], r[1], r[2], r[3], free);
                const QString between = QStringLiteral("between ? and ?");
                const QString day = QStringLiteral("%Y%m%d");
                const QString t2d = t2.toString(QStringLiteral("yyyyMMdd"));
                // The first two results count from 1 January of the year of t1, the last two from
                // t1 itself. For 2023-11-05 to 2024-02-10 the year range thus starts at 20230101
                // and runs on into 2024.
                const QVariantList year{name, k[0], k[1], QString::number(t1.year()) + QStringLiteral("0101"), t2d};
                const QVariantList from{name, k[0], k[1], t1.toString(QStringLiteral("yyyyMMdd")), t2d};
                const QString what = t1.toString(Qt::ISODate) + QLatin1Char(' ') + t2.toString(Qt::ISODate);
                EXPECT_EQ(r[0], one(dm, pos.arg(QStringLiteral("0,1,3,6,5,4"), day, between), year)) << what.toStdString();
                EXPECT_EQ(r[1], one(dm, neg.arg(QStringLiteral("0,1,3,6,5,4"), day, between), year)) << what.toStdString();
                EXPECT_EQ(r[2], one(dm, pos.arg(QStringLiteral("7,8"), day, between), from)) << what.toStdString();
                EXPECT_EQ(r[3], one(dm, neg.arg(QStringLiteral("7,8"), day, between), from)) << what.toStdString();
                ++checked;
            }
        }
    }
    // Three vaccines, two classes, 36 month pairs and 6 periods make 252 rounds, which proves that
    // no loop ran short. Adding a month or a period means adjusting this figure.
    EXPECT_EQ(checked, 3 * 2 * (36 + 6));
}

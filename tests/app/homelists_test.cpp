// The home page's lists: vaccines below their reminder quantity with the day the reminder began,
// batches in stock that expire within the warning days or have expired, and the login time.
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include "app/homeLists.h"
#include "apptest.h"

namespace {

// Reads a list as the user sees it: one QStringList per top-level row, cells in column order, so a
// comparison covers row order as well as text. The pointer is used at once and must not be null.
// An empty list gives an empty result.
QList<QStringList> rowsOf(const QTreeWidget* list)
{
    QList<QStringList> out;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList texts;
        // The column count comes from the list, not the row, so a cell without text still yields
        // an empty string and an expected row must name all five columns.
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(r)->text(c);
        out << texts;
    }
    return out;
}

// Today is 2024-03-15 (the fixture's clock); the warning reaches 30 days on, to 2024-04-14.
class HomeListsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The vaccine types already in the table go first, so that just the six added here can
        // turn up as low.
        DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("水痘疫苗"), 0, 10, 1);    // no movement at all
        // 150 - 30 - 40 + 50 - 60 = 70, below the reminder of 100, so it is listed.
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 2, 100);       // 70 left
        // 50 + 30 = 80 stays well above the reminder of 20, so this one is missing from lowAtStart
        // until a test issues more.
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("麻疹疫苗"), 3, 20);        // 80 left
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("流感疫苗"), 4, 100);       // never reached 100
        // With a reminder of 0 it must stay off the list even though its journal sums to 10 - 15 =
        // -5.
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("狂犬疫苗"), 1, 0, 1);      // no reminder
        // The same name again with a reminder of 500. The expected list has 乙肝疫苗 once, with 100,
        // so a second row or a 500 there would show that the later type was used.
        addVaccineType(QStringLiteral("二类疫苗"), QStringLiteral("乙肝疫苗"), 5, 500, 1);    // later type of a name

        // 乙肝疫苗: 150, 120, 80 (below), 130, 70 (below again on 03-10).
        add(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("2024-02-28"), 150, QStringLiteral("2024-01-10"));
        add(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("2024-02-28"), -30, QStringLiteral("2024-02-01"));
        add(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("2024-02-28"), -40, QStringLiteral("2024-02-20"));
        // Lifts the total from 80 to 130, which ends the first shortage; the start day must
        // therefore move on to 03-10. The 2026 expiry keeps B002 out of the expiry list.
        add(QStringLiteral("乙肝疫苗"), QStringLiteral("B002"), QStringLiteral("2026-12-31"), 50, QStringLiteral("2024-03-01"));
        // Leaves B001 with 150 - 30 - 40 - 60 = 20, which is the rest shown for the expired batch.
        add(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("2024-02-28"), -60, QStringLiteral("2024-03-10"));
        // 麻疹疫苗: one batch in 10 days, one in 40.
        add(QStringLiteral("麻疹疫苗"), QStringLiteral("M01"), QStringLiteral("2024-03-25"), 50, QStringLiteral("2024-01-20"));
        // 2024-04-24 is 40 days ahead: outside the 30-day warning, inside the 40-day case further
        // down.
        add(QStringLiteral("麻疹疫苗"), QStringLiteral("M02"), QStringLiteral("2024-04-24"), 30, QStringLiteral("2024-01-20"));
        // 流感疫苗: 30 in, all of it out again; the batch expires soon but holds nothing.
        add(QStringLiteral("流感疫苗"), QStringLiteral("F01"), QStringLiteral("2024-03-20"), 30, QStringLiteral("2024-01-05"));
        // The rest of F01 is now 0, so it must be missing from the expiry list although 03-20 lies
        // inside the warning.
        add(QStringLiteral("流感疫苗"), QStringLiteral("F01"), QStringLiteral("2024-03-20"), -30, QStringLiteral("2024-02-05"));
        // 狂犬疫苗: more out than in.
        add(QStringLiteral("狂犬疫苗"), QStringLiteral("R01"), QStringLiteral("2024-03-18"), 10, QStringLiteral("2024-01-05"));
        // A rest of -5 is treated like an empty batch: R01 appears in none of the expected expiry
        // lists.
        add(QStringLiteral("狂犬疫苗"), QStringLiteral("R01"), QStringLiteral("2024-03-18"), -15, QStringLiteral("2024-01-06"));
        // 百白破疫苗 has no vaccine type: expiring today, on the last warning day, and a day later.
        add(QStringLiteral("百白破疫苗"), QStringLiteral("D01"), QStringLiteral("2024-03-15"), 5, QStringLiteral("2024-01-05"));
        add(QStringLiteral("百白破疫苗"), QStringLiteral("D02"), QStringLiteral("2024-04-14"), 7, QStringLiteral("2024-01-05"));
        add(QStringLiteral("百白破疫苗"), QStringLiteral("D03"), QStringLiteral("2024-04-15"), 9, QStringLiteral("2024-01-05"));
    }

    // Adds one journal row whose movement type follows the sign: above zero gives type 1, anything
    // else, zero included, gives type 3.
    static void add(const QString& name, const QString& batch, const QString& expiry, int su, const QString& date)
    {
        addJournalRow(JournalRow().name(name).batch(batch).expiry(expiry).qty(su).type(su > 0 ? 1 : 3).date(date));
    }

    // Null when the window has no such label, so the first test asserts on it before reading its
    // text.
    static QLabel* loginTime(TmainForm1* w) { return w->findChild<QLabel*>(QStringLiteral("loginTimeLabel")); }

    // Columns are name, type, reminder quantity, stock and first day of the shortage. 水痘疫苗 has no
    // journal row to take a day from and is expected with today's date. It also comes last, after
    // both 一类疫苗 rows.
    const QList<QStringList> lowAtStart{
        {QStringLiteral("乙肝疫苗"), QStringLiteral("一类疫苗"), QStringLiteral("100"), QStringLiteral("70"),
         QStringLiteral("2024-03-10")},
        {QStringLiteral("流感疫苗"), QStringLiteral("一类疫苗"), QStringLiteral("100"), QStringLiteral("0"),
         QStringLiteral("2024-01-05")},
        {QStringLiteral("水痘疫苗"), QStringLiteral("二类疫苗"), QStringLiteral("10"), QStringLiteral("0"),
         QStringLiteral("2024-03-15")},
    };
    // Columns are name, type, expiry, rest and the wording for the days left, sorted by expiry.
    // 百白破疫苗 has no type, so its second cell is empty; a null QString compares equal to an empty
    // one.
    const QList<QStringList> soonAtStart{
        {QStringLiteral("乙肝疫苗"), QStringLiteral("一类疫苗"), QStringLiteral("2024-02-28"), QStringLiteral("20"),
         QStringLiteral("已过期")},
        {QStringLiteral("百白破疫苗"), QString(), QStringLiteral("2024-03-15"), QStringLiteral("5"), QStringLiteral("今天过期")},
        {QStringLiteral("麻疹疫苗"), QStringLiteral("一类疫苗"), QStringLiteral("2024-03-25"), QStringLiteral("50"),
         QStringLiteral("还有10天过期")},
        {QStringLiteral("百白破疫苗"), QString(), QStringLiteral("2024-04-14"), QStringLiteral("7"),
         QStringLiteral("还有30天过期")},
    };
};

TEST_F(HomeListsTest, FilledAtLoginWithTheLoginTime)
{
    auto w = loggedIn();
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))), lowAtStart);
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))), soonAtStart);
    // An ASSERT, because the next check dereferences the label.
    ASSERT_NE(loginTime(w.get()), nullptr);
    EXPECT_EQ(loginTime(w.get())->text(), QStringLiteral("登录时间：2024-03-15 10:20:30"));
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(HomeListsTest, ShowingTheHomePageRefillsBoth)
{
    auto w = loggedIn();
    // Today 麻疹疫苗 falls to 10 of 20, and its batch M01 is scrapped to nothing.
    add(QStringLiteral("麻疹疫苗"), QStringLiteral("M01"), QStringLiteral("2024-03-25"), -50, QStringLiteral("2024-03-15"));
    // 80 - 50 - 20 = 10 is below 20, and both issues carry today's date, so the shortage begins
    // today. M02 keeps 10.
    add(QStringLiteral("麻疹疫苗"), QStringLiteral("M02"), QStringLiteral("2024-04-24"), -20, QStringLiteral("2024-03-15"));
    // Leaves the home page; the lists must keep their old rows until it is shown again.
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))),
              lowAtStart);  // not shown meanwhile

    // Moves the clock on from the login, so a label rewritten during the refill would no longer
    // read 10:20:30.
    clock.advance(3600 * 1000);
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    QList<QStringList> low = lowAtStart;
    // 麻疹疫苗 belongs between 乙肝疫苗 and 流感疫苗, as in the order 2, 3, 4 given to these types in SetUp.
    low.insert(1, {QStringLiteral("麻疹疫苗"), QStringLiteral("一类疫苗"), QStringLiteral("20"), QStringLiteral("10"),
                   QStringLiteral("2024-03-15")});
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))), low);
    QList<QStringList> soon = soonAtStart;
    // Index 2 is the M01 row, now at 0. M02 still holds 10 but expires 40 days ahead, so 麻疹疫苗
    // leaves this list altogether.
    soon.removeAt(2);
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))), soon);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
    EXPECT_EQ(loginTime(w.get())->text(), QStringLiteral("登录时间：2024-03-15 10:20:30"));  // stays the login's
}

TEST_F(HomeListsTest, HomeOnTheHomePageRefillsOnlyAfterAChange)
{
    auto w = loggedIn();
    // The test is about clicking home while already there, so it stops here if another page is in
    // front.
    ASSERT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 0);
    // The item's address serves as a mark: a refill that rebuilds the rows would replace the item,
    // while its text would look the same.
    QTreeWidgetItem* first = w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))->topLevelItem(0);

    // Nothing changed: the lists stand as they are.
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))->topLevelItem(0), first);

    // A receipt of 60 for 流感疫苗 while the home page stays shown.
    add(QStringLiteral("流感疫苗"), QStringLiteral("F02"), QStringLiteral("2026-12-31"), 60, QStringLiteral("2024-03-15"));
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    QList<QStringList> low = lowAtStart;
    // Row 1 is 流感疫苗 and column 3 its stock, 0 + 60. It is still below 100 and never reached it, so
    // the start day stays 2024-01-05.
    low[1][3] = QStringLiteral("60");
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))), low);
    // F02 expires in 2026, so the receipt changes nothing here.
    EXPECT_EQ(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))), soonAtStart);
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(HomeListsTest, WarningDaysComeFromTheSettings)
{
    struct Case {
        const char* setting;
        QStringList batches;  // expiries listed, soonest first
    };
    // From 2024-03-15, 30 days reach 04-14 and leave out D03 one day later; 40 days reach 04-24
    // and take in D03 and M02. Zero and a negative setting both give the batches that expired or
    // expire today.
    const QList<Case> cases{
        {"30", {"2024-02-28", "2024-03-15", "2024-03-25", "2024-04-14"}},
        {"40", {"2024-02-28", "2024-03-15", "2024-03-25", "2024-04-14", "2024-04-15", "2024-04-24"}},
        {"0", {"2024-02-28", "2024-03-15"}},
        {"-5", {"2024-02-28", "2024-03-15"}},  // passed and today's batches always show
    };
    // Each case logs in anew, since the lists are filled at login and the setting has to be in
    // place before that.
    for (const Case& c : cases) {
        {
            TMyIniFile ini(settings::filePath(), tfUnicode);
            settings::writeYimaodateText(ini, QString::fromLatin1(c.setting));
        }
        auto w = loggedIn();
        QStringList listed;
        // The temporary returned by rowsOf lives until the loop ends because it is the range
        // itself. Column 2 is the expiry.
        for (const QStringList& r : rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))))
            listed << r.at(2);
        EXPECT_EQ(listed, c.batches) << c.setting;
    }
}

TEST_F(HomeListsTest, ReminderStartsWhereTheStockLastFellBelow)
{
    struct Case {
        const char* what;
        QList<std::pair<const char*, int>> days;  // date, quantity
        const char* since;                          // "" when nothing tells
    };
    // Worked on a reminder of 100. Fell, rose, fell: 150, 90, 170, 80, so the last fall counts.
    // The dip: 150 - 80 + 60 leaves 130 at the end of 02-01, so that day is no start and the fall
    // to 90 on 03-01 is. Out of order: sorted by date it is 150, then 60 on 03-01.
    const QList<Case> cases{
        {"no movement", {}, ""},
        {"never reached", {{"2024-01-05", 30}, {"2024-02-01", 40}}, "2024-01-05"},
        {"fell once", {{"2024-01-05", 150}, {"2024-02-01", -60}}, "2024-02-01"},
        {"fell, rose, fell", {{"2024-01-05", 150}, {"2024-01-20", -60}, {"2024-02-01", 80}, {"2024-03-01", -90}},
         "2024-03-01"},
        {"exactly the reminder is not below", {{"2024-01-05", 100}, {"2024-02-01", -1}}, "2024-02-01"},
        {"a dip within one day", {{"2024-01-05", 150}, {"2024-02-01", -80}, {"2024-02-01", 60}, {"2024-03-01", -40}},
         "2024-03-01"},
        {"rows out of date order", {{"2024-03-01", -90}, {"2024-01-05", 150}}, "2024-03-01"},
    };
    for (const Case& c : cases) {
        // Removes the fixture's rows and those of the previous case, so that exactly one type with
        // one history remains.
        DataModule1->exec(QStringLiteral("delete from rikau_n"));
        DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 0, 100);
        for (const auto& [date, su] : c.days)
            add(QStringLiteral("乙肝疫苗"), QStringLiteral("B001"), QStringLiteral("2026-12-31"), su, QLatin1String(date));
        const QVector<homelists::LowStockRow> rows = homelists::lowStock(homelists::batchStock());
        // Stops before rows[0] is read if nothing is listed. Even the case without movement must
        // give a row.
        ASSERT_EQ(rows.size(), 1) << c.what;
        // An invalid QDate formats as an empty string, which is how the case without movement
        // matches its empty text.
        EXPECT_EQ(rows[0].since.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(c.since)) << c.what;
    }
}

TEST_F(HomeListsTest, BatchStockSumsEveryRowOfABatch)
{
    // Every kind and movement type counts; a batch whose rows disagree on the expiry warns by the earliest.
    addJournalRow(JournalRow().name(QStringLiteral("甲肝疫苗")).batch(QStringLiteral("A1")).expiry(QStringLiteral("2024-05-01"))
                      .qty(40).kind(1).type(7));
    // The earlier expiry sits on the second, negative row, so taking the date of the first row or
    // of the receipt would give 05-01, beyond the 30 days, and lose A1.
    addJournalRow(JournalRow().name(QStringLiteral("甲肝疫苗")).batch(QStringLiteral("A1")).expiry(QStringLiteral("2024-03-30"))
                      .qty(-15).kind(1).type(8));
    addJournalRow(JournalRow().name(QStringLiteral("甲肝疫苗")).batch(QStringLiteral("A2")).expiry(QStringLiteral("2024-03-30"))
                      .qty(3).type(2));
    const QVector<homelists::ExpiringRow> rows = homelists::expiring(homelists::batchStock(), sysclock::today(), 30);
    QStringList hepA;
    // The fixture's own batches are in the result too, so only 甲肝疫苗 is kept. A1 is 40 - 15 = 25.
    for (const auto& r : rows)
        if (r.cname == QStringLiteral("甲肝疫苗"))
            hepA << QStringLiteral("%1 %2 %3").arg(r.yibinho, r.jisixio.toString(QStringLiteral("yyyy-MM-dd"))).arg(r.rest);
    EXPECT_EQ(hepA, (QStringList{QStringLiteral("A1 2024-03-30 25"), QStringLiteral("A2 2024-03-30 3")}));
}

TEST_F(HomeListsTest, ADatabaseFailureIsShownAndLeavesTheListsEmpty)
{
    auto w = loggedIn();
    // Makes sure there were rows to lose; otherwise the empty lists at the end would prove
    // nothing.
    ASSERT_FALSE(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))).isEmpty());
    DataModule1->exec(QStringLiteral("drop table rikau_n"));
    // Going to another page and back makes the home page refill, this time against the missing
    // table.
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona7"))->click();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1"))->click();
    EXPECT_TRUE(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))).isEmpty());
    EXPECT_TRUE(rowsOf(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))).isEmpty());
    // Two lists are filled but the failure is told once. The ASSERT also guards messages[0] below.
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_TRUE(sb.messages[0].text.contains(QStringLiteral("rikau_n"))) << sb.messages[0].text.toStdString();
}

}  // namespace

// The journal date re-sort of the tool bar ("整理时间") and the maintenance window of the hidden
// developer menu: rows rewritten in date order with every value kept, other vaccines and years
// untouched, failures rolled back whole, and the gap list of the ID sequence.
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/cukuPage.h"
#include "app/findIDUnit1.h"
#include "app/journalResort.h"
#include "apptest.h"
#include "db/schema.h"
#include "pageclicks.h"

namespace {

using pageclicks::child;
using pageclicks::clickNode;

const QString kVaccine = QStringLiteral("甲型肝炎疫苗");
const QString kOther = QStringLiteral("麻疹疫苗");

// A journal row with a distinct value in every column, so that a dropped or mixed-up column shows.
qint64 addFullRow(const QString& cname, const QString& date, int su, int seed)
{
    const QString s = QString::number(seed);
    DataModule1->exec(
        QStringLiteral("insert into rikau_n (bianho, ridanwei, yesnomain, rikaudate, cname, barcode, yibinho, jisixio, "
                       "ricutype, su, rucudawei, cuwanli, wendu, jihofei, sofei, yesfei, yesshaoed, wanli, yindex, "
                       "xainzhenyindex, ricudanho, cuyaoji, yesxian, Postdate, bazu) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("BH") + s, QStringLiteral("厂家") + s, seed % 4, date, cname, QStringLiteral("69") + s,
         QStringLiteral("B") + s, QStringLiteral("2026-12-31"), su > 0 ? 1 : 3, su, QStringLiteral("城关镇") + s,
         QStringLiteral("李四") + s, QStringLiteral("%1℃").arg(seed), seed + 0.25, seed + 0.5, seed + 0.75, seed % 2,
         QStringLiteral("Admin"), seed, seed * 2, QStringLiteral("CU2024%1").arg(seed), seed % 3, (seed + 1) % 2,
         QStringLiteral("2024-04-%1").arg(seed % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("备注") + s});
    return DataModule1->lastInsertRowId();
}

// Every row of the journal without its ID, as sorted texts: equal lists mean no row was lost,
// doubled or changed.
QStringList rowsWithoutIds()
{
    const ResultSet r = DataModule1->query(QStringLiteral("select * from rikau_n"));
    const int idCol = r.columnIndex(QStringLiteral("ID"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            if (c != idCol) {
                const QVariant v = r.value(i, c);
                cells << r.columns().at(c) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Rows of a result as texts, in their order.
QStringList rowTexts(const ResultSet& r)
{
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (const QVariant& v : r.row(i))
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The whole journal with IDs, in ID order.
QStringList rowsWithIds()
{
    return rowTexts(DataModule1->query(QStringLiteral("select * from rikau_n order by ID")));
}

struct Moved {
    qint64 id;
    QString date;
    QString bianho;
};
QVector<Moved> rowsOf(const QString& cname)
{
    const ResultSet r =
        DataModule1->query(QStringLiteral("select ID, rikaudate, bianho from rikau_n where cname = ? order by ID"), {cname});
    QVector<Moved> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.push_back({r.value(i, 0).toLongLong(), r.value(i, 1).toString(), r.value(i, 2).toString()});
    return out;
}

bool workTableExists()
{
    return !DataModule1->query(QStringLiteral("select name from sqlite_master where name = 'rikau_nList'")).isEmpty();
}

class ResortTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        addVaccineType(QStringLiteral("一类疫苗"), kVaccine);
        addVaccineType(QStringLiteral("一类疫苗"), kOther);
        // Last year's receipt, then this year's rows entered late, mixed with another vaccine's.
        lastYear = addFullRow(kVaccine, QStringLiteral("2023-12-20"), 100, 1);
        addFullRow(kVaccine, QStringLiteral("2024-03-05"), -30, 2);
        addFullRow(kOther, QStringLiteral("2024-03-02"), 40, 3);
        addFullRow(kVaccine, QStringLiteral("2024-03-01"), 50, 4);
        addFullRow(kVaccine, QStringLiteral("2024-03-03"), -20, 5);
        addFullRow(kVaccine, QStringLiteral("2024-03-01"), 10, 6);  // same date, entered later
        addFullRow(kOther, QStringLiteral("2024-03-04"), -5, 7);
    }

    QStringList otherVaccineRows()
    {
        return rowTexts(DataModule1->query(QStringLiteral("select * from rikau_n where cname <> ? order by ID"), {kVaccine}));
    }

    qint64 lastYear = 0;
};

// ---- the tool bar button in the window ----------------------------------------------------------

TEST_F(ResortTest, ButtonRewritesTheYearsRowsInDateOrderKeepingEveryValue)
{
    // A work table left behind by an interrupted run must not leak into the journal.
    Createrikau_nList();
    DataModule1->exec(QStringLiteral("insert into rikau_nList (cname, rikaudate, su) values (?, '2024-03-02', 999)"),
                      {kVaccine});

    const QStringList before = rowsWithoutIds();
    const QStringList others = otherVaccineRows();

    auto w = loggedIn();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    TcukuPage* page = w->findChild<TcukuPage*>();
    auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"));
    clickNode(tree, child(child(tree->topLevelItem(0), QStringLiteral("一类疫苗")), kVaccine));
    ASSERT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());

    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();

    EXPECT_EQ(rowsWithoutIds(), before);
    EXPECT_EQ(otherVaccineRows(), others);
    EXPECT_FALSE(workTableExists());
    EXPECT_TRUE(sb.messages.empty());

    const QVector<Moved> rows = rowsOf(kVaccine);
    ASSERT_EQ(rows.size(), 5);
    // Last year's row keeps its ID and stays first; this year's follow in date order, ties in entry order.
    EXPECT_EQ(rows[0].id, lastYear);
    QStringList order;
    for (const Moved& m : rows)
        order << m.date + QLatin1Char(' ') + m.bianho;
    EXPECT_EQ(order, (QStringList{"2023-12-20 BH1", "2024-03-01 BH4", "2024-03-01 BH6", "2024-03-03 BH5",
                                  "2024-03-05 BH2"}));
    // The moved rows come after every other row.
    const qint64 otherMax =
        DataModule1->query(QStringLiteral("select max(ID) from rikau_n where cname <> ?"), {kVaccine}).value(0, 0).toLongLong();
    EXPECT_GT(rows[1].id, otherMax);

    // The journal shows again, its running balance now in date order.
    DbGrid* g = page->findChild<DbGrid*>(QStringLiteral("zuDBGridEh1"));
    ASSERT_EQ(g->rowCount(), 5);
    QStringList balances, ids;
    for (int r = 0; r < g->rowCount(); ++r) {
        balances << g->value(r, QStringLiteral("lanrisu1")).toString();
        ids << g->value(r, QStringLiteral("ID")).toString();
    }
    EXPECT_EQ(balances, (QStringList{"100", "150", "160", "140", "110"}));
    QStringList expectedIds;
    for (const Moved& m : rows)
        expectedIds << QString::number(m.id);
    EXPECT_EQ(ids, expectedIds);
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
}

TEST_F(ResortTest, ButtonWithoutASelectedVaccineDoesNothing)
{
    const QStringList before = rowsWithIds();
    auto w = loggedIn();
    prog->removeErrorLog();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->setEnabled(true);
    w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->click();
    EXPECT_EQ(rowsWithIds(), before);
    EXPECT_TRUE(prog->errorLogMessages().isEmpty());
}

// ---- the re-sort itself ---------------------------------------------------------------------------

TEST_F(ResortTest, OnlyTheGivenYearOfTheGivenVaccineMoves)
{
    // In January the current year may hold no rows yet; last year's must then stay put.
    const QStringList before = rowsWithIds();
    EXPECT_TRUE(journalresort::resortYear(kVaccine, 2025));
    EXPECT_EQ(rowsWithIds(), before);

    addFullRow(kVaccine, QStringLiteral("2023-06-01"), 7, 8);  // an older row entered late
    const QVector<Moved> rows2024 = rowsOf(kVaccine);
    EXPECT_TRUE(journalresort::resortYear(kVaccine, 2023));
    const QVector<Moved> after = rowsOf(kVaccine);
    ASSERT_EQ(after.size(), rows2024.size());
    // The 2024 rows keep their IDs; the two 2023 rows now follow them, in date order.
    for (const Moved& m : after)
        if (m.date.startsWith(QLatin1String("2024"))) {
            EXPECT_TRUE(std::any_of(rows2024.begin(), rows2024.end(), [&](const Moved& o) { return o.id == m.id; }));
        }
    EXPECT_EQ(after[after.size() - 2].date, QStringLiteral("2023-06-01"));
    EXPECT_EQ(after.back().date, QStringLiteral("2023-12-20"));
}

struct FailCase {
    const char* what;
    const char* trigger;
};

class ResortFailureTest : public ResortTest, public ::testing::WithParamInterface<FailCase> {};

// A statement failing after some of the rows were moved leaves the journal exactly as it was.
TEST_P(ResortFailureTest, RollsTheWholeReSortBack)
{
    DataModule1->exec(QString::fromUtf8(GetParam().trigger));
    const QStringList before = rowsWithIds();
    prog->removeErrorLog();

    EXPECT_FALSE(journalresort::resortYear(kVaccine, 2024));

    EXPECT_EQ(rowsWithIds(), before);
    EXPECT_FALSE(workTableExists());
    EXPECT_FALSE(DataModule1->inTransaction());
    const QStringList log = prog->errorLogMessages();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString& l) { return l.startsWith(QLatin1String("JVUibQuexe1: ")) && l.contains(QLatin1String("refused")); }))
        << log.join('\n').toStdString();

    // Without the fault the next run goes through.
    DataModule1->exec(QStringLiteral("drop trigger stop_it"));
    EXPECT_TRUE(journalresort::resortYear(kVaccine, 2024));
    EXPECT_EQ(rowsOf(kVaccine).back().date, QStringLiteral("2024-03-05"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ResortFailureTest,
    ::testing::Values(
        FailCase{"delete", "create trigger stop_it before delete on rikau_n begin select raise(abort, 'refused'); end"},
        // The rows are already deleted when the third one fails to come back.
        FailCase{"insert", "create trigger stop_it before insert on rikau_n when new.bianho = 'BH5' "
                           "begin select raise(abort, 'refused'); end"}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the maintenance window ---------------------------------------------------------------------

class FindIdTest : public AppTest {
protected:
    static void addWithId(qint64 id, const QString& date, const QString& cname = QStringLiteral("乙肝疫苗"))
    {
        DataModule1->exec(QStringLiteral("insert into rikau_n (ID, cname, rikaudate, su) values (?, ?, ?, 1)"),
                          {id, cname, date});
    }
    static QStringList lines(const QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            out << it->text(0) + QLatin1Char(' ') + it->text(1) + QLatin1Char(' ') + it->text(2);
        }
        return out;
    }
};

TEST_F(FindIdTest, ListsEachMissingIdWithTheNextRowAndKeepsEarlierLines)
{
    addWithId(1, QStringLiteral("2024-01-02"));
    addWithId(2, QStringLiteral("2024-01-03"));
    addWithId(5, QStringLiteral("2024-02-10"));
    addWithId(6, QStringLiteral("2024-02-11"));

    TfindIDForm1 f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("findIDForm1"));
    EXPECT_EQ(f.size(), QSize(622, 359));
    QStringList titles;
    for (int c = 0; c < f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->columnCount(); ++c)
        titles << f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->headerItem()->text(c) + QLatin1Char('/') +
                      QString::number(f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->header()->sectionSize(c));
    EXPECT_EQ(titles, (QStringList{"ID号/90", "入库时间/130", "不对的ID/80"}));

    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(lines(f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))),
              (QStringList{"3 2024-02-10 5", "4 2024-02-10 5"}));
    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(lines(f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))).size(), 4);

    // A sequence without gaps adds nothing.
    DataModule1->exec(QStringLiteral("delete from rikau_n where ID > 2"));
    f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->clear();
    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_TRUE(lines(f.findChild<QTreeWidget*>(QStringLiteral("ListView1"))).isEmpty());
}

TEST_F(FindIdTest, GridShowsTheRepairRowsAndTheRepairMovesOneIdOnlyWhenFree)
{
    addWithId(5836, QStringLiteral("2024-01-02"));
    addWithId(11854, QStringLiteral("2024-03-01"), QStringLiteral("麻疹疫苗"));
    addWithId(11855, QStringLiteral("2024-03-02"));

    TfindIDForm1 f;
    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    ASSERT_EQ(f.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"))->rowCount(), 2);
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"))->cellText(0, 0), QStringLiteral("11854"));
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"))->cellText(0, 1), QStringLiteral("麻疹疫苗"));
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"))->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("ID号"));
    EXPECT_EQ(f.findChild<DbGrid*>(QStringLiteral("yicudbgrid1"))->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("疫苗"));

    f.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    EXPECT_EQ(DataModule1->query(QStringLiteral("select cname from rikau_n where ID = 5837")).value(0, 0).toString(),
              QStringLiteral("麻疹疫苗"));
    EXPECT_TRUE(DataModule1->query(QStringLiteral("select * from rikau_n where ID = 11854")).isEmpty());

    // With 5837 taken the engine refuses it and nothing changes.
    addWithId(11854, QStringLiteral("2024-03-03"));
    const QStringList before = rowsWithIds();
    prog->removeErrorLog();
    f.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    EXPECT_EQ(rowsWithIds(), before);
    ASSERT_EQ(prog->errorLogMessages().size(), 1);
    EXPECT_TRUE(prog->errorLogMessages().at(0).startsWith(QLatin1String("JVUibQuexe1: ")));
}

// Writes docs/findID.png; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='FindIdTest.DISABLED_Screenshot'
TEST_F(FindIdTest, DISABLED_Screenshot)
{
    for (qint64 id : {1, 2, 5, 6, 9})
        addWithId(id, QStringLiteral("2024-01-0%1").arg(id));
    addWithId(11854, QStringLiteral("2024-03-01"), QStringLiteral("麻疹疫苗"));
    addWithId(11855, QStringLiteral("2024-03-02"));
    TfindIDForm1 f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_TRUE(f.grab().save(docsPath(QStringLiteral("findID.png"))));
}

}  // namespace

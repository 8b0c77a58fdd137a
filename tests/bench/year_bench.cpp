// Everyday actions on a ten-year store of 1,000,020 journal rows (store1m.h), each beside a
// reference run in the same process: the sqlcipher shell on the same SQL (256 MiB cache) or the
// action's time goal. Run on demand:
//   build/bench/qm_bench --benchmark_filter=Year
// Counters: ms (the action, warm unless named), ref_ms, ratio = ms / ref_ms.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/cukuPage.h"
#include "app/homeLists.h"
#include "common/stockViews.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "support/fakeclock.h"
#include "reports/jinduUnit2.h"
#include "store1m.h"

namespace {

const QDateTime kNow(QDate(2026, 12, 20), QTime(10, 0));

double timeMs(const std::function<void()>& f, int runs = 3)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void report(benchmark::State& state, double ms, double refMs)
{
    for (auto _ : state) {
    }
    state.counters["ms"] = ms;
    state.counters["ref_ms"] = refMs;
    state.counters["ratio"] = refMs > 0 ? ms / refMs : 0;
}

struct Env {
    sysclock::FakeClock clock{kNow};
    Env() { benchstore::open(); }
};

Env& env()
{
    static Env e;
    return e;
}


// ---- home page ----------------------------------------------------------------------------

void BM_YearHomeFirst(benchmark::State& state)
{
    env();
    QTreeWidget low, soon;
    low.setColumnCount(5);
    soon.setColumnCount(5);
    auto fill = [&] {
        DataModule1->exec(QStringLiteral("update WORDPASS set barname = barname where 0"));  // a change
        homelists::fill(&low, &soon, kNow.date(), 30);
    };
    // The first fill after the start reads the pages from the file (login); later ones from the cache.
    state.counters["cold_ms"] = timeMs(fill, 1);
    const double ms = timeMs(fill);
    state.counters["pass_ms"] = timeMs([] { homelists::batchStock(); });
    state.counters["low"] = low.topLevelItemCount();
    state.counters["soon"] = soon.topLevelItemCount();
    state.counters["rss_mb"] = rssMb();
    // The engine's own floor: the shell reading the same columns of every row.
    const QString scan = QStringLiteral("select sum(su), sum(length(yibinho)), sum(length(jisixio)), "
                                        "sum(length(rikaudate)), sum(length(cname)) from rikau_n");
    state.counters["shell_scan_ms"] = benchstore::shellMs(scan, 2);
    state.counters["shell_cold_ms"] = benchstore::shellColdMs(scan);
    report(state, ms, 500);
}
BENCHMARK(BM_YearHomeFirst)->Iterations(1);

void BM_YearHomeAgain(benchmark::State& state)
{
    env();
    QTreeWidget low, soon;
    low.setColumnCount(5);
    soon.setColumnCount(5);
    homelists::Filled filled;
    filled.refresh(&low, &soon, kNow.date(), 30);
    const double ms = timeMs([&] { filled.refresh(&low, &soon, kNow.date(), 30); });
    report(state, ms, 50);
}
BENCHMARK(BM_YearHomeAgain)->Iterations(1);

// ---- stock-out page -----------------------------------------------------------------------

struct Page {
    QWidget owner;
    QToolButton b15{&owner}, b14{&owner}, b6{&owner};
    QLabel l13{&owner};
    QLabel panels[5];
    QAction n32, n38;
    TcukuPage page;
    Page()
    {
        TcukuHost h;
        h.NewSpeedButton15 = &b15;
        h.NewSpeedButton14 = &b14;
        h.NewSpeedButton6 = &b6;
        h.Label13 = &l13;
        for (QLabel& p : panels)
            h.StatusBar1 << &p;
        h.N32 = &n32;
        h.N38 = &n38;
        page.setHost(h);
        page.resize(1200, 800);
    }
    static QTreeWidgetItem* find(QTreeWidgetItem* from, const QString& text)
    {
        if (from->text(0) == text)
            return from;
        for (int i = 0; i < from->childCount(); ++i)
            if (QTreeWidgetItem* hit = find(from->child(i), text))
                return hit;
        return nullptr;
    }
    void select(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
};

// Right after the home page, as the operator goes: the stock-out page, then a vaccine.
void BM_YearVaccineClick(benchmark::State& state)
{
    env();
    const double before = rssMb();
    double after = 0;
    double ms = 0;
    {
        Page p;
        p.page.TabSheet3Show();
        auto* tree = p.page.findChild<QTreeWidget*>(QStringLiteral("yicuTreeView1"));
        QTreeWidgetItem* node = Page::find(tree->topLevelItem(0), QStringLiteral("疫苗03"));
        p.select(tree, node);
        ms = timeMs([&] { p.page.yicuTreeView1Click(); });
        after = rssMb();
    }
    const double ref =
        benchstore::shellMs(QStringLiteral("select count(*), sum(length(bazu)) from (select * from rikau_n "
                                           "where cname = '疫苗03' order by ID)"));
    state.counters["rss_main_mb"] = before;
    state.counters["rss_vaccine_mb"] = after;
    report(state, ms, ref);
}
BENCHMARK(BM_YearVaccineClick)->Iterations(1);

void BM_YearNoteTreeOpen(benchmark::State& state)
{
    env();
    Page p;
    const double ms = timeMs([&] { p.page.TabSheet3Show(); });
    const double ref = benchstore::shellMs(QStringLiteral(
        "select count(*) from (select ID, ricudanho, rikaudate from rikau_n where ID in "
        "(select min(ID) from rikau_n where ricutype in (3,4,6,8) group by ricudanho))"));
    report(state, ms, ref);
}
BENCHMARK(BM_YearNoteTreeOpen)->Iterations(1);

void BM_YearNoteTreeAfterConfirm(benchmark::State& state)
{
    env();
    Page p;
    p.page.TabSheet3Show();
    // As the confirmation leaves it: a new note of 20 lines written, then the tree brought up to date.
    int n = 0;
    const double ms = timeMs([&] {
        const qint64 last = DataModule1->query(QStringLiteral("select max(ID) from rikau_n")).value(0, 0).toLongLong();
        DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, ricutype, su, rikaudate, ricudanho) "
                                         "select cname, yibinho, 3, -1, '2026-12-20', ? from rikau_n where ID > ? - 20"),
                          {QStringLiteral("CU2026122009%1").arg(++n), last});
        p.page.addOutNotesAfter(last);
    });
    DataModule1->exec(QStringLiteral("delete from rikau_n where ricudanho like 'CU2026122009%'"));
    report(state, ms, 200);
}
BENCHMARK(BM_YearNoteTreeAfterConfirm)->Iterations(1);


void noteClick(benchmark::State& state, bool month)
{
    env();
    Page p;
    p.page.TabSheet3Show();
    QTreeWidgetItem* root = p.page.findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1"))->topLevelItem(0);
    QTreeWidgetItem* year = Page::find(root, QStringLiteral("2025"));
    if (!year) {
        state.SkipWithError("no year 2025");
        return;
    }
    QTreeWidgetItem* m = nullptr;
    for (int i = 0; i < year->childCount() && !m; ++i)
        if (year->child(i)->text(0).startsWith(QStringLiteral("6 ")))
            m = year->child(i);
    if (!m || m->childCount() == 0) {
        // months may fill when opened
        year->setExpanded(true);
        for (int i = 0; i < year->childCount() && !m; ++i)
            if (year->child(i)->text(0).startsWith(QStringLiteral("6 ")))
                m = year->child(i);
    }
    if (!month && m)
        m->setExpanded(true);
    QTreeWidgetItem* target = month ? m : (m && m->childCount() ? m->child(m->childCount() / 2) : nullptr);
    if (!target) {
        state.SkipWithError("no node");
        return;
    }
    p.select(p.page.findChild<QTreeWidget*>(QStringLiteral("cudanTreeView1")), target);
    const double ms = timeMs([&] { p.page.cudanTreeView1Click(); });
    auto* grid = p.page.findChild<DbGrid*>(QStringLiteral("cuGridEh1"));
    state.counters["rows"] = grid->model() ? grid->model()->rowCount() : 0;
    report(state, ms, 100);
}

void BM_YearNoteMonth(benchmark::State& state) { noteClick(state, true); }
BENCHMARK(BM_YearNoteMonth)->Iterations(1);
void BM_YearNoteOne(benchmark::State& state) { noteClick(state, false); }
BENCHMARK(BM_YearNoteOne)->Iterations(1);

// ---- progress table -------------------------------------------------------------------------

void BM_YearProgress(benchmark::State& state)
{
    env();
    const QStringList names = benchstore::freeVaccines();
    const double ms = timeMs([&] { buildProgressRows(names, QDate(2026, 11, 1), QDate(2026, 11, 30), true); }, 2);
    report(state, ms, 1000);
}
BENCHMARK(BM_YearProgress)->Iterations(1);

// ---- stock sums beside the shell on the same SQL ---------------------------------------------

struct SumCase {
    const char* name;
    std::function<void()> run;
    QString sql;  // what the code runs, literally
};

QVector<SumCase> sumCases();

void BM_YearSums(benchmark::State& state)
{
    env();
    const QVector<SumCase> cases = sumCases();
    const SumCase& c = cases.at(int(state.range(0)));
    state.SetLabel(c.name);
    c.run();
    // As the shell's figure: the best of five runs, each the mean of 50 calls.
    const double ms = timeMs([&] {
                          for (int i = 0; i < 50; ++i)
                              c.run();
                      }, 5) / 50;
    // The shell's SQL text, values written in, run on this connection.
    if (!c.sql.contains(QLatin1Char(';')))
        state.counters["literal_ms"] = timeMs([&] {
                                           for (int i = 0; i < 50; ++i)
                                               DataModule1->query(c.sql);
                                       }, 5) / 50;
    report(state, ms, benchstore::shellMs(c.sql, 5));
}
BENCHMARK(BM_YearSums)->DenseRange(0, 3)->Iterations(1);

}  // namespace

#include "year_bench_sums.inc"

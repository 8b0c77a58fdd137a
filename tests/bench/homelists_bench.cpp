// The two lists of the home page on a 1M-row journal: 60 vaccines over 25 years, a new batch of
// each vaccine every 90 days, expired batches scrapped to nothing but every 25th, ten vaccines
// below their reminder quantity. Run on demand:
//   build/bench/qm_bench --benchmark_filter=Home
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/homeLists.h"
#include "db/dataModuleUnit1.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kVaccines = 60;
// A fixed date keeps the expiry list independent of the day the benchmark runs.
const QDate kToday(2024, 8, 1);

struct HomeBenchEnv {
    QTemporaryDir dir;

    HomeBenchEnv()
    {
        ProgramDir = dir.path() + QLatin1Char('/');
        DataModule1 = new TDataModule1;
        DataModule1->DataModuleCreate();
        // One transaction spares a commit for each insert. The order inside matters: the last
        // statement sums the rows inserted before it.
        DataModule1->transaction([] {
            DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
            // v % 6 == 0 picks 0, 6 and so on up to 54, ten vaccines. Their baoyin of 1000000000
            // is out of reach, as a million rows of at most 59 add up to 59 million.
            for (int v = 0; v < kVaccines; ++v)
                DataModule1->exec(QStringLiteral("insert into sanbintype_zi (yimztye, cname, clindex, baoyin) values (?,?,?,?)"),
                                  {v % 2 ? QStringLiteral("二类疫苗") : QStringLiteral("一类疫苗"),
                                   QStringLiteral("疫苗%1").arg(v), v, v % 6 == 0 ? 1000000000 : 100});
            // Row i is day i % 9000 after 2000-01-01; its batch is the vaccine's 90-day period, expiring two years on.
            DataModule1->exec(QStringLiteral(
                                  "insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, yesnomain, "
                                  "rucudawei, ridanwei, cuwanli, wanli) "
                                  "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                                  "select '疫苗' || (i % 60), 'P' || ((i % 9000) / 90), "
                                  "date('2000-01-01', '+' || (((i % 9000) / 90) * 90 + 730) || ' days'), (i / 7) % 9, "
                                  "case when (i / 7) % 9 in (0, 1, 2, 7) then 10 + i % 50 else -(1 + i % 20) end, "
                                  "date('2000-01-01', '+' || (i % 9000) || ' days'), i % 2, '乡镇' || (i % 20), "
                                  "'生物制品研究所', '领苗人', 'Admin' from n"),
                              {kRows});
            // Each batch that expired before June 2024 gets one row of type 5, dated on its
            // expiry, with the opposite of its sum: 120 left gives -120 and a total of zero. All
            // rows of a batch share one jisixio, so taking it without an aggregate is unambiguous.
            // Batches whose number ends in 5, such as P5 or P15, are passed over and keep their
            // stock.
            DataModule1->exec(QStringLiteral(
                "insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate) "
                "select cname, yibinho, jisixio, 5, -sum(su), jisixio from rikau_n where jisixio < '2024-06-01' "
                "group by cname, yibinho having (cname || yibinho) not like '%5'"));
        });
    }
    ~HomeBenchEnv()
    {
        delete DataModule1;
        DataModule1 = nullptr;
    }
};

HomeBenchEnv& env()
{
    // The first caller pays for the generation, so the benchmarks call env() ahead of their loops.
    static HomeBenchEnv e;
    return e;
}

void BM_HomeBatchStock(benchmark::State& state)
{
    env();
    qsizetype n = 0;
    for (auto _ : state)
        n = homelists::batchStock().size();
    state.counters["batches"] = double(n);
}
BENCHMARK(BM_HomeBatchStock)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HomeLowStock(benchmark::State& state)
{
    // The comma operator runs env() first, so the store exists when batchStock() is called. The
    // batches are read once here, and the loop times lowStock() alone.
    const auto batches = (env(), homelists::batchStock());
    qsizetype n = 0;
    for (auto _ : state)
        n = homelists::lowStock(batches).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_HomeLowStock)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both lists as the home page fills them.
void BM_HomeFillBoth(benchmark::State& state)
{
    env();
    // Widgets need a living QApplication. These are not shown, so no painting is measured.
    QTreeWidget low, soon;
    low.setColumnCount(5);
    soon.setColumnCount(5);
    for (auto _ : state)
        homelists::fill(&low, &soon, kToday, 30);
    state.counters["low"] = low.topLevelItemCount();
    state.counters["soon"] = soon.topLevelItemCount();
}
BENCHMARK(BM_HomeFillBoth)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

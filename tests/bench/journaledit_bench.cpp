// The change of one confirmed journal row on the ten-year store (store1m.h): the below-zero rule
// of stockrules::writeJournalRows beside its reference, the same statement in a plain transaction,
// run alternately in one process. Each run rewrites an issue row with its own values, so the store
// stays as it was. Run on demand:
//   build/bench/qm_bench --benchmark_filter=JournalEdit
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/stockRules.h"
#include "db/dataModuleUnit1.h"
#include "store1m.h"

namespace {

struct Spread {
    double median = 0, p95 = 0, worst = 0;
};

Spread spreadOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95), ms.back()};
}

double elapsedMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void BM_JournalEditOnTheStore(benchmark::State& state)
{
    benchstore::open();
    // The newest issue of a vaccine, in a batch of some 550 rows.
    const ResultSet row = DataModule1->query(QStringLiteral(
        "select ID, su from rikau_n where cname = '疫苗03' and ricutype = 3 order by ID desc limit 1"));
    const QVariant id = row.field(QStringLiteral("ID"));
    const QVariant su = row.field(QStringLiteral("su"));
    auto update = [&] { DataModule1->exec(QStringLiteral("update rikau_n set su = ?, bazu = bazu where ID = ?"), {su, id}); };
    std::vector<double> plain, ruled;
    for (auto _ : state) {
        plain.clear();
        ruled.clear();
        for (int i = 0; i < 200; ++i) {
            plain.push_back(elapsedMs([&] { DataModule1->transaction(update); }));
            ruled.push_back(elapsedMs([&] { stockrules::writeJournalRows(QStringLiteral("ID = ?"), {id}, update); }));
        }
    }
    const Spread p = spreadOf(plain), r = spreadOf(ruled);
    std::printf("\nchange of one journal row, 200 runs each     median     p95      max (ms)\n");
    std::printf("  reference: the update in a transaction  %8.3f %8.3f %8.3f\n", p.median, p.p95, p.worst);
    std::printf("  with the below-zero rule                %8.3f %8.3f %8.3f\n", r.median, r.p95, r.worst);
    state.counters["plain_median_ms"] = p.median;
    state.counters["ruled_median_ms"] = r.median;
    benchstore::close();
}
BENCHMARK(BM_JournalEditOnTheStore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Backups of a database with a 1M-row journal: the automatic copy of the file, the full backup
// database row by row, and the restore with its check. Run on demand:
//   build/bench/qm_bench --benchmark_filter=Backup
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "db/backupUnit.h"
#include "db/dataModuleUnit1.h"
#include "db/sqlitedb.h"

namespace {

constexpr int kRows = 1000000;

// The destructor's body runs before dir is destroyed, so the module is deleted while its folder
// still exists.
struct BackupBenchEnv {
    QTemporaryDir dir;

    BackupBenchEnv()
    {
        // path() appends a name straight to ProgramDir, so the closing slash has to be here.
        ProgramDir = dir.path() + QLatin1Char('/');
        DataModule1 = new TDataModule1;
        DataModule1->DataModuleCreate();
        // The recursion counts i from 0 to kRows - 1. Types 0, 1, 2 and 7 get a positive su and
        // the others a negative one: i = 7 is type 1 with 10 + 7 = 17, i = 21 is type 3 with -(1 +
        // 1) = -2.
        DataModule1->exec(QStringLiteral(
                              "insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, yesnomain, rucudawei, "
                              "ridanwei, cuwanli, wanli, sofei) "
                              "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                              "select '疫苗' || (i % 60), 'B' || (i % 4), '2030-12-31', (i / 7) % 9, "
                              "case when (i / 7) % 9 in (0, 1, 2, 7) then 10 + i % 50 else -(1 + i % 20) end, "
                              "date('2000-01-01', '+' || (i % 9000) || ' days'), i % 2, '乡镇' || (i % 20), "
                              "'生物制品研究所', '领苗人', 'Admin', (i % 100) / 4.0 from n"),
                          {kRows});
    }
    ~BackupBenchEnv()
    {
        delete DataModule1;
        DataModule1 = nullptr;
    }
    QString path(const QString& rel) const { return ProgramDir + rel; }
};

BackupBenchEnv& env()
{
    // Built on the first call, so the million rows are inserted once and stay out of the loops
    // that call env() beforehand.
    static BackupBenchEnv e;
    return e;
}

void BM_BackupHourlyCopy(benchmark::State& state)
{
    const QString target = env().path(QStringLiteral("copy.bak"));
    for (auto _ : state)
        benchmark::DoNotOptimize(backup::copyWorkingFile(target));
    state.counters["MB"] = double(QFileInfo(target).size()) / (1 << 20);
}
BENCHMARK(BM_BackupHourlyCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's quick check alone, on a copy (as the automatic copy runs it, with a small cache)
// and on the working file (as the start-up runs it, through the working connection's cache).
void BM_BackupQuickCheckOfACopy(benchmark::State& state)
{
    const QString copy = env().path(QStringLiteral("check.bak"));
    backup::copyWorkingFile(copy);
    for (auto _ : state) {
        // A new connection in each pass starts with an empty page cache, and its opening counts in
        // the time.
        SqliteDb db;
        db.open(copy, DataModule1->keyText().toLatin1());
        // A negative cache_size is in KiB, so this is 8 MiB.
        db.exec(QStringLiteral("PRAGMA cache_size = -8192"));
        // SQLite answers a single row "ok" when it finds nothing wrong, and otherwise rows that
        // describe the problems.
        if (db.query(QStringLiteral("PRAGMA quick_check")).value(0, 0).toString() != QLatin1String("ok"))
            state.SkipWithError("check failed");
    }
    state.counters["MB"] = double(QFileInfo(copy).size()) / (1 << 20);
}
BENCHMARK(BM_BackupQuickCheckOfACopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartupCheckOfTheWorkingFile(benchmark::State& state)
{
    for (auto _ : state) {
        // The same module object is closed and started again, so both halves are in the measured
        // time.
        DataModule1->disconnect();
        DataModule1->DataModuleCreate();
        if (!DataModule1->startupStop().isEmpty())
            state.SkipWithError("start-up stopped");
    }
    state.counters["MB"] = double(QFileInfo(TDataModule1::databasePath()).size()) / (1 << 20);
}
BENCHMARK(BM_StartupCheckOfTheWorkingFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupFullDatabase(benchmark::State& state)
{
    SqliteDb bat;
    const QString target = env().path(QStringLiteral("full.bak"));
    int pumps = 0;
    backup::FullBackupHooks hooks;
    // The hook just counts its calls, so no event handling is timed.
    hooks.processEvents = [&] { ++pumps; };
    for (auto _ : state) {
        try {
            backup::fullBackup(bat, target, hooks);
        } catch (const backup::BackupError& e) {
            state.SkipWithError(e.what());
        }
    }
    // The library multiplies kRows by the iterations and divides by the time: one pass of 4 s
    // shows 250000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pumps"] = pumps;
}
BENCHMARK(BM_BackupFullDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BackupRestore(benchmark::State& state)
{
    const QString copy = env().path(QStringLiteral("restore.bak"));
    // Taken once before the timing, so both iterations restore the same file.
    backup::copyWorkingFile(copy);
    for (auto _ : state) {
        try {
            backup::restoreDatabase(copy);
        } catch (const backup::BackupError& e) {
            state.SkipWithError(e.what());
        }
    }
}
BENCHMARK(BM_BackupRestore)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

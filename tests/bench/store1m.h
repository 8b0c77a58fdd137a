#pragma once
// A ten-year store for the benchmarks: 30 vaccine types x 33,334 journal rows (1,000,020 rows),
// a batch of each vaccine every 60 days (1,830 batches), issues in 20-line notes (40,001 notes).
// Generated once into QM_BENCH_STORE (default /tmp/qm_bench_store1m) and reused.
#include <QString>
#include <QStringList>

namespace benchstore {

// Makes ProgramDir the store's folder and DataModule1 a data module started on it
// (the start-up's upgrades run on the existing file). Generates the store when missing.
void open();
void close();

// The store's folder with a trailing "/" and its database key.
QString folder();
QString key();

// Names of the 15 free and the 15 charged vaccine types, in list order.
QStringList freeVaccines();
QStringList chargedVaccines();

// Milliseconds of the shell (sqlcipher, the program's cache size) for sql run on the store, warm
// (best of runs, each run as many repetitions as fill about 200 ms).
double shellMs(const QString& sql, int runs = 3);
// The same for one run in a new shell, the pages read from the file.
double shellColdMs(const QString& sql);

}  // namespace benchstore

/*
 * Keeps a generated ten-year store on disk between runs and times SQL on it. open() points
 * ProgramDir at the folder, creates the global DataModule1 and fills the journal when it is short
 * of rows; close() drops the module but leaves the files. The timing functions work in a separate
 * process: they feed the sqlcipher shell a script with the store's key and cache size and read the
 * times from its output. They need the database and its key file in place, so open() comes first.
 */
#include "store1m.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "db/dataModuleUnit1.h"

namespace benchstore {

namespace {

constexpr qint64 kRows = 1000020;

// The journal insert builds the same name in SQL with substr('0' || v, -2). Both give 疫苗03 for 3
// and have to stay alike.
QString vaccineName(int v) { return QStringLiteral("疫苗%1").arg(v, 2, 10, QLatin1Char('0')); }

// Integer division shapes the dates: row 300 falls on day 2 * 3652 / 6667 = 1, and the last row on
// day 3651, which is 2026-12-31. A batch spans 60 days, so vaccine 3 on day 125 is in B03-002,
// expiring on day 120 + 730 = 850.
void generate()
{
    std::fprintf(stderr, "generating the 1M-row store in %s ...\n", qPrintable(folder()));
    QElapsedTimer t;
    t.start();
    // A run cut off before the commit leaves no rows behind, so the next open() generates again.
    DataModule1->transaction([] {
        DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
        for (int v = 0; v < 30; ++v)
            DataModule1->exec(QStringLiteral("insert into sanbintype_zi (yimztye, cname, clindex, baoyin, ctype) "
                                             "values (?,?,?,?,?)"),
                              {v < 15 ? QStringLiteral("一类疫苗") : QStringLiteral("二类疫苗"), vaccineName(v), v,
                               v % 5 == 0 ? 1000000000 : 100, v < 15 ? 0 : 1});
        // Row i: vaccine (i/5)%30; every fifth row a receipt, the others issues; 25 consecutive rows
        // hold 20 issues of one note; ten years from 2017-01-01 in row order.
        DataModule1->exec(QStringLiteral(
                              "insert into rikau_n (bianho, ridanwei, yesnomain, rikaudate, cname, barcode, yibinho, "
                              "jisixio, ricutype, su, rucudawei, cuwanli, wanli, ricudanho, Postdate, bazu) "
                              "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?), "
                              "r(i, v, d) as (select i, (i / 5) % 30, (i / 150) * 3652 / 6667 from n) "
                              "select '-', '生物制品研究所', case when v < 15 then 0 else 1 end, "
                              "date('2017-01-01', '+' || d || ' days'), "
                              "'疫苗' || substr('0' || v, -2), '6901234567890', "
                              "'B' || substr('0' || v, -2) || '-' || substr('00' || (d / 60), -3), "
                              "date('2017-01-01', '+' || ((d / 60) * 60 + 730) || ' days'), "
                              "case when i % 5 = 0 then 0 else 3 end, "
                              "case when i % 5 = 0 then 40 + i % 23 else -(1 + i % 17) end, "
                              "case when i % 5 = 0 then '省疾控' else '乡镇' || (i % 20) end, '领苗人', 'Admin', "
                              "case when i % 5 = 0 then '-' else 'CU' || replace(date('2017-01-01', '+' || d || "
                              "' days'), '-', '') || '0' || (i / 25) end, "
                              "date('2017-01-01', '+' || d || ' days'), '-' from r"),
                          {kRows});
        // Reads the journal just filled: one row per batch, 30 vaccines times 61 batches = 1830 if
        // it started empty.
        DataModule1->exec(QStringLiteral(
            "insert into rikau_ci (cname, yibinho, barcode, dates, ridanwei, danwei, weigei, biweiho, bijianfa) "
            "select cname, yibinho, '6901234567890', min(rikaudate), '生物制品研究所', '支', '0.5ml/支', "
            "'国药准字S001', 'PQ' || yibinho from rikau_n group by cname, yibinho"));
        // The distinct folds the 20 issues of a note into one number; receipts carry '-' and drop
        // out.
        DataModule1->exec(QStringLiteral("insert into cuDanHo (DanHo) select distinct ricudanho from rikau_n "
                                         "where ricudanho like 'CU%' and rikaudate >= '2026-01-01'"));
    });
    std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
}

}  // namespace

QString folder()
{
    QString d = qEnvironmentVariable("QM_BENCH_STORE", QStringLiteral("/tmp/qm_bench_store1m"));
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString key()
{
    QFile f(TDataModule1::keyFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

void open()
{
    if (DataModule1)
        return;
    QDir().mkpath(folder());
    ProgramDir = folder();
    DataModule1 = new TDataModule1;
    DataModule1->DataModuleCreate();
    if (DataModule1->query(QStringLiteral("select count(*) from rikau_n")).value(0, 0).toLongLong() < kRows)
        generate();
}

void close()
{
    delete DataModule1;
    DataModule1 = nullptr;
}

QStringList freeVaccines()
{
    QStringList out;
    // The bound repeats the split in generate(), where v < 15 sets ctype and yesnomain to 0.
    for (int v = 0; v < 15; ++v)
        out << vaccineName(v);
    return out;
}

QStringList chargedVaccines()
{
    QStringList out;
    for (int v = 15; v < 30; ++v)
        out << vaccineName(v);
    return out;
}

double shellColdMs(const QString& sql)
{
    // Reading sqlite_master makes SQLCipher derive the key and load the schema before the timer
    // goes on, so neither is counted.
    QString script = QStringLiteral("PRAGMA key = '%1';\nPRAGMA cache_size = -%2;\nselect count(*) from sqlite_master;\n"
                                    ".timer on\n")
                         .arg(key())
                         .arg(SqliteDb::kCacheKiB);
    script += sql.trimmed() + QStringLiteral(";\n");
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {TDataModule1::databasePath()});
    p.waitForStarted();
    p.write(script.toUtf8());
    // The shell ends at the end of its input; with the channel left open the wait below would last
    // its full ten minutes.
    p.closeWriteChannel();
    p.waitForFinished(600000);
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    // Takes the first time line alone, so sql should be one statement. A time of 0.125 s becomes
    // 125; -1 means that none was printed.
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : -1;
}

namespace {

// Milliseconds of each timed line of the shell, every line the statements `one` (on one line)
// repeated `repeats` times, after one untimed run that warms the cache.
QVector<double> shellLines(const QString& one, int repeats, int lines)
{
    QString script = QStringLiteral("PRAGMA key = '%1';\nPRAGMA cache_size = -%2;\nselect count(*) from sqlite_master;\n")
                         .arg(key())
                         .arg(SqliteDb::kCacheKiB);
    script += one + QLatin1Char('\n');
    script += QStringLiteral(".timer on\n");
    QStringList line;
    for (int i = 0; i < repeats; ++i)
        line << one;
    for (int i = 0; i < lines; ++i)
        script += line.join(QLatin1Char(' ')) + QLatin1Char('\n');
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {TDataModule1::databasePath()});
    p.waitForStarted();
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    QVector<double> ms;
    for (auto it = re.globalMatch(out); it.hasNext();)
        ms << it.next().captured(1).toDouble() * 1000.0;
    return ms;
}

}  // namespace

double shellMs(const QString& sql, int runs)
{
    // The statements on one line: the shell times a line, in whole milliseconds, so a line repeats
    // them until it takes about 200 ms.
    QString one = sql.trimmed();
    // An SQL comment begun with -- would now swallow the rest of the line, so sql must not hold
    // one.
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!one.endsWith(QLatin1Char(';')))
        one += QLatin1Char(';');
    const QVector<double> first = shellLines(one, 1, 1);
    if (first.isEmpty())
        return -1;
    // A trial of 4 ms gives 50 repeats and one of 300 ms gives 1. A trial shown as 0 counts as
    // 0.5, which avoids a division by zero and gives 400.
    const int repeats = std::clamp(int(200.0 / std::max(first.first(), 0.5)), 1, 500);
    const QVector<double> lines = shellLines(one, repeats, runs);
    if (lines.isEmpty())
        return -1;
    // The fastest line is the one least disturbed by other load; 200 ms over 50 repeats is 4 ms
    // per run.
    return *std::min_element(lines.begin(), lines.end()) / repeats;
}

}  // namespace benchstore

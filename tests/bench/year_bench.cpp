// Everyday actions on a ten-year store of 1,000,020 journal rows (store1m.h), each beside a
// reference run in the same process: the sqlcipher shell on the same SQL (256 MiB cache) or the
// plain SQL of the action on the program's connection. The actions go as an operator goes: the
// login into the main window, the home page again, the stock-out page, a vaccine, the note tree;
// then the progress table, the stock sums and the ledger page. Run on demand:
//   build/bench/qm_bench --benchmark_filter=Year
// BM_YearTable, the last, prints one table of every action with its goal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <vector>

#include "app/cukuPage.h"
#include "app/cukuhost.h"
#include "app/homeLists.h"
#include "app/inputpassUnit2.h"
#include "app/mainUnit1.h"
#include "db/backupUnit.h"
#include "db/dataModuleUnit1.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"
#include "reports/fanxingUnit2.h"
#include "reports/jinduUnit2.h"
#include "reports/nianduUnit1.h"
#include "store1m.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"

namespace {

// The dates written into the benchmarks below (June 2025, November 2026, 20 December 2026, the
// ledger year from 2026-01-01) are chosen to fit this moment. If it moves, they have to move with
// it.
const QDateTime kNow(QDate(2026, 12, 20), QTime(10, 0));
// Serves both as the text of a node in the vaccine tree and as the cname in the ledger's SQL, so
// the store must hold a vaccine of exactly this name.
const QString kVaccine = QStringLiteral("疫苗03");
const QString kPassword = QStringLiteral("1234");

// ---- measuring ------------------------------------------------------------------------------

double elapsedMs(const std::function<void()>& f)
{
    // Nanoseconds divided by 1e6 keep the fraction, which matters for actions well below a
    // millisecond: 250,000 ns gives 0.25.
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Stays all zero for an empty sample. The row builders take a reference of 0 as "no ratio", so an
// empty side never leads to a division by zero.
struct Spread {
    double median = 0, best = 0, worst = 0;
};

// Takes the vector by value because sorting reorders it. For {3, 1, 2, 10} the sorted list is 1,
// 2, 3, 10, so best is 1, worst is 10 and the median is (2 + 3) / 2 = 2.5.
Spread spreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.best = v.front();
    s.worst = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

// Each side `rounds` times, in turn, so that a busy moment of the machine falls on both.
std::pair<Spread, Spread> interleaved(int rounds, const std::function<double()>& a, const std::function<double()>& b)
{
    std::vector<double> va, vb;
    for (int i = 0; i < rounds; ++i) {
        va.push_back(a());
        vb.push_back(b());
    }
    return {spreadOf(va), spreadOf(vb)};
}

// Linux gives the resident size in kB, as in "VmRSS:   204800 kB". Cutting the six characters of
// the label, trimming and taking the first word leaves 204800, which is 200 after the division. A
// result of 0 means that no figure could be read.
double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The file is read in one go because files under /proc report a size of 0, so a loop that
    // relies on the size or on atEnd() could stop before the first line.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Reads the whole file, so that the OS holds it in its cache.
void warmFileCache(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Each block of 8 MiB is dropped as soon as it is read, so the database file passes through
    // without staying in this process and swelling the memory figures taken later.
    while (!f.read(8 << 20).isEmpty()) {
    }
}

// ---- the copies, on this version and on one whose copies run on the window thread ----------

template <class W>
auto copiesBusy(W& w, int) -> decltype(w.autoCopies().busy())
{
    // Callers pass the literal 0, an int. It matches this overload exactly, so this one wins over
    // the long overload whenever W has autoCopies() with a busy().
    return w.autoCopies().busy();
}
// When the decltype above does not compile for W, that overload drops out without an error and 0
// converts to long. The answer false then ends the login's waiting loop at once.
template <class W>
bool copiesBusy(W&, long)
{
    return false;
}

// The ", void()" in the decltype makes the return type void whatever wait() returns, while the
// call itself is still checked. The choice between the two overloads works as for copiesBusy.
template <class W>
auto waitCopies(W& w, int) -> decltype(w.autoCopies().wait(), void())
{
    w.autoCopies().wait();
}
template <class W>
void waitCopies(W&, long)
{
}

// ---- the table ------------------------------------------------------------------------------

struct TableRow {
    QString action;
    // Text as it is printed, but it must begin with the plain number and a space:
    // BM_YearLoginFloor reads the login's time back from the part before the first space.
    QString measured;
    QString reference;
    double ratio = -1;  // none when negative
    QString goal;
    bool met = false;
};

// Rows stand in the order in which the benchmarks ran. A later push_back can move them in memory,
// so a row that is needed again is remembered by its index, as Env::loginRow does, and not by a
// pointer.
std::vector<TableRow>& table()
{
    static std::vector<TableRow> rows;
    return rows;
}
QStringList& notes()
{
    static QStringList n;
    return n;
}

QString ms(double v)
{
    // Fewer decimals as the value grows: 0.456 becomes "0.46 ms", 12.34 becomes "12.3 ms" and
    // 250.7 becomes "251 ms".
    return v >= 100 ? QString::number(v, 'f', 0) + QStringLiteral(" ms") : QString::number(v, 'f', v >= 1 ? 1 : 2) + QStringLiteral(" ms");
}

// A row whose goal is a time.
void addTimed(benchmark::State& state, const QString& action, double measured, const QString& refWhat, double ref,
              double goalMs)
{
    // A ref of 0 says there is no reference time: refWhat is then printed as it stands and the
    // ratio stays -1, which the table shows as "-". The ratio is for information here, as the goal
    // looks at the measured time alone. With 150 ms measured, a reference of 100 ms and a goal of
    // 300 ms, the ratio is 1.5 and the goal is met.
    TableRow r;
    r.action = action;
    r.measured = ms(measured);
    r.reference = ref > 0 ? ms(ref) + QStringLiteral(" (") + refWhat + QLatin1Char(')') : refWhat;
    r.ratio = ref > 0 ? measured / ref : -1;
    r.goal = QStringLiteral("< ") + ms(goalMs);
    // The comparison is strict, to agree with the "< " printed in the goal; a time equal to the
    // goal does not meet it.
    r.met = measured < goalMs;
    table().push_back(r);
    state.counters["ms"] = measured;
    state.counters["ref_ms"] = ref;
    state.counters["goal_ms"] = goalMs;
}

// A row whose goal is a ratio to its reference.
void addRatio(benchmark::State& state, const QString& action, double measured, const QString& refWhat, double ref,
              double goalRatio, const QString& spread = {})
{
    // Here the reference decides: 11 ms against 10 ms gives 1.1, which meets a goal of 1.2. The
    // spread text goes behind the measured time, so the cell still starts with the number.
    TableRow r;
    r.action = action;
    r.measured = ms(measured) + spread;
    r.reference = ms(ref) + QStringLiteral(" (") + refWhat + QLatin1Char(')');
    r.ratio = ref > 0 ? measured / ref : -1;
    r.goal = QStringLiteral("<= %1x").arg(goalRatio, 0, 'f', 1);
    // Without a usable reference the ratio is -1. The first test keeps that from counting as a
    // very good result.
    r.met = r.ratio >= 0 && r.ratio <= goalRatio;
    table().push_back(r);
    state.counters["ms"] = measured;
    state.counters["ref_ms"] = ref;
    state.counters["ratio"] = r.ratio;
}

void addMemory(benchmark::State& state, const QString& action, double mb, double goalMb)
{
    // The ratio keeps its default of -1, since a memory figure has nothing to be compared with but
    // its goal. A figure equal to the goal still meets it.
    TableRow r;
    r.action = action;
    r.measured = QString::number(mb, 'f', 0) + QStringLiteral(" MB");
    r.reference = QStringLiteral("-");
    r.goal = QStringLiteral("<= %1 MB").arg(goalMb);
    r.met = mb <= goalMb;
    table().push_back(r);
    state.counters["rss_mb"] = mb;
}

// Google Benchmark expects the loop over state to be run. The actions are timed by hand, so the
// loop is left empty and the library's own time column says nothing about them; the figures are in
// the counters and in the table.
void noIterations(benchmark::State& state)
{
    for (auto _ : state) {
    }
}

// ---- the store and the main window ----------------------------------------------------------

struct Env {
    // Declared first so that it is built before the constructor's body opens the store, and
    // destroyed after the main window. Code that asks for the time in between gets the fixed
    // moment.
    sysclock::FakeClock clock{kNow};
    bool generated = false;
    std::unique_ptr<TmainForm1> main;
    int loginRow = -1;  // the login's row of the table, which gets its reference later

    Env()
    {
        // Must be asked before benchstore::open(), because afterwards the file's presence no
        // longer tells whether this run had to generate it.
        generated = !QFile::exists(benchstore::folder() + QStringLiteral("data/qmjyi.dat"));
        benchstore::open();
        if (generated)
            notes() << QStringLiteral("The store was generated in this run: the memory figures include the generation.");
    }
    // Env is a function static, so this can run at process exit, later than the end of the
    // application object. BM_YearTable frees the window earlier, but a filter may leave that
    // benchmark out.
    ~Env()
    {
        // After the application has gone a window can no longer be freed.
        if (QCoreApplication::instance())
            main.reset();
        else
            (void)main.release();
    }
    // Null before the login, or while the window has no such page. Callers hand the result to
    // child(), which accepts null.
    TcukuPage* page() const { return main ? main->findChild<TcukuPage*>() : nullptr; }
};

// Built on the first call, which opens the store and sets the clock. Benchmarks that use nothing
// of the result still call it for that, so each can be run alone through the filter.
Env& env()
{
    static Env e;
    return e;
}

// Searches by object name through all levels below the parent. A null parent gives null, so a
// missing window or page shows up as one missing widget that the caller reports, not as a crash.
template <class T>
T* child(QObject* in, const char* name)
{
    return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Goes depth first, starting with the given item itself, and wants the whole text of column 0 to
// be equal. The item must not be null; callers check topLevelItemCount() before they pass the top
// item.
QTreeWidgetItem* findItem(QTreeWidgetItem* from, const QString& text)
{
    if (from->text(0) == text)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem* hit = findItem(from->child(i), text))
            return hit;
    return nullptr;
}

// Callers do this before the clock starts, because the timed part calls the page's click handler
// directly and the tree must already show the chosen item as current and selected.
void selectItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->setCurrentItem(item);
    item->setSelected(true);
}

// Until the window is on the screen and has painted.
void waitShown(QWidget* w)
{
    // The limit of 100 passes keeps a display platform that never reports the window as exposed
    // from hanging the run. The extra pass after the loop lets the painting that follows the
    // exposure take place.
    for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

// ---- login into the main window --------------------------------------------------------------

// The program's start: a new data module on the store (its own connection, an empty page
// cache), the main window, the login dialog. Timed from the click on "确定" until the main
// window with its home lists is shown.
void BM_YearLogin(benchmark::State& state)
{
    Env& e = env();
    // An operator logs in with a password (the generated store's Admin has none at first).
    const ResultSet admin =
        DataModule1->query(QStringLiteral("select MIMA, jiexian, JIANXIAN from WORDPASS where NAME = 'Admin'"));
    // The store stays on disk between runs, so the password is written only while the field still
    // holds "-". The other two values are handed back as they were read, which leaves the user's
    // rights alone.
    if (admin.field(QStringLiteral("MIMA")).toString().trimmed() == QLatin1String("-"))
        DataModule1->Savepasss(QStringLiteral("Admin"), kPassword, admin.field(QStringLiteral("jiexian")).toString(),
                               admin.field(QStringLiteral("JIANXIAN")).toInt());
    // The order matters: password written, file read through, then the store closed and opened
    // again. What the earlier steps read or wrote is then not in the page cache of the new
    // connection that the login uses.
    warmFileCache(TDataModule1::databasePath());
    benchstore::close();
    benchstore::open();
    const double startRss = rssMb();

    ui::ScriptedBackend sb;
    QElapsedTimer sinceOk;
    sb.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<TinputpassForm2*>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->userBox()->setCurrentIndex(f->userBox()->findText(QStringLiteral("Admin")));
        f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kPassword);
        // Started just before the click, so building the window, showing the dialog and filling in
        // the name and password are not part of the login time.
        sinceOk.start();
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        return f->result();
    });
    sb.onDialog([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
        return d->result();
    });
    // Kept in Env, since the home page, stock-out, vaccine and note tree benchmarks go on working
    // in this logged-in window. When it is missing they skip with an error.
    e.main = std::make_unique<TmainForm1>();
    // No backup copies of the store while it runs.
    if (auto* t = child<QTimer>(e.main.get(), "Timer1"))
        t->stop();
    // Binds to the local machine, with port 0 so that the system can pick a free port. It has to
    // be set before FormCreate().
    e.main->setServerBinding(QStringLiteral("127.0.0.1"), 0);
    e.main->setTrayAvailable(false);
    if (!e.main->FormCreate()) {
        state.SkipWithError("the login failed");
        e.main.reset();
        return;
    }
    e.main->show();
    waitShown(e.main.get());
    const double loginMs = sinceOk.nsecsElapsed() / 1e6;
    // Read before the wait below, so that the figure belongs to the moment the window is shown.
    const double mainRss = rssMb();
    // The working file's check, which starts once the window is shown, ends before the next rows.
    QElapsedTimer checking;
    checking.start();
    // The window's events go on being handled while the background work runs. A plain wait here
    // would block the thread that has to handle them.
    while (copiesBusy(*e.main, 0))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    waitCopies(*e.main, 0);
    const double checkMs = checking.nsecsElapsed() / 1e6;
    noIterations(state);

    addTimed(state, QStringLiteral("login \"确定\" to main window shown (home lists)"), loginMs,
             QStringLiteral("see below"), 0, 500);
    // Taken right after addTimed, while the login's row is still the last one; the memory rows
    // follow at once. BM_YearLoginFloor uses the index to fill in the reference.
    e.loginRow = int(table().size()) - 1;
    state.counters["rss_start_mb"] = startRss;
    addMemory(state, QStringLiteral("resident memory at the login dialog (data module started)"), startRss, 200);
    addMemory(state, QStringLiteral("resident memory at the main window"), mainRss, 200);

    auto* low = child<QTreeWidget>(e.main.get(), "sudixingListView2");
    auto* soon = child<QTreeWidget>(e.main.get(), "caosiListView1");
    // -1 tells a list that was not found from one that is there but empty, which gives 0.
    state.counters["low"] = low ? low->topLevelItemCount() : -1;
    state.counters["soon"] = soon ? soon->topLevelItemCount() : -1;
    notes() << QStringLiteral("Login: user Admin with a password; a new data module started as the program starts "
                              "it, the database file read just before (OS file cache warm); timed from "
                              "the click on \"确定\" until the main window is exposed and painted. Process memory before "
                              "the main window: %1 MB.")
                   .arg(startRss, 0, 'f', 0);
    const QString stored = DataModule1->query(QStringLiteral("select MIMA from WORDPASS where NAME = 'Admin'"))
                               .field(QStringLiteral("MIMA"))
                               .toString();
    notes() << QStringLiteral("After the login the check of the working file (a snapshot of its %1 MB and the engine's "
                              "quick check of it, with any copies due) ran %2 more in the background; the shell's "
                              "quick check of the file alone takes %3.")
                   .arg(QFileInfo(TDataModule1::databasePath()).size() / 1e6, 0, 'f', 0)
                   .arg(ms(checkMs))
                   .arg(ms(benchstore::shellColdMs(QStringLiteral("PRAGMA quick_check"))));
    // A separate run of the check on the stored value, made after the login. It shows what share
    // of the login time it accounts for and is not subtracted from it.
    notes() << QStringLiteral("Of the login, the password's check takes %1.")
                   .arg(ms(elapsedMs([&] { TDataModule1::passwordMatches(stored, kPassword); })));
}
BENCHMARK(BM_YearLogin)->Iterations(1);

void BM_YearHomeAgain(benchmark::State& state)
{
    Env& e = env();
    auto* home = child<QToolButton>(e.main.get(), "SpeedButtona1");
    if (!home) {
        state.SkipWithError("no main window");
        return;
    }
    // One click outside the timing brings the home page up, so the five timed ones are true
    // repeats. Each of those includes the events that follow the click.
    home->click();
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(elapsedMs([&] {
            home->click();
            QApplication::processEvents();
        }));
    noIterations(state);
    addTimed(state, QStringLiteral("\"首页\" again, nothing changed"), spreadOf(runs).median, QStringLiteral("-"), 0, 50);
}
BENCHMARK(BM_YearHomeAgain)->Iterations(1);

// ---- stock-out page -------------------------------------------------------------------------

// The notes of the whole journal in one read, on the shell: what a tree read at once would cost.
const QString kNoteTreeSql = QStringLiteral(
    "select count(*) from (select min(ID), ricudanho, rikaudate, strftime('%Y', rikaudate), strftime('%m', rikaudate) "
    "from rikau_n where +ricutype in (3,4,6,8) group by ricudanho order by rikaudate, 1)");

void BM_YearStockOutOpen(benchmark::State& state)
{
    Env& e = env();
    auto* button = child<QToolButton>(e.main.get(), "SpeedButtona5");
    if (!button) {
        state.SkipWithError("no main window");
        return;
    }
    // The first time after the login, as the operator comes: the note pages come from the file.
    const double first = elapsedMs([&] {
        button->click();
        QApplication::processEvents();
    });
    noIterations(state);
    // Runs after the timed click, so it cannot warm anything for it. In that SQL the plus sign
    // before ricutype keeps SQLite from using an index on the column.
    const double ref = benchstore::shellMs(kNoteTreeSql);
    addTimed(state, QStringLiteral("opening the stock-out page (first after the login)"), first,
             QStringLiteral("shell, all notes in one read, warm"), ref, 300);
}
BENCHMARK(BM_YearStockOutOpen)->Iterations(1);

// Right after the stock-out page, as the operator goes: a vaccine of 33,334 rows.
void BM_YearVaccineClick(benchmark::State& state)
{
    Env& e = env();
    TcukuPage* page = e.page();
    auto* tree = child<QTreeWidget>(page, "yicuTreeView1");
    QTreeWidgetItem* node = tree && tree->topLevelItemCount() ? findItem(tree->topLevelItem(0), kVaccine) : nullptr;
    if (!node) {
        state.SkipWithError("no vaccine node");
        return;
    }
    selectItem(tree, node);
    const double first = elapsedMs([&] {
        page->yicuTreeView1Click();
        QApplication::processEvents();
    });
    // Read before the repeated clicks and the reference queries, whose own result sets would
    // otherwise be in the figure.
    const double rss = rssMb();
    std::vector<double> again;
    for (int i = 0; i < 3; ++i)
        again.push_back(elapsedMs([&] {
            page->yicuTreeView1Click();
            QApplication::processEvents();
        }));
    noIterations(state);
    // Its journal's SQL in the program's process, on another vaccine whose pages no one read yet.
    const QString sql = QStringLiteral(
        "select ID, ridanwei, yesnomain, rikaudate, cname, barcode, yibinho, jisixio, ricutype, su, rucudawei, cuwanli, "
        "wendu, sofei, yesshaoed, wanli, ricudanho, bazu, strftime('%Y', rikaudate) as lanrisu1, null as lanrisu2 "
        "from rikau_n where cname = ? order by ID");
    // The clicks above have left the pages of kVaccine in this connection's cache. Asking for the
    // same vaccine would therefore measure a warm read against a cold first click.
    const double ref = elapsedMs([&] { DataModule1->query(sql, {QStringLiteral("疫苗18")}); });
    addTimed(state, QStringLiteral("click on a vaccine of 33,334 rows (first)"), first,
             QStringLiteral("its SQL, pages from the file"), ref, 300);
    // The same query a second time, now with its pages read before, to stand beside the repeated
    // click.
    const double refAgain = elapsedMs([&] { DataModule1->query(sql, {QStringLiteral("疫苗18")}); });
    addTimed(state, QStringLiteral("click on the same vaccine again"), spreadOf(again).median,
             QStringLiteral("its SQL, warm"), refAgain, 300);
    addMemory(state, QStringLiteral("resident memory after a 33k-row vaccine"), rss, 300);
    auto* grid = child<DbGrid>(page, "zuDBGridEh1");
    state.counters["rows"] = grid && grid->model() ? grid->model()->rowCount() : -1;
}
BENCHMARK(BM_YearVaccineClick)->Iterations(1);

// The engine's floor for the home lists: the same columns of every row read on a connection of
// its own (an empty cache), after the memory figures, which it would change.
void BM_YearLoginFloor(benchmark::State& state)
{
    // Adds no row of its own but completes the login's, so it has to run after BM_YearLogin.
    Env& e = env();
    const QString homeSql = QStringLiteral("select cname, yibinho, jisixio, rikaudate, su from rikau_n");
    SqliteDb fresh;
    fresh.open(TDataModule1::databasePath(), DataModule1->keyText().toLatin1());
    const double refMs = elapsedMs([&] {
        qint64 n = 0;
        // Adding up su, column 4 of the select, makes the loop use each row; DoNotOptimize then
        // keeps the compiler from dropping the sum.
        fresh.forEachRow(homeSql, {}, [&](const RowView& r) { n += r.int64(4); });
        benchmark::DoNotOptimize(n);
    });
    fresh.close();
    noIterations(state);
    state.counters["ref_ms"] = refMs;
    // Still -1 when the filter left the login out or the login failed; then only the counter is
    // set.
    if (e.loginRow >= 0) {
        TableRow& r = table()[size_t(e.loginRow)];
        r.reference = ms(refMs) + QStringLiteral(" (its rows read on a connection with an empty cache)");
        // The number comes back out of the printed text: "412 ms" gives 412, and with a reference
        // of 200 ms the ratio is 2.06. The goal and its result stay as they were, since this goal
        // is a time.
        r.ratio = r.measured.section(QLatin1Char(' '), 0, 0).toDouble() / refMs;
    }
}
BENCHMARK(BM_YearLoginFloor)->Iterations(1);

void noteClick(benchmark::State& state, bool month)
{
    Env& e = env();
    TcukuPage* page = e.page();
    auto* tree = child<QTreeWidget>(page, "cudanTreeView1");
    QTreeWidgetItem* year = tree && tree->topLevelItemCount() ? findItem(tree->topLevelItem(0), QStringLiteral("2025"))
                                                              : nullptr;
    if (!year) {
        state.SkipWithError("no year 2025");
        return;
    }
    // Expanded before its children are looked at, as an operator would do it, so that a node
    // filled on expansion has them by then. The month below is treated the same way.
    year->setExpanded(true);
    QTreeWidgetItem* m = nullptr;
    for (int i = 0; i < year->childCount() && !m; ++i)
        if (year->child(i)->text(0).startsWith(QStringLiteral("6 ")))
            m = year->child(i);
    if (m)
        m->setExpanded(true);
    // For a single note the middle one of the month is taken: with 40 notes, child(20). An empty
    // month gives null and the benchmark is skipped.
    QTreeWidgetItem* target = month ? m : (m && m->childCount() ? m->child(m->childCount() / 2) : nullptr);
    if (!target) {
        state.SkipWithError("no node");
        return;
    }
    selectItem(tree, target);
    const auto click = [&] {
        return elapsedMs([&] {
            page->cudanTreeView1Click();
            QApplication::processEvents();
        });
    };
    const double first = click();
    // The braces guarantee that the three calls run from left to right, after the first click.
    // Their median goes into a counter and not into the table.
    std::vector<double> again{click(), click(), click()};
    noIterations(state);
    auto* grid = child<DbGrid>(page, "cuGridEh1");
    state.counters["rows"] = grid && grid->model() ? grid->model()->rowCount() : -1;
    state.counters["again_ms"] = spreadOf(again).median;
    // The inner min(ID) joins a single rikau_ci row to each journal row, so a batch entered twice
    // does not multiply the result. For a note, the plus before ricutype leaves SQLite to search
    // by ricudanho.
    const QString sql =
        QStringLiteral("select count(*), sum(length(c.weigei)) from rikau_n n join rikau_ci c on c.ID = "
                       "(select min(c2.ID) from rikau_ci c2 where c2.cname = n.cname and c2.yibinho = n.yibinho) where ") +
        (month ? QStringLiteral("n.ricutype = 3 and n.rikaudate >= '2025-06-01' and n.rikaudate < '2025-07-01'")
               : QStringLiteral("+n.ricutype = 3 and n.ricudanho = '") + target->text(0) + QLatin1Char('\''));
    addTimed(state, month ? QStringLiteral("note tree: a month (first)") : QStringLiteral("note tree: a note (first)"),
             first, QStringLiteral("shell, its SQL warm"), benchstore::shellMs(sql), 100);
}

void BM_YearNoteMonth(benchmark::State& state) { noteClick(state, true); }
BENCHMARK(BM_YearNoteMonth)->Iterations(1);
// Runs after the month that contains this note, so its rows may already be in the cache; "first"
// means the first click on the note itself.
void BM_YearNoteOne(benchmark::State& state) { noteClick(state, false); }
BENCHMARK(BM_YearNoteOne)->Iterations(1);

// A stock-out page of its own, for the actions repeated on it.
struct Page {
    // Declared before the page, so it is built first and destroyed last. The page is given this
    // host and must not outlive it.
    StockOutHost host;
    TcukuPage page;
    Page()
    {
        page.setHost(host.host());
        page.resize(1200, 800);
    }
};

void BM_YearStockOutAgain(benchmark::State& state)
{
    env();
    // A new page in the same process: what earlier benchmarks read through the data module's
    // connection can still be cached, but the widgets start empty.
    Page p;
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(elapsedMs([&] { p.page.TabSheet3Show(); }));
    noIterations(state);
    addTimed(state, QStringLiteral("opening the stock-out page again"), spreadOf(runs).median,
             QStringLiteral("shell, all notes in one read, warm"), benchstore::shellMs(kNoteTreeSql), 300);
}
BENCHMARK(BM_YearStockOutAgain)->Iterations(1);

void BM_YearNoteTreeAfterConfirm(benchmark::State& state)
{
    env();
    Page p;
    p.page.TabSheet3Show();
    // As the confirmation leaves it: a new note of 20 lines written, then the tree brought up to date.
    int n = 0;
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        // The highest ID before the insert has two uses: the insert copies the rows above last -
        // 20 as the lines of the new note, and addOutNotesAfter(last) then has to deal with the
        // new rows alone. For last = 1000020 the copied IDs are 1000001 to 1000020.
        const qint64 last = DataModule1->query(QStringLiteral("select max(ID) from rikau_n")).value(0, 0).toLongLong();
        DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, ricutype, su, rikaudate, ricudanho) "
                                         "select cname, yibinho, 3, -1, '2026-12-20', ? from rikau_n where ID > ? - 20"),
                          {QStringLiteral("CU2026122009%1").arg(++n), last});
        runs.push_back(elapsedMs([&] { p.page.addOutNotesAfter(last); }));
    }
    // Removes the three notes numbered CU20261220091 to CU20261220093, so the store has its old
    // rows again for later benchmarks and the next run.
    DataModule1->exec(QStringLiteral("delete from rikau_n where ricudanho like 'CU2026122009%'"));
    noIterations(state);
    addTimed(state, QStringLiteral("refresh after \"确认出库\""), spreadOf(runs).median, QStringLiteral("-"), 0, 200);
}
BENCHMARK(BM_YearNoteTreeAfterConfirm)->Iterations(1);

// ---- progress table -------------------------------------------------------------------------

void BM_YearProgress(benchmark::State& state)
{
    env();
    const QStringList names = benchstore::freeVaccines();
    // The end date is inclusive, while most of the shell's sums below use a half-open range up to
    // '2026-12-01'. The dates are written out there, so a change here must be made there too.
    const QDate s(2026, 11, 1), en(2026, 11, 30);
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(elapsedMs([&] { buildProgressRows(names, s, en, true); }));
    const double rss = rssMb();
    noIterations(state);
    // The shell on the same pass per vaccine, its values written in.
    QString sql;
    // One statement per vaccine, each passing once over that vaccine's rows for its twelve sums.
    // The lower bound '0000-01-01' stands before any real date and so means "from the beginning".
    for (const QString& v : names)
        sql += QStringLiteral(
                   "select "
                   "sum(case when yesnomain in (0,2) and ricutype=2 and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype=2 and rikaudate>='2026-01-01' and rikaudate<'2026-12-01' then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype=6 and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype=5 and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and rikaudate>='0000-01-01' and rikaudate<'2026-11-01' then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (0,1,3,4) and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' and su>0 then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (0,1,3,4) and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' and su<0 then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (0,1,3,6,5,4) and rikaudate>='2026-01-01' and rikaudate<'2026-12-01' and su>0 then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (0,1,3,6,5,4) and rikaudate>='2026-01-01' and rikaudate<'2026-12-01' and su<0 then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (7,8) and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' and su>0 then su else 0 end),"
                   "sum(case when yesnomain in (0,2) and ricutype in (7,8) and rikaudate>='2026-11-01' and rikaudate<'2026-12-01' and su<0 then su else 0 end),"
                   "sum(case when rikaudate<='2026-11-30' then su else 0 end) "
                   "from rikau_n where cname='%1';\n")
                   .arg(v);
    addTimed(state, QStringLiteral("monthly progress table, 15 vaccines"), spreadOf(runs).median,
             QStringLiteral("shell, the same SQL"), benchstore::shellMs(sql, 1), 1000);
    addMemory(state, QStringLiteral("resident memory after the progress table"), rss, 300);
}
BENCHMARK(BM_YearProgress)->Iterations(1);

// ---- stock sums beside the shell on the same SQL ---------------------------------------------

struct SumCase {
    // run and sql have to stay the same statement with the same values. If one changes without the
    // other, the ratio compares two different jobs.
    const char* name;
    std::function<void()> run;
    QString sql;  // what the code runs, with its values written in
};

// Declared in the unnamed namespace, so its body has to be in this same translation unit, which
// the include at the end provides for.
QVector<SumCase> sumCases();

constexpr int kSumRounds = 7;
constexpr int kSumCalls = 50;

void BM_YearSums(benchmark::State& state)
{
    env();
    const QVector<SumCase> cases = sumCases();
    // A reference into the local vector, which therefore has to live as long as the lambdas below.
    // The range registered for this benchmark runs from 0 to 3, so sumCases() must give at least
    // four entries.
    const SumCase& c = cases.at(int(state.range(0)));
    state.SetLabel(c.name);
    // One call outside the timing, so that the first round does not pay for reading the pages.
    c.run();
    // Each round: the mean of 50 calls in the program, then the shell's run of the same SQL; the
    // best round of each side, so that a busy moment of the machine counts for neither.
    const auto [ours, shell] = interleaved(
        kSumRounds,
        [&] {
            return elapsedMs([&] {
                       for (int i = 0; i < kSumCalls; ++i)
                           c.run();
                   }) /
                   kSumCalls;
        },
        [&] { return benchstore::shellMs(c.sql, 1); });
    noIterations(state);
    // The goal is judged on the best rounds; this counter shows the ratio of the medians beside
    // it. A large gap between the two points to a noisy run.
    state.counters["median_ratio"] = shell.median > 0 ? ours.median / shell.median : -1;
    addRatio(state, QStringLiteral("stock sums: %1").arg(QString::fromLatin1(c.name)), ours.best,
             QStringLiteral("shell, best of %1").arg(kSumRounds), shell.best, 1.2,
             QStringLiteral(" (median %1, shell %2)").arg(ours.median, 0, 'f', 2).arg(shell.median, 0, 'f', 2));
}
BENCHMARK(BM_YearSums)->DenseRange(0, 3)->Iterations(1);

// ---- ledger page ----------------------------------------------------------------------------

void BM_YearLedgerPage(benchmark::State& state)
{
    env();
    const qint64 id = DataModule1->query(QStringLiteral("select ID from sanbintype_zi where cname = ? order by ID limit 1"),
                                         {kVaccine})
                          .value(0, 0)
                          .toLongLong();
    // The request is filled in by hand and given straight to the page's handler, so no socket or
    // network time is in the figure.
    httpserver::Request req;
    req.method = "GET";
    req.path = "/yaomo.htm";
    req.rawQuery = "yimioname=" + QByteArray::number(id);
    qsizetype bytes = 0;
    // The page's statements, as its writer runs them: the menu, the vaccine, last year's rest, the rows.
    const QString sql = QStringLiteral(
        "select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, c.yiji, c.weigei, n.yibinho, n.jisixio, c.biweiho, "
        "c.bijianfa, n.su, n.rucudawei, n.cuwanli, n.wanli, n.bazu from rikau_n n left join rikau_ci c on c.ID = "
        "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
        "where n.cname = ? and n.rikaudate >= ? and n.rikaudate < ? order by n.rikaudate, n.ID");
    const auto page = [&] {
        // Runs before the timer starts. The condition "where 0" matches no row, so the data stay
        // as they are.
        DataModule1->exec(QStringLiteral("update WORDPASS set barname = barname where 0"));  // a change: no reuse
        return elapsedMs([&] {
            httpserver::Response res;
            fweb::server1CommandGet(req, res);
            bytes = res.body.size();
        });
    };
    // Runs the statements on the same connection and throws the results away. What page() takes
    // beyond this is the cost of building the page from the rows.
    const auto rows = [&] {
        return elapsedMs([&] {
            const ResultSet cats = DataModule1->query(QStringLiteral("select * from sanbintype order by clindex, ID"));
            for (int r = 0; r < cats.rowCount(); ++r)
                DataModule1->query(
                    QStringLiteral("select ID, cname from sanbintype_zi where yimztye = ? order by clindex, ID"),
                    {cats.value(r, QStringLiteral("yimztye"))});
            DataModule1->query(QStringLiteral("select cname from sanbintype_zi where ID = ?"), {id});
            DataModule1->query(QStringLiteral("select sum(su) from rikau_n where cname=? and rikaudate>=? and rikaudate<?"),
                               {kVaccine, QStringLiteral("0000-01-01"), QStringLiteral("2026-01-01")});
            DataModule1->query(sql, {kVaccine, QStringLiteral("2026-01-01"), QStringLiteral("2027-01-01")});
        });
    };
    // Both sides run once untimed, so that neither has to read its pages from the file in the
    // first counted round.
    page();
    rows();
    const auto [built, read] = interleaved(5, page, rows);
    noIterations(state);
    state.counters["page_bytes"] = double(bytes);
    addRatio(state, QStringLiteral("uncached ledger page of %1 MB").arg(bytes / 1e6, 0, 'f', 2), built.median,
             QStringLiteral("its statements in the process"), read.median, 1.5);
}
BENCHMARK(BM_YearLedgerPage)->Iterations(1);

}  // namespace

#include "year_bench_care.inc"

namespace {

// ---- the table ------------------------------------------------------------------------------

void BM_YearTable(benchmark::State& state)
{
    // Benchmarks run in the order of their registration, so this one must come after those that
    // add rows. With a filter the table holds just the rows of the benchmarks that ran.
    noIterations(state);
    std::printf("\n| action | measured | reference | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    int met = 0;
    for (const TableRow& r : table()) {
        // The pointers from qPrintable live until the end of the full expression, so they are good
        // for this one call and must not be kept in a variable.
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(r.action), qPrintable(r.measured),
                    qPrintable(r.reference), r.ratio >= 0 ? qPrintable(QString::number(r.ratio, 'f', 2)) : "-",
                    qPrintable(r.goal), r.met ? "yes" : "NO");
        met += r.met ? 1 : 0;
    }
    std::printf("\n%d of %d rows meet their goal.\n", met, int(table().size()));
    for (const QString& n : notes())
        std::printf("- %s\n", qPrintable(n));
    // Pushes the table out at once, so that it does not mix with later output that goes through
    // another stream.
    std::fflush(stdout);
    // The main window goes before the data module.
    env().main.reset();
}
BENCHMARK(BM_YearTable)->Iterations(1);

}  // namespace

#include "year_bench_sums.inc"

// Web pages beside the operator: a vaccine with 100,000 journal rows this year (a ledger page of
// about 55 MB). Measures the build rate of that page (with its SQL alone for comparison), the time
// to open the per-batch window ("疫苗各批号情况") and the journal window ("进出库流水账") idle and
// while 3 clients fetch the page (the same page again and again, and a page built anew for each
// request), in one run (median, 95th percentile, maximum); what clients that ask for the page and
// read nothing do to resident memory (QM_BENCH_UNREAD of them, 64 unless told); and how long a
// request from a second address waits while a first one holds 6,000 idle connections and 300
// heads sent a byte a second. A further benchmark sets the uncached ledger page of a 1M-row store
// against its SQL. Other loopback addresses (127.0.0.2, 127.0.0.3) stand for other machines. Run
// on demand:
//   build/bench/qm_bench --benchmark_filter=WebLoad
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"
#include "reports/webPages.h"
#include "reports/sanyuoutkauUnit1.h"
#include "reports/yimaoyaoUnit1.h"
#include "support/procstat.h"
#include "support/rawhttp.h"

namespace {

const QString kLedgerSql = QStringLiteral(
    "select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, c.yiji, c.weigei, n.yibinho, "
    "n.jisixio, c.biweiho, c.bijianfa, n.su, n.rucudawei, n.cuwanli, n.wanli, n.bazu "
    "from rikau_n n left join rikau_ci c on c.ID = "
    "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
    "where n.cname = ? and strftime('%Y', n.rikaudate) = ? order by n.rikaudate, n.ID");

QString vaccineName(int v)
{
    return QStringLiteral("疫苗%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A program folder whose store holds `vaccines` vaccine types with 4 batches each; vaccine 0 gets
// `thisYear` rows dated this year, and `older` rows spread over all vaccines and the 20 years before.
struct Store {
    QTemporaryDir dir;
    qint64 ledgerId = 0;

    Store(int vaccines, int thisYear, int older)
    {
        ProgramDir = dir.path() + QLatin1Char('/');
        DataModule1 = new TDataModule1;
        DataModule1->DataModuleCreate();
        QDir().mkpath(fweb::webRoot());
        const int year = sysclock::today().year();
        DataModule1->transaction([&] {
            DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
            for (int v = 0; v < vaccines; ++v) {
                DataModule1->exec(QStringLiteral("insert into sanbintype_zi (yimztye, cname, clindex) values (?,?,?)"),
                                  {v % 2 ? QStringLiteral("二类疫苗") : QStringLiteral("一类疫苗"), vaccineName(v), v});
                for (int b = 0; b < 4; ++b)
                    DataModule1->exec(QStringLiteral("insert into rikau_ci (cname, yibinho, ridanwei, yiji, weigei, "
                                                     "biweiho, bijianfa) values (?,?,?,?,?,?,?)"),
                                      {vaccineName(v), QStringLiteral("B%1").arg(b), QStringLiteral("生物制品研究所"), b,
                                       QStringLiteral("0.5ml/支"), QStringLiteral("国药准字S2024%1").arg(b),
                                       QStringLiteral("SJ%1").arg(b)});
            }
            const auto row = [&](int v, int i, const QDate& d) {
                const int type = (i / 7) % 9;
                const int su = (type <= 2 || type == 7) ? 10 + i % 50 : -(1 + i % 20);
                DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, "
                                                 "yesnomain, rucudawei, ridanwei, cuwanli, wanli) "
                                                 "values (?,?,?,?,?,?,?,?,?,?,?)"),
                                  {vaccineName(v), QStringLiteral("B%1").arg(i % 4), QStringLiteral("%1-12-31").arg(d.year() + 2),
                                   type, su, d.toString(QStringLiteral("yyyy-MM-dd")), v % 2,
                                   QStringLiteral("乡镇%1").arg(i % 20), QStringLiteral("生物制品研究所"),
                                   QStringLiteral("领苗人"), QStringLiteral("Admin")});
            };
            for (int i = 0; i < thisYear; ++i)
                row(0, i, QDate(year, 1, 1).addDays(i % 360));
            for (int i = 0; i < older; ++i)
                row(i % vaccines, i, QDate(year - 1 - i % 20, 1, 1).addDays(i % 360));
        });
        ledgerId = DataModule1->query(QStringLiteral("select ID from sanbintype_zi where cname = ?"), {vaccineName(0)})
                       .value(0, 0)
                       .toLongLong();
    }
    ~Store()
    {
        delete DataModule1;
        DataModule1 = nullptr;
    }
    QByteArray ledgerTarget() const { return "/yaomo.htm?yimioname=" + QByteArray::number(ledgerId); }
};

using procstat::residentKiB;
using procstat::threadCount;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double p95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
}

// Milliseconds to make, show and lay out a window.
template <class Open>
double openMs(Open open)
{
    QElapsedTimer e;
    e.start();
    open();
    return double(e.nsecsElapsed()) / 1e6;
}

double openBatchWindow()
{
    return openMs([] {
        auto w = std::make_unique<TsanyuoutkauForm1>();
        w->show();
        QApplication::processEvents();
    });
}

double openJournalWindow()
{
    return openMs([] {
        TyimaoyaoForm1 w;
        w.show();
        QApplication::processEvents();
    });
}

struct Openings {
    std::vector<double> batch, journal;
};

// Both windows opened in turn for that long.
Openings openFor(int ms)
{
    Openings o;
    QElapsedTimer e;
    e.start();
    while (e.elapsed() < ms || o.batch.size() < 5) {
        o.batch.push_back(openBatchWindow());
        o.journal.push_back(openJournalWindow());
    }
    return o;
}

// One request with "Connection: close"; the size of its body, read and dropped (-1: no answer).
qint64 fetchDropping(int port, const QByteArray& target)
{
    rawhttp::Connection c(port);
    if (!c.send("GET " + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"))
        return -1;
    QByteArray head;
    char buf[1 << 16];
    qint64 body = -1;
    for (;;) {
        pollfd p{c.fd(), POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            return -1;
        const ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
        if (n <= 0)
            return body;
        if (body >= 0) {
            body += n;
            continue;
        }
        head.append(buf, n);
        if (const qsizetype end = head.indexOf("\r\n\r\n"); end >= 0)
            body = head.size() - end - 4;
    }
}

double maxOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Starts the server on a free loopback port; false (the benchmark skipped) when it cannot.
bool startServer(httpserver::HttpServer& server, benchmark::State& state)
{
    QString error;
    if (server.start(QStringLiteral("127.0.0.1"), 0, &error))
        return true;
    state.SkipWithError(error.toStdString().c_str());
    return false;
}

// The store of the large ledger page (100,000 rows of one vaccine this year) and the server on it.
struct LargeLedger {
    Store store{8, 100000, 20000};
    httpserver::HttpServer server{&fweb::server1CommandGet, &fweb::server1AnswerReady};
    QByteArray target = store.ledgerTarget();
    // The server's port; 0 (the benchmark skipped) when it cannot start.
    int start(benchmark::State& state) { return startServer(server, state) ? server.port() : 0; }
};

void BM_WebLoadLargeLedger(benchmark::State& state)
{
    LargeLedger large;
    const int port = large.start(state);
    if (port == 0)
        return;
    const QString year = QStringLiteral("%1").arg(sysclock::today().year());

    for (auto _ : state) {
        // The SQL alone, the page build alone, and the whole answer through the server.
        QElapsedTimer e;
        e.start();
        const ResultSet rows = DataModule1->query(kLedgerSql, {vaccineName(0), year});
        const double sqlMs = double(e.nsecsElapsed()) / 1e6;
        e.restart();
        int rest = 0;
        DataModule1->getoldnian(vaccineName(0), rest);
        const double restMs = double(e.nsecsElapsed()) / 1e6;
        e.restart();
        // What the rows query costs: the engine alone (rows counted, not read), and the rows read
        // without the batch master columns.
        const QString journalOnly = QStringLiteral(
            "select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, n.yibinho, n.jisixio, n.su, n.rucudawei, "
            "n.cuwanli, n.wanli, n.bazu from rikau_n n where n.cname = ? and strftime('%Y', n.rikaudate) = ? "
            "order by n.rikaudate, n.ID");
        (void)DataModule1->query(journalOnly, {vaccineName(0), year});
        const double noJoinMs = double(e.nsecsElapsed()) / 1e6;
        e.restart();
        (void)DataModule1->query(QStringLiteral("select count(*) from (") + journalOnly + QStringLiteral(")"),
                                 {vaccineName(0), year});
        const double engineMs = double(e.nsecsElapsed()) / 1e6;
        e.restart();
        fweb::TWebPage page;
        fweb::writeVaccineLedgerPage(page, QStringLiteral("yimioname=%1").arg(large.store.ledgerId));
        const double pageMB = double(page.bytes().size()) / 1e6;  // the page in its code page
        const double buildMs = double(e.nsecsElapsed()) / 1e6;
        page = fweb::TWebPage();
        e.restart();
        const qsizetype got = rawhttp::get(port, large.target).body.size();
        const double answerMs = double(e.nsecsElapsed()) / 1e6;

        openFor(0);  // first openings make what later ones reuse

        // Three clients fetch the page: the same request again and again, or one whose page is
        // built anew each time (leading zeros make another key for the same vaccine). They read
        // and drop the bytes, as a browser on another machine costs this one nothing. The phases
        // take turns, four rounds of each, so that what else the machine does meets them alike.
        const auto phase = [&](int clientsMode, int ms, Openings& into, int& fetchedOut) {
            std::atomic<bool> stop{false};
            std::atomic<int> fetched{0}, n{0};
            std::vector<std::thread> clients;
            for (int c = 0; c < (clientsMode ? 3 : 0); ++c)
                clients.emplace_back([&] {
                    while (!stop) {
                        QByteArray t = large.target;
                        if (clientsMode == 2)
                            t.replace("yimioname=", "yimioname=" + QByteArray(1 + n++ % 15, '0'));
                        if (fetchDropping(port, t) == got)
                            ++fetched;
                    }
                });
            if (clientsMode)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the clients are at work
            const Openings o = openFor(ms);
            stop = true;
            for (auto& t : clients)
                t.join();
            into.batch.insert(into.batch.end(), o.batch.begin(), o.batch.end());
            into.journal.insert(into.journal.end(), o.journal.begin(), o.journal.end());
            fetchedOut += fetched;
        };
        Openings idle, load, built;
        int fetchedNone = 0, fetchedSame = 0, fetchedFresh = 0;
        for (int round = 0; round < 4; ++round) {
            phase(0, 1500, idle, fetchedNone);
            phase(1, 1500, load, fetchedSame);
            phase(2, 1500, built, fetchedFresh);
        }

        state.SetIterationTime(1);
        state.counters["page_MB"] = pageMB;
        state.counters["sql_ms"] = sqlMs;
        state.counters["build_ms"] = buildMs;
        state.counters["build_MB_per_s"] = pageMB / (buildMs / 1000);
        state.counters["rest_sql_ms"] = restMs;
        state.counters["sql_no_join_ms"] = noJoinMs;
        state.counters["sql_engine_only_ms"] = engineMs;
        // The build less its two weighty statements: formatting and code page conversion.
        state.counters["write_MB_per_s"] = pageMB / ((buildMs - sqlMs - restMs) / 1000);
        state.counters["answer_ms"] = answerMs;
        const auto report = [&](const char* what, const std::vector<double>& v, const std::vector<double>& base) {
            const std::string w(what);
            state.counters[w + "_med_ms"] = median(v);
            state.counters[w + "_p95_ms"] = p95(v);
            state.counters[w + "_max_ms"] = maxOf(v);
            if (&v != &base) {
                state.counters[w + "_med_x"] = median(v) / median(base);
                state.counters[w + "_p95_x"] = p95(v) / p95(base);
            }
        };
        report("batch_idle", idle.batch, idle.batch);
        report("batch_3same", load.batch, idle.batch);
        report("batch_3built", built.batch, idle.batch);
        report("journal_idle", idle.journal, idle.journal);
        report("journal_3same", load.journal, idle.journal);
        report("journal_3built", built.journal, idle.journal);
        state.counters["pages_same"] = fetchedSame;
        state.counters["pages_built"] = fetchedFresh;
        (void)rows;
    }
    large.server.stop();
}

// Clients that ask for the large page and read nothing: resident memory before, at its peak and
// after they give up. The page is built once before; the clients come 600 ms apart, so that a
// server that builds or copies the page for each of them does so for each.
void BM_WebLoadUnreadAnswers(benchmark::State& state)
{
    LargeLedger large;
    const int port = large.start(state);
    if (port == 0)
        return;
    const int clients = qEnvironmentVariableIsSet("QM_BENCH_UNREAD") ? qEnvironmentVariableIntValue("QM_BENCH_UNREAD") : 64;
    for (auto _ : state) {
        const qsizetype got = rawhttp::get(port, large.target).body.size();  // built once, as a reader would
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const qint64 rssBefore = residentKiB();
        qint64 rssPeak = rssBefore;
        {
            std::vector<std::unique_ptr<rawhttp::Connection>> idle;
            // One after another, each when the answer of the one before is ready, as browsers come.
            for (int c = 0; c < clients; ++c) {
                idle.push_back(std::make_unique<rawhttp::Connection>(port, c % 2 ? "127.0.0.2" : "127.0.0.3"));
                idle.back()->send("GET " + large.target + " HTTP/1.1\r\nHost: h\r\n\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                rssPeak = std::max(rssPeak, residentKiB());
            }
            for (int i = 0; i < 50; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                rssPeak = std::max(rssPeak, residentKiB());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        const qint64 rssAfter = residentKiB();
        state.SetIterationTime(1);
        state.counters["clients"] = clients;
        state.counters["page_MB"] = double(got) / 1e6;
        state.counters["rss_before_MB"] = double(rssBefore) / 1024;
        state.counters["rss_peak_MB"] = double(rssPeak) / 1024;
        state.counters["rss_growth_MB"] = double(rssPeak - rssBefore) / 1024;
        state.counters["rss_after_MB"] = double(rssAfter) / 1024;
        state.counters["threads"] = threadCount();
    }
    large.server.stop();
}

// A non-blocking connection from the given loopback address; -1 when none can be had.
int openFrom(const char* from, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &src.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// A request from 127.0.0.3 while 127.0.0.2 holds 6,000 idle connections and 300 heads that come
// a byte a second: its time, for 20 requests one after another (QM_BENCH_OTHER of them when
// told; each given up after 120 s).
void BM_WebLoadOtherAddressBesideIdleConnections(benchmark::State& state)
{
    Store store(8, 100, 0);
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
    httpserver::HttpServer server(&fweb::server1CommandGet, &fweb::server1AnswerReady);
    if (!startServer(server, state))
        return;
    const int port = server.port();
    rawhttp::get(port, "/index.htm");
    for (auto _ : state) {
        std::vector<int> idle, slow;
        for (int i = 0; i < 6000; ++i)
            if (const int fd = openFrom("127.0.0.2", port); fd >= 0)
                idle.push_back(fd);
        for (int i = 0; i < 300; ++i)
            if (const int fd = openFrom("127.0.0.2", port); fd >= 0)
                slow.push_back(fd);
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            const QByteArray head = "GET /index.htm HTTP/1.1\r\nHost: h\r\nX-Pad: " + QByteArray(400, 'p') + "\r\n\r\n";
            for (int at = 0; !stop && at < head.size(); ++at) {
                for (const int fd : slow)
                    (void)::send(fd, head.constData() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                for (int w = 0; w < 10 && !stop; ++w)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(3));  // the connections are in
        std::vector<double> waits;
        int answered = 0;
        const int requests = qEnvironmentVariableIsSet("QM_BENCH_OTHER") ? qEnvironmentVariableIntValue("QM_BENCH_OTHER") : 20;
        for (int i = 0; i < requests; ++i) {
            QElapsedTimer e;
            e.start();
            rawhttp::Connection c(port, "127.0.0.3");
            c.send("GET /index.htm HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
            answered += c.receiveAnswer(120000).startsWith("HTTP/1.1 200");
            waits.push_back(double(e.nsecsElapsed()) / 1e6);
        }
        stop = true;
        trickle.join();
        for (const int fd : idle)
            ::close(fd);
        for (const int fd : slow)
            ::close(fd);
        state.SetIterationTime(1);
        state.counters["idle_opened"] = double(idle.size());
        state.counters["slow_opened"] = double(slow.size());
        state.counters["answered"] = answered;
        state.counters["other_med_ms"] = median(waits);
        state.counters["other_p95_ms"] = p95(waits);
        state.counters["other_max_ms"] = maxOf(waits);
        state.counters["threads"] = threadCount();
    }
    server.stop();
}

// The uncached ledger page of one vaccine in a 1M-row store, against its SQL alone.
void BM_WebLoadLedgerVsSql(benchmark::State& state)
{
    Store store(60, 2900, 1000000 - 2900);
    const QString year = QStringLiteral("%1").arg(sysclock::today().year());
    for (auto _ : state) {
        std::vector<double> sql, restSql, build;
        double pageMB = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            const ResultSet rows = DataModule1->query(kLedgerSql, {vaccineName(0), year});
            sql.push_back(double(e.nsecsElapsed()) / 1e6);
            // The page's other statement of weight: last year's rest, a sum over all the vaccine's rows.
            e.restart();
            int rest = 0;
            DataModule1->getoldnian(vaccineName(0), rest);
            restSql.push_back(double(e.nsecsElapsed()) / 1e6);
            e.restart();
            fweb::TWebPage page;
            fweb::writeVaccineLedgerPage(page, QStringLiteral("yimioname=%1").arg(store.ledgerId));
            pageMB = double(page.bytes().size()) / 1e6;
            build.push_back(double(e.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(median(build) / 1000);
        state.counters["page_MB"] = pageMB;
        state.counters["sql_ms"] = median(sql);
        state.counters["page_ms"] = median(build);
        state.counters["page_over_sql"] = median(build) / median(sql);
        state.counters["rest_sql_ms"] = median(restSql);
        state.counters["page_over_all_sql"] = median(build) / (median(sql) + median(restSql));
    }
}

}  // namespace

BENCHMARK(BM_WebLoadLargeLedger)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebLoadUnreadAnswers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebLoadOtherAddressBesideIdleConnections)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebLoadLedgerVsSql)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

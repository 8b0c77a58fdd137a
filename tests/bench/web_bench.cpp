// Web pages under load: 8 concurrent keep-alive clients (wrk, accepting compressed answers as
// browsers do) for 10 s against the start page and a vaccine ledger page built from a 1M-row
// journal, beside nginx serving the same page files statically, and, when the benchmarks were
// built with libevent (libevent-dev), beside libevent's evhttp on one event thread serving them
// too. Needs wrk and nginx on the PATH (Debian packages wrk, nginx-light); run on demand:
//   apt-get install wrk nginx-light libevent-dev
//   build/bench/qm_bench --benchmark_filter=Web
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/httpServer.h"
#include "reports/fwebUnit1.h"

#ifdef QM_BENCH_EVHTTP
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/thread.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <thread>
#endif

namespace {

#ifdef QM_BENCH_EVHTTP
// libevent's HTTP server on one event thread, serving the files of a folder as they lie (names
// upper-cased, as the web root holds them).
class EvhttpPeer {
public:
    bool start(const QString& root)
    {
        root_ = root;
        evthread_use_pthreads();
        base_ = event_base_new();
        http_ = evhttp_new(base_);
        evhttp_set_gencb(http_, &EvhttpPeer::serve, this);
        evhttp_bound_socket* s = evhttp_bind_socket_with_handle(http_, "127.0.0.1", 0);
        if (!s)
            return false;
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(evhttp_bound_socket_get_fd(s), reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        loop_ = std::thread([this] { event_base_dispatch(base_); });
        return true;
    }
    ~EvhttpPeer()
    {
        if (!base_)
            return;
        event_base_loopbreak(base_);
        if (loop_.joinable())
            loop_.join();
        evhttp_free(http_);
        event_base_free(base_);
    }
    int port() const { return port_; }

private:
    static void serve(evhttp_request* req, void* self)
    {
        // As the other two servers do, answers go out without waiting for the client's ACK.
        const int sock = bufferevent_getfd(evhttp_connection_get_bufferevent(evhttp_request_get_connection(req)));
        int one = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const char* path = evhttp_uri_get_path(evhttp_request_get_evhttp_uri(req));
        const QString file = static_cast<EvhttpPeer*>(self)->root_ + QString::fromUtf8(path ? path : "/").mid(1).toUpper();
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            evhttp_send_error(req, 404, nullptr);
            return;
        }
        evhttp_add_header(evhttp_request_get_output_headers(req), "Content-Type", "text/html;Charset=gb2312");
        evbuffer_add_file(evhttp_request_get_output_buffer(req), fd, 0, st.st_size);  // closes fd
        evhttp_send_reply(req, 200, "OK", nullptr);
    }

    QString root_;
    event_base* base_ = nullptr;
    evhttp* http_ = nullptr;
    std::thread loop_;
    int port_ = 0;
};
#endif

constexpr int kRows = 1000000;
constexpr int kVaccines = 60;
constexpr int kFirstYear = 2000;  // the rows spread over the years up to this one
constexpr int kClients = 8;

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A program folder with a 1M-row journal, the server on a loopback port and nginx on another,
// both serving the same web root.
struct WebBenchEnv {
    QTemporaryDir dir;
    std::unique_ptr<httpserver::HttpServer> server;
    QProcess nginx;
    int nginxPort = 0;
#ifdef QM_BENCH_EVHTTP
    EvhttpPeer evhttp;
#endif
    qint64 ledgerId = 0;
    QString error;

    WebBenchEnv()
    {
        ProgramDir = dir.path() + QLatin1Char('/');
        DataModule1 = new TDataModule1;
        DataModule1->DataModuleCreate();
        fill();
        server = std::make_unique<httpserver::HttpServer>(&fweb::server1CommandGet, &fweb::server1AnswerReady);
        if (!server->start(QStringLiteral("127.0.0.1"), 0, &error))
            return;
        startNginx();
#ifdef QM_BENCH_EVHTTP
        if (!evhttp.start(fweb::webRoot()))
            error = QStringLiteral("evhttp did not start");
#endif
    }
    ~WebBenchEnv()
    {
        if (nginx.state() != QProcess::NotRunning) {
            nginx.terminate();  // the master we started, by its process id
            nginx.waitForFinished(5000);
        }
        server.reset();
        delete DataModule1;
        DataModule1 = nullptr;
    }

    void fill()
    {
        const int year = sysclock::today().year();
        DataModule1->transaction([&] {
            DataModule1->exec(QStringLiteral("delete from sanbintype_zi"));
            for (int v = 0; v < kVaccines; ++v)
                DataModule1->exec(QStringLiteral("insert into sanbintype_zi (yimztye, cname, clindex) values (?,?,?)"),
                                  {v % 2 ? QStringLiteral("二类疫苗") : QStringLiteral("一类疫苗"),
                                   QStringLiteral("疫苗%1").arg(v, 2, 10, QLatin1Char('0')), v});
            for (int v = 0; v < kVaccines; ++v)
                for (int b = 0; b < 4; ++b)
                    DataModule1->exec(QStringLiteral("insert into rikau_ci (cname, yibinho, ridanwei, yiji, weigei, "
                                                     "biweiho, bijianfa) values (?,?,?,?,?,?,?)"),
                                      {QStringLiteral("疫苗%1").arg(v, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("B%1").arg(b), QStringLiteral("生物制品研究所"), b % 4,
                                       QStringLiteral("0.5ml/支"), QStringLiteral("国药准字S2024%1").arg(b),
                                       QStringLiteral("SJ%1").arg(b)});
            const int years = year - kFirstYear + 1;
            for (int i = 0; i < kRows; ++i) {
                const int v = i % kVaccines;
                const int y = kFirstYear + (i / kVaccines) % years;
                const int type = (i / 7) % 9;
                const int su = (type <= 2 || type == 7) ? 10 + i % 50 : -(1 + i % 20);
                const QDate d = QDate(y, 1, 1).addDays((i / (kVaccines * years)) % 365);
                DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, jisixio, ricutype, su, rikaudate, "
                                                 "yesnomain, rucudawei, ridanwei, cuwanli, wanli) "
                                                 "values (?,?,?,?,?,?,?,?,?,?,?)"),
                                  {QStringLiteral("疫苗%1").arg(v, 2, 10, QLatin1Char('0')), QStringLiteral("B%1").arg(i % 4),
                                   QStringLiteral("%1-12-31").arg(y + 2), type, su, d.toString(QStringLiteral("yyyy-MM-dd")),
                                   v % 2, QStringLiteral("乡镇%1").arg(i % 20), QStringLiteral("生物制品研究所"),
                                   QStringLiteral("领苗人"), QStringLiteral("Admin")});
            }
        });
        ledgerId = DataModule1->query(QStringLiteral("select ID from sanbintype_zi order by ID limit 1")).value(0, 0).toLongLong();
    }

    void startNginx()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
        if (exe.isEmpty()) {
            error = QStringLiteral("nginx is not installed");
            return;
        }
        // nginx's workers run as another user: let them read the web root.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther |
                                              QFile::ReadGroup | QFile::ExeGroup);
        nginxPort = freePort();
        const QString conf = dir.path() + QStringLiteral("/nginx.conf");
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("daemon off; worker_processes auto; pid %1/nginx.pid; error_log %1/nginx-error.log;\n"
                               "events { worker_connections 1024; }\n"
                               "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 1000000;\n"
                               "  default_type \"text/html;Charset=gb2312\";\n"
                               "  server { listen 127.0.0.1:%2; root %3; } }\n")
                    .arg(dir.path())
                    .arg(nginxPort)
                    .arg(fweb::webRoot())
                    .toUtf8());
        f.close();
        nginx.start(exe, {QStringLiteral("-p"), dir.path(), QStringLiteral("-c"), conf});
        if (!nginx.waitForStarted(5000)) {
            error = QStringLiteral("nginx did not start");
            return;
        }
        QThread::msleep(500);
    }
};

WebBenchEnv& env()
{
    static WebBenchEnv e;
    return e;
}

// Pages per second that wrk reached against the URL, or -1.
double wrk(const QString& url, QString* out)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (exe.isEmpty())
        return -1;
    QProcess p;
    // Asked as a browser asks, accepting compressed answers.
    p.start(exe, {QStringLiteral("-t%1").arg(kClients), QStringLiteral("-c%1").arg(kClients), QStringLiteral("-d10s"),
                  QStringLiteral("-H"), QStringLiteral("Accept-Encoding: gzip, deflate, br"), url});
    p.waitForFinished(60000);
    *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(*out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void runPage(benchmark::State& state, const QString& ours, const QString& file)
{
    WebBenchEnv& e = env();
    if (!e.error.isEmpty()) {
        state.SkipWithError(e.error.toStdString().c_str());
        return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(e.server->port());
    for (auto _ : state) {
        QString outOurs, outNginx;
        const double a = wrk(base + ours, &outOurs);  // also leaves the page file for nginx
        const double b = wrk(QStringLiteral("http://127.0.0.1:%1/%2").arg(e.nginxPort).arg(file), &outNginx);
        if (a < 0 || b < 0) {
            state.SkipWithError("wrk gave no figure (is it installed?)");
            return;
        }
        state.SetIterationTime(20);
        state.counters["pages_per_s"] = a;
        state.counters["nginx_pages_per_s"] = b;
        state.counters["ratio"] = a / b;
        state.counters["page_bytes"] = double(QFile(fweb::webRoot() + file).size());
#ifdef QM_BENCH_EVHTTP
        QString outEv;
        const double c = wrk(QStringLiteral("http://127.0.0.1:%1/%2").arg(e.evhttp.port()).arg(file), &outEv);
        state.counters["evhttp_pages_per_s"] = c;
        state.counters["evhttp_ratio"] = c / b;
        fprintf(stderr, "--- evhttp %s\n%s", qPrintable(file), qPrintable(outEv));
#endif
        fprintf(stderr, "--- ours %s\n%s--- nginx %s\n%s", qPrintable(ours), qPrintable(outOurs), qPrintable(file),
                qPrintable(outNginx));
    }
}

void BM_WebStartPage(benchmark::State& state)
{
    runPage(state, QStringLiteral("/index.htm"), QStringLiteral("INDEX.HTM"));
}

void BM_WebLedgerPage(benchmark::State& state)
{
    runPage(state, QStringLiteral("/yaomo.htm?yimioname=%1").arg(env().ledgerId), QStringLiteral("YAOMO.HTM"));
}

}  // namespace

BENCHMARK(BM_WebStartPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebLedgerPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The HTTP listener on a loopback port: what the handler receives, what goes back, the handler's
// threads, connection bounds and timeouts, stop, shared answers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "platform/httpServer.h"
#include "support/procstat.h"
#include "support/rawhttp.h"

using httpserver::HttpServer;

namespace {

struct Seen {
    std::mutex m;
    std::vector<httpserver::Request> requests;
};

// A server on a free loopback port whose handler records each request and echoes its path.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<HttpServer>([this](const httpserver::Request& r, httpserver::Response& a) {
            {
                std::lock_guard<std::mutex> g(seen.m);
                seen.requests.push_back(r);
            }
            if (r.path == "/fail")
                throw std::runtime_error("broken page");
            a.contentType = "text/html;Charset=gb2312";
            a.charSet = "gb2312";
            a.body = r.method + ' ' + r.path + '?' + r.rawQuery;
        });
        QString err;
        ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), 0, &err)) << err.toStdString();
        port = server->port();
        ASSERT_GT(port, 0);
    }
    void TearDown() override { server->stop(); }

    std::unique_ptr<HttpServer> server;
    Seen seen;
    int port = 0;
};

TEST_F(ServerTest, HandlerGetsDecodedPathAndRawQuery)
{
    const rawhttp::Answer a = rawhttp::get(port, "/a%20b/%2e%2e/yaomo.htm?yimioname=%41&x=1+2&t=\xb0\xa1");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("Content-Type"), "text/html;Charset=gb2312");
    ASSERT_EQ(seen.requests.size(), 1u);
    EXPECT_EQ(seen.requests[0].method, "GET");
    EXPECT_EQ(seen.requests[0].path, "/a b/../yaomo.htm");
    EXPECT_EQ(seen.requests[0].rawQuery, "yimioname=%41&x=1+2&t=\xb0\xa1");
    EXPECT_EQ(a.body, "GET /a b/../yaomo.htm?yimioname=%41&x=1+2&t=\xb0\xa1");
}

TEST_F(ServerTest, EveryMethodReachesTheOneHandler)
{
    struct Case {
        QByteArray method;
        QByteArray body;
    };
    const Case cases[] = {{"GET", {}},    {"POST", "a=1&b=2"}, {"PUT", "x"},  {"DELETE", {}},
                          {"PATCH", "y"}, {"OPTIONS", {}},     {"TRACE", {}}, {"POST", {}}};
    for (const Case& c : cases) {
        const rawhttp::Answer a = rawhttp::request(port, c.method, "/index.htm?k=v", c.body);
        EXPECT_EQ(a.status, 200) << c.method.constData();
        EXPECT_EQ(a.body, c.method + " /index.htm?k=v") << c.method.constData();
    }
    EXPECT_EQ(seen.requests.size(), std::size(cases));
}

TEST_F(ServerTest, HeadAnswersHeadersWithoutBody)
{
    const QByteArray raw =
        rawhttp::exchange(port, "HEAD /x.htm HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(raw.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(raw.endsWith("\r\n\r\n")) << raw.constData();
    ASSERT_EQ(seen.requests.size(), 1u);
    EXPECT_EQ(seen.requests[0].method, "HEAD");
}

// A browser accepts compressed answers; pages still go out as the handler made them.
TEST_F(ServerTest, BodiesGoOutAsTheyAreWhateverTheClientAccepts)
{
    for (const QByteArray& accepts : {QByteArray("gzip, deflate, br"), QByteArray("gzip"), QByteArray("br")}) {
        const QList<rawhttp::Answer> a = rawhttp::parse(rawhttp::exchange(
            port, "GET /page.htm?" + accepts.left(2) + " HTTP/1.1\r\nHost: h\r\nAccept-Encoding: " + accepts +
                      "\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(a.size(), 1) << accepts.constData();
        EXPECT_EQ(a[0].status, 200);
        EXPECT_EQ(a[0].header("Content-Encoding"), QByteArray()) << accepts.constData();
        EXPECT_EQ(a[0].body, "GET /page.htm?" + accepts.left(2)) << accepts.constData();
    }
}

TEST_F(ServerTest, OneKeepAliveConnectionCarriesManyRequests)
{
    rawhttp::Connection c(port);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(c.send("GET /k" + QByteArray::number(i) + ".htm HTTP/1.1\r\nHost: h\r\n\r\n")) << i;
        const QList<rawhttp::Answer> a = rawhttp::parse(c.receiveAnswer());
        ASSERT_EQ(a.size(), 1) << i;
        EXPECT_EQ(a[0].body, "GET /k" + QByteArray::number(i) + ".htm?");
        EXPECT_NE(a[0].header("Connection").toLower(), "close") << i;
    }
}

TEST_F(ServerTest, BodyOfOneRequestIsNotTakenForTheNext)
{
    const QByteArray body = "GET /smuggled.htm HTTP/1.1\r\n\r\n";
    rawhttp::Connection c(port);
    c.send("POST /one.htm HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body);
    const QList<rawhttp::Answer> first = rawhttp::parse(c.receiveAnswer());
    c.send("GET /two.htm HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const QList<rawhttp::Answer> second = rawhttp::parse(c.receive());
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].body, "POST /one.htm?");
    EXPECT_EQ(second[0].body, "GET /two.htm?");
}

TEST_F(ServerTest, FailingHandlerIsAnswered500AndServerGoesOn)
{
    EXPECT_EQ(rawhttp::get(port, "/fail").status, 500);
    EXPECT_EQ(rawhttp::get(port, "/after").status, 200);
}

// Requests the server cannot take get its own answer, with the same content type as every other,
// and the connection closes at once (the client asked to keep it). A few forms the library refuses
// itself, with its own answer (no content type).
TEST_F(ServerTest, RefusedRequestsAreTypedAndClosed)
{
    const struct {
        const char* what;
        QByteArray request;
        int status;
        bool library = false;
    } cases[] = {
        {"unknown method", "BREW /pot HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"NUL in the path", QByteArray("GET /a\0b HTTP/1.1\r\nHost: h\r\n\r\n", 31), 400},
        {"encoded NUL in the path", "GET /a%00b HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"unknown version", "GET /x HTTP/9.9\r\nHost: h\r\n\r\n", 505, true},
        {"header line without a colon", "GET /x HTTP/1.1\r\nHost h\r\n\r\n", 400, true},
        {"long target", "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"large body", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n", 413},
        {"bad length", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1x\r\n\r\n", 400, true},
        {"two lengths", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"two equal lengths", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"length and chunks", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "4\r\nabcd\r\n0\r\n\r\n", 400},
        {"blank before the colon", "GET /x HTTP/1.1\r\nHost: h\r\nX-A : 1\r\n\r\n", 400},
        {"tab before the colon", "GET /x HTTP/1.1\r\nHost: h\r\nX-A\t: 1\r\n\r\n", 400},
        {"folded line", "GET /x HTTP/1.1\r\nHost: h\r\nX-A: 1\r\n  more\r\n\r\n", 400},
        {"folded line with a tab", "GET /x HTTP/1.1\r\nHost: h\r\nX-A: 1\r\n\tmore\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        QElapsedTimer t;
        t.start();
        rawhttp::Connection conn(port);
        conn.send(c.request);
        const QList<rawhttp::Answer> a = rawhttp::parse(conn.receive(20000));
        ASSERT_EQ(a.size(), 1) << c.what;
        EXPECT_EQ(a[0].status, c.status) << c.what;
        if (!c.library)
            EXPECT_EQ(a[0].header("Content-Type"), "text/html;Charset=gb2312") << c.what;
        EXPECT_EQ(a[0].header("Connection").toLower(), "close") << c.what;
        EXPECT_LT(t.elapsed(), 4000) << c.what;  // closed by the server, not by a timeout
    }
    EXPECT_TRUE(seen.requests.empty());
    EXPECT_EQ(rawhttp::get(port, "/ok").status, 200);
}

// A head larger than a connection may hold is refused by the library and the connection closed.
TEST_F(ServerTest, HeadsLargerThanAConnectionHoldsAreRefused)
{
    const QByteArray heads[] = {
        "GET /x?" + QByteArray(1 << 20, 'q') + " HTTP/1.1\r\nHost: h\r\n\r\n",
        "GET /x HTTP/1.1\r\nHost: h\r\nX-Big: " + QByteArray(100 * 1024, 'b') + "\r\n\r\n",
    };
    for (const QByteArray& head : heads) {
        rawhttp::Connection conn(port);
        conn.send(head);
        const QList<rawhttp::Answer> a = rawhttp::parse(conn.receive(5000));
        ASSERT_EQ(a.size(), 1) << head.size();
        EXPECT_TRUE(a[0].status == 413 || a[0].status == 414 || a[0].status == 431) << a[0].status;
        EXPECT_TRUE(conn.closedByServer(4000));
    }
    EXPECT_TRUE(seen.requests.empty());
}

// A request in absolute form is the same request as its path.
TEST_F(ServerTest, AbsoluteFormTargetsAreTheirPath)
{
    const struct {
        QByteArray target, body;
    } cases[] = {
        {"http://127.0.0.1/index.htm?yimioname=1", "GET /index.htm?yimioname=1"},
        {"HTTP://host:8080/a%20b.htm", "GET /a b.htm?"},
        {"http://host?x=1", "GET /?x=1"},
        {"http://host", "GET /?"},
    };
    for (const auto& c : cases) {
        const rawhttp::Answer a = rawhttp::get(port, c.target);
        EXPECT_EQ(a.status, 200) << c.target.constData();
        EXPECT_EQ(a.body, c.body) << c.target.constData();
    }
}

// Requests sent together, in one packet, are each answered, in order.
TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    for (const int n : {2, 6}) {
        QByteArray all;
        for (int i = 0; i < n; ++i)
            all += "GET /p" + QByteArray::number(i) + " HTTP/1.1\r\nHost: h\r\n\r\n";
        rawhttp::Connection c(port);
        ASSERT_TRUE(c.send(all));
        QList<rawhttp::Answer> got;
        for (int i = 0; i < n; ++i)
            got += rawhttp::parse(c.receiveAnswer(5000));
        ASSERT_EQ(got.size(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(got[i].body, "GET /p" + QByteArray::number(i) + "?") << n << " " << i;
    }
    // A body between pipelined requests is read as the body.
    rawhttp::Connection c(port);
    c.send("POST /b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nGET \r\n0\r\n\r\n"
           "GET /after HTTP/1.1\r\nHost: h\r\n\r\n");
    QList<rawhttp::Answer> got = rawhttp::parse(c.receiveAnswer(5000));
    got += rawhttp::parse(c.receiveAnswer(5000));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].body, "POST /b?");
    EXPECT_EQ(got[1].body, "GET /after?");
}

TEST(HttpServer, CharsetIsAddedWhenTheTypeNamesNone)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) {
        a.contentType = "image/jpeg";
        a.charSet = "gb2312";
        a.status = 404;
        a.body = "nope";
    });
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    const rawhttp::Answer a = rawhttp::get(s.port(), "/x");
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.header("Content-Type"), "image/jpeg; charset=gb2312");
    EXPECT_EQ(a.body, "nope");
}

TEST(HttpServer, BindFailureIsReported)
{
    HttpServer first([](const httpserver::Request&, httpserver::Response&) {});
    ASSERT_TRUE(first.start(QStringLiteral("127.0.0.1"), 0));
    HttpServer second([](const httpserver::Request&, httpserver::Response&) {});
    QString err;
    EXPECT_FALSE(second.start(QStringLiteral("127.0.0.1"), first.port(), &err));
    EXPECT_FALSE(second.isRunning());
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(second.start(QStringLiteral("no.such.host.invalid"), 0, &err));
    QString again;
    EXPECT_FALSE(first.start(QStringLiteral("127.0.0.1"), 0, &again));  // already running
    EXPECT_FALSE(again.isEmpty());
}


using procstat::residentKiB;
using procstat::threadCount;

// A sanitizer's allocator keeps freed memory for a while: resident memory says nothing then.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif

// A handler that waits inside until it is let go, counting who is inside.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool open = false;

    void pass(httpserver::Response& a)
    {
        std::unique_lock<std::mutex> lk(m);
        ++inside;
        cv.notify_all();
        cv.wait_for(lk, std::chrono::seconds(20), [&] { return open; });
        a.body = "x";
    }
    bool waitInside(int n, int ms)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return inside >= n; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> g(m);
        open = true;
        cv.notify_all();
    }
};

// Requests of one address take at most their share of the handler's threads; a request from
// another address gets a thread at once, and every waiting one is answered in the end.
TEST(HttpServer, OneAddressTakesOnlyItsShareOfTheHandlers)
{
    Gate gate;
    HttpServer s([&](const httpserver::Request&, httpserver::Response& a) { gate.pass(a); });
    s.setHandlerThreads(8);  // two for each address
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    std::vector<std::thread> clients;
    std::vector<int> status(7);
    for (int i = 0; i < 6; ++i)
        clients.emplace_back([&, i] { status[size_t(i)] = rawhttp::get(s.port(), "/p", "127.0.0.2").status; });
    ASSERT_TRUE(gate.waitInside(2, 5000));
    EXPECT_FALSE(gate.waitInside(3, 300));
    EXPECT_EQ(s.runningHandlers(), 2);
    clients.emplace_back([&] { status[6] = rawhttp::get(s.port(), "/q", "127.0.0.3").status; });
    EXPECT_TRUE(gate.waitInside(3, 2000));
    gate.letGo();
    for (auto& t : clients)
        t.join();
    for (size_t i = 0; i < status.size(); ++i)
        EXPECT_EQ(status[i], 200) << i;
    EXPECT_EQ(gate.inside, 7);
}

// Idle connections and heads that come a byte at a time cost no thread, and while one address
// holds as many as it may, a request from another address is answered at once.
TEST(HttpServer, IdleAndSlowConnectionsOfOneAddressDoNotHoldUpAnother)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) { a.body = "x"; });
    s.setMaxConnections(1000, 300);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    const int threadsBefore = threadCount();
    std::vector<std::unique_ptr<rawhttp::Connection>> held;
    for (int i = 0; i < 300; ++i) {
        held.push_back(std::make_unique<rawhttp::Connection>(s.port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->isOpen()) << i;
        if (i % 3 == 0)
            held.back()->send("GET /slow HTTP/1.1\r\nHo");  // a head that never ends
    }
    while (s.openConnections() < 300)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(threadCount(), threadsBefore);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rawhttp::get(s.port(), "/other", "127.0.0.3").status, 200);
    EXPECT_LT(t.elapsed(), 1000);
    // The same address gets no more than its bound: the next connection is closed on arrival.
    rawhttp::Connection over(s.port(), "127.0.0.2");
    over.send("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_TRUE(over.closedByServer(3000));
}

// A connection that sends or reads nothing for the timeout is closed: idle after an answer, with
// a head left half sent, or before sending anything.
TEST(HttpServer, SilentConnectionsAreClosedAfterTheTimeout)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) { a.body = "x"; });
    s.setConnectionTimeoutSeconds(1);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    const QByteArray sends[] = {"GET /a HTTP/1.1\r\nHost: h\r\n\r\n", "GET /half HTTP/1.1\r\nHo", ""};
    for (const QByteArray& first : sends) {
        rawhttp::Connection c(s.port());
        QElapsedTimer t;
        t.start();
        c.send(first);
        EXPECT_TRUE(c.closedByServer(8000)) << first.constData();
        EXPECT_GE(t.elapsed(), 900) << first.constData();
        EXPECT_LT(t.elapsed(), 5000) << first.constData();
    }
    // A head that comes in time after an idle keep-alive pause is served.
    rawhttp::Connection c(s.port());
    c.send("GET /a HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(rawhttp::parse(c.receiveAnswer()).value(0).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.send("GET /b HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(rawhttp::parse(c.receiveAnswer()).value(0).status, 200);
}

// Stop closes idle keep-alive connections and half-sent heads at once, far below the timeout.
TEST(HttpServer, StopEndsIdleConnectionsAtOnceAndCanStartAgain)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) { a.body = "x"; });
    s.setConnectionTimeoutSeconds(120);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    std::vector<std::unique_ptr<rawhttp::Connection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<rawhttp::Connection>(s.port()));
        idle.back()->send(i % 2 ? QByteArray("GET /a HTTP/1.1\r\nHost: h\r\n\r\n") : QByteArray("GET /b HTTP/1.1\r\n"));
    }
    while (s.openConnections() < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QElapsedTimer t;
    t.start();
    s.stop();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(s.isRunning());
    for (auto& c : idle)
        EXPECT_TRUE(c->closedByServer(1000));
    EXPECT_LT(t.elapsed(), 1000);

    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    EXPECT_EQ(rawhttp::get(s.port(), "/b").body, "x");
    s.stop();
    s.stop();  // twice is harmless
}

// A handler running at stop finishes and its client gets the answer.
TEST(HttpServer, StopLetsARunningHandlerFinish)
{
    Gate gate;
    HttpServer s([&](const httpserver::Request&, httpserver::Response& a) { gate.pass(a); });
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    rawhttp::Answer got;
    std::thread client([&] { got = rawhttp::get(s.port(), "/p"); });
    ASSERT_TRUE(gate.waitInside(1, 5000));
    std::thread stopper([&] { s.stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gate.letGo();
    stopper.join();
    client.join();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "x");
}

// Clients that ask for a large answer and read nothing share its one copy: memory does not grow
// by the answer's size for each of them. A file answer goes out as the file's bytes.
TEST(HttpServer, LargeAnswersGoOutFromOneSharedCopy)
{
    const QByteArray big(32 << 20, 'p');
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("file bytes\r\n");
    file.flush();
    HttpServer s([&](const httpserver::Request& r, httpserver::Response& a) {
        if (r.path == "/file") {
            a.file = std::make_shared<httpserver::BodyFile>(::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY),
                                                            file.size());
            return;
        }
        a.body = big;
    });
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    for (const QByteArray& method : {QByteArray("GET"), QByteArray("HEAD")}) {
        const QList<rawhttp::Answer> a = rawhttp::parse(rawhttp::exchange(
            s.port(), method + " /file HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a[0].header("Content-Length"), "12");
        EXPECT_EQ(a[0].body, method == "GET" ? QByteArray("file bytes\r\n") : QByteArray());
    }
    const qint64 before = residentKiB();
    std::vector<std::unique_ptr<rawhttp::Connection>> readers;
    for (int i = 0; i < 16; ++i) {
        readers.push_back(std::make_unique<rawhttp::Connection>(s.port()));
        readers.back()->send("GET /big HTTP/1.1\r\nHost: h\r\n\r\n");
    }
    while (s.openConnections() < 16 || s.runningHandlers() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const qint64 grown = residentKiB() - before;
    if (kMemoryTells)
        EXPECT_LT(grown, 4 * 32 * 1024) << grown << " KiB for 16 readers of 32 MiB";
    // Each of them still gets the whole answer when it reads.
    EXPECT_EQ(rawhttp::parse(readers.front()->receiveAnswer()).value(0).body.size(), big.size());
}

// Distinct large answers that nobody reads: those beyond the bound of answers in memory go out
// from temporary files, so memory stops growing with them.
TEST(HttpServer, AnswersInMemoryInFlightAreBounded)
{
    constexpr int kReaders = 32;
    constexpr qsizetype kSize = 8 << 20;
    std::atomic<int> made{0};
    HttpServer s([&](const httpserver::Request&, httpserver::Response& a) {
        a.body = QByteArray(kSize, char('a' + made++ % 26));
    });
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    const qint64 before = residentKiB();
    std::vector<std::unique_ptr<rawhttp::Connection>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<rawhttp::Connection>(s.port(), i % 2 ? "127.0.0.2" : "127.0.0.3"));
        readers.back()->send("GET /big HTTP/1.1\r\nHost: h\r\n\r\n");
    }
    while (made < kReaders || s.runningHandlers() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const qint64 grown = residentKiB() - before;
    if (kMemoryTells)
        EXPECT_LT(grown, 128 * 1024) << grown << " KiB for " << kReaders << " unread answers of 8 MiB";
    // Each still gets its own whole answer.
    for (int i : {0, kReaders - 1}) {
        const QByteArray body = rawhttp::parse(readers[size_t(i)]->receiveAnswer()).value(0).body;
        EXPECT_EQ(body.size(), kSize) << i;
        EXPECT_EQ(body.count(body.front()), kSize) << i;
    }
}

}  // namespace

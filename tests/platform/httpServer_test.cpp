// The HTTP listener on a loopback port: what the handler receives, what goes back, threads, stop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/httpServer.h"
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
// and the connection closes at once (the client asked to keep it).
TEST_F(ServerTest, RefusedRequestsAreTypedAndClosed)
{
    const struct {
        const char* what;
        QByteArray request;
        int status;
    } cases[] = {
        {"unknown method", "BREW /pot HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"NUL in the path", QByteArray("GET /a\0b HTTP/1.1\r\nHost: h\r\n\r\n", 33), 400},
        {"encoded NUL in the path", "GET /a%00b HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"unknown version", "GET /x HTTP/9.9\r\nHost: h\r\n\r\n", 400},
        {"header line without a colon", "GET /x HTTP/1.1\r\nHost h\r\n\r\n", 400},
        {"long target", "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"1 MB query", "GET /x?" + QByteArray(1 << 20, 'q') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"100 KB header", "GET /x HTTP/1.1\r\nHost: h\r\nX-Big: " + QByteArray(100 * 1024, 'b') + "\r\n\r\n", 413},
        {"large body", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n", 413},
        {"bad length", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1x\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        QElapsedTimer t;
        t.start();
        rawhttp::Connection conn(port);
        conn.send(c.request);
        const QList<rawhttp::Answer> a = rawhttp::parse(conn.receive(20000));
        ASSERT_EQ(a.size(), 1) << c.what;
        EXPECT_EQ(a[0].status, c.status) << c.what;
        EXPECT_EQ(a[0].header("Content-Type"), "text/html;Charset=gb2312") << c.what;
        EXPECT_EQ(a[0].header("Connection").toLower(), "close") << c.what;
        EXPECT_LT(t.elapsed(), 4000) << c.what;  // closed by the server, not by a timeout
    }
    EXPECT_TRUE(seen.requests.empty());
    EXPECT_EQ(rawhttp::get(port, "/ok").status, 200);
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

// More connections than any fixed pool here would hold are all inside the handler at once.
TEST(HttpServer, EachConnectionHasItsOwnThread)
{
    constexpr int kClients = 40;
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool allIn = false;
    HttpServer s([&](const httpserver::Request&, httpserver::Response& a) {
        std::unique_lock<std::mutex> lk(m);
        if (++inside == kClients) {
            allIn = true;
            cv.notify_all();
        }
        cv.wait_for(lk, std::chrono::seconds(20), [&] { return allIn; });
        a.body = allIn ? "together" : "alone";
    });
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    std::vector<std::thread> clients;
    std::vector<QByteArray> bodies(kClients);
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] { bodies[i] = rawhttp::get(s.port(), "/p").body; });
    for (auto& t : clients)
        t.join();
    for (const QByteArray& b : bodies)
        EXPECT_EQ(b, "together");
}

// Beyond the bound, connections wait until a thread is free; then every one is answered.
TEST(HttpServer, ConnectionThreadsAreBounded)
{
    constexpr int kBound = 3, kClients = 6;
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool open = false;
    HttpServer s([&](const httpserver::Request&, httpserver::Response& a) {
        std::unique_lock<std::mutex> lk(m);
        ++inside;
        cv.notify_all();
        cv.wait(lk, [&] { return open; });
        a.body = "x";
    });
    s.setMaxConnections(kBound);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    std::vector<std::thread> clients;
    std::vector<int> status(kClients);
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] { status[i] = rawhttp::get(s.port(), "/p").status; });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return inside == kBound; });
        // None of the others gets in while the bound is taken.
        EXPECT_FALSE(cv.wait_for(lk, std::chrono::milliseconds(300), [&] { return inside > kBound; }));
        EXPECT_EQ(s.activeConnections(), kBound);
        open = true;
        cv.notify_all();
    }
    for (auto& t : clients)
        t.join();
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(status[i], 200) << i;
    EXPECT_EQ(inside, kClients);
}

// A client that sends its head too slowly, or nothing at all, loses its connection at the head's
// deadline, however often it sends a byte.
TEST(HttpServer, SlowHeadsLoseTheirConnectionAtTheDeadline)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) { a.body = "x"; });
    s.setHeadDeadlineMs(400);
    s.setKeepAliveSeconds(30);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    for (const bool trickle : {true, false}) {
        rawhttp::Connection c(s.port());
        const QByteArray head = "GET /slow HTTP/1.1\r\nHost: h\r\nX-Pad: " + QByteArray(200, 'p') + "\r\n\r\n";
        QElapsedTimer t;
        t.start();
        bool closed = false;
        for (qsizetype i = 0; trickle && i < head.size() && !closed; ++i) {
            closed = !c.send(head.mid(i, 1));
            closed = closed || c.receive(50).size() > 0 || t.elapsed() > 8000;
        }
        const QByteArray got = c.receive(8000);
        EXPECT_TRUE(got.isEmpty()) << trickle;  // no answer, the connection just ends
        EXPECT_GE(t.elapsed(), 350) << trickle;
        EXPECT_LT(t.elapsed(), 6000) << trickle;
    }
    // A head that comes in time after an idle keep-alive pause is served.
    rawhttp::Connection c(s.port());
    c.send("GET /a HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(rawhttp::parse(c.receiveAnswer()).value(0).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    c.send("GET /b HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(rawhttp::parse(c.receiveAnswer()).value(0).status, 200);
}

TEST(HttpServer, StopEndsIdleKeepAliveConnectionsAndCanStartAgain)
{
    HttpServer s([](const httpserver::Request&, httpserver::Response& a) { a.body = "x"; });
    s.setKeepAliveSeconds(120);
    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    // A client that keeps its connection open after one answer.
    std::thread idle([port = s.port()] {
        rawhttp::exchange(port, "GET /a HTTP/1.1\r\nHost: h\r\n\r\n", 60000);
    });
    while (s.activeConnections() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QElapsedTimer t;
    t.start();
    s.stop();
    EXPECT_LT(t.elapsed(), 30000);  // far below the keep-alive time
    EXPECT_EQ(s.activeConnections(), 0);
    EXPECT_FALSE(s.isRunning());
    idle.join();

    ASSERT_TRUE(s.start(QStringLiteral("127.0.0.1"), 0));
    EXPECT_EQ(rawhttp::get(s.port(), "/b").body, "x");
    s.stop();
    s.stop();  // twice is harmless
}

}  // namespace

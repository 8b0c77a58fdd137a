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

TEST_F(ServerTest, UnknownMethodAndOverlongTargetAreRefusedByTheLibrary)
{
    EXPECT_EQ(rawhttp::request(port, "BREW", "/pot").status, 400);
    EXPECT_EQ(rawhttp::get(port, "/" + QByteArray(9000, 'a')).status, 414);
    EXPECT_TRUE(seen.requests.empty());
    EXPECT_EQ(rawhttp::get(port, "/ok").status, 200);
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

#pragma once
// The program's HTTP listener: a bounded set of connection threads, every request of every method
// handed to one handler with the decoded path and the raw, undecoded query string.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace httpserver {

struct Request {
    QByteArray method;
    // The request path, percent-decoded, as bytes.
    QByteArray path;
    // Everything after the first "?" of the request target, as it came (not decoded).
    QByteArray rawQuery;
};

struct Response {
    int status = 200;
    // Sent as the Content-Type header; when it names no charset, "; charset=" + charSet is added.
    QByteArray contentType;
    QByteArray charSet;
    QByteArray body;
};

// Runs on a connection thread; an exception it throws is answered with status 500.
using Handler = std::function<void(const Request&, Response&)>;

class HttpServer {
public:
    static constexpr int kDefaultPort = 80;
    // Connection threads at most; further connections wait in the listen backlog.
    static constexpr int kMaxConnections = 128;
    // Time a client has for the whole head of a request, from its first byte (the first request:
    // from the connection).
    static constexpr int kHeadDeadlineMs = 10000;
    // The content type of the answers the server gives itself (400, 413, 414, 500 without one).
    static constexpr const char* kOwnContentType = "text/html;Charset=gb2312";

    explicit HttpServer(Handler handler);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts listening on its own thread. Port 0 takes a free port (see port()).
    // False with the reason when the address cannot be bound or the server already runs.
    bool start(const QString& host = QStringLiteral("0.0.0.0"), int port = kDefaultPort, QString* error = nullptr);
    // Stops accepting, lets requests in progress finish, drops idle connections and waits for
    // every connection thread. Safe to call when not running.
    void stop();
    bool isRunning() const;
    int port() const;

    // Seconds an idle keep-alive connection is kept open; applies to the next start.
    void setKeepAliveSeconds(int seconds);
    // The bounds above, for the next start.
    void setMaxConnections(int threads);
    void setHeadDeadlineMs(int ms);

    // Connection threads alive now.
    int activeConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace httpserver

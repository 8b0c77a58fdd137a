#pragma once
// The program's HTTP listener over GNU libmicrohttpd: a few event threads hold every connection
// (idle and slow ones cost no thread of their own), a bounded pool runs the handler, and every
// request of every method reaches one handler with the decoded path and the raw, undecoded query
// string.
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

// An open file that does not change any more, whose bytes are an answer; closed when the last
// holder lets it go. Many answers in flight send from one such file.
class BodyFile {
public:
    BodyFile(int fd, qint64 size) : fd_(fd), size_(size) {}
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    int fd() const { return fd_; }
    qint64 size() const { return size_; }

private:
    int fd_;
    qint64 size_;
};

struct Response {
    int status = 200;
    // Sent as the Content-Type header; when it names no charset, "; charset=" + charSet is added.
    QByteArray contentType;
    QByteArray charSet;
    // The answer's bytes; shared, not copied, with every connection that sends them.
    QByteArray body;
    // When set, the answer's bytes are this file's instead of body.
    std::shared_ptr<const BodyFile> file;
};

// Runs on a thread of the handler pool; an exception it throws is answered with status 500.
using Handler = std::function<void(const Request&, Response&)>;
// Runs on the event thread before the handler, and must never wait: answers when it can at once
// (true), else leaves the request to the handler (false).
using QuickHandler = std::function<bool(const Request&, Response&)>;

class HttpServer {
public:
    static constexpr int kDefaultPort = 80;
    // Connections held at once, in all and from one client address; more are closed on arrival.
    static constexpr int kMaxConnections = 1000;
    static constexpr int kMaxConnectionsPerAddress = 64;
    // Threads that run the handler; requests of one client address use at most a quarter of them,
    // so that a request from another address finds a free one.
    static constexpr int kHandlerThreads = 8;
    // Seconds a connection may send and read nothing (idle between requests, a stalled head, an
    // answer left unread) before it is closed.
    static constexpr int kConnectionTimeoutSeconds = 10;
    // The content type of the answers the server gives itself (400, 413, 414, 500 without one).
    static constexpr const char* kOwnContentType = "text/html;Charset=gb2312";

    explicit HttpServer(Handler handler, QuickHandler quick = {});
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts listening on its own thread. Port 0 takes a free port (see port()).
    // False with the reason when the address cannot be bound or the server already runs.
    bool start(const QString& host = QStringLiteral("0.0.0.0"), int port = kDefaultPort, QString* error = nullptr);
    // Stops accepting, lets handlers that run finish, and closes every connection. Safe to call
    // when not running.
    void stop();
    bool isRunning() const;
    int port() const;

    // The bounds above, for the next start.
    void setConnectionTimeoutSeconds(int seconds);
    void setMaxConnections(int total, int perAddress);
    void setHandlerThreads(int threads);

    // Connections open now, and handlers running now.
    int openConnections() const;
    int runningHandlers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace httpserver

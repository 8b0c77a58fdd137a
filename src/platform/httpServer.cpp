#include "platform/httpServer.h"

#include <httplib.h>

#include <QDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpserver {

namespace {

// Requests never carry a body worth reading; a larger one is refused by the library (413).
constexpr size_t kMaxBody = 64 * 1024;
// Requests one keep-alive connection may carry; the library's default of 5 would make browsers and
// clients connect anew (and a connection thread start) for every fifth request.
constexpr size_t kKeepAliveRequests = 1000;

struct Connections {
    std::mutex m;
    std::condition_variable cv;
    int active = 0;
};

// Starts a thread for every accepted connection (the library's pool would keep a thread
// per idle keep-alive connection and queue the rest behind it).
class ThreadPerConnection : public httplib::TaskQueue {
public:
    explicit ThreadPerConnection(std::shared_ptr<Connections> c) : c_(std::move(c)) {}

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> g(c_->m);
            ++c_->active;
        }
        auto c = c_;
        try {
            std::thread([c, fn]() mutable {
                try {
                    fn();
                } catch (...) {
                }
                fn = nullptr;
                std::lock_guard<std::mutex> g(c->m);
                --c->active;
                c->cv.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: serve the connection on the listener's thread.
            try {
                fn();
            } catch (...) {
            }
            std::lock_guard<std::mutex> g(c_->m);
            --c_->active;
            c_->cv.notify_all();
        }
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> lk(c_->m);
        c_->cv.wait(lk, [&] { return c_->active == 0; });
    }

private:
    std::shared_ptr<Connections> c_;
};

int localPort(int fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return -1;
}

// Shuts the reading side of every accepted connection of the port, so that threads waiting for
// a next keep-alive request end at once while an answer being written still goes out.
void endIdleConnections(int port)
{
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        int listening = 0;
        socklen_t len = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening)
            continue;
        if (localPort(fd) == port)
            ::shutdown(fd, SHUT_RD);
    }
}

bool namesCharset(const QByteArray& contentType)
{
    return contentType.toLower().contains("charset");
}

}  // namespace

struct HttpServer::Impl {
    Handler handler;
    std::unique_ptr<httplib::Server> svr;
    std::thread listener;
    std::shared_ptr<Connections> conns = std::make_shared<Connections>();
    std::atomic<bool> running{false};
    int port = -1;
    int keepAliveSeconds = 5;

    void answer(const httplib::Request& req, httplib::Response& res)
    {
        Request in;
        in.method = QByteArray::fromStdString(req.method);
        in.path = QByteArray::fromStdString(req.path);
        const size_t q = req.target.find('?');
        if (q != std::string::npos)
            in.rawQuery = QByteArray::fromStdString(req.target.substr(q + 1));
        Response out;
        try {
            handler(in, out);
        } catch (...) {
            out.status = 500;
            out.body = "Internal Server Error";
        }
        QByteArray type = out.contentType;
        if (!out.charSet.isEmpty() && !namesCharset(type))
            type += "; charset=" + out.charSet;
        if (type.isEmpty())
            type = "application/octet-stream";
        res.status = out.status;
        if (out.body.isEmpty()) {
            res.set_content(std::string(), type.constData());
            return;
        }
        // Sent from the answer's own bytes, as they are: the library would compress a text body for
        // every browser that accepts it, at a cost far above that of building the page.
        const QByteArray body = out.body;
        res.set_content_provider(size_t(body.size()), type.constData(),
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body.constData() + offset, length);
                                 });
    }
};

HttpServer::HttpServer(Handler handler) : d_(std::make_unique<Impl>())
{
    d_->handler = std::move(handler);
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(const QString& host, int port, QString* error)
{
    if (d_->running) {
        if (error)
            *error = QStringLiteral("the server is running already");
        return false;
    }
    auto svr = std::make_unique<httplib::Server>();
    auto conns = d_->conns;
    svr->new_task_queue = [conns] { return new ThreadPerConnection(conns); };
    // The library's own options add SO_REUSEPORT, which would let a second program share the port.
    auto listenFd = std::make_shared<int>(-1);
    svr->set_socket_options([listenFd](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listenFd = sock;
    });
    svr->set_tcp_nodelay(true);
    svr->set_keep_alive_timeout(d_->keepAliveSeconds);
    svr->set_keep_alive_max_count(kKeepAliveRequests);
    svr->set_payload_max_length(kMaxBody);
    Impl* impl = d_.get();
    // Requests without a body are answered before routing; those with one are read first
    // (so their body is not taken for the next request) and then answered the same way.
    svr->set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        const bool bodyMethod = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                                req.method == "DELETE";
        const std::string length = req.get_header_value("Content-Length");
        const bool hasBody = (!length.empty() && length != "0") || req.has_header("Transfer-Encoding");
        if (bodyMethod && hasBody)
            return httplib::Server::HandlerResponse::Unhandled;
        impl->answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto withBody = [impl](const httplib::Request& req, httplib::Response& res) { impl->answer(req, res); };
    const std::string any = "[\\s\\S]*";
    svr->Post(any, withBody);
    svr->Put(any, withBody);
    svr->Patch(any, withBody);
    svr->Delete(any, withBody);

    const std::string h = host.toStdString();
    errno = 0;
    int bound = -1;
    if (port == 0)
        bound = svr->bind_to_any_port(h);
    else if (svr->bind_to_port(h, port))
        bound = port;
    if (bound <= 0) {
        const int e = errno;
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(host)
                         .arg(port)
                         .arg(QString::fromLocal8Bit(e ? std::strerror(e) : "address not usable"));
        return false;
    }
    // The library listens with a backlog of 5; a burst of browsers would wait for SYN retries.
    if (*listenFd >= 0)
        ::listen(*listenFd, SOMAXCONN);
    d_->port = bound;
    d_->svr = std::move(svr);
    d_->running = true;
    httplib::Server* s = d_->svr.get();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    d_->listener = std::thread([s, ended] {
        s->listen_after_bind();
        *ended = true;
    });
    // stop() only reaches a listener that has begun to accept.
    while (!s->is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void HttpServer::stop()
{
    if (!d_->running)
        return;
    d_->svr->stop();
    // The listener waits for the connection threads; help idle ones end.
    for (;;) {
        std::unique_lock<std::mutex> lk(d_->conns->m);
        if (d_->conns->active == 0)
            break;
        lk.unlock();
        endIdleConnections(d_->port);
        lk.lock();
        d_->conns->cv.wait_for(lk, std::chrono::milliseconds(20), [&] { return d_->conns->active == 0; });
    }
    if (d_->listener.joinable())
        d_->listener.join();
    d_->svr.reset();
    d_->running = false;
    d_->port = -1;
}

bool HttpServer::isRunning() const
{
    return d_->running;
}

int HttpServer::port() const
{
    return d_->port;
}

void HttpServer::setKeepAliveSeconds(int seconds)
{
    d_->keepAliveSeconds = seconds < 0 ? 0 : seconds;
}

int HttpServer::activeConnections() const
{
    std::lock_guard<std::mutex> g(d_->conns->m);
    return d_->conns->active;
}

}  // namespace httpserver

#include "platform/httpServer.h"

#include <httplib.h>

#include <QDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpserver {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Requests never carry a body worth reading; a larger one is refused (413).
constexpr size_t kMaxBody = 64 * 1024;
// The request line at most (longer: 414) and the whole head at most (larger: 413).
constexpr size_t kMaxRequestLine = 8192;
constexpr size_t kMaxHead = 64 * 1024;
// Requests one keep-alive connection may carry.
constexpr int kKeepAliveRequests = 1000;
// Time a reader may leave an answer unread before its connection is dropped.
constexpr int kWriteStallMs = 5000;
// After a refusal: how long and how much of what the client still sends is read before closing.
constexpr int kLingerMs = 2000;
constexpr size_t kLingerBytes = 4 << 20;
// Answers from this size on give their memory back to the system once sent.
constexpr qsizetype kLargeAnswer = 1 << 20;

struct Connections {
    std::mutex m;
    std::condition_variable cv;
    int active = 0;
    int max = HttpServer::kMaxConnections;
};

// Starts a thread for every accepted connection, at most max at once: the listener waits for a
// free one, and the connections behind it wait in the listen backlog.
class BoundedThreads : public httplib::TaskQueue {
public:
    explicit BoundedThreads(std::shared_ptr<Connections> c) : c_(std::move(c)) {}

    void enqueue(std::function<void()> fn) override
    {
        {
            std::unique_lock<std::mutex> lk(c_->m);
            c_->cv.wait(lk, [&] { return c_->active < c_->max; });
            ++c_->active;
        }
        auto c = c_;
        const auto done = [c] {
            std::lock_guard<std::mutex> g(c->m);
            --c->active;
            c->cv.notify_all();
        };
        try {
            std::thread([fn, done]() mutable {
                try {
                    fn();
                } catch (...) {
                }
                fn = nullptr;
                done();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: serve the connection on the listener's thread.
            try {
                fn();
            } catch (...) {
            }
            done();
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

// The library accepts and hands out the sockets; reading requests and writing answers is ours,
// so that a head has a deadline, pipelined requests are answered in order and every answer
// carries its content type.
class Listener : public httplib::Server {
public:
    explicit Listener(std::function<void(int)> serve) : serve_(std::move(serve)) {}

private:
    bool process_and_close_socket(socket_t sock) override
    {
        serve_(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    std::function<void(int)> serve_;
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

const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 500: return "Internal Server Error";
    default: return status < 400 ? "OK" : "Error";
    }
}

bool knownMethod(const std::string& m)
{
    static const char* const methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
    return std::any_of(std::begin(methods), std::end(methods), [&](const char* k) { return m == k; });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX sequences decoded; anything else as it stands.
std::string percentDecoded(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
            hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}


// One accepted connection: requests read from one buffer, answered in order.
class Connection {
public:
    Connection(int fd, const Handler& handler, const std::atomic<bool>& stopping, int keepAliveMs, int headMs)
        : fd_(fd), handler_(handler), stopping_(stopping), keepAliveMs_(keepAliveMs), headMs_(headMs)
    {
    }

    void serve()
    {
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The first head is due from the connection on.
        SteadyClock::time_point headDue = SteadyClock::now() + std::chrono::milliseconds(headMs_);
        for (int served = 0; served < kKeepAliveRequests && !stopping_; ++served) {
            if (served > 0) {
                // A next request: idle up to the keep-alive time, then its head has its own deadline.
                if (buf_.empty() && !fill(SteadyClock::now() + std::chrono::milliseconds(keepAliveMs_)))
                    return;
                headDue = SteadyClock::now() + std::chrono::milliseconds(headMs_);
            }
            if (!serveOne(headDue, served + 1 == kKeepAliveRequests))
                return;
        }
    }

private:
    // Reads what the client has sent by then; false when it closed, failed or sent nothing in time.
    bool fill(SteadyClock::time_point until)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
            if (r < 0 && errno != EINTR)
                return false;
            if (stopping_)
                return false;
            if (r <= 0)
                continue;
            char chunk[16384];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            buf_.append(chunk, size_t(n));
            return true;
        }
    }

    bool sendAll(const char* p, size_t n, int flags = 0)
    {
        while (n > 0) {
            pollfd w{fd_, POLLOUT, 0};
            if (::poll(&w, 1, kWriteStallMs) <= 0)
                return false;
            const ssize_t k = ::send(fd_, p, n, MSG_NOSIGNAL | flags);
            if (k < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (k <= 0)
                return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }

    // The server's own answer to a request it cannot take; the connection then closes.
    void refuse(int status)
    {
        Response r;
        r.status = status;
        r.contentType = HttpServer::kOwnContentType;
        r.body = reasonOf(status);
        if (!send(r, false, false))
            return;
        // What the client is still sending is read and dropped for a moment, so that closing with
        // unread bytes does not reset the connection before the client has read the answer.
        ::shutdown(fd_, SHUT_WR);
        const auto until = SteadyClock::now() + std::chrono::milliseconds(kLingerMs);
        size_t dropped = 0;
        while (dropped < kLingerBytes && fill(until)) {
            dropped += buf_.size();
            buf_.clear();
        }
    }

    bool send(const Response& out, bool headOnly, bool keepAlive)
    {
        QByteArray type = out.contentType;
        if (!out.charSet.isEmpty() && !namesCharset(type))
            type += "; charset=" + out.charSet;
        if (type.isEmpty())
            type = HttpServer::kOwnContentType;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(out.status) + ' ' + reasonOf(out.status) + "\r\n";
        head += "Content-Type: " + type + "\r\n";
        head += "Content-Length: " + QByteArray::number(out.body.size()) + "\r\n";
        head += keepAlive ? QByteArray("Connection: Keep-Alive\r\nKeep-Alive: timeout=") +
                                QByteArray::number(keepAliveMs_ / 1000) + "\r\n"
                          : QByteArray("Connection: close\r\n");
        head += "\r\n";
        const bool withBody = !headOnly && !out.body.isEmpty();
        if (!sendAll(head.constData(), size_t(head.size()), withBody ? MSG_MORE : 0))
            return false;
        return !withBody || sendAll(out.body.constData(), size_t(out.body.size()));
    }

    // Takes n bytes off the buffer, waiting for them until the deadline.
    bool take(size_t n, SteadyClock::time_point until, std::string* into)
    {
        while (buf_.size() < n)
            if (!fill(until))
                return false;
        if (into)
            into->assign(buf_, 0, n);
        buf_.erase(0, n);
        return true;
    }

    // One line of a chunked body (without its line end).
    bool takeLine(SteadyClock::time_point until, std::string& line)
    {
        size_t e;
        while ((e = buf_.find('\n')) == std::string::npos) {
            if (buf_.size() > kMaxRequestLine || !fill(until))
                return false;
        }
        line.assign(buf_, 0, e);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        buf_.erase(0, e + 1);
        return true;
    }

    // Reads a chunked body and drops it; 0 when read, else the status to refuse with (-1: gone).
    int skipChunked(SteadyClock::time_point until)
    {
        size_t total = 0;
        std::string line;
        for (;;) {
            if (!takeLine(until, line))
                return -1;
            const std::string size = trimmed(line.substr(0, line.find(';')));
            if (size.empty() || size.size() > 8 || !std::all_of(size.begin(), size.end(), [](char c) { return hexValue(c) >= 0; }))
                return 400;
            const size_t n = std::stoul(size, nullptr, 16);
            if (n == 0)
                break;
            total += n;
            if (total > kMaxBody)
                return 413;
            std::string crlf;
            if (!take(n, until, nullptr) || !takeLine(until, crlf))
                return -1;
            if (!crlf.empty())
                return 400;
        }
        do {  // trailer lines up to the empty one
            if (!takeLine(until, line))
                return -1;
        } while (!line.empty());
        return 0;
    }

    // Reads and answers one request; false when the connection is to close.
    bool serveOne(SteadyClock::time_point headDue, bool last)
    {
        size_t end;
        size_t endLen = 0;
        for (;;) {
            const size_t crlf = buf_.find("\r\n\r\n");
            const size_t lf = buf_.find("\n\n");
            end = std::min(crlf, lf);
            endLen = end == crlf ? 4 : 2;
            if (end != std::string::npos)
                break;
            const size_t firstLine = buf_.find('\n');
            if ((firstLine == std::string::npos ? buf_.size() : firstLine) > kMaxRequestLine) {
                refuse(414);
                return false;
            }
            if (buf_.size() > kMaxHead) {
                refuse(413);
                return false;
            }
            if (!fill(headDue))
                return false;  // closed, or the head did not come in time
        }
        const std::string head = buf_.substr(0, end);
        buf_.erase(0, end + endLen);
        if (head.size() > kMaxHead) {
            refuse(413);
            return false;
        }

        std::vector<std::string> lines;
        for (size_t at = 0; at <= head.size();) {
            size_t e = head.find('\n', at);
            if (e == std::string::npos)
                e = head.size();
            std::string l = head.substr(at, e - at);
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            lines.push_back(std::move(l));
            at = e + 1;
        }
        const std::string& requestLine = lines.front();
        if (requestLine.size() > kMaxRequestLine) {
            refuse(414);
            return false;
        }
        const size_t s1 = requestLine.find(' ');
        const size_t s2 = s1 == std::string::npos ? s1 : requestLine.find(' ', s1 + 1);
        if (s2 == std::string::npos || requestLine.find(' ', s2 + 1) != std::string::npos) {
            refuse(400);
            return false;
        }
        const std::string method = requestLine.substr(0, s1);
        const std::string target = requestLine.substr(s1 + 1, s2 - s1 - 1);
        const std::string version = requestLine.substr(s2 + 1);
        const bool http10 = version == "HTTP/1.0";
        const std::string path = percentDecoded(target.substr(0, target.find('?')));
        const auto control = [](char c) { return uchar(c) < 0x20 || c == 0x7f; };
        if (!knownMethod(method) || (!http10 && version != "HTTP/1.1") || target.empty() ||
            std::any_of(target.begin(), target.end(), control) || path.find('\0') != std::string::npos) {
            refuse(400);
            return false;
        }

        std::string connection, contentLength, transferEncoding;
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            const size_t colon = l.find(':');
            if (colon == 0 || colon == std::string::npos || l.find('\0') != std::string::npos) {
                refuse(400);
                return false;
            }
            const std::string name = lowered(trimmed(l.substr(0, colon)));
            const std::string value = trimmed(l.substr(colon + 1));
            if (name == "connection")
                connection += lowered(value) + ',';
            else if (name == "content-length")
                contentLength = value;
            else if (name == "transfer-encoding")
                transferEncoding = lowered(value);
        }
        bool keepAlive = http10 ? connection.find("keep-alive") != std::string::npos
                                : connection.find("close") == std::string::npos;
        keepAlive = keepAlive && !last && !stopping_;

        // A body is read (and dropped) so that it is not taken for the next request.
        if (!transferEncoding.empty()) {
            const int r = transferEncoding == "chunked" ? skipChunked(headDue) : 400;
            if (r != 0) {
                if (r > 0)
                    refuse(r);
                return false;
            }
        } else if (!contentLength.empty()) {
            if (contentLength.size() > 18 ||
                !std::all_of(contentLength.begin(), contentLength.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                refuse(400);
                return false;
            }
            const size_t n = std::stoull(contentLength);
            if (n > kMaxBody) {
                refuse(413);
                return false;
            }
            if (!take(n, headDue + std::chrono::milliseconds(headMs_), nullptr))
                return false;
        }

        Request in;
        in.method = QByteArray::fromStdString(method);
        in.path = QByteArray::fromStdString(path);
        const size_t q = target.find('?');
        if (q != std::string::npos)
            in.rawQuery = QByteArray::fromStdString(target.substr(q + 1));
        Response out;
        try {
            handler_(in, out);
        } catch (...) {
            out = Response();
            out.status = 500;
            out.contentType = HttpServer::kOwnContentType;
            out.body = "Internal Server Error";
        }
        const bool sent = send(out, method == "HEAD", keepAlive);
        if (out.body.size() >= kLargeAnswer) {
            // Freed memory of a large answer goes back to the system, not into the thread's arena.
            out = Response();
            malloc_trim(0);
        }
        return sent && keepAlive;
    }

    const int fd_;
    const Handler& handler_;
    const std::atomic<bool>& stopping_;
    const int keepAliveMs_;
    const int headMs_;
    std::string buf_;
};

}  // namespace

struct HttpServer::Impl {
    Handler handler;
    std::unique_ptr<Listener> svr;
    std::thread listener;
    std::shared_ptr<Connections> conns = std::make_shared<Connections>();
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    int port = -1;
    int keepAliveSeconds = 5;
    int maxConnections = kMaxConnections;
    int headDeadlineMs = kHeadDeadlineMs;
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
    // Large blocks (page texts, answers) are mapped and unmapped on their own, so that memory
    // freed after a large answer does not stay in the heap.
    static std::once_flag mmapLarge;
    std::call_once(mmapLarge, [] { mallopt(M_MMAP_THRESHOLD, 256 * 1024); });

    Impl* impl = d_.get();
    impl->stopping = false;
    {
        std::lock_guard<std::mutex> g(impl->conns->m);
        impl->conns->max = std::max(1, impl->maxConnections);
    }
    const int keepAliveMs = impl->keepAliveSeconds * 1000;
    const int headMs = impl->headDeadlineMs;
    auto svr = std::make_unique<Listener>([impl, keepAliveMs, headMs](int fd) {
        Connection(fd, impl->handler, impl->stopping, keepAliveMs, headMs).serve();
    });
    auto conns = d_->conns;
    svr->new_task_queue = [conns] { return new BoundedThreads(conns); };
    // The library's own options add SO_REUSEPORT, which would let a second program share the port.
    auto listenFd = std::make_shared<int>(-1);
    svr->set_socket_options([listenFd](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listenFd = sock;
    });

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
    // The library listens with a backlog of 5; connections beyond the thread bound wait here.
    if (*listenFd >= 0)
        ::listen(*listenFd, SOMAXCONN);
    d_->port = bound;
    d_->svr = std::move(svr);
    d_->running = true;
    Listener* s = d_->svr.get();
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
    d_->stopping = true;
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

void HttpServer::setMaxConnections(int threads)
{
    d_->maxConnections = std::max(1, threads);
}

void HttpServer::setHeadDeadlineMs(int ms)
{
    d_->headDeadlineMs = std::max(1, ms);
}

int HttpServer::activeConnections() const
{
    std::lock_guard<std::mutex> g(d_->conns->m);
    return d_->conns->active;
}

}  // namespace httpserver

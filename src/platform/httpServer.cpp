#include "platform/httpServer.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <QHash>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace httpserver {

BodyFile::~BodyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Requests never carry a body worth reading; a larger one is refused (413).
constexpr size_t kMaxBody = 64 * 1024;
// The request line at most (longer: 414) and the whole head at most (larger: 413).
constexpr size_t kMaxRequestLine = 8192;
constexpr size_t kMaxHead = 64 * 1024;
// Memory of one connection for its head; a head that does not fit gets the library's own refusal.
constexpr size_t kConnectionMemory = 96 * 1024;
// Threads of the library that read and write the sockets (each with its own epoll set).
constexpr unsigned kEventThreads = 8;
// Answers in memory that connections are sending, each buffer counted once however many send
// it: beyond this, a further answer from this size on goes out from a temporary file instead.
constexpr qint64 kInFlightBytes = 64 << 20;
constexpr qsizetype kLargeAnswer = 64 << 10;

bool namesCharset(const QByteArray& contentType)
{
    return contentType.toLower().contains("charset");
}

const char* reasonOf(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// The server's own answer of a status: its reason phrase in the content type of every answer.
Response ownAnswer(int status)
{
    Response r;
    r.status = status;
    r.contentType = HttpServer::kOwnContentType;
    r.body = reasonOf(status);
    return r;
}

bool knownMethod(const char* m)
{
    static const char* const methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return std::any_of(std::begin(methods), std::end(methods), [&](const char* k) { return std::strcmp(m, k) == 0; });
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
QByteArray percentDecoded(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// An absolute-form target ("http://host/path") as its path; anything else as it stands.
QByteArray originForm(const QByteArray& target)
{
    const QByteArray lower = target.left(8).toLower();
    const qsizetype scheme = lower.startsWith("http://") ? 7 : lower.startsWith("https://") ? 8 : -1;
    if (scheme < 0)
        return target;
    const qsizetype slash = target.indexOf('/', scheme);
    const qsizetype query = target.indexOf('?', scheme);
    if (slash < 0 && query < 0)
        return "/";
    if (slash < 0 || (query >= 0 && query < slash))
        return '/' + target.mid(query);
    return target.mid(slash);
}

// One request, from its request line to its answer.
struct Exchange {
    enum State { Fresh, Reading, Queued, Done };
    State state = Fresh;
    QByteArray rawTarget;
    const char* rawAt = nullptr;  // the target in the bytes read, while the request is read
    QByteArray peer;
    Request request;
    Response response;
    size_t bodyBytes = 0;
    int refusal = 0;
    bool suspended = false;
    MHD_Connection* connection = nullptr;
};

// The handler's threads, and the requests waiting for one, taken in order but never more than a
// share of the threads for one client address.
struct Pool {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Exchange*> waiting;
    QHash<QByteArray, int> runningByPeer;
    int running = 0;
    int suspended = 0;  // exchanges parked for the handler, until their answer is out
    int perPeer = 1;
    bool stopping = false;
    std::vector<std::thread> threads;

    // The first waiting exchange whose address has a thread to spare; null when none has.
    Exchange* takeNext()
    {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (runningByPeer.value((*it)->peer) < perPeer) {
                Exchange* x = *it;
                waiting.erase(it);
                return x;
            }
        }
        return nullptr;
    }
};

QByteArray peerOf(MHD_Connection* c)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET)
        return QByteArray(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr), 4);
    if (a->sa_family == AF_INET6)
        return QByteArray(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr), 16);
    return {};
}

// What the head says about the request's framing and size.
struct HeadCheck {
    int contentLengths = 0;
    bool transferEncoding = false;
    bool malformed = false;
    size_t bytes = 0;
};

MHD_Result checkHeader(void* cls, MHD_ValueKind, const char* key, size_t keyLen, const char* value, size_t valueLen)
{
    auto* h = static_cast<HeadCheck*>(cls);
    h->bytes += keyLen + valueLen + 4;
    if (strncasecmp(key, "content-length", keyLen) == 0 && keyLen == 14)
        ++h->contentLengths;
    if (strncasecmp(key, "transfer-encoding", keyLen) == 0 && keyLen == 17)
        h->transferEncoding = true;
    // Whitespace or a control character in a name: a line folded onto the one before, or blanks
    // before the colon.
    for (size_t i = 0; i < keyLen; ++i)
        if (uchar(key[i]) <= 0x20 || key[i] == 0x7f)
            h->malformed = true;
    for (size_t i = 0; i < valueLen; ++i)
        if (value[i] == '\r' || value[i] == '\n' || value[i] == '\0')
            h->malformed = true;
    // A plain line keeps its value right after its name, the colon and blanks between them, in the
    // bytes read; the library joins a folded line onto the name of the one before, in a new place.
    if (value < key + keyLen || value - (key + keyLen) > 1024)
        h->malformed = true;
    else
        for (const char* p = key + keyLen + 1; p < value; ++p)
            if (*p != ' ' && *p != '\t')
                h->malformed = true;
    return MHD_YES;
}

// The answers in memory that connections are sending, by their bytes.
struct InFlight {
    std::mutex m;
    QHash<const char*, int> senders;
    qint64 bytes = 0;
};

// What a connection keeps of an answer in memory while it sends it.
struct Kept {
    QByteArray bytes;
    InFlight* counted = nullptr;  // set when the bytes count in flight
};

void letGo(void* p)
{
    auto* k = static_cast<Kept*>(p);
    if (k->counted) {
        std::lock_guard<std::mutex> g(k->counted->m);
        auto it = k->counted->senders.find(k->bytes.constData());
        if (it != k->counted->senders.end() && --it.value() == 0) {
            k->counted->senders.erase(it);
            k->counted->bytes -= k->bytes.size();
        }
    }
    delete k;
}

// The bytes in a temporary file of their own, read from the start; -1 when none can be made.
int temporaryCopy(const QByteArray& bytes)
{
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir && *dir ? dir : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = folder + "/answer.XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return -1;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

struct HttpServer::Impl {
    Handler handler;
    QuickHandler quick;
    MHD_Daemon* daemon = nullptr;
    Pool pool;
    InFlight inFlight;
    std::atomic<int> open{0};
    int port = -1;
    int timeoutSeconds = kConnectionTimeoutSeconds;
    int maxConnections = kMaxConnections;
    int maxPerAddress = kMaxConnectionsPerAddress;
    int handlerThreads = kHandlerThreads;

    static void* onTarget(void* cls, const char* uri, MHD_Connection* c)
    {
        auto* x = new Exchange;
        x->rawTarget = uri ? QByteArray(uri) : QByteArray();
        x->rawAt = uri;
        x->connection = c;
        (void)cls;
        return x;
    }

    static void onCompleted(void* cls, MHD_Connection*, void** reqCls, MHD_RequestTerminationCode)
    {
        auto* self = static_cast<Impl*>(cls);
        auto* x = static_cast<Exchange*>(*reqCls);
        if (!x)
            return;
        {
            // Its answer is out (or the connection gone): stop need not wait for it any longer.
            std::lock_guard<std::mutex> g(self->pool.m);
            if (x->suspended) {
                x->suspended = false;
                --self->pool.suspended;
                self->pool.cv.notify_all();
            }
        }
        delete x;
        *reqCls = nullptr;
    }

    static void onConnection(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code)
    {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            ++self->open;
        else
            --self->open;
    }

    static MHD_Response* fromFile(int fd, qint64 size)
    {
        MHD_Response* r = fd >= 0 ? MHD_create_response_from_fd64(uint64_t(size), fd) : nullptr;
        if (!r && fd >= 0)
            ::close(fd);
        return r;
    }

    // The connection keeps a reference to the bytes, not a copy of them; while answers in memory
    // in flight are over their bound, a large one goes out from a file instead.
    static MHD_Response* fromBytes(const QByteArray& bytes, InFlight* inFlight)
    {
        auto* keep = new Kept{bytes, nullptr};
        if (inFlight && bytes.size() >= kLargeAnswer) {
            std::unique_lock<std::mutex> g(inFlight->m);
            auto it = inFlight->senders.find(bytes.constData());
            if (it != inFlight->senders.end()) {
                ++it.value();
                keep->counted = inFlight;
            } else if (inFlight->bytes + bytes.size() <= kInFlightBytes) {
                inFlight->senders.insert(bytes.constData(), 1);
                inFlight->bytes += bytes.size();
                keep->counted = inFlight;
            } else {
                g.unlock();
                delete keep;
                return fromFile(temporaryCopy(bytes), bytes.size());
            }
        }
        MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
            size_t(keep->bytes.size()), const_cast<char*>(keep->bytes.constData()), &letGo, keep);
        if (!r)
            letGo(keep);
        return r;
    }

    static MHD_Result queue(MHD_Connection* c, const Response& out, bool close, InFlight* inFlight = nullptr)
    {
        MHD_Response* r = out.file ? fromFile(::fcntl(out.file->fd(), F_DUPFD_CLOEXEC, 0), out.file->size())
                                   : fromBytes(out.body, inFlight);
        if (!r)
            return MHD_NO;
        QByteArray type = out.contentType;
        if (!out.charSet.isEmpty() && !namesCharset(type))
            type += "; charset=" + out.charSet;
        if (type.isEmpty())
            type = kOwnContentType;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type.constData());
        if (close)
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result ok = MHD_queue_response(c, unsigned(out.status), r);
        MHD_destroy_response(r);
        return ok;
    }

    static MHD_Result refuse(MHD_Connection* c, int status) { return queue(c, ownAnswer(status), true); }

    static MHD_Result onRequest(void* cls, MHD_Connection* c, const char*, const char* method, const char* version,
                                const char*, size_t* uploadSize, void** reqCls)
    {
        auto* self = static_cast<Impl*>(cls);
        auto* x = static_cast<Exchange*>(*reqCls);
        if (!x)
            return MHD_NO;
        if (x->state == Exchange::Fresh) {
            x->state = Exchange::Reading;
            HeadCheck h;
            MHD_get_connection_values_n(c, MHD_HEADER_KIND, checkHeader, &h);
            const QByteArray target = originForm(x->rawTarget);
            const qsizetype q = target.indexOf('?');
            x->request.method = method;
            x->request.path = percentDecoded(q < 0 ? target : target.left(q));
            x->request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
            const auto control = [](char ch) { return uchar(ch) < 0x20 || ch == 0x7f; };
            // The version follows the target and one blank in the request line: anything between
            // them is a NUL byte that cut the target short.
            const bool cut = x->rawAt && version != x->rawAt + x->rawTarget.size() + 1;
            if (size_t(x->rawTarget.size()) > kMaxRequestLine)
                return refuse(c, 414);
            if (h.bytes + size_t(x->rawTarget.size()) > kMaxHead)
                return refuse(c, 413);
            if (!knownMethod(method) || (std::strcmp(version, "HTTP/1.1") != 0 && std::strcmp(version, "HTTP/1.0") != 0) ||
                target.isEmpty() || std::any_of(target.begin(), target.end(), control) ||
                cut || x->request.path.contains('\0') || h.malformed || h.contentLengths > 1 ||
                (h.contentLengths > 0 && h.transferEncoding))
                return refuse(c, 400);
            if (h.contentLengths == 1) {
                const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
                const QByteArray len = QByteArray(v ? v : "").trimmed();
                if (len.isEmpty() || len.size() > 18 || !std::all_of(len.begin(), len.end(), [](char d) { return d >= '0' && d <= '9'; }))
                    return refuse(c, 400);
                if (len.toULongLong() > kMaxBody)
                    return refuse(c, 413);
            }
            x->peer = peerOf(c);
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            // A body is read and dropped, so that it is not taken for the next request.
            x->bodyBytes += *uploadSize;
            *uploadSize = 0;
            if (x->bodyBytes > kMaxBody)
                x->refusal = 413;
            return MHD_YES;
        }
        if (x->refusal)
            return refuse(c, x->refusal);
        if (x->state == Exchange::Reading && self->quick) {
            Response out;
            bool answered = false;
            try {
                answered = self->quick(x->request, out);
            } catch (...) {
            }
            if (answered)
                return queue(c, out, false, &self->inFlight);
        }
        if (x->state == Exchange::Reading) {
            std::lock_guard<std::mutex> g(self->pool.m);
            if (self->pool.stopping)
                return refuse(c, 503);
            x->state = Exchange::Queued;
            x->suspended = true;
            ++self->pool.suspended;
            MHD_suspend_connection(c);
            self->pool.waiting.push_back(x);
            self->pool.cv.notify_all();
            return MHD_YES;
        }
        if (x->state == Exchange::Done) {
            const MHD_Result queued = queue(c, x->response, false, &self->inFlight);
            x->response = Response();  // the connection holds what it sends
            return queued;
        }
        return MHD_NO;
    }

    void work()
    {
        std::unique_lock<std::mutex> lk(pool.m);
        for (;;) {
            Exchange* x = nullptr;
            pool.cv.wait(lk, [&] { return (x = pool.takeNext()) != nullptr || (pool.stopping && pool.waiting.empty()); });
            if (!x)
                return;
            ++pool.running;
            ++pool.runningByPeer[x->peer];
            lk.unlock();
            Response out;
            try {
                handler(x->request, out);
            } catch (...) {
                out = ownAnswer(500);
            }
            MHD_Connection* c = x->connection;
            lk.lock();
            x->response = std::move(out);
            x->state = Exchange::Done;
            --pool.running;
            if (--pool.runningByPeer[x->peer] == 0)
                pool.runningByPeer.remove(x->peer);
            pool.cv.notify_all();
            lk.unlock();
            MHD_resume_connection(c);
            lk.lock();
        }
    }
};

HttpServer::HttpServer(Handler handler, QuickHandler quick) : d_(std::make_unique<Impl>())
{
    d_->handler = std::move(handler);
    d_->quick = std::move(quick);
}

HttpServer::~HttpServer()
{
    stop();
}

namespace {

// A listening IPv4 socket on host:port; -1 with the reason.
int listenOn(const QString& host, int port, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(why);
        return -1;
    };
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string h = host.toStdString();
    const std::string p = std::to_string(port);
    if (const int r = ::getaddrinfo(h.c_str(), p.c_str(), &hints, &found); r != 0 || !found)
        return fail(QString::fromLocal8Bit(gai_strerror(r)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        ::freeaddrinfo(found);
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Address reuse only, never port sharing: a second program cannot take the same port.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const int bound = ::bind(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(e)));
    }
    return fd;
}

int localPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

void discardLog(void*, const char*, va_list) {}

}  // namespace

bool HttpServer::start(const QString& host, int port, QString* error)
{
    if (d_->daemon) {
        if (error)
            *error = QStringLiteral("the server is running already");
        return false;
    }
    const int fd = listenOn(host, port, error);
    if (fd < 0)
        return false;
    // Large blocks (page texts, answers) are mapped and unmapped on their own, so that memory
    // freed after a large answer goes back to the system instead of staying in a thread's heap.
    static std::once_flag mmapLarge;
    std::call_once(mmapLarge, [] { mallopt(M_MMAP_THRESHOLD, 256 * 1024); });
    Impl* impl = d_.get();
    {
        std::lock_guard<std::mutex> g(impl->pool.m);
        impl->pool.stopping = false;
        impl->pool.perPeer = std::max(1, impl->handlerThreads / 4);
    }
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    impl->daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Impl::onRequest, impl,
        MHD_OPTION_LISTEN_SOCKET, MHD_socket(fd),
        MHD_OPTION_THREAD_POOL_SIZE, kEventThreads,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(std::max(1, impl->maxConnections)),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(std::max(1, impl->maxPerAddress)),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(std::max(1, impl->timeoutSeconds)),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(kConnectionMemory),
        MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::onTarget, impl,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl,
        MHD_OPTION_EXTERNAL_LOGGER, &discardLog, nullptr,
        MHD_OPTION_END);
    if (!impl->daemon) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("cannot start the HTTP server on %1:%2").arg(host).arg(port);
        return false;
    }
    impl->port = localPort(fd);
    for (int i = 0; i < std::max(1, impl->handlerThreads); ++i)
        impl->pool.threads.emplace_back([impl] { impl->work(); });
    return true;
}

void HttpServer::stop()
{
    Impl* impl = d_.get();
    if (!impl->daemon)
        return;
    // No new connections; the listening socket is ours to close.
    const MHD_socket listenFd = MHD_quiesce_daemon(impl->daemon);
    std::deque<Exchange*> refused;
    {
        std::unique_lock<std::mutex> lk(impl->pool.m);
        impl->pool.stopping = true;
        // Requests still waiting for a thread are refused; those being handled finish.
        refused.swap(impl->pool.waiting);
        for (Exchange* x : refused) {
            x->response = ownAnswer(503);
            x->state = Exchange::Done;
        }
        impl->pool.cv.notify_all();
    }
    for (Exchange* x : refused)
        MHD_resume_connection(x->connection);
    for (std::thread& t : impl->pool.threads)
        t.join();
    impl->pool.threads.clear();
    {
        // Every connection that waited for an answer has sent it, or has had a while to: a
        // client that reads nothing does not hold the stop up.
        std::unique_lock<std::mutex> lk(impl->pool.m);
        impl->pool.cv.wait_for(lk, std::chrono::milliseconds(500), [&] { return impl->pool.suspended == 0; });
    }
    MHD_stop_daemon(impl->daemon);
    impl->daemon = nullptr;
    if (listenFd != MHD_INVALID_SOCKET)
        ::close(listenFd);
    impl->port = -1;
}

bool HttpServer::isRunning() const
{
    return d_->daemon != nullptr;
}

int HttpServer::port() const
{
    return d_->port;
}

void HttpServer::setConnectionTimeoutSeconds(int seconds)
{
    d_->timeoutSeconds = std::max(1, seconds);
}

void HttpServer::setMaxConnections(int total, int perAddress)
{
    d_->maxConnections = std::max(1, total);
    d_->maxPerAddress = std::max(1, perAddress);
}

void HttpServer::setHandlerThreads(int threads)
{
    d_->handlerThreads = std::max(1, threads);
}

int HttpServer::openConnections() const
{
    return d_->open.load();
}

int HttpServer::runningHandlers() const
{
    std::lock_guard<std::mutex> g(d_->pool.m);
    return d_->pool.running;
}

}  // namespace httpserver

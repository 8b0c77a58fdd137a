#pragma once
// A plain-socket HTTP client for tests: sends bytes as given and reads what comes back, so tests
// can send what a browser would never send.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rawhttp {

struct Answer {
    int status = 0;  // 0: no answer
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// One connection to 127.0.0.1:port, from another loopback address (127.0.0.2, ...) when given:
// other loopback addresses stand for other machines.
class Connection {
public:
    explicit Connection(int port, const char* from = nullptr)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ >= 0 && from) {
            sockaddr_in src{};
            src.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &src.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return fd_ >= 0;
    }
    // Reads until the server closes, timeoutMs of silence, or (with enough) that many bytes in all.
    QByteArray receive(int timeoutMs = 10000, qsizetype enough = -1)
    {
        char buf[65536];
        while (fd_ >= 0 && (enough < 0 || got_.size() < enough)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got_.append(buf, n);
        }
        return got_;
    }
    // Reads one whole answer (headers and a Content-Length body) and takes it off the stream.
    QByteArray receiveAnswer(int timeoutMs = 10000)
    {
        qsizetype end;
        while ((end = got_.indexOf("\r\n\r\n")) < 0) {
            const qsizetype before = got_.size();
            if (receive(timeoutMs, before + 1).size() == before)
                return std::exchange(got_, {});
        }
        const QByteArray head = got_.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype len = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        receive(timeoutMs, end + 4 + len);
        const QByteArray one = got_.left(end + 4 + len);
        got_ = got_.mid(end + 4 + len);
        return one;
    }
    bool isOpen() const { return fd_ >= 0; }
    // Whether the server has closed the connection: waits up to timeoutMs for the end of the stream,
    // dropping what comes before it.
    bool closedByServer(int timeoutMs)
    {
        char buf[65536];
        while (fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
        return true;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    QByteArray got_;
};

// Sends the bytes to 127.0.0.1:port and reads until the server closes or timeoutMs of silence.
inline QByteArray exchange(int port, const QByteArray& request, int timeoutMs = 10000)
{
    Connection c(port);
    c.send(request);
    return c.receive(timeoutMs);
}

// Splits a byte stream into its answers (bodies by Content-Length).
inline QList<Answer> parse(QByteArray data)
{
    QList<Answer> answers;
    while (!data.isEmpty()) {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QList<QByteArray> lines = data.left(end).split('\n');
        Answer a;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        a.status = first.value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype c = lines[i].indexOf(':');
            if (c > 0)
                a.headers.insert(lines[i].left(c).trimmed().toLower(), lines[i].mid(c + 1).trimmed());
        }
        const qsizetype len = a.headers.value("content-length").toLongLong();
        a.body = data.mid(end + 4, len);
        data = data.mid(end + 4 + len);
        answers.append(a);
    }
    return answers;
}

// One request with "Connection: close" and its answer; the target is sent as it stands.
inline Answer request(int port, const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                      const char* from = nullptr)
{
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!body.isEmpty())
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += "\r\n" + body;
    Connection c(port, from);
    c.send(r);
    return parse(c.receiveAnswer()).value(0);
}

inline Answer get(int port, const QByteArray& target, const char* from = nullptr)
{
    return request(port, "GET", target, {}, from);
}

}  // namespace rawhttp

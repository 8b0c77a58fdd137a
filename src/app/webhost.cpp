#include "app/webhost.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// One thread per connection, so that idle keep-alive clients never starve the others.
class ThreadPerConnection : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            ++running_;
        }
        std::thread([this, fn = std::move(fn)] {
            fn();
            std::lock_guard<std::mutex> g(m_);
            --running_;
            done_.notify_all();
        }).detach();
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> g(m_);
        done_.wait(g, [this] { return running_ == 0; });
    }

private:
    std::mutex m_;
    std::condition_variable done_;
    int running_ = 0;
};

// Answers every request with 404 until the report pages are served.
class NotFoundHost : public WebHost {
public:
    ~NotFoundHost() override { deactivate(); }

    bool activate(const QString& address, int port, QString* error) override
    {
        if (server_)
            return true;
        auto svr = std::make_unique<httplib::Server>();
        svr->new_task_queue = [] { return new ThreadPerConnection; };
        svr->set_keep_alive_timeout(2);
        svr->set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body>404 Not Found</body></html>", "text/html; charset=gb2312");
            return httplib::Server::HandlerResponse::Handled;
        });
        const std::string host = address.toStdString();
        errno = 0;
        int bound = -1;
        if (port == 0)
            bound = svr->bind_to_any_port(host);
        else if (svr->bind_to_port(host, port))
            bound = port;
        if (bound <= 0) {
            if (error) {
                const int e = errno;
                *error = e ? QString::fromLocal8Bit(std::strerror(e)) : QStringLiteral("bind failed");
            }
            return false;
        }
        port_ = bound;
        server_ = std::move(svr);
        listener_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
        return true;
    }

    void deactivate() override
    {
        if (!server_)
            return;
        server_->stop();
        if (listener_.joinable())
            listener_.join();
        server_.reset();
        port_ = 0;
    }

    bool active() const override { return server_ != nullptr; }
    int boundPort() const override { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    int port_ = 0;
};

}  // namespace

std::unique_ptr<WebHost> makeWebHost() { return std::make_unique<NotFoundHost>(); }

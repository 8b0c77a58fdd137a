#pragma once
// The main window's HTTP server as the window drives it: switched on at the end of the
// window's creation, off when it is destroyed.
#include <QString>
#include <memory>

class WebHost {
public:
    virtual ~WebHost() = default;
    // Binds address and port (0: any free port) and starts serving; false with a reason when
    // the port cannot be had. Serving runs on threads of the server, never on the caller's.
    virtual bool activate(const QString& address, int port, QString* error) = 0;
    // Stops listening and waits for the connections that are being served.
    virtual void deactivate() = 0;
    virtual bool active() const = 0;
    virtual int boundPort() const = 0;
};

// The server of this program.
std::unique_ptr<WebHost> makeWebHost();

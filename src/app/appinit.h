#pragma once
// Program start: Chinese standard buttons, font faces, the data module, the main window,
// the message loop and the order of shutting down.
#include <QApplication>
#include <QString>

namespace appinit {

// The program's application: a failure that a window let escape from an event handler is shown
// through the one error box and written to the error log instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows and logs a failure that escaped an event handler.
void reportEscapedFailure(const QString& reason);

// Registers the windows' pictures and icons (they live in a static library); once per process.
void loadWindowResources();

// Loads Qt's zh_CN translations and sets the font substitutions; once per process.
void setupLook(QApplication& app);

struct StartOptions {
    QString programDir;  // with a trailing "/"
    QString serverAddress = QStringLiteral("0.0.0.0");
    int serverPort = 80;
};

// Creates the data module (its start-up runs), the main window with its login, runs the
// message loop until the main window closes, then frees the window and the data module.
// Returns the loop's exit code, 0 after a failed login, 1 when the program cannot start (also
// when another program already has the store folder open: then nothing in it is touched).
int runProgram(QApplication& app, const StartOptions& options);

}  // namespace appinit

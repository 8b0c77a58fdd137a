#pragma once
// Program start: Chinese standard buttons, font faces, the data module, the main window,
// the message loop and the order of shutting down.
#include <QString>

class QApplication;

namespace appinit {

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
// Returns the loop's exit code, 0 after a failed login.
int runProgram(QApplication& app, const StartOptions& options);

}  // namespace appinit

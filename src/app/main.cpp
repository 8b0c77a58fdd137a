/*
 * Builds the application, sets its look, and runs it with the executable's directory as program
 * directory.
 */
#include "app/appinit.h"
#include "platform/programdir.h"

int main(int argc, char** argv)
{
    appinit::Application app(argc, argv);
    appinit::setupLook(app);
    appinit::StartOptions options;
    options.programDir = platform::executableDir();
    return appinit::runProgram(app, options);
}

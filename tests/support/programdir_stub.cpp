// Test-only definition of the program folder variable until the settings unit defines it.
#include <QString>

QString ProgramDir;

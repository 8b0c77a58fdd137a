/*
 * Gives the application's folder, or the current directory without a QCoreApplication, ending in a
 * slash.
 */
#include "platform/programdir.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString executableDir()
{
    QString d = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

}  // namespace platform

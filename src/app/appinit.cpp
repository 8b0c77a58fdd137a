#include "app/appinit.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace appinit {

void setupLook(QApplication& app)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);

    // fontconfig alone picks faces without Chinese for these names.
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Serif")};
    const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), sans);
}

}  // namespace appinit

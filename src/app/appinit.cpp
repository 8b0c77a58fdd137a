#include "app/appinit.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "app/SkinH.h"
#include "app/mainUnit1.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/atomicfile.h"
#include "platform/storelock.h"
#include "platform/ui.h"

#include <QDir>

static void initWindowResources()
{
    Q_INIT_RESOURCE(mainUnit1);
}

namespace appinit {

void loadWindowResources()
{
    static const bool once = (initWindowResources(), true);
    (void)once;
}

namespace {

// A failure that ends the program: on standard error first (it stays even when neither the
// screen nor errer.txt can take it), then in a message box.
void reportFatal(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    ui::message(nullptr, QMessageBox::Critical, QStringLiteral("提示："), text, QMessageBox::Ok);
}

// The lock file beside the database that the running program holds.
QString lockFilePath(const QString& programDir) { return programDir + QStringLiteral("data/qmjyi.lock"); }

}  // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportEscapedFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportEscapedFailure(QStringLiteral("unknown failure"));
    }
    return false;
}

void reportEscapedFailure(const QString& reason)
{
    if (DataModule1)
        DataModule1->WriteErrorLog(QStringLiteral("TApplication: ") + reason);
    ui::error(QApplication::activeWindow(), reason);
}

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

int runProgram(QApplication& app, const StartOptions& options)
{
    // Hiding the main window to the notification area must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // One program per store folder; a second start touches nothing in it.
    platform::StoreLock storeLock;
    QDir().mkpath(options.programDir + QStringLiteral("data"));
    if (storeLock.acquire(lockFilePath(options.programDir)) == platform::StoreLock::Result::HeldByOther) {
        reportFatal(QStringLiteral("这个库房的数据已经由另一个正在运行的疫苗管理程序打开，不能再打开一次。\n库房文件夹：%1")
                        .arg(QDir::toNativeSeparators(options.programDir)));
        return 1;
    }
    ProgramDir = options.programDir;
    // What an interrupted write left: settings and log, a restored database, page files of the web
    // root, exports.
    for (const QString& folder : {QString(), QStringLiteral("data/"), QStringLiteral("qmROOT/"), QStringLiteral("xls/")})
        atomicfile::removeLeftovers(ProgramDir + folder);
    try {
        SkinH::LoadSkinEngine();
    } catch (const SkinH::AsgError& e) {
        reportFatal(QStringLiteral("不能装入皮肤引擎，程序不能启动：") + QString::fromUtf8(e.what()));
        return 1;
    }
    static SkinH::TSkinAttacher skinAttacher;
    delete DataModule1;
    DataModule1 = new TDataModule1;
    DataModule1->setSkinAttacher(&skinAttacher);
    try {
        DataModule1->DataModuleCreate();
    } catch (const std::exception& e) {
        DataModule1->WriteErrorLog(QStringLiteral("DM.DataModuleCreate1: ") + QString::fromUtf8(e.what()));
    }
    if (!DataModule1->startupStop().isEmpty()) {
        reportFatal(DataModule1->startupStop());
        delete DataModule1;
        DataModule1 = nullptr;
        return 1;
    }

    int rc = 0;
    try {
        mainForm1 = new TmainForm1;
        mainForm1->setServerBinding(options.serverAddress, options.serverPort);
        QObject::connect(mainForm1, &TmainForm1::mainClosed, &app, &QApplication::quit, Qt::QueuedConnection);
        if (mainForm1->FormCreate()) {
            mainForm1->show();
            rc = app.exec();
        }
    } catch (const std::exception& e) {
        reportFatal(QStringLiteral("程序启动失败：") + QString::fromUtf8(e.what()));
        rc = 1;
    }
    delete mainForm1;  // switches the server off
    LoginName.clear();
    LoginDisplayName.clear();
    delete DataModule1;
    DataModule1 = nullptr;
    return rc;
}

}  // namespace appinit

#include <QApplication>
#include <exception>

#include "app/appinit.h"
#include "app/mainUnit1.h"
#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/programdir.h"
#include "platform/ui.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Hiding the main window to the notification area must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    appinit::setupLook(app);

    ProgramDir = platform::executableDir();
    DataModule1 = new TDataModule1;
    try {
        DataModule1->DataModuleCreate();
    } catch (const std::exception& e) {
        DataModule1->WriteErrorLog(QStringLiteral("DM.DataModuleCreate1: ") + QString::fromUtf8(e.what()));
    }

    int rc = 0;
    try {
        mainForm1 = new TmainForm1;
        QObject::connect(mainForm1, &TmainForm1::mainClosed, &app, &QApplication::quit, Qt::QueuedConnection);
        if (mainForm1->FormCreate()) {
            mainForm1->show();
            rc = app.exec();
        }
    } catch (const std::exception& e) {
        ui::message(nullptr, QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromUtf8(e.what()), QMessageBox::Ok);
        rc = 1;
    }
    delete mainForm1;
    LoginName.clear();
    LoginDisplayName.clear();
    delete DataModule1;
    DataModule1 = nullptr;
    return rc;
}

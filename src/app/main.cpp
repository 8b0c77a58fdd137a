#include <QApplication>

#include "db/dataModuleUnit1.h"
#include "platform/programdir.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProgramDir = platform::executableDir();
    DataModule1 = new TDataModule1;
    try {
        DataModule1->DataModuleCreate();
    } catch (const std::exception& e) {
        DataModule1->WriteErrorLog(QStringLiteral("DM.DataModuleCreate1: ") + QString::fromUtf8(e.what()));
    }
    delete DataModule1;
    DataModule1 = nullptr;
    return 0;
}

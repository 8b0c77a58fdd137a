#include "db/dataModuleUnit1.h"

void TDataModule1::DataModuleCreate()
{
    throw DbError(QStringLiteral("not built"));
}

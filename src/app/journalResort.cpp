#include "app/journalResort.h"

#include <QStringList>
#include <QVariantList>

#include "db/dataModuleUnit1.h"
#include "db/schema.h"

namespace journalresort {

QString carriedColumns()
{
    // bianho is carried too: a re-sort changes the order of rows, never their values.
    static const QString columns = QStringList{
        QStringLiteral("bianho"),    QStringLiteral("yesnomain"),      QStringLiteral("rikaudate"),
        QStringLiteral("cname"),     QStringLiteral("barcode"),        QStringLiteral("yibinho"),
        QStringLiteral("ridanwei"),  QStringLiteral("jisixio"),        QStringLiteral("ricutype"),
        QStringLiteral("su"),        QStringLiteral("sofei"),          QStringLiteral("cuwanli"),
        QStringLiteral("rucudawei"), QStringLiteral("wanli"),          QStringLiteral("jihofei"),
        QStringLiteral("wendu"),     QStringLiteral("bazu"),           QStringLiteral("yesfei"),
        QStringLiteral("ricudanho"), QStringLiteral("xainzhenyindex"), QStringLiteral("yindex"),
        QStringLiteral("cuyaoji"),   QStringLiteral("yesxian"),        QStringLiteral("yesshaoed"),
        QStringLiteral("Postdate")}.join(QStringLiteral(", "));
    return columns;
}

bool resortYear(const QString& name, int year, QString* why)
{
    if (!DataModule1)
        return false;
    TDataModule1& dm = *DataModule1;
    // No page build of the web server may see the journal half moved.
    const auto hold = dm.hold();

    // A work table left by an earlier run goes first; a missing one only leaves a log line.
    dm.JVUibQuexe1(QStringLiteral("DROP TABLE  rikau_nList"));
    // From here the first failure is the cause of whatever fails after it.
    dm.forgetFailures();
    Createrikau_nList();

    const QString cols = carriedColumns();
    const QString inYear = QStringLiteral(" where cname = ? and strftime('%Y', rikaudate) = ?");
    const QVariantList where{name, QString::number(year)};
    if (!dm.JVUibQuexe1(QStringLiteral("begin"))) {
        if (why)
            *why = dm.firstFailure();
        dm.JVUibQuexe1(QStringLiteral("DROP TABLE IF EXISTS rikau_nList"));
        return false;
    }
    // The work table keeps each row's old ID, so rows of one date keep their order.
    const bool ok =
        dm.JVUibQuexe1(QStringLiteral("insert into rikau_nList (ID, ") + cols + QStringLiteral(") select ID, ") + cols +
                           QStringLiteral(" from rikau_n") + inYear + QStringLiteral(" order by rikaudate, ID"),
                       where) &&
        dm.JVUibQuexe1(QStringLiteral("delete from rikau_n") + inYear, where) &&
        dm.JVUibQuexe1(QStringLiteral("insert into rikau_n (") + cols + QStringLiteral(") select ") + cols +
                       QStringLiteral(" from rikau_nList order by rikaudate, ID")) &&
        dm.JVUibQuexe1(QStringLiteral("delete from rikau_nList")) &&
        dm.JVUibQuexe1(QStringLiteral("DROP TABLE  rikau_nList")) && dm.JVUibQuexe1(QStringLiteral("COMMIT"));
    if (ok)
        return true;
    if (why)
        *why = dm.firstFailure();
    // Some engine errors end the transaction by themselves; then there is nothing to roll back.
    if (dm.inTransaction())
        dm.JVUibQuexe1(QStringLiteral("ROLLBACK"));
    dm.JVUibQuexe1(QStringLiteral("DROP TABLE IF EXISTS rikau_nList"));
    return false;
}

}  // namespace journalresort

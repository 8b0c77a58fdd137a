/*
 * Sets up and tears down the global state a database test runs on: ProgramDir and DataModule1 are
 * replaced for the lifetime of a TempProgramDir. The constructor brings the new data module to the
 * requested stage, and the file and log helpers then work on paths under the temporary folder. The
 * insert functions at the end are free functions that write through whatever DataModule1 currently
 * is, so they need a start stage that has the tables.
 */
#include "support/tempprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "db/schema.h"
#include "platform/textcodec.h"

TempProgramDir::TempProgramDir(Start start)
{
    if (!tmp_.isValid())
        throw std::runtime_error("cannot make a temporary program folder");
    dir_ = tmp_.path() + QLatin1Char('/');
    // ProgramDir is switched before the new module is made, so code reading it from here on sees
    // the temporary folder. Only ProgramDir is saved for later: a data module that already existed
    // is deleted and does not come back.
    savedProgramDir_ = ProgramDir;
    ProgramDir = dir_;
    delete DataModule1;
    DataModule1 = new TDataModule1;

    switch (start) {
    case Start::Empty:
        break;
    case Start::NoDatabase:
        dm().loadKey();
        break;
    case Start::Schema:
        dm().loadKey();
        dm().CreatedataBaseFile(databasePath());
        CreateAllTables(false);
        break;
    case Start::FullStart:
        dm().DataModuleCreate();
        break;
    }
    // With Start::Empty no key is loaded here, so key_ stays empty unless recreateModule() later
    // picks one up.
    if (QFileInfo::exists(path(QStringLiteral("data/qmjyi.key"))))
        key_ = dm().keyText();
}

// The module is deleted in the body, before the members are destroyed, so it is gone by the time
// tmp_ removes the folder. DataModule1 is null afterwards.
TempProgramDir::~TempProgramDir()
{
    delete DataModule1;
    DataModule1 = nullptr;
    ProgramDir = savedProgramDir_;
}

void TempProgramDir::recreateModule(bool connect)
{
    delete DataModule1;
    DataModule1 = new TDataModule1;
    if (connect)
        dm().connect();
    // A new module that has no key yet leaves key_ at its earlier value, so key() still answers
    // after recreateModule(false).
    if (!dm().keyText().isEmpty())
        key_ = dm().keyText();
}

QStringList TempProgramDir::errorLogLines() const
{
    QFile f(path(QStringLiteral("errer.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = textcodec::decodeWithBom(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a newline splits into one extra empty piece: "a\nb\n" gives "a", "b" and "".
    // Only that last piece is dropped, so blank lines inside the log remain, and an empty file
    // gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList TempProgramDir::errorLogMessages() const
{
    // "yyyy-mm-dd hh:mm:ss:" comes before each message.
    constexpr int prefix = 20;
    QStringList out;
    // "2024-01-15 08:30:00:" is 10 + 1 + 8 + 1 = 20 characters. A line no longer than that yields
    // an empty string but keeps its place, so indexes match errorLogLines().
    for (const QString& l : errorLogLines())
        out << l.mid(prefix);
    return out;
}

void TempProgramDir::removeErrorLog()
{
    QFile::remove(path(QStringLiteral("errer.txt")));
}

void TempProgramDir::writeFile(const QString& relative, const QByteArray& bytes)
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // Throws on a failed open or a short write, which stops the test before it works with
    // incomplete data.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + p).toStdString());
}

QByteArray TempProgramDir::readFile(const QString& relative) const
{
    QFile f(path(relative));
    // A missing file and an empty one give the same result.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

qint64 insertRow(const QString& sql, const QVariantList& values)
{
    // Kept until the function returns, so it spans both the insert and the reading of the ID;
    // another insert on the same connection in between would change that ID.
    const auto hold = DataModule1->hold();
    DataModule1->exec(sql, values);
    return DataModule1->lastInsertRowId();
}

}  // namespace

qint64 addJournalRow(const JournalRow& r)
{
    // Values are bound by position: a new column needs its name, its placeholder and its value
    // added at the same place in each list.
    return insertRow(QStringLiteral("insert into rikau_n (cname,yibinho,jisixio,ricutype,su,rikaudate,yesnomain,"
                                    "ricudanho,rucudawei,ridanwei,jihofei,sofei,wanli,xainzhenyindex,bazu) "
                                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {r.cname, r.yibinho, r.jisixio, r.ricutype, r.su, r.rikaudate, r.yesnomain, r.ricudanho,
                      r.rucudawei, r.ridanwei, r.jihofei, r.sofei, r.wanli, r.xainzhenyindex, r.bazu});
}

qint64 addBatchRow(const BatchRow& r)
{
    return insertRow(QStringLiteral("insert into rikau_ci (cname,yibinho,ridanwei,danwei,yiji,weigei,zi,xiaohe,dahe,daxian) "
                                    "values (?,?,?,?,?,?,?,?,?,?)"),
                     {r.cname, r.yibinho, r.ridanwei, r.danwei, r.yiji, r.weigei, r.zi, r.xiaohe, r.dahe, r.daxian});
}

qint64 addVaccineType(const QString& category, const QString& cname, int clindex, int baoyin, int ctype)
{
    return insertRow(QStringLiteral("insert into sanbintype_zi (yimztye,cname,clindex,baoyin,ctype) values (?,?,?,?,?)"),
                     {category, cname, clindex, baoyin, ctype});
}

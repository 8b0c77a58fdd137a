#pragma once
// A temporary program folder for a test: ProgramDir points at it, it has its own database key,
// and DataModule1 is a data module on its own encrypted database.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "db/dataModuleUnit1.h"

class TempProgramDir {
public:
    enum class Start {
        Schema,      // database file with the full schema and the two default categories
        FullStart,   // DataModuleCreate: schema, user Admin, seed vaccine types, upgrades
        NoDatabase,  // key file only; DataModule1 created but not connected
        Empty,       // no key, no database; DataModule1 created but not connected
    };

    explicit TempProgramDir(Start start = Start::Schema);
    ~TempProgramDir();  // deletes DataModule1 and restores ProgramDir
    TempProgramDir(const TempProgramDir&) = delete;
    TempProgramDir& operator=(const TempProgramDir&) = delete;

    // The folder with a trailing "/".
    QString dir() const { return dir_; }
    QString path(const QString& relative) const { return dir_ + relative; }
    QString databasePath() const { return path(QStringLiteral("data/qmjyi.dat")); }
    // This folder's database key (as its key file holds it).
    QString key() const { return key_; }

    TDataModule1& dm() { return *DataModule1; }
    // A fresh data module on the same folder (the old one is deleted first); connects when asked.
    void recreateModule(bool connect = true);

    // Lines of errer.txt (empty when the file is missing).
    QStringList errorLogLines() const;
    // Messages of the error log lines, without their date-time prefix.
    QStringList errorLogMessages() const;
    void removeErrorLog();

    // Writes a file under the folder (parents made); the bytes as they stand.
    void writeFile(const QString& relative, const QByteArray& bytes);
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir tmp_;
    QString dir_;
    QString key_;
    QString savedProgramDir_;
};

// One journal row of rikau_n, with the values a test usually cares about.
struct JournalRow {
    QString cname = QStringLiteral("乙肝疫苗");
    QString yibinho = QStringLiteral("B001");
    QString jisixio = QStringLiteral("2026-12-31");
    int ricutype = 1;
    int su = 10;  // signed
    QString rikaudate = QStringLiteral("2024-01-15");
    int yesnomain = 0;
    QString ricudanho = QStringLiteral("-");
    QString rucudawei = QStringLiteral("-");
    QString ridanwei = QStringLiteral("-");
    double jihofei = 0;
    double sofei = 0;
    QString wanli = QStringLiteral("Admin");
    int xainzhenyindex = 0;
    QString bazu = QStringLiteral("-");

    JournalRow& name(const QString& v) { cname = v; return *this; }
    JournalRow& batch(const QString& v) { yibinho = v; return *this; }
    JournalRow& expiry(const QString& v) { jisixio = v; return *this; }
    JournalRow& type(int v) { ricutype = v; return *this; }
    JournalRow& qty(int v) { su = v; return *this; }
    JournalRow& date(const QString& v) { rikaudate = v; return *this; }
    JournalRow& kind(int v) { yesnomain = v; return *this; }
    JournalRow& note(const QString& v) { ricudanho = v; return *this; }
    JournalRow& unit(const QString& v) { rucudawei = v; return *this; }
    JournalRow& maker(const QString& v) { ridanwei = v; return *this; }
    JournalRow& price(double v) { sofei = v; return *this; }
    JournalRow& cost(double v) { jihofei = v; return *this; }
    JournalRow& remark(const QString& v) { bazu = v; return *this; }
};

// Inserts the row into rikau_n; returns its ID.
qint64 addJournalRow(const JournalRow& r);

// One batch master row of rikau_ci.
struct BatchRow {
    QString cname = QStringLiteral("乙肝疫苗");
    QString yibinho = QStringLiteral("B001");
    QString ridanwei = QStringLiteral("-");
    QString danwei = QStringLiteral("支");
    int yiji = 0;
    QString weigei = QStringLiteral("-");
    int zi = 1, xiaohe = 10, dahe = 0, daxian = 0;
};
qint64 addBatchRow(const BatchRow& r);

// One vaccine type of sanbintype_zi under a category; returns its ID.
qint64 addVaccineType(const QString& category, const QString& cname, int clindex = 0, int baoyin = 0, int ctype = 0);

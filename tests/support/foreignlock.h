#pragma once
// Another program's connection to the same encrypted database that holds it whole (BEGIN
// EXCLUSIVE) while it lives: every statement of the program's own connection then fails with
// "database is locked".
#include <QString>

#include "db/sqlitedb.h"

class ForeignLock {
public:
    ForeignLock(const QString& path, const QString& key)
    {
        db_.open(path, key.toLatin1());
        db_.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~ForeignLock() { db_.exec(QStringLiteral("ROLLBACK")); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    SqliteDb db_;
};

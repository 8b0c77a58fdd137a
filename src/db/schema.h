#pragma once
// The tables of the database: each table's creator runs its CREATE TABLE text, then its
// CREATE INDEX texts, one at a time through the statement runner (a failure is logged and the next runs).
#include <QString>
#include <QStringList>

class SqliteDb;

// The 29 tables of the full schema, in creation order (rikau_nList is not among them).
QStringList SchemaTableNames();
// The texts a table's creator runs, in order: CREATE TABLE, its indexes, and for sanbintype
// its two default rows unless noDefaultRows. Empty for an unknown table (the name is compared exactly).
QStringList TableCreateTexts(const QString& table, bool noDefaultRows = false);
// Runs a table's creator on db, or on the data module's connection when db is null.
// False for an unknown table; statement failures are logged only.
bool CreateTable(const QString& table, bool noDefaultRows = false, SqliteDb* db = nullptr);
// The creator of the journal re-sort's work table.
void Createrikau_nList(SqliteDb* db = nullptr);
// "BEGIN", the 29 creators in order, "COMMIT".
void CreateAllTables(bool noDefaultRows, SqliteDb* db = nullptr);

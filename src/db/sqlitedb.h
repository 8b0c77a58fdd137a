#pragma once
// A thin wrapper over the SQLCipher C API: one connection, statements with bound values,
// and results read whole so that no engine cursor outlives a call.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// Every database failure; what() is the engine's message (UTF-8).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A whole query result. Declared types map as the database components do:
// integer -> qint64, Numeric(8,2) -> double, char/varchar/Date/DateTime -> QString;
// NULL is an invalid (null) QVariant. Expressions without a declared type keep the engine's storage class.
class ResultSet {
public:
    const QStringList& columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    // Column position by name, compared without case; -1 when unknown.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    QVariant value(int row, int column) const;
    // Throws DbError for an unknown column name; a row out of range gives a null QVariant.
    QVariant value(int row, const QString& column) const;
    // The named column of the first row; null when the result is empty.
    QVariant field(const QString& column) const { return value(0, column); }

    const QVector<QVariantList>& rows() const { return rows_; }
    const QVariantList& row(int r) const { return rows_.at(r); }
    // Hands the rows over without copying them; the result is left without rows.
    QVector<QVariantList> takeRows() { return std::exchange(rows_, {}); }

    // Used by the statement code.
    void setColumns(const QStringList& names);
    void appendRow(QVariantList values) { rows_.append(std::move(values)); }

private:
    QStringList columns_;
    QHash<QString, int> index_;  // lower-cased name -> first position
    QVector<QVariantList> rows_;
};

// A column value as an int: 0 for null.
int intOf(const QVariant& v);

// The current row of a result stepped through by SqliteDb::forEachRow; valid only inside the callback.
class RowView {
public:
    bool isNull(int column) const;
    qint64 int64(int column) const;
    // UTF-8 bytes of the column; empty for NULL.
    QByteArrayView text(int column) const;

private:
    friend class SqliteDb;
    explicit RowView(sqlite3_stmt* st) : st_(st) {}
    sqlite3_stmt* st_;
};

// One connection, used by one thread at a time (the engine does not lock it for its callers).
class SqliteDb {
public:
    // One statement prepared once and run many times with new values (bulk copies).
    class Prepared {
    public:
        Prepared(SqliteDb& db, const QString& sql);  // throws DbError
        ~Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        // Binds the values in order and steps to the end; throws DbError.
        void exec(const QVariantList& params);

    private:
        struct Impl;
        std::unique_ptr<Impl> d_;
    };

    // Page cache of the connection, in KiB (a negative cache_size): holds the working set of a large
    // journal (its lookup indexes and the rows of a vaccine), not the whole file, so that the
    // program stays small; every cached page of 1 KiB costs about 1.2 KiB.
    static constexpr int kCacheKiB = 160 * 1024;

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens the file, gives the key right after opening and reads the schema once, so that a
    // wrong key or a file that is no database fails here ("file is encrypted or is not a database").
    // Without create, a missing file fails instead of being made. An empty key is refused, so that no
    // file is ever written in the clear. On failure the connection stays closed.
    void open(const QString& path, const QByteArray& key, bool create = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    // One statement each. Positional values bind to "?" in order; named values bind to ":name"
    // (map keys with or without the colon). A statement parameter without a value is an error.
    void exec(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantMap& params);
    ResultSet query(const QString& sql, const QVariantList& params = {});
    ResultSet query(const QString& sql, const QVariantMap& params);
    // Steps through the result row by row, keeping nothing: for passes over a large table.
    // The statement is finalised before it returns, also when f throws.
    void forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const RowView&)>& f);

    qint64 lastInsertRowId() const;
    // Rows changed by all writes since the connection opened.
    qint64 totalChanges() const;
    int changes() const;
    // True while a transaction begun with "begin" is open.
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

/*
 * Wraps an encrypted SQLite connection and turns engine errors into DbError. Calls go through
 * Stmt, which prepares one statement, binds its values, steps it and finalises it on every way
 * out. query collects the rows in a ResultSet, forEachRow shows them one by one without storing
 * them, and Prepared keeps a statement for repeated use. open must succeed first; on a closed
 * connection a statement throws, while the counters return 0.
 */
#include "db/sqlitedb.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <cstring>
#include <sqlcipher/sqlite3.h>

#include "platform/dateformats.h"

DbError::DbError(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

// ---- ResultSet ------------------------------------------------------------------------------

void ResultSet::setColumns(const QStringList& names)
{
    columns_ = names;
    index_.clear();
    for (int i = 0; i < names.size(); ++i) {
        const QString k = names[i].toLower();
        // The first of several columns with the same name wins: for cname, su, CNAME the key
        // "cname" stays at 0, and the third column is reachable only by its number.
        if (!index_.contains(k))
            index_.insert(k, i);
    }
}

int ResultSet::columnIndex(const QString& name) const
{
    return index_.value(name.toLower(), -1);
}

// NULL counts as 0, and so does text that is not a number. Values outside the range of int are cut
// down, so large counts should be read as qint64.
int intOf(const QVariant& v)
{
    return v.isNull() ? 0 : int(v.toLongLong());
}

QVariant ResultSet::value(int row, int column) const
{
    // Out of range gives an empty QVariant, just like a stored NULL, so a caller cannot tell the
    // two apart here.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    return rows_[row][column];
}

QVariant ResultSet::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    // An unknown name throws, even when there are no rows, whereas a bad row number only gives an
    // empty value.
    if (c < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(column));
    return value(row, c);
}

// ---- statements -----------------------------------------------------------------------------

namespace {

QString engineMessage(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}

// A prepared statement that finalises itself.
class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql) : db_(db)
    {
        if (!db_)
            throw DbError(QStringLiteral("database is not open"));
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st_, &tail) != SQLITE_OK) {
            // Copied before sqlite3_finalize, because the engine's message lasts only until a
            // later call on the same connection.
            const QString m = engineMessage(db_);
            sqlite3_finalize(st_);
            st_ = nullptr;
            throw DbError(m);
        }
        // Text that holds only blanks or comments prepares without an error but yields no
        // statement.
        if (!st_)
            throw DbError(QStringLiteral("empty statement"));
        // SQLite compiles only the first statement and points tail at the rest, which would
        // otherwise be dropped silently. "SELECT 1;" passes, "SELECT 1; SELECT 2" throws, and so
        // does a comment after the semicolon.
        if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
            // The destructor does not run for a constructor that throws.
            sqlite3_finalize(st_);
            st_ = nullptr;
            throw DbError(QStringLiteral("more than one statement in one call"));
        }
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    sqlite3_stmt* get() const { return st_; }

    void bindOne(int i, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st_, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st_, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(st_, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st_, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes the engine copy the bytes, which it must, since b is gone
                // before the statement is stepped. bindText does the same for its local buffer.
                rc = sqlite3_bind_blob(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = bindText(i, dateformats::storedDateText(v.toDate()));
                break;
            case QMetaType::QDateTime:
                // Milliseconds follow a colon, not a point: "2024-03-05 14:07:09:045". The fixed
                // width makes text order equal time order.
                rc = bindText(i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")));
                break;
            default:
                rc = bindText(i, v.toString());
                break;
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(engineMessage(db_));
    }

    void bind(const QVariantList& params)
    {
        const int n = sqlite3_bind_parameter_count(st_);
        if (n != params.size())
            throw DbError(QStringLiteral("statement takes %1 values, %2 given").arg(n).arg(params.size()));
        for (int i = 0; i < n; ++i)
            bindOne(i + 1, params[i]);
    }

    // Keys may be given with or without the colon: "id" and ":id" both serve :id. A parameter
    // without a value throws, as does a bare ?, which has no name; map entries that the statement
    // does not use are ignored.
    void bind(const QVariantMap& params)
    {
        const int n = sqlite3_bind_parameter_count(st_);
        QHash<QString, QVariant> byName;
        for (auto it = params.begin(); it != params.end(); ++it) {
            QString k = it.key();
            if (!k.startsWith(QLatin1Char(':')))
                k.prepend(QLatin1Char(':'));
            byName.insert(k, it.value());
        }
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st_, i);
            const QString name = raw ? QString::fromUtf8(raw) : QString();
            auto it = byName.find(name);
            if (name.isEmpty() || it == byName.end())
                throw DbError(QStringLiteral("no value for parameter %1").arg(name.isEmpty() ? QString::number(i) : name));
            bindOne(i, it.value());
        }
    }

    // Steps to the end; false when a row came, true when done.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return false;
        if (rc == SQLITE_DONE)
            return true;
        throw DbError(engineMessage(db_));
    }

private:
    int bindText(int i, const QString& s)
    {
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

enum class Affinity { Integer, Real, Text, None };

// The order of the tests decides: INT is looked for first, then text, then numbers with decimals.
// "Numeric(8,2)" gives Real and "Date" gives Text, unlike SQLite's own rule, which makes Date
// numeric. Expressions such as count(*) have no declared type and give None.
Affinity declaredAffinity(const char* decl)
{
    if (!decl || !*decl)
        return Affinity::None;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("INT"))
        return Affinity::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB") || d.startsWith("DATE") || d.contains("TIME"))
        return Affinity::Text;
    if (d.contains("NUMERIC") || d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("DECIMAL"))
        return Affinity::Real;
    return Affinity::None;
}

QString columnTextValue(sqlite3_stmt* st, int c)
{
    // The text is fetched before its length, because fetching may convert the cell, and the byte
    // count has to be that of the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, c));
}

QVariant storageValue(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    case SQLITE_NULL:
        return {};
    default:
        return QVariant(columnTextValue(st, c));
    }
}

QVariant columnValue(sqlite3_stmt* st, int c, Affinity a)
{
    // Tested first because the numeric getters return 0 for NULL, which would hide the difference.
    if (sqlite3_column_type(st, c) == SQLITE_NULL)
        return {};
    switch (a) {
    case Affinity::Integer:
        return QVariant(qint64(sqlite3_column_int64(st, c)));
    case Affinity::Real:
        return QVariant(sqlite3_column_double(st, c));
    case Affinity::Text:
        return QVariant(columnTextValue(st, c));
    case Affinity::None:
        break;
    }
    return storageValue(st, c);
}

template <class P>
ResultSet runQuery(sqlite3* db, const QString& sql, const P& params)
{
    Stmt s(db, sql);
    s.bind(params);
    ResultSet r;
    const int n = sqlite3_column_count(s.get());
    QStringList names;
    QVector<Affinity> aff;
    for (int c = 0; c < n; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(s.get(), c));
        aff << declaredAffinity(sqlite3_column_decltype(s.get(), c));
    }
    r.setColumns(names);
    // A text equal to the one above it in its column shares that value: long results repeat
    // names, batches, dates and dashes row after row, and each copy would be its own string.
    struct Above {
        QByteArray bytes;
        QVariant value;
        // Tells "nothing seen yet" from an empty text. Without it a first cell of '' would match
        // the empty bytes, and the row would get an invalid value instead of an empty string.
        bool set = false;
    };
    QVector<Above> above(n);
    while (!s.step()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            // NULLs and numbers in a text column take the general path and leave above untouched,
            // so in "A", NULL, "A" the third cell still shares the first one's string.
            if (aff[c] != Affinity::Text || sqlite3_column_type(s.get(), c) != SQLITE_TEXT) {
                row << columnValue(s.get(), c, aff[c]);
                continue;
            }
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
            const int len = sqlite3_column_bytes(s.get(), c);
            Above& a = above[c];
            if (!a.set || a.bytes.size() != len || memcmp(a.bytes.constData(), p, size_t(len)) != 0) {
                a.bytes = QByteArray(p, len);
                a.value = QVariant(QString::fromUtf8(p, len));
                a.set = true;
            }
            row << a.value;
        }
        r.appendRow(std::move(row));
    }
    return r;
}

template <class P>
void runExec(sqlite3* db, const QString& sql, const P& params)
{
    Stmt s(db, sql);
    s.bind(params);
    while (!s.step()) {
    }
}

}  // namespace

// ---- SqliteDb -------------------------------------------------------------------------------

struct SqliteDb::Prepared::Impl {
    Impl(sqlite3* db, const QString& sql) : st(db, sql) {}
    Stmt st;
};

SqliteDb::Prepared::Prepared(SqliteDb& db, const QString& sql) : d_(std::make_unique<Impl>(db.db_, sql)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
SqliteDb::Prepared::~Prepared() = default;

void SqliteDb::Prepared::exec(const QVariantList& params)
{
    sqlite3_stmt* st = d_->st.get();
    // The engine refuses new values on a statement that has been stepped and not reset. Doing it
    // at the start also makes the statement usable again after a run that threw.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    d_->st.bind(params);
    while (!d_->st.step()) {
    }
}

SqliteDb::~SqliteDb()
{
    close();
}

void SqliteDb::open(const QString& path, const QByteArray& key, bool create)
{
    close();
    // Without a key the engine would read and write the file in the clear.
    if (key.isEmpty())
        throw DbError(QStringLiteral("no database key given for %1").arg(path));
    // One thread at a time uses a connection (the data module's lock): the engine's own lock
    // around every call would only cost time, most of all per column of a long result.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; it carries the message and
        // still has to be closed.
        const QString m = engineMessage(db);
        sqlite3_close(db);
        throw DbError(m + QStringLiteral(" (") + path + QStringLiteral(")"));
    }
    // Has to come before the first read or write of the file, since the pages cannot be decoded
    // without it.
    rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw DbError(QStringLiteral("the database key was not accepted (%1)").arg(path));
    }
    // A wrong key or a foreign file shows at the first read of the schema.
    try {
        runQuery(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), QVariantList());
        runExec(db, QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB), QVariantList());
    } catch (...) {
        // The statements of the two calls are already finalised by unwinding here; sqlite3_close
        // would refuse while one was open. db_ is set only after this block, so a failed open
        // leaves the object closed.
        sqlite3_close(db);
        throw;
    }
    db_ = db;
    path_ = path;
}

void SqliteDb::close()
{
    if (db_) {
        // With the v2 call, a Prepared that is still alive delays the release of the connection
        // until its statement is finalised.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteDb::exec(const QString& sql, const QVariantList& params)
{
    runExec(db_, sql, params);
}

void SqliteDb::exec(const QString& sql, const QVariantMap& params)
{
    runExec(db_, sql, params);
}

ResultSet SqliteDb::query(const QString& sql, const QVariantList& params)
{
    return runQuery(db_, sql, params);
}

ResultSet SqliteDb::query(const QString& sql, const QVariantMap& params)
{
    return runQuery(db_, sql, params);
}

void SqliteDb::forEachRow(const QString& sql, const QVariantList& params,
                          const std::function<void(const RowView&)>& f)
{
    Stmt s(db_, sql);
    s.bind(params);
    // One view serves all rows, reading from the statement's current position. The callback must
    // copy what it wants to keep, because the bytes go away with the next step.
    const RowView row(s.get());
    while (!s.step())
        f(row);
}

bool RowView::isNull(int column) const
{
    return sqlite3_column_type(st_, column) == SQLITE_NULL;
}

qint64 RowView::int64(int column) const
{
    return sqlite3_column_int64(st_, column);
}

QByteArrayView RowView::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    // A NULL cell gives a null view, an empty text a view of length 0 with a pointer.
    return p ? QByteArrayView(p, sqlite3_column_bytes(st_, column)) : QByteArrayView();
}

qint64 SqliteDb::totalChanges() const
{
    return db_ ? sqlite3_total_changes(db_) : 0;
}

qint64 SqliteDb::lastInsertRowId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqliteDb::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

bool SqliteDb::inTransaction() const
{
    // SQLite switches autocommit off at BEGIN and on again at COMMIT or ROLLBACK, including a
    // rollback it does itself after some errors.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

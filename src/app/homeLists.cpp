#include "app/homeLists.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>
#include <mutex>

#include <sqlcipher/sqlite3.h>

#include "db/dataModuleUnit1.h"

namespace homelists {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDate dateOf(const QString& text) { return QDate::fromString(text.left(10), kDateFormat); }

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    QByteArrayView text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? QByteArrayView(p, sqlite3_column_bytes(st_, col)) : QByteArrayView();
    }
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    qint64 int64(int col) const { return sqlite3_column_int64(st_, col); }

private:
    [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(db_))); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Steps through the whole result of sql under the lock, giving each row to f; nothing is kept open.
template <class F>
void eachRow(const char* sql, F&& f)
{
    std::lock_guard<std::recursive_mutex> g(DataModule1->lock());
    if (!DataModule1->connected())
        DataModule1->connect();
    Statement st(DataModule1->BenDataBase().handle(), sql);
    while (st.step())
        f(st);
}

// For each name, the day its running stock last went from at least baoyin (or from nothing)
// to below it. Day sums only: a dip and recovery within one day does not count.
void fillSince(QVector<LowStockRow>& rows)
{
    if (rows.isEmpty())
        return;
    QHash<QByteArray, int> byName;
    for (int i = 0; i < rows.size(); ++i)
        byName.insert(rows[i].cname.toUtf8(), i);
    QVector<QHash<QByteArray, qint64>> days(rows.size());  // date text -> sum, per row
    QByteArray name, date;
    eachRow("select cname, rikaudate, su from rikau_n", [&](const Statement& st) {
        name.truncate(0);  // keeps the buffer
        name.append(st.text(0));
        const auto it = byName.constFind(name);
        if (it == byName.cend())
            return;
        date.truncate(0);
        date.append(st.text(1));
        days[*it][date] += st.int64(2);
    });

    for (int i = 0; i < rows.size(); ++i) {
        LowStockRow& row = rows[i];
        QList<QByteArray> dates = days[i].keys();
        std::sort(dates.begin(), dates.end());  // a missing date first
        qint64 balance = 0;
        bool below = true;
        for (const QByteArray& d : dates) {
            balance += days[i].value(d);
            const bool nowBelow = balance < row.baoyin;
            if (nowBelow && (!below || !row.since.isValid()))
                row.since = dateOf(QString::fromUtf8(d));
            below = nowBelow;
        }
    }
}

// Quantities stand right-aligned, as in the grids.
void setRows(QTreeWidget* list, const QVector<QStringList>& rows, std::initializer_list<int> quantities)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& texts : rows) {
        auto* item = new QTreeWidgetItem(texts);
        for (int c : quantities)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    list->addTopLevelItems(items);
}

}  // namespace

QVector<BatchStock> batchStock()
{
    struct Sum {
        qint64 rest = 0;
        QByteArray expiry;
        bool hasExpiry = false;
    };
    // Name and batch, a zero byte between them.
    QHash<QByteArray, Sum> sums;
    QByteArray key;
    eachRow("select cname, yibinho, jisixio, su from rikau_n", [&](const Statement& st) {
        key.truncate(0);  // keeps the buffer
        key.append(st.text(0));
        key.append('\0');
        key.append(st.text(1));
        Sum& s = sums[key];
        s.rest += st.int64(3);
        if (!st.isNull(2)) {
            const QByteArrayView e = st.text(2);
            if (!s.hasExpiry || e < QByteArrayView(s.expiry)) {
                s.expiry = e.toByteArray();
                s.hasExpiry = true;
            }
        }
    });
    QVector<BatchStock> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const qsizetype zero = it.key().indexOf('\0');
        BatchStock b;
        b.cname = QString::fromUtf8(it.key().left(zero));
        b.yibinho = QString::fromUtf8(it.key().mid(zero + 1));
        if (it->hasExpiry)
            b.jisixio = dateOf(QString::fromUtf8(it->expiry));
        b.rest = it->rest;
        out << b;
    }
    return out;
}

QVector<LowStockRow> lowStock(const QVector<BatchStock>& batches)
{
    QHash<QString, qint64> stock;
    for (const BatchStock& b : batches)
        stock[b.cname] += b.rest;

    std::lock_guard<std::recursive_mutex> g(DataModule1->lock());
    const ResultSet types = DataModule1->query(
        QStringLiteral("select z.cname, z.yimztye, z.baoyin from sanbintype_zi z "
                       "where z.baoyin > ? and z.ID = (select min(x.ID) from sanbintype_zi x where x.cname = z.cname) "
                       "order by (select min(c.clindex) from sanbintype c where c.yimztye = z.yimztye), "
                       "z.clindex, z.ID"),
        {0});
    QVector<LowStockRow> rows;
    for (int i = 0; i < types.rowCount(); ++i) {
        LowStockRow row;
        row.cname = types.value(i, 0).toString();
        row.category = types.value(i, 1).toString();
        row.baoyin = types.value(i, 2).toLongLong();
        row.rest = stock.value(row.cname, 0);
        if (row.rest < row.baoyin)
            rows << row;
    }
    fillSince(rows);
    return rows;
}

QVector<ExpiringRow> expiring(const QVector<BatchStock>& batches, const QDate& today, int days)
{
    const QDate last = today.addDays(qMax(0, days));
    QVector<ExpiringRow> rows;
    for (const BatchStock& b : batches)
        if (b.rest > 0 && b.jisixio.isValid() && b.jisixio <= last)
            rows << ExpiringRow{b.cname, b.yibinho, QString(), b.jisixio, b.rest};
    std::sort(rows.begin(), rows.end(), [](const ExpiringRow& a, const ExpiringRow& b) {
        if (a.jisixio != b.jisixio)
            return a.jisixio < b.jisixio;
        if (a.cname != b.cname)
            return a.cname < b.cname;
        return a.yibinho < b.yibinho;
    });
    if (rows.isEmpty())
        return rows;

    const ResultSet types = DataModule1->query(QStringLiteral("select cname, yimztye from sanbintype_zi order by ID desc"));
    QHash<QString, QString> category;  // the first type of a name wins
    for (int i = 0; i < types.rowCount(); ++i)
        category.insert(types.value(i, 0).toString(), types.value(i, 1).toString());
    for (ExpiringRow& r : rows)
        r.category = category.value(r.cname);
    return rows;
}

QString expiryRemark(const QDate& jisixio, const QDate& today)
{
    const qint64 left = today.daysTo(jisixio);
    if (left < 0)
        return QStringLiteral("已过期");
    if (left == 0)
        return QStringLiteral("今天过期");
    return QStringLiteral("还有%1天过期").arg(left);
}

void fill(QTreeWidget* low, QTreeWidget* soon, const QDate& today, int days)
{
    low->clear();
    soon->clear();
    QVector<LowStockRow> lowRows;
    QVector<ExpiringRow> soonRows;
    {
        std::lock_guard<std::recursive_mutex> g(DataModule1->lock());
        const QVector<BatchStock> batches = batchStock();
        lowRows = lowStock(batches);
        soonRows = expiring(batches, today, days);
    }

    QVector<QStringList> texts;
    for (const LowStockRow& r : lowRows)
        texts << QStringList{r.cname, r.category, QString::number(r.baoyin), QString::number(r.rest),
                             (r.since.isValid() ? r.since : today).toString(kDateFormat)};
    setRows(low, texts, {2, 3});

    texts.clear();
    for (const ExpiringRow& r : soonRows)
        texts << QStringList{r.cname, r.category, r.jisixio.toString(kDateFormat), QString::number(r.rest),
                             expiryRemark(r.jisixio, today)};
    setRows(soon, texts, {3});
}

}  // namespace homelists

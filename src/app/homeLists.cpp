/*
 * Works out both home page lists from a single pass over the journal. readJournal sums su per
 * batch and, per name, per day; batchesOf turns the batch sums into records, lowStockOf adds them
 * up by name and uses the day sums to date the shortage, and expiring filters the same records by
 * date. fill runs these steps under one hold, so both lists describe the same state of the data.
 * Filled remembers the change count, day and warning days of the last successful fill and skips
 * the work while all three are unchanged.
 */
#include "app/homeLists.h"

#include <QHash>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "db/dataModuleUnit1.h"
#include "platform/dateformats.h"

namespace homelists {

namespace {

// Replaces the bytes, keeping the buffer.
void setBytes(QByteArray& to, QByteArrayView from)
{
    to.truncate(0);
    to.append(from);
}

// The texts of a row are short: compared inline.
bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Batch sums and, per name, the day sums of one pass over the journal.
struct JournalPass {
    struct Batch {
        qint64 rest = 0;
        QByteArray expiry;
        // Tells a batch with no expiry seen so far from one whose stored expiry is an empty text.
        bool hasExpiry = false;
    };
    // The zero byte keeps pairs apart that would join to the same text, such as "AB" with "C" and
    // "A" with "BC".
    QHash<QByteArray, Batch> batches;                       // name, a zero byte, batch
    QHash<QByteArray, QHash<QByteArray, qint64>> days;      // name -> date text -> sum
};

// One read of rikau_n (the engine reads it from the index on cname and rikaudate, which holds
// these columns): grouping a large journal in SQL would sort it.
JournalPass readJournal()
{
    JournalPass pass;
    TDataModule1::Locked locked(*DataModule1);
    QByteArray key, name, date;
    // These pointers lead into the hashes of pass, and a QHash insertion may move its values. That
    // is why each hash gains an entry only in the statement that also reassigns the pointer into
    // it, and why a new name drops both batch and day. Keep to this when adding insertions.
    QHash<QByteArray, qint64>* nameDays = nullptr;
    JournalPass::Batch* batch = nullptr;
    qint64* day = nullptr;
    locked.db().forEachRow(QStringLiteral("select cname, yibinho, jisixio, rikaudate, su from rikau_n"), {},
                           [&](const RowView& row) {
                               const QByteArrayView n = row.text(0);
                               if (!nameDays || !same(n, name)) {
                                   setBytes(name, n);
                                   nameDays = &pass.days[name];
                                   batch = nullptr;
                                   day = nullptr;
                               }
                               // While batch is set, key begins with the current name and a zero
                               // byte, so the slice from name.size() + 1 is the batch text of the
                               // previous lookup.
                               const QByteArrayView b = row.text(1);
                               // Rows of one batch often follow each other: skip the lookup then.
                               if (!batch || !same(QByteArrayView(key).sliced(name.size() + 1), b)) {
                                   setBytes(key, name);
                                   key.append('\0');
                                   key.append(b);
                                   batch = &pass.batches[key];
                               }
                               const qint64 su = row.int64(4);
                               batch->rest += su;
                               // Rows without an expiry still count in rest but do not touch the
                               // date. The earliest date is found by comparing bytes, which relies
                               // on stored dates sorting as text in order of time.
                               if (!row.isNull(2)) {
                                   const QByteArrayView e = row.text(2);
                                   if (!batch->hasExpiry ||
                                       (!same(e, batch->expiry) && e < QByteArrayView(batch->expiry))) {
                                       setBytes(batch->expiry, e);
                                       batch->hasExpiry = true;
                                   }
                               }
                               // Rows of one day follow each other in index order.
                               const QByteArrayView d = row.text(3);
                               if (!day || !same(d, date)) {
                                   setBytes(date, d);
                                   day = &(*nameDays)[date];
                               }
                               *day += su;
                           });
    return pass;
}

QVector<BatchStock> batchesOf(const JournalPass& pass)
{
    QVector<BatchStock> out;
    out.reserve(pass.batches.size());
    for (auto it = pass.batches.cbegin(); it != pass.batches.cend(); ++it) {
        // The first zero byte ends the name, and what follows is the batch, which may be empty.
        const qsizetype zero = it.key().indexOf('\0');
        BatchStock b;
        b.cname = QString::fromUtf8(it.key().left(zero));
        b.yibinho = QString::fromUtf8(it.key().mid(zero + 1));
        if (it->hasExpiry)
            b.jisixio = dateformats::storedDate(QString::fromUtf8(it->expiry));
        b.rest = it->rest;
        out << b;
    }
    return out;
}

// For each name, the day its running stock last went from at least baoyin (or from nothing)
// to below it. Day sums only: a dip and recovery within one day does not count.
void fillSince(QVector<LowStockRow>& rows, const JournalPass& pass)
{
    for (LowStockRow& row : rows) {
        // The day sums are keyed by UTF-8 bytes, hence toUtf8. A name without journal rows gets an
        // empty hash, so the loop does nothing and since stays invalid.
        const QHash<QByteArray, qint64> days = pass.days.value(row.cname.toUtf8());
        QList<QByteArray> dates = days.keys();
        std::sort(dates.begin(), dates.end());  // a missing date first
        // With baoyin 10 and day sums +20, -15, +10, -8 the balance runs 20, 5, 15, 7, so since is
        // set on the second day and moved to the fourth. With +5, -2 it is below from the start:
        // the first day is taken and the second keeps it. If the first day has no valid date, the
        // next day still below supplies one.
        qint64 balance = 0;
        bool below = true;
        for (const QByteArray& d : dates) {
            balance += days.value(d);
            const bool nowBelow = balance < row.baoyin;
            if (nowBelow && (!below || !row.since.isValid()))
                row.since = dateformats::storedDate(QString::fromUtf8(d));
            below = nowBelow;
        }
    }
}

QVector<LowStockRow> lowStockOf(const QVector<BatchStock>& batches, const JournalPass& pass);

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
    // The tree takes ownership of the items; adding them in one call avoids a separate insertion
    // per row.
    list->addTopLevelItems(items);
}

}  // namespace

QVector<BatchStock> batchStock()
{
    return batchesOf(readJournal());
}

QVector<LowStockRow> lowStock(const QVector<BatchStock>& batches)
{
    // rest comes from the batches passed in, while since comes from a new reading of the journal.
    // fill calls lowStockOf directly with its own pass and so reads the journal once.
    return lowStockOf(batches, readJournal());
}

namespace {

QVector<LowStockRow> lowStockOf(const QVector<BatchStock>& batches, const JournalPass& pass)
{
    QHash<QString, qint64> stock;
    for (const BatchStock& b : batches)
        stock[b.cname] += b.rest;

    // fill arrives here with its own hold still open, so holds nest on that path.
    const TDataModule1::Hold held = DataModule1->hold();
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
        // A type whose name has no journal rows counts as 0 in stock, and since baoyin is above 0
        // it is listed.
        row.rest = stock.value(row.cname, 0);
        if (row.rest < row.baoyin)
            rows << row;
    }
    fillSince(rows, pass);
    return rows;
}

}  // namespace

QVector<ExpiringRow> expiring(const QVector<BatchStock>& batches, const QDate& today, int days)
{
    // A negative warning period counts as 0, which still lists batches expiring today or earlier.
    // The last day is included: 30 days from 1 March reaches 31 March.
    const QDate last = today.addDays(qMax(0, days));
    QVector<ExpiringRow> rows;
    for (const BatchStock& b : batches)
        if (b.rest > 0 && b.jisixio.isValid() && b.jisixio <= last)
            rows << ExpiringRow{b.cname, b.yibinho, QString(), b.jisixio, b.rest};
    // The batches come in hash order, which is not stable between runs; name and batch as further
    // keys give equal dates a fixed order.
    std::sort(rows.begin(), rows.end(), [](const ExpiringRow& a, const ExpiringRow& b) {
        if (a.jisixio != b.jisixio)
            return a.jisixio < b.jisixio;
        if (a.cname != b.cname)
            return a.cname < b.cname;
        return a.yibinho < b.yibinho;
    });
    if (rows.isEmpty())
        return rows;

    // insert replaces an earlier value, so descending IDs leave the lowest one standing: for IDs 7
    // and 3 of one name, 3 is inserted last and stays.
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
    // Cleared before anything can throw, so a failed reading leaves the lists empty instead of
    // showing old rows.
    low->clear();
    soon->clear();
    QVector<LowStockRow> lowRows;
    QVector<ExpiringRow> soonRows;
    {
        // The hold lasts to the end of this block and is released before the tree items are built.
        const TDataModule1::Hold held = DataModule1->hold();
        const JournalPass pass = readJournal();
        const QVector<BatchStock> batches = batchesOf(pass);
        lowRows = lowStockOf(batches, pass);
        soonRows = expiring(batches, today, days);
    }

    QVector<QStringList> texts;
    for (const LowStockRow& r : lowRows)
        texts << QStringList{r.cname, r.category, QString::number(r.baoyin), QString::number(r.rest),
                             dateformats::storedDateText(r.since.isValid() ? r.since : today)};
    setRows(low, texts, {2, 3});

    texts.clear();
    for (const ExpiringRow& r : soonRows)
        texts << QStringList{r.cname, r.category, dateformats::storedDateText(r.jisixio), QString::number(r.rest),
                             expiryRemark(r.jisixio, today)};
    setRows(soon, texts, {3});
}

}  // namespace homelists

namespace homelists {

bool Filled::refresh(QTreeWidget* low, QTreeWidget* soon, const QDate& today, int days)
{
    const quint64 count = TDataModule1::changeCount();
    if (valid_ && count == count_ && today == today_ && days == days_)
        return false;
    // Marked invalid first: if fill throws, the next call tries again even though the count, day
    // and warning days are the same.
    valid_ = false;
    fill(low, soon, today, days);
    count_ = TDataModule1::changeCount();  // connecting during the fill moves it
    today_ = today;
    days_ = days;
    valid_ = true;
    return true;
}

}  // namespace homelists

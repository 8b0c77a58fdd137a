#pragma once
// The two lists of the home page: vaccines whose stock lies below their reminder quantity,
// and batches in stock that expire soon or have expired.
#include <QDate>
#include <QString>
#include <QVector>

class QTreeWidget;

namespace homelists {

// Stock of one batch (cname and yibinho) over the whole journal.
struct BatchStock {
    QString cname;
    QString yibinho;
    QDate jisixio;  // earliest expiry its rows hold; invalid when none
    qint64 rest = 0;
};

struct LowStockRow {
    QString cname;
    QString category;  // yimztye of the vaccine type
    qint64 baoyin = 0;
    qint64 rest = 0;
    QDate since;  // day the stock last fell below baoyin; invalid when no dated movement tells
};

struct ExpiringRow {
    QString cname;
    QString yibinho;
    QString category;  // empty when no vaccine type has the name
    QDate jisixio;
    qint64 rest = 0;
};

// One pass over rikau_n. Throws DbError.
QVector<BatchStock> batchStock();

// Vaccine types with baoyin > 0 whose stock (the sum of their batches) is below it, in
// category and vaccine order; the first type (lowest ID) of a name stands for it. Throws DbError.
QVector<LowStockRow> lowStock(const QVector<BatchStock>& batches);

// Batches with stock above 0 whose expiry is at most `days` days after today, or passed;
// soonest first. Throws DbError.
QVector<ExpiringRow> expiring(const QVector<BatchStock>& batches, const QDate& today, int days);

// "已过期", "今天过期" or "还有N天过期".
QString expiryRemark(const QDate& jisixio, const QDate& today);

// Refills both lists from one consistent reading; the start-reminder time of a vaccine without
// dated movements is today. Throws DbError, and the lists are then left empty.
void fill(QTreeWidget* low, QTreeWidget* soon, const QDate& today, int days);

// The lists as last filled: refilled only when the database changed (the data module's change
// count moved), the day changed or the warning days differ.
class Filled {
public:
    // True when it filled the lists. Throws DbError, and the lists are then left empty.
    bool refresh(QTreeWidget* low, QTreeWidget* soon, const QDate& today, int days);

private:
    bool valid_ = false;
    quint64 count_ = 0;
    QDate today_;
    int days_ = 0;
};

}  // namespace homelists

#pragma once
// The rules every change of the stock journal keeps, whichever window makes it: no batch falls
// below zero, the one way confirmed journal rows are changed or deleted, the largest quantity a
// quantity box takes, and date boxes that refuse a typed day that does not exist.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QLineEdit;
class QWidget;

namespace stockrules {

// ---- the below-zero rule --------------------------------------------------------------------

// One batch of one vaccine.
struct Batch {
    QString name;   // cname
    QString batch;  // yibinho
    bool operator==(const Batch& o) const { return name == o.name && batch == o.batch; }
};
inline size_t qHash(const Batch& b, size_t seed = 0)
{
    return ::qHash(b.name, seed) ^ (::qHash(b.batch, seed) * 31);
}

// A write after which a batch would hold less than nothing; the write was rolled back.
struct BelowZero {
    QString name;
    QString batch;
    qint64 before = 0;  // the batch's rest before the write
    qint64 after = 0;   // what it would have been
};

// The journal rest (sum of su) of each batch.
QHash<Batch, qint64> restsOf(const QList<Batch>& batches);
// Throws BelowZero for the first batch (in the order given) whose journal rest is now below zero
// and below its rest before; a batch that was short already may stay as short, never get shorter.
void refuseBelowZero(const QList<Batch>& batches, const QHash<Batch, qint64>& before);

// ---- changing and deleting confirmed journal rows --------------------------------------------

enum class Edit { Change, Delete };
enum class Outcome { Written, NoRow, Refused };

// "流感疫苗 批号LG01 现在剩余120，修改后将剩余-290；剩余数量不能小于0，不能修改！"
QString belowZeroText(const BelowZero& e, Edit edit);

// Runs `write` (the statements, the log row, the batch master) in one transaction and keeps the
// below-zero rule over every batch that the journal rows `where` (an SQL condition on rikau_n
// with bound values) belong to before or after it. With no such row nothing runs. Throws
// BelowZero or DbError, and then nothing is written.
Outcome writeJournalRows(const QString& where, const QVariantList& params, const std::function<void()>& write);

// writeJournalRows with its failures shown on the page: a refusal names the vaccine and batch, a
// database error gives its message.
Outcome writeJournalRowsOnPage(QWidget* page, Edit edit, const QString& where, const QVariantList& params,
                               const std::function<void()>& write);

// Deletes one journal row by its ID, writing `log` first (when set) in the same transaction.
Outcome deleteJournalRowOnPage(QWidget* page, const QVariant& id, const std::function<void()>& log = {});

// ---- quantity boxes -------------------------------------------------------------------------

// The largest quantity a quantity box takes.
inline constexpr int kLargestQuantity = 999999999;

enum class Quantity { Whole, NotWhole, TooLarge };
// Digits (after a "-" when negative numbers are allowed), surrounding blanks allowed; a number
// beyond kLargestQuantity either way is TooLarge.
Quantity readQuantity(const QString& text, int* out, bool negativeAllowed = false);
// "进库数量不能大于999999999！"
QString tooLargeText(const QString& caption);
// The box says the largest quantity it takes (its tool tip).
void markQuantityBox(QLineEdit* box);

// ---- date boxes -----------------------------------------------------------------------------

// Every date box of the dialog refuses a typed day that does not exist ("2026-02-30"): the
// operator is told and the box goes back to the date it had when the typing began.
void guardTypedDates(QWidget* dialog);

}  // namespace stockrules

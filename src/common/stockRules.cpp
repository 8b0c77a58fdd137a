#include "common/stockRules.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include "db/dataModuleUnit1.h"
#include "platform/ui.h"

namespace stockrules {

namespace {

// The quantity the rows `where` put into each batch.
QHash<Batch, qint64> quantitiesOf(const QString& where, const QVariantList& params, QList<Batch>* order)
{
    const ResultSet r = DataModule1->query(
        QStringLiteral("select cname, yibinho, coalesce(sum(su), 0) from rikau_n where %1 group by cname, yibinho").arg(where),
        params);
    QHash<Batch, qint64> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QVariant name = r.value(i, 0), batch = r.value(i, 1);
        const Batch b{name.isNull() ? QString() : name.toString(), batch.isNull() ? QString() : batch.toString()};
        out.insert(b, r.value(i, 2).toLongLong());
        if (!order->contains(b))
            *order << b;
    }
    return out;
}

qint64 restOf(const Batch& b)
{
    // A batch number the journal holds as null is its own batch.
    const QString sql = b.batch.isNull()
                            ? QStringLiteral("select coalesce(sum(su), 0) from rikau_n where +cname = ? and yibinho is null")
                            : QStringLiteral("select coalesce(sum(su), 0) from rikau_n where +cname = ? and yibinho = ?");
    const QVariantList params = b.batch.isNull() ? QVariantList{b.name} : QVariantList{b.name, b.batch};
    return DataModule1->query(sql, params).value(0, 0).toLongLong();
}

}  // namespace

// ---- the below-zero rule --------------------------------------------------------------------

QHash<Batch, qint64> restsOf(const QList<Batch>& batches)
{
    QHash<Batch, qint64> out;
    for (const Batch& b : batches)
        if (!out.contains(b))
            out.insert(b, restOf(b));
    return out;
}

void refuseBelowZero(const QList<Batch>& batches, const QHash<Batch, qint64>& before)
{
    for (const Batch& b : batches) {
        const qint64 was = before.value(b, 0);
        const qint64 now = restOf(b);
        if (now < 0 && now < was)
            throw BelowZero{b.name, b.batch, was, now};
    }
}

// ---- changing and deleting confirmed journal rows --------------------------------------------

QString belowZeroText(const BelowZero& e, Edit edit)
{
    const QString verb = edit == Edit::Change ? QStringLiteral("修改") : QStringLiteral("删除");
    return QStringLiteral("%1 批号%2 现在剩余%3，%4后将剩余%5；剩余数量不能小于0，不能%4！")
        .arg(e.name, e.batch)
        .arg(e.before)
        .arg(verb)
        .arg(e.after);
}

Outcome writeJournalRows(const QString& where, const QVariantList& params, const std::function<void()>& write)
{
    Outcome outcome = Outcome::Written;
    DataModule1->transaction([&] {
        QList<Batch> batches;
        const QHash<Batch, qint64> was = quantitiesOf(where, params, &batches);
        if (batches.isEmpty()) {
            outcome = Outcome::NoRow;
            return;
        }
        write();
        // A row moved to another batch takes its quantity there: each batch's rest before is its
        // rest now less what the rows put there now plus what they put there before.
        const QHash<Batch, qint64> is = quantitiesOf(where, params, &batches);
        QHash<Batch, qint64> before;
        for (const Batch& b : batches)
            before.insert(b, restOf(b) - is.value(b) + was.value(b));
        refuseBelowZero(batches, before);
    });
    return outcome;
}

Outcome writeJournalRowsOnPage(QWidget* page, Edit edit, const QString& where, const QVariantList& params,
                               const std::function<void()>& write)
{
    try {
        return writeJournalRows(where, params, write);
    } catch (const BelowZero& e) {
        ui::info(page, belowZeroText(e, edit));
    } catch (const DbError& e) {
        ui::error(page, e.message());
    }
    return Outcome::Refused;
}

Outcome deleteJournalRowOnPage(QWidget* page, const QVariant& id, const std::function<void()>& log)
{
    return writeJournalRowsOnPage(page, Edit::Delete, QStringLiteral("ID = ?"), {id}, [&] {
        if (log)
            log();
        DataModule1->exec(QStringLiteral("delete from rikau_n where ID = ?"), {id});
    });
}

// ---- quantity boxes -------------------------------------------------------------------------

Quantity readQuantity(const QString& text, int* out, bool negativeAllowed)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression signedDigits(QStringLiteral("^-?[0-9]+$"));
    const QString t = text.trimmed();
    if (!(negativeAllowed ? signedDigits : digits).match(t).hasMatch())
        return Quantity::NotWhole;
    // Leading zeros do not make a number large.
    const bool negative = t.startsWith(QLatin1Char('-'));
    QString magnitude = t.mid(negative ? 1 : 0);
    while (magnitude.size() > 1 && magnitude.startsWith(QLatin1Char('0')))
        magnitude.remove(0, 1);
    if (magnitude.size() > 9 || magnitude.toLongLong() > kLargestQuantity)
        return Quantity::TooLarge;
    if (out)
        *out = int(negative ? -magnitude.toLongLong() : magnitude.toLongLong());
    return Quantity::Whole;
}

QString tooLargeText(const QString& caption)
{
    return caption + QStringLiteral("不能大于%1！").arg(kLargestQuantity);
}

void markQuantityBox(QLineEdit* box)
{
    box->setToolTip(QStringLiteral("最大%1").arg(kLargestQuantity));
}

// ---- date boxes -----------------------------------------------------------------------------

namespace {

// Watches the date boxes of one dialog. Qt drops a digit that would make a day that does not
// exist and leaves the part typed so far ("2026-02-30" becomes 2026-02-03); the watcher sees the
// dropped digit and refuses the whole date instead.
class TypedDateGuard : public QObject {
public:
    explicit TypedDateGuard(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QDateEdit*>(o);
        if (!box)
            return false;
        if (e->type() == QEvent::FocusIn) {
            Fstart = box->date();
            Fsection = QDateTimeEdit::NoSection;
            Ftyped.clear();
            return false;
        }
        if (e->type() != QEvent::KeyPress || Fbusy)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool advanced = FjustAdvanced;
        FjustAdvanced = false;
        // A separator typed after a part that moved on by itself would skip the next part.
        if (advanced && (k->text() == QLatin1String("-") || k->text() == QLatin1String("/") ||
                         k->text() == QLatin1String(".")))
            return true;
        if (k->text().size() != 1 || !k->text().at(0).isDigit())
            return false;
        const QDateTimeEdit::Section section = box->currentSection();
        if (section != Fsection) {
            Fsection = section;
            Ftyped.clear();
        }
        auto* line = box->findChild<QLineEdit*>();
        const QString textBefore = line ? line->text() : QString();
        Fbusy = true;
        static_cast<QObject*>(box)->event(e);
        Fbusy = false;
        const QString tried = Ftyped + k->text();
        const int width = section == QDateTimeEdit::YearSection ? 4 : 2;
        const bool dateSection = section == QDateTimeEdit::YearSection || section == QDateTimeEdit::MonthSection ||
                                 section == QDateTimeEdit::DaySection;
        if (line && line->text() == textBefore && dateSection && tried.size() <= width) {
            // The digit was dropped: no date has that day (or month).
            QString year = box->sectionText(QDateTimeEdit::YearSection);
            QString month = box->sectionText(QDateTimeEdit::MonthSection);
            QString day = box->sectionText(QDateTimeEdit::DaySection);
            (section == QDateTimeEdit::YearSection ? year : section == QDateTimeEdit::MonthSection ? month : day) =
                tried;
            Ftyped.clear();
            // Dropped for another reason (outside the box's range, say): Qt's way stands.
            if (QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
                return true;
            const QDate back = Fstart.isValid() ? Fstart : box->date();
            ui::info(box->window(), QStringLiteral("日期“%1-%2-%3”不存在，请重新输入！").arg(year, month, day));
            box->setDate(back);
            Fsection = QDateTimeEdit::NoSection;
            return true;
        }
        // A section that moved on starts a new number.
        if (box->currentSection() != section) {
            Fsection = box->currentSection();
            Ftyped.clear();
            FjustAdvanced = true;
        } else {
            Ftyped = tried;
        }
        return true;
    }

private:
    QDate Fstart;  // the box's date when the typing began
    QDateTimeEdit::Section Fsection = QDateTimeEdit::NoSection;
    QString Ftyped;  // digits typed into that section
    bool Fbusy = false;
    bool FjustAdvanced = false;  // the last digit filled its part and the next one took over
};

}  // namespace

void guardTypedDates(QWidget* dialog)
{
    auto* guard = new TypedDateGuard(dialog);
    for (QDateEdit* box : dialog->findChildren<QDateEdit*>())
        box->installEventFilter(guard);
}

}  // namespace stockrules

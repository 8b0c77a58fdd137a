#include "app/outNotes.h"

#include <QMap>
#include <algorithm>

#include "db/dataModuleUnit1.h"
#include "platform/dateformats.h"

namespace outnotes {

namespace {

const int kTypes[] = {3, 4, 6, 8};
// A year bound is a whole date, never four digits alone, which the column's numeric affinity
// would turn into a number.
using dateformats::kNoDateBelow;
constexpr int kMaxSteps = 10000;  // of the search for years, against texts that are no dates
constexpr int kNumbersPerRead = 500;

// The first row of every note of the numbers picked by `which`; "+ricutype" keeps the planner on
// the index on (ricudanho, ricutype, rikaudate).
QString firstRowsSql(const QString& which)
{
    return QStringLiteral("select min(ID) as ID, ricudanho, rikaudate, strftime('%Y', rikaudate) as y, "
                          "strftime('%m', rikaudate) as m from rikau_n where +ricutype in (3,4,6,8) and %1 "
                          "group by ricudanho order by rikaudate, 1")
        .arg(which);
}

QString yearStart(int year)
{
    return QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'));
}

// The bound above the dates of the year.
QString yearEnd(int year)
{
    return year < 9999 ? yearStart(year + 1) : QStringLiteral("9999.");
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Rows of the first-row query whose first row has a date.
void appendNotes(QVector<Note>& out, const ResultSet& rows)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant y = rows.value(r, 3);
        if (y.isNull() || y.toString().isEmpty() || rows.value(r, 0).isNull())
            continue;
        out.append(Note{rows.value(r, 1).toString(), rows.value(r, 2).toString(), rows.value(r, 0).toLongLong(),
                        y.toInt(), rows.value(r, 4).toInt()});
    }
}

// The note of the rows without a number, when they have a first row with a date.
QVector<Note> unnumbered()
{
    QVector<Note> out;
    appendNotes(out, DataModule1->query(
                         QStringLiteral("select min(ID), ricudanho, rikaudate, strftime('%Y', rikaudate), "
                                        "strftime('%m', rikaudate) from rikau_n where ricudanho is null "
                                        "and +ricutype in (3,4,6,8)")));
    return out;
}

void sortByFirstRow(QVector<Note>& notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
}

// Whether a note with a number has its first row in the year.
bool startsANote(const Year& year)
{
    return !DataModule1
                ->query(QStringLiteral("select 1 from rikau_n r where r.ricutype in (3,4,6,8) and r.rikaudate >= ? "
                                       "and r.rikaudate < ? and strftime('%Y', r.rikaudate) = ? "
                                       "and r.ricudanho is not null and not exists (select 1 from rikau_n f where "
                                       "f.ricudanho = r.ricudanho and +f.ricutype in (3,4,6,8) and f.ID < r.ID) limit 1"),
                        {yearStart(year.number), yearEnd(year.number), year.text})
                .isEmpty();
}

}  // namespace

QVector<Year> years()
{
    const TDataModule1::Hold held = DataModule1->hold();
    // Years that hold a row of one of the types: the first date from each year on, type by type.
    QMap<int, QString> candidates;
    for (int type : kTypes) {
        QString from = kNoDateBelow;
        for (int step = 0; step < kMaxSteps; ++step) {
            const QVariant first =
                DataModule1
                    ->query(QStringLiteral("select min(rikaudate) from rikau_n where ricutype = ? and rikaudate >= ?"),
                            {type, from})
                    .value(0, 0);
            if (first.isNull())
                break;
            const QString d = first.toString();
            int digits = 0;
            while (digits < 4 && digits < d.size() && isDigit(d.at(digits)))
                ++digits;
            if (digits == 0)
                break;  // what sorts above the digits is no date
            if (digits < 4) {
                // Past every text that starts as this one does up to its first other character.
                from = d.left(digits) + QChar(d.at(digits).unicode() + 1);
                continue;
            }
            const int year = d.left(4).toInt();
            candidates.insert(year, d.left(4));
            if (year >= 9999)
                break;
            from = yearStart(year + 1);
        }
    }
    QVector<Year> out;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const Year y{it.key(), it.value()};
        if (startsANote(y))
            out.append(y);
    }
    for (const Note& n : unnumbered()) {
        const auto at = std::lower_bound(out.begin(), out.end(), n.year,
                                         [](const Year& y, int year) { return y.number < year; });
        if (at == out.end() || at->number != n.year)
            out.insert(at, Year{n.year, QStringLiteral("%1").arg(n.year, 4, 10, QLatin1Char('0'))});
    }
    return out;
}

QVector<Note> ofYear(const Year& year)
{
    const TDataModule1::Hold held = DataModule1->hold();
    // The numbers with a row in the year, then the first row of each; those of earlier years drop out.
    const ResultSet rows = DataModule1->query(
        firstRowsSql(QStringLiteral("ricudanho in (select ricudanho from rikau_n where ricutype in (3,4,6,8) "
                                    "and rikaudate >= ? and rikaudate < ?)")),
        {yearStart(year.number), yearEnd(year.number)});
    QVector<Note> all;
    appendNotes(all, rows);
    all += unnumbered();
    QVector<Note> out;
    for (const Note& n : all)
        if (n.year == year.number)
            out.append(n);
    sortByFirstRow(out);
    return out;
}

QVector<Note> numbered(const QStringList& numbers)
{
    const TDataModule1::Hold held = DataModule1->hold();
    QVector<Note> out;
    for (qsizetype from = 0; from < numbers.size(); from += kNumbersPerRead) {
        const QStringList part = numbers.mid(from, kNumbersPerRead);
        QStringList marks;
        QVariantList params;
        for (const QString& n : part) {
            marks << QStringLiteral("?");
            params << n;
        }
        appendNotes(out, DataModule1->query(
                             firstRowsSql(QStringLiteral("ricudanho in (%1)").arg(marks.join(QLatin1Char(',')))), params));
    }
    sortByFirstRow(out);
    return out;
}

}  // namespace outnotes

#pragma once
// The out-bound notes of the stock-out page's note tree, read a year at a time. A note is the
// journal rows of one note number among the out-going types 3, 4, 6 and 8; it stands at the
// year and month of its first row (the lowest ID), a row whose date the engine reads as a date.
// Years are text ranges on the stored "yyyy-mm-dd" dates, which the index on (ricutype,
// rikaudate, ricudanho) serves, so that no read takes the whole journal.
#include <QString>
#include <QStringList>
#include <QVector>

namespace outnotes {

struct Year {
    int number = 0;
    QString text;  // the year as the engine's strftime('%Y') writes it
};

struct Note {
    QString number;  // empty for the rows without a number
    QString date;    // the first row's date as stored
    qint64 id = 0;   // the first row's ID
    int year = 0;
    int month = 0;
};

// The years that hold the first row of a note, in order. Throws DbError.
QVector<Year> years();
// The notes whose first row lies in the year, in the order of that row's date and ID. Throws DbError.
QVector<Note> ofYear(const Year& year);
// The notes of these numbers, wherever their first rows lie, in the same order. Throws DbError.
QVector<Note> numbered(const QStringList& numbers);

}  // namespace outnotes

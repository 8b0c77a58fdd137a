/*
 * Holds two sets of formats, each filled from the system locale on first use and handed out by
 * reference, so a change made through process() shows in every later dateText, timeText and
 * dateTimeText call. Stored dates ignore those settings and use the fixed stored format both ways.
 */
#include "platform/dateformats.h"

#include <QLocale>

namespace dateformats {

ProcessFormats& process()
{
    static ProcessFormats f = [] {
        const QLocale l = QLocale::system();
        ProcessFormats p;
        p.shortDateFormat = l.dateFormat(QLocale::ShortFormat);
        p.longDateFormat = l.dateFormat(QLocale::LongFormat);
        p.longTimeFormat = l.timeFormat(QLocale::LongFormat);
        p.timeAMString = l.amText();
        p.timePMString = l.pmText();
        p.dateSeparator = QLatin1Char('/');
        p.timeSeparator = QLatin1Char(':');
        return p;
    }();
    return f;
}

UserLocaleFormats& userLocale()
{
    static UserLocaleFormats f = [] {
        const QLocale l = QLocale::system();
        return UserLocaleFormats{l.dateFormat(QLocale::ShortFormat), l.timeFormat(QLocale::ShortFormat),
                                 l.dateFormat(QLocale::LongFormat)};
    }();
    return f;
}

void broadcastSettingsChange() {}

QString storedDateText(const QDate& d) { return d.toString(kStoredDateFormat); }
// Cutting to ten characters drops a time part: "2024-03-05 14:20:00" is read as 2024-03-05.
QDate storedDate(const QString& text) { return QDate::fromString(text.left(10), kStoredDateFormat); }

QString storedDateOrText(const QString& text)
{
    const QDate d = storedDate(text);
    // Writing the parsed date back is what removes the time; "-" or an empty text comes back
    // unchanged.
    return d.isValid() ? storedDateText(d) : text;
}

QString dateText(const QDate& d) { return d.toString(process().shortDateFormat); }
QString timeText(const QTime& t) { return t.toString(process().longTimeFormat); }
QString dateTimeText(const QDateTime& t)
{
    return dateText(t.date()) + QLatin1Char(' ') + timeText(t.time());
}

}  // namespace dateformats

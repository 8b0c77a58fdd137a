#pragma once
// The process's date and time formats (Qt format strings) and the user locale's formats.
// Linux keeps no per-user locale table that other programs read, so the locale formats are
// held for this process only and the settings-changed broadcast does nothing.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace dateformats {

// The form dates take in the database, its files and its pages; fixed, unlike the process formats.
inline const QString kStoredDateFormat = QStringLiteral("yyyy-MM-dd");

// The lower bound of a range of stored dates: the texts of a date column that are no date
// (empty, "-") sort below it.
inline const QString kNoDateBelow = QStringLiteral("0000-01-01");

// A date in the stored form.
QString storedDateText(const QDate& d);
// The date of a stored date or date-time text (its first ten characters); invalid otherwise.
QDate storedDate(const QString& text);
inline QDate storedDate(const QVariant& v) { return storedDate(v.toString()); }
// The date of a stored date or date-time text in the stored form; a text that is no date stays.
QString storedDateOrText(const QString& text);

// Until the main window sets them, both start from the system locale.
struct ProcessFormats {
    QChar dateSeparator;
    QChar timeSeparator;
    QString shortDateFormat;
    QString longDateFormat;
    QString longTimeFormat;
    QString timeAMString;
    QString timePMString;
};

struct UserLocaleFormats {
    QString shortDate;
    QString time;
    QString longDate;
};

ProcessFormats& process();
UserLocaleFormats& userLocale();

// Tells other programs that the locale settings changed; nothing listens here.
void broadcastSettingsChange();

// Texts in the process formats.
QString dateText(const QDate& d);
QString timeText(const QTime& t);
QString dateTimeText(const QDateTime& t);

}  // namespace dateformats

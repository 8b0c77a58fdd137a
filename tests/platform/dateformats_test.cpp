/*
 * Tests the reading and writing of stored dates, which keep one fixed form, beside dateText, which
 * follows the process-wide short format. The second test changes that shared format and puts the
 * old one back at its end.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/dateformats.h"
#include "platform/ui.h"
#include "support/scriptedui.h"

TEST(StoredDates, ReadStoredDateAndDateTimeTexts)
{
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"2024-03-08", QDate(2024, 3, 8)},
        {"2024-03-08 10:11:12:345", QDate(2024, 3, 8)},
        {"08/03/2024", QDate()},
        {"2024-02-30", QDate()},
        {"", QDate()},
    };
    // A time part is dropped, and an impossible day such as 2024-02-30 gives a null date, as empty
    // text does.
    for (const Case& c : cases)
        EXPECT_EQ(dateformats::storedDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(StoredDates, KeepTheirFormWhateverTheProcessFormat)
{
    dateformats::ProcessFormats& p = dateformats::process();
    const QString old = p.shortDateFormat;
    p.shortDateFormat = QStringLiteral("dd/MM/yy");
    const QDate d(2024, 3, 8);
    EXPECT_EQ(dateformats::storedDateText(d), QStringLiteral("2024-03-08"));
    EXPECT_EQ(dateformats::storedDate(dateformats::storedDateText(d)), d);
    EXPECT_EQ(dateformats::dateText(d), QStringLiteral("08/03/24"));
    p.shortDateFormat = old;
}


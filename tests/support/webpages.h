#pragma once
// Reading the web report pages in tests: golden pages and the cells of table rows.
#include <QFile>
#include <QList>
#include <QStringList>

#include "platform/textcodec.h"

namespace webpages {

// A golden page of tests/reports (UTF-8, LF) as the server sends it: CR LF, code page 936.
inline QByteArray golden(const QString& file, bool* found = nullptr)
{
    QFile f(QStringLiteral(QM_SOURCE_DIR "/tests/reports/") + file);
    const bool ok = f.open(QIODevice::ReadOnly);
    if (found)
        *found = ok;
    return textcodec::toCodePage936(QString::fromUtf8(f.readAll()).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// The cell texts, tags removed, of the rows after the header row that opens with the line
// headerStart, up to the first line that opens no row.
inline QList<QStringList> tableRows(const QString& page, const QString& headerStart)
{
    QList<QStringList> rows;
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    qsizetype i = lines.indexOf(headerStart);
    if (i < 0)
        return rows;
    while (i < lines.size() && lines[i] != QLatin1String("\t\t\t</tr>"))
        ++i;
    for (++i; i < lines.size() && lines[i].startsWith(QLatin1String("\t\t\t<tr")); ++i) {
        QStringList cells;
        for (++i; i < lines.size() && lines[i] != QLatin1String("\t\t\t</tr>"); ++i) {
            const QString& l = lines[i];
            cells << l.mid(l.indexOf(QLatin1Char('>')) + 1).chopped(5);
        }
        rows << cells;
    }
    return rows;
}

}  // namespace webpages

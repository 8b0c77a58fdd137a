/*
 * Unpacks the worksheet, styles and string table with one unzip run each, then parses in two
 * passes. The string table is read into a list first, because worksheet cells refer to it by
 * index. The result is a Sheet keyed by cell reference, and looking up an absent reference gives a
 * default Cell: empty text, not a number. Check Sheet::read before trusting an empty lookup, since
 * it stays false when the worksheet entry yields no bytes.
 */
#pragma once
// Reads back the first worksheet of an .xlsx file through unzip: each cell's text (shared
// strings resolved) and whether it holds a number.
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace xlsxread {

inline QString unzipProgram() { return QStandardPaths::findExecutable(QStringLiteral("unzip")); }
inline bool haveUnzip() { return !unzipProgram().isEmpty(); }

// One entry of the zip file; empty when it is missing.
inline QByteArray entry(const QString& zipFile, const QString& name)
{
    QProcess p;
    p.start(unzipProgram(), {QStringLiteral("-p"), zipFile, name});
    // waitForFinished also returns false when the process never started, so a machine without
    // unzip gives an empty result just like a missing entry.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Cell {
    QString text;
    bool number = false;
    int style = 0;
};

struct Sheet {
    QMap<QString, Cell> cells;  // by reference, "A1"
    QString xml;                // the worksheet as it stands
    QString styles;             // xl/styles.xml
    bool read = false;

    QString text(const QString& ref) const { return cells.value(ref).text; }
    bool isNumber(const QString& ref) const { return cells.value(ref).number; }
};

inline Sheet read(const QString& file)
{
    Sheet s;
    const QByteArray sheet = entry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty())
        return s;
    s.read = true;
    s.xml = QString::fromUtf8(sheet);
    s.styles = QString::fromUtf8(entry(file, QStringLiteral("xl/styles.xml")));

    QStringList shared;
    QXmlStreamReader ss(entry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd()) {
        // Each si opens an entry and every t inside it is appended, so formatted runs "ab" and "c"
        // become "abc". An si without text still takes its place, which keeps later indexes right.
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("si"))
            shared.append(QString());
        else if (ss.isStartElement() && ss.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += ss.readElementText();
    }

    QXmlStreamReader x(sheet);
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        // The attributes are kept until the v child arrives; a cell without v gets no entry in the
        // map.
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            type = x.attributes().value(QStringLiteral("t")).toString();
            style = x.attributes().value(QStringLiteral("s")).toInt();
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            Cell c;
            c.style = style;
            if (type == QLatin1String("s")) {
                // The value is a zero-based index: 3 takes the fourth string. An index beyond the
                // list gives empty text.
                c.text = shared.value(v.toInt());
            } else {
                c.text = v;
                // A cell with no t attribute is numeric by default in this format; types such as
                // "str" or "b" leave the flag false.
                c.number = type.isEmpty() || type == QLatin1String("n");
            }
            s.cells.insert(ref, c);
        }
    }
    return s;
}

}  // namespace xlsxread

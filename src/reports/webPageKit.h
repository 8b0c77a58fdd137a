#pragma once
// Internal to the web units: the text helpers and the category menu shared by the handler, the
// page framework and the pages.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "db/sqlitedb.h"
#include "reports/fwebUnit1.h"

namespace fweb {

inline const QString kIdeographicSpace = QStringLiteral("\u3000");

// Whether the text holds a markup character < > & ".
bool needsEscape(QStringView s);
// Markup characters < > & " as character references.
QString htmlEscape(const QString& s);
// A database value as text; null is empty.
QString text(const QVariant& v);
// A database value as page text: markup characters become character references.
QString html(const QVariant& v);
// A whole number as the pages read their keys: optional sign, then decimal digits only.
bool parseWhole(const QString& s, qint64& out);
// The year as four digits.
QString yearText(int year);

// One line cellStart + value + "</td>" for each value.
void writeCells(TWebPage& page, const QString& cellStart, const QStringList& values);
// A row of header cells given as "name" or "name|width".
void writeHeaderRow(TWebPage& page, const QString& rowStart, const char* const* cells, int count);

// Runs the body of a page that ends with "</body>" and "</html>" even when its build fails.
template <class F>
void closedPage(TWebPage& page, F&& body)
{
    try {
        body();
    } catch (...) {
        writePageEnd(page);
        throw;
    }
    writePageEnd(page);
}

// Writes the page file of the web root beside its final name and renames it into place; throws
// when it cannot.
void saveInWebRoot(const QString& name, const QByteArray& bytes);
// The same with the first size bytes of an open file.
void copyInWebRoot(const QString& name, int fd, qint64 size);

// A request parameter that the page cannot use (a number that is none, a month out of range): the
// request is answered 400 with a page that says so, and no page file changes.
class BadParameter : public std::runtime_error {
public:
    BadParameter(const QString& key, const QString& value)
        : std::runtime_error("bad parameter " + key.toStdString()), key_(key), value_(value)
    {
    }
    const QString& key() const { return key_; }
    const QString& value() const { return value_; }

private:
    QString key_, value_;
};

// The categories of the menu, each with the ID and name of its vaccine types.
using CategoryMenu = QList<QPair<QString, ResultSet>>;
// Reads the menu; the caller holds the data module's lock (PageReads).
CategoryMenu readCategoryMenu();
// The category rows of the menu, each with its vaccine links.
void writeCategoryMenu(TWebPage& page, const CategoryMenu& menu);

}  // namespace fweb

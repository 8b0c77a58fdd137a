/*
 * Takes a snapshot of a grid as the user sees it and writes it to a file as a workbook, tabbed
 * text, CSV, HTML or RTF. The grid is read once into a Table of visible columns, shown rows and,
 * when visible, the footer; one writer per format then turns that Table into bytes, so the formats
 * cannot disagree about content. The bytes are complete before the target file is touched.
 * Failures travel as exceptions through exportGrid, and exportToSpreadsheet, the variant with a
 * file dialog, turns them into a message box.
 */
#include "reports/gridExport.h"

#include <xlsxwriter.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QVector>
#include <stdexcept>

#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "platform/dbgrid.h"
#include "platform/ui.h"

namespace gridexport {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The message is stored as UTF-8, which is why exportToSpreadsheet decodes what() with fromUtf8.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The spreadsheet keeps a number as a number when the grid shows it as one.
struct Cell {
    // Always filled, even for a number: the text, HTML and RTF writers print this and use isNumber
    // at most for alignment.
    QString text;
    bool isNumber = false;
    double number = 0;
    QString format;  // the grid's display format of the number; empty: plain
};

// Titles, widths and the cells of every row run parallel, one entry per visible column, so one
// index serves all three. The footer, when there is one, is simply the last row.
struct Table {
    QStringList titles;
    QVector<int> widths;  // pixels
    QVector<QVector<Cell>> rows;
};

// Decides by the stored type, not by the look of the text: a string "12" is not numeric and is
// exported as text.
bool numeric(const QVariant& v)
{
    static const QSet<int> types{QMetaType::Int,       QMetaType::UInt,   QMetaType::LongLong,
                                 QMetaType::ULongLong, QMetaType::Double, QMetaType::Float};
    return types.contains(v.typeId());
}

// Formats the value again and compares the result with the text on display; only an exact match
// makes a number. If 1234.5 is shown as "1,234.50" and its format yields the same, the cell holds
// 1234.5 plus the format. A value 1 shown as "Yes" does not match and stays text.
Cell cellOf(const QString& text, const QVariant& value, const QString& format)
{
    Cell c;
    c.text = text;
    if (!numeric(value))
        return c;
    const double d = value.toDouble();
    // Words of coded columns and other texts of a number stay text.
    const QString shown = format.isEmpty() ? dbgrid::plainText(value) : dbgrid::formatNumber(d, format);
    if (shown == text) {
        c.isNumber = true;
        c.number = d;
        c.format = format;
    }
    return c;
}

Table tableOf(const dbgrid::DbGrid& grid)
{
    const dbgrid::Model* m = grid.gridModel();
    const QVector<dbgrid::Column>& cols = m->columns();
    // Grid indexes of the visible columns. Titles, widths, cells and footer all go through this
    // list, which keeps them aligned when a column is hidden.
    QVector<int> shown;
    Table t;
    for (int c = 0; c < cols.size(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        shown.append(c);
        t.titles.append(cols[c].title);
        t.widths.append(grid.columnWidth(c));
    }
    const int n = m->rowCount();
    t.rows.reserve(n + 1);
    for (int r = 0; r < n; ++r) {
        QVector<Cell> row;
        row.reserve(shown.size());
        // The text is asked for by shown row but the raw value by data row; mixing up the two
        // indexes would pair a text with another record's value.
        const int dataRow = m->dataRow(r);
        for (int c : shown)
            row.append(cellOf(m->cellText(r, c), m->value(dataRow, c), cols[c].displayFormat));
        t.rows.append(row);
    }
    if (grid.footerVisible()) {
        QVector<Cell> row;
        for (int c : shown)
            row.append(cellOf(m->footerText(c), m->footerValue(c), cols[c].displayFormat));
        t.rows.append(row);
    }
    return t;
}

// ---- text forms ----------------------------------------------------------------------------

QString joinedLines(const Table& t, const QString& separator, QString (*field)(const QString&))
{
    QString out;
    auto line = [&](const QStringList& cells) {
        QStringList f;
        f.reserve(cells.size());
        for (const QString& s : cells)
            f.append(field(s));
        out += f.join(separator) + kCrLf;
    };
    line(t.titles);
    for (const QVector<Cell>& row : t.rows) {
        QStringList cells;
        for (const Cell& c : row)
            cells.append(c.text);
        line(cells);
    }
    return out;
}

QString asIs(const QString& s) { return s; }

// Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes: 5"
// pipe becomes "5"" pipe", while plain text passes unchanged.
QString csvField(const QString& s)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar ch : s) {
        if (special.contains(ch)) {
            QString q = s;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + q + QLatin1Char('"');
        }
    }
    return s;
}

// An empty cell gets a non-breaking space so that browsers still draw its borders.
QString htmlText(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("&nbsp;") : s.toHtmlEscaped();
}

QByteArray htmlOf(const Table& t)
{
    QString out = QStringLiteral("<html>") + kCrLf + QStringLiteral("<head>") + kCrLf +
                  QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") + kCrLf +
                  QStringLiteral("</head>") + kCrLf + QStringLiteral("<body>") + kCrLf +
                  QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">") + kCrLf;
    out += QStringLiteral("<tr>");
    // The title goes in with the last arg call, so a "%1" inside a title is not taken for a
    // placeholder.
    for (int c = 0; c < t.titles.size(); ++c)
        out += QStringLiteral("<th width=\"%1\">%2</th>").arg(t.widths[c]).arg(htmlText(t.titles[c]));
    out += QStringLiteral("</tr>") + kCrLf;
    for (const QVector<Cell>& row : t.rows) {
        out += QStringLiteral("<tr>");
        for (const Cell& c : row)
            out += (c.isNumber ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + htmlText(c.text) +
                   QStringLiteral("</td>");
        out += QStringLiteral("</tr>") + kCrLf;
    }
    out += QStringLiteral("</table>") + kCrLf + QStringLiteral("</body>") + kCrLf + QStringLiteral("</html>") + kCrLf;
    return out.toUtf8();
}

// RTF text: ASCII as it stands (with its specials escaped), everything else as \uN? of UTF-16 units.
QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            // Only the line feed makes a break and the carriage return is dropped, so CR LF gives
            // one break, not two. Other control characters below 0x20 match no branch and vanish.
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
    return out;
}

QByteArray rtfOf(const Table& t)
{
    // The row definition is built once and repeated before every row, because each RTF table row
    // carries its own cell borders and edges.
    QByteArray rowDef = "\\trowd\\trgaph60";
    int x = 0;
    for (int w : t.widths) {
        // \cellx wants the right edge of a cell, not its width, so the widths add up: 64 and 100
        // pixels give 960 and 2460. The minimum of 1 keeps the edges rising even for a column of
        // width zero.
        x += qMax(w, 1) * 15;  // pixels at 96 dpi to twips
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                  "\\cellx" + QByteArray::number(x);
    }
    rowDef += "\r\n";
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs18\r\n";
    out += rowDef;
    for (const QString& title : t.titles)
        out += "\\pard\\intbl\\qc\\b " + rtfText(title) + "\\b0\\cell ";
    out += "\\row\r\n";
    for (const QVector<Cell>& row : t.rows) {
        out += rowDef;
        for (const Cell& c : row)
            out += QByteArray(c.isNumber ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ") + rtfText(c.text) + "\\cell ";
        out += "\\row\r\n";
    }
    out += "\\pard\r\n}\r\n";
    return out;
}

// ---- spreadsheet ---------------------------------------------------------------------------

// A grid display format as an Excel number format: the literal text around the digits quoted.
QString excelFormat(const QString& format)
{
    // From the first to the last of the characters "0#.,".
    static const QRegularExpression digits(QStringLiteral("[0#.,](.*[0#.,])?"));
    // The match is greedy, so "$#,##0.00 kg" splits into "$", "#,##0.00" and " kg" and comes back
    // as "$"#,##0.00" kg". Without any digit character the result is empty, which numberFormat
    // takes as no format.
    const QRegularExpressionMatch m = digits.match(format);
    if (!m.hasMatch())
        return {};
    auto quoted = [](const QString& s) {
        return s.isEmpty() ? s : QLatin1Char('"') + QString(s).remove(QLatin1Char('"')) + QLatin1Char('"');
    };
    return quoted(format.left(m.capturedStart())) + m.captured() + quoted(format.mid(m.capturedEnd()));
}

void check(lxw_error e, const char* what)
{
    if (e != LXW_NO_ERROR)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(e))));
}

QByteArray xlsxOf(const Table& t)
{
    // The library writes a file by name; build it in a private temporary file, then take its bytes.
    QTemporaryFile tmp;
    if (!tmp.open())
        fail(tmp.errorString());
    // Closing keeps the name reserved and the file on disk until tmp is destroyed, while the
    // library opens it by name.
    tmp.close();
    const QByteArray name = QFile::encodeName(tmp.fileName());

    lxw_workbook* wb = workbook_new(name.constData());
    if (!wb)
        fail(QStringLiteral("workbook_new"));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    QHash<QString, lxw_format*> formats;
    // Formats are cached by their translated form, so a column of thousands of cells adds one
    // format to the workbook. The workbook owns them; the pointers are valid until workbook_close.
    auto numberFormat = [&](const QString& f) -> lxw_format* {
        const QString x = excelFormat(f);
        if (x.isEmpty())
            return nullptr;
        auto it = formats.find(x);
        if (it == formats.end()) {
            lxw_format* nf = workbook_add_format(wb);
            format_set_num_format(nf, x.toUtf8().constData());
            it = formats.insert(x, nf);
        }
        return it.value();
    };

    try {
        // The title row counts too, hence the + 1.
        if (t.rows.size() + 1 > LXW_ROW_MAX)
            fail(QStringLiteral("too many rows for a worksheet"));
        for (int c = 0; c < t.titles.size(); ++c) {
            // The minimum of 1 also keeps a negative width from wrapping to a huge unsigned one.
            check(worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(qMax(t.widths[c], 1)), nullptr),
                  "worksheet_set_column_pixels");
            check(worksheet_write_string(ws, 0, lxw_col_t(c), t.titles[c].toUtf8().constData(), bold),
                  "worksheet_write_string");
        }
        for (int r = 0; r < t.rows.size(); ++r) {
            const QVector<Cell>& row = t.rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                const lxw_row_t xr = lxw_row_t(r + 1);
                if (cell.isNumber)
                    check(worksheet_write_number(ws, xr, lxw_col_t(c), cell.number, numberFormat(cell.format)),
                          "worksheet_write_number");
                else if (!cell.text.isEmpty())
                    check(worksheet_write_string(ws, xr, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr),
                          "worksheet_write_string");
            }
        }
    } catch (...) {
        // The workbook is a C object without a destructor, so every exception must pass here to
        // free it. The close result is ignored, since the first error is the one to report.
        workbook_close(wb);
        throw;
    }
    // workbook_close writes the file and frees the workbook even when it fails, so this call stays
    // outside the try block; inside, the handler would free it twice.
    check(workbook_close(wb), "workbook_close");

    QFile in(tmp.fileName());
    if (!in.open(QIODevice::ReadOnly))
        fail(in.errorString());
    return in.readAll();
}

}  // namespace

// Workbooks are written in the xlsx format, so "Report.XLS" becomes "Report.xlsx"; a name already
// ending in .xlsx does not end in .xls and is left alone.
QString spreadsheetName(const QString& fileName)
{
    if (fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4) + QStringLiteral(".xlsx");
    return fileName;
}

// Returns the path really written, which for a workbook can differ from fileName. Throws when
// building the bytes fails.
QString exportGrid(const dbgrid::DbGrid& grid, const QString& fileName, Format format)
{
    const Table t = tableOf(grid);
    QByteArray bytes;
    QString path = fileName;
    switch (format) {
    case Format::Xls:
        path = spreadsheetName(fileName);
        bytes = xlsxOf(t);
        break;
    case Format::Text:
        bytes = textcodec::toCodePage936(joinedLines(t, QStringLiteral("\t"), asIs));
        break;
    case Format::UnicodeText:
        bytes = textcodec::utf16leWithBom(joinedLines(t, QStringLiteral("\t"), asIs));
        break;
    case Format::Csv:
        bytes = textcodec::toCodePage936(joinedLines(t, QStringLiteral(","), csvField));
        break;
    case Format::Html:
        bytes = htmlOf(t);
        break;
    case Format::Rtf:
        bytes = rtfOf(t);
        break;
    }
    atomicfile::writeWhole(path, bytes);
    return path;
}

// Returns the written path, or an empty string both when the dialog is cancelled and when the
// export fails; in the second case the user has already seen the error.
QString exportToSpreadsheet(QWidget* parent, const dbgrid::DbGrid& grid)
{
    QString name = ui::saveFileName(parent, QString(), QString(), qtFilter(QStringLiteral("*.xls|*.xls *.xlsx")));
    if (name.isEmpty())
        return {};
    const QString ext = QFileInfo(name).suffix().toLower();
    // Any other suffix is kept as part of the name: "sales.v2" becomes "sales.v2.xls", which
    // exportGrid then stores as "sales.v2.xlsx".
    if (ext != QLatin1String("xls") && ext != QLatin1String("xlsx"))
        name += QStringLiteral(".xls");
    try {
        return exportGrid(grid, name, Format::Xls);
    } catch (const std::exception& e) {
        ui::error(parent, QString::fromUtf8(e.what()));
        return {};
    }
}

// Turns "description|patterns" pairs into a Qt filter: "Text|*.txt;*.log|All (*.*)|*.*" gives
// "Text (*.txt *.log);;All (*.*)". A description that already ends with its patterns in brackets
// does not get them twice, and a last part without a partner is ignored.
QString qtFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        if (desc.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'), Qt::CaseInsensitive))
            out.append(desc);
        else
            out.append(desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace gridexport

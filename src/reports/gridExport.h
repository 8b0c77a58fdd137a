#pragma once
// Export of a whole data grid to a file: spreadsheet (.xlsx), text, Unicode text, CSV, HTML or RTF.
// The grid is written as shown: the column titles, every row in the order shown, and the footer
// row when the grid shows one. Every file is written to a temporary file in the same folder and
// renamed over the old one.
#include <QString>

class QWidget;

namespace dbgrid {
class DbGrid;
}

namespace gridexport {

enum class Format {
    Xls,          // spreadsheet; written as .xlsx, the only spreadsheet form that can be written
    Text,         // tab-separated, code page 936
    UnicodeText,  // tab-separated, UTF-16 LE with a byte-order mark
    Csv,          // comma-separated, code page 936
    Html,         // a table, UTF-8
    Rtf,          // a table
};

// The name a spreadsheet is written under: ".xls" (in any case) becomes ".xlsx"; any other name
// stays as it is.
QString spreadsheetName(const QString& fileName);

// Writes the grid; a spreadsheet goes to spreadsheetName(fileName). Returns the path written.
// Throws std::runtime_error; then the old file, if any, is left as it was.
QString exportGrid(const dbgrid::DbGrid& grid, const QString& fileName, Format format);

// The spreadsheet export of the report windows: a save chooser with the filter "*.xls", ".xls"
// appended when the chosen name's lower-cased extension is not ".xls" (an ".xlsx" name is kept),
// the whole grid written as a spreadsheet, an existing file replaced without a question.
// A failure is shown in a message box. Returns the path written; empty when cancelled or failed.
QString exportToSpreadsheet(QWidget* parent, const dbgrid::DbGrid& grid);

// The Qt form of a file filter written as "description|pattern|description|pattern".
QString qtFilter(const QString& pairs);

}  // namespace gridexport

// Export of a whole grid to files, read back: spreadsheet, text, Unicode text, CSV, HTML, RTF;
// rows as shown, the footer row, whole-file replacement, and the spreadsheet save command.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/textcodec.h"
#include "platform/dbgrid.h"
#include "reports/gridExport.h"
#include "reports/xlsxread.h"
#include "support/scriptedui.h"

namespace {

using gridexport::Format;

// Exports one small grid in several formats and reads the files back to check content, encoding
// and file names. SetUp() fills the grid with values that are awkward for at least one format, and
// each test gets its own temporary directory. Most tests call exportGrid(), which returns the path
// really written and throws on failure. The tests of the spreadsheet command go through
// exportToSpreadsheet() with a scripted file chooser; there a failure becomes a message and an
// empty path.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dbgrid::Column price = dbgrid::col(QStringLiteral("price"), QStringLiteral("价格"), 70);
        // Text formats must show 3.5 as "3.50", while the spreadsheet has to keep the number 3.5
        // and carry the pattern as a cell format.
        price.displayFormat = QStringLiteral("0.00");
        dbgrid::Column kind = dbgrid::col(QStringLiteral("kind"), QStringLiteral("类别"), 50);
        // The cell holds 1 or 0 but shows a word. Exports have to use the word, so a "1" in this
        // column means that the raw value was written.
        kind.text = [](const QVariant& v) { return v.toInt() == 1 ? QStringLiteral("收费") : QStringLiteral("免费"); };
        grid.setColumns({dbgrid::textCol(QStringLiteral("unit"), QStringLiteral("单位"), QStringLiteral("合计"), 100),
                         dbgrid::sumCol(QStringLiteral("qty"), QStringLiteral("数量"), 60), price, kind,
                         dbgrid::col(QStringLiteral("note"), QStringLiteral("备注"), 80)});
        // The rows carry the edge cases: a comma, double quotes, the characters special to HTML, a
        // null price and an empty note. The quantities add up to 25 - 3 + 7 = 29 in the footer.
        grid.setRows({QStringLiteral("unit"), QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("kind"),
                      QStringLiteral("note")},
                     {{QStringLiteral("城关镇"), qint64(25), 3.5, qint64(1), QStringLiteral("a,b")},
                      {QStringLiteral("东乡\"镇\""), qint64(-3), 12.0, qint64(0), QStringLiteral("<&>")},
                      {QStringLiteral("西乡镇"), qint64(7), QVariant(), qint64(1), QString()}});
        grid.setFooterVisible(true);
    }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file
    // does not open, the result is empty and the caller's comparison fails as well.
    QByteArray bytesOf(const QString& file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    DbGrid grid;
};

// The grid as text lines: titles, the rows as shown, the footer.
const QString kTabbed = QStringLiteral(
    "单位\t数量\t价格\t类别\t备注\r\n"
    "城关镇\t25\t3.50\t收费\ta,b\r\n"
    "东乡\"镇\"\t-3\t12.00\t免费\t<&>\r\n"
    "西乡镇\t7\t\t收费\t\r\n"
    "合计\t29\t\t\t\r\n");

TEST_F(GridExportTest, TextFormatsHoldEveryRowInTheirEncoding)
{
    // A field with a comma or a double quote is put in quotes, and inner quotes are doubled: 东乡"镇"
    // becomes "东乡""镇""". The tabbed formats below write the same values unquoted.
    const QString csv = QStringLiteral(
        "单位,数量,价格,类别,备注\r\n"
        "城关镇,25,3.50,收费,\"a,b\"\r\n"
        "\"东乡\"\"镇\"\"\",-3,12.00,免费,<&>\r\n"
        "西乡镇,7,,收费,\r\n"
        "合计,29,,,\r\n");
    struct Case {
        Format format;
        const char* name;
        QByteArray start;  // the first bytes: "单位" in code page 936, or the byte-order mark
        QString text;
        bool unicode;
    };
    // Both tabbed formats share one expected text and differ just in encoding. The Unicode file
    // begins with FF FE, the little-endian UTF-16 mark, so U+5355 follows as 55 53.
    const Case cases[] = {
        {Format::Text, "a.txt", QByteArray("\xB5\xA5\xCE\xBB\t", 5), kTabbed, false},
        {Format::UnicodeText, "a.utxt", QByteArray("\xFF\xFE\x55\x53\x4D\x4F", 6), kTabbed, true},
        {Format::Csv, "a.csv", QByteArray("\xB5\xA5\xCE\xBB,", 5), csv, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QLatin1String(c.name));
        // For these formats the returned path is the one passed in; the spreadsheet format can
        // change it.
        EXPECT_EQ(gridexport::exportGrid(grid, file, c.format), file);
        const QByteArray bytes = bytesOf(file);
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(8).toHex().toStdString();
        EXPECT_EQ(c.unicode ? textcodec::decodeWithBom(bytes) : textcodec::fromCodePage936(bytes), c.text);
    }
}

TEST_F(GridExportTest, HtmlIsATableWithEscapedTexts)
{
    const QString file = path(QStringLiteral("a.htm"));
    gridexport::exportGrid(grid, file, Format::Html);
    const QString html = QString::fromUtf8(bytesOf(file));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    // The widths are those of the grid's columns, in pixels.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th width=\"100\">单位</th><th width=\"60\">数量</th>"
                                             "<th width=\"70\">价格</th><th width=\"50\">类别</th>"
                                             "<th width=\"80\">备注</th></tr>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>东乡&quot;镇&quot;</td><td align=\"right\">-3</td>"
                                             "<td align=\"right\">12.00</td><td>免费</td><td>&lt;&amp;&gt;</td></tr>")));
    // The null price and the empty note become a non-breaking space, so that the cells are not
    // left without content.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>西乡镇</td><td align=\"right\">7</td><td>&nbsp;</td>"
                                             "<td>收费</td><td>&nbsp;</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>合计</td><td align=\"right\">29</td>")));
    // One title row, three data rows and the footer.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 5);
}

TEST_F(GridExportTest, RtfIsATableWithUnicodeEscapes)
{
    const QString file = path(QStringLiteral("a.rtf"));
    gridexport::exportGrid(grid, file, Format::Rtf);
    const QByteArray rtf = bytesOf(file);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    for (char b : rtf)
        ASSERT_TRUE(uchar(b) < 0x80) << "only ASCII in an RTF file";
    EXPECT_EQ(rtf.count("\\row"), 5);
    // Cell borders at the column widths in twips: 100, 160, 230, 280, 360 pixels.
    EXPECT_TRUE(rtf.contains("\\cellx1500"));
    // The borders are running sums of the widths at 15 twips a pixel: the first column ends at 100
    // * 15 = 1500, the last at 360 * 15 = 5400.
    EXPECT_TRUE(rtf.contains("\\cellx5400"));
    // "单位" (U+5355, U+4F4D) as a bold title; "城关镇" (U+57CE U+5173 U+9547, the last above 0x7FFF).
    EXPECT_TRUE(rtf.contains("\\b \\u21333?\\u20301?\\b0\\cell"));
    EXPECT_TRUE(rtf.contains("\\ql \\u22478?\\u20851?\\u-27321?\\cell"));
    EXPECT_TRUE(rtf.contains("\\qr 25\\cell"));
    // The HTML special characters need no escape in RTF.
    EXPECT_TRUE(rtf.contains("\\ql <&>\\cell"));
}

TEST_F(GridExportTest, SpreadsheetKeepsNumbersAsNumbersAndTextsAsTexts)
{
    // An .xlsx file is a zip archive, and the reader needs unzip to look inside.
    if (!xlsxread::haveUnzip())
        GTEST_SKIP() << "no unzip";
    // The asked name ends in .xls but the file is written as .xlsx, so callers have to go on with
    // the returned path.
    const QString written = gridexport::exportGrid(grid, path(QStringLiteral("a.xls")), Format::Xls);
    EXPECT_EQ(written, path(QStringLiteral("a.xlsx")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.xls"))));
    EXPECT_TRUE(bytesOf(written).startsWith("PK"));

    const xlsxread::Sheet s = xlsxread::read(written);
    ASSERT_TRUE(s.read);
    const QStringList titles{QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("价格"),
                             QStringLiteral("类别"), QStringLiteral("备注")};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(s.text(QChar('A' + c) + QStringLiteral("1")), titles[c]);
    struct Expect {
        const char* ref;
        const char* text;
        bool number;
    };
    // Titles are in row 1, the data in rows 2 to 4 and the footer in row 5. C2 is 3.5 and not
    // "3.50", because the number itself is stored, while D2 holds the shown word.
    const Expect cells[] = {
        {"A2", "城关镇", false}, {"B2", "25", true},   {"C2", "3.5", true},  {"D2", "收费", false},
        {"E2", "a,b", false},    {"A3", "东乡\"镇\"", false}, {"B3", "-3", true}, {"C3", "12", true},
        {"E3", "<&>", false},    {"A5", "合计", false}, {"B5", "29", true},
    };
    for (const Expect& e : cells) {
        SCOPED_TRACE(e.ref);
        EXPECT_EQ(s.text(QLatin1String(e.ref)), QString::fromUtf8(e.text));
        EXPECT_EQ(s.isNumber(QLatin1String(e.ref)), e.number);
    }
    // Empty cells stay empty; nothing beyond the footer row.
    EXPECT_FALSE(s.cells.contains(QStringLiteral("C4")));
    // The footer is row 5, so a cell in row 6 would be one too many.
    EXPECT_FALSE(s.cells.contains(QStringLiteral("A6")));
    // The price keeps its two decimals as a number format; the column widths follow the grid.
    EXPECT_TRUE(s.styles.contains(QStringLiteral("formatCode=\"0.00\"")));
    // The price needs a style of its own to carry the two decimals; the plain quantity beside it
    // must not share it.
    EXPECT_NE(s.cells.value(QStringLiteral("C2")).style, s.cells.value(QStringLiteral("B2")).style);
    EXPECT_TRUE(s.xml.contains(QStringLiteral("<col min=\"1\" max=\"1\"")));
}

TEST_F(GridExportTest, SpreadsheetNumberFormatQuotesTheTextAroundTheDigits)
{
    if (!xlsxread::haveUnzip())
        GTEST_SKIP() << "no unzip";
    dbgrid::Column money = dbgrid::col(QStringLiteral("m"), QStringLiteral("金额"), 80);
    money.displayFormat = QStringLiteral("￥#,##0.00元");
    DbGrid g;
    g.setColumns({money});
    g.setRows({QStringLiteral("m")}, {{1234.5}});
    // Makes sure that the grid itself understands the format before the export is judged.
    ASSERT_EQ(g.cellText(0, 0), QStringLiteral("￥1,234.50元"));
    const xlsxread::Sheet s = xlsxread::read(gridexport::exportGrid(g, path(QStringLiteral("m.xlsx")), Format::Xls));
    ASSERT_TRUE(s.read);
    EXPECT_TRUE(s.isNumber(QStringLiteral("A2")));
    EXPECT_EQ(s.text(QStringLiteral("A2")), QStringLiteral("1234.5"));
    // The currency sign and the unit are literal text, which a spreadsheet format puts in quotes;
    // inside the XML attribute these appear as &quot;. The digits pattern between them stays as it
    // is.
    EXPECT_TRUE(s.styles.contains(QStringLiteral("formatCode=\"&quot;￥&quot;#,##0.00&quot;元&quot;\"")))
        << s.styles.toStdString();
}

TEST_F(GridExportTest, RowsGoInTheOrderShownAndHiddenColumnsStayOut)
{
    grid.setFooterVisible(false);
    // Sorting by quantity gives 25, 7, -3, so the last two rows change places against the order in
    // which they were set. The hidden column must vanish without leaving an empty field between
    // two tabs.
    grid.sortByColumn(1, Qt::DescendingOrder);
    grid.setColumnHidden(3, true);
    const QString file = path(QStringLiteral("sorted.txt"));
    gridexport::exportGrid(grid, file, Format::Text);
    EXPECT_EQ(textcodec::fromCodePage936(bytesOf(file)), QStringLiteral("单位\t数量\t价格\t备注\r\n"
                                                                        "城关镇\t25\t3.50\ta,b\r\n"
                                                                        "西乡镇\t7\t\t\r\n"
                                                                        "东乡\"镇\"\t-3\t12.00\t<&>\r\n"));
}

TEST_F(GridExportTest, AnExistingFileIsReplacedWholeAndAFailureLeavesNothing)
{
    const QString file = path(QStringLiteral("old.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old content is much longer than the export, so overwriting without truncation would
        // leave some x at the end.
        f.write(QByteArray(10000, 'x'));
    }
    gridexport::exportGrid(grid, file, Format::Csv);
    EXPECT_TRUE(textcodec::fromCodePage936(bytesOf(file)).startsWith(QStringLiteral("单位,数量")));
    EXPECT_FALSE(bytesOf(file).contains('x'));
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("old.csv")});  // no temporary file left

    // The target directory does not exist. The export must throw, not create the directory, and
    // leave the earlier file alone.
    for (Format f : {Format::Xls, Format::Text, Format::Html}) {
        EXPECT_THROW(gridexport::exportGrid(grid, path(QStringLiteral("missing/a.xls")), f), std::runtime_error);
    }
    EXPECT_FALSE(QDir(path(QStringLiteral("missing"))).exists());
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("old.csv")});
}

TEST_F(GridExportTest, SpreadsheetCommandAddsTheExtensionAndWritesXlsx)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    // An .xls extension in either case is replaced by .xlsx and an existing .xlsx is kept. Other
    // endings count as part of the name and get .xlsx added, which is why "dot." ends up with two
    // dots.
    const Case cases[] = {
        {"plain", "plain.xlsx"},
        {"upper.XLS", "upper.xlsx"},
        {"kept.xlsx", "kept.xlsx"},
        {"other.txt", "other.txt.xlsx"},
        {"dot.", "dot..xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ui::ScriptedBackend sb;
        sb.choose(path(QLatin1String(c.chosen)));
        EXPECT_EQ(gridexport::exportToSpreadsheet(nullptr, grid), path(QLatin1String(c.written)));
        EXPECT_TRUE(bytesOf(path(QLatin1String(c.written))).startsWith("PK"));
        // Success is silent here, unlike the export button of the statistics form, which reports
        // it.
        EXPECT_TRUE(sb.messages.empty());
    }
    // The same name again is overwritten without a question.
    ui::ScriptedBackend sb;
    sb.choose(path(QStringLiteral("plain.xls")));
    EXPECT_EQ(gridexport::exportToSpreadsheet(nullptr, grid), path(QStringLiteral("plain.xlsx")));
    EXPECT_TRUE(sb.messages.empty());
    // The five cases give five different names, and the repeated export adds none, so a sixth
    // entry would be a stray file.
    EXPECT_EQ(filesInDir().size(), 5);
}

TEST_F(GridExportTest, SpreadsheetCommandCancelledWritesNothingAndAFailureIsShown)
{
    ui::ScriptedBackend sb;
    // No choice was queued, and the scripted chooser treats that as a cancel. The result is an
    // empty path, without a message.
    EXPECT_TRUE(gridexport::exportToSpreadsheet(nullptr, grid).isEmpty());  // chooser cancelled
    EXPECT_EQ(sb.chooserCaptions.size(), 1);
    EXPECT_TRUE(filesInDir().isEmpty());

    // The chosen directory is missing, so the export fails. The command catches this and shows one
    // error box that names the full path, including the added extension.
    sb.choose(path(QStringLiteral("missing/a")));
    EXPECT_TRUE(gridexport::exportToSpreadsheet(nullptr, grid).isEmpty());
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(sb.messages[0].text.contains(path(QStringLiteral("missing/a.xlsx")))) << sb.messages[0].text.toStdString();
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST(GridExportFilter, DelphiFiltersBecomeQtFilters)
{
    // The input alternates label and pattern, separated by bars. This label does not contain its
    // pattern in brackets, so the pattern is appended.
    EXPECT_EQ(gridexport::qtFilter(QStringLiteral("*.xls|*.xls")), QStringLiteral("*.xls (*.xls)"));
    // Here the labels already end in a bracketed pattern. It is not added a second time, and the
    // upper-case patterns after the bars drop out.
    EXPECT_EQ(gridexport::qtFilter(QStringLiteral("Excel 文档 (*.xls)|*.XLS|Text files (*.txt)|*.TXT|"
                                                  "Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|"
                                                  "Word 文档 (*.rtf)|*.RTF")),
              QStringLiteral("Excel 文档 (*.xls);;Text files (*.txt);;Comma separated values (*.csv);;"
                             "HTML file (*.htm);;Word 文档 (*.rtf)"));
    // Several patterns for one label are separated by semicolons in the input and by blanks in a
    // Qt filter.
    EXPECT_EQ(gridexport::qtFilter(QStringLiteral("Pictures|*.jpg;*.gif")), QStringLiteral("Pictures (*.jpg *.gif)"));
}

}  // namespace

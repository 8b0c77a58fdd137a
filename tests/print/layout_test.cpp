// Layout operations: the commands they record, the engine state they leave, bad input.
#include <cmath>
#include <functional>

#include "print_fixture.h"

namespace {
// Checks layout calls by the commands they record: a test starts a job, calls the engine, and
// compares the text form of the new commands with lines built from measured widths and line
// heights. The fixture's start sets font and margins and then calls mark, so since returns only
// what came later on page 1. Expected positions are worked out in pixels of the 96-per-inch dry
// run and turned into inches, which n2 prints with the two decimals used in the recorded text.
// Jobs end with Abort unless the preview or the printed file is also checked.
QString n2(double v) { return QString::number(v, 'f', 2); }
}  // namespace

// Holds the one engine a test works with, the position of its last mark, and short helpers that
// measure with that engine's current font.
class LayoutTest : public PrintTest {
protected:
    // A running A4 job in inches, 10-point "宋体", margins 1 to 7 in across and 1 to 10 in down.
    void start(bool autoPaging = false)
    {
        setUpJob(p);
        p.AutomaticPaging = autoPaging;
        // A fatal assertion inside a helper leaves only the helper, not the calling test, which
        // goes on with its next statement.
        ASSERT_TRUE(p.Start());
        // Start itself records the full-page margins and the paging state. Checking them here
        // keeps them out of the individual tests.
        const QStringList prelude = page(1);
        ASSERT_EQ(prelude, (QStringList{QStringLiteral("Margins 0.00 11.70 0.00 8.29"), QStringLiteral("AutoPage %1").arg(autoPaging ? "on" : "off")}));
        p.SetFontInfo(TFont{QStringLiteral("宋体"), 10, 0, clBlack});
        p.SetMargins(1, 10, 1, 7);
        // Must stay last, or the font and margin commands would show up in what the tests compare.
        mark();
    }
    // Pages are counted from 1. The description is built anew on each call, so it includes the
    // latest commands.
    QStringList page(int n) const { return describePage(*TMWPrintObject::Pages()->Get(n)); }
    // Commands of page 1 recorded since the last mark.
    void mark() { from = TMWPrintObject::Pages()->Get(1)->Count(); }
    // Reads page 1 only. Tests that move to another page must ask page() for it.
    QStringList since() const { return page(1).mid(from); }
    // Follows the font in force at the time of the call, so expected positions have to be computed
    // before a test changes the size.
    double h() const { return p.GetLineHeightInches(); }
    // GetTextWidth answers in pixels of the dry run, hence the division by 96.
    double w(const QString& s) const { return p.GetTextWidth(s) / 96.0; }

    TMWPrintObject p;
    qsizetype from = 0;
};

TEST_F(LayoutTest, SentinelXAndYValues)
{
    start();
    p.SetDetailTopBottom(2.0, 10.0);
    // Y = -1 means the next line and -2 the current one. The first -1 after the detail area is set
    // lands on its top, 2.00, not one line below. Y is resolved before recording, whereas a
    // negative X is recorded as given.
    p.WriteLine(0.5, -1, QStringLiteral("a"));
    // The tolerance is just over one pixel, 1 / 96 or about 0.0104 in.
    EXPECT_NEAR(p.GetLastX(), 0.5 + w("a"), 0.011);
    p.WriteLine(-1, -2, QStringLiteral("b"));
    p.WriteLine(-1, -1, QStringLiteral("c"));
    p.WriteLine(-5, -2, QStringLiteral("d"));
    p.WriteLine(-5, -7, QStringLiteral("e"));  // an unknown negative Y keeps the line
    const QString y2 = n2(2.0 + h());
    EXPECT_EQ(since(), (QStringList{
                           QStringLiteral("Detail 2.00 10.00"),
                           QStringLiteral("SetY 2.00"), QStringLiteral("Text 0.50 2.00 a"),
                           QStringLiteral("SetY 2.00"), QStringLiteral("Text -1.00 2.00 b"),
                           "SetY " + y2, "Text -1.00 " + y2 + " c",
                           "SetY " + y2, "Text -5.00 " + y2 + " d",
                           "SetY " + y2, "Text -5.00 " + y2 + " e",
                       }));
    p.Abort();
}

TEST_F(LayoutTest, UnitsAreConvertedToInchesWhenRecorded)
{
    start();
    struct Case {
        MeasureType unit;
        float x, y;
    };
    // The three rows name the same place: 38.1 / 25.4 is 1.5 in and 50.8 / 25.4 is 2 in. The 144.9
    // pixels show that a fraction of a pixel is dropped: 144 / 96 gives 1.50, while 144.9 would
    // print as 1.51.
    for (const Case c : {Case{mtInches, 1.5f, 2.0f}, Case{mtMM, 38.1f, 50.8f}, Case{mtPixels, 144.9f, 192.0f}}) {
        SCOPED_TRACE(int(c.unit));
        // Set before the unit changes, so the Measure command itself is among the lines compared.
        mark();
        p.SetMeasure(c.unit);
        p.WriteLine(c.x, c.y, QStringLiteral("x"));
        p.CreateColumn(3, c.x, c.y);
        EXPECT_EQ(since(), (QStringList{QStringLiteral("Measure %1").arg(int(c.unit)), QStringLiteral("SetY 2.00"),
                                        QStringLiteral("Text 1.50 2.00 x"), QStringLiteral("Column 3 1.50 2.00")}));
        EXPECT_NEAR(p.GetColumnLeft(3), c.x, 1);  // back in the caller's unit
    }
    p.Abort();
}

TEST_F(LayoutTest, TabsAreRecordedAndAddedToTheText)
{
    start();
    // The tab travels as a command of its own and the text keeps the X it was given. Adding it to
    // the recorded X as well would count it twice.
    p.SetTab(0.5);
    p.WriteLine(1.0, 0.5, QStringLiteral("s"));
    EXPECT_NEAR(p.GetLastX(), 1.5 + w("s"), 0.011) << "the tab moves the text to 1.5 in";
    EXPECT_EQ(since(), (QStringList{QStringLiteral("Tab 0.50"), QStringLiteral("SetY 0.50"), QStringLiteral("Text 1.00 0.50 s")}));
    p.Abort();
}

TEST_F(LayoutTest, AlignedTextsSwitchTheTabOffAndBackOn)
{
    start();
    p.SetTab(0.25);
    // Taken after SetTab, so the Tab lines compared are those the aligned writes record
    // themselves: to zero before the text and back to 0.25 after it.
    mark();
    const QString title = QStringLiteral("疫苗出库单");
    p.WriteLineCenter(3.0, title);
    // Margins of 1 and 7 in as dry-run pixels.
    const int left = 96, right = 672;
    // The halving is done in whole pixels before the change to inches; halving in inches could
    // give another second decimal.
    const double centreX = (left + (right - left - p.GetTextWidth(title)) / 2) / 96.0;
    // Text aligned to the right margin is recorded with its line but without an X. With Y = -1 a
    // NewLine comes first, and the line is one height below 4.0.
    p.WriteLineRight(4.0, QStringLiteral("合计"));
    p.WriteLineRight(-1, QStringLiteral("下行"));
    EXPECT_EQ(since(), (QStringList{
                           QStringLiteral("Tab 0.00"), QStringLiteral("SetY 3.00"), "Text " + n2(centreX) + " 3.00 " + title,
                           QStringLiteral("Tab 0.25"),
                           QStringLiteral("Tab 0.00"), QStringLiteral("WriteRight 4.00 合计"), QStringLiteral("Tab 0.25"),
                           QStringLiteral("Tab 0.00"), QStringLiteral("NewLine"), "WriteRight " + n2(4.0 + h()) + " 下行",
                           QStringLiteral("Tab 0.25"),
                       }));
    p.Abort();
}

TEST_F(LayoutTest, DecimalAlignmentPutsThePointAtX)
{
    start();
    // The part before the point is measured and subtracted from X, so "123" ends at 5 in and the
    // point follows there.
    p.WriteLineDecimal(5.0, 4.0, QStringLiteral("123.45"));
    p.WriteLineDecimal(5.0, 4.5, QStringLiteral("77"));  // no point: the text ends at X
    // Alignment 3 is decimal at the right margin: room for the decimals plus one "W" is kept free,
    // and the whole part ends where that room begins.
    p.WriteLineAlign(5.0, QStringLiteral("12.5"), 3);
    const double atRight = (672 - p.GetTextWidth(QStringLiteral(".5W")) - p.GetTextWidth(QStringLiteral("12"))) / 96.0;
    p.WriteLineAlign(5.5, QStringLiteral("左"), 0);
    p.SetIndent(0.75);
    // Alignment 4 starts at the left margin plus the indent: 1 + 0.75 in gives 1.75.
    p.WriteLineAlign(6.0, QStringLiteral("缩进"), 4);
    // Each write adds a SetY and a Text, so the texts are at odd positions until the Indent
    // command at 8 shifts the last one to 10.
    const QStringList got = since();
    EXPECT_EQ(got.at(1), "Text " + n2(5.0 - w("123")) + " 4.00 123.45");
    EXPECT_EQ(got.at(3), "Text " + n2(5.0 - w("77")) + " 4.50 77");
    EXPECT_EQ(got.at(5), "Text " + n2(atRight) + " 5.00 12.5");
    EXPECT_EQ(got.at(7), QStringLiteral("Text 1.00 5.50 左"));
    EXPECT_EQ(got.at(8), QStringLiteral("Indent 0.75"));
    EXPECT_EQ(got.at(10), QStringLiteral("Text 1.75 6.00 缩进"));
    p.Abort();
}

TEST_F(LayoutTest, WrappingKeepsYAndMovesToANewPageWhenTheTextDoesNotFit)
{
    start();
    p.SetDetailTopBottom(1.0, 3.0);
    p.SetYPosition(1.5);
    mark();
    // Each word fits in 0.45 in, two do not.
    p.WriteLineWrap(1.0, 1.45, -1, QStringLiteral("abcd efgh ijkl\n"), true, false);
    const QString y1 = n2(1.5 + h()), y2 = n2(1.5 + 2 * h()), y3 = n2(1.5 + 3 * h());
    EXPECT_EQ(since(), (QStringList{
                           QStringLiteral("SaveY"), QStringLiteral("NewLine"),
                           "SetY " + y1, "Text 1.00 " + y1 + " abcd", QStringLiteral("NewLine"),
                           "SetY " + y2, "Text 1.00 " + y2 + " efgh", QStringLiteral("NewLine"),
                           "SetY " + y3, "Text 1.00 " + y3 + " ijkl", QStringLiteral("RestoreY"),
                       }));
    EXPECT_FLOAT_EQ(p.GetYPosition(), 1.5f) << "KeepY puts the line back";

    // Three lines where fewer are left: all of them go to the next page, from its top.
    p.SetYPosition(3.0 - 2.5 * h());
    // Two and a half line heights count as two lines, because only whole ones are usable.
    ASSERT_EQ(p.GetLinesLeft(), 2);
    // The last flag keeps the wrapped lines on one page. KeepY is off this time, so no position
    // from the old page is brought back.
    p.WriteLineWrap(1.0, 1.45, -2, QStringLiteral("abcd efgh ijkl"), false, true);
    ASSERT_EQ(TMWPrintObject::Pages()->Count(), 2);
    const QStringList second = page(2);
    // The new page states its font again before the first text, which then begins at the top of
    // the detail area.
    EXPECT_EQ(second.mid(0, 4), (QStringList{QStringLiteral("TopOfPage"), QStringLiteral("Font 宋体 10 0"),
                                             QStringLiteral("SetY 1.00"), QStringLiteral("Text 1.00 1.00 abcd")}));
    EXPECT_EQ(second.filter(QStringLiteral("Text")).size(), 3);
    // Looks for the first line at the height where it would have gone, to be sure no part of the
    // text stayed behind.
    EXPECT_FALSE(page(1).join('|').contains(QStringLiteral("Text 1.00 ") + n2(3.0 - 2.5 * h()) + " abcd"));
    p.Abort();
}

TEST_F(LayoutTest, WrapTextSplitsAtSpacesLineBreaksAndOverlongWords)
{
    start();
    struct Case {
        QString text;
        float room;
        QStringList lines;
    };
    // "\r\n" and a lone "\r" each count as a single break, and breaks at the end add no lines. A
    // tab character becomes two spaces. An empty text still yields one empty line.
    const std::vector<Case> cases = {
        {QStringLiteral("abcd efgh"), 3.0f, {QStringLiteral("abcd efgh")}},
        {QStringLiteral("abcd efgh"), 0.45f, {QStringLiteral("abcd"), QStringLiteral("efgh")}},
        {QStringLiteral("ab\r\ncd\rde\n\n"), 3.0f, {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("de")}},
        {QStringLiteral("a\tb"), 3.0f, {QStringLiteral("a  b")}},
        {QString(), 3.0f, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList out;
        p.WrapText(c.text, out, 1.0f, 1.0f + c.room);
        EXPECT_EQ(out, c.lines);
    }
    // A word wider than the room is cut, every character kept once.
    const QString word = QStringLiteral("疫苗疫苗疫苗疫苗疫苗疫苗");
    QStringList out;
    // 0.3 in is less than the twelve characters need, so the word is cut. Joining the pieces shows
    // that nothing was lost or repeated.
    p.WrapText(word, out, 1.0f, 1.3f);
    EXPECT_GT(out.size(), 1);
    EXPECT_EQ(out.join(QString()), word);
    // The list still holds the pieces from the call before, so the comparison also proves that
    // WrapText empties it first. With the right edge left of the left one it must still finish and
    // keep the text.
    p.WrapText(word, out, 2.0f, 1.0f);  // no room at all
    EXPECT_EQ(out.join(QString()), word);
    p.Abort();
}

TEST_F(LayoutTest, ColumnArrayWritesEachColumnRowByRow)
{
    start();
    // The arguments are number, left edge and width, so this column is 0.45 in wide and its text
    // has to wrap.
    p.CreateColumn(1, 1.0, 0.45);
    p.CreateColumn(2, 2.0, 1.5);
    p.CreateColumn(3, 4.0, 1.0);
    p.SetDetailTopBottom(1.0, 10.0);
    p.SetYPosition(2.0);
    mark();
    // The second list holds the alignments: 0 left, 2 right, 1 centred. All columns write their
    // first line before any writes its second, so the row with "efgh" contains only column 1. A
    // NewLine closes each row.
    p.WriteLineColumnArray(-2, {1, 2, 3}, {0, 2, 1}, {QStringLiteral("abcd efgh"), QStringLiteral("右"), QStringLiteral("中")},
                           false, false);
    // The column is 96 pixels wide. Half of the space left over, in whole pixels, is added to its
    // left edge at 4 in.
    const double centre = 4.0 + (96 - p.GetTextWidth(QStringLiteral("中"))) / 2 / 96.0;
    const QString y2 = n2(2.0 + h());
    EXPECT_EQ(since(), (QStringList{
                           QStringLiteral("SetY 2.00"), QStringLiteral("Text 1.02 2.00 abcd"),
                           QStringLiteral("Tab 0.00"), QStringLiteral("ColRight 2 2.00 右"), QStringLiteral("Tab 0.00"),
                           QStringLiteral("Tab 0.00"), QStringLiteral("SetY 2.00"), "Text " + n2(centre) + " 2.00 中",
                           QStringLiteral("Tab 0.00"), QStringLiteral("NewLine"),
                           "SetY " + y2, "Text 1.02 " + y2 + " efgh", QStringLiteral("NewLine"),
                       }));

    mark();
    // Two columns and two texts but one alignment: the call is refused as a whole, with a message
    // and without recording anything.
    p.WriteLineColumnArray(-2, {1, 2}, {0}, {QStringLiteral("a"), QStringLiteral("b")}, false, false);
    EXPECT_TRUE(since().isEmpty());
    // Columns run from 1 to 20, so the first number above that range is refused with its own
    // message.
    p.CreateColumn(21, 1, 1);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("错误."), QStringLiteral("Column value must be between 1 and 20.")}));
    p.Abort();
}

TEST_F(LayoutTest, ColumnArrayWithKeepYAndSamePageStartsAtTheTopOfTheNextPage)
{
    start();
    p.SetDetailTopBottom(1.0, 3.0);
    p.CreateColumn(1, 1.0, 0.45);
    // Room for one and a half lines, while the wrapped text needs three. With the same-page flag
    // set, the whole block moves to the next page.
    p.SetYPosition(3.0 - 1.5 * h());
    p.WriteLineColumnArray(-2, {1}, {0}, {QStringLiteral("abcd efgh ijkl")}, true, true);
    ASSERT_EQ(TMWPrintObject::Pages()->Count(), 2);
    EXPECT_EQ(page(2).filter(QStringLiteral("Text")).size(), 3);
    // The starting line belonged to the page left behind, so going back to it would put later text
    // in the wrong place.
    EXPECT_FLOAT_EQ(p.GetYPosition(), 1.0f) << "with a page added, KeepY takes the top of the page";
    p.Abort();
}

TEST_F(LayoutTest, AutomaticPagingBreaksBeforeTheLineWouldPassTheDetailBottom)
{
    start(true);
    const TFont head{QStringLiteral("宋体"), 9, 0, clBlack};
    // The numbers are left, top, right and bottom of the header box. Neither a frame nor a shading
    // is asked for.
    p.SetHeaderDim(1, 0.3f, 7, 0.8f, false, 1, clBlack);
    p.SetHeaderInfo(1, 0.5, QStringLiteral("页眉"), 0, head);
    p.SetFooterDim(1, 10.2f, 7, 10.6f, false, 1, clBlack);
    p.SetFooterInfo(1, 10.3, QStringLiteral("页脚"), 2, head);
    p.SetHeaderInfo(11, 0.5, QStringLiteral("ignored"), 0, head);
    p.PrintPageNumbers = true;
    p.SetPageNumberInfo(10.8, QStringLiteral("p"), 1, true, head);
    // Room for three lines: a line is written while its top is above the bottom.
    const float bottom = 1.0f + 2.5f * float(h());
    p.SetDetailTopBottom(1.0, bottom);
    mark();
    for (int i = 1; i <= 4; ++i)
        p.WriteLine(1.0, -1, QStringLiteral("L%1").arg(i));
    ASSERT_EQ(TMWPrintObject::Pages()->Count(), 2);

    // since() still reads page 1 although the engine is now on page 2, which is how the end of the
    // finished page is examined.
    const QStringList first = since();
    const qsizetype lastLine = first.indexOf(QStringLiteral("Text 1.00 ") + n2(1.0 + 2 * h()) + " L3");
    ASSERT_GE(lastLine, 0) << first.join('\n').toStdString();
    // The finished page gets its header, footer and page-number line before the break.
    const QStringList tail = first.mid(lastLine + 1);
    const QString joined = tail.join('|');
    EXPECT_TRUE(joined.contains(QStringLiteral("Text 1.00 0.50 页眉"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral(" 10.30 页脚")));
    // The page-number text is searched for after this marker, so that it cannot be mistaken for a
    // header or footer line.
    const qsizetype wp = tail.indexOf(QStringLiteral("WritePage"));
    ASSERT_GE(wp, 0);
    EXPECT_TRUE(tail.mid(wp).join('|').contains(QStringLiteral("10.80 第 1 页 of 1")));
    EXPECT_FALSE(joined.contains(QStringLiteral("L4")));
    EXPECT_FALSE(joined.contains(QStringLiteral("ignored")));

    // The new page starts at the detail top; the Y = -1 line lands one line below it.
    const QStringList second = page(2);
    EXPECT_EQ(second.at(0), QStringLiteral("TopOfPage"));
    EXPECT_TRUE(second.contains("Text 1.00 " + n2(1.0 + h()) + " L4")) << second.join('\n').toStdString();
    // NextLine breaks as soon as the line after the new one would pass the bottom.
    ASSERT_EQ(TMWPrintObject::Pages()->Count(), 2);
    // Y is 1 + h. The new line would be 1 + 2h and the one after it 1 + 3h, past the bottom at 1 +
    // 2.5h. NextLine thus breaks one line earlier than WriteLine, which still put L3 at 1 + 2h.
    p.NextLine();
    EXPECT_EQ(TMWPrintObject::Pages()->Count(), 3);
    EXPECT_FLOAT_EQ(p.GetYPosition(), 1.0f);
    p.Abort();
}

TEST_F(LayoutTest, PageNumberLineIsWrittenOnEveryPage)
{
    setUpJob(p);
    // The recorded pages are gone once Quit returns, so the preview copies their descriptions into
    // shown, one list per page.
    capturePreview(p);
    ASSERT_TRUE(p.Start());
    p.PrintPageNumbers = true;
    const TFont f{QStringLiteral("宋体"), 9, 0, clBlack};
    p.SetPageNumberInfo(10.8, QStringLiteral("ignored"), 1, true, f);
    // The text passed in appears in the recorded command only. The information the engine keeps
    // has its own fixed format.
    EXPECT_EQ(p.PageNumberInfo().Text, QStringLiteral("第 %d 页"));
    p.NewPage();
    p.NewPage();
    EXPECT_TRUE(p.Quit());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("PageNumber 10.80 ignored")));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        // The search starts at the marker because texts recorded earlier on the page are not page
        // numbers.
        const qsizetype wp = shown[i].indexOf(QStringLiteral("WritePage"));
        ASSERT_GE(wp, 0);
        EXPECT_TRUE(shown[i].mid(wp).filter(QStringLiteral("Text ")).first().contains(QStringLiteral("第 1 页 of ")));
    }
    EXPECT_TRUE(shown[2].join('|').contains(QStringLiteral("第 1 页 of 3")));
}

TEST_F(LayoutTest, TextsPlacedOnXAndInColumns)
{
    start();
    p.CreateColumn(2, 2.0f, 1.5f);  // 192 to 336 pixels
    // A tab that is not zero makes it visible whether each call ignores it and then puts it back.
    p.SetTab(0.25f);
    auto width = [&](const QString& t) { return p.GetTextWidth(t); };
    struct Case {
        const char* name;
        std::function<void(float y, const QString& t)> write;
        QString text;
        std::function<int(const QString& t)> xPixels;  // where the text starts, before the tab
    };
    // Expected positions are dry-run pixels: X = 4 in is 384, the column spans 192 to 336, and
    // column left + 1 in is 288. The decimal case in the column keeps ".25W" free before its right
    // edge, as the margin version does.
    const std::vector<Case> cases = {
        {"centred on X", [&](float y, const QString& t) { p.WriteLineCenterToX(4.0f, y, t); }, QStringLiteral("中心"),
         [&](const QString& t) { return 384 - width(t) / 2; }},
        {"ending at X", [&](float y, const QString& t) { p.WriteLineRightToX(4.0f, y, t); }, QStringLiteral("右端"),
         [&](const QString& t) { return 384 - width(t); }},
        {"centred in the column", [&](float y, const QString& t) { p.WriteLineColumnCenter(2, y, t); },
         QStringLiteral("中"), [&](const QString& t) { return 192 + (144 - width(t)) / 2; }},
        {"point at column left + X", [&](float y, const QString& t) { p.WriteLineColumnDecimal(2, 1.0f, y, t); },
         QStringLiteral("12.5"), [&](const QString&) { return 288 - width(QStringLiteral("12")); }},
        {"column decimal", [&](float y, const QString& t) { p.WriteLineColumnAlign(2, y, t, 3); },
         QStringLiteral("7.25"),
         [&](const QString&) { return 336 - width(QStringLiteral(".25W")) - width(QStringLiteral("7")); }},
        {"column left without the tab", [&](float y, const QString& t) { p.WriteLineColumnAlign(2, y, t, 4); },
         QStringLiteral("左"), [&](const QString&) { return 192; }},
        {"column left + 0.02", [&](float y, const QString& t) { p.WriteLineColumnAlign(2, y, t, 0); },
         QStringLiteral("x"), [&](const QString&) { return -1; }},
    };
    float y = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        c.write(y, c.text);
        // The trailing space in the filter leaves just the text commands, so the Tab and SetY
        // lines around them do not matter here.
        const QStringList texts = since().filter(QStringLiteral("Text "));
        ASSERT_EQ(texts.size(), 1);
        const int x = c.xPixels(c.text);
        // 0.02 in is 1.92 pixels, not a whole number, so that case returns -1 and is compared with
        // 2.02 in directly.
        EXPECT_EQ(texts.first(), "Text " + n2(x < 0 ? 2.02 : x / 96.0) + " " + n2(y) + " " + c.text);
        y += 0.2f;
    }
    EXPECT_FLOAT_EQ(p.GetTab(), 0.25f) << "switched off for a call, then back on";
    p.Abort();
}

TEST_F(LayoutTest, TextColumnBoxFillsFramesAndWritesOnTheCurrentLine)
{
    start();
    p.CreateColumn(1, 1.0f, 2.0f);
    // The text goes on the current line, not on a line derived from the box, so Y has to be set to
    // the box's top first.
    p.SetYPosition(2.0f);
    mark();
    // Order matters in the result: fill, frame, then text, since each covers what lies below it.
    // The background colour goes back to white right after the fill, so later output is not
    // shaded.
    p.TextColumnBox(1.0f, 2.0f, 3.0f, 2.25f, 1, clSilver, QStringLiteral("格"), 1, 1, true);
    const int left = 96 + (192 - p.GetTextWidth(QStringLiteral("格"))) / 2;
    EXPECT_EQ(since(), (QStringList{
                           QStringLiteral("BColor c0c0c0"), QStringLiteral("FillRect 96 192 288 216"),
                           QStringLiteral("BColor ffffff"), QStringLiteral("Line 1.00 2.00 3.00 2.00 w1"),
                           QStringLiteral("Line 3.00 2.00 3.00 2.25 w1"), QStringLiteral("Line 3.00 2.25 1.00 2.25 w1"),
                           QStringLiteral("Line 1.00 2.25 1.00 2.00 w1"), QStringLiteral("Tab 0.00"),
                           QStringLiteral("SetY 2.00"), "Text " + n2(left / 96.0) + " 2.00 格", QStringLiteral("Tab 0.00"),
                       }));
    // No shading and no frame: only the text.
    mark();
    // Black as the shading means no fill at all, not a black box. With alignment 0 the text starts
    // 0.02 in from the column's left edge.
    p.TextColumnBox(1.0f, 2.0f, 3.0f, 2.25f, 1, clBlack, QStringLiteral("格"), 1, 0, false);
    EXPECT_EQ(since(), (QStringList{QStringLiteral("SetY 2.00"), QStringLiteral("Text 1.02 2.00 格")}));
    p.Abort();
}

TEST_F(LayoutTest, HeaderLinesAlignInTheirBoxAndKeepTo240Bytes)
{
    start(true);
    const TFont f{QStringLiteral("宋体"), 10, 0, clBlack};
    // The box in pixels is 96, 28, 672, 86: 0.3 in is 28.8 and 0.9 in is 86.4, and both fractions
    // are dropped.
    p.SetHeaderDim(1, 0.3f, 7, 0.9f, true, 1, clSilver);
    p.SetHeaderInfo(1, 0.4f, QStringLiteral("左"), 0, f);
    p.SetHeaderInfo(2, 0.5f, QStringLiteral("中间"), 1, f);
    p.SetHeaderInfo(3, 0.6f, QStringLiteral("右"), 2, f);
    // Numbers just outside the valid range on either side. Neither text may appear in the written
    // header.
    p.SetHeaderInfo(0, 0.7f, QStringLiteral("零"), 0, f);
    p.SetHeaderInfo(11, 0.7f, QStringLiteral("十一"), 0, f);
    // 240 bytes of the code page: 120 Chinese characters, 240 Latin letters.
    p.SetHeaderInfo(4, 0.7f, QString(200, QChar(0x82D7)), 0, f);
    // The 240 Latin letters already fill the limit, so the Chinese character at the end is dropped
    // with the surplus letters.
    p.SetHeaderInfo(5, 0.8f, QString(300, QLatin1Char('a')) + QStringLiteral("苗"), 0, f);
    EXPECT_EQ(p.HeaderLine(4).Text, QString(120, QChar(0x82D7)));
    EXPECT_EQ(p.HeaderLine(5).Text, QString(240, QLatin1Char('a')));
    p.SetHeaderInfo(4, 0.7f, QString(), 0, f);  // an empty line is not written
    p.SetHeaderInfo(5, 0.8f, QString(), 0, f);
    mark();
    p.WriteHeader();
    const QStringList got = since();
    // A shaded box: filled in its shading, then framed.
    EXPECT_EQ(got.mid(0, 7), (QStringList{
                                 QStringLiteral("BColor c0c0c0"), QStringLiteral("FillRect 96 28 672 86"),
                                 QStringLiteral("BColor ffffff"), QStringLiteral("Line 1.00 0.30 7.00 0.30 w1"),
                                 QStringLiteral("Line 7.00 0.30 7.00 0.90 w1"), QStringLiteral("Line 7.00 0.90 1.00 0.90 w1"),
                                 QStringLiteral("Line 1.00 0.90 1.00 0.30 w1"),
                             }));
    // The lines align to the header box from 1 to 7 in: left at 1, centred around 4, and right
    // ending at 7.
    EXPECT_EQ(got.filter(QStringLiteral("Text ")),
              (QStringList{QStringLiteral("Text 1.00 0.40 左"), "Text " + n2(4.0 - w(QStringLiteral("中间")) / 2) + " 0.50 中间",
                           "Text " + n2(7.0 - w(QStringLiteral("右"))) + " 0.60 右"}));

    // Footer lines are written with automatic paging off: one on the next line breaks no page.
    p.SetDetailTopBottom(1.0f, 1.0f + 0.5f * float(h()));
    p.SetFooterInfo(1, -1, QStringLiteral("脚"), 0, f);
    p.WriteFooter();
    EXPECT_EQ(TMWPrintObject::Pages()->Count(), 1);
    EXPECT_TRUE(p.GetAutoPaging());
    p.Abort();
}

TEST_F(LayoutTest, LineCountsTheYStackAndPageFeed)
{
    start();
    p.SetDetailTopBottom(1.0f, 3.0f);
    const int lh = p.GetLineHeightPixels();
    ASSERT_GT(lh, 0);
    // The detail area of 2 in is 192 pixels. Line counts are whole-number divisions, so a partial
    // line does not count.
    EXPECT_EQ(p.GetLinesInDetailArea(), 192 / lh);
    EXPECT_EQ(p.GetLinesPerPage(), 1123 / lh);
    // Measures from the top of the first line to the top of the last, so three lines are two
    // heights apart. Zero lines give 0, not a negative distance.
    EXPECT_EQ(p.LinesToPixels(3), 2 * lh);
    EXPECT_EQ(p.LinesToPixels(0), 0);
    EXPECT_EQ(p.GetColumnsPerLine(), (672 - 96) / p.GetTextWidth(QStringLiteral("B")));
    p.SetYPosition(2.0f);
    EXPECT_EQ(p.GetLinesLeft(), int(1.0f / p.GetLineHeightInches()));
    // Below the detail bottom the count stays at 0 and does not go negative.
    p.SetYPosition(3.5f);
    EXPECT_EQ(p.GetLinesLeft(), 0);

    // Ten saved Y values; an 11th save keeps nothing.
    for (int i = 1; i <= 11; ++i) {
        p.SetYPosition(float(i));
        p.SaveCurrentY();
    }
    p.SetYPosition(20);
    p.RestoreCurrentY();
    EXPECT_FLOAT_EQ(p.GetYPosition(), 20);
    for (int i = 10; i >= 1; --i) {
        p.RestoreCurrentY();
        EXPECT_FLOAT_EQ(p.GetYPosition(), float(i));
    }
    // A restore with nothing saved leaves the position alone.
    p.RestoreCurrentY();
    EXPECT_FLOAT_EQ(p.GetYPosition(), 1);

    // A page feed only opens a page: no header on the page it leaves.
    p.SetHeaderInfo(1, 0.5f, QStringLiteral("页眉"), 0, TFont{QStringLiteral("宋体"), 9, 0, clBlack});
    p.PageFeed();
    ASSERT_EQ(TMWPrintObject::Pages()->Count(), 2);
    EXPECT_TRUE(page(1).filter(QStringLiteral("Text ")).filter(QStringLiteral("页眉")).isEmpty());
    EXPECT_TRUE(page(2).isEmpty());

    // NewLines stops once a page was added.
    p.SetAutoPaging(true);
    p.SetDetailTopBottom(1.0f, 1.0f + 2.5f * float(h()));
    // One line height below the top, the first of the ten new lines already breaks the page. The
    // other nine are given up, so Y is still the top of page 3.
    p.SetYPosition(1.0f + float(h()));
    p.NewLines(10);
    EXPECT_EQ(TMWPrintObject::Pages()->Count(), 3);
    EXPECT_FLOAT_EQ(p.GetYPosition(), 1.0f);
    EXPECT_EQ(page(3).filter(QStringLiteral("NewLine")).size(), 0);
    p.Abort();
}

TEST_F(LayoutTest, ShapesAreRecordedInPixelsOfTheDryRun)
{
    start();
    struct Case {
        MeasureType unit;
        float inch;  // one inch in that unit
    };
    // Shapes are recorded in pixels, unlike texts, which are recorded in inches. One inch in any
    // of the three units must therefore end as 96.
    for (const Case c : {Case{mtInches, 1.0f}, Case{mtMM, 25.4f}, Case{mtPixels, 96.0f}}) {
        SCOPED_TRACE(int(c.unit));
        p.SetMeasure(c.unit);
        // Set after the unit changes, so the Measure command stays out of this comparison.
        mark();
        const float a = c.inch, b = 2 * c.inch;
        p.MoveTo(a, b);
        p.LineTo(b, a);
        p.FillRect(a, a, b, b);
        p.Ellipse(a, a, b, b);
        // Values are read in pairs. The fifth has no partner and is left out, so two points are
        // recorded.
        p.PolyLine({a, a, b, a, b});
        EXPECT_EQ(since(), (QStringList{QStringLiteral("MoveTo 96 192"), QStringLiteral("LineTo 192 96"),
                                        QStringLiteral("FillRect 96 96 192 192"), QStringLiteral("Ellipse 96 96 192 192"),
                                        QStringLiteral("PolyLine 96 96 192 96 192")}));
    }
    p.SetMeasure(mtInches);
    p.Abort();
}

TEST_F(LayoutTest, FontStackKeepsTenFonts)
{
    start();
    // One attribute at a time, each recorded with the other three.
    p.SetFontName(QStringLiteral("黑体"));
    p.SetFontStyle(fsBold | fsItalic);
    p.SetFontSize(12);
    EXPECT_EQ(since(), (QStringList{QStringLiteral("Font 黑体 10 0"), QStringLiteral("Font 黑体 10 3"),
                                    QStringLiteral("Font 黑体 12 3")}));
    // The same rule as for the saved Y values: ten places, and one restore used up by the save
    // that found no room.
    for (int i = 1; i <= 11; ++i) {
        p.SetFontSize(i);
        p.SaveCurrentFont();
    }
    p.SetFontSize(40);
    p.RestoreCurrentFont();
    EXPECT_EQ(p.GetFontSize(), 40) << "the 11th save kept nothing";
    for (int i = 10; i >= 1; --i) {
        p.RestoreCurrentFont();
        EXPECT_EQ(p.GetFontSize(), i);
    }
    // The stack is empty now, so the size stays at the last one restored.
    p.RestoreCurrentFont();
    EXPECT_EQ(p.GetFontSize(), 1);
    p.Abort();
}

TEST_F(LayoutTest, BadInputNeverBreaksTheJob)
{
    // Paging is on so that bad sizes and positions also pass through the page-break code.
    start(true);
    QTemporaryDir tmp;
    QFile junk(tmp.filePath(QStringLiteral("x.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    // Closing writes the bytes out, so the loader really reads the junk and not an empty file.
    junk.close();
    TImage unreadable;
    EXPECT_FALSE(unreadable.LoadFromFile(junk.fileName()));

    // 2000 letters are far wider than the page, so right-aligned and centred texts would start
    // left of it.
    const QString wide(2000, QLatin1Char('W'));
    p.WriteLine(1, 1, QString());
    p.WriteLine(1, 1.2f, wide);
    p.WriteLineRight(1.4f, wide);
    p.WriteLineCenter(1.6f, wide);
    p.WriteLineWrap(3, 2, 2, QString(30, QLatin1Char('W')), true, true);  // no room: a character a line
    // Lines with Y = -1 follow each bad size, because they depend on the line height. It has to
    // stay above zero, or such lines would not move down the page.
    p.SetFontSize(0);
    p.WriteLine(1, -1, QStringLiteral("zero"));
    p.SetFontSize(-5);
    p.WriteLine(1, -1, QStringLiteral("negative"));
    EXPECT_GT(p.GetLineHeightInches(), 0);
    p.SetFontSize(10);
    p.DrawLine(1, 1, 2, 2, -3);
    p.DrawBox(1, 1, 1, 1, 0);
    p.SetLineWidth(-1);
    // An image may be missing or may have failed to load. Both go through the same call, the
    // second also with zero and negative corners.
    p.PrintGraphic(1, 1, 2, 2, nullptr);
    p.PrintGraphic(1, 1, -1, -1, &unreadable);
    p.PrintGraphic(1, 1, 0, -4, &unreadable);
    p.PolyLine({1, 1, 2, 2, 3});
    p.Polygon({});
    // Columns 0 and 99 lie outside 1 to 20. Unlike CreateColumn, these writes show no message, as
    // the empty message list at the end confirms.
    p.WriteLineColumn(0, 2, QStringLiteral("no column"));
    p.WriteLineColumnRight(99, 2, QStringLiteral("no column"));
    // A header that asks for the next line is written while a page is being finished, where
    // another page break would start the same work again.
    p.SetHeaderInfo(1, -1, QStringLiteral("header on the next line"), 0, TFont{});
    // With the bottom above the top each line is already too low, so each may break the page. The
    // upper limit below catches a break that keeps causing further ones.
    p.SetDetailTopBottom(5, 2);  // a detail area upside down
    for (int i = 0; i < 5; ++i)
        p.WriteLine(1, -1, QStringLiteral("line"));
    const int pages = TMWPrintObject::Pages()->Count();
    EXPECT_GT(pages, 1);
    EXPECT_LE(pages, 40);
    EXPECT_TRUE(p.Quit());
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join('\n').toStdString();
    // The printed file must have as many pages as the recording, so no bad command may stop the
    // replay early.
    EXPECT_EQ(pdfInfo(pdfPath()).pages, pages);
}

// ---- texts fitted to cells ------------------------------------------------------------------

// The font sizes and texts the fitting calls recorded, without the Y bookkeeping.
QStringList fitted(const QStringList& commands)
{
    QStringList out;
    // Keeps the order of the commands, so a test sees each font change next to the text it applies
    // to.
    for (const QString& c : commands)
        if (c.startsWith(QLatin1String("Font ")) || c.startsWith(QLatin1String("Text ")))
            out << c;
    return out;
}

TEST_F(LayoutTest, TextWiderThanItsCellShrinksInItsFaceKeepingTheMiddleOfItsLine)
{
    start();
    // 10 points: "A+C群脑膜炎球菌多糖疫苗" is 11.5 em, 1.60 in; 0.95 in hold it at 5.9 points.
    const QString name = QStringLiteral("A+C群脑膜炎球菌多糖疫苗");
    // The right edge is given, so 2.50 leaves 1.5 in, or 108 points: divided by 11.5 em that is
    // 9.4, rounded down to 9. A smaller text starts slightly lower to keep the middle of its line,
    // and the old font is set again afterwards. A text that fits records no font at all.
    const struct {
        double right;
        QStringList expected;
    } cases[] = {
        {3.0, {QStringLiteral("Text 1.00 2.00 ") + name}},
        {2.50, {QStringLiteral("Font 宋体 9 0"), QStringLiteral("Text 1.00 2.01 ") + name, QStringLiteral("Font 宋体 10 0")}},
        {1.95, {QStringLiteral("Font 宋体 5 0"), QStringLiteral("Text 1.00 2.03 ") + name, QStringLiteral("Font 宋体 10 0")}},
        // Never below 5 points, even where that does not fit.
        {1.20, {QStringLiteral("Font 宋体 5 0"), QStringLiteral("Text 1.00 2.03 ") + name, QStringLiteral("Font 宋体 10 0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        mark();
        p.WriteLineFit(1.0, 2.0, c.right, name);
        EXPECT_EQ(fitted(since()), c.expected);
    }
    // This call takes a width, not a right edge. 1.10 in is 79.2 points, and divided by 11.5 em
    // that gives 6.9, rounded down to 6.
    EXPECT_EQ(p.FitFontSize(name, 0.95f), 5);
    EXPECT_EQ(p.FitFontSize(name, 1.10f), 6);
    // Trying out sizes must not leave a trial size as the current font.
    EXPECT_EQ(p.GetFont().Size, 10);
    p.Abort();
}

TEST_F(LayoutTest, SplitLinesStayWhereGivenWhenTheyFitElseShareTheBandEvenly)
{
    start();
    struct Case {
        const char* name;
        // ys holds the wanted top of each line. top and bottom limit the band used when the lines
        // cannot stay there.
        std::vector<float> ys;
        double right, top, bottom;
        QStringList lines, expected;
    };
    // While the given positions hold, each line is fitted alone: eleven Latin letters are 5.5 em,
    // and 0.6 in is 43.2 points, so that line takes 7 and its neighbour stays at 10. In the band
    // all lines share one size. In the last case 0.31 in is 22.3 points: six characters need 30
    // even at size 5, while three at size 7 need 21.
    const std::vector<Case> cases = {
        {"as given", {2.02f, 2.18f}, 2.0, 2.0, 2.35, {"疫苗批号", "ABC"},
         {"Text 1.00 2.02 疫苗批号", "Text 1.00 2.18 ABC"}},
        {"as given, the wide line shrunk", {2.02f, 2.18f}, 1.6, 2.0, 2.35, {"疫苗批号", "ABCDEFGHIJK"},
         {"Text 1.00 2.02 疫苗批号", "Font 宋体 7 0", "Text 1.00 2.20 ABCDEFGHIJK", "Font 宋体 10 0"}},
        // 10-point lines 0.14 in apart would cover each other: both go in the band.
        {"too close", {2.06f, 2.20f}, 2.0, 2.0, 2.35, {"疫苗批号", "ABC"},
         {"Text 1.00 2.02 疫苗批号", "Text 1.00 2.18 ABC"}},
        // 10 points need 0.30 in for two lines: 0.25 in take them at 8 points.
        {"in the band", {1.99f, 2.11f}, 2.0, 1.97, 2.22, {"A+C群脑", "膜炎球菌多糖疫苗"},
         {"Font 宋体 8 0", "Text 1.00 1.97 A+C群脑", "Text 1.00 2.10 膜炎球菌多糖疫苗", "Font 宋体 10 0"}},
        // Six characters fit 0.31 in at no size: the text is broken anew, three lines at 7 points.
        {"broken anew", {2.06f, 2.20f}, 1.31, 2.0, 2.35, {"冷链运输全程", "记录"},
         {"Font 宋体 7 0", "Text 1.00 2.01 冷链运", "Text 1.00 2.12 输全程", "Text 1.00 2.24 记录", "Font 宋体 10 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        // The lines come already split by the caller. Their split is kept unless a line is too
        // wide even at the smallest size.
        p.WriteLinesFit(1.0, c.ys, c.right, c.top, c.bottom, c.lines);
        EXPECT_EQ(fitted(since()), c.expected);
    }
    p.Abort();
}

TEST_F(LayoutTest, CellTextTakesTwoEvenLinesOnlyWhereThatKeepsItTwoPointsLarger)
{
    start();
    struct Case {
        const char* name;
        double right;
        QString text;
        QStringList expected;
    };
    // Widths decide the size. "下级退回" is 4 em: 0.52 in is 37.4 points and gives 9, while 0.40 in is
    // 28.8 and gives 7. Two characters at size 10 need only 20 points, so splitting gains one
    // point in the first case and three in the second.
    const std::vector<Case> cases = {
        {"fits", 3.0, "国药准字S20063123", {"Text 1.00 2.00 国药准字S20063123"}},
        // One line would take 6 points; two take 10, the number kept whole.
        {"two lines", 1.65, "国药准字S20063123",
         {"Text 1.00 1.99 国药准字", "Text 1.00 2.15 S20063123"}},
        // One line at 9 points: two lines would be only one point larger.
        {"one point smaller", 1.52, "下级退回", {"Font 宋体 9 0", "Text 1.00 2.01 下级退回", "Font 宋体 10 0"}},
        // One line at 7 points, two at 10.
        {"three points larger on two lines", 1.40, "下级退回", {"Text 1.00 1.99 下级", "Text 1.00 2.15 退回"}},
        // Two lines would gain four points, but hold a lone character.
        {"no lone character", 1.29, "已收费", {"Font 宋体 6 0", "Text 1.00 2.03 已收费", "Font 宋体 10 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        // The band from 1.97 to 2.32 is used when the text takes two lines. A single line stays
        // around the given Y of 2.0, moved down only as far as its smaller size requires.
        p.WriteCellFit(1.0, 2.0, c.right, 1.97, 2.32, c.text);
        EXPECT_EQ(fitted(since()), c.expected);
    }
    p.Abort();
}

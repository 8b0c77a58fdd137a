/*
 * Drives a DbGrid over a five-row journal and checks what it shows, sums, sorts, selects and
 * stores. The fixture gives the grid its columns and rows and shows it; tests then change it
 * through its setters, its model or simulated mouse and key events. Two row numberings run through
 * all of this: the model and cellText count rows as they stand on screen, while value, the current
 * row, the signals and the edit hook count data rows. They agree only until a sort, so several
 * tests sort first to tell them apart.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/dbgrid.h"

using dbgrid::Column;
using dbgrid::DbGrid;
using dbgrid::Footer;

namespace {

QVariant n() { return QVariant(); }
QVariant i(qint64 v) { return QVariant(v); }
QVariant d(double v) { return QVariant(v); }
QVariant s(const char* v) { return QVariant(QString::fromUtf8(v)); }

// A small journal: ID, cname, ricutype, su, sofei, bazu.
const QStringList kFields{"ID", "cname", "ricutype", "su", "sofei", "bazu"};
// The rows are picked for their edge cases: nulls in su, sofei and bazu, one name on three rows,
// one code on two rows, and a code 9 that has no word. The su column adds up to 100 - 30 + 50 - 20
// = 100.
QVector<QVariantList> journal()
{
    return {
        {i(1), s("乙肝疫苗"), i(1), i(100), d(1.1), s("-")},
        {i(2), s("乙肝疫苗"), i(3), i(-30), d(2.2), n()},
        {i(3), s("麻疹疫苗"), i(0), i(50), n(), s("补")},
        {i(4), s("乙肝疫苗"), i(3), i(-20), d(0.35), s("-")},
        {i(5), s("卡介苗"), i(9), n(), d(10), s("-")},
    };
}

// The code is the index into the list, so 3 gives 下发; 9 lies past the last index, 8, and gives an
// empty text. Other fields keep their plain text.
QString word(const QString& field, const QVariant& v)
{
    static const QStringList types{"领取", "购进", "下级退回", "下发", "售出", "报废", "退回上级", "借入", "归还"};
    if (field.compare("ricutype", Qt::CaseInsensitive) == 0) {
        const int t = v.toInt();
        return t >= 0 && t < types.size() ? types[t] : QString();
    }
    return v.toString();
}
bool coded(const QString& field) { return field.compare("RICUTYPE", Qt::CaseInsensitive) == 0; }

// Reads a column from top to bottom as it stands on screen, so the ID column spells out the
// current sort order.
QStringList columnTexts(const DbGrid& g, int column)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cellText(r, column);
    return out;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Field names differ in case from those in kFields, such as CNAME for cname, so the
        // fixture already depends on matching without case.
        g.resize(600, 300);
        g.setColumns({dbgrid::textCol("ID", "编号", "小计", 50), dbgrid::col("CNAME", "疫苗名称", 120),
                      dbgrid::col("ricutype", "进出库类型"), dbgrid::sumCol("su", "进出库数"),
                      dbgrid::sumCol("sofei", "单价"), dbgrid::col("bazu", "备注")});
        g.setFooterVisible(true);
        g.setRows(kFields, journal());
        g.show();
        // Header clicks and geometry checks need a window that is laid out, hence the wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    }
    void clickTitle(int column)
    {
        QHeaderView* h = g.horizontalHeader();
        // The position is taken in the viewport, so it allows for sideways scrolling. The middle
        // of the section keeps the click off the edges, where a press would resize the column
        // instead.
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }
    DbGrid g;
};

}  // namespace

TEST(GridFormat, NumbersByFormat)
{
    struct Case {
        double v;
        const char* format;
        const char* text;
    } cases[] = {
        {12.5, "0.00", "12.50"},       {12.5, "￥0.00", "￥12.50"},  {-3.456, "0.00", "-3.46"},
        {1234567.891, "#,##0.00", "1,234,567.89"}, {0.5, "#.##", ".5"}, {2.0, "0.##", "2"},
        {7.25, "0.0元", "7.3元"},      {-0.001, "0.00", "0.00"},     {999.995, "0", "1000"},
    };
    // 7.25 is exact in binary, so 7.3 shows that ties round away from zero; rounding to even would
    // give 7.2. A value that rounds to zero loses its minus sign, and # leaves out a zero digit
    // that 0 would print, so 0.5 becomes .5.
    for (const Case& c : cases)
        EXPECT_EQ(dbgrid::formatNumber(c.v, QString::fromUtf8(c.format)), QString::fromUtf8(c.text)) << c.format;
    EXPECT_EQ(dbgrid::plainText(d(0.1 + 0.2)), "0.3");
    EXPECT_EQ(dbgrid::plainText(n()), "");
    EXPECT_EQ(dbgrid::plainText(i(-7)), "-7");
    // The low byte is red and the high byte blue: 9616124 = 146 * 65536 + 186 * 256 + 252 gives
    // red 252, green 186, blue 146.
    EXPECT_EQ(dbgrid::fromTColor(16765650), QColor(210, 210, 255));
    EXPECT_EQ(dbgrid::fromTColor(9616124), QColor(252, 186, 146));
}

TEST_F(GridTest, FootersSumCountAndText)
{
    EXPECT_EQ(g.footerText(0), "小计");
    EXPECT_EQ(g.footerText(1), "");
    EXPECT_EQ(g.footerValue(3), QVariant(qint64(100)));  // the null row adds nothing
    EXPECT_EQ(g.footerText(3), "100");
    EXPECT_EQ(g.footerText(4), "13.65");  // 1.1 + 2.2 + 0.35 + 10 without float noise

    // gridColumns is edited here as a copy; the grid changes only when setColumns hands it back,
    // and the rows stay loaded through that.
    QVector<Column> cols = g.gridColumns();
    cols[1].footer = Footer::Count;
    cols[4].displayFormat = "￥0.00";
    g.setColumns(cols);
    EXPECT_EQ(g.footerText(1), "5");
    EXPECT_EQ(g.footerText(4), "￥13.65");
    EXPECT_EQ(g.cellText(3, 4), "￥0.35");

    g.setFooterText(5, "合计");
    EXPECT_EQ(g.footerText(5), "合计");

    // Empty rows: sums are 0, counts 0.
    g.clearRows();
    EXPECT_EQ(g.footerText(3), "0");
    EXPECT_EQ(g.footerText(1), "0");
    EXPECT_EQ(g.currentDataRow(), -1);
}

TEST_F(GridTest, FooterSitsUnderTheRowsAndFollowsScrolling)
{
    QWidget* f = g.footerWidget();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    const QRect vp = g.viewport()->geometry();
    // QRect::bottom is the last row of pixels inside the rectangle, so the footer starts one below
    // it.
    EXPECT_EQ(f->geometry().top(), vp.bottom() + 1);
    EXPECT_EQ(f->width(), vp.width());
    EXPECT_LE(f->geometry().bottom(), g.height());

    // A narrow grid scrolls sideways; the footer repaints at the header's offsets.
    g.resize(200, 300);
    // Lets the event loop deliver the resize and lay out the scroll bar before its range is read.
    QTest::qWait(20);
    ASSERT_GT(g.horizontalScrollBar()->maximum(), 0);
    g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
    EXPECT_LT(g.horizontalHeader()->sectionViewportPosition(0), 0);
    EXPECT_EQ(g.footerWidget()->geometry().top(), g.viewport()->geometry().bottom() + 1);

    g.setFooterVisible(false);
    EXPECT_EQ(g.footerWidget(), nullptr);
    // With the footer gone the viewport takes its space back, down to the frame or to the scroll
    // bar if one is shown.
    EXPECT_EQ(g.viewport()->geometry().bottom() + 1, g.height() - g.frameWidth() - (g.horizontalScrollBar()->isVisible() ? g.horizontalScrollBar()->height() : 0));
}

TEST_F(GridTest, TitleClickSortsAndKeepsTheCurrentRecord)
{
    g.setCurrentDataRow(3);  // ID 4
    clickTitle(3);           // su ascending, null first
    // By su the order is null, -30, -20, 50, 100, which are the IDs 5, 2, 4, 3, 1. The record with
    // ID 4 stays current as data row 3 while its row on screen becomes 2.
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"5", "2", "4", "3", "1"}));
    EXPECT_EQ(g.currentDataRow(), 3);
    EXPECT_EQ(g.currentValue("id"), i(4));
    EXPECT_EQ(g.currentIndex().row(), 2);
    clickTitle(3);  // descending
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"1", "3", "4", "2", "5"}));
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Text order, stable among equal names (data order kept).
    clickTitle(1);
    // A first click on another title starts ascending again. The names follow their character
    // codes, 乙 U+4E59, 卡 U+5361, 麻 U+9EBB; by pinyin 卡 would come first.
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"1", "2", "4", "5", "3"}));
    clickTitle(1);
    // Descending is not the ascending list turned round: the equal names still run 1, 2, 4.
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"3", "5", "1", "2", "4"}));

    // A click on a row reports the record, not the row on screen.
    QSignalSpy clicks(&g, &DbGrid::cellClick);
    const QRect cell = g.visualRect(g.model()->index(0, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 2);  // ID 3
    EXPECT_EQ(clicks[0][1].toInt(), 1);

    // Footers do not care about the order; new rows come in data order.
    EXPECT_EQ(g.footerText(3), "100");
    g.setRows(kFields, journal());
    // New rows drop the sort and its arrow, so -1 stands for no sorted column.
    EXPECT_EQ(g.sortColumn(), -1);
    EXPECT_FALSE(g.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"1", "2", "3", "4", "5"}));

    g.setTitleSort(false);
    clickTitle(3);
    EXPECT_EQ(columnTexts(g, 0), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(GridTest, CodedColumnsShowWordsAndSortByCode)
{
    EXPECT_EQ(columnTexts(g, 2), (QStringList{"1", "3", "0", "3", "9"}));  // codes as numbers by default
    g.setDisplayTexts(coded, word);
    EXPECT_EQ(columnTexts(g, 2), (QStringList{"购进", "下发", "领取", "下发", ""}));
    // Words align left even though the values below them are numbers; the mask cuts off the
    // vertical part of the flags.
    EXPECT_EQ(g.model()->data(g.model()->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    g.sortByColumn(2, Qt::AscendingOrder);
    // The empty text of code 9 comes last because 9 is the largest code; sorting by the words
    // would put it first.
    EXPECT_EQ(columnTexts(g, 2), (QStringList{"领取", "购进", "下发", "下发", ""}));

    // A column's own text wins over the grid's words.
    QVector<Column> cols = g.gridColumns();
    cols[2].text = [](const QVariant& v) { return QStringLiteral("#%1").arg(v.toInt()); };
    g.setColumns(cols);
    // Setting the columns again keeps the sort, so the top row is still the one with code 0.
    EXPECT_EQ(g.cellText(0, 2), "#0");  // still sorted by code
}

TEST_F(GridTest, ColumnsTitlesWidthsAndCurrentRow)
{
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), "疫苗名称");
    EXPECT_EQ(g.horizontalHeader()->sectionSize(0), 50);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 120);
    EXPECT_EQ(g.cellText(0, 1), "乙肝疫苗");  // field matched without case
    // Widths the operator dragged survive new rows and words.
    g.horizontalHeader()->resizeSection(1, 200);
    g.setRows(kFields, journal());
    g.setDisplayTexts(coded, word);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 200);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(0), 50);

    // First record current after new rows; last() moves to the end.
    EXPECT_EQ(g.currentDataRow(), 0);
    QSignalSpy moved(&g, &DbGrid::currentRowChanged);
    g.last();
    EXPECT_EQ(g.currentDataRow(), 4);
    EXPECT_EQ(g.currentValue("cname"), s("卡介苗"));
    // One move gives one signal, and its argument is the data row.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 4);
    QTest::keyClick(g.viewport(), Qt::Key_Up);
    EXPECT_EQ(g.currentDataRow(), 3);

    // A field that the data lack shows empty cells; without columns every field shows.
    QVector<Column> cols = g.gridColumns();
    // The two new columns land at indexes 6 and 7, after the six of the fixture. One names a field
    // missing from the data and the other names none.
    cols.append(dbgrid::col("nosuch", "无"));
    cols.append(dbgrid::col("", ""));
    g.setColumns(cols);
    EXPECT_EQ(g.cellText(0, 6), "");
    EXPECT_EQ(g.cellText(0, 7), "");
    EXPECT_TRUE(g.value(0, "nosuch").isNull());

    DbGrid plain;
    plain.setRows(kFields, journal());
    EXPECT_EQ(plain.model()->columnCount(), 6);
    // With no columns set, the field name itself serves as the title.
    EXPECT_EQ(plain.model()->headerData(3, Qt::Horizontal).toString(), "su");
    EXPECT_EQ(plain.cellText(1, 3), "-30");
}

TEST_F(GridTest, SelectionIsReportedAsRecords)
{
    g.setMultiSelect(true);
    g.sortByColumn(0, Qt::DescendingOrder);  // IDs 5 4 3 2 1
    QItemSelectionModel* sm = g.selectionModel();
    // Empties the selection first, so that only the two rows picked below are counted.
    sm->clearSelection();
    sm->select(g.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(g.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // View rows 0 and 3 hold IDs 5 and 2, which are data rows 4 and 1.
    EXPECT_EQ(g.selectedDataRows(), (QList<int>{4, 1}));
}

TEST_F(GridTest, EvenRowsAndFixedColours)
{
    g.setEvenRowColor(dbgrid::fromTColor(16765650));
    g.setFixedColor(dbgrid::fromTColor(16744448));
    // Even is counted from one: the second row, index 1, is coloured, and the first returns no
    // colour and keeps the default.
    EXPECT_FALSE(g.model()->data(g.model()->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(g.model()->data(g.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(210, 210, 255));
    // Until the footer has a colour of its own it takes the fixed colour.
    EXPECT_EQ(g.footerColor(), QColor(0, 128, 255));
    g.setFooterColor(dbgrid::fromTColor(9616124));
    EXPECT_EQ(g.footerColor(), QColor(252, 186, 146));
    // The footer shows its texts when drawn.
    const QImage shot = g.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(GridTest, EditHookStoresEditedCellsOfTheDataRow)
{
    QAbstractItemModel* m = g.model();
    // Without a hook there is nowhere to store an edit, so cells are not editable and setData
    // refuses.
    EXPECT_FALSE(m->flags(m->index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 5), s("改")));

    QList<std::tuple<int, QString, QVariant>> stored;
    // The hook's result decides: true lets the new value into the grid, false keeps the old one.
    // It notes each call before deciding, so a refused edit is recorded too.
    g.setEditHook([&](int row, const QString& field, const QVariant& v) {
        stored.append({row, field, v});
        return v.toString() != QLatin1String("refused");
    });
    EXPECT_NE(g.editTriggers(), QAbstractItemView::NoEditTriggers);
    g.sortByColumn(0, Qt::DescendingOrder);  // view row 0 is data row 4
    EXPECT_TRUE(m->setData(m->index(0, 5), s("改")));
    EXPECT_EQ(g.cellText(0, 5), QStringLiteral("改"));
    EXPECT_EQ(g.value(4, "bazu"), s("改"));
    EXPECT_FALSE(m->setData(m->index(1, 5), s("refused")));
    EXPECT_EQ(g.value(3, "bazu"), s("-"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(std::get<0>(stored[0]), 4);
    EXPECT_EQ(std::get<1>(stored[0]), QStringLiteral("bazu"));

    // An empty hook makes the grid read-only again. It also drops the lambda's reference to
    // stored, a local that ends before the fixture's grid does.
    g.setEditHook({});
    EXPECT_FALSE(m->flags(m->index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The fee-vaccine pivot and the statistics by year on a small journal: sums against figures
// worked out by hand, the pivot table, the period and filters, highlighting, export, and the
// menu commands that open the windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app/apptest.h"
#include "app/appinit.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "reports/SanfeiYimaoUnit1.h"
#include "reports/journalLists.h"
#include "reports/nianduUnit1.h"
#include "reports/xlsxread.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

// One movement of the journal; charged vaccine unless kind says otherwise.
void move(const QString& vaccine, const QString& unit, int unitIndex, int type, int su, const QString& date,
          int kind = 1)
{
    // A negative su is stock going out and a positive one stock coming in, so the statistics show
    // the sum with its sign turned round. The type numbers used below are explained beside the
    // calls, and unitIndex is the order index that places the unit in lists and result rows.
    JournalRow r;
    r.name(vaccine).unit(unit).type(type).qty(su).date(date).kind(kind);
    r.xainzhenyindex = unitIndex;
    addJournalRow(r);
}

// Every row of a grid as shown, cell texts of every column.
QList<QStringList> gridRows(const DbGrid* g)
{
    // Reads the text the grid displays, not the database, so comparisons also cover how a missing
    // sum is shown. An empty grid gives an empty list.
    QList<QStringList> rows;
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            cells << g->cellText(r, c);
        rows << cells;
    }
    return rows;
}

QStringList titles(const DbGrid* g)
{
    QStringList t;
    for (const dbgrid::Column& c : g->gridColumns())
        t << c.title;
    return t;
}

void clickCell(DbGrid* g, int viewRow, int column)
{
    // Rows and columns count from 0 in the order shown. The scroll has to come before
    // visualRect(), because a cell outside the visible area has a rectangle the click could not
    // hit. The rectangle is in viewport coordinates, which is why the click goes to the viewport
    // and not to the grid.
    const QModelIndex i = g->model()->index(viewRow, column);
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
}

// Whether a cell is painted on the blue ground (sampled beside its text).
bool isBlue(DbGrid* g, int viewRow, int column)
{
    // The sample point lies 3 pixels in from the right edge at half height. A text long enough to
    // reach that point could change the result, so the cells tested should hold text shorter than
    // the column.
    const QRect r = g->visualRect(g->model()->index(viewRow, column));
    const QImage img = g->viewport()->grab().toImage();
    return img.pixelColor(r.right() - 3, r.center().y()) == QColor(Qt::blue);
}

// Shows a window and waits until it is on the screen.
void showAndWait(QWidget& w)
{
    w.show();
    // A window that does not appear in time is recorded as a failure, but the test goes on, since
    // this is not a fatal check.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
}

bool isCentred(const QWidget& w)
{
    // Uses the area left free by task bars and the window's size including its frame.
    // QRect::center() rounds to whole pixels, so a distance of up to 2, horizontal and vertical
    // added together, still counts as centred.
    const QRect screen = w.screen()->availableGeometry();
    return (w.frameGeometry().center() - screen.center()).manhattanLength() <= 2;
}

QStringList comboItems(const QComboBox* b)
{
    QStringList items;
    for (int i = 0; i < b->count(); ++i)
        items << b->itemText(i);
    return items;
}

QStringList columnNames(const QString& table)
{
    QStringList names;
    const ResultSet r = DataModule1->query(QStringLiteral("pragma table_info(") + table + QLatin1Char(')'));
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.value(i, QStringLiteral("name")).toString();
    return names;
}

QList<QStringList> tableRows(const QString& sql)
{
    QList<QStringList> rows;
    // Runs any select and turns each value into text, so numbers can be compared with string
    // literals. NULL becomes an empty string and cannot be told apart from an empty text in the
    // result.
    const ResultSet r = DataModule1->query(sql);
    for (const QVariantList& row : r.rows()) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        rows << cells;
    }
    return rows;
}

// Several tests depend on how these texts sort by character code: 流感疫苗 comes before 狂犬疫苗, and 东乡镇
// before 城关镇. Changing a name can therefore change the expected order of lists and sorted rows.
const QString kRabies = QStringLiteral("狂犬疫苗");
const QString kFlu = QStringLiteral("流感疫苗");
const QString kTown1 = QStringLiteral("城关镇");
const QString kTown2 = QStringLiteral("东乡镇");
const QString kTown3 = QStringLiteral("西乡镇");

class StatsTest : public ::testing::Test {
protected:
    QString outPath(const QString& name) const { return out.path() + QLatin1Char('/') + name; }

    TempProgramDir prog{TempProgramDir::Start::Schema};
    ui::ScriptedBackend sb;
    QTemporaryDir out;
};

// ---- fee-vaccine pivot ----------------------------------------------------------------------

class PivotTest : public StatsTest {
protected:
    // Runs after the members are constructed, so the fake clock below is already in force when the
    // rows are written and when a test creates its window.
    void SetUp() override
    {
        addVaccineType(QStringLiteral("二类疫苗"), kRabies, 0, 0, 1);
        // This type stands between the two charged ones and differs from the first in its last
        // argument, 0 instead of 1. It must get no column, and the numbering must stay without a
        // gap: a1 for kRabies, a2 for kFlu.
        addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 0, 0, 0);
        addVaccineType(QStringLiteral("二类疫苗"), kFlu, 1, 0, 1);

        // One day before the first year of the pivot. If the lower limit slipped, a 2011 block or
        // an extra 50 would appear.
        move(kRabies, kTown1, 1, 3, -50, QStringLiteral("2011-12-31"));  // before 2012
        // In 2013 this unit has -30 and +5, together -25, shown as 25. The next unit's row has
        // only the -10 sold to count: the free vaccine, the syringe, the purchase and the receipt
        // would each change its 10 if they slipped into the sum.
        move(kRabies, kTown2, 2, 3, -30, QStringLiteral("2013-03-01"));
        move(kRabies, kTown2, 2, 2, 5, QStringLiteral("2013-04-01"));    // returned: 25 in all
        move(kRabies, kTown1, 1, 4, -10, QStringLiteral("2013-05-01"));  // sold
        move(kRabies, kTown1, 1, 3, -100, QStringLiteral("2013-05-02"), 0);  // free vaccine
        move(kRabies, kTown1, 1, 3, -8, QStringLiteral("2013-05-03"), 3);    // charged syringe
        move(kRabies, kTown1, 1, 1, 40, QStringLiteral("2013-05-04"));       // purchase
        move(kRabies, kTown1, 1, 0, 40, QStringLiteral("2013-05-05"));       // receipt
        move(kFlu, kTown3, 3, 3, -7, QStringLiteral("2013-06-01"));
        move(kFlu, kTown1, 1, 3, -4, QStringLiteral("2013-06-02"));
        // The one positive movement of this unit and vaccine in 2013, so its sum turns negative:
        // +3 is shown as -3.
        move(kFlu, kTown2, 2, 7, 3, QStringLiteral("2013-06-03"));  // borrowed from the unit: negated
        move(kFlu, kTown3, 3, 3, -2, QStringLiteral("2014-02-01"));
        // Order index 0 puts this unit ahead of 西乡镇, index 3, in the 2014 block although its
        // movement is later. The upper level counts as a unit like the townships: -6 is shown as
        // 6.
        move(kRabies, QStringLiteral("省疾控"), 0, 6, -6, QStringLiteral("2014-03-01"));  // back to the upper level
        move(kRabies, kTown1, 1, 3, -9, QStringLiteral("2016-01-01"));  // after this year
    }

    // Fixes the current year at 2015, which makes 2015 the last block of the pivot. It has no
    // movements and still keeps its heading row, and the row dated 2016-01-01 falls just outside.
    sysclock::FakeClock clock{QDateTime(QDate(2015, 6, 10), QTime(9, 0))};
};

// Worked out by hand from the journal above.
const QList<QStringList> kPivot = {
    {"2012年", "-", "-"}, {"2013年", "-", "-"}, {"城关镇", "10", "4"}, {"东乡镇", "25", "-3"},
    {"西乡镇", "-", "7"}, {"2014年", "-", "-"}, {"省疾控", "6", "-"},  {"西乡镇", "-", "2"},
    {"2015年", "-", "-"},
};

TEST_F(PivotTest, WindowRebuildsTheTableWithAColumnPerChargedVaccine)
{
    TSanfeiYimaoForm1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("收费疫苗表"));
    // The first entry is the heading of the unit column, so entry i of the list belongs to table
    // column ai: entry 1 is kRabies in a1, entry 2 is kFlu in a2.
    EXPECT_EQ(w.vaccineList, (QStringList{QStringLiteral("单位"), kRabies, kFlu}));
    // The constructor alone has to give the table these columns, as no button has been pressed
    // yet. ID and bazu exist in the table but are not shown in the grid, as the titles below
    // confirm.
    EXPECT_EQ(columnNames(QStringLiteral("Listfeiyi")),
              (QStringList{"ID", "danName", "a1", "a2", "bazu"}));
    EXPECT_EQ(titles(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))),
              (QStringList{QStringLiteral("单位"), kRabies, kFlu}));
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->columnWidth(0), 120);
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->columnWidth(1), 62);
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->columnWidth(2), 62);
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->model()->rowCount(), 0);  // empty until "显示全部"
    EXPECT_TRUE(w.fstr.isEmpty());
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->text(), QStringLiteral("显示全部"));
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->text(), QStringLiteral("导出Exec"));
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->text(), QStringLiteral("退出"));

    showAndWait(w);
    EXPECT_TRUE(isCentred(w));
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton3"))->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(PivotTest, ShowAllWritesThePivotOfEveryYearSince2012)
{
    TSanfeiYimaoForm1 w;
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_TRUE(sb.messages.empty());
    // The list runs from 2012 to the year of the fake clock without gaps, including 2012 and 2015,
    // for which the journal has no counted movement.
    EXPECT_EQ(w.yearList, (QStringList{"2012", "2013", "2014", "2015"}));
    // The order by ID matters: the year headings and their units are plain rows of one table, so
    // the order of insertion alone ties a unit to its year. The table itself already holds "-"
    // where there is no sum.
    EXPECT_EQ(tableRows(QStringLiteral("select danName, a1, a2 from Listfeiyi order by ID")), kPivot);
    EXPECT_EQ(tableRows(QStringLiteral("select count(*) from Listfeiyi where bazu is not null")),
              QList<QStringList>{{"0"}});
    EXPECT_EQ(gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))), kPivot);

    // Run again: the table holds the last pivot only.
    move(kFlu, kTown2, 2, 3, -1, QStringLiteral("2015-01-02"));
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    QList<QStringList> again = kPivot;
    // The new issue of 1 falls in 2015, whose heading is the last row of kPivot, so the expected
    // result grows by one row at the end. Rows left over from the first run would show up as a
    // second copy of the pivot.
    again.append({"东乡镇", "-", "1"});
    EXPECT_EQ(tableRows(QStringLiteral("select danName, a1, a2 from Listfeiyi order by ID")), again);
    EXPECT_EQ(gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))), again);
}

TEST_F(PivotTest, FailingPivotLeavesTheLastOneWholeAndIsShown)
{
    TSanfeiYimaoForm1 w;
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    // Created after the first successful run, so there is a complete pivot to preserve. The
    // trigger stops at a 2014 unit, when the rows of 2012 and 2013 have already been inserted
    // again; keeping the old pivot therefore means undoing a half-finished rewrite.
    DataModule1->exec(QStringLiteral("CREATE TRIGGER stopit BEFORE INSERT ON Listfeiyi WHEN NEW.danName='省疾控' "
                                     "BEGIN SELECT RAISE(ABORT, 'stopped here'); END"));
    // Makes the new pivot differ from the old one. Without this row a rewrite that went through in
    // spite of the trigger would give the same table, and the comparison below would prove
    // nothing.
    move(kFlu, kTown2, 2, 3, -1, QStringLiteral("2015-01-02"));
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_TRUE(sb.messages[0].text.contains(QStringLiteral("stopped here")));
    EXPECT_EQ(tableRows(QStringLiteral("select danName, a1, a2 from Listfeiyi order by ID")), kPivot);
    EXPECT_EQ(gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))), kPivot);
    // The failure must also end the transaction, otherwise later writes would join one that is
    // still open.
    EXPECT_FALSE(DataModule1->inTransaction());
}

TEST_F(PivotTest, RebuildOfAMissingTableIsLoggedAndTheWindowGoesOn)
{
    DataModule1->exec(QStringLiteral("DROP TABLE Listfeiyi"));
    // Clears the log after the drop and before the window is built, so that the single entry
    // expected below comes from the constructor.
    prog.removeErrorLog();
    TSanfeiYimaoForm1 w;
    const QStringList log = prog.errorLogMessages();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("JVUibQuexe1: "))) << log[0].toStdString();
    // The pivot can be written and shown again, so the table exists once more after the logged
    // error: the failure of one step did not stop the rest of the rebuild.
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_EQ(gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))), kPivot);
}

TEST_F(StatsTest, PivotWithoutChargedVaccinesHoldsTheYearRowsOnly)
{
    // StatsTest has no clock of its own, unlike the two fixtures built on it. February 2014 gives
    // the headings 2012 to 2014.
    sysclock::FakeClock clock{QDateTime(QDate(2014, 2, 1), QTime(8, 0))};
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("乙肝疫苗"), 0, 0, 0);
    // The movement is of the charged kind, the default of move(), but its vaccine type is not
    // charged. It gets no column, and its unit gets no row either.
    move(QStringLiteral("乙肝疫苗"), kTown1, 1, 3, -5, QStringLiteral("2013-01-01"));
    TSanfeiYimaoForm1 w;
    EXPECT_EQ(columnNames(QStringLiteral("Listfeiyi")), (QStringList{"ID", "danName", "bazu"}));
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))),
              (QList<QStringList>{{"2012年"}, {"2013年"}, {"2014年"}}));
}

TEST_F(PivotTest, ClickedUnitIsBlueInEveryYearBlock)
{
    TSanfeiYimaoForm1 w;
    showAndWait(w);
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    DbGrid* g = w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"));
    EXPECT_FALSE(isBlue(g, 0, 0));  // nothing marked before a click

    // Rows as shown: 0 and 1 are the headings of 2012 and 2013, 2 to 4 the units of 2013, 5 the
    // heading of 2014, 6 and 7 its units. The click is on a sum, yet fstr takes the unit name from
    // the first cell of that row.
    clickCell(g, 4, 1);  // 西乡镇 of 2013
    EXPECT_EQ(w.fstr, kTown3);
    EXPECT_TRUE(isBlue(g, 4, 0));  // also on the selected row
    EXPECT_TRUE(isBlue(g, 7, 0));  // 西乡镇 of 2014
    EXPECT_FALSE(isBlue(g, 4, 1));
    EXPECT_FALSE(isBlue(g, 2, 0));

    // A heading is marked like a unit, by its text, and the new mark replaces the old one: row 7
    // loses its blue ground.
    clickCell(g, 5, 2);  // the year row of 2014
    EXPECT_EQ(w.fstr, QStringLiteral("2014年"));
    EXPECT_TRUE(isBlue(g, 5, 0));
    EXPECT_FALSE(isBlue(g, 7, 0));
}

TEST_F(PivotTest, ExportWritesTheGridAsASpreadsheet)
{
    if (!xlsxread::haveUnzip())
        GTEST_SKIP() << "no unzip";
    TSanfeiYimaoForm1 w;
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    // The name is given without an extension, and the file is expected with .xlsx added.
    sb.choose(outPath(QStringLiteral("pivot")));
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->click();
    const xlsxread::Sheet s = xlsxread::read(outPath(QStringLiteral("pivot.xlsx")));
    ASSERT_TRUE(s.read);
    // The sheet starts with the column titles, so pivot row 0 is in sheet row 2. The loops build
    // cell names from this: r = 3, c = 1 is B4, the 10 of 城关镇.
    const QList<QStringList> expect = QList<QStringList>{{"单位", "狂犬疫苗", "流感疫苗"}} + kPivot;
    for (int r = 0; r < expect.size(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.text(QChar('A' + c) + QString::number(r + 1)), expect[r][c]) << r << "," << c;
    EXPECT_FALSE(s.cells.contains(QStringLiteral("D1")));

    sb.messages.clear();
    // No further file name has been scripted, so the dialog counts as cancelled. That must leave
    // the directory as it was and show no message.
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton2"))->click();  // cancelled: nothing more
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("pivot.xlsx")});
    EXPECT_TRUE(sb.messages.empty());
}

// ---- statistics by year ---------------------------------------------------------------------

class YearTest : public StatsTest {
protected:
    // The dates sit on the edges of periods: the last day of 2015 and the first of 2016, then the
    // last days of January and February 2018 and the first of March. The amounts 100 and 50 are
    // large, so a row counted by mistake stands out in a sum.
    void SetUp() override
    {
        move(kRabies, kTown1, 1, 3, -100, QStringLiteral("2015-12-31"));
        move(kRabies, kTown1, 1, 3, -10, QStringLiteral("2016-01-01"));
        move(kRabies, kTown1, 1, 2, 3, QStringLiteral("2016-07-01"));  // returned
        move(kFlu, kTown2, 2, 3, -5, QStringLiteral("2016-08-01"));
        move(kFlu, kTown2, 2, 7, 1, QStringLiteral("2016-08-02"));  // borrowed
        move(kRabies, kTown2, 2, 4, -6, QStringLiteral("2017-03-01"));
        move(kRabies, kTown2, 2, 3, -20, QStringLiteral("2017-03-02"), 3);  // charged syringe
        move(kRabies, kTown2, 2, 3, -20, QStringLiteral("2017-03-03"), 0);  // free vaccine
        move(kRabies, kTown2, 2, 1, 50, QStringLiteral("2017-03-04"));      // purchase
        // This unit and this vaccine occur in a free movement only, so neither may appear in the
        // filter lists.
        move(QStringLiteral("乙肝疫苗"), QStringLiteral("南乡镇"), 0, 3, -1, QStringLiteral("2017-04-01"), 0);
        move(kRabies, kAllTown, 3, 3, -2, QStringLiteral("2018-01-01"));
        move(kFlu, kTown1, 1, 3, -3, QStringLiteral("2018-01-31"));
        move(kFlu, kTown1, 1, 3, -4, QStringLiteral("2018-02-28"));
        move(kFlu, kTown1, 1, 3, -50, QStringLiteral("2018-03-01"));
    }

    // The rows of the result grid, sorted, and the unit of each row in the order shown.
    static QList<QStringList> sortedRows(const DbGrid* g)
    {
        // Sorting makes the comparison independent of the order of rows within a unit. It goes by
        // character code, cell by cell, so expected rows must be written in that order: 东乡镇, 全部乡,
        // 城关镇.
        QList<QStringList> rows = gridRows(g);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static QStringList unitOrder(const DbGrid* g)
    {
        QStringList units;
        for (const QStringList& r : gridRows(g))
            units << r[0];
        return units;
    }
    static void sumFromJune2016ToFebruary2018(TnianduForm1& w)
    {
        // Neither date is on a month boundary, on purpose. The sums run from 1 January 2016 to 28
        // February 2018, because the window widens the start to its year and the end to its month.
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2016, 6, 15));
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2018, 2, 3));
        w.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    }
    static void pick(QComboBox* b, const QString& text)
    {
        const int i = b->findText(text);
        // A fatal check leaves this function only. The calling test goes on with the previous
        // choice in the box, so further mismatches after this message may just follow from it.
        ASSERT_GE(i, 0) << text.toStdString();
        b->setCurrentIndex(i);
    }

    // A member with an initialiser is ready before SetUp() runs, which already uses it as a unit
    // name. The name contains 全部 just as the entry for everything does, and the filter test relies
    // on that.
    const QString kAllTown = QStringLiteral("全部乡");
    sysclock::FakeClock clock{QDateTime(QDate(2018, 1, 20), QTime(9, 0))};
};

TEST_F(YearTest, WindowStartsWithThisYearAndTheFilterLists)
{
    TnianduForm1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("按年度统计："));
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2018, 1, 1));
    // The clock stands at 20 January 2018: the start is the first day of that year and the end the
    // last day of that month.
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->date(), QDate(2018, 1, 31));
    // After the entry for everything the units follow by order index 1, 2, 3, while the vaccines
    // in the second box follow by character code.
    EXPECT_EQ(comboItems(w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))),
              (QStringList{QStringLiteral("显示全部"), kTown1, kTown2, kAllTown}));
    EXPECT_EQ(comboItems(w.findChild<QComboBox*>(QStringLiteral("ComboBox2"))),
              (QStringList{QStringLiteral("显示全部"), kFlu, kRabies}));
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 0);
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentIndex(), 0);
    EXPECT_EQ(titles(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))),
              (QStringList{"单位", "年度", "疫苗名称", "领取数量"}));
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->model()->rowCount(), 0);
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("统计"));
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->text(), QStringLiteral("导出Exec"));

    showAndWait(w);
    EXPECT_TRUE(isCentred(w));
    // The grid fills the window below the tool strip.
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->geometry().bottom(), w.rect().bottom());
    EXPECT_EQ(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->width(), w.width());
}

// The filter lists and the township tree read a distinct value at a time from the indexes; they
// hold what grouping every row gives, ordered by each unit's newest order index.
TEST_F(StatsTest, ListsOfUnitsAndVaccinesAsTheJournalsGroupingGivesThem)
{
    struct Row {
        const char* vaccine;
        const char* unit;  // null: no unit
        int unitIndex, type, kind;
    };
    // The rows cover the edges of each list: types 0 and 1, which are not outgoing, kinds 0 and 3,
    // which are not charged vaccine, two units sharing index 2, a missing unit, and names in
    // capital, small and Chinese letters.
    const Row rows[] = {
        {"乙肝疫苗", "B乡", 2, 3, 1},   {"狂犬疫苗", "A乡", 2, 4, 1},  {"乙肝疫苗", "C乡", 1, 2, 1},
        {"乙肝疫苗", "省疾控", 0, 0, 1}, {"狂犬疫苗", "省疾控", 0, 1, 1}, {"麻疹疫苗", "D乡", 4, 3, 0},
        {"Zoster", "E乡", 5, 3, 1},     {"abc", "E乡", 0, 8, 1},      {"狂犬疫苗", nullptr, 3, 3, 1},
        {"注射器", "F乡", 6, 3, 3},     {"麻疹疫苗", "G乡", 7, 7, 0},
    };
    for (const Row& r : rows)
        DataModule1->exec(QStringLiteral("insert into rikau_n (cname, rucudawei, xainzhenyindex, ricutype, yesnomain, su, "
                                         "rikaudate) values (?, ?, ?, ?, ?, -1, '2024-05-01')"),
                          {QString::fromUtf8(r.vaccine), r.unit ? QVariant(QString::fromUtf8(r.unit)) : QVariant(),
                           r.unitIndex, r.type, r.kind});
    // E乡's newest row holds its order index now (0); the one before it, 5.
    EXPECT_EQ(journallists::chargedOutUnits(),
              (QStringList{"E乡", "C乡", "A乡", "B乡", ""}));
    // Plain character code order, so capital Z comes before small a and both before the Chinese
    // names.
    EXPECT_EQ(journallists::chargedOutVaccines(), (QStringList{"Zoster", "abc", "乙肝疫苗", "狂犬疫苗"}));
    // Of E乡's rows only the one with index 5 is an issue; C乡 and G乡 have none.
    EXPECT_EQ(journallists::issueUnits(), (QStringList{"A乡", "B乡", "", "D乡", "E乡", "F乡"}));

    // The grouping over every row, where the order index of each unit is one.
    DataModule1->exec(QStringLiteral("update rikau_n set xainzhenyindex = 0 where rucudawei = 'E乡'"));
    QStringList units;
    const ResultSet g = DataModule1->query(QStringLiteral(
        "select rucudawei from rikau_n where ricutype>1 and yesnomain=1 GROUP BY rucudawei order by xainzhenyindex"));
    for (int i = 0; i < g.rowCount(); ++i)
        units << g.value(i, 0).toString();
    EXPECT_EQ(journallists::chargedOutUnits(), units);
    QStringList vaccines;
    const ResultSet v = DataModule1->query(
        QStringLiteral("select cname from rikau_n where ricutype>1 and yesnomain=1 GROUP BY cname"));
    for (int i = 0; i < v.rowCount(); ++i)
        vaccines << v.value(i, 0).toString();
    EXPECT_EQ(journallists::chargedOutVaccines(), vaccines);
}

TEST_F(YearTest, SumsOfThePeriodPerUnitYearAndVaccine)
{
    struct Case {
        const char* name;
        QDate from, to;
        QString unit, vaccine;
        QList<QStringList> rows;  // sorted
    };
    const QString all = QStringLiteral("显示全部");
    // 城关镇 has 7 in 2016, which is 10 issued on 1 January less 3 returned, so the start of 15 June
    // reaches back to the new year. In 2018 it has 3 + 4 = 7: 28 February is in, the 50 of 1 March
    // is not.
    const QList<QStringList> wholePeriod = {
        {"东乡镇", "2016", "流感疫苗", "4"}, {"东乡镇", "2017", "狂犬疫苗", "6"}, {"全部乡", "2018", "狂犬疫苗", "2"},
        {"城关镇", "2016", "狂犬疫苗", "7"}, {"城关镇", "2018", "流感疫苗", "7"},
    };
    // In the case "one year" the start is later than the end, and the movement of 1 March 2017
    // still counts, since the period becomes the whole of 2017. The last case ends on 30 November
    // 2015, a month before the first movement, and must give an empty grid without a message.
    const Case cases[] = {
        {"defaults: January of this year", QDate(2018, 1, 1), QDate(2018, 1, 31), all, all,
         {{"全部乡", "2018", "狂犬疫苗", "2"}, {"城关镇", "2018", "流感疫苗", "3"}}},
        {"from 15 June 2016 to 3 February 2018", QDate(2016, 6, 15), QDate(2018, 2, 3), all, all, wholePeriod},
        {"one unit", QDate(2016, 6, 15), QDate(2018, 2, 3), kTown2, all,
         {{"东乡镇", "2016", "流感疫苗", "4"}, {"东乡镇", "2017", "狂犬疫苗", "6"}}},
        {"one vaccine", QDate(2016, 6, 15), QDate(2018, 2, 3), all, kFlu,
         {{"东乡镇", "2016", "流感疫苗", "4"}, {"城关镇", "2018", "流感疫苗", "7"}}},
        {"unit and vaccine", QDate(2016, 6, 15), QDate(2018, 2, 3), kTown2, kFlu,
         {{"东乡镇", "2016", "流感疫苗", "4"}}},
        {"a unit named with 全部 selects all units", QDate(2016, 6, 15), QDate(2018, 2, 3), kAllTown, all,
         wholePeriod},
        {"one year", QDate(2017, 12, 31), QDate(2017, 12, 1), all, all, {{"东乡镇", "2017", "狂犬疫苗", "6"}}},
        {"a period before every movement", QDate(2014, 1, 1), QDate(2015, 11, 30), all, all, {}},
    };
    // One window serves all cases, so each case sets both dates and both boxes. This also shows
    // that a new sum replaces the rows of the one before.
    TnianduForm1 w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(c.from);
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(c.to);
        pick(w.findChild<QComboBox*>(QStringLiteral("ComboBox1")), c.unit);
        pick(w.findChild<QComboBox*>(QStringLiteral("ComboBox2")), c.vaccine);
        w.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(sortedRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))), c.rows);
    }
}

TEST_F(YearTest, RowsAreOrderedByTheUnitsIndex)
{
    TnianduForm1 w;
    w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2016, 1, 1));
    w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2018, 12, 1));
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    EXPECT_EQ(unitOrder(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))),
              (QStringList{kTown1, kTown1, kTown2, kTown2, kAllTown}));
    const QList<QStringList> rows = gridRows(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1")));
    // An end date of 1 December takes in the whole of 2018, so the flu vaccine sums to 3 + 4 + 50
    // = 57.
    EXPECT_TRUE(rows.contains(QStringList{"城关镇", "2018", "流感疫苗", "57"}));
}

TEST_F(YearTest, ClickedUnitIsBlueInEveryRowAndTheTableExports)
{
    TnianduForm1 w;
    showAndWait(w);
    sumFromJune2016ToFebruary2018(w);
    DbGrid* g = w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"));
    const QStringList units = unitOrder(g);
    // The row is looked up and not fixed, so the test does not depend on how many rows the units
    // before it have.
    const int first = int(units.indexOf(kTown2));
    ASSERT_GE(first, 0);
    clickCell(g, first, 2);
    EXPECT_EQ(w.fstr, kTown2);
    for (int r = 0; r < units.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(isBlue(g, r, 0), units[r] == kTown2);
        EXPECT_FALSE(isBlue(g, r, 3));
    }

    if (!xlsxread::haveUnzip())
        GTEST_SKIP() << "no unzip";
    // The extension .XLS typed by the user is replaced: the file is expected as niandu.xlsx.
    sb.choose(outPath(QStringLiteral("niandu.XLS")));
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    const xlsxread::Sheet s = xlsxread::read(outPath(QStringLiteral("niandu.xlsx")));
    ASSERT_TRUE(s.read);
    EXPECT_EQ(s.text(QStringLiteral("A1")), QStringLiteral("单位"));
    EXPECT_EQ(s.text(QStringLiteral("D1")), QStringLiteral("领取数量"));
    const QList<QStringList> rows = gridRows(g);
    // Row 1 holds the titles, so grid row r is in sheet row r + 2. The amounts must be stored as
    // numbers, not as text that looks like one. The check after the loop makes sure that no row
    // follows the last one.
    for (int r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(s.text(QStringLiteral("A%1").arg(r + 2)), rows[r][0]);
        EXPECT_EQ(s.text(QStringLiteral("D%1").arg(r + 2)), rows[r][3]);
        EXPECT_TRUE(s.isNumber(QStringLiteral("D%1").arg(r + 2)));
    }
    EXPECT_FALSE(s.cells.contains(QStringLiteral("A%1").arg(rows.size() + 2)));
}

// ---- the menu commands ----------------------------------------------------------------------

using StatsMenuTest = AppTest;

TEST_F(StatsMenuTest, MenuItemsOpenTheWindowsModallyForEveryUserWithoutALogRow)
{
    auto w = loggedIn();
    LoginRights = 0;  // neither needs a right
    struct Case {
        const char* action;
        QString title;
        std::function<bool(QDialog*)> isWindow;
    };
    const Case cases[] = {
        {"EXEC1", QStringLiteral("收费疫苗表"), [](QDialog* d) { return qobject_cast<TSanfeiYimaoForm1*>(d); }},
        {"N6", QStringLiteral("按年度统计："), [](QDialog* d) { return qobject_cast<TnianduForm1*>(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const int before = logRows();
        bool seen = false;
        sb.dialogTitles.clear();
        sb.onDialog([&](QDialog* d) {
            // The handler stands in for the user: it checks the type of window and its parent,
            // then closes it as rejected. If no dialog opens, seen stays false and the check after
            // the trigger fails.
            seen = c.isWindow(d) && d->parent() == w.get();
            return int(QDialog::Rejected);
        });
        w->findChild<QAction*>(QLatin1String(c.action))->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(sb.dialogTitles, QStringList{c.title});
        EXPECT_TRUE(sb.messages.empty());
        EXPECT_EQ(logRows(), before);
        // Freed after use.
        EXPECT_TRUE(w->findChildren<TSanfeiYimaoForm1*>().isEmpty());
        EXPECT_TRUE(w->findChildren<TnianduForm1*>().isEmpty());
    }
}

// ---- pictures for the documentation, on demand:
//   test_reports --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'

void showForPicture(QWidget& w)
{
    // QApplication::instance() returns the base class pointer, hence the cast. The look is set on
    // the application before the window is shown, so the picture has the program's own style.
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    showAndWait(w);
}

void savePicture(QWidget& w, const QString& name)
{
    // Gives the event loop a moment to finish painting the last click before the window is
    // grabbed. The picture goes into the docs directory of the source tree, which is created if
    // needed, and replaces one of the same name.
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/") + name));
}

using PivotScreenshots = PivotTest;

// The alias gives the suite the name that the filter above matches, while the fixture and its
// journal stay those of PivotTest. The DISABLED_ prefix keeps normal runs from writing into the
// source tree.
TEST_F(PivotScreenshots, DISABLED_Pivot)
{
    TSanfeiYimaoForm1 w;
    showForPicture(w);
    w.findChild<QToolButton*>(QStringLiteral("NewSpeedButton1"))->click();
    clickCell(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1")), 4, 0);
    savePicture(w, QStringLiteral("sanfei.png"));
}

using YearScreenshots = YearTest;

TEST_F(YearScreenshots, DISABLED_Year)
{
    TnianduForm1 w;
    showForPicture(w);
    // The sum has to come before the click, as the row of kTown2 is looked up in the filled grid;
    // in an empty one the lookup would give -1.
    sumFromJune2016ToFebruary2018(w);
    clickCell(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1")),
              int(unitOrder(w.findChild<DbGrid*>(QStringLiteral("DBGridEh1"))).indexOf(kTown2)), 0);
    savePicture(w, QStringLiteral("niandu.png"));
}

}  // namespace

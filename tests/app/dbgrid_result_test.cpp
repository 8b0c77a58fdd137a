/*
 * Runs a query over three real journal rows, hands the result to a grid that turns codes into
 * words, and checks cell texts, the footer sum and sorting.
 */
#include <gtest/gtest.h>

#include "db/displayTexts.h"
#include "platform/dbgrid.h"
#include "support/tempprogram.h"

// The grid over a real query result, with the data module's words of coded columns.
TEST(GridOverJournal, ShowsWordsAndSumsOfARealResult)
{
    TempProgramDir prog;
    addJournalRow(JournalRow().batch("B1").type(1).qty(100).kind(0).date("2025-01-02"));
    addJournalRow(JournalRow().batch("B1").type(3).qty(-30).kind(3).date("2025-02-03"));
    addJournalRow(JournalRow().batch("B2").type(9).qty(-5).kind(1).date("2025-03-04"));
    const ResultSet rs = DataModule1->query(
        QStringLiteral("select ID, rikaudate, yibinho, yesnomain, ricutype, su, bazu, null as yiji from rikau_n order by ID"));

    // Column positions matter below: cellText and footerText take the index in this list, so 4 is
    // the quantity and 5 the dose form.
    DbGrid g;
    g.setColumns({dbgrid::textCol("rikaudate", "日期", "小计"), dbgrid::col("yibinho", "批号"),
                  dbgrid::col("yesnomain", "疫苗属性"), dbgrid::col("ricutype", "进出库类型"),
                  dbgrid::sumCol("su", "进出库数"), dbgrid::col("yiji", "疫苗剂型"), dbgrid::col("bazu", "备注")});
    g.setFooterVisible(true);
    g.setDisplayTexts(displayTexts::isCodedColumn, displayTexts::columnText);
    g.setResult(rs);

    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cellText(0, 2), QStringLiteral("免费"));
    EXPECT_EQ(g.cellText(1, 2), QStringLiteral("收费"));
    EXPECT_EQ(g.cellText(0, 3), QStringLiteral("购进"));
    EXPECT_EQ(g.cellText(1, 3), QStringLiteral("下发"));
    EXPECT_EQ(g.cellText(2, 3), QString());               // a code outside the map
    EXPECT_EQ(g.cellText(0, 5), QStringLiteral("液体"));  // an empty dose form reads as 0
    EXPECT_EQ(g.cellText(0, 6), QStringLiteral("-"));
    EXPECT_EQ(g.footerText(0), QStringLiteral("小计"));
    // 100 - 30 - 5 = 65.
    EXPECT_EQ(g.footerText(4), QStringLiteral("65"));

    // Ascending quantities are -30, -5, 100, so display row 0 now shows the second row of the
    // result.
    g.sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(g.cellText(0, 1), QStringLiteral("B1"));
    EXPECT_EQ(g.cellText(0, 4), QStringLiteral("-30"));
    // currentDataRow() counts in the result, not in the display: the first result row stays
    // current although sorting moved it to the bottom.
    EXPECT_EQ(g.value(g.currentDataRow(), QStringLiteral("ID")), rs.value(0, QStringLiteral("ID")));
}

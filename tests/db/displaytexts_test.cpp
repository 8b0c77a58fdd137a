/*
 * Checks how coded database values become display words, by running tables of cases through three
 * lookups. columnText goes by the column name alone, fieldMap picks a WordMap from the query
 * object and the column together, and fieldText returns the text that follows from that choice.
 * Column names match in any letter case in the rows that try it, and a code outside its list gives
 * an empty text. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "db/displayTexts.h"

using namespace displayTexts;

namespace {

struct WordCase {
    const char* column;
    QVariant value;
    const char* want;
};

}  // namespace

TEST(DisplayTexts, WordsOfTheCodedColumns)
{
    const WordCase cases[] = {
        {"ricutype", 0, "领取"},       {"ricutype", 1, "购进"},     {"ricutype", 2, "下级退回"},
        {"ricutype", 3, "下发"},       {"ricutype", 4, "售出"},     {"ricutype", 5, "报废"},
        {"ricutype", 6, "退回上级"},   {"ricutype", 7, "借入"},     {"ricutype", 8, "归还"},
        {"ricutype", 9, ""},           {"ricutype", -1, ""},        {"RICUTYPE", qint64(3), "下发"},
        {"yesnomain", 0, "免费"},      {"yesnomain", 1, "收费"},    {"yesnomain", 2, "免费"},
        {"yesnomain", 3, "收费"},      {"yesnomain", 4, ""},        {"yiji", 0, "液体"},
        {"yiji", 1, "冻干"},           {"yiji", 2, "丸剂"},         {"yiji", 3, "其它"},
        {"yiji", 4, ""},
        // An empty field reads as 0; a text that is no number has no word.
        {"yiji", QVariant(), "液体"},  {"yiji", QString(), "液体"}, {"ricutype", QStringLiteral("x"), ""},
        {"ricutype", QStringLiteral(" 7 "), "借入"},
        // Other columns show their own text.
        {"su", -40, "-40"},            {"cname", QStringLiteral("乙肝疫苗"), "乙肝疫苗"}, {"bazu", QVariant(), ""},
    };
    // Names and words are UTF-8 literals, so both go through fromUtf8 before the comparison. The
    // streamed column and value identify the failing row.
    for (const WordCase& c : cases)
        EXPECT_EQ(columnText(QString::fromUtf8(c.column), c.value), QString::fromUtf8(c.want))
            << c.column << " " << c.value.toString().toStdString();
}

TEST(DisplayTexts, OnlyTheThreeColumnsAreCoded)
{
    EXPECT_TRUE(isCodedColumn(QStringLiteral("ricutype")));
    EXPECT_TRUE(isCodedColumn(QStringLiteral("YesNoMain")));
    EXPECT_TRUE(isCodedColumn(QStringLiteral("yiji")));
    EXPECT_FALSE(isCodedColumn(QStringLiteral("stype")));
    EXPECT_FALSE(isCodedColumn(QStringLiteral("su")));
}

// The same column can be coded in one query and plain in another: yiji maps to DoseForm in
// ricuUniTable1 but to None in zuQuery1.
TEST(DisplayTexts, EachQueryObjectShowsItsOwnCodedFields)
{
    struct FieldCase {
        const char* query;
        const char* column;
        WordMap want;
    };
    const FieldCase cases[] = {
        {"ricuUniTable1", "ricutype", WordMap::MovementType}, {"ricuUniTable1", "yesnomain", WordMap::Kind},
        {"ricuUniTable1", "yiji", WordMap::DoseForm},         {"zuQuery1", "ricutype", WordMap::MovementType},
        {"zuQuery1", "yesnomain", WordMap::Kind},             {"zuQuery1", "yiji", WordMap::None},
        {"cudanhoQuery1", "yiji", WordMap::DoseForm},         {"deihoUniQuery1", "ricutype", WordMap::MovementType},
        {"deihoUniQuery1", "yesnomain", WordMap::None},       {"deihoListiQuery1", "ricutype", WordMap::MovementType},
        {"sanyuoutkauQuery1", "ricutype", WordMap::MovementType}, {"sanyuoutkauQuery1", "yiji", WordMap::None},
        {"yaozanQuery1", "yesnomain", WordMap::Kind},         {"yaozanQuery1", "YIJI", WordMap::DoseForm},
        {"LisiiQuery1", "ricutype", WordMap::None},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(fieldMap(QLatin1String(c.query), QLatin1String(c.column)), c.want) << c.query << "." << c.column;

    EXPECT_EQ(fieldText(QStringLiteral("zuQuery1"), QStringLiteral("ricutype"), 3), QStringLiteral("下发"));
    // With WordMap::None the stored value is shown as it is, so 1 stays "1" here, while columnText
    // turns the same yiji value into 冻干.
    EXPECT_EQ(fieldText(QStringLiteral("zuQuery1"), QStringLiteral("yiji"), 1), QStringLiteral("1"));
}

TEST(DisplayTexts, LevelsOfUnits)
{
    EXPECT_EQ(stypeText(0), QStringLiteral("下级"));
    EXPECT_EQ(stypeText(1), QStringLiteral("本级"));
    EXPECT_EQ(stypeText(2), QStringLiteral("上级"));
    // A level past the last known one gives an empty text, not the number.
    EXPECT_EQ(stypeText(3), QString());
}

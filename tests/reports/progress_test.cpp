// The monthly progress table: its figures over a small journal, month and year boundaries,
// the printed form (recorded pages and a PDF read back), and the own unit's charged vaccines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/pdfcheck.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/dbgrid.h"
#include "print/print_fixture.h"
#include "reports/jinduUnit2.h"
#include "support/fakeclock.h"
#include "support/tempprogram.h"

namespace {

const QString kHepB = QStringLiteral("乙肝疫苗");
const QString kMeasles = QStringLiteral("麻疹疫苗");
const QString kPolio = QStringLiteral("脊灰疫苗");
const QString kRabies = QStringLiteral("狂犬疫苗");

// The folder is created on each call, so a picture can be saved into a fresh checkout. The result
// is a full path below the source directory.
QString docsPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    return QStringLiteral(QM_SOURCE_DIR "/docs/") + name;
}

// The fixture holds three free vaccines and one charged one, with the clock on 10 April 2024, so a
// new window proposes March 2024. prog and clock are built before SetUp runs, and each test starts
// with an empty journal that it fills itself.
class ProgressTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        LoginDisplayName = QStringLiteral("张三");
        addVaccineType(QStringLiteral("一类疫苗"), kHepB, 1);
        addVaccineType(QStringLiteral("一类疫苗"), kMeasles, 2);
        addVaccineType(QStringLiteral("一类疫苗"), kPolio, 3);
        // Rabies is the one vaccine the window offers when the box for the free class is cleared.
        addVaccineType(QStringLiteral("二类疫苗"), kRabies, 1, 0, 1);
    }
    void TearDown() override
    {
        // The name is a global and is printed as the signer of the form, so it must not carry over
        // into other tests.
        LoginDisplayName.clear();
        PrintTest::TearDown();
    }

    // kind goes to the column yesnomain: 0 and 2 are free, 1 and 3 are charged. Unless a row says
    // otherwise it is free.
    static void add(const QString& cname, int type, int qty, const QString& date, int kind = 0)
    {
        addJournalRow(JournalRow().name(cname).type(type).qty(qty).date(date).kind(kind));
    }

    // The hepatitis B journal of the hand-computed figures, and two vaccines at the edges.
    static void journal()
    {
        // The rows sit on the edges of the periods tested: the end of a year, the day before and
        // the last day of March, and the days after it. Quantities are signed, so the stock is
        // their plain sum.
        add(kHepB, 0, 100, QStringLiteral("2023-12-20"));
        add(kHepB, 1, 50, QStringLiteral("2024-01-10"));
        add(kHepB, 2, 2, QStringLiteral("2024-01-20"));
        add(kHepB, 3, -30, QStringLiteral("2024-02-15"));
        add(kHepB, 7, 7, QStringLiteral("2024-02-28"));  // borrowed before the period
        add(kHepB, 7, 10, QStringLiteral("2024-03-02"));
        add(kHepB, 0, 40, QStringLiteral("2024-03-05"));
        add(kHepB, 0, 1000, QStringLiteral("2024-03-06"), 1);  // charged kind: only the rest counts it
        add(kHepB, 3, -25, QStringLiteral("2024-03-10"));
        add(kHepB, 4, -5, QStringLiteral("2024-03-12"));
        add(kHepB, 2, 3, QStringLiteral("2024-03-15"));
        add(kHepB, 6, -4, QStringLiteral("2024-03-18"));
        add(kHepB, 5, -1, QStringLiteral("2024-03-20"));
        add(kHepB, 8, -6, QStringLiteral("2024-03-25"));
        add(kHepB, 3, -2, QStringLiteral("2024-03-31"));
        add(kHepB, 3, -8, QStringLiteral("2024-04-02"));  // after the end
        add(kMeasles, 0, 20, QStringLiteral("2023-05-01"));
        add(kPolio, 3, -5, QStringLiteral("2024-03-03"));  // more out than in
        add(kRabies, 0, 30, QStringLiteral("2024-03-01"), 1);
        add(kRabies, 3, -12, QStringLiteral("2024-03-08"), 1);
        add(kRabies, 0, 5, QStringLiteral("2024-03-02"), 0);
    }

    // The caller owns the window. EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a
    // function that returns a value.
    std::unique_ptr<TjinduForm2> open(const QString& caption = {})
    {
        auto w = std::make_unique<TjinduForm2>(nullptr, caption);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // Both dates have to be set before the button is clicked, since the click builds the table
    // from the period shown at that moment.
    static void build(TjinduForm2& w, const QDate& from, const QDate& to)
    {
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(from);
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(to);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    }

    // A vaccine that is not listed gives an empty list, so a comparison fails with a readable
    // message instead of reading a null item.
    static QStringList rowOf(const TjinduForm2& w, const QString& cname)
    {
        const auto* list = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            if (it->text(0) == cname) {
                QStringList cells;
                for (int c = 0; c < list->columnCount(); ++c)
                    cells << it->text(c);
                return cells;
            }
        }
        return {};
    }

    // Column 0 is the name, so the first figure lands in column 1. In this order 6 is the rest, 7
    // the returns from lower units, 12 and 13 the borrowed and given back doses, and 14 and 15 the
    // returns to the upper level and the scrap.
    static QStringList cells(const char* name, std::initializer_list<qint64> figures)
    {
        QStringList out{QString::fromUtf8(name)};
        for (qint64 v : figures)
            out << QString::number(v);
        out[11] = QStringLiteral("0");
        return out;
    }

    // This reads the file of the last direct print, so it may be called only after a job without
    // preview.
    std::vector<PdfWord> printedWords() { return pdfWords(pdfPath()); }
    // The text must equal a whole word, so 10 does not match 100. The pointer leads into the
    // vector passed in and is valid only as long as that vector is kept unchanged.
    static const PdfWord* find(const std::vector<PdfWord>& words, const QString& text, int page)
    {
        for (const PdfWord& w : words)
            if (w.page == page && w.text == text)
                return &w;
        return nullptr;
    }

    TempProgramDir prog;
    // The default period is derived from this date: the month before April runs from 1 to 31
    // March.
    sysclock::FakeClock clock{QDateTime(QDate(2024, 4, 10), QTime(9, 0))};
};

// ---- the table ------------------------------------------------------------------------------

TEST_F(ProgressTest, OpensOnTheFirstPageWithThePreviousMonthAndTheFreeVaccines)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("疫苗进度表，本单位收费疫苗："));
    auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    EXPECT_EQ(pages->currentWidget(), w->findChild<QWidget*>(QStringLiteral("TabSheet1")));
    // The third page exists but its tab stays hidden.
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w->findChild<QWidget*>(QStringLiteral("TabSheet3")))));
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked());
    EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->date(), QDate(2024, 3, 31));
    // The second page has a period of its own, with the same default as the first; the tests of
    // the own unit's list rely on it.
    EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker3"))->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker4"))->date(), QDate(2024, 3, 31));
    auto* vaccines = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QStringList names;
    for (int i = 0; i < vaccines->count(); ++i)
        names << vaccines->itemText(i);
    // The box for the free class is ticked at the start, so rabies is missing from the list.
    EXPECT_EQ(names, (QStringList{kHepB, kMeasles, kPolio}));
    EXPECT_EQ(vaccines->currentIndex(), 0);
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->editTriggers(),
              QAbstractItemView::NoEditTriggers);
}

TEST_F(ProgressTest, FiguresOfAMonthMatchTheHandComputedTable)
{
    journal();
    auto w = open();
    build(*w, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // One row stands for each free vaccine, including measles, which has no movement in 2024.
    ASSERT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItemCount(), 3);
    // Carried over (end of February, free kinds, every type): 100 + 50 + 2 - 30 + 7 = 129.
    // In: 40; of the year 50 + 40. Out: 25 + 5 + 2 = 32, less 3 from lower units, plus 4 to the
    // upper level and 1 scrapped = 34; of the year 30 + 25 + 5 + 4 + 1 + 2 = 67, less 2 + 3 = 62.
    // Rest up to 31 March over every kind: 1139.
    EXPECT_EQ(rowOf(*w, kHepB), cells("乙肝疫苗", {129, 40, 90, 34, 62, 1139, 3, 0, 0, 0, 0, 10, -6, -4, -1}));
    // The receipt of May 2023 lies before the period and the year, so it shows only as carried
    // over and as the rest.
    EXPECT_EQ(rowOf(*w, kMeasles), cells("麻疹疫苗", {20, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // More went out than came in: the rest shows 0.
    EXPECT_EQ(rowOf(*w, kPolio), cells("脊灰疫苗", {0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ProgressTest, MonthAndYearBoundaries)
{
    journal();
    // January shows how a return without any issue turns the out figures negative: 0 - 2 = -2. In
    // the period of two months the out figure is 30 + 25 + 5 + 2 = 62, and borrowed is 7 + 10 =
    // 17.
    const struct {
        QDate from, to;
        QStringList hepB;
    } cases[] = {
        // January: the carry-over is the end of December of the year before, the year starts anew.
        {QDate(2024, 1, 1), QDate(2024, 1, 31), cells("乙肝疫苗", {100, 50, 50, -2, -2, 152, 2, 0, 0, 0, 0, 0, 0, 0, 0})},
        // Two months: the period's in and out run over both, the returns of the start month only.
        {QDate(2024, 2, 1), QDate(2024, 3, 31),
         cells("乙肝疫苗", {152, 40, 90, 62, 62, 1139, 0, 0, 0, 0, 0, 17, -6, 0, 0})},
        // December of the year before: nothing of 2024 counts, not even in the rest.
        {QDate(2023, 12, 1), QDate(2023, 12, 31),
         cells("乙肝疫苗", {0, 100, 100, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        // The end date's day counts, the day after does not.
        {QDate(2024, 3, 1), QDate(2024, 3, 30),
         cells("乙肝疫苗", {129, 40, 90, 34, 60, 1141, 3, 0, 0, 0, 0, 10, -6, -4, -1})},
    };
    // The case that ends on 30 March tells the two kinds of range apart. The period's out figure
    // goes by whole months and stays 34 although the issue of 2 is dated the 31st, while the
    // year's figure and the rest go by the day: 62 - 2 = 60 and 1139 + 2 = 1141.
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        build(*w, c.from, c.to);
        EXPECT_EQ(rowOf(*w, kHepB), c.hepB);
    }
}

TEST_F(ProgressTest, ChargedVaccinesSumTheirChargedKindsOnly)
{
    journal();
    auto w = open();
    auto* freeClass = w->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
    auto* vaccines = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    // A real click is used here, because the vaccine list is rebuilt in answer to the box.
    QTest::mouseClick(freeClass, Qt::LeftButton);
    ASSERT_FALSE(freeClass->isChecked());
    ASSERT_EQ(vaccines->count(), 1);
    EXPECT_EQ(vaccines->itemText(0), kRabies);
    // In the charged class the receipt of 30 and the issue of 12 count. The rest sums every kind:
    // 30 + 5 - 12 = 23.
    build(*w, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The free receipt of 5 stays out of every sum but the rest.
    EXPECT_EQ(rowOf(*w, kRabies), cells("狂犬疫苗", {0, 30, 30, 12, 12, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QTest::mouseClick(freeClass, Qt::LeftButton);
    // Ticking the box again has to bring back the three free vaccines and take rabies away, so the
    // list is replaced and not added to.
    EXPECT_EQ(vaccines->count(), 3);
}

TEST_F(ProgressTest, NamesAreBoundValues)
{
    // Pasted into the statement, this name would make its condition true for every row, and the
    // sums of the other vaccines would appear.
    addVaccineType(QStringLiteral("一类疫苗"), QStringLiteral("x' or '1'='1"), 9);
    journal();
    const auto rows = buildProgressRows({QStringLiteral("x' or '1'='1")}, QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    ASSERT_EQ(rows.size(), 1u);
    // The name is cut off on both sides, so only the figures are compared, and all of them have to
    // be 0.
    EXPECT_EQ(rows[0].cells().mid(1), cells("", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).mid(1));
}

TEST_F(ProgressTest, AFailedStatementIsShownAndTheWindowStaysOpen)
{
    // The window is opened while the table still exists, so the failure comes from the button
    // alone.
    auto w = open();
    DataModule1->exec(QStringLiteral("drop table rikau_n"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    // Three vaccines are listed, yet one message is expected: the first failure ends the build.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("rikau_n")));
    // No half-built table may stay behind after the failure.
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItemCount(), 0);
    EXPECT_TRUE(w->isVisible());
}

// This test needs a clock in January, so it stands outside the fixture and sets up its own
// directory, clock and single vaccine.
TEST(ProgressDefaultPeriod, JanuaryOpensOnDecemberAndCarriesNovemberOver)
{
    TempProgramDir prog;
    sysclock::FakeClock clock{QDateTime(QDate(2018, 1, 15), QTime(9, 0))};
    addVaccineType(QStringLiteral("一类疫苗"), kHepB, 1);
    // The two rows lie on either side of the month's start: the 9 doses of 30 November are carried
    // over and the 4 of 1 December come in.
    addJournalRow(JournalRow().name(kHepB).type(0).qty(9).date(QStringLiteral("2017-11-30")));
    addJournalRow(JournalRow().name(kHepB).type(0).qty(4).date(QStringLiteral("2017-12-01")));
    TjinduForm2 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2017, 12, 1));
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->date(), QDate(2017, 12, 31));
    // The dates are left as the window proposes them, so the figures also prove the default
    // period.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    const auto* list = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("9"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("4"));
    // The rest is what was carried over plus what came in: 9 + 4 = 13.
    EXPECT_EQ(list->topLevelItem(0)->text(6), QStringLiteral("13"));
}

// ---- the printed form -----------------------------------------------------------------------

TEST_F(ProgressTest, PrintedFormCarriesTitleHeadsRowsBorrowingAndFoot)
{
    journal();
    auto w = open();
    build(*w, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // With the preview box cleared the form goes straight to the PDF printer, which is what
    // creates the file checked next.
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(false);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdfPath()));
    const PdfInfo info = pdfInfo(pdfPath());
    EXPECT_EQ(info.pages, 1);
    // Here the page is upright A4, about 595 by 842 points.
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);

    // The layout mode pads columns with spaces; simplified() reduces each run to one, so the
    // expected strings can be written with single spaces.
    const QString text =
        (runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath(), QStringLiteral("-")})).simplified();
    // The number in the title is the month of the period: March gives 3.
    EXPECT_TRUE(text.contains(QStringLiteral("2024年度第 3次国家免疫规划疫苗和注射器使用进度报表"))) << text.toStdString();
    // The date on the form is the first day after the period, 1 April, and not the clock's 10
    // April.
    EXPECT_TRUE(text.contains(QStringLiteral("填报日期： 2024 年 4 月 1 日 填报单位（签章）： 填报人（签章）：张三")));
    EXPECT_TRUE(text.contains(QStringLiteral("“上次结余数”指上期“剩余库存数”")));

    const auto words = printedWords();
    // The hepatitis B row on band 0, the measles row on band 1, at their columns.
    const struct {
        // Positions are in inches. Bands lie 0.30 in apart, so hepatitis B stands at 1.52 and
        // measles at 1.82. The borrowing cells hold two lines, at 1.46 and 1.59, around the line
        // of their band.
        const char* text;
        double x, y;
    } placed[] = {
        {"乙肝疫苗", 0.71, 1.52}, {"129", 2.28, 1.52}, {"40", 2.91, 1.52}, {"90", 3.41, 1.52}, {"34", 3.91, 1.52},
        {"62", 4.41, 1.52}, {"1139", 4.91, 1.52}, {"借苗：", 6.11, 1.46}, {"10", 6.11, 1.59}, {"还苗：", 6.61, 1.46},
        {"-6", 6.61, 1.59}, {"麻疹疫苗", 0.71, 1.82}, {"20", 2.28, 1.82}, {"疫苗名称", 1.00, 1.06},
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.text);
        const PdfWord* wd = find(words, QString::fromUtf8(p.text), 1);
        ASSERT_NE(wd, nullptr) << "not printed";
        // There are 72 points to the inch, so x 0.71 is expected at 51.1 points. The tolerance is
        // wider in height, where the top of a word depends on the font.
        EXPECT_NEAR(wd->xMin, p.x * 72, 3);
        EXPECT_NEAR(wd->yMin, p.y * 72, 5);
    }
    // The page number stands right of the page.
    const PdfWord* pageNo = find(words, QStringLiteral("页"), 1);
    ASSERT_NE(pageNo, nullptr);
    // The right edge is checked because the text is aligned to it: 8.0 in are 576 of the page's
    // 595 points.
    EXPECT_NEAR(pageNo->xMax, 8.0 * 72, 6);
    // No borrowing texts for the rows without any.
    int borrowTexts = 0;
    for (const PdfWord& wd : words)
        borrowTexts += wd.text == QStringLiteral("借苗：");
    // Of the three rows only hepatitis B has borrowed doses in March.
    EXPECT_EQ(borrowTexts, 1);
    // The borrowed and given back figures stand a line above the rule under their band and leave it whole.
    for (double rule : {1.42, 1.72, 2.02})
        EXPECT_EQ(ruleGap(pdfPath(), rule, 0.66, 7.56), 0) << rule;
}

TEST_F(ProgressTest, LongestTextsStayInsideTheirCells)
{
    // Every long name with six-digit figures, borrowing and giving back.
    int order = 10;
    // The order numbers start at 10, behind the three vaccines of the fixture. Each name gets
    // 123456 carried over, 234567 in, 123456 out, and 12345 borrowed and given back.
    for (const QString& name : longtexts::vaccineNames()) {
        addVaccineType(QStringLiteral("一类疫苗"), name, order++);
        add(name, 0, 123456, QStringLiteral("2024-02-10"));
        add(name, 0, 234567, QStringLiteral("2024-03-05"));
        add(name, 3, -123456, QStringLiteral("2024-03-10"));
        add(name, 7, 12345, QStringLiteral("2024-03-12"));
        add(name, 8, -12345, QStringLiteral("2024-03-14"));
    }
    auto w = open();
    build(*w, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The preview has to be on, because the checks below compare the PDF with the recorded pages
    // in shown.
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // To the PDF file, then through the print queue.
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "queue" : "file");
        // The direct file has been checked by the time the queue is tried, so without a queue only
        // the second pass is skipped.
        if (queue && !printToQueue())
            GTEST_SKIP() << "no CUPS queue \"PDF\" (tests/print/cups-env.sh sets one up as root)";
        const QString file = printForm(w->MWPrintObject1, queue, [&] {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        });
        ASSERT_FALSE(file.isEmpty()) << "no PDF from the queue within 60 s";
        // The long names and the fixture's three vaccines together have to fit on one page of 23
        // rows.
        ASSERT_EQ(shown.size(), 1u);
        expectNoFormFaults(file, shown);
        const auto words = pdfWords(file);
        for (const QString& name : longtexts::vaccineNames())
            EXPECT_TRUE(pdfcheck::readsWhole(words, name, 1)) << name.toStdString();
        // One match for each name shows that no given back figure was cut or broken in two.
        EXPECT_EQ(pdfcheck::count(words, QStringLiteral("-12345"), 1), int(longtexts::vaccineNames().size()));
        // The queue's file is removed once it has been read; the direct one is left in place.
        if (queue)
            QFile::remove(file);
    }
}

TEST_F(ProgressTest, TwentyThreeRowsFillAPageAndTheTwentyFourthStartsTheNext)
{
    for (int n : {23, 24}) {
        SCOPED_TRACE(n);
        auto w = open();
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        // The table is filled by hand and no journal row is needed, because the form is printed
        // from the rows the list shows.
        list->clear();
        for (int i = 0; i < n; ++i) {
            ProgressRow r;
            r.cname = QStringLiteral("疫苗%1").arg(i + 1);
            list->addTopLevelItem(new QTreeWidgetItem(r.cells()));
        }
        capturePreview(w->MWPrintObject1);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        // Both cases give two pages. With 23 rows the first page is exactly full and the second is
        // drawn with title, rules and instructions but without a row.
        ASSERT_EQ(shown.size(), 2u);
        // This counts recorded entries that contain the text, not words, so 疫苗1 would also match
        // 疫苗10 to 疫苗19.
        auto count = [](const QStringList& page, const QString& what) {
            int k = 0;
            for (const QString& c : page)
                k += c.contains(what);
            return k;
        };
        for (const QStringList& page : shown) {
            EXPECT_EQ(count(page, QStringLiteral("国家免疫规划疫苗和注射器使用进度报表")), 1);
            // The sum of 39 rules is the same on both pages, so an almost empty page is ruled in
            // full.
            EXPECT_EQ(count(page, QStringLiteral("Line ")), 1 + 24 + 9 + 3 + 2);
            EXPECT_EQ(count(page, QStringLiteral("填写说明")), 1);
        }
        EXPECT_EQ(count(shown[0], QStringLiteral("疫苗23")), 1);
        // The 24th row starts again in the first band, at the height of the first row of page one.
        EXPECT_EQ(count(shown[1], QStringLiteral("Text 0.71 1.52 疫苗24")), n == 24 ? 1 : 0);
        // No row of the first page may be repeated on the second.
        EXPECT_EQ(count(shown[1], QStringLiteral("疫苗1")), 0);
        EXPECT_EQ(count(shown[0], QStringLiteral("WriteRight 11.30 1 页")), 1);
        EXPECT_EQ(count(shown[1], QStringLiteral("WriteRight 11.30 2 页")), 1);
    }
}

TEST_F(ProgressTest, DecemberSignsForJanuaryAndTheOwnUnitsRabiesIssuesCloseTheLastPage)
{
    // Issues to the own unit are stored as negative numbers and printed as positive ones, so -12
    // becomes 12 人份.
    addJournalRow(JournalRow().name(kRabies).type(3).qty(-12).date(QStringLiteral("2017-12-08")).kind(1)
                      .unit(QStringLiteral("县结防门诊")));
    // This name is not among the vaccine types of the fixture and is listed all the same, so the
    // list comes from the journal and not from the vaccine table. Type 4 counts as well as type 3.
    addJournalRow(JournalRow().name(QStringLiteral("狂犬病人免疫球蛋白")).type(4).qty(-3)
                      .date(QStringLiteral("2017-12-09")).kind(1).unit(QStringLiteral("县结防门诊")));
    // Another month, another unit, a remark: not listed.
    addJournalRow(JournalRow().name(kRabies).type(3).qty(-7).date(QStringLiteral("2018-01-02")).kind(1)
                      .unit(QStringLiteral("县结防门诊")));
    addJournalRow(JournalRow().name(kRabies).type(3).qty(-5).date(QStringLiteral("2017-12-10")).kind(1)
                      .unit(QStringLiteral("城关镇")));
    addJournalRow(JournalRow().name(kRabies).type(3).qty(-4).date(QStringLiteral("2017-12-11")).kind(1)
                      .unit(QStringLiteral("县结防门诊")).remark(QStringLiteral("调拨")));
    // The window's caption decides whether the list is printed: it appears when the caption
    // contains 澄岭 and is left out for any other unit tried here.
    for (const QString& caption : {QStringLiteral("澄岭县疾控中心"), QStringLiteral("某县疾控中心")}) {
        SCOPED_TRACE(caption.toStdString());
        auto w = open(caption);
        // The period lies years before the fixture's clock, so the date of 1 January 2018 checked
        // below can come only from the period. December also has to carry the year over.
        build(*w, QDate(2017, 12, 1), QDate(2017, 12, 31));
        capturePreview(w->MWPrintObject1);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u);
        const QString all = shown[0].join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QStringLiteral("Text 0.66 9.82 填报日期：   2018 年 1 月 1 日")));
        EXPECT_TRUE(all.contains(QStringLiteral("2017年度第 12次国家免疫规划疫苗和注射器使用进度报表")));
        const bool listed = caption.contains(QStringLiteral("澄岭"));
        EXPECT_EQ(all.contains(QStringLiteral("Text 0.76 10.76 本单位狂免：")), listed);
        EXPECT_EQ(all.contains(QStringLiteral("Text 1.06 11.00 狂犬疫苗:12 人份")), listed);
        EXPECT_EQ(all.contains(QStringLiteral("Text 1.06 11.23 狂犬病人免疫球蛋白:3 人份")), listed);
        // The lines are 0.23 in apart, so a third entry would stand at 11.46. Its absence shows
        // that the three rows that do not qualify were dropped.
        EXPECT_FALSE(all.contains(QStringLiteral("Text 1.06 11.46")));
    }
}

TEST_F(ProgressTest, NoPrinterPrintsNothing)
{
    auto w = open();
    // The printers are removed after the window has opened, so the check has to happen at the
    // moment of printing.
    printers::Printer().RemovePdfPrinters();
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(false);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印机没有安装.")});
    // The message alone is not enough: no file may have been started either.
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

TEST_F(ProgressTest, PrinterChoiceBecomesTheDefault)
{
    // The second printer has to exist before the window opens, or the box would list one entry.
    printers::Printer().AddPdfPrinter(QStringLiteral("Other PDF"), dir.filePath(QStringLiteral("other.pdf")));
    auto w = open();
    auto* printerBox = w->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    ASSERT_EQ(printerBox->count(), 2);
    EXPECT_EQ(printerBox->currentText(), QStringLiteral("PDF file"));
    printerBox->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal that stands for the user's choice is
    // sent by hand.
    emit printerBox->activated(1);
    EXPECT_EQ(printers::Printer().DefaultIndex(), 1);
    EXPECT_EQ(printers::Printer().PrinterName(), QStringLiteral("Other PDF"));
}

// ---- the own unit's charged vaccines ---------------------------------------------------------

TEST_F(ProgressTest, OwnUnitListShowsChargedIssuesToTheOwnUnitAndPrintsFromTheGrid)
{
    // The row is written first and the receiver's name is added afterwards, found by the ID that
    // addJournalRow returns.
    auto row = [](const QString& who, int type, int qty, double price, const QString& date, const QString& unit, int kind) {
        const qint64 id = addJournalRow(JournalRow().type(type).qty(qty).price(price).date(date).unit(unit).kind(kind)
                                            .name(kRabies));
        DataModule1->exec(QStringLiteral("update rikau_n set cuwanli=? where ID=?"), {who, id});
    };
    row(QStringLiteral("李四"), 3, -3, 0.1, QStringLiteral("2024-03-05"), QStringLiteral("本单位"), 1);
    // This row tests three edges at once: the last day of the period, a unit name that continues
    // after 本单位, and kind 3. Its total is 2 × 12.5 = 25.
    row(QStringLiteral("王五"), 4, -2, 12.5, QStringLiteral("2024-03-31"), QStringLiteral("本单位门诊"), 3);
    row(QStringLiteral("赵六"), 3, -1, 5, QStringLiteral("2024-03-06"), QStringLiteral("本单位"), 0);   // free kind
    row(QStringLiteral("钱七"), 3, -1, 5, QStringLiteral("2024-04-01"), QStringLiteral("本单位"), 1);   // after the period
    row(QStringLiteral("孙八"), 3, -1, 5, QStringLiteral("2024-03-07"), QStringLiteral("城关镇"), 1);   // another unit
    row(QStringLiteral("周九"), 5, -1, 5, QStringLiteral("2024-03-07"), QStringLiteral("本单位"), 1);   // scrap
    auto w = open();
    w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))
        ->setCurrentWidget(w->findChild<QWidget*>(QStringLiteral("TabSheet2")));
    // The dates are not touched, so the period is the default one, 1 to 31 March 2024.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn4")), Qt::LeftButton);
    DbGrid& g = *w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"));
    ASSERT_EQ(g.rowCount(), 2);
    QStringList titles;
    for (const auto& c : g.gridColumns())
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("姓名"), QStringLiteral("疫苗名称"), QStringLiteral("拿苗时间"),
                                   QStringLiteral("单位"), QString(), QStringLiteral("单价"), QStringLiteral("总金额"),
                                   QStringLiteral("备注")}));
    // Ordered by name (Unicode order of the texts); 3 × 0.1 reads 0.3.
    EXPECT_EQ(g.cellText(0, 0), QStringLiteral("李四"));
    // In binary floating point 3 × 0.1 gives 0.30000000000000004, so the total has to be rounded
    // before it is shown.
    EXPECT_EQ(g.cellText(0, 6), QStringLiteral("0.3"));
    EXPECT_EQ(g.cellText(1, 0), QStringLiteral("王五"));
    EXPECT_EQ(g.cellText(1, 6), QStringLiteral("25"));
    EXPECT_EQ(g.footerText(0), QStringLiteral("小计"));

    // Printed at once.
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    // Here CheckBox1 is the preview box; the box of the same purpose on the progress page is
    // CheckBox2.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdfPath()));
    const QString text =
        (runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath(), QStringLiteral("-")})).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("本单位领苗情况"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024-03-01 到 2024-03-31")));
    EXPECT_TRUE(text.contains(QStringLiteral("李四")));
    EXPECT_TRUE(text.contains(QStringLiteral("0.3")));
    EXPECT_TRUE(text.contains(QStringLiteral("小计")));

    // With the preview box ticked the grid goes to the print preview.
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    bool previewed = false;
    // The handler notes the type of the dialog and rejects it, so the preview closes at once and
    // the test does not wait for a user.
    ui.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
    EXPECT_TRUE(previewed);
}

TEST_F(ProgressTest, LongOwnUnitListRunsOverPagesEachWithItsHeaderAndTitles)
{
    // The rows are alike, so they can be told apart only by their number; 80 are enough to pass
    // the end of a page.
    for (int i = 0; i < 80; ++i)
        addJournalRow(JournalRow().name(kRabies).type(3).qty(-1).price(5).kind(1)
                          .date(QStringLiteral("2024-03-10")).unit(QStringLiteral("本单位")));
    auto w = open();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn4")), Qt::LeftButton);
    ASSERT_EQ(w->findChild<DbGrid*>(QStringLiteral("DBGridEh1"))->rowCount(), 80);
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
    const PdfInfo info = pdfInfo(pdfPath());
    // The exact number of pages depends on the row height, so only a break is required. It is an
    // ASSERT because the loop below would prove little with one page.
    ASSERT_GE(info.pages, 2);
    const auto words = printedWords();
    int rabies = 0;
    for (int page = 1; page <= info.pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_NE(find(words, QStringLiteral("本单位领苗情况"), page), nullptr);
        EXPECT_NE(find(words, QStringLiteral("拿苗时间"), page), nullptr);
    }
    for (const PdfWord& wd : words)
        rabies += wd.text == kRabies;
    // The vaccine name stands once in each row, so 80 matches mean that no row was lost or printed
    // twice at a page break.
    EXPECT_EQ(rabies, 80);
    // The footer row follows the last data row and therefore belongs on the last page.
    EXPECT_NE(find(words, QStringLiteral("小计"), info.pages), nullptr);
}

// ---- pictures for the documentation -----------------------------------------------------------

TEST_F(ProgressTest, DISABLED_Screenshots)
{
    journal();
    auto w = open(QStringLiteral("澄岭县疾控中心"));
    w->resize(1200, 520);
    build(*w, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // A short wait lets the table be painted before the window is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(docsPath(QStringLiteral("jindu.png"))));
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(false);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    // With -singlefile the tool adds .png to the name and no page number, so the path is given
    // without an extension and looked up with it below.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-singlefile"), pdfPath(),
                                         docsPath(QStringLiteral("jindu_print"))});
    EXPECT_TRUE(QFile::exists(docsPath(QStringLiteral("jindu_print.png"))));
}

}  // namespace

// ---- one pass per vaccine against the table's defining queries -------------------------------

namespace {

// The figures as the table defines them: four strftime sums per vaccine and the three stock sums.
ProgressRow definedRow(const QString& v, const QDate& S, const QDate& E, bool freeClass)
{
    // The class picks two values of yesnomain: 0 and 2 for free, 1 and 3 for charged. Every figure
    // except the rest is limited to this pair.
    const QVariantList k = freeClass ? QVariantList{0, 2} : QVariantList{1, 3};
    // An SQL sum over no rows is null, which counts as 0 here.
    auto sum = [](const QString& sql, const QVariantList& params) {
        const QVariant x = DataModule1->query(sql, params).value(0, 0);
        return x.isNull() ? qint64(0) : x.toLongLong();
    };
    // strftime turns the date into digits, so the range is compared as text of equal length, such
    // as 202403. An empty date, - or null gives null, which is in no range, so such rows are left
    // out. A time after the date does no harm.
    auto typeSum = [&](int type, const char* format, const QString& from, const QString& to) {
        return sum(QStringLiteral("select sum(su) from rikau_n where cname=? and ricutype=? and yesnomain in (?,?) "
                                  "and strftime(?,rikaudate) between ? and ?"),
                   {v, type, k[0], k[1], QLatin1String(format), from, to});
    };
    const QString M1 = S.toString(QStringLiteral("yyyyMM")), M2 = E.toString(QStringLiteral("yyyyMM"));
    // The carry-over is asked for by the month before the start; for January 2024 that is 202312.
    const QString P = S.addMonths(-1).toString(QStringLiteral("yyyyMM"));
    // The year starts on 1 January of the start date's year, even if the period ends in the next
    // one: from 2023-12-10 to 2024-02-29 it runs from 20230101 to 20240229.
    const QString J = QString::number(S.year()) + QStringLiteral("0101"), Ed = E.toString(QStringLiteral("yyyyMMdd"));
    ProgressRow row;
    row.cname = v;
    // Returns and scrap are taken from the start month alone, so M1 stands at both ends of the
    // range.
    row.fromLower = typeSum(2, "%Y%m", M1, M1);
    const qint64 r2 = typeSum(2, "%Y%m%d", J, Ed);
    row.toUpper = typeSum(6, "%Y%m", M1, M1);
    row.scrapped = typeSum(5, "%Y%m", M1, M1);
    int carried = 0, in = 0, out = 0, inYear = 0, outYear = 0, borrowed = 0, givenBack = 0;
    DataModule1->getmonthsansu(v, P, carried, freeClass);
    DataModule1->getbencusubenrisu(v, M1, M2, in, out, freeClass);
    DataModule1->getyaersenyu(v, S, E, inYear, outYear, borrowed, givenBack, freeClass);
    row.carried = carried;
    row.in = in;
    row.inYear = inYear;
    // toUpper and scrapped are negative, so subtracting them adds. For hepatitis B in March 2024:
    // 32 - 3 + 4 + 1 = 34.
    row.out = qint64(out) - row.fromLower - row.toUpper - row.scrapped;
    // outYear arrives as a negative sum and is turned around before the year's returns from lower
    // units come off: 67 - 5 = 62.
    row.outYear = -qint64(outYear) - r2;
    // The rest ignores the class and compares dates as text. An empty date and - sort before any
    // digit and are counted, null is not, and a row of the last day that carries a time sorts
    // after the bare date and is left out. A negative sum shows as 0.
    row.remaining = std::max<qint64>(
        0, sum(QStringLiteral("select sum(su) from rikau_n where cname=? and rikaudate<=?"), {v, E.toString(Qt::ISODate)}));
    row.borrowed = borrowed;
    row.givenBack = givenBack;
    return row;
}

}  // namespace

// buildProgressRows is held against definedRow, which asks a separate query for each figure. A
// change to the fast way has to keep every cell equal, even for rows with odd dates.
TEST(ProgressGenerated, OnePassPerVaccineGivesTheDefinedFigures)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    sysclock::FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    // 4,000 rows of four vaccines over 2022-12 to 2025-01: every type and kind, some dates with a
    // time, empty, "-" or missing.
    DataModule1->exec(QStringLiteral(
        "insert into rikau_n (cname, yibinho, ricutype, su, yesnomain, rikaudate) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < 4000) "
        "select '疫苗' || (i % 4), 'B' || (i % 5), (i * 7) % 9, "
        "case when (i * 7) % 9 in (0, 1, 2, 7) then 1 + (i * 13) % 60 else -(1 + (i * 11) % 40) end, (i * 3) % 4, "
        "case when i % 101 = 0 then '' when i % 89 = 0 then '-' when i % 83 = 0 then null "
        "when i % 73 = 0 then date('2022-12-01', '+' || ((i * 41) % 790) || ' days') || ' 08:00:00' "
        "else date('2022-12-01', '+' || ((i * 41) % 790) || ' days') end from n"));
    // The rows carry the names 疫苗0 to 疫苗3, so 疫苗9 has none and must still give a row of zeros. 疫苗0
    // and 疫苗2 hold the free kinds, 疫苗1 and 疫苗3 the charged ones, so each is tried with its own
    // class and with the other.
    const QStringList names{QStringLiteral("疫苗0"), QStringLiteral("疫苗1"), QStringLiteral("疫苗2"),
                            QStringLiteral("疫苗3"), QStringLiteral("疫苗9")};
    // The periods are a plain month, a January whose carry-over lies in the year before, a period
    // that starts in mid-month and crosses the year, and a December with later rows behind it,
    // since the dates run up to 2025-01-28.
    const QList<std::pair<QDate, QDate>> periods{{QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                                 {QDate(2024, 1, 1), QDate(2024, 1, 31)},
                                                 {QDate(2023, 12, 10), QDate(2024, 2, 29)},
                                                 {QDate(2024, 12, 1), QDate(2024, 12, 31)}};
    for (const auto& [S, E] : periods)
        for (bool freeClass : {true, false}) {
            const auto rows = buildProgressRows(names, S, E, freeClass);
            // One row is expected for each name in the order given. A different count has to stop
            // the test, because the loop uses the index on both lists.
            ASSERT_EQ(rows.size(), size_t(names.size()));
            for (int i = 0; i < names.size(); ++i)
                EXPECT_EQ(rows[size_t(i)].cells(), definedRow(names[i], S, E, freeClass).cells())
                    << names[i].toStdString() << " " << S.toString(Qt::ISODate).toStdString() << " " << freeClass;
        }
}

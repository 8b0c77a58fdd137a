// Pictures of the login dialog and the main window for the documentation; run on demand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "app/appinit.h"
#include "apptest.h"

namespace {

using Screenshots = AppTest;

// The DISABLED_ prefix makes googletest skip this in a normal run. The checks cover only that both
// windows appear and both pictures are saved, not what they show.
TEST_F(Screenshots, DISABLED_LoginAndMainWindow)
{
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    {
        TinputpassForm2 d;
        d.userBox()->addItem(QStringLiteral("Admin"));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_TRUE(d.grab().save(docsPath(QStringLiteral("login.png"))));
    }
    // A store of a dozen vaccines: every fourth below its reminder, every fifth with a batch close to expiry.
    const QStringList names{QStringLiteral("乙肝疫苗"), QStringLiteral("卡介苗"), QStringLiteral("脊灰疫苗"),
                            QStringLiteral("百白破疫苗"), QStringLiteral("麻疹疫苗"), QStringLiteral("白破疫苗"),
                            QStringLiteral("乙脑疫苗"), QStringLiteral("流脑疫苗"), QStringLiteral("水痘疫苗"),
                            QStringLiteral("流感疫苗"), QStringLiteral("狂犬疫苗"), QStringLiteral("Hib疫苗")};
    for (int i = 0; i < names.size(); ++i) {
        // Types 0 to 7 get a reminder of 300 and the last four get 50.
        const bool free = i < 8;
        const int baoyin = free ? 300 : 50;
        addVaccineType(free ? QStringLiteral("一类疫苗") : QStringLiteral("二类疫苗"), names[i], i, baoyin, free ? 0 : 1);
        const QString batch = QStringLiteral("2023%1A").arg(i, 2, 10, QLatin1Char('0'));
        addJournalRow(JournalRow().name(names[i]).batch(batch).expiry(QStringLiteral("2026-06-30")).qty(baoyin * 2)
                          .date(QStringLiteral("2024-01-08")));
        // This hits i = 1, 5 and 9. A reminder of 300 gives 600 in and 450 out, so 150 stay; a
        // reminder of 50 gives 100 - 75 = 25.
        if (i % 4 == 1)
            addJournalRow(JournalRow().name(names[i]).batch(batch).expiry(QStringLiteral("2026-06-30")).qty(-baoyin * 3 / 2)
                              .type(3).date(QStringLiteral("2024-03-%1").arg(1 + i, 2, 10, QLatin1Char('0'))));
        // This hits i = 2 and 7, expiring 2024-03-14 and 2024-03-29. Neither is a low type, so the
        // extra batch lifts no stock over its reminder.
        if (i % 5 == 2)
            addJournalRow(JournalRow().name(names[i]).batch(QStringLiteral("2022%1B").arg(i, 2, 10, QLatin1Char('0')))
                              .expiry(QDate(2024, 3, 8).addDays(i * 3).toString(QStringLiteral("yyyy-MM-dd")))
                              .qty(10 + i).date(QStringLiteral("2023-04-02")));
    }
    auto w = loggedIn();
    // The normal state comes first so that the fixed size applies to the picture.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Runs the event loop briefly so that pending paints are done before the grab.
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(docsPath(QStringLiteral("mainwindow.png"))));
}

}  // namespace

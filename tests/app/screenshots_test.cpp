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

TEST_F(Screenshots, DISABLED_LoginAndMainWindow)
{
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    {
        TinputpassForm2 d;
        d.ComboBox1->addItem(QStringLiteral("Admin"));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_TRUE(d.grab().save(docsPath(QStringLiteral("login.png"))));
    }
    auto w = loggedIn();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(docsPath(QStringLiteral("mainwindow.png"))));
}

}  // namespace

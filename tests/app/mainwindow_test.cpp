// The main window: layout, rights and operation log of the menu, tool bar and pages,
// notification area, settings read at start, developer mode and the HTTP server.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "apptest.h"
#include "platform/httpServer.h"
#include "db/rights.h"
#include "print/mypanelUnit2.h"
#include "platform/dateformats.h"
#include "support/rawhttp.h"

namespace {

// The tests compare the whole message list with this text, so a second message or a changed
// wording fails.
const QString kRefused = QStringLiteral("您没有权限，您不能操作！");

using MainWindowTest = AppTest;

// The entries of a menu in order; "-" for a separator, submenus by their title.
QStringList entries(const QMenu* m)
{
    QStringList out;
    // A separator normally has no text, so without the dash it would be an empty entry and hard to
    // spot in a failure.
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Checks the window as it stands after login, before it is shown. Visibility is therefore tested
// with isHidden, which tells a deliberate hide apart from a parent that is not on screen yet.
TEST_F(MainWindowTest, LayoutOfTheWindow)
{
    auto w = loggedIn();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma"));
    // Qt gives -1 here for a font sized in points, so this also checks that the size was set in
    // pixels.
    EXPECT_EQ(w->font().pixelSize(), 14);

    EXPECT_EQ(w->findChild<TmyRzPanel*>(QStringLiteral("myRzPanel1"))->height(), 58);
    const QList<std::pair<const char*, QString>> buttons{
        {"SpeedButtona1", QStringLiteral("首页")},     {"SpeedButtona2", QStringLiteral("进货管理")},
        {"SpeedButtona5", QStringLiteral("出货管理")}, {"SpeedButtona7", QStringLiteral("退货管理")},
        {"SpeedButtona4", QStringLiteral("隐藏窗口")}, {"NewSpeedButton6", QStringLiteral("整理时间")}};
    for (const auto& [name, caption] : buttons) {
        // Searched below the panel and not in the whole window, so a button placed elsewhere
        // fails.
        auto* b = w->findChild<TmyRzPanel*>(QStringLiteral("myRzPanel1"))->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption);
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(b->icon().isNull()) << name;
    }
    // Disabled until a vaccine is chosen on the stock-out page.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->toolTip(),
              QStringLiteral("每一次只能移动一条记录，且是本月的。"));
    EXPECT_TRUE(w->findChild<QFrame*>(QStringLiteral("Panel7"))->isHidden());

    EXPECT_TRUE(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar()->isHidden());
    // A hard stop, because the checks below ask for the pages by index.
    ASSERT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->count(), 3);
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 0);
    // The page index and the number in the sheet's name differ: 0, 1 and 2 hold TabSheet1,
    // TabSheet3 and TabSheet4. The other tests use the index.
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->widget(0),
              w->findChild<QWidget*>(QStringLiteral("TabSheet1")));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->widget(1),
              w->findChild<QWidget*>(QStringLiteral("TabSheet3")));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->widget(2),
              w->findChild<QWidget*>(QStringLiteral("TabSheet4")));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabText(0), QStringLiteral("首页"));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabText(1), QStringLiteral("出货管理"));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabText(2), QStringLiteral("退货管理"));

    // Joins caption and width for each column, as in "疫苗名称 200", so one comparison covers order,
    // text and size.
    auto headers = [](QTreeWidget* t) {
        QStringList out;
        for (int i = 0; i < t->columnCount(); ++i)
            out << QStringLiteral("%1 %2").arg(t->headerItem()->text(i)).arg(t->header()->sectionSize(i));
        return out;
    };
    EXPECT_EQ(headers(w->findChild<QTreeWidget*>(QStringLiteral("sudixingListView2"))),
              (QStringList{QStringLiteral("疫苗名称 200"), QStringLiteral("疫苗类别 70"), QStringLiteral("提醒数量 70"),
                           QStringLiteral("剩余数量 70"), QStringLiteral("开始提醒时间 110")}));
    EXPECT_EQ(headers(w->findChild<QTreeWidget*>(QStringLiteral("caosiListView1"))),
              (QStringList{QStringLiteral("疫苗名称 200"), QStringLiteral("疫苗类别 70"), QStringLiteral("失效期 100"),
                           QStringLiteral("剩余数量 70"), QStringLiteral("备注 150")}));
    QStringList labels;
    // Collects nested labels as well; the captions are looked up by text, so their order does not
    // matter.
    for (QLabel* l : w->findChild<QWidget*>(QStringLiteral("TabSheet1"))->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("低于规定库存数的疫苗")));
    EXPECT_TRUE(labels.contains(QStringLiteral("即将过期的疫苗")));
    EXPECT_TRUE(labels.contains(QStringLiteral("登录时间：2024-03-15 10:20:30")));  // the login's time

    QList<int> widths;
    for (int i = 0; i < 5; ++i)
        widths << w->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i))->width();
    // The first four widths stay fixed when the window is resized. The fifth is its width before
    // the window is shown.
    EXPECT_EQ(widths, (QList<int>{150, 150, 250, 130, 150}));
    // The loop above would not notice a sixth panel; counting by name does.
    EXPECT_EQ(w->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^StatusBar1Panel"))).size(), 5);

    // In milliseconds, so the timer ticks once a second.
    EXPECT_EQ(w->findChild<QTimer*>(QStringLiteral("Timer1"))->interval(), 1000);
    EXPECT_TRUE(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    EXPECT_EQ(w->findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon1"))->toolTip(), QStringLiteral("疫苗管理程序"));
    EXPECT_FALSE(w->findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon1"))->icon().isNull());
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(entries(w->findChild<QMenu*>(QStringLiteral("IcoPopupMenu2"))),
              (QStringList{QStringLiteral("隐藏主窗口"), QStringLiteral("退出")}));
}

// Compares each menu as a complete ordered list, so an item that is added, dropped or moved fails
// here.
TEST_F(MainWindowTest, MenusHoldEveryItemAndSeparator)
{
    auto w = loggedIn();
    QStringList bar;
    // actions() returns hidden entries too, so "测试" is listed even when developer mode is off.
    for (QAction* a : w->findChild<QMenuBar*>(QStringLiteral("MainMenu1"))->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("进出货管理"), QStringLiteral("设置(&S)"),
                                QStringLiteral("测试")}));
    const QList<QAction*> top = w->findChild<QMenuBar*>(QStringLiteral("MainMenu1"))->actions();
    EXPECT_EQ(entries(top[0]->menu()), QStringList{QStringLiteral("退出(&X)")});
    EXPECT_EQ(entries(top[1]->menu()),
              (QStringList{QStringLiteral("进货管理"), QStringLiteral("-"), QStringLiteral("疫苗各批号情况"),
                           QStringLiteral("进出库流水账"), QStringLiteral("-"), QStringLiteral("免费苗出库报表(每月打印)"),
                           QStringLiteral("-"), QStringLiteral("收费苗分乡统计"), QStringLiteral("导出二类苗到EXEC"),
                           QStringLiteral("按年度统计")}));
    EXPECT_EQ(entries(top[2]->menu()),
              (QStringList{QStringLiteral("设置系统"), QStringLiteral("-"), QStringLiteral("皮肤设置"), QStringLiteral("-"),
                           QStringLiteral("备份数据库"), QStringLiteral("恢复数据库"), QStringLiteral("单位人员往来(&R)")}));
    // The last entry of the settings menu opens a submenu, reached through its action.
    EXPECT_EQ(entries(top[2]->menu()->actions().last()->menu()),
              (QStringList{QStringLiteral("单位人员"), QStringLiteral("-"), QStringLiteral("修改用户名密码")}));
    // The same object and not just the same caption: developer mode shows or hides N20.
    EXPECT_EQ(top[3]->menu(), w->findChild<QMenu*>(QStringLiteral("N20")));
    EXPECT_EQ(entries(w->findChild<QMenu*>(QStringLiteral("N20"))), QStringList{QStringLiteral("临时")});
}

// ---- rights and operation log of the menu table ---------------------------------------------

struct MenuItem {
    // Object name of the action, used to find it in the window.
    const char* action;
    // A bit of LoginRights.
    quint32 right;        // 0: everyone
    // True when a permitted call adds one row to the operation log. A refused call adds none in
    // either case.
    bool logged;
    // True when a refusal shows no message.
    bool silentRefusal;
};

// The menu table; "退出(&X)" closes the window and is checked on its own, and the backup
// commands N28 and N43 in backup_window_test.cpp.
const MenuItem kMenuTable[] = {
    {"N38", 0x100, false, false}, {"N52", 0, false, false},   {"N11", 0x400, true, false},
    {"N9", 0, true, false},       {"N7", 0, true, false},     {"EXEC1", 0, false, false},
    {"N6", 0, false, false},      {"N1", 0x80, true, false},  {"N3", 0, false, false},
    {"N5", 0x80, true, false},    {"N37", 0, true, false},    {"N22", 0, false, false},
};

// Runs each entry of kMenuTable through two passes. The first gives every right except the one
// needed and expects a refusal; the second gives that right alone and expects the item's dialog.
// Together they show that exactly this bit decides. The log is counted around each trigger, so
// rows from earlier items do not matter.
TEST_F(MainWindowTest, EachMenuItemChecksItsRightAndLogsAsTheTableSays)
{
    // Read while the window is built, so it has to be set before loggedIn.
    developer = true;
    auto w = loggedIn();
    for (const MenuItem& m : kMenuTable) {
        SCOPED_TRACE(m.action);
        auto* a = w->findChild<QAction*>(QLatin1String(m.action));
        ASSERT_NE(a, nullptr);

        // An item open to everyone has no right to take away, so it has no refusal pass.
        if (m.right) {
            // For 0x100 this leaves all rights but that bit, so no other right can stand in for
            // the missing one.
            LoginRights = rights::kAll & ~m.right;
            // The double keeps collecting, so both lists are emptied before each trigger.
            sb.messages.clear();
            sb.dialogTitles.clear();
            const int before = logRows();
            a->trigger();
            EXPECT_EQ(sb.texts(), m.silentRefusal ? QStringList{} : QStringList{kRefused});
            if (!m.silentRefusal) {
                // Reads the first message, which exists only when the refusal is announced.
                EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
            }
            EXPECT_TRUE(sb.dialogTitles.isEmpty());
            EXPECT_EQ(logRows(), before);
        }

        // With only its own right (or none at all when it needs none).
        LoginRights = m.right;
        sb.messages.clear();
        sb.dialogTitles.clear();
        const int before = logRows();
        a->trigger();
        // The double cancels dialogs, yet N37 is expected in the log: the row does not depend on
        // how the dialog ends. The final else makes a new table entry fail until its result is
        // added here.
        if (QLatin1String(m.action) == QLatin1String("N37"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("修改密码：")});  // cancelled by the double
        else if (QLatin1String(m.action) == QLatin1String("N38"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("进出货流水账：")});
        else if (QLatin1String(m.action) == QLatin1String("N52"))
            EXPECT_TRUE(sb.texts().isEmpty() && sb.dialogTitles.isEmpty());  // the kept window, not modal
        else if (QLatin1String(m.action) == QLatin1String("N9"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("疫苗进度表，本单位收费疫苗：")});
        else if (QLatin1String(m.action) == QLatin1String("N11"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("疫苗流水账")});
        else if (QLatin1String(m.action) == QLatin1String("N3"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("皮肤设置")});  // no skin files in this folder
        else if (QLatin1String(m.action) == QLatin1String("N22"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("findIDForm1")});
        else if (QLatin1String(m.action) == QLatin1String("N1") || QLatin1String(m.action) == QLatin1String("N5"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("设置系统")});
        else if (QLatin1String(m.action) == QLatin1String("EXEC1"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("收费疫苗表")});
        else if (QLatin1String(m.action) == QLatin1String("N7"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("二类苗分乡统计")});
        else if (QLatin1String(m.action) == QLatin1String("N6"))
            EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("按年度统计：")});
        else
            ADD_FAILURE() << "no expectation for " << m.action;
        // Stops on a mismatch, since lastLogRow would otherwise describe some earlier item.
        ASSERT_EQ(logRows(), before + (m.logged ? 1 : 0));
        if (m.logged) {
            const ResultSet row = lastLogRow();
            EXPECT_EQ(row.field(QStringLiteral("zoname")).toString(), QStringLiteral("主菜单："));
            // The log holds the caption as the menu shows it, so it follows a renamed item.
            EXPECT_EQ(row.field(QStringLiteral("bazu")).toString(), a->text());
            EXPECT_EQ(row.field(QStringLiteral("wanli")).toString(), QStringLiteral("Admin"));
        }
    }
}

// The button needs the same right and opens the same dialog as menu item N38, but has its own path
// from the tool bar.
TEST_F(MainWindowTest, StockInButtonNeedsItsRightAndIsNotLogged)
{
    auto w = loggedIn();
    LoginRights = rights::kAll & ~0x100u;
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona2"))->click();
    EXPECT_EQ(sb.texts(), QStringList{kRefused});
    EXPECT_TRUE(sb.dialogTitles.isEmpty());
    LoginRights = 0x100;
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona2"))->click();
    // The messages were not cleared, so a list that still holds one refusal shows that the
    // permitted click added none.
    EXPECT_EQ(sb.texts(), QStringList{kRefused});
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("进出货流水账：")});
    // Covers the refused and the permitted click together.
    EXPECT_EQ(logRows(), 0);
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndEndsTheProgram)
{
    // X1 and N24 are separate actions that must end the program alike. Closing ends the window's
    // use, so each round builds its own.
    for (const char* item : {"X1", "N24"}) {
        SCOPED_TRACE(item);
        auto w = loggedIn();
        w->show();
        // Connected before the trigger, or the signal would be missed.
        QSignalSpy closed(w.get(), &TmainForm1::mainClosed);
        w->findChild<QAction*>(QLatin1String(item))->trigger();
        // Exactly one signal: a second would report the same closing twice.
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(logRows(), 0);
    }
}

// ---- tool bar, pages, notification area -----------------------------------------------------

TEST_F(MainWindowTest, PagesChangeThroughTheToolBarAndPanel7FollowsTheStockOutPage)
{
    auto w = loggedIn();
    // isVisible on Panel7 is true only when the window itself is visible.
    w->show();
    // The stock-out page comes up twice, so Panel7 has to appear, vanish and appear again. The
    // last step returns to the home page.
    const QList<std::tuple<QToolButton*, int>> steps{{w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5")), 1},
                                                     {w->findChild<QToolButton*>(QStringLiteral("SpeedButtona7")), 2},
                                                     {w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5")), 1},
                                                     {w->findChild<QToolButton*>(QStringLiteral("SpeedButtona1")), 0}};
    for (const auto& [button, page] : steps) {
        SCOPED_TRACE(button->text().toStdString());
        // Enabled by hand first, so finding it disabled after the click shows that the page change
        // did it.
        w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->setEnabled(true);
        button->click();
        EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), page);
        EXPECT_EQ(w->findChild<QFrame*>(QStringLiteral("Panel7"))->isVisible(), page == 1);
        EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("NewSpeedButton6"))->isEnabled());
    }
    // Changing pages asks nothing and refuses nothing.
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(MainWindowTest, TrayItemTogglesBetweenShowAndHide)
{
    // Without a notification area the window is minimised instead of hidden.
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        auto w = loggedIn();
        // Overrides what the platform reports, so both branches run on a machine with or without a
        // notification area.
        w->setTrayAvailable(tray);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // What "put away" means in each case. A minimised window still counts as visible in Qt, so
        // without a tray both flags are needed to tell it from a hidden one.
        auto put = [&] { return tray ? !w->isVisible() : (w->isVisible() && w->isMinimized()); };

        // Hidden by the tray item and by "隐藏窗口" alike; the item brings it back each time.
        for (bool byToolBar : {false, true, false}) {
            // Moved off the corner, so the position check at the end of the round cannot pass by
            // chance.
            w->move(300, 200);
            if (byToolBar)
                w->findChild<QToolButton*>(QStringLiteral("SpeedButtona4"))->click();
            else
                w->findChild<QAction*>(QStringLiteral("N44"))->trigger();
            EXPECT_TRUE(put());
            // The caption names what the next click will do, so it changes with the state, even
            // when the tool bar button did the hiding.
            EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("N44"))->text(), QStringLiteral("显示管理窗口"));

            w->findChild<QAction*>(QStringLiteral("N44"))->trigger();
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->isMinimized());
            EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("N44"))->text(), QStringLiteral("隐藏管理窗口"));
            // The available area leaves out task bars, so its corner need not be 0,0.
            EXPECT_EQ(w->pos(), w->screen()->availableGeometry().topLeft());
        }
        EXPECT_TRUE(sb.messages.empty());
    }
}

// ---- start-up -------------------------------------------------------------------------------

TEST_F(MainWindowTest, SettingsAreReadAtStart)
{
    {
        // First start, with nothing stored by this test: the values are the defaults. The block
        // ends the window before the file is changed.
        auto w = loggedIn();
        EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->isChecked());
        EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
        EXPECT_EQ(w->Fyimaodate, 30);
        EXPECT_EQ(w->Fcaption, QStringLiteral("疾控中心疫苗管理"));
        EXPECT_EQ(w->Fcusutext, QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品出库单"));
        EXPECT_EQ(w->Fdeisutext, QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品退货单"));
        EXPECT_EQ(w->Fyutext, QStringLiteral("澄岭疾病控制中心"));
        // This folder ends in a slash, the one below does not; code that appends a file name has
        // to know which it has.
        EXPECT_EQ(w->Fdatdir, prog->dir() + QStringLiteral("datbak/"));
        EXPECT_EQ(w->FHTMLDir, prog->dir() + QStringLiteral("qmROOT"));
        EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("Label4"))->text().isEmpty());
    }
    {
        // The block destroys the ini object before the second window reads the file.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeXingtol(ini, false);
        settings::writeCupreewCheck(ini, false);
        // Stored as text and read back as the number 12.
        settings::writeYimaodateText(ini, QStringLiteral("12"));
        settings::writeCusutext(ini, QStringLiteral("出库单T"));
        // Written without a closing slash; the window adds it, so bak becomes bak/.
        settings::writeDatbakpath(ini, prog->dir() + QStringLiteral("bak"));
    }
    auto w = loggedIn();
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("tableCheckBox"))->isChecked());
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("preewCheckBox"))->isChecked());
    EXPECT_EQ(w->Fyimaodate, 12);
    EXPECT_EQ(w->Fcusutext, QStringLiteral("出库单T"));
    EXPECT_EQ(w->Fdatdir, prog->dir() + QStringLiteral("bak/"));
}

TEST_F(MainWindowTest, DateFormatsAreSetAtStart)
{
    // Spoiled on purpose: the checks below can pass only if the start puts the formats right
    // again.
    dateformats::process().shortDateFormat = QStringLiteral("dd/MM/yy");
    dateformats::userLocale().longDate.clear();
    auto w = loggedIn();
    EXPECT_EQ(dateformats::process().dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(dateformats::process().timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(dateformats::process().shortDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dateformats::process().longDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dateformats::process().longTimeFormat, QStringLiteral("hh:mm:ss"));
    EXPECT_TRUE(dateformats::process().timeAMString.isEmpty());
    // One-digit month, day, minute and second show the padding with zeros, and hour 14 shows the
    // 24-hour clock.
    EXPECT_EQ(dateformats::dateTimeText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(dateformats::userLocale().shortDate, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dateformats::userLocale().time, QStringLiteral("HH:mm:ss"));
    // Checked by its result and not by the pattern, so a differently quoted pattern with the same
    // output still passes.
    EXPECT_EQ(QDate(2024, 3, 5).toString(dateformats::userLocale().longDate), QStringLiteral("2024年03月05日"));
}

TEST_F(MainWindowTest, DeveloperModeShowsTheTestMenuAndTheWholeYearBox)
{
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev);
        // Set before the window is built, because the menu and the box are arranged at that time.
        developer = dev;
        auto w = loggedIn();
        // Asks the menu's action, whose flag holds even while the window is not shown.
        EXPECT_EQ(w->findChild<QMenu*>(QStringLiteral("N20"))->menuAction()->isVisible(), dev);
        EXPECT_EQ(!w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isHidden(), dev);
        // Developer mode leaves the rights of this login unchanged.
        EXPECT_EQ(LoginRights, rights::kAll);
    }
}

// Works on a given text, so it needs neither a window nor a debugger.
TEST(DeveloperMode, TracerPidOfTheStatusText)
{
    // A tracer counts as attached when the number after the label is not zero. Spaces may replace
    // the tab and the final line break may be missing. A missing line or a value that is no number
    // counts as not attached.
    const std::pair<const char*, bool> cases[] = {
        {"Name:\tx\nTracerPid:\t0\nUid:\t0\n", false},
        {"Name:\tx\nTracerPid:\t4711\n", true},
        {"TracerPid:   12", true},
        {"Name:\tx\n", false},
        {"TracerPid:\tjunk\n", false},
    };
    for (const auto& [text, attached] : cases)
        EXPECT_EQ(devmode::tracerAttached(QByteArray(text)), attached) << text;
}

// ---- the HTTP server ------------------------------------------------------------------------

TEST_F(MainWindowTest, ServerAnswersOnLoopbackAndStopsWithTheWindow)
{
    auto w = loggedIn();
    ASSERT_TRUE(w->server1->isRunning());
    // Noted now, because the server is destroyed with the window and the port is needed
    // afterwards.
    const int port = w->server1->port();
    ASSERT_GT(port, 0);
    const rawhttp::Answer page = rawhttp::request(port, "GET", "/index.htm");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("Content-Type").contains("gb2312"));
    EXPECT_FALSE(page.body.isEmpty());
    // An unknown path gets an answer with an error status, not a dropped connection.
    EXPECT_EQ(rawhttp::request(port, "POST", "/a/b.htm").status, 404);
    w.reset();
    rawhttp::Connection c(port);
    // The port must be closed as soon as the window is gone, or a restart could find it still
    // taken.
    EXPECT_FALSE(c.isOpen());
}

TEST_F(MainWindowTest, TakenPortIsReportedAndTheWindowStaysUsable)
{
    // Holds the port for the whole test. Its handler does nothing, as no request is sent to it.
    httpserver::HttpServer other([](const httpserver::Request&, httpserver::Response&) {});
    // Port 0 lets the system pick a free one, so the test does not depend on a fixed number;
    // other.port() tells which.
    ASSERT_TRUE(other.start(QStringLiteral("127.0.0.1"), 0));
    // Both answers are queued first, since FormCreate asks the questions while it runs.
    answerLogin(QString(), QString());
    answerDateIsRight();
    // Built step by step, because the binding has to be set after construction and before
    // FormCreate.
    auto w = std::make_unique<TmainForm1>();
    w->setServerBinding(QStringLiteral("127.0.0.1"), other.port());
    // Returns true although the server could not start: a taken port does not stop the program.
    ASSERT_TRUE(w->FormCreate());
    EXPECT_FALSE(w->server1->isRunning());
    // One message, no more; the hard stop protects the access to element 0 below.
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_TRUE(sb.messages[0].text.contains(QString::number(other.port())));

    sb.messages.clear();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    w->findChild<QAction*>(QStringLiteral("N7"))->trigger();
    // Takes the last title, as dialogs from the login may come before it.
    EXPECT_EQ(sb.dialogTitles.back(), QStringLiteral("二类苗分乡统计"));
    // The row comes from N7; changing the page writes none.
    EXPECT_EQ(logRows(), 1);
}

}  // namespace

// Same situation as the test above, here checking the wording: the title, the port number in the
// text and the reason given in Chinese. It stands outside the unnamed namespace but can still use
// MainWindowTest, since such names are visible in the rest of the file.
TEST_F(MainWindowTest, ReportServerThatCannotStartSaysWhyInChineseAndTheWindowGoesOn)
{
    // Another program (or a second store's program) on the port.
    httpserver::HttpServer other([](const httpserver::Request&, httpserver::Response&) {});
    ASSERT_TRUE(other.start(QStringLiteral("127.0.0.1"), 0));
    answerLogin(QStringLiteral("Admin"), QString());
    answerDateIsRight();
    auto w = newMain();
    w->setServerBinding(QStringLiteral("127.0.0.1"), other.port());
    ASSERT_TRUE(w->FormCreate());
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    const QString text = sb.messages[0].text;
    // Compared up to the opening bracket only, so the detail that follows in brackets is free to
    // vary.
    EXPECT_TRUE(text.startsWith(QStringLiteral("网页服务器不能启动：端口 %1 已被其他程序占用。\n（").arg(other.port())))
        << text.toStdString();
    EXPECT_FALSE(w->server1->isRunning());
    // A caption shows that the set-up of the window went on despite the failure.
    EXPECT_FALSE(w->windowTitle().isEmpty());
}

/*
 * Checks the two test doubles that other tests lean on: a scripted backend that answers message
 * boxes, dialogs and file choosers without a user, and a clock that moves only when told. Both
 * take effect while their object is in scope, and the code under test keeps calling the plain ui
 * and sysclock functions.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "platform/clock.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"

TEST(ScriptedUi, RecordsBoxesAndAnswersInOrder)
{
    ui::ScriptedBackend sb;
    sb.answer(QMessageBox::Yes);
    EXPECT_TRUE(ui::warningYesNo(nullptr, QStringLiteral("删除？")));
    EXPECT_FALSE(ui::warningYesNo(nullptr, QStringLiteral("再删除？")));  // unscripted: No
    ui::info(nullptr, QStringLiteral("好"));
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(sb.messages.size(), 3u);
    EXPECT_EQ(sb.messages[0].title, QStringLiteral("警告："));
    EXPECT_EQ(sb.messages[2].title, QStringLiteral("提示："));
    EXPECT_EQ(sb.texts(), (QStringList{QStringLiteral("删除？"), QStringLiteral("再删除？"), QStringLiteral("好")}));
}

TEST(ScriptedUi, DialogsAndChoosers)
{
    ui::ScriptedBackend sb;
    QDialog d;
    d.setWindowTitle(QStringLiteral("对话"));
    sb.onDialog([](QDialog* dlg) {
        dlg->accept();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ui::exec(&d), QDialog::Accepted);
    // The handler served one dialog only. With none left the result is Rejected, yet the title is
    // still recorded.
    EXPECT_EQ(ui::exec(&d), QDialog::Rejected);
    EXPECT_EQ(sb.dialogTitles.size(), 2);
    sb.choose(QStringLiteral("/tmp/a"));
    EXPECT_EQ(ui::openFileName(nullptr, QStringLiteral("打开")), QStringLiteral("/tmp/a"));
    EXPECT_TRUE(ui::existingDirectory(nullptr, QStringLiteral("目录")).isEmpty());
}

TEST(FakeClock, StandsStillAndSets)
{
    const QDateTime start(QDate(2024, 2, 29), QTime(23, 59, 59));
    {
        sysclock::FakeClock fc(start);
        EXPECT_EQ(sysclock::now(), start);
        fc.advance(1000);
        // 2024 is a leap year, so the step past midnight leads from 29 February to 1 March.
        EXPECT_EQ(sysclock::today(), QDate(2024, 3, 1));
        EXPECT_TRUE(sysclock::setNow(start));
        EXPECT_EQ(sysclock::now(), start);
        fc.refuseSet = true;
        QString why;
        EXPECT_FALSE(sysclock::setNow(start.addDays(1), &why));
        EXPECT_FALSE(why.isEmpty());
        // The refused call counts too: one accepted, one refused.
        EXPECT_EQ(fc.setCalls, 2);
    }
    // The system clock is back.
    EXPECT_LE(qAbs(sysclock::now().secsTo(QDateTime::currentDateTime())), 5);
}

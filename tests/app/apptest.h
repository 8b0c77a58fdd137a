#pragma once
// A temporary program folder after a first start, the scripted ui double, a fake clock,
// and helpers that answer the login and the date check the way an operator would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/inputpassUnit2.h"
#include "app/mainUnit1.h"
#include "db/myinifiles.h"
#include "platform/clock.h"
#include "platform/devmode.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

// A file of the documentation's pictures folder (made when missing).
inline QString docsPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    return QStringLiteral(QM_SOURCE_DIR "/docs/") + name;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prog = std::make_unique<TempProgramDir>(TempProgramDir::Start::FullStart);
        LoginName.clear();
        LoginDisplayName.clear();
        LoginRights = 0;
        devmode::setProbe([this] { return developer; });
    }
    void TearDown() override
    {
        devmode::setProbe({});
        LoginName.clear();
        LoginDisplayName.clear();
        LoginRights = 0;
    }

    // Answers the login dialog: picks `user` (a null text keeps the preselection), types the
    // password, then OK or cancel. What the list held and preselected is kept for the test.
    void answerLogin(const QString& user, const QString& password, bool ok = true)
    {
        sb.onDialog([this, user, password, ok](QDialog* d) {
            auto* f = qobject_cast<TinputpassForm2*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return int(QDialog::Rejected);
            listed.clear();
            QComboBox* users = f->userBox();
            for (int i = 0; i < users->count(); ++i)
                listed << users->itemText(i);
            preselected = users->currentIndex();
            if (!user.isNull())
                users->setCurrentIndex(users->findText(user));
            f->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(password);
            f->findChild<QPushButton*>(ok ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2"))->click();
            return f->result();
        });
    }
    // Answers the date check with "电脑日期是正确的".
    void answerDateIsRight()
    {
        sb.onDialog([](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
            return d->result();
        });
    }
    // A main window whose server listens on a free loopback port.
    std::unique_ptr<TmainForm1> newMain()
    {
        auto w = std::make_unique<TmainForm1>();
        w->setServerBinding(QStringLiteral("127.0.0.1"), 0);
        return w;
    }
    // A main window after a successful login of user with password.
    std::unique_ptr<TmainForm1> loggedIn(const QString& user = QStringLiteral("Admin"), const QString& password = {})
    {
        answerLogin(user, password);
        answerDateIsRight();
        auto w = newMain();
        EXPECT_TRUE(w->FormCreate());
        sb.messages.clear();
        sb.dialogTitles.clear();
        return w;
    }

    static void addUser(const QString& name, const QString& mima, qint64 jiexian, const QString& cname = QStringLiteral("-"),
                        int code = 1)
    {
        DataModule1->exec(QStringLiteral("insert into WORDPASS (NAME, MIMA, jiexian, cljiexian, cname, JIANXIAN) "
                                         "values (?, ?, ?, ?, ?, ?)"),
                          {name, mima, jiexian, jiexian, cname, code});
    }
    static ResultSet userRow(const QString& name)
    {
        return DataModule1->query(QStringLiteral("select * from WORDPASS where NAME = ?"), {name});
    }
    static int logRows()
    {
        return DataModule1->query(QStringLiteral("select count(*) as n from zhozorizi")).field(QStringLiteral("n")).toInt();
    }
    static ResultSet lastLogRow()
    {
        return DataModule1->query(QStringLiteral("select * from zhozorizi order by ID desc limit 1"));
    }
    static QString rememberedUser()
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        return settings::readUseName(ini);
    }
    static void rememberUser(const QString& name)
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeUseName(ini, name);
    }

    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<TempProgramDir> prog;
    ui::ScriptedBackend sb;
    bool developer = false;
    QStringList listed;
    int preselected = -2;
};

// Login, the system-date check and the password change.
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "app/remimaUnit1.h"
#include "app/sysdatetimeUnit1.h"
#include "apptest.h"

namespace {

// Compared as a whole with the recorded messages, so a change of a single character in the
// program's wording fails the tests that use it.
const QString kWrongPassword = QStringLiteral("密码不对，您不能操作！");

using LoginTest = AppTest;

TEST_F(LoginTest, FirstStartLogsInAsAdminWithEmptyPassword)
{
    // Answers are set up before FormCreate because the dialogs open inside that call. A null name
    // keeps the entry the dialog preselected, and the null password leaves the field empty.
    answerLogin(QString(), QString());
    answerDateIsRight();
    auto w = newMain();
    ASSERT_TRUE(w->FormCreate());

    EXPECT_EQ(listed, QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(LoginName, QStringLiteral("Admin"));
    EXPECT_EQ(LoginDisplayName, QStringLiteral("Admin"));
    // An exact value, not a mask test: bits 0 to 24 are set except bit 6, so granting or losing
    // any one bit fails here.
    EXPECT_EQ(LoginRights, 0x1ffffbfu);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("疾控中心疫苗管理2013-V1.379------管理员：Admin"));
    // Comparing the ordered list also proves the sequence: the password dialog comes first and the
    // date check follows once it has succeeded.
    EXPECT_EQ(sb.dialogTitles, (QStringList{QStringLiteral("用户名密码验证："), QStringLiteral("核对系统时间")}));
    EXPECT_TRUE(sb.messages.empty());
    EXPECT_EQ(rememberedUser(), QStringLiteral("Admin"));
}

TEST_F(LoginTest, DisplayNameCaptionTextAndRememberedUser)
{
    // The arguments after the name are the stored password, the rights, the display name and the
    // code. A "-" stands for none: this user logs in below with an empty password, and where the
    // display name is "-" the login name is shown instead.
    addUser(QStringLiteral("zhang"), QStringLiteral("-"), 0x300, QStringLiteral("张三"), 3);
    {
        // The inner block destroys the ini object before the program starts and reads the same
        // settings.
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeWintext(ini, QStringLiteral("县疾控"));
    }
    answerLogin(QStringLiteral("zhang"), QString());
    answerDateIsRight();
    auto w = newMain();
    ASSERT_TRUE(w->FormCreate());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Admin"), QStringLiteral("zhang")}));
    EXPECT_EQ(LoginDisplayName, QStringLiteral("张三"));
    EXPECT_EQ(LoginRights, 0x300u);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("县疾控2013-V1.379------管理员：张三"));
    // Destroys the first main window before a second is created, so the two behave like two
    // separate starts of the program.
    w.reset();

    // The next start preselects that user.
    answerLogin(QString(), QString(), false);
    auto again = newMain();
    EXPECT_FALSE(again->FormCreate());
    // Index 1 is zhang in the list Admin, zhang. The login is cancelled, which is enough because
    // the preselection happens before any button is pressed.
    EXPECT_EQ(preselected, 1);
}

// One login attempt that must fail. Null and empty strings differ here: a null remembered name
// means nothing is written beforehand, and {} in the table below yields null.
struct FailCase {
    const char* name;
    QString remembered;   // in the settings file before the start
    QString pick;         // null: keep the preselection
    QString password;
    bool ok;              // OK or cancel
    QString message;      // the one message expected, or none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// The fixture supplies the helpers and WithParamInterface supplies GetParam(), which TEST_P needs.
class LoginFails : public LoginTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LoginFails, EndsTheProgramWithoutTouchingTheRememberedUser)
{
    const FailCase& c = GetParam();
    // Present in each case, so the user list holds more than Admin, and without a password, which
    // the blanks case relies on.
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x100);
    if (!c.remembered.isNull())
        rememberUser(c.remembered);
    answerLogin(c.pick, c.password, c.ok);
    auto w = newMain();
    EXPECT_FALSE(w->FormCreate());
    // Name and rights must stay unset after a failed login; otherwise later code could take the
    // user as logged in.
    EXPECT_TRUE(LoginName.isEmpty());
    EXPECT_EQ(LoginRights, 0u);
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("用户名密码验证：")});  // no date check
    // The whole list is compared, so an extra message fails as well as a missing or different one.
    EXPECT_EQ(sb.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    if (!c.message.isEmpty()) {
        EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
    }
    // Null and empty strings compare equal in Qt, so a start without a remembered name must still
    // have none afterwards.
    EXPECT_EQ(rememberedUser(), c.remembered.isNull() ? QString() : c.remembered);
    EXPECT_FALSE(w->server1->isRunning());
}

// The ghost case presses OK with nothing selected and expects silence. The blanks case shows that
// two spaces do not count as an empty password: li has none, yet "  " is refused. The last
// argument turns the name field into the test name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFails,
    ::testing::Values(FailCase{"Cancelled", {}, {}, {}, false, {}},
                      FailCase{"RememberedUserDeletedPreselectsNothing", QStringLiteral("ghost"), {}, {}, true, {}},
                      FailCase{"WrongPassword", {}, QStringLiteral("Admin"), QStringLiteral("x"), true, kWrongPassword},
                      FailCase{"NoPasswordRefusesBlanks", {}, QStringLiteral("li"), QStringLiteral("  "), true,
                               kWrongPassword}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// Looks at the preselection itself and cancels, while the ghost entry in the table above presses
// OK in the same state. -1 is Qt's index for no current item.
TEST_F(LoginTest, RememberedUserThatNoLongerExistsPreselectsNothing)
{
    rememberUser(QStringLiteral("ghost"));
    answerLogin(QString(), QString(), false);
    auto w = newMain();
    EXPECT_FALSE(w->FormCreate());
    EXPECT_EQ(listed, QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(preselected, -1);
}

TEST_F(LoginTest, UserRemovedWhileTheDialogIsOpenFailsWithoutMessage)
{
    addUser(QStringLiteral("wang"), QStringLiteral("-"), 0x80);
    // The handler runs while the login dialog is open. The row is deleted after wang is selected
    // and before OK is clicked, so the box still offers a name the database no longer has.
    sb.onDialog([](QDialog* d) {
        auto* f = qobject_cast<TinputpassForm2*>(d);
        f->userBox()->setCurrentIndex(f->userBox()->findText(QStringLiteral("wang")));
        DataModule1->exec(QStringLiteral("delete from WORDPASS where NAME = 'wang'"));
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // The click has already ended the dialog, so its own result is passed on instead of a
        // value made up by the test.
        return f->result();
    });
    auto w = newMain();
    EXPECT_FALSE(w->FormCreate());
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(LoginTest, OldPlainPasswordLogsInOnceThenIsStoredOneWay)
{
    // The password is put into the table as plain text, the state this test needs to see converted
    // by the first login.
    addUser(QStringLiteral("zhao"), QStringLiteral("abc123"), 0x200, QStringLiteral("-"), 7);
    // The returned window is destroyed at once, so the later login starts without it.
    loggedIn(QStringLiteral("zhao"), QStringLiteral("abc123")).reset();
    EXPECT_EQ(LoginDisplayName, QStringLiteral("zhao"));

    const ResultSet after = userRow(QStringLiteral("zhao"));
    const QString stored = after.field(QStringLiteral("MIMA")).toString();
    EXPECT_NE(stored, QStringLiteral("abc123"));
    // Stricter than the inequality above: a stored text such as a prefix followed by abc123 would
    // differ from the password and still reveal it.
    EXPECT_FALSE(stored.contains(QStringLiteral("abc123")));
    EXPECT_TRUE(TDataModule1::isHashedPassword(stored));
    // The user's own rights and code stay.
    EXPECT_EQ(after.field(QStringLiteral("jiexian")).toLongLong(), 0x200);
    EXPECT_EQ(after.field(QStringLiteral("JIANXIAN")).toInt(), 7);

    // The same text still logs in; another does not.
    loggedIn(QStringLiteral("zhao"), QStringLiteral("abc123")).reset();
    // The second login must find the hashed form and leave it alone. Hashing again with a new salt
    // would give a different text.
    EXPECT_EQ(userRow(QStringLiteral("zhao")).field(QStringLiteral("MIMA")).toString(), stored);
    // One character short of the real password, so a comparison that accepts a matching beginning
    // would be caught.
    answerLogin(QStringLiteral("zhao"), QStringLiteral("abc12"));
    EXPECT_FALSE(newMain()->FormCreate());
    EXPECT_EQ(sb.texts(), QStringList{kWrongPassword});
}

TEST_F(LoginTest, DialogsAreLaidOutAsTheirForms)
{
    // Password echo mode alone does not fix which character is drawn. The style is asked with the
    // edit itself as the widget, so a password character set in that edit's own style sheet
    // counts.
    auto masked = [](QLineEdit* e) {
        return e->echoMode() == QLineEdit::Password &&
               e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e) == '*';
    };
    TinputpassForm2 login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("用户名密码验证："));
    EXPECT_TRUE(login.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(login.font().pixelSize(), 16);
    EXPECT_FALSE(login.userBox()->isEditable());
    EXPECT_TRUE(masked(login.findChild<QLineEdit*>(QStringLiteral("Edit1"))));
    EXPECT_EQ(login.findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              QStringLiteral("初始用户名：Admin\n初始密码为空。"));
    EXPECT_EQ(login.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("确定(&Y)"));
    EXPECT_EQ(login.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取消(&N)"));
    // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
    EXPECT_EQ(login.minimumSize(), login.maximumSize());

    TremimaForm1 change;
    EXPECT_EQ(change.windowTitle(), QStringLiteral("修改密码："));
    EXPECT_EQ(change.font().pixelSize(), 11);
    // Object names repeat across the dialogs with different roles: Edit1 is masked in the login
    // dialog but readable here, where Edit2 and Edit3 are the masked ones.
    EXPECT_FALSE(masked(change.findChild<QLineEdit*>(QStringLiteral("Edit1"))));
    EXPECT_TRUE(masked(change.findChild<QLineEdit*>(QStringLiteral("Edit2"))));
    EXPECT_TRUE(masked(change.findChild<QLineEdit*>(QStringLiteral("Edit3"))));
    EXPECT_EQ(change.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(change.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取消"));

    TsysdatetimeForm1 date;
    // The labels are matched by text and not by object name, so a text may move to another label
    // without failing the test.
    QStringList texts;
    for (QLabel* l : date.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("现在电脑日期：")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("    电脑时间对于数据统计影响很大，甚至统计出来的数据是错误的，所以操作时一定要核对系统日期时间。")));
    EXPECT_EQ(date.findChild<QPushButton*>(QStringLiteral("NewSpeedButton1"))->text(), QStringLiteral("修改系统日期"));
    EXPECT_EQ(date.findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->text(),
              QStringLiteral("电脑日期是正确的"));
}

TEST_F(LoginTest, DialogsHaveFixedFramesCentredOnTheScreen)
{
    TinputpassForm2 login;
    TremimaForm1 change;
    TsysdatetimeForm1 date;
    // The element type is spelled out because the three pointers have different classes and a
    // plain braced list could not deduce a common one.
    for (QDialog* d : std::initializer_list<QDialog*>{&login, &change, &date}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        d->show();
        // The frame and final position are reliable only once the window system has shown the
        // window, so the geometry is read after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        const QPoint off = d->frameGeometry().center() - d->screen()->availableGeometry().center();
        // Allows for rounding when sizes are odd: an offset of (1, -1) has length 2 and passes,
        // (2, 1) has length 3 and fails.
        EXPECT_LE(off.manhattanLength(), 2);
    }
    // The date dialog refuses to close until one of its buttons is pressed, so it is answered
    // before it goes out of scope.
    date.findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
}

// Controls with a style sheet of their own (the blue hint, the masked edits, the coloured date
// labels), and every control once a skin styles the whole program, must still take the pixel
// font of their window.
TEST_F(LoginTest, EveryControlTakesItsWindowsFontAlsoUnderASkin)
{
    // Returns the name and actual pixel size of each control that differs from its window, so a
    // failure lists the culprits. An empty list means success.
    auto sizes = [](QWidget* top, QWidget* except = nullptr) {
        QStringList wrong;
        for (QWidget* c : top->findChildren<QWidget*>()) {
            // findChildren also descends into child windows, which have fonts of their own, so
            // controls of another window are skipped. Names starting with qt_ belong to parts Qt
            // creates inside its widgets.
            if (c->window() != top || c == except || c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // QFontInfo gives the size really in use, which is compared with the size the window
            // asked for.
            if (QFontInfo(c->font()).pixelSize() != top->font().pixelSize())
                wrong << QStringLiteral("%1 %2").arg(c->objectName()).arg(QFontInfo(c->font()).pixelSize());
        }
        return wrong;
    };
    auto main = loggedIn();
    // The empty sheet is the plain run. The second rule sets no font at all, yet an
    // application-wide sheet changes how Qt styles and resolves fonts for the widgets.
    for (const QString& sheet : {QString(), QStringLiteral("QPushButton { color: black; }")}) {
        SCOPED_TRACE(sheet.toStdString());
        qApp->setStyleSheet(sheet);
        {
            TinputpassForm2 login;
            login.show();
            EXPECT_EQ(QFontInfo(login.font()).pixelSize(), 16);
            EXPECT_EQ(sizes(&login), QStringList{});
        }
        {
            TremimaForm1 change;
            change.show();
            EXPECT_EQ(QFontInfo(change.font()).pixelSize(), 11);
            EXPECT_EQ(sizes(&change), QStringList{});
        }
        {
            TsysdatetimeForm1 date;
            date.show();
            auto* text = date.findChild<QLabel*>(QStringLiteral("Label1"));
            EXPECT_EQ(QFontInfo(text->font()).pixelSize(), 16);
            EXPECT_EQ(text->font().family(), QStringLiteral("宋体"));
            // Label1 has its own font, checked just above, so it is left out of the comparison
            // with the window's font.
            EXPECT_EQ(sizes(&date, text), QStringList{});
            date.findChild<QPushButton*>(QStringLiteral("NewSpeedButton2"))->click();
        }
        TmainForm1 w;
        w.show();
        EXPECT_EQ(QFontInfo(w.font()).pixelSize(), 14);
        EXPECT_EQ(sizes(&w), QStringList{});
    }
    // The style sheet belongs to the application object, which outlives this test, so it must be
    // cleared or later tests would run with it.
    qApp->setStyleSheet(QString());
}

// ---- the system-date check ----------------------------------------------------------------

TEST_F(LoginTest, DateDialogRefusesToCloseUntilAButtonIsPressed)
{
    TsysdatetimeForm1 d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("核对系统时间"));
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 3, 15));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // close() returns false when the dialog ignores the close event.
    EXPECT_FALSE(d.close());
    EXPECT_TRUE(d.isVisible());
    // QDialog turns Escape into reject(), a different route from close(), so blocking the close
    // event alone would not be enough.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    // A key the date edit does not use travels up to its parent, so Escape must also be harmless
    // while the edit has the focus.
    QTest::keyClick(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1")), Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());

    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("NewSpeedButton2")), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.closeAllowed());
    // Confirming the date must not set the clock, not even to the same value.
    EXPECT_EQ(clock.setCalls, 0);
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(LoginTest, SettingTheDateKeepsTheTimeOfDayAndReportsSuccess)
{
    TsysdatetimeForm1 d;
    d.show();
    d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2024, 4, 2));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("NewSpeedButton1")), Qt::LeftButton);
    // The clock stood at 10:20:30 on 15 March 2024. Only the day moves to 2 April, because the
    // picker supplies a date and the time has to come from the clock.
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 4, 2), QTime(10, 20, 30)));
    EXPECT_EQ(sb.texts(), QStringList{QStringLiteral("修改系统时间成功！！")});
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(),
              QDate(2024, 4, 2));  // today after the change
    EXPECT_FALSE(d.isVisible());
}

TEST_F(LoginTest, RefusedClockChangeIsReportedAsAFailure)
{
    // Makes the clock count the attempt but keep its date, as the two checks after the click show.
    clock.refuseSet = true;
    TsysdatetimeForm1 d;
    d.show();
    d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2024, 4, 2));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("NewSpeedButton1")), Qt::LeftButton);
    EXPECT_EQ(clock.setCalls, 1);
    EXPECT_EQ(clock.now().date(), QDate(2024, 3, 15));
    ASSERT_EQ(sb.messages.size(), 1u);
    // Only the beginning is fixed, so the message may go on with further details.
    EXPECT_TRUE(sb.messages[0].text.startsWith(QStringLiteral("修改系统时间失败！")));
    EXPECT_FALSE(sb.messages[0].text.contains(QStringLiteral("成功")));
    // The picker goes back to the clock's real day instead of showing the refused 2 April.
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 3, 15));
    // A failure closes the dialog too, so a user who may not set the clock is not stuck in it.
    EXPECT_FALSE(d.isVisible());
}

// ---- the password change ------------------------------------------------------------------

struct ChangeCase {
    const char* name;
    QString user;       // typed into "用户名："
    QString oldPass;
    QString newPass;
    bool ok;
    QString message;    // shown, or none
    // Selects the checks: true expects the new password on the target's row, false expects both
    // users' passwords to be as before.
    bool changed;       // the target's password changed
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PasswordChange : public LoginTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PasswordChange, ChecksStoresAndLogsOnce)
{
    const ChangeCase& c = GetParam();
    // One user with a hashed password and one with none. Their rights and codes differ from each
    // other, so values copied from the wrong row show up.
    addUser(QStringLiteral("zhang"), TDataModule1::hashPassword(QStringLiteral("old")), 0x300, QStringLiteral("张三"), 5);
    addUser(QStringLiteral("li"), QStringLiteral("-"), 0x100, QStringLiteral("-"), 6);
    auto w = loggedIn();  // Admin, all rights
    const QString zhangBefore = userRow(QStringLiteral("zhang")).field(QStringLiteral("MIMA")).toString();
    const QString liBefore = userRow(QStringLiteral("li")).field(QStringLiteral("MIMA")).toString();
    const int logBefore = logRows();

    QString shownUser;
    // The handler captures locals by reference. That works because it runs inside trigger() below,
    // while they still exist.
    sb.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<TremimaForm1*>(d);
        // Read before setUserName overwrites it: the dialog has to open with the logged-in user's
        // name filled in.
        shownUser = f->userName();
        f->setUserName(c.user);
        f->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(c.oldPass);
        f->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(c.newPass);
        f->findChild<QPushButton*>(c.ok ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2"))->click();
        return f->result();
    });
    w->findChild<QAction*>(QStringLiteral("N37"))->trigger();

    EXPECT_EQ(shownUser, QStringLiteral("Admin"));
    EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("修改密码：")});
    EXPECT_EQ(sb.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});

    const bool zhang = c.user == QLatin1String("zhang");
    // For the unknown user there is no such row. The result is read only when a change is
    // expected, which that case rules out.
    const ResultSet target = userRow(c.user);
    if (c.changed) {
        const QString now = target.field(QStringLiteral("MIMA")).toString();
        EXPECT_TRUE(TDataModule1::passwordMatches(now, c.newPass));
        // Stored in its one-way form, never as typed (a salted hash may contain any short text by chance).
        if (!c.newPass.isEmpty()) {
            EXPECT_TRUE(TDataModule1::isHashedPassword(now));
            EXPECT_NE(now, c.newPass);
        }
    }
    // A row is compared with its old value unless it is the one that changed. A change for zhang
    // checks only li, a change for li checks only zhang, and a failed or cancelled change checks
    // both.
    if (!c.changed || !zhang) {
        EXPECT_EQ(userRow(QStringLiteral("zhang")).field(QStringLiteral("MIMA")).toString(), zhangBefore);
    }
    if (!c.changed || zhang) {
        EXPECT_EQ(userRow(QStringLiteral("li")).field(QStringLiteral("MIMA")).toString(), liBefore);
    }
    // The target keeps its own rights and code, never the operator's.
    EXPECT_EQ(userRow(QStringLiteral("zhang")).field(QStringLiteral("jiexian")).toLongLong(), 0x300);
    EXPECT_EQ(userRow(QStringLiteral("zhang")).field(QStringLiteral("JIANXIAN")).toInt(), 5);
    EXPECT_EQ(userRow(QStringLiteral("li")).field(QStringLiteral("jiexian")).toLongLong(), 0x100);
    EXPECT_EQ(userRow(QStringLiteral("li")).field(QStringLiteral("JIANXIAN")).toInt(), 6);
    // Admin is the operator in each case and never the target, so this password must stay at none.
    EXPECT_EQ(userRow(QStringLiteral("Admin")).field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));

    // Exactly one entry is expected whatever the outcome, cancelling and wrong passwords included.
    // ASSERT stops here if none was added, because the last row would then belong to something
    // else.
    ASSERT_EQ(logRows(), logBefore + 1);
    const ResultSet log = lastLogRow();
    EXPECT_EQ(log.field(QStringLiteral("zoname")).toString(), QStringLiteral("主菜单："));
    EXPECT_EQ(log.field(QStringLiteral("bazu")).toString(), QStringLiteral("修改用户名密码"));
    EXPECT_EQ(log.field(QStringLiteral("wanli")).toString(), QStringLiteral("Admin"));
}

const QString kChanged = QStringLiteral("密码修改成功！请记好您的新密码！");
const QString kWrongOld = QStringLiteral("旧密码错误！请重新输入！");

// An empty old password is right for li, who has none, and wrong for zhang, who has one. The
// cancelled case gives the correct old password, so the button alone prevents the change.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChange,
    ::testing::Values(
        ChangeCase{"OtherUsersPassword", QStringLiteral("zhang"), QStringLiteral("old"), QStringLiteral("新密码9"), true,
                   kChanged, true},
        ChangeCase{"WrongOldPassword", QStringLiteral("zhang"), QStringLiteral("bad"), QStringLiteral("x"), true,
                   kWrongOld, false},
        ChangeCase{"EmptyOldForUserWithPassword", QStringLiteral("zhang"), QString(), QStringLiteral("x"), true,
                   kWrongOld, false},
        ChangeCase{"EmptyOldForUserWithoutPassword", QStringLiteral("li"), QString(), QStringLiteral("pw"), true,
                   kChanged, true},
        ChangeCase{"EmptyNewStoresNone", QStringLiteral("zhang"), QStringLiteral("old"), QString(), true, kChanged,
                   true},
        ChangeCase{"UnknownUser", QStringLiteral("nobody"), QString(), QStringLiteral("x"), true,
                   QStringLiteral("用户名没找到，请重新输入！"), false},
        ChangeCase{"Cancelled", QStringLiteral("zhang"), QStringLiteral("old"), QStringLiteral("x"), false, {},
                   false}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

TEST_F(LoginTest, ChangedPasswordIsTheOneTheNextLoginTakes)
{
    addUser(QStringLiteral("zhang"), QStringLiteral("-"), 0x300, QStringLiteral("张三"), 5);
    {
        // The block ends the session before the logins below. The user name and the old password
        // are left untouched in the dialog: the name is already zhang, and no password means an
        // empty old one.
        auto w = loggedIn(QStringLiteral("zhang"));
        sb.onDialog([](QDialog* d) {
            auto* f = qobject_cast<TremimaForm1*>(d);
            f->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("秘密1"));
            f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return f->result();
        });
        w->findChild<QAction*>(QStringLiteral("N37"))->trigger();
        EXPECT_EQ(sb.texts(), QStringList{kChanged});
        // The log names the operator by display name, not by the login name zhang. With Admin the
        // two are the same, so the cases above cannot show this.
        EXPECT_EQ(lastLogRow().field(QStringLiteral("wanli")).toString(), QStringLiteral("张三"));
    }
    // Drops the success message so that the next comparison sees just what the refused login
    // reports.
    sb.messages.clear();
    // The empty password that worked at the start of this test must now be refused.
    answerLogin(QStringLiteral("zhang"), QString());
    EXPECT_FALSE(newMain()->FormCreate());
    EXPECT_EQ(sb.texts(), QStringList{kWrongPassword});
    loggedIn(QStringLiteral("zhang"), QStringLiteral("秘密1"));
    EXPECT_EQ(LoginName, QStringLiteral("zhang"));
}

}  // namespace

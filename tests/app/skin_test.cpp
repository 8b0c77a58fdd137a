// The skin engine library, its loader, the skin chooser and the skin attached at start.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/SkinH.h"
#include "app/StyUnit1.h"
#include "app/appinit.h"
#include "apptest.h"
#include "print/mypanelUnit2.h"

namespace {

const QString kSheet = QStringLiteral("QPushButton { color: #123456; }\n");
const QString kOtherSheet = QStringLiteral("/* 另一个 */ QLabel { color: #654321; }\n");

QByteArray resourceBytes()
{
    QFile r(QStringLiteral(":/DLLFILE/QMSKINU"));
    return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
}

QString shippedSkinDir() { return QStringLiteral(QM_SOURCE_DIR "/assets/skinshe/"); }

class SkinTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        reset();
    }
    void TearDown() override
    {
        reset();
        AppTest::TearDown();
    }
    static void reset()
    {
        SkinH::FreeSkinEngine();
        qApp->setStyleSheet(QString());
    }
    QString libFile() const { return prog->path(QStringLiteral("qmSkin64.dll")); }
    QString addSkin(const QString& name, const QByteArray& bytes)
    {
        prog->writeFile(QStringLiteral("skinshe/") + name, bytes);
        return prog->path(QStringLiteral("skinshe/") + name);
    }
    static QString storedSkin()
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        return settings::readStystrshe(ini);
    }
    static void storeSkin(const QString& path)
    {
        TMyIniFile ini(settings::filePath(), tfUnicode);
        settings::writeStystrshe(ini, path);
    }
    static QStringList entries(const TstyForm1& f)
    {
        QStringList out;
        const auto* list = f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + QLatin1Char('=') + list->item(i)->data(Qt::UserRole).toString();
        return out;
    }
    static void clickEntry(TstyForm1& f, int row)
    {
        const QRect r = f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"))
                            ->visualItemRect(f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"))->item(row));
        QTest::mouseClick(f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"))->viewport(), Qt::LeftButton, {},
                          r.center());
    }
};

// ---- loader ---------------------------------------------------------------------------------

TEST_F(SkinTest, LoaderWritesTheLibraryBesideTheProgramAndBindsEveryEntry)
{
    ASSERT_FALSE(QFileInfo::exists(libFile()));
    ASSERT_FALSE(resourceBytes().isEmpty());
    EXPECT_TRUE(SkinH::LoadSkinEngine());
    EXPECT_EQ(prog->readFile(QStringLiteral("qmSkin64.dll")), resourceBytes());
    EXPECT_TRUE(SkinH::engineLoaded());
    EXPECT_NE(SkinH::hSkinModule, nullptr);
    EXPECT_NE(SkinH::SkinH_Attach, nullptr);
    EXPECT_NE(SkinH::SkinH_AttachEx, nullptr);
    EXPECT_NE(SkinH::SkinH_AdjustAero, nullptr);
    EXPECT_NE(SkinH::SkinH_SetAero, nullptr);
    EXPECT_NE(SkinH::SkinH_DetachEx, nullptr);
    EXPECT_TRUE(QDir(prog->dir()).entryList({QStringLiteral("*.dll*")}, QDir::Files).size() == 1)
        << "no temporary file is left beside the library";

    SkinH::FreeSkinEngine();
    EXPECT_FALSE(SkinH::engineLoaded());
    EXPECT_EQ(SkinH::SkinH_AttachEx, nullptr);
}

TEST_F(SkinTest, LoaderReplacesAnotherLibraryAndKeepsItsOwn)
{
    // Another version beside the program is replaced by the program's own.
    prog->writeFile(QStringLiteral("qmSkin64.dll"), QByteArray("an older library"));
    EXPECT_TRUE(SkinH::LoadSkinEngine());
    EXPECT_EQ(prog->readFile(QStringLiteral("qmSkin64.dll")), resourceBytes());
    SkinH::FreeSkinEngine();

    // Its own copy is left alone.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile f(libFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(SkinH::LoadSkinEngine());
    EXPECT_EQ(QFileInfo(libFile()).lastModified(), old);
    EXPECT_TRUE(SkinH::engineLoaded());
}

TEST_F(SkinTest, LibraryThatCannotBeWrittenOrLoadedLeavesTheProgramUnskinned)
{
    const QString skin = addSkin(QStringLiteral("a.she"), kSheet.toUtf8());
    struct Case {
        const char* what;
        std::function<void(TempProgramDir&)> prepare;
        QString resource;  // the program's resource to write from
    };
    const Case cases[] = {
        {"no resource, no file", [](TempProgramDir&) {}, QStringLiteral("NOSUCH")},
        {"no resource, a file that is no library",
         [](TempProgramDir& p) { p.writeFile(QStringLiteral("qmSkin64.dll"), QByteArray("\x7f" "ELF garbage", 12)); },
         QStringLiteral("NOSUCH")},
        {"a folder where the library goes",
         [](TempProgramDir& p) { QDir().mkpath(p.path(QStringLiteral("qmSkin64.dll"))); },
         QLatin1String(SkinH::kResourceName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(libFile()).removeRecursively();
        QFile::remove(libFile());
        c.prepare(*prog);
        bool loaded = true;
        EXPECT_NO_THROW(loaded = SkinH::LoadSkinEngine(QLatin1String(SkinH::kResourceType), c.resource));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(SkinH::engineLoaded());
        SkinH::AttachSkin(skin, QStringLiteral("1234"));
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
}

TEST_F(SkinTest, LibraryWithoutSkinH_AttachEndsTheStart)
{
    QFile stub(QCoreApplication::applicationDirPath() + QStringLiteral("/skin_noattach.so"));
    ASSERT_TRUE(stub.open(QIODevice::ReadOnly));
    prog->writeFile(QStringLiteral("qmSkin64.dll"), stub.readAll());
    try {
        SkinH::LoadSkinEngine(QLatin1String(SkinH::kResourceType), QStringLiteral("NOSUCH"));
        FAIL() << "no error raised";
    } catch (const SkinH::AsgError& e) {
        EXPECT_STREQ(e.what(), "DLL::SkinH_Attach not found");
    }
    EXPECT_FALSE(SkinH::engineLoaded());
    SkinH::AttachSkin(addSkin(QStringLiteral("a.she"), kSheet.toUtf8()), QString());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// ---- engine ---------------------------------------------------------------------------------

TEST_F(SkinTest, AttachingASkinRestylesTheWholeApplication)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    QPushButton button;
    button.ensurePolished();
    const QColor before = button.palette().color(QPalette::ButtonText);

    SkinH::AttachSkin(addSkin(QStringLiteral("蓝.she"), kSheet.toUtf8()), QStringLiteral("1234"));
    EXPECT_EQ(qApp->styleSheet(), kSheet);
    button.ensurePolished();
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
    EXPECT_NE(before, QColor(0x12, 0x34, 0x56));

    // A second skin replaces the first; UTF-16 with its mark reads as well.
    QByteArray utf16("\xff\xfe", 2);
    utf16 += QByteArray(reinterpret_cast<const char*>(kOtherSheet.utf16()), kOtherSheet.size() * 2);
    SkinH::AttachSkin(addSkin(QStringLiteral("b.she"), utf16), QString());
    EXPECT_EQ(qApp->styleSheet(), kOtherSheet);

    EXPECT_EQ(SkinH::SkinH_DetachEx(), 1);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinTest, SwitchingSkinsKeepsTheFontsOfOpenWindows)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    QWidget w;
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(14);
    w.setFont(f);
    auto* layout = new QVBoxLayout(&w);
    auto* label = new QLabel(QStringLiteral("标签"), &w);
    auto* edit = new QLineEdit(&w);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // a sheet of its own
    auto* button = new QPushButton(QStringLiteral("按钮"), &w);
    for (QWidget* c : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(button)})
        layout->addWidget(c);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    const struct {
        const char* sheet;
        int label, edit, button;
    } steps[] = {
        {"QWidget { color: #111111; }", 14, 14, 14},
        {"QWidget { color: #222222; } QPushButton { font-size: 18px; }", 14, 14, 18},
        {"QLabel { color: #333333; }", 14, 14, 14},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sheet);
        SkinH::AttachSkin(addSkin(QStringLiteral("s.she"), s.sheet), QString());
        ASSERT_EQ(qApp->styleSheet(), QString::fromUtf8(s.sheet));
        EXPECT_EQ(label->font().pixelSize(), s.label);
        EXPECT_EQ(edit->font().pixelSize(), s.edit);
        EXPECT_EQ(button->font().pixelSize(), s.button);
        EXPECT_EQ(edit->styleSheet(), QStringLiteral("lineedit-password-character: 42;"));
    }
    SkinH::SkinH_DetachEx();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(label->font().pixelSize(), 14);
    EXPECT_EQ(edit->font().pixelSize(), 14);
    EXPECT_EQ(button->font().pixelSize(), 14);
}

TEST_F(SkinTest, ShippedSkinsLeaveEveryFontOfTheMainWindowAsTheProgramSetIt)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    auto w = loggedIn();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const auto fonts = [&] {
        QStringList out;
        for (const QWidget* c : w->findChildren<QWidget*>())
            out << c->objectName() + QLatin1Char(':') + c->metaObject()->className() + QLatin1Char(':') +
                       c->font().toString();
        return out;
    };
    const QStringList plain = fonts();
    for (const QString& skin : {QStringLiteral("经典蓝.she"), QStringLiteral("清新绿.she"), QStringLiteral("银灰.she"),
                                QStringLiteral("默认皮肤.she")}) {
        SCOPED_TRACE(skin.toStdString());
        SkinH::AttachSkin(shippedSkinDir() + skin, QString());
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        const QStringList now = fonts();
        ASSERT_EQ(now.size(), plain.size());
        for (qsizetype i = 0; i < now.size(); ++i)
            EXPECT_EQ(now[i].toStdString(), plain[i].toStdString());
    }
}

TEST_F(SkinTest, SkinThatCannotBeReadLeavesTheLookAsItIs)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    SkinH::AttachSkin(addSkin(QStringLiteral("good.she"), kSheet.toUtf8()), QString());
    ASSERT_EQ(qApp->styleSheet(), kSheet);

    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary += char((i * 37) & 0xff);
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        {"binary bytes", binary},
        {"not UTF-8", QByteArray("QLabel { color: \xc0\xc1\xff; }")},
        {"a NUL inside", QByteArray("QLabel { color: red; }\0QLabel {", 31)},
        {"unbalanced braces", QByteArray("QLabel { color: red; ")},
        {"a closing brace too many", QByteArray("QLabel { color: red; } }")},
        {"a comment that never ends", QByteArray("/* QLabel { color: red; }")},
        {"a string that never ends", QByteArray("QLabel { font-family: \"宋体; }")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        SkinH::AttachSkin(addSkin(QStringLiteral("bad.she"), f.bytes), QString());
        EXPECT_EQ(qApp->styleSheet(), kSheet);
    }
    for (const QString& path : {prog->path(QStringLiteral("skinshe/missing.she")), prog->path(QStringLiteral("skinshe")),
                                QString()}) {
        SCOPED_TRACE(path.toStdString());
        SkinH::AttachSkin(path, QString());
        EXPECT_EQ(qApp->styleSheet(), kSheet);
    }
    // Braces inside comments and strings do not count.
    const QByteArray tricky("/* } */ QLabel { font-family: \"a}b\"; }");
    SkinH::AttachSkin(addSkin(QStringLiteral("tricky.she"), tricky), QString());
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(tricky));
}

TEST_F(SkinTest, ShippedSkinsAttachAndColourTheToolBarPanel)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    const QFileInfoList skins = QDir(shippedSkinDir()).entryInfoList({QStringLiteral("*.she")}, QDir::Files);
    ASSERT_GE(skins.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(shippedSkinDir() + QStringLiteral("默认皮肤.she")));
    for (const QFileInfo& fi : skins) {
        SCOPED_TRACE(fi.fileName().toStdString());
        QFile f(fi.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        qApp->setStyleSheet(QString());
        SkinH::AttachSkin(fi.absoluteFilePath(), QString());
        EXPECT_EQ(qApp->styleSheet(), text);

        const auto m = QRegularExpression(QStringLiteral("qproperty-Color:\\s*(#[0-9a-fA-F]{6})")).match(text);
        ASSERT_TRUE(m.hasMatch());
        TmyRzPanel panel;
        panel.setObjectName(QStringLiteral("myRzPanel1"));
        panel.ensurePolished();
        EXPECT_EQ(panel.Color(), QColor(m.captured(1)));
    }
}

// ---- chooser --------------------------------------------------------------------------------

TEST_F(SkinTest, ChooserListsTheSkinFilesByNameWithoutExtension)
{
    const QString a = addSkin(QStringLiteral("经典蓝.she"), kSheet.toUtf8());
    const QString b = addSkin(QStringLiteral("Silver.she"), kSheet.toUtf8());
    addSkin(QStringLiteral("readme.txt"), "not a skin");
    QDir().mkpath(prog->path(QStringLiteral("skinshe/folder.she")));

    TstyForm1 f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("皮肤设置"));
    EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("关闭"));
    EXPECT_EQ(f.mypath, prog->dir());
    EXPECT_EQ(f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"))->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(f.font().pixelSize(), 11);
    EXPECT_EQ(entries(f), (QStringList{QStringLiteral("Silver=") + b, QStringLiteral("经典蓝=") + a}));
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(SkinTest, ChooserWithoutSkinFilesSaysSo)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "empty folder" : "no folder");
        if (folder)
            QDir().mkpath(prog->path(QStringLiteral("skinshe")));
        sb.messages.clear();
        TstyForm1 f;
        EXPECT_EQ(f.findChild<TSkinListBox*>(QStringLiteral("ListBox1"))->count(), 0);
        ASSERT_EQ(sb.messages.size(), 1u);
        EXPECT_EQ(sb.messages[0].title, QStringLiteral("提示："));
        EXPECT_EQ(sb.messages[0].text, QStringLiteral("没找到皮肤文件！"));
        EXPECT_EQ(sb.messages[0].buttons, QMessageBox::Ok);
    }
}

TEST_F(SkinTest, ChooserStoresThePickAndAttachesItAtOnce)
{
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    const QString a = addSkin(QStringLiteral("a.she"), kSheet.toUtf8());
    const QString b = addSkin(QStringLiteral("b.she"), kOtherSheet.toUtf8());
    TstyForm1 f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(storedSkin().isEmpty());

    clickEntry(f, 1);
    EXPECT_EQ(storedSkin(), b);
    EXPECT_EQ(qApp->styleSheet(), kOtherSheet);
    EXPECT_TRUE(f.isVisible());

    // The keys move the pick as well, once each.
    QTest::keyClick(f.findChild<TSkinListBox*>(QStringLiteral("ListBox1")), Qt::Key_Up);
    EXPECT_EQ(storedSkin(), a);
    EXPECT_EQ(qApp->styleSheet(), kSheet);

    // Clicking the entry already picked applies it again.
    qApp->setStyleSheet(QString());
    clickEntry(f, 0);
    EXPECT_EQ(qApp->styleSheet(), kSheet);

    f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(sb.messages.empty());
}

TEST_F(SkinTest, ChooserWithoutEngineStillStoresThePick)
{
    const QString a = addSkin(QStringLiteral("a.she"), kSheet.toUtf8());
    TstyForm1 f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    clickEntry(f, 0);
    EXPECT_EQ(storedSkin(), a);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// ---- start-up -------------------------------------------------------------------------------

// The style sheet the program has while its message loop runs.
QString sheetDuringProgram(TempProgramDir& prog)
{
    QString sheet = QStringLiteral("<loop never ran>");
    QTimer::singleShot(0, [&] {
        sheet = qApp->styleSheet();
        mainForm1->close();
    });
    appinit::StartOptions o;
    o.programDir = prog.dir();
    o.serverAddress = QStringLiteral("127.0.0.1");
    o.serverPort = 0;
    EXPECT_EQ(appinit::runProgram(*static_cast<QApplication*>(QApplication::instance()), o), 0);
    return sheet;
}

TEST_F(SkinTest, PickFromTheMainMenuIsAttachedAgainAtTheNextStart)
{
    addSkin(QStringLiteral("a.she"), kSheet.toUtf8());
    const QString b = addSkin(QStringLiteral("b.she"), kOtherSheet.toUtf8());
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    {
        auto w = loggedIn();
        sb.onDialog([](QDialog* d) {
            auto* f = qobject_cast<TstyForm1*>(d);
            EXPECT_NE(f, nullptr);
            if (f) {
                f->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
                clickEntry(*f, 1);
                f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            }
            return int(QDialog::Rejected);
        });
        w->findChild<QAction*>(QStringLiteral("N3"))->trigger();
        EXPECT_EQ(sb.dialogTitles, QStringList{QStringLiteral("皮肤设置")});
        EXPECT_EQ(storedSkin(), b);
        EXPECT_EQ(qApp->styleSheet(), kOtherSheet);
    }
    reset();

    answerLogin(QStringLiteral("Admin"), QString());
    answerDateIsRight();
    EXPECT_EQ(sheetDuringProgram(*prog), kOtherSheet);
    EXPECT_TRUE(prog->errorLogLines().isEmpty()) << prog->errorLogLines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SkinTest, StartAttachesTheDefaultSkinOnlyWhenNoneIsChosen)
{
    struct Case {
        const char* what;
        bool defaultSkin;
        bool chosen;
        QString expected;
    };
    const Case cases[] = {
        {"nothing chosen, no default skin", false, false, QString()},
        {"nothing chosen, a default skin", true, false, kSheet},
        {"a chosen skin beside the default", true, true, kOtherSheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        QDir(prog->path(QStringLiteral("skinshe"))).removeRecursively();
        storeSkin(QString());
        if (c.defaultSkin)
            addSkin(QStringLiteral("默认皮肤.she"), kSheet.toUtf8());
        if (c.chosen)
            storeSkin(addSkin(QStringLiteral("chosen.she"), kOtherSheet.toUtf8()));
        answerLogin(QStringLiteral("Admin"), QString());
        answerDateIsRight();
        EXPECT_EQ(sheetDuringProgram(*prog), c.expected);
        EXPECT_TRUE(QFileInfo::exists(libFile()));
    }
}

TEST_F(SkinTest, FirstStartOfANewInstallationAttachesTheShippedDefaultSkin)
{
    prog.reset();
    prog = std::make_unique<TempProgramDir>(TempProgramDir::Start::Empty);
    QFile def(shippedSkinDir() + QStringLiteral("默认皮肤.she"));
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    const QByteArray bytes = def.readAll();
    addSkin(QStringLiteral("默认皮肤.she"), bytes);
    answerLogin(QStringLiteral("Admin"), QString());
    answerDateIsRight();
    EXPECT_EQ(sheetDuringProgram(*prog), QString::fromUtf8(bytes));
    EXPECT_TRUE(QFileInfo::exists(prog->databasePath()));
    EXPECT_TRUE(prog->errorLogLines().isEmpty()) << prog->errorLogLines().join(QLatin1Char('\n')).toStdString();
}

// ---- pictures for the documentation, run on demand ------------------------------------------
//   test_app --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_MainWindowWithTwoSkins*'

TEST_F(SkinTest, DISABLED_MainWindowWithTwoSkins)
{
    appinit::setupLook(*static_cast<QApplication*>(QApplication::instance()));
    ASSERT_TRUE(SkinH::LoadSkinEngine());
    auto w = loggedIn();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QDir().mkpath(QStringLiteral(QM_SOURCE_DIR "/docs"));
    const struct {
        const char* skin;
        const char* picture;
    } shots[] = {{"经典蓝.she", "skin_blue.png"}, {"清新绿.she", "skin_green.png"}};
    for (const auto& s : shots) {
        SkinH::AttachSkin(shippedSkinDir() + QString::fromUtf8(s.skin), QString());
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(QStringLiteral(QM_SOURCE_DIR "/docs/") + QLatin1String(s.picture)));
    }
}

}  // namespace

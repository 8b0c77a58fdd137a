// The settings file and the error log when the disk takes no more: each stays byte for byte as it
// was, the operator hears of the settings once, and nothing is left behind.
#include <gtest/gtest.h>

#include <QDir>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/textcodec.h"
#include "platform/ui.h"
#include "support/fakeclock.h"
#include "support/filebytes.h"
#include "support/filesizelimit.h"
#include "support/scriptedui.h"
#include "support/tempprogram.h"

namespace {

using filebytes::readAll;
using filebytes::writeAll;

class FullDiskTest : public ::testing::Test {
protected:
    QStringList folderFiles() const { return QDir(prog.dir()).entryList(QDir::Files | QDir::Hidden); }

    sysclock::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
    TempProgramDir prog{TempProgramDir::Start::Schema};
    ui::ScriptedBackend sb;
};

TEST_F(FullDiskTest, SettingsFileStaysAsItWasAndTheFailureIsToldOnceUntilAWriteSucceeds)
{
    const QByteArray old = textcodec::utf16leWithBom(
        QStringLiteral("[netse]\r\ndatbakpath=/srv/bak/\r\n\r\n[styunit]\r\nstystrshe=/x/蓝色.she\r\n\r\n"
                       "[prins]\r\nxingtol=0\r\n\r\n"));
    writeAll(settings::filePath(), old);
    prog.removeErrorLog();
    {
        FileSizeLimit full(old.size());
        // Reads only: nothing to write, nothing to tell.
        QString root;
        EXPECT_TRUE(settings::update(nullptr, [&](TMyIniFile& ini) { root = settings::readDatbakRoot(ini); }));
        EXPECT_EQ(root, QStringLiteral("/srv/bak/"));
        // The login's write and two print choices: the operator is told once.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(settings::update(nullptr, [](TMyIniFile& ini) { settings::writeUseName(ini, QStringLiteral("Admin")); }));
    }
    EXPECT_EQ(readAll(settings::filePath()), old);
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("errer.txt"), QStringLiteral("marvesko.ini")}));
    ASSERT_EQ(sb.messages.size(), 1u);
    EXPECT_EQ(sb.messages[0].title, ui::kErrorTitle);
    EXPECT_TRUE(sb.messages[0].text.startsWith(QStringLiteral("设置没有保存：磁盘空间已满。"))) << sb.messages[0].text.toStdString();
    EXPECT_TRUE(sb.messages[0].text.contains(settings::filePath()));
    // The error log could take its line (it is small enough here).
    ASSERT_EQ(prog.errorLogMessages().size(), 1);
    EXPECT_TRUE(prog.errorLogMessages()[0].startsWith(QStringLiteral("TMyIniFile: ")));

    // Room again: the write goes through, and the next failure is told again.
    EXPECT_TRUE(settings::update(nullptr, [](TMyIniFile& ini) { settings::writeUseName(ini, QStringLiteral("Admin")); }));
    {
        TMyIniFile ini(settings::filePath());
        EXPECT_EQ(settings::readUseName(ini), QStringLiteral("Admin"));
        EXPECT_EQ(settings::readDatbakRoot(ini), QStringLiteral("/srv/bak/"));
        EXPECT_FALSE(settings::readXingtol(ini));
    }
    {
        FileSizeLimit full(8);
        EXPECT_FALSE(settings::update(nullptr, [](TMyIniFile& ini) { settings::writeUseName(ini, QStringLiteral("li")); }));
    }
    EXPECT_EQ(sb.messages.size(), 2u);
}

TEST_F(FullDiskTest, ErrorLogKeepsItsOldLinesWhenTheNewOneCannotBeWritten)
{
    DataModule1->WriteErrorLog(QStringLiteral("autoBackup: cannot write /srv/bak/datbak/20240315_09fb.bak"));
    const QByteArray old = readAll(TDataModule1::errorLogPath());
    ASSERT_FALSE(old.isEmpty());
    const auto files = folderFiles();
    {
        FileSizeLimit full(old.size());
        DataModule1->WriteErrorLog(QStringLiteral("JVUibQuexe1: database or disk is full"));
        EXPECT_FALSE(DataModule1->JVUibQuexe1(QStringLiteral("insert into no_such_table values (1)")));
    }
    EXPECT_EQ(readAll(TDataModule1::errorLogPath()), old);
    EXPECT_EQ(folderFiles(), files);
    // The next line goes to the end of the old ones.
    DataModule1->WriteErrorLog(QStringLiteral("later"));
    EXPECT_EQ(prog.errorLogMessages(),
              (QStringList{QStringLiteral("autoBackup: cannot write /srv/bak/datbak/20240315_09fb.bak"), QStringLiteral("later")}));
}

TEST_F(FullDiskTest, ErrorLogThatCannotBeReadIsNotWrittenOver)
{
    DataModule1->WriteErrorLog(QStringLiteral("first"));
    const QByteArray old = readAll(TDataModule1::errorLogPath());
    QFile::setPermissions(TDataModule1::errorLogPath(), QFileDevice::WriteOwner);
    if (QFile(TDataModule1::errorLogPath()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "runs as a user that reads any file";
    DataModule1->WriteErrorLog(QStringLiteral("second"));
    QFile::setPermissions(TDataModule1::errorLogPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(TDataModule1::errorLogPath()), old);
}

}  // namespace

/*
 * Exercises TMemIniFile, an ini store that reads a file when constructed, is changed in memory and
 * reaches the disk when UpdateFile is called. Most tests fill an object with WriteString or
 * SetText and look at it through the Read calls or GetText. The file tests put bytes on disk
 * first, or build a second object on the same path to see what was saved. A missing file counts as
 * empty, while a path that can't be read or written raises EIniFileError.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/meminifile.h"

#include "support/filebytes.h"

namespace {

using filebytes::readAll;
using filebytes::writeAll;

// Each test gets its own temporary folder, which goes away with the fixture, so the tests can all
// use the same default file name.
class MemIniFileTest : public ::testing::Test {
protected:
    // Builds a name only. No file exists there until a test writes one, which the missing-file
    // tests rely on.
    QString path(const QString& name = QStringLiteral("t.ini")) const { return tmp.path() + QLatin1Char('/') + name; }
    QTemporaryDir tmp;
};

}  // namespace

TEST_F(MemIniFileTest, SectionsAndKeysKeepTheirFirstWrittenOrder)
{
    TMemIniFile ini(path());
    ini.WriteString("b", "z", "1");
    ini.WriteString("a", "y", "2");
    ini.WriteString("b", "x", "3");
    ini.WriteString("B", "Z", "4");  // same section and key, other case: value replaced in place
    EXPECT_EQ(ini.ReadSections(), (QStringList{"b", "a"}));
    EXPECT_EQ(ini.ReadSection("b"), (QStringList{"z", "x"}));
    // The last write changed the value but not the spelling, so the line is "z=4" and not "Z=4".
    // Every section ends with an empty line, the last one too.
    EXPECT_EQ(ini.GetText(), QStringLiteral("[b]\r\nz=4\r\nx=3\r\n\r\n[a]\r\ny=2\r\n\r\n"));
}

TEST_F(MemIniFileTest, NamesCompareWithoutCase)
{
    TMemIniFile ini(path());
    ini.WriteString("netse", "wintext", QStringLiteral("疾控"));
    EXPECT_EQ(ini.ReadString("NETSE", "WinText", "d"), QStringLiteral("疾控"));
    EXPECT_TRUE(ini.SectionExists("NetSe"));
    EXPECT_TRUE(ini.ValueExists("NETSE", "WINTEXT"));
    EXPECT_FALSE(ini.ValueExists("netse", "other"));
    EXPECT_EQ(ini.ReadString("netse", "other", "d"), "d");
    EXPECT_EQ(ini.ReadString("nosection", "wintext", "d"), "d");
}

// ParseInteger is static and touches no file, so this test does without the fixture.
TEST(MemIniFileParse, IntegerTexts)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Hex texts may fill all 32 bits and are then taken as a signed pattern: $FFFFFFFF gives -1,
    // while $100000000 needs a 33rd bit and fails. Decimal texts must fit the signed range, so
    // 2147483648 fails although $80000000 passes. Blanks around the number are allowed, blanks
    // inside it are not.
    const Case cases[] = {
        {"12", true, 12},
        {" 12 ", true, 12},
        {"-5", true, -5},
        {"+7", true, 7},
        {"0", true, 0},
        {"007", true, 7},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"$ff", true, 255},
        {"-$10", true, -16},
        {"$7FFFFFFF", true, 2147483647},
        {"$FFFFFFFF", true, -1},
        {"$80000000", true, INT32_MIN},
        {"$100000000", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"1.5", false, 0},
        {"1e3", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"0xG", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a parse that reports success without storing a
        // result is caught.
        int v = 12345;
        EXPECT_EQ(TMemIniFile::ParseInteger(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(MemIniFileTest, IntegerAndBooleanReadsFallBackToTheDefault)
{
    TMemIniFile ini(path());
    ini.SetText(QStringLiteral("[s]\nn=0x10\nbad=3x\none=1\nzero=0\ntwo=2\nneg=-1\nyes=yes\nempty=\n"));
    EXPECT_EQ(ini.ReadInteger("s", "n", 7), 16);
    EXPECT_EQ(ini.ReadInteger("s", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("s", "missing", 7), 7);
    EXPECT_EQ(ini.ReadInteger("s", "empty", 7), 7);

    EXPECT_TRUE(ini.ReadBool("s", "one", false));
    EXPECT_FALSE(ini.ReadBool("s", "zero", true));
    // Any integer other than 0 reads as true, negative ones included.
    EXPECT_TRUE(ini.ReadBool("s", "two", false));
    EXPECT_TRUE(ini.ReadBool("s", "neg", false));
    // "yes" is not an integer, so the default comes back. Asking with both defaults tells that
    // apart from a fixed answer.
    EXPECT_TRUE(ini.ReadBool("s", "yes", true));
    EXPECT_FALSE(ini.ReadBool("s", "yes", false));
    EXPECT_TRUE(ini.ReadBool("s", "missing", true));
    EXPECT_FALSE(ini.ReadBool("s", "missing", false));

    ini.WriteBool("w", "on", true);
    ini.WriteBool("w", "off", false);
    ini.WriteInteger("w", "i", -42);
    EXPECT_EQ(ini.ReadString("w", "on", ""), "1");
    EXPECT_EQ(ini.ReadString("w", "off", ""), "0");
    EXPECT_EQ(ini.ReadString("w", "i", ""), "-42");
}

TEST_F(MemIniFileTest, EraseSectionDeleteKeyAndClear)
{
    TMemIniFile ini(path());
    ini.SetText(QStringLiteral("[a]\nk1=1\nk2=2\n[b]\nk=3\n"));
    ini.DeleteKey("A", "K1");
    EXPECT_EQ(ini.ReadSection("a"), QStringList{"k2"});
    ini.DeleteKey("a", "none");  // nothing to delete
    ini.DeleteKey("none", "k2");
    EXPECT_EQ(ini.ReadSection("a"), QStringList{"k2"});
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ini.ReadString("b", "k", "gone"), "gone");
    EXPECT_EQ(ini.ReadSections(), QStringList{"a"});
    ini.Clear();
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.GetText(), QString());
}

TEST_F(MemIniFileTest, TextIsParsedLineByLine)
{
    TMemIniFile ini(path());
    // One text mixes all three line endings: \r\n, a lone \r and \n. Blanks around section names,
    // keys and values are dropped. A key before the first section, a line without "=" and a line
    // with an empty key leave no entry behind.
    ini.SetText(QStringLiteral("orphan=1\r\n"
                               "; comment\r\n"
                               "  [ one ]  \r\n"
                               "  a = x = y  \r"
                               "noequals\n"
                               "=novalue\n"
                               "\n"
                               "[two]\n"
                               "b=中文\n"
                               "[ONE]\n"  // the same section again: joins it
                               "c=3\n"
                               "A=dup\n"));  // a key already there: the first stays
    EXPECT_EQ(ini.ReadSections(), (QStringList{"one", "two"}));
    EXPECT_EQ(ini.ReadSection("one"), (QStringList{"a", "c"}));
    // The line is split at its first "=", so later ones belong to the value.
    EXPECT_EQ(ini.ReadString("one", "a", ""), "x = y");
    EXPECT_EQ(ini.ReadString("two", "b", ""), QStringLiteral("中文"));
    EXPECT_FALSE(ini.ValueExists("one", "orphan"));

    // GetText and SetText round-trip.
    const QString text = ini.GetText();
    TMemIniFile again(path());
    again.SetText(text);
    EXPECT_EQ(again.GetText(), text);
}

TEST_F(MemIniFileTest, LineBreaksInAValueCannotMakeNewKeys)
{
    TMemIniFile ini(path());
    ini.WriteString("s", "k", QStringLiteral("a\r\n[evil]\nx=1"));
    TMemIniFile again(path());
    again.SetText(ini.GetText());
    EXPECT_EQ(again.ReadSections(), QStringList{"s"});
    // Each line break character turns into one blank: \r\n leaves two before "[evil]", the single
    // \n leaves one before "x=1".
    EXPECT_EQ(again.ReadString("s", "k", ""), QStringLiteral("a  [evil] x=1"));
}

TEST_F(MemIniFileTest, MissingFileGivesNoSectionsAndIsNotCreated)
{
    TMemIniFile ini(path());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadString("a", "b", "def"), "def");
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(MemIniFileTest, ReadsUtf8WithOrWithoutByteOrderMark)
{
    // If the mark stayed in the text, the first line would not begin with "[" and section "a"
    // would not be found.
    writeAll(path("bom.ini"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[a]\nk=中\n").toUtf8());
    writeAll(path("plain.ini"), QStringLiteral("[a]\nk=中\n").toUtf8());
    for (const char* name : {"bom.ini", "plain.ini"}) {
        TMemIniFile ini(path(QString::fromLatin1(name)));
        EXPECT_EQ(ini.ReadString("a", "k", ""), QStringLiteral("中")) << name;
    }
}

TEST_F(MemIniFileTest, AFolderInPlaceOfTheFileIsAnError)
{
    QDir(tmp.path()).mkdir("t.ini");
    // Unlike a missing file, a path that exists but can't be read as a file fails already in the
    // constructor.
    EXPECT_THROW(TMemIniFile ini(path()), EIniFileError);
}

TEST_F(MemIniFileTest, UpdateFileReplacesTheFileByRename)
{
    writeAll(path(), "[old]\r\nk=1\r\n");
    // A second name for the old file keeps its content only when the new text goes to a new file.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(path("old.lnk")).constData()), 0);

    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("old", "k", ""), "1");
    ini.EraseSection("old");
    ini.WriteString("new", "k", QStringLiteral("二"));
    ini.UpdateFile();

    EXPECT_EQ(readAll(path()), QStringLiteral("[new]\r\nk=二\r\n\r\n").toUtf8());
    EXPECT_EQ(readAll(path("old.lnk")), QByteArray("[old]\r\nk=1\r\n"));
    // Hidden files are listed as well, so a temporary file left beside the target would show up
    // here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"old.lnk", "t.ini"}));
}

TEST_F(MemIniFileTest, UpdateFileCreatesAMissingFile)
{
    TMemIniFile ini(path());
    ini.WriteInteger("s", "n", 5);
    ini.UpdateFile();
    TMemIniFile again(path());
    EXPECT_EQ(again.ReadInteger("s", "n", 0), 5);
}

TEST_F(MemIniFileTest, UpdateFileThatCannotWriteThrowsAndLeavesNothing)
{
    // Constructing with a missing folder is no error, since it looks like any missing file. The
    // failure comes when UpdateFile has to write.
    TMemIniFile inMissingFolder(path("nofolder/t.ini"));
    inMissingFolder.WriteString("s", "k", "v");
    EXPECT_THROW(inMissingFolder.UpdateFile(), EIniFileError);
    EXPECT_FALSE(QFileInfo::exists(path("nofolder")));

    // The object must be built before the folder is made, because the constructor would throw on a
    // folder and UpdateFile would never be reached.
    TMemIniFile ini(path());
    ini.WriteString("s", "k", "v");
    QDir(tmp.path()).mkdir("t.ini");  // a folder took the file's place
    EXPECT_THROW(ini.UpdateFile(), EIniFileError);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // The folder t.ini is not matched by QDir::Files, so an empty list means the failed write left
    // no file of its own.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

/*
 * Checks the settings file class TMyIniFile, the settings functions on top of it, and the small
 * helpers for text, numbers and dates declared beside them. The settings tests write raw bytes to
 * a temporary folder, open them through TMyIniFile, and look at the bytes again after the object
 * is gone. The file is written when the object is destroyed, so the inner blocks in these tests
 * are part of the check: reading the file before the block ends would see the old state.
 * ProgramDir is the global that ties the settings paths to that folder. The helper tests are
 * tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <stdexcept>
#include <unistd.h>

#include "db/myinifiles.h"
#include "platform/textcodec.h"
#include "platform/clock.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

#include "support/fakeclock.h"
#include "support/filebytes.h"

namespace {

using filebytes::readAll;
using filebytes::writeAll;

// Gives the code units without a mark, so callers put one in front where they want it. 中 is
// U+4E2D: hi is 4E and lo is 2D, which comes out as 2D 4E in little-endian order and 4E 2D in
// big-endian order.
QByteArray utf16(const QString& s, bool bigEndian)
{
    QByteArray out;
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// A program folder of its own for each test.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ProgramDir is global and outlives the test, so the old value is kept for TearDown to put
        // back.
        saved_ = ProgramDir;
        // The slash is needed because paths are made by plain joining, as in ProgramDir +
        // "marvesko.ini".
        ProgramDir = tmp.path() + QLatin1Char('/');
    }
    void TearDown() override { ProgramDir = saved_; }

    QString iniPath() const { return settings::filePath(); }
    // The written file decoded by its byte-order mark; *bom gets the mark's bytes.
    QString writtenText(QByteArray* bom) const
    {
        const QByteArray b = readAll(iniPath());
        // The three-byte mark is tested first. Whatever else the file holds is taken as
        // little-endian UTF-16 after two skipped bytes, so the text means something only if the
        // caller also checks *bom.
        if (b.startsWith("\xEF\xBB\xBF")) {
            *bom = b.left(3);
            return QString::fromUtf8(b.mid(3));
        }
        *bom = b.left(2);
        return QStringDecoder(QStringDecoder::Utf16LE)(b.mid(2));
    }

    QTemporaryDir tmp;

private:
    QString saved_;
};

const QString kSample = QStringLiteral("[netse]\r\nwintext=疾控中心\r\n[bao]\r\nyimaodate=45\r\n");
const QByteArray kBomLe("\xFF\xFE", 2);
const QByteArray kBomUtf8("\xEF\xBB\xBF");

}  // namespace

// Feeds the same two settings in seven encodings, adds one key, and compares the whole rewritten
// file. Big-endian and unmarked inputs come back as little-endian UTF-16 with a mark; the file
// that had a UTF-8 mark keeps UTF-8.
TEST_F(SettingsFileTest, EachEncodingReadsAndIsWrittenBackWithItsMark)
{
    // "中文" in code page 936; not valid UTF-8.
    const QByteArray gbk = QByteArray("[netse]\r\nwintext=\xD6\xD0\xCE\xC4\r\n[bao]\r\nyimaodate=45\r\n");
    const QString gbkText = QStringLiteral("中文");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString wintext;
        QByteArray writtenBom;
    };
    const Case cases[] = {
        {"UTF-16 LE with mark", kBomLe + utf16(kSample, false), QStringLiteral("疾控中心"), kBomLe},
        {"UTF-16 BE with mark", QByteArray("\xFE\xFF", 2) + utf16(kSample, true), QStringLiteral("疾控中心"), kBomLe},
        {"UTF-8 with mark", kBomUtf8 + kSample.toUtf8(), QStringLiteral("疾控中心"), kBomUtf8},
        {"UTF-8 without mark", kSample.toUtf8(), QStringLiteral("疾控中心"), kBomLe},
        {"code page 936 without mark", gbk, gbkText, kBomLe},
        {"UTF-16 LE without mark", utf16(kSample, false), QStringLiteral("疾控中心"), kBomLe},
        {"ASCII without mark", QByteArray("[netse]\nwintext=abc\n[bao]\nyimaodate=45\n"), QStringLiteral("abc"), kBomLe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(iniPath(), c.bytes);
        {
            // tfUnicode is asked for in every case, yet the marked UTF-8 file must stay UTF-8:
            // what the file holds outranks the argument.
            TMyIniFile ini(iniPath(), tfUnicode);
            EXPECT_EQ(settings::readWintext(ini), c.wintext);
            EXPECT_EQ(settings::readYimaodate(ini), 45);
            settings::writeYutext(ini, QStringLiteral("澄岭"));
        }
        QByteArray bom;
        const QString text = writtenText(&bom);
        EXPECT_EQ(bom, c.writtenBom);
        // The new key lands at the end of its own section, not at the end of the file. Line ends
        // become CRLF even for the ASCII case, which came with bare LF, and a blank line closes
        // each section.
        EXPECT_EQ(text, QStringLiteral("[netse]\r\nwintext=") + c.wintext + QStringLiteral("\r\nyutext=澄岭\r\n\r\n"
                                                                                          "[bao]\r\nyimaodate=45\r\n\r\n"));
        TMyIniFile again(iniPath(), tfUnicode);
        EXPECT_EQ(settings::readWintext(again), c.wintext);
        EXPECT_EQ(settings::readYutext(again), QStringLiteral("澄岭"));
    }
}

TEST_F(SettingsFileTest, EncodingIsChosenAtCreation)
{
    {
        // With no file to look at, the argument decides the encoding. The later opening asks for
        // tfUnicode and still gets tfUtf8, because by then the file has its mark.
        TMyIniFile ini(iniPath(), tfUtf8);  // missing file, UTF-8 asked for
        EXPECT_EQ(ini.Encoding(), tfUtf8);
        settings::writeUseName(ini, QStringLiteral("管理员"));
    }
    EXPECT_EQ(readAll(iniPath()), kBomUtf8 + QStringLiteral("[deluUse]\r\nUseName=管理员\r\n\r\n").toUtf8());
    {
        TMyIniFile ini(iniPath(), tfUnicode);  // the file's EF BB keeps UTF-8
        EXPECT_EQ(ini.Encoding(), tfUtf8);
    }
    writeAll(iniPath(), "[a]\nb=1\n");
    for (TTextFormat f : {tfAnsi, tfUnicode, tfUnicodeBigEndian}) {
        TMyIniFile ini(iniPath(), f);
        EXPECT_EQ(ini.Encoding(), tfUnicode) << f;
    }
}

// Opening and reading must not touch the disk; the file appears when the object is destroyed, even
// if nothing was set.
TEST_F(SettingsFileTest, MissingFileIsCreatedOnFreeAsUtf16WithMark)
{
    ASSERT_FALSE(QFile::exists(iniPath()));
    {
        TMyIniFile ini(iniPath());
        EXPECT_EQ(settings::readYimaodate(ini), 30);
        EXPECT_FALSE(QFile::exists(iniPath()));
    }
    // Freed after reads only: an empty file with its mark.
    EXPECT_EQ(readAll(iniPath()), kBomLe);
    {
        TMyIniFile ini(iniPath());
        // 30 is also the default, but a value that was set explicitly must still be stored.
        settings::writeYimaodateText(ini, QStringLiteral("30"));
    }
    EXPECT_EQ(readAll(iniPath()), kBomLe + utf16(QStringLiteral("[bao]\r\nyimaodate=30\r\n\r\n"), false));
    // Hidden files are listed too, so a leftover temporary file would fail the comparison.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"marvesko.ini"});
}

TEST_F(SettingsFileTest, RewriteGoesThroughANewFile)
{
    writeAll(iniPath(), kBomLe + utf16(kSample, false));
    // This is a hard link, so both names lead to the same data. Writing in place would change what
    // the link shows, while replacing the file moves just the settings name to new data.
    const QString link = tmp.path() + QStringLiteral("/old.lnk");
    // A second name for the old file: it keeps the old text only when the new one goes to a new file.
    ASSERT_EQ(::link(QFile::encodeName(iniPath()).constData(), QFile::encodeName(link).constData()), 0);
    {
        TMyIniFile ini(iniPath());
        settings::writeYimaodateText(ini, QStringLiteral("60"));
    }
    EXPECT_EQ(readAll(link), kBomLe + utf16(kSample, false));  // the old file was not written into
    TMyIniFile again(iniPath());
    EXPECT_EQ(settings::readYimaodate(again), 60);
}

// Damaged content must neither throw nor yield odd values: every reader falls back to its default,
// and the file written afterwards can be opened again.
TEST_F(SettingsFileTest, EmptyOrGarbledFileGivesDefaults)
{
    QByteArray noise;
    // A fixed formula keeps the noise the same in every run. Since 7919 is odd, each run of 256
    // steps yields every byte value once. The first two bytes are 0D and FC, which is no mark, so
    // the plain noise case expects the UTF-16 one.
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 256));
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray writtenBom;  // the mark the file is written back with
    };
    const Case cases[] = {
        {"empty", QByteArray(), kBomLe},
        {"one byte", QByteArray("\xFF"), kBomLe},
        {"mark only", kBomLe, kBomLe},
        {"mark and an odd byte", kBomLe + QByteArray("["), kBomLe},
        {"UTF-8 mark, then code page 936", kBomUtf8 + QByteArray("[bao]\nyimaodate=\xD6\xD0\n"), kBomUtf8},
        {"noise", noise, noise.startsWith("\xEF\xBB") ? kBomUtf8 : kBomLe},
        {"noise after a mark", kBomLe + noise, kBomLe},
        {"cut-off lines", QByteArray("[netse\nwintext\n=x\n[bao]\nyimaodate\n"), kBomLe},
        {"values that are no numbers",
         QByteArray("[bao]\nyimaodate=3O\n[prins]\nxingtol=no\n[cuku]\ncupreewCheck=\n[netse]\nrootrun=yes\n"), kBomLe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(iniPath(), c.bytes);
        {
            TMyIniFile ini(iniPath());
            // The expected values are the defaults, so 3O with a letter O reads as 30, "no" leaves
            // xingtol true and "yes" leaves rootrun false.
            EXPECT_EQ(settings::readYimaodate(ini), 30);
            EXPECT_TRUE(settings::readXingtol(ini));
            EXPECT_TRUE(settings::readCupreewCheck(ini));
            EXPECT_FALSE(settings::readRootrun(ini));
            EXPECT_EQ(settings::readWintext(ini), settings::defWintext());
            EXPECT_EQ(settings::readUseName(ini), QString());
        }
        // Written back as UTF-16 LE (UTF-8 where the file began with EF BB), readable again.
        const QByteArray b = readAll(iniPath());
        EXPECT_EQ(b.left(c.writtenBom.size()), c.writtenBom);
        if (c.writtenBom == kBomLe) {
            EXPECT_FALSE(b.startsWith(kBomUtf8));
        }
        TMyIniFile again(iniPath());
        EXPECT_EQ(settings::readYimaodate(again), 30);
    }
}

// The destructor reports a failed write by throwing. If it runs while another exception is
// unwinding the stack, it has to stay silent, because a second exception escaping there would end
// the program through std::terminate.
TEST_F(SettingsFileTest, FreeThatCannotWriteThrowsUnlessAlreadyUnwinding)
{
    const QString bad = tmp.path() + QStringLiteral("/nofolder/marvesko.ini");
    EXPECT_THROW({ TMyIniFile ini(bad); }, EIniFileError);
    try {
        // Reaching the throw below proves that opening a path in a missing folder succeeds, so the
        // EIniFileError expected above comes from the destructor.
        TMyIniFile ini(bad);
        throw std::logic_error("first");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // A folder that bears the file's name makes the path impossible to write as a file. The object
    // lives inside the macro's statement, so its destructor runs where the exception is caught.
    QDir(tmp.path()).mkdir(QStringLiteral("marvesko.ini"));
    EXPECT_THROW(TMyIniFile ini(iniPath()), EIniFileError);
}

TEST_F(SettingsFileTest, EveryKeyHasItsDefault)
{
    // No file exists at this point, so each value read below comes from the default in its reader.
    TMyIniFile ini(iniPath());
    struct Case {
        const char* key;
        QString value;
        QString expected;
    };
    // Numbers and flags are turned into text so that one table fits all keys; a true flag becomes
    // "1" and a false one "0".
    const Case cases[] = {
        {"UseName", settings::readUseName(ini), QString()},
        {"stystrshe", settings::readStystrshe(ini), QString()},
        {"xingtol", QString::number(settings::readXingtol(ini)), "1"},
        {"cupreewCheck", QString::number(settings::readCupreewCheck(ini)), "1"},
        {"yimaodate", QString::number(settings::readYimaodate(ini)), "30"},
        {"yimaodate as text", settings::readYimaodateText(ini), "30"},
        {"rootrun", QString::number(settings::readRootrun(ini)), "0"},
        {"wintext", settings::readWintext(ini), QStringLiteral("疾控中心疫苗管理")},
        {"cusutext", settings::readCusutext(ini), QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品出库单")},
        {"deisutext", settings::readDeisutext(ini), QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品退货单")},
        {"yutext", settings::readYutext(ini), QStringLiteral("澄岭疾病控制中心")},
        {"datbakpath", settings::readDatbakpath(ini), ProgramDir + "datbak/"},
        {"backup root", settings::readDatbakRoot(ini), ProgramDir + "datbak/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.key;
    EXPECT_EQ(settings::filePath(), ProgramDir + "marvesko.ini");
}

// Sets every key, then checks the stored text and the values read back. Comparing the text catches
// a key put in the wrong section, which a reader and writer sharing the same mistake would hide.
TEST_F(SettingsFileTest, EveryKeyIsWrittenWhereItIsRead)
{
    {
        TMyIniFile ini(iniPath());
        settings::writeUseName(ini, "Admin");
        settings::writeStystrshe(ini, ProgramDir + "skinshe/a.she");
        settings::writeXingtol(ini, false);
        settings::writeCupreewCheck(ini, false);
        settings::writeYimaodateText(ini, "15");
        settings::writeRootrun(ini, true);
        settings::writeWintext(ini, "w");
        settings::writeCusutext(ini, "c");
        settings::writeDeisutext(ini, "d");
        settings::writeYutext(ini, "y");
        settings::writeDatbakpath(ini, "/srv/bak");
    }
    QByteArray bom;
    // Sections and keys stand in the order of their first write, so reordering the calls above
    // changes this text. The %1 takes ProgramDir, which differs from run to run.
    EXPECT_EQ(writtenText(&bom), QStringLiteral("[deluUse]\r\nUseName=Admin\r\n\r\n"
                                                "[styunit]\r\nstystrshe=%1skinshe/a.she\r\n\r\n"
                                                "[prins]\r\nxingtol=0\r\n\r\n"
                                                "[cuku]\r\ncupreewCheck=0\r\n\r\n"
                                                "[bao]\r\nyimaodate=15\r\n\r\n"
                                                "[netse]\r\nrootrun=1\r\nwintext=w\r\ncusutext=c\r\ndeisutext=d\r\n"
                                                "yutext=y\r\ndatbakpath=/srv/bak\r\n\r\n")
                                     .arg(ProgramDir));
    TMyIniFile ini(iniPath());
    EXPECT_EQ(settings::readUseName(ini), "Admin");
    EXPECT_FALSE(settings::readXingtol(ini));
    EXPECT_FALSE(settings::readCupreewCheck(ini));
    EXPECT_EQ(settings::readYimaodate(ini), 15);
    EXPECT_TRUE(settings::readRootrun(ini));
    EXPECT_EQ(settings::readDatbakpath(ini), "/srv/bak");
}

TEST_F(SettingsFileTest, YimaodateReadsAsNumberOrAsStoredText)
{
    // Reads here see values set on the same object before anything has reached the disk.
    TMyIniFile ini(iniPath());
    settings::writeYimaodateText(ini, "abc");
    EXPECT_EQ(settings::readYimaodate(ini), 30);
    EXPECT_EQ(settings::readYimaodateText(ini), "abc");
    // A hexadecimal text counts as a number, so 0x10 reads as 16, while the "abc" above gives the
    // default 30.
    settings::writeYimaodateText(ini, "0x10");
    EXPECT_EQ(settings::readYimaodate(ini), 16);
}

// The stored path is returned exactly as typed; the separator and the fallback for a blank path
// are added when the root is worked out.
TEST_F(SettingsFileTest, BackupRootEndsWithASeparator)
{
    const struct {
        QString stored;
        QString root;
    } cases[] = {
        {"/mnt/bak", "/mnt/bak/"},
        {"/mnt/bak/", "/mnt/bak/"},
        {QStringLiteral("/mnt/备份"), QStringLiteral("/mnt/备份/")},
        {"", ProgramDir + "datbak/"},  // blank: never the file system's root
        {"  ", ProgramDir + "datbak/"},
    };
    TMyIniFile ini(iniPath());
    for (const auto& c : cases) {
        settings::writeDatbakpath(ini, c.stored);
        EXPECT_EQ(settings::readDatbakpath(ini), c.stored);
        EXPECT_EQ(settings::readDatbakRoot(ini), c.root) << c.stored.toStdString();
    }
}

// Two bytes decide, so EF BB counts as UTF-8 without the BF, and one byte is too few. FF FF and FE
// FE show that both bytes must fit. Everything else is tfAnsi, including a missing file and a
// folder, so that result does not prove the file could be read.
TEST_F(SettingsFileTest, DetectTextFormatByTheFirstTwoBytes)
{
    const struct {
        const char* name;
        QByteArray bytes;
        TTextFormat format;
    } cases[] = {
        {"empty", QByteArray(), tfAnsi},
        {"one byte", QByteArray("\xFF"), tfAnsi},
        {"FF FE", QByteArray("\xFF\xFE[a]", 5), tfUnicode},
        {"FE FF", QByteArray("\xFE\xFF", 2), tfUnicodeBigEndian},
        {"EF BB", QByteArray("\xEF\xBB"), tfUtf8},
        {"EF BB BF", kBomUtf8 + "[a]", tfUtf8},
        {"text", QByteArray("[a]\n"), tfAnsi},
        {"FF FF", QByteArray("\xFF\xFF"), tfAnsi},
        {"FE FE", QByteArray("\xFE\xFE"), tfAnsi},
    };
    const QString f = tmp.path() + QStringLiteral("/f.txt");
    for (const auto& c : cases) {
        writeAll(f, c.bytes);
        EXPECT_EQ(DetectTextFormat(f), c.format) << c.name;
    }
    EXPECT_EQ(DetectTextFormat(tmp.path() + QStringLiteral("/missing.txt")), tfAnsi);
    EXPECT_EQ(DetectTextFormat(tmp.path()), tfAnsi);  // a folder
}

// Swaps the two low bytes and leaves the upper half alone: ABCD1234 becomes ABCD3412.
TEST(SharedHelpers, SwapBytes16)
{
    const struct {
        quint32 in, out;
    } cases[] = {
        {0x0000FFFEu, 0x0000FEFFu}, {0x00001234u, 0x00003412u}, {0xABCD1234u, 0xABCD3412u},
        {0u, 0u},                   {0x000000FFu, 0x0000FF00u}, {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwapBytes16(c.in), c.out) << std::hex << c.in;
}

// Control characters such as U+0001 and U+001F are trimmed along with blanks, and inner blanks
// stay. What is empty after trimming becomes "-", so a caller cannot tell it from a stored "-".
TEST(SharedHelpers, TrimOrDash)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"  ", "-"},
        {" a b ", "a b"},
        {"", "-"},
        {"\t\r\n x\n", "x"},
        {QStringLiteral("\x01中文\x1f"), QStringLiteral("中文")},
        {"-", "-"},
        {QStringLiteral("全角　"), QStringLiteral("全角　")},  // U+3000 is no blank of this rule
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimOrDash(c.in), c.out) << c.in.toStdString();
}

TEST(SharedHelpers, RandomBelow)
{
    // The clock is frozen so that draws depending on the time alone would all come out equal.
    const sysclock::FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 950), Qt::UTC));
    // Bounds of zero or less give 0 instead of failing.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_EQ(RandomBelow(-5), 0);
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = RandomBelow(99);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 98);
        seen.insert(r);
    }
    // The clock stands still: the draws must still differ.
    EXPECT_GT(seen.size(), 50);
    // At the largest bound, an overflow while scaling the draw would show as a negative or too
    // large number.
    const int big = RandomBelow(INT32_MAX);
    EXPECT_GE(big, 0);
    EXPECT_LT(big, INT32_MAX);
}

// The key is looked for as plain text, not as a whole name: VAL is found inside FVALS, and the
// value starts after the next equals sign, giving 3. Percent codes are not decoded, and an empty
// key gives an empty value.
TEST(SharedHelpers, GetQueryParam)
{
    const struct {
        QString query, key, value;
    } cases[] = {
        {"yimioname=12&x=1", "yimioname", "12"},
        {"yimioname=12&x=1", "x", "1"},
        {"yimioname=12&x=1", "nokey", ""},
        {"FVALS=3", "VAL", "3"},
        {"fvals=3", "VAL", ""},  // case counts
        {"a=1&b=", "b", ""},
        {"a=1&b", "b", ""},
        {"yimioname=%E4%B8&x", "yimioname", "%E4%B8"},  // taken as it stands
        {"k=a=b", "k", "a=b"},
        {"a=k&k=5", "k", ""},  // the first occurrence is the value of a
        {"", "k", ""},
        {"k=1", "", ""},
        {"k==1", "k", "=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetQueryParam(c.query, c.key), c.value) << c.query.toStdString() << " / " << c.key.toStdString();
}

// The sign is dropped, so -2.25 gives 0.25. The value just below 3 must give 0, where subtracting
// its whole part would leave almost 1. 1e20 is too large for a 64-bit integer, so the result may
// not rest on such a conversion.
TEST(SharedHelpers, FractionPart)
{
    const struct {
        double x, f;
    } cases[] = {
        {2.5, 0.5},     {3, 0},   {0, 0},           {-2.25, 0.25},   {0.1, 0.1}, {0.1 + 0.2, 0.3},
        {1e20, 0},      {1e-5, 0.00001}, {12.375, 0.375}, {2.9999999999999996, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FractionPart(c.x), c.f) << c.x;
}

TEST(SharedHelpers, PackingText)
{
    // The quantity is divided by zi times xiaohe to get small boxes, and dahe small boxes make a
    // medium one. For 275, 1, 10, 5 that is 27.5 small boxes: 5 medium boxes use 25, 2 small ones
    // remain, and the half box is 5 vials. A part that is zero is dropped, as in 53, which gives 1
    // medium box and 3 vials.
    const struct {
        double q;
        int zi, xiaohe, dahe;
        QString text;
    } cases[] = {
        // Small boxes only.
        {100, 1, 10, 0, QStringLiteral("共盒数：10盒")},
        {25, 1, 10, 0, QStringLiteral("共盒数：2盒 5支")},
        {5, 1, 10, 0, QString()},
        {0, 1, 10, 0, QString()},
        {-20, 1, 10, 0, QString()},
        {40, 2, 10, 0, QStringLiteral("共盒数：2盒")},
        {45, 2, 10, 0, QStringLiteral("共盒数：2盒 2支")},  // 2.25 small boxes: 2.5 vials, even rounding
        {0, 0, 10, 0, QString()},
        // Medium boxes.
        {250, 1, 10, 5, QStringLiteral("共盒数：5中盒")},
        {270, 1, 10, 5, QStringLiteral("共盒数：5中盒 2小盒")},
        {275, 1, 10, 5, QStringLiteral("共盒数：5中盒 2小盒 5支")},
        {285, 1, 10, 5, QStringLiteral("共盒数：5中盒 3小盒 5支")},
        {53, 1, 10, 5, QStringLiteral("共盒数：1中盒 3支")},
        {30, 2, 10, 5, QStringLiteral("共小盒数：1.5小盒")},
        {30, 1, 10, 5, QStringLiteral("共小盒数：3小盒")},
        {35, 1, 10, 5, QStringLiteral("共小盒数：3小盒 5支")},
        {5, 1, 10, 5, QStringLiteral("共小盒数：0小盒 5支")},
        {30, 1, 0, 5, QStringLiteral("共小盒数：0小盒")},
        // Neither.
        {30, 1, 0, 0, QStringLiteral("共中盒数：0中盒")},
        {30, 2, 0, 0, QStringLiteral("共小盒数：0小盒")},
        {30, 2, 10, -1, QStringLiteral("共小盒数：1.5小盒")},
        {30, 1, 10, -1, QStringLiteral("共中盒数：0中盒")},
    };
    // In the rows with zi 2 and dahe 5 or -1, a quantity of 30 keeps its fraction as 1.5 small
    // boxes instead of being split into vials.
    for (const auto& c : cases) {
        EXPECT_EQ(PackingText(c.q, c.zi, c.xiaohe, c.dahe, 0), c.text)
            << c.q << " " << c.zi << "/" << c.xiaohe << "/" << c.dahe;
        EXPECT_EQ(PackingText(c.q, c.zi, c.xiaohe, c.dahe, 7), c.text) << "daxian changes nothing";
    }
}

TEST(SharedHelpers, LastDayOfMonth)
{
    // Runs through the whole leap February, including the 29th, which must return itself.
    for (int d = 1; d <= 29; ++d)
        EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, d)), QDate(2024, 2, 29)) << d;
    // December must not slip into the next year. 1900 and 2000 cover the century rule: divisible
    // by 100 is no leap year unless also divisible by 400.
    const struct {
        QDate in, out;
    } cases[] = {
        {QDate(2023, 12, 5), QDate(2023, 12, 31)},  {QDate(2023, 2, 10), QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), QDate(2024, 1, 31)},   {QDate(2024, 4, 1), QDate(2024, 4, 30)},
        {QDate(1900, 2, 1), QDate(1900, 2, 28)},    {QDate(2000, 2, 1), QDate(2000, 2, 29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastDayOfMonth(c.in), c.out) << c.in.toString(Qt::ISODate).toStdString();
}

TEST(CodePage936, ConvertsBothWays)
{
    // Each Chinese character takes two bytes and ASCII takes one, so the mixed text shows that the
    // converter keeps its place between the two widths.
    EXPECT_EQ(textcodec::fromCodePage936(QByteArray("\xD6\xD0\xCE\xC4 ab")), QStringLiteral("中文 ab"));
    EXPECT_EQ(textcodec::toCodePage936(QStringLiteral("中文 ab")), QByteArray("\xD6\xD0\xCE\xC4 ab"));
    // A character outside the code page, also one outside the basic plane, is one "?".
    EXPECT_EQ(textcodec::toCodePage936(QStringLiteral("a\u0E01b")), QByteArray("a?b"));
    EXPECT_EQ(textcodec::toCodePage936(QString::fromUcs4(U"a\U0001F600b")), QByteArray("a?b"));
    // A cut-off double byte at the end.
    EXPECT_EQ(textcodec::fromCodePage936(QByteArray("ab\xD6")), QStringLiteral("ab?"));
}

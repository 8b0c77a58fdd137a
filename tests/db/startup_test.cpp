/*
 * Runs the start-up sequence DataModuleCreate over temporary program folders in many states:
 * empty, with a seed file, or with a damaged, held, foreign or older database. A test arranges the
 * folder first, starts the module, and then reads the database, the error log and startupStop. A
 * further start on the same folder needs recreateModule(false), which gives a module that has not
 * started yet. Older databases are written through OldDatabase, whose block has to end before the
 * start. The query helpers go through the global DataModule1 and so follow the module that was
 * made last.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <iostream>
#include <unistd.h>

#include "db/myinifiles.h"
#include "db/schema.h"
#include "platform/textcodec.h"
#include "support/foreignlock.h"
#include "support/tempprogram.h"

namespace {

// Failures that end in DataModuleCreate itself are logged with this prefix, while single
// statements refused by the runner are logged with "JVUibQuexe1: ", so a test can tell which of
// the two reported.
const char* const kCreatePrefix = "DM.DataModuleCreate1: ";

qint64 count(const QString& sql, const QVariantList& params = {})
{
    return DataModule1->query(sql, params).value(0, 0).toLongLong();
}

// Sorted by name, not by creation, so the expected list has to be sorted too. SQLite compares
// bytes and QStringList::sort compares code units, which gives the same order for ASCII names,
// capitals first.
QStringList tableNames()
{
    QStringList names;
    const ResultSet r =
        DataModule1->query(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.value(i, 0).toString();
    return names;
}

QStringList columnsOf(const QString& table)
{
    QStringList cols;
    const ResultSet r = DataModule1->query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    // Names come back in lower case, so a caller has to ask for them in lower case: "postdate" is
    // found, "Postdate" is not.
    for (int i = 0; i < r.rowCount(); ++i)
        cols << r.value(i, QStringLiteral("name")).toString().toLower();
    return cols;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which no SHA-256 value of 32 bytes
    // equals.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QByteArray crlfLines(const QStringList& lines)
{
    // The last line gets its line end too: a and b give "a\r\nb\r\n". An empty entry becomes a
    // blank line.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray gbk(const QByteArray& utf8)
{
    // The literals in the tests are UTF-8, while a seed file without a byte order mark is read as
    // code page 936.
    return textcodec::toCodePage936(QString::fromUtf8(utf8));
}

// An encrypted database of this folder's key, made by hand as an older version left it.
class OldDatabase {
public:
    // Opened with the folder's own key, so that the later start can read the file with the key
    // file it finds there.
    explicit OldDatabase(TempProgramDir& p) { db_.open(p.databasePath(), p.key().toLatin1(), true); }
    // Ends the connection with the test's inner block, before DataModuleCreate opens the same
    // file.
    ~OldDatabase() { db_.close(); }
    void exec(const QString& sql, const QVariantList& params = {}) { db_.exec(sql, params); }
    // A table of the current schema as its creator makes it.
    void createCurrent(const QString& table)
    {
        // The texts come from the schema itself, so these tables follow it when it changes, unlike
        // the old ones that the tests write out by hand.
        for (const QString& s : TableCreateTexts(table))
            db_.exec(s);
    }

private:
    SqliteDb db_;
};

// The folder of a database that an older version left: its key file and the old file.
struct OldFolder {
    // The database is left to the test, which has to write it through OldDatabase before the first
    // DataModuleCreate.
    TempProgramDir p{TempProgramDir::Start::NoDatabase};
};

}  // namespace

// ---- first and second start -------------------------------------------------------------------

TEST(Startup, FirstStartInAnEmptyFolderMakesFoldersSchemaAdminAndSeed)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    QFile shipped(QStringLiteral(QM_SOURCE_DIR "/assets/ztyep.sql"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray seed = shipped.readAll();
    // The seed file must lie in the folder before the start, as it is read while the new database
    // is being made. Using the shipped file makes this test a check of that file's content as
    // well.
    p.writeFile(QStringLiteral("ztyep.sql"), seed);

    p.dm().DataModuleCreate();

    for (const char* d : {"data", "qmROOT", "xls"})
        EXPECT_TRUE(QFileInfo(p.path(QLatin1String(d))).isDir()) << d;
    EXPECT_TRUE(QFileInfo::exists(p.databasePath()));
    // A file of this name is what a cut-off first start leaves behind, so a finished one must not
    // have it.
    EXPECT_FALSE(QFileInfo::exists(p.databasePath() + QStringLiteral(".new")));
    EXPECT_TRUE(p.dm().connected());
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();

    QStringList expectedTables = SchemaTableNames();
    expectedTables.sort();
    EXPECT_EQ(tableNames(), expectedTables);

    const ResultSet users = p.dm().query(QStringLiteral("select NAME,MIMA,jiexian,cljiexian,cname,JIANXIAN from WORDPASS"));
    ASSERT_EQ(users.rowCount(), 1);
    EXPECT_EQ(users.field(QStringLiteral("NAME")).toString(), QStringLiteral("Admin"));
    EXPECT_EQ(users.field(QStringLiteral("MIMA")).toString(), QStringLiteral("-"));
    // 0x1ffffbf is 33554367, the same number that the hand-made older databases below give their
    // Admin row.
    EXPECT_EQ(users.field(QStringLiteral("jiexian")).toLongLong(), 0x1ffffbf);
    EXPECT_EQ(users.field(QStringLiteral("cljiexian")).toLongLong(), 0x1ffffbf);
    EXPECT_EQ(users.field(QStringLiteral("JIANXIAN")).toLongLong(), 0);

    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 2);

    // One vaccine type per line of the shipped file, each with its category's class.
    const QStringList lines = textcodec::fromCodePage936(seed).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Keeps an empty or nearly empty seed file from passing the comparisons below with hardly
    // anything compared.
    ASSERT_GE(lines.size(), 10);
    const ResultSet types = p.dm().query(
        QStringLiteral("select yimztye,cname,clindex,baoyin,bazu,ctype from sanbintype_zi order by ID"));
    // Equal counts mean that no shipped line was refused or left out; ordered by ID, the rows
    // stand in the order of the file.
    ASSERT_EQ(types.rowCount(), lines.size());
    QSet<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(','));
        // The start-up accepts further commas inside the remark, but this plain split does not, so
        // a shipped line must have exactly four commas.
        ASSERT_EQ(f.size(), 5) << lines[i].toStdString();
        EXPECT_EQ(types.value(i, 0).toString(), f[0]);
        EXPECT_EQ(types.value(i, 1).toString(), f[1]);
        EXPECT_EQ(types.value(i, 2).toLongLong(), f[2].toLongLong());
        EXPECT_EQ(types.value(i, 3).toLongLong(), f[3].toLongLong());
        // The class is not in the seed line. It follows from the category's name: 二类疫苗 gives 1,
        // and other names give 0, in line with ctype of the two default categories.
        EXPECT_EQ(types.value(i, 5).toLongLong(), f[0] == QStringLiteral("二类疫苗") ? 1 : 0) << lines[i].toStdString();
        names << f[1];
    }
    for (const char* n : {"乙肝疫苗", "卡介苗", "脊灰疫苗", "百白破疫苗", "麻腮风疫苗", "乙脑疫苗", "甲肝疫苗",
                          "白破疫苗", "水痘疫苗", "流感疫苗", "狂犬病疫苗", "Hib疫苗", "肺炎疫苗", "轮状病毒疫苗"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(n))) << n;
}

TEST(Startup, SecondStartChangesNothingAndLogsNothing)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    p.writeFile(QStringLiteral("ztyep.sql"), gbk("一类疫苗,乙肝疫苗,1,100,-\r\n"));
    p.dm().DataModuleCreate();
    ASSERT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    p.recreateModule(false);
    // Taken between the two starts, so that a write by the second one shows as a different hash
    // even if the rows stay the same.
    const QByteArray before = fileHash(p.databasePath());
    const QByteArray ini = p.readFile(QStringLiteral("marvesko.ini"));

    p.dm().DataModuleCreate();

    EXPECT_TRUE(p.dm().connected());
    EXPECT_EQ(fileHash(p.databasePath()), before);
    EXPECT_EQ(p.readFile(QStringLiteral("marvesko.ini")), ini);
    EXPECT_FALSE(QFileInfo::exists(p.path(QStringLiteral("errer.txt"))));
    // Running the seed or the Admin step a second time would give 2 here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype_zi")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 1);
}

TEST(Startup, FirstStartWithoutSeedFileLeavesNoVaccineTypes)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    // A missing seed file is no error: the table stays empty, nothing is logged and the Admin row
    // is made all the same.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype_zi")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 1);
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Startup, ALeftoverOfACutOffFirstStartIsBuiltAnew)
{
    TempProgramDir p(TempProgramDir::Start::NoDatabase);
    // The leftover is not a database, so the start cannot carry on with it. It has to go, and the
    // new database is built from the beginning under a free name.
    p.writeFile(QStringLiteral("data/qmjyi.dat.new"), QByteArray("half a database"));
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(p.databasePath() + QStringLiteral(".new")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 1);
}

TEST(Startup, WrongKeyEndsAtTheConnectStepAndLeavesTheFileAlone)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    p.dm().disconnect();
    const QByteArray before = fileHash(p.databasePath());
    // Should the folder's key happen to be 1234, 4321 is taken, so the key written next differs
    // from the right one in either case.
    const QByteArray wrong = p.key() == QStringLiteral("1234") ? "4321" : "1234";
    p.writeFile(QStringLiteral("data/qmjyi.key"), wrong);
    // Clears the log of the first start, so that the single message expected below comes from the
    // second.
    p.removeErrorLog();
    p.recreateModule(false);

    p.dm().DataModuleCreate();

    EXPECT_FALSE(p.dm().connected());
    EXPECT_EQ(fileHash(p.databasePath()), before);
    const QStringList log = p.errorLogMessages();
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QLatin1String(kCreatePrefix))) << log[0].toStdString();
    // This is SQLite's own wording for a file whose pages make no sense under the given key.
    EXPECT_TRUE(log[0].contains(QStringLiteral("file is encrypted or is not a database"))) << log[0].toStdString();
    // The message tells of the wrong key but must not quote it.
    EXPECT_FALSE(log[0].contains(QString::fromLatin1(wrong)));
}

TEST(Startup, AMissingKeyFileBesideADatabaseEndsTheStart)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    p.dm().disconnect();
    // The database can only be read with the key it was made with, so going on with a new key
    // would not help; the start ends with one message instead.
    QFile::remove(p.path(QStringLiteral("data/qmjyi.key")));
    p.removeErrorLog();
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_FALSE(p.dm().connected());
    const QStringList log = p.errorLogMessages();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QLatin1String(kCreatePrefix)));
}

// Bad database files at start-up: each stops the start-up with its own message that names the file,
// one log line, no connection, and the database and key files as they were.
TEST(Startup, ABadDatabaseFileStopsTheStartAndStaysAsItWas)
{
    // File permissions do not bind root, so the two cases that rest on them would not fail as
    // expected and are left out for that user.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(TempProgramDir&)> arrange;
        const char* says;  // part of the operator's message
        bool needsNonRoot = false;
    };
    // Puts a readable database with a single one-column table in place of the real one. With the
    // folder's key the file opens, and the start has to notice what is missing: given sanbintype
    // alone, it must name WORDPASS.
    const auto otherDatabase = [](TempProgramDir& p, const QByteArray& key, const char* table) {
        QFile::remove(p.databasePath());
        SqliteDb db;
        db.open(p.databasePath(), key, true);
        db.exec(QStringLiteral("create table %1 (a)").arg(QLatin1String(table)));
    };
    const QList<Case> cases{
        {"empty", [](TempProgramDir& p) { p.writeFile(QStringLiteral("data/qmjyi.dat"), QByteArray()); }, "是空文件"},
        {"missing tables", [&](TempProgramDir& p) { otherDatabase(p, p.key().toLatin1(), "sanbintype"); }, "缺少用户表 WORDPASS"},
        {"read-only", [](TempProgramDir& p) { QFile::setPermissions(p.databasePath(), QFile::ReadOwner); }, "不能写入", true},
        {"unreadable key",
         [](TempProgramDir& p) { QFile::setPermissions(p.path(QStringLiteral("data/qmjyi.key")), QFileDevice::Permissions()); },
         "不能读取数据库密钥文件", true},
        {"foreign",
         [](TempProgramDir& p) {
             // Fills 16384 bytes by a fixed rule, so each run gets the same ones: 13, 252, 235 and
             // so on, repeating every 256 bytes. The largest product, 16383 * 7919, is about 130
             // million and fits an int.
             QByteArray noise(16384, '\0');
             for (int i = 0; i < noise.size(); ++i)
                 noise[i] = char((i * 7919 + 13) & 0xff);
             p.writeFile(QStringLiteral("data/qmjyi.dat"), noise);
         },
         "不能用本安装的密钥文件"},
        {"wrong key", [](TempProgramDir& p) { p.writeFile(QStringLiteral("data/qmjyi.key"), QByteArray(64, 'c')); },
         "file is encrypted or is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && root) {
            std::cout << "[ SKIPPED  ] " << c.name << ": root may read and write any file\n";
            continue;
        }
        // Each case gets a folder of its own, as its arrangement ruins the database. The recursive
        // query below counts i from 0 to 1500, so it inserts 1501 rows, B0 to B1500.
        TempProgramDir p(TempProgramDir::Start::FullStart);
        // Enough journal pages that the middle of the file lies inside the data.
        DataModule1->exec(QStringLiteral("insert into rikau_n (cname, yibinho, su, rikaudate, bazu) "
                                         "with recursive n(i) as (select 0 union all select i + 1 from n where i < 1500) "
                                         "select '乙肝疫苗', 'B' || i, 10, '2024-01-15', '第' || i || '行' from n"));
        // The connection has to be closed before the files are changed, so that the arrangement
        // works on a database at rest.
        p.dm().disconnect();
        // Read before the arrangement because one case takes the read permission away, and read
        // again after it where possible because another case writes a different key. Either way
        // this is the key that lies in the folder at the start.
        QByteArray key = p.readFile(QStringLiteral("data/qmjyi.key"));
        c.arrange(p);
        // Taken after the arrangement: what has to stay unchanged is the bad file itself, not the
        // sound one before it.
        const QByteArray db = p.readFile(QStringLiteral("data/qmjyi.dat"));
        if (QFileInfo(p.path(QStringLiteral("data/qmjyi.key"))).isReadable())
            key = p.readFile(QStringLiteral("data/qmjyi.key"));
        p.removeErrorLog();
        p.recreateModule(false);

        p.dm().DataModuleCreate();

        const QString stop = p.dm().startupStop();
        EXPECT_TRUE(stop.contains(QString::fromUtf8(c.says))) << stop.toStdString();
        // Four cases blame the database and others may blame the key file, so either full path
        // will do.
        EXPECT_TRUE(stop.contains(p.databasePath()) || stop.contains(p.path(QStringLiteral("data/qmjyi.key"))))
            << stop.toStdString();
        EXPECT_FALSE(stop.contains(QString::fromLatin1(key))) << "the key is never shown";
        EXPECT_FALSE(p.dm().connected());
        const QStringList log = p.errorLogMessages();
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        // The message for the operator may have several lines; in the log each line end becomes a
        // space, so the entry keeps to one line.
        EXPECT_EQ(log[0], QLatin1String(kCreatePrefix) + QString(stop).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // Gives the read permission back after the start, since otherwise the unreadable key file
        // could not be compared below.
        QFile::setPermissions(p.path(QStringLiteral("data/qmjyi.key")), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.dat")), db);
        EXPECT_EQ(p.readFile(QStringLiteral("data/qmjyi.key")), key);
        // Only the database and the key file may lie there: no .new file, rollback journal or
        // other copy is left by the stopped start.
        EXPECT_EQ(QDir(p.path(QStringLiteral("data"))).entryList(QDir::Files).size(), 2);
    }
}

// A sound file that another program holds (its own connection inside BEGIN EXCLUSIVE) is told as
// held, not as damaged or of another key, and stays as it was.
TEST(Startup, ADatabaseHeldByAnotherProgramIsToldAsHeldNotAsDamaged)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    p.dm().disconnect();
    const QByteArray before = fileHash(p.databasePath());
    p.removeErrorLog();
    {
        // The lock lasts until the end of this block, so the start inside it meets a held database
        // and the start after it a free one.
        ForeignLock other(p.databasePath(), p.key());
        p.recreateModule(false);
        p.dm().DataModuleCreate();
        const QString stop = p.dm().startupStop();
        EXPECT_TRUE(stop.contains(QStringLiteral("正被其他程序使用"))) << stop.toStdString();
        // The engine's own words stand in the message beside the explanation for the operator.
        EXPECT_TRUE(stop.contains(QStringLiteral("database is locked"))) << stop.toStdString();
        EXPECT_TRUE(stop.contains(p.databasePath())) << stop.toStdString();
        // The message must speak neither of damage nor, in the next check, of the key: the file is
        // sound and the key is right, and either word would send the operator the wrong way.
        EXPECT_FALSE(stop.contains(QStringLiteral("已损坏"))) << stop.toStdString();
        EXPECT_FALSE(stop.contains(QStringLiteral("密钥"))) << stop.toStdString();
        EXPECT_FALSE(p.dm().connected());
        EXPECT_EQ(p.errorLogMessages().size(), 1);
    }
    // Compared only after the lock is gone, so that the file can be read without the other
    // connection in the way.
    EXPECT_EQ(fileHash(p.databasePath()), before);
    // Once the other program lets go, the same file starts.
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.dm().startupStop().isEmpty()) << p.dm().startupStop().toStdString();
    EXPECT_TRUE(p.dm().connected());
}

TEST(Startup, TheWaysOutAreNamedAndASoundStartStopsNothing)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    EXPECT_TRUE(p.dm().startupStop().isEmpty());
    p.dm().disconnect();
    p.writeFile(QStringLiteral("data/qmjyi.dat"), QByteArray());
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    const QString stop = p.dm().startupStop();
    // The message has to offer both ways out: copying a good database to this place, or moving the
    // bad file away. The second way is then tried below.
    EXPECT_TRUE(stop.contains(QStringLiteral("复制到这个位置"))) << stop.toStdString();
    EXPECT_TRUE(stop.contains(QStringLiteral("移走"))) << stop.toStdString();
    // Moved away: the next start makes a new store.
    ASSERT_TRUE(QFile::rename(p.databasePath(), p.path(QStringLiteral("data/old.dat"))));
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.dm().startupStop().isEmpty()) << p.dm().startupStop().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from WORDPASS")), 1);
}

// ---- seed file ----------------------------------------------------------------------------------

TEST(Startup, SplitSeedLine)
{
    struct Case {
        const char* line;
        const char* fields[5];
    };
    // Only the first four commas divide, so "3,100,甲,乙" leaves "甲,乙" as the remark. Fields that
    // the line does not reach are empty strings, which makes an absent remark the same as an empty
    // one; the empty line gives five of them.
    const Case cases[] = {
        {"一类疫苗,乙肝疫苗,3,100,备注", {"一类疫苗", "乙肝疫苗", "3", "100", "备注"}},
        {"一类疫苗,乙肝疫苗,3,100,甲,乙", {"一类疫苗", "乙肝疫苗", "3", "100", "甲,乙"}},
        {"一类疫苗,乙肝疫苗,3,100,", {"一类疫苗", "乙肝疫苗", "3", "100", ""}},
        {"一类疫苗,乙肝疫苗,3", {"一类疫苗", "乙肝疫苗", "3", "", ""}},
        {"一类疫苗", {"一类疫苗", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {",,,,", {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const auto f = TDataModule1::SplitSeedLine(QString::fromUtf8(c.line));
        // Listed in the order of the line's fields, so that index i matches the expected fields
        // above.
        const QString got[] = {f.yimztye, f.cname, f.clindex, f.baoyin, f.bazu};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], QString::fromUtf8(c.fields[i])) << c.line << " field " << i + 1;
    }
}

TEST(Startup, SeedFileIsReadInEachOfItsEncodings)
{
    // The remark holds a comma and the category is the second one, so each encoding must also
    // yield the whole remark and a ctype of 1.
    const QString line = QStringLiteral("二类疫苗,狂犬病疫苗,3,100,冷藏,避光");
    const QByteArray utf16le = textcodec::utf16leWithBom(line + QStringLiteral("\r\n"));
    // Big-endian by hand: the mark FE FF, then each code unit with its high byte first, so that
    // the digit 3 becomes 00 33.
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar c : line + QStringLiteral("\r\n")) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xff));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The Unicode forms are known by their byte order mark, and bytes without one are read as code
    // page 936. The last case shows that a final line without a line end still counts.
    const Case cases[] = {
        {"code page 936", textcodec::toCodePage936(line + QStringLiteral("\r\n"))},
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + (line + QStringLiteral("\r\n")).toUtf8()},
        {"utf-16 le", utf16le},
        {"utf-16 be", utf16be},
        {"code page 936 without a last line end", textcodec::toCodePage936(line)},
    };
    for (const Case& c : cases) {
        TempProgramDir p(TempProgramDir::Start::Empty);
        p.writeFile(QStringLiteral("ztyep.sql"), c.bytes);
        p.dm().DataModuleCreate();
        const ResultSet r = p.dm().query(QStringLiteral("select yimztye,cname,clindex,baoyin,bazu,ctype from sanbintype_zi"));
        ASSERT_EQ(r.rowCount(), 1) << c.name;
        EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("二类疫苗")) << c.name;
        EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("狂犬病疫苗")) << c.name;
        EXPECT_EQ(r.value(0, 2).toLongLong(), 3) << c.name;
        EXPECT_EQ(r.value(0, 3).toLongLong(), 100) << c.name;
        EXPECT_EQ(r.value(0, 4).toString(), QStringLiteral("冷藏,避光")) << c.name;
        EXPECT_EQ(r.value(0, 5).toLongLong(), 1) << c.name;
        EXPECT_TRUE(p.errorLogLines().isEmpty()) << c.name;
    }
}

TEST(Startup, BadSeedLinesAreSkippedAndLoggedBlankLinesAreNot)
{
    TempProgramDir p(TempProgramDir::Start::Empty);
    p.writeFile(QStringLiteral("ztyep.sql"), gbk(crlfLines({
                                                 "一类疫苗,乙肝疫苗,1,100,-",
                                                 "一类疫苗,卡介苗,2",           // too few fields: no quantity
                                                 "",                             // blank
                                                 "一类疫苗,脊灰疫苗,x,100,-",   // no number
                                                 "一类疫苗,甲肝疫苗,4,很多,-",  // no number
                                                 "一类疫苗,麻风疫苗,5,100",     // no remark field: an empty remark
                                                 "二类疫苗,水痘疫苗,1,50,-",
                                                 "",
                                             })));
    p.dm().DataModuleCreate();
    const ResultSet r = p.dm().query(QStringLiteral("select cname,clindex,baoyin,bazu from sanbintype_zi order by ID"));
    // Of the eight lines the first, sixth and seventh are stored. The second, fourth and fifth are
    // refused, and the two empty ones pass without a row or a message.
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("乙肝疫苗"));
    EXPECT_EQ(r.value(1, 0).toString(), QStringLiteral("麻风疫苗"));
    EXPECT_EQ(r.value(1, 1).toLongLong(), 5);
    EXPECT_EQ(r.value(1, 2).toLongLong(), 100);
    // The line for 麻风疫苗 ends after its quantity. A missing remark is no fault, and it is stored as
    // "-". A missing quantity, as in the line for 卡介苗, gets the line refused.
    EXPECT_EQ(r.value(1, 3).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(2, 0).toString(), QStringLiteral("水痘疫苗"));
    // The runner's prefix: the lines are refused as statements.
    const QStringList log = p.errorLogMessages();
    // One message for each refused line, in the order of the file, and each names its vaccine so
    // that the line can be found.
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    for (const QString& m : log)
        EXPECT_TRUE(m.startsWith(QStringLiteral("JVUibQuexe1: "))) << m.toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("卡介苗")));
    EXPECT_TRUE(log[1].contains(QStringLiteral("脊灰疫苗")));
    EXPECT_TRUE(log[2].contains(QStringLiteral("甲肝疫苗")));
}

// ---- probes and upgrades ----------------------------------------------------------------------------

TEST(Startup, AddColumnIfMissing)
{
    TempProgramDir p;
    p.dm().exec(QStringLiteral("create table oldt (ID INTEGER NOT NULL PRIMARY KEY, rikaudate Date)"));
    p.dm().exec(QStringLiteral("insert into oldt (rikaudate) values ('2024-01-02')"));

    // The arguments are the table, the column to look for, the set clause that fills it and the
    // definition that adds it. True means the column was there and the table is left alone.
    EXPECT_TRUE(p.dm().AddColumnIfMissing(QStringLiteral("zuxianqikau"), QStringLiteral("jihofei"),
                                          QStringLiteral("jihofei=0"), QStringLiteral("jihofei Numeric(8,2)  DEFAULT 0")));
    // False means the column had to be added. The set clause then runs over the existing rows, so
    // Postdate gets the row's own rikaudate.
    EXPECT_FALSE(p.dm().AddColumnIfMissing(QStringLiteral("oldt"), QStringLiteral("Postdate"),
                                           QStringLiteral("Postdate=rikaudate"), QStringLiteral("Postdate  Date")));
    EXPECT_EQ(p.dm().query(QStringLiteral("select Postdate from oldt")).value(0, 0).toString(), QStringLiteral("2024-01-02"));

    // A set clause that fails takes its column back with it, and the failure is raised.
    EXPECT_THROW(p.dm().AddColumnIfMissing(QStringLiteral("oldt"), QStringLiteral("zi"), QStringLiteral("zi=nosuch"),
                                           QStringLiteral("zi integer DEFAULT 0")),
                 DbError);
    // SQLite undoes an added column with the transaction. Were it to stay unfilled, the next start
    // would find it present and would not fill it any more.
    EXPECT_FALSE(columnsOf(QStringLiteral("oldt")).contains(QStringLiteral("zi")));
    EXPECT_FALSE(p.dm().inTransaction());
    // The failure reaches the caller as DbError and is not logged at this level; in a start it is
    // DataModuleCreate that logs it.
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Startup, ProbeTable)
{
    TempProgramDir p;
    EXPECT_TRUE(p.dm().ProbeTable(QStringLiteral("rikau_n")));
    // A missing table is an ordinary answer for a probe, so nothing may be logged for it.
    EXPECT_FALSE(p.dm().ProbeTable(QStringLiteral("rikau_nList")));
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Startup, AFailingUpgradeEndsTheStartAndIsDoneWholeAtTheNext)
{
    OldFolder f;
    TempProgramDir& p = f.p;
    {
        OldDatabase old(p);
        // The other tables are current, so the upgrades due at this start are those of
        // zuxianqikau.
        for (const QString& t : SchemaTableNames())
            if (t != QLatin1String("zuxianqikau"))
                old.createCurrent(t);
        // The staged out-bound rows of an older version, without the purchase price.
        old.exec(QStringLiteral("CREATE TABLE zuxianqikau (ID INTEGER NOT NULL PRIMARY KEY, cname varCHAR(50)NOT NULL, "
                                "rikaudate Date, su integer DEFAULT 0)"));
        old.exec(QStringLiteral("insert into zuxianqikau (cname,rikaudate,su) values ('乙肝疫苗','2024-01-02',5)"));
        // Adding the column succeeds and the update that fills it is refused, so the upgrade
        // breaks between its two halves.
        old.exec(QStringLiteral("CREATE TRIGGER nofix BEFORE UPDATE ON zuxianqikau BEGIN SELECT RAISE(ABORT,'update refused'); END"));
        old.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian) values ('Admin','-',33554367)"));
    }
    p.dm().DataModuleCreate();

    QStringList log = p.errorLogMessages();
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], QLatin1String(kCreatePrefix) + QStringLiteral("update refused"));
    // The connection outlives a failed upgrade, unlike the stop at a bad file, so the tables can
    // still be queried and the trigger dropped below.
    EXPECT_FALSE(columnsOf(QStringLiteral("zuxianqikau")).contains(QStringLiteral("jihofei")));
    // The upgrades after the failing one did not run.
    EXPECT_FALSE(columnsOf(QStringLiteral("zuxianqikau")).contains(QStringLiteral("ridanho")));

    p.dm().exec(QStringLiteral("drop trigger nofix"));
    p.removeErrorLog();
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    // The second start has to do the failed upgrade and the ones after it, on the row that was
    // there from the beginning.
    const ResultSet r = p.dm().query(QStringLiteral("select jihofei,ridanho,baozhang,Postdate from zuxianqikau"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toDouble(), 0.0);
    // A null would also read as 0.0 above, so this check is what shows that the column was filled.
    EXPECT_FALSE(r.value(0, 0).isNull());
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("2024-01-02"));
}

// ---- an older database ----------------------------------------------------------------------------

namespace {

// Old journal rows: one per movement type, every quantity column distinct, so that the wrong
// column or sign shows.
struct OldJournalCase {
    // The old journal spreads the quantity over five columns, of which the movement type selects
    // one. The new journal has su alone, with a negative sign for what goes out.
    int ricutype;
    int su, deisu, baofeisu, deisansu, cusu;
    int wantSu;
    const char* wantNote;  // ridanho for a purchase, else cudanho
};
// The values 91 to 94 and 99 are decoys that must not turn up. Type 2 takes its deisu of 3 as it
// is, type 3 its cusu of 40 as -40, type 5 its baofeisu of 5 as -5 and type 6 its deisansu of 6 as
// -6. Only type 1 takes its note from ridanho.
const OldJournalCase kOldJournal[] = {
    {0, 10, 91, 92, 93, 94, 10, "CU-0"},  {1, 20, 91, 92, 93, 94, 20, "RI-1"},  {2, 99, 3, 92, 93, 94, 3, "CU-2"},
    {3, 99, 91, 92, 93, 40, -40, "CU-3"}, {4, 99, 91, 92, 93, 7, -7, "CU-4"},   {5, 99, 91, 5, 93, 94, -5, "CU-5"},
    {6, 99, 91, 92, 6, 94, -6, "CU-6"},   {7, 15, 91, 92, 93, 94, 15, "CU-7"},  {8, 99, 91, 92, 93, 2, -2, "CU-8"},
    // No such movement type: the row keeps its quantity.
    {9, 4, 91, 92, 93, 94, 4, "CU-9"},
};

}  // namespace

TEST(Startup, AnOldDatabaseIsBroughtUpToDateWithoutLosingARow)
{
    OldFolder f;
    TempProgramDir& p = f.p;
    {
        OldDatabase old(p);
        // The old journal without several of the later columns (no barcode, Postdate, yesxian, packing counts).
        old.exec(QStringLiteral(
            "CREATE TABLE rikau (ID INTEGER NOT NULL PRIMARY KEY, bianho char(30) default '-', yesnomain integer DEFAULT 0,"
            "rikaudate Date, cname varCHAR(50)NOT NULL, ridanwei char(50), yiji integer DEFAULT 0, weigei char(60),"
            "yibinho char(30), jisixio Date, ricutype integer, su integer DEFAULT 0, deisu integer DEFAULT 0,"
            "deisansu integer DEFAULT 0, baofeisu integer DEFAULT 0, danwei char(20), cusu integer DEFAULT 0,"
            "rucudawei char(30), wendu char(20), jihofei Numeric(8,2) DEFAULT 0, sofei Numeric(8,2) DEFAULT 0,"
            "wanli char(30), ridanho varCHAR(50) default '-', cudanho varCHAR(50) default '-', bazu varCHAR(50))"));
        for (const OldJournalCase& c : kOldJournal) {
            // Odd types form a second group with another vaccine, maker and batch and with a date
            // written 2013/5/3. Even types have dates from 2013-05-01 for type 0 to 2013-05-09 for
            // type 8.
            const bool second = c.ricutype % 2 == 1;
            old.exec(QStringLiteral("insert into rikau (yesnomain,rikaudate,cname,ridanwei,yiji,yibinho,jisixio,ricutype,su,deisu,"
                                    "baofeisu,deisansu,cusu,danwei,rucudawei,wendu,sofei,wanli,ridanho,cudanho,bazu) "
                                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {c.ricutype % 2, second ? QStringLiteral("2013/5/3") : QStringLiteral("2013-05-0%1").arg(c.ricutype % 9 + 1),
                      second ? QStringLiteral("卡介苗") : QStringLiteral("乙肝疫苗"),
                      second ? QStringLiteral("乙生物") : QStringLiteral("甲生物"), 1,
                      second ? QStringLiteral("K1") : QStringLiteral("H1"), QStringLiteral("2015-12-31"), c.ricutype,
                      c.su, c.deisu, c.baofeisu, c.deisansu, c.cusu, QStringLiteral("支"), QStringLiteral("城关镇"),
                      QVariant(), 12.5, QStringLiteral("  张三  "),
                      QStringLiteral("RI-%1").arg(c.ricutype), QStringLiteral("CU-%1").arg(c.ricutype),
                      QStringLiteral("r%1").arg(c.ricutype)});
        }
        // A remark longer than its declared size is carried whole.
        old.exec(QStringLiteral("update rikau set bazu=? where ricutype=9"), {QString(80, QChar(u'长'))});
        // Older users, categories and vaccine types; no journal rikau_n, no batch master, no contacts table.
        old.exec(QStringLiteral("CREATE TABLE WORDPASS (NAME CHAR(16) NOT NULL PRIMARY KEY, MIMA CHAR(20), jiexian integer DEFAULT 0,"
                                "cljiexian integer DEFAULT 0, cname varCHAR(50), wending varCHAR(50), danhan varCHAR(50),"
                                "JIANXIAN integer DEFAULT 0 NOT NULL, barname varCHAR(20))"));
        old.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian) values ('Admin','-',33554367)"));
        old.exec(QStringLiteral("CREATE TABLE sanbintype(ID INTEGER NOT NULL PRIMARY KEY, yimztye CHAR(50), clindex integer DEFAULT 0,"
                                "JIANXIAN integer DEFAULT 0 NOT NULL, bazu varCHAR(20))"));
        old.exec(QStringLiteral("insert into sanbintype (yimztye,clindex) values ('一类疫苗',0)"));
        old.exec(QStringLiteral("CREATE TABLE sanbintype_zi (ID INTEGER NOT NULL PRIMARY KEY, yimztye CHAR(50), cname CHAR(32),"
                                "clindex integer DEFAULT 0, JIANXIAN integer DEFAULT 0 NOT NULL, bazu varCHAR(20))"));
        old.exec(QStringLiteral("insert into sanbintype_zi (yimztye,cname) values ('一类疫苗','乙肝疫苗')"));
        // These tables are made in their current form. Tables of the schema that are not made in
        // this block have to be added by the start.
        for (const char* t : {"outkau", "PASS", "cukau", "zuxianqikau", "xanyimaojifa", "deihoau"})
            old.createCurrent(QLatin1String(t));
    }

    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();

    // Every table of the schema, with at least the columns a new database has.
    for (const QString& t : SchemaTableNames())
        ASSERT_TRUE(p.dm().ProbeTable(t)) << t.toStdString();
    // Read and kept now, because columnsOf asks DataModule1, which the fresh folder below takes
    // over.
    const QMap<QString, QStringList> upgraded = [] {
        QMap<QString, QStringList> m;
        for (const QString& t : SchemaTableNames())
            m[t] = columnsOf(t);
        return m;
    }();
    {
        TempProgramDir fresh(TempProgramDir::Start::FullStart);
        for (const QString& t : SchemaTableNames()) {
            if (t == QLatin1String("rikau"))
                continue;  // the old journal is only read, never upgraded
            // Checked in one direction only: an upgraded table may have columns that a new one
            // lacks, but it must not miss any.
            for (const QString& c : columnsOf(t))
                EXPECT_TRUE(upgraded[t].contains(c)) << t.toStdString() << "." << c.toStdString();
        }
    }
    // The folder's module again (the fresh folder replaced it).
    p.recreateModule(true);

    // Neither column existed in the old tables, so these values come from the upgrade: 0 for ctype
    // and "-" for sbazu.
    EXPECT_EQ(p.dm().query(QStringLiteral("select ctype from sanbintype")).value(0, 0).toLongLong(), 0);
    EXPECT_EQ(p.dm().query(QStringLiteral("select baoyin,sbazu from sanbintype_zi")).value(0, 1).toString(), QStringLiteral("-"));

    const ResultSet j = p.dm().query(QStringLiteral(
        "select ricutype,su,ricudanho,ridanwei,cname,yibinho,rikaudate,wendu,wanli,sofei,bazu,yesnomain,Postdate "
        "from rikau_n order by ID"));
    // Ten old rows must give ten new ones, the row with the unknown type 9 included. Ordered by ID
    // they keep the order of the table above, so index i serves for both.
    ASSERT_EQ(j.rowCount(), int(std::size(kOldJournal)));
    for (int i = 0; i < j.rowCount(); ++i) {
        const OldJournalCase& c = kOldJournal[i];
        const bool second = c.ricutype % 2 == 1;
        EXPECT_EQ(j.value(i, 0).toInt(), c.ricutype);
        EXPECT_EQ(j.value(i, 1).toInt(), c.wantSu) << "ricutype " << c.ricutype;
        EXPECT_EQ(j.value(i, 2).toString(), QLatin1String(c.wantNote)) << "ricutype " << c.ricutype;
        EXPECT_EQ(j.value(i, 3).toString(), second ? QStringLiteral("乙生物") : QStringLiteral("甲生物"));
        // 2013/5/3 is carried over as 2013-05-03; with month and day filled up to two digits,
        // dates held as text also sort as dates.
        EXPECT_EQ(j.value(i, 6).toString(),
                  second ? QStringLiteral("2013-05-03") : QStringLiteral("2013-05-0%1").arg(c.ricutype % 9 + 1));
        // The old rows had null here, and the migration turns it into "-". The next check shows
        // that the blanks around the name are trimmed.
        EXPECT_EQ(j.value(i, 7).toString(), QStringLiteral("-"));
        EXPECT_EQ(j.value(i, 8).toString(), QStringLiteral("张三"));
        EXPECT_DOUBLE_EQ(j.value(i, 9).toDouble(), 12.5);
        EXPECT_EQ(j.value(i, 11).toInt(), c.ricutype % 2);
        // The old journal had no such column, and the migration leaves it null instead of taking
        // rikaudate, as the upgrade of zuxianqikau does.
        EXPECT_TRUE(j.value(i, 12).isNull());
    }
    // SQLite does not enforce the length in varCHAR(50), so all 80 characters must arrive.
    EXPECT_EQ(j.value(int(std::size(kOldJournal)) - 1, 10).toString(), QString(80, QChar(u'长')));

    const ResultSet ci = p.dm().query(QStringLiteral("select cname,yibinho,ridanwei,danwei,yiji from rikau_ci order by ID"));
    // The ten rows hold just two pairs of name and batch, 乙肝疫苗 with H1 and 卡介苗 with K1. Each pair
    // gives one row, in the order in which it first appears.
    ASSERT_EQ(ci.rowCount(), 2);
    EXPECT_EQ(ci.value(0, 0).toString(), QStringLiteral("乙肝疫苗"));
    EXPECT_EQ(ci.value(0, 1).toString(), QStringLiteral("H1"));
    EXPECT_EQ(ci.value(0, 2).toString(), QStringLiteral("甲生物"));
    EXPECT_EQ(ci.value(0, 3).toString(), QStringLiteral("支"));
    EXPECT_EQ(ci.value(0, 4).toInt(), 1);
    EXPECT_EQ(ci.value(1, 0).toString(), QStringLiteral("卡介苗"));
    EXPECT_EQ(ci.value(1, 1).toString(), QStringLiteral("K1"));

    // The next start migrates nothing again.
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    // A second migration would append the ten rows again and make 20.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), qint64(std::size(kOldJournal)));
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Startup, AFailedMigrationLeavesNothingAndRunsAgainAtTheNextStart)
{
    OldFolder f;
    TempProgramDir& p = f.p;
    {
        OldDatabase old(p);
        // With rikau_ci missing, the start migrates the rows of rikau into rikau_n, although
        // rikau_n itself is already there in its current form.
        for (const QString& t : SchemaTableNames())
            if (t != QLatin1String("rikau_ci"))
                old.createCurrent(t);
        old.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian) values ('Admin','-',33554367)"));
        for (const char* name : {"乙肝疫苗", "坏苗", "卡介苗"})
            old.exec(QStringLiteral("insert into rikau (cname,yibinho,ricutype,su,rikaudate) values (?,'B1',1,10,'2013-01-01')"),
                     {QString::fromUtf8(name)});
        // Refuses one of the three rows, so the migration fails while the other two are
        // acceptable.
        old.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON rikau_n WHEN NEW.cname='坏苗' "
                                "BEGIN SELECT RAISE(ABORT,'row refused'); END"));
        // Tables probed after the batch master, and a column that an upgrade adds.
        for (const char* t : {"riDanHo", "yimaoqaokau", "Listfeiyi"})
            old.exec(QStringLiteral("drop table %1").arg(QLatin1String(t)));
        old.exec(QStringLiteral("drop table bijianfakau"));
        old.exec(QStringLiteral("create table bijianfakau (ID INTEGER NOT NULL PRIMARY KEY, cname varCHAR(50))"));
    }
    p.dm().DataModuleCreate();
    QStringList log = p.errorLogMessages();
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], QLatin1String(kCreatePrefix) + QStringLiteral("row refused"));
    // A failed migration is logged but is no reason to stop: the module stays connected, and the
    // later tables and columns are still made. A failed column upgrade, in contrast, ends the
    // sequence.
    EXPECT_TRUE(p.dm().startupStop().isEmpty());
    // The rest of the sequence ran.
    for (const char* t : {"riDanHo", "yimaoqaokau", "Listfeiyi"})
        EXPECT_TRUE(p.dm().ProbeTable(QLatin1String(t))) << t;
    EXPECT_TRUE(columnsOf(QStringLiteral("bijianfakau")).contains(QStringLiteral("bijianfabit")));
    // The batch master must be missing again, because its absence is what makes the next start
    // repeat the migration.
    EXPECT_FALSE(p.dm().ProbeTable(QStringLiteral("rikau_ci")));
    // A row left behind would be copied a second time by the next start, which has to end with
    // exactly 3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 0);
    EXPECT_FALSE(p.dm().inTransaction());

    p.dm().exec(QStringLiteral("drop trigger refuse"));
    p.removeErrorLog();
    p.recreateModule(false);
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_ci")), 3);
}

TEST(Startup, AddingTheMakerColumnFillsItFromTheBatchMaster)
{
    OldFolder f;
    TempProgramDir& p = f.p;
    {
        OldDatabase old(p);
        // The journal is written by hand below, without ridanwei, while the batch master is
        // current and supplies the makers.
        for (const QString& t : SchemaTableNames())
            if (t != QLatin1String("rikau_n"))
                old.createCurrent(t);
        old.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian) values ('Admin','-',33554367)"));
        old.exec(QStringLiteral("CREATE TABLE rikau_n (ID INTEGER NOT NULL PRIMARY KEY, cname varCHAR(50)NOT NULL, "
                                "yibinho char(30), ricutype integer, su integer DEFAULT 0, rikaudate Date)"));
        struct Row {
            const char* cname;
            const char* batch;
        };
        // B1 occurs under two vaccines and 乙肝疫苗 has two batches, so neither name nor batch alone
        // finds the right maker.
        for (const Row& r : {Row{"乙肝疫苗", "B1"}, Row{"乙肝疫苗", "B2"}, Row{"卡介苗", "B1"}, Row{"乙肝疫苗", "B1"}})
            old.exec(QStringLiteral("insert into rikau_n (cname,yibinho,ricutype,su) values (?,?,1,5)"),
                     {QString::fromUtf8(r.cname), QLatin1String(r.batch)});
        old.exec(QStringLiteral("insert into rikau_ci (cname,yibinho,ridanwei) values ('乙肝疫苗','B1','甲生物')"));
        old.exec(QStringLiteral("insert into rikau_ci (cname,yibinho,ridanwei) values ('乙肝疫苗','B2','')"));
        old.exec(QStringLiteral("insert into rikau_ci (cname,yibinho,ridanwei) values ('卡介苗','B1','乙生物')"));
    }
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    const ResultSet r = p.dm().query(QStringLiteral("select ridanwei from rikau_n order by ID"));
    ASSERT_EQ(r.rowCount(), 4);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("甲生物"));
    // The batch master knows B2 but has an empty maker for it, which becomes "-" in the journal.
    EXPECT_EQ(r.value(1, 0).toString(), QStringLiteral("-"));
    // The same batch B1 as in the first row, but the other vaccine and therefore the other maker.
    EXPECT_EQ(r.value(2, 0).toString(), QStringLiteral("乙生物"));
    EXPECT_EQ(r.value(3, 0).toString(), QStringLiteral("甲生物"));
}

TEST(Startup, AJournalWithoutTheMakerColumnIsMigratedAndThenFilled)
{
    OldFolder f;
    TempProgramDir& p = f.p;
    {
        OldDatabase old(p);
        // The old and the new journal are written by hand below and the batch master is left out,
        // so this start has both a migration and a missing column to deal with.
        for (const QString& t : SchemaTableNames())
            if (t != QLatin1String("rikau_n") && t != QLatin1String("rikau_ci") && t != QLatin1String("rikau"))
                old.createCurrent(t);
        old.exec(QStringLiteral("insert into WORDPASS (NAME,MIMA,jiexian) values ('Admin','-',33554367)"));
        // Most later columns are missing from this old journal, so the migration must not depend
        // on them.
        old.exec(QStringLiteral("CREATE TABLE rikau (ID INTEGER NOT NULL PRIMARY KEY, cname varCHAR(50)NOT NULL, "
                                "ridanwei char(50), yibinho char(30), ricutype integer, su integer DEFAULT 0, "
                                "cusu integer DEFAULT 0, rikaudate Date)"));
        old.exec(QStringLiteral("insert into rikau (cname,ridanwei,yibinho,ricutype,su,rikaudate) "
                                "values ('乙肝疫苗','甲生物','B1',1,10,'2013-01-01')"));
        old.exec(QStringLiteral("insert into rikau (cname,ridanwei,yibinho,ricutype,cusu,rikaudate) "
                                "values ('乙肝疫苗','甲生物','B1',3,4,'2013-01-02')"));
        // The journal as a version before the maker column left it, still empty.
        old.exec(QStringLiteral("CREATE TABLE rikau_n (ID INTEGER NOT NULL PRIMARY KEY, bianho char(30) default '-',"
                                "yesnomain integer DEFAULT 0, rikaudate Date, cname varCHAR(50)NOT NULL, barcode char(32),"
                                "yibinho char(30), jisixio Date, ricutype integer, su integer DEFAULT 0, rucudawei char(30),"
                                "cuwanli char(30), wendu char(20)default '-', jihofei Numeric(8,2) DEFAULT 0,"
                                "sofei Numeric(8,2) DEFAULT 0, yesfei Numeric(8,2) DEFAULT 0, yesshaoed integer DEFAULT 0,"
                                "wanli char(30), yindex integer DEFAULT 0, xainzhenyindex integer DEFAULT 0,"
                                "ricudanho varCHAR(50) default '-', cuyaoji integer DEFAULT 0, yesxian integer DEFAULT 0,"
                                "Postdate Date, bazu varCHAR(50))"));
    }
    p.dm().DataModuleCreate();
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
    const ResultSet r = p.dm().query(QStringLiteral("select su,ridanwei from rikau_n order by ID"));
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(0, 0).toLongLong(), 10);
    // Type 3 goes out, so its cusu of 4 arrives as -4.
    EXPECT_EQ(r.value(1, 0).toLongLong(), -4);
    // When the rows were copied, rikau_n had no column for the maker. The value passes through
    // rikau_ci, which the migration fills, and reaches the journal when ridanwei is added
    // afterwards.
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("甲生物"));
    EXPECT_EQ(r.value(1, 1).toString(), QStringLiteral("甲生物"));
    // Both rows have the same name, maker and batch, so they share one entry.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_ci")), 1);
}

// ---- skin -----------------------------------------------------------------------------------------

namespace {

struct RecordingSkin : SkinAttacher {
    QStringList files, passwords;
    bool fail = false;
    void attach(const QString& skinFile, const QString& password) override
    {
        // Recorded before the throw, so that a failing attach still shows which file and password
        // it was given.
        files << skinFile;
        passwords << password;
        if (fail)
            throw std::runtime_error("skin engine failed");
    }
};

}  // namespace

// The journal's own indexes as the schema has them, and its lookup indexes by name and SQL text.
QMap<QString, QString> journalIndexes()
{
    // A QMap keeps its keys sorted, so two results compare equal whatever order the indexes were
    // made in.
    QMap<QString, QString> m;
    const ResultSet r = DataModule1->query(
        QStringLiteral("select name, sql from sqlite_master where type='index' and tbl_name='rikau_n'"));
    for (int i = 0; i < r.rowCount(); ++i)
        m.insert(r.value(i, 0).toString(), r.value(i, 1).toString());
    return m;
}

TEST(Startup, AnOlderJournalGainsItsLookupIndexesAtTheNextStart)
{
    TempProgramDir p(TempProgramDir::Start::FullStart);
    // What a new database has is the measure for the repaired ones below.
    const QMap<QString, QString> made = journalIndexes();
    const QMap<QString, QString> part{
        {"rikau_n_IDX1", "CREATE INDEX rikau_n_IDX1 ON rikau_n (cname)"},
        {"rikau_n_yibinho", "CREATE INDEX rikau_n_yibinho ON rikau_n (yibinho)"},
        {"rikau_n_rucudawei", "CREATE INDEX rikau_n_rucudawei ON rikau_n (rucudawei)"},
        {"rikau_n_ricutype", "CREATE INDEX rikau_n_ricutype ON rikau_n (ricutype)"}};
    for (auto it = part.begin(); it != part.end(); ++it)
        EXPECT_EQ(made.value(it.key()), it.value()) << it.key().toStdString();
    // Nine names in sorted order, capital letters first: the four checked above and five more,
    // which the loop below drops and expects back.
    EXPECT_EQ(made.keys(), (QStringList{"rikau_n_IDX1", "rikau_n_cname_date", "rikau_n_kind_cname", "rikau_n_ricudanho",
                                        "rikau_n_ricutype", "rikau_n_ricutype_date_note", "rikau_n_rucudawei",
                                        "rikau_n_unit_kind_date", "rikau_n_yibinho"}));

    // As an older version left it: none of the lookup indexes, or the one on type and date alone.
    for (const bool older : {false, true}) {
        for (const char* ix : {"rikau_n_cname_date", "rikau_n_ricudanho", "rikau_n_ricutype_date_note",
                               "rikau_n_unit_kind_date", "rikau_n_kind_cname"})
            DataModule1->exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(ix)));
        // In the second pass this index stands in for the longer one on type, date and note. It
        // has to disappear at the start, as the new map does not contain it.
        if (older)
            DataModule1->exec(QStringLiteral("CREATE INDEX rikau_n_ricutype_date ON rikau_n (ricutype, rikaudate)"));
        addJournalRow(JournalRow());
        p.recreateModule(false);
        p.dm().DataModuleCreate();
        EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
        // Names and SQL texts must both agree, so an index under the right name but on other
        // columns would fail as well.
        EXPECT_EQ(journalIndexes(), made) << (older ? "older" : "none");
    }
    // One row was added in each of the two passes, and neither start may lose one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 2);
}

TEST(Startup, SkinChosenOrDefaultIsAttachedAndItsFailuresAreSilent)
{
    const QString defaultSkin = QStringLiteral("skinshe/默认皮肤.she");
    struct Case {
        const char* name;
        bool chosen;
        bool defaultExists;
        bool fail;
        const char* want;  // relative to the folder; null: no attach
    };
    // A chosen skin goes before the default. Its file is not written in this test, so the path is
    // passed on without the file being there, whereas the default is attached only if it exists.
    const Case cases[] = {
        {"chosen", true, true, false, "skinshe/蓝色.she"},
        {"default", false, true, false, "skinshe/默认皮肤.she"},
        {"none", false, false, false, nullptr},
        {"failing engine", true, false, true, "skinshe/蓝色.she"},
    };
    for (const Case& c : cases) {
        TempProgramDir p(TempProgramDir::Start::NoDatabase);
        if (c.chosen) {
            // The block ends the life of the ini object before the start reads the settings.
            TMyIniFile ini(settings::filePath(), tfUnicode);
            settings::writeStystrshe(ini, p.path(QStringLiteral("skinshe/蓝色.she")));
        }
        if (c.defaultExists)
            p.writeFile(defaultSkin, "QWidget {}");
        RecordingSkin skin;
        skin.fail = c.fail;
        // The attacher has to be set before the start, since DataModuleCreate is what calls it.
        p.dm().setSkinAttacher(&skin);
        p.dm().DataModuleCreate();
        if (c.want) {
            ASSERT_EQ(skin.files.size(), 1) << c.name;
            EXPECT_EQ(skin.files[0], p.path(QString::fromUtf8(c.want))) << c.name;
            // The skin is opened with the folder's database key as its password.
            EXPECT_EQ(skin.passwords[0], p.key()) << c.name;
        } else {
            EXPECT_TRUE(skin.files.isEmpty()) << c.name;
        }
        // Holds for the throwing engine too: its exception neither stops the start nor reaches the
        // log.
        EXPECT_TRUE(p.dm().connected()) << c.name;
        EXPECT_TRUE(p.errorLogLines().isEmpty()) << c.name;
    }
}

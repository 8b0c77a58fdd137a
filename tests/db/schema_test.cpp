/*
 * Checks the tables and indexes that the schema creators make, by reading them back from
 * sqlite_master and comparing them with a golden dump, with SchemaTableNames or with rows inserted
 * by the test. Each test starts from its own TempProgramDir; count() asks the global DataModule1,
 * while schemaDump and tableNames take the connection to look at. schemaDump turns a whole schema
 * into text and blocksOf cuts one table's part out of such text, so the copied journal can be
 * compared with the golden original. Refused statements are checked twice, by the returned false
 * and by the folder's error log.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "db/schema.h"
#include "support/tempprogram.h"

namespace {

// Every table and index in creation order, with its stored text and, for tables, its columns.
QString schemaDump(SqliteDb& db)
{
    QStringList out;
    const ResultSet objects =
        db.query(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by rowid"));
    for (int r = 0; r < objects.rowCount(); ++r) {
        const QString type = objects.value(r, 0).toString();
        const QString name = objects.value(r, 1).toString();
        if (type == QLatin1String("table")) {
            out << QStringLiteral("table ") + name;
            out << QStringLiteral("  sql ") + objects.value(r, 3).toString();
            const ResultSet cols = db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
            for (int c = 0; c < cols.rowCount(); ++c) {
                const QVariant dflt = cols.value(c, QStringLiteral("dflt_value"));
                // One arg call with six values replaces all markers in a single pass; with chained
                // calls a %1 inside a default would itself be taken for a marker.
                out << QStringLiteral("  col %1 %2 | %3 | notnull=%4 default=%5 pk=%6")
                           .arg(cols.value(c, QStringLiteral("cid")).toString(),
                                cols.value(c, QStringLiteral("name")).toString(),
                                cols.value(c, QStringLiteral("type")).toString(),
                                cols.value(c, QStringLiteral("notnull")).toString(),
                                dflt.isNull() ? QStringLiteral("NULL") : dflt.toString(),
                                cols.value(c, QStringLiteral("pk")).toString());
            }
        } else {
            // Indexes that the engine makes for UNIQUE and non-integer keys have no text.
            const QVariant sql = objects.value(r, 3);
            out << type + QLatin1Char(' ') + name + QStringLiteral(" on ") + objects.value(r, 2).toString();
            out << QStringLiteral("  sql ") + (sql.isNull() ? QStringLiteral("NULL") : sql.toString());
        }
    }
    // The dump ends with a line end, and so must the golden file, because the two are compared as
    // whole texts.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The lines of a dump that describe one table and the indexes on it.
QString blocksOf(const QString& dump, const QString& table)
{
    QStringList out;
    bool inside = false;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        // An unindented line decides for itself and for the indented lines under it. Names match
        // whole: " on rikau_nList" does not end with " on rikau_n". The empty string that split
        // yields after the last line end matches neither test, so it closes the block and is not
        // output.
        if (!line.startsWith(QLatin1Char(' ')))
            inside = line == QStringLiteral("table ") + table
                     || (line.startsWith(QStringLiteral("index ")) && line.endsWith(QStringLiteral(" on ") + table));
        if (inside)
            out << line;
    }
    return out.join(QLatin1Char('\n'));
}

QStringList tableNames(SqliteDb& db)
{
    QStringList names;
    const ResultSet r = db.query(QStringLiteral("select name from sqlite_master where type='table' order by rowid"));
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.value(i, 0).toString();
    return names;
}

// Reads the first cell of the first row, so the statement must yield a row, as select count(*)
// does even for an empty table.
qint64 count(const QString& sql)
{
    return DataModule1->query(sql).value(0, 0).toLongLong();
}

}  // namespace

TEST(Schema, FullSchemaMatchesTheGoldenDump)
{
    TempProgramDir p;
    // The Locked temporary lives until the end of the full expression, so it is there for the
    // whole run of schemaDump. A reference from db() kept in a variable would outlive it.
    const QString actual = schemaDump(TDataModule1::Locked(p.dm()).db());
    QFile golden(QStringLiteral(QM_SOURCE_DIR "/tests/db/schema_golden.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // A mismatch leaves the whole actual dump in the working directory. If that file cannot be
    // opened the test goes on, since the comparison below reports the difference anyway.
    if (actual != expected) {
        QFile dump(QStringLiteral("schema_actual.txt"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(actual.toUtf8());
    }
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
    EXPECT_TRUE(p.errorLogLines().isEmpty()) << p.errorLogLines().join('\n').toStdString();
}

TEST(Schema, TwentyNineTablesInCreationOrderWithoutTheResortTable)
{
    TempProgramDir p;
    const QStringList names = tableNames(TDataModule1::Locked(p.dm()).db());
    // The number stands apart from SchemaTableNames: a table added to both the list and the
    // creators passes the next check but fails here.
    EXPECT_EQ(names.size(), 29);
    EXPECT_EQ(names, SchemaTableNames());
    EXPECT_FALSE(names.contains(QStringLiteral("rikau_nList")));
    EXPECT_EQ(names.first(), QStringLiteral("rikau"));
    EXPECT_EQ(names.last(), QStringLiteral("Listfeiyi"));
}

TEST(Schema, DefaultCategoriesOnlyWhenAsked)
{
    TempProgramDir p;
    const ResultSet r = p.dm().query(QStringLiteral("select yimztye, clindex, ctype, bazu from sanbintype order by ID"));
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("一类疫苗"));
    EXPECT_EQ(r.value(0, 1).toLongLong(), 0);
    EXPECT_EQ(r.value(0, 2).toLongLong(), 0);
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("免费疫苗"));
    EXPECT_EQ(r.value(1, 0).toString(), QStringLiteral("二类疫苗"));
    EXPECT_EQ(r.value(1, 1).toLongLong(), 1);
    EXPECT_EQ(r.value(1, 2).toLongLong(), 1);
    EXPECT_EQ(r.value(1, 3).toString(), QStringLiteral("收费疫苗"));

    TempProgramDir bare(TempProgramDir::Start::NoDatabase);
    ASSERT_TRUE(bare.dm().CreatedataBaseFile(bare.databasePath()));
    // With true the creators make the same 29 tables but leave out the two default category rows.
    CreateAllTables(true);
    EXPECT_EQ(tableNames(TDataModule1::Locked(bare.dm()).db()).size(), 29);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 0);
}

TEST(Schema, SecondCreationOnlyLogsAndAddsTheDefaultRowsAgain)
{
    TempProgramDir p;
    const QString before = schemaDump(TDataModule1::Locked(p.dm()).db());
    // The tables exist already, so nothing in the schema changes, but the two category rows are
    // inserted once more: 2 become 4.
    CreateAllTables(false);
    EXPECT_EQ(schemaDump(TDataModule1::Locked(p.dm()).db()), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 4);

    // Every CREATE TABLE and CREATE INDEX fails once; the inserts and BEGIN/COMMIT succeed.
    int creates = 0;
    // Only texts that begin with CREATE are expected to fail, and counting them here lets the
    // expected number follow the schema.
    for (const QString& t : SchemaTableNames())
        for (const QString& s : TableCreateTexts(t, true))
            creates += s.startsWith(QStringLiteral("CREATE ")) ? 1 : 0;
    const QStringList msgs = p.errorLogMessages();
    ASSERT_EQ(msgs.size(), creates);
    for (const QString& m : msgs)
        EXPECT_TRUE(m.startsWith(QStringLiteral("JVUibQuexe1: "))) << m.toStdString();
    EXPECT_TRUE(msgs.first().contains(QStringLiteral("already exists"))) << msgs.first().toStdString();
    EXPECT_FALSE(p.dm().inTransaction());
}

TEST(Schema, MissingTablesAreAddedAndOthersKept)
{
    TempProgramDir p;
    // This row shows later that creators run over an existing table neither replace nor empty it.
    addJournalRow(JournalRow());
    p.dm().exec(QStringLiteral("drop table zhozorizi"));
    CreateAllTables(true);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where name='zhozorizi'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from rikau_n")), 1);
}

TEST(Schema, OneTableCreatorAlone)
{
    TempProgramDir p;
    p.dm().exec(QStringLiteral("drop table sanbintype"));
    // Making one table brings its default rows too, hence the 2 rows after the drop.
    EXPECT_TRUE(CreateTable(QStringLiteral("sanbintype")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sanbintype")), 2);
    // An unknown name gives false and an empty list of texts. SQLite itself ignores case in table
    // names, but this lookup does not.
    EXPECT_FALSE(CreateTable(QStringLiteral("nosuchtable")));
    EXPECT_FALSE(CreateTable(QStringLiteral("RIKAU_N")));  // names are exact
    EXPECT_TRUE(TableCreateTexts(QStringLiteral("nosuchtable")).isEmpty());
}

TEST(Schema, ResortTableIsTheJournalUnderItsOwnName)
{
    TempProgramDir p;
    Createrikau_nList();
    // The golden journal's table and indexes, renamed, are what the engine now holds for the copy.
    QFile golden(QStringLiteral(QM_SOURCE_DIR "/tests/db/schema_golden.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QString expected = blocksOf(QString::fromUtf8(golden.readAll()), QStringLiteral("rikau_n"));
    // An empty excerpt would equal the excerpt of a dump without the copy, and the comparison
    // would pass with nothing compared.
    ASSERT_FALSE(expected.isEmpty());
    // This renames the indexes and the SQL texts too: rikau_n_IDX1 becomes rikau_nList_IDX1. The
    // replacement goes on behind each inserted text, so the rikau_n inside rikau_nList is not
    // replaced again.
    expected.replace(QStringLiteral("rikau_n"), QStringLiteral("rikau_nList"));
    EXPECT_EQ(blocksOf(schemaDump(TDataModule1::Locked(p.dm()).db()), QStringLiteral("rikau_nList")).toStdString(),
              expected.toStdString());

    // The table's own entry has its name in tbl_name as well: 1 table and 4 indexes make 5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where tbl_name='rikau_nList'")), 5);
    const ResultSet idx = p.dm().query(
        QStringLiteral("select name from sqlite_master where type='index' and tbl_name='rikau_nList' order by rowid"));
    ASSERT_EQ(idx.rowCount(), 4);
    EXPECT_EQ(idx.value(0, 0).toString(), QStringLiteral("rikau_nList_IDX1"));
    EXPECT_EQ(idx.value(3, 0).toString(), QStringLiteral("rikau_nList_ricutype"));
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

TEST(Schema, NoteNumbersAreUnique)
{
    TempProgramDir p;
    for (const char* t : {"riDanHo", "cuDanHo", "deihoDanHo"}) {
        const QString ins = QStringLiteral("insert into %1 (DanHo) values (?)").arg(QLatin1String(t));
        EXPECT_TRUE(p.dm().JVUibQuexe1(ins, QVariantList{QStringLiteral("CU2024011501")})) << t;
        EXPECT_FALSE(p.dm().JVUibQuexe1(ins, QVariantList{QStringLiteral("CU2024011501")})) << t;
        EXPECT_TRUE(p.dm().JVUibQuexe1(ins, QVariantList{QStringLiteral("CU2024011502")})) << t;
        EXPECT_FALSE(p.dm().JVUibQuexe1(ins, QVariantList{QVariant()})) << t;  // NOT NULL
    }
    // Two refused inserts, the repeated number and the null, in each of 3 tables make 6 lines; the
    // accepted ones log nothing.
    EXPECT_EQ(p.errorLogLines().size(), 6);
}

TEST(Schema, JournalRowDefaults)
{
    TempProgramDir p;
    p.dm().exec(QStringLiteral("insert into rikau_n (cname) values (?)"), {QStringLiteral("乙肝疫苗")});
    const ResultSet r = p.dm().query(QStringLiteral("select * from rikau_n"));
    ASSERT_EQ(r.rowCount(), 1);
    for (const char* c : {"ricudanho", "bianho", "ridanwei", "wendu"})
        EXPECT_EQ(r.field(QLatin1String(c)).toString(), QStringLiteral("-")) << c;
    for (const char* c : {"su", "yesnomain", "yesshaoed", "yindex", "xainzhenyindex", "cuyaoji", "yesxian"}) {
        // The type is checked beside the value because null and many texts also convert to 0.
        EXPECT_EQ(r.field(QLatin1String(c)).typeId(), QMetaType::LongLong) << c;
        EXPECT_EQ(r.field(QLatin1String(c)).toLongLong(), 0) << c;
    }
    for (const char* c : {"jihofei", "sofei", "yesfei"}) {
        EXPECT_EQ(r.field(QLatin1String(c)).typeId(), QMetaType::Double) << c;
        EXPECT_EQ(r.field(QLatin1String(c)).toDouble(), 0.0) << c;
    }
    for (const char* c : {"rikaudate", "jisixio", "ricutype", "bazu", "Postdate"})
        EXPECT_TRUE(r.field(QLatin1String(c)).isNull()) << c;
    EXPECT_EQ(r.field(QStringLiteral("ID")).toLongLong(), 1);
    EXPECT_FALSE(p.dm().JVUibQuexe1(QStringLiteral("insert into rikau_n (su) values (1)")));  // cname NOT NULL
}

TEST(Schema, CreationOnAnotherConnection)
{
    TempProgramDir p;
    SqliteDb other;
    other.open(p.path(QStringLiteral("data/copy.dat")), p.key().toLatin1(), true);
    // The module's own database already has these tables, so a statement sent there by mistake
    // would fail with "already exists" and show in the error log, which must stay empty.
    CreateAllTables(true, &other);
    EXPECT_EQ(tableNames(other).size(), 29);
    EXPECT_EQ(other.query(QStringLiteral("select count(*) from sanbintype")).value(0, 0).toLongLong(), 0);
    EXPECT_FALSE(other.inTransaction());
    EXPECT_TRUE(p.errorLogLines().isEmpty());
}

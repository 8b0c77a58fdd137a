/*
 * Holds the table definitions as data and turns them into SQL texts that run one at a time.
 * buildTables puts the definitions together from shared column and index lists or from literals of
 * their own, tables() keeps the result for the life of the process, and createTexts flattens one
 * definition into its statements. The public functions look a definition up by name or walk the
 * whole list, then hand the texts to the runner of DataModule1. Creating tables therefore needs
 * DataModule1 to exist, while listing names or texts does not.
 */
#include "db/schema.h"

#include <QHash>

#include "db/dataModuleUnit1.h"

namespace {

// buildTables fills this by position, so the order of the fields is also the order inside its
// braces. A field put anywhere but at the end shifts the values of the initialisers that follow
// it.
struct TableDef {
    QString name;
    // False writes "sanbintype(" where true writes "rikau (". SQL reads both alike, but SQLite
    // keeps the statement's text in sqlite_master, so the spelling stays visible in the stored
    // schema.
    bool blankBeforeParen = true;
    QStringList columns;  // "name declared-type", as created
    // The suffix is joined to the table name because index names are unique per database in
    // SQLite, not per table: rikau_IDX1 and outkau_IDX1 can both exist, a bare _IDX1 only once.
    QList<QPair<QString, QString>> indexes;  // suffix after the table name, column
    QStringList after;  // statements run after the indexes (default rows)
};

// INTEGER PRIMARY KEY makes ID an alias of SQLite's rowid, so an insert that leaves ID out gets a
// number assigned. The default rows of sanbintype count on this. With INT in place of INTEGER the
// alias would be gone, and NOT NULL would reject such inserts.
const QString kId = QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY");

// The 48-column layout that rikau and six work tables share.
enum class Wide { Rikau, Staged, RiLisi, Deihoau, Outkau, Sanyuoutkau };

// Builds one list from top to bottom and branches only where a variant differs, so the position of
// each << is the position of the column in the table. SQL that works by position, such as an
// INSERT without a column list, depends on this order; moving a line changes the layout of newly
// created tables only.
QStringList wideColumns(Wide w)
{
    const bool staged = w == Wide::Staged;
    // Staged, Deihoau and Outkau declare cusu without a default, so an insert that omits it stores
    // NULL there but 0 in Rikau and RiLisi. For Sanyuoutkau the flag is false but never read,
    // since that variant skips the column.
    const bool noCusuDefault = staged || w == Wide::Deihoau || w == Wide::Outkau;
    const bool charNoteNumbers = w == Wide::Outkau || w == Wide::Sanyuoutkau;
    // Used for both ridanho and cudanho. SQLite does not enforce the length and treats char and
    // varCHAR alike as text, so the two spellings differ in the stored schema, not in how values
    // behave.
    const QString noteType = charNoteNumbers ? QStringLiteral("char(50) default '-'") : QStringLiteral("varCHAR(50) default '-'");

    QStringList c;
    c << kId
      << QStringLiteral("bianho char(30) default '-'")
      << QStringLiteral("yesnomain integer DEFAULT 0")
      << QStringLiteral("rikaudate Date")
      << QStringLiteral("cname varCHAR(50)NOT NULL")
      << QStringLiteral("barcode char(32)")
      << QStringLiteral("ridanwei char(50)")
      << QStringLiteral("yiji integer DEFAULT 0")
      << QStringLiteral("weigei char(60)")
      << QStringLiteral("yibinho char(30)")
      << QStringLiteral("jisixio Date")
      << QStringLiteral("biweiho char(50)")
      << QStringLiteral("bijianfa char(50)")
      << QStringLiteral("ricutype integer")
      << QStringLiteral("su integer DEFAULT 0")
      << QStringLiteral("deisu integer DEFAULT 0")
      << QStringLiteral("deisansu integer DEFAULT 0")
      << QStringLiteral("baofeisu integer DEFAULT 0")
      << QStringLiteral("danwei char(20)");
    // Sanyuoutkau leaves cusu out, which gives it 47 columns where the other variants have 48.
    // From here on its columns sit one position earlier than in the other variants.
    if (w != Wide::Sanyuoutkau)
        c << (noCusuDefault ? QStringLiteral("cusu integer") : QStringLiteral("cusu integer DEFAULT 0"));
    c << QStringLiteral("ricuyes integer")
      << QStringLiteral("rucudawei char(30)")
      << QStringLiteral("sanyu integer DEFAULT 0")
      << QStringLiteral("lanrisu integer DEFAULT 0")
      << QStringLiteral("lancusu integer DEFAULT 0")
      << QStringLiteral("weifan integer DEFAULT 0")
      << QStringLiteral("dates Date")
      << QStringLiteral("cuwanli char(30)")
      << (staged ? QStringLiteral("wendu char(20)") : QStringLiteral("wendu char(20)default '-'"))
      << QStringLiteral("jihofei Numeric(8,2) DEFAULT 0")
      << QStringLiteral("sofei Numeric(8,2) DEFAULT 0")
      << QStringLiteral("xiji Numeric(8,2) DEFAULT 0")
      << QStringLiteral("yesfei Numeric(8,2) DEFAULT 0")
      << QStringLiteral("yesshaoed integer DEFAULT 0");
    // The same column goes to one of two places: directly after yesshaoed, or, for Staged, six
    // columns later, after yesxian. The two conditions below are opposites, so it is added exactly
    // once; a second copy would make CREATE TABLE fail with a duplicate column.
    const QString wanli = QStringLiteral("wanli char(30)");
    if (!staged)
        c << wanli;
    c << QStringLiteral("yindex integer DEFAULT 0")
      << QStringLiteral("xainzhenyindex integer DEFAULT 0")
      << QStringLiteral("ridanho ") + noteType
      << QStringLiteral("cudanho ") + noteType
      << QStringLiteral("cuyaoji integer DEFAULT 0")
      << QStringLiteral("yesxian integer DEFAULT 0");
    if (staged)
        c << wanli;
    c << QStringLiteral("zi integer DEFAULT 0")
      << QStringLiteral("xiaohe integer DEFAULT 0")
      << QStringLiteral("dahe integer DEFAULT 0")
      << QStringLiteral("daxian integer DEFAULT 0");
    const QString baozhang = QStringLiteral("baozhang varCHAR(50) default '-'");
    const QString postdate = QStringLiteral("Postdate Date");
    // RiLisi has Postdate before baozhang and the other variants have them the other way round.
    // Copying rows between riLisikau and a sibling by position would put the date into the text
    // column, so such a copy has to name its columns.
    if (w == Wide::RiLisi)
        c << postdate << baozhang;
    else
        c << baozhang << postdate;
    c << QStringLiteral("bazu varCHAR(50)");
    return c;
}

// These fit any table that has cname, yibinho and rucudawei. An index on a missing column makes
// its CREATE INDEX fail, which is why tables without rucudawei use a shorter list in buildTables.
const QList<QPair<QString, QString>> kWideIndexes = {
    {QStringLiteral("_IDX1"), QStringLiteral("cname")},
    {QStringLiteral("_yibinho"), QStringLiteral("yibinho")},
    {QStringLiteral("_rucudawei"), QStringLiteral("rucudawei")},
};

// Shared by rikau_n and rikau_nList. Because both get the same 26 columns in the same order, rows
// can go from one to the other without naming columns, and a column added here reaches both. The
// note number is one column here, ricudanho, where the wide layout has ridanho and cudanho.
QStringList journalColumns()
{
    return {kId,
            QStringLiteral("bianho char(30) default '-'"),
            QStringLiteral("ridanwei char(50) default '-'"),
            QStringLiteral("yesnomain integer DEFAULT 0"),
            QStringLiteral("rikaudate Date"),
            QStringLiteral("cname varCHAR(50)NOT NULL"),
            QStringLiteral("barcode char(32)"),
            QStringLiteral("yibinho char(30)"),
            QStringLiteral("jisixio Date"),
            QStringLiteral("ricutype integer"),
            QStringLiteral("su integer DEFAULT 0"),
            QStringLiteral("rucudawei char(30)"),
            QStringLiteral("cuwanli char(30)"),
            QStringLiteral("wendu char(20)default '-'"),
            QStringLiteral("jihofei Numeric(8,2) DEFAULT 0"),
            QStringLiteral("sofei Numeric(8,2) DEFAULT 0"),
            QStringLiteral("yesfei Numeric(8,2) DEFAULT 0"),
            QStringLiteral("yesshaoed integer DEFAULT 0"),
            QStringLiteral("wanli char(30)"),
            QStringLiteral("yindex integer DEFAULT 0"),
            QStringLiteral("xainzhenyindex integer DEFAULT 0"),
            QStringLiteral("ricudanho varCHAR(50) default '-'"),
            QStringLiteral("cuyaoji integer DEFAULT 0"),
            QStringLiteral("yesxian integer DEFAULT 0"),
            QStringLiteral("Postdate Date"),
            QStringLiteral("bazu varCHAR(50)")};
}

// The three wide indexes plus one on ricutype, so a journal table produces five statements: the
// table and four indexes.
const QList<QPair<QString, QString>> kJournalIndexes = {
    {QStringLiteral("_IDX1"), QStringLiteral("cname")},
    {QStringLiteral("_yibinho"), QStringLiteral("yibinho")},
    {QStringLiteral("_rucudawei"), QStringLiteral("rucudawei")},
    {QStringLiteral("_ricutype"), QStringLiteral("ricutype")},
};

// PASS is built with false and has 8 columns; WORDPASS is built with true and has 9. The extra
// cname lands between cljiexian and wending, not at the end, so wending and the columns after it
// have different positions in the two tables.
QStringList userColumns(bool withCname)
{
    // NAME is a text key here and there is no ID column, so two rows with the same name are
    // rejected by the primary key. The comparison is case-sensitive by SQLite's default collation.
    QStringList c{QStringLiteral("NAME CHAR(16) NOT NULL PRIMARY KEY"), QStringLiteral("MIMA CHAR(20)"),
                  QStringLiteral("jiexian integer DEFAULT 0"), QStringLiteral("cljiexian integer DEFAULT 0")};
    if (withCname)
        c << QStringLiteral("cname varCHAR(50)");
    c << QStringLiteral("wending varCHAR(50)") << QStringLiteral("danhan varCHAR(50)")
      << QStringLiteral("JIANXIAN integer DEFAULT 0 NOT NULL") << QStringLiteral("barname varCHAR(20)");
    return c;
}

QStringList noteNumberColumns()
{
    // UNIQUE makes SQLite build an index of its own for DanHo, so the tables with this layout list
    // no further index. It also makes a second insert of the same number fail.
    return {kId, QStringLiteral("DanHo CHAR(50)UNIQUE NOT NULL")};
}

QStringList listfeiyiColumns()
{
    QStringList c{kId, QStringLiteral("danName char(30) default '-'")};
    // Adds a1 to a12: for i = 1, arg turns "a%1 char(30) default '-'" into "a1 char(30) default
    // '-'". With the two columns before the loop and bazu after it, the table has 15 columns.
    for (int i = 1; i <= 12; ++i)
        c << QStringLiteral("a%1 char(30) default '-'").arg(i);
    c << QStringLiteral("bazu varCHAR(50)");
    return c;
}

// The order of the append calls is the order in which CreateAllTables creates the tables and
// SchemaTableNames reports them. No definition refers to another table, so the order carries no
// dependency between them.
QList<TableDef> buildTables()
{
    // Keeps the short index lists below readable. The order is suffix first, then column; both are
    // plain strings, so swapped arguments would compile and only fail when the index is created.
    const auto idx = [](const char* suffix, const char* column) {
        return QPair<QString, QString>(QString::fromLatin1(suffix), QString::fromLatin1(column));
    };
    const auto cnameYibinho = QList<QPair<QString, QString>>{idx("_IDX1", "cname"), idx("_yibinho", "yibinho")};
    const auto cnameOnly = QList<QPair<QString, QString>>{idx("_IDX1", "cname")};

    QList<TableDef> t;
    // For this entry createTexts gives four statements, the first starting with "CREATE TABLE
    // rikau (ID INTEGER NOT NULL PRIMARY KEY," and the second being "CREATE INDEX rikau_IDX1 ON
    // rikau (cname)".
    t.append({QStringLiteral("rikau"), true, wideColumns(Wide::Rikau), kWideIndexes, {}});
    t.append({QStringLiteral("outkau"), true, wideColumns(Wide::Outkau), kWideIndexes, {}});
    t.append({QStringLiteral("PASS"), true, userColumns(false), {}, {}});
    t.append({QStringLiteral("WORDPASS"), true, userColumns(true), {}, {}});
    t.append({QStringLiteral("danweiname"), true,
              {kId, QStringLiteral("cname varCHAR(50)NOT NULL"), QStringLiteral("danweiName varCHAR(150)"),
               QStringLiteral("tifai varCHAR(50)"), QStringLiteral("sotifai varCHAR(50)"), QStringLiteral("QQ varCHAR(30)"),
               QStringLiteral("Email varCHAR(30)"), QStringLiteral("barcode char(32)"), QStringLiteral("ndate DateTime"),
               QStringLiteral("dates DateTime"), QStringLiteral("wali CHAR(16)"), QStringLiteral("stype integer DEFAULT 0"),
               QStringLiteral("yindex integer DEFAULT 0"), QStringLiteral("yesxian integer DEFAULT 0"),
               QStringLiteral("bazu varCHAR(50)")},
              cnameOnly, {}});
    // The only table with default rows. The inserts leave out ID and JIANXIAN: in an empty table
    // the rows get ID 1 and 2, and JIANXIAN takes its default 0, without which its NOT NULL would
    // refuse them.
    t.append({QStringLiteral("sanbintype"), false,
              {kId, QStringLiteral("yimztye CHAR(50)"), QStringLiteral("clindex integer DEFAULT 0"),
               QStringLiteral("ctype integer DEFAULT 0"), QStringLiteral("JIANXIAN integer DEFAULT 0 NOT NULL"),
               QStringLiteral("bazu varCHAR(20)")},
              {},
              {QStringLiteral("INSERT INTO sanbintype (yimztye,clindex,ctype,bazu) VALUES('一类疫苗',0,0,'免费疫苗')"),
               QStringLiteral("INSERT INTO sanbintype (yimztye,clindex,ctype,bazu) VALUES('二类疫苗',1,1,'收费疫苗')")}});
    t.append({QStringLiteral("sanbintype_zi"), true,
              {kId, QStringLiteral("yimztye CHAR(50)"), QStringLiteral("cname CHAR(32)"),
               QStringLiteral("clindex integer DEFAULT 0"), QStringLiteral("JIANXIAN integer DEFAULT 0 NOT NULL"),
               QStringLiteral("baoyin integer DEFAULT 0"), QStringLiteral("ctype integer DEFAULT 0"),
               QStringLiteral("bianho char(30) default '-'"), QStringLiteral("jingjian Numeric(8,2) DEFAULT 0"),
               QStringLiteral("binjian Numeric(8,2) DEFAULT 0"), QStringLiteral("ningsojian Numeric(8,2) DEFAULT 0"),
               QStringLiteral("sofeibozun Numeric(8,2) DEFAULT 0"), QStringLiteral("sbazu varchar(50) default '-'"),
               QStringLiteral("bazu varCHAR(20)")},
              {}, {}});
    // The DateTime columns hold text: SqliteDb binds a QDateTime as a string, and its reader
    // treats a declared type that starts with DATE as text.
    t.append({QStringLiteral("cukau"), true,
              {kId, QStringLiteral("ldate DateTime"), QStringLiteral("cname varCHAR(50)"), QStringLiteral("barcode char(32)"),
               QStringLiteral("sendate DateTime"), QStringLiteral("exitdate DateTime"), QStringLiteral("jibinho char(30)"),
               QStringLiteral("yojiao char(30)"), QStringLiteral("danwei integer DEFAULT 0"),
               QStringLiteral("su integer DEFAULT 0"), QStringLiteral("dates DateTime"),
               QStringLiteral("sofei Numeric(8,2) DEFAULT 0"), QStringLiteral("xiji Numeric(8,2) DEFAULT 0"),
               QStringLiteral("wali CHAR(16)"), QStringLiteral("bazu varCHAR(50)")},
              cnameOnly, {}});
    // Staged serves two tables, this one and deihoLisikau further down, so a change to that
    // variant alters both.
    t.append({QStringLiteral("zuxianqikau"), true, wideColumns(Wide::Staged), kWideIndexes, {}});
    t.append({QStringLiteral("deihoau"), true, wideColumns(Wide::Deihoau), kWideIndexes, {}});
    t.append({QStringLiteral("jifa"), true,
              {kId, QStringLiteral("cname varCHAR(50)"), QStringLiteral("renko integer DEFAULT 0"),
               QStringLiteral("cusen Numeric(8,2) DEFAULT 0"), QStringLiteral("murenko integer DEFAULT 0"),
               QStringLiteral("yimaoweige char(30)"), QStringLiteral("mianyici char(30)"),
               QStringLiteral("senhou Numeric(8,2) DEFAULT 0"), QStringLiteral("yulansu integer DEFAULT 0"),
               QStringLiteral("jifasu integer DEFAULT 0"), QStringLiteral("bazu varCHAR(50)")},
              cnameOnly, {}});
    // The three note-number tables have the same columns but separate UNIQUE constraints, so a
    // number is unique within its table and may occur again in the other two.
    t.append({QStringLiteral("riDanHo"), true, noteNumberColumns(), {}, {}});
    t.append({QStringLiteral("cuDanHo"), true, noteNumberColumns(), {}, {}});
    t.append({QStringLiteral("deihoDanHo"), true, noteNumberColumns(), {}, {}});
    t.append({QStringLiteral("deihoLisikau"), true, wideColumns(Wide::Staged), kWideIndexes, {}});
    t.append({QStringLiteral("lijubaozen"), false,
              {kId, QStringLiteral("cname varCHAR(50)"), QStringLiteral("danweiName varCHAR(150)"),
               QStringLiteral("danweis varCHAR(150)"), QStringLiteral("su integer DEFAULT 0"), QStringLiteral("dates Date"),
               QStringLiteral("ctype integer DEFAULT 0"), QStringLiteral("JIANXIAN integer DEFAULT 0 NOT NULL"),
               QStringLiteral("bazu varCHAR(20)")},
              {}, {}});
    // Spelled out because it is not a wide variant: it has 35 columns, danwei and su come right
    // after weigei, and there is no rucudawei, so kWideIndexes would not fit. su has no default
    // and stays NULL when an insert omits it.
    t.append({QStringLiteral("Newoutkau"), true,
              {kId,
               QStringLiteral("bianho char(30) default '-'"),
               QStringLiteral("yesnomain integer DEFAULT 0"),
               QStringLiteral("rikaudate Date"),
               QStringLiteral("cname varCHAR(50)NOT NULL"),
               QStringLiteral("barcode char(32)"),
               QStringLiteral("ridanwei char(50)"),
               QStringLiteral("yiji integer DEFAULT 0"),
               QStringLiteral("weigei char(60)"),
               QStringLiteral("danwei char(20)"),
               QStringLiteral("su integer"),
               QStringLiteral("jihofei Numeric(8,2) DEFAULT 0"),
               QStringLiteral("sofei Numeric(8,2) DEFAULT 0"),
               QStringLiteral("xiji Numeric(8,2) DEFAULT 0"),
               QStringLiteral("sanyu integer DEFAULT 0"),
               QStringLiteral("yesshaoed integer DEFAULT 0"),
               QStringLiteral("yibinho char(30)"),
               QStringLiteral("jisixio Date"),
               QStringLiteral("weifan integer DEFAULT 0"),
               QStringLiteral("biweiho char(50)"),
               QStringLiteral("bijianfa char(50)"),
               QStringLiteral("wanli char(30)"),
               QStringLiteral("yindex integer DEFAULT 0"),
               QStringLiteral("xainzhenyindex integer DEFAULT 0"),
               QStringLiteral("ridanho varCHAR(50) default '-'"),
               QStringLiteral("cudanho varCHAR(50) default '-'"),
               QStringLiteral("cuyaoji integer DEFAULT 0"),
               QStringLiteral("yesxian integer DEFAULT 0"),
               QStringLiteral("zi integer DEFAULT 0"),
               QStringLiteral("xiaohe integer DEFAULT 0"),
               QStringLiteral("dahe integer DEFAULT 0"),
               QStringLiteral("daxian integer DEFAULT 0"),
               QStringLiteral("Postdate Date"),
               QStringLiteral("baozhang varCHAR(50) default '-'"),
               QStringLiteral("bazu varCHAR(50)")},
              cnameYibinho, {}});
    t.append({QStringLiteral("bijianfakau"), true,
              {kId, QStringLiteral("rikaudate Date"), QStringLiteral("cname varCHAR(50)"), QStringLiteral("yibinho char(30)"),
               QStringLiteral("jisixio Date"), QStringLiteral("biweiho char(50)"), QStringLiteral("bijianfa char(50)"),
               QStringLiteral("bijianfabit char(250)"), QStringLiteral("wanli char(30)"), QStringLiteral("bazu varCHAR(50)")},
              {idx("_IDX1", "cname"), idx("_yibinho", "yibinho"), idx("_rucudawei", "bijianfa")}, {}});
    t.append({QStringLiteral("zhozorizi"), true,
              {kId, QStringLiteral("zoname char(50)"), QStringLiteral("zdate Date"), QStringLiteral("wanli char(30)"),
               QStringLiteral("bazu varCHAR(254)")},
              {}, {}});
    // The suffix is a label, not the column: _IDX1 is on cname in many of the tables, but here it
    // is on zdate.
    t.append({QStringLiteral("oldshenyu"), true,
              {kId, QStringLiteral("cname char(50)"), QStringLiteral("sanyu integer DEFAULT 0"),
               QStringLiteral("bensanyu integer DEFAULT 0"), QStringLiteral("zdate Date"), QStringLiteral("wanli char(30)"),
               QStringLiteral("bazu varCHAR(54)")},
              {idx("_IDX1", "zdate")}, {}});
    t.append({QStringLiteral("riLisikau"), true, wideColumns(Wide::RiLisi), kWideIndexes, {}});
    t.append({QStringLiteral("yimaoqaokau"), true,
              {kId, QStringLiteral("bianho char(30) default '-'"), QStringLiteral("rikaudate Date"),
               QStringLiteral("cname varCHAR(50)NOT NULL"), QStringLiteral("yibinho char(30)"), QStringLiteral("jisixio Date"),
               QStringLiteral("biweiho char(50)"), QStringLiteral("bijianfa char(50)"), QStringLiteral("wanli char(30)"),
               QStringLiteral("zi integer DEFAULT 0"), QStringLiteral("xiaohe integer DEFAULT 0"),
               QStringLiteral("dahe integer DEFAULT 0"), QStringLiteral("daxian integer DEFAULT 0"),
               QStringLiteral("baozhang varCHAR(50) default '-'"), QStringLiteral("bazu varCHAR(50)")},
              cnameYibinho, {}});
    t.append({QStringLiteral("yimiaobianma"), true,
              {kId, QStringLiteral("rikaudate Date"), QStringLiteral("yima char(12)"), QStringLiteral("cname varCHAR(50)"),
               QStringLiteral("cunname varCHAR(150)"), QStringLiteral("ename char(50)"), QStringLiteral("cntypename char(50)"),
               QStringLiteral("encuname char(30)"), QStringLiteral("bazu varCHAR(50)")},
              {idx("_IDX1", "cname"), idx("_yima", "yima")}, {}});
    t.append({QStringLiteral("yimiaoqiyei"), true,
              {kId, QStringLiteral("rikaudate Date"), QStringLiteral("canma char(12)"), QStringLiteral("cname varCHAR(50)"),
               QStringLiteral("cunname varCHAR(150)"), QStringLiteral("ename char(50)"), QStringLiteral("bazu varCHAR(50)")},
              {idx("_IDX1", "cname"), idx("_canma", "canma")}, {}});
    t.append({QStringLiteral("sanyuoutkau"), true, wideColumns(Wide::Sanyuoutkau), kWideIndexes, {}});
    // Must keep the same column and index lists as journalListTable, which builds the work table
    // for this journal.
    t.append({QStringLiteral("rikau_n"), true, journalColumns(), kJournalIndexes, {}});
    t.append({QStringLiteral("rikau_ci"), true,
              {kId, QStringLiteral("cname varCHAR(50)NOT NULL"), QStringLiteral("yibinho char(30)"),
               QStringLiteral("barcode char(32)"), QStringLiteral("dates Date"), QStringLiteral("ridanwei char(50)"),
               QStringLiteral("danwei char(20)"), QStringLiteral("yiji integer DEFAULT 0"), QStringLiteral("weigei char(60)"),
               QStringLiteral("biweiho char(50)"), QStringLiteral("bijianfa char(50)"), QStringLiteral("zi integer DEFAULT 0"),
               QStringLiteral("xiaohe integer DEFAULT 0"), QStringLiteral("dahe integer DEFAULT 0"),
               QStringLiteral("daxian integer DEFAULT 0"), QStringLiteral("baozhang varCHAR(50) default '-'"),
               QStringLiteral("bazu varCHAR(50)")},
              cnameYibinho, {}});
    // UseHaoId and Yesyaoed have no default, unlike yesnomain and su, so a reader has to expect
    // NULL in them; intOf turns that into 0.
    t.append({QStringLiteral("xanyimaojifa"), true,
              {kId, QStringLiteral("yesnomain integer DEFAULT 0"), QStringLiteral("jifadate Date"),
               QStringLiteral("cname varCHAR(50)NOT NULL"), QStringLiteral("su integer DEFAULT 0"),
               QStringLiteral("saododate Date"), QStringLiteral("songdate Date"), QStringLiteral("rucudawei char(50)"),
               QStringLiteral("cuwanli char(30)"), QStringLiteral("UseHaoId integer"), QStringLiteral("Yesyaoed integer"),
               QStringLiteral("bazu varCHAR(50)")},
              cnameOnly, {}});
    t.append({QStringLiteral("Listfeiyi"), true, listfeiyiColumns(), {}, {}});
    return t;
}

// Builds the list on the first call and returns the same object afterwards, so pointers into it
// stay valid. buildTables reads kId and the index lists, which are themselves filled at start-up,
// so the first call must not come from a static initialiser in another source file.
const QList<TableDef>& tables()
{
    static const QList<TableDef> t = buildTables();
    return t;
}

// The re-sort's work table: the journal's columns and indexes under its own name.
const TableDef& journalListTable()
{
    static const TableDef t{QStringLiteral("rikau_nList"), true, journalColumns(), kJournalIndexes, {}};
    return t;
}

// The work table is tried first because it is not in tables(). The comparison is case-sensitive
// although SQLite's own table names are not: "PASS" is found, "pass" gives nullptr. The pointer
// refers to static data and must not be deleted.
const TableDef* findTable(const QString& name)
{
    if (name == journalListTable().name)
        return &journalListTable();
    for (const TableDef& t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// The table comes first because its indexes need it, and the rows come last. sanbintype yields
// three texts, or one with noDefaultRows. None has IF NOT EXISTS, so on an existing table the
// CREATE texts fail while the inserts would still add rows; noDefaultRows keeps them out.
QStringList createTexts(const TableDef& t, bool noDefaultRows)
{
    QStringList out;
    out << QStringLiteral("CREATE TABLE ") + t.name + (t.blankBeforeParen ? QStringLiteral(" (") : QStringLiteral("("))
               + t.columns.join(QLatin1Char(',')) + QStringLiteral(")");
    for (const auto& [suffix, column] : t.indexes)
        out << QStringLiteral("CREATE INDEX ") + t.name + suffix + QStringLiteral(" ON ") + t.name + QStringLiteral(" (")
                   + column + QStringLiteral(")");
    if (!noDefaultRows)
        out << t.after;
    return out;
}

// One statement through the runner, on db or on the data module's own connection.
bool run(const QString& sql, SqliteDb* db)
{
    if (!DataModule1)
        return false;
    return db ? DataModule1->runOn(*db, sql) : DataModule1->JVUibQuexe1(sql);
}

// Drops the result of run on purpose of the contract in the header: a failed statement does not
// stop the ones after it.
void runAll(const QStringList& texts, SqliteDb* db)
{
    for (const QString& s : texts)
        run(s, db);
}

}  // namespace

QStringList SchemaTableNames()
{
    QStringList names;
    for (const TableDef& t : tables())
        names << t.name;
    return names;
}

// Gives the texts without running them, so it works without DataModule1 or an open database, and
// it also knows rikau_nList.
QStringList TableCreateTexts(const QString& table, bool noDefaultRows)
{
    const TableDef* t = findTable(table);
    return t ? createTexts(*t, noDefaultRows) : QStringList();
}

bool CreateTable(const QString& table, bool noDefaultRows, SqliteDb* db)
{
    const TableDef* t = findTable(table);
    // Both checks come before the first statement, so false means that nothing was run. True means
    // only that the statements were handed over, not that they succeeded.
    if (!t || !DataModule1)
        return false;
    // Held until the function returns, so no other user of this lock gets in between the table and
    // its indexes.
    const auto hold = DataModule1->hold();
    runAll(createTexts(*t, noDefaultRows), db);
    return true;
}

void Createrikau_nList(SqliteDb* db)
{
    CreateTable(journalListTable().name, false, db);
}

// Calls runAll directly instead of CreateTable, as the definitions are at hand and the lock is
// already held. rikau_nList is not in tables() and is left to Createrikau_nList.
void CreateAllTables(bool noDefaultRows, SqliteDb* db)
{
    if (!DataModule1)
        return;
    // The lock spans the whole transaction, from BEGIN to COMMIT.
    const auto hold = DataModule1->hold();
    // One transaction spares SQLite a separate commit to disk per statement. Results are not
    // looked at, so after a failed statement the rest still run and COMMIT keeps what succeeded.
    run(QStringLiteral("BEGIN"), db);
    for (const TableDef& t : tables())
        runAll(createTexts(t, noDefaultRows), db);
    run(QStringLiteral("COMMIT"), db);
}

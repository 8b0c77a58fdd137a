// Start-up of the data module: folders, skin, database file, first start, table probes,
// column upgrades and the one-off migration of the old journal.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include <array>
#include <functional>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "db/schema.h"
#include "platform/dateformats.h"
#include "platform/programdir.h"
#include "platform/textcodec.h"

namespace {

const QString kCreatePrefix = QStringLiteral("DM.DataModuleCreate1: ");

// Tables looked for at every start, in order; a missing one is created.
// rikau_ci is handled apart: creating it migrates the old journal.
const char* const kProbedTables[] = {
    "deihoau",   "sanbintype", "sanbintype_zi", "jifa",         "rikau_n",     "rikau_ci",      "riDanHo",
    "cuDanHo",   "deihoDanHo", "deihoLisikau",  "lijubaozen",   "Newoutkau",   "bijianfakau",   "zhozorizi",
    "oldshenyu", "riLisikau",  "yimaoqaokau",   "yimiaobianma", "yimiaoqiyei", "sanyuoutkau",   "Listfeiyi",
};

// Columns that older databases lack; one AddColumnIfMissing per table, in order.
struct ColumnUpgrade {
    const char* column;
    std::array<const char*, 6> tables;  // unused places are null
    const char* setClause;              // null: no update
    const char* definition;
};

#define STAGED "deihoau", "zuxianqikau", "deihoLisikau"
#define SIX_TABLES "riLisikau", "deihoau", "zuxianqikau", "deihoLisikau", "Newoutkau", "danweiname"

const ColumnUpgrade kColumnUpgrades[] = {
    {"bijianfabit", {"bijianfakau"}, "bijianfabit='-'", "bijianfabit char(250)"},
    {"ctype", {"sanbintype"}, "ctype=0", "ctype   integer  DEFAULT 0"},
    {"jihofei", {"deihoau", "zuxianqikau"}, "jihofei=0", "jihofei Numeric(8,2)  DEFAULT 0"},
    {"baoyin", {"sanbintype_zi"}, "baoyin=0", "baoyin  integer  DEFAULT 0"},
    {"ridanho", {STAGED}, nullptr, "ridanho  char(50)default '-'"},
    {"cudanho", {STAGED}, nullptr, "cudanho  char(50)default '-'"},
    {"xainzhenyindex", {STAGED}, "xainzhenyindex=0", "xainzhenyindex  integer  DEFAULT 0"},
    {"cuyaoji", {STAGED}, "cuyaoji=0", "cuyaoji  integer  DEFAULT 0"},
    {"deisu", {STAGED}, "deisu=0", "deisu  integer  DEFAULT 0"},
    {"deisansu", {STAGED}, "deisansu=0", "deisansu  integer  DEFAULT 0"},
    {"baofeisu", {STAGED}, "baofeisu=0", "baofeisu  integer  DEFAULT 0"},
    {"zi", {STAGED}, "zi=0", "zi  integer  DEFAULT 0"},
    {"weifan", {STAGED, "riLisikau"}, "weifan=0", "weifan  integer  DEFAULT 0"},
    {"xiaohe", {STAGED}, "xiaohe=0", "xiaohe integer  DEFAULT 0"},
    {"dahe", {STAGED}, "dahe=0", "dahe  integer  DEFAULT 0"},
    {"daxian", {STAGED}, "daxian=0", "daxian integer  DEFAULT 0"},
    {"baozhang", {STAGED}, "baozhang='-'", "baozhang  varCHAR(50) default '-'"},
    {"yesxian", {SIX_TABLES}, "yesxian=0", "yesxian  integer  DEFAULT 0"},
    {"yesshaoed", {SIX_TABLES}, "yesshaoed=0", "yesshaoed  integer  DEFAULT 0"},
    {"Postdate", {"riLisikau", "deihoau", "zuxianqikau", "deihoLisikau", "Newoutkau"}, "Postdate=rikaudate",
     "Postdate  Date"},
    // danweiname has no movement date to copy; its new column stays empty.
    {"Postdate", {"danweiname"}, nullptr, "Postdate  Date"},
    {"ctype", {"sanbintype_zi"}, "ctype=0", "ctype   integer  DEFAULT 0"},
    {"bianho", {"sanbintype_zi"}, "bianho='-'", "bianho char(30) default '-'"},
    {"jingjian", {"sanbintype_zi"}, "jingjian=0", "jingjian Numeric(8,2)  DEFAULT 0"},
    {"binjian", {"sanbintype_zi"}, "binjian=0", "binjian Numeric(8,2)  DEFAULT 0"},
    {"ningsojian", {"sanbintype_zi"}, "ningsojian=0", "ningsojian Numeric(8,2)  DEFAULT 0"},
    {"sofeibozun", {"sanbintype_zi"}, "sofeibozun=0", "sofeibozun Numeric(8,2)  DEFAULT 0"},
    {"sbazu", {"sanbintype_zi"}, "sbazu='-'", "sbazu char(50) default '-'"},
    {"bianho", {SIX_TABLES}, "bianho='-'", "bianho char(30) default '-'"},
    // Adding it back-fills the makers from the batch master (see addColumn).
    {"ridanwei", {"rikau_n"}, "ridanwei='-'", "ridanwei char(50) default '-'"},
    {"baozhang", {"yimaoqaokau"}, "baozhang='-'", "baozhang  varCHAR(50) default '-'"},
};

#undef STAGED
#undef SIX_TABLES

// How a row of the old journal gives the signed quantity of the new one.
struct SignRule {
    int ricutype;
    const char* column;
    int sign;
};
const SignRule kSignRules[] = {
    {0, "su", 1},        {1, "su", 1},        {7, "su", 1},    {2, "deisu", 1}, {5, "baofeisu", -1},
    {6, "deisansu", -1}, {3, "cusu", -1},     {4, "cusu", -1}, {8, "cusu", -1},
};
// A movement type that does not exist keeps its own quantity as it stands.
const SignRule kUnknownTypeRule = {-1, "su", 1};

const SignRule& signRuleFor(qint64 ricutype)
{
    for (const SignRule& r : kSignRules)
        if (r.ricutype == ricutype)
            return r;
    return kUnknownTypeRule;
}

// One row of the old journal, read by column name; a column the old table lacks reads as null.
class OldRow {
public:
    OldRow(const ResultSet& rs, int row) : rs_(rs), row_(row) {}

    QVariant raw(const char* column) const
    {
        const int c = rs_.columnIndex(QLatin1String(column));
        return c < 0 ? QVariant() : rs_.value(row_, c);
    }
    QString text(const char* column) const
    {
        const QVariant v = raw(column);
        return ::TrimOrDash(v.isNull() ? QString() : v.toString());
    }
    qint64 integer(const char* column) const { return raw(column).toLongLong(); }
    double number(const char* column) const { return raw(column).toDouble(); }
    // Date text "yyyy-mm-dd"; other spellings of a date are normalised, anything else kept.
    QVariant date(const char* column) const
    {
        const QVariant v = raw(column);
        const QString s = v.isNull() ? QString() : v.toString().trimmed();
        if (s.isEmpty())
            return {};
        const QString day = s.section(QLatin1Char(' '), 0, 0);
        for (const QString& f : {dateformats::kStoredDateFormat, QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d")}) {
            const QDate d = QDate::fromString(day, f);
            if (d.isValid())
                return dateformats::storedDateText(d);
        }
        return s;
    }

private:
    const ResultSet& rs_;
    int row_;
};

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

}  // namespace

// ---- the sequence ---------------------------------------------------------------------------

void TDataModule1::DataModuleCreate()
{
    const Hold held = hold();
    startupStop_.clear();
    try {
        // 1. Program folder (a caller that already chose one, like a test, keeps it).
        if (ProgramDir.isEmpty())
            ProgramDir = platform::executableDir();

        // 2. Skin; never reports.
        ApplySkin();

        // 3. Working folders.
        for (const char* sub : {"data", "qmROOT", "xls"}) {
            const QString path = ProgramDir + QLatin1String(sub);
            if (!QDir().mkpath(path))
                throw StartupStop(QStringLiteral("不能建立文件夹 %1。请让运行程序的用户可以写程序文件夹 %2，然后重新启动。")
                                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(ProgramDir)));
        }

        // 4. Key and database file.
        disconnect();
        loadKeyForStart();
        const QString dbPath = databasePath();
        refuseUnusableFile(dbPath);

        // 5. First start. The new database is built beside its place and renamed into it once
        //    it holds the schema, the first user and the seed, so a cut-off first start leaves no
        //    half-made database behind.
        if (!QFileInfo::exists(dbPath)) {
            const QString building = dbPath + QStringLiteral(".new");
            QFile::remove(building);
            QFile::remove(building + QStringLiteral("-journal"));
            if (CreatedataBaseFile(building, false)) {
                CreateAllTables(false);
                Savepasss(QStringLiteral("Admin"), QString(), QStringLiteral("33554367"), 0);
                ImportCategorySeed();
                disconnect();
                if (!QFile::rename(building, dbPath))
                    throw DbError(QStringLiteral("cannot rename ") + building + QStringLiteral(" to ") + dbPath);
            }
        }

        // 6. Connect; a wrong key, a foreign or damaged file ends the start-up here.
        connectForStart();

        // 7. Table probes.
        for (const char* t : kProbedTables) {
            const QString table = QLatin1String(t);
            if (ProbeTable(table))
                continue;
            if (table == QLatin1String("rikau_ci"))
                migrateWithoutEndingTheStart();
            else
                CreateTable(table, false);
        }

        // 8 to 10. Column upgrades (the ridanwei back-fill rides with its upgrade).
        for (const ColumnUpgrade& u : kColumnUpgrades) {
            for (const char* t : u.tables) {
                if (!t)
                    break;
                AddColumnIfMissing(QLatin1String(t), QLatin1String(u.column),
                                   u.setClause ? QString::fromLatin1(u.setClause) : QString(),
                                   QLatin1String(u.definition));
            }
        }

        // 11. Journal indexes of a large store.
        AddJournalIndexes();
    } catch (const StartupStop& e) {
        disconnect();
        startupStop_ = e.message();
        WriteErrorLog(kCreatePrefix + QString(startupStop_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } catch (const std::exception& e) {
        WriteErrorLog(kCreatePrefix + errorText(e));
    } catch (...) {
        WriteErrorLog(kCreatePrefix + QStringLiteral("unknown failure"));
    }
}

bool TDataModule1::CreatedataBaseFile(const QString& ss, bool vv)
{
    (void)vv;
    if (QFileInfo::exists(ss))
        return false;
    const Hold held = hold();
    disconnect();
    try {
        db_.open(ss, key_, true);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool TDataModule1::ProbeTable(const QString& table)
{
    try {
        // The select is prepared and opened; no row needs to be read.
        query(QStringLiteral("select * from ") + table + QStringLiteral(" limit 0"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

bool columnPresent(TDataModule1& dm, const QString& table, const QString& column)
{
    try {
        dm.query(QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" limit 0"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The column and its set clause (and what else must come with them) in one transaction,
// so that a failure leaves the column missing and the next start tries again.
bool addColumn(TDataModule1& dm, const QString& table, const QString& column, const QString& setClause,
               const QString& definition, const std::function<void()>& alsoInside)
{
    if (columnPresent(dm, table, column))
        return true;
    dm.transaction([&] {
        dm.exec(QStringLiteral("alter table ") + table + QStringLiteral(" add ") + definition);
        if (!setClause.isEmpty())
            dm.exec(QStringLiteral("Update ") + table + QStringLiteral(" set ") + setClause);
        if (alsoInside)
            alsoInside();
    });
    return false;
}

}  // namespace

bool TDataModule1::AddColumnIfMissing(const QString& table, const QString& column, const QString& setClause,
                                      const QString& definition)
{
    const Hold held = hold();
    // A table that an older database lacks altogether gets its creator: it has every column.
    if (!ProbeTable(table) && SchemaTableNames().contains(table)) {
        CreateTable(table, false);
        if (columnPresent(*this, table, column))
            return true;
    }
    std::function<void()> extra;
    if (table == QLatin1String("rikau_n") && column == QLatin1String("ridanwei"))
        extra = [this] { backfillRidanwei(); };
    return addColumn(*this, table, column, setClause, definition, extra);
}

// Makers of the batch master into the journal column that was just added (inside its transaction).
void TDataModule1::backfillRidanwei()
{
    const ResultSet batches = query(QStringLiteral("select cname, yibinho, ridanwei from rikau_ci"));
    for (int r = 0; r < batches.rowCount(); ++r) {
        const QVariant maker = batches.value(r, 2);
        if (maker.isNull() || maker.toString().isEmpty())
            continue;
        exec(QStringLiteral("update rikau_n set ridanwei=? where cname=? and yibinho=?"),
             {maker.toString(), batches.value(r, 0), batches.value(r, 1)});
    }
}

// ---- seed file ------------------------------------------------------------------------------

TDataModule1::SeedFields TDataModule1::SplitSeedLine(const QString& line)
{
    SeedFields f;
    QString* parts[] = {&f.yimztye, &f.cname, &f.clindex, &f.baoyin};
    int from = 0;
    for (QString* p : parts) {
        const int comma = int(line.indexOf(QLatin1Char(','), from));
        if (comma < 0) {
            *p = line.mid(from);  // fewer commas: the fields after this one stay empty
            return f;
        }
        *p = line.mid(from, comma - from);
        from = comma + 1;
    }
    f.bazu = line.mid(from);
    return f;
}

namespace {

// Byte-order marks decide; without one the file is in code page 936.
QString decodeSeed(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return textcodec::decodeWithBom(bytes);
    return textcodec::fromCodePage936(bytes);
}

}  // namespace

void TDataModule1::ImportCategorySeed()
{
    QFile file(ProgramDir + QStringLiteral("ztyep.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeSeed(file.readAll());
    file.close();

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    bool any = false;
    for (const QString& l : lines)
        any = any || !l.trimmed().isEmpty();
    if (!any)
        return;

    const Hold held = hold();
    JVUibQuexe1(QStringLiteral("begin"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;  // the categories window writes an empty line for a row it cannot write
        // Missing fields are empty; only an order or quantity that is no integer keeps a line out.
        const SeedFields f = SplitSeedLine(line);
        bool okIndex = false, okQty = false;
        const int clindex = f.clindex.trimmed().toInt(&okIndex);
        const int baoyin = f.baoyin.trimmed().toInt(&okQty);
        if (!okIndex || !okQty) {
            WriteErrorLog(QStringLiteral("JVUibQuexe1: ztyep.sql line %1 skipped, order or quantity is no integer: %2")
                              .arg(i + 1)
                              .arg(line));
            continue;
        }
        // The vaccine type takes the class of its category, as the categories window gives it.
        JVUibQuexe1(QStringLiteral("INSERT INTO sanbintype_zi (yimztye,cname,clindex,baoyin,bazu,ctype) "
                                   "VALUES(?,?,?,?,?,coalesce((select ctype from sanbintype where yimztye=? "
                                   "order by ID limit 1),0))"),
                    QVariantList{f.yimztye.trimmed(), f.cname.trimmed(), clindex, baoyin, ::TrimOrDash(f.bazu),
                                 f.yimztye.trimmed()});
    }
    JVUibQuexe1(QStringLiteral("COMMIT"));
}

// ---- migration of the old journal -------------------------------------------------------------

// The migration is one transaction and runs again at the next start; its failure is logged and
// the probes and upgrades after it still run.
void TDataModule1::migrateWithoutEndingTheStart()
{
    try {
        MigrateRikau();
    } catch (const std::exception& e) {
        WriteErrorLog(kCreatePrefix + errorText(e));
    }
}

void TDataModule1::MigrateRikau()
{
    const Hold held = hold();
    // The batch master is created and filled in one transaction with the journal rows, so that a
    // failure or a cut-off leaves rikau_ci missing and the next start migrates again.
    transaction([this] {
        for (const QString& sql : TableCreateTexts(QStringLiteral("rikau_ci")))
            exec(sql);
        if (!ProbeTable(QStringLiteral("rikau")))
            return;

        // A journal of an older version may lack the maker column; upgrade 77 adds and fills it later.
        const bool withMaker = columnPresent(*this, QStringLiteral("rikau_n"), QStringLiteral("ridanwei"));
        const QString insertJournal =
            QStringLiteral("INSERT INTO rikau_n (bianho,yesnomain,rikaudate,cname,barcode,yibinho,jisixio,"
                           "ricutype,su,rucudawei,cuwanli,wendu,jihofei,sofei,yesfei,yesshaoed,wanli,yindex,"
                           "xainzhenyindex,ricudanho,cuyaoji,yesxian,Postdate,bazu%1) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?%2)")
                .arg(withMaker ? QStringLiteral(",ridanwei") : QString(), withMaker ? QStringLiteral(",?") : QString());

        const ResultSet old = query(QStringLiteral("select * from rikau"));
        QSet<QString> batches;
        for (int r = 0; r < old.rowCount(); ++r) {
            const OldRow row(old, r);
            const qint64 type = row.integer("ricutype");
            const SignRule& rule = signRuleFor(type);
            const qint64 su = rule.sign * row.integer(rule.column);
            const QString note = type == 1 ? row.text("ridanho") : row.text("cudanho");

            QVariantList values{row.text("bianho"), row.integer("yesnomain"), row.date("rikaudate"), row.text("cname"),
                                row.text("barcode"), row.text("yibinho"), row.date("jisixio"), type, su,
                                row.text("rucudawei"), row.text("cuwanli"), row.text("wendu"), row.number("jihofei"),
                                row.number("sofei"), row.number("yesfei"), row.integer("yesshaoed"), row.text("wanli"),
                                row.integer("yindex"), row.integer("xainzhenyindex"), note, row.integer("cuyaoji"),
                                row.integer("yesxian"), row.date("Postdate"), row.text("bazu")};
            if (withMaker)
                values << row.text("ridanwei");
            exec(insertJournal, values);

            const QString key = row.text("cname") + QChar(0x1f) + row.text("yibinho");
            if (batches.contains(key))
                continue;
            batches.insert(key);
            exec(QStringLiteral("INSERT INTO rikau_ci (cname,yibinho,barcode,dates,ridanwei,danwei,yiji,weigei,"
                                "biweiho,bijianfa,zi,xiaohe,dahe,daxian,baozhang,bazu) "
                                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {row.text("cname"), row.text("yibinho"), row.text("barcode"), row.date("dates"),
                  row.text("ridanwei"), row.text("danwei"), row.integer("yiji"), row.text("weigei"),
                  row.text("biweiho"), row.text("bijianfa"), row.integer("zi"), row.integer("xiaohe"),
                  row.integer("dahe"), row.integer("daxian"), row.text("baozhang"), row.text("bazu")});
        }
    });
}

// ---- skin -----------------------------------------------------------------------------------

void TDataModule1::AddJournalIndexes()
{
    // The sums of one vaccine and the home lists read (cname, rikaudate, ...) alone, without the
    // table's pages; notes are found and grouped by number; a month's issues, and the numbers of a
    // year's notes, by type and date. They come beside the table's own indexes (schema.cpp), which
    // stay as the table defines them; this step gives them to new and older files alike.
    struct Index {
        const char* name;
        const char* columns;
        const char* replaces;  // an index of an earlier version that this one serves for; may be null
    };
    static const Index kIndexes[] = {
        {"rikau_n_cname_date", "cname, rikaudate, yesnomain, ricutype, su, yibinho, jisixio", nullptr},
        {"rikau_n_ricudanho", "ricudanho, ricutype, rikaudate", nullptr},
        {"rikau_n_ricutype_date_note", "ricutype, rikaudate, ricudanho", "rikau_n_ricutype_date"},
        // The units and vaccines of the report windows' lists, a distinct value a seek; a
        // township's issues of a period.
        {"rikau_n_unit_kind_date", "rucudawei, yesnomain, ricutype, rikaudate", nullptr},
        {"rikau_n_kind_cname", "yesnomain, ricutype, cname", nullptr},
    };
    QSet<QString> present;
    const ResultSet info = query(QStringLiteral("PRAGMA table_info(rikau_n)"));
    for (int r = 0; r < info.rowCount(); ++r)
        present.insert(info.value(r, QStringLiteral("name")).toString().toLower());
    transaction([&] {
        for (const Index& ix : kIndexes) {
            const QStringList columns = QString::fromLatin1(ix.columns).split(QStringLiteral(", "));
            // A journal that an older version left without one of the columns goes without the index.
            if (!std::all_of(columns.begin(), columns.end(), [&](const QString& c) { return present.contains(c.toLower()); }))
                continue;
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON rikau_n (%2)")
                     .arg(QLatin1String(ix.name), QLatin1String(ix.columns)));
            if (ix.replaces)
                exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(ix.replaces)));
        }
    });
}

void TDataModule1::ApplySkin()
{
    try {
        QString skin;
        {
            TMyIniFile ini(settings::filePath(), tfUnicode);
            skin = settings::readStystrshe(ini);
        }
        if (skin.isEmpty()) {
            const QString def = ProgramDir + QStringLiteral("skinshe/默认皮肤.she");
            if (!QFileInfo::exists(def))
                return;
            skin = def;
        }
        if (!skin_)
            return;
        if (key_.isEmpty())
            loadKey();
        skin_->attach(skin, keyText());
    } catch (...) {
        // A skin is optional: nothing here is reported.
    }
}

#include "db/displayTexts.h"

#include <QStringList>

namespace displayTexts {

namespace {

// An empty value reads as 0; a text that is no integer has no word.
bool codeOf(const QVariant& v, qint64* code)
{
    if (!v.isValid() || v.isNull()) {
        *code = 0;
        return true;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) {
        *code = 0;
        return true;
    }
    bool ok = false;
    *code = s.toLongLong(&ok);
    return ok;
}

QString pick(const QVariant& v, const QStringList& words)
{
    qint64 code = 0;
    if (!codeOf(v, &code) || code < 0 || code >= words.size())
        return {};
    return words.at(int(code));
}

const QStringList& movementWords()
{
    static const QStringList w = {QStringLiteral("领取"), QStringLiteral("购进"), QStringLiteral("下级退回"),
                                  QStringLiteral("下发"), QStringLiteral("售出"), QStringLiteral("报废"),
                                  QStringLiteral("退回上级"), QStringLiteral("借入"), QStringLiteral("归还")};
    return w;
}

const QStringList& kindWords()
{
    static const QStringList w = {QStringLiteral("免费"), QStringLiteral("收费"), QStringLiteral("免费"),
                                  QStringLiteral("收费")};
    return w;
}

const QStringList& doseFormWords()
{
    static const QStringList w = {QStringLiteral("液体"), QStringLiteral("冻干"), QStringLiteral("丸剂"),
                                  QStringLiteral("其它")};
    return w;
}

const QStringList& levelWords()
{
    static const QStringList w = {QStringLiteral("下级"), QStringLiteral("本级"), QStringLiteral("上级")};
    return w;
}

// The coded fields of the shared query objects (the field names are those of the data module).
struct CodedField {
    const char* queryObject;
    const char* field;
    const char* column;
    WordMap map;
};
const CodedField kCodedFields[] = {
    {"ricuUniTable1", "ricuUniTable1ricutype", "ricutype", WordMap::MovementType},
    {"ricuUniTable1", "ricuUniTable1yesnomain", "yesnomain", WordMap::Kind},
    {"ricuUniTable1", "ricuUniTable1yiji", "yiji", WordMap::DoseForm},
    {"zuQuery1", "IntegerField27", "ricutype", WordMap::MovementType},
    {"zuQuery1", "IntegerField25", "yesnomain", WordMap::Kind},
    {"cudanhoQuery1", "IntegerField58", "ricutype", WordMap::MovementType},
    {"cudanhoQuery1", "IntegerField57", "yesnomain", WordMap::Kind},
    {"cudanhoQuery1", "IntegerField68", "yiji", WordMap::DoseForm},
    {"deihoUniQuery1", "deihoUniQuery1ricutype", "ricutype", WordMap::MovementType},
    {"deihoListiQuery1", "IntegerField31", "ricutype", WordMap::MovementType},
    {"sanyuoutkauQuery1", "IntegerField42", "ricutype", WordMap::MovementType},
    {"yaozanQuery1", "IntegerField51", "ricutype", WordMap::MovementType},
    {"yaozanQuery1", "IntegerField50", "yesnomain", WordMap::Kind},
    {"yaozanQuery1", "yaozanQuery1yiji", "yiji", WordMap::DoseForm},
};

WordMap columnMap(const QString& column)
{
    if (column.compare(QLatin1String("ricutype"), Qt::CaseInsensitive) == 0)
        return WordMap::MovementType;
    if (column.compare(QLatin1String("yesnomain"), Qt::CaseInsensitive) == 0)
        return WordMap::Kind;
    if (column.compare(QLatin1String("yiji"), Qt::CaseInsensitive) == 0)
        return WordMap::DoseForm;
    return WordMap::None;
}

QString plainText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

QString ricutypeText(const QVariant& v)
{
    return pick(v, movementWords());
}

QString yesnomainText(const QVariant& v)
{
    return pick(v, kindWords());
}

QString yijiText(const QVariant& v)
{
    return pick(v, doseFormWords());
}

QString stypeText(const QVariant& v)
{
    return pick(v, levelWords());
}

QString wordOf(WordMap map, const QVariant& v)
{
    switch (map) {
    case WordMap::MovementType:
        return ricutypeText(v);
    case WordMap::Kind:
        return yesnomainText(v);
    case WordMap::DoseForm:
        return yijiText(v);
    case WordMap::None:
        break;
    }
    return plainText(v);
}

bool isCodedColumn(const QString& column)
{
    return columnMap(column) != WordMap::None;
}

QString columnText(const QString& column, const QVariant& v)
{
    return wordOf(columnMap(column), v);
}

WordMap fieldMap(const QString& queryObject, const QString& column)
{
    for (const CodedField& f : kCodedFields)
        if (queryObject.compare(QLatin1String(f.queryObject), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return f.map;
    return WordMap::None;
}

QString fieldText(const QString& queryObject, const QString& column, const QVariant& v)
{
    return wordOf(fieldMap(queryObject, column), v);
}

}  // namespace displayTexts

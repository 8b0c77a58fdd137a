#pragma once
// Words that grids show in place of the codes of a few columns. Every grid takes them from here.
// A value is read as an integer (an empty value reads as 0); a value outside its map shows nothing.
#include <QString>
#include <QVariant>

namespace displayTexts {

enum class WordMap { None, MovementType, Kind, DoseForm };

// Movement type: 0 "领取" ... 8 "归还"; any other value gives an empty text.
QString ricutypeText(const QVariant& v);
// Kind: 0 and 2 "免费", 1 and 3 "收费".
QString yesnomainText(const QVariant& v);
// Dose form: 0 "液体", 1 "冻干", 2 "丸剂", 3 "其它".
QString yijiText(const QVariant& v);
// Level of a unit: 0 "下级", 1 "本级", 2 "上级".
QString stypeText(const QVariant& v);
QString wordOf(WordMap map, const QVariant& v);

// True for the columns shown as words: ricutype, yesnomain, yiji (names compared without case).
bool isCodedColumn(const QString& column);
// The word of a coded column's value, else the value's own text.
QString columnText(const QString& column, const QVariant& v);

// The map of a column as the grids of one shared query object show it (for example
// "zuQuery1" shows ricutype and yesnomain as words, but yiji as it stands); names compared without case.
WordMap fieldMap(const QString& queryObject, const QString& column);
// The word when fieldMap gives a map, else the value's own text.
QString fieldText(const QString& queryObject, const QString& column, const QVariant& v);

}  // namespace displayTexts

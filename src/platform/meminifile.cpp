/*
 * Keeps ini text as an ordered list of sections, each with an ordered list of entries, and finds
 * both by linear scans that ignore case. Loading runs from ReadFileBytes through SetText; saving
 * runs from GetText through EncodeText to an atomic whole-file write. Integers and booleans are
 * stored as text, so their accessors all pass through ReadString or WriteString. Changes stay in
 * memory until UpdateFile is called, and the destructor here does not call it.
 */
#include "platform/meminifile.h"

#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and control characters at either end go, as the ini text drops them anyway.
QString trimBlanks(const QString& s)
{
    // Text made only of blanks comes out empty: b reaches e and the second loop stops at once.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A line break inside a name or value would split it into lines of its own.
QString oneLine(QString s)
{
    // Each character is replaced by itself, so a CR LF pair leaves two spaces.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

std::string describe(const QString& fileName, const QString& reason)
{
    return (fileName + QStringLiteral(": ") + reason).toStdString();
}

}  // namespace

// Decoding is fixed to UTF-8 here; a derived class with another encoding uses the NoLoad
// constructor and fills the sections itself through SetText.
TMemIniFile::TMemIniFile(const QString& fileName) : fileName_(fileName)
{
    bool exists = false;
    const QByteArray bytes = ReadFileBytes(fileName, &exists);
    if (exists)
        SetText(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
}

TMemIniFile::TMemIniFile(const QString& fileName, NoLoad) : fileName_(fileName) {}

TMemIniFile::~TMemIniFile() noexcept(false) = default;

// The pointer refers into sections_ and holds only until a section is added or erased.
const TMemIniFile::Section* TMemIniFile::findSection(const QString& name) const
{
    for (const Section& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::findSection(const QString& name)
{
    // The cast is valid because this overload runs only on a non-const object.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const TMemIniFile::Entry* TMemIniFile::findEntry(const Section& s, const QString& ident)
{
    for (const Entry& e : s.entries)
        if (sameName(e.name, ident))
            return &e;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const Section* s = findSection(section);
    if (!s)
        return def;
    const Entry* e = findEntry(*s, ident);
    // A key that exists with an empty value gives that empty value, not def.
    return e ? e->value : def;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{oneLine(section), {}});
        // Taken after push_back, which may move all the sections to new storage.
        s = &sections_.back();
    }
    // An existing key keeps its place and its first spelling: writing "PORT" over "Port=1" changes
    // only the value.
    if (Entry* e = const_cast<Entry*>(findEntry(*s, ident))) {
        e->value = oneLine(value);
        return;
    }
    s->entries.push_back(Entry{oneLine(ident), oneLine(value)});
}

// Leaves *value untouched when it returns false. For example " -$10 " is trimmed, gives a minus
// sign, base 16 and digits "10", so -16; "0xFFFFFFFF" gives -1; "12a", "-" and "0x" are refused.
bool TMemIniFile::ParseInteger(const QString& text, int* value)
{
    const QString t = trimBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < t.size() && t.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t.at(i) == QLatin1Char('0')
               && (t.at(i + 1) == QLatin1Char('x') || t.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    const QString digits = t.mid(i);
    if (digits.isEmpty())
        return false;
    // Checked one by one because Qt's own conversion accepts more, such as a second sign: "+-5"
    // leaves "-5" here and must fail.
    for (QChar c : digits) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return false;
    }
    bool ok = false;
    if (base == 16) {
        // Up to eight hex digits; the upper half wraps into the negative range.
        const qulonglong u = digits.toULongLong(&ok, 16);
        if (!ok || u > 0xFFFFFFFFull)
            return false;
        const qint32 v = static_cast<qint32>(static_cast<quint32>(u));
        *value = negative ? -v : v;
        return true;
    }
    const qlonglong v = digits.toLongLong(&ok, 10);
    if (!ok)
        return false;
    // The sign is applied in 64 bits before the range check, so -2147483648 passes while
    // 2147483648 is refused.
    const qlonglong s = negative ? -v : v;
    if (s < INT32_MIN || s > INT32_MAX)
        return false;
    *value = static_cast<int>(s);
    return true;
}

int TMemIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    int v = 0;
    // A missing key reads as empty text, which ParseInteger refuses, so missing and malformed
    // values both end in def.
    return ParseInteger(ReadString(section, ident, QString()), &v) ? v : def;
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // def travels through ReadInteger as 1 or 0, so the text "true" gives def and "2" gives true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = findSection(section);
    return s && findEntry(*s, ident);
}

// An unknown section and one without keys both give an empty list; SectionExists tells them apart.
QStringList TMemIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            keys << e.name;
    return keys;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

void TMemIniFile::EraseSection(const QString& section)
{
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (Section* s = findSection(section))
        std::erase_if(s->entries, [&](const Entry& e) { return sameName(e.name, ident); });
}

void TMemIniFile::Clear()
{
    sections_.clear();
}

// A blank line closes each section: section A with k=v gives "[A]", "k=v" and an empty line.
// Comment lines from a loaded file are not kept by SetText, so they are absent here.
QString TMemIniFile::GetText() const
{
    QString out;
    const QString eol = QStringLiteral("\r\n");
    for (const Section& s : sections_) {
        out += QLatin1Char('[') + s.name + QLatin1Char(']') + eol;
        for (const Entry& e : s.entries)
            out += e.name + QLatin1Char('=') + e.value + eol;
        out += eol;
    }
    return out;
}

void TMemIniFile::SetText(const QString& text)
{
    // The text replaces what was held; nothing is merged with earlier sections.
    sections_.clear();
    Section* current = nullptr;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            const QString name = trimBlanks(line.mid(1, line.size() - 2));
            // A repeated header, in any case, continues the first section of that name. current is
            // set anew at each header, since adding a section may move the others.
            current = findSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines outside a section, without "=" or without a name carry no setting.
        if (!current || eq <= 0)
            continue;
        const QString name = trimBlanks(line.left(eq));
        // The first of duplicate keys wins: after "a=1", a line "A=2" is dropped, whereas
        // WriteString would replace the value.
        if (name.isEmpty() || findEntry(*current, name))
            continue;
        current->entries.push_back(Entry{name, trimBlanks(line.mid(eq + 1))});
    }
}

QByteArray TMemIniFile::EncodeText(const QString& text) const
{
    return text.toUtf8();
}

QByteArray TMemIniFile::ReadFileBytes(const QString& fileName, bool* exists)
{
    *exists = false;
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    *exists = true;
    QFile f(fileName);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw EIniFileError(describe(fileName, info.isDir() ? QStringLiteral("is a folder") : f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll reports no failure itself, so the error state is checked; otherwise a partly read
    // file could be loaded and later written back short.
    if (f.error() != QFileDevice::NoError)
        throw EIniFileError(describe(fileName, f.errorString()));
    return bytes;
}

void TMemIniFile::UpdateFile()
{
    try {
        // The write error is turned into EIniFileError, so callers catch one type for both reading
        // and writing.
        atomicfile::writeWhole(fileName_, EncodeText(GetText()));
    } catch (const atomicfile::WriteError& e) {
        throw EIniFileError(e.what());
    }
}

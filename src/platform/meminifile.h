#pragma once
// An ini file held in memory: read whole at creation, written whole on request.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

// A settings file that cannot be read or written.
class EIniFileError : public std::runtime_error {
public:
    explicit EIniFileError(const std::string& what) : std::runtime_error(what) {}
};

// Sections and keys keep the order in which they were first written; their
// names compare without regard to case. The text is "[section]" lines followed
// by "key=value" lines; blank lines and lines starting with ';' are skipped,
// names and values are trimmed.
class TMemIniFile {
public:
    // Reads the file as UTF-8 (a byte-order mark skipped) when it exists; a
    // missing file gives no sections.
    // Throws EIniFileError when an existing file cannot be read.
    explicit TMemIniFile(const QString& fileName);
    // Writes nothing; derived classes may.
    virtual ~TMemIniFile() noexcept(false);

    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives def.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // An integer other than 0 is true; a value that is no integer gives def.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    void WriteBool(const QString& section, const QString& ident, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSection(const QString& section) const;  // key names in order
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

    QString GetText() const;  // lines end with CR LF
    void SetText(const QString& text);

    // Writes the whole text to a temporary file beside the file and renames it
    // over the old one. Throws EIniFileError; the old file is then unchanged.
    void UpdateFile();

    // The integer reading of ReadInteger on a bare text.
    static bool ParseInteger(const QString& text, int* value);

protected:
    struct NoLoad {};
    // Leaves the sections empty; the derived class loads them.
    TMemIniFile(const QString& fileName, NoLoad);

    // The bytes UpdateFile writes for the text; UTF-8 here.
    virtual QByteArray EncodeText(const QString& text) const;

    // The whole file; empty with *exists false when there is none.
    static QByteArray ReadFileBytes(const QString& fileName, bool* exists);

private:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Entry* findEntry(const Section& s, const QString& ident);

    QString fileName_;
    std::vector<Section> sections_;
};

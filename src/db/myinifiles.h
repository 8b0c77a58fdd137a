#pragma once
// The settings file, the current user's variables and small helpers shared by the windows.
#include "platform/meminifile.h"

#include <QDate>
#include <functional>
#include <QString>
#include <QtGlobal>

class QWidget;

// Program folder with a trailing "/"; set by the data module's start-up.
extern QString ProgramDir;

// The current user, set by the login.
extern QString LoginName;
extern QString LoginDisplayName;
extern quint32 LoginRights;

enum TTextFormat { tfAnsi = 0, tfUnicode = 1, tfUnicodeBigEndian = 2, tfUtf8 = 3 };

// The settings file. The file is read whole at creation: by its byte-order mark
// when it has one, else as UTF-16 LE when it holds a NUL byte, else as UTF-8
// when it is valid UTF-8, else as code page 936.
// It is written back in UTF-8 when it began with EF BB or format is tfUtf8, else
// in UTF-16 LE, with the byte-order mark of that encoding. Destruction writes
// the whole file back, also after reads only, and throws EIniFileError when it
// cannot (unless an exception is already under way).
class TMyIniFile : public TMemIniFile {
public:
    explicit TMyIniFile(const QString& fileName, TTextFormat format = tfUnicode);
    ~TMyIniFile() noexcept(false) override;

    // tfUtf8 or tfUnicode: the encoding the file is written in.
    TTextFormat Encoding() const { return encoding_; }

protected:
    QByteArray EncodeText(const QString& text) const override;

private:
    TTextFormat encoding_;
};

// 0 for a missing or unreadable file; else by the first two bytes:
// FF FE gives tfUnicode, FE FF tfUnicodeBigEndian, EF BB tfUtf8, anything else tfAnsi.
TTextFormat DetectTextFormat(const QString& fileName);
// Exchanges the low two bytes; the upper half stays.
quint32 SwapBytes16(quint32 value);
// Text without blanks and control characters at either end; "-" when nothing is left.
QString TrimOrDash(const QString& text);
// 0 .. n - 1 from the process's generator; 0 when n <= 0. Safe from any thread.
int RandomBelow(int n);
// What follows "=" after the first occurrence of key, up to the next "&".
// The match is a plain substring search, not anchored at a separator.
QString GetQueryParam(const QString& query, const QString& key);
// How a dose count is packed in vials ("支"), small boxes and medium boxes.
QString PackingText(double quantity, int zi, int xiaohe, int dahe, int daxian);
// The digits after "." of x's shortest decimal text, as "0.<digits>"; 0 without ".".
double FractionPart(double x);
QDate LastDayOfMonth(const QDate& date);

// Every section and key of the settings file with its default.
namespace settings {

inline constexpr const char* kFileName = "marvesko.ini";

inline constexpr const char* kSecDeluUse = "deluUse";
inline constexpr const char* kKeyUseName = "UseName";
inline constexpr const char* kSecStyunit = "styunit";
inline constexpr const char* kKeyStystrshe = "stystrshe";
inline constexpr const char* kSecPrins = "prins";
inline constexpr const char* kKeyXingtol = "xingtol";
inline constexpr const char* kSecCuku = "cuku";
inline constexpr const char* kKeyCupreewCheck = "cupreewCheck";
inline constexpr const char* kSecBao = "bao";
inline constexpr const char* kKeyYimaodate = "yimaodate";
inline constexpr const char* kSecNetse = "netse";
inline constexpr const char* kKeyRootrun = "rootrun";
inline constexpr const char* kKeyWintext = "wintext";
inline constexpr const char* kKeyCusutext = "cusutext";
inline constexpr const char* kKeyDeisutext = "deisutext";
inline constexpr const char* kKeyYutext = "yutext";
inline constexpr const char* kKeyDatbakpath = "datbakpath";

inline constexpr int kDefYimaodate = 30;
QString defWintext();
QString defCusutext();
QString defDeisutext();
QString defYutext();
QString defDatbakpath();  // ProgramDir + "datbak/"

// ProgramDir + "marvesko.ini".
QString filePath();

// Opens the settings file, runs use on it and frees it (which writes it back). A file that cannot
// be read or written is told once, in a box over parent and a line of the error log, until a
// write succeeds again; the old file then stays as it was. False after a failure.
bool update(QWidget* parent, const std::function<void(TMyIniFile&)>& use);

QString readUseName(const TMemIniFile& ini);
void writeUseName(TMemIniFile& ini, const QString& name);

QString readStystrshe(const TMemIniFile& ini);
void writeStystrshe(TMemIniFile& ini, const QString& skinFile);

bool readXingtol(const TMemIniFile& ini);
void writeXingtol(TMemIniFile& ini, bool on);

bool readCupreewCheck(const TMemIniFile& ini);
void writeCupreewCheck(TMemIniFile& ini, bool on);

// As an integer (a value that is no number gives 30) and as the stored text ("30" when missing).
int readYimaodate(const TMemIniFile& ini);
QString readYimaodateText(const TMemIniFile& ini);
void writeYimaodateText(TMemIniFile& ini, const QString& text);

bool readRootrun(const TMemIniFile& ini);
void writeRootrun(TMemIniFile& ini, bool on);

QString readWintext(const TMemIniFile& ini);
void writeWintext(TMemIniFile& ini, const QString& text);
QString readCusutext(const TMemIniFile& ini);
void writeCusutext(TMemIniFile& ini, const QString& text);
QString readDeisutext(const TMemIniFile& ini);
void writeDeisutext(TMemIniFile& ini, const QString& text);
QString readYutext(const TMemIniFile& ini);
void writeYutext(TMemIniFile& ini, const QString& text);

// The value as stored (the settings window shows it so).
QString readDatbakpath(const TMemIniFile& ini);
void writeDatbakpath(TMemIniFile& ini, const QString& folder);
// The backup root: the stored folder with a "/" appended when it lacks one;
// the default when the stored value is blank.
QString readDatbakRoot(const TMemIniFile& ini);

}  // namespace settings

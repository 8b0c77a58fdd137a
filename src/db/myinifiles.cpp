#include "db/myinifiles.h"

#include "db/dataModuleUnit1.h"
#include "platform/textcodec.h"
#include "platform/ui.h"
#include "platform/clock.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>

QString ProgramDir;
QString LoginName;
QString LoginDisplayName;
quint32 LoginRights = 0;

namespace {

bool startsWith(const QByteArray& b, std::initializer_list<unsigned char> prefix)
{
    if (size_t(b.size()) < prefix.size())
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(b.at(i++)) != c)
            return false;
    return true;
}

// The text of the settings file, whatever it was saved as. A NUL byte never
// stands in UTF-8 or code page 936 ini text, so a file without a byte-order
// mark that holds one is UTF-16 LE.
QString decodeSettingsText(const QByteArray& b)
{
    const bool hasBom = startsWith(b, {0xFF, 0xFE}) || startsWith(b, {0xFE, 0xFF}) || startsWith(b, {0xEF, 0xBB, 0xBF});
    if (!hasBom && b.contains('\0'))
        return QStringDecoder(QStringDecoder::Utf16LE)(b);
    return textcodec::decodeWithBom(b);
}

// Shortest decimal text in the way the rest of the system prints numbers: 15 significant digits.
QString numberText(double x)
{
    if (!std::isfinite(x))
        return QString::number(x);
    QString s = QString::number(x, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(x, 'f', 15);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Rounded to the nearest integer, halves to the even neighbour.
double roundedEven(double x)
{
    return std::nearbyint(x);
}

}  // namespace

TMyIniFile::TMyIniFile(const QString& fileName, TTextFormat format)
    : TMemIniFile(fileName, NoLoad{}), encoding_(tfUnicode)
{
    bool exists = false;
    const QByteArray bytes = ReadFileBytes(fileName, &exists);
    if (format == tfUtf8 || startsWith(bytes, {0xEF, 0xBB}))
        encoding_ = tfUtf8;
    if (exists)
        SetText(decodeSettingsText(bytes));
}

TMyIniFile::~TMyIniFile() noexcept(false)
{
    // After reads only the file already holds these bytes: rewriting it gains nothing and, on
    // a full disk, would fail for no change.
    QFile current(FileName());
    if (current.open(QIODevice::ReadOnly) && current.readAll() == EncodeText(GetText())
        && current.error() == QFileDevice::NoError)
        return;
    if (std::uncaught_exceptions() > 0) {
        try {
            UpdateFile();
        } catch (...) {
        }
        return;
    }
    UpdateFile();
}

QByteArray TMyIniFile::EncodeText(const QString& text) const
{
    if (encoding_ == tfUtf8)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return textcodec::utf16leWithBom(text);
}

TTextFormat DetectTextFormat(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return tfAnsi;
    const QByteArray head = f.read(2);
    if (head.size() < 2)
        return tfAnsi;
    const quint32 word = qFromLittleEndian<quint16>(head.constData());
    switch (SwapBytes16(word)) {
    case 0xFFFE:
        return tfUnicode;
    case 0xFEFF:
        return tfUnicodeBigEndian;
    case 0xEFBB:
        return tfUtf8;
    default:
        return tfAnsi;
    }
}

quint32 SwapBytes16(quint32 value)
{
    return (value & 0xFFFF0000u) | ((value & 0xFFu) << 8) | ((value >> 8) & 0xFFu);
}

QString TrimOrDash(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return b == e ? QStringLiteral("-") : text.mid(b, e - b);
}

int RandomBelow(int n)
{
    static std::mutex m;
    static std::mt19937 gen{std::random_device{}()};
    const std::lock_guard<std::mutex> lock(m);
    const auto below = [](qint64 bound) -> qint64 {
        if (bound <= 0)
            return 0;
        return std::uniform_int_distribution<qint64>(0, bound - 1)(gen);
    };
    below(1);
    const QTime t = sysclock::now().toUTC().time();
    below(qint64(t.msec() / 100) * t.second() * 1231);
    qint64 r = 0;
    for (int i = 0; i < 101; ++i)
        r = below(n);
    return int(r);
}

QString GetQueryParam(const QString& query, const QString& key)
{
    if (key.isEmpty())
        return {};
    const qsizetype at = query.indexOf(key);
    if (at < 0)
        return {};
    QString rest = query.mid(at + 1);
    const qsizetype amp = rest.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        rest.truncate(amp);
    const qsizetype eq = rest.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : rest.mid(eq + 1);
}

double FractionPart(double x)
{
    const QString s = numberText(x);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    return (QStringLiteral("0.") + s.mid(dot + 1)).toDouble();
}

QString PackingText(double quantity, int zi, int xiaohe, int dahe, int /*daxian*/)
{
    const double vials = zi > 0 ? quantity / zi : 0;
    const double small = xiaohe > 0 ? vials / xiaohe : 0;
    // Vials in the part-filled last small box.
    const auto looseVials = [&]() -> QString {
        const double f = FractionPart(small);
        const double v = f > 0 ? roundedEven(xiaohe * f) : 0;
        return v > 0 ? QStringLiteral(" ") + numberText(v) + QStringLiteral("支") : QString();
    };

    if (xiaohe > 0 && dahe == 0) {
        const double whole = std::trunc(small);
        if (whole <= 0)
            return {};
        QString t = QStringLiteral("共盒数：") + numberText(whole) + QStringLiteral("盒");
        const double f = FractionPart(small);
        if (f > 0)
            t += QStringLiteral(" ") + numberText(roundedEven(xiaohe * f)) + QStringLiteral("支");
        return t;
    }
    if (dahe > 0) {
        const double medium = small / dahe;
        const double whole = std::trunc(medium);
        if (whole > 0) {
            QString t = QStringLiteral("共盒数：") + numberText(whole) + QStringLiteral("中盒");
            const double f = FractionPart(medium);
            if (f > 0) {
                // Whole small boxes of the last medium box (at 15 digits, so 2.9999... counts as 3),
                // then the vials of its part-filled small box.
                const double smallLeft = std::trunc(numberText(dahe * f).toDouble());
                if (smallLeft > 0)
                    t += QStringLiteral(" ") + numberText(smallLeft) + QStringLiteral("小盒");
                t += looseVials();
            }
            return t;
        }
        if (zi != 1)
            return QStringLiteral("共小盒数：") + numberText(small) + QStringLiteral("小盒");
        return QStringLiteral("共小盒数：") + numberText(std::trunc(small)) + QStringLiteral("小盒") + looseVials();
    }
    if (zi == 1)
        return QStringLiteral("共中盒数：0中盒");
    return QStringLiteral("共小盒数：") + numberText(small) + QStringLiteral("小盒");
}

QDate LastDayOfMonth(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

namespace settings {

QString defWintext() { return QStringLiteral("疾控中心疫苗管理"); }
QString defCusutext() { return QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品出库单"); }
QString defDeisutext() { return QStringLiteral("澄岭瑶族自治县疾病预防控制中心生物制品退货单"); }
QString defYutext() { return QStringLiteral("澄岭疾病控制中心"); }
QString defDatbakpath() { return ProgramDir + QStringLiteral("datbak/"); }

QString filePath() { return ProgramDir + QLatin1String(kFileName); }

namespace {
// A failure already told and not yet followed by a write that succeeded.
std::atomic_bool g_failureTold{false};
}  // namespace

bool update(QWidget* parent, const std::function<void(TMyIniFile&)>& use)
{
    try {
        {
            TMyIniFile ini(filePath(), tfUnicode);
            use(ini);
        }
        g_failureTold = false;
        return true;
    } catch (const EIniFileError& e) {
        if (!g_failureTold.exchange(true)) {
            const QString why = QString::fromUtf8(e.what());
            if (DataModule1)
                DataModule1->WriteErrorLog(QStringLiteral("TMyIniFile: ") + why);
            ui::failed(parent, QStringLiteral("设置没有保存"), why);
        }
        return false;
    }
}

#define QM_L(s) QLatin1String(s)

QString readUseName(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecDeluUse), QM_L(kKeyUseName), QString()); }
void writeUseName(TMemIniFile& ini, const QString& name) { ini.WriteString(QM_L(kSecDeluUse), QM_L(kKeyUseName), name); }

QString readStystrshe(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecStyunit), QM_L(kKeyStystrshe), QString()); }
void writeStystrshe(TMemIniFile& ini, const QString& skinFile) { ini.WriteString(QM_L(kSecStyunit), QM_L(kKeyStystrshe), skinFile); }

bool readXingtol(const TMemIniFile& ini) { return ini.ReadBool(QM_L(kSecPrins), QM_L(kKeyXingtol), true); }
void writeXingtol(TMemIniFile& ini, bool on) { ini.WriteBool(QM_L(kSecPrins), QM_L(kKeyXingtol), on); }

bool readCupreewCheck(const TMemIniFile& ini) { return ini.ReadBool(QM_L(kSecCuku), QM_L(kKeyCupreewCheck), true); }
void writeCupreewCheck(TMemIniFile& ini, bool on) { ini.WriteBool(QM_L(kSecCuku), QM_L(kKeyCupreewCheck), on); }

int readYimaodate(const TMemIniFile& ini) { return ini.ReadInteger(QM_L(kSecBao), QM_L(kKeyYimaodate), kDefYimaodate); }
QString readYimaodateText(const TMemIniFile& ini)
{
    return ini.ReadString(QM_L(kSecBao), QM_L(kKeyYimaodate), QString::number(kDefYimaodate));
}
void writeYimaodateText(TMemIniFile& ini, const QString& text) { ini.WriteString(QM_L(kSecBao), QM_L(kKeyYimaodate), text); }

bool readRootrun(const TMemIniFile& ini) { return ini.ReadBool(QM_L(kSecNetse), QM_L(kKeyRootrun), false); }
void writeRootrun(TMemIniFile& ini, bool on) { ini.WriteBool(QM_L(kSecNetse), QM_L(kKeyRootrun), on); }

QString readWintext(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecNetse), QM_L(kKeyWintext), defWintext()); }
void writeWintext(TMemIniFile& ini, const QString& text) { ini.WriteString(QM_L(kSecNetse), QM_L(kKeyWintext), text); }
QString readCusutext(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecNetse), QM_L(kKeyCusutext), defCusutext()); }
void writeCusutext(TMemIniFile& ini, const QString& text) { ini.WriteString(QM_L(kSecNetse), QM_L(kKeyCusutext), text); }
QString readDeisutext(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecNetse), QM_L(kKeyDeisutext), defDeisutext()); }
void writeDeisutext(TMemIniFile& ini, const QString& text) { ini.WriteString(QM_L(kSecNetse), QM_L(kKeyDeisutext), text); }
QString readYutext(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecNetse), QM_L(kKeyYutext), defYutext()); }
void writeYutext(TMemIniFile& ini, const QString& text) { ini.WriteString(QM_L(kSecNetse), QM_L(kKeyYutext), text); }

QString readDatbakpath(const TMemIniFile& ini) { return ini.ReadString(QM_L(kSecNetse), QM_L(kKeyDatbakpath), defDatbakpath()); }
void writeDatbakpath(TMemIniFile& ini, const QString& folder) { ini.WriteString(QM_L(kSecNetse), QM_L(kKeyDatbakpath), folder); }

QString readDatbakRoot(const TMemIniFile& ini)
{
    QString d = readDatbakpath(ini);
    // A blank value would make the backup root the file system's root.
    if (d.trimmed().isEmpty())
        d = defDatbakpath();
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

#undef QM_L

}  // namespace settings

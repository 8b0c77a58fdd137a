#include "platform/textcodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <string_view>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace textcodec {

namespace {

// 2 for a surrogate pair at p (one character), else 1.
size_t utf16UnitsAt(const char* p, size_t left)
{
    if (left < 4)
        return 1;
    const auto unit = [p](int i) { return char16_t(uchar(p[2 * i]) | uchar(p[2 * i + 1]) << 8); };
    return QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(1)) ? 2 : 1;
}

QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement)
{
    iconv_t cd = iconv_open(to, from);
    // Without the converter every text would come out empty: say so instead.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no text conversion from ") + from + " to " + to);
    QByteArray out;
    out.reserve(in.size() * 2 + 16);
    char buf[4096];
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (rc == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid, cut-off or unconvertible character: replace it and go on.
            out.append(replacement);
            const size_t skip = std::string_view(from) == "UTF-16LE" ? utf16UnitsAt(src, srcLeft) * 2 : 1;
            src += std::min(skip, srcLeft);
            srcLeft -= std::min(skip, srcLeft);
        }
    }
    iconv_close(cd);
    return out;
}

QByteArray utf16le(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

}  // namespace

QString fromCodePage936(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf16LE);
    return d(convert("UTF-16LE", "GBK", bytes, QByteArray("?\0", 2)));
}

QByteArray toCodePage936(const QString& text)
{
    return convert("GBK", "UTF-16LE", utf16le(text), QByteArray("?"));
}

QString decodeWithBom(const QByteArray& b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(b.mid(3));
    if (b.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(b.mid(2));
    }
    if (b.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(b.mid(2));
    }
    QStringDecoder u8(QStringDecoder::Utf8);
    const QString s = u8(b);
    if (!u8.hasError())
        return s;
    return fromCodePage936(b);
}

QByteArray utf16leWithBom(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + utf16le(text);
}

}  // namespace textcodec

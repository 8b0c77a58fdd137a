/*
 * Converts between QString, code page 936 and UTF-16. Encoding to the code page looks each UTF-16
 * unit up in a table built once through iconv, while decoding runs iconv over the whole input.
 * Files of unknown encoding go through decodeWithBom, which falls back to code page 936 last.
 * Characters without a counterpart become "?" and do not stop a conversion.
 */
#include "platform/textcodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <string_view>
#include <iconv.h>
#include <memory>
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
    // iconv advances src and srcLeft itself. A full buffer (E2BIG) only means another round with
    // buf emptied, since its bytes were already appended.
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
            // A GBK source moves on by one byte, so a lone lead byte at the end of the input gives
            // one replacement and ends the loop.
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
        // Low byte first by arithmetic, whatever the machine's own byte order.
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Code page 936 of every character of the basic plane: one byte below 0x100, two bytes above,
// kNoCode for a character the code page cannot hold. Built once through iconv.
constexpr quint16 kNoCode = 0xFFFF;

const quint16* gbkTable()
{
    // A function-local static is initialised once even when threads race for it; if the converter
    // is missing, the exception leaves it unbuilt and the next call tries again.
    static const std::unique_ptr<quint16[]> table = [] {
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("no text conversion from UTF-16LE to GBK");
        auto t = std::make_unique<quint16[]>(0x10000);
        for (uint u = 0; u < 0x10000; ++u) {
            t[u] = kNoCode;
            if (u < 0x80) {
                t[u] = quint16(u);
                continue;
            }
            // Half of a surrogate pair is no character, so it keeps kNoCode and is later written
            // as "?".
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            char in[2] = {char(u & 0xff), char(u >> 8)};
            unsigned char out[8];
            char* src = in;
            char* dst = reinterpret_cast<char*>(out);
            size_t srcLeft = 2, dstLeft = sizeof out;
            // Returns the converter to its initial state, so a failed character cannot affect the
            // next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
                continue;
            const size_t n = sizeof out - dstLeft;
            if (n == 1)
                t[u] = out[0];
            else if (n == 2)
                t[u] = quint16(out[0] << 8 | out[1]);
        }
        iconv_close(cd);
        return t;
    }();
    return table.get();
}

}  // namespace

// Writes no terminating zero. The room needed is two bytes for each UTF-16 unit, the most one unit
// can produce.
char* writeCodePage936(char* out, QStringView text)
{
    const quint16* table = gbkTable();
    const char16_t* s = text.utf16();
    const char16_t* const e = s + text.size();
    while (s < e) {
        const char16_t c = *s++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // The low half is skipped and the high half looked up, which finds kNoCode, so a whole
        // pair gives one "?".
        if (QChar::isHighSurrogate(c) && s < e && QChar::isLowSurrogate(*s))
            ++s;  // a pair is one character, which the code page has not
        const quint16 code = table[c];
        if (code == kNoCode) {
            *out++ = '?';
        } else if (code < 0x100) {
            *out++ = char(code);
        } else {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xff);
        }
    }
    return out;
}

void appendCodePage936(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    // Grows to the worst case, then cuts back to what was written: "A" followed by U+4E2D reserves
    // four bytes and keeps three, 41 D6 D0.
    out.resize(start + text.size() * 2);
    char* const end = writeCodePage936(out.data() + start, text);
    out.resize(end - out.constData());
}

QString fromCodePage936(const QByteArray& bytes)
{
    // Plain ASCII reads as it stands, without a converter.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder d(QStringDecoder::Utf16LE);
    // The replacement is "?" in UTF-16 LE; its length is given because the second byte is zero.
    return d(convert("UTF-16LE", "GBK", bytes, QByteArray("?\0", 2)));
}

QByteArray toCodePage936(const QString& text)
{
    QByteArray out;
    appendCodePage936(out, text);
    return out;
}

// A byte-order mark decides alone, without a fallback. Without one, the bytes D6 D0 are not valid
// UTF-8 and so are read as code page 936, giving U+4E2D.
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
    // Storing the result in a QString is what runs the decoder, so hasError means something only
    // after this line.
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

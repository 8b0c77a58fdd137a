#pragma once
// Text decoding for files the system reads: byte-order marks, UTF-8, and code page 936 (GBK via iconv).
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace textcodec {

// Code page 936 to and from Unicode; characters that do not convert become "?".
// Throws std::runtime_error when the system has no converter for code page 936.
QString fromCodePage936(const QByteArray& bytes);
QByteArray toCodePage936(const QString& text);
// Appends the text in code page 936 to out, as toCodePage936 gives it.
void appendCodePage936(QByteArray& out, QStringView text);
// Writes the text in code page 936 at out, which has room for two bytes a character; returns
// the end of what it wrote.
char* writeCodePage936(char* out, QStringView text);

// By the byte-order mark (UTF-8, UTF-16 LE or BE) when there is one, else
// UTF-8 when the bytes are valid UTF-8, else code page 936.
QString decodeWithBom(const QByteArray& bytes);

// UTF-16 LE with its byte-order mark.
QByteArray utf16leWithBom(const QString& text);

}  // namespace textcodec

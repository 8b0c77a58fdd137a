#pragma once
// PBKDF2 with HMAC-SHA256 (RFC 8018).
#include <QByteArray>

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

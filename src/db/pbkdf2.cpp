/*
 * Derives a key of the requested byte length from a password and a salt through OpenSSL, and
 * throws rather than hand back a buffer left unfilled.
 */
#include "db/pbkdf2.h"

#include <openssl/evp.h>
#include <stdexcept>

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

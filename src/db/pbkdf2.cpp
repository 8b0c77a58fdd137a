#include "db/pbkdf2.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <array>
#include <cstdint>

namespace {

// HMAC-SHA256 with the pads prepared once per password.
class Hmac {
public:
    explicit Hmac(QByteArray key)
    {
        if (key.size() > 64)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(64, '\0');
        ipad_ = key;
        opad_ = key;
        for (int i = 0; i < 64; ++i) {
            ipad_[i] = char(ipad_[i] ^ 0x36);
            opad_[i] = char(opad_[i] ^ 0x5c);
        }
    }
    QByteArray mac(const QByteArray& msg)
    {
        inner_.reset();
        inner_.addData(ipad_);
        inner_.addData(msg);
        outer_.reset();
        outer_.addData(opad_);
        outer_.addData(inner_.resultView());
        return outer_.result();
    }
    const QByteArray& ipad() const { return ipad_; }
    const QByteArray& opad() const { return opad_; }

private:
    QByteArray ipad_, opad_;
    QCryptographicHash inner_{QCryptographicHash::Sha256};
    QCryptographicHash outer_{QCryptographicHash::Sha256};
};

// The compression function of SHA-256 (FIPS 180-4). The iterations of PBKDF2 each take an HMAC
// of a 32-byte value: with the hash states after the two padded keys kept, that is two
// compressions, where a hash object would start over from the key each time.
using State = std::array<std::uint32_t, 8>;

constexpr State kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// One 64-byte block given as sixteen big-endian words.
void compress(State& h, const std::uint32_t block[16])
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = block[i];
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

// The state after one padded key block.
State afterKeyBlock(const QByteArray& pad)
{
    std::uint32_t block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = qFromBigEndian<std::uint32_t>(pad.constData() + 4 * i);
    State s = kInitial;
    compress(s, block);
    return s;
}

// The hash, continued from a state after one block, of a last block holding a 32-byte digest:
// the digest, the end mark and the length of both blocks in bits.
State finishDigest(const State& from, const State& digest)
{
    std::uint32_t block[16] = {};
    for (int i = 0; i < 8; ++i)
        block[i] = digest[i];
    block[8] = 0x80000000u;
    block[15] = (64 + 32) * 8;
    State s = from;
    compress(s, block);
    return s;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    Hmac h(password);
    const State inner = afterKeyBlock(h.ipad());
    const State outer = afterKeyBlock(h.opad());
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray s = salt;
        s.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        const QByteArray first = h.mac(s);
        State u;
        for (int i = 0; i < 8; ++i)
            u[i] = qFromBigEndian<std::uint32_t>(first.constData() + 4 * i);
        State t = u;
        for (int i = 1; i < iterations; ++i) {
            u = finishDigest(outer, finishDigest(inner, u));
            for (int k = 0; k < 8; ++k)
                t[k] ^= u[k];
        }
        char bytes[32];
        for (int i = 0; i < 8; ++i)
            qToBigEndian(t[i], bytes + 4 * i);
        out.append(bytes, 32);
    }
    out.truncate(length);
    return out;
}

#include "db/pbkdf2.h"

#include <QCryptographicHash>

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

private:
    QByteArray ipad_, opad_;
    QCryptographicHash inner_{QCryptographicHash::Sha256};
    QCryptographicHash outer_{QCryptographicHash::Sha256};
};

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    Hmac h(password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray s = salt;
        s.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        QByteArray u = h.mac(s);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = h.mac(u);
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

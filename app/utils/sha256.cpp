#include "utils/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zn {

QByteArray sha256(QByteArrayView bytes)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    // OpenSSL's digest uses the processor's SHA instructions where they exist.
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(out.data()), &len, EVP_sha256(),
                   nullptr)
        != 1)
        throw std::runtime_error("SHA-256 failed");
    return out;
}

QString sha256Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(sha256(bytes).toHex());
}

QString sha256HexOfText(const QString& text)
{
    return sha256Hex(text.toUtf8());
}

} // namespace zn

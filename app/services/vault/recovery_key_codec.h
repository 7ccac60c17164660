#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace zn {

// The vault recovery key as the user writes it down: 32 random bytes plus a 4-byte
// checksum (first bytes of double SHA-256), in Base58 (Bitcoin alphabet) cut into
// groups of five joined by "-". The key itself is never stored. Stateless.
class RecoveryKey {
public:
    static constexpr qsizetype kPayloadSize = 32;
    static QByteArray generate();                                 // 32 fresh random bytes
    static QString encode(const QByteArray& payload);
    // Ignores "-" and white space; none for any text that is not a valid 32-byte key.
    static std::optional<QByteArray> decode(const QString& text);
    static bool isValid(const QString& text) { return decode(text).has_value(); }
};

} // namespace zn

// The recovery key decoder: any text; a key it accepts encodes back to the same key, and
// every fresh key survives its own text.
#include "fuzz_support.h"
#include "services/vault/recovery_key_codec.h"

using namespace zn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    if (const std::optional<QByteArray> key = RecoveryKey::decode(text)) {
        fuzz::check(key->size() == RecoveryKey::kPayloadSize, "a decoded key has the wrong size");
        fuzz::check(RecoveryKey::decode(RecoveryKey::encode(*key)) == key, "a decoded key does not survive encoding");
    }
    // The input's first 32 bytes as a payload.
    if (bytes.size() >= RecoveryKey::kPayloadSize) {
        const QByteArray payload = bytes.left(RecoveryKey::kPayloadSize);
        const QString encoded = RecoveryKey::encode(payload);
        fuzz::check(RecoveryKey::decode(encoded) == payload, "an encoded key does not decode", encoded);
    }
    return 0;
}

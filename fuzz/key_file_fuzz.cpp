// The key file readers: mk.json (and its sealed copy) and the sealed vault data key.
#include "fuzz_support.h"
#include "services/vault/vault_key_file.h"

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

const SecretKey& fixedKey()
{
    static const SecretKey key(QByteArray(VaultCrypto::kKeyLength, '\x11'));
    return key;
}

void readKeyFile(const QString& text)
{
    try {
        const VaultKeyFile file = VaultKeyFile::parse(text);
        (void)file.kdf.iterationsInBounds();
        // What is read is written back the same way.
        fuzz::check(MkKdfParams::fromJson(file.kdf.toJson()) == file.kdf, "key derivation parameters changed");
    } catch (const VaultError&) {
    }
}

void readSealedDek(const QByteArray& utf8)
{
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded())
        return;
    try {
        const Wrapped wrapped = Wrapped::fromJson(json);
        fuzz::check(Wrapped::fromJson(wrapped.toJson()) == wrapped, "a key wrap changed");
        (void)VaultCrypto::unwrapDek(fixedKey(), wrapped);
    } catch (const VaultError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    readKeyFile(QString::fromUtf8(bytes));
    readSealedDek(bytes);
    return 0;
}

#include "services/tags/tag_file_store.h"

#include "utils/atomic_file.h"
#include "services/tags/tag_log.h"
#include "utils/worker.h"

#include <QDir>
#include <QFile>

namespace zn {

namespace {

struct TagFileRead {
    bool found = false;
    bool encrypted = false;
    QString text;
};

TagFileRead readTagFileBlocking(const QString& encPath, const QString& plainPath)
{
    for (const auto& [path, encrypted] : {std::pair{encPath, true}, std::pair{plainPath, false}}) {
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + QFileInfo(path).fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        return {true, encrypted, QString::fromUtf8(file.readAll())};
    }
    return {};
}

std::optional<QString> decryptTagText(const SecretKey& key, const QString& text)
{
    if (!looksLikeTagCipherText(text))
        return std::nullopt;
    try {
        return VaultCrypto::decryptTextWithDek(key, text.trimmed());
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "tag file does not decrypt:" << e.what();
        return std::nullopt;
    }
}

} // namespace

QString plaintextTagFileName(const QString& name) { return name + QStringLiteral(".json"); }
QString encryptedTagFileName(const QString& name) { return name + QStringLiteral(".json.enc"); }

bool looksLikeTagCipherText(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char('{')) && t.contains(QStringLiteral("\"ct\"")) &&
           t.contains(QStringLiteral("\"nonce\"")) && t.contains(QStringLiteral("\"mac\""));
}

const QStringList& TagFileStore::logicalNames()
{
    static const QStringList names = {QStringLiteral("tag_graph_v2"),        QStringLiteral("tag_styles_v2"),
                                      QStringLiteral("tag_inference_cache"), QStringLiteral("tag_suggestions"),
                                      QStringLiteral("tag_usage"),           QStringLiteral("tag_domains")};
    return names;
}

TagFileStore::TagFileStore(QString vaultDir, TagKeyProvider keyProvider)
    : _dir(std::move(vaultDir)), _keyProvider(std::move(keyProvider))
{
}

std::optional<SecretKey> TagFileStore::key() const
{
    if (!_keyProvider)
        return std::nullopt;
    try {
        auto k = _keyProvider();
        if (k && k->size() != VaultCrypto::kKeyLength)
            return std::nullopt;
        return k;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "no key for the tag files:" << e.what();
        return std::nullopt;
    }
}

QStringList TagFileStore::takeMigrated()
{
    QStringList out(_migrated.begin(), _migrated.end());
    _migrated.clear();
    return out;
}

QCoro::Task<std::optional<QString>> TagFileStore::read(std::shared_ptr<TagFileStore> store, QString name)
{
    const QString encPath = QDir(store->_dir).filePath(encryptedTagFileName(name));
    const QString plainPath = QDir(store->_dir).filePath(plaintextTagFileName(name));
    auto acquire = store->_locks.lock(encPath);
    KeyedAsyncMutex::Guard guard = co_await acquire;
    auto load = runOnWorker([encPath, plainPath] { return readTagFileBlocking(encPath, plainPath); });
    const TagFileRead read = co_await load;
    if (!read.found)
        co_return std::nullopt;
    if (!read.encrypted) {
        store->_migrated.insert(name);
        co_return read.text;
    }
    const auto key = store->key();
    if (!key)
        throw TagFileUndecryptable(name);
    auto decrypt = runOnWorker([k = *key, text = read.text] { return decryptTagText(k, text); });
    std::optional<QString> plain = co_await decrypt;
    if (!plain)
        throw TagFileUndecryptable(name);
    co_return plain;
}

QCoro::Task<void> TagFileStore::write(std::shared_ptr<TagFileStore> store, QString name, QString text)
{
    const auto key = store->key();
    if (!key)
        throw TagFileUndecryptable(name);
    const QString encPath = QDir(store->_dir).filePath(encryptedTagFileName(name));
    const QString plainPath = QDir(store->_dir).filePath(plaintextTagFileName(name));
    auto acquire = store->_locks.lock(encPath);
    KeyedAsyncMutex::Guard guard = co_await acquire;
    auto work = runOnWorker([k = *key, text, encPath, plainPath]() -> QString {
        const QString envelope = VaultCrypto::encryptTextWithDekDeterministic(k, text);
        const QString error = writeFileAtomically(encPath, envelope.toUtf8());
        if (error.isEmpty() && QFile::exists(plainPath) && !QFile::remove(plainPath))
            qCWarning(lcTags) << "a plain tag file stays beside its encrypted form";
        return error;
    });
    const QString error = co_await work;
    if (!error.isEmpty())
        throw TagFileWriteError(error.toStdString());
    store->_migrated.remove(name);
}

QCoro::Task<void> TagFileStore::remove(std::shared_ptr<TagFileStore> store, QString fileName)
{
    const QString path = QDir(store->_dir).filePath(fileName);
    auto acquire = store->_locks.lock(path);
    KeyedAsyncMutex::Guard guard = co_await acquire;
    auto work = runOnWorker([path] { return !QFile::exists(path) || QFile::remove(path); });
    if (!co_await work)
        qCWarning(lcTags) << "a legacy tag file could not be deleted";
}

} // namespace zn

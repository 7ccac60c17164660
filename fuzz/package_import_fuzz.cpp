// The note package import: the input is either an archive as it stands (it starts with
// "PK") or a list of entries packed into a fresh ZIP: entries are separated by "\n@@\n",
// the first line of an entry is its name, the rest its content. Each package goes into a
// throw-away vault. A refused package must leave the vault exactly as it was; an accepted
// one must report notes the vault now lists.
#include "core/in_memory_credential_store.h"
#include "fuzz_support.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/notes_package_import_engine.h"
#include "services/vault/vault_keychain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <zip.h>

using namespace zn;

namespace {

QCoro::Task<std::optional<QString>> fuzzPassword(QString prompt)
{
    co_return QStringLiteral("fuzz vault pw");
}

QCoro::Task<void> writeWithFileService(QString path, QString text)
{
    FileService files;
    auto write = files.writeAtomic(path, text);
    co_await write;
}

void putFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzz::fail("cannot write", path);
}

// A vault that is thrown away after a few accepted packages, so it stays small.
class ThrowAwayVault {
public:
    ThrowAwayVault() : _keychain(&_store) {}

    EncryptedRepo& repo()
    {
        if (!_repo || _imports >= 16)
            open();
        return *_repo;
    }
    QString root() const { return _root; }
    void imported() { ++_imports; }

    // Every file under the vault but its temp folder, with a hash of its content.
    QMap<QString, QByteArray> tree() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(_root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(_root).relativeFilePath(path);
            if (rel == QLatin1String("temp") || rel.startsWith(QLatin1String("temp/")))
                continue;
            QByteArray digest("<dir>");
            if (!QFileInfo(path).isDir()) {
                QFile f(path);
                digest = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                                     : QByteArray("<unreadable>");
            }
            out.insert(rel, digest);
        }
        return out;
    }

private:
    void open()
    {
        _repo.reset();
        if (!_root.isEmpty())
            QDir(_root).removeRecursively();
        _root = _base.path() + QStringLiteral("/vault%1").arg(++_count);
        MkKdfParams kdf = MkKdfParams::newDefault();
        kdf.iter = VaultCrypto::kMinIterations; // cheap derivations
        putFile(_root + QStringLiteral("/mk.json"), QByteArray::fromStdString(kdf.toJson().dump()));
        EncryptedRepo::Options options;
        options.keychain = &_keychain;
        options.nowMs = [] { return qint64(1750000000000); };
        _repo = std::make_unique<EncryptedRepo>(fuzzPassword, writeWithFileService, options);
        fuzz::runTask(_repo->init(_root));
        QDir().mkpath(_root + QStringLiteral("/temp"));
        _imports = 0;
    }

    QTemporaryDir _base;
    InMemoryCredentialStore _store;
    VaultKeychain _keychain;
    std::unique_ptr<EncryptedRepo> _repo;
    QString _root;
    int _count = 0;
    int _imports = 0;
};

ThrowAwayVault& vault()
{
    static ThrowAwayVault* v = new ThrowAwayVault(); // lives to the end of the process
    return *v;
}

// The entries of the input packed into a ZIP, names exactly as given.
QByteArray zipOf(const QByteArray& input)
{
    const QString path = vault().root() + QStringLiteral("/../p.zip");
    const QByteArray local = QFile::encodeName(path);
    int error = 0;
    zip_t* za = zip_open(local.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        fuzz::fail("cannot make a zip");
    QList<QByteArray> kept; // libzip reads the buffers at zip_close
    qsizetype from = 0;
    while (from <= input.size()) {
        qsizetype end = input.indexOf("\n@@\n", from);
        if (end < 0)
            end = input.size();
        const QByteArray entry = input.mid(from, end - from);
        from = end + 4;
        const qsizetype nl = entry.indexOf('\n');
        const QByteArray name = nl < 0 ? entry : entry.left(nl);
        kept.append(nl < 0 ? QByteArray() : entry.mid(nl + 1));
        if (name.isEmpty() || name.contains('\0'))
            continue;
        zip_source_t* source = zip_source_buffer(za, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        if (zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0)
            zip_source_free(source);
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return {};
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

namespace {

// OpenSSL keeps per-thread state (error queue, random generators) that it frees only when
// the thread ends, where the leak checker cannot see it while the thread lives. The crypto
// runs on pool threads, so they end after every input: what an input allocates is freed
// within it, and the check after each input and at exit sees only the import's own leaks.
struct EndWorkerThreads {
    ~EndWorkerThreads() { QThreadPool::globalInstance()->waitForDone(); }
};

void importOne(const QByteArray& input)
{
    EncryptedRepo& repo = vault().repo();
    const QByteArray package = input.startsWith("PK") ? input : zipOf(input);
    const QMap<QString, QByteArray> before = vault().tree();
    NotesPackageImportEngine::Options options;
    options.nowMs = [] { return qint64(1750000000000); };
    options.limits.maxEntryBytes = 1 << 20;
    options.limits.maxTotalBytes = 4 << 20;
    options.limits.maxEntries = 200;
    NotesPackageImportEngine engine(EncryptedRepoImportOps(&repo), {}, options);
    NotesPackageImportResult result;
    try {
        result = fuzz::runTask(engine.importPackage(package));
    } catch (const std::exception& e) {
        // Refused: nothing in the vault may have changed.
        fuzz::check(vault().tree() == before, "a refused package changed the vault", QString::fromUtf8(e.what()));
        return;
    }
    vault().imported();
    fuzz::check(result.importedCount == result.importedIds.size(), "imported count and ids disagree");
    const auto listed = fuzz::runTask(repo.list());
    QSet<QString> ids;
    for (const auto& record : listed)
        ids.insert(record->id);
    for (const QString& id : result.importedIds)
        fuzz::check(ids.contains(id), "an imported note is not in the vault", id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EndWorkerThreads end;
    importOne(fuzz::bytesOf(data, size));
    return 0;
}

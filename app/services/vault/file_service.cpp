#include "services/vault/file_service.h"

#include "services/vault/encrypted_repo.h"
#include "core/vault_error.h"
#include "utils/worker.h"
#include "l10n/s.h"
#include "utils/atomic_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRandomGenerator>

namespace zn {

struct FileService::Chain {
    QPromise<void> promise;
    QFuture<void> future;
};

namespace {

void purgeStaleTmpSiblings(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        return;
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-FileService::kStaleTmpAgeSeconds);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".tmp")) && fi.lastModified() < cutoff)
            QFile::remove(fi.absoluteFilePath());
    }
}

// The write proper; runs on a worker and answers an error text, empty on success. A
// failed write leaves the previous file as it was.
QString writeBlocking(const QString& path, const QString& tmpPath, const QString& text, bool purgeFirst)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create folder");
    if (purgeFirst)
        purgeStaleTmpSiblings(path);
    AtomicWriteOptions options;
    options.tmpPath = tmpPath;
    options.createFolder = false;
    return writeFileAtomically(path, text.toUtf8(), options);
}

} // namespace

FileService::FileService()
    : _tmpToken(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                + QString::number(QRandomGenerator::system()->bounded(2147483647)))
{
}

FileService::~FileService()
{
    *_alive = false;
}

FileService& FileService::instance()
{
    static FileService service;
    return service;
}

QCoro::Task<void> FileService::init(QString vaultDir, PasswordPrompt askPassword)
{
    _vaultDir = vaultDir;
    auto repo = std::make_shared<EncryptedRepo>(
        std::move(askPassword), [this](QString path, QString text) { return writeAtomic(path, text); });
    _repo = repo;
    try {
        auto open = repo->init(vaultDir);
        co_await open;
    } catch (...) {
        if (_repo == repo)
            _repo.reset();
        throw;
    }
}

void FileService::injectRepo(std::shared_ptr<EncryptedRepo> repo)
{
    if (repo) {
        EncryptedRepo::setGlobal(repo.get());
        _vaultDir = repo->rootPath();
    }
    _repo = std::move(repo);
}

EncryptedRepo& FileService::repo() const
{
    if (!_repo)
        throw VaultError(VaultError::Kind::state, QStringLiteral("FileService not initialized"));
    return *_repo;
}

QCoro::Task<void> FileService::writeAtomic(QString path, QString text)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString key = QFileInfo(path).absoluteFilePath();
    auto mine = std::make_shared<Chain>();
    mine->promise.start();
    mine->future = mine->promise.future();
    const std::shared_ptr<Chain> previous = _writeChains.value(key);
    _writeChains.insert(key, mine);
    if (previous)
        co_await previous->future; // its failure went to its own caller

    std::exception_ptr error;
    if (!*alive) {
        mine->promise.finish();
        throw VaultError(VaultError::Kind::state, QStringLiteral("The file service was closed"), QStringLiteral("closed"));
    }
    try {
        auto write = writeSerialized(key, std::move(text));
        co_await write;
    } catch (...) {
        error = std::current_exception();
    }
    mine->promise.finish();
    if (!*alive) {
        if (error)
            std::rethrow_exception(error);
        co_return;
    }
    auto it = _writeChains.find(key);
    if (it != _writeChains.end() && it.value() == mine)
        _writeChains.erase(it);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> FileService::writeSerialized(QString path, QString text)
{
    bool purgeFirst = false;
    if (!_purgedPaths.contains(path)) {
        _purgedPaths.insert(path);
        purgeFirst = true;
    }
    const QString tmpPath = path + QLatin1Char('.') + _tmpToken + QStringLiteral(".tmp");
    auto work = runOnWorker(
        [path, tmpPath, text = std::move(text), purgeFirst] { return writeBlocking(path, tmpPath, text, purgeFirst); });
    const QString error = co_await work;
    if (!error.isEmpty())
        throw VaultError(VaultError::Kind::io,
                         S::tr(QStringLiteral("Could not save the file (%1)."), QStringLiteral("无法保存文件（%1）。"))
                             .arg(error));
}

} // namespace zn

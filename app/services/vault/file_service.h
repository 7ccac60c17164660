#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

class EncryptedRepo;

// Sits between the application and the open vault's repository: opens (or adopts)
// the repository and owns the atomic writer every vault write goes through.
// The writer puts the text in a temporary sibling "<path>.<token>.tmp", flushes and
// fsyncs it, then renames it over the path; writes to one path run strictly in call
// order, writes to different paths run concurrently. The file work runs on a worker.
// One instance per process (instance()); tests may construct their own. UI thread only.
class FileService {
public:
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(const QString& prompt)>;

    FileService();
    ~FileService();
    static FileService& instance();

    // Opens the vault with a new repository that writes through this service. On failure
    // the repository is dropped and the failure propagates.
    QCoro::Task<void> init(QString vaultDir, PasswordPrompt askPassword);
    // Adopts a repository that is already unlocked (a vault switch).
    void injectRepo(std::shared_ptr<EncryptedRepo> repo);
    // The open repository; VaultError (state) "FileService not initialized" without one.
    EncryptedRepo& repo() const;
    bool hasRepo() const { return bool(_repo); }
    QString vaultDir() const { return _vaultDir; }

    // Completes when the text is stored whole at the path as UTF-8 (or fails, leaving the
    // previous file). A failed write never blocks later writes of the same path. A write
    // still waiting for an earlier one when the service is destroyed fails ("closed").
    QCoro::Task<void> writeAtomic(QString path, QString text);

    QString tmpToken() const { return _tmpToken; }
    // Leftover temporaries older than this are removed before a path's first write.
    static constexpr qint64 kStaleTmpAgeSeconds = 6 * 3600;

private:
    struct Chain;
    QCoro::Task<void> writeSerialized(QString path, QString text);

    std::shared_ptr<EncryptedRepo> _repo;
    QString _vaultDir;
    QString _tmpToken;
    QHash<QString, std::shared_ptr<Chain>> _writeChains;
    QSet<QString> _purgedPaths;
    // False once the service is destroyed: a write nobody awaits any more may still
    // finish on its worker, but never touches the service again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

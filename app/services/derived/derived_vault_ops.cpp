#include "services/derived/derived_vault_ops.h"

#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <QPointer>

namespace zn {
namespace {

QCoro::Task<std::optional<QString>> readBlob(EncryptedRepo* repo, QString key)
{
    auto read = repo->readVaultBlob(key);
    std::optional<QByteArray> bytes = co_await read;
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<QStringList> listIds(EncryptedRepo* repo)
{
    auto listing = repo->list();
    const auto records = co_await listing;
    QStringList ids;
    ids.reserve(records.size());
    for (const auto& r : records)
        ids.append(r->id);
    co_return ids;
}

QCoro::Task<std::optional<nlohmann::ordered_json>> loadNote(EncryptedRepo* repo, QString id)
{
    if (repo->noteHasNp(id))
        co_return std::nullopt;
    try {
        auto read = repo->readPrimaryJson(id);
        co_return co_await read;
    } catch (const std::exception& e) {
        qCInfo(lcLibrary) << "[DerivedService] note" << id << "not indexed:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<void> writeBlob(EncryptedRepo* repo, QString key, QString text)
{
    auto write = repo->writeVaultBlob(key, text.toUtf8());
    co_await write;
}

QCoro::Task<void> rebuildInBackground(QPointer<DerivedService> service)
{
    if (!service)
        co_return;
    auto rebuild = service->rebuildAll();
    co_await rebuild;
}

} // namespace

DerivedVaultOps DerivedVaultOps::forRepo(EncryptedRepo* repo)
{
    DerivedVaultOps ops;
    ops.loadBlob = [repo](QString key) { return readBlob(repo, std::move(key)); };
    ops.listNoteIds = [repo] { return listIds(repo); };
    ops.noteLoader = [repo](QString id) { return loadNote(repo, std::move(id)); };
    ops.persistBlob = [repo](QString key, QString text) { return writeBlob(repo, std::move(key), std::move(text)); };
    return ops;
}

QCoro::Task<void> bindDerivedServiceToVault(DerivedService* service, EncryptedRepo* repo)
{
    service->cancelPendingTimers();
    // The vault may close (and its service go) while the stored index loads.
    const QPointer<DerivedService> guard(service);
    DerivedVaultOps ops = DerivedVaultOps::forRepo(repo);
    auto init = service->init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob);
    co_await init;
    if (guard && guard->needsRebuild())
        rebuildInBackground(guard); // not awaited; it never throws
}

} // namespace zn

// The facade: each operation goes to the part that owns it; the few that first unlock the
// vault (listing, the creation date, a note password) ask the keys, then the part.
#include "services/vault/encrypted_repo.h"

#include "l10n/s.h"
#include "services/resources/resource_registry_v1.h"
#include "services/vault/encrypted_repo_hygiene.h"
#include "services/vault/encrypted_repo_internal.h"
#include "services/vault/encrypted_repo_migrations.h"
#include "services/vault/vault_blobs.h"
#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"
#include "services/vault/vault_keys.h"
#include "utils/sha256.h"

#include <QDir>

namespace zn {
namespace {

using namespace repo_detail;

EncryptedRepo* g_global = nullptr;

} // namespace

std::function<void(const QString&)>& EncryptedRepo::primaryJsonWriteListener = VaultNoteFiles::writeListener;

EncryptedRepo::EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic)
    : EncryptedRepo(std::move(askPassword), std::move(writeAtomic), Options{})
{
}

EncryptedRepo::EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic, Options options)
    : _ctx(std::make_unique<VaultContext>(std::move(askPassword), std::move(writeAtomic))),
      _blobs(std::make_unique<VaultBlobs>(_ctx.get())),
      _index(std::make_unique<VaultIndexStore>(_ctx.get())),
      _keys(std::make_unique<VaultKeys>(_ctx.get(), _index.get())),
      _notes(std::make_unique<VaultNoteFiles>(_ctx.get(), _index.get())),
      _attachments(std::make_unique<VaultAttachments>(_ctx.get(), _index.get(), _notes.get())),
      _trash(std::make_unique<VaultTrash>(_ctx.get(), _index.get()))
{
    // The key file is sealed before every index write.
    _index->setBeforeWrite([keys = _keys.get()] { return keys->sealKeyFileIfChanged(); });
    _ctx->nowMs = std::move(options.nowMs);
    _ctx->keychainOverride = options.keychain;
    _ctx->newKeyIterations = options.newKeyIterations;
    if (options.registerAsGlobalNow)
        g_global = this;
}

EncryptedRepo::~EncryptedRepo()
{
    *_ctx->alive = false;
    if (g_global == this)
        g_global = nullptr;
}

EncryptedRepo& EncryptedRepo::to()
{
    if (!g_global)
        throw VaultError(VaultError::Kind::state,
                         QStringLiteral("EncryptedRepo not initialized. Call EncryptedRepo.init() before accessing "
                                        "EncryptedRepo.to."));
    return *g_global;
}

bool EncryptedRepo::hasGlobal()
{
    return g_global != nullptr;
}

void EncryptedRepo::setGlobal(EncryptedRepo* repo)
{
    g_global = repo;
}

QString EncryptedRepo::sha256OfContent(const QString& text)
{
    return sha256HexOfText(text);
}

QString EncryptedRepo::rootPath() const
{
    return _ctx->root;
}

const SecretKey& EncryptedRepo::masterKey() const
{
    return _ctx->mk;
}

bool EncryptedRepo::isUnlocked() const
{
    return !_ctx->mk.isNull();
}

bool EncryptedRepo::isLocked() const
{
    return _ctx->locked;
}

void EncryptedRepo::requireNotLocked() const
{
    if (_ctx->locked)
        throw lockedError();
}

bool EncryptedRepo::lock()
{
    // A key change half done must finish (or roll back) under the key it started with.
    if (_ctx->rotationInProgress)
        return false;
    _keys->lock();
    return true;
}

QCoro::Task<bool> EncryptedRepo::unlock(QString password)
{
    return _keys->unlockLocked(std::move(password));
}

bool EncryptedRepo::isRotationInProgress() const
{
    return _ctx->rotationInProgress;
}

bool EncryptedRepo::isValidNoteId(const QString& id)
{
    return VaultContext::isValidNoteId(id);
}

bool EncryptedRepo::isSafeFileName(const QString& name)
{
    return VaultContext::isSafeFileName(name);
}

// ---- opening and the keys ----

QCoro::Task<void> EncryptedRepo::init(QString root)
{
    auto prepare = _keys->prepareFolder(root);
    co_await prepare;
    auto moveBackups = vault_migrations::migrateOldBackups(_ctx.get());
    co_await moveBackups;
    auto unlock = _keys->unlockAtOpen();
    co_await unlock;
    auto migrate = vault_migrations::runOpenMigrations(_ctx.get());
    co_await migrate;
    _trash->reconcileLocations();
    if (!_attachments->registry()) {
        _resources = std::make_unique<ResourceRegistryV1>(
            _ctx->writeAtomic, QDir(_ctx->root).filePath(QString::fromLatin1(ResourceRegistryV1::kFileName)),
            _ctx->root);
        _attachments->setRegistry(_resources.get());
        auto loadRegistry = _resources->load();
        co_await loadRegistry;
    }
}

std::optional<QString> EncryptedRepo::passwordHint() const
{
    return _keys->passwordHint();
}

std::optional<nlohmann::ordered_json> EncryptedRepo::recoveryBlock() const
{
    return _keys->recoveryBlock();
}

int EncryptedRepo::mkWrapsVersion() const
{
    return _keys->mkWrapsVersion();
}

QString EncryptedRepo::vaultId() const
{
    return _keys->vaultId();
}

std::optional<QString> EncryptedRepo::vaultDekProblem() const
{
    return _keys->vaultDekProblem();
}

QCoro::Task<QString> EncryptedRepo::encryptWithMk(QString text)
{
    requireNotLocked();
    return _keys->encryptWithMk(std::move(text));
}

QCoro::Task<std::optional<QString>> EncryptedRepo::decryptWithMk(QString envelope)
{
    requireNotLocked();
    return _keys->decryptWithMk(std::move(envelope));
}

// ---- key changes and the recovery key ----

QCoro::Task<void> EncryptedRepo::changeMasterPassword(QString oldPassword, QString newPassword)
{
    requireNotLocked();
    return _keys->changeMasterPassword(std::move(oldPassword), std::move(newPassword));
}

QCoro::Task<void> EncryptedRepo::changeMasterPasswordWithMk(SecretKey mk, QString newPassword)
{
    requireNotLocked();
    return _keys->changeMasterPasswordWithMk(std::move(mk), std::move(newPassword));
}

QCoro::Task<QString> EncryptedRepo::setupRecoveryKey()
{
    requireNotLocked();
    return _keys->setupRecoveryKey();
}

QCoro::Task<std::optional<SecretKey>> EncryptedRepo::unwrapMkWithRecoveryKey(QString recoveryKey)
{
    return _keys->unwrapMkWithRecoveryKey(std::move(recoveryKey));
}

QCoro::Task<bool> EncryptedRepo::acceptRemoteRotation(QString keyFileText, std::optional<QString> probe, SecretKey newMk,
                                                      MkKdfParams newKdf)
{
    requireNotLocked();
    return _keys->acceptRemoteRotation(std::move(keyFileText), std::move(probe), std::move(newMk), std::move(newKdf));
}

QCoro::Task<bool> EncryptedRepo::verifyVaultPassword(QString password)
{
    return _keys->verifyVaultPassword(std::move(password));
}

QCoro::Task<bool> EncryptedRepo::verifyPasswordForVault(QString vaultDir, QString password)
{
    return VaultKeys::verifyPasswordForVault(std::move(vaultDir), std::move(password));
}

QCoro::Task<void> EncryptedRepo::setVaultPasswordHint(std::optional<QString> hint)
{
    requireNotLocked();
    return _keys->setVaultPasswordHint(std::move(hint));
}

void EncryptedRepo::setKeyChangeStepHook(KeyChangeStepHook hook)
{
    _keys->setKeyChangeStepHook(std::move(hook));
}

// ---- vault blobs ----

QCoro::Task<void> EncryptedRepo::writeVaultBlob(QString key, QByteArray bytes)
{
    requireNotLocked();
    return _blobs->writeVaultBlob(std::move(key), std::move(bytes));
}

QCoro::Task<std::optional<QByteArray>> EncryptedRepo::readVaultBlob(QString key)
{
    requireNotLocked();
    return _blobs->readVaultBlob(std::move(key));
}

QCoro::Task<void> EncryptedRepo::writeDecorationBlob(QString sha256Hex, QByteArray bytes)
{
    requireNotLocked();
    return _blobs->writeDecorationBlob(std::move(sha256Hex), std::move(bytes));
}

QCoro::Task<std::optional<QByteArray>> EncryptedRepo::readDecorationBlob(QString sha256Hex)
{
    requireNotLocked();
    return _blobs->readDecorationBlob(std::move(sha256Hex));
}

bool EncryptedRepo::isDecorationHealPending() const
{
    return _blobs->isDecorationHealPending();
}

// ---- the index ----

QCoro::Task<QList<EncryptedRepo::RecordPtr>> EncryptedRepo::list()
{
    requireNotLocked();
    if (_ctx->mk.isNull()) {
        try {
            auto unlock = _keys->ensureUnlocked(
                S::tr(QStringLiteral("Enter vault password to view notes"), QStringLiteral("请输入库密码以查看笔记")));
            co_await unlock;
        } catch (...) {
            qCWarning(lcVault) << "unlocking to list the notes failed:" << repo_detail::currentErrorText();
        }
    }
    co_return _index->records(false);
}

void EncryptedRepo::insertIndexRecord(IndexRecord record)
{
    requireNotLocked();
    _index->insert(std::move(record));
}

void EncryptedRepo::discardInsertedRecords(const QStringList& ids)
{
    requireNotLocked();
    _index->discardInserted(ids);
}

QCoro::Task<void> EncryptedRepo::saveIndexPublic()
{
    requireNotLocked();
    return _index->save();
}

QCoro::Task<void> EncryptedRepo::atomicSavePublic(QString path, QString text)
{
    requireNotLocked();
    // Awaited here so a writer that throws before its first suspension fails the task.
    auto write = _ctx->writeAtomic(path, text);
    co_await write;
}

QCoro::Task<void> EncryptedRepo::updateIndexMeta(QString id, RecordChange change)
{
    requireNotLocked();
    return _index->updateMeta(std::move(id), std::move(change));
}

QCoro::Task<void> EncryptedRepo::batchUpdateMeta(std::vector<std::pair<QString, RecordChange>> changes,
                                                 bool preserveUpdatedMs)
{
    requireNotLocked();
    return _index->batchUpdateMeta(std::move(changes), preserveUpdatedMs);
}

QCoro::Task<void> EncryptedRepo::updateCreatedMs(QString id, QDate date)
{
    requireNotLocked();
    auto unlock = _keys->ensureUnlocked(S::tr(QStringLiteral("Enter vault password to modify creation date"),
                                        QStringLiteral("请输入库密码以修改创建日期")));
    co_await unlock;
    auto change = _index->setCreatedDate(id, date);
    co_await change;
}

QCoro::Task<bool> EncryptedRepo::hasIndexRecord(QString id)
{
    requireNotLocked();
    return _index->hasRecord(std::move(id));
}

nlohmann::ordered_json EncryptedRepo::exportIndexItemsForSync() const
{
    requireNotLocked();
    return _index->exportItemsForSync();
}

QCoro::Task<void> EncryptedRepo::mergeIndexFromSync(nlohmann::ordered_json items)
{
    requireNotLocked();
    return _index->mergeFromSync(std::move(items));
}

// ---- snapshots ----

QCoro::Task<bool> EncryptedRepo::recoverIndexFromSnapshot()
{
    requireNotLocked();
    return _keys->recoverIndexFromSnapshot();
}

// ---- note files ----

QCoro::Task<EncryptedRepo::RecordPtr> EncryptedRepo::create(QString kind, QStringList tags, QString title,
                                                            std::optional<QString> initialPlain)
{
    requireNotLocked();
    return _notes->create(std::move(kind), std::move(tags), std::move(title), std::move(initialPlain));
}

QCoro::Task<void> EncryptedRepo::writePrimaryJson(QString id, nlohmann::ordered_json json, WriteOptions options)
{
    requireNotLocked();
    return _notes->writePrimaryJson(std::move(id), std::move(json), std::move(options));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> EncryptedRepo::readPrimaryJson(QString id,
                                                                                std::optional<QString> npPassword,
                                                                                std::optional<QString> npKeyB64)
{
    requireNotLocked();
    return _notes->readPrimaryJson(std::move(id), std::move(npPassword), std::move(npKeyB64));
}

QCoro::Task<QString> EncryptedRepo::readPlain(QString id, std::optional<QString> npPassword)
{
    requireNotLocked();
    return _notes->readPlain(std::move(id), std::move(npPassword));
}

bool EncryptedRepo::primaryJsonExists(const QString& id) const
{
    return _notes->primaryJsonExists(id);
}

QCoro::Task<std::optional<QString>> EncryptedRepo::encryptPrimaryJsonContent(QString id, nlohmann::ordered_json json)
{
    requireNotLocked();
    return _notes->encryptPrimaryJsonContent(std::move(id), std::move(json));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> EncryptedRepo::decryptPrimaryJsonContent(QString id,
                                                                                          QString envelope)
{
    requireNotLocked();
    return _notes->decryptPrimaryJsonContent(std::move(id), std::move(envelope));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> EncryptedRepo::decryptPrimaryJsonFile(QString id, QString filePath)
{
    requireNotLocked();
    return _notes->decryptPrimaryJsonFile(std::move(id), std::move(filePath));
}

QCoro::Task<QString> EncryptedRepo::encryptDraftPayloadWithNoteDek(QString payload, QString id)
{
    requireNotLocked();
    return _notes->encryptDraftPayloadWithNoteDek(std::move(payload), std::move(id));
}

QCoro::Task<QByteArray> EncryptedRepo::encryptDraftBytesWithNoteDek(QByteArray utf8, QString id)
{
    requireNotLocked();
    return _notes->encryptDraftBytesWithNoteDek(std::move(utf8), std::move(id));
}

QCoro::Task<QString> EncryptedRepo::decryptDraftPayloadWithNoteDek(QString id, QString envelope,
                                                                  std::optional<QString> npPassword)
{
    requireNotLocked();
    return _notes->decryptDraftPayloadWithNoteDek(std::move(id), std::move(envelope), std::move(npPassword));
}

// ---- note passwords ----

QCoro::Task<void> EncryptedRepo::setNotePassword(QString id, QString newPassword, std::optional<QString> hint)
{
    requireNotLocked();
    VaultContext::checkNoteId(id);
    auto unlock = _keys->ensureUnlocked(
        S::tr(QStringLiteral("Enter vault password to lock note"), QStringLiteral("请输入库密码以锁定笔记")));
    co_await unlock;
    auto set = _notes->setNotePassword(id, newPassword, hint);
    co_await set;
}

QCoro::Task<void> EncryptedRepo::clearNotePassword(QString id)
{
    requireNotLocked();
    return _notes->clearNotePassword(std::move(id));
}

QCoro::Task<void> EncryptedRepo::setNotePasswordVerified(QString id, std::optional<QString> currentPassword,
                                                        QString newPassword, std::optional<QString> hint)
{
    requireNotLocked();
    VaultContext::checkNoteId(id);
    if (_ctx->mk.isNull())
        throw lockedForChange();
    auto verify = _notes->verifyNotePassword(id, currentPassword);
    co_await verify;
    auto set = setNotePassword(id, newPassword, hint);
    co_await set;
}

QCoro::Task<void> EncryptedRepo::clearNotePasswordVerified(QString id, QString currentPassword)
{
    requireNotLocked();
    VaultContext::checkNoteId(id);
    if (_ctx->mk.isNull())
        throw lockedForChange();
    auto verify = _notes->verifyNotePassword(id, currentPassword);
    co_await verify;
    auto clear = clearNotePassword(id);
    co_await clear;
}

QCoro::Task<bool> EncryptedRepo::hasNotePassword(QString id)
{
    requireNotLocked();
    return _notes->hasNotePassword(std::move(id));
}

bool EncryptedRepo::noteHasNp(const QString& id) const
{
    return _notes->noteHasNp(id);
}

std::optional<QString> EncryptedRepo::getNpHint(const QString& id) const
{
    return _notes->getNpHint(id);
}

QCoro::Task<bool> EncryptedRepo::hasMkWrap(QString id)
{
    requireNotLocked();
    return _notes->hasMkWrap(std::move(id));
}

bool EncryptedRepo::noteHasMkWrap(const QString& id) const
{
    return _notes->noteHasMkWrap(id);
}

// ---- attachments ----

void EncryptedRepo::setAttachmentRegistry(AttachmentRegistry* registry)
{
    _attachments->setRegistry(registry);
}

QCoro::Task<QString> EncryptedRepo::saveAttachment(QByteArray bytes, QString id, QString name)
{
    requireNotLocked();
    return _attachments->saveAttachment(std::move(bytes), std::move(id), std::move(name));
}

QCoro::Task<QByteArray> EncryptedRepo::readAttachment(QString id, QString name, std::optional<QString> npPassword)
{
    requireNotLocked();
    return _attachments->readAttachment(std::move(id), std::move(name), std::move(npPassword));
}

QCoro::Task<std::optional<QString>> EncryptedRepo::attachmentAliasTarget(QString id, QString name)
{
    requireNotLocked();
    return _attachments->aliasTarget(std::move(id), std::move(name));
}

QCoro::Task<QStringList> EncryptedRepo::listAttachmentNames(QString id)
{
    requireNotLocked();
    return _attachments->listNames(std::move(id));
}

std::optional<ImageLruCache::Stamp> EncryptedRepo::attachmentStamp(const QString& id, const QString& name) const
{
    return _attachments->stamp(id, name);
}

QCoro::Task<QByteArray> EncryptedRepo::readDetachedAttachment(QString id, QString path)
{
    requireNotLocked();
    return _attachments->readDetached(std::move(id), std::move(path));
}

// ---- trash ----

QCoro::Task<void> EncryptedRepo::moveToTrash(QString id)
{
    requireNotLocked();
    return _trash->moveToTrash(std::move(id));
}

QCoro::Task<EncryptedRepo::BatchTrashResult> EncryptedRepo::batchMoveToTrash(QStringList ids)
{
    requireNotLocked();
    return _trash->batchMoveToTrash(std::move(ids));
}

QCoro::Task<void> EncryptedRepo::restoreFromTrash(QString id)
{
    requireNotLocked();
    return _trash->restoreFromTrash(std::move(id));
}

QCoro::Task<void> EncryptedRepo::deleteForever(QString id)
{
    requireNotLocked();
    return _trash->deleteForever(std::move(id));
}

QCoro::Task<int> EncryptedRepo::deleteAllTrashed()
{
    requireNotLocked();
    return _trash->deleteAllTrashed();
}

QCoro::Task<QList<EncryptedRepo::RecordPtr>> EncryptedRepo::listTrash()
{
    requireNotLocked();
    if (_ctx->mk.isNull()) {
        try {
            auto unlock = _keys->ensureUnlocked(
                S::tr(QStringLiteral("Enter vault password to view trash"), QStringLiteral("请输入库密码以查看回收站")));
            co_await unlock;
        } catch (...) {
            qCWarning(lcVault) << "unlocking to list the trash failed:" << repo_detail::currentErrorText();
        }
    }
    co_return _index->records(true);
}

// ---- index hygiene ----

QCoro::Task<int> EncryptedRepo::pruneOrphanedRecords()
{
    requireNotLocked();
    return vault_hygiene::pruneOrphanedRecords(_ctx.get(), _index.get());
}

QCoro::Task<bool> EncryptedRepo::isForeignVaultItem(SecretKey mk, QString id, std::optional<nlohmann::ordered_json> mkWrap,
                                                    NoteFileTest noteFileExists, bool trashed)
{
    return vault_hygiene::isForeignVaultItem(std::move(mk), std::move(id), std::move(mkWrap), std::move(noteFileExists),
                                             trashed);
}

QCoro::Task<nlohmann::ordered_json> EncryptedRepo::filterDecryptableItems(SecretKey mk, nlohmann::ordered_json items,
                                                                         NoteFileTest noteFileExists)
{
    return vault_hygiene::filterDecryptableItems(std::move(mk), std::move(items), std::move(noteFileExists));
}

QCoro::Task<nlohmann::ordered_json> EncryptedRepo::filterOwnVaultItems(nlohmann::ordered_json items)
{
    requireNotLocked();
    return vault_hygiene::filterOwnVaultItems(_ctx.get(), std::move(items));
}

QCoro::Task<EncryptedRepo::ForeignIndexDiagnosis> EncryptedRepo::diagnoseForeignIndexEntries()
{
    requireNotLocked();
    return vault_hygiene::diagnoseForeignIndexEntries(_ctx.get());
}

QCoro::Task<int> EncryptedRepo::purgeForeignIndexEntries()
{
    requireNotLocked();
    return vault_hygiene::purgeForeignIndexEntries(_ctx.get(), _index.get());
}

} // namespace zn

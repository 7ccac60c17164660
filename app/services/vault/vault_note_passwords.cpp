// Note passwords: a second wrap of the note key under a key derived from the note's own
// password. Nothing is re-encrypted; the master-key wrap stays beside it.
#include "services/vault/vault_note_files.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"

#include "services/vault/encrypted_repo_internal.h"

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

} // namespace

QCoro::Task<void> VaultNoteFiles::setNotePassword(QString id, QString newPassword, std::optional<QString> hint)
{
    VaultContext::checkNoteId(id);
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("mk"))
        throw stateError(QStringLiteral("Record missing MK wrap, cannot set note password"),
                         QStringLiteral("记录缺少 MK 包裹，无法设置二次密码"), QStringLiteral("missing_mk_wrap"));
    const SecretKey dek = noteKeyByMk(*record);

    MkKdfParams params;
    params.salt = VaultCrypto::b64e(VaultCrypto::randBytes(VaultCrypto::kSaltLength));
    params.iter = kNotePasswordIterations;
    auto derive = VaultCrypto::deriveMk(newPassword, params);
    const SecretKey kek = co_await derive;
    const Wrapped wrapped = VaultCrypto::wrapDek(kek, dek);
    if (!(VaultCrypto::unwrapDek(kek, wrapped) == dek))
        throw VaultError(VaultError::Kind::state, QStringLiteral("Note password wrap check failed"));

    // Changed in one step after every awaited piece of work; the record may have been
    // replaced by a reload meanwhile.
    const RecordPtr current = _ctx->findRecord(id) ? _ctx->findRecord(id) : record;
    ojson wraps = ojson::object();
    if (current->wraps.is_object())
        for (auto it = current->wraps.begin(); it != current->wraps.end(); ++it)
            if (it.key() != "np")
                wraps[it.key()] = it.value();
    ojson np = wrapped.toJson();
    np["salt"] = params.salt.toStdString();
    np["iter"] = kNotePasswordIterations;
    wraps["np"] = std::move(np);
    current->wraps = std::move(wraps);
    current->hasNp = true;
    const QString trimmed = hint ? hint->trimmed() : QString();
    current->npHint = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    current->updatedMs = _ctx->now();
    co_await _index->save();
}

QCoro::Task<void> VaultNoteFiles::clearNotePassword(QString id)
{
    VaultContext::checkNoteId(id);
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (record->wraps.is_object())
        record->wraps.erase("np");
    record->hasNp = false;
    record->npHint.reset();
    record->updatedMs = _ctx->now();
    co_await _index->save();
}

QCoro::Task<void> VaultNoteFiles::verifyNotePassword(QString id, std::optional<QString> currentPassword)
{
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("np"))
        co_return; // not locked: there is nothing to prove
    if (!currentPassword)
        throw stateError(QStringLiteral("Note password required"), QStringLiteral("需要笔记密码"),
                         QStringLiteral("np_required"));
    const ojson np = record->wraps["np"];
    auto unwrap = unwrapWithNotePassword(np, *currentPassword);
    co_await unwrap;
}

QCoro::Task<bool> VaultNoteFiles::hasNotePassword(QString id)
{
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    co_return record->hasWrap("np");
}

bool VaultNoteFiles::noteHasNp(const QString& id) const
{
    const RecordPtr record = _ctx->findRecord(id);
    return record && record->hasWrap("np");
}

std::optional<QString> VaultNoteFiles::getNpHint(const QString& id) const
{
    const RecordPtr record = _ctx->findRecord(id);
    return record ? record->npHint : std::nullopt;
}

QCoro::Task<bool> VaultNoteFiles::hasMkWrap(QString id)
{
    auto has = _index->hasRecord(id);
    if (!co_await has)
        co_return false;
    co_return noteHasMkWrap(id);
}

bool VaultNoteFiles::noteHasMkWrap(const QString& id) const
{
    const RecordPtr record = _ctx->findRecord(id);
    return record && record->hasWrap("mk") && !record->wraps["mk"].is_null();
}

} // namespace zn

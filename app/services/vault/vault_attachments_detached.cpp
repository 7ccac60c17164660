// Reading attachment files that no longer sit in their note's folder, for recovery.
#include "services/vault/vault_attachments.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"
#include "services/vault/vault_note_files.h"

#include "services/vault/encrypted_repo_internal.h"
#include "utils/worker.h"

#include <QDir>

namespace zn {

using namespace repo_detail;

QCoro::Task<QByteArray> VaultAttachments::readDetached(QString id, QString path)
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked: read prohibited"), QStringLiteral("仓库未解锁：禁止读取操作"),
                         QStringLiteral("locked"));
    VaultContext::checkNoteId(id);
    const QString canonicalRoot = QFileInfo(_ctx->root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || canonicalRoot.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/'))
        || !QFileInfo(canonical).isFile())
        throw VaultError(VaultError::Kind::argument, QStringLiteral("Not a file of this vault"),
                         QStringLiteral("outside_vault"));
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (record->hasWrap("np") || record->hasNp)
        throw stateError(QStringLiteral("Note password required"), QStringLiteral("需要笔记密码"),
                         QStringLiteral("np_required"));
    if (!record->hasWrap("mk"))
        throw missingMkWrapForSave();
    const SecretKey dek = _notes->noteKeyByMk(*record);
    auto read = runOnWorker([dek, canonical] { return VaultCrypto::decryptBytesWithDek(dek, readTextOrThrow(canonical)); });
    QByteArray bytes = co_await read;
    if (const std::optional<QString> target = tryParseAliasTarget(bytes)) {
        auto follow = readAttachment(id, *target, std::nullopt);
        bytes = co_await follow;
    }
    co_return bytes;
}

} // namespace zn

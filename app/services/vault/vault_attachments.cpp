// Attachments: one encrypted file per attachment in the note's folder, and aliases that
// point a second name of identical content at the first.
#include "services/vault/vault_attachments.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"
#include "services/vault/vault_note_files.h"

#include "core/image_lru_cache.h"
#include "services/vault/attachment_registry.h"
#include "services/vault/encrypted_repo_internal.h"
#include "utils/worker.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

// Below this size hashing and encrypting on the calling thread costs less than a hop.
constexpr qint64 kWorkerBytesThreshold = 64 * 1024;

QCoro::Task<QString> attachmentHash(QByteArray bytes)
{
    if (bytes.size() > kWorkerBytesThreshold) {
        auto task = runOnWorker([bytes] { return VaultCrypto::sha256Hex(bytes); });
        co_return co_await task;
    }
    co_return VaultCrypto::sha256Hex(bytes);
}

QCoro::Task<QString> encryptBytes(SecretKey dek, QByteArray bytes)
{
    if (bytes.size() > kWorkerBytesThreshold) {
        auto task = runOnWorker([dek, bytes] { return VaultCrypto::encryptBytesWithDek(dek, bytes); });
        co_return co_await task;
    }
    co_return VaultCrypto::encryptBytesWithDek(dek, bytes);
}

QCoro::Task<QByteArray> readAndDecryptBytes(SecretKey dek, QString path)
{
    if (QFileInfo(path).size() > kWorkerBytesThreshold) {
        auto task = runOnWorker([dek, path] { return VaultCrypto::decryptBytesWithDek(dek, readTextOrThrow(path)); });
        co_return co_await task;
    }
    co_return VaultCrypto::decryptBytesWithDek(dek, readTextOrThrow(path));
}

VaultError attachmentChainError(const char* en, const char* zh, const QString& name, const QString& target,
                                const char* code)
{
    return stateError(QString::fromUtf8(en) + name + QStringLiteral(" -> ") + target,
                      QString::fromUtf8(zh) + name + QStringLiteral(" -> ") + target, QString::fromLatin1(code));
}

} // namespace

QByteArray VaultAttachments::buildAliasPayload(const QString& target)
{
    ojson alias = ojson::object();
    alias["kx_alias_v1"] = 1;
    alias["target"] = target.toStdString();
    return QByteArray::fromStdString(alias.dump());
}

std::optional<QString> VaultAttachments::tryParseAliasTarget(const QByteArray& bytes)
{
    // Ordinary attachments are far larger than an alias; skip parsing them at all.
    if (bytes.size() > 8192 || bytes.isEmpty() || bytes.at(0) != '{')
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const std::string utf8 = text.toStdString();
    const ojson json = ojson::parse(utf8, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto version = json.find("kx_alias_v1");
    auto target = json.find("target");
    if (version == json.end() || jsonWholeNumber(*version) != 1
        || (version->is_number_float() && version->get<double>() != 1.0))
        return std::nullopt;
    if (target == json.end() || !target->is_string())
        return std::nullopt;
    const QString trimmed = QString::fromStdString(target->get<std::string>()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QCoro::Task<QString> VaultAttachments::saveAttachment(QByteArray bytes, QString id, QString name)
{
    if (_ctx->mk.isNull())
        throw lockedForWrite();
    // Id and name are checked before the record lookup and before any folder is made.
    _ctx->attachmentFile(id, name);
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("mk"))
        throw missingMkWrapForSave();

    auto hash = attachmentHash(bytes);
    const QString sha = co_await hash;
    const QString path = _ctx->attPath(id, name);
    AttachmentRegistry* registry = _registry;

    if (registry) {
        bool skip = false;
        try {
            auto ask = registry->canSkipAttachmentWriteBySha256(bytes.size(), id, name, sha, path);
            skip = co_await ask;
        } catch (...) {
            skip = false;
        }
        if (skip) {
            try {
                registry->touch(id, name);
            } catch (...) {
                qCDebug(lcVault) << "attachment registry touch failed:" << repo_detail::currentErrorText();
            }
            co_return path;
        }
    }

    const SecretKey dek = _notes->noteKeyByMk(*record);

    if (registry) {
        std::optional<QString> reuse;
        try {
            auto find = registry->findReusableResourceIdBySha256InNote(name, id, sha);
            reuse = co_await find;
        } catch (...) {
            reuse.reset();
        }
        if (reuse && !reuse->isEmpty() && *reuse != name) {
            bool aliased = false;
            try {
                const QString envelope = VaultCrypto::encryptBytesWithDek(dek, buildAliasPayload(*reuse));
                auto write = _ctx->writeAtomic(path, envelope);
                co_await write;
                ImageLruCache::instance().evictForNote(id);
                aliased = true;
            } catch (...) {
                qCWarning(lcVault) << "writing the attachment alias failed, the content is written instead:" << repo_detail::currentErrorText();
            }
            if (aliased) {
                try {
                    auto upsert = registry->upsertAttachment(bytes.size(), id, name, name, sha, path);
                    co_await upsert;
                } catch (...) {
                    qCWarning(lcVault) << "attachment registry update failed:" << repo_detail::currentErrorText();
                }
                try {
                    registry->touch(id, *reuse);
                } catch (...) {
                    qCDebug(lcVault) << "attachment registry touch failed:" << repo_detail::currentErrorText();
                }
                co_return path;
            }
        }
    }

    auto encrypt = encryptBytes(dek, bytes);
    const QString envelope = co_await encrypt;
    auto write = _ctx->writeAtomic(path, envelope);
    co_await write;
    ImageLruCache::instance().evictForNote(id);
    if (registry) {
        try {
            auto upsert = registry->upsertAttachment(bytes.size(), id, name, name, sha, path);
            co_await upsert;
        } catch (...) {
            qCWarning(lcVault) << "attachment registry update failed:" << repo_detail::currentErrorText();
        }
    }
    co_return path;
}

QCoro::Task<QByteArray> VaultAttachments::readAttachment(QString id, QString name, std::optional<QString> npPassword)
{
    QSet<QString> passed;
    QString current = name;
    for (int depth = 0;; ++depth) {
        auto read = readOneLevel(id, current, npPassword);
        QByteArray bytes = co_await read;
        const std::optional<QString> target = tryParseAliasTarget(bytes);
        if (!target)
            co_return bytes;
        if (depth >= kMaxAliasDepth)
            throw attachmentChainError("Attachment alias chain too deep: ", "附件 alias 链过深: ", current, *target,
                                       "alias_chain_too_deep");
        if (*target == current || passed.contains(*target))
            throw attachmentChainError("Attachment alias loop: ", "附件 alias 环: ", current, *target, "alias_loop");
        passed.insert(current);
        current = *target;
    }
}

// One level of a read: the bytes stored under the name, alias or content.
QCoro::Task<QByteArray> VaultAttachments::readOneLevel(QString id, QString name,
                                                              std::optional<QString> npPassword)
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked: read prohibited"), QStringLiteral("仓库未解锁：禁止读取操作"),
                         QStringLiteral("locked"));
    _ctx->attachmentFile(id, name);
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("mk"))
        throw missingMkWrapForSave();
    const QString path = _ctx->attPath(id, name);
    if (!QFileInfo::exists(path))
        throw stateError(QStringLiteral("Attachment not found: ") + name, QStringLiteral("附件不存在: ") + name,
                         QStringLiteral("attachment_missing"));
    SecretKey dek;
    if (record->hasWrap("np")) {
        if (!npPassword)
            throw stateError(QStringLiteral("Note password required"), QStringLiteral("需要笔记密码"),
                             QStringLiteral("np_required"));
        const ojson np = record->wraps["np"];
        auto unwrap = _notes->unwrapWithNotePassword(np, *npPassword);
        dek = co_await unwrap;
    } else {
        dek = _notes->noteKeyByMk(*record);
    }
    auto read = readAndDecryptBytes(dek, path);
    QByteArray bytes = co_await read;
    if (_registry) {
        try {
            _registry->touch(id, name);
        } catch (...) {
            qCDebug(lcVault) << "attachment registry touch failed:" << repo_detail::currentErrorText();
        }
    }
    co_return bytes;
}

QCoro::Task<std::optional<QString>> VaultAttachments::aliasTarget(QString id, QString name)
{
    try {
        if (_ctx->mk.isNull())
            co_return std::nullopt;
        const QString path = _ctx->attachmentFile(id, name);
        const RecordPtr record = _ctx->findRecord(id);
        if (!record || !record->hasWrap("mk") || record->hasWrap("np") || !QFileInfo::exists(path))
            co_return std::nullopt;
        auto read = readAndDecryptBytes(_notes->noteKeyByMk(*record), path);
        const QByteArray bytes = co_await read;
        co_return tryParseAliasTarget(bytes);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QStringList> VaultAttachments::listNames(QString id)
{
    const QString dir = _ctx->noteAttachmentDir(id);
    QStringList names;
    if (!QFileInfo(dir).isDir())
        co_return names;
    const auto entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& fi : entries) {
        const QString file = fi.fileName();
        if (file.endsWith(QLatin1String(".enc")))
            names.append(file.left(file.size() - 4));
    }
    co_return names;
}

std::optional<ImageLruCache::Stamp> VaultAttachments::stamp(const QString& id, const QString& name) const
{
    try {
        const QFileInfo fi(_ctx->attachmentFile(id, name));
        if (!fi.isFile())
            return std::nullopt;
        return ImageLruCache::Stamp{fi.lastModified().toMSecsSinceEpoch(), fi.size()};
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace zn

#pragma once
#include "core/image_lru_cache.h"
#include "services/vault/index_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zn {

class AttachmentRegistry;
struct VaultContext;
class VaultIndexStore;
class VaultNoteFiles;

// Attachments: one file per attachment in the note's folder, encrypted under the note's
// key, and aliases that point a second name of identical content at the first (through
// the attachment registry, when one is set). Ids and names are checked before a folder
// is made. The context, the index store and the note files must outlive the part.
// UI thread only; large payloads go to a worker.
class VaultAttachments {
public:
    static constexpr int kMaxAliasDepth = 4;

    VaultAttachments(VaultContext* ctx, VaultIndexStore* index, VaultNoteFiles* notes)
        : _ctx(ctx), _index(index), _notes(notes)
    {
    }

    // Not owned; null: no skip of unchanged content and no aliases.
    void setRegistry(AttachmentRegistry* registry) { _registry = registry; }
    AttachmentRegistry* registry() const { return _registry; }

    // Returns the attachment file's path.
    QCoro::Task<QString> saveAttachment(QByteArray bytes, QString id, QString name);
    // Follows at most four aliases.
    QCoro::Task<QByteArray> readAttachment(QString id, QString name, std::optional<QString> npPassword);
    QCoro::Task<std::optional<QString>> aliasTarget(QString id, QString name);
    QCoro::Task<QStringList> listNames(QString id);
    std::optional<ImageLruCache::Stamp> stamp(const QString& id, const QString& name) const;
    // An attachment file of the note kept outside its folder, read with the note's key
    // (vault_attachments_detached.cpp); the path must lie inside the vault.
    QCoro::Task<QByteArray> readDetached(QString id, QString path);

private:
    using RecordPtr = std::shared_ptr<IndexRecord>;

    QCoro::Task<QByteArray> readOneLevel(QString id, QString name, std::optional<QString> npPassword);
    static QByteArray buildAliasPayload(const QString& target);
    static std::optional<QString> tryParseAliasTarget(const QByteArray& bytes);

    VaultContext* _ctx;
    VaultIndexStore* _index;
    VaultNoteFiles* _notes;
    AttachmentRegistry* _registry = nullptr;
};

} // namespace zn

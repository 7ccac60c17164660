#pragma once
#include "services/resources/resource_entry_v1.h"
#include "services/vault/attachment_registry.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class Clock;
class TimerSource;

// The vault's plain registry of stored attachments ("resource_registry_v1.json" at the
// vault root): size, SHA-256, MIME type and storage path of each, and the notes that
// refer to it. The repository asks it before writing an attachment, to skip a write of
// content already on disk and to alias a second copy of identical content in one note.
// Holds structure only (ids, sizes, hashes, names of attachments as the user gave them
// are never written here in any other form than the repository already stores).
// One object per open vault, loaded once; entries are only added or updated, never
// removed. Immediate saves (upsert) report their failure; touches are saved after 800 ms
// of quiet and a failure there is logged and retried by the next save. UI thread only.
class ResourceRegistryV1 : public AttachmentRegistry {
public:
    using WriteFn = std::function<QCoro::Task<void>(QString path, QString text)>;
    static constexpr qint64 kTouchDebounceMs = 800;
    static constexpr const char* kFileName = "resource_registry_v1.json";

    // clock/timers null: the system clock and Qt timers.
    ResourceRegistryV1(WriteFn write, QString registryFile, QString vaultRoot, Clock* clock = nullptr,
                       TimerSource* timers = nullptr);
    ~ResourceRegistryV1() override;
    ResourceRegistryV1(const ResourceRegistryV1&) = delete;
    ResourceRegistryV1& operator=(const ResourceRegistryV1&) = delete;

    // Reads the file once per object; a missing, unreadable or ill-typed file leaves the
    // registry empty (a failed load is not retried).
    QCoro::Task<void> load();
    bool isLoaded() const { return _loaded; }
    const ResourceEntryV1* get(const QString& resourceId) const;
    QStringList resourceIds() const;
    static QString attachmentDirPrefixFor(const QString& noteId);

    QCoro::Task<bool> canSkipAttachmentWriteBySha256(qint64 size, QString noteId, QString resourceId,
                                                     QString sha256Hex, QString path) override;
    QCoro::Task<std::optional<QString>> findReusableResourceIdBySha256InNote(QString resourceId, QString noteId,
                                                                             QString sha256Hex) override;
    QCoro::Task<void> upsertAttachment(qint64 size, QString noteId, QString originalName, QString resourceId,
                                       QString sha256Hex, QString path) override;
    void touch(const QString& noteId, const QString& resourceId) override;

private:
    QString relativeOf(const QString& absolutePath) const;
    bool matchesPhysicalSize(const ResourceEntryV1& entry) const;
    ResourceEntryV1* find(const QString& resourceId);
    QString encode() const;
    QCoro::Task<void> saveNow();
    void onTouchTimer();

    WriteFn _write;
    QString _file;
    QString _root;
    Clock* _clock;
    TimerSource* _timers;
    // Insertion order kept: ids in the order first seen, entries by id.
    QStringList _order;
    std::map<QString, ResourceEntryV1> _entries;
    bool _loaded = false;
    bool _pendingSave = false;
    std::optional<int> _touchTimer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

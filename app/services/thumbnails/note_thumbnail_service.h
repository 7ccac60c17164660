#pragma once
#include "models/note_entry.h"
#include "services/thumbnails/thumbnail_renderer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace zn {

class Clock;
class Completion;
class EncryptedRepo;
struct AppSettings;

// What the library's live previews draw themselves.
struct LivePreviewBundle {
    ThumbnailRenderInputs inputs;
    double fontSize = 16.5;
};

// Gives every note a miniature PNG of the top of its page. Computed at most once per note
// version: memory first (80 most recently used), then the note's encrypted record inside
// the vault (blob "thumbnails/<id>", JSON {"schema": 24, "updated_ms", "png_b64"}), then
// generation from the stored primary JSON. A damaged, stale or missing record is rebuilt
// silently. Overlapping requests for one note share one operation; at most two
// generations run at once, the rest wait in arrival order. Notes with their own password
// get no miniature. Only reading the primary JSON can fail to the caller. UI thread only.
class NoteThumbnailService {
public:
    static constexpr int kSchema = 24;
    static constexpr int kMemoryEntries = 80;
    static constexpr int kMaxGenerations = 2;
    static constexpr qint64 kSettingsMemoMs = 3000;

    struct Deps {
        std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(QString noteId)> readPrimaryJson;
        std::function<QCoro::Task<std::optional<QByteArray>>(QString key)> readBlob;
        std::function<QCoro::Task<void>(QString key, QByteArray bytes)> writeBlob;
        std::function<QCoro::Task<std::optional<QByteArray>>(QString noteId, QString resourceId)> readResource;
        // The application settings; nothing or a throw: the default style.
        std::function<QCoro::Task<std::optional<AppSettings>>()> loadSettings;
        ThumbnailGenerator::TagNameLookup tagName;
        Clock* clock = nullptr; // null: the system clock
    };

    explicit NoteThumbnailService(Deps deps);
    ~NoteThumbnailService();
    NoteThumbnailService(const NoteThumbnailService&) = delete;
    NoteThumbnailService& operator=(const NoteThumbnailService&) = delete;

    // Over the global repository and the settings file.
    static NoteThumbnailService& instance();
    static Deps repositoryDeps(std::function<EncryptedRepo*()> repo);

    QCoro::Task<std::optional<QByteArray>> getThumbnail(NoteEntry entry);
    QCoro::Task<std::optional<LivePreviewBundle>> loadLivePreview(NoteEntry entry);
    void invalidate(const QString& noteId);

    int generationCount() const { return _generations; }
    int memoryEntries() const { return int(_memory.size()); }

    static QByteArray encodeRecord(qint64 updatedMs, const QByteArray& png);
    // The PNG of a record made for updatedMs; nothing for any other record. Throws on bytes
    // that are not a record at all.
    static std::optional<QByteArray> decodeRecord(const QByteArray& bytes, qint64 updatedMs);

private:
    struct MemEntry {
        QString id;
        qint64 updatedMs;
        QByteArray png;
    };
    struct Inflight;

    QCoro::Task<std::optional<QByteArray>> loadOrGenerate(NoteEntry entry, qint64 updatedMs);
    QCoro::Task<std::optional<QByteArray>> generate(NoteEntry entry);
    QCoro::Task<ThumbnailStyle> effectiveStyle(NoteEntry entry);
    QCoro::Task<void> acquireSlot();
    void releaseSlot();
    void remember(const QString& id, qint64 updatedMs, const QByteArray& png);

    Deps _deps;
    std::list<MemEntry> _memory; // oldest first
    QHash<QString, std::shared_ptr<Inflight>> _inflight;
    int _active = 0;
    std::deque<std::shared_ptr<Completion>> _waiting;
    int _generations = 0;
    std::unique_ptr<AppSettings> _settingsMemo;
    qint64 _settingsMemoAt = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

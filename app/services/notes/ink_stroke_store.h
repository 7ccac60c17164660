#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace zn {

class Clock;
class EncryptedRepo;
class TimerSource;
class Completion;

// One handwriting blob's content: its strokes and its other entities (shape fills, text
// boxes), each in the ink entity form of the ink codec, in blob order.
struct InkBlobContent {
    QList<nlohmann::ordered_json> strokes;
    QList<nlohmann::ordered_json> extraEntities;
    bool operator==(const InkBlobContent&) const = default;
};

struct InkLoadLoaded {
    InkBlobContent content;
};
struct InkLoadLocked {};
struct InkLoadError {
    QString message;
};
using InkLoadResult = std::variant<InkLoadLoaded, InkLoadLocked, InkLoadError>;

// The one reader and writer of handwriting blobs (attachments of a note holding an ink
// entity blob). Editors hand it the whole current content after each change; it writes
// 800 ms after the last change, at once when the first pending change is 5 s old or the
// content has 50 strokes or more, and serves reads from what is still unwritten. A note
// with its own password that is not unlocked loads as locked, never read. Writes of one
// blob are chained, so the newest content is the one that stays stored. UI thread only.
class InkStrokeStore {
public:
    static constexpr qint64 kDebounceMs = 800;
    static constexpr qint64 kMaxPendingAgeMs = 5000;
    static constexpr int kForceWriteStrokes = 50;

    struct Hooks {
        std::function<QCoro::Task<QByteArray>(QString noteId, QString blobId, std::optional<QString> np)> read;
        std::function<QCoro::Task<void>(QByteArray data, QString noteId, QString blobId)> write;
        std::function<QCoro::Task<bool>(QString noteId)> hasNotePassword;
        std::function<std::optional<QString>(const QString& noteId)> notePassword; // may be empty
        // The ink entity blob codec.
        std::function<QByteArray(const InkBlobContent& content)> encode;
        std::function<InkBlobContent(const QByteArray& bytes)> decode; // throws on a damaged blob
        std::function<QString()> newBlobId; // null: "res_ink_" + a random UUID
        Clock* clock = nullptr;             // null: the system clock
        TimerSource* timers = nullptr;      // null: Qt timers
    };

    explicit InkStrokeStore(Hooks hooks);
    ~InkStrokeStore();
    InkStrokeStore(const InkStrokeStore&) = delete;
    InkStrokeStore& operator=(const InkStrokeStore&) = delete;

    // The repository's attachment reads and writes (the codec still has to be given).
    static Hooks repositoryHooks(std::function<EncryptedRepo*()> repo);
    static bool isInkIoAvailable();

    // Returns the blob id (a new one when none is given).
    QString schedule(const QString& noteId, std::optional<QString> blobId, QList<nlohmann::ordered_json> strokes,
                     QList<nlohmann::ordered_json> extraEntities = {});
    QCoro::Task<void> flush(QString noteId, QString blobId);
    QCoro::Task<void> flushAll();
    QCoro::Task<InkLoadResult> load(QString noteId, QString blobId);

    int pendingCount() const { return int(_pending.size()); }

private:
    struct Pending {
        QString noteId;
        QString blobId;
        InkBlobContent content;
        qint64 firstScheduledMs = 0;
        std::optional<int> timer;
    };
    struct Written {
        InkBlobContent content;
        std::shared_ptr<Completion> done;
    };
    static QString keyFor(const QString& noteId, const QString& blobId) { return noteId + QStringLiteral("::") + blobId; }
    void arm(const QString& key);
    QCoro::Task<void> writeKey(QString key);

    Hooks _hooks;
    std::map<QString, Pending> _pending;
    QList<QString> _pendingOrder;
    std::map<QString, std::shared_ptr<Written>> _inflight;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

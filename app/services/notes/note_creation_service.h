#pragma once
#include "models/note_entry.h"
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zn {

class Clock;
class EncryptedRepo;
class SignalService;
class Completion;

// What createInMemory made for a new note; handed back to persistToStorage.
struct NoteCreationResult {
    NoteEntry entry;
    IndexRecord record;
    SecretKey noteKey; // 32 random bytes, wrapped under the master key in record.wraps["mk"]
};

// A document as the "blocks" and "root" members of a primary JSON's "doc".
struct NoteInitialDoc {
    nlohmann::ordered_json blocks = nlohmann::ordered_json::object();
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
};

struct NoteCreateOptions {
    std::optional<qint64> createdMs; // default now
    std::optional<qint64> updatedMs; // default createdMs
    std::optional<QString> origin;
};

struct NotePersistOptions {
    bool deferIndexSave = false;     // the caller saves the index itself later
    std::optional<QString> initialContent;
    std::optional<NoteInitialDoc> initialDoc; // wins over initialContent
    nlohmann::ordered_json metaOverrides = nlohmann::ordered_json::object(); // stored meta only
    EncryptedRepo* repo = nullptr; // the vault written to; null: the service's own lookup
};

// Makes new notes in two steps, so a view can show a note at once and write it after:
// createInMemory gives the id, note key, index record and entry without touching the disk;
// persistToStorage writes the first primary JSON under the note key, puts the record at
// the head of the index and saves the index. Writes still running can be awaited
// (awaitInflightPersists), so a flush before exit or sync never overtakes a creation.
// A failed write is announced on the signal service and thrown to the caller.
// UI thread only.
class NoteCreationService {
public:
    struct Deps {
        std::function<EncryptedRepo*()> repo; // null or returning null: the global repository
        SignalService* signals = nullptr;      // null: SignalService::instance()
        Clock* clock = nullptr;                // null: the system clock
    };

    NoteCreationService();
    explicit NoteCreationService(Deps deps);
    ~NoteCreationService();
    NoteCreationService(const NoteCreationService&) = delete;
    NoteCreationService& operator=(const NoteCreationService&) = delete;
    static NoteCreationService& instance();

    NoteCreationResult createInMemory(const QString& kindText, const SecretKey& masterKey, const QStringList& tags,
                                      const QString& title, const QString& vaultFolder,
                                      const NoteCreateOptions& options = {}) const;
    QCoro::Task<void> persistToStorage(NoteCreationResult result, NotePersistOptions options = {});
    // Waits for the writes running now (not for ones started meanwhile); fails with the
    // first failure among them once all have ended.
    QCoro::Task<void> awaitInflightPersists();
    int inflightCount() const { return int(_inflight.size()); }

    // Each line of the text becomes one block: task, heading, numbered or bullet item,
    // quote or paragraph.
    static NoteInitialDoc docFromLines(const QString& content);
    // The primary JSON of a new note, exactly as written by persistToStorage.
    static nlohmann::ordered_json buildPrimaryJson(const IndexRecord& record, const NoteInitialDoc& doc,
                                                   const nlohmann::ordered_json& metaOverrides);

private:
    QCoro::Task<void> write(NoteCreationResult result, NotePersistOptions options);

    Deps _deps;
    quint64 _nextWrite = 0;
    std::map<quint64, std::shared_ptr<Completion>> _inflight;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

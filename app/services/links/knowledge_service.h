#pragma once
#include "models/note_entry.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

class EncryptedRepo;

// How the link index reads notes. The repository's own reads by default (fromRepository);
// tests give their own. A locked note (note password, none cached) is never read.
struct KnowledgeNoteSource {
    std::function<QCoro::Task<bool>(QString noteId)> hasNotePassword;
    std::function<std::optional<QString>(const QString& noteId)> cachedNotePassword; // may be empty
    std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(QString noteId, std::optional<QString> np)>
        readPrimaryJson;
    std::function<QCoro::Task<QString>(QString noteId, std::optional<QString> np)> readPlain;

    // The repository must outlive every rebuild that uses the source.
    static KnowledgeNoteSource fromRepository(EncryptedRepo* repo);
};

// The vault's wiki-link index in memory: link target (lower-cased title text) → ids of the
// notes linking to it, and note id → title. Rebuilt from all notes after a scan; readers
// see the previous index until a rebuild completes; of overlapping rebuilds the last one
// started wins, so an older scan finishing late cannot bring back stale links.
// Answering never reads or decrypts anything. UI thread only.
class KnowledgeService : public QObject {
    Q_OBJECT
public:
    using IdOfPath = std::function<QString(const QString& filePath)>;

    KnowledgeService() = default;
    ~KnowledgeService() override;
    static KnowledgeService& instance();

    QCoro::Task<void> rebuildIndex(KnowledgeNoteSource source, IdOfPath idOf, std::vector<NoteEntry> entries);
    void updateTitleCache(const QString& noteId, const QString& title);
    // Forgets the index (the vault closed); a rebuild still running is dropped when it ends.
    void clear();

    QSet<QString> getBacklinksFor(const QString& title) const;
    QSet<QString> allLinkSourceIds() const;
    bool isIndexReady() const { return _ready; }
    std::optional<QString> titleOf(const QString& noteId) const;

Q_SIGNALS:
    void changed();

private:
    QHash<QString, QSet<QString>> _backlinks;
    QHash<QString, QString> _titles;
    bool _ready = false;
    quint64 _generation = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

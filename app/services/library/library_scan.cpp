#include "services/library/library_scan.h"

#include "services/library/library_filters.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace zn {

QString noteIdFromPath(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".md.enc")))
        return name.chopped(7);
    if (name.endsWith(QLatin1String(".md")))
        return name.chopped(3);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QString noteFilePath(const QString& vaultDir, const QString& id)
{
    return vaultDir + QStringLiteral("/notes/") + id + QStringLiteral(".md.enc");
}

std::vector<NoteEntry> libraryEntriesFromRecords(const QList<std::shared_ptr<IndexRecord>>& records,
                                                 const QString& vaultDir)
{
    std::vector<NoteEntry> out;
    out.reserve(size_t(records.size()));
    for (const auto& r : records) {
        r->tags = libraryTagNames(r->tags);
        NoteMeta meta(r->title);
        meta.pinned = r->pinned;
        meta.kind = migrateKind(r->kind);
        meta.hidden = r->hidden;
        meta.createdMs = r->createdMs;
        meta.updatedMs = r->updatedMs;
        meta.hasNp = r->hasNp;
        meta.dueDateMs = r->dueDateMs;
        if (r->reminderMinutesBefore)
            meta.reminderMinutesBefore = int(*r->reminderMinutesBefore);
        meta.remindAtMs = r->remindAtMs;
        meta.remindFiredMs = r->remindFiredMs;
        // The task filters and tiles read these, so the list carries them from the record.
        meta.taskStatus = r->taskStatus;
        meta.taskPriority = r->taskPriority;
        meta.isDeck = r->isDeck;
        meta.origin = r->origin;
        meta.aliases = r->aliases;
        meta.tags = r->tags;
        meta.enc = true;
        meta.alg = QStringLiteral("aes-gcm");
        out.emplace_back(noteFilePath(vaultDir, r->id), std::move(meta), kMaskedBody, std::nullopt, true);
    }
    return out;
}

void sortLibraryNotes(std::vector<NoteEntry>& notes, const PinOrder& pinOrder)
{
    static constexpr int kUnknownPin = 0x100000;
    struct Key {
        bool pinned;
        int pin;
        qint64 updated;
        int index;
    };
    // Entries are heavy to copy: sort small keys, then place each entry once.
    std::vector<Key> keys;
    keys.reserve(notes.size());
    for (int i = 0; i < int(notes.size()); ++i) {
        const NoteEntry& e = notes[size_t(i)];
        keys.push_back({e.meta.pinned, e.meta.pinned ? pinOrder.value(e.filePath, kUnknownPin) : 0, noteUpdatedMs(e), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.pinned)
            return a.pin < b.pin;
        return a.updated > b.updated;
    });
    std::vector<NoteEntry> sorted;
    sorted.reserve(notes.size());
    for (const Key& k : keys)
        sorted.push_back(notes[size_t(k.index)]);
    notes.swap(sorted);
}

QCoro::Task<std::vector<NoteEntry>> scanVault(EncryptedRepo* repo, PinOrder pinOrder, bool syncActive)
{
    auto listing = repo->list();
    auto records = co_await listing;
    if (!syncActive) {
        auto prune = repo->pruneOrphanedRecords();
        const int removed = co_await prune;
        if (removed > 0) {
            qCInfo(lcLibrary) << "[Scan] pruned" << removed << "records without a note file";
            auto again = repo->list();
            records = co_await again;
        }
    }
    // Records are cheap to move and entries are not: order the records, then build each
    // entry once in its place (the order sortLibraryNotes gives).
    const QString root = repo->rootPath();
    static constexpr int kUnknownPin = 0x100000;
    struct Key {
        bool pinned;
        int pin;
        qint64 updated;
        std::shared_ptr<IndexRecord> record;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(records.size()));
    for (const auto& r : records)
        keys.push_back({r->pinned, r->pinned ? pinOrder.value(noteFilePath(root, r->id), kUnknownPin) : 0, r->updatedMs, r});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.pinned)
            return a.pin < b.pin;
        return a.updated > b.updated;
    });
    QList<std::shared_ptr<IndexRecord>> ordered;
    ordered.reserve(records.size());
    for (Key& k : keys)
        ordered.append(std::move(k.record));
    co_return libraryEntriesFromRecords(ordered, root);
}

} // namespace zn

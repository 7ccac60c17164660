#include "services/tags/tag_note_rewriter.h"

#include "services/tags/tag_log.h"
#include "services/vault/encrypted_repo.h"

namespace zn {

QStringList renamedTagList(const QStringList& tags, const QString& oldName, const QString& newName)
{
    QStringList out;
    for (const QString& t : tags) {
        const QString next = t == oldName ? newName : t;
        if (!out.contains(next))
            out.append(next);
    }
    return out;
}

std::optional<QStringList> renamedTagPath(const QStringList& tags, const QStringList& oldPath,
                                          const QStringList& newPath)
{
    if (oldPath.isEmpty() || tags.size() < oldPath.size() || tags.mid(0, oldPath.size()) != oldPath)
        return std::nullopt;
    return newPath + tags.mid(oldPath.size());
}

QCoro::Task<int> renameTagInNotes(EncryptedRepo* repo, QString oldName, QString newName)
{
    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    std::vector<std::pair<QString, EncryptedRepo::RecordChange>> changes;
    for (const auto& r : records) {
        if (!r->tags.contains(oldName))
            continue;
        QStringList next = renamedTagList(r->tags, oldName, newName);
        changes.emplace_back(r->id, [next](IndexRecord& record) { record.tags = next; });
    }
    const int count = int(changes.size());
    auto update = repo->batchUpdateMeta(std::move(changes), true);
    co_await update;
    co_return count;
}

QCoro::Task<TagRemovalResult> removeTagFromNotes(EncryptedRepo* repo, QString name)
{
    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    std::vector<std::pair<QString, EncryptedRepo::RecordChange>> changes;
    for (const auto& r : records) {
        if (r->tags.contains(name))
            changes.emplace_back(r->id, [name](IndexRecord& record) { record.tags.removeAll(name); });
    }
    const int count = int(changes.size());
    if (count == 0)
        co_return TagRemovalResult{};
    try {
        auto update = repo->batchUpdateMeta(std::move(changes), true);
        co_await update;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "taking a tag off the notes failed:" << e.what();
        co_return TagRemovalResult{0, count};
    }
    co_return TagRemovalResult{count, 0};
}

QCoro::Task<int> renameTagPathInNotes(EncryptedRepo* repo, QStringList oldPath, QStringList newPath)
{
    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    std::vector<std::pair<QString, EncryptedRepo::RecordChange>> changes;
    int matched = 0;
    for (const auto& r : records) {
        const auto next = renamedTagPath(r->tags, oldPath, newPath);
        if (!next)
            continue;
        ++matched;
        if (*next != r->tags)
            changes.emplace_back(r->id, [tags = *next](IndexRecord& record) { record.tags = tags; });
    }
    auto update = repo->batchUpdateMeta(std::move(changes), true);
    co_await update;
    co_return matched;
}

} // namespace zn

#include "services/links/knowledge_service.h"

#include "services/links/wiki_link_extraction.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

struct LinksOfNote {
    QString noteId;
    QSet<QString> targets;
    bool skipped = false;
};

QCoro::Task<QSet<QString>> linksFromPlain(KnowledgeNoteSource source, QString id, std::optional<QString> np)
{
    try {
        auto read = source.readPlain(id, np);
        const QString text = co_await read;
        co_return extractOutgoingLinks(text);
    } catch (const std::exception& e) {
        qCDebug(lcLibrary) << "[Knowledge] no readable text for a note:" << e.what();
    }
    co_return QSet<QString>();
}

QCoro::Task<LinksOfNote> fetchLinks(KnowledgeNoteSource source, QString id)
{
    LinksOfNote out;
    out.noteId = id;
    try {
        std::optional<QString> np = source.cachedNotePassword ? source.cachedNotePassword(id) : std::nullopt;
        bool hasNp = false;
        try {
            auto ask = source.hasNotePassword(id);
            hasNp = co_await ask;
        } catch (const std::exception& e) {
            qCDebug(lcLibrary) << "[Knowledge] note password state unknown, read as without:" << e.what();
        }
        if (hasNp && !np) {
            out.skipped = true;
            co_return out;
        }
        bool fallBack = false;
        try {
            auto read = source.readPrimaryJson(id, np);
            const std::optional<ojson> primary = co_await read;
            if (primary)
                out.targets = extractOutgoingLinksFromPrimaryJson(*primary);
            else
                fallBack = true;
        } catch (const std::exception& e) {
            qCDebug(lcLibrary) << "[Knowledge] primary JSON unreadable, using the note's text:" << e.what();
            fallBack = true;
        }
        if (fallBack) {
            auto plain = linksFromPlain(source, id, np);
            out.targets = co_await plain;
        }
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (!text.contains(QStringLiteral("No such file")) && !text.contains(QStringLiteral("FileSystemException")))
            qCWarning(lcLibrary) << "[Knowledge] reading a note's links failed:" << text;
        out.targets.clear();
    }
    co_return out;
}

} // namespace

KnowledgeNoteSource KnowledgeNoteSource::fromRepository(EncryptedRepo* repo)
{
    KnowledgeNoteSource s;
    s.hasNotePassword = [repo](QString id) { return repo->hasNotePassword(std::move(id)); };
    s.readPrimaryJson = [repo](QString id, std::optional<QString> np) {
        return repo->readPrimaryJson(std::move(id), std::move(np));
    };
    s.readPlain = [repo](QString id, std::optional<QString> np) { return repo->readPlain(std::move(id), std::move(np)); };
    return s;
}

KnowledgeService::~KnowledgeService()
{
    *_alive = false;
}

KnowledgeService& KnowledgeService::instance()
{
    static KnowledgeService service;
    return service;
}

QCoro::Task<void> KnowledgeService::rebuildIndex(KnowledgeNoteSource source, IdOfPath idOf,
                                                 std::vector<NoteEntry> entries)
{
    const std::shared_ptr<bool> alive = _alive;
    const quint64 generation = ++_generation;
    _ready = false;
    QHash<QString, QString> titles;
    std::vector<QCoro::Task<LinksOfNote>> fetches;
    fetches.reserve(entries.size());
    for (const NoteEntry& entry : entries) {
        const QString id = idOf ? idOf(entry.filePath) : entry.id();
        titles.insert(id, entry.meta.title);
        // Started at once: every note is read concurrently, then awaited in order.
        fetches.push_back(fetchLinks(source, id));
    }
    QHash<QString, QSet<QString>> backlinks;
    for (auto& fetch : fetches) {
        const LinksOfNote links = co_await fetch;
        if (links.skipped)
            continue;
        for (const QString& target : links.targets)
            backlinks[target].insert(links.noteId);
    }
    // A later rebuild or a clear() owns the index now.
    if (!*alive || generation != _generation)
        co_return;
    _titles = std::move(titles);
    _backlinks = std::move(backlinks);
    _ready = true;
    Q_EMIT changed();
}

void KnowledgeService::updateTitleCache(const QString& noteId, const QString& title)
{
    _titles.insert(noteId, title);
    Q_EMIT changed();
}

void KnowledgeService::clear()
{
    ++_generation;
    _backlinks.clear();
    _titles.clear();
    _ready = false;
    Q_EMIT changed();
}

QSet<QString> KnowledgeService::getBacklinksFor(const QString& title) const
{
    return _backlinks.value(title.trimmed().toLower());
}

QSet<QString> KnowledgeService::allLinkSourceIds() const
{
    QSet<QString> all;
    for (const QSet<QString>& sources : _backlinks)
        all.unite(sources);
    return all;
}

std::optional<QString> KnowledgeService::titleOf(const QString& noteId) const
{
    auto it = _titles.constFind(noteId);
    return it == _titles.cend() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace zn

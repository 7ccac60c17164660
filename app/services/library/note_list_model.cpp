#include "services/library/note_list_model.h"

#include "services/derived/derived_service.h"
#include "utils/clock.h"

#include <QFileInfo>

#include <algorithm>

namespace zn {

NoteListModel::NoteListModel(QObject* parent) : QAbstractListModel(parent) {}

void NoteListModel::setDerivedService(DerivedService* service)
{
    if (_derived)
        disconnect(_derived, nullptr, this, nullptr);
    _derived = service;
    if (_derived) {
        // Hits are cached per keyword; a changed index answers the same keyword anew.
        connect(_derived, &DerivedService::updated, this, [this](const DerivedIndexEvent& e) {
            if (e.type == DerivedIndexEventType::rebuildStarted || _keyword.isEmpty())
                return;
            _hitsQuery.clear();
            refresh();
        });
    }
    _hitsQuery.clear();
    refresh();
}

qint64 NoteListModel::nowMs() const { return _nowMs ? _nowMs() : Clock::system().nowMs(); }

void NoteListModel::setNotes(std::vector<NoteEntry> notes)
{
    _notes = std::move(notes);
    _sizes.clear();
    rebuildCaches();
    refresh();
}

void NoteListModel::setKeyword(const QString& text)
{
    const QString k = text.trimmed().toLower();
    if (k == _keyword)
        return;
    _keyword = k;
    refresh();
}

void NoteListModel::setFilters(const LibraryFilters& filters)
{
    if (filters == _filters)
        return;
    _filters = filters;
    refresh();
}

void NoteListModel::setSortBy(NoteSortBy sort)
{
    if (sort == _sortBy)
        return;
    _sortBy = sort;
    refresh();
}

void NoteListModel::setWeights(const SearchWeights& w)
{
    _weights = w;
    refresh();
}

void NoteListModel::setSemanticSearch(bool available, std::vector<SemanticHit> hits)
{
    _semanticAvailable = available;
    _semanticHits = std::move(hits);
    refresh();
}

void NoteListModel::rebuildCaches()
{
    _cache.clear();
    _cache.reserve(_notes.size());
    _byId.clear();
    for (int i = 0; i < int(_notes.size()); ++i) {
        const NoteEntry& e = _notes[size_t(i)];
        Cache c;
        c.lowerTitle = e.meta.title.toLower();
        c.lowerTags = libraryTagNames(e.meta.tags).join(QLatin1Char(',')).toLower();
        c.haystack = c.lowerTitle + QLatin1Char(' ') + c.lowerTags;
        c.id = e.id();
        const QString id = c.id;
        _cache.push_back(std::move(c));
        if (!_byId.contains(id))
            _byId.insert(id, i);
    }
}

void NoteListModel::refreshHits()
{
    if (_keyword.isEmpty() || !_derived || !_derived->isInitialized()) {
        _hits.clear();
        _hitsQuery.clear();
        return;
    }
    if (_keyword == _hitsQuery)
        return;
    _hits.clear();
    for (SearchResult& r : _derived->searchNotes(_keyword))
        _hits.insert(r.noteId, std::move(r));
    _hitsQuery = _keyword;
}

void NoteListModel::refresh()
{
    beginResetModel();
    recompute();
    endResetModel();
    Q_EMIT displayedChanged();
}

std::vector<int> NoteListModel::filteredIndices(qint64 now)
{
    std::vector<int> out;
    _keywordHitIds.clear();
    auto matches = [this](int i) {
        return library_rules::matchesKeyword(_cache[size_t(i)].haystack, _cache[size_t(i)].id, _keyword, _hits);
    };
    if (semanticActive()) {
        // Keyword hits in list order, then semantic hits in score order; the base filters
        // of the plain path do not apply to this list.
        QSet<QString> seen;
        if (!_keyword.isEmpty()) {
            for (int i = 0; i < int(_notes.size()); ++i) {
                const QString& id = _cache[size_t(i)].id;
                if (!seen.contains(id) && matches(i)) {
                    seen.insert(id);
                    _keywordHitIds.insert(id);
                    out.push_back(i);
                }
            }
        }
        for (const auto& [id, score] : _semanticHits) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (auto it = _byId.constFind(id); it != _byId.constEnd())
                out.push_back(*it);
        }
    } else {
        for (int i = 0; i < int(_notes.size()); ++i)
            if (library_rules::passesBase(_notes[size_t(i)], _filters) && (_keyword.isEmpty() || matches(i)))
                out.push_back(i);
    }
    std::erase_if(out, [&](int i) { return !library_rules::passesChain(_notes[size_t(i)], _filters, now); });
    return out;
}

void NoteListModel::recompute()
{
    refreshHits();
    const qint64 now = _nowMs ? _nowMs() : Clock::system().nowMs();
    _rows = filteredIndices(now);
    if (semanticActive() && !_keyword.isEmpty())
        return; // sections keep the merged order
    const bool ranked = !_keyword.isEmpty();
    if (ranked) {
        _scores.assign(_notes.size(), 0.0);
        for (int i : _rows) {
            const Cache& c = _cache[size_t(i)];
            _scores[size_t(i)] =
                library_rules::searchScore(_notes[size_t(i)], c.id, c.lowerTitle, c.lowerTags, _keyword, _hits, _weights);
        }
    }
    if (_sortBy == NoteSortBy::fileSize)
        ensureSizes();
    // Higher score first while searching; then pinned notes; then the sort order.
    std::stable_sort(_rows.begin(), _rows.end(), [this, ranked](int a, int b) {
        if (ranked && _scores[size_t(a)] != _scores[size_t(b)])
            return _scores[size_t(a)] > _scores[size_t(b)];
        const bool pa = _notes[size_t(a)].meta.pinned;
        const bool pb = _notes[size_t(b)].meta.pinned;
        if (pa != pb)
            return pa;
        return compareBySort(a, b) < 0;
    });
}

void NoteListModel::ensureSizes()
{
    if (_sizes.size() == _notes.size())
        return;
    // Read once per list, never inside the comparison.
    _sizes.assign(_notes.size(), 0);
    for (size_t i = 0; i < _notes.size(); ++i) {
        const QString& path = _notes[i].filePath;
        if (_sizeReader) {
            _sizes[i] = _sizeReader(path);
        } else {
            QString primary = path;
            if (primary.endsWith(QLatin1String(".md.enc")))
                primary = primary.chopped(7) + QStringLiteral(".json.enc");
            const QFileInfo info(primary);
            _sizes[i] = info.exists() ? info.size() : 0;
        }
        ++_sizeReads;
    }
}

int NoteListModel::compareBySort(int ia, int ib) const
{
    const NoteEntry& a = _notes[size_t(ia)];
    const NoteEntry& b = _notes[size_t(ib)];
    auto newestFirst = [](qint64 x, qint64 y) { return x == y ? 0 : (x > y ? -1 : 1); };
    switch (_sortBy) {
    case NoteSortBy::updated:
        return newestFirst(noteUpdatedMs(a), noteUpdatedMs(b));
    case NoteSortBy::created:
        return newestFirst(noteCreatedMs(a), noteCreatedMs(b));
    case NoteSortBy::title: {
        const QString& ta = _cache[size_t(ia)].lowerTitle;
        const QString& tb = _cache[size_t(ib)].lowerTitle;
        return ta < tb ? -1 : (tb < ta ? 1 : 0);
    }
    case NoteSortBy::remindAt: {
        const auto ra = a.meta.remindAtMs;
        const auto rb = b.meta.remindAtMs;
        if (ra && rb)
            return *ra == *rb ? 0 : (*ra < *rb ? -1 : 1);
        if (ra || rb)
            return ra ? -1 : 1;
        return newestFirst(noteUpdatedMs(a), noteUpdatedMs(b));
    }
    case NoteSortBy::fileSize:
        return newestFirst(_sizes[size_t(ia)], _sizes[size_t(ib)]);
    }
    return 0;
}

int NoteListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant NoteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    const int at = _rows[size_t(index.row())];
    const NoteEntry& e = _notes[size_t(at)];
    const QString& id = _cache[size_t(at)].id;
    switch (role) {
    case Qt::DisplayRole:
        return e.meta.title.isEmpty() ? QStringLiteral("Untitled") : e.meta.title;
    case IdRole:
        return id;
    case PathRole:
        return e.filePath;
    case UpdatedMsRole:
        return noteUpdatedMs(e);
    case CreatedMsRole:
        return noteCreatedMs(e);
    case PinnedRole:
        return e.meta.pinned;
    case KindRole:
        return int(e.meta.kind);
    case TagsRole:
        return libraryTagNames(e.meta.tags);
    case SnippetRole: {
        auto s = snippetOf(id);
        return s ? QVariant(*s) : QVariant();
    }
    case LockedRole:
        return e.meta.hasNp;
    case HiddenRole:
        return e.meta.hidden;
    case KeywordHitRole:
        return _keywordHitIds.contains(id);
    case PreviewRole: {
        if (auto s = snippetOf(id))
            return *s;
        // A note with its own password shows nothing of its text.
        if (e.meta.hasNp || !_derived || !_derived->isInitialized())
            return {};
        const SearchIndexEntry* entry = _derived->index().search.find(id);
        const QString text = entry ? entry->plainText.left(400).simplified().left(80) : QString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default:
        return {};
    }
}

int NoteListModel::rowOfId(const QString& id) const
{
    for (int r = 0; r < int(_rows.size()); ++r)
        if (_cache[size_t(_rows[size_t(r)])].id == id)
            return r;
    return -1;
}

QStringList NoteListModel::displayedIds() const
{
    QStringList out;
    out.reserve(qsizetype(_rows.size()));
    for (int row : _rows)
        out.append(_cache[size_t(row)].id);
    return out;
}

std::vector<const NoteEntry*> NoteListModel::displayedNotes() const
{
    std::vector<const NoteEntry*> out;
    out.reserve(_rows.size());
    for (int row : _rows)
        out.push_back(&_notes[size_t(row)]);
    return out;
}

std::vector<const NoteEntry*> NoteListModel::notesPassing(const LibraryFilters& f) const
{
    if (f == _filters && !semanticActive())
        return displayedNotes();
    const qint64 now = nowMs();
    std::vector<const NoteEntry*> out;
    for (int i = 0; i < int(_notes.size()); ++i) {
        const NoteEntry& e = _notes[size_t(i)];
        const Cache& c = _cache[size_t(i)];
        if (library_rules::passesBase(e, f) &&
            (_keyword.isEmpty() || library_rules::matchesKeyword(c.haystack, c.id, _keyword, _hits)) &&
            library_rules::passesChain(e, f, now))
            out.push_back(&e);
    }
    return out;
}

const NoteEntry* NoteListModel::noteById(const QString& id) const
{
    auto it = _byId.constFind(id);
    return it == _byId.constEnd() ? nullptr : &_notes[size_t(*it)];
}

double NoteListModel::scoreOf(const QString& id) const
{
    auto it = _byId.constFind(id);
    if (it == _byId.constEnd() || _keyword.isEmpty() || size_t(*it) >= _scores.size())
        return 0;
    return _scores[size_t(*it)];
}

std::optional<QString> NoteListModel::snippetOf(const QString& id) const
{
    auto it = _hits.constFind(id);
    return it == _hits.constEnd() ? std::nullopt : it->snippet;
}

} // namespace zn

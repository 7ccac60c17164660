#pragma once
#include "services/derived/derived_builders.h"
#include "services/library/library_filters.h"
#include "services/library/library_scan.h"

#include <QAbstractListModel>
#include <QSet>

#include <functional>

namespace zn {

class DerivedService;

// The library's note list as the sidebar shows it: all notes of the vault (from a scan),
// narrowed by the keyword and the filters and ordered by the sort, answered from memory.
// Keyword hits in note bodies and headings come from the derived index, searched once
// per keyword. While a keyword is typed the rows are ranked by score (title matches
// weigh most); otherwise by the sort order. Sizes for the size sort are read once per
// list and kept. UI thread only.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,
        UpdatedMsRole,
        CreatedMsRole,
        PinnedRole,
        KindRole,
        TagsRole,
        SnippetRole,
        LockedRole,
        HiddenRole,
        KeywordHitRole, // in the keyword section of a merged semantic list
        PreviewRole,    // the snippet while searching, else the start of the note's text
    };

    using SemanticHit = std::pair<QString, double>;
    using SizeReader = std::function<qint64(const QString& filePath)>;

    explicit NoteListModel(QObject* parent = nullptr);

    // Not owned; null or not initialised: the keyword matches titles and tags only.
    void setDerivedService(DerivedService* service);
    void setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }
    qint64 nowMs() const;
    // Null: the primary file's length on disk.
    void setSizeReader(SizeReader reader) { _sizeReader = std::move(reader); }

    void setNotes(std::vector<NoteEntry> notes);
    const std::vector<NoteEntry>& notes() const { return _notes; }
    void setKeyword(const QString& text); // trimmed and lower-cased here
    QString keyword() const { return _keyword; }
    void setFilters(const LibraryFilters& filters);
    const LibraryFilters& filters() const { return _filters; }
    void setSortBy(NoteSortBy sort);
    NoteSortBy sortBy() const { return _sortBy; }
    void setWeights(const SearchWeights& w);
    // Semantic hits merge in behind the keyword hits while semantic search is available.
    void setSemanticSearch(bool available, std::vector<SemanticHit> hits);

    // Re-evaluates everything (after a derived index change, a new day, ...).
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const NoteEntry& noteAtRow(int row) const { return _notes[size_t(_rows[size_t(row)])]; }
    int rowOfId(const QString& id) const;
    QStringList displayedIds() const;
    std::vector<const NoteEntry*> displayedNotes() const;
    // The notes the keyword and the given filters (in place of the model's) let through, in
    // note order: what the focus area and the signals bar count.
    std::vector<const NoteEntry*> notesPassing(const LibraryFilters& filters) const;
    const NoteEntry* noteById(const QString& id) const;
    double scoreOf(const QString& id) const;
    std::optional<QString> snippetOf(const QString& id) const;
    bool isKeywordHit(const QString& id) const { return _keywordHitIds.contains(id); }
    bool semanticActive() const { return _semanticAvailable && (!_keyword.isEmpty() || !_semanticHits.empty()); }
    int sizeReads() const { return _sizeReads; }

Q_SIGNALS:
    void displayedChanged();

private:
    struct Cache {
        QString id;
        QString lowerTitle;
        QString lowerTags;
        QString haystack;
    };
    void rebuildCaches();
    void refreshHits();
    void recompute();
    std::vector<int> filteredIndices(qint64 now);
    int compareBySort(int a, int b) const;
    void ensureSizes();

    std::vector<NoteEntry> _notes;
    std::vector<Cache> _cache;
    QHash<QString, int> _byId;
    std::vector<int> _rows;
    std::vector<double> _scores; // per note index, valid while a keyword ranks the rows
    QString _keyword;
    LibraryFilters _filters;
    NoteSortBy _sortBy = NoteSortBy::updated;
    SearchWeights _weights;
    DerivedService* _derived = nullptr;
    QHash<QString, SearchResult> _hits;
    QString _hitsQuery;
    bool _semanticAvailable = false;
    std::vector<SemanticHit> _semanticHits;
    QSet<QString> _keywordHitIds;
    std::function<qint64()> _nowMs;
    SizeReader _sizeReader;
    std::vector<qint64> _sizes; // empty until the size sort first needs them
    int _sizeReads = 0;
};

} // namespace zn

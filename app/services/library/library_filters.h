#pragma once
#include "models/list_mode.h"
#include "models/note_entry.h"
#include "models/note_kind.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zn {

struct SearchResult;

enum class NoteSortBy { updated, created, title, remindAt, fileSize };
enum class FocusFilter { none, today, recent7, pinned };

QString listModeName(ListMode mode);
std::optional<ListMode> listModeFromName(const QString& name);
QString noteSortByName(NoteSortBy sort);

struct SearchWeights {
    double title = 5;
    double tag = 3;
    double body = 1;
    double pin = 0.5;
};

// The library's filters. None is stored: every start begins without filters.
struct LibraryFilters {
    std::optional<QString> taskStatus;   // "pending", "in_progress", "completed"
    std::optional<QString> taskPriority; // "low", "medium", "high", "urgent"
    std::optional<NoteKind> kind;
    std::optional<bool> locked;
    bool pinnedOnly = false;
    bool showHidden = false;
    std::optional<std::pair<qint64, qint64>> timeRange; // creation time, both ends inclusive (ms)
    FocusFilter focus = FocusFilter::none;
    QStringList selectedTags; // a note passes with at least one of them (any letter case)

    // How many are switched on (the focus filter and the tag selection excluded).
    int activeCount() const;
    // The filter panel's count of dimensions: tags, kind, time range, the three advanced
    // switches together, priority and status (0..6).
    int activeDimensionCount() const;
    bool operator==(const LibraryFilters&) const = default;
};

// The tag names of a note as the library reads them: trimmed, no empty ones and none of
// the date-filter labels older notes hold as tags.
QStringList libraryTagNames(const QStringList& names);
bool isDateFilterLabel(const QString& trimmed);

qint64 noteUpdatedMs(const NoteEntry& e);
qint64 noteCreatedMs(const NoteEntry& e); // created, else updated

// The pure rules over one note; `nowMs` is read once per pass by the caller.
namespace library_rules {
int countOccurrences(const QString& lowerText, const QString& keyword);
// Keyword already trimmed and lower-cased. The haystack is title + " " + tags joined by ",",
// lower-cased. Masked bodies (every list entry until opened) never match.
bool matchesKeyword(const QString& lowerHaystack, const QString& noteId, const QString& keyword,
                    const QHash<QString, SearchResult>& hits);
double searchScore(const NoteEntry& e, const QString& noteId, const QString& lowerTitle, const QString& lowerTags, const QString& keyword,
                   const QHash<QString, SearchResult>& hits, const SearchWeights& weights);
bool passesBase(const NoteEntry& e, const LibraryFilters& f);  // pinned-only, time range, locked
bool passesChain(const NoteEntry& e, const LibraryFilters& f, qint64 nowMs); // hidden, focus, kind, task, tags
bool passesFocus(const NoteEntry& e, FocusFilter focus, qint64 nowMs);
} // namespace library_rules

} // namespace zn

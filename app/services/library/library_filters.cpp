#include "services/library/library_filters.h"

#include "services/derived/derived_builders.h"

#include <QDateTime>

namespace zn {

namespace {

const char* const kListModeNames[] = {"flat", "dateTree", "tagTree", "calendar", "titles", "agenda", "cardGrid"};
const char* const kSortNames[] = {"updated", "created", "title", "remindAt", "fileSize"};

} // namespace

QString listModeName(ListMode mode) { return QString::fromLatin1(kListModeNames[int(mode)]); }

std::optional<ListMode> listModeFromName(const QString& name)
{
    for (int i = 0; i < int(std::size(kListModeNames)); ++i)
        if (name == QLatin1String(kListModeNames[i]))
            return ListMode(i);
    return std::nullopt;
}

QString noteSortByName(NoteSortBy sort) { return QString::fromLatin1(kSortNames[int(sort)]); }

int LibraryFilters::activeCount() const
{
    return int(taskStatus.has_value()) + int(taskPriority.has_value()) + int(kind.has_value()) +
           int(locked.has_value()) + int(pinnedOnly) + int(showHidden) + int(timeRange.has_value());
}

int LibraryFilters::activeDimensionCount() const
{
    return int(!selectedTags.isEmpty()) + int(kind.has_value()) + int(timeRange.has_value()) +
           int(pinnedOnly || showHidden || locked.has_value()) + int(taskPriority.has_value()) + int(taskStatus.has_value());
}

bool isDateFilterLabel(const QString& t)
{
    static const QSet<QString> labels = {
        QStringLiteral("全部日期"), QStringLiteral("某日"),       QStringLiteral("选择区间"),
        QStringLiteral("今天"),     QStringLiteral("本月"),       QStringLiteral("All Dates"),
        QStringLiteral("Select Day"), QStringLiteral("Select Range"), QStringLiteral("Today"),
        QStringLiteral("This Month")};
    return labels.contains(t);
}

QStringList libraryTagNames(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !isDateFilterLabel(t))
            out.append(t);
    }
    return out;
}

qint64 noteUpdatedMs(const NoteEntry& e) { return e.meta.updatedMs.value_or(0); }
qint64 noteCreatedMs(const NoteEntry& e) { return e.meta.createdMs.value_or(noteUpdatedMs(e)); }

namespace library_rules {

int countOccurrences(const QString& lowerText, const QString& keyword)
{
    if (keyword.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = lowerText.indexOf(keyword, from)) >= 0) {
        ++count;
        from += keyword.size();
    }
    return count;
}

bool matchesKeyword(const QString& lowerHaystack, const QString& noteId, const QString& keyword,
                    const QHash<QString, SearchResult>& hits)
{
    return lowerHaystack.contains(keyword) || hits.contains(noteId);
}

double searchScore(const NoteEntry& e, const QString& noteId, const QString& lowerTitle, const QString& lowerTags, const QString& keyword,
                   const QHash<QString, SearchResult>& hits, const SearchWeights& w)
{
    double score = w.title * countOccurrences(lowerTitle, keyword) + w.tag * countOccurrences(lowerTags, keyword);
    auto hit = hits.constFind(noteId);
    if (hit != hits.constEnd() && hit->contentMatch)
        score += w.body;
    // A list entry's body is a placeholder until the note is opened: it is not the note's text.
    if (e.meta.pinned)
        score += w.pin;
    return score;
}

bool passesBase(const NoteEntry& e, const LibraryFilters& f)
{
    if (f.pinnedOnly && !e.meta.pinned)
        return false;
    if (f.timeRange) {
        const qint64 created = noteCreatedMs(e);
        if (created < f.timeRange->first || created > f.timeRange->second)
            return false;
    }
    if (f.locked && e.meta.hasNp != *f.locked)
        return false;
    return true;
}

bool passesFocus(const NoteEntry& e, FocusFilter focus, qint64 nowMs)
{
    switch (focus) {
    case FocusFilter::none:
        return true;
    case FocusFilter::pinned:
        return e.meta.pinned;
    case FocusFilter::today:
    case FocusFilter::recent7: {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
        const QDateTime updated = QDateTime::fromMSecsSinceEpoch(noteUpdatedMs(e));
        const bool sameDay = updated.date() == now.date();
        if (focus == FocusFilter::today)
            return sameDay;
        const qint64 days = (nowMs - noteUpdatedMs(e)) / (24LL * 3600 * 1000); // truncated toward zero
        return days >= 0 && days <= 6 && !sameDay;
    }
    }
    return true;
}

bool passesChain(const NoteEntry& e, const LibraryFilters& f, qint64 nowMs)
{
    if (!f.showHidden && e.meta.hidden)
        return false;
    if (!passesFocus(e, f.focus, nowMs))
        return false;
    if (f.kind && e.meta.kind != *f.kind)
        return false;
    if (f.taskStatus && (e.meta.kind != NoteKind::task ||
                         e.meta.taskStatus.value_or(QStringLiteral("pending")) != *f.taskStatus))
        return false;
    if (f.taskPriority && (e.meta.kind != NoteKind::task || e.meta.taskPriority != *f.taskPriority))
        return false;
    if (!f.selectedTags.isEmpty()) {
        const QStringList tags = libraryTagNames(e.meta.tags);
        bool any = false;
        for (const QString& t : tags)
            any = any || f.selectedTags.contains(t, Qt::CaseInsensitive);
        if (!any)
            return false;
    }
    return !f.pinnedOnly || e.meta.pinned;
}

} // namespace library_rules

} // namespace zn

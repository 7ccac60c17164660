#pragma once
#include "core/editor/document_position.h"
#include "core/editor/find/find_pattern.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

class Editor;
class MutableDocument;

// Where a match lies inside a table: the cell and the range of its plain text.
struct TableMatchInfo {
    int row = 0;
    int col = 0;
    int start = 0;
    int end = 0; // exclusive
};

// Where a match lies inside a collapsible block: its title or its body, and the range.
struct CollapsibleMatchInfo {
    bool inTitle = false;
    int start = 0;
    int end = 0; // exclusive
};

// What the engine needs of the editor around it. Every callback may be left empty.
struct FindHost {
    // The editor whose document is searched; null while there is none (nothing happens).
    std::function<Editor*()> editor;
    std::function<void(const QString& reason)> pushSnapshot;
    // The history is restoring a snapshot: no snapshot is taken.
    std::function<bool()> isRestoring;
    // Scrolls a selected match into view (after the next frame; failures are ignored).
    std::function<void(const DocumentSelection& match)> revealMatch;
    // A replacement changed the document (the host marks its draft dirty, lays out anew).
    std::function<void()> documentChanged;
};

// Find and replace over one editor's document: a query and three options become the
// ordered matches in paragraphs, list items, tasks, table cells and the title and body of
// collapsible blocks (reference and asset paragraphs, images and the virtual header and
// footer are not searched). One match is current and selected; stepping wraps around.
//
// Text matches are ranges of the node's text (placeholders count one position each, so
// offsets stay exact after inline formulas); a match in a table or a collapsible block
// selects the whole block and its cell or part is kept in tableMatches() /
// collapsibleMatches() under the same index.
//
// Matches are a snapshot of the document at the last search; replacements check that the
// recorded range still fits and skip what no longer does. Replacing keeps the inline
// styles and links of the rest of the text. Replace All is one undo step ("replaceAll")
// and one edit. A regular expression that is too costly stops with an error instead of
// freezing the editor (FindPattern). UI thread only.
class FindReplaceEngine {
public:
    explicit FindReplaceEngine(FindHost host = {});

    FindOptions& options() { return _options; }
    const FindOptions& options() const { return _options; }
    // The time one search may take before it stops with "too complex".
    void setBudgetMs(qint64 ms) { _budgetMs = ms; }

    // Rebuilds the matches; answers their count. autoSelect selects the current match;
    // keepIndex keeps the current index (clamped) instead of starting at the first match.
    int findAll(const QString& query, bool autoSelect = true, bool keepIndex = false);
    void selectMatch(int index);
    // The new current index (wrapping), or -1 without matches.
    int navigateMatch(int delta);
    void replaceCurrentMatch(const QString& replacement);
    // Searches the query afresh and replaces every match; the search state is cleared after.
    void replaceAllMatches(const QString& query, const QString& replacement);
    void clearSearchState();

    const QString& query() const { return _query; }
    const std::vector<DocumentSelection>& matches() const { return _matches; }
    int matchCount() const { return int(_matches.size()); }
    int currentIndex() const { return _currentIndex; }
    const QHash<int, TableMatchInfo>& tableMatches() const { return _tableMatches; }
    const QHash<int, CollapsibleMatchInfo>& collapsibleMatches() const { return _collapsibleMatches; }
    // The error shown in the panel (an invalid or too complex expression); none after a
    // successful search.
    const std::optional<QString>& error() const { return _error; }

    // The selected text when the selection is expanded inside one text node; none otherwise.
    static std::optional<QString> selectedText(const MutableDocument& document,
                                               const std::optional<DocumentSelection>& selection);

private:
    Editor* editor() const;
    bool collect(const MutableDocument& document, const FindPattern& pattern);
    void afterReplace();

    FindHost _host;
    FindOptions _options;
    qint64 _budgetMs = FindPattern::kDefaultBudgetMs;
    QString _query;
    std::vector<DocumentSelection> _matches;
    int _currentIndex = -1;
    QHash<int, TableMatchInfo> _tableMatches;
    QHash<int, CollapsibleMatchInfo> _collapsibleMatches;
    std::optional<QString> _error;
};

} // namespace zn

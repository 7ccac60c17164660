#pragma once
#include <QList>
#include <QWidget>

class QStackedLayout;

namespace zn {

class MarkdownFindBar;
class MarkdownPreview;
class MarkdownSourceEdit;

// The body of the pane in Markdown mode: the source field or, while the preview is on,
// the rendered view, with the find and replace card floating at the top right. Owns the
// find state (query, matches, current match, replacement), which survives switching
// between source and preview and is cleared by closing the card. Searching is exact and
// case-sensitive in the source; the preview marks the trimmed query case-insensitively.
class MarkdownBody : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownBody(QWidget* parent = nullptr);

    MarkdownSourceEdit* source() const { return _source; }
    MarkdownPreview* preview() const { return _preview; }
    MarkdownFindBar* findBar() const { return _find; }

    bool previewOn() const { return _previewOn; }
    void setPreviewOn(bool on);
    void togglePreview() { setPreviewOn(!_previewOn); }
    void refreshPreview();

    void setColors(const QColor& ink, const QColor& paper);

    // Find: Ctrl+F (no replace row) and Ctrl+G (with it) select the first match.
    void openFind(bool withReplace);
    // Shows the card and leaves the replace row and the matches as they were.
    void activateFind();
    void closeFind();
    bool findVisible() const;
    void setQuery(const QString& query);
    void setReplacement(const QString& text) { _replacement = text; }
    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();
    const QList<int>& matches() const { return _matches; }
    int matchIndex() const { return _matchIndex; }
    QString query() const { return _query; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildMatches(bool keepIndex);
    void selectCurrentMatch();
    void placeFindBar();
    void updateFindBar();
    void focusSourceLater();

    MarkdownSourceEdit* _source = nullptr;
    MarkdownPreview* _preview = nullptr;
    MarkdownFindBar* _find = nullptr;
    QStackedLayout* _stack = nullptr;
    bool _previewOn = false;
    QString _query;
    QString _replacement;
    QList<int> _matches;
    int _matchIndex = 0;
};

} // namespace zn

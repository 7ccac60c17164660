#pragma once
#include "core/markdown/md_actions.h"

#include <QPlainTextEdit>

#include <functional>

class QMenu;

namespace zn {

class MarkdownHighlighter;

// The Markdown source field: plain text painted by syntax, with the source mode's keys
// (Tab and Shift+Tab indent, Ctrl+B and Ctrl+I format, Ctrl+F and Ctrl+G find, Ctrl+S
// save, Ctrl+= and Ctrl+- font size), the list continuation of a typed line break, a paste
// that turns copied HTML into Markdown, and its own context menu. Formatting commands are
// applied as one undoable step that replaces only the changed stretch of text.
class MarkdownSourceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MarkdownSourceEdit(QWidget* parent = nullptr);

    MdTextValue value() const;
    // Replaces the text and selection as one undo step; textChanged follows as for typing.
    void setValue(const MdTextValue& value);
    void apply(const MdEdit& edit);
    // Replaces the selection by text (the caret after it).
    void insertAtCursor(const QString& text);

    MarkdownHighlighter* highlighter() const { return _highlighter; }

    // Converts copied HTML to Markdown for a paste; without it a paste takes plain text.
    std::function<QString(const QString& html)> htmlToMarkdown;
    // False while the note is locked and its text was not loaded: pastes are ignored.
    std::function<bool()> canPaste;

    // The clipboard commands of the context menu: "copy", "cut", "paste", "selectAll".
    void dispatchCommand(const QString& command);
    // Pastes the clipboard as the Ctrl+V of the source mode does.
    void pasteUnified();
    // Builds the context menu (also used by tests); the caller owns it.
    QMenu* buildContextMenu();
    // Forgets the last text, so that setting a whole new text is not taken for typing.
    void resetTypingBaseline();

Q_SIGNALS:
    void formatRequested(const QString& formatId);
    void findRequested(bool withReplace);
    void saveRequested();
    void fontSizeStep(int direction); // +1 larger, -1 smaller
    void applied();                   // a command changed the text

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool event(QEvent* event) override;

private:
    void onTextChanged();

    MarkdownHighlighter* _highlighter = nullptr;
    QString _lastText;
    bool _settingValue = false;
};

} // namespace zn

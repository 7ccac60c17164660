#pragma once
#include "core/editor/codec/json_variant.h"
#include "core/editor/codec/reload_selection_anchor.h"
#include "core/editor/document_position.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace zn {

class RichDocEditor;

struct WysUndoState {
    bool canUndo = false;
    bool canRedo = false;
    bool operator==(const WysUndoState&) const = default;
};

// Formatting at the caret; headingLevel is 0 for body text, 1..6 for headings and none
// when the caret is not in a paragraph.
struct WysActiveFormatting {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool inlineCode = false;
    std::optional<int> headingLevel;
    bool operator==(const WysActiveFormatting&) const = default;
};
size_t qHash(const WysActiveFormatting& f, size_t seed = 0);

// The host's handle on one rich editor. The host creates it, passes it in the editor's
// configuration and keeps it across rebuilds; the editor attaches on creation and detaches
// on destruction. Without an attached editor every command is dropped (one log line) and
// every query answers its neutral value, so the host never needs to know whether an editor
// is mounted. Commands that edit first give the editor focus and restore the last
// selection when a toolbar took them away. UI thread only.
class WysController : public QObject {
    Q_OBJECT
public:
    explicit WysController(QObject* parent = nullptr);
    ~WysController() override;

    // --- Attachment (called by the editor) ---
    void attach(RichDocEditor* editor);
    void detach(RichDocEditor* editor); // only when it is the attached one
    RichDocEditor* attached() const;
    void syncHistoryState(bool canUndo, bool canRedo);
    void syncActiveFormatting(const WysActiveFormatting& formatting);
    void rememberSelection(const std::optional<DocumentSelection>& selection) { _lastSelection = selection; }
    const std::optional<DocumentSelection>& lastSelection() const { return _lastSelection; }

    // --- Published state ---
    WysUndoState undoState() const { return _undoState; }
    WysActiveFormatting activeFormatting() const { return _activeFormatting; }
    // Asked first by the editor's paste; true means the host pasted.
    std::function<bool()> pasteHook;

    // --- Commands (through the safe path) ---
    void bold();
    void italic();
    void underline();
    void strike();
    void codeInline();
    void insertCharacter(const QString& text);
    void insertMarkdownAtCursor(const QString& markdown);
    void replaceAllMarkdown(const QString& markdown);
    void selectAll();
    void scrollToBlockById(const QString& id);
    void scrollToTaskByText(const QString& text);
    void scrollToHeader(int index);
    // Runs an editing operation on the attached editor the safe way (focus, last selection,
    // typing time); the host's and the editing side's commands go through here.
    void runCommand(const std::function<void(RichDocEditor&)>& action);

    // --- Direct commands ---
    void undo();
    void redo();
    void dismissFloatingOverlays();
    // The start-number dialog for the ordered list the item belongs to.
    void showSetListStartNumberDialog(const QString& listItemId);
    void suppressCaret(bool on);
    void requestFocus();
    void markMetaDirty();
    void refreshPlatformUndoState();
    // A note was renamed: links to the old title follow it; a draft goes out at once.
    void updateWikiLinkTargets(const QString& oldTitle, const QString& newTitle);
    // A suggested link the user accepted; true when one was added (a draft goes out).
    bool addWikiLinkToText(const QString& text, int occurrence, const QString& target);

    // --- Drafts and Markdown ---
    bool forceEmitDraft();
    bool flushDraftNow(const QString& reason = QStringLiteral("manual_flush"));
    QString exportMarkdownNow(bool reuse);
    std::optional<OrderedJson> getCurrentDraftJson();
    QString getLivePlainText() const;

    // --- Reload anchors ---
    std::optional<ReloadAnchor> captureReloadAnchor() const;
    bool restoreReloadAnchor(const ReloadAnchor& anchor);

    // --- Queries ---
    bool editorHasFocus() const;
    bool hasSelection() const;
    QString getSelectedTextMultiNode() const;
    QStringList getDocumentNodeIds() const; // body blocks in order; empty while detached or loading
    std::optional<QString> blockTypeOf(const QString& id) const;
    double scrollOffset() const;
    double contentHeight() const;
    std::optional<QRectF> getBlockRect(const QString& id, bool isUpstream = false) const;
    std::optional<QString> findBlockIdAtViewportY(double y) const;

Q_SIGNALS:
    void undoStateChanged(zn::WysUndoState state);
    void activeFormattingChanged(const zn::WysActiveFormatting& formatting);
    // Every viewport change of the attached editor: a scroll step or a document change.
    void viewportChanged();

private:
    RichDocEditor* live() const;
    void toggleInline(const char* attributionId);

    QPointer<RichDocEditor> _editor;
    std::optional<DocumentSelection> _lastSelection;
    WysUndoState _undoState;
    WysActiveFormatting _activeFormatting;
    QMetaObject::Connection _viewportConnection;
};

} // namespace zn

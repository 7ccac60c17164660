#pragma once
#include "core/editor/codec/document_session.h"
#include "core/editor_shell/drag_autoscroll_limiter.h"
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_editor/rich_doc_editor_config.h"

#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace zn {

class BreathingCaretLayer;
class DocumentView;
class EditorCompletion;
class EditorLoadingOverlay;
class FloatingTools;
class ListStartNumberDialog;
class RichEditingSession;
class RuledPaperLayer;
class WysController;
struct Stylesheet;

// The rich editor as its host sees it: one widget over the block editor's view, built from
// a configuration (settings and callbacks) and driven through the host's WysController.
//
// It owns the note's document session (document, history, draft tick) and recreates the
// view whenever the session installs a new document. It never persists: drafts leave
// through onDraftPayloadChanged, Markdown comes back through reconfigure(), where the
// own-echo guard keeps the editor's own exports and concurrent local work (table edits of
// the last 45 s, typing of the last 5 s, focus inside) from reloading the document.
// Large documents show a placeholder and the loading overlay until their full build.
//
// Time comes from the clock and timer source given (tests step them). UI thread only.
class RichDocEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinFontSize = 2;
    static constexpr double kMaxFontSize = 128;
    static constexpr qint64 kSelectionSettleMs = 150;
    static constexpr int kScrollToTopGap = 60;
    static constexpr int kScrollToDurationMs = 300;

    explicit RichDocEditor(RichDocEditorConfig config, QWidget* parent = nullptr, Clock& clock = Clock::system(),
                           TimerSource& timers = TimerSource::qt());
    ~RichDocEditor() override;

    // The host rebuilt the editor with a new configuration.
    void reconfigure(RichDocEditorConfig config);
    const RichDocEditorConfig& config() const { return _config; }

    DocumentSession& session() { return *_session; }
    const DocumentSession& session() const { return *_session; }
    DocumentView* view() const { return _view; }
    // The editing operations and key handling over the current view; null between views.
    RichEditingSession* editing() const { return _editing.get(); }
    // Runs an edit with the editor focused and the keystroke time noted (no controller).
    void runCommand(const std::function<void(RichDocEditor&)>& action);
    bool isLoadingDocument() const;
    bool isReloading() const { return _reloading; }
    int loadEpoch() const { return _loadEpoch; }
    double runtimeFontSize() const { return _runtimeFontSize; }
    const QSet<QString>& lowerTitles() const { return _lowerTitles; }
    EditorTypography typography() const;
    QWidget* loadingOverlay() const;
    BreathingCaretLayer* caretLayer() const { return _caret.get(); }

    // --- Focus (keyboard focus anywhere inside the editor counts) ---
    bool hasEditorFocus() const;
    bool isFocusWithinThisEditor() const;
    void ensureFocus();
    bool isCaretSuppressed() const { return _caretSuppressed; }
    void setCaretSuppressed(bool on);

    // --- Local work the own-echo guard must respect ---
    void noteKeyEvent();
    void noteTableMutation();
    std::optional<qint64> lastKeyEventMs() const { return _lastKeyEventMs; }

    // --- Markdown and drafts ---
    QString lastExportedMarkdown() const { return _session->lastMarkdown(); }
    QString exportMarkdownNow(bool reuse);
    bool flushDraftNow(const QString& reason);
    bool forceEmitDraft();
    void markDirty();

    // --- Scrolling ---
    void scrollToBlockById(const QString& ref);
    void scrollToTaskByText(const QString& text);
    void scrollToHeaderByIndex(int index);
    // The offset the running scroll animation heads for, none when idle.
    std::optional<int> scrollTarget() const { return _scrollTarget; }
    double scrollOffset() const;
    double contentHeight() const;

    // --- Overlays ---
    void dismissAllFloatingOverlays();
    // The selection toolbar, context menu, link dialog, link menus and hover previews.
    FloatingTools* floatingTools() const { return _floating; }
    // Reports the selection rectangle now, without the settle delay (after a pointer release).
    void reportSelectionNow();
    // Asks for the start number of the ordered list the item belongs to and applies it as
    // an edit; null when the node is no ordered list item.
    ListStartNumberDialog* showSetListStartNumberDialog(const QString& listItemId);
    // The first item of the ordered list run the item belongs to.
    std::optional<QString> orderedListRunStart(const QString& listItemId) const;
    void showEditorToast(const QString& message);
    QWidget* toast() const;

    bool undo();
    bool redo();
    void publishUndoState();

    // --- Links and completion ---
    // Control+click on a link: the URL of a web link, "[[target]]" for a wiki link.
    void setLinkActivationHandler(std::function<void(const QString&)> handler) { _linkActivation = std::move(handler); }
    const std::function<void(const QString&)>& linkActivationHandler() const { return _linkActivation; }
    // Opens the link dialog (the slash menu's link item); empty: the item is unavailable.
    void setLinkDialogHandler(std::function<void()> handler) { _linkDialog = std::move(handler); }
    const std::function<void()>& linkDialogHandler() const { return _linkDialog; }
    // Slash menu, wiki-link completion and formulas over the current view; null between views.
    EditorCompletion* completion() const { return _completion.get(); }

Q_SIGNALS:
    // The visible part of the document moved, or the document changed.
    void viewportChanged();
    // The settled selection rectangle in global coordinates; a null rectangle for none
    // (collapsed selection, no layout, a selection inside one embedded block).
    void selectionRectReported(const QRectF& globalRect);
    void editorFocusChanged(bool hasFocus);
    // A new view was installed over a new document (a build, a reload, the placeholder).
    void documentInstalled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInitialDocument();
    void afterFirstFrame();
    void emitInitialDraft();
    void installView();
    void installEditing();
    void dropView();
    bool filterViewKey(QKeyEvent& event);
    bool showListMenu(const QPoint& viewportPos, const QPoint& globalPos);
    void applyAppearance();
    void onOutsideMarkdown(const QString& markdown);
    void startReload(const QString& markdown);
    void onSelectionChanged();
    void reportSelectionRect();
    void syncFormatting();
    void onFocusChange(bool focused);
    void moveToTarget(const QString& nodeId);
    void refreshWordCount();
    void layoutChildren();
    void rebuildLowerTitles();

    RichDocEditorConfig _config;
    // The host's controller; guarded in case the host lets it go before the editor.
    QPointer<WysController> _controller;
    Clock& _clock;
    TimerSource& _timers;
    std::unique_ptr<DocumentSession> _session;
    DocumentView* _view = nullptr;
    std::unique_ptr<RichEditingSession> _editing;
    std::unique_ptr<EditorCompletion> _completion;
    std::function<void(const QString&)> _linkActivation;
    std::function<void()> _linkDialog;
    EditorLoadingOverlay* _loading = nullptr;
    QPointer<QWidget> _toast;
    int _toastTimer = 0;
    std::shared_ptr<RuledPaperLayer> _paper;
    std::shared_ptr<BreathingCaretLayer> _caret;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    double _runtimeFontSize = 16;
    QSet<QString> _lowerTitles;
    bool _editorReady = false;
    bool _reloading = false;
    int _loadEpoch = 0;
    bool _caretSuppressed = false;
    bool _initialDraftEmitted = false;
    bool _opened = false;
    bool _legacyLinksNormalized = false;
    bool _hadFocus = false;
    std::optional<qint64> _lastKeyEventMs;
    std::optional<qint64> _lastTableMutationMs;
    int _selectionTimer = 0;
    int _selectionListener = 0;
    int _historyListener = 0;
    std::optional<int> _lastWordCount;
    std::optional<int> _scrollTarget;
    QVariantAnimation* _scrollAnimation = nullptr;
    DragAutoScrollLimiter _dragLimiter;
    int _insetsWidth = -1;
    FloatingTools* _floating = nullptr;
};

} // namespace zn

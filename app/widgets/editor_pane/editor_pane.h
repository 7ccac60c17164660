#pragma once
#include "config/app_settings.h"
#include "core/editor_pane/editor_pane_state.h"
#include "widgets/editor_pane/pane_header_deps.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace zn {

class Clock;
class EditorToolbar;
class FixedPageSheetLayer;
class MarkdownBody;
class HistoryViewerDialog;
class NoteEntry;
class NoteHistoryService;
class NoteService;
class PaneFocusFade;
class PaneHeaderWiring;
class RichDocEditor;
class TimerSource;
class WysController;
struct DraftPayload;
struct RichDocEditorSettings;
struct ReloadAnchor;

// What the host offers the pane. Only onChanged is required; the pane leaves out whatever
// needs a callback that is absent.
struct EditorPaneCallbacks {
    std::function<void()> onChanged;                                       // the note changed
    std::function<void(const QString& oldTitle, const QString& newTitle)> onTitleChanged; // rename
    std::function<void()> onRequestRebuild;
    std::function<void(const QString& path)> onOpenConflicts;
    // Keeps a draft that no longer matches the stored note beside it as its own note;
    // answers the copy's path, nothing when it could not be kept.
    std::function<QCoro::Task<std::optional<QString>>(NoteEntry note, QString draftJson)> onKeepDraftAsConflictCopy;
    // Imports pasted image bytes as an attachment of the note; answers the link to insert.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)> onImportImage;
    // A link in the note was activated: a wiki-link target, or an "att://" address.
    std::function<void(const QString& target)> onLinkTap;
    // The editor font size asked for by the font-size commands (the host clamps and stores it).
    std::function<void(double size)> onEditorFontSizeChanged;
    // The pane changed application settings (editing mode, toolbar shown); the host stores them.
    std::function<void(const AppSettings& settings)> onSettingsChanged;
    // Converts copied HTML to Markdown for a paste into the Markdown source.
    std::function<QString(const QString& html)> htmlToMarkdown;
    // The system file picker for images (true) or any files; unset: the desktop's dialog.
    std::function<QStringList(bool imageOnly)> pickFiles;
    // The bytes of one of the note's attachments (decrypted), by its resource id.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString resourceId)> onReadResource;
};

// One configuration of the pane, built anew by the host whenever what it passes changes.
// The note entry is the host's: the pane writes the body, title and metadata into it.
struct EditorPaneConfig {
    std::shared_ptr<NoteEntry> note;
    AppSettings settings;       // resolved for this note
    AppSettings globalSettings; // as stored
    bool isChildWindow = false;
    EditorPaneCallbacks callbacks;
};

// The services the pane works with; all must outlive the pane.
struct EditorPaneServices {
    NoteService* notes = nullptr;
    NoteHistoryService* history = nullptr; // null: no snapshots
    QString vaultRoot;                     // where history lives
    Clock* clock = nullptr;                // null: system clock and Qt timers
    TimerSource* timers = nullptr;
    std::function<std::optional<QString>(const QString& noteId)> cachedNotePassword;
    // The vault's attachments of a note: store bytes under a name (answers the "att://"
    // link) and read one back (empty when unreadable). Unset: no attachments.
    std::function<QCoro::Task<std::optional<QString>>(QString noteId, QByteArray bytes, QString name)> importAttachment;
    std::function<QCoro::Task<QByteArray>(QString noteId, QString url)> readAttachment;
    PaneHeaderDeps header; // the note header and footer of the modern layout
};

// The outcome of a flush of the save chain.
enum class PaneFlushStatus {
    written,        // the note's last state is stored (or nothing was left to store)
    skippedStale,   // the stored note changed since it was loaded; the note service decides
    failed,         // the write failed: the note stays open, its edits stay queued and in the draft
};

// The view that hosts one open note. In block-editor mode it hosts a RichDocEditor and runs
// its save chain: every draft the editor emits is queued with the note service (written
// after its debounce, or at once by a flush) and kept as an encrypted draft file. It chooses
// what the editor starts from (stored version, draft or Markdown body), reloads after an
// outside change without writing the note back, and keeps one long-lived state across note
// switches (setConfig with another note). Late asynchronous results are matched against the
// generations of EditorPaneState and dropped when the note, the reload or the restore they
// belong to is gone. UI thread only.
class EditorPane : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kTitleDebounceMs = 1500;
    static constexpr qint64 kDefaultMarkdownIdleMs = 1200;
    static constexpr qint64 kRetryMs = 200;
    static constexpr int kLargeDocumentBlocks = 1000;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;
    static constexpr qint64 kImeRecoveryGapMs = 5000; // at most one recovery save this often

    EditorPane(EditorPaneConfig config, EditorPaneServices services, QWidget* parent = nullptr);
    ~EditorPane() override;

    // The host rebuilt the pane: another note, another mode or other settings.
    void setConfig(EditorPaneConfig config);
    const EditorPaneConfig& config() const { return _config; }
    const EditorPaneState& state() const { return _state; }

    bool isWysiwyg() const;
    bool isPrimaryJsonNote() const;
    QString noteId() const;

    // --- Save chain ---
    // Emits the editor's draft and starts the note's write; does not wait for it.
    void flushSaveChain();
    // Same, and completes when the write is done.
    QCoro::Task<PaneFlushStatus> flushSaveChainAsync();
    void flushMetaChange();
    // True when a pending Markdown export changed the note's body.
    bool flushWysMarkdownBeforeLeave();
    // The message of the last failed save, empty once a save succeeds.
    QString lastSaveError() const { return _lastSaveError; }

    // --- Outside changes ---
    QCoro::Task<void> reloadFromPrimaryJson();
    void showDisplacedByConflictNotice(const QString& conflictCopyPath);
    void syncDisplacedNoticeWithConflictState(bool noteStillHasConflict);
    bool isNoticeShown() const;
    QString noticeText() const;

    // --- Title ---
    void syncTitleToDocument(const QString& title);
    void commitTitle(bool focusEditorAfter = false);
    // The title being edited: the note header's in the modern layout once it is shown.
    QLineEdit* titleField() const;
    // The note header committed a new title.
    void commitHeaderTitle(const QString& title);
    PaneHeaderWiring* headerWiring() const { return _headerWiring; }

    // --- Version history ---
    // The history dialog of the open note (none without a history service).
    HistoryViewerDialog* showHistoryDialog();
    // Rebuilds the editor from a snapshot (a block draft map) and stores it as the note.
    void restoreFromHistorySnapshot(const nlohmann::ordered_json& snapshot);

    // --- Outline and navigation ---
    const DraftOutline& outline() const { return _state.outline; }
    // The heading whose outline offset this is; the task with this text; a block by id.
    void jumpToHeading(int offset);
    void jumpToTask(const QString& text);
    void scrollToBlockById(const QString& blockId);

    // --- Page zoom ---
    double pageZoom() const { return _state.pageZoom; }
    void setPageZoom(double zoom);
    void pageZoomIn() { setPageZoom(_state.pageZoom + 0.1); }
    void pageZoomOut() { setPageZoom(_state.pageZoom - 0.1); }
    void pageZoomReset() { setPageZoom(1.0); }
    void pinchStart();
    void pinchUpdate(double scale); // scale relative to the start of the pinch
    void pinchEnd();

    // --- Fixed page ---
    bool isFixedPageMode() const;
    // The page in logical pixels on a fixed page, none on an adaptive one (zoom not applied).
    std::optional<QSizeF> getEditorPageSizePx() const;
    double getEditorMarginTopPx() const;
    double getEditorMarginLeftPx() const;
    // A page layout pick: key "mode" ("adaptive", "fixed"), "preset" (a paper preset id) or
    // "orientation" ("portrait", "landscape"). The open editor follows at once, nothing
    // typed is lost, and the host stores the new layout.
    void setPageLayout(const QString& key, const QString& value);

    // --- Pasted images ---
    // Hands pasted image bytes to the host's import and inserts the answered link.
    QCoro::Task<bool> pasteImageBytes(QByteArray bytes, QString fileName);
    // The editor's paste: an image on the clipboard goes to pasteImageBytes (true).
    bool pasteFromClipboard();

    // --- Focus and chrome ---
    void focusEditor();
    void dismissFloatingChrome();
    // Focus mode's scroll fade of the host's floating cluster.
    PaneFocusFade* focusFade() const { return _focusFade; }

    RichDocEditor* editor() const { return _editor; }
    WysController* controller() const;
    QPlainTextEdit* sourceField() const { return _source; }

    // --- Markdown mode and the command surface (both modes) ---
    MarkdownBody* markdownBody() const { return _mdBody; }
    EditorToolbar* toolbar() const { return _toolbar; }
    bool isPreviewOn() const;
    void togglePreview();
    // Switches this pane between the block editor ("wysiwyg") and the Markdown source; the
    // document is carried over as Markdown and nothing typed is lost.
    void setEditingMode(const QString& previewMode);
    // Inline and block formatting by id ("bold", "italic", "strike", "underline", "code",
    // "sup", "sub", "quote", "bullet", "ordered", "task", "fence"); "link" opens the link
    // dialog in the Markdown source.
    void dispatchFormat(const QString& formatId);
    // The toolbar's heading menu: 0 is body text, 1 to 6 headings; both modes.
    void setHeadingAnyMode(int level);
    void undo();
    void redo();
    void activateSearchBar();
    void copyAllText();
    void insertTextAtCursor(const QString& text);
    void increaseFontSize();
    void decreaseFontSize();
    void resetFontSize();
    // An editor-context command id run in the Markdown source; false when it has no
    // meaning there.
    bool runMarkdownCommand(const QString& id);
    // A link clicked in the note: web and mail addresses and local files go through the
    // program's link opener (which asks before opening a file); the rest to onLinkTap.
    void handleLinkClick(const QString& link);

    // --- Inserts ---
    // Asks for a size, then places an empty table at the caret (both modes).
    void handleTable();
    void insertTable(int rows, int columns);
    // The file picker, then the chosen files as images or attachments of the note.
    void handleImage(bool imageOnly);
    // Imports each file through the host, which stores it encrypted among the note's
    // attachments, and references it at the caret; answers how many were inserted.
    QCoro::Task<int> insertFilesAsAttachments(QStringList paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

Q_SIGNALS:
    void saving();
    void saved();
    // A save failed; the note stays open and its edits are kept. The host offers retrySave().
    void saveFailed(const QString& message);
    void outlineChanged();
    void titleSynced(const QString& message);
    void noticeChanged();
    void pageZoomChanged(double zoom);
    // A short message for the user (a link that could not be opened, a refused command).
    void paneNotice(const QString& message);

public Q_SLOTS:
    void retrySave();

private:
    struct BuildSnapshot {
        int noteSwitchGen = 0;
        int reloadGen = 0;
        QString notePath;
        std::shared_ptr<NoteEntry> note;
    };

    qint64 nowMs() const;
    int startTimer(qint64 delayMs, std::function<void()> callback);
    void cancelTimer(int& handle);
    void afterFrame(std::function<void()> callback);

    void buildEditor();
    static void applyFixedPage(RichDocEditorSettings& editorSettings, const AppSettings& settings);
    void syncPageSheet();
    void applyPaperColors(const AppSettings& settings);
    void bumpWysReload();
    void onDraft(const BuildSnapshot& snapshot, const DraftPayload& payload);
    void queuePrimaryJson(const BuildSnapshot& snapshot, std::shared_ptr<const DraftPayload> draft, bool reemit);
    QCoro::Task<void> saveDraftFile(BuildSnapshot snapshot, std::shared_ptr<const DraftPayload> draft,
                                    QByteArray draftText);
    void startTrackedFlush(QString noteId, int noteSwitchGen);
    QCoro::Task<void> trackFlush(QString noteId, int noteSwitchGen);
    void reportSaveFailure(const QString& error);
    void applyOutline(DraftOutline outline);

    void scheduleWysMarkdownExportOnIdle();
    bool flushWysMarkdownExport(const QString& reason);
    void applyMarkdownFromWys(const QString& markdown);

    QCoro::Task<void> tryRestoreDraftPayloadForWys();
    void applyPrimaryJsonMeta(const nlohmann::ordered_json& meta);
    QCoro::Task<void> keepStaleDraft(std::shared_ptr<NoteEntry> note, QString draftJson, int noteSwitchGen);
    bool forceEmitAsReloadReemit();
    void restoreAfterWysReload(std::optional<ReloadAnchor> anchor, QString notePath,
                               std::optional<double> scrollOffset, int attempt);

    void onTitleEdited();
    void handleHeavyRenameLogic();
    void onSourceChanged();
    void setSourceText(const QString& text);
    void switchNote(const EditorPaneConfig& old);
    void commitPendingTitleToOldNote(const EditorPaneConfig& old);

    void emitRestoredVersion(const QString& path, bool retry);
    void listenForImeCorruption();
    void onImeCorruptionDetected();

    void startPeriodicCheckpointTimer();
    // For the open note unless another note id is given (the note being left).
    void saveHistorySnapshot(const QString& trigger, bool manual = false, const QString& noteIdOverride = {});
    void refreshNotice();
    void refreshOutlineFromMarkdown(const QString& markdown);

    void buildMarkdownChrome();
    void syncToolbar();
    void applyMarkdownLook(const AppSettings& s);
    void applyFontSize(double size);
    void carryMarkdownIntoEditor(QString markdown, int noteSwitchGen, int attempt);
    void showMarkdownLinkDialog();

    EditorPaneConfig _config;
    EditorPaneServices _services;
    EditorPaneState _state;
    std::optional<AppSettings> _settingsOverride; // settings changed inside the pane
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    QPointer<WysController> _wys;
    bool _applyingPaper = false;
    RichDocEditor* _editor = nullptr; // a child, replaced at every rebuild
    QVBoxLayout* _layout = nullptr;
    QWidget* _notice = nullptr;
    QLabel* _noticeLabel = nullptr;
    QPushButton* _noticeView = nullptr;
    QPushButton* _noticeRetry = nullptr;
    QLineEdit* _titleEdit = nullptr;
    QLabel* _loading = nullptr;
    QPlainTextEdit* _source = nullptr;
    MarkdownBody* _mdBody = nullptr;
    EditorToolbar* _toolbar = nullptr;
    QMetaObject::Connection _toolbarUndoLink;
    QMetaObject::Connection _toolbarFormatLink;
    QString _mdTextOnEntry; // the Markdown the source started from in this mode
    PaneHeaderWiring* _headerWiring = nullptr;
    PaneFocusFade* _focusFade = nullptr;
    std::shared_ptr<FixedPageSheetLayer> _pageSheet; // on the current editor's view, fixed page only

    std::optional<double> _pinchStartZoom;
    bool _awaitingRestore = false; // the editor waits for the first restore of its note
    int _titleDebounceTimer = 0;
    int _wysMdExportTimer = 0;
    int _checkpointTimer = 0;
    qint64 _lastImeRecoveryMs = 0;
    QString _lastSaveError;
};

} // namespace zn

#pragma once
#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/reload_selection_anchor.h"
#include "core/editor/snapshot_undo_history.h"
#include "utils/clock.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zn {

// What the editor's host gives one open note's document session.
struct DocumentSessionConfig {
    NodePtr header; // the virtual header and footer nodes, when the note shows them
    NodePtr footer;
    bool firstLineIndent = false;       // strip leading full-width spaces of paragraphs
    bool forceInitialDraftEmit = false; // a large note hands the host its draft once built
    bool chineseUi = false;
    QString noteTitle; // counted with the text (setNoteTitle() when it changes)
    // Every draft the session hands out; the host owns persistence.
    std::function<void(const DraftPayload&)> onDraftPayloadChanged;
    std::function<void(const QString& markdown)> onMarkdownChanged;
    // Around each replacement of the document bundle (a build, the loading placeholder):
    // views over the old document must let go of it before it is destroyed.
    std::function<void()> beforeDocumentReplaced = {};
    std::function<void()> afterDocumentReplaced = {};
    // The footer's word count, each time it changes.
    std::function<void(int words)> onWordCountChanged = {};
};

struct DocumentInitOptions {
    bool skipEpochBump = false;     // the view may keep its subtree (a restore)
    bool skipInitSnapshot = false;  // a restore brings its own history
    bool skipMathNormalize = false; // nodes of a stored draft are already converted
    // Reminders and list start numbers read with the nodes (a stored draft's).
    std::optional<ListTaskRegistries> registries = std::nullopt;
};

// One open note's document, from its build to its drafts: builds the document from nodes
// or Markdown (large notes after a loading placeholder), keeps the edit history, runs the
// draft export tick and takes Markdown inserted or replaced from outside. The editor pane
// owns one per open note and drives it; the view reads document(), composer() and editor()
// and calls noteEdit() on each keystroke and setFocused() on focus changes.
//
// After each change with a caret in a paragraph, once the change settled (a zero-delay
// timer standing for "after the next frame"): a typed rule line ("---") becomes a rule, a
// typed "> " or "# ".."###### " prefix a quote or heading, typed link syntax a link, and a
// wiki link that grew over typed text is cut back 50 ms later, and a character typed at the
// edge of a link, an inline formula or a heading joins it.
//
// Time comes from the clock and timer source given (tests step it). The document bundle
// (document, composer, editor, history, draft writer) is replaced as a whole on each build,
// so references from document() and friends are valid until the next build. UI thread only.
class DocumentSession {
public:
    static constexpr qint64 kPlaceholderDelayMs = 50;
    static constexpr qint64 kMaxDraftIntervalMs = 3000;

    DocumentSession(DocumentSessionConfig config, Clock& clock, TimerSource& timers);
    ~DocumentSession();
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    using InitOptions = DocumentInitOptions;
    // Builds at once (the nodes of a stored draft, or a restore).
    void initWithNodes(std::vector<NodePtr> nodes, InitOptions options = {});
    // More than 200 nodes are built after the loading placeholder was shown.
    void buildFromNodes(std::vector<NodePtr> nodes, InitOptions options = {});
    // Reads the Markdown; 5,000 characters or more are read after the placeholder unless isSync.
    void buildFromMarkdown(const QString& markdown, bool isSync = false);
    bool isLoading() const { return _loading; }
    int buildGeneration() const { return _generation; }
    // A full reload after the note changed outside: the tick stops, the document is torn
    // down and rebuilt from the Markdown; no draft is emitted until the new one is built.
    void reloadFromMarkdown(const QString& markdown);
    bool reloadInProgress() const { return _reloadInProgress; }

    // Each build of a new document bumps the epoch; the view keys its editor and layout by
    // these names, so it builds them afresh instead of keeping state of the old document.
    int subtreeEpoch() const { return _subtreeEpoch; }
    QString editorKey() const;
    QString layoutKey() const;

    MutableDocument& document();
    DocumentComposer& composer();
    Editor& editor();
    SnapshotUndoHistory& history();

    // --- Draft export tick ---
    void setFocused(bool focused);
    void noteEdit(); // a keystroke or edit command just changed the document
    void onTick();   // one tick; the session schedules its own ticks on the timer source
    qint64 tickIntervalMs() const { return _intervalMs; }
    bool draftDirty() const { return _draftDirty; }
    // A draft went out since the last Markdown export.
    bool markdownStale() const { return _markdownStale; }
    const std::string& lastDraftJson() const { return _lastDraftJson; }

    // --- Word count ---
    // The note title and the text of every block, one per line: what the footer counts and
    // the host reads as the note's live text.
    QString computeLivePlainText() const;
    int wordCount() const { return _wordCount; }
    // Counts now (the tick counts at most every 800 ms).
    void refreshWordCount();
    void setNoteTitle(const QString& title);

    // Once after a note opened (not while it loads, nor for a draft built from the note's
    // primary JSON): legacy link text of every paragraph becomes links. Answers whether any
    // paragraph changed; the host then emits its initial draft from the converted document.
    bool normalizeLegacyLinksOnOpen();
    // Link text was converted (on open or while typing) since the note opened.
    bool legacyLinksNormalized() const { return _legacyLinksNormalized; }
    // Once after a note opened: hands the host a draft made from the document's Markdown when
    // forced, when the stored draft is not a blocks draft or holds only raw Markdown, or when
    // link text was converted. None without a stored draft, nor while loading. Answers
    // whether it emitted.
    bool emitInitialDraft(const std::optional<std::string>& initialDraftJson);
    // After the user confirmed the import of local image files (findLocalImageCandidates):
    // each image node named gets the attachment its import gave (nodeId, import result), and
    // the host a draft at once. Answers how many images changed.
    int applyImportedLocalImages(const std::vector<std::pair<QString, std::optional<QString>>>& imported);

    // Hands the host a draft of the document now (after a shortcut or a migration).
    void emitDraftNow(const QString& reason);

    // --- Markdown ---
    // The document as Markdown, remembered as the session's own echo.
    QString exportMarkdownNow();
    const QString& lastMarkdown() const { return _lastMarkdown; }
    ExternalEchoGuard& echoGuard() { return _echo; }
    // Markdown the host handed back that the document already holds (an own echo or an
    // export that raced with local work): remembered as the last export; with clean, the
    // document also counts as saved.
    void acceptMarkdown(const QString& markdown, bool clean);
    // The document changed in a way the next tick must hand out (metadata of the note).
    void markDirty() { _draftDirty = true; }
    int revision() const { return _revision; }

    // --- Markdown from outside (templates, AI text) ---
    void insertMarkdownAtCursor(const QString& markdown);
    void appendMarkdownAtEnd(const QString& markdown);
    void replaceAllMarkdown(const QString& markdown);

    // The document's blocks followed by the Markdown as a raw block "_raw_md" (only the raw
    // block while loading).
    DraftPayload wrapMarkdownAsBlocksV1SubDraft(const QString& markdown) const;
    static DraftPayload wrapMarkdownAsDraft(const QString& markdown, qint64 updatedAtMs);

private:
    struct Bundle;
    std::vector<NodePtr> readMarkdown(const QString& markdown);
    void takeReadReminders(const std::vector<NodePtr>& nodes);
    void showPlaceholder(qsizetype characters);
    void ensureTrailingCaretParagraph();
    QString newNodeId();
    void report(const QString& markdown, bool exportFirst);
    void scheduleTick();
    void onDocumentChange();
    void checkCaretParagraph(const QString& nodeId, bool hadLinkSyntax);
    void applyStickyAttributions(const QString& nodeId);
    void teardown();
    void bumpSubtreeEpoch();
    void refreshWordCountThrottled(qint64 nowMs);
    void scheduleWikiLinkRepair(const QString& nodeId);
    void adjustInterval();

    DocumentSessionConfig _config;
    Clock& _clock;
    TimerSource& _timers;
    std::unique_ptr<Bundle> _bundle;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    ExternalEchoGuard _echo;
    ListTaskRegistries _readRegistries;

    bool _loading = false;
    bool _initialDraftEmitted = false;
    bool _reloadInProgress = false;
    std::optional<QString> _reloadMarkdown; // set from a reload's start until its build
    bool _legacyLinksNormalized = false;
    int _subtreeEpoch = 0;
    int _generation = 0;
    int _revision = 0;
    quint64 _seq = 0;

    bool _draftDirty = true;
    bool _markdownStale = true;
    std::string _lastDraftJson;
    QString _lastMarkdown;
    bool _focused = false;
    int _tickTimer = 0;
    qint64 _intervalMs = 120;
    int _tickCounter = 0;
    int _exportTickCounter = 0;
    int _idleTicks = 0;
    std::optional<qint64> _lastEditMs;
    std::optional<qint64> _lastExportMs;
    bool _autoConverting = false;
    bool _wikiRepairScheduled = false;

    int _wordCount = 0;
    std::optional<qint64> _lastWordCountMs;
    bool _wordCountPending = false;
};

} // namespace zn

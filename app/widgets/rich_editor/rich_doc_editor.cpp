#include "widgets/rich_editor/rich_doc_editor.h"

#include "core/editor/codec/draft_probes.h"
#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor_pane/page_layout.h"
#include "core/editor_shell/outside_markdown_guard.h"
#include "core/editor_shell/scroll_targets.h"
#include "l10n/s.h"
#include "utils/log_categories.h"
#include "utils/text_stats.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/block_wiring/editor_block_builders.h"
#include "widgets/rich_editor/editor_command_actions.h"
#include "widgets/rich_editor/block_moves/editor_block_moves.h"
#include "widgets/rich_editor/breathing_caret_layer.h"
#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/cursor/hover_cursor_document_view.h"
#include "widgets/rich_editor/editor_loading_overlay.h"
#include "widgets/rich_editor/floating/floating_tools.h"
#include "widgets/rich_editor/list_start_number_dialog.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"
#include "widgets/rich_editor/overlays/floating_overlay_dismissal.h"
#include "widgets/rich_editor/ruled_paper_layer.h"
#include "widgets/rich_editor/paste/editor_clipboard.h"
#include "widgets/rich_editor/table/table_editor_wiring.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/rich_editor/zoom/editor_zoom_input.h"

#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

double clampFontSize(double size)
{
    if (std::isnan(size))
        return RichDocEditor::kMinFontSize;
    return std::clamp(size, RichDocEditor::kMinFontSize, RichDocEditor::kMaxFontSize);
}

bool isVirtual(const QString& id) { return id == kVirtualHeaderId || id == kVirtualFooterId; }

// "After the next frame": once the event loop has painted what is pending.
void afterFrame(QObject* guard, std::function<void()> action)
{
    QTimer::singleShot(0, guard, std::move(action));
}

} // namespace

RichDocEditor::RichDocEditor(RichDocEditorConfig config, QWidget* parent, Clock& clock, TimerSource& timers)
    : QWidget(parent), _config(std::move(config)), _controller(_config.controller), _clock(clock), _timers(timers),
      _dragLimiter([timer = std::make_shared<QElapsedTimer>()] {
          if (!timer->isValid())
              timer->start();
          return timer->nsecsElapsed() / 1000;
      })
{
    setFocusPolicy(Qt::NoFocus);
    _runtimeFontSize = clampFontSize(_config.settings.fontSize);
    rebuildLowerTitles();
    _paper = std::make_shared<RuledPaperLayer>();
    _loading = new EditorLoadingOverlay(this);
    _loading->hide();
    _floating = new FloatingTools(*this, _clock, _timers);
    new EditorZoomInput(*this);
    // The slash menu's "Link" entry opens the same link dialog as the toolbar.
    _linkDialog = [this] { _floating->insertLink(); };

    DocumentSessionConfig sc;
    sc.header = _config.settings.headerNode;
    sc.footer = _config.settings.footerNode;
    sc.firstLineIndent = _config.settings.firstLineIndent;
    sc.forceInitialDraftEmit = _config.settings.forceInitialDraftEmit;
    sc.chineseUi = S::isZh();
    // Callbacks are read at the moment of use, so a reconfiguration takes effect at once.
    sc.onDraftPayloadChanged = [this](const DraftPayload& p) {
        if (_reloading)
            return;
        if (_config.callbacks.onDraftPayloadChanged)
            _config.callbacks.onDraftPayloadChanged(p);
    };
    sc.onMarkdownChanged = [this](const QString& md) {
        if (_config.callbacks.onMarkdownChanged)
            _config.callbacks.onMarkdownChanged(md);
    };
    sc.beforeDocumentReplaced = [this] { dropView(); };
    sc.afterDocumentReplaced = [this] {
        if (_session)
            installView();
    };
    _session = std::make_unique<DocumentSession>(std::move(sc), _clock, _timers);
    installView();

    buildInitialDocument();
    EditorBlockMoves::of(*this); // keyboard moves and the drag grip follow every view
    if (_controller)
        _controller->attach(this);
    afterFrame(this, [this] { afterFirstFrame(); });
}

RichDocEditor::~RichDocEditor()
{
    *_alive = false;
    if (_config.callbacks.onEmbeddedFocusChanged && _view && _view->embeddedWidgetHasFocus())
        _config.callbacks.onEmbeddedFocusChanged(false);
    if (_selectionTimer)
        _timers.cancel(_selectionTimer);
    if (_toastTimer)
        _timers.cancel(_toastTimer);
    if (_controller)
        _controller->detach(this);
    dropView();
    _session.reset();
}

// --- Building ---

void RichDocEditor::buildInitialDocument()
{
    const auto& s = _config.settings;
    ListTaskRegistries registries;
    std::optional<std::vector<NodePtr>> nodes;
    std::optional<QString> draftMarkdown;
    if (s.initialDraftMap) {
        nodes = DraftReader::tryBuildNodesFromMap(*s.initialDraftMap, registries);
        draftMarkdown = extractMarkdownFromDraftMap(*s.initialDraftMap);
    } else if (s.initialDraftJson) {
        nodes = DraftReader::tryBuildNodes(*s.initialDraftJson, registries);
        draftMarkdown = extractMarkdownFromDraftJson(*s.initialDraftJson);
    }
    const QString md = draftMarkdown.value_or(s.markdown);
    const bool hasNodes = nodes && !nodes->empty();
    bool nodesHaveRule = false;
    bool nodesHaveCollapsible = false;
    if (hasNodes)
        for (const auto& n : *nodes) {
            if (const auto* p = dynamic_cast<const ParagraphNode*>(n.get()); p && isHrNode(*p))
                nodesHaveRule = true;
            if (dynamic_cast<const KXCollapsibleBlockNode*>(n.get()))
                nodesHaveCollapsible = true;
        }
    // A draft whose blocks lost rules or collapsible sections is rebuilt from its Markdown.
    if (!hasNodes || (mdHasHrOutsideFrontYaml(md) && !nodesHaveRule)
        || (mdHasCollapsibleOutsideFrontYaml(md) && !nodesHaveCollapsible)) {
        _session->buildFromMarkdown(md);
        return;
    }
    DocumentInitOptions options;
    options.skipMathNormalize = true;
    options.registries = std::move(registries);
    _session->buildFromNodes(std::move(*nodes), std::move(options));
}

void RichDocEditor::afterFirstFrame()
{
    _opened = true;
    ensureFocus();
    const bool loading = isLoadingDocument();
    if (!loading && !_config.settings.fromPrimaryJson)
        _legacyLinksNormalized = _session->normalizeLegacyLinksOnOpen();
    // The history starts from the document as opened, converted links included: the
    // conversion is not a step to undo, and an old first snapshot would make every later
    // undo-state check compare the whole document.
    if (_legacyLinksNormalized) {
        _session->history().clear();
        _session->history().pushSnapshot(QStringLiteral("init"));
    }
    QTimer::singleShot(0, this, [this] { emitInitialDraft(); });
    publishUndoState();
    refreshWordCount();
}

void RichDocEditor::emitInitialDraft()
{
    if (isLoadingDocument())
        return;
    const QString md = _session->exportMarkdownNow();
    // Keys that reached the editor before this step changed the note as opened: the draft
    // stays dirty, so the next tick reports them instead of taking them for the stored text.
    _session->acceptMarkdown(md, !(_lastKeyEventMs && _session->draftDirty()));
    const auto& s = _config.settings;
    bool shouldEmit = false;
    if (s.forceInitialDraftEmit)
        shouldEmit = true;
    else if (!s.initialDraftJson && !s.initialDraftMap)
        shouldEmit = false;
    else if (_legacyLinksNormalized)
        shouldEmit = true;
    else {
        const std::optional<std::string> json =
            s.initialDraftJson ? s.initialDraftJson : std::optional<std::string>(s.initialDraftMap->dump());
        shouldEmit = !isBlocksV1SubDraft(json) || !hasStructuredBlocksInDraft(json);
    }
    if (_initialDraftEmitted || !shouldEmit)
        return;
    _initialDraftEmitted = true;
    qCDebug(lcEditor) << "[F] RichDocEditor: emitting initial draft (forceInitialDraftEmit=" << s.forceInitialDraftEmit
                      << ")";
    if (_config.callbacks.onDraftPayloadChanged)
        _config.callbacks.onDraftPayloadChanged(_session->wrapMarkdownAsBlocksV1SubDraft(md));
}

bool RichDocEditor::isLoadingDocument() const { return _session->isLoading(); }

void RichDocEditor::dropView()
{
    if (!_view)
        return;
    if (_selectionListener)
        _session->composer().removeSelectionListener(_selectionListener);
    if (_historyListener)
        _session->history().removeStateListener(_historyListener);
    _selectionListener = _historyListener = 0;
    _completion.reset();
    _editing.reset();
    const bool hadFocus = _view->hasFocus();
    _hadFocus = _hadFocus || hadFocus;
    _view->removeEventFilter(this);
    _view->viewport()->removeEventFilter(this);
    if (_caret)
        _view->removeLayer(_caret);
    _caret.reset();
    delete _view;
    _view = nullptr;
}

void RichDocEditor::installView()
{
    dropView();
    _view = new HoverCursorDocumentView(_session->editor(), this);
    installEditorBlockRequests(_session->editor());
    TableEditorWiring::attach(*this, _session->editor());
    _view->installEventFilter(this);
    _view->viewport()->installEventFilter(this);
    _view->setCaretSuppressed(_caretSuppressed);
    // A drag selection scrolls at most 600 px/s however far the pointer leaves the view.
    _view->setAutoScrollJumpFilter(
        [this](int current, int target) { return int(std::lround(_dragLimiter.jump(current, target))); });
    _view->addUnderlay(_paper);
    _caret = std::make_shared<BreathingCaretLayer>(*_view, Qt::black);
    _view->addLayer(_caret);
    connect(_view, &DocumentView::viewportChanged, this, &RichDocEditor::viewportChanged);
    connect(_view, &DocumentView::embeddedFocusChanged, this, [this](bool embedded) {
        if (_config.callbacks.onEmbeddedFocusChanged)
            _config.callbacks.onEmbeddedFocusChanged(embedded);
    });
    _selectionListener = _session->composer().addSelectionListener([this] { onSelectionChanged(); });
    _historyListener = _session->history().addStateListener([this] { publishUndoState(); });
    installEditing();
    // Formatting at the caret changes with edits too (a toggled style), not only with moves.
    _session->editor().addListener([this](const std::vector<EditEvent>&) { syncFormatting(); });
    applyAppearance();
    layoutChildren();
    _view->show();
    const bool loading = isLoadingDocument();
    if (!loading)
        _editorReady = true;
    _loading->setLoadingCharacters(loading ? int(_session->lastMarkdown().size()) : 0);
    _loading->setVisible(loading);
    _loading->raise();
    if (_hadFocus && !loading) {
        _hadFocus = false;
        _view->setFocus(Qt::OtherFocusReason);
    }
    publishUndoState();
    Q_EMIT documentInstalled();
    Q_EMIT viewportChanged();
}

void RichDocEditor::installEditing()
{
    std::weak_ptr<bool> alive = _alive;
    auto live = [this, alive] { return !alive.expired() && _view; };
    EditingHost host;
    host.emitDraftNow = [this](const QString& reason) { _session->emitDraftNow(reason); };
    host.microtask = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    host.isMounted = live;
    host.focusTitleAtEnd = [this] {
        if (!_config.callbacks.onFocusTitleEnd)
            return false;
        _config.callbacks.onFocusTitleEnd();
        return true;
    };
    host.toast = [this](const QString& message) { showEditorToast(message); };
    host.setTitleAlign = [this](const QString& align) {
        if (_config.callbacks.onTitleAlignChanged)
            _config.callbacks.onTitleAlignChanged(align);
    };
    host.rememberedSelection = [this]() -> std::optional<DocumentSelection> {
        if (_controller && _controller->attached() == this)
            return _controller->lastSelection();
        return std::nullopt;
    };
    host.painterDisarmed = [this] {
        if (_config.callbacks.onFormatPainterDisarmed)
            _config.callbacks.onFormatPainterDisarmed();
    };

    KeyHandlerHost keys;
    keys.togglePenMode = [this] {
        if (_config.callbacks.onTogglePenMode)
            _config.callbacks.onTogglePenMode();
    };
    // Undo and redo route to the host's page ink and decorations inside undo() / redo().
    keys.undo = [this] { undo(); };
    keys.redo = [this] { redo(); };
    keys.baseFontSize = [this] { return clampFontSize(_config.settings.fontSize); };
    keys.fontSizeChanged = [this](double size) {
        _runtimeFontSize = size;
        applyAppearance();
        if (_config.callbacks.onFontSizeChanged)
            _config.callbacks.onFontSizeChanged(size);
    };
    // The clipboard keys run the paste pipeline, copy and cut with the rich copy.
    keys.paste = [this] { EditorClipboard::of(*this).paste(); };
    keys.pasteAsPlainText = [this] { EditorClipboard::of(*this).pasteAsPlainText(); };
    keys.copy = [this] { EditorClipboard::of(*this).copy(); };
    keys.cut = [this] { EditorClipboard::of(*this).cut(); };
    keys.beforeCut = [this] { _session->markDirty(); };
    _floating->wireKeys(keys);
    _editing = std::make_unique<RichEditingSession>(*_view, &_session->history(), std::move(host), std::move(keys));
    _editing->keyHandler().setRuntimeFontSize(_runtimeFontSize);
    _completion = std::make_unique<EditorCompletion>(*this, *_view, _editing->ops());
}

void RichDocEditor::runCommand(const std::function<void(RichDocEditor&)>& action)
{
    ensureFocus();
    noteKeyEvent();
    action(*this);
}

bool RichDocEditor::filterViewKey(QKeyEvent& event)
{
    if (isLoadingDocument() || !_editing || _editing->ops().suppressEditorCaret())
        return false;
    const QString id = editorCommandForKey(event);
    if (event.type() == QEvent::ShortcutOverride) {
        // Keys the editor performs are the editor's while it has focus, not the window's.
        if (id.isEmpty() && !EditorKeyHandler::performsKey(event))
            return false;
        event.accept();
        return true;
    }
    if (id.isEmpty() || event.isAutoRepeat())
        return false;
    runEditorCommand(*this, id);
    event.accept();
    return true;
}

EditorTypography RichDocEditor::typography() const
{
    const auto& s = _config.settings;
    EditorTypography t;
    t.fontSize = _runtimeFontSize;
    t.lineHeight = s.lineHeight;
    t.lined = s.lined;
    t.paperColor = richDocPaperColor(s.paperColorHex, Qt::white).rgba();
    RichDocStyleInputs in;
    in.fontColorHex = s.fontColorHex;
    in.paperColorHex = s.paperColorHex;
    t.textColor = richDocTextColor(in).rgba();
    t.ruleUnit = measureBodyLine(s.fontFamily, _runtimeFontSize, s.lineHeight).height;
    return t;
}

void RichDocEditor::applyAppearance()
{
    if (!_view)
        return;
    const auto& s = _config.settings;
    RichDocStyleInputs in;
    in.fontFamily = s.fontFamily;
    in.fontSize = _runtimeFontSize;
    in.lineHeight = s.lineHeight;
    in.ligatures = s.ligatures;
    in.fontColorHex = s.fontColorHex;
    in.paperColorHex = s.paperColorHex;
    in.textAlign = s.textAlign;
    in.lined = s.lined;
    in.lowerTitles = std::make_shared<const QSet<QString>>(_lowerTitles);
    in.onSurface = palette().color(QPalette::WindowText);
    Stylesheet sheet = buildRichDocStylesheet(in);
    // The body's insets by window width, plus the host's extra space above and below.
    const QWidget* win = window();
    BodyInsets insets = bodyInsets(win ? win->width() : width(), s.fixedPageMode, s.keyboardTailSlack > 0);
    _insetsWidth = win ? win->width() : width();
    if (s.fixedPageMode && !s.fixedPageSize.isEmpty()) {
        // The text sits inside the margins of a sheet centred in the view.
        const QMarginsF pad = placeFixedPage(s.fixedPageSize, s.fixedPageMargins, _view->viewport()->width()).padding;
        insets = {pad.left(), pad.right(), pad.top(), pad.bottom()};
        _insetsWidth = _view->viewport()->width();
    }
    sheet.documentPadding = QMarginsF(insets.left, insets.top + s.extraTopPadding, insets.right,
                                      insets.bottom + s.extraBottomPadding + s.inkTailPad + s.keyboardTailSlack);
    const qreal padTop = sheet.documentPadding.top();
    if (_caret)
        _caret->setColor(sheet.caretColor);
    _view->setStylesheet(std::move(sheet));
    installEditorBlockBuilders(*_view, _config, typography(), TableEditorWiring::builders(*this, typography()));

    const QColor paper = richDocPaperColor(s.paperColorHex, palette().color(QPalette::Base));
    QPalette pal = _view->palette();
    pal.setColor(QPalette::Base, paper);
    _view->setPalette(pal);

    const EditorTypography t = typography();
    RuledPaperLayer::Look look;
    look.lined = s.lined;
    look.grid = s.paperStyle == QLatin1String("grid");
    look.ruleUnit = t.ruleUnit;
    look.top = padTop;
    // A body line's text sits centred in its line box (see the text component); the rule
    // runs just under that baseline.
    QFont body(s.fontFamily.trimmed().isEmpty() ? QStringLiteral("zindlenotesSans") : s.fontFamily);
    body.setPixelSize(std::max(1, int(std::lround(_runtimeFontSize))));
    const QFontMetricsF fm(body);
    look.baseline = (t.ruleUnit - (fm.ascent() + fm.descent())) / 2 + fm.ascent() + 0.12 * _runtimeFontSize;
    QColor line = s.lineColorHex.trimmed().isEmpty() ? QColor::fromRgba(t.textColor) : colorFromHexText(s.lineColorHex);
    if (s.lineColorHex.trimmed().isEmpty())
        line.setAlphaF(0.12f);
    look.color = line;
    look.style = RuledPaperLayer::penStyleFor(s.lineStyle);
    _paper->setLook(look);
    _loading->setColors(QColor::fromRgba(t.textColor), paper);
    _view->viewport()->update();
}

void RichDocEditor::rebuildLowerTitles()
{
    _lowerTitles.clear();
    for (const QString& t : _config.settings.knownNoteTitles)
        _lowerTitles.insert(t.toLower());
}

// --- Reconfiguration and the own-echo guard ---

void RichDocEditor::reconfigure(RichDocEditorConfig config)
{
    RichDocEditorConfig old = std::exchange(_config, std::move(config));
    const auto& s = _config.settings;
    if (s.noteId != old.settings.noteId)
        dismissAllFloatingOverlays();
    bool restyle = false;
    if (s.fontSize != old.settings.fontSize || std::isnan(s.fontSize)) {
        const double c = clampFontSize(s.fontSize);
        if (c != _runtimeFontSize) {
            _runtimeFontSize = c;
            if (_editing)
                _editing->keyHandler().setRuntimeFontSize(c);
            restyle = true;
        }
    }
    if (s.knownNoteTitles != old.settings.knownNoteTitles) {
        rebuildLowerTitles();
        restyle = true;
    }
    if (s.lined != old.settings.lined || s.lineColorHex != old.settings.lineColorHex
        || s.lineStyle != old.settings.lineStyle || s.paperStyle != old.settings.paperStyle
        || s.paperColorHex != old.settings.paperColorHex || s.fontFamily != old.settings.fontFamily
        || s.lineHeight != old.settings.lineHeight || s.ligatures != old.settings.ligatures
        || s.fontColorHex != old.settings.fontColorHex || s.textAlign != old.settings.textAlign
        || s.extraTopPadding != old.settings.extraTopPadding || s.extraBottomPadding != old.settings.extraBottomPadding
        || s.inkTailPad != old.settings.inkTailPad || s.keyboardTailSlack != old.settings.keyboardTailSlack
        || s.fixedPageMode != old.settings.fixedPageMode || s.fixedPageSize != old.settings.fixedPageSize
        || s.fixedPageMargins != old.settings.fixedPageMargins)
        restyle = true;
    if (restyle)
        applyAppearance();
    if (s.noteTitle != old.settings.noteTitle)
        afterFrame(this, [this] { refreshWordCount(); });
    if (_config.controller != old.controller) {
        if (_controller)
            _controller->detach(this);
        _controller = _config.controller;
        if (_controller)
            _controller->attach(this);
    }
    if (s.markdown != old.settings.markdown) {
        onOutsideMarkdown(s.markdown);
        return; // the header follows in a later reconfiguration
    }
    // A new header node replaces the virtual header in place, outside the history.
    if (s.headerNode && old.settings.headerNode && !s.headerNode->hasEquivalentContent(*old.settings.headerNode)) {
        MutableDocument& doc = _session->document();
        if (doc.nodeCount() > 0 && doc.nodeAt(0)->id() == kVirtualHeaderId)
            doc.replaceNode(kVirtualHeaderId, s.headerNode);
    }
    if (s.footerNode && old.settings.footerNode && !s.footerNode->hasEquivalentContent(*old.settings.footerNode)) {
        MutableDocument& doc = _session->document();
        if (doc.nodeCount() > 0 && doc.lastNode()->id() == kVirtualFooterId)
            doc.replaceNode(kVirtualFooterId, s.footerNode);
    }
}

void RichDocEditor::onOutsideMarkdown(const QString& markdown)
{
    OutsideMarkdownInput in;
    in.markdown = markdown;
    in.lastExported = _session->lastMarkdown();
    in.lastTableMutationMs = _lastTableMutationMs;
    in.lastKeyEventMs = _lastKeyEventMs;
    in.focusInside = isFocusWithinThisEditor();
    in.nowMs = _clock.nowMs();
    const OutsideMarkdownDecision d = OutsideMarkdownGuard::decide(in, _session->echoGuard());
    qCDebug(lcEditor) << "outside Markdown:" << toString(d);
    switch (d) {
    case OutsideMarkdownDecision::ownEcho:
    case OutsideMarkdownDecision::tableEditRace:
        _session->acceptMarkdown(markdown, true);
        return;
    case OutsideMarkdownDecision::typing:
        _session->acceptMarkdown(markdown, false);
        return;
    case OutsideMarkdownDecision::unchanged:
    case OutsideMarkdownDecision::focusInside:
        return;
    case OutsideMarkdownDecision::reload:
        startReload(markdown);
        return;
    }
}

void RichDocEditor::startReload(const QString& markdown)
{
    _reloading = true;
    const int epoch = ++_loadEpoch;
    dismissAllFloatingOverlays();
    // The session tears down and rebuilds: history (restarting at "external_update"), draft
    // caches and the view start anew.
    _session->reloadFromMarkdown(markdown);
    auto finish = [this, epoch] {
        if (epoch != _loadEpoch)
            return;
        _session->acceptMarkdown(_config.settings.markdown, true);
        _reloading = false;
    };
    if (!isLoadingDocument()) {
        finish();
        return;
    }
    // A large text builds after its placeholder; finish once the real document is in.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(this, &RichDocEditor::documentInstalled, this, [this, conn, finish] {
        if (isLoadingDocument())
            return;
        disconnect(*conn);
        finish();
    });
}

// --- Focus ---

bool RichDocEditor::hasEditorFocus() const { return _view && _view->hasFocus(); }

bool RichDocEditor::isFocusWithinThisEditor() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void RichDocEditor::ensureFocus()
{
    if (_view && !_view->hasFocus())
        _view->setFocus(Qt::OtherFocusReason);
}

void RichDocEditor::setCaretSuppressed(bool on)
{
    if (on == _caretSuppressed)
        return;
    _caretSuppressed = on;
    if (_view)
        _view->setCaretSuppressed(on);
    if (on)
        _session->composer().clearSelection();
}

void RichDocEditor::onFocusChange(bool focused)
{
    _session->setFocused(focused);
    if (focused) {
        if (_caretSuppressed)
            setCaretSuppressed(false);
    } else {
        dismissOverlaysAfterFocusLoss(*this);
    }
    if (_config.callbacks.onFocusChanged)
        _config.callbacks.onFocusChanged(focused);
    Q_EMIT editorFocusChanged(focused);
}

bool RichDocEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (_view && watched == _view->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            if (showListMenu(menu->pos(), menu->globalPos()))
                return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            _dragLimiter.beginPointerDrag();
        else if (event->type() == QEvent::MouseButtonRelease)
            _dragLimiter.endPointerDrag();
        // A fixed page is centred in the view, whose width also moves with its scroll bar.
        else if (event->type() == QEvent::Resize && _config.settings.fixedPageMode
                 && !_config.settings.fixedPageSize.isEmpty() && _view->viewport()->width() != _insetsWidth)
            applyAppearance();
    }
    if (watched == _view) {
        switch (event->type()) {
        case QEvent::FocusIn:
            onFocusChange(true);
            break;
        case QEvent::FocusOut:
            onFocusChange(false);
            break;
        case QEvent::ShortcutOverride:
            if (filterViewKey(*static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::KeyPress:
            noteKeyEvent();
            if (filterViewKey(*static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::InputMethod:
            noteKeyEvent();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RichDocEditor::noteKeyEvent()
{
    _lastKeyEventMs = _clock.nowMs();
    _session->noteEdit();
}

void RichDocEditor::noteTableMutation() { _lastTableMutationMs = _clock.nowMs(); }

// --- Selection reporting ---

void RichDocEditor::onSelectionChanged()
{
    if (_controller && _controller->attached() == this)
        _controller->rememberSelection(_session->composer().selection());
    syncFormatting();
    if (_selectionTimer) {
        _timers.cancel(_selectionTimer);
        _selectionTimer = 0;
    }
    const auto& sel = _session->composer().selection();
    if (sel && !sel->isCollapsed()) {
        _selectionTimer = _timers.start(kSelectionSettleMs, [this, alive = std::weak_ptr<bool>(_alive)] {
            if (alive.expired())
                return;
            _selectionTimer = 0;
            reportSelectionRect();
        });
    } else {
        reportSelectionRect();
    }
}

void RichDocEditor::reportSelectionNow()
{
    if (_selectionTimer)
        _timers.cancel(std::exchange(_selectionTimer, 0));
    reportSelectionRect();
}

void RichDocEditor::reportSelectionRect()
{
    const auto& sel = _session->composer().selection();
    if (!_view || !sel || sel->isCollapsed() || isLoadingDocument()) {
        Q_EMIT selectionRectReported({});
        return;
    }
    const auto base = _view->rectForPosition(sel->base);
    const auto extent = _view->rectForPosition(sel->extent);
    if (!base || !extent) {
        Q_EMIT selectionRectReported({});
        return;
    }
    // Selections inside one embedded block (image, diagram, canvas) bring their own tools.
    if (sel->base.nodeId == sel->extent.nodeId) {
        const NodePtr n = _session->document().nodeById(sel->base.nodeId);
        const QString kx = n ? n->metadata().string(node_keys::kxBlockType) : QString();
        const QString bt = n ? n->metadata().string(QStringLiteral("blockType")) : QString();
        if (n && (dynamic_cast<const ImageNode*>(n.get()) || bt == QLatin1String("diagram")
                  || kx == QLatin1String("canvas") || kx == QLatin1String("ink_canvas"))) {
            Q_EMIT selectionRectReported({});
            return;
        }
    }
    const QPointF a = _view->viewport()->mapToGlobal(_view->documentToViewport(base->topLeft()));
    const QPointF b = _view->viewport()->mapToGlobal(_view->documentToViewport(extent->bottomRight()));
    Q_EMIT selectionRectReported(QRectF(a, b).normalized());
}

void RichDocEditor::syncFormatting()
{
    if (!_controller || _controller->attached() != this)
        return;
    WysActiveFormatting f;
    const auto& sel = _session->composer().selection();
    if (sel) {
        const NodePtr n = _session->document().nodeById(sel->extent.nodeId);
        if (const auto* t = dynamic_cast<const TextNode*>(n.get())) {
            const int off = std::max(0, std::min(sel->extent.textOffset(), t->text().length()) - 1);
            const AttributionSet at = t->text().isEmpty() ? AttributionSet{} : t->text().getAllAttributionsAt(off);
            auto has = [&](const char* id) {
                return std::any_of(at.begin(), at.end(), [id](const AttributionPtr& a) { return a->id() == QLatin1String(id); });
            };
            f.bold = has("bold");
            f.italic = has("italics");
            f.underline = has("underline");
            f.strikethrough = has("strikethrough");
            f.inlineCode = has("inline_code");
            if (dynamic_cast<const ParagraphNode*>(n.get()))
                f.headingLevel = headingLevelOf(_session->document(), n->id()).value_or(0);
        }
    }
    _controller->syncActiveFormatting(f);
}

void RichDocEditor::publishUndoState()
{
    if (!_controller || _controller->attached() != this)
        return;
    const UndoState s = _session->history().state();
    bool canUndo = s.canUndo;
    bool canRedo = s.canRedo;
    if (_config.callbacks.pageInkUndoState)
        if (const auto ink = _config.callbacks.pageInkUndoState()) {
            canUndo = canUndo || ink->first;
            canRedo = canRedo || ink->second;
        }
    _controller->syncHistoryState(canUndo, canRedo);
}

bool RichDocEditor::undo()
{
    if (_caretSuppressed || isLoadingDocument())
        return false;
    if (_config.callbacks.onRouteUndo && _config.callbacks.onRouteUndo())
        return true;
    const bool ok = _session->history().undo();
    publishUndoState();
    return ok;
}

bool RichDocEditor::redo()
{
    if (_caretSuppressed || isLoadingDocument())
        return false;
    if (_config.callbacks.onRouteRedo && _config.callbacks.onRouteRedo())
        return true;
    const bool ok = _session->history().redo();
    publishUndoState();
    return ok;
}

void RichDocEditor::refreshWordCount()
{
    QString plain;
    for (const auto& n : _session->document().nodes())
        if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && !isVirtual(n->id()))
            plain += t->text().toPlainText() + QLatin1Char('\n');
    const int words = countWords(plain);
    if (_lastWordCount == words)
        return;
    _lastWordCount = words;
    if (_config.callbacks.onWordCountChanged)
        _config.callbacks.onWordCountChanged(words);
}

// --- Markdown and drafts ---

QString RichDocEditor::exportMarkdownNow(bool reuse)
{
    if (reuse && !isLoadingDocument() && !_session->draftDirty() && !_session->lastMarkdown().isEmpty()) {
        _session->echoGuard().mark(_session->lastMarkdown());
        return _session->lastMarkdown();
    }
    return _session->exportMarkdownNow();
}

bool RichDocEditor::flushDraftNow(const QString& reason)
{
    if (isLoadingDocument() || !_session->draftDirty())
        return false;
    _session->emitDraftNow(reason);
    return true;
}

bool RichDocEditor::forceEmitDraft()
{
    if (isLoadingDocument())
        return false;
    _session->emitDraftNow(QStringLiteral("force_cache_refresh"));
    return true;
}

void RichDocEditor::markDirty() { _session->markDirty(); }

// --- Scrolling ---

double RichDocEditor::scrollOffset() const { return _view ? _view->scrollOffset() : 0; }

double RichDocEditor::contentHeight() const
{
    return _view ? _view->verticalScrollBar()->maximum() + _view->viewport()->height() : 0;
}

void RichDocEditor::scrollToBlockById(const QString& ref)
{
    if (auto id = findBlockByRef(_session->document(), ref))
        moveToTarget(*id);
}

void RichDocEditor::scrollToTaskByText(const QString& text)
{
    if (auto id = findBlockByTaskText(_session->document(), text))
        moveToTarget(*id);
}

void RichDocEditor::scrollToHeaderByIndex(int index)
{
    if (auto id = findHeadingByIndex(_session->document(), index))
        moveToTarget(*id);
}

void RichDocEditor::moveToTarget(const QString& nodeId)
{
    afterFrame(this, [this, nodeId] {
        const NodePtr node = _session->document().nodeById(nodeId);
        if (!node || !_view)
            return;
        ensureFocus();
        const DocumentPosition start = dynamic_cast<const TextNode*>(node.get()) ? DocumentPosition::text(nodeId, 0)
                                                                                 : DocumentPosition::downstream(nodeId);
        _session->editor().execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(start)));
        const auto r = _view->rectForPosition(start);
        if (!r)
            return;
        QScrollBar* bar = _view->verticalScrollBar();
        const int target = std::clamp(int(std::lround(r->top())) - kScrollToTopGap, 0, bar->maximum());
        _scrollTarget = target;
        if (!_scrollAnimation) {
            _scrollAnimation = new QVariantAnimation(this);
            _scrollAnimation->setDuration(kScrollToDurationMs);
            _scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
            connect(_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                if (_view)
                    _view->setScrollOffset(v.toInt());
            });
            connect(_scrollAnimation, &QVariantAnimation::finished, this, [this] { _scrollTarget.reset(); });
        }
        _scrollAnimation->stop();
        _scrollAnimation->setStartValue(bar->value());
        _scrollAnimation->setEndValue(target);
        _scrollAnimation->start();
    });
}

// --- Overlays ---

void RichDocEditor::dismissAllFloatingOverlays() { dismissEveryFloatingOverlay(*this); }

QWidget* RichDocEditor::toast() const { return _toast; }

std::optional<QString> RichDocEditor::orderedListRunStart(const QString& listItemId) const
{
    const MutableDocument& doc = _session->document();
    const auto item = doc.nodeAs<ListItemNode>(listItemId);
    if (!item || item->type() != ListItemType::ordered)
        return std::nullopt;
    // Deeper items inside the run are skipped; a shallower item or another kind ends it.
    QString first = listItemId;
    for (int i = doc.indexOf(listItemId) - 1; i >= 0; --i) {
        const auto* prev = dynamic_cast<const ListItemNode*>(doc.nodeAt(i).get());
        if (!prev || prev->indent() < item->indent())
            break;
        if (prev->indent() > item->indent())
            continue;
        if (prev->type() != ListItemType::ordered)
            break;
        first = prev->id();
    }
    return first;
}

ListStartNumberDialog* RichDocEditor::showSetListStartNumberDialog(const QString& listItemId)
{
    const std::optional<QString> first = orderedListRunStart(listItemId);
    if (!first || !_editing)
        return nullptr;
    const QColor surface = richDocPaperColor(_config.settings.paperColorHex, palette().color(QPalette::Base));
    const QColor ink = richDocInkForPaper(surface.name(QColor::HexRgb));
    auto* dialog = new ListStartNumberDialog(_session->document().registries().listStartNumber(*first), surface, ink,
                                             this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = *first;
    connect(dialog, &QDialog::finished, this, [this, dialog, id] {
        const std::optional<int> n = dialog->result();
        if (!n || !_editing || !_session->document().contains(id))
            return;
        _editing->ops().setListStartNumber(id, n);
        _session->noteEdit();
        _session->markDirty();
        if (_view)
            _view->refreshListOrdinals();
    });
    dialog->open();
    return dialog;
}

bool RichDocEditor::showListMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    if (!_view || isLoadingDocument())
        return false;
    const auto pos = _view->positionAt(_view->viewportToDocument(viewportPos));
    if (!pos || !orderedListRunStart(pos->nodeId))
        return false;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = pos->nodeId;
    menu->addAction(S::tr(QStringLiteral("Set Start Value..."), QStringLiteral("设置起始值...")), this,
                    [this, id] { showSetListStartNumberDialog(id); });
    menu->popup(globalPos);
    return true;
}
QWidget* RichDocEditor::loadingOverlay() const { return _loading; }

void RichDocEditor::showEditorToast(const QString& message)
{
    if (_toast)
        delete _toast;
    if (_toastTimer)
        _timers.cancel(std::exchange(_toastTimer, 0));
    if (width() <= 0 || height() <= 0 || !isVisible())
        return;
    const QColor surface = richDocPaperColor(_config.settings.paperColorHex, palette().color(QPalette::Base));
    const QColor ink = richDocInkForPaper(surface.name(QColor::HexRgb));
    auto* label = new QLabel(message, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setContentsMargins(14, 8, 14, 8);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.96); color: %4; border-radius: 10px; }")
                             .arg(surface.red())
                             .arg(surface.green())
                             .arg(surface.blue())
                             .arg(ink.name()));
    label->adjustSize();
    label->move((width() - label->width()) / 2, int(height() * 0.4));
    label->show();
    label->raise();
    _toast = label;
    _toastTimer = _timers.start(1500, [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired())
            return;
        _toastTimer = 0;
        if (_toast)
            delete _toast;
    });
}

// --- Layout ---

void RichDocEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    // The insets follow the window's width; a fixed page follows the view's.
    if (_config.settings.fixedPageMode && !_config.settings.fixedPageSize.isEmpty()) {
        if (_view && _view->viewport()->width() != _insetsWidth)
            applyAppearance();
    } else if (const QWidget* win = window(); win && win->width() != _insetsWidth)
        applyAppearance();
}

void RichDocEditor::layoutChildren()
{
    if (_view)
        _view->setGeometry(rect());
    if (_loading)
        _loading->setGeometry(rect());
}

} // namespace zn

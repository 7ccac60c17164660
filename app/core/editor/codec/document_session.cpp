#include "core/editor/codec/document_session.h"

#include "core/editor/codec/draft_probes.h"
#include "core/editor/codec/legacy_content_migrations.h"
#include "core/editor/codec/legacy_list_prefixes.h"
#include "core/editor/codec/local_image_import.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/sticky_attributions.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/text_style_attributions.h"
#include "utils/log_categories.h"
#include "utils/text_stats.h"

#include <QRegularExpression>

namespace zn {

struct DocumentSession::Bundle {
    Bundle(MutableDocument d, Clock& clock, TimerSource& timers, UndoHistoryHost host)
        : document(std::move(d)), editor(document, composer), history(editor, clock, timers, std::move(host)),
          writer([&clock] { return clock.nowMs(); })
    {
    }
    MutableDocument document;
    DocumentComposer composer;
    Editor editor;
    SnapshotUndoHistory history;
    DraftWriter writer;
};

namespace {

const QString kZws = QString(QChar(kZeroWidthSpace));

// A plain paragraph, not one of the program's own kinds built on it.
bool isExactlyParagraph(const DocumentNode& n) { return typeid(n) == typeid(ParagraphNode); }

bool isEmptyLineParagraph(const DocumentNode& n)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(&n);
    return p && kxTrim(QString(p->text().toPlainText()).remove(QChar(kZeroWidthSpace))).isEmpty();
}

constexpr qint64 kWordCountIntervalMs = 800;

void appendLine(QString& out, const QString& line)
{
    if (!line.isEmpty())
        out += line + QLatin1Char('\n');
}

// The texts of a whiteboard, read leniently: whatever is not text is passed over.
void appendBoardText(QString& out, const OrderedJson& board)
{
    const auto each = [&out](const OrderedJson* list, std::initializer_list<const char*> keys) {
        if (!list || !list->is_array())
            return;
        for (const auto& item : *list)
            for (const char* key : keys)
                if (auto text = jsonString(item, key))
                    appendLine(out, *text);
    };
    each(jsonMember(board, "nodes"), {"text", "label", "target_title"});
    each(jsonMember(board, "edges"), {"label"});
}

} // namespace

DocumentSession::DocumentSession(DocumentSessionConfig config, Clock& clock, TimerSource& timers)
    : _config(std::move(config)), _clock(clock), _timers(timers), _echo(clock)
{
    initWithNodes({}, {.skipInitSnapshot = true, .skipMathNormalize = true});
}

DocumentSession::~DocumentSession()
{
    *_alive = false;
    if (_tickTimer)
        _timers.cancel(_tickTimer);
}

MutableDocument& DocumentSession::document() { return _bundle->document; }
DocumentComposer& DocumentSession::composer() { return _bundle->composer; }
Editor& DocumentSession::editor() { return _bundle->editor; }
SnapshotUndoHistory& DocumentSession::history() { return _bundle->history; }

QString DocumentSession::newNodeId()
{
    QString id;
    do {
        id = QStringLiteral("n_%1_%2").arg(_clock.nowMs() * 1000).arg(_seq++);
    } while (_bundle && _bundle->document.contains(id));
    return id;
}

std::vector<NodePtr> DocumentSession::readMarkdown(const QString& markdown)
{
    MarkdownReadOptions options;
    options.newNodeId = [this] { return newNodeId(); };
    options.chineseUi = _config.chineseUi;
    // Reminders found while reading go to the document the nodes end up in.
    options.registries = &_readRegistries;
    return MarkdownReader::read(markdown, options);
}

void DocumentSession::initWithNodes(std::vector<NodePtr> nodes, InitOptions options)
{
    if (!options.skipEpochBump)
        bumpSubtreeEpoch();
    const bool wasLoading = _loading;
    _loading = false;
    if (!options.skipMathNormalize)
        nodes = normalizeLegacyInlineMathDollarInNodes(nodes);

    std::vector<NodePtr> list;
    if (_config.header)
        list.push_back(_config.header);
    if (nodes.empty())
        nodes.push_back(std::make_shared<ParagraphNode>(newNodeId(), AttributedText()));
    list.insert(list.end(), nodes.begin(), nodes.end());

    UndoHistoryHost host;
    host.afterRestore = [this](const DocSnapshot&) {
        _bundle->writer.reset();
        _lastDraftJson.clear();
        _draftDirty = true;
        ensureTrailingCaretParagraph();
    };
    if (_config.beforeDocumentReplaced)
        _config.beforeDocumentReplaced();
    _bundle.reset(); // the history and editor of the old document go first
    ListTaskRegistries registries = std::exchange(_readRegistries, {});
    if (options.registries)
        registries = std::move(*options.registries);
    _bundle = std::make_unique<Bundle>(MutableDocument(list, std::move(registries)), _clock, _timers, std::move(host));
    ensureTrailingCaretParagraph();
    if (_config.footer)
        _bundle->document.add(_config.footer);

    for (const auto& n : _bundle->document.nodes())
        if (!isVirtualNodeId(n->id()) && dynamic_cast<const TextNode*>(n.get())) {
            _bundle->composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(n->id(), 0)));
            break;
        }

    _bundle->document.addListener([this](const DocumentChangeLog&) { onDocumentChange(); });
    _bundle->document.addListener([this](const DocumentChangeLog&) {
        _draftDirty = true;
        _idleTicks = 0;
    });

    _lastMarkdown = exportMarkdown(_bundle->document);
    _draftDirty = false;
    // A reload starts the history anew from the changed note.
    const bool reload = _reloadMarkdown.has_value();
    if (reload) {
        _lastMarkdown = *std::exchange(_reloadMarkdown, std::nullopt);
        _reloadInProgress = false;
    }
    if (!options.skipInitSnapshot)
        _bundle->history.pushSnapshot(reload ? QStringLiteral("external_update") : QStringLiteral("init"));

    if (wasLoading && _config.forceInitialDraftEmit && !_initialDraftEmitted) {
        _initialDraftEmitted = true;
        if (_config.onDraftPayloadChanged)
            _config.onDraftPayloadChanged(wrapMarkdownAsBlocksV1SubDraft(_lastMarkdown));
    }
    ++_revision;
    refreshWordCount();
    adjustInterval();
    scheduleTick();
    if (_config.afterDocumentReplaced)
        _config.afterDocumentReplaced();
}

void DocumentSession::bumpSubtreeEpoch() { ++_subtreeEpoch; }

QString DocumentSession::editorKey() const { return QStringLiteral("RichDocEditor.editor#%1").arg(_subtreeEpoch); }
QString DocumentSession::layoutKey() const { return QStringLiteral("RichDocEditor.layout#%1").arg(_subtreeEpoch); }

void DocumentSession::teardown()
{
    _bundle->history.clear();
    _bundle->writer.reset();
    _lastDraftJson.clear();
    _markdownStale = true;
    _exportTickCounter = 0;
}

void DocumentSession::reloadFromMarkdown(const QString& markdown)
{
    _reloadInProgress = true;
    _reloadMarkdown = markdown;
    if (_tickTimer) {
        _timers.cancel(_tickTimer);
        _tickTimer = 0;
    }
    teardown();
    buildFromMarkdown(markdown);
}

void DocumentSession::showPlaceholder(qsizetype characters)
{
    const QString size = QString::number(double(characters) / 1024.0, 'f', 1);
    const QString notice = _config.chineseUi ? QStringLiteral("正在加载文档 (%1 KB)...").arg(size)
                                             : QStringLiteral("Loading document (%1 KB)...").arg(size);
    if (_config.beforeDocumentReplaced)
        _config.beforeDocumentReplaced();
    bumpSubtreeEpoch();
    _bundle.reset();
    _bundle = std::make_unique<Bundle>(
        MutableDocument(std::vector<NodePtr>{std::make_shared<ParagraphNode>(newNodeId(), AttributedText(notice))}), _clock,
        _timers, UndoHistoryHost{});
    _loading = true;
    ++_revision;
    if (_config.afterDocumentReplaced)
        _config.afterDocumentReplaced();
}

void DocumentSession::buildFromNodes(std::vector<NodePtr> nodes, InitOptions options)
{
    const int generation = ++_generation;
    if (!isLargeNodeList(qsizetype(nodes.size()))) {
        initWithNodes(std::move(nodes), options);
        return;
    }
    showPlaceholder(0);
    std::weak_ptr<bool> alive = _alive;
    _timers.start(kPlaceholderDelayMs, [this, alive, generation, nodes = std::move(nodes), options]() mutable {
        if (alive.expired() || generation != _generation)
            return;
        initWithNodes(std::move(nodes), options);
    });
}

void DocumentSession::buildFromMarkdown(const QString& markdown, bool isSync)
{
    const QString md = _config.firstLineIndent ? stripLeadingFullWidthSpacesFromParagraphs(markdown) : markdown;
    const int generation = ++_generation;
    if (!isSync && isLargeMarkdown(md)) {
        _lastMarkdown = md;
        _draftDirty = false;
        _echo.mark(md);
        showPlaceholder(md.size());
        std::weak_ptr<bool> alive = _alive;
        _timers.start(kPlaceholderDelayMs, [this, alive, generation, md] {
            if (alive.expired() || generation != _generation)
                return;
            initWithNodes(readMarkdown(md));
        });
        return;
    }
    initWithNodes(readMarkdown(md));
}

void DocumentSession::ensureTrailingCaretParagraph()
{
    MutableDocument& doc = _bundle->document;
    int last = doc.nodeCount() - 1;
    if (last >= 0 && doc.nodeAt(last)->id() == kVirtualFooterId)
        --last;
    if (last >= 0) {
        const DocumentNode& n = *doc.nodeAt(last);
        const auto* p = dynamic_cast<const ParagraphNode*>(&n);
        const QString kx = n.metadata().string(node_keys::kxBlockType);
        if (p && typeid(n) == typeid(ParagraphNode) && kx != QLatin1String("hr") && kx != QLatin1String("asset")
            && kx != QLatin1String("code_block") && kx != QLatin1String("math_block") && kx != QLatin1String("diagram"))
            return;
    }
    doc.insertNodeAt(last + 1, std::make_shared<ParagraphNode>(newNodeId(), AttributedText(kZws)));
}

// --- Draft export tick ---

void DocumentSession::setFocused(bool focused)
{
    _focused = focused;
    adjustInterval();
}

void DocumentSession::noteEdit() { _lastEditMs = _clock.nowMs(); }

void DocumentSession::scheduleTick()
{
    if (_tickTimer)
        _timers.cancel(_tickTimer);
    std::weak_ptr<bool> alive = _alive;
    _tickTimer = _timers.start(_intervalMs, [this, alive] {
        if (alive.expired())
            return;
        _tickTimer = 0;
        onTick();
        scheduleTick();
    });
}

void DocumentSession::adjustInterval()
{
    const int n = _bundle ? _bundle->document.nodeCount() : 0;
    const qint64 focusedInterval = n < 100 ? 120 : n < 500 ? 200 : 350;
    _intervalMs = _focused && _idleTicks < 6 ? focusedInterval : 500;
}

void DocumentSession::onTick()
{
    if (_loading || _reloadInProgress || _bundle->history.phase() != UndoPhase::idle)
        return;
    const qint64 now = _clock.nowMs();
    const int generation = _generation;
    ++_tickCounter;
    ++_exportTickCounter;

    // Headings convert as soon as typed: a caret in a "#" line shortens the typing pause.
    qint64 threshold = 350;
    if (_focused)
        if (const auto& sel = _bundle->composer.selection(); sel && sel->isCollapsed())
            if (auto p = _bundle->document.nodeAs<ParagraphNode>(sel->extent.nodeId)) {
                QString t = p->text().toPlainText();
                int k = 0;
                while (k < t.size() && isKxWhiteSpace(t[k]))
                    ++k;
                if (k < t.size() && (t[k] == QLatin1Char('#') || t[k].unicode() == 0xFF03))
                    threshold = 50;
            }
    if (_lastEditMs && now - *_lastEditMs < threshold) {
        if (!_draftDirty || (_lastExportMs && now - *_lastExportMs < kMaxDraftIntervalMs)) {
            adjustInterval();
            return;
        }
        qCDebug(lcEditor) << "draft tick: export forced after" << kMaxDraftIntervalMs << "ms of typing";
    }
    if (_draftDirty) {
        const int period = _bundle->document.nodeCount() < 1000 ? 50 : 200;
        auto payload = _bundle->writer.assemble(_bundle->document, _exportTickCounter % period == 0);
        if (payload) {
            _lastDraftJson = payload->json;
            SnapshotUndoHistory& h = _bundle->history;
            if (h.lastStepWasUndo()) {
                if (_lastEditMs && h.cooldownStartMs() && *_lastEditMs > *h.cooldownStartMs())
                    h.pushSnapshot(QStringLiteral("typingEdit"));
            } else if (h.canPushSnapshot(QStringLiteral("autoSnapshot"))) {
                h.pushSnapshot(QStringLiteral("autoSnapshot"));
            }
            _idleTicks = 0;
            _lastExportMs = now;
            if (generation == _generation && _config.onDraftPayloadChanged)
                _config.onDraftPayloadChanged(*payload);
            if (generation == _generation)
                refreshWordCountThrottled(now);
            _draftDirty = false;
            _markdownStale = true;
            adjustInterval();
            return;
        }
    }
    if (!_draftDirty && _wordCountPending)
        refreshWordCount();
    ++_idleTicks;
    adjustInterval();
}

// --- Change listener ---

void DocumentSession::onDocumentChange()
{
    const auto& sel = _bundle->composer.selection();
    if (!sel || !sel->isCollapsed())
        return;
    const auto p = _bundle->document.nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!p || !isExactlyParagraph(*p))
        return;
    const QString& t = p->text().toPlainText();
    const bool linkSyntax = t.contains(QLatin1String("[[")) || t.contains(QLatin1String("]("));
    std::weak_ptr<bool> alive = _alive;
    const int generation = _generation;
    _timers.start(0, [this, alive, generation, id = p->id(), linkSyntax] {
        if (!alive.expired() && generation == _generation && !_loading)
            checkCaretParagraph(id, linkSyntax);
    });
}

void DocumentSession::checkCaretParagraph(const QString& nodeId, bool hadLinkSyntax)
{
    // A restore brings back text as it was; converting it again would undo the undo.
    if (_bundle->history.phase() != UndoPhase::idle)
        return;
    MutableDocument& doc = _bundle->document;
    const auto p = doc.nodeAs<ParagraphNode>(nodeId);
    if (!p || !isExactlyParagraph(*p))
        return;
    for (const auto& span : p->text().spans().spans())
        if (dynamic_cast<const WikiLinkAttribution*>(span.attribution.get())) {
            scheduleWikiLinkRepair(nodeId);
            break;
        }
    // Code, formulas and rules keep what is typed in them as it is.
    const QString kx = p->metadata().string(node_keys::kxBlockType);
    const bool shortcuts = kx != QLatin1String("code_block") && kx != QLatin1String("math_block") && kx != QLatin1String("hr");
    const QString text = p->text().toPlainText();

    if (shortcuts && hrRe().match(kxTrim(text)).hasMatch()) {
        ParagraphTextHost host{.document = doc,
                               .composer = _bundle->composer,
                               .recordSnapshot = [this](const QString& reason) { _bundle->history.pushSnapshot(reason, true); },
                               .isRestoringHistory = [this] { return _bundle->history.phase() == UndoPhase::restoring; },
                               .requestRebuild = {},
                               .emitDraftNow = {},
                               .afterNextFrame = {},
                               .isMounted = {},
                               .newNodeId = [this] { return newNodeId(); }};
        SetParagraphTextOptions options;
        options.recordHistory = true;
        setParagraphText(host, *p, kxTrim(text), options);
        emitDraftNow(QStringLiteral("hr_shortcut"));
        return;
    }

    const auto& sel = _bundle->composer.selection();
    const int caret = sel && sel->isCollapsed() && sel->extent.nodeId == nodeId ? sel->extent.textOffset() : -1;
    if (shortcuts && !_autoConverting && caret >= 0) {
#define ZN_DS_SPC R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})"
        static const QRegularExpression quoteRe(QString::fromUtf8(R"(^([\x{200B})" ZN_DS_SPC R"(]{0,10})(>+)([)" ZN_DS_SPC R"(]+)([^\n\r\x{2028}\x{2029}]*)\z)"));
        static const QRegularExpression headingRe(QString::fromUtf8(R"(^([\x{200B})" ZN_DS_SPC R"(]{0,10})([#\x{FF03}]{1,6})([)" ZN_DS_SPC R"(]+)([^\n\r\x{2028}\x{2029}]*)\z)"));
#undef ZN_DS_SPC
        const auto quote = quoteRe.match(text);
        const auto heading = quote.hasMatch() ? QRegularExpressionMatch() : headingRe.match(text);
        const QRegularExpressionMatch& m = quote.hasMatch() ? quote : heading;
        if (m.hasMatch()) {
            AttributedText t = toDisplayWithStyling(m.captured(4).isEmpty() ? QString(QChar(kZeroWidthSpace)) : m.captured(4));
            NodeMetadata md = p->metadata();
            QString reason;
            if (quote.hasMatch()) {
                md.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("blockquote")));
                md.remove(node_keys::kxHeadingLevel);
                reason = QStringLiteral("md_quote_autoconvert");
            } else {
                const int level = int(m.capturedLength(2));
                if (!t.isEmpty())
                    t.addAttribution(headingBodyAttrForLevel(level), 0, t.length() - 1);
                md.set(node_keys::kxHeadingLevel, level);
                md.remove(node_keys::blockType);
                reason = QStringLiteral("md_heading_autoconvert");
            }
            const int newCaret = std::clamp(caret - int(m.capturedLength(1) + m.capturedLength(2) + m.capturedLength(3)), 0, t.length());
            const int length = t.length();
            _autoConverting = true;
            _bundle->editor.execute({makeRequest<ReplaceNodeRequest>(nodeId, std::make_shared<ParagraphNode>(nodeId, std::move(t), md, p->indent())),
                                     makeRequest<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::text(nodeId, std::min(newCaret, length))))});
            _autoConverting = false;
            emitDraftNow(reason);
            return;
        }
    }

    if (hadLinkSyntax)
        if (auto converted = normalizeLegacyLinksInParagraph(*p)) {
            _legacyLinksNormalized = true;
            const int length = dynamic_cast<const TextNode&>(**converted).text().length();
            std::vector<EditRequestPtr> requests{makeRequest<ReplaceNodeRequest>(nodeId, *converted)};
            if (caret >= 0)
                requests.push_back(makeRequest<ChangeSelectionRequest>(DocumentSelection::collapsed(
                    DocumentPosition::text(nodeId, mapLegacyLinkCaretOffsetToVisibleOffset(text, caret, length)))));
            _bundle->editor.execute(requests);
        }
    applyStickyAttributions(nodeId);
}

void DocumentSession::applyStickyAttributions(const QString& nodeId)
{
    using Rule = std::optional<NodePtr> (*)(const ParagraphNode&, int);
    // Each rule sees the paragraph as the one before left it.
    for (Rule rule : {Rule(&stickyWebLinkAtCaret), Rule(&stickyInlineMathAtCaret), Rule(&stickyHeadingBodyAtCaret)}) {
        const auto p = _bundle->document.nodeAs<ParagraphNode>(nodeId);
        const auto& sel = _bundle->composer.selection();
        if (!p || !isExactlyParagraph(*p) || !sel || !sel->isCollapsed() || sel->extent.nodeId != nodeId)
            return;
        const int caret = sel->extent.textOffset();
        if (caret < 0)
            return;
        if (auto replacement = rule(*p, caret))
            _bundle->editor.execute({makeRequest<ReplaceNodeRequest>(nodeId, *replacement),
                                     makeRequest<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::text(nodeId, caret)))});
    }
}

void DocumentSession::scheduleWikiLinkRepair(const QString& nodeId)
{
    if (_wikiRepairScheduled)
        return;
    _wikiRepairScheduled = true;
    std::weak_ptr<bool> alive = _alive;
    const int generation = _generation;
    _timers.start(50, [this, alive, generation, nodeId] {
        if (alive.expired())
            return;
        _wikiRepairScheduled = false;
        if (generation != _generation)
            return;
        const auto node = _bundle->document.nodeAs<TextNode>(nodeId);
        if (!node)
            return;
        if (auto repaired = repairWikiLinkAttributions(node->text()))
            _bundle->editor.execute(makeRequest<ReplaceNodeRequest>(nodeId, node->withText(*repaired)));
    });
}

bool DocumentSession::normalizeLegacyLinksOnOpen()
{
    if (_loading)
        return false;
    std::vector<EditRequestPtr> requests;
    for (const auto& n : _bundle->document.nodes())
        if (isExactlyParagraph(*n))
            if (auto converted = normalizeLegacyLinksInParagraph(static_cast<const ParagraphNode&>(*n)))
                requests.push_back(makeRequest<ReplaceNodeRequest>(n->id(), *converted));
    const bool changed = !requests.empty() && _bundle->editor.execute(requests);
    _legacyLinksNormalized = _legacyLinksNormalized || changed;
    return changed;
}

bool DocumentSession::emitInitialDraft(const std::optional<std::string>& initialDraftJson)
{
    if (_loading)
        return false;
    const QString md = exportMarkdown(_bundle->document);
    _lastMarkdown = md;
    _markdownStale = false;
    _draftDirty = false;
    bool shouldEmit = _config.forceInitialDraftEmit;
    if (!shouldEmit && initialDraftJson) {
        shouldEmit = _legacyLinksNormalized || !isBlocksV1SubDraft(initialDraftJson) || !hasStructuredBlocksInDraft(initialDraftJson);
    }
    if (_initialDraftEmitted || !shouldEmit)
        return false;
    _initialDraftEmitted = true;
    qCDebug(lcEditor) << "initial draft emitted, forced:" << _config.forceInitialDraftEmit;
    if (_config.onDraftPayloadChanged)
        _config.onDraftPayloadChanged(wrapMarkdownAsBlocksV1SubDraft(md));
    return true;
}

int DocumentSession::applyImportedLocalImages(const std::vector<std::pair<QString, std::optional<QString>>>& imported)
{
    int changed = 0;
    for (const auto& [nodeId, result] : imported)
        if (replaceImageWithAttachment(_bundle->editor, nodeId, result))
            ++changed;
    if (changed > 0) {
        _draftDirty = true;
        _lastMarkdown.clear();
        emitDraftNow(QStringLiteral("migrateLegacyResources"));
    }
    qCInfo(lcEditor) << "local images taken into the vault:" << changed << "of" << imported.size();
    return changed;
}

void DocumentSession::emitDraftNow(const QString& reason)
{
    if (_reloadInProgress)
        return;
    _draftDirty = false;
    _markdownStale = true;
    _idleTicks = 0;
    // The placeholder of a note still loading is no draft of the note.
    auto payload = _loading ? std::nullopt : _bundle->writer.assembleNow(_bundle->document);
    if (payload) {
        _lastDraftJson = payload->json;
        if (_config.onDraftPayloadChanged)
            _config.onDraftPayloadChanged(*payload);
    }
    // Counting walks every block: at most every 800 ms, the tick catches up what waits.
    refreshWordCountThrottled(_clock.nowMs());
    qCDebug(lcEditor) << "draft emitted now:" << reason;
}

// --- Word count ---

QString DocumentSession::computeLivePlainText() const
{
    QString out;
    if (!_config.noteTitle.isEmpty())
        out += _config.noteTitle + QLatin1Char('\n');
    for (const auto& n : _bundle->document.nodes()) {
        if (const auto* table = dynamic_cast<const KXTableNode*>(n.get())) {
            const auto& cells = table->cells();
            const size_t cols = cells.empty() ? 0 : cells.front().size();
            for (const auto& row : cells)
                for (size_t c = 0; c < cols && c < row.size(); ++c)
                    appendLine(out, row[c].toPlainText());
            continue;
        }
        if (const auto* block = dynamic_cast<const KXCollapsibleBlockNode*>(n.get())) {
            appendLine(out, block->titleText().toPlainText());
            appendLine(out, block->contentText().toPlainText());
            continue;
        }
        if (n->metadata().string(node_keys::kxBlockType) == QLatin1String("canvas"))
            if (auto board = variantJsonObject(n->metadata().value(QStringLiteral("canvasData")))) {
                appendBoardText(out, *board);
                continue;
            }
        const auto* text = dynamic_cast<const TextNode*>(n.get());
        if (text && (dynamic_cast<const ParagraphNode*>(text) || dynamic_cast<const ListItemNode*>(text)
                     || dynamic_cast<const TaskNode*>(text))) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            out += text->text().toPlainText();
        }
    }
    return out;
}

void DocumentSession::refreshWordCount()
{
    _lastWordCountMs = _clock.nowMs();
    _wordCountPending = false;
    const int words = countWords(computeLivePlainText());
    if (words == _wordCount)
        return;
    _wordCount = words;
    if (_config.onWordCountChanged)
        _config.onWordCountChanged(words);
}

void DocumentSession::refreshWordCountThrottled(qint64 nowMs)
{
    if (!_lastWordCountMs || nowMs - *_lastWordCountMs >= kWordCountIntervalMs)
        refreshWordCount();
    else
        _wordCountPending = true;
}

void DocumentSession::setNoteTitle(const QString& title)
{
    if (title == _config.noteTitle)
        return;
    _config.noteTitle = title;
    refreshWordCount();
}

// --- Markdown ---

void DocumentSession::acceptMarkdown(const QString& markdown, bool clean)
{
    _lastMarkdown = markdown;
    if (clean) {
        _draftDirty = false;
        _idleTicks = 0;
    }
}

QString DocumentSession::exportMarkdownNow()
{
    MarkdownExportState state;
    state.backgroundLoad = _loading;
    state.lastMarkdown = _lastMarkdown;
    if (!_loading) {
        _lastMarkdown = exportMarkdown(_bundle->document, state);
        _markdownStale = false;
    }
    _echo.mark(_lastMarkdown);
    return _lastMarkdown;
}

DraftPayload DocumentSession::wrapMarkdownAsDraft(const QString& markdown, qint64 updatedAtMs)
{
    DraftPayload p;
    p.updatedAt = updatedAtMs;
    p.root << QStringLiteral("b0");
    p.blocks.push_back(std::make_shared<const OrderedJson>(OrderedJson{
        {"id", "b0"}, {"type", "raw"}, {"content", OrderedJson{{"raw_kind", "markdown"}, {"raw", toStd(markdown)}}}}));
    p.json = p.map().dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return p;
}

DraftPayload DocumentSession::wrapMarkdownAsBlocksV1SubDraft(const QString& markdown) const
{
    if (_loading)
        return wrapMarkdownAsDraft(markdown, _clock.nowMs());
    DraftPayload p;
    p.updatedAt = _clock.nowMs();
    const MutableDocument& doc = _bundle->document;
    for (const auto& n : doc.nodes())
        if (auto block = DraftWriter::serializeNodeToBlock(*n, doc.registries())) {
            p.root << n->id();
            p.blocks.push_back(std::make_shared<const OrderedJson>(std::move(*block)));
        }
    p.root << QStringLiteral("_raw_md");
    p.blocks.push_back(std::make_shared<const OrderedJson>(OrderedJson{
        {"id", "_raw_md"}, {"type", "raw"}, {"content", OrderedJson{{"raw_kind", "markdown"}, {"raw", toStd(markdown)}}}}));
    p.json = p.map().dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return p;
}

void DocumentSession::report(const QString& markdown, bool exportFirst)
{
    _lastMarkdown = exportFirst ? exportMarkdown(_bundle->document) : markdown;
    if (_config.onMarkdownChanged)
        _config.onMarkdownChanged(_lastMarkdown);
    if (_config.onDraftPayloadChanged)
        _config.onDraftPayloadChanged(wrapMarkdownAsBlocksV1SubDraft(_lastMarkdown));
    ++_revision;
}

void DocumentSession::takeReadReminders(const std::vector<NodePtr>& nodes)
{
    for (const auto& n : nodes)
        if (auto r = _readRegistries.taskReminder(n->id()))
            _bundle->document.registries().setTaskReminder(n->id(), r);
    _readRegistries.clear();
}

void DocumentSession::appendMarkdownAtEnd(const QString& markdown)
{
    _bundle->history.pushSnapshot(QStringLiteral("template_snippet_append"));
    std::vector<NodePtr> nodes = readMarkdown(markdown);
    nodes.push_back(std::make_shared<ParagraphNode>(newNodeId(), AttributedText(kZws)));
    MutableDocument& doc = _bundle->document;
    takeReadReminders(nodes);
    doc.beginTransaction();
    int at = doc.nodeCount();
    if (at > 0 && doc.nodeAt(at - 1)->id() == kVirtualFooterId)
        --at;
    for (const auto& n : nodes)
        doc.insertNodeAt(at++, n);
    doc.endTransaction();
    report({}, true);
}

void DocumentSession::insertMarkdownAtCursor(const QString& markdown)
{
    const auto selection = _bundle->composer.selection();
    MutableDocument& doc = _bundle->document;
    const NodePtr anchor = selection ? doc.nodeById(selection->extent.nodeId) : nullptr;
    if (!anchor || isVirtualNodeId(anchor->id())) {
        appendMarkdownAtEnd(markdown);
        return;
    }
    _bundle->history.pushSnapshot(QStringLiteral("template_snippet"));
    const std::vector<NodePtr> nodes = readMarkdown(markdown);
    takeReadReminders(nodes);
    doc.beginTransaction();
    int at = doc.indexOf(anchor->id());
    if (isExactlyParagraph(*anchor) && isEmptyLineParagraph(*anchor))
        doc.deleteNode(anchor->id());
    else
        ++at;
    for (const auto& n : nodes)
        doc.insertNodeAt(at++, n);
    const NodePtr last = nodes.back();
    const int lastBody = doc.nodeCount() - 1 - (doc.lastNode()->id() == kVirtualFooterId ? 1 : 0);
    if (doc.indexOf(last->id()) == lastBody)
        doc.insertNodeAt(lastBody + 1, std::make_shared<ParagraphNode>(newNodeId(), AttributedText(kZws)));
    doc.endTransaction();
    // A node without text takes the caret after itself.
    _bundle->composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition{last->id(), last->endPosition()}),
                                             SelectionReason::contentChange);
    report({}, true);
}

void DocumentSession::replaceAllMarkdown(const QString& markdown)
{
    _bundle->history.pushSnapshot(QStringLiteral("template_full"));
    std::deque<DocSnapshot> kept = _bundle->history.undoSnapshots();
    buildFromMarkdown(markdown, true);
    _bundle->history.clear();
    _bundle->history.restoreUndoSnapshots(std::move(kept));
    report(markdown, false);
}

} // namespace zn

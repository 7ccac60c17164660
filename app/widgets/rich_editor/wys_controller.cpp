#include "widgets/rich_editor/wys_controller.h"

#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/text_style_attributions.h"
#include "core/editor_shell/wiki_link_rewrite.h"
#include "utils/log_categories.h"
#include "core/editor/ops/editing_ops.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QScrollBar>
#include <QTimer>

namespace zn {

size_t qHash(const WysActiveFormatting& f, size_t seed)
{
    return qHashMulti(seed, f.bold, f.italic, f.underline, f.strikethrough, f.inlineCode, f.headingLevel.value_or(-1),
                      f.headingLevel.has_value());
}

namespace {

bool isBodyBlock(const NodePtr& n) { return n->id() != kVirtualHeaderId && n->id() != kVirtualFooterId; }

} // namespace

WysController::WysController(QObject* parent) : QObject(parent) {}

WysController::~WysController() = default;

void WysController::attach(RichDocEditor* editor)
{
    _editor = editor;
    QObject::disconnect(_viewportConnection);
    _viewportConnection = connect(editor, &RichDocEditor::viewportChanged, this, &WysController::viewportChanged);
    // Published after this turn, so a listener the host adds now still sees it.
    QTimer::singleShot(0, this, [this, guard = QPointer<RichDocEditor>(editor)] {
        if (guard && _editor == guard)
            guard->publishUndoState();
    });
}

void WysController::detach(RichDocEditor* editor)
{
    if (_editor != editor)
        return;
    QObject::disconnect(_viewportConnection);
    _editor = nullptr;
}

RichDocEditor* WysController::attached() const { return _editor; }

RichDocEditor* WysController::live() const { return _editor.data(); }

void WysController::syncHistoryState(bool canUndo, bool canRedo)
{
    const WysUndoState s{canUndo, canRedo};
    if (s == _undoState)
        return;
    _undoState = s;
    Q_EMIT undoStateChanged(s);
}

void WysController::syncActiveFormatting(const WysActiveFormatting& formatting)
{
    if (formatting == _activeFormatting)
        return;
    _activeFormatting = formatting;
    Q_EMIT activeFormattingChanged(formatting);
}

// --- Commands ---

void WysController::runCommand(const std::function<void(RichDocEditor&)>& action)
{
    RichDocEditor* e = live();
    if (!e) {
        qCDebug(lcEditor) << "[WysController] Command ignored: State is null or unmounted.";
        return;
    }
    DocumentComposer& composer = e->session().composer();
    if (composer.selection())
        _lastSelection = composer.selection();
    if (!composer.selection() || !e->hasEditorFocus()) {
        e->ensureFocus();
        // A toolbar that took focus away: act on the user's last selection.
        if (_lastSelection && e->session().document().contains(_lastSelection->base.nodeId)
            && e->session().document().contains(_lastSelection->extent.nodeId))
            composer.setSelectionWithReason(_lastSelection);
    }
    e->noteKeyEvent();
    action(*e);
}

void WysController::toggleInline(const char* attributionId)
{
    const QString id = QString::fromLatin1(attributionId);
    runCommand([id](RichDocEditor& e) {
        // The editing operations also cover a collapsed caret (the typing style).
        if (RichEditingSession* editing = e.editing()) {
            editing->ops().toggleInlineAttribution(NamedAttribution::get(id));
            return;
        }
        const auto& sel = e.session().composer().selection();
        if (!sel || sel->isCollapsed())
            return;
        e.session().history().pushSnapshot(QStringLiteral("format"));
        e.session().editor().execute(std::make_shared<ToggleTextAttributionsRequest>(
            sel->normalize(e.session().document()), AttributionSet{NamedAttribution::get(id)}));
    });
}

void WysController::bold() { toggleInline("bold"); }
void WysController::italic() { toggleInline("italics"); }
void WysController::underline() { toggleInline("underline"); }
void WysController::strike() { toggleInline("strikethrough"); }
void WysController::codeInline() { toggleInline("inline_code"); }

void WysController::insertCharacter(const QString& text)
{
    runCommand([text](RichDocEditor& e) {
        if (e.view())
            e.view()->typeText(text);
    });
}

void WysController::insertMarkdownAtCursor(const QString& markdown)
{
    runCommand([markdown](RichDocEditor& e) { e.session().insertMarkdownAtCursor(markdown); });
}

void WysController::replaceAllMarkdown(const QString& markdown)
{
    runCommand([markdown](RichDocEditor& e) { e.session().replaceAllMarkdown(markdown); });
}

void WysController::selectAll()
{
    runCommand([](RichDocEditor& e) {
        const MutableDocument& doc = e.session().document();
        NodePtr first, last;
        for (const auto& n : doc.nodes())
            if (isBodyBlock(n)) {
                if (!first)
                    first = n;
                last = n;
            }
        if (!first)
            return;
        e.session().editor().execute(std::make_shared<ChangeSelectionRequest>(
            DocumentSelection{{first->id(), first->beginningPosition()}, {last->id(), last->endPosition()}}));
    });
}

void WysController::scrollToBlockById(const QString& id)
{
    runCommand([id](RichDocEditor& e) { e.scrollToBlockById(id); });
}

void WysController::scrollToTaskByText(const QString& text)
{
    runCommand([text](RichDocEditor& e) { e.scrollToTaskByText(text); });
}

void WysController::scrollToHeader(int index)
{
    runCommand([index](RichDocEditor& e) { e.scrollToHeaderByIndex(index); });
}

void WysController::undo()
{
    if (auto* e = live())
        e->undo();
}

void WysController::redo()
{
    if (auto* e = live())
        e->redo();
}

void WysController::dismissFloatingOverlays()
{
    if (auto* e = live())
        e->dismissAllFloatingOverlays();
}

void WysController::showSetListStartNumberDialog(const QString& listItemId)
{
    if (auto* e = live())
        e->showSetListStartNumberDialog(listItemId);
}

void WysController::suppressCaret(bool on)
{
    if (auto* e = live())
        e->setCaretSuppressed(on);
}

void WysController::requestFocus()
{
    auto* e = live();
    if (!e)
        return;
    e->setCaretSuppressed(false);
    e->ensureFocus();
    for (const auto& n : e->session().document().nodes())
        if (isBodyBlock(n)) {
            e->session().editor().execute(std::make_shared<ChangeSelectionRequest>(
                DocumentSelection::collapsed({n->id(), n->beginningPosition()})));
            break;
        }
}

void WysController::markMetaDirty()
{
    if (auto* e = live())
        e->markDirty();
}

void WysController::refreshPlatformUndoState()
{
    if (auto* e = live())
        e->publishUndoState();
}

void WysController::updateWikiLinkTargets(const QString& oldTitle, const QString& newTitle)
{
    auto* e = live();
    if (!e || oldTitle == newTitle || e->isLoadingDocument())
        return;
    renameWikiLinkTargets(e->session().document(), oldTitle, newTitle);
    e->markDirty();
    e->session().emitDraftNow(QStringLiteral("updateWikiLinkTargets"));
}

bool WysController::addWikiLinkToText(const QString& text, int occurrence, const QString& target)
{
    auto* e = live();
    if (!e || e->isLoadingDocument() || !zn::addWikiLinkToText(e->session().document(), text, occurrence, target))
        return false;
    e->markDirty();
    e->session().emitDraftNow(QStringLiteral("addWikiLinkToText"));
    return true;
}

// --- Drafts and Markdown ---

bool WysController::forceEmitDraft()
{
    auto* e = live();
    return e && e->forceEmitDraft();
}

bool WysController::flushDraftNow(const QString& reason)
{
    auto* e = live();
    return e && e->flushDraftNow(reason);
}

QString WysController::exportMarkdownNow(bool reuse)
{
    auto* e = live();
    return e ? e->exportMarkdownNow(reuse) : QString();
}

std::optional<OrderedJson> WysController::getCurrentDraftJson()
{
    auto* e = live();
    if (!e || e->isLoadingDocument())
        return std::nullopt;
    const std::string& last = e->session().lastDraftJson();
    const DraftPayload fresh = last.empty() ? e->session().wrapMarkdownAsBlocksV1SubDraft(e->lastExportedMarkdown())
                                            : DraftPayload{};
    const std::string& json = last.empty() ? fresh.json : last;
    OrderedJson map = OrderedJson::parse(json, nullptr, false);
    if (map.is_discarded() || !map.is_object())
        return std::nullopt;
    return map;
}

QString WysController::getLivePlainText() const
{
    auto* e = live();
    if (!e)
        return {};
    QStringList lines;
    for (const auto& n : e->session().document().nodes())
        if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && isBodyBlock(n))
            lines << t->text().toPlainText();
    return lines.join(QLatin1Char('\n'));
}

// --- Reload anchors ---

std::optional<ReloadAnchor> WysController::captureReloadAnchor() const
{
    auto* e = live();
    if (!e || e->isLoadingDocument())
        return std::nullopt;
    return zn::captureReloadAnchor(e->session().document(), e->session().composer().selection(), e->hasEditorFocus());
}

bool WysController::restoreReloadAnchor(const ReloadAnchor& anchor)
{
    auto* e = live();
    if (!e || e->isLoadingDocument())
        return false;
    if (!anchor.hadFocus)
        return true;
    const auto sel = resolveReloadSelection(e->session().document(), anchor.caretBlockIndex, anchor.selection);
    if (!sel)
        return true;
    e->ensureFocus();
    e->session().composer().setSelectionWithReason(sel);
    _lastSelection = sel;
    return true;
}

// --- Queries ---

bool WysController::editorHasFocus() const
{
    auto* e = live();
    return e && e->hasEditorFocus();
}

bool WysController::hasSelection() const
{
    auto* e = live();
    if (!e)
        return false;
    const auto& sel = e->session().composer().selection();
    return sel && !sel->isCollapsed();
}

QString WysController::getSelectedTextMultiNode() const
{
    auto* e = live();
    return e && e->view() ? e->view()->selectedText() : QString();
}

QStringList WysController::getDocumentNodeIds() const
{
    auto* e = live();
    QStringList ids;
    if (!e || e->isLoadingDocument())
        return ids;
    for (const auto& n : e->session().document().nodes())
        if (isBodyBlock(n))
            ids << n->id();
    return ids;
}

std::optional<QString> WysController::blockTypeOf(const QString& id) const
{
    auto* e = live();
    if (!e)
        return std::nullopt;
    const NodePtr n = e->session().document().nodeById(id);
    if (!n)
        return std::nullopt;
    const QVariant v = n->metadata().value(node_keys::kxBlockType);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

double WysController::scrollOffset() const
{
    auto* e = live();
    return e ? e->scrollOffset() : 0;
}

double WysController::contentHeight() const
{
    auto* e = live();
    return e ? e->contentHeight() : 0;
}

std::optional<QRectF> WysController::getBlockRect(const QString& id, bool isUpstream) const
{
    auto* e = live();
    if (!e || !e->view())
        return std::nullopt;
    const NodePtr n = e->session().document().nodeById(id);
    if (!n)
        return std::nullopt;
    // A text block starts at offset 0; a block node at its upstream or downstream edge.
    if (dynamic_cast<const TextNode*>(n.get()))
        return e->view()->rectForPosition(DocumentPosition::text(id, 0));
    return e->view()->rectForPosition(isUpstream ? DocumentPosition::upstream(id) : DocumentPosition::downstream(id));
}

std::optional<QString> WysController::findBlockIdAtViewportY(double y) const
{
    auto* e = live();
    if (!e || !e->view())
        return std::nullopt;
    const double c = y + e->scrollOffset();
    std::optional<QString> fallback, above;
    for (const auto& n : e->session().document().nodes()) {
        if (!isBodyBlock(n))
            continue;
        const auto r = e->view()->nodeRect(n->id());
        if (!r)
            continue;
        if (!fallback)
            fallback = n->id();
        if (c >= r->top() && c <= r->bottom())
            return n->id();
        if (c < r->top())
            break;
        above = n->id();
    }
    return above ? above : fallback;
}

} // namespace zn

#include "core/editor/ops/embedded_inserts.h"

#include "core/editor/codec/json_variant.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/ops/ops_internal.h"
#include "l10n/s.h"

#include <QUuid>

#include <cmath>

namespace zn {

using namespace ops;

namespace {

QString insertUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

NodePtr trailingParagraph(const QString& id) { return makeParagraph(id, AttributedText(kZwsp)); }

// An empty whiteboard: version 2, nothing on it, the view at the origin.
QVariant emptyCanvasData()
{
    OrderedJson j = {{"version", 2},
                     {"nodes", OrderedJson::array()},
                     {"edges", OrderedJson::array()},
                     {"decorations", OrderedJson::array()},
                     {"viewport", {{"x", 0}, {"y", 0}, {"zoom", 1}}}};
    return jsonToVariant(j);
}

const QStringList& knownPaperStyles()
{
    static const QStringList styles{"blank", "line", "grid", "dotgrid", "cornell", "todo", "cream", "kraft"};
    return styles;
}

} // namespace

void EmbeddedInserts::afterFrame(std::function<void()> work)
{
    auto& host = _ops.host();
    auto guarded = [ops = &_ops, work = std::move(work)] {
        if (ops->host().isMounted && !ops->host().isMounted())
            return;
        work();
    };
    if (host.afterNextFrame)
        host.afterNextFrame(std::move(guarded));
    else
        guarded();
}

std::optional<int> EmbeddedInserts::lastBodyIndex() const
{
    const MutableDocument& doc = const_cast<EditingOps&>(_ops).document();
    for (int i = doc.nodeCount() - 1; i >= 0; --i)
        if (!isVirtualNodeId(doc.nodeAt(i)->id()))
            return i;
    return std::nullopt;
}

std::optional<int> EmbeddedInserts::anchorIndex(bool fallBackToBodyEnd)
{
    const auto& sel = _ops.composer().selection();
    if (sel)
        return _ops.document().contains(sel->extent.nodeId) ? std::optional<int>(_ops.document().indexOf(sel->extent.nodeId))
                                                            : std::nullopt;
    if (!fallBackToBodyEnd)
        return std::nullopt;
    const auto last = lastBodyIndex();
    if (!last)
        return std::nullopt;
    const NodePtr node = _ops.document().nodeAt(*last);
    const DocumentPosition end = dynamic_cast<const TextNode*>(node.get())
                                     ? DocumentPosition::text(node->id(), static_cast<const TextNode&>(*node).text().length())
                                     : DocumentPosition::downstream(node->id());
    _ops.editor().execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(end),
                                                                   SelectionReason::userInteraction));
    return last;
}

void EmbeddedInserts::commonInsert(Kind kind, const NodeMetadata& metadata, const QString& text, const QString& tag,
                                   bool markDirty)
{
    const auto a = anchorIndex(kind != Kind::ref);
    if (!a)
        return;
    const QString trailingId = insertUuid();
    _ops.editor().execute(
        {std::make_shared<InsertNodeAtIndexRequest>(*a + 1, makeParagraph(insertUuid(), AttributedText(text), metadata)),
         std::make_shared<InsertNodeAtIndexRequest>(*a + 2, trailingParagraph(trailingId))});
    if (!_ops.restoring())
        _ops.pushSnapshot(tag);
    if (markDirty)
        _ops.mdDirty = true;
    if (_ops.host().rebuild)
        _ops.host().rebuild();
    afterFrame([ops = &_ops, trailingId, tag] {
        if (ops->document().contains(trailingId))
            ops->editor().execute(selectCaret(trailingId, 0));
        if (ops->host().requestFocus)
            ops->host().requestFocus();
        if (ops->host().emitDraftNow)
            ops->host().emitDraftNow(tag);
    });
}

void EmbeddedInserts::insertCanvasBlock()
{
    NodeMetadata m;
    m.set(node_keys::kxBlockType, QStringLiteral("canvas"));
    m.set(QStringLiteral("canvasData"), emptyCanvasData());
    commonInsert(Kind::canvas, m, kZwsp, QStringLiteral("insertCanvasBlock"), true);
}

void EmbeddedInserts::insertInkCanvasBlock(const InkCanvasContext& c)
{
    if (!c.inkStorageAvailable)
        return;
    const bool haveWidth = c.contentWidth && std::isfinite(*c.contentWidth) && *c.contentWidth > 0;
    const double width = haveWidth ? *c.contentWidth : (c.portraitWindow ? 1500.0 : 2000.0);
    const double height = c.portraitWindow ? width * 4 / 3 : width * 3 / 4;
    OrderedJson attrs = {{"width", width},
                         {"height", height},
                         {"paper_style", toStd(knownPaperStyles().contains(c.paperStyle) ? c.paperStyle
                                                                                         : QStringLiteral("dotgrid"))},
                         {"line_style", toStd(c.lineStyle)}};
    if (!c.lineColor.isEmpty())
        attrs["line_color"] = toStd(c.lineColor);
    attrs["line_height"] = kInkLineHeight;
    attrs["stroke_count"] = 0;
    attrs["active_layer_id"] = 0;
    attrs["page_mode"] = "auto";
    NodeMetadata m;
    m.set(node_keys::kxBlockType, QStringLiteral("ink_canvas"));
    m.set(QStringLiteral("kxInkCanvasAttrs"), jsonToVariant(attrs));
    commonInsert(Kind::ink, m, kZwsp, QStringLiteral("insertInkCanvasBlock"), true);
}

void EmbeddedInserts::insertDiagramBlock()
{
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("diagram")));
    m.set(node_keys::kxBlockType, QStringLiteral("diagram"));
    m.set(QStringLiteral("diagramLanguage"), QStringLiteral("mermaid"));
    commonInsert(Kind::diagram, m, QStringLiteral("graph TD\n    A[Start] --> B[End]"), QStringLiteral("insertDiagramBlock"),
                 false);
}

void EmbeddedInserts::insertRefBlock(const RefBlockRequest& r, const std::optional<QString>& resolvedNoteId)
{
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("ref_block")));
    m.set(node_keys::kxBlockType, QStringLiteral("ref_block"));
    m.set(QStringLiteral("ref_id"), insertUuid());
    m.set(QStringLiteral("ref_mode"), r.mode);
    m.set(QStringLiteral("target_note_id"), resolvedNoteId.value_or(r.targetTitle));
    if (!r.blockId.isEmpty())
        m.set(QStringLiteral("target_block_id"), r.blockId);
    m.set(QStringLiteral("ref_preview"), r.preview);
    m.set(QStringLiteral("target_title"), r.targetTitle);
    commonInsert(Kind::ref, m, r.displayText.isEmpty() ? r.targetTitle : r.displayText, QStringLiteral("insertRefBlock"),
                 false);
}

void EmbeddedInserts::insertFoldMarker()
{
    const auto a = anchorIndex(false);
    if (!a)
        return;
    _ops.editor().execute(std::make_shared<InsertNodeAtIndexRequest>(
        *a + 1, std::make_shared<KXCollapsibleBlockNode>(AttributedText(), insertUuid(), true, AttributedText())));
    if (_ops.host().rebuild)
        _ops.host().rebuild();
}

void EmbeddedInserts::insertHrBlock()
{
    const auto a = anchorIndex(false);
    if (!a)
        return;
    const QString rule(7, QChar(0x2015));
    AttributedText text(rule);
    text.addAttribution(NamedAttribution::get(QStringLiteral("hr_line")), 0, int(rule.size()) - 1);
    NodeMetadata m;
    m.set(node_keys::kxBlockType, QStringLiteral("hr"));
    _ops.editor().execute(std::make_shared<InsertNodeAtIndexRequest>(*a + 1, makeParagraph(insertUuid(), text, m)));
    _ops.ensureTrailingCaretParagraph();
    if (!_ops.restoring())
        _ops.pushSnapshot(QStringLiteral("insertHr"));
    if (_ops.host().emitDraftNow)
        _ops.host().emitDraftNow(QStringLiteral("insertHr"));
    if (_ops.host().rebuild)
        _ops.host().rebuild();
}

void EmbeddedInserts::insertTable(int columns, int rows)
{
    // A grid past these sizes is no longer usable in a note; it is made at the limit instead.
    constexpr int kInsertTableMaxRows = 500;
    constexpr int kInsertTableMaxColumns = 64;
    if (rows > kInsertTableMaxRows || columns > kInsertTableMaxColumns) {
        rows = std::min(rows, kInsertTableMaxRows);
        columns = std::min(columns, kInsertTableMaxColumns);
        if (_ops.host().toast)
            _ops.host().toast(S::tr(QStringLiteral("A new table has at most 500 rows and 64 columns."),
                                    QStringLiteral("新表格最多 500 行、64 列。")));
    }
    std::optional<DocumentSelection> sel = _ops.composer().selection();
    if (!sel && _ops.host().rememberedSelection) {
        sel = _ops.host().rememberedSelection();
        if (sel)
            _ops.editor().execute(std::make_shared<ChangeSelectionRequest>(*sel, SelectionReason::userInteraction));
    }
    if (!sel)
        return;
    MutableDocument& doc = _ops.document();
    const int a = doc.indexOf(sel->extent.nodeId);
    if (a < 0)
        return;
    // Recorded before the change, as every table mutation is.
    if (!_ops.restoring())
        _ops.pushSnapshot(QStringLiteral("insert_table"));
    auto table = KXTableNode::empty(std::max(rows, 1), std::max(columns, 1), _ops.newNodeId());
    const NodePtr anchor = doc.nodeAt(a);
    QString caretId;
    std::vector<EditRequestPtr> edits;
    const auto para = as<ParagraphNode>(anchor);
    if (para && kxBlockType(*para).isEmpty() && (para->text().isEmpty() || para->text().toPlainText() == kZwsp)) {
        caretId = _ops.newNodeId();
        edits.push_back(replace(anchor->id(), table));
        edits.push_back(std::make_shared<InsertNodeAtIndexRequest>(a + 1, trailingParagraph(caretId)));
    } else {
        edits.push_back(std::make_shared<InsertNodeAtIndexRequest>(a + 1, table));
        const NodePtr next = a + 1 < doc.nodeCount() ? doc.nodeAt(a + 1) : nullptr;
        if (!next || isVirtualNodeId(next->id())) {
            caretId = _ops.newNodeId();
            edits.push_back(std::make_shared<InsertNodeAtIndexRequest>(a + 2, trailingParagraph(caretId)));
        } else {
            caretId = next->id();
        }
    }
    _ops.editor().execute(edits);
    _ops.mdDirty = true;
    if (_ops.host().emitDraftNow)
        _ops.host().emitDraftNow(QStringLiteral("insert_table"));
    afterFrame([ops = &_ops, caretId] {
        const NodePtr node = ops->document().nodeById(caretId);
        if (!node)
            return;
        const DocumentPosition p = isEditableTextNode(*node) ? DocumentPosition::text(caretId, 0)
                                                             : DocumentPosition::upstream(caretId);
        ops->editor().execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(p),
                                                                       SelectionReason::userInteraction));
        if (ops->host().requestFocus)
            ops->host().requestFocus();
    });
}

void EmbeddedInserts::appendTodoSkeleton()
{
    MutableDocument& doc = _ops.document();
    for (const auto& n : doc.nodes())
        if (dynamic_cast<const TaskNode*>(n.get()))
            return;
    _ops.pushSnapshot(QStringLiteral("todoSkeleton"));
    std::vector<int> body;
    for (int i = 0; i < doc.nodeCount(); ++i)
        if (!isVirtualNodeId(doc.nodeAt(i)->id()))
            body.push_back(i);
    int at = doc.contains(kVirtualFooterId) ? doc.indexOf(kVirtualFooterId) : doc.nodeCount();
    std::vector<EditRequestPtr> edits;
    if (body.size() == 1) {
        const auto only = as<ParagraphNode>(doc.nodeAt(body.front()));
        if (only && kxBlockType(*only).isEmpty()
            && QString(only->text().toPlainText()).remove(kZwsp).trimmed().isEmpty()) {
            at = body.front();
            edits.push_back(std::make_shared<DeleteNodeRequest>(only->id()));
        }
    }
    QString first;
    for (int i = 0; i < 3; ++i) {
        const QString id = _ops.newNodeId();
        if (first.isEmpty())
            first = id;
        NodeMetadata m;
        m.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("task")));
        edits.push_back(std::make_shared<InsertNodeAtIndexRequest>(
            at + i, std::make_shared<TaskNode>(id, AttributedText(), false, 0, m)));
    }
    _ops.editor().execute(edits);
    _ops.ensureTrailingCaretParagraph();
    _ops.editor().execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition::text(first, 0)), SelectionReason::contentChange));
    if (_ops.host().emitDraftNow)
        _ops.host().emitDraftNow(QStringLiteral("todoSkeleton"));
    if (_ops.host().rebuild)
        _ops.host().rebuild();
}

} // namespace zn

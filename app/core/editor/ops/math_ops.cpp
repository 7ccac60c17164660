#include "core/editor/ops/math_ops.h"

#include "core/editor/ops/ops_internal.h"

#include <QUuid>

namespace zn {

using namespace ops;

namespace {

const QChar kMathMark(0x2066);

QString freshUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

NodePtr mathBlockNode(const QString& id, const QString& latex)
{
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("math_block")));
    m.set(node_keys::kxBlockType, QStringLiteral("math_block"));
    return makeParagraph(id, AttributedText(latex.isEmpty() ? kZwsp : latex), m);
}

} // namespace

bool MathOps::isMathBlock(const DocumentNode& node)
{
    return dynamic_cast<const ParagraphNode*>(&node)
           && (kxBlockType(node) == u"math_block" || blockTypeId(node) == u"math_block");
}

QString MathOps::singleLine(const QString& latex)
{
    QString out = latex;
    out.remove(QLatin1Char('\r'));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString MathOps::cleanInlineInput(const QString& latex)
{
    QString s = latex.trimmed();
    if (s.isEmpty())
        return QStringLiteral(" ");
    if (s.size() > 3 && s.startsWith(QLatin1String("$$")) && s.endsWith(QLatin1String("$$")))
        s = s.mid(2, s.size() - 4);
    else if (s.size() > 1 && s.startsWith(QLatin1Char('$')) && s.endsWith(QLatin1Char('$')))
        s = s.mid(1, s.size() - 2);
    else if (s.size() > 3 && s.startsWith(QLatin1String("\\(")) && s.endsWith(QLatin1String("\\)")))
        s = s.mid(2, s.size() - 4);
    return singleLine(s);
}

void MathOps::snapshotBefore(const QString& reason)
{
    // The history restores the snapshot taken before a change: without one, undo would go
    // back past this edit to an older one. A conversion takes one for both of its steps.
    if (!_ops.restoring() && !_converting)
        _ops.pushSnapshot(reason);
}

void MathOps::finish(const QString& reason)
{
    if (!_ops.restoring())
        _ops.pushSnapshot(reason);
    auto& host = _ops.host();
    if (host.rebuild && (!host.isMounted || host.isMounted()))
        host.rebuild();
    if (host.emitDraftNow)
        host.emitDraftNow(reason);
}

void MathOps::placeCaretAfterFrame(const QString& nodeId, int offset)
{
    auto place = [ops = &_ops, nodeId, offset] {
        if (ops->host().isMounted && !ops->host().isMounted())
            return;
        if (ops->document().contains(nodeId))
            ops->editor().execute(selectCaret(nodeId, offset));
    };
    if (_ops.host().afterNextFrame)
        _ops.host().afterNextFrame(place);
    else
        place();
}

void MathOps::insertMathInlineAtCaret(const QString& latex)
{
    const auto& sel = _ops.composer().selection();
    if (!sel || sel->base.nodeId != sel->extent.nodeId)
        return;
    const auto* b = asTextPosition(sel->base.nodePosition);
    const auto* e = asTextPosition(sel->extent.nodePosition);
    const auto node = _ops.document().nodeAs<TextNode>(sel->extent.nodeId);
    if (!b || !e || !node)
        return;
    const QString clean = cleanInlineInput(latex);
    AttributedText text = node->text();
    const int from = std::clamp(std::min(b->offset, e->offset), 0, text.length());
    const int to = std::clamp(std::max(b->offset, e->offset), 0, text.length());
    text.removeRegion(from, to);
    text.insertPlaceholder(from, std::make_shared<InlineMathPlaceholder>(clean));
    snapshotBefore(QStringLiteral("insertMathInline"));
    _ops.editor().execute({replace(node->id(), node->withText(text)), selectCaret(node->id(), from + 1)});
    finish(QStringLiteral("insertMathInline"));
}

void MathOps::replaceInlineMathContent(int offset, const QString& latex, const QString& nodeId)
{
    const auto node = _ops.document().nodeAs<TextNode>(nodeId);
    if (!node || !isEditableTextNode(*node))
        return;
    const AttributedText& old = node->text();
    const QString plain = old.toPlainText();
    if (offset >= 0 && offset < plain.size() && plain[offset] == AttributedText::kPlaceholderChar) {
        for (const auto& a : old.getAllAttributionsAt(offset)) {
            if (!dynamic_cast<const KxMathInlineAttribution*>(a.get()))
                continue;
            AttributedText text = old;
            text.removeAttribution(a, offset, offset);
            if (!latex.isEmpty())
                text.addAttribution(std::make_shared<KxMathInlineAttribution>(latex), offset, offset, true);
            snapshotBefore(QStringLiteral("editMathInline"));
            _ops.editor().execute(replace(nodeId, node->withText(text)));
            finish(QStringLiteral("editMathInline"));
            placeCaretAfterFrame(nodeId, std::min(offset + 1, text.length()));
            return;
        }
    }
    // The marked form: LaTeX between two U+2066 markers.
    const int open = int(plain.lastIndexOf(kMathMark, std::clamp(offset, 0, int(plain.size()) - 1)));
    if (open < 0)
        return;
    const int close = int(plain.indexOf(kMathMark, open + 1));
    if (close < 0)
        return;
    AttributedText text = old;
    // Spans of the old formula go with it; the rest move.
    text.removeRegion(open + 1, close);
    text.insertString(open + 1, latex);
    const int newClose = open + 1 + int(latex.size());
    addWithoutOverwriting(text, NamedAttribution::get(QStringLiteral("math_inline")), open, newClose);
    addWithoutOverwriting(text, NamedAttribution::get(QStringLiteral("inline_code_marker")), open, open);
    addWithoutOverwriting(text, NamedAttribution::get(QStringLiteral("inline_code_marker")), newClose, newClose);
    snapshotBefore(QStringLiteral("editMathInline"));
    _ops.editor().execute(replace(nodeId, node->withText(text)));
    finish(QStringLiteral("editMathInline"));
}

void MathOps::replaceInlineMathPlaceholderContent(int offset, const QString& latex, const QString& nodeId)
{
    const auto node = _ops.document().nodeAs<TextNode>(nodeId);
    if (!node || !isEditableTextNode(*node))
        return;
    if (!dynamic_cast<const InlineMathPlaceholder*>(node->text().placeholderAt(offset).get()))
        return;
    AttributedText text = node->text();
    text.removeRegion(offset, offset + 1);
    if (!latex.isEmpty())
        text.insertPlaceholder(offset, std::make_shared<InlineMathPlaceholder>(latex));
    snapshotBefore(QStringLiteral("editMathInlinePH"));
    _ops.editor().execute(replace(nodeId, node->withText(text)));
    finish(QStringLiteral("editMathInlinePH"));
    placeCaretAfterFrame(nodeId, std::min(offset + 1, text.length()));
}

void MathOps::insertBlockAt(int index, const QString& latex, const QString& reason)
{
    const QString blockId = freshUuid();
    const QString trailingId = freshUuid();
    snapshotBefore(reason);
    _ops.editor().execute({std::make_shared<InsertNodeAtIndexRequest>(index, mathBlockNode(blockId, latex)),
                           std::make_shared<InsertNodeAtIndexRequest>(
                               index + 1, makeParagraph(trailingId, AttributedText(kZwsp)))});
    if (!_ops.restoring())
        _ops.pushSnapshot(reason);
    auto& host = _ops.host();
    if (host.rebuild && (!host.isMounted || host.isMounted()))
        host.rebuild();
    auto after = [ops = &_ops, trailingId, reason] {
        if (ops->host().isMounted && !ops->host().isMounted())
            return;
        if (ops->document().contains(trailingId))
            ops->editor().execute(selectCaret(trailingId, 0));
        if (ops->host().requestFocus)
            ops->host().requestFocus();
        if (ops->host().emitDraftNow)
            ops->host().emitDraftNow(reason);
    };
    if (host.afterNextFrame)
        host.afterNextFrame(after);
    else
        after();
}

void MathOps::insertMathBlockNodeAtCaret(const QString& latex)
{
    const auto& sel = _ops.composer().selection();
    if (!sel)
        return;
    const int index = _ops.document().indexOf(sel->extent.nodeId);
    if (index < 0)
        return;
    insertBlockAt(index + 1, latex, QStringLiteral("insertMathBlock"));
}

void MathOps::insertBlockMathAtIndex(int index, const QString& latex)
{
    insertBlockAt(index, latex, QStringLiteral("convertToMathBlock"));
}

void MathOps::replaceBlockMathContent(const QString& latex, const QString& nodeId)
{
    const auto para = _ops.document().nodeAs<ParagraphNode>(nodeId);
    if (!para)
        return;
    snapshotBefore(QStringLiteral("editMathBlock"));
    _ops.editor().execute(replace(nodeId, mathBlockNode(nodeId, latex)));
    finish(QStringLiteral("editMathBlock"));
    auto after = [ops = &_ops, nodeId] {
        if (ops->host().isMounted && !ops->host().isMounted())
            return;
        if (const auto next = ops->document().nodeAfter(nodeId)) {
            const DocumentPosition start = dynamic_cast<const TextNode*>(next.get())
                                               ? DocumentPosition::text(next->id(), 0)
                                               : DocumentPosition::upstream(next->id());
            ops->editor().execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(start),
                                                                           SelectionReason::userInteraction));
        }
    };
    if (_ops.host().afterNextFrame)
        _ops.host().afterNextFrame(after);
    else
        after();
}

void MathOps::convertInlineMathToBlock(int offset, const QString& latex, const QString& nodeId)
{
    const auto node = _ops.document().nodeById(nodeId);
    const int index = _ops.document().indexOf(nodeId);
    if (!node || index < 0 || !isEditableTextNode(*node))
        return;
    snapshotBefore(QStringLiteral("convertToMathBlock"));
    _converting = true;
    _ops.editor().execute(std::make_shared<DeleteContentRequest>(
        DocumentRange{DocumentPosition::text(nodeId, offset), DocumentPosition::text(nodeId, offset + 1)}));
    insertBlockMathAtIndex(index + 1, latex);
    _converting = false;
}

void MathOps::convertInlinePlaceholderToBlock(int offset, const QString& latex, const QString& nodeId)
{
    const auto node = _ops.document().nodeById(nodeId);
    const int index = _ops.document().indexOf(nodeId);
    if (!node || index < 0 || !isEditableTextNode(*node))
        return;
    // The formula's position goes without a history step of its own: one undo brings the
    // inline formula back, never a paragraph that lost it with no block below.
    snapshotBefore(QStringLiteral("convertToMathBlock"));
    _converting = true;
    if (const auto t = _ops.document().nodeAs<TextNode>(nodeId)) {
        const QString plain = t->text().toPlainText();
        if (offset >= 0 && offset < plain.size() && plain[offset] == AttributedText::kPlaceholderChar)
            _ops.editor().execute(std::make_shared<DeleteContentRequest>(
                DocumentRange{DocumentPosition::text(nodeId, offset), DocumentPosition::text(nodeId, offset + 1)}));
    }
    insertBlockMathAtIndex(index + 1, latex);
    _converting = false;
}

void MathOps::convertBlockMathToInline(const QString& latex, const QString& nodeId)
{
    MutableDocument& doc = _ops.document();
    const int index = doc.indexOf(nodeId);
    if (index < 0)
        return;
    std::optional<DocumentPosition> target;
    const auto before = index > 0 ? doc.nodeAt(index - 1) : nullptr;
    const auto after = index + 1 < doc.nodeCount() ? doc.nodeAt(index + 1) : nullptr;
    // Text blocks only: not a rule, a code block or another formula.
    auto holdsText = [](const NodePtr& n) {
        return n && isEditableTextNode(*n) && kxBlockType(*n).isEmpty() && !isMathBlock(*n);
    };
    if (holdsText(before))
        target = DocumentPosition::text(before->id(), static_cast<const TextNode&>(*before).text().length());
    else if (holdsText(after))
        target = DocumentPosition::text(after->id(), 0);
    if (!target)
        return; // nowhere to put it inline: the formula stays a block
    snapshotBefore(QStringLiteral("insertMathInline"));
    _converting = true;
    _ops.editor().execute({std::make_shared<DeleteNodeRequest>(nodeId),
                           std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(*target),
                                                                    SelectionReason::userInteraction)});
    insertMathInlineAtCaret(latex);
    _converting = false;
}

} // namespace zn

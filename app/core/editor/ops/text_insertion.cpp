// Text inserted at the caret that does not come from the keyboard (toolbar symbols,
// plain-text paste).
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/ops/ops_internal.h"

namespace zn {

using namespace ops;

namespace {

// The text with start..end (end exclusive) replaced by inserted, spans and placeholders
// carried over: spans before the range stay, spans covering it grow or shrink with it,
// spans after it move; placeholders inside it go.
AttributedText replaceKeepingSpans(const AttributedText& old, int a, int b, const QString& inserted)
{
    const QString& s = old.toPlainText();
    const int n = int(inserted.size());
    const int d = n - (b - a);
    std::map<int, PlaceholderPtr> placeholders;
    for (const auto& [offset, ph] : old.placeholders()) {
        if (offset < a)
            placeholders[offset] = ph;
        else if (offset >= b)
            placeholders[offset + d] = ph;
    }
    AttributedText out = AttributedText::fromPlainText(s.left(a) + inserted + s.mid(b));
    for (const auto& [offset, ph] : placeholders) {
        out.removeRegion(offset, offset + 1);
        out.insertPlaceholder(offset, ph);
    }
    const int newLen = out.length();
    for (const auto& span : old.spans().spans()) {
        int s0 = span.start;
        int e0 = span.end;
        if (e0 < a) {
            // before the range: unchanged
        } else if (s0 >= a && s0 < b) {
            s0 = a;
            e0 = e0 < b ? a + n - 1 : e0 + d;
        } else if (s0 < a && e0 < b) {
            e0 = a + n - 1;
        } else if (s0 < a) {
            e0 = e0 + d;
        } else {
            s0 += d;
            e0 += d;
        }
        s0 = std::max(s0, 0);
        e0 = std::min(e0, newLen - 1);
        if (e0 < s0)
            continue;
        addWithoutOverwriting(out, span.attribution, s0, e0);
    }
    return out;
}

} // namespace

void EditingOps::insertCharacter(const QString& text)
{
    const auto& sel = composer().selection();
    std::shared_ptr<const ParagraphNode> para;
    int start = 0;
    int end = 0;
    if (sel && sel->base.nodeId == sel->extent.nodeId)
        para = document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (sel && para) {
        const auto* b = asTextPosition(sel->base.nodePosition);
        const auto* e = asTextPosition(sel->extent.nodePosition);
        if (!b || !e)
            return;
        start = std::min(b->offset, e->offset);
        end = std::max(b->offset, e->offset);
    } else if (sel && sel->base.nodeId != sel->extent.nodeId && (para = document().nodeAs<ParagraphNode>(sel->extent.nodeId))) {
        const auto* e = asTextPosition(sel->extent.nodePosition);
        start = end = e ? e->offset : 0;
    } else {
        if (sel && sel->base.nodeId == sel->extent.nodeId)
            if (const auto node = document().nodeAs<TextNode>(sel->extent.nodeId)) {
                insertCharacterInNonParagraphTextNode(*node, *sel, text);
                return;
            }
        para = as<ParagraphNode>(document().lastNode());
        if (!para)
            return;
        start = end = para->text().length();
    }
    const int len = para->text().length();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    const int caretOffset = start + int(text.size());
    const bool mdFlag = suppressMdPrefixAutoConvertOnce;
    const bool blockFlag = suppressBlockAutoConvertOnce;
    suppressMdPrefixAutoConvertOnce = false;
    suppressBlockAutoConvertOnce = false;
    if (!mdFlag || !blockFlag) {
        // The text setter reads the paragraph's stored form; spans are re-derived by it.
        const QString s = para->text().toPlainText();
        const QString next = s.left(start) + text + s.mid(end);
        if (para->text().spans().isEmpty() && para->text().placeholders().empty()) {
            setParagraphTextVia(*para, next, !mdFlag, !blockFlag, true, false, caretAt(para->id(), caretOffset));
        } else {
            // Formatted text would lose its spans through the stored-form route.
            insertTextPreservingAttributions(*para, caretOffset, end, text, start);
        }
    } else {
        insertTextPreservingAttributions(*para, caretOffset, end, text, start);
    }
    if (_host.requestFocus)
        _host.requestFocus();
}

void EditingOps::insertTextPreservingAttributions(const ParagraphNode& paragraph, int caretOffset, int end,
                                                  const QString& text, int start)
{
    if (!restoring())
        pushSnapshot(QStringLiteral("_insertCharPreserveAttrs"), false);
    const AttributedText next = replaceKeepingSpans(paragraph.text(), start, end, text);
    const QString id = paragraph.id();
    _editor.execute({replace(id, makeParagraph(id, next, paragraph.metadata())), selectCaret(id, caretOffset)});
    rebuild();
}

void EditingOps::insertCharacterInNonParagraphTextNode(const TextNode& node, const DocumentSelection& selection,
                                                       const QString& text)
{
    const auto* b = asTextPosition(selection.base.nodePosition);
    const auto* e = asTextPosition(selection.extent.nodePosition);
    if (!b || !e)
        return;
    const int len = node.text().length();
    const int start = std::clamp(std::min(b->offset, e->offset), 0, len);
    const int end = std::clamp(std::max(b->offset, e->offset), start, len);
    NodePtr rebuilt;
    const AttributedText next = replaceKeepingSpans(node.text(), start, end, text);
    if (const auto* l = dynamic_cast<const ListItemNode*>(&node))
        rebuilt = makeListItem(node.id(), l->type(), next, l->indent());
    else if (const auto* t = dynamic_cast<const TaskNode*>(&node))
        rebuilt = makeTask(node.id(), next, t->isComplete(), t->indent());
    else
        return;
    if (!restoring())
        pushSnapshot(QStringLiteral("_insertCharTextNode"), false);
    _editor.execute(replace(node.id(), rebuilt));
    composer().setSelectionWithReason(caretAt(node.id(), start + int(text.size())));
    rebuild();
    emitDraftNow(QStringLiteral("insertCharTextNode"));
    if (_host.requestFocus)
        _host.requestFocus();
}

} // namespace zn

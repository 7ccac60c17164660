// Enter in tasks, headings, quotes, code blocks, diagrams and image captions.
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/ops/ops_internal.h"

namespace zn {

using namespace ops;

bool EditingOps::imeIsComposingAt() const
{
    auto& c = const_cast<EditingOps*>(this)->composer();
    const auto& region = c.composingRegion();
    const auto& sel = c.selection();
    return region && sel && region->start.nodeId == sel->extent.nodeId;
}

bool EditingOps::snapshotOnEnter(bool controlOrMeta)
{
    if (imeIsComposingAt() || controlOrMeta)
        return false;
    pushSnapshot(QStringLiteral("enter"), true);
    const auto caret = textCaret(composer());
    if (!caret)
        return false;
    const auto task = document().nodeAs<TaskNode>(caret->nodeId);
    if (!task || task->text().isEmpty() || caret->offset != task->text().length())
        return false;
    const QString id = newNodeId();
    _editor.execute({std::make_shared<InsertNodeAfterNodeRequest>(task->id(), makeTask(id, {}, false, task->indent())),
                     selectCaret(id, 0)});
    return true;
}

bool EditingOps::splitHeadingOrQuoteOnEnter()
{
    if (imeIsComposingAt())
        return false;
    const auto& sel = composer().selection();
    if (!sel || !sel->isCollapsed())
        return false;
    const auto para = document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!para)
        return false;
    const auto level = headingLevelOf(*para);
    const bool quote = isParagraphQuote(*para);
    if (!level && !quote)
        return false;
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    if (!pos)
        return false;
    const AttributedText& text = para->text();
    const int o = std::clamp(pos->offset, 0, text.length());
    const NodeMetadata& m = para->metadata();
    const bool empty = isEffectivelyEmptyText(text.toPlainText());
    const QString id = para->id();

    if (quote && empty) {
        _editor.execute({replace(id, makeParagraph(id, {}, metadataWithout(m, {node_keys::blockType, node_keys::kxHeadingLevel}))),
                         selectCaret(id, 0)});
        dropHeadingBodyStylesFromComposerPreferences();
        return true;
    }
    if (!empty) {
        auto [left, right] = splitAttributedTextKeepingSpans(text, o);
        NodeMetadata m1 = m;
        NodeMetadata m2 = m;
        if (level) {
            m1.set(node_keys::kxHeadingLevel, *level);
            m1.remove(node_keys::blockType);
            m2.remove(node_keys::kxHeadingLevel);
            m2.remove(node_keys::blockType);
            removeAllHeadingBodyAttributions(right);
        }
        if (quote) {
            const auto bq = NamedAttribution::get(QStringLiteral("blockquote"));
            m1.setAttribution(node_keys::blockType, bq);
            m1.remove(node_keys::kxHeadingLevel);
            m2.setAttribution(node_keys::blockType, bq);
            m2.remove(node_keys::kxHeadingLevel);
        }
        const QString newId = newNodeId();
        _editor.execute({replace(id, makeParagraph(id, left, m1)),
                         std::make_shared<InsertNodeAfterNodeRequest>(id, makeParagraph(newId, right, m2)),
                         selectCaret(newId, 0)});
        if (level)
            dropHeadingBodyStylesFromComposerPreferences();
        return true;
    }
    // Empty heading: back to body text, keeping the other spans.
    AttributedText copy = cloneAttributedTextWithAllAttributions(text);
    removeAllHeadingBodyAttributions(copy);
    _editor.execute({replace(id, makeParagraph(id, copy, metadataWithout(m, {node_keys::kxHeadingLevel, node_keys::blockType}))),
                     selectCaret(id, 0)});
    dropHeadingBodyStylesFromComposerPreferences();
    return true;
}

bool EditingOps::isCaretInCodeOrDiagram() const
{
    if (imeIsComposingAt())
        return false;
    auto& c = const_cast<EditingOps*>(this)->composer();
    const auto& sel = c.selection();
    if (!sel || !sel->isCollapsed())
        return false;
    const auto para = const_cast<EditingOps*>(this)->document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!para)
        return false;
    const QString bt = blockTypeId(*para);
    const QString kx = kxBlockType(*para);
    return bt == u"code_block" || bt == u"diagram" || kx == u"code_block" || kx == u"diagram";
}

bool EditingOps::codeBlockOrDiagramEnter()
{
    const auto& sel = composer().selection();
    if (!sel || !sel->isCollapsed())
        return false;
    const auto para = document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    if (!para || !pos)
        return false;
    const QString bt = blockTypeId(*para);
    const QString kx = kxBlockType(*para);
    if (bt == u"code_block" || kx == u"code_block") {
        // The newline joins the code text; it carries what the character before it carries
        // so the code mark stays over the whole text.
        const int o = std::clamp(pos->offset, 0, para->text().length());
        AttributionSet attrs;
        if (para->text().length() > 0)
            attrs = para->text().getAllAttributionsAt(o > 0 ? o - 1 : 0);
        _editor.execute({std::make_shared<InsertTextRequest>(DocumentPosition::text(para->id(), o), QStringLiteral("\n"), attrs),
                         selectCaret(para->id(), o + 1)});
        return true;
    }
    if (bt == u"diagram" || kx == u"diagram") {
        if (const auto next = document().nodeAfter(para->id()))
            _editor.execute(std::make_shared<ChangeSelectionRequest>(
                DocumentSelection::collapsed(DocumentPosition{next->id(), next->beginningPosition()})));
        return true;
    }
    return false;
}

bool EditingOps::leaveImageCaption()
{
    const auto& sel = composer().selection();
    if (!sel || !sel->isCollapsed())
        return false;
    const auto caption = document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!caption || kxBlockType(*caption) != u"image_caption")
        return false;
    QString targetId;
    const auto next = as<ParagraphNode>(document().nodeAfter(caption->id()));
    if (next && kxBlockType(*next).isEmpty() && !isHrNode(*next)) {
        targetId = next->id();
    } else {
        targetId = newNodeId();
        if (!restoring())
            pushSnapshot(QStringLiteral("leaveImageCaption"), false);
        _editor.execute(std::make_shared<InsertNodeAfterNodeRequest>(
            caption->id(), makeParagraph(targetId, AttributedText(kZwsp))));
        rebuild();
        afterFrame([this] {
            if (mounted())
                emitDraftNow(QStringLiteral("leaveImageCaption"));
        });
    }
    _editor.execute(selectCaret(targetId, 0));
    return true;
}

} // namespace zn

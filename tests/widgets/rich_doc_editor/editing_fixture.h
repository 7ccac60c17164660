#pragma once
#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/snapshot_undo_history.h"
#include "utils/clock.h"
#include "view_test_support.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"

namespace zn::test {

inline NodePtr heading(const QString& id, const QString& text, int level)
{
    AttributedText t(text);
    if (!text.isEmpty())
        t.addAttribution(headingBodyAttrForLevel(level), 0, int(text.size()) - 1);
    NodeMetadata m;
    m.set(node_keys::kxHeadingLevel, level);
    return std::make_shared<ParagraphNode>(id, t, m);
}
inline NodePtr quote(const QString& id, const QString& text) { return para(id, text, QStringLiteral("blockquote")); }
inline NodePtr code(const QString& id, const QString& text)
{
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("code_block")));
    m.set(node_keys::kxBlockType, QStringLiteral("code_block"));
    return std::make_shared<ParagraphNode>(id, buildCodeBlockText(text), m);
}
inline NodePtr special(const QString& id, const QString& kx, const QString& text = QString(QChar(0x200B)))
{
    NodeMetadata m;
    m.set(node_keys::kxBlockType, kx);
    return std::make_shared<ParagraphNode>(id, AttributedText(text), m);
}
inline NodePtr bullet(const QString& id, const QString& text, int indent = 0)
{
    return ListItemNode::unordered(id, AttributedText(text), indent);
}
inline NodePtr numbered(const QString& id, const QString& text, int indent = 0)
{
    return ListItemNode::ordered(id, AttributedText(text), indent);
}
inline NodePtr task(const QString& id, const QString& text, bool done = false, int indent = 0)
{
    return std::make_shared<TaskNode>(id, AttributedText(text), done, indent);
}

// One line per node: its kind and its text, "|" where the caret stands. Kinds: P, H1-H6,
// Q (quote), CODE, HR and other special paragraphs by their block type, UL/OL + indent,
// T + indent (+ "x" when done), IMG.
inline QString describe(const MutableDocument& doc, const std::optional<DocumentSelection>& sel)
{
    QStringList out;
    for (const auto& n : doc.nodes()) {
        QString kind;
        if (auto p = std::dynamic_pointer_cast<const ParagraphNode>(n)) {
            const QString kx = p->metadata().string(node_keys::kxBlockType);
            const auto bt = p->metadata().attribution(node_keys::blockType);
            if (kx == u"code_block")
                kind = "CODE";
            else if (!kx.isEmpty())
                kind = kx.toUpper();
            else if (auto level = headingLevelOf(*p))
                kind = QStringLiteral("H%1").arg(*level);
            else if (bt && bt->id() == u"blockquote")
                kind = "Q";
            else
                kind = "P";
        } else if (auto l = std::dynamic_pointer_cast<const ListItemNode>(n)) {
            kind = (l->type() == ListItemType::ordered ? "OL" : "UL") + QString::number(l->indent());
        } else if (auto t = std::dynamic_pointer_cast<const TaskNode>(n)) {
            kind = "T" + QString::number(t->indent()) + (t->isComplete() ? "x" : "");
        } else {
            kind = n->nodeType();
        }
        QString text;
        if (auto t = std::dynamic_pointer_cast<const TextNode>(n)) {
            text = t->text().toPlainText();
            if (sel && sel->isCollapsed() && sel->extent.nodeId == n->id())
                if (const auto* pos = asTextPosition(sel->extent.nodePosition))
                    text.insert(std::clamp(pos->offset, 0, int(text.size())), u'|');
            text.replace(QChar(0x200B), u'~');
            out << kind + "'" + text + "'";
        } else {
            out << kind;
        }
    }
    return out.join(u' ');
}

// A shown, focused view with the editing operations and a real snapshot history.
struct EditingSession : ViewSession {
    SnapshotUndoHistory history;
    std::unique_ptr<RichEditingSession> editing;
    int titleFocused = 0;

    explicit EditingSession(const std::vector<NodePtr>& nodes, QSize size = {800, 600})
        : ViewSession(nodes, size), history(editor, Clock::system(), TimerSource::qt())
    {
        EditingHost host;
        host.focusTitleAtEnd = [this] {
            ++titleFocused;
            return doc.contains(kVirtualHeaderId);
        };
        editing = std::make_unique<RichEditingSession>(*view, &history, host);
    }
    EditingOps& ops() { return editing->ops(); }
    QString state() const { return describe(doc, composer.selection()); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace zn::test

// Backspace, Delete, Tab and Control+Enter for the program's block kinds.
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/ops/ops_internal.h"

#include <QRegularExpression>

namespace zn {

using namespace ops;

void EditingOps::selectWholeBlock(const QString& nodeId, int start, int end)
{
    _editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection{DocumentPosition::text(nodeId, start), DocumentPosition::text(nodeId, end)},
        SelectionReason::userInteraction));
    composer().preferences().clearStyles();
}

bool EditingOps::atomicDeletion(bool backspace)
{
    const auto caret = textCaret(composer());
    if (!caret)
        return false;
    const auto para = document().nodeAs<ParagraphNode>(caret->nodeId);
    if (!para)
        return false;
    if (isHrNode(*para)) {
        _editor.execute(std::make_shared<DeleteNodeRequest>(para->id()));
        return true;
    }
    const QString text = para->text().toPlainText();
    const int n = text.size();
    const int offset = std::clamp(caret->offset, 0, n);
    int x = -1;
    if (backspace && offset > 0)
        x = offset - 1;
    else if (!backspace && offset < n)
        x = offset;
    if (x >= 0) {
        static const QRegularExpression wiki(QStringLiteral("\\[\\[.*?\\]\\]"));
        static const QRegularExpression md(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
        for (const auto* re : {&wiki, &md}) {
            auto it = re->globalMatch(text);
            while (it.hasNext()) {
                const auto m = it.next();
                if (m.capturedStart() <= x && x < m.capturedEnd()) {
                    selectWholeBlock(para->id(), int(m.capturedStart()), int(m.capturedEnd()));
                    return true;
                }
            }
        }
        return false;
    }
    // A code, diagram or formula block whose source has text is edited like text: one key
    // must not throw the whole source away.
    const QString kx = kxBlockType(*para);
    const bool holdsSource = kx == u"code_block" || kx == u"diagram" || kx == u"math_block";
    const bool selfAtomic = isAtomicParagraphNode(*para) && !(holdsSource && !isEffectivelyEmptyText(text));
    if (backspace && offset == 0) {
        if (selfAtomic) {
            _editor.execute(std::make_shared<DeleteNodeRequest>(para->id()));
            return true;
        }
        const auto before = document().nodeBefore(para->id());
        if (!before)
            return false;
        if (before->id() == kVirtualHeaderId) {
            if (_host.focusTitleAtEnd)
                _host.focusTitleAtEnd();
            return true;
        }
        if (const auto p = as<ParagraphNode>(before); p && isAtomicParagraphNode(*p)) {
            _editor.execute(std::make_shared<DeleteNodeRequest>(p->id()));
            _editor.execute(selectCaret(para->id(), 0));
            return true;
        }
        return false;
    }
    if (!backspace && offset >= n) {
        if (selfAtomic) {
            _editor.execute(std::make_shared<DeleteNodeRequest>(para->id()));
            return true;
        }
        const auto after = document().nodeAfter(para->id());
        if (!after)
            return false;
        if (const auto p = as<ParagraphNode>(after); p && isAtomicParagraphNode(*p)) {
            _editor.execute(std::make_shared<DeleteNodeRequest>(p->id()));
            return true;
        }
    }
    return false;
}

bool EditingOps::isSelectionInImageCaption() const
{
    const auto& sel = const_cast<EditingOps*>(this)->composer().selection();
    if (!sel)
        return false;
    const auto p = const_cast<EditingOps*>(this)->document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    return p && kxBlockType(*p) == u"image_caption";
}

bool EditingOps::taskTabIndent(bool shift)
{
    if (ghostTabConsumed) {
        ghostTabConsumed = false;
        return true;
    }
    const auto caret = textCaret(composer());
    if (!caret)
        return false;
    const NodePtr node = document().nodeById(caret->nodeId);
    auto newIndent = [shift](int indent) { return std::clamp(indent + (shift ? -1 : 1), 0, 99); };
    if (const auto task = as<TaskNode>(node)) {
        const int indent = newIndent(task->indent());
        if (indent != task->indent())
            _editor.execute(replace(task->id(), makeTask(task->id(), task->text(), task->isComplete(), indent)));
        return true;
    }
    if (const auto item = as<ListItemNode>(node)) {
        const int indent = newIndent(item->indent());
        if (indent != item->indent())
            _editor.execute(replace(item->id(), makeListItem(item->id(), item->type(), item->text(), indent)));
        return true;
    }
    if (as<ParagraphNode>(node) && !shift) {
        _editor.execute(std::make_shared<InsertTextRequest>(DocumentPosition::text(node->id(), caret->offset),
                                                            QStringLiteral("    ")));
        return true;
    }
    return false;
}

bool EditingOps::listTaskBackspace()
{
    const auto caret = textCaret(composer());
    if (!caret || caret->offset != 0)
        return false;
    const NodePtr node = document().nodeById(caret->nodeId);
    if (const auto task = as<TaskNode>(node)) {
        if (task->indent() == 0)
            _editor.execute(replace(task->id(), makeParagraph(task->id(), task->text())));
        else
            _editor.execute(replace(task->id(), makeTask(task->id(), task->text(), task->isComplete(), task->indent() - 1)));
        return true;
    }
    if (const auto item = as<ListItemNode>(node)) {
        if (item->indent() == 0)
            _editor.execute(replace(item->id(), makeParagraph(item->id(), item->text())));
        else
            _editor.execute(replace(item->id(), makeListItem(item->id(), item->type(), item->text(), item->indent() - 1)));
        return true;
    }
    return false;
}

bool EditingOps::imageCaptionBackspace()
{
    const auto caret = textCaret(composer());
    if (!caret || caret->offset != 0)
        return false;
    const auto caption = document().nodeAs<ParagraphNode>(caret->nodeId);
    if (!caption || kxBlockType(*caption) != u"image_caption")
        return false;
    const QString t = caption->text().toPlainText();
    if (!t.isEmpty() && t != kZwsp)
        return true;
    std::vector<EditRequestPtr> batch{std::make_shared<DeleteNodeRequest>(caption->id())};
    if (const auto image = as<ImageNode>(document().nodeBefore(caption->id())))
        batch.push_back(std::make_shared<ChangeSelectionRequest>(
            DocumentSelection::collapsed(DocumentPosition::upstream(image->id())), SelectionReason::userInteraction));
    _editor.execute(batch);
    return true;
}

bool EditingOps::toggleTaskCompletionAtCaret()
{
    const auto& sel = composer().selection();
    if (!sel || !sel->isCollapsed())
        return false;
    const auto task = document().nodeAs<TaskNode>(sel->extent.nodeId);
    if (!task)
        return false;
    _editor.execute(replace(task->id(), task->withComplete(!task->isComplete())));
    return true;
}

} // namespace zn

#include "widgets/rich_doc_editor/keyboard_action.h"

#include "core/editor/default_edit_commands.h"
#include "widgets/rich_doc_editor/document_view.h"

namespace zn {

namespace {

bool isPress(const QKeyEvent& e) { return e.type() == QEvent::KeyPress; }

bool hasCommand(const QKeyEvent& e) { return e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier); }

// Printable text a key press types (AltGr combinations count; Control ones do not).
bool typesText(const QKeyEvent& e)
{
    const QString t = e.text();
    if (t.isEmpty())
        return false;
    const auto mods = e.modifiers();
    const bool altGr = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !altGr)
        return false;
    for (QChar c : t)
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    return true;
}

} // namespace

std::vector<KeyboardAction> standardKeyboardActions(DocumentView& view)
{
    DocumentView* v = &view;
    std::vector<KeyboardAction> actions;

    // Clipboard and select all.
    actions.push_back([v](EditContext&, const QKeyEvent& e) {
        if (!isPress(e))
            return ExecutionInstruction::continueExecution;
        if (e.matches(QKeySequence::SelectAll))
            v->selectAll();
        else if (e.matches(QKeySequence::Copy))
            v->copySelection();
        else if (e.matches(QKeySequence::Cut))
            v->cutSelection();
        else if (e.matches(QKeySequence::Paste))
            v->paste();
        else
            return ExecutionInstruction::continueExecution;
        return ExecutionInstruction::haltExecution;
    });

    // Enter splits the block (through the input path, like an input method's newline);
    // Shift+Enter breaks the line inside the block.
    actions.push_back([v](EditContext& c, const QKeyEvent& e) {
        if (!isPress(e) || (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) || hasCommand(e)
            || (e.modifiers() & Qt::AltModifier))
            return ExecutionInstruction::continueExecution;
        const auto& sel = c.composer.selection();
        if (!sel)
            return ExecutionInstruction::continueExecution;
        if (e.modifiers() & Qt::ShiftModifier) {
            if (!sel->isCollapsed())
                v->deleteBackward();
            const auto& caret = c.composer.selection();
            if (caret && c.document.nodeAs<TextNode>(caret->extent.nodeId))
                c.editor.execute(std::make_shared<InsertTextRequest>(
                    caret->extent, QStringLiteral("\n"), c.composer.preferences().currentAttributions()));
            return ExecutionInstruction::haltExecution;
        }
        // Enter in an empty list item or task ends the list.
        if (sel->isCollapsed()) {
            const QString id = sel->extent.nodeId;
            auto asParagraph = [&](const TextNode& n) {
                c.editor.execute(std::make_shared<ReplaceNodeRequest>(
                    id, std::make_shared<ParagraphNode>(id, n.text(), n.metadata())));
            };
            if (auto l = c.document.nodeAs<ListItemNode>(id); l && l->text().isEmpty()) {
                asParagraph(*l);
                return ExecutionInstruction::haltExecution;
            }
            if (auto t = c.document.nodeAs<TaskNode>(id); t && t->text().isEmpty()) {
                asParagraph(*t);
                return ExecutionInstruction::haltExecution;
            }
        }
        v->typeText(QStringLiteral("\n"));
        return ExecutionInstruction::haltExecution;
    });

    // Backspace and Delete.
    actions.push_back([v](EditContext&, const QKeyEvent& e) {
        if (!isPress(e))
            return ExecutionInstruction::continueExecution;
        const MoveUnit unit = (e.modifiers() & Qt::ControlModifier) ? MoveUnit::word : MoveUnit::character;
        if (e.key() == Qt::Key_Backspace) {
            v->deleteBackward(unit);
            return ExecutionInstruction::haltExecution;
        }
        if (e.key() == Qt::Key_Delete) {
            v->deleteForward(unit);
            return ExecutionInstruction::haltExecution;
        }
        return ExecutionInstruction::continueExecution;
    });

    // Caret moves.
    actions.push_back([v](EditContext&, const QKeyEvent& e) {
        if (!isPress(e))
            return ExecutionInstruction::continueExecution;
        const bool shift = e.modifiers() & Qt::ShiftModifier;
        const bool ctrl = e.modifiers() & Qt::ControlModifier;
        if (e.modifiers() & Qt::AltModifier)
            return ExecutionInstruction::continueExecution;
        const MoveUnit unit = ctrl ? MoveUnit::word : MoveUnit::character;
        switch (e.key()) {
        case Qt::Key_Left:
            v->moveCaret(MoveDirection::left, unit, shift);
            break;
        case Qt::Key_Right:
            v->moveCaret(MoveDirection::right, unit, shift);
            break;
        case Qt::Key_Up:
            v->moveCaret(MoveDirection::up, MoveUnit::line, shift);
            break;
        case Qt::Key_Down:
            v->moveCaret(MoveDirection::down, MoveUnit::line, shift);
            break;
        case Qt::Key_Home:
            v->moveCaret(ctrl ? MoveDirection::documentStart : MoveDirection::lineStart, MoveUnit::line, shift);
            break;
        case Qt::Key_End:
            v->moveCaret(ctrl ? MoveDirection::documentEnd : MoveDirection::lineEnd, MoveUnit::line, shift);
            break;
        case Qt::Key_PageUp:
            v->moveCaret(MoveDirection::pageUp, MoveUnit::line, shift);
            break;
        case Qt::Key_PageDown:
            v->moveCaret(MoveDirection::pageDown, MoveUnit::line, shift);
            break;
        default:
            return ExecutionInstruction::continueExecution;
        }
        return ExecutionInstruction::haltExecution;
    });

    // Typed characters.
    actions.push_back([v](EditContext& c, const QKeyEvent& e) {
        if (!isPress(e) || !typesText(e) || !c.composer.selection())
            return ExecutionInstruction::continueExecution;
        v->typeText(e.text());
        return ExecutionInstruction::haltExecution;
    });
    return actions;
}

} // namespace zn

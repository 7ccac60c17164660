#include "widgets/rich_doc_editor/editor_keyboard_chain.h"

#include "core/editor/ops/editing_ops.h"
#include "widgets/rich_doc_editor/editor_key_handler.h"

#include <memory>

namespace zn {

namespace {

using I = ExecutionInstruction;

bool isDown(const QKeyEvent& e) { return e.type() == QEvent::KeyPress; }
bool isEnterKey(const QKeyEvent& e) { return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter; }
Qt::KeyboardModifiers mods(const QKeyEvent& e) { return e.modifiers() & ~Qt::KeypadModifier; }
bool plain(const QKeyEvent& e) { return mods(e) == Qt::NoModifier; }
I haltIf(bool consumed) { return consumed ? I::haltExecution : I::continueExecution; }

// Key combinations the framework must not act on; the key handler did what they mean.
bool ignoredCombination(const QKeyEvent& e)
{
    struct Combo {
        int key;
        Qt::KeyboardModifiers mods;
    };
    static const Combo combos[] = {
        {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Enter, Qt::ControlModifier},
        {Qt::Key_Return, Qt::MetaModifier},
        {Qt::Key_Enter, Qt::MetaModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Z, Qt::MetaModifier},
        {Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier},
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_C, Qt::MetaModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_V, Qt::MetaModifier},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier},
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_Y, Qt::MetaModifier},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier},
    };
    const auto m = mods(e);
    for (const auto& c : combos)
        if (c.key == e.key() && c.mods == m)
            return true;
    return false;
}

} // namespace

std::vector<KeyboardAction> editorKeyboardChain(EditingOps& ops, EditorKeyHandler& handler)
{
    auto handled = std::make_shared<bool>(false);
    EditingOps* o = &ops;
    EditorKeyHandler* h = &handler;
    std::vector<KeyboardAction> chain;

    // The key handler sees every event first.
    chain.push_back([h, handled](EditContext&, const QKeyEvent& e) {
        *handled = h->onKeyEvent(e);
        return I::continueExecution;
    });
    // Raw links, rules and block placeholders go whole.
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || (e.key() != Qt::Key_Backspace && e.key() != Qt::Key_Delete))
            return I::continueExecution;
        return haltIf(o->atomicDeletion(e.key() == Qt::Key_Backspace));
    });
    // Enter: snapshot (and a new task after a non-empty one).
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !isEnterKey(e))
            return I::continueExecution;
        return haltIf(o->snapshotOnEnter(e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    });
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !isEnterKey(e) || !plain(e))
            return I::continueExecution;
        return haltIf(o->splitHeadingOrQuoteOnEnter());
    });
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !isEnterKey(e) || !plain(e))
            return I::continueExecution;
        return haltIf(o->isCaretInCodeOrDiagram());
    });
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !isEnterKey(e) || !plain(e) || o->imeIsComposingAt())
            return I::continueExecution;
        return haltIf(o->leaveImageCaption());
    });
    // Tab does nothing in an image caption.
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || (e.key() != Qt::Key_Tab && e.key() != Qt::Key_Backtab))
            return I::continueExecution;
        return haltIf(o->isSelectionInImageCaption());
    });
    // Tab and Shift+Tab indent lists and tasks; Tab types four spaces in a paragraph.
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || (e.key() != Qt::Key_Tab && e.key() != Qt::Key_Backtab))
            return I::continueExecution;
        const bool shift = e.key() == Qt::Key_Backtab || (e.modifiers() & Qt::ShiftModifier);
        return haltIf(o->taskTabIndent(shift));
    });
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || e.key() != Qt::Key_Backspace)
            return I::continueExecution;
        return haltIf(o->listTaskBackspace());
    });
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || e.key() != Qt::Key_Backspace)
            return I::continueExecution;
        return haltIf(o->imageCaptionBackspace());
    });
    // Control or Meta + Enter ticks a task.
    chain.push_back([o](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !isEnterKey(e) || !(e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return I::continueExecution;
        return haltIf(o->toggleTaskCompletionAtCaret());
    });
    chain.push_back([](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !ignoredCombination(e))
            return I::continueExecution;
        return I::blocked;
    });
    // A key the handler performed produces no text of the framework's own.
    chain.push_back([handled](EditContext&, const QKeyEvent& e) {
        if (!isDown(e) || !*handled)
            return I::continueExecution;
        return I::haltExecution;
    });
    return chain;
}

} // namespace zn

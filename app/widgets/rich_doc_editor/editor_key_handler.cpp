#include "widgets/rich_doc_editor/editor_key_handler.h"

#include "core/editor/ops/editing_ops.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>

namespace zn {

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

EditorKeyHandler::EditorKeyHandler(EditingOps& ops, DocumentView& view, KeyHandlerHost host)
    : _ops(ops), _view(view), _host(std::move(host))
{
    if (_host.baseFontSize)
        _fontSize = std::clamp(_host.baseFontSize(), kMinFontSize, kMaxFontSize);
}

void EditorKeyHandler::scheduleSnapshot(const QString& tag)
{
    QPointer<DocumentView> view(&_view);
    EditingOps* ops = &_ops;
    QMetaObject::invokeMethod(
        &_view,
        [view, ops, tag] {
            if (view && !ops->restoring())
                ops->pushSnapshot(tag, true);
        },
        Qt::QueuedConnection);
}

bool EditorKeyHandler::zoom(double target, const char* tag)
{
    zoomTo(target, tag);
    return true;
}

bool EditorKeyHandler::zoomTo(double target, const char* tag)
{
    const double next = std::clamp(target, kMinFontSize, kMaxFontSize);
    if (next == _fontSize)
        return false;
    _fontSize = next;
    qCDebug(lcEditor).noquote() << QStringLiteral("[WYS] %1 font=%2").arg(QLatin1String(tag)).arg(next, 0, 'f', 1);
    if (_host.fontSizeChanged)
        _host.fontSizeChanged(next);
    return true;
}

bool EditorKeyHandler::zoomReset() { return zoomTo(_host.baseFontSize ? _host.baseFontSize() : 16.0, "ZoomReset"); }

bool EditorKeyHandler::performsKey(const QKeyEvent& e)
{
    const int key = e.key();
    const auto mods = e.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool meta = mods & Qt::MetaModifier;
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ctrl && !alt && !meta)
        return true; // the keyboard chain's indent
    if (key == Qt::Key_I && shift && (ctrl || meta))
        return true;
    if (!ctrl || meta)
        return false;
    switch (key) {
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_Q:
    case Qt::Key_T:
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        return true;
    case Qt::Key_Plus:
        return e.modifiers() & Qt::KeypadModifier;
    case Qt::Key_A:
    case Qt::Key_C:
        return !shift;
    case Qt::Key_8:
    case Qt::Key_Asterisk:
    case Qt::Key_7:
    case Qt::Key_Ampersand:
    case Qt::Key_L:
    case Qt::Key_E:
    case Qt::Key_R:
        return shift;
    default:
        return key >= Qt::Key_0 && key <= Qt::Key_6 && (alt || key == Qt::Key_0);
    }
}

bool EditorKeyHandler::formattingShortcut(const QKeyEvent& e, bool ctrl, bool shift, bool alt)
{
    if (!ctrl)
        return false;
    const int key = e.key();
    const bool backquote = key == Qt::Key_QuoteLeft || (shift && key == Qt::Key_AsciiTilde);
    if (backquote && !shift) {
        _ops.toggleInlineAttribution(NamedAttribution::get(QStringLiteral("inline_code")));
        return true;
    }
    if (key == Qt::Key_Q) {
        _ops.toggleBlockquoteNode();
        return true;
    }
    if (shift && (key == Qt::Key_8 || key == Qt::Key_Asterisk)) {
        _ops.toggleUnorderedListNode();
        return true;
    }
    if (shift && (key == Qt::Key_7 || key == Qt::Key_Ampersand)) {
        _ops.toggleOrderedListNode();
        return true;
    }
    if (key == Qt::Key_T) {
        _ops.toggleTaskNode();
        return true;
    }
    if (backquote && shift) {
        _ops.toggleCodeBlockNode();
        return true;
    }
    if (shift && key == Qt::Key_L) {
        _ops.setBlockAlign(QStringLiteral("left"));
        return true;
    }
    if (shift && key == Qt::Key_E) {
        _ops.setBlockAlign(QStringLiteral("center"));
        return true;
    }
    if (shift && key == Qt::Key_R) {
        _ops.setBlockAlign(QStringLiteral("right"));
        return true;
    }
    if (shift && key == Qt::Key_A)
        return false;
    if (alt && key >= Qt::Key_0 && key <= Qt::Key_6) {
        _ops.safeHeading(key - Qt::Key_0);
        return true;
    }
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_Equal || (keypad && key == Qt::Key_Plus))
        return zoom(_fontSize + 1.0, "ZoomIn");
    if (key == Qt::Key_Minus)
        return zoom(_fontSize - 1.0, "ZoomOut");
    if (key == Qt::Key_0 && !alt)
        return zoom(_host.baseFontSize ? _host.baseFontSize() : 16.0, "ZoomReset");
    return false;
}

bool EditorKeyHandler::onKeyEvent(const QKeyEvent& e)
{
    const bool press = e.type() == QEvent::KeyPress;
    const int key = e.key();
    // 1. Modifier tracking, whatever has focus.
    if (!e.isAutoRepeat()) {
        if (key == Qt::Key_Control)
            _ctrlHeld = press;
        if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
            _metaHeld = press;
        if (_host.hoveringLink && _host.hoveringLink()) {
            const bool hand = _ctrlHeld || _metaHeld;
            if (hand != _handCursor && _host.setLinkCursor) {
                _handCursor = hand;
                _host.setLinkCursor(hand);
            }
        }
    }
    // 2. Escape closes the link preview.
    if (press && key == Qt::Key_Escape && _host.linkPreviewShown && _host.linkPreviewShown()) {
        if (_host.dismissLinkPreview)
            _host.dismissLinkPreview();
        return true;
    }
    // 3. Only fresh key presses of the focused editor.
    if (!press || e.isAutoRepeat() || !_view.hasFocus())
        return false;
    const auto mods = e.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool meta = mods & Qt::MetaModifier;
    // 4. Escape.
    if (key == Qt::Key_Escape) {
        if (_host.selectionToolbarShown && _host.selectionToolbarShown()) {
            if (_host.removeSelectionToolbar)
                _host.removeSelectionToolbar();
            return true;
        }
        if (_ops.formatPainter().armed()) {
            _ops.formatPainter().disarm();
            qCDebug(lcEditor) << "[FormatPainter] Disarmed by Escape";
            return true;
        }
        if (_ops.leaveImageCaption())
            return true;
    }
    // 5. Pen mode.
    if (key == Qt::Key_I && shift && (ctrl || meta)) {
        if (_host.togglePenMode)
            _host.togglePenMode();
        return true;
    }
    _lastKeyAtMs = QDateTime::currentMSecsSinceEpoch();
    // 8. Ghost text.
    if (_host.ghostTextVisible && _host.ghostTextVisible()) {
        if (key == Qt::Key_Tab && !ctrl && !meta && !alt) {
            if (_host.acceptGhostText)
                _host.acceptGhostText();
            _ops.ghostTabConsumed = true;
            return true;
        }
        if (_host.dismissGhostText)
            _host.dismissGhostText();
    }
    if (_host.restartGhostTimer)
        _host.restartGhostTimer();
    // 9, 10. Undo and redo.
    const bool undoKey = ctrl && !shift && key == Qt::Key_Z;
    const bool redoKey = (ctrl && key == Qt::Key_Y) || (ctrl && shift && key == Qt::Key_Z);
    if (undoKey || redoKey) {
        if (_ops.suppressEditorCaret())
            return false;
        const auto& router = undoKey ? _host.routeUndo : _host.routeRedo;
        if (router && router())
            return true;
        _view.commitComposition();
        if (const auto& run = undoKey ? _host.undo : _host.redo)
            run();
        return true;
    }
    // 11. Plain Enter.
    if (isEnter(key) && !ctrl && !shift && !alt) {
        if (_ops.isCaretInsideMathSpan()) {
            qCDebug(lcEditor) << "[WYS] Enter inside an inline formula left alone";
            return false;
        }
        if (_ops.codeBlockOrDiagramEnter())
            return true;
        EditingOps* ops = &_ops;
        QPointer<DocumentView> view(&_view);
        QMetaObject::invokeMethod(
            &_view,
            [ops, view] {
                if (view)
                    ops->clearInlineFormattingOnEmptyNewParagraph();
            },
            Qt::QueuedConnection);
        if (_ops.smartListEnter()) {
            qCDebug(lcEditor) << "[WYS] soft list Enter";
            return true;
        }
    }
    // 12. Formatting shortcuts.
    if (formattingShortcut(e, ctrl, shift, alt))
        return true;
    // 13. The remaining keys.
    if (!ctrl) {
        if (isEnter(key))
            scheduleSnapshot(QStringLiteral("enter"));
        else if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
            scheduleSnapshot(QStringLiteral("backspace/delete"));
        return false;
    }
    if (key == Qt::Key_C && !shift) {
        if (_ops.suppressEditorCaret() || !_view.hasFocus())
            return false;
        _host.copy ? _host.copy() : _view.copySelection();
        return true;
    }
    if (key == Qt::Key_X) {
        if (_ops.suppressEditorCaret())
            return false;
        _ops.mdDirty = true;
        if (_host.cut) {
            _host.cut();
            return true;
        }
        if (_host.beforeCut)
            _host.beforeCut();
        _ops.pushSnapshot(QStringLiteral("cut"), true);
        return false; // the framework cuts
    }
    if (key == Qt::Key_V) {
        if (_ops.suppressEditorCaret())
            return false;
        if (shift)
            _host.pasteAsPlainText ? _host.pasteAsPlainText() : _view.paste();
        else
            _host.paste ? _host.paste() : _view.paste();
        return true;
    }
    if (key == Qt::Key_A) {
        if (_ops.suppressEditorCaret())
            return false;
        _ops.selectAllBody();
        return true;
    }
    return false;
}

} // namespace zn

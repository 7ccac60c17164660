#pragma once
#include <QString>

#include <functional>

class QKeyEvent;

namespace zn {

class DocumentView;
class EditingOps;

// What the key handler needs of the editor around it. Empty callbacks do nothing (and the
// routers answer "not handled").
struct KeyHandlerHost {
    std::function<void()> togglePenMode;
    // Page ink (pen mode) or decorations took the undo / redo.
    std::function<bool()> routeUndo;
    std::function<bool()> routeRedo;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<double()> baseFontSize;
    std::function<void(double)> fontSizeChanged;
    // Clipboard: copy the selection, paste (full pipeline), paste as plain text.
    std::function<void()> copy;
    std::function<void()> paste;
    std::function<void()> pasteAsPlainText;
    // Before the framework cuts: mark the draft dirty and take the "cut" snapshot.
    std::function<void()> beforeCut;
    // The editor's own cut (it takes its snapshot); empty: the framework cuts.
    std::function<void()> cut;
    std::function<bool()> selectionToolbarShown;
    std::function<void()> removeSelectionToolbar;
    std::function<bool()> linkPreviewShown;
    std::function<void()> dismissLinkPreview;
    std::function<bool()> hoveringLink;
    std::function<void(bool handCursor)> setLinkCursor;
    std::function<bool()> ghostTextVisible;
    std::function<void()> acceptGhostText;
    std::function<void()> dismissGhostText;
    std::function<void()> restartGhostTimer;
};

// The editor's own handling of a key before its keyboard-action chain: modifier tracking,
// Escape, pen mode, undo and redo routing, Enter in code blocks, diagrams and soft lists,
// the block and inline formatting keys, font zoom, clipboard keys and select all.
// onKeyEvent answers whether it handled the key; a handled key produces no text, but the
// chain still sees the event. The handler and the ops must belong to the same view.
class EditorKeyHandler {
public:
    EditorKeyHandler(EditingOps& ops, DocumentView& view, KeyHandlerHost host = {});

    // Key press (with auto-repeat) and key release events.
    bool onKeyEvent(const QKeyEvent& event);

    // Keys the handler performs when its editor has focus: the editor claims them before
    // window shortcuts bound to the same keys act.
    static bool performsKey(const QKeyEvent& event);

    // Font zoom as the keys do it; answer whether the size changed.
    bool zoomIn() { return zoomTo(_fontSize + 1.0, "ZoomIn"); }
    bool zoomOut() { return zoomTo(_fontSize - 1.0, "ZoomOut"); }
    bool zoomReset();

    double runtimeFontSize() const { return _fontSize; }
    void setRuntimeFontSize(double size) { _fontSize = size; }
    bool ctrlHeld() const { return _ctrlHeld; }
    bool metaHeld() const { return _metaHeld; }
    qint64 lastKeyAtMs() const { return _lastKeyAtMs; }

    static constexpr double kMinFontSize = 2.0;
    static constexpr double kMaxFontSize = 128.0;

private:
    bool formattingShortcut(const QKeyEvent& event, bool ctrl, bool shift, bool alt);
    bool zoom(double target, const char* tag);
    bool zoomTo(double target, const char* tag);
    void scheduleSnapshot(const QString& tag);

    EditingOps& _ops;
    DocumentView& _view;
    KeyHandlerHost _host;
    double _fontSize = 16.0;
    bool _ctrlHeld = false;
    bool _metaHeld = false;
    bool _handCursor = false;
    qint64 _lastKeyAtMs = 0;
};

} // namespace zn

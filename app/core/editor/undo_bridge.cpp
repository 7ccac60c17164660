#include "core/editor/undo_bridge.h"

namespace zn {

void UndoCommandState::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    _listeners.notify();
}

void UndoCommandState::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    _listeners.notify();
}

PlatformUndoService::PlatformUndoService(bool chinese)
    : _undo(chinese ? QStringLiteral("撤销") : QStringLiteral("Undo")),
      _redo(chinese ? QStringLiteral("重做") : QStringLiteral("Redo"))
{
}

void PlatformUndoService::setClient(Client* client)
{
    _client = client;
    publish(client ? client->undoState() : UndoState{});
}

void PlatformUndoService::releaseClient(Client* client)
{
    if (_client != client || !client)
        return;
    _client = nullptr;
    publish({});
}

void PlatformUndoService::publish(const UndoState& state)
{
    _undo.setEnabled(state.canUndo);
    _redo.setEnabled(state.canRedo);
}

void PlatformUndoService::triggerUndo()
{
    if (_client)
        _client->handleUndo();
}

void PlatformUndoService::triggerRedo()
{
    if (_client)
        _client->handleRedo();
}

EditorUndoBridge::EditorUndoBridge(SnapshotUndoHistory& history, PlatformUndoService& service, Hooks hooks)
    : _history(history), _service(service), _hooks(std::move(hooks))
{
    _listener = _history.addStateListener([this] { refresh(); });
}

EditorUndoBridge::~EditorUndoBridge()
{
    _history.removeStateListener(_listener);
    _service.releaseClient(this);
}

void EditorUndoBridge::focusChanged(bool hasFocus)
{
    if (hasFocus)
        _service.setClient(this);
    else
        _service.releaseClient(this);
}

void EditorUndoBridge::refresh()
{
    if (_service.client() == this)
        _service.publish(undoState());
}

UndoState EditorUndoBridge::undoState() const
{
    if (_hooks.pageInkUndoState)
        if (auto ink = _hooks.pageInkUndoState())
            return *ink;
    return _history.state();
}

void EditorUndoBridge::handleUndo()
{
    if (_hooks.routeUndo && _hooks.routeUndo())
        return;
    _history.undo();
}

void EditorUndoBridge::handleRedo()
{
    if (_hooks.routeRedo && _hooks.routeRedo())
        return;
    _history.redo();
}

} // namespace zn

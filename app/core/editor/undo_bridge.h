#pragma once
#include "core/editor/snapshot_undo_history.h"

#include <QString>

#include <functional>
#include <optional>

namespace zn {

// One command as the platform shows it (menu item, toolbar button, shortcut): whether it
// is enabled and its text, with a notification on every change. A view binds a QAction to
// it; the model knows no widgets. UI thread only.
class UndoCommandState {
public:
    explicit UndoCommandState(QString text) : _text(std::move(text)) {}
    bool enabled() const { return _enabled; }
    const QString& text() const { return _text; }
    void setEnabled(bool enabled);
    void setText(const QString& text);
    ListenerList::Id addChangeListener(std::function<void()> listener) { return _listeners.add(std::move(listener)); }
    void removeChangeListener(ListenerList::Id id) { _listeners.remove(id); }

private:
    bool _enabled = false;
    QString _text;
    ListenerList _listeners;
};

// A window's undo and redo commands. At most one client (the focused editor, or another
// view's text field) receives them and publishes their availability; without a client
// both are disabled and triggering them does nothing. Not owned by its clients, which
// must release themselves before they go.
class PlatformUndoService {
public:
    class Client {
    public:
        virtual ~Client() = default;
        virtual UndoState undoState() const = 0;
        virtual void handleUndo() = 0;
        virtual void handleRedo() = 0;
    };

    explicit PlatformUndoService(bool chinese = false);

    UndoCommandState& undoCommand() { return _undo; }
    UndoCommandState& redoCommand() { return _redo; }
    Client* client() const { return _client; }
    // Makes client the current one and publishes its state.
    void setClient(Client* client);
    // Only when client is the current one.
    void releaseClient(Client* client);
    // The current client's state, or both disabled without one.
    void publish(const UndoState& state);
    void triggerUndo();
    void triggerRedo();

private:
    UndoCommandState _undo;
    UndoCommandState _redo;
    Client* _client = nullptr;
};

// Connects one editor's snapshot history to the platform's undo commands: while the
// editor has focus it is the service's client, its availability (or the host's page-ink
// override while pen mode is on) is published on every change, and the platform's undo and
// redo go first to the host's page ink and decorations, then to the history.
class EditorUndoBridge : public PlatformUndoService::Client {
public:
    struct Hooks {
        // The page ink's pair while pen mode is on, none otherwise.
        std::function<std::optional<UndoState>()> pageInkUndoState;
        // True when the host's page ink or decorations took the request.
        std::function<bool()> routeUndo;
        std::function<bool()> routeRedo;
    };

    EditorUndoBridge(SnapshotUndoHistory& history, PlatformUndoService& service, Hooks hooks = {});
    ~EditorUndoBridge() override;
    EditorUndoBridge(const EditorUndoBridge&) = delete;
    EditorUndoBridge& operator=(const EditorUndoBridge&) = delete;

    // The editor gained or lost keyboard focus.
    void focusChanged(bool hasFocus);
    // Republishes availability (the host's page-ink state changed).
    void refresh();

    UndoState undoState() const override;
    void handleUndo() override;
    void handleRedo() override;

private:
    SnapshotUndoHistory& _history;
    PlatformUndoService& _service;
    Hooks _hooks;
    ListenerList::Id _listener = 0;
};

} // namespace zn

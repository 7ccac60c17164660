#pragma once
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace zn {

// What decides the cursor over the editor body at one hover.
struct EditorCursorInput {
    bool painterArmed = false;     // the format painter waits for its target
    bool overLink = false;         // a link lies under the pointer
    bool linkModifierHeld = false; // Ctrl or Meta: the modifier that opens links
    bool overHeader = false;       // over the note's header block, outside its title
    Qt::CursorShape overBlock = Qt::IBeamCursor; // what the block under the pointer asks for
};

// Crosshair while the painter is armed; over a link the pointing hand with the link
// modifier and the I-beam without; the arrow over the header; else the block's own shape.
Qt::CursorShape chooseEditorCursor(const EditorCursorInput& in);

// The cursor the editor body shows. Requests are applied after the next frame and
// coalesced, so a stream of hover events changes the cursor at most once per frame; the
// last request wins. The cursor stays as it is while nothing asks for another. UI thread.
class EditorMouseCursor : public QObject {
public:
    explicit EditorMouseCursor(QObject* parent = nullptr) : QObject(parent) {}

    // The widget that shows the cursor (the view's viewport); it takes the current shape.
    void setTarget(QWidget* target);
    Qt::CursorShape current() const { return _current; }
    void schedule(Qt::CursorShape shape);
    // Updates applied so far (a coalesced burst counts once).
    int appliedUpdates() const { return _applied; }

private:
    void apply();

    QPointer<QWidget> _target;
    Qt::CursorShape _current = Qt::IBeamCursor;
    std::optional<Qt::CursorShape> _pending;
    bool _scheduled = false;
    int _applied = 0;
};

} // namespace zn

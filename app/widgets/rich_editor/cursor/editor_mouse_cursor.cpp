#include "widgets/rich_editor/cursor/editor_mouse_cursor.h"

#include <QTimer>
#include <QWidget>

namespace zn {

Qt::CursorShape chooseEditorCursor(const EditorCursorInput& in)
{
    if (in.painterArmed)
        return Qt::CrossCursor;
    if (in.overLink)
        return in.linkModifierHeld ? Qt::PointingHandCursor : Qt::IBeamCursor;
    if (in.overHeader)
        return Qt::ArrowCursor;
    return in.overBlock;
}

void EditorMouseCursor::setTarget(QWidget* target)
{
    _target = target;
    if (_target)
        _target->setCursor(_current);
}

void EditorMouseCursor::schedule(Qt::CursorShape shape)
{
    if (shape == _current && !_pending)
        return;
    _pending = shape;
    if (_scheduled)
        return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] { apply(); });
}

void EditorMouseCursor::apply()
{
    _scheduled = false;
    const auto next = std::exchange(_pending, std::nullopt);
    if (!next || *next == _current)
        return;
    _current = *next;
    ++_applied;
    if (_target)
        _target->setCursor(_current);
}

} // namespace zn

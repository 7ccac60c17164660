#include "widgets/rich_editor/zoom/editor_zoom_input.h"

#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace zn {

EditorZoomInput::EditorZoomInput(RichDocEditor& editor) : QObject(&editor), _editor(editor)
{
    connect(&editor, &RichDocEditor::documentInstalled, this, [this] { attachView(); });
    attachView();
}

void EditorZoomInput::attachView()
{
    DocumentView* view = _editor.view();
    if (!view || view->viewport() == _viewport)
        return;
    _viewport = view->viewport();
    _viewport->installEventFilter(this);
}

bool EditorZoomInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _viewport)
        return QObject::eventFilter(watched, event);
    const auto& callbacks = _editor.config().callbacks;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) || !callbacks.onPageZoomStep)
            return false;
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        if (delta != 0)
            callbacks.onPageZoomStep(delta);
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            _pinching = false;
            _pinchScale = 1.0;
            return false;
        case Qt::ZoomNativeGesture:
            if (!_pinching) {
                _pinching = true;
                _pinchScale = 1.0;
                if (callbacks.onPagePinchStart)
                    callbacks.onPagePinchStart();
            }
            // Each event carries the change of scale since the one before.
            _pinchScale *= 1.0 + gesture->value();
            if (callbacks.onPagePinchUpdate)
                callbacks.onPagePinchUpdate(_pinchScale);
            gesture->accept();
            return true;
        case Qt::EndNativeGesture:
            if (std::exchange(_pinching, false) && callbacks.onPagePinchEnd)
                callbacks.onPagePinchEnd();
            return false;
        default:
            return false;
        }
    }
    return false;
}

} // namespace zn

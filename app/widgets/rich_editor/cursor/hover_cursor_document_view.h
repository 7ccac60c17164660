#pragma once
#include "widgets/rich_doc_editor/document_view.h"

#include <functional>

namespace zn {

// The rich editor's view: while the pointer hovers, a handler decides the mouse cursor
// (from the viewport point, the held modifiers and the shape the block under the pointer
// asks for) instead of the block alone. Without a handler it is the plain view.
class HoverCursorDocumentView : public DocumentView {
public:
    using HoverCursorHandler = std::function<void(QPointF, Qt::KeyboardModifiers, Qt::CursorShape)>;
    using DocumentView::DocumentView;

    void setHoverCursorHandler(HoverCursorHandler handler) { _hoverCursor = std::move(handler); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    HoverCursorHandler _hoverCursor;
};

} // namespace zn

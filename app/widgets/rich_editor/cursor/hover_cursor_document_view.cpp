#include "widgets/rich_editor/cursor/hover_cursor_document_view.h"

#include <QMouseEvent>

namespace zn {

void HoverCursorDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_hoverCursor || (event->buttons() & Qt::LeftButton)) {
        DocumentView::mouseMoveEvent(event);
        return;
    }
    // The plain view shows the block's own shape at once; keep what is shown and let the
    // handler decide, so the cursor does not flicker between the two.
    const QCursor shown = viewport()->cursor();
    DocumentView::mouseMoveEvent(event);
    const Qt::CursorShape block = viewport()->cursor().shape();
    viewport()->setCursor(shown);
    _hoverCursor(event->position(), event->modifiers(), block);
}

} // namespace zn

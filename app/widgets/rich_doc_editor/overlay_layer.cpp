#include "widgets/rich_doc_editor/overlay_layer.h"

#include "widgets/rich_doc_editor/document_view.h"

namespace zn {

OverlayLayer::OverlayLayer(DocumentView& view) : QObject(&view), _view(view) {}

int OverlayLayer::show(QWidget* popup, const DocumentPosition& anchor, Placement placement, QPoint offset)
{
    const int id = show(popup, AnchorRect{}, placement, offset);
    for (auto& e : _entries)
        if (e.id == id) {
            e.position = anchor;
            place(e);
        }
    return id;
}

int OverlayLayer::show(QWidget* popup, AnchorRect anchor, Placement placement, QPoint offset)
{
    remove(popup);
    Entry e;
    e.id = _nextId++;
    e.widget = popup;
    e.rect = std::move(anchor);
    e.placement = placement;
    e.offset = offset;
    popup->setParent(&_view);
    _entries.push_back(e);
    place(_entries.back());
    return e.id;
}

void OverlayLayer::remove(int id)
{
    std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
}

void OverlayLayer::remove(QWidget* popup)
{
    std::erase_if(_entries, [popup](const Entry& e) { return e.widget == popup; });
}

bool OverlayLayer::contains(QWidget* popup) const
{
    return std::any_of(_entries.begin(), _entries.end(), [popup](const Entry& e) { return e.widget == popup; });
}

std::optional<DocumentPosition> OverlayLayer::anchorPosition(int id) const
{
    for (const auto& e : _entries)
        if (e.id == id)
            return e.position;
    return std::nullopt;
}

void OverlayLayer::reposition()
{
    std::erase_if(_entries, [](const Entry& e) { return e.widget.isNull(); });
    for (auto& e : _entries)
        place(e);
}

void OverlayLayer::mapThrough(const DocumentChangeLog& log, const MutableDocument& document)
{
    for (auto& e : _entries) {
        if (!e.position)
            continue;
        for (const auto& change : log.changes) {
            if (!e.position)
                break;
            e.position = mapPosition(*e.position, change, document);
        }
    }
}

void OverlayLayer::place(Entry& e)
{
    if (!e.widget)
        return;
    std::optional<QRectF> anchor;
    if (e.position)
        anchor = _view.rectForPosition(*e.position);
    else if (e.rect)
        anchor = e.rect();
    QWidget* vp = _view.viewport();
    if (!anchor) {
        e.widget->hide();
        return;
    }
    const QRectF inViewport = _view.documentToViewport(*anchor);
    if (inViewport.bottom() < 0 || inViewport.top() > vp->height()) {
        e.widget->hide();
        return;
    }
    const QPoint origin = vp->pos();
    const QSize size = e.widget->sizeHint().expandedTo(e.widget->minimumSizeHint()).expandedTo(QSize(1, 1));
    const int spaceBelow = vp->height() - int(inViewport.bottom());
    const int spaceAbove = int(inViewport.top());
    bool below = e.placement == Placement::below;
    if (below && spaceBelow < size.height() + e.offset.y() && spaceAbove > spaceBelow)
        below = false;
    else if (!below && spaceAbove < size.height() + e.offset.y() && spaceBelow > spaceAbove)
        below = true;
    int y = below ? int(inViewport.bottom()) + e.offset.y() : int(inViewport.top()) - e.offset.y() - size.height();
    int x = int(inViewport.left()) + e.offset.x();
    x = std::clamp(x, 0, std::max(0, vp->width() - size.width()));
    e.widget->setGeometry(QRect(QPoint(x, y) + origin, size));
    e.widget->show();
    e.widget->raise();
}

} // namespace zn

#include "widgets/rich_doc_editor/blocks/atomic_text_surface.h"

#include <cmath>

namespace zn {

int AtomicTextSurface::textLength() const
{
    const auto* text = dynamic_cast<const TextNode*>(_node.get());
    return text ? std::max(1, text->text().length()) : 1;
}

int AtomicTextSurface::clampedOffset(const NodePosition& p) const
{
    const auto* t = asTextPosition(p);
    return t ? std::clamp(t->offset, 0, textLength()) : 0;
}

NodePosition AtomicTextSurface::positionAt(QPointF point) const
{
    if (_size.isEmpty())
        return TextNodePosition{0};
    const bool after = std::isnan(point.x()) || point.x() >= _size.width() / 2;
    return TextNodePosition{after ? textLength() : 0};
}

QRectF AtomicTextSurface::caretRect(const NodePosition& position) const
{
    if (_size.isEmpty())
        return {};
    const qreal x = clampedOffset(position) == 0 ? 0 : _size.width() - 1;
    return QRectF(x, 0, 1, _size.height());
}

QList<QRectF> AtomicTextSurface::selectionRects(const NodePosition& from, const NodePosition& to) const
{
    if (_size.isEmpty() || clampedOffset(from) == clampedOffset(to))
        return {};
    return {QRectF(QPointF(0, 0), _size)};
}

std::optional<NodePosition> AtomicTextSurface::moveLeft(const NodePosition& p, MoveUnit) const
{
    if (clampedOffset(p) == 0)
        return std::nullopt;
    return TextNodePosition{0};
}

std::optional<NodePosition> AtomicTextSurface::moveRight(const NodePosition& p, MoveUnit) const
{
    if (clampedOffset(p) >= textLength())
        return std::nullopt;
    return TextNodePosition{textLength()};
}

NodePosition AtomicTextSurface::positionAtX(qreal x, bool) const { return positionAt(QPointF(x, 0)); }

} // namespace zn

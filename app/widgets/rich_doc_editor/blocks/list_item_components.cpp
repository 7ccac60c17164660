#include "widgets/rich_doc_editor/blocks/list_item_components.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include "core/editor/blocks/task_completion.h"
#include "widgets/rich_doc_editor/blocks/list_numbering_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zn {

namespace {

constexpr qreal kListMarkerColumn = 28;
constexpr qreal kListMarkerGap = 6;
constexpr qreal kTaskTrailingSpace = 8;

int itemIndent(const DocumentNode& n)
{
    if (const auto* l = dynamic_cast<const ListItemNode*>(&n))
        return l->indent();
    if (const auto* t = dynamic_cast<const TaskNode*>(&n))
        return t->indent();
    return 0;
}

qreal relativeLuminance(const QColor& c)
{
    auto lin = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

QColor listAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

qreal ListMetrics::lineHeight(const TextStyle& style)
{
    return style.fontSize.value_or(16) * style.lineHeight.value_or(1.25);
}

ListItemComponent::ListItemComponent(NodePtr node, const ComponentContext& context,
                                     std::shared_ptr<ListNumberingCache> numbering, OrderedListHierarchyStyle style,
                                     ListMetrics metrics)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(), context.widgetParent, {})
    , _numbering(std::move(numbering))
    , _hierarchy(style)
    , _metrics(metrics)
{
}

QString ListItemComponent::numeralText() const
{
    const auto* item = dynamic_cast<const ListItemNode*>(_node.get());
    if (!item || item->type() != ListItemType::ordered || !_numbering)
        return {};
    const int ordinal = _numbering->ordinal(item->id());
    const QList<int> ancestors = _hierarchy == OrderedListHierarchyStyle::outline && item->indent() > 0
                                     ? _numbering->ancestorOrdinals(item->id())
                                     : QList<int>{};
    return hierarchicalNumeralWithSuffix(ancestors, _hierarchy, item->indent(), ordinal);
}

qreal ListItemComponent::columnWidth() const
{
    const QString numeral = numeralText();
    if (numeral.isEmpty())
        return kListMarkerColumn;
    const qreal w = QFontMetricsF(baseFont()).horizontalAdvance(numeral);
    return std::max(kListMarkerColumn, w + kListMarkerGap);
}

qreal ListItemComponent::markerWidth() const { return _metrics.leadingIndent(itemIndent(*_node)) + columnWidth(); }

void ListItemComponent::paintMarker(QPainter& painter) const
{
    const auto* item = dynamic_cast<const ListItemNode*>(_node.get());
    if (!item || lineBoxes().empty())
        return;
    const auto& first = lineBoxes().front();
    const QColor ink = _style.textStyle.color.value_or(Qt::black);
    const QPointF origin = textOrigin();
    const qreal right = origin.x() - kListMarkerGap;
    const QRectF line(origin.x() - columnWidth(), origin.y() + first.first, columnWidth() - kListMarkerGap, first.second);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (item->type() == ListItemType::ordered) {
        painter.setFont(baseFont());
        painter.setPen(ink);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, numeralText());
        painter.restore();
        return;
    }
    const qreal side = std::clamp(ListMetrics::lineHeight(_style.textStyle) * 0.21, 3.0, 32.0);
    const qreal stroke = std::clamp(side * 0.14, 1.0, 3.0);
    const QRectF box(right - side, line.center().y() - side / 2, side, side);
    const int depth = _numbering ? _numbering->relativeUnorderedIndent(item->id()) % 5 : 0;
    QPainterPath triangle;
    triangle.moveTo(box.topLeft());
    triangle.lineTo(box.bottomLeft());
    triangle.lineTo(box.right(), box.center().y());
    triangle.closeSubpath();
    switch (depth) {
    case 0:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(box);
        break;
    case 1:
        painter.setPen(QPen(ink, stroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        break;
    case 2:
        painter.fillRect(box, ink);
        break;
    case 3:
        painter.fillPath(triangle, ink);
        break;
    default:
        painter.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(triangle);
        break;
    }
    painter.restore();
}

TaskComponent::TaskComponent(NodePtr node, const ComponentContext& context, ListMetrics metrics)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(), context.widgetParent, {})
    , _metrics(metrics)
{
}

qreal TaskComponent::checkboxSide(qreal lineHeight) { return std::clamp(lineHeight * 0.78, 16.0, 72.0); }

QSizeF TaskComponent::performLayout(qreal width)
{
    _style.padding.setRight(std::max<qreal>(_style.padding.right(), kTaskTrailingSpace));
    return TextBlockComponent::performLayout(width);
}

qreal TaskComponent::markerWidth() const
{
    const qreal side = checkboxSide(ListMetrics::lineHeight(_style.textStyle));
    return _metrics.leadingIndent(itemIndent(*_node)) + std::max(kListMarkerColumn, side + kListMarkerGap);
}

QRectF TaskComponent::checkboxRect() const
{
    if (lineBoxes().empty())
        return {};
    const auto& first = lineBoxes().front();
    // The box never grows past its line, so a long line height does not overlap the next.
    const qreal side = std::min(checkboxSide(ListMetrics::lineHeight(_style.textStyle)), first.second);
    const qreal right = textOrigin().x() - kListMarkerGap;
    const qreal top = textOrigin().y() + first.first + (first.second - side) / 2;
    return QRectF(right - side, top, side, side);
}

bool TaskComponent::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    const auto* task = dynamic_cast<const TaskNode*>(_node.get());
    if (!task || !editor() || !checkboxRect().adjusted(-4, -4, 4, 4).contains(point))
        return false;
    setTaskCompletionFromCheckbox(*editor(), task->id(), !task->isComplete());
    return true;
}

Qt::CursorShape TaskComponent::cursorAt(QPointF point) const
{
    return checkboxRect().adjusted(-4, -4, 4, 4).contains(point) ? Qt::PointingHandCursor : Qt::IBeamCursor;
}

void TaskComponent::paintMarker(QPainter& painter) const
{
    const auto* task = dynamic_cast<const TaskNode*>(_node.get());
    const QRectF box = checkboxRect();
    if (!task || box.isEmpty())
        return;
    const QColor ink = _style.textStyle.color.value_or(Qt::black);
    const QColor fill = listAlpha(ink, 0.9);
    const bool done = task->isComplete();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 2;
    const QRectF frame = box.adjusted(border / 2 + 1, border / 2 + 1, -border / 2 - 1, -border / 2 - 1);
    painter.setPen(QPen(done ? fill : listAlpha(ink, 0.55), border));
    painter.setBrush(done ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(frame, 3, 3);
    if (done) {
        // The tick takes whichever of black and white reads on the fill.
        const QColor tick = relativeLuminance(fill) > 0.55 ? Qt::black : Qt::white;
        painter.setPen(QPen(tick, std::max<qreal>(2, frame.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(frame.left() + frame.width() * 0.22, frame.top() + frame.height() * 0.52);
        path.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.72);
        path.lineTo(frame.left() + frame.width() * 0.78, frame.top() + frame.height() * 0.3);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace zn

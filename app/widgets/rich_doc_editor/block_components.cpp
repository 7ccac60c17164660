#include "widgets/rich_doc_editor/block_components.h"

#include "widgets/rich_doc_editor/text_block_component.h"

#include <QPainter>

namespace zn {

namespace {

bool isUpstream(const NodePosition& p)
{
    if (const auto* u = std::get_if<UpstreamDownstreamNodePosition>(&p))
        return u->isUpstream();
    return std::get<TextNodePosition>(p).offset == 0;
}

} // namespace

QList<QRectF> BlockComponent::selectionRects(const NodePosition&, const NodePosition&) const { return {}; }
std::optional<NodePosition> BlockComponent::moveLeft(const NodePosition&, MoveUnit) const { return std::nullopt; }
std::optional<NodePosition> BlockComponent::moveRight(const NodePosition&, MoveUnit) const { return std::nullopt; }
std::optional<NodePosition> BlockComponent::moveUp(const NodePosition&, qreal) const { return std::nullopt; }
std::optional<NodePosition> BlockComponent::moveDown(const NodePosition&, qreal) const { return std::nullopt; }
NodePosition BlockComponent::positionAtX(qreal, bool) const { return _node->beginningPosition(); }

AtomicBlockComponent::AtomicBlockComponent(NodePtr node, qreal contentHeight, Painter painter)
    : BlockComponent(std::move(node)), _contentHeight(contentHeight), _painter(std::move(painter))
{
}

QSizeF AtomicBlockComponent::performLayout(qreal width)
{
    const qreal content = contentHeightFor(std::max<qreal>(0, width - _style.padding.left() - _style.padding.right()));
    return {width, std::max(_style.minHeight, _style.padding.top() + content + _style.padding.bottom())};
}

QRectF AtomicBlockComponent::contentRect() const
{
    return QRectF(QPointF(0, 0), _size).marginsRemoved(_style.padding);
}

void AtomicBlockComponent::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    if (_painter) {
        painter.save();
        _painter(painter, contentRect(), _style);
        painter.restore();
    }
    if (context.selection) {
        const auto rects = selectionRects(context.selection->first, context.selection->second);
        for (const auto& r : rects)
            painter.fillRect(r, _style.selectionColor.value_or(context.selectionColor));
    }
}

NodePosition AtomicBlockComponent::positionAt(QPointF point) const
{
    return point.x() < _size.width() / 2 ? UpstreamDownstreamNodePosition::upstream()
                                          : UpstreamDownstreamNodePosition::downstream();
}

QRectF AtomicBlockComponent::caretRect(const NodePosition& position) const
{
    const QRectF c = contentRect();
    const qreal x = isUpstream(_node->clampPosition(position)) ? c.left() - 3 : c.right() + 1;
    return QRectF(x, c.top(), 0, c.height());
}

QList<QRectF> AtomicBlockComponent::selectionRects(const NodePosition& from, const NodePosition& to) const
{
    if (isUpstream(_node->clampPosition(from)) == isUpstream(_node->clampPosition(to)))
        return {};
    return {contentRect()};
}

std::optional<NodePosition> AtomicBlockComponent::moveLeft(const NodePosition& p, MoveUnit) const
{
    if (isUpstream(_node->clampPosition(p)))
        return std::nullopt;
    return UpstreamDownstreamNodePosition::upstream();
}

std::optional<NodePosition> AtomicBlockComponent::moveRight(const NodePosition& p, MoveUnit) const
{
    if (!isUpstream(_node->clampPosition(p)))
        return std::nullopt;
    return UpstreamDownstreamNodePosition::downstream();
}

NodePosition AtomicBlockComponent::positionAtX(qreal x, bool) const { return positionAt(QPointF(x, 0)); }

WidgetBlockComponent::WidgetBlockComponent(NodePtr node, QWidget* widget, Updater updater)
    : AtomicBlockComponent(std::move(node), 0, {}), _widget(widget), _updater(std::move(updater))
{
    if (_widget)
        _widget->hide(); // the view shows it once it has a place
}

WidgetBlockComponent::~WidgetBlockComponent() { delete _widget.data(); }

void WidgetBlockComponent::setNode(const NodePtr& node)
{
    AtomicBlockComponent::setNode(node);
    if (_updater && _widget)
        _updater(_widget, node);
}

qreal WidgetBlockComponent::contentHeightFor(qreal contentWidth) const
{
    if (!_widget)
        return 0;
    int h = _widget->hasHeightForWidth() ? _widget->heightForWidth(int(contentWidth)) : -1;
    if (h < 0)
        h = _widget->sizeHint().height();
    h = std::max({h, _widget->minimumSizeHint().height(), _widget->minimumHeight()});
    return std::min(h, _widget->maximumHeight());
}

std::shared_ptr<ComponentBuilder> widgetComponentBuilder(FunctionComponentBuilder::Test test,
                                                         std::function<QWidget*(const NodePtr&, QWidget*)> createWidget,
                                                         WidgetBlockComponent::Updater updater)
{
    return std::make_shared<FunctionComponentBuilder>(
        std::move(test), [createWidget = std::move(createWidget), updater = std::move(updater)](
                             const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            return std::make_unique<WidgetBlockComponent>(node, createWidget(node, c.widgetParent), updater);
        });
}

std::shared_ptr<ComponentBuilder> paintedComponentBuilder(FunctionComponentBuilder::Test test, qreal contentHeight,
                                                          AtomicBlockComponent::Painter painter)
{
    return std::make_shared<FunctionComponentBuilder>(
        std::move(test), [contentHeight, painter = std::move(painter)](const ComponentContext&, const NodePtr& node)
                             -> std::unique_ptr<BlockComponent> {
            return std::make_unique<AtomicBlockComponent>(node, contentHeight, painter);
        });
}

std::vector<std::shared_ptr<ComponentBuilder>> defaultComponentBuilders(InlinePlaceholderBuilder placeholders)
{
    std::vector<std::shared_ptr<ComponentBuilder>> out;
    out.push_back(std::make_shared<FunctionComponentBuilder>(
        [](const DocumentNode& n) { return dynamic_cast<const TextNode*>(&n) != nullptr; },
        [placeholders](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            auto ordinal = c.listOrdinal;
            const QString id = node->id();
            return std::make_unique<TextBlockComponent>(
                node, &c.editor, c.stylesheet.inlineStyler, placeholders, c.widgetParent,
                [ordinal, id] { return ordinal ? ordinal(id) : 1; });
        }));
    out.push_back(paintedComponentBuilder(
        [](const DocumentNode& n) { return dynamic_cast<const HorizontalRuleNode*>(&n) != nullptr; }, 24,
        [](QPainter& p, const QRectF& r, const BlockStyle& s) {
            QColor c = s.textStyle.color.value_or(Qt::black);
            c.setAlphaF(0.35f);
            p.fillRect(QRectF(r.left(), r.center().y() - 0.5, r.width(), 1), c);
        }));
    out.push_back(std::make_shared<FunctionComponentBuilder>(
        [](const DocumentNode& n) { return dynamic_cast<const ImageNode*>(&n) != nullptr; },
        [](const ComponentContext&, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            const QString alt = static_cast<const ImageNode&>(*node).altText();
            return std::make_unique<AtomicBlockComponent>(
                node, 160, [alt](QPainter& p, const QRectF& r, const BlockStyle& s) {
                    QColor ink = s.textStyle.color.value_or(Qt::black);
                    p.setRenderHint(QPainter::Antialiasing);
                    QColor fill = ink;
                    fill.setAlphaF(0.05f);
                    ink.setAlphaF(0.45f);
                    p.setPen(QPen(ink, 1, Qt::DashLine));
                    p.setBrush(fill);
                    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                    // A small landscape mark above the alternative text.
                    const QPointF c = r.center() - QPointF(0, 12);
                    p.setPen(QPen(ink, 1.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(QRectF(c.x() - 18, c.y() - 13, 36, 26), 3, 3);
                    p.drawPolyline(QPolygonF{QPointF(c.x() - 14, c.y() + 9), QPointF(c.x() - 4, c.y() - 2),
                                             QPointF(c.x() + 4, c.y() + 5), QPointF(c.x() + 8, c.y() + 1),
                                             QPointF(c.x() + 14, c.y() + 9)});
                    if (!alt.isEmpty())
                        p.drawText(QRectF(r.left(), c.y() + 18, r.width(), 24), Qt::AlignHCenter | Qt::AlignTop, alt);
                });
        }));
    out.push_back(std::make_shared<FunctionComponentBuilder>(
        [](const DocumentNode&) { return true; },
        [](const ComponentContext&, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            const QString label = node->nodeType();
            return std::make_unique<AtomicBlockComponent>(
                node, 40, [label](QPainter& p, const QRectF& r, const BlockStyle& s) {
                    QColor ink = s.textStyle.color.value_or(Qt::black);
                    ink.setAlphaF(0.5f);
                    p.setPen(QPen(ink, 1, Qt::DotLine));
                    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                    p.drawText(r, Qt::AlignCenter, label);
                });
        }));
    return out;
}

} // namespace zn

#pragma once
#include "widgets/rich_doc_editor/block_component.h"

namespace zn {

// An atomic block with two caret stops, before it (upstream) and after it (downstream).
// Its box is the block's width and a given height; paint draws its content. A selection
// that covers it highlights the whole box.
class AtomicBlockComponent : public BlockComponent {
public:
    using Painter = std::function<void(QPainter&, const QRectF& content, const BlockStyle&)>;
    AtomicBlockComponent(NodePtr node, qreal contentHeight, Painter painter);

    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    NodePosition positionAt(QPointF point) const override;
    QRectF caretRect(const NodePosition& position) const override;
    QList<QRectF> selectionRects(const NodePosition& from, const NodePosition& to) const override;
    std::optional<NodePosition> moveLeft(const NodePosition& p, MoveUnit unit) const override;
    std::optional<NodePosition> moveRight(const NodePosition& p, MoveUnit unit) const override;
    NodePosition positionAtX(qreal x, bool lastLine) const override;
    Qt::CursorShape cursorAt(QPointF) const override { return Qt::ArrowCursor; }

    QRectF contentRect() const;

protected:
    QSizeF performLayout(qreal width) override;
    // Height of the content without padding; hosting components ask their widget.
    virtual qreal contentHeightFor(qreal contentWidth) const { return _contentHeight; }

    qreal _contentHeight;
    Painter _painter;
};

// An atomic block that hosts a child QWidget (a table, a canvas, a diagram). The widget's
// height follows heightForWidth() or its size hint; the view moves it with the block.
// The component owns the widget.
class WidgetBlockComponent : public AtomicBlockComponent {
public:
    using Updater = std::function<void(QWidget*, const NodePtr&)>;
    WidgetBlockComponent(NodePtr node, QWidget* widget, Updater updater = {});
    ~WidgetBlockComponent() override;

    void setNode(const NodePtr& node) override;
    QWidget* hostedWidget() const override { return _widget.data(); }

protected:
    qreal contentHeightFor(qreal contentWidth) const override;

private:
    QPointer<QWidget> _widget;
    Updater _updater;
};

// A builder from a test on the node to a factory; the common way to register a block kind.
class FunctionComponentBuilder : public ComponentBuilder {
public:
    using Test = std::function<bool(const DocumentNode&)>;
    using Factory = std::function<std::unique_ptr<BlockComponent>(const ComponentContext&, const NodePtr&)>;
    FunctionComponentBuilder(Test test, Factory factory) : _test(std::move(test)), _factory(std::move(factory)) {}
    std::unique_ptr<BlockComponent> create(const ComponentContext& context, const NodePtr& node) override
    {
        return _test(*node) ? _factory(context, node) : nullptr;
    }

private:
    Test _test;
    Factory _factory;
};

// A builder whose component hosts a widget made by createWidget(node, parent).
std::shared_ptr<ComponentBuilder> widgetComponentBuilder(
    FunctionComponentBuilder::Test test, std::function<QWidget*(const NodePtr&, QWidget* parent)> createWidget,
    WidgetBlockComponent::Updater updater = {});

// A builder whose component paints itself in a box of a fixed content height.
std::shared_ptr<ComponentBuilder> paintedComponentBuilder(FunctionComponentBuilder::Test test, qreal contentHeight,
                                                          AtomicBlockComponent::Painter painter);

// The framework's builders, in the order the view appends them after the program's own:
// text nodes, horizontal rules, images (a framed box with the alternative text until the
// program's image builder takes over) and, last, a labelled box for any other kind.
std::vector<std::shared_ptr<ComponentBuilder>> defaultComponentBuilders(InlinePlaceholderBuilder placeholders = {});

} // namespace zn

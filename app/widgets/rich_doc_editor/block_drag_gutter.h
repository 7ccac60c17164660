#pragma once
#include "core/editor/ops/block_drag_controller.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace zn {

class DocumentView;
class DocumentLayer;

// The colours of the drag handle and its overlays.
struct BlockDragColors {
    QColor paper = Qt::white;
    QColor ink = QColor(0xFF212121);
    QColor subtleInk = QColor(0xFFA0A0A0);
    QColor accent = QColor(0xFF2196F3);
};

// The geometry of a DocumentView for the drag controller (global coordinates).
class DocumentViewDragLayout : public BlockDragLayoutProvider {
public:
    // fixedPage: the host lays the note out as a fixed page (no left gutter inset).
    explicit DocumentViewDragLayout(DocumentView& view, std::function<bool()> fixedPage = {});

    double contentLeftOffset() const override;
    double contentAreaWidth() const override;
    std::optional<QRectF> getNodeGlobalRect(const QString& nodeId) override;
    std::optional<QRectF> getEditorGlobalRect() override;
    std::optional<BlockHit> hitTestNodeAtGlobalY(double globalY) override;
    QStringList getBodyNodeIds() const override;
    std::optional<double> scrollOffset() const override;
    double maxScrollExtent() const override;
    void jumpTo(double offset) override;
    QString getNodeTypeName(const QString& nodeId) const override;
    QString getNodePreviewText(const QString& nodeId) const override;

private:
    DocumentView& _view;
    std::function<bool()> _fixedPage;
};

// The grip over the view's left gutter: moving the mouse there shows a handle beside the
// block at the pointer's height (following the mouse along tall blocks), hovering the handle
// outlines the block, and a primary-button press starts a drag of that block. While it
// runs, a ghost of the block follows the pointer and a line marks where it will land; the
// release moves it (BlockDragController). The view, controller and layout must outlive it.
// UI thread only.
class BlockDragGutter : public QObject {
    Q_OBJECT
public:
    BlockDragGutter(DocumentView& view, BlockDragController& controller, BlockDragLayoutProvider& layout);
    ~BlockDragGutter() override;

    void setColors(const BlockDragColors& colors);
    // Colours asked for each time they are drawn (they follow the theme and the paper).
    void setColorSource(std::function<BlockDragColors()> source) { _colorSource = std::move(source); }
    double gutterWidth() const;

    // What is shown (global coordinates where it applies), for tests.
    bool handleVisible() const { return _handleOpacity > 0 && _hoveredRect.has_value(); }
    std::optional<QRectF> handleRect() const; // in the view's viewport
    bool outlineVisible() const { return _outline; }
    QWidget* ghost() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BlockDragGutterLayer;
    void onControllerChanged();
    void hover(QPointF viewportPos, QPointF globalPos);
    void setHandleHovered(bool hovered);
    const BlockDragColors& colors();

    bool viewGone() const;

    DocumentView& _view;
    // The viewport goes first when the view is destroyed; from then on the view is not used.
    QPointer<QWidget> _viewport;
    bool _viewGone = false;
    BlockDragController& _controller;
    BlockDragLayoutProvider& _layout;
    BlockDragColors _colors;
    std::function<BlockDragColors()> _colorSource;
    std::shared_ptr<DocumentLayer> _layer;
    QPointer<QWidget> _ghost;
    double _handleOpacity = 0;
    std::optional<QRectF> _hoveredRect; // global
    std::optional<double> _hoverY;      // global
    bool _handleHovered = false;
    bool _outline = false;
    bool _wasDragging = false;
};

} // namespace zn

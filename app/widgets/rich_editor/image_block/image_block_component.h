#pragma once
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_editor/image_block/image_block_loader.h"

#include <memory>

namespace zn {

class ComponentBuilder;

// An image block: its picture, read from the note's attachments through the editor host,
// sized by the block's "width" (at most the column, at most kMaxHeight high, aspect kept)
// and placed by its "align". While loading it keeps the last height shown for the address;
// a failed load shows a box that retries when pressed; an address that is no attachment
// (a web address, a file path, a data URL) is never loaded and says so.
class ImageBlockComponent : public AtomicBlockComponent {
public:
    static constexpr qreal kMaxHeight = 800;
    static constexpr qreal kPlaceholderHeight = 160;

    ImageBlockComponent(NodePtr node, std::shared_ptr<ImageBlockLoader> loader, QColor ink);

    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;

    ImageBlockLoader::State state() const;
    // The picture's box inside the content rectangle.
    QRectF imageRect() const;
    // Box size for a natural size, a requested width and a column width.
    static QSizeF boxSize(QSizeF natural, std::optional<qreal> requestedWidth, qreal column);

protected:
    qreal contentHeightFor(qreal contentWidth) const override;

private:
    QString url() const;
    std::optional<qreal> requestedWidth() const;
    QString align() const;

    std::shared_ptr<ImageBlockLoader> _loader;
    QColor _ink;
};

// The builder of image blocks for a view; put it in front of the other builders.
std::shared_ptr<ComponentBuilder> imageBlockBuilder(std::shared_ptr<ImageBlockLoader> loader, QColor ink);

} // namespace zn

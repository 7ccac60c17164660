#include "widgets/rich_doc_editor/blocks/caption_surface.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include "core/editor/mutable_document.h"
#include "l10n/s.h"
#include "utils/color_utils.h"

#include <QPainter>

namespace zn {

bool isImageCaption(const MutableDocument& document, const DocumentNode& node)
{
    if (!dynamic_cast<const ParagraphNode*>(&node)
        || node.metadata().string(node_keys::kxBlockType) != QLatin1String("image_caption"))
        return false;
    const int index = document.indexOf(node.id());
    return index > 0 && dynamic_cast<const ImageNode*>(document.nodeAt(index - 1).get()) != nullptr;
}

CaptionSurface::CaptionSurface(NodePtr node, const ComponentContext& context, qreal baseFontSize, QColor paper)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _baseFontSize(baseFontSize)
    , _ink(QColor::fromRgba(KXgetHighContrastInkColor(paper.rgba())))
{
}

QString CaptionSurface::placeholder() const
{
    const QString text = static_cast<const TextNode&>(*_node).text().toPlainText();
    if (!text.isEmpty() && text != QString(QChar(0x200B)))
        return {};
    return S::tr(QStringLiteral("Add image caption here..."), QStringLiteral("这里添加图片标题..."));
}

QSizeF CaptionSurface::performLayout(qreal width)
{
    QColor ink = _ink;
    ink.setAlphaF(0.65f);
    _style.textStyle.italic = true;
    _style.textStyle.fontSize = 0.85 * _baseFontSize;
    _style.textStyle.color = ink;
    _style.padding = QMarginsF(16, 4, 16, 8);
    return TextBlockComponent::performLayout(width);
}

void CaptionSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QString hint = placeholder();
    if (!hint.isEmpty()) {
        QColor ink = _ink;
        ink.setAlphaF(0.3f);
        painter.save();
        painter.setFont(baseFont());
        painter.setPen(ink);
        const QRectF area = QRectF(QPointF(0, 0), _size).marginsRemoved(_style.padding);
        const QString shown = QFontMetricsF(baseFont()).elidedText(hint, Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, shown);
        painter.restore();
    }
    TextBlockComponent::paint(painter, context);
}

} // namespace zn

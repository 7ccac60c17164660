#include "widgets/rich_editor/image_block/image_block_component.h"

#include "l10n/s.h"

#include <QPainter>
#include <QPainterPath>

namespace zn {

namespace {

const ImageNode* imageOf(const NodePtr& node) { return dynamic_cast<const ImageNode*>(node.get()); }

} // namespace

ImageBlockComponent::ImageBlockComponent(NodePtr node, std::shared_ptr<ImageBlockLoader> loader, QColor ink)
    : AtomicBlockComponent(std::move(node), kPlaceholderHeight, nullptr)
    , _loader(std::move(loader))
    , _ink(ink)
{
}

QString ImageBlockComponent::url() const
{
    const auto* img = imageOf(_node);
    return img ? img->imageUrl().trimmed() : QString();
}

std::optional<qreal> ImageBlockComponent::requestedWidth() const
{
    bool ok = false;
    const qreal w = _node->metadataValue(QStringLiteral("width")).toDouble(&ok);
    if (!ok || w <= 0)
        return std::nullopt;
    return w;
}

QString ImageBlockComponent::align() const
{
    const QString a = _node->metadata().string(QStringLiteral("align"));
    return a.isEmpty() ? QStringLiteral("left") : a;
}

ImageBlockLoader::State ImageBlockComponent::state() const { return _loader->entry(url(), _node->id()).state; }

QSizeF ImageBlockComponent::boxSize(QSizeF natural, std::optional<qreal> requested, qreal column)
{
    if (natural.width() <= 0 || natural.height() <= 0)
        return QSizeF(std::min(requested.value_or(column), column), kPlaceholderHeight);
    qreal w = std::min(requested.value_or(natural.width()), column);
    w = std::max<qreal>(w, 1);
    qreal h = w * natural.height() / natural.width();
    if (h > kMaxHeight) {
        h = kMaxHeight;
        w = h * natural.width() / natural.height();
    }
    return {w, h};
}

qreal ImageBlockComponent::contentHeightFor(qreal contentWidth) const
{
    const ImageBlockLoader::Entry e = _loader->entry(url(), _node->id());
    switch (e.state) {
    case ImageBlockLoader::State::unsupported:
        return 44;
    case ImageBlockLoader::State::failed:
        return 64;
    case ImageBlockLoader::State::loading:
        return _loader->lastHeight(url()).value_or(kPlaceholderHeight);
    case ImageBlockLoader::State::shown:
        break;
    }
    const qreal h = boxSize(QSizeF(e.image.size()), requestedWidth(), contentWidth).height();
    _loader->rememberHeight(url(), h);
    return h;
}

QRectF ImageBlockComponent::imageRect() const
{
    const QRectF content = contentRect();
    const ImageBlockLoader::Entry e = _loader->entry(url(), _node->id());
    QSizeF box = e.state == ImageBlockLoader::State::shown ? boxSize(QSizeF(e.image.size()), requestedWidth(), content.width())
                                                           : QSizeF(std::min<qreal>(content.width(), requestedWidth().value_or(content.width())), content.height());
    box.setHeight(std::min(box.height(), content.height()));
    qreal x = content.left();
    if (align() == QLatin1String("center"))
        x = content.left() + (content.width() - box.width()) / 2;
    else if (align() == QLatin1String("right"))
        x = content.right() - box.width();
    return QRectF(QPointF(x, content.top()), box);
}

void ImageBlockComponent::paint(QPainter& p, const ComponentPaintContext& context) const
{
    const ImageBlockLoader::Entry e = _loader->entry(url(), _node->id());
    const QRectF r = imageRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor faint = _ink;
    faint.setAlphaF(0.06f);
    QColor line = _ink;
    line.setAlphaF(0.25f);
    switch (e.state) {
    case ImageBlockLoader::State::unsupported: {
        const QColor red(0xD3, 0x2F, 0x2F);
        QColor fill = red;
        fill.setAlphaF(0.08f);
        p.setPen(QPen(red, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(red);
        p.drawText(r.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(QStringLiteral("⚠️ 未加密: ") + url(), Qt::ElideMiddle, int(r.width() - 20)));
        break;
    }
    case ImageBlockLoader::State::loading:
        p.setPen(Qt::NoPen);
        p.setBrush(faint);
        p.drawRoundedRect(r, 8, 8);
        break;
    case ImageBlockLoader::State::failed: {
        QColor grey = _ink;
        grey.setAlphaF(0.10f);
        p.setPen(QPen(line, 1));
        p.setBrush(grey);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor text = _ink;
        text.setAlphaF(0.7f);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, S::tr(QStringLiteral("Load failed · tap to retry"), QStringLiteral("加载失败 · 点击重试")));
        break;
    }
    case ImageBlockLoader::State::shown: {
        QPainterPath clip;
        clip.addRoundedRect(r, 8, 8);
        p.setClipPath(clip);
        if (!e.image.isNull())
            p.drawImage(r, e.image);
        else
            p.fillRect(r, faint);
        p.setClipping(false);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        break;
    }
    }
    p.restore();
    if (context.selection) {
        QColor sel = _style.selectionColor.value_or(context.selectionColor);
        p.fillRect(r, sel);
    }
}

bool ImageBlockComponent::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    if (state() != ImageBlockLoader::State::failed || !imageRect().contains(point))
        return false;
    _loader->retry(url());
    markDirty();
    return true;
}

Qt::CursorShape ImageBlockComponent::cursorAt(QPointF point) const
{
    return state() == ImageBlockLoader::State::failed && imageRect().contains(point) ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

std::shared_ptr<ComponentBuilder> imageBlockBuilder(std::shared_ptr<ImageBlockLoader> loader, QColor ink)
{
    return std::make_shared<FunctionComponentBuilder>(
        [](const DocumentNode& n) { return dynamic_cast<const ImageNode*>(&n) != nullptr; },
        [loader, ink](const ComponentContext&, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            return std::make_unique<ImageBlockComponent>(node, loader, ink);
        });
}

} // namespace zn

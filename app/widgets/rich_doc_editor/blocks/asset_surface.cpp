#include "widgets/rich_doc_editor/blocks/asset_surface.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace zn {

namespace {

constexpr qreal kAssetIcon = 18;
constexpr qreal kAssetIconPad = 6;
constexpr qreal kAssetAcross = 10;
constexpr qreal kAssetDown = 6;

QColor assetAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

bool isAssetParagraph(const DocumentNode& node)
{
    if (!dynamic_cast<const ParagraphNode*>(&node))
        return false;
    const auto a = node.metadata().attribution(node_keys::blockType);
    return a && a->id() == QLatin1String("asset_block");
}

AssetSurface::AssetSurface(NodePtr node, const ComponentContext& context, Opener opener,
                           std::optional<EditorTypography> typography, QColor ink)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _opener(std::move(opener))
    , _typography(typography)
    , _ink(std::move(ink))
{
}

QColor AssetSurface::ink() const { return _ink.isValid() ? _ink : _style.textStyle.color.value_or(Qt::black); }

QString AssetSurface::displayName() const
{
    const QVariant v = _node->metadata().value(QStringLiteral("display_name"));
    if (v.typeId() == QMetaType::QString && !v.toString().isEmpty())
        return v.toString();
    return static_cast<const TextNode&>(*_node).text().toPlainText();
}

std::optional<qint64> AssetSurface::sizeBytes() const
{
    QVariant v = _node->metadata().value(QStringLiteral("size_bytes"));
    if (!v.isValid())
        v = _node->metadata().value(QStringLiteral("size"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || !std::isfinite(d) || d < 0 || d > 9e18)
        return std::nullopt;
    return qint64(std::trunc(d));
}

QString AssetSurface::resourceId() const
{
    const QVariant v = _node->metadata().value(QStringLiteral("resource_id"));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

AssetSurface::FileIcon AssetSurface::iconForFilename(const QString& name)
{
    const QString n = name.toLower();
    if (n.endsWith(QLatin1String(".pdf")))
        return FileIcon::pdf;
    for (const char* e : {".zip", ".7z", ".rar"})
        if (n.endsWith(QLatin1String(e)))
            return FileIcon::archive;
    for (const char* e : {".mp3", ".wav", ".m4a"})
        if (n.endsWith(QLatin1String(e)))
            return FileIcon::audio;
    for (const char* e : {".mp4", ".mov", ".mkv"})
        if (n.endsWith(QLatin1String(e)))
            return FileIcon::movie;
    return FileIcon::file;
}

QString AssetSurface::formatBytes(std::optional<qint64> size)
{
    if (!size || *size < 0)
        return {};
    const double s = double(*size);
    if (*size >= 1073741824)
        return QString::number(s / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
    if (*size >= 1048576)
        return QString::number(s / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    if (*size >= 1024)
        return QString::number(s / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(*size) + QStringLiteral(" B");
}

qreal AssetSurface::margin() const
{
    if (!_typography || _typography->ruleUnit <= 0)
        return 2;
    return _typography->lined ? 0 : _typography->ruleUnit / 2;
}

qreal AssetSurface::trailingWidth() const
{
    QFont small = baseFont();
    small.setPixelSize(12);
    const QString size = formatBytes(sizeBytes());
    qreal w = size.isEmpty() ? 0 : QFontMetricsF(small).horizontalAdvance(size) + 8;
    if (canOpen())
        w += kAssetIcon + 2 * kAssetIconPad;
    return w;
}

QSizeF AssetSurface::performLayout(qreal width)
{
    const qreal m = margin();
    _style.backgroundColor.reset();
    _style.padding = QMarginsF(kAssetAcross + kAssetIcon + 2 * kAssetIconPad, kAssetDown + m,
                               kAssetAcross + trailingWidth(), kAssetDown + m);
    QSizeF size = TextBlockComponent::performLayout(width);
    size.setHeight(std::max(size.height(), 2 * m + 2 * kAssetDown + kAssetIcon + 2 * kAssetIconPad));
    if (_typography && _typography->lined)
        size.setHeight(snapToRuleUnit(size.height(), _typography->ruleUnit));
    return size;
}

QRectF AssetSurface::iconRect() const
{
    const qreal side = kAssetIcon + 2 * kAssetIconPad;
    return QRectF(kAssetAcross, (_size.height() - side) / 2, side, side);
}

QRectF AssetSurface::openRect() const
{
    if (!canOpen())
        return {};
    const qreal side = kAssetIcon + 2 * kAssetIconPad;
    return QRectF(_size.width() - kAssetAcross - side, (_size.height() - side) / 2, side, side);
}

void AssetSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QColor ink = this->ink();
    const qreal m = margin();
    const QRectF card = QRectF(0, m, _size.width(), _size.height() - 2 * m).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(assetAlpha(ink, 0.16), 1));
    painter.setBrush(assetAlpha(ink, 0.06));
    painter.drawRoundedRect(card, 12, 12);
    painter.restore();
    TextBlockComponent::paint(painter, context);

    const QColor muted = assetAlpha(ink, 0.72);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The file-type icon: a page with a folded corner and a mark for its kind.
    const QRectF icon = iconRect().marginsRemoved(QMarginsF(kAssetIconPad, kAssetIconPad, kAssetIconPad, kAssetIconPad));
    QPainterPath page;
    const qreal fold = icon.width() * 0.32;
    page.moveTo(icon.left() + 2, icon.top());
    page.lineTo(icon.right() - 2 - fold, icon.top());
    page.lineTo(icon.right() - 2, icon.top() + fold);
    page.lineTo(icon.right() - 2, icon.bottom());
    page.lineTo(icon.left() + 2, icon.bottom());
    page.closeSubpath();
    painter.setPen(QPen(muted, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(page);
    QFont mark = baseFont();
    mark.setPixelSize(6);
    mark.setWeight(QFont::Bold);
    painter.setFont(mark);
    const QRectF label = icon.adjusted(2, icon.height() * 0.35, -2, 0);
    switch (iconForFilename(displayName())) {
    case FileIcon::pdf: painter.drawText(label, Qt::AlignCenter, QStringLiteral("PDF")); break;
    case FileIcon::archive: painter.drawText(label, Qt::AlignCenter, QStringLiteral("ZIP")); break;
    case FileIcon::audio: painter.drawText(label, Qt::AlignCenter, QString(QChar(0x266A))); break;
    case FileIcon::movie: {
        const QPointF c = label.center();
        painter.setBrush(muted);
        painter.drawPolygon(QPolygonF{c + QPointF(-2.5, -3), c + QPointF(-2.5, 3), c + QPointF(3, 0)});
        break;
    }
    case FileIcon::file:
        for (int i = 0; i < 3; ++i)
            painter.drawLine(QPointF(label.left() + 1.5, label.top() + 2 + i * 3), QPointF(label.right() - 1.5, label.top() + 2 + i * 3));
        break;
    }
    // Size and open icon at the end of the row.
    const QString size = formatBytes(sizeBytes());
    qreal right = _size.width() - kAssetAcross;
    if (canOpen()) {
        const QRectF open = openRect().marginsRemoved(QMarginsF(kAssetIconPad + 2, kAssetIconPad + 2, kAssetIconPad + 2, kAssetIconPad + 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(open.adjusted(0, 3, -3, 0), 1.5, 1.5);
        painter.drawLine(QPointF(open.center().x(), open.bottom() - open.height() / 2), open.topRight());
        painter.drawPolyline(QPolygonF{open.topRight() + QPointF(-5, 0), open.topRight(), open.topRight() + QPointF(0, 5)});
        right = openRect().left();
    }
    if (!size.isEmpty()) {
        QFont small = baseFont();
        small.setPixelSize(12);
        small.setWeight(QFont::Normal);
        painter.setFont(small);
        painter.drawText(QRectF(right - 200, 0, 200 - 4, _size.height()), Qt::AlignRight | Qt::AlignVCenter, size);
    }
    painter.restore();
}

bool AssetSurface::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    if (!canOpen() || !(iconRect().contains(point) || openRect().contains(point)))
        return false;
    // Opened after the press is handled: the opener may show a window.
    QTimer::singleShot(0, [opener = _opener, id = resourceId(), name = displayName(),
                           mime = _node->metadata().string(QStringLiteral("mime")).trimmed()] { opener(id, name, mime); });
    return true;
}

Qt::CursorShape AssetSurface::cursorAt(QPointF point) const
{
    if (canOpen() && (iconRect().contains(point) || openRect().contains(point)))
        return Qt::PointingHandCursor;
    return TextBlockComponent::cursorAt(point);
}

} // namespace zn

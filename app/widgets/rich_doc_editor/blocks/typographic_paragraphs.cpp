#include "widgets/rich_doc_editor/blocks/typographic_paragraphs.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include "core/editor/mutable_document.h"

#include <QPainter>

namespace zn {

namespace {

constexpr qreal kDropCapScale = 3.2;
constexpr int kDropCapLines = 3;

bool isHeadingLine(const TextNode& node)
{
    const AttributedText& t = node.text();
    if (t.isEmpty())
        return false;
    for (int level = 1; level <= 6; ++level) {
        const QString id = QStringLiteral("h%1_body").arg(level);
        const auto spans = t.getAttributionSpansInRange([&id](const Attribution& a) { return a.id() == id; }, 0,
                                                        std::max(0, t.length() - 1));
        if (!spans.empty())
            return true;
    }
    return false;
}

} // namespace

bool isPlainBodyParagraph(const DocumentNode& node)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(&node);
    if (!p)
        return false;
    const auto type = node.metadata().attribution(node_keys::blockType);
    if (type && !type->id().toLower().contains(QLatin1String("paragraph")))
        return false;
    if (!node.metadata().string(node_keys::kxBlockType).isEmpty() || node.metadata().contains(QStringLiteral("embedTarget")))
        return false;
    return !isHeadingLine(*p);
}

bool FirstBodyParagraphTracker::isFirst(const MutableDocument& document, const QString& nodeId)
{
    if (document.nodeCount() != _nodeCount) {
        _nodeCount = document.nodeCount();
        _id.clear();
    }
    if (_id.isEmpty()) {
        for (const auto& n : document.nodes()) {
            const auto* p = dynamic_cast<const ParagraphNode*>(n.get());
            if (p && isPlainBodyParagraph(*n) && !p->text().toPlainText().trimmed().isEmpty()) {
                _id = n->id();
                break;
            }
        }
    }
    return !_id.isEmpty() && _id == nodeId;
}

FirstLineIndentParagraph::FirstLineIndentParagraph(NodePtr node, const ComponentContext& context, qreal indent)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _indent(indent)
{
}

DropCapParagraph::DropCapParagraph(NodePtr node, const ComponentContext& context, qreal baseFontSize,
                                   QString fontFamily, QColor color, QColor selectionColor)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _baseFontSize(baseFontSize)
    , _fontFamily(std::move(fontFamily))
    , _color(std::move(color))
    , _selectionColor(std::move(selectionColor))
{
}

QString DropCapParagraph::capText() const
{
    const QString text = static_cast<const TextNode&>(*_node).text().toPlainText();
    return text.isEmpty() ? QString() : text.left(1);
}

QFont DropCapParagraph::capFont() const
{
    QFont f = baseFont();
    if (!_fontFamily.trimmed().isEmpty())
        f.setFamily(_fontFamily);
    f.setPixelSize(std::max(1, int(std::lround(_baseFontSize * kDropCapScale))));
    if (!_style.textStyle.fontWeight || *_style.textStyle.fontWeight == QFont::Normal)
        f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    return f;
}

QRectF DropCapParagraph::capRect() const
{
    if (capText().isEmpty())
        return {};
    const qreal size = _baseFontSize * kDropCapScale;
    return QRectF(_style.padding.left(), _style.padding.top(), size * 0.85 + 8, _baseFontSize * 1.6 * kDropCapLines);
}

qreal DropCapParagraph::lineInset(int, qreal y) const
{
    const QRectF cap = capRect();
    return cap.isEmpty() || y >= cap.height() - 1 ? 0 : cap.width();
}

void DropCapParagraph::decorateFormats(const QString& display, QList<QTextLayout::FormatRange>& formats) const
{
    if (display.isEmpty())
        return;
    // The first letter keeps its place in the text but takes no room and shows nothing.
    QTextCharFormat hidden;
    hidden.setForeground(Qt::transparent);
    QFont tiny = baseFont();
    tiny.setPixelSize(1);
    hidden.setFont(tiny, QTextCharFormat::FontPropertiesSpecifiedOnly);
    hidden.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    hidden.setFontLetterSpacing(0);
    formats.push_back({0, 1, hidden});
}

QSizeF DropCapParagraph::performLayout(qreal width)
{
    QSizeF size = TextBlockComponent::performLayout(width);
    const QRectF cap = capRect();
    if (cap.isEmpty())
        return {width, std::max<qreal>(size.height(), 24)};
    size.setHeight(std::max(size.height(), cap.bottom() + 8));
    return size;
}

void DropCapParagraph::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    TextBlockComponent::paint(painter, context);
    const QRectF cap = capRect();
    if (cap.isEmpty())
        return;
    painter.save();
    // Selected when a selection that is not collapsed starts at the letter.
    if (context.selection) {
        const auto* a = asTextPosition(context.selection->first);
        const auto* b = asTextPosition(context.selection->second);
        if (a && b && a->offset != b->offset && std::min(a->offset, b->offset) == 0)
            painter.fillRect(cap, _selectionColor.isValid() ? _selectionColor : context.selectionColor);
    }
    painter.setFont(capFont());
    painter.setPen(_color);
    const QFontMetricsF fm(capFont());
    painter.drawText(QPointF(cap.left(), cap.top() + fm.ascent() * 0.85), capText());
    painter.restore();
}

} // namespace zn

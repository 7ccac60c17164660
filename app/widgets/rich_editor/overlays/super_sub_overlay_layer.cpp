#include "widgets/rich_editor/overlays/super_sub_overlay_layer.h"

#include "core/editor/document_node.h"

#include <QPainter>

#include <algorithm>

namespace zn {

QList<SuperSubSpanLayout> SuperSubOverlayLayer::computeLayoutData(DocumentView& view, const QRectF& area)
{
    QList<SuperSubSpanLayout> out;
    const MutableDocument& doc = view.document();
    for (int i = 0; i < doc.nodeCount(); ++i) {
        const auto* text = dynamic_cast<const TextNode*>(doc.nodeAt(i).get());
        if (!text || text->text().toPlainText().isEmpty())
            continue;
        // Only a paragraph with a raised or lowered run needs its place; asking every node's
        // rectangle would lay out the whole document at every paint.
        const std::vector<AttributionSpan>& runs = text->text().spans().spans();
        if (std::none_of(runs.begin(), runs.end(), [](const AttributionSpan& s) {
                const QString id = s.attribution->id();
                return id == QLatin1String("superscript") || id == QLatin1String("subscript");
            }))
            continue;
        const std::optional<QRectF> box = view.nodeRect(text->id());
        if (!box || !box->intersects(area))
            continue;
        const QString plain = text->text().toPlainText();
        for (const bool superscript : {true, false}) {
            const QString id = superscript ? QStringLiteral("superscript") : QStringLiteral("subscript");
            const auto spans = text->text().getAttributionSpansInRange(
                [&id](const Attribution& a) { return a.id() == id; }, 0, int(plain.size()) - 1);
            for (const AttributionSpan& span : spans) {
                const QString part = plain.mid(span.start, span.end - span.start + 1);
                if (part.isEmpty())
                    continue;
                DocumentSelection sel{DocumentPosition{text->id(), TextNodePosition{span.start}},
                                      DocumentPosition{text->id(), TextNodePosition{span.end + 1}}};
                QRectF rect;
                for (const QRectF& r : view.selectionRects(sel))
                    rect = rect.isNull() ? r : rect.united(r);
                if (rect.isEmpty())
                    continue;
                out.push_back({part, rect, superscript});
            }
        }
    }
    return out;
}

void SuperSubOverlayLayer::paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect)
{
    const QList<SuperSubSpanLayout> spans = computeLayoutData(view, visibleRect);
    if (spans.isEmpty())
        return;
    painter.save();
    QFont font = view.font();
    font.setPixelSize(std::max(1, int(std::lround(0.65 * _fontSize))));
    painter.setFont(font);
    painter.setPen(_ink);
    for (const SuperSubSpanLayout& s : spans) {
        const qreal shift = s.superscript ? -0.35 * _fontSize : 0.15 * _fontSize;
        painter.drawText(s.rect.translated(0, shift), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, s.text);
    }
    painter.restore();
}

} // namespace zn

#include "widgets/rich_editor/math/inline_math_view.h"

#include "core/editor/text_style_attributions.h"
#include "core/typeset/math_typesetter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zn {

std::optional<InlinePlaceholderView> inlineMathPlaceholderView(const PlaceholderPtr& placeholder, const QFont& font,
                                                               const QColor& ink)
{
    const auto* math = dynamic_cast<const InlineMathPlaceholder*>(placeholder.get());
    if (!math)
        return std::nullopt;
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
    static MathTypesetter typesetter;
    MathResult r = typesetter.typeset(math->latex().trimmed().isEmpty() ? QStringLiteral("\\square") : math->latex(),
                                      MathMode::Text, px, ink);
    InlinePlaceholderView v;
    if (const auto* box = std::get_if<MathBox>(&r)) {
        const MathBox b = *box;
        v.size = QSizeF(b.width() + 2, b.height() + b.depth());
        v.paint = [b](QPainter& p, const QRectF& rect) { b.paint(p, QPointF(rect.left() + 1, rect.top() + b.height())); };
        return v;
    }
    const QString source = math->latex();
    const QFontMetricsF fm(font);
    v.size = QSizeF(fm.horizontalAdvance(source) + 8, fm.height());
    v.paint = [source, font, ink](QPainter& p, const QRectF& rect) {
        QColor muted = ink;
        muted.setAlphaF(0.5f);
        p.setPen(QPen(muted, 1, Qt::DashLine));
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setFont(font);
        p.drawText(rect, Qt::AlignCenter, source);
    };
    return v;
}

} // namespace zn

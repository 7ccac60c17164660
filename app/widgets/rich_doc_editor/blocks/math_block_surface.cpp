#include "widgets/rich_doc_editor/blocks/math_block_surface.h"

#include "core/editor/document_node.h"
#include "core/typeset/math_typesetter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zn {

namespace {

constexpr qreal kMathBlockPadding = 12;
// Display formulas read a little larger than the body text around them.
constexpr qreal kMathBlockScale = 1.15;

QFont mathBlockSourceFont(qreal fontSize)
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, int(std::lround(fontSize * 0.9))));
    return f;
}

} // namespace

MathBlockSurface::MathBlockSurface(NodePtr node, QColor ink, qreal fontSize, Tap onTap)
    : AtomicTextSurface(std::move(node)), _ink(ink), _fontSize(fontSize > 0 ? fontSize : 16), _onTap(std::move(onTap))
{
}

QString MathBlockSurface::latex() const
{
    const auto* t = dynamic_cast<const TextNode*>(_node.get());
    if (!t)
        return {};
    QString s = t->text().toPlainText();
    s.remove(QChar(0x200B));
    return s.trimmed();
}

QSizeF MathBlockSurface::performLayout(qreal width)
{
    const QString source = latex();
    if (source != _typesetFor || (!_box && _source.isEmpty())) {
        _typesetFor = source;
        static MathTypesetter typesetter;
        MathResult r = typesetter.typeset(source.isEmpty() ? QStringLiteral("\\square") : source, MathMode::Display,
                                          _fontSize * kMathBlockScale, _ink);
        if (auto* box = std::get_if<MathBox>(&r)) {
            _box = *box;
            _source.clear();
        } else {
            _box.reset();
            _source = source;
        }
    }
    const qreal inner = std::max<qreal>(1, width - 2 * kMathBlockPadding);
    QSizeF content;
    if (_box) {
        const qreal w = std::max<qreal>(1, _box->width());
        _scale = w > inner ? inner / w : 1.0;
        content = QSizeF(w * _scale, (_box->height() + _box->depth()) * _scale);
    } else {
        _scale = 1;
        const QFontMetricsF fm(mathBlockSourceFont(_fontSize));
        const QRectF r = fm.boundingRect(QRectF(0, 0, inner - 16, 1e6), Qt::TextWrapAnywhere, _source);
        content = QSizeF(std::min(inner, r.width() + 16), r.height() + 12);
    }
    _content = QRectF((width - content.width()) / 2, kMathBlockPadding, content.width(), content.height());
    return {width, content.height() + 2 * kMathBlockPadding};
}

void MathBlockSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    if (context.selection)
        painter.fillRect(QRectF(QPointF(0, 0), _size), context.selectionColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (_box) {
        painter.translate(_content.topLeft());
        painter.scale(_scale, _scale);
        _box->paint(painter, QPointF(0, _box->height()));
    } else {
        QColor muted = _ink;
        muted.setAlphaF(0.55f);
        painter.setPen(QPen(muted, 1, Qt::DashLine));
        painter.drawRoundedRect(_content.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setFont(mathBlockSourceFont(_fontSize));
        painter.drawText(_content.adjusted(8, 6, -8, -6), Qt::TextWrapAnywhere | Qt::AlignHCenter, _source);
    }
    painter.restore();
}

bool MathBlockSurface::pressAt(QPointF point, Qt::KeyboardModifiers modifiers)
{
    if (!_onTap || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))
        || !_content.adjusted(-kMathBlockPadding, -kMathBlockPadding, kMathBlockPadding, kMathBlockPadding).contains(point))
        return false;
    _onTap(latex(), _node->id());
    return true;
}

Qt::CursorShape MathBlockSurface::cursorAt(QPointF point) const
{
    return _onTap && _content.adjusted(-kMathBlockPadding, -kMathBlockPadding, kMathBlockPadding, kMathBlockPadding).contains(point)
               ? Qt::PointingHandCursor
               : Qt::ArrowCursor;
}

} // namespace zn

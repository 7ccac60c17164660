#include "widgets/rich_doc_editor/blocks/rule_component.h"

#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/ops/rule_block_removal.h"
#include "core/editor_shell/editor_typography.h"

#include <QPainter>

#include <cmath>

namespace zn {

namespace {

constexpr qreal kRuleBand = 24;
constexpr qreal kRuleDeleteSize = 14;

qreal ruleLuminance(const QColor& c)
{
    auto lin = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

} // namespace

bool isRuleParagraph(const DocumentNode& node)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(&node);
    return p && isHrNode(*p);
}

RuleComponent::RuleComponent(NodePtr node, Editor* editor, QColor lineColor, std::optional<EditorTypography> typography)
    : AtomicTextSurface(std::move(node)), _editor(editor), _lineColor(lineColor), _margin(verticalMargin(typography))
{
}

QColor RuleComponent::lineColorFor(const QString& fontColorHex, const QColor& fallback)
{
    QColor c = fallback;
    QString hex = fontColorHex.trimmed();
    if (!hex.isEmpty()) {
        if (hex.startsWith(QLatin1Char('#')))
            hex.remove(0, 1);
        if (hex.size() == 6)
            hex.prepend(QLatin1String("FF"));
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        if (hex.size() == 8 && ok)
            c = QColor::fromRgba(v);
    }
    c.setAlphaF(ruleLuminance(c) >= 0.35 ? 0.3f : 0.55f);
    return c;
}

qreal RuleComponent::verticalMargin(const std::optional<EditorTypography>& typography)
{
    if (!typography || typography->ruleUnit <= 0)
        return 10;
    const qreal lines = typography->lined ? 1 : 2;
    return std::max<qreal>(0, (lines * typography->ruleUnit - kRuleBand) / 2);
}

QSizeF RuleComponent::performLayout(qreal width) { return {width, kRuleBand + 2 * _margin}; }

QRectF RuleComponent::deleteButtonRect() const
{
    return QRectF(_size.width() - 2 - kRuleDeleteSize, _margin, kRuleDeleteSize, kRuleDeleteSize);
}

void RuleComponent::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QRectF band(0, _margin, _size.width(), kRuleBand);
    _selected = context.selection.has_value();
    if (_selected) {
        QColor tint = _lineColor;
        tint.setAlphaF(_lineColor.alphaF() * 0.18f);
        painter.fillRect(QRectF(QPointF(0, 0), _size), tint);
    }
    painter.fillRect(QRectF(0, std::floor(band.center().y()), band.width(), 1), _lineColor);
    if (_selected) {
        const QRectF x = deleteButtonRect().adjusted(3, 3, -3, -3);
        QColor c = _lineColor;
        c.setAlphaF(std::min(1.0f, _lineColor.alphaF() / 0.55f * 0.8f));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(x.topLeft(), x.bottomRight());
        painter.drawLine(x.topRight(), x.bottomLeft());
        painter.restore();
    }
}

bool RuleComponent::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    if (!_selected || !_editor || !deleteButtonRect().adjusted(-3, -3, 3, 3).contains(point))
        return false;
    deleteRuleBlock(*_editor, _node->id());
    return true;
}

Qt::CursorShape RuleComponent::cursorAt(QPointF point) const
{
    return _selected && deleteButtonRect().adjusted(-3, -3, 3, 3).contains(point) ? Qt::PointingHandCursor
                                                                                 : Qt::ArrowCursor;
}

} // namespace zn

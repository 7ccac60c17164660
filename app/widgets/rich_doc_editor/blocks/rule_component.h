#pragma once
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/blocks/atomic_text_surface.h"

#include <optional>

namespace zn {



// The horizontal rule: a 1-pixel line across a 24-pixel band with a margin above and below
// (one rule unit in all on ruled paper, two otherwise, 10 each without typography). While
// the caret or a selection touches it, it is tinted and shows a delete button at the top
// right; a press on that button removes the rule.
class RuleComponent : public AtomicTextSurface {
public:
    RuleComponent(NodePtr node, Editor* editor, QColor lineColor, std::optional<EditorTypography> typography);

    // The line colour from the font colour setting ("#AARRGGBB" or "RRGGBB"): lighter on
    // light ink; the fallback when the text does not parse.
    static QColor lineColorFor(const QString& fontColorHex, const QColor& fallback);
    static qreal verticalMargin(const std::optional<EditorTypography>& typography);

    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;
    QRectF deleteButtonRect() const;

protected:
    QSizeF performLayout(qreal width) override;

private:
    Editor* _editor;
    QColor _lineColor;
    qreal _margin;
    // Whether the last paint showed the selection tint (the delete button reacts only then).
    mutable bool _selected = false;
};

// The paragraph is a rule: marked "hr", carrying "hr_line", or written as "---", "***", "___".
bool isRuleParagraph(const DocumentNode& node);

} // namespace zn

#include "widgets/rich_doc_editor/blocks/code_block_surface.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include "core/editor_shell/editor_typography.h"
#include "core/highlight/highlight_palette.h"
#include "core/highlight/highlighter.h"

#include <QPainter>
#include <QPainterPath>

namespace zn {

namespace {

QColor codeInk(const BlockStyle& style) { return style.textStyle.color.value_or(Qt::black); }

QColor codeWithAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QFont chipFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

} // namespace

bool isCodeBlockParagraph(const DocumentNode& node)
{
    if (!dynamic_cast<const ParagraphNode*>(&node))
        return false;
    const auto a = node.metadata().attribution(node_keys::blockType);
    return a && a->id() == QLatin1String("code_block");
}

std::optional<QString> codeBlockLanguage(const DocumentNode& node)
{
    const QVariant v = node.metadata().value(QStringLiteral("language"));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString language = v.toString().trimmed();
    return language.isEmpty() ? std::nullopt : std::optional<QString>(language);
}

CodeBlockSurface::CodeBlockSurface(NodePtr node, const ComponentContext& context, std::optional<QString> language,
                                   std::optional<EditorTypography> typography)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _language(std::move(language))
    , _typography(typography)
{
}

void CodeBlockSurface::setNode(const NodePtr& node)
{
    TextBlockComponent::setNode(node);
    _language = codeBlockLanguage(*node);
}

QSizeF CodeBlockSurface::performLayout(qreal width)
{
    qreal across = 16, down = 12;
    if (_typography && _typography->ruleUnit > 0) {
        across = 0.6 * _typography->ruleUnit;
        down = (_typography->lined ? 1.0 : 1.5) * _typography->ruleUnit / 2;
    }
    _style.padding = QMarginsF(across, down, across, down);
    _style.backgroundColor.reset(); // the surface draws its own box
    QSizeF size = TextBlockComponent::performLayout(width);
    if (_typography && _typography->lined)
        size.setHeight(snapToRuleUnit(size.height(), _typography->ruleUnit));
    return size;
}

void CodeBlockSurface::decorateFormats(const QString& display, QList<QTextLayout::FormatRange>& formats) const
{
    if (!_language)
        return;
    QString text = display;
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    const auto spans = highlightText(*_language, text);
    if (spans.isEmpty())
        return;
    const QColor ink = codeInk(_style);
    const HighlightTheme theme = ink.lightnessF() > 0.5 ? HighlightTheme::Dark : HighlightTheme::Light;
    for (const auto& span : spans) {
        const HighlightStyle hs = highlightStyle(theme, span.scope);
        QTextCharFormat f;
        if (hs.color.isValid())
            f.setForeground(hs.color);
        if (hs.bold)
            f.setFontWeight(QFont::Bold);
        if (hs.italic)
            f.setFontItalic(true);
        formats.push_back({span.start, span.length, f});
    }
}

QRectF CodeBlockSurface::chipRect() const
{
    if (!_language)
        return {};
    const QFontMetricsF fm(chipFont(baseFont()));
    const qreal w = fm.horizontalAdvance(_language->toUpper()) + 16;
    const qreal h = fm.height() + 8;
    return QRectF(_size.width() - 10 - w, 8, w, h);
}

void CodeBlockSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QColor ink = codeInk(_style);
    const QRectF box = QRectF(QPointF(0, 0), _size).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(codeWithAlpha(ink, 0.2), 1));
    painter.setBrush(codeWithAlpha(ink, 0.1));
    painter.drawRoundedRect(box, 10, 10);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    painter.setClipPath(clip);
    TextBlockComponent::paint(painter, context);
    if (_language) {
        const QRectF chip = chipRect();
        painter.setPen(QPen(codeWithAlpha(ink, 0.18), 1));
        painter.setBrush(codeWithAlpha(ink, 0.1));
        painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        painter.setFont(chipFont(baseFont()));
        painter.setPen(ink);
        painter.drawText(chip, Qt::AlignCenter, _language->toUpper());
    }
    painter.restore();
}

} // namespace zn

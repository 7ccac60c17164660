#pragma once
#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

// A partial text style: every field is optional, so styles can be layered (a block's base
// style, then what the inline styler adds for a run). merged() lets the other style's set
// fields win.
struct TextStyle {
    std::optional<QString> fontFamily;
    std::optional<qreal> fontSize; // logical pixels
    std::optional<int> fontWeight; // 100..900 (QFont::Weight values)
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<qreal> lineHeight; // factor of the font size
    std::optional<qreal> letterSpacing; // extra pixels after each character
    std::optional<QTextCharFormat::VerticalAlignment> verticalAlignment;
    std::optional<QColor> decorationColor;

    TextStyle merged(const TextStyle& over) const;
    QFont toFont(const QFont& fallback) const;
    QTextCharFormat toCharFormat(const QFont& fallback) const;
};

// The look of one block, as the stylesheet's rules resolve it.
struct BlockStyle {
    TextStyle textStyle;
    QMarginsF padding;
    qreal maxWidth = std::numeric_limits<qreal>::infinity();
    qreal minHeight = 0;
    std::optional<QColor> backgroundColor;
    qreal borderRadius = 0;
    std::optional<QColor> bottomBorderColor;
    qreal bottomBorderWidth = 0;
    std::optional<QColor> caretColor;
    std::optional<QColor> selectionColor;
    Qt::Alignment textAlign = Qt::AlignLeft;
    // Every line of the block is exactly its line height tall, even when the font's own
    // line is taller (ruled paper keeps its rhythm).
    bool exactLineHeight = false;
    // What the block's text is drawn from when it differs from the stored text (marks that
    // change only the drawing); none to draw the stored text.
    std::function<std::optional<AttributedText>(const DocumentNode& node, const AttributedText& text)> displayText;
};

// What one rule sets. Cascade, as rules run in order: text style fields and padding sides
// set by a later rule win; every other property keeps the value of the earliest rule that
// set it.
struct StyleProperties {
    std::optional<TextStyle> textStyle;
    std::optional<qreal> paddingLeft, paddingRight, paddingTop, paddingBottom;
    std::optional<qreal> maxWidth;
    std::optional<qreal> minHeight;
    std::optional<QColor> backgroundColor;
    std::optional<qreal> borderRadius;
    std::optional<QColor> bottomBorderColor;
    std::optional<qreal> bottomBorderWidth;
    std::optional<QColor> caretColor;
    std::optional<QColor> selectionColor;
    std::optional<Qt::Alignment> textAlign;

    void setPadding(qreal l, qreal r, qreal t, qreal b)
    {
        paddingLeft = l, paddingRight = r, paddingTop = t, paddingBottom = b;
    }
};

// What a rule may look at when deciding whether it applies.
struct StyleContext {
    const MutableDocument& document;
    const DocumentNode& node;
    int index = 0;
    // "paragraph", "header1", "blockquote", "code_block", ... for paragraphs (their
    // blockType id), "listItem", "task", "image", "horizontalRule", ... for other kinds.
    QString blockType;
};

// The name a block is selected by (see StyleContext::blockType).
QString blockTypeName(const DocumentNode& node);

struct StyleRule {
    // Empty: any block. Otherwise the block's type name must be this.
    QString blockType;
    // When set, the previous block's type name must be this.
    QString afterBlockType;
    bool firstOnly = false;
    bool lastOnly = false;
    // Extra test; null means true.
    std::function<bool(const StyleContext&)> where;
    // Fixed properties, or a function computing them at the moment of use.
    StyleProperties properties;
    std::function<StyleProperties(const StyleContext&)> compute;

    bool matches(const StyleContext& c) const;
};

// Turns a run's attributions and the block's text style into the run's style.
using InlineStyler = std::function<TextStyle(const AttributionSet& attributions, const TextStyle& base)>;

// The view's stylesheet: ordered block rules (the program's own go in front of or after
// the defaults), the inline styler, the document padding and the selection colours.
struct Stylesheet {
    std::vector<StyleRule> rules;
    InlineStyler inlineStyler;
    QMarginsF documentPadding{0, 16, 0, 48};
    QColor selectionColor = QColor(0x33, 0x88, 0xff, 0x55);
    QColor caretColor = Qt::black;
    qreal caretWidth = 2;
    // Text lines take exactly their style's line height (see BlockStyle::exactLineHeight).
    bool exactLineHeights = false;
    // Handed to every block (see BlockStyle::displayText).
    std::function<std::optional<AttributedText>(const DocumentNode& node, const AttributedText& text)> displayText;

    BlockStyle resolve(const StyleContext& context) const;
};

// The framework's own defaults: centred column of 640, 18 px body text, the three header
// sizes, spacing between blocks, grey quotes and bottom padding after the last block.
Stylesheet defaultStylesheet();
// Bold, italics, underline, strikethrough, superscript/subscript, web links, inline code,
// text colour, highlight and relative font size.
TextStyle defaultInlineStyle(const AttributionSet& attributions, const TextStyle& base);

// "#RGB", "#RRGGBB", "#AARRGGBB" with or without "#"; invalid colour otherwise.
QColor colorFromHexText(const QString& text);

} // namespace zn

#pragma once
#include "core/editor/attributed_text.h"

#include <QString>

#include <optional>
#include <vector>

namespace zn {

// One formatting run over visible characters start..end (both included). value holds
// the URL, wiki target, colour or LaTeX; scale the relative font size.
struct InlineSpan {
    QString kind; // "bold", "italic", "code", "link", "wiki", "math_inline_new", ...
    int start = 0;
    int end = 0;
    QString value;
    std::optional<double> scale;
};

// One attributed text as one line of the note's inline Markdown: bold "**", italic "*",
// strikethrough "~~", code, "$" formulas, links and wiki links in Markdown form; underline,
// superscript, subscript, highlight, text colour and font size as HTML tags. Zero-width
// spaces and style sentinels are dropped; nothing else is escaped.
QString encodeAttributedTextToInlineMarkdown(const AttributedText& text);
// Writes text with an opening and closing marker around every span; markers of spans that
// share both ends nest by a fixed priority (wiki outermost, subscript innermost).
QString textAndSpansToInlineMarkdown(const QString& text, const std::vector<InlineSpan>& spans);
// Shortest decimal that reads back as the same value, ".0" after whole numbers.
QString formatScale(double scale);

} // namespace zn

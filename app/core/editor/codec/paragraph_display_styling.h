#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/document_composer.h"
#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace zn {

// Stored paragraph text (light Markdown emphasis, code, links, a few HTML tags, "$"
// formulas, wiki links) to the editor's display text, and the replacement of one
// paragraph's text with its block auto-conversions. Pure functions of their arguments
// except setParagraphText, which changes the document it is given. UI thread only.
//
// Styled runs keep invisible sentinel characters around them (see sentinel:: in
// text_style_helpers.h); each sentinel carries the hidden "inline_code_marker". Scans for
// links, wiki links and legacy formula markers count placeholder positions, so their
// ranges land on the right characters after an inline formula.

// The rule pattern: three or more of one of "-", "*", "_", optional white space around.
const QRegularExpression& hrRe();

// Stored text to display text. inFence gives the text unchanged, without attributions.
AttributedText toDisplayWithStyling(const QString& stored, bool inFence = false);

// Replaces each "$"-delimited inline formula by U+FFFC and appends its LaTeX to latexOut.
// "\$" and "$$" stay as written, as does a "$" that is never closed.
QString replaceInlineMathDollarWithPlaceholder(const QString& s, QStringList& latexOut);
// Pairs of bold, italics, strikethrough, underline, superscript and subscript sentinels
// become styles over the run between them; the sentinels stay in the text.
AttributedText applyVisualStylesFromSentinels(const QString& s);
// Wiki links ("[[target]]", "[[target|label]]") and Markdown links ("[label](url)") in place;
// embeds and images (a leading "!") are left alone.
void applyWikiLinkSyntax(AttributedText& text);
// The true end (exclusive) and URL of a Markdown link match whose URL holds balanced
// parentheses; otherwise the match's own end and URL.
std::pair<int, QString> balancedWebLinkEnd(const QString& text, const QRegularExpressionMatch& match);
// Links bare "http://", "https://" and "www." addresses that carry no link, code or
// link syntax yet; trailing punctuation stays outside the link.
void applyPlainUrlAttribution(AttributedText& text);

// The paragraph is a horizontal rule (by block type, "hr_line" or rule text).
bool isHrNode(const ParagraphNode& paragraph);
// The paragraph stands for a whole special block (rule, asset, formula, code, diagram,
// canvas, ink canvas).
bool isAtomicParagraphNode(const ParagraphNode& paragraph);

struct SetParagraphTextOptions {
    // Rule ("---") and block formula ("$$x$$") texts turn the paragraph into that block.
    bool allowBlockAutoConvert = true;
    // A leading "> " makes a quote, "## " a heading.
    bool allowMdPrefixAutoConvert = true;
    // Set at once after the change, text offsets in this paragraph moved by the removed prefix.
    std::optional<DocumentSelection> explicitSelectionAfterEdit;
    bool recordHistory = false;
    bool suppressCaretRestoreOnce = false;
};

// What setParagraphText needs of the editor around the document. Every callback may be
// left empty: no history, no rebuild, no draft emission; without afterNextFrame the
// restored selection is set at once; without newNodeId a random version-4 UUID is used.
struct ParagraphTextHost {
    MutableDocument& document;
    DocumentComposer& composer;
    std::function<void(const QString& reason)> recordSnapshot;
    std::function<bool()> isRestoringHistory;
    std::function<void()> requestRebuild;
    std::function<void(const QString& reason)> emitDraftNow;
    std::function<void(std::function<void()>)> afterNextFrame;
    std::function<bool()> isMounted;
    std::function<QString()> newNodeId;
};

// Replaces paragraph (which must be in host.document, else std::invalid_argument) with
// one built from the stored text s: a rule, a block formula, or a paragraph of s's display
// text with a quote or heading prefix turned into block metadata. Code and formula fences
// keep s as typed. The steps are made directly on the document in one transaction.
void setParagraphText(ParagraphTextHost& host, const ParagraphNode& paragraph, const QString& s,
                      const SetParagraphTextOptions& options = {});

} // namespace zn

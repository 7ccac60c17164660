#pragma once
#include <QString>

#include <optional>

namespace zn {

class RichDocEditor;
class WysController;

// The formatting and clipboard commands of the floating tools, run the controller's safe
// way (focus back on the editor, the last selection restored) through the editing
// operations. Without an attached editor they do nothing.
namespace floating_commands {

// A colour hex (six digits, no "#") toggles that colour over the selection; none removes
// every highlight (text colour) from it.
void highlight(WysController* controller, std::optional<QString> hex);
void textColor(WysController* controller, std::optional<QString> hex);
// A relative size; within 0.01 of 1 removes every size mark from the selection.
void fontSize(WysController* controller, double scale);
void clearFormatting(WysController* controller);
void setAlign(WysController* controller, const QString& align);
void cut(WysController* controller);
void copy(WysController* controller);
void paste(WysController* controller);
void pasteAsPlainText(WysController* controller);

} // namespace floating_commands

// The colour and size marks at the selection (the character the toolbar reads: before a
// caret, the first selected one within one node, the extent one across nodes).
struct ActiveInlineStyles {
    std::optional<double> fontScale;
    std::optional<QString> highlightHex; // without "#"
    std::optional<QString> textColorHex;
};
ActiveInlineStyles activeStylesAtSelection(RichDocEditor& editor);
// "left", "center", "right" or "justify" shared by every paragraph of the selection.
std::optional<QString> activeAlignAtSelection(RichDocEditor& editor);
// Heading factor of the extent's block (2, 1.5, 1.25, 1.125 for levels 1..4, else 1).
double headingFactorAtSelection(RichDocEditor& editor);

} // namespace zn

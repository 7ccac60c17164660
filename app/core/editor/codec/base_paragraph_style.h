#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zn {

struct ResolvedEditorStyle;

// The text style of body text in the editor, which every block style starts from (and the
// ghost text of suggestions uses): the note's font colour, family and line height, the
// current (zoomed) font size, ligatures on or off.
struct BaseParagraphStyle {
    QColor color;
    double fontSize = 0;
    double letterSpacing = 0;
    double lineHeight = 0; // factor of the font size
    // OpenType features: "liga" and "calt", both 1 with ligatures, both 0 without.
    std::vector<std::pair<QString, int>> fontFeatures;
    std::optional<QString> fontFamily; // none: the fallbacks
    QStringList fontFamilyFallback;

    bool operator==(const BaseParagraphStyle&) const = default;
};

// style: the note's resolved style; runtimeFontSize: the size after keyboard zoom.
BaseParagraphStyle baseParagraphStyle(const ResolvedEditorStyle& style, double runtimeFontSize);

} // namespace zn

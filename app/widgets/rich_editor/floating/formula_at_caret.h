#pragma once
#include "core/editor/document_position.h"

#include <QString>

#include <optional>

namespace zn {

class MutableDocument;

// The formula a selection lies in, as the formula preview shows it: a "$$...$$" or "$...$"
// run in a plain paragraph, or the lines of a fenced "$$" block around the caret. None for
// a selection across nodes, outside plain paragraphs, in a formula block, on a formula
// already drawn typeset, or for a blank formula.
struct FormulaAtCaret {
    QString source;
    bool display = false;
    bool operator==(const FormulaAtCaret&) const = default;
};

std::optional<FormulaAtCaret> formulaAtSelection(const MutableDocument& document, const DocumentSelection& selection);

} // namespace zn

#pragma once
#include "core/typeset/math_atom.h"

#include <QString>
#include <variant>

namespace zn {

// Why a formula could not be read: a short English message and the UTF-16 offset in the
// source where the problem starts (the unclosed brace, the unknown command, ...).
struct MathParseError {
    QString message;
    int offset = 0;
};

// Reads LaTeX math (the part between the dollars) into an atom tree. Pure function of its
// input, safe on any thread. The accepted language is the common LaTeX/amsmath subset that
// notes hold; anything else is an error, never a silent drop.
std::variant<MathList, MathParseError> parseMath(const QString& latex);

} // namespace zn

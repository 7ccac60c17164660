#pragma once
#include "core/highlight/highlight_span.h"
#include "core/highlight/highlight_state.h"

#include <QList>
#include <QStringView>

namespace zn {

class HighlightLanguage;

// The highlighting engine. Pure functions over immutable languages: safe on any thread.
//
// highlightLine() highlights one line (without its line break) starting in `state`, the end
// state of the line before (a default state for the first line), appends the spans to
// `out` shifted by `offset`, and returns the line's end state. An editor keeps the end
// state of every line and, after an edit, re-highlights from the changed line until a
// line ends in the same state as before.
HighlightState highlightLine(const HighlightLanguage& language, QStringView line, HighlightState state,
                             QList<HighlightSpan>& out, int offset = 0);

// The spans of a whole text: highlightLine() over its lines ("\n"; a "\r" before it is not
// part of the line). Texts longer than INT_MAX code units stay plain.
QList<HighlightSpan> highlightText(const HighlightLanguage& language, QStringView text);

// The same for a language named as after a code fence ("cpp", "Python", "ts", ...);
// no spans for an unknown language.
QList<HighlightSpan> highlightText(QStringView languageName, QStringView text);

} // namespace zn

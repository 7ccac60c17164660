#pragma once
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

namespace zn {

// Link targets (lower-cased) of "[[Target]]" / "[[Target|shown]]" in plain text: trimmed,
// never across a line break, empty targets dropped.
QSet<QString> extractOutgoingLinks(const QString& text);
// Link targets of a primary note JSON: wiki spans ("wiki"/"wikilink", data.target kept as
// written, lower-cased) and the note_ref nodes of whiteboard blocks. JsonTypeError for a
// document of the wrong shape (callers fall back to the note's text).
QSet<QString> extractOutgoingLinksFromPrimaryJson(const nlohmann::ordered_json& primary);

} // namespace zn

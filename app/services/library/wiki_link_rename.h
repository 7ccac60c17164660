#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace zn {

// Rewrites [[Old]], [[Old#Heading]], [[Old|Alias]] and [[Old#Heading|Alias]] (old title
// matched literally, any letter case) to the new title, keeping the heading and alias
// parts. The replacement is assembled by hand: "$1", "\" or "&" in the new title stay
// as written. Returns the number of links rewritten.
int rewriteWikiLinksInText(QString& text, const QString& oldTitle, const QString& newTitle);

// Retargets the wiki spans of a primary note JSON ("target" equal to the old title, or
// the old title + "#heading", any letter case); the spans' visible text stays. Returns the
// number of spans changed.
int rewriteWikiTargetsInPrimaryJson(nlohmann::ordered_json& note, const QString& oldTitle, const QString& newTitle);

} // namespace zn

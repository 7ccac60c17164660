#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace zn {

// The readable text of a block draft ({"doc": {"root", "blocks"}}), one line per block in
// order: headings with their "#" marks, tasks with a box, list items with a bullet, other
// blocks by their text. What a version preview shows; never throws.
QString draftPreviewText(const nlohmann::ordered_json& draft);

} // namespace zn

#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <utility>

namespace zn {

// A slide deck lives in a note as the first block of type "deck", under content.deck_data.
// Replaces that deck data in place (other content members stay) and stamps meta.updated_at;
// false when the document has no doc.blocks object or no deck block.
bool patchDeckDataInPrimaryJson(nlohmann::ordered_json& primaryJson, const nlohmann::ordered_json& deck, qint64 nowMs);

// File extension and media type for a deck picture; a picture re-encoded as JPEG is always jpg.
std::pair<QString, QString> deckImageExtAndMime(const QString& fileName, bool reencodedAsJpeg);

// Picture attachments by name (png, jpg, jpeg, gif, webp, bmp, heic; any letter case).
bool isDeckImageName(const QString& name);

} // namespace zn

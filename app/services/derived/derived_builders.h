#pragma once
#include "services/derived/derived_index.h"

#include <nlohmann/json.hpp>

namespace zn {

// One keyword hit over the search records.
struct SearchResult {
    QString noteId;
    QString title;
    std::optional<QString> snippet;
    int score = 0;
    bool titleMatch = false;
    bool contentMatch = false;

    nlohmann::ordered_json toJson() const;
    bool operator==(const SearchResult&) const = default;
};

// What the builders read of one note's JSON ("meta", "doc" → "blocks", "refs",
// "resources", "tags"; everything else is ignored). A present value of an unexpected kind
// throws DerivedIndexFormatError, so the caller leaves that note as it was.
struct NoteDerivationInput {
    QString noteId;
    qint64 updatedAt = 0;
    QString title;
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array(); // as a list, stored order
    nlohmann::ordered_json refs = nlohmann::ordered_json::object();
    nlohmann::ordered_json resources = nlohmann::ordered_json::object();
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();

    static NoteDerivationInput fromNoteJson(const QString& noteId, const nlohmann::ordered_json& note, qint64 nowMs);
};

// Stateless builders: one note's entries, the replacement of one note's entries in a live
// map, and a full map from all notes. Order follows the notes and their blocks.
namespace SearchIndexBuilder {
SearchIndexEntry buildForNote(const NoteDerivationInput& note);
void updateNoteInIndex(SearchMap& map, const NoteDerivationInput& note);
SearchMap buildFull(const std::vector<NoteDerivationInput>& notes);
// Title and text compared without letter case; title hits first (exact title 31/30,
// in title 11/10, text only 1), then map order.
std::vector<SearchResult> search(const SearchMap& map, const QString& query, int limit);

QString extractPlainText(const nlohmann::ordered_json& blocks);
std::optional<QStringList> extractHeadings(const nlohmann::ordered_json& blocks);
QString extractSnippet(const QString& text, const QString& lowerQuery);
} // namespace SearchIndexBuilder

namespace TagIndexBuilder {
std::vector<TagIndexEntry> buildForNote(const NoteDerivationInput& note);
void updateNoteInIndex(TagMap& map, const NoteDerivationInput& note);
void removeNoteFromIndex(TagMap& map, const QString& noteId);
TagMap buildFull(const std::vector<NoteDerivationInput>& notes);
} // namespace TagIndexBuilder

namespace ResourceIndexBuilder {
std::vector<ResourceIndexEntry> buildForNote(const NoteDerivationInput& note);
void updateNoteInIndex(ResourceMap& map, const NoteDerivationInput& note);
void removeNoteFromIndex(ResourceMap& map, const QString& noteId);
ResourceMap buildFull(const std::vector<NoteDerivationInput>& notes);
} // namespace ResourceIndexBuilder

namespace BacklinksBuilder {
std::vector<BacklinkIndexEntry> buildForNote(const NoteDerivationInput& note);
void updateNoteInIndex(BacklinkMap& map, const NoteDerivationInput& note);
void removeNoteFromIndex(BacklinkMap& map, const QString& noteId);
BacklinkMap buildFull(const std::vector<NoteDerivationInput>& notes);
// Links of the note-reference cards (and connectors between them) of whiteboards; only
// for blocks kept as an object keyed by id. Appended after the declared references.
void appendCanvasEdgeBacklinks(BacklinkMap& map, const QString& noteId, qint64 updatedAt,
                               const nlohmann::ordered_json& note);
} // namespace BacklinksBuilder

// All four maps of one note into a live index (backlinks first, then whiteboard links).
void deriveNoteInto(DerivedIndex& index, const NoteDerivationInput& input, const nlohmann::ordered_json& note);
void removeNoteFrom(DerivedIndex& index, const QString& noteId);

} // namespace zn

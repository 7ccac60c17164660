#pragma once
#include "models/note_entry.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// The stored body of a note ("duzovu.primary"): building it from an editor's block document
// and the note's metadata, and the three ways versions of it are compared.
// All functions are pure (the caller passes the current time) and thread-safe.

using TagCreatedAtMap = QHash<QString, qint64>;

// Keys in stored order: format, schema_version, note_id, meta, doc, security, resources, refs, tags.
// `doc` starts with payload_kind "blocks_v2_primary", then the caller's entries in order (a
// caller's payload_kind replaces the default in place). Legacy tags take their creation time
// from diskTagCreatedAt, else updated_at, so unchanged tags keep a stable time across writes.
nlohmann::ordered_json buildV2PrimaryJson(const nlohmann::ordered_json& doc, const NoteEntry& entry,
                                          const QString& noteId, qint64 nowMs,
                                          const TagCreatedAtMap* diskTagCreatedAt = nullptr,
                                          std::optional<qint64> overrideUpdatedAt = std::nullopt);

// Objects get keys sorted by UTF-16 code units and lose members whose canonical value is an
// empty object or array; arrays keep every element in order; other values stay.
nlohmann::ordered_json canonicalizeJson(const nlohmann::ordered_json& value);
// SHA-256 hex of the compact text of the canonical form. Only compared within one process.
QString canonHashOf(const nlohmann::ordered_json& document);
// SHA-256 hex of the compact text of any JSON value.
QString compactJsonSha256(const nlohmann::ordered_json& value);
// At most 8 difference strings ("$.meta.title=neq", "$.doc.root=len(2/1)", "...=only-A").
QStringList diffPaths(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
// In-memory change fingerprint of a note entry; the body counts unless the file is ".md.enc".
quint64 computeFingerprint(const NoteEntry& entry);
// tags.assignments → tag id → created_at, skipping anything of another shape.
TagCreatedAtMap parseTagCreatedAt(const nlohmann::ordered_json& primaryJson);
// The signature a write is compared with: the block document's hash plus the presentation
// fields of the metadata that live outside it.
QString primaryJsonWriteSignature(const nlohmann::ordered_json& doc, const NoteMeta& meta);
// Length of doc.root, -1 when there is none.
int primaryJsonRootLength(const nlohmann::ordered_json& document);

} // namespace zn

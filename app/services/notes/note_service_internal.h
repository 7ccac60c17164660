#pragma once
// Helpers shared by the files that implement NoteService; no other code includes this.
#include "models/note_meta.h"
#include "services/notes/note_file_store.h"

#include <QString>
#include <exception>
#include <nlohmann/json.hpp>

namespace zn::note_service_detail {

inline QString compactText(const nlohmann::ordered_json& v)
{
    return QString::fromStdString(v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

inline QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

inline NoteIndexFields indexFieldsOf(const NoteMeta& m)
{
    NoteIndexFields f;
    f.title = m.title;
    f.aliases = m.aliases;
    f.tags = m.deriveTagsFromV2();
    f.pinned = m.pinned;
    f.hidden = m.hidden;
    f.kind = noteKindName(m.kind);
    f.dueDateMs = m.dueDateMs;
    f.isDeck = m.isDeck;
    f.origin = m.origin;
    return f;
}

} // namespace zn::note_service_detail

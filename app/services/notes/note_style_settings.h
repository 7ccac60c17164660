#pragma once
#include "models/note_kind.h"
#include "models/resolved_editor_style.h"

#include <optional>

namespace zn {

struct AppSettings;

// The application settings as the style resolution reads them, and the resolved style
// written back into a copy of the application settings (what the editor renders with).
EditorStyleSettings editorStyleSettingsOf(const AppSettings& settings);
std::optional<NoteStyleOverride> kindThemeOf(const AppSettings& settings, NoteKind kind);
ResolvedEditorStyle resolveNoteStyle(const AppSettings& settings, const std::optional<NoteStyleOverride>& kindOverride,
                                     const std::optional<NoteStyleOverride>& noteOverride);
// pageMarginMm becomes the mean of the four margins; decorations and sticker packs are not
// settings and stay in the resolved style.
AppSettings applyResolvedStyle(const ResolvedEditorStyle& style, const AppSettings& settings);

} // namespace zn

#pragma once
#include "widgets/rich_editor/rich_doc_editor_config.h"

#include "core/editor/blocks/embed_content.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class ComponentBuilder;
class DocumentView;
class RichDocEditor;
class Editor;
struct EditorTypography;

// Gives the editor the request handlers of the program's blocks (collapsible blocks), in
// front of the framework's. Once per view built over the editor.
void installEditorBlockRequests(Editor& editor);

// Gives the view the program's block builders for the editor's settings and callbacks,
// after `front` (builders of blocks wired elsewhere, such as tables). Called on every
// build of the view and every change of appearance.
void installEditorBlockBuilders(DocumentView& view, const RichDocEditorConfig& config,
                                const EditorTypography& typography,
                                std::vector<std::shared_ptr<ComponentBuilder>> front = {});

// Gives the editor's embedded-note and reference blocks what a note shows, by title (none:
// no such note). Kept on the editor and read at every build of its builders.
void setEditorNoteContentLoader(RichDocEditor& editor,
                                std::function<std::optional<EmbedContent>(const QString& title)> loader);

} // namespace zn

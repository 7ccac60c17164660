#pragma once
#include "core/editor/blocks/embed_content.h"
#include "core/editor/blocks/list_numbering.h"
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/block_component.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {


// What the program's block builders take from the editor: its settings in effect for the
// note and the host's callbacks. A plain value; the editor makes a new one on every build
// of its view. Every callback may be empty: the block then offers nothing there.
struct BlockBuildersConfig {
    QString paperColorHex;
    QString fontColorHex;
    QString fontFamily;
    qreal fontSize = 16;
    // The body typography (rule unit, ruled paper); none outside the rich editor.
    std::optional<EditorTypography> typography;
    OrderedListHierarchyStyle hierarchyStyle = OrderedListHierarchyStyle::simple;
    ListBreakBehavior listBreakBehavior = ListBreakBehavior::headingOnly;
    bool dropCap = false;
    bool firstLineIndent = false;
    // The theme's text colour, for blocks whose ink has no setting.
    QColor onSurface = Qt::black;
    // The inline views of placeholder characters in text blocks (the view's own).
    InlinePlaceholderBuilder placeholders;

    // Opens an attachment (resource id, display name, MIME type or empty).
    std::function<void(const QString& resourceId, const QString& name, const QString& mime)> openAttachment;
    // Opens a note by title as a clicked wiki link does.
    std::function<void(const QString& target)> openLink;
    // The content of a note by title, none when there is no such note (embeds, references).
    std::function<std::optional<EmbedContent>(const QString& target)> loadNoteContent;
    // Hides the editor's caret while a block's own field is edited.
    std::function<void(bool)> suppressEditorCaret;
};

// The program's builders in the order the editor registers them, in front of the view's
// own: rule, collapsible block, header and footer, caption, list items, tasks, attachment,
// code, quote, embed, reference, drop cap and first-line indent.
std::vector<std::shared_ptr<ComponentBuilder>> programComponentBuilders(const BlockBuildersConfig& config);

} // namespace zn

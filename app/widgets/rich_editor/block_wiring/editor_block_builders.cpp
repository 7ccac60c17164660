#include "widgets/rich_editor/block_wiring/editor_block_builders.h"

#include "core/editor/blocks/collapsible_block_requests.h"
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/blocks/block_builders.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/image_block/image_block_menu.h"

namespace zn {

void installEditorBlockRequests(Editor& editor)
{
    editor.addRequestHandler(kxCollapsibleBlockRequestHandler, true);
}

void installEditorBlockBuilders(DocumentView& view, const RichDocEditorConfig& config,
                                const EditorTypography& typography, std::vector<std::shared_ptr<ComponentBuilder>> front)
{
    const auto& s = config.settings;
    BlockBuildersConfig c;
    c.paperColorHex = s.paperColorHex;
    c.fontColorHex = s.fontColorHex;
    c.fontFamily = s.fontFamily;
    c.fontSize = typography.fontSize;
    c.typography = typography;
    c.hierarchyStyle = orderedListHierarchyStyleFromText(s.orderedListStyle);
    c.listBreakBehavior = listBreakBehaviorFromText(s.listBreakBehavior);
    c.dropCap = s.dropCapEnabled;
    c.firstLineIndent = s.firstLineIndent;
    // The note's own ink follows its paper, so it stands in for the theme's text colour.
    c.onSurface = QColor::fromRgba(typography.textColor);
    const auto callbacks = config.callbacks;
    if (callbacks.onOpenAttachment)
        // The resource id is the stored address ("att://…", "kx://asset/…") as the opener takes it.
        c.openAttachment = [open = callbacks.onOpenAttachment](const QString& id, const QString&, const QString&) {
            open(id);
        };
    if (callbacks.onLinkClick)
        c.openLink = [open = callbacks.onLinkClick](const QString& target) { open(target); };
    auto builders = programComponentBuilders(c);
    // Image blocks read the note's pictures through the host; a secondary click opens their menu.
    auto images = std::make_shared<ImageBlockLoader>(callbacks.onImageResolve, &view);
    builders.insert(builders.begin(), imageBlockBuilder(images, c.onSurface));
    builders.insert(builders.begin(), front.begin(), front.end());
    view.setComponentBuilders(std::move(builders));
    ImageBlockMenu::install(view, images, callbacks);
}

} // namespace zn

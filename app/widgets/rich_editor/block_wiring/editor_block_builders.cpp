#include "widgets/rich_editor/block_wiring/editor_block_builders.h"

#include "core/editor/blocks/collapsible_block_requests.h"
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/blocks/block_builders.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/lined_empty_paragraph.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/image_block/image_block_menu.h"
#include "widgets/rich_editor/math/math_block_builder.h"
#include "widgets/rich_editor/overlays/super_sub_overlay_layer.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/table/table_editor_wiring.h"

namespace zn {

namespace {

constexpr const char* kNoteContentLoaderName = "znNoteContentLoader";
constexpr const char* kSuperSubOverlayName = "znSuperSubOverlay";

// The host's note reader, a child of the editor so that every view built over it finds it.
class NoteContentLoaderHolder : public QObject {
public:
    explicit NoteContentLoaderHolder(QObject* editor) : QObject(editor)
    {
        setObjectName(QString::fromLatin1(kNoteContentLoaderName));
    }
    std::function<std::optional<EmbedContent>(const QString&)> loader;
};

// The superscript and subscript layer of one view, kept alive by the view.
class SuperSubOverlayHolder : public QObject {
public:
    SuperSubOverlayHolder(DocumentView& view, std::shared_ptr<SuperSubOverlayLayer> layer)
        : QObject(&view), layer(std::move(layer))
    {
        setObjectName(QString::fromLatin1(kSuperSubOverlayName));
    }
    std::shared_ptr<SuperSubOverlayLayer> layer;
};

void installSuperSubOverlay(DocumentView& view, QColor ink, qreal fontSize)
{
    auto* holder = dynamic_cast<SuperSubOverlayHolder*>(
        view.findChild<QObject*>(QString::fromLatin1(kSuperSubOverlayName), Qt::FindDirectChildrenOnly));
    if (!holder) {
        holder = new SuperSubOverlayHolder(view, std::make_shared<SuperSubOverlayLayer>(ink, fontSize));
        view.addLayer(holder->layer);
    }
    holder->layer->setInk(ink, fontSize);
}

} // namespace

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
    if (QWidget* editor = view.parentWidget())
        if (const auto* holder = dynamic_cast<const NoteContentLoaderHolder*>(
                editor->findChild<QObject*>(QString::fromLatin1(kNoteContentLoaderName), Qt::FindDirectChildrenOnly)))
            c.loadNoteContent = holder->loader;
    auto builders = programComponentBuilders(c);
    // Empty body paragraphs on ruled or grid paper are one ruled line high.
    KXLinedEmptyParagraphHeightBuilder::Settings lined;
    lined.lined = s.lined || s.paperStyle == QLatin1String("grid");
    lined.lineHeightPx = typography.ruleUnit;
    lined.indent = s.firstLineIndent ? 2 * typography.fontSize : 0;
    builders.insert(builders.begin(), std::make_shared<KXLinedEmptyParagraphHeightBuilder>(lined));
    // Image blocks read the note's pictures through the host; a secondary click opens their menu.
    auto images = std::make_shared<ImageBlockLoader>(callbacks.onImageResolve, &view);
    builders.insert(builders.begin(), imageBlockBuilder(images, c.onSurface));
    builders.insert(builders.begin(), mathBlockBuilder(view, c.onSurface, typography.fontSize));
    builders.insert(builders.begin(), front.begin(), front.end());
    view.setComponentBuilders(std::move(builders));
    ImageBlockMenu::install(view, images, callbacks);
    installSuperSubOverlay(view, QColor::fromRgba(typography.textColor), typography.fontSize);
}

void setEditorNoteContentLoader(RichDocEditor& editor,
                                std::function<std::optional<EmbedContent>(const QString& title)> loader)
{
    auto* holder = dynamic_cast<NoteContentLoaderHolder*>(
        editor.findChild<QObject*>(QString::fromLatin1(kNoteContentLoaderName), Qt::FindDirectChildrenOnly));
    if (!holder)
        holder = new NoteContentLoaderHolder(&editor);
    holder->loader = std::move(loader);
    if (DocumentView* view = editor.view())
        installEditorBlockBuilders(*view, editor.config(), editor.typography(),
                                   TableEditorWiring::builders(editor, editor.typography()));
}

} // namespace zn

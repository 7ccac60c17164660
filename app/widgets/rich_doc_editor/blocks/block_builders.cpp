#include "widgets/rich_doc_editor/blocks/block_builders.h"

#include "core/editor/kx_collapsible_block_node.h"
#include "utils/color_utils.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/blocks/asset_surface.h"
#include "widgets/rich_doc_editor/blocks/caption_surface.h"
#include "widgets/rich_doc_editor/blocks/code_block_surface.h"
#include "widgets/rich_doc_editor/blocks/collapsible_block_widget.h"
#include "widgets/rich_doc_editor/blocks/list_item_components.h"
#include "widgets/rich_doc_editor/blocks/list_numbering_cache.h"
#include "widgets/rich_doc_editor/blocks/note_card_surfaces.h"
#include "widgets/rich_doc_editor/blocks/note_footer_component.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"
#include "widgets/rich_doc_editor/blocks/quote_stripe_surface.h"
#include "widgets/rich_doc_editor/blocks/rule_component.h"
#include "widgets/rich_doc_editor/blocks/typographic_paragraphs.h"

#include <cmath>

namespace zn {

namespace {

using Factory = std::function<std::unique_ptr<BlockComponent>(const ComponentContext&, const NodePtr&)>;

// A builder that answers for the nodes its factory accepts (a null answer declines).
class FactoryBuilder : public ComponentBuilder {
public:
    FactoryBuilder(Factory factory, InlinePlaceholderBuilder placeholders)
        : _factory(std::move(factory)), _placeholders(std::move(placeholders)) {}
    std::unique_ptr<BlockComponent> create(const ComponentContext& context, const NodePtr& node) override
    {
        const BlockPlaceholderScope scope(_placeholders);
        return _factory(context, node);
    }

private:
    Factory _factory;
    InlinePlaceholderBuilder _placeholders;
};

ListMetrics listMetricsFor(const BlockBuildersConfig& config)
{
    ListMetrics m;
    if (config.typography && config.typography->ruleUnit > 0)
        m.indentUnit = config.typography->ruleUnit;
    return m;
}

// The list numbers of the editor a component is made for, made again for another editor.
struct NumberingSource {
    ListBreakBehavior behavior;
    const Editor* editor = nullptr;
    std::shared_ptr<ListNumberingCache> cache;

    std::shared_ptr<ListNumberingCache> forEditor(Editor& e)
    {
        if (editor != &e || !cache) {
            cache = std::make_shared<ListNumberingCache>(e, behavior);
            editor = &e;
        }
        return cache;
    }
};

} // namespace

std::vector<std::shared_ptr<ComponentBuilder>> programComponentBuilders(const BlockBuildersConfig& config)
{
    std::vector<std::shared_ptr<ComponentBuilder>> out;
    const auto builder = [placeholders = config.placeholders](Factory factory) {
        return std::make_shared<FactoryBuilder>(std::move(factory), placeholders);
    };
    const QColor paper = QColor::fromRgba(KXcolorWithFallback(config.paperColorHex, 0xFFFFFFFF));
    const QColor ruleColor = RuleComponent::lineColorFor(config.fontColorHex, config.onSurface);
    const auto typography = config.typography;

    out.push_back(builder([ruleColor, typography](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!isRuleParagraph(*node))
            return nullptr;
        return std::make_unique<RuleComponent>(node, &c.editor, ruleColor, typography);
    }));
    CollapsibleBlockWidget::Look foldLook;
    foldLook.ink = QColor::fromRgba(KXcolorWithFallback(config.fontColorHex, 0xFF000000));
    if (config.typography)
        foldLook.ink = QColor::fromRgba(config.typography->textColor);
    foldLook.paper = paper;
    foldLook.font = QFont(config.fontFamily.trimmed().isEmpty() ? QStringLiteral("zindlenotesSans") : config.fontFamily);
    foldLook.font.setPixelSize(std::max(1, int(std::lround(config.fontSize))));
    out.push_back(builder([foldLook](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!dynamic_cast<const KXCollapsibleBlockNode*>(node.get()))
            return nullptr;
        QPointer<DocumentView> view(&c.view);
        auto* widget = new CollapsibleBlockWidget(c.editor, node, foldLook, [view](bool on) {
            if (view)
                view->setCaretSuppressed(on);
        }, c.widgetParent);
        return std::make_unique<WidgetBlockComponent>(node, widget, [](QWidget* w, const NodePtr& n) {
            static_cast<CollapsibleBlockWidget*>(w)->setNode(n);
        });
    }));
    NoteHeaderWidget::Look headerLook{foldLook.ink, paper, config.fontFamily, config.fontSize,
                                      config.typography ? config.typography->ruleUnit : 0.0};
    out.push_back(builder([headerLook](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        auto header = std::dynamic_pointer_cast<const NoteHeaderBlockNode>(node);
        if (!header)
            return nullptr;
        QPointer<DocumentView> view(&c.view);
        auto* widget = new NoteHeaderWidget(header, headerLook, [view](bool editing) {
            if (view)
                view->setCaretSuppressed(editing);
        }, c.widgetParent);
        return std::make_unique<WidgetBlockComponent>(node, widget, [](QWidget* w, const NodePtr& n) {
            static_cast<NoteHeaderWidget*>(w)->setNode(std::dynamic_pointer_cast<const NoteHeaderBlockNode>(n));
        });
    }));
    const QColor subtle = QColor::fromRgba(KXgetSubtleInkColor(paper.rgba()));
    out.push_back(builder([ink = foldLook.ink, subtle](const ComponentContext&, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!dynamic_cast<const NoteFooterBlockNode*>(node.get()))
            return nullptr;
        return std::make_unique<NoteFooterComponent>(node, ink, subtle);
    }));
    out.push_back(builder([fontSize = config.fontSize, paper](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!isImageCaption(c.editor.document(), *node))
            return nullptr;
        return std::make_unique<CaptionSurface>(node, c, fontSize, paper);
    }));
    auto numbering = std::make_shared<NumberingSource>(NumberingSource{config.listBreakBehavior, nullptr, nullptr});
    const ListMetrics metrics = listMetricsFor(config);
    out.push_back(builder([numbering, metrics, style = config.hierarchyStyle](const ComponentContext& c, const NodePtr& node)
                              -> std::unique_ptr<BlockComponent> {
        if (!dynamic_cast<const ListItemNode*>(node.get()))
            return nullptr;
        return std::make_unique<ListItemComponent>(node, c, numbering->forEditor(c.editor), style, metrics);
    }));
    out.push_back(builder([metrics](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!dynamic_cast<const TaskNode*>(node.get()))
            return nullptr;
        return std::make_unique<TaskComponent>(node, c, metrics);
    }));
    out.push_back(builder([opener = config.openAttachment, typography, ink = foldLook.ink](const ComponentContext& c,
                                                                                      const NodePtr& node)
                              -> std::unique_ptr<BlockComponent> {
        if (!isAssetParagraph(*node))
            return nullptr;
        return std::make_unique<AssetSurface>(node, c, opener, typography, ink);
    }));
    out.push_back(builder([typography](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!isCodeBlockParagraph(*node))
            return nullptr;
        return std::make_unique<CodeBlockSurface>(node, c, codeBlockLanguage(*node), typography);
    }));
    out.push_back(builder([](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
        if (!isQuoteParagraph(*node))
            return nullptr;
        return std::make_unique<QuoteStripeSurface>(node, c);
    }));
    const NoteContentLoader loader = config.loadNoteContent;
    const NoteOpener opener = config.openLink;
    out.push_back(builder([loader, opener, paper, typography](const ComponentContext&, const NodePtr& node)
                              -> std::unique_ptr<BlockComponent> {
        if (!isEmbedParagraph(*node))
            return nullptr;
        return std::make_unique<EmbedBlockSurface>(node, loader, opener, paper, typography);
    }));
    out.push_back(builder([loader, opener, paper, typography](const ComponentContext&, const NodePtr& node)
                              -> std::unique_ptr<BlockComponent> {
        if (!isRefBlockParagraph(*node))
            return nullptr;
        return std::make_unique<RefBlockSurface>(node, loader, opener, paper, typography);
    }));
    if (config.dropCap) {
        auto tracker = std::make_shared<FirstBodyParagraphTracker>();
        const QColor ink = config.typography ? QColor::fromRgba(config.typography->textColor)
                                             : QColor::fromRgba(KXcolorWithFallback(config.fontColorHex, 0xFF000000));
        out.push_back(builder([tracker, ink, size = config.fontSize, family = config.fontFamily](
                                  const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            if (!isPlainBodyParagraph(*node) || !tracker->isFirst(c.editor.document(), node->id()))
                return nullptr;
            return std::make_unique<DropCapParagraph>(node, c, size, family, ink, c.stylesheet.selectionColor);
        }));
    }
    if (config.firstLineIndent) {
        out.push_back(builder([indent = 2 * config.fontSize](const ComponentContext& c, const NodePtr& node)
                                  -> std::unique_ptr<BlockComponent> {
            if (!isPlainBodyParagraph(*node))
                return nullptr;
            return std::make_unique<FirstLineIndentParagraph>(node, c, indent);
        }));
    }
    return out;
}

} // namespace zn

#include "block_test_host.h"

#include "core/editor/blocks/note_footer_block.h"
#include "core/editor/blocks/note_header_block.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "widgets/rich_doc_editor/blocks/asset_surface.h"
#include "widgets/rich_doc_editor/blocks/caption_surface.h"
#include "widgets/rich_doc_editor/blocks/code_block_surface.h"
#include "widgets/rich_doc_editor/blocks/list_item_components.h"
#include "widgets/rich_doc_editor/blocks/note_card_surfaces.h"
#include "widgets/rich_doc_editor/blocks/note_footer_component.h"
#include "widgets/rich_doc_editor/blocks/quote_stripe_surface.h"
#include "widgets/rich_doc_editor/blocks/rule_component.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

QString everyKindMarkdown()
{
    return QStringLiteral(
        "## Every block kind\n\n"
        "1. First step\n   1. A detail\n      1. A finer point\n   2. Another detail\n2. Second step\n\n"
        "- Bullet\n  - Nested bullet\n    - Deeper bullet\n\n"
        "- [ ] An open task\n- [x] A finished task\n\n"
        "---\n\n"
        "```cpp\nint main() {\n    return 42; // the answer\n}\n```\n\n"
        "> A quoted thought that runs long enough to wrap onto a second line in the window.\n\n"
        "![photo](att://img1)\n*The caption of the photo*\n\n"
        "<details open>\n<summary>Open section</summary>\nIts body text.\n</details>\n\n"
        "<details>\n<summary>Folded section</summary>\nHidden text.\n</details>\n\n"
        "[report.pdf](att://res1)\n\n[[Other note#^blk1]]\n\n![[Embedded note]]\n\n"
        "Closing paragraph.\n");
}

void renderIn(const QString& name, const QString& paper, const QString& ink)
{
    RichDocEditorSettings s;
    s.markdown = everyKindMarkdown();
    s.paperColorHex = paper;
    s.fontColorHex = ink;
    s.orderedListStyle = QStringLiteral("outline");
    NoteHeaderData header;
    header.title = QStringLiteral("Every block kind");
    header.tags = {QStringLiteral("demo"), QStringLiteral("blocks")};
    header.createdMs = QDateTime(QDate(2024, 3, 5), QTime(9, 30)).toMSecsSinceEpoch();
    header.hasReminder = true;
    auto headerHooks = std::make_shared<NoteHeaderHooks>();
    headerHooks->onTagsClicked = [] {};
    s.headerNode = std::make_shared<NoteHeaderBlockNode>(header, headerHooks);
    s.footerNode = std::make_shared<NoteFooterBlockNode>(
        QStringLiteral("n1"), QList<BacklinkEntry>{{"a", "Alpha", std::nullopt, true}},
        QList<BacklinkEntry>{{"b", "Beta", std::nullopt, true}}, std::make_shared<NoteFooterHooks>());
    BlockHost h(s, {760, 2000});
    int kinds = 0;
    for (const auto& n : h.document().nodes()) {
        BlockComponent* c = h.view().component(n->id());
        ASSERT_NE(c, nullptr);
        kinds += dynamic_cast<ListItemComponent*>(c) || dynamic_cast<TaskComponent*>(c) || dynamic_cast<RuleComponent*>(c)
                         || dynamic_cast<CodeBlockSurface*>(c) || dynamic_cast<QuoteStripeSurface*>(c)
                         || dynamic_cast<CaptionSurface*>(c) || c->hostedWidget() || dynamic_cast<AssetSurface*>(c)
                         || dynamic_cast<RefBlockSurface*>(c) || dynamic_cast<EmbedBlockSurface*>(c)
                         || dynamic_cast<NoteFooterComponent*>(c)
                     ? 1
                     : 0;
    }
    // Lists, tasks, rule, code, quote, caption, collapsibles, attachment, reference, embed,
    // header and footer.
    EXPECT_EQ(kinds, 5 + 3 + 2 + 1 + 1 + 1 + 1 + 2 + 1 + 1 + 1 + 1 + 1);
    h.settle();
    const QImage shot = h.window.grab().toImage();
    EXPECT_TRUE(shot.save(test::artifactPath(name)));
}

} // namespace

TEST(EveryBlockKind, RendersInLightAndDark)
{
    renderIn(QStringLiteral("blocks_every_kind_light.png"), QStringLiteral("FFFFFF"), QString());
    renderIn(QStringLiteral("blocks_every_kind_dark.png"), QStringLiteral("1E1F22"), QStringLiteral("E6E6E6"));
}

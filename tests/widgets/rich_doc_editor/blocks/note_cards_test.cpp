#include "core/editor/codec/markdown_reader.h"
#include "core/editor/editor.h"
#include "widgets/rich_doc_editor/blocks/asset_surface.h"
#include "widgets/rich_doc_editor/blocks/block_builders.h"
#include "widgets/rich_doc_editor/blocks/note_card_surfaces.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/ui_events.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace zn;

namespace {

NodePtr paragraphWith(const QString& id, const QString& text, NodeMetadata m)
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text), std::move(m));
}

NodeMetadata marked(const char* blockType, std::initializer_list<QPair<QString, QVariant>> entries)
{
    NodeMetadata m(entries);
    m.setAttribution(node_keys::blockType, std::make_shared<NamedAttribution>(QLatin1String(blockType)));
    return m;
}

// A bare view over a document with the program's builders and a note store of two notes.
struct CardView {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor{doc, composer};
    DocumentView view{editor};
    QStringList opened;
    QStringList loads;

    explicit CardView(const std::vector<NodePtr>& nodes) : doc(nodes)
    {
        BlockBuildersConfig c;
        c.openLink = [this](const QString& t) { opened << t; };
        c.loadNoteContent = [this](const QString& title) -> std::optional<EmbedContent> {
            loads << title;
            if (title == QLatin1String("Long note"))
                return EmbedContent{title, QString(301, QLatin1Char('x')), false};
            if (title == QLatin1String("Secret"))
                return EmbedContent{title, QString(), true};
            return std::nullopt;
        };
        view.setComponentBuilders(programComponentBuilders(c));
        view.resize(700, 900);
        view.show();
        QApplication::processEvents();
    }
    template <typename T>
    T* card(const QString& id)
    {
        return dynamic_cast<T*>(view.component(id));
    }
};

} // namespace

TEST(AttachmentBlock, IconSizeAndOpenFollowTheMetadata)
{
    const struct {
        const char* name;
        AssetSurface::FileIcon icon;
    } icons[] = {{"Report.PDF", AssetSurface::FileIcon::pdf}, {"archive.tar.gz", AssetSurface::FileIcon::file},
                 {"song.M4A", AssetSurface::FileIcon::audio}, {"clip.mkv", AssetSurface::FileIcon::movie},
                 {"a.7z", AssetSurface::FileIcon::archive}};
    for (const auto& c : icons)
        EXPECT_EQ(AssetSurface::iconForFilename(QLatin1String(c.name)), c.icon) << c.name;
    EXPECT_EQ(AssetSurface::formatBytes(1536), "1.5 KB");
    EXPECT_EQ(AssetSurface::formatBytes(1048576), "1.00 MB");
    EXPECT_EQ(AssetSurface::formatBytes(1023), "1023 B");
    EXPECT_EQ(AssetSurface::formatBytes(0), "0 B");
    EXPECT_EQ(AssetSurface::formatBytes(std::nullopt), "");

    CardView v({paragraphWith("a1", "report.pdf", marked("asset_block", {{"resource_id", "att://r1"}, {"size_bytes", 2048.7}})),
                paragraphWith("a2", "loose.txt", marked("asset_block", {{"display_name", "Shown name"}, {"size", -4}}))});
    auto* a1 = v.card<AssetSurface>("a1");
    auto* a2 = v.card<AssetSurface>("a2");
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(a1->sizeBytes(), 2048);
    EXPECT_EQ(a1->displayName(), "report.pdf");
    EXPECT_EQ(a2->displayName(), "Shown name");
    EXPECT_FALSE(a2->sizeBytes().has_value());
    EXPECT_FALSE(a1->canOpen()); // no opener given
    EXPECT_TRUE(a2->openRect().isEmpty());
}

TEST(NoteCards, ReferencesAndEmbedsShowWhatTheLoaderGives)
{
    CardView v({paragraphWith("r1", "Long note", marked("ref_block", {{"target_title", "Long note"}, {"target_note_id", "n1"}})),
                paragraphWith("r2", "x", marked("ref_block", {{"target_title", "Long note"}, {"ref_preview", "title"}})),
                paragraphWith("r3", "x", marked("ref_block", {{"ref_preview", "full"}})),
                paragraphWith("r4", "Secret", marked("ref_block", {{"target_title", "Secret"}, {"ref_mode", "embed"}})),
                paragraphWith("e1", "![[Long note]]", NodeMetadata{{"embedTarget", "Long note"}}),
                paragraphWith("e2", "![[Gone]]", NodeMetadata{{"embedTarget", "Gone"}}),
                paragraphWith("e3", "![[Secret]]", NodeMetadata{{"embedTarget", "Secret"}})});
    auto* r1 = v.card<RefBlockSurface>("r1");
    auto* r2 = v.card<RefBlockSurface>("r2");
    auto* r3 = v.card<RefBlockSurface>("r3");
    auto* r4 = v.card<RefBlockSurface>("r4");
    ASSERT_TRUE(r1 && r2 && r3 && r4);
    EXPECT_EQ(r1->previewText(), QString(150, QLatin1Char('x')) + "...");
    EXPECT_TRUE(r2->previewText().isEmpty());
    EXPECT_EQ(r3->targetTitle(), "Unknown reference");
    EXPECT_EQ(r4->mode(), RefMode::embed);
    EXPECT_TRUE(r4->previewText().isEmpty()); // locked
    EXPECT_EQ(v.loads.count("Long note"), 2); // the title-only reference never asks
    EXPECT_EQ(RefBlockSurface::inkFor(Qt::white).name(), "#8f949b");

    auto* e1 = v.card<EmbedBlockSurface>("e1");
    auto* e2 = v.card<EmbedBlockSurface>("e2");
    auto* e3 = v.card<EmbedBlockSurface>("e3");
    ASSERT_TRUE(e1 && e2 && e3);
    EXPECT_EQ(e1->bodyText(), QString(300, QLatin1Char('x')) + "...");
    EXPECT_EQ(e2->bodyText(), "Note not found: Gone");
    EXPECT_EQ(e3->bodyText(), "Note is encrypted, click to view");

    // A click opens the target; a reference without a target note id stays put.
    const auto clickOn = [&](const QString& id) {
        const QRectF r = *v.view.nodeRect(id);
        test::mouseClick(v.view.viewport(), v.view.documentToViewport(r.center()).toPoint());
        QApplication::processEvents();
    };
    clickOn("e2");
    clickOn("r1");
    clickOn("r2");
    EXPECT_EQ(v.opened, (QStringList{"Gone", "Long note"}));
}

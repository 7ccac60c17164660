// The note preview card in the running program: resting the pointer on a wiki link shows the
// linked note's text and its tags, each with a coloured dot.
#include "../home_chrome/chrome_flow_fixture.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/index_record.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/floating/floating_tools.h"

#include <QFrame>
#include <QTest>
#include <QTextBrowser>

using namespace zn;
using namespace zn::test;

namespace {

using NotePreviewTagsTest = ChromeFlowTest;

QPoint previewCharCenter(DocumentView* view, const QString& nodeId, int offset)
{
    const DocumentSelection one{DocumentPosition::text(nodeId, offset), DocumentPosition::text(nodeId, offset + 1)};
    const QList<QRectF> rects = view->selectionRects(one);
    return rects.isEmpty() ? QPoint() : view->documentToViewport(rects.first().center()).toPoint();
}

TEST_F(NotePreviewTagsTest, HoveringANoteLinkShowsItsTextAndTags)
{
    const bool dark = qEnvironmentVariableIntValue("ZN_TEST_DARK") == 1;
    makeGardenVault([this](EncryptedRepo& repo) {
        auto note = *runTask(repo.readPrimaryJson(plainId));
        auto para = block("s1", "paragraph", "See Harvest plan today.");
        para["content"]["spans"] = {{{"kind", "wiki"}, {"start", 4}, {"end", 16}, {"data", {{"target", "Harvest plan"}}}}};
        note["doc"]["root"] = {"s1"};
        note["doc"]["blocks"] = {{"s1", para}};
        runTask(repo.writePrimaryJson(plainId, note));
        runTask(repo.updateIndexMeta(targetId, [](IndexRecord& r) {
            r.tags = {QStringLiteral("orchard"), QStringLiteral("autumn")};
        }));
    });
    openWindowOnVault();
    if (dark)
        window->notesApp()->setThemeMode(ThemeMode::dark);
    openByClick(plainId);
    RichDocEditor* editor = flow->editorPane()->editor();
    DocumentView* view = editor->view();
    QTest::mouseMove(view->viewport(), previewCharCenter(view, QStringLiteral("s1"), 1));
    cui::settle(50);
    QTest::mouseMove(view->viewport(), previewCharCenter(view, QStringLiteral("s1"), 8));
    FloatingTools* tools = editor->floatingTools();
    ASSERT_TRUE(cui::waitUntil([&] { return tools->linkPreview() != nullptr; }, kSlowChrome));
    QFrame* card = tools->linkPreview();
    ASSERT_EQ(card->objectName(), QStringLiteral("notePreviewCard"));
    auto* body = card->findChild<QTextBrowser*>(QStringLiteral("notePreviewBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("Pick in October.")));
    auto* tags = card->findChild<QWidget*>(QStringLiteral("notePreviewTags"));
    ASSERT_NE(tags, nullptr) << "the linked note's tags are not on the card";
    EXPECT_GT(tags->height(), 0);
    mainwin::saveShot(window.get(), dark ? QStringLiteral("note_preview_tags_dark.png")
                                         : QStringLiteral("note_preview_tags_light.png"));
}

} // namespace

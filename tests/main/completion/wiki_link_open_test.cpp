// Ctrl+click on a wiki link in the main window's editor: the named note opens at the named
// block, and a link to a note that does not exist offers to create it.
#include "../home_chrome/chrome_flow_fixture.h"
#include "main/wiki_link_tap.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zn;
using namespace zn::test;

namespace {

TEST(WikiLinkTapTest, SplitsTheTargetFromTheBlockAnchor)
{
    struct Case {
        const char* text;
        std::optional<WikiLinkTap> want;
    };
    const std::vector<Case> cases = {
        {"  Harvest plan  ", WikiLinkTap{QStringLiteral("Harvest plan"), std::nullopt}},
        {"Harvest plan#Walnuts", WikiLinkTap{QStringLiteral("Harvest plan"), QStringLiteral("Walnuts")}},
        {"Harvest plan # ^b1 ", WikiLinkTap{QStringLiteral("Harvest plan"), QStringLiteral("^b1")}},
        {"Harvest plan#", WikiLinkTap{QStringLiteral("Harvest plan"), std::nullopt}},
        {"#tag", WikiLinkTap{QStringLiteral("#tag"), std::nullopt}},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseWikiLinkTap(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->target, c.want->target) << c.text;
            EXPECT_EQ(got->anchor, c.want->anchor) << c.text;
        }
    }
}

using WikiLinkOpenTest = ChromeFlowTest;

QPoint charCenter(DocumentView* view, const QString& nodeId, int offset)
{
    const DocumentSelection one{DocumentPosition::text(nodeId, offset), DocumentPosition::text(nodeId, offset + 1)};
    const QList<QRectF> rects = view->selectionRects(one);
    return rects.isEmpty() ? QPoint() : view->documentToViewport(rects.first().center()).toPoint();
}

TEST_F(WikiLinkOpenTest, CtrlClickOpensTheLinkedNoteOrOffersToCreateIt)
{
    makeGardenVault([this](EncryptedRepo& repo) {
        // "Shopping" links to a heading of "Harvest plan" and to a note nobody wrote yet.
        auto note = *runTask(repo.readPrimaryJson(plainId));
        auto para = block("s1", "paragraph", "See Walnuts and Seed list.");
        para["content"]["spans"] = {
            {{"kind", "wiki"}, {"start", 4}, {"end", 10}, {"data", {{"target", "Harvest plan#Walnuts"}}}},
            {{"kind", "wiki"}, {"start", 16}, {"end", 24}, {"data", {{"target", "Seed list"}}}}};
        note["doc"]["root"] = {"s1"};
        note["doc"]["blocks"] = {{"s1", para}};
        runTask(repo.writePrimaryJson(plainId, note));
    });
    openWindowOnVault();
    openByClick(plainId);
    DocumentView* view = flow->editorPane()->editor()->view();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, charCenter(view, QStringLiteral("s1"), 6));
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == targetId; }, kSlowChrome));
    RichDocEditor* editor = flow->editorPane()->editor();
    ASSERT_TRUE(cui::waitUntil(
        [&] {
            editor = flow->editorPane()->editor();
            const auto& sel = editor ? editor->session().composer().selection() : std::nullopt;
            return sel && sel->extent.nodeId == QStringLiteral("h2");
        },
        kSlowChrome))
        << "the caret did not reach the linked heading";

    openByClick(plainId);
    view = flow->editorPane()->editor()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, charCenter(view, QStringLiteral("s1"), 18));
    auto* box = mainwin::waitForWidget<QMessageBox>(window.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("noteDoesNotExistDialog"));
    EXPECT_EQ(box->text(), QStringLiteral("Create a new note named \"Seed list\"?"));
    EXPECT_TRUE(box->grab().save(artifactPath(QStringLiteral("wiki_link_missing_note_dialog.png"))));
    QPushButton* create = nullptr;
    for (auto* b : box->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Create"))
            create = b;
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(cui::waitUntil([&] { return flow->noteList()->rowCount() == 5; }, kSlowChrome));
    ASSERT_TRUE(cui::waitUntil(
        [&] {
            const auto id = flow->openNoteId();
            const NoteEntry* open = id ? flow->noteList()->noteById(*id) : nullptr;
            return open && open->title() == QStringLiteral("Seed list");
        },
        kSlowChrome));
}

} // namespace

// The tags of a real vault in the main window: the library's "Tags" mode shows the tag
// tree, a rename there reaches the notes, and the vault folder holds no tag name in the clear.
#include "main/home_tags_wiring.h"
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/tags/tag_service_v2.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/library/tag_panel.h"
#include "widgets/library/tag_tree_view.h"
#include "widgets/vault/ui_events.h"

#include <QDirIterator>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kSlowTags = test::mainwin::kSlowWait;

struct TagsFlowTest : test::mainwin::MainWindowTest {};

QByteArray tagsFlowVaultBytes(const QString& root)
{
    QByteArray all;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

TEST_F(TagsFlowTest, TheTagsModeShowsTheTreeAndARenameReachesTheNotes)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    auto window = test::mainwin::startWindow();
    if (qEnvironmentVariableIntValue("ZN_TEST_DARK") == 1)
        window->notesApp()->setThemeMode(ThemeMode::dark);
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(window.get(), QStringLiteral("Tagged"), QStringLiteral("Tall-Oak-7731")));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    auto* wiring = flow->findChild<HomeTagsWiring*>();
    ASSERT_NE(wiring, nullptr);
    ASSERT_TRUE(ui::waitUntil([&] { return wiring->service() && wiring->service()->loaded(); }, kSlowTags));
    TagServiceV2* tags = wiring->service();

    EncryptedRepo* repo = flow->session()->repo();
    test::runTask(repo->create(QStringLiteral("note"), {QStringLiteral("qx-garden")}, QStringLiteral("Beds")));
    test::runTask(repo->create(QStringLiteral("note"), {QStringLiteral("qx-garden"), QStringLiteral("qx-roses")},
                               QStringLiteral("Pruning")));
    test::runTask(tags->createTag(QStringLiteral("qx-garden"), QStringLiteral("qx-garden")));
    test::runTask(tags->createTag(QStringLiteral("qx-roses"), QStringLiteral("qx-roses"), {QStringLiteral("qx-garden")}));
    test::runTask(flow->reloadNoteList());

    LibrarySidebar* library = flow->library();
    QToolButton* tab = library->modeTab(ListMode::tagTree);
    ASSERT_NE(tab, nullptr);
    ui::click(tab);
    TagTreeView* tree = wiring->panel()->tree();
    ASSERT_TRUE(ui::waitUntil([&] { return tree->isVisible(); }, kSlowTags));
    ASSERT_TRUE(ui::waitUntil([&] { return !tree->rowRect(QStringLiteral("taggraph:qx-garden")).isEmpty(); }, kSlowTags));
    tree->setExpanded(QStringLiteral("taggraph:qx-garden"), true);
    EXPECT_FALSE(tree->rowRect(QStringLiteral("taggraph:qx-roses")).isEmpty());
    test::mainwin::saveShot(window.get(), qEnvironmentVariableIntValue("ZN_TEST_DARK") == 1
                                              ? QStringLiteral("tags_main_window_dark.png")
                                              : QStringLiteral("tags_main_window_light.png"));

    test::runTask(tree->renameOrMerge(QStringLiteral("qx-roses"), QStringLiteral("qx-climbers")));
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            for (const NoteEntry& e : flow->noteList()->notes()) {
                if (e.title() == QStringLiteral("Pruning"))
                    return e.tags().contains(QStringLiteral("qx-climbers"));
            }
            return false;
        },
        kSlowTags));
    test::runTask(tags->flushPendingSaves());
    const QByteArray bytes = tagsFlowVaultBytes(*flow->session()->vaultPath());
    EXPECT_FALSE(bytes.contains("qx-")) << "a tag name lies in the clear in the vault folder";
}

} // namespace

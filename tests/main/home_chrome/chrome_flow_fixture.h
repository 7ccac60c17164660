#pragma once
// The main window over a real encrypted vault of a few notes: one with headings, one that
// links to it, a plain one. The vault opens through the window's own open-folder flow and
// password prompt, as a user opens it.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/library/note_list_model.h"
#include "services/notes/note_service.h"
#include "services/session/vault_session.h"
#include "support/test_support.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/test_vault.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_unlock_core.h"

#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>

namespace zn::test {

namespace cui = zn::test::ui;

inline constexpr int kSlowChrome = mainwin::kSlowWait;

// A left click with keyboard modifiers held (Ctrl or Shift in a list).
inline void clickWith(QWidget* w, QPoint at, Qt::KeyboardModifiers mods)
{
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

struct ChromeFlowTest : ::testing::Test {
    QTemporaryDir tmp;
    mainwin::UserRedirect user{tmp.path()};
    QString targetId, sourceId, plainId, recipesId;
    std::unique_ptr<MainWindow> window;
    HomeVaultFlow* flow = nullptr;

    void TearDown() override
    {
        // What a test typed is stored before its vault goes: no write of it may reach the
        // next test's vault through the shared note service.
        if (flow) {
            runTask(flow->flushEditor());
            runTask(NoteService::instance().flushAllPrimaryJsonBarrier());
        }
        window.reset();
    }

    QString root() const { return tmp.path() + QStringLiteral("/Garden"); }

    static nlohmann::ordered_json block(const std::string& id, const std::string& type, const std::string& text,
                                        nlohmann::ordered_json attrs = nlohmann::ordered_json::object())
    {
        return {{"id", id}, {"type", type}, {"content", {{"text", text}, {"spans", nlohmann::ordered_json::array()}}},
                {"attrs", std::move(attrs)}};
    }

    // The vault: "Harvest plan" with two headings, "Orchard log" linking to it, "Shopping"
    // and "Recipes".
    // more writes further notes through the same repository before the window opens.
    void makeGardenVault(const std::function<void(EncryptedRepo&)>& more = {})
    {
        const QString password = QStringLiteral("Tall-Oak-7731");
        QDir().mkpath(root());
        putCheapKeyFile(root());
        InMemoryCredentialStore store;
        VaultKeychain keychain(&store);
        FileService files;
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        EncryptedRepo repo([password](const QString&) { return answerWith(password); },
                           [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        runTask(repo.init(root()));
        targetId = runTask(repo.create(QStringLiteral("note"), {}, QStringLiteral("Harvest plan")))->id;
        sourceId = runTask(repo.create(QStringLiteral("note"), {}, QStringLiteral("Orchard log")))->id;
        plainId = runTask(repo.create(QStringLiteral("note"), {}, QStringLiteral("Shopping")))->id;
        recipesId = runTask(repo.create(QStringLiteral("note"), {}, QStringLiteral("Recipes")))->id;

        auto target = *runTask(repo.readPrimaryJson(targetId));
        target["doc"]["root"] = {"h1", "p1", "h2", "p2"};
        target["doc"]["blocks"] = {{"h1", block("h1", "heading", "Harvest plan", {{"level", 1}})},
                                   {"p1", block("p1", "paragraph", "Pick in October.")},
                                   {"h2", block("h2", "heading", "Walnuts", {{"level", 2}})},
                                   {"p2", block("p2", "paragraph", "Dry them for a week.")}};
        runTask(repo.writePrimaryJson(targetId, target));

        auto source = *runTask(repo.readPrimaryJson(sourceId));
        source["refs"]["declared"] = {
            {"r1", {{"target", {{"note_id", targetId.toStdString()}}}, {"context", "see the Harvest plan first"}}}};
        runTask(repo.writePrimaryJson(sourceId, source));
        if (more)
            more(repo);
    }

    // Starts the window and opens the garden vault through its open-folder flow.
    void openWindowOnVault(QSize size = {1200, 760})
    {
        window = mainwin::startWindow(size);
        showActive(window.get());
        HomePage* page = window->notesApp()->homePage();
        ASSERT_TRUE(cui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowChrome));
        flow = window->notesApp()->vaultFlow();
        flow->openVaultFolder(root());
        VaultUnlockCore* form = mainwin::waitForUnlockDialog();
        ASSERT_NE(form, nullptr);
        mainwin::typePasswordAndEnter(form, QStringLiteral("Tall-Oak-7731"));
        ASSERT_TRUE(cui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowChrome));
        ASSERT_TRUE(cui::waitUntil([&] { return flow->noteList()->rowCount() == 4; }, kSlowChrome));
        showActive(window.get()); // back from the password dialog, for the window's shortcuts
        ASSERT_TRUE(window->isActiveWindow());
        cui::settle(HomePage::kCrossFadeMs + 300); // past the screens' cross-fade
    }

    // Clicks the note's row in the list and waits for its editor.
    void openByClick(const QString& id)
    {
        QListView* list = flow->library()->listView();
        const QRect rect = list->visualRect(list->model()->index(flow->noteList()->rowOfId(id), 0));
        cui::click(list->viewport(), rect.center());
        ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == id; }, kSlowChrome));
        EditorPane* pane = flow->editorPane();
        ASSERT_TRUE(cui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kSlowChrome));
    }

    void shot(const QString& name)
    {
        cui::settle(HomePage::kCrossFadeMs + 300);
        EXPECT_TRUE(window->grab().toImage().save(artifactPath(name)));
    }
};

} // namespace zn::test

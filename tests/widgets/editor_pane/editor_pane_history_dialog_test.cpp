#include "pane_fixture.h"

#include "widgets/chrome/chrome_test_util.h"
#include "widgets/editor_pane/history_viewer_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zn;
using namespace zn::test;

class EditorPaneHistoryDialog : public PaneFixture {
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        NoteHistoryService::Collaborators c;
        c.repo = [this]() -> EncryptedRepo& { return *repo; };
        c.loadSettings = []() -> QCoro::Task<NoteHistorySettings> {
            NoteHistorySettings s;
            s.minIntervalSeconds = 0;
            co_return s;
        };
        history = std::make_unique<NoteHistoryService>(c);
    }

    // A version of the note as the pane files it: the editor's draft map.
    void fileVersion(const QString& id, const QStringList& paragraphs)
    {
        ojson draft = ojson::object();
        draft["format"] = "duzovu.draft";
        draft["schema_version"] = 1;
        draft["payload_kind"] = "blocks_v1_sub";
        draft["updated_at"] = 1;
        draft["doc"] = primaryOf(id, paragraphs)["doc"];
        ASSERT_TRUE(runTask(history->saveHistorySnapshot(draft, id, QStringLiteral("manual"), root(), true)));
    }

    HistoryViewerDialog* openDialog()
    {
        HistoryViewerDialog* dialog = pane->showHistoryDialog();
        EXPECT_TRUE(dialog);
        EXPECT_TRUE(dialog && waitUntil([&] { return dialog->isLoaded(); }));
        return dialog;
    }
};

TEST_F(EditorPaneHistoryDialog, AChosenVersionIsShownThenRestoredIntoTheEditorAndStored)
{
    const QString id = storedNote({QStringLiteral("Version one"), QStringLiteral("kept line")});
    fileVersion(id, {QStringLiteral("Version one"), QStringLiteral("kept line")});
    open(entryOf(id));
    typeParagraph(QStringLiteral("later words"));
    ASSERT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    ASSERT_TRUE(storedText(id).contains(QStringLiteral("later words")));

    HistoryViewerDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->list()->count(), 1);
    ASSERT_TRUE(waitUntil([&] { return dialog->restoreButton()->isEnabled(); }));
    EXPECT_EQ(dialog->preview()->toPlainText(), QStringLiteral("Version one\nkept line"));
    for (const bool dark : {false, true}) {
        applyTheme(dialog, dark);
        settle();
        saveShot(dialog, dark ? QStringLiteral("history_dialog_dark") : QStringLiteral("history_dialog_light"));
    }

    const QPointer<HistoryViewerDialog> guard(dialog);
    click(dialog->restoreButton());
    ASSERT_TRUE(waitUntil([&] { return !guard; })); // closed on restore
    ASSERT_TRUE(waitUntil([&] { return pane->editor() && !editorText().contains(QStringLiteral("later words")); }));
    EXPECT_TRUE(editorText().contains(QStringLiteral("Version one")));
    EXPECT_TRUE(pane->state().historyDirty);
    // The restored version is handed over as an edit and stored at once.
    ASSERT_TRUE(waitUntil([&] { return !storedText(id).contains(QStringLiteral("later words")); }, 5000));
    EXPECT_EQ(storedText(id), QStringLiteral("Version one\nkept line"));
}

TEST_F(EditorPaneHistoryDialog, ANoteWithoutVersionsSaysSoAndOffersNoRestore)
{
    const QString id = storedNote({QStringLiteral("Only now")});
    open(entryOf(id));
    HistoryViewerDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->list()->count(), 0);
    EXPECT_FALSE(dialog->restoreButton()->isEnabled());
    EXPECT_TRUE(dialog->status()->text().contains(QStringLiteral("No earlier versions")));
    dialog->reject();
}

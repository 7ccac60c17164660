#include "pane_fixture.h"

#include <QDir>
#include <unistd.h>

using namespace zn;
using namespace zn::test;

class EditorPaneSave : public PaneFixture {};

TEST_F(EditorPaneSave, TypedTextReachesTheEncryptedNoteAfterTheDebounce)
{
    const QString id = storedNote({QStringLiteral("First line")});
    open(entryOf(id));
    EXPECT_TRUE(editorText().contains(QStringLiteral("First line")));
    const int before = primaryWrites(id);

    typeParagraph(QStringLiteral("typed words"));
    ASSERT_TRUE(editorText().contains(QStringLiteral("typed words")));
    // The editor's draft tick hands the draft over once typing pauses.
    for (int i = 0; i < 60 && !notes->hasPendingPrimaryJson(id); ++i)
        tick(50);
    ASSERT_TRUE(notes->hasPendingPrimaryJson(id));
    EXPECT_EQ(primaryWrites(id), before) << "written before the debounce";
    tick(1000);
    ASSERT_TRUE(waitUntil([&] { return !notes->hasPendingPrimaryJson(id); }));
    settle();
    EXPECT_GT(primaryWrites(id), before);
    // On a loaded machine an earlier draft (of the open) may be the one stored first; the
    // typed one follows on the next debounce.
    for (int i = 0; i < 10 && !storedText(id).contains(QStringLiteral("typed words")); ++i) {
        tick(1000);
        waitUntil([&] { return !notes->hasPendingPrimaryJson(id); });
    }
    const QString stored = storedText(id);
    EXPECT_TRUE(stored.contains(QStringLiteral("First line"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("typed words"))) << stored.toStdString();

    // The draft beside it is encrypted: the typed words are not in any draft file.
    tick(3000);
    bool anyDraft = false;
    QDirIterator it(drafts.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        anyDraft = true;
        EXPECT_FALSE(fileBytes(it.next()).contains("typed words"));
    }
    EXPECT_TRUE(anyDraft);
}

TEST_F(EditorPaneSave, SwitchingNotesMidDebounceKeepsEachEditInItsOwnNote)
{
    const QString a = storedNote({QStringLiteral("Note A")});
    const QString b = storedNote({QStringLiteral("Note B")});
    open(entryOf(a));
    typeParagraph(QStringLiteral("alpha edit"));
    tick(100); // inside the editor's and the note service's quiet time

    switchTo(entryOf(b));
    EXPECT_TRUE(editorText().contains(QStringLiteral("Note B")));
    EXPECT_FALSE(editorText().contains(QStringLiteral("alpha edit")));
    typeParagraph(QStringLiteral("bravo edit"));
    tick(100);
    switchTo(entryOf(a)); // and straight back, again mid-debounce
    EXPECT_TRUE(editorText().contains(QStringLiteral("alpha edit")));
    tick(3000);
    ASSERT_TRUE(waitUntil([&] { return !notes->hasPendingPrimaryJson(a) && !notes->hasPendingPrimaryJson(b); }));

    const QString storedA = storedText(a);
    const QString storedB = storedText(b);
    EXPECT_TRUE(storedA.contains(QStringLiteral("alpha edit"))) << storedA.toStdString();
    EXPECT_FALSE(storedA.contains(QStringLiteral("bravo"))) << storedA.toStdString();
    EXPECT_TRUE(storedB.contains(QStringLiteral("bravo edit"))) << storedB.toStdString();
    EXPECT_FALSE(storedB.contains(QStringLiteral("alpha"))) << storedB.toStdString();
    EXPECT_EQ(pane->state().noteSwitchGen, 2);
}

TEST_F(EditorPaneSave, FlushWritesAtOnceAndAFailedWriteKeepsTheNoteOpenWithARetry)
{
    const QString id = storedNote({QStringLiteral("Keep me")});
    open(entryOf(id));
    typeParagraph(QStringLiteral("first flush"));
    EXPECT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    EXPECT_TRUE(storedText(id).contains(QStringLiteral("first flush")));
    EXPECT_FALSE(pane->isNoticeShown());

    // The note's file cannot be replaced any more (a read-only folder; as root, where
    // permissions do not stop a write, a folder in the file's place).
    const QString file = at(QStringLiteral("notes/") + id + QStringLiteral(".json.enc"));
    const QString notesDir = at(QStringLiteral("notes"));
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        QFile::rename(file, file + QStringLiteral(".aside"));
        QDir().mkpath(file + QStringLiteral("/blocker"));
    } else {
        QFile::setPermissions(notesDir, QFile::ReadOwner | QFile::ExeOwner);
    }
    tick(2100);
    typeParagraph(QStringLiteral("second flush"));
    EXPECT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::failed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().startsWith(QStringLiteral("Save failed: "))) << failures.front().toStdString();
    EXPECT_TRUE(pane->isNoticeShown());
    EXPECT_EQ(pane->noticeText(), failures.front());
    EXPECT_TRUE(pane->editor()) << "the note stays open";
    EXPECT_TRUE(editorText().contains(QStringLiteral("second flush")));
    EXPECT_TRUE(notes->hasPendingPrimaryJson(id)) << "the edit stays queued";

    // Once the folder is writable again, Retry stores the edit and clears the notice.
    if (asRoot) {
        QDir(file).removeRecursively();
        QFile::rename(file + QStringLiteral(".aside"), file);
    } else {
        QFile::setPermissions(notesDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    pane->retrySave();
    ASSERT_TRUE(waitUntil([&] { return !pane->isNoticeShown(); }));
    EXPECT_TRUE(storedText(id).contains(QStringLiteral("second flush")));
}

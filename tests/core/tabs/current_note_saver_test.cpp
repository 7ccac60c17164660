#include "core/tabs/current_note_saver.h"

#include "models/note_entry.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

QCoro::Task<std::optional<NoteEntry>> record(std::vector<QString>* commits, bool refuse, NoteEntry note)
{
    commits->push_back(note.title());
    if (refuse)
        co_return std::nullopt;
    co_return note;
}

QCoro::Task<void> saveInto(CurrentNoteSaver* saver, bool* out)
{
    auto save = saver->save();
    *out = co_await save;
}

struct SaverTest : ::testing::Test {
    ManualClock clock;
    std::vector<QString> commits; // titles handed to the vault
    std::optional<bool> refuse; // the vault answers nothing

    std::unique_ptr<CurrentNoteSaver> make()
    {
        auto commit = [this](NoteEntry note) { return record(&commits, refuse.value_or(false), std::move(note)); };
        return std::make_unique<CurrentNoteSaver>(commit, &clock, &clock);
    }

    static std::shared_ptr<NoteEntry> note(const QString& title)
    {
        return std::make_shared<NoteEntry>(QStringLiteral("/v/notes/") + title + QStringLiteral(".md.enc"), NoteMeta(title), QString());
    }
};

TEST_F(SaverTest, ABurstOfEditsIsCommittedOnce800msAfterTheLastAndAnUnchangedNoteIsNot)
{
    auto saver = make();
    auto n = note(QStringLiteral("Plums"));
    saver->setCurrent(n);
    for (int i = 0; i < 3; ++i) {
        n->setTitle(QStringLiteral("Plums %1").arg(i));
        saver->markDirty();
        clock.advance(300);
    }
    EXPECT_TRUE(commits.empty());
    clock.advance(499);
    EXPECT_TRUE(commits.empty());
    clock.advance(1);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], QStringLiteral("Plums 2"));
    EXPECT_FALSE(saver->isDirty());
    EXPECT_FALSE(n->dirty);

    // Nothing changed since: no commit, unless forced.
    bool answered = false;
    saveInto(saver.get(), &answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(commits.size(), 1u);
    saver->retry();
    EXPECT_EQ(commits.size(), 2u);
    // With nothing dirty the autosave tick commits nothing.
    saver->startAutosave();
    clock.advance(CurrentNoteSaver::kAutosaveMs * 2);
    EXPECT_EQ(commits.size(), 2u);
}

TEST_F(SaverTest, ARefusedCommitIsReportedAndKeepsTheNoteDirtyForTheAutosave)
{
    auto saver = make();
    QStringList failures;
    QObject::connect(saver.get(), &CurrentNoteSaver::failed, [&](const QString& m) { failures << m; });
    auto n = note(QStringLiteral("Figs"));
    saver->setCurrent(n);
    saver->startAutosave();
    refuse = true;
    n->setTitle(QStringLiteral("Figs and dates"));
    saver->markDirty();
    clock.advance(CurrentNoteSaver::kDebounceMs);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], QStringLiteral("Save failed (tap to retry)"));
    EXPECT_TRUE(saver->isDirty());
    refuse = false;
    clock.advance(CurrentNoteSaver::kAutosaveMs);
    EXPECT_FALSE(saver->isDirty());
    EXPECT_EQ(commits.back(), QStringLiteral("Figs and dates"));
}

TEST_F(SaverTest, LeavingANoteCommitsItWithItsOwnTitle)
{
    auto saver = make();
    auto a = note(QStringLiteral("Kale"));
    saver->setCurrent(a);
    a->setTitle(QStringLiteral("Kale soup"));
    saver->markDirty();
    // A switch saves the note being left, then another note becomes current at once.
    saver->save();
    saver->setCurrent(note(QStringLiteral("Leek")));
    clock.advance(CurrentNoteSaver::kDebounceMs * 2);
    EXPECT_EQ(commits, std::vector<QString>{QStringLiteral("Kale soup")});
    EXPECT_FALSE(a->dirty);
}

} // namespace

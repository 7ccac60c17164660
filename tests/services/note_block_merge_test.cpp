#include "in_memory_note_file_store.h"
#include "services/notes/note_block_merge.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;
using zn::test::runTask;

TEST(NoteBlockMerge, DeclinesInOrderAndMergesWithOrWithoutBase)
{
    QTemporaryDir dir;
    test::InMemoryNoteFileStore repo;
    repo.noteKeys.insert("ab12", "k");
    auto file = [&](const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return dir.filePath(name);
    };
    const auto doc = [](const char* text, int ts) {
        return QString::fromStdString(
            ordered_json{{"meta", {{"updated_at", ts}}}, {"doc", {{"root", {"a"}}, {"blocks", {{"a", {{"t", text}}}}}}}}.dump());
    };
    const QString local = file("l", repo.seal("ab12", doc("L", 2)));
    const QString remote = file("r", repo.seal("ab12", doc("R", 1)));
    const QString foreign = file("f", "mem:other:" + QString::fromLatin1(doc("X", 1).toUtf8().toBase64()));
    const QString rel = "notes/ab12.json.enc";
    auto reason = [&](std::optional<QString> base, QString l, QString path, QString r) {
        return runTask(mergeNoteBlocksForSync(base, l, path, r, &repo, 50)).declineReason;
    };
    EXPECT_EQ(reason(std::nullopt, local, "", remote), BlockMergeDeclineReason::badPath);
    repo.unlocked = false;
    EXPECT_EQ(reason(std::nullopt, local, rel, remote), BlockMergeDeclineReason::vaultLocked);
    repo.unlocked = true;
    EXPECT_EQ(reason(std::nullopt, local, "notes/zz.json.enc", remote), BlockMergeDeclineReason::recordMissing);
    repo.notePasswords.insert("ab12");
    EXPECT_EQ(reason(std::nullopt, local, rel, remote), BlockMergeDeclineReason::npLocked);
    repo.notePasswords.clear();
    EXPECT_EQ(reason(std::nullopt, local, rel, dir.filePath("missing")), BlockMergeDeclineReason::fileMissing);
    EXPECT_EQ(reason(std::nullopt, local, rel, foreign), BlockMergeDeclineReason::decryptFailed);

    auto outcome = runTask(mergeNoteBlocksForSync(dir.filePath("nobase"), local, rel, remote, &repo, 50));
    ASSERT_TRUE(outcome.mergedBytes);
    EXPECT_TRUE(outcome.baseUnreadable);
    EXPECT_EQ(outcome.mergedBlockCount, 1);
    const auto merged = *runTask(repo.decryptPrimaryJsonContent("ab12", QString::fromUtf8(*outcome.mergedBytes)));
    EXPECT_EQ(merged["doc"]["blocks"]["a"]["t"], "L");
    EXPECT_EQ(blockMergeDeclineCode(BlockMergeDeclineReason::mkWrapMissing), "mk_wrap_missing");
}

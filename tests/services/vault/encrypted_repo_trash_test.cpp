#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

class TrashTest : public VaultFixture {
protected:
    QString notes(const QString& name) const { return at(QStringLiteral("notes/") + name); }
    QString trash(const QString& name) const { return at(QStringLiteral(".trash/") + name); }
    EncryptedRepo::RecordPtr recordOf(const QString& id)
    {
        for (const auto& r : must(repo->listTrash()))
            if (r->id == id)
                return r;
        for (const auto& r : must(repo->list()))
            if (r->id == id)
                return r;
        return nullptr;
    }
};

TEST_F(TrashTest, MoveRestoreAndDelete)
{
    const QString id = noteWithText(QStringLiteral("text"));
    putFile(notes(id + QStringLiteral(".md.enc")), "legacy");
    must(repo->saveAttachment("a", id, QStringLiteral("a.bin")));
    putFile(at(QStringLiteral("history/") + id + QStringLiteral("/1.enc")), "h");

    must(repo->moveToTrash(id));
    EXPECT_TRUE(QFileInfo::exists(trash(id + QStringLiteral(".json.enc"))));
    EXPECT_TRUE(QFileInfo::exists(trash(id + QStringLiteral(".md.enc"))));
    EXPECT_FALSE(QFileInfo::exists(notes(id + QStringLiteral(".json.enc"))));
    EXPECT_TRUE(recordOf(id)->trashed);
    EXPECT_TRUE(must(repo->list()).isEmpty());
    EXPECT_EQ(must(repo->listTrash()).size(), 1);

    must(repo->restoreFromTrash(id));
    EXPECT_FALSE(recordOf(id)->trashed);
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("text"));
    EXPECT_EQ(fileBytes(notes(id + QStringLiteral(".md.enc"))), QByteArray("legacy"));

    must(repo->moveToTrash(id));
    must(repo->deleteForever(id));
    EXPECT_EQ(recordOf(id), nullptr);
    EXPECT_TRUE(QDir(at(QStringLiteral(".trash"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("history/") + id)));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/a.bin.enc"))));
    EXPECT_EQ(failureOf([&] { must(repo->deleteForever(id)); }), QStringLiteral("missing_record"));

    // Not in the trash: the record and history go, the files in notes/ stay.
    const QString live = noteWithText(QStringLiteral("live"));
    must(repo->deleteForever(live));
    EXPECT_TRUE(QFileInfo::exists(notes(live + QStringLiteral(".json.enc"))));
}

TEST_F(TrashTest, RestoreKeepsWritesMadeWhileInTheTrash)
{
    const QString id = noteWithText(QStringLiteral("before"));
    must(repo->moveToTrash(id));
    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("after"))));
    must(repo->restoreFromTrash(id));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("after"));
    EXPECT_FALSE(QFileInfo::exists(trash(id + QStringLiteral(".json.enc"))));

    // With nothing in the trash the restore fails and the note stays trashed.
    must(repo->moveToTrash(id));
    QFile::remove(trash(id + QStringLiteral(".json.enc")));
    EXPECT_EQ(messageOf([&] { must(repo->restoreFromTrash(id)); }), QStringLiteral("Trash file missing for id=") + id);
    EXPECT_TRUE(recordOf(id)->trashed);
}

TEST_F(TrashTest, UnknownIdsGetAPlaceholderAndBatchesSaveOnce)
{
    qint64 now = 777;
    repo.reset();
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.nowMs = [&now] { return now; };
    repo = std::make_unique<EncryptedRepo>(
        [this](const QString&) -> QCoro::Task<std::optional<QString>> { co_return password; },
        [this](QString path, QString text) {
            writtenPaths.append(QDir(root()).relativeFilePath(path));
            return files.writeAtomic(path, text);
        },
        options);
    must(repo->init(root()));
    const QString a = noteWithText(QStringLiteral("a"));
    const QString b = noteWithText(QStringLiteral("b"));

    now = 900;
    must(repo->moveToTrash(QStringLiteral("abcdefghijk")));
    auto placeholder = recordOf(QStringLiteral("abcdefghijk"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->title, QStringLiteral("abcdefgh"));
    EXPECT_EQ(placeholder->createdMs, 900);
    EXPECT_EQ(placeholder->updatedMs, 900);
    EXPECT_TRUE(placeholder->trashed);

    now = 1000;
    const int before = indexWrites();
    const auto result = must(repo->batchMoveToTrash({a, QStringLiteral("bad/id"), b}));
    EXPECT_EQ(result.failedIds, QStringList{QStringLiteral("bad/id")});
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(indexWrites(), before + 1);
    EXPECT_EQ(recordOf(a)->updatedMs, 1000);
    EXPECT_EQ(must(repo->batchMoveToTrash({QStringLiteral("../x")})).moved, 0);
    EXPECT_EQ(indexWrites(), before + 1);

    EXPECT_EQ(must(repo->deleteAllTrashed()), 3);
    EXPECT_TRUE(must(repo->listTrash()).isEmpty());
    EXPECT_EQ(indexWrites(), before + 2);
    EXPECT_EQ(must(repo->deleteAllTrashed()), 0);
    EXPECT_EQ(indexWrites(), before + 2);
}

#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

class EncryptedRepoLock : public VaultFixture {};

} // namespace

TEST_F(EncryptedRepoLock, LockDropsTheKeysAndEveryAccessFailsAsLockedWithoutAsking)
{
    const QString id = noteWithText(QStringLiteral("secret text"));
    const QMap<QString, QByteArray> before = treeOf(root());
    const qsizetype writesBefore = writtenPaths.size();
    ASSERT_TRUE(repo->lock());

    EXPECT_TRUE(repo->isLocked());
    EXPECT_FALSE(repo->isUnlocked());
    EXPECT_TRUE(repo->masterKey().isNull());

    const std::vector<std::pair<const char*, std::function<void()>>> accesses{
        {"readPrimaryJson", [&] { must(repo->readPrimaryJson(id)); }},
        {"readPlain", [&] { must(repo->readPlain(id)); }},
        {"list", [&] { must(repo->list()); }},
        {"create", [&] { must(repo->create(QStringLiteral("note"), {}, QStringLiteral("x"))); }},
        {"writePrimaryJson", [&] { must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("y")))); }},
        {"saveAttachment", [&] { must(repo->saveAttachment("a", id, QStringLiteral("a.txt"))); }},
        {"readVaultBlob", [&] { must(repo->readVaultBlob(QStringLiteral("k"))); }},
        {"moveToTrash", [&] { must(repo->moveToTrash(id)); }},
        {"encryptWithMk", [&] { must(repo->encryptWithMk(QStringLiteral("t"))); }},
        {"changeMasterPassword", [&] { must(repo->changeMasterPassword(password, QStringLiteral("new"))); }},
        {"exportIndexItemsForSync", [&] { (void)repo->exportIndexItemsForSync(); }},
    };
    for (const auto& [name, access] : accesses)
        EXPECT_EQ(failureOf(access), QStringLiteral("vault_locked")) << name;
    EXPECT_TRUE(messageOf([&] { must(repo->readPlain(id)); }).contains(QStringLiteral("locked")));
    EXPECT_EQ(writtenPaths.size(), writesBefore) << "nothing written while locked";
    EXPECT_EQ(treeOf(root()), before);
}

TEST_F(EncryptedRepoLock, UnlockReDerivesTheKeyAndAWrongPasswordKeepsItLocked)
{
    const QString id = noteWithText(QStringLiteral("kept text"));
    const QByteArray keyBefore = repo->masterKey().copyBytes();
    ASSERT_TRUE(repo->lock());

    EXPECT_FALSE(must(repo->unlock(QStringLiteral("wrong"))));
    EXPECT_FALSE(must(repo->unlock(QString())));
    EXPECT_TRUE(repo->isLocked());
    EXPECT_EQ(failureOf([&] { must(repo->readPlain(id)); }), QStringLiteral("vault_locked"));

    EXPECT_TRUE(must(repo->unlock(password)));
    EXPECT_FALSE(repo->isLocked());
    EXPECT_EQ(repo->masterKey().copyBytes(), keyBefore);
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("kept text"));
    EXPECT_EQ(must(repo->list()).size(), 1);
    // Writing goes on as before, and the vault still opens from disk.
    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("after unlock"))));
    repo.reset();
    repo = openRepo();
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("after unlock"));
}

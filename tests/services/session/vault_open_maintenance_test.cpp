#include "services/session/vault_open_maintenance.h"

#include "services/vault_fixture.h"

#include <QDateTime>

using namespace zn;
using namespace zn::test;

namespace {

class TrashRetention : public VaultFixture {
protected:
    static void makeOld(const QString& file, int days)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST_F(TrashRetention, DeletesTrashedNotesOnlyThirtyDaysAfterTheyWereTrashedAndLeavesStrayFiles)
{
    // Written two months ago, trashed today: a rename keeps the old file time.
    const QString oldNote = noteWithText(QStringLiteral("old"));
    makeOld(at(QStringLiteral("notes/") + oldNote + QStringLiteral(".json.enc")), 60);
    const QString kept = noteWithText(QStringLiteral("live"));
    must(repo->moveToTrash(oldNote));
    putFile(at(QStringLiteral(".trash/stray.bin")), "not a note");
    makeOld(at(QStringLiteral(".trash/stray.bin")), 90);

    std::shared_ptr<EncryptedRepo> shared(repo.get(), [](EncryptedRepo*) {});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(must(vault_maintenance::cleanupTrashOlderThan(shared, now)), 0);
    EXPECT_EQ(must(repo->listTrash()).size(), 1);

    EXPECT_EQ(must(vault_maintenance::cleanupTrashOlderThan(shared, now + 31LL * 24 * 3600 * 1000)), 1);
    EXPECT_TRUE(must(repo->listTrash()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral(".trash/") + oldNote + QStringLiteral(".json.enc"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral(".trash/stray.bin"))));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(kept))), QStringLiteral("live"));
}

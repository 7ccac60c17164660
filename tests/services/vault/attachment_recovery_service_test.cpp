#include "services/vault/attachment_recovery_service.h"

#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;
using Status = AttachmentRecoveryStatus;

class AttachmentRecoveryTest : public VaultFixture {
protected:
    QHash<QString, QString> recorded; // resource id -> sha256 hex
    std::unique_ptr<EncryptedRepoRecoverySource> source;
    std::unique_ptr<AttachmentRecoveryService> service;
    QStringList tempFolders;

    void SetUp() override
    {
        VaultFixture::SetUp();
        source = std::make_unique<EncryptedRepoRecoverySource>(
            *repo, root(), [this](QString id) -> QCoro::Task<std::optional<QString>> {
                if (recorded.contains(id))
                    co_return recorded.value(id);
                co_return std::nullopt;
            });
        service = std::make_unique<AttachmentRecoveryService>(*source);
    }
    void TearDown() override
    {
        for (const QString& folder : std::as_const(tempFolders))
            QDir(folder).removeRecursively();
    }

    AttachmentRecoveryResult recover(const QString& noteId, const QString& name)
    {
        AttachmentRecoveryResult r = must(service->recover(noteId, name));
        if (r.path)
            tempFolders << QFileInfo(*r.path).absolutePath();
        return r;
    }
    QByteArray recoveredBytes(const AttachmentRecoveryResult& r)
    {
        EXPECT_EQ(r.status, Status::recovered);
        return r.path ? fileBytes(*r.path) : QByteArray();
    }
    SecretKey noteKey(const QString& id)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == id)
                return VaultCrypto::unwrapDek(repo->masterKey(), Wrapped::fromJson(r->wraps["mk"]));
        return {};
    }
    QString attFile(const QString& id, const QString& name) const
    {
        return at(QStringLiteral("notes/attachments/") + id + QLatin1Char('/') + name + QStringLiteral(".enc"));
    }
};

TEST_F(AttachmentRecoveryTest, LocalGateAndHoldersInOtherNotes)
{
    const QString me = noteWithText(QStringLiteral("me"));
    const QString other = noteWithText(QStringLiteral("other"));

    EXPECT_EQ(recover(me, QStringLiteral("   ")).status, Status::notFound);
    EXPECT_EQ(recover(me, QStringLiteral("pic.png")).status, Status::notFound);

    must(repo->saveAttachment("mine", me, QStringLiteral("pic.png")));
    EXPECT_EQ(recover(me, QStringLiteral("pic.png")).status, Status::alreadyPresent);

    // Damaged own file: the copy in another note is found and handed back under the name.
    putFile(attFile(me, QStringLiteral("pic.png")), "damaged");
    must(repo->saveAttachment("image bytes", other, QStringLiteral("pic.png")));
    const auto r = recover(me, QStringLiteral(" pic.png "));
    EXPECT_EQ(recoveredBytes(r), QByteArray("image bytes"));
    EXPECT_EQ(QFileInfo(*r.path).fileName(), QStringLiteral("pic.png"));
    EXPECT_FALSE(r.path->startsWith(root()));
}

TEST_F(AttachmentRecoveryTest, RecordedHashDecidesBetweenDifferentCopies)
{
    const QString me = noteWithText(QStringLiteral("me"));
    const QString a = noteWithText(QStringLiteral("a"));
    const QString b = noteWithText(QStringLiteral("b"));
    must(repo->saveAttachment("first", a, QStringLiteral("x.bin")));
    must(repo->saveAttachment("second", b, QStringLiteral("x.bin")));

    const auto ambiguous = recover(me, QStringLiteral("x.bin"));
    EXPECT_EQ(ambiguous.status, Status::ambiguous);
    EXPECT_EQ(ambiguous.candidates, 2);

    recorded.insert(QStringLiteral("x.bin"), VaultCrypto::sha256Hex("second"));
    EXPECT_EQ(recoveredBytes(recover(me, QStringLiteral("x.bin"))), QByteArray("second"));

    // Identical bytes in two notes are one content.
    recorded.clear();
    must(repo->saveAttachment("same", a, QStringLiteral("y.bin")));
    must(repo->saveAttachment("same", b, QStringLiteral("y.bin")));
    EXPECT_EQ(recoveredBytes(recover(me, QStringLiteral("y.bin"))), QByteArray("same"));
}

TEST_F(AttachmentRecoveryTest, NotePasswordHoldersBlockAndAtMostSixteenAreRead)
{
    const QString me = noteWithText(QStringLiteral("me"));
    const QString locked = noteWithText(QStringLiteral("locked"));
    must(repo->saveAttachment("secret", locked, QStringLiteral("s.bin")));
    must(repo->setNotePassword(locked, QStringLiteral("np")));
    EXPECT_EQ(recover(me, QStringLiteral("s.bin")).status, Status::blockedByNp);

    for (int i = 0; i < 20; ++i) {
        const QString id = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("n")))->id;
        must(repo->saveAttachment(QByteArray::number(i), id, QStringLiteral("many.bin")));
    }
    const auto r = recover(me, QStringLiteral("many.bin"));
    EXPECT_EQ(r.status, Status::ambiguous);
    EXPECT_EQ(r.candidates, AttachmentRecoveryService::kMaxCandidates);
}

TEST_F(AttachmentRecoveryTest, AliasTargetIsLookedUpUnderItsOwnName)
{
    const QString me = noteWithText(QStringLiteral("me"));
    const QString other = noteWithText(QStringLiteral("other"));
    // The note's file is an alias to "orig.png", which only the other note still holds.
    putFile(attFile(me, QStringLiteral("copy.png")),
            VaultCrypto::encryptBytesWithDek(noteKey(me), R"({"kx_alias_v1":1,"target":"orig.png"})").toUtf8());
    must(repo->saveAttachment("original", other, QStringLiteral("orig.png")));
    const auto r = recover(me, QStringLiteral("copy.png"));
    EXPECT_EQ(recoveredBytes(r), QByteArray("original"));
    EXPECT_EQ(QFileInfo(*r.path).fileName(), QStringLiteral("copy.png"));
}

TEST_F(AttachmentRecoveryTest, BackupsAndTrashOrphansAreReadInPlace)
{
    const QString me = noteWithText(QStringLiteral("me"));
    const QString owner = noteWithText(QStringLiteral("owner"));
    must(repo->saveAttachment("from orphan", owner, QStringLiteral("o.png")));
    const QString orphan = at(QStringLiteral(".trash/orphans/") + owner + QStringLiteral("_o.png.enc.1712345678901"));
    QDir().mkpath(QFileInfo(orphan).absolutePath());
    ASSERT_TRUE(QFile::rename(attFile(owner, QStringLiteral("o.png")), orphan));

    const auto before = treeOf(root());
    EXPECT_EQ(recoveredBytes(recover(me, QStringLiteral("o.png"))), QByteArray("from orphan"));
    EXPECT_EQ(treeOf(root()), before); // nothing was copied into the vault

    // A sync-deleted backup of a known note comes first; one of an unknown folder is ignored.
    must(repo->saveAttachment("from backup", owner, QStringLiteral("b.png")));
    const QString backup = at(QStringLiteral("zindlenotesBackups/notes/attachments/") + owner
                              + QStringLiteral("/b.png.enc.deleted_20250101"));
    QDir().mkpath(QFileInfo(backup).absolutePath());
    ASSERT_TRUE(QFile::rename(attFile(owner, QStringLiteral("b.png")), backup));
    putFile(at(QStringLiteral("zindlenotesBackups/notes/attachments/unknown-note/b.png.enc.deleted_1")), "junk");
    EXPECT_EQ(recoveredBytes(recover(me, QStringLiteral("b.png"))), QByteArray("from backup"));

    EXPECT_EQ(recover(me, QStringLiteral("nothing.png")).status, Status::notFound);
}

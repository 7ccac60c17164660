#include "services/vault_fixture.h"

#include "services/vault/attachment_registry.h"

#include <QThread>

using namespace zn;
using namespace zn::test;

namespace {

// Remembers what was saved, keyed by name, and answers skip and reuse questions from it.
class FakeRegistry : public AttachmentRegistry {
public:
    struct Entry {
        qint64 size;
        QString noteId;
        QString sha;
        QString path;
    };
    QHash<QString, Entry> entries;
    QStringList touched;

    QCoro::Task<bool> canSkipAttachmentWriteBySha256(qint64 size, QString, QString resourceId, QString sha,
                                                     QString path) override
    {
        auto it = entries.find(resourceId);
        co_return it != entries.end() && it->size == size && it->sha == sha && it->path == path
            && QFileInfo(path).size() >= size;
    }
    QCoro::Task<std::optional<QString>> findReusableResourceIdBySha256InNote(QString resourceId, QString noteId,
                                                                             QString sha) override
    {
        QStringList keys = entries.keys();
        keys.sort();
        for (const QString& k : keys) {
            const Entry& e = entries[k];
            if (k != resourceId && e.sha == sha && e.noteId == noteId && QFileInfo(e.path).size() >= e.size)
                co_return k;
        }
        co_return std::nullopt;
    }
    QCoro::Task<void> upsertAttachment(qint64 size, QString noteId, QString, QString resourceId, QString sha,
                                       QString path) override
    {
        entries.insert(resourceId, {size, noteId, sha, path});
        co_return;
    }
    void touch(const QString&, const QString& resourceId) override { touched.append(resourceId); }
};

} // namespace

class AttachmentTest : public VaultFixture {
protected:
    QString id;
    void SetUp() override
    {
        VaultFixture::SetUp();
        id = noteWithText(QStringLiteral("x"));
    }
    // Stores an alias file pointing at target (an alias is just content of that shape).
    void alias(const QString& name, const QString& target)
    {
        must(repo->saveAttachment(QByteArray(R"({"kx_alias_v1":1,"target":")") + target.toUtf8() + "\"}", id, name));
    }
};

TEST_F(AttachmentTest, SaveReadListAndStamp)
{
    // Goes through the worker. '~' is no base64 character, so a run of it in the file can
    // only be the plain bytes ("zzzz" turned up in the ciphertext's base64 by chance).
    const QByteArray big(3 * 1024 * 1024 + 7, '~');
    const QString path = must(repo->saveAttachment(big, id, QStringLiteral("big.bin")));
    EXPECT_EQ(path, at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/big.bin.enc")));
    EXPECT_FALSE(fileBytes(path).contains("~~~~"));
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("big.bin"))), big);

    const auto stamp = repo->attachmentStamp(id, QStringLiteral("big.bin"));
    ASSERT_TRUE(stamp);
    QThread::msleep(15);
    must(repo->saveAttachment("small", id, QStringLiteral("big.bin")));
    EXPECT_NE(repo->attachmentStamp(id, QStringLiteral("big.bin")), stamp);
    EXPECT_EQ(repo->attachmentStamp(id, QStringLiteral("none.bin")), std::nullopt);

    putFile(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/plain.txt")), "x");
    QDir().mkpath(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/sub.enc")));
    EXPECT_EQ(must(repo->listAttachmentNames(id)), QStringList{QStringLiteral("big.bin")});
    EXPECT_EQ(must(repo->listAttachmentNames(QStringLiteral("other"))), QStringList());

    EXPECT_EQ(messageOf([&] { must(repo->readAttachment(id, QStringLiteral("gone.png"))); }),
              QStringLiteral("Attachment not found: gone.png"));
    const QString ghost = noteWithText(QStringLiteral("y"));
    EXPECT_THROW(must(repo->readAttachment(ghost, QStringLiteral("a.png"))), VaultError);
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("notes/attachments/") + ghost)).isDir());
}

TEST_F(AttachmentTest, RegistrySkipsUnchangedContentAndAliasesDuplicates)
{
    FakeRegistry registry;
    repo->setAttachmentRegistry(&registry);
    const QByteArray image(100000, 'i');
    const QString first = must(repo->saveAttachment(image, id, QStringLiteral("one.png")));
    const QByteArray stored = fileBytes(first);
    writtenPaths.clear();
    EXPECT_EQ(must(repo->saveAttachment(image, id, QStringLiteral("one.png"))), first);
    EXPECT_TRUE(writtenPaths.isEmpty());
    EXPECT_EQ(fileBytes(first), stored);
    EXPECT_TRUE(registry.touched.contains(QStringLiteral("one.png")));

    must(repo->saveAttachment(image, id, QStringLiteral("two.png")));
    EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("two.png"))), std::optional<QString>(QStringLiteral("one.png")));
    EXPECT_LT(QFileInfo(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/two.png.enc"))).size(), 500);
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("two.png"))), image);
    // The alias is never chosen as a reuse target: a third copy points at the content.
    must(repo->saveAttachment(image, id, QStringLiteral("three.png")));
    EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("three.png"))), std::optional<QString>(QStringLiteral("one.png")));
    repo->setAttachmentRegistry(nullptr);
}

TEST_F(AttachmentTest, AliasChainsLoopsAndLookAlikes)
{
    must(repo->saveAttachment("content", id, QStringLiteral("c")));
    alias(QStringLiteral("a1"), QStringLiteral("c"));
    alias(QStringLiteral("a2"), QStringLiteral("a1"));
    alias(QStringLiteral("a3"), QStringLiteral("a2"));
    alias(QStringLiteral("a4"), QStringLiteral("a3"));
    alias(QStringLiteral("a5"), QStringLiteral("a4"));
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("a4"))), QByteArray("content"));
    EXPECT_EQ(messageOf([&] { must(repo->readAttachment(id, QStringLiteral("a5"))); }),
              QStringLiteral("Attachment alias chain too deep: a1 -> c"));

    alias(QStringLiteral("self"), QStringLiteral("self"));
    EXPECT_EQ(messageOf([&] { must(repo->readAttachment(id, QStringLiteral("self"))); }),
              QStringLiteral("Attachment alias loop: self -> self"));
    alias(QStringLiteral("p"), QStringLiteral("q"));
    alias(QStringLiteral("q"), QStringLiteral("p"));
    EXPECT_EQ(messageOf([&] { must(repo->readAttachment(id, QStringLiteral("p"))); }),
              QStringLiteral("Attachment alias loop: q -> p"));
    alias(QStringLiteral("out"), QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(failureOf([&] { must(repo->readAttachment(id, QStringLiteral("out"))); }), QStringLiteral("invalid_name"));

    for (const QByteArray& lookAlike : {QByteArray(R"({"kx_alias_v1":2,"target":"c"})"),
                                        QByteArray(R"({"kx_alias_v1":1,"target":"   "})"),
                                        QByteArray(R"({"kx_alias_v1":1,"target":5})")}) {
        must(repo->saveAttachment(lookAlike, id, QStringLiteral("json")));
        EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("json"))), lookAlike);
        EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("json"))), std::nullopt);
    }
    must(repo->setNotePassword(id, QStringLiteral("np")));
    EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("a1"))), std::nullopt);
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("a1"), QStringLiteral("np"))), QByteArray("content"));
}

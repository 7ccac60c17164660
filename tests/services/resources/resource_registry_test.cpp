#include "services/resources/resource_registry_v1.h"
#include "services/vault_fixture.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

// A registry over a temporary vault folder, with time that moves only when told to and a
// writer that records every save.
class RegistryFixture : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    ManualClock clock;
    QStringList saves;
    std::unique_ptr<ResourceRegistryV1> registry;

    QString root() const { return tmp.path(); }
    QString file() const { return root() + QStringLiteral("/resource_registry_v1.json"); }
    QString stored(const QString& note, const QString& name) const
    {
        return root() + QStringLiteral("/notes/attachments/") + note + QLatin1Char('/') + name + QStringLiteral(".enc");
    }
    void SetUp() override { registry = make(); }
    std::unique_ptr<ResourceRegistryV1> make()
    {
        return std::make_unique<ResourceRegistryV1>(
            [this](QString path, QString text) -> QCoro::Task<void> {
                saves.append(text);
                putFile(path, text.toUtf8());
                co_return;
            },
            file(), root(), &clock, &clock);
    }
    ojson savedJson() const { return ojson::parse(fileBytes(file()).toStdString()); }
    void upsert(qint64 size, const QString& note, const QString& id, const QString& sha)
    {
        must(registry->upsertAttachment(size, note, id, id, sha, stored(note, id)));
    }
};

TEST_F(RegistryFixture, UnreadableFilesLoadAsEmpty)
{
    const QByteArray files[] = {
        "[1,2]",
        R"({"version":1,"resources":{"a":{"resource_id":"a","byte_size":"12"}}})",
        "not json",
    };
    for (const QByteArray& bytes : files) {
        putFile(file(), bytes);
        auto fresh = make();
        must(fresh->load());
        EXPECT_TRUE(fresh->resourceIds().isEmpty()) << bytes.constData();
    }
    // Entries are stored under their member key, not their resource_id; non-object members skipped.
    putFile(file(), R"({"resources":{"k":{"resource_id":"other","note_refs":"x"},"bad":3}})");
    auto fresh = make();
    must(fresh->load());
    ASSERT_TRUE(fresh->get(QStringLiteral("k")));
    EXPECT_EQ(fresh->get(QStringLiteral("k"))->resourceId, QStringLiteral("other"));
    EXPECT_TRUE(fresh->get(QStringLiteral("k"))->noteRefs.isEmpty());
    EXPECT_EQ(fresh->resourceIds(), QStringList{QStringLiteral("k")});
}

TEST_F(RegistryFixture, UpsertKeepsCreationTimeMergesRefsAndSavesAtOnce)
{
    upsert(10, QStringLiteral("n2"), QStringLiteral("pic.JPG"), QStringLiteral("aa"));
    const qint64 created = clock.nowMs();
    EXPECT_EQ(saves.size(), 1);
    clock.advance(5000);
    upsert(12, QStringLiteral("n1"), QStringLiteral("pic.JPG"), QStringLiteral("bb"));
    const ResourceEntryV1* e = registry->get(QStringLiteral("pic.JPG"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->createdAt, created);
    EXPECT_EQ(e->lastSeenAt, created + 5000);
    EXPECT_EQ(e->noteRefs, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
    EXPECT_EQ(e->storageRelpath, QStringLiteral("notes/attachments/n1/pic.JPG.enc"));

    const ojson top = savedJson();
    EXPECT_EQ(top["version"], 1);
    EXPECT_EQ(top["updated_at"], clock.nowMs());
    const ojson entry = top["resources"]["pic.JPG"];
    std::vector<std::string> keys;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"resource_id", "kind", "mime", "byte_size", "created_at",
                                              "last_seen_at", "storage_relpath", "sha256", "original_name", "ext",
                                              "note_refs"}));
    EXPECT_EQ(entry["ext"], ".jpg");
    EXPECT_EQ(entry["kind"], "image");
    EXPECT_EQ(entry["mime"], "image/jpeg");
    EXPECT_EQ(entry["sha256"], "bb");
}

TEST(ResourceNameFactsTest, ExtensionKindAndMime)
{
    struct Row {
        const char* name;
        std::optional<QString> ext;
        const char* kind;
        const char* mime;
    };
    const Row rows[] = {
        {"photo.JPG", QStringLiteral(".jpg"), "image", "image/jpeg"},
        {"scan.heic", QStringLiteral(".heic"), "image", "application/octet-stream"},
        {"README", std::nullopt, "asset", "application/octet-stream"},
        {".hidden", std::nullopt, "asset", "application/octet-stream"},
        {"doc.v2.PDF", QStringLiteral(".pdf"), "asset", "application/pdf"},
        {"n.md", QStringLiteral(".md"), "asset", "text/markdown"},
        {"a.tif", QStringLiteral(".tif"), "image", "image/tiff"},
    };
    for (const Row& r : rows) {
        const ResourceNameFacts f = inferResourceFromName(QString::fromUtf8(r.name));
        EXPECT_EQ(f.ext, r.ext) << r.name;
        EXPECT_EQ(f.kind, QString::fromUtf8(r.kind)) << r.name;
        EXPECT_EQ(f.mime, QString::fromUtf8(r.mime)) << r.name;
    }
}

TEST_F(RegistryFixture, SkipNeedsSameContentAndAStoredFileAtLeastThatLarge)
{
    const QString path = stored(QStringLiteral("n"), QStringLiteral("a.png"));
    putFile(path, QByteArray(200, 'x'));
    upsert(150, QStringLiteral("n"), QStringLiteral("a.png"), QStringLiteral("h1"));
    auto skip = [&](qint64 size, const QString& sha, const QString& at) {
        return must(registry->canSkipAttachmentWriteBySha256(size, QStringLiteral("n"), QStringLiteral("a.png"), sha, at));
    };
    EXPECT_TRUE(skip(150, QStringLiteral("h1"), path));
    EXPECT_FALSE(skip(150, QStringLiteral(""), path));
    EXPECT_FALSE(skip(151, QStringLiteral("h1"), path));
    EXPECT_FALSE(skip(150, QStringLiteral("h2"), path));
    EXPECT_FALSE(skip(150, QStringLiteral("h1"), stored(QStringLiteral("m"), QStringLiteral("a.png"))));
    // Replaced by something shorter (an alias): the content is no longer there.
    putFile(path, QByteArray(80, 'a'));
    EXPECT_FALSE(skip(150, QStringLiteral("h1"), path));
    QFile::remove(path);
    EXPECT_FALSE(skip(150, QStringLiteral("h1"), path));
}

TEST_F(RegistryFixture, ReuseSearchStaysInTheNoteAndPrefersTheFirstId)
{
    for (const char* name : {"b", "c", "self", "far", "short"}) {
        const QString note = QString::fromLatin1(name) == QStringLiteral("far") ? QStringLiteral("m") : QStringLiteral("n");
        putFile(stored(note, QString::fromLatin1(name)), QByteArray(100, 'x'));
        upsert(QString::fromLatin1(name) == QStringLiteral("short") ? 500 : 60, note, QString::fromLatin1(name),
               QStringLiteral("same"));
    }
    auto reuse = [&](const QString& id, const QString& note) {
        return must(registry->findReusableResourceIdBySha256InNote(id, note, QStringLiteral("same")));
    };
    EXPECT_EQ(reuse(QStringLiteral("self"), QStringLiteral("n")), std::optional<QString>(QStringLiteral("b")));
    EXPECT_EQ(reuse(QStringLiteral("b"), QStringLiteral("n")), std::optional<QString>(QStringLiteral("c")));
    // "far" lists note m and lives in m's folder: never offered to n, the only one for m.
    EXPECT_EQ(reuse(QStringLiteral("x"), QStringLiteral("m")), std::optional<QString>(QStringLiteral("far")));
    EXPECT_EQ(must(registry->findReusableResourceIdBySha256InNote(QStringLiteral("x"), QStringLiteral("n"), QString())),
              std::nullopt);
}

TEST_F(RegistryFixture, TouchAddsTheNoteAndSavesOnceAfterQuiet)
{
    putFile(file(), R"({"version":1,"updated_at":1,"resources":{"r":{"resource_id":"r","byte_size":3}}})");
    must(registry->load());
    registry->touch(QStringLiteral("n"), QStringLiteral("unknown"));
    EXPECT_EQ(clock.pendingTimers(), 0);
    registry->touch(QStringLiteral("n"), QStringLiteral("r"));
    clock.advance(500);
    registry->touch(QStringLiteral("a"), QStringLiteral("r"));
    clock.advance(799);
    EXPECT_TRUE(saves.isEmpty());
    clock.advance(1);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(savedJson()["resources"]["r"]["note_refs"], ojson({"a", "n"}));
    EXPECT_EQ(savedJson()["resources"]["r"]["last_seen_at"], clock.nowMs() - 800);
}

// The repository installs the vault's own registry when it opens a vault.
TEST_F(VaultFixture, RepositoryUsesItsRegistryToSkipAndAlias)
{
    ASSERT_TRUE(repo->resourceRegistry());
    auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("T")));
    const QString id = record->id;
    const QByteArray image(100000, 'i');
    const QString first = must(repo->saveAttachment(image, id, QStringLiteral("one.png")));
    const QByteArray storedBytes = fileBytes(first);
    writtenPaths.clear();
    EXPECT_EQ(must(repo->saveAttachment(image, id, QStringLiteral("one.png"))), first);
    EXPECT_TRUE(writtenPaths.isEmpty());
    EXPECT_EQ(fileBytes(first), storedBytes);

    must(repo->saveAttachment(image, id, QStringLiteral("two.png")));
    EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("two.png"))),
              std::optional<QString>(QStringLiteral("one.png")));
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("two.png"))), image);
    must(repo->saveAttachment(image, id, QStringLiteral("three.png")));
    EXPECT_EQ(must(repo->attachmentAliasTarget(id, QStringLiteral("three.png"))),
              std::optional<QString>(QStringLiteral("one.png")));

    // The registry file is structure only and survives a reopen.
    const ojson saved = ojson::parse(fileBytes(at(QStringLiteral("resource_registry_v1.json"))).toStdString());
    EXPECT_EQ(saved["resources"]["two.png"]["storage_relpath"],
              QString(QStringLiteral("notes/attachments/") + id + QStringLiteral("/two.png.enc")).toStdString());
    EXPECT_EQ(saved["resources"]["one.png"]["byte_size"], 100000);
    repo.reset();
    repo = openRepo();
    ASSERT_TRUE(repo->resourceRegistry()->get(QStringLiteral("three.png")));
    writtenPaths.clear();
    must(repo->saveAttachment(image, id, QStringLiteral("one.png")));
    EXPECT_TRUE(writtenPaths.isEmpty());
}

} // namespace
} // namespace zn::test

#include "services/notes/canonical_serializer.h"
#include "services/vault/note_history_service.h"

#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

ojson content(const QString& text, qint64 updatedAt = 1)
{
    ojson j = ojson::object();
    j["title"] = text.toStdString();
    j["updated_at"] = updatedAt;
    return j;
}

} // namespace

TEST(CanonicalSerializer, DropsVolatileFieldsAndRoundsFloats)
{
    ojson a = ojson::parse(R"({"b":1,"a":{"x":0.1234564,"updated_at":5},"version":3,"e":"","l":[null,""]})");
    ojson b = ojson::parse(R"({"a":{"x":0.1234559},"b":1,"empty":{},"created":9,"l":[null,""]})");
    EXPECT_EQ(CanonicalSerializer::computeHash(a), CanonicalSerializer::computeHash(b));
    EXPECT_EQ(CanonicalSerializer::canonicalText(a), R"({"a":{"x":0.123456},"b":1,"l":[null,""]})");

    // An integer and a floating value of the same number differ; list elements are kept.
    EXPECT_NE(CanonicalSerializer::computeHash(ojson::parse(R"({"v":1})")),
              CanonicalSerializer::computeHash(ojson::parse(R"({"v":1.0})")));
    EXPECT_EQ(CanonicalSerializer::canonicalText(ojson::parse(R"({"v":2.0,"f":false,"z":0,"m":{"t":{}}})")),
              R"({"f":false,"m":{},"v":2.0,"z":0})");
    EXPECT_TRUE(CanonicalSerializer::computeHash(a).startsWith(QStringLiteral("sha256:")));
    EXPECT_EQ(CanonicalSerializer::computeHash(a).size(), 7 + 64);
}

class NoteHistoryTest : public VaultFixture {
protected:
    QDateTime now = QDateTime(QDate(2025, 3, 9), QTime(7, 15, 2));
    NoteHistorySettings settings;
    std::optional<QString> cachedPassword;
    std::unique_ptr<NoteHistoryService> history;
    QString id;

    void SetUp() override
    {
        VaultFixture::SetUp();
        NoteHistoryService::Collaborators c;
        c.repo = [this]() -> EncryptedRepo& { return *repo; };
        c.loadSettings = [this]() -> QCoro::Task<NoteHistorySettings> { co_return settings; };
        c.notePassword = [this](const QString&) { return cachedPassword; };
        c.now = [this] { return now; };
        history = std::make_unique<NoteHistoryService>(c);
        id = noteWithText(QStringLiteral("x"));
    }

    bool save(const ojson& j, bool manual = false, QString trigger = QStringLiteral("periodic"))
    {
        return must(history->saveHistorySnapshot(j, id, trigger, root(), manual));
    }
    HistoryMeta meta() { return must(history->getHistory(root(), id)); }
    QString dir() const { return at(QStringLiteral("history/") + id); }
};

TEST_F(NoteHistoryTest, SnapshotListAndRestoreAreEncrypted)
{
    EXPECT_TRUE(save(content(QStringLiteral("secret first"))));
    now = now.addSecs(60);
    EXPECT_TRUE(save(content(QStringLiteral("second"))));

    const HistoryMeta m = meta();
    ASSERT_EQ(m.snapshots.size(), 2);
    EXPECT_EQ(m.snapshots[0].filename, QStringLiteral("20250309_071602.hist.enc"));
    EXPECT_EQ(m.snapshots[1].filename, QStringLiteral("20250309_071502.hist.enc"));
    EXPECT_EQ(m.totalSize, m.snapshots[0].size + m.snapshots[1].size);
    EXPECT_EQ(m.snapshots[0].trigger, QStringLiteral("periodic"));

    EXPECT_EQ(must(history->loadSnapshot(m.snapshots[1].filename, id, root())), content(QStringLiteral("secret first")));
    for (const auto& [path, bytes] : treeOf(dir()).toStdMap())
        EXPECT_FALSE(bytes.contains("secret")) << qPrintable(path);

    // Meta survives a round trip through its JSON.
    EXPECT_EQ(HistoryMeta::fromJson(m.toJson()), m);
    EXPECT_EQ(failureOf([&] { must(history->loadSnapshot(QStringLiteral("nope.hist.enc"), id, root())); }),
              QStringLiteral("snapshot_missing"));
    EXPECT_EQ(failureOf([&] { must(history->loadSnapshot(QStringLiteral("../meta.json.enc"), id, root())); }),
              QStringLiteral("invalid_name"));
}

TEST_F(NoteHistoryTest, ThrottleDeduplicationAndManualSaves)
{
    EXPECT_TRUE(save(content(QStringLiteral("a"))));
    now = now.addSecs(10);
    EXPECT_FALSE(save(content(QStringLiteral("b")))); // throttled
    // Only updated_at differs: same hash, nothing written even when not throttled.
    now = now.addSecs(60);
    EXPECT_FALSE(save(content(QStringLiteral("a"), 999)));
    EXPECT_EQ(meta().snapshots.size(), 1);

    // Manual saves are never throttled; the same content counts up on the latest entry.
    EXPECT_TRUE(save(content(QStringLiteral("m")), true, QStringLiteral("manual")));
    EXPECT_FALSE(save(content(QStringLiteral("m")), true, QStringLiteral("manual")));
    EXPECT_FALSE(save(content(QStringLiteral("m")), true, QStringLiteral("manual")));
    const HistoryMeta m = meta();
    ASSERT_EQ(m.snapshots.size(), 2);
    EXPECT_TRUE(m.snapshots[0].important);
    EXPECT_EQ(m.snapshots[0].manualSaveCount, 3);

    settings.enabled = false;
    EXPECT_FALSE(save(content(QStringLiteral("off")), true));
    EXPECT_EQ(meta().snapshots.size(), 2);
}

TEST_F(NoteHistoryTest, SnapshotsWithinOneSecondKeepTheirOwnFiles)
{
    EXPECT_TRUE(save(content(QStringLiteral("one")), true));
    EXPECT_TRUE(save(content(QStringLiteral("two")), true));
    const HistoryMeta m = meta();
    ASSERT_EQ(m.snapshots.size(), 2);
    EXPECT_NE(m.snapshots[0].filename, m.snapshots[1].filename);
    EXPECT_EQ(must(history->loadSnapshot(m.snapshots[1].filename, id, root())), content(QStringLiteral("one")));
    EXPECT_EQ(must(history->loadSnapshot(m.snapshots[0].filename, id, root())), content(QStringLiteral("two")));
}

TEST_F(NoteHistoryTest, ConcurrentSavesOfOneNoteAreSerialised)
{
    settings.minIntervalSeconds = 0;
    std::vector<QCoro::Task<bool>> tasks;
    for (int i = 0; i < 5; ++i) {
        now = now.addSecs(1);
        tasks.push_back(history->saveHistorySnapshot(content(QString::number(i)), id, QStringLiteral("periodic"), root()));
    }
    auto all = [](std::vector<QCoro::Task<bool>> ts) -> QCoro::Task<int> {
        int n = 0;
        for (auto& t : ts)
            n += (co_await t) ? 1 : 0;
        co_return n;
    };
    EXPECT_EQ(must(all(std::move(tasks))), 5);
    EXPECT_EQ(meta().snapshots.size(), 5); // no lost meta update
}

TEST_F(NoteHistoryTest, ToggleDeleteReconcileAndPurge)
{
    EXPECT_TRUE(save(content(QStringLiteral("a"))));
    now = now.addSecs(60);
    EXPECT_TRUE(save(content(QStringLiteral("b"))));
    HistoryMeta m = meta();
    must(history->toggleSnapshotImportant(m.snapshots[1].filename, true, id, root()));
    EXPECT_TRUE(meta().snapshots[1].important);

    must(history->deleteSnapshot(m.snapshots[0].filename, id, root()));
    m = meta();
    ASSERT_EQ(m.snapshots.size(), 1);
    EXPECT_EQ(m.totalSize, m.snapshots[0].size);
    EXPECT_EQ(failureOf([&] { must(history->deleteSnapshot(QStringLiteral("gone.hist.enc"), id, root())); }),
              QStringLiteral("snapshot_missing"));

    // A leftover temporary and an entry whose file vanished.
    putFile(dir() + QStringLiteral("/meta.json.enc.tmp"), "partial");
    QFile::remove(dir() + QLatin1Char('/') + m.snapshots[0].filename);
    must(history->reconcileAll(root()));
    EXPECT_FALSE(QFileInfo::exists(dir() + QStringLiteral("/meta.json.enc.tmp")));
    EXPECT_TRUE(meta().snapshots.isEmpty());
    EXPECT_EQ(meta().totalSize, 0);

    putFile(at(QStringLiteral("history/gone-note/x.hist.enc")), "x");
    EXPECT_EQ(must(history->purgeOrphans(root(), {id})), 1);
    EXPECT_TRUE(QFileInfo(dir()).isDir());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("history/gone-note"))));
}

TEST_F(NoteHistoryTest, PurgeLeavesSymlinkedFoldersAndTheirTargetsAlone)
{
    QTemporaryDir outside;
    putFile(outside.path() + QStringLiteral("/precious.txt"), "keep");
    QDir().mkpath(at(QStringLiteral("history")));
    ASSERT_TRUE(QFile::link(outside.path(), at(QStringLiteral("history/linked"))));
    must(history->purgeOrphans(root(), {}));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/precious.txt")));
}

TEST_F(NoteHistoryTest, UndecryptableMetaStartsANewList)
{
    EXPECT_TRUE(save(content(QStringLiteral("a"))));
    putFile(dir() + QStringLiteral("/meta.json.enc"), "garbage");
    EXPECT_TRUE(meta().snapshots.isEmpty());
    now = now.addSecs(60);
    EXPECT_TRUE(save(content(QStringLiteral("b"))));
    EXPECT_EQ(meta().snapshots.size(), 1);
}

namespace {

SnapshotMeta snap(const QDateTime& at, bool important = false)
{
    SnapshotMeta s;
    s.filename = NoteHistoryService::formatFilename(at);
    s.timestamp = at;
    s.size = 10;
    s.important = important;
    return s;
}

} // namespace

TEST(NoteHistoryPruning, BucketsByAgeAndCountLimit)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0));
    NoteHistorySettings settings;
    QList<SnapshotMeta> list;
    list << snap(now.addSecs(-3600)) << snap(now.addSecs(-20 * 3600)); // last 24 h: both stay
    list << snap(now.addDays(-2)) << snap(now.addDays(-2).addSecs(-60)); // same day: newest stays
    list << snap(now.addDays(-10)) << snap(now.addDays(-10).addSecs(-60)); // same week key
    list << snap(now.addDays(-40)) << snap(now.addDays(-41)); // same month (May)
    list << snap(now.addDays(-100)) << snap(now.addDays(-200), true); // too old; important stays

    const auto plan = NoteHistoryService::planPrune(list, now, settings);
    QList<QDateTime> kept;
    for (const auto& s : plan.keep)
        kept << s.timestamp;
    EXPECT_EQ(kept, (QList<QDateTime>{now.addSecs(-3600), now.addSecs(-20 * 3600), now.addDays(-2), now.addDays(-10),
                                      now.addDays(-40), now.addDays(-200)}));
    EXPECT_EQ(plan.remove.size(), 4);

    // 150 hourly snapshots within the last day (all kept by age), limit 100.
    QList<SnapshotMeta> many;
    for (int i = 0; i < 150; ++i)
        many << snap(now.addSecs(-i * 60), i >= 140); // the ten oldest are important
    const auto capped = NoteHistoryService::planPrune(many, now, settings);
    EXPECT_EQ(capped.keep.size(), 100);
    EXPECT_EQ(capped.keep.first().timestamp, now);
    EXPECT_EQ(std::count_if(capped.keep.begin(), capped.keep.end(), [](const auto& s) { return s.important; }), 10);
    EXPECT_EQ(capped.remove.size(), 50);

    // All important: nothing goes, whatever the count.
    for (auto& s : many)
        s.important = true;
    EXPECT_TRUE(NoteHistoryService::planPrune(many, now, settings).remove.isEmpty());
}

TEST_F(NoteHistoryTest, PruningRemovesFilesAndKeepsTheListNewestFirst)
{
    settings.maxEntriesPerNote = 3;
    settings.minIntervalSeconds = 0;
    for (int i = 0; i < 5; ++i) {
        now = now.addSecs(60);
        EXPECT_TRUE(save(content(QString::number(i))));
    }
    const HistoryMeta m = meta();
    ASSERT_EQ(m.snapshots.size(), 3);
    EXPECT_EQ(m.latestSnapshot()->timestamp, now);
    EXPECT_TRUE(m.lastCleanup.has_value());
    EXPECT_EQ(m.totalSize, m.snapshots[0].size + m.snapshots[1].size + m.snapshots[2].size);
    const QStringList files = QDir(dir()).entryList({QStringLiteral("*.hist.enc")});
    EXPECT_EQ(files.size(), 3);
}

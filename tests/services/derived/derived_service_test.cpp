#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"

#include "services/vault_fixture.h"
#include "utils/clock.h"


namespace zn {
namespace {

using namespace zn::test;
using ojson = nlohmann::ordered_json;

ojson noteJson(const QString& title, const QString& body, const ojson& refs = ojson::object())
{
    ojson blocks = ojson::object();
    blocks["h"] = {{"id", "h"}, {"type", "header1"}, {"content", {{"text", "Chapter " + title.toStdString()}}}};
    blocks["p"] = {{"id", "p"}, {"type", "paragraph"}, {"content", {{"text", body.toStdString()}}}};
    return ojson{{"format", "duzovu.primary"},
                 {"meta", {{"title", title.toStdString()}, {"updated_at", 1000}}},
                 {"doc", {{"root", {"h", "p"}}, {"blocks", blocks}}},
                 {"refs", refs}};
}

class DerivedServiceVaultTest : public VaultFixture {
protected:
    QString addNote(const QString& title, const QString& body, const ojson& refs = ojson::object())
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        must(repo->writePrimaryJson(record->id, noteJson(title, body, refs)));
        return record->id;
    }
};

TEST_F(DerivedServiceVaultTest, RebuildIndexesBodiesAndStoresTheIndexEncrypted)
{
    const QString a = addNote("Alpha", "the quick zebrafish swims");
    const QString b = addNote("Beta", "nothing", ojson{{"declared", {{"r1", {{"target", {{"note_id", a.toStdString()}}}}}}}});
    const QString locked = addNote("Secret", "zebrafish hidden behind a note password");
    must(repo->setNotePassword(locked, QStringLiteral("np")));

    DerivedService service;
    const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
    must(service.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
    EXPECT_TRUE(service.isInitialized());
    EXPECT_TRUE(service.needsRebuild());

    std::vector<std::pair<int, int>> progress;
    std::vector<DerivedIndexEvent> events;
    QObject::connect(&service, &DerivedService::updated, [&events](const DerivedIndexEvent& e) { events.push_back(e); });
    must(service.rebuildAll([&progress](int done, int total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].noteCount, 3);

    const auto hits = service.searchNotes("zebrafish");
    ASSERT_EQ(hits.size(), 1u); // the locked note's text never enters the index
    EXPECT_EQ(hits[0].noteId, a);
    EXPECT_EQ(service.searchNotes("chapter beta").front().noteId, b); // headings are searchable text
    EXPECT_EQ(service.getInDegree(a), 1);

    const QByteArray stored = fileBytes(at("derived_index.enc.json"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("zebrafish"));

    // A fresh service bound to the same vault loads it and needs no rebuild.
    DerivedService again;
    must(bindDerivedServiceToVault(&again, repo.get()));
    EXPECT_FALSE(again.needsRebuild());
    EXPECT_EQ(again.index().toJson(), service.index().toJson());
}

TEST_F(DerivedServiceVaultTest, StaleOrUnreadableStoredIndexIsDiscarded)
{
    addNote("Alpha", "text");
    for (const char* stored : {R"({"version":1,"search":{"x":{"title":"old"}}})", "not json", R"({"version":"2"})"}) {
        must(repo->writeVaultBlob(DerivedService::kBlobKey, QByteArray(stored)));
        DerivedService service;
        const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
        must(service.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
        EXPECT_TRUE(service.needsRebuild()) << stored;
        EXPECT_EQ(service.index().search.size(), 0) << stored;
    }
}

struct InstantOps;
QCoro::Task<std::optional<ojson>> instantLoad(InstantOps* ops, QString id);
QCoro::Task<void> instantPersist(InstantOps* ops, QString text);

// The service's own operations, answered at once, so timers can be stepped.
struct InstantOps {
    QHash<QString, ojson> notes;
    int loads = 0;
    int writes = 0;
    QString lastWritten;

    DerivedService::NoteLoader loader()
    {
        return [this](QString id) { return instantLoad(this, std::move(id)); };
    }
    DerivedService::PersistBlob persist()
    {
        return [this](QString, QString text) { return instantPersist(this, std::move(text)); };
    }
};

QCoro::Task<std::optional<ojson>> instantLoad(InstantOps* ops, QString id)
{
    ++ops->loads;
    if (!ops->notes.contains(id))
        co_return std::nullopt;
    co_return ops->notes.value(id);
}

QCoro::Task<void> instantPersist(InstantOps* ops, QString text)
{
    ++ops->writes;
    ops->lastWritten = text;
    co_return;
}

TEST(DerivedServiceTimers, DebounceCollapsesUpdatesAndPersistsOnce)
{
    ManualClock clock;
    InstantOps ops;
    ops.notes.insert("a", noteJson("A", "one"));
    ops.notes.insert("b", noteJson("B", "two", ojson{{"declared", {{"r", {{"target", {{"note_id", "a"}}}}}}}}));
    DerivedService service(&clock);
    runTask(service.init({}, {}, ops.loader(), ops.persist()));
    std::vector<DerivedIndexEvent> events;
    QObject::connect(&service, &DerivedService::updated, [&events](const DerivedIndexEvent& e) { events.push_back(e); });

    for (int i = 0; i < 10; ++i) {
        service.updateNoteDebounced("a");
        clock.advance(100);
    }
    service.updateNoteDebounced("b");
    EXPECT_EQ(ops.loads, 0);
    clock.advance(1499);
    EXPECT_EQ(ops.loads, 1); // a: 1500 ms after its last call
    clock.advance(1);
    EXPECT_EQ(ops.loads, 2);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(ops.writes, 0);
    clock.advance(DerivedService::kPersistDebounceMs);
    EXPECT_EQ(ops.writes, 1);

    // Same content again: nothing written. A note the loader lost is removed and written at once.
    runTask(service.updateNote("a"));
    clock.advance(DerivedService::kPersistDebounceMs);
    EXPECT_EQ(ops.writes, 1);
    ops.notes.remove("b");
    runTask(service.updateNote("b"));
    EXPECT_EQ(ops.writes, 2);
    EXPECT_EQ(service.getSearchEntry("b"), nullptr);
    EXPECT_EQ(events.back().type, DerivedIndexEventType::noteRemoved);

    service.updateNoteDebounced("a");
    runTask(service.updateNote("a"));
    ASSERT_TRUE(service.persistPending());
    service.cancelPendingTimers();
    EXPECT_EQ(clock.pendingTimers(), 0);
    const int loads = ops.loads;
    clock.advance(10'000);
    EXPECT_EQ(ops.loads, loads);
}

TEST(DerivedServiceTimers, RebuildSkipsUnreadableNotesButCountsThem)
{
    InstantOps ops;
    for (const char* id : {"n1", "n3", "n5"})
        ops.notes.insert(id, noteJson(id, "x"));
    DerivedService service;
    auto list = []() -> QCoro::Task<QStringList> { co_return QStringList{"n1", "n2", "n3", "n4", "n5"}; }; // no captures
    runTask(service.init({}, list, ops.loader(), ops.persist()));
    int lastDone = 0;
    runTask(service.rebuildAll([&lastDone](int done, int total) {
        EXPECT_EQ(total, 5);
        lastDone = done;
    }));
    EXPECT_EQ(lastDone, 5);
    EXPECT_EQ(service.index().search.size(), 3);
    EXPECT_FALSE(service.isRebuilding());
}

} // namespace
} // namespace zn

#include "in_memory_note_file_store.h"
#include "services/notes/note_service.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;
using zn::test::runTask;

namespace {

struct Fixture {
    ManualClock clock;
    test::InMemoryNoteFileStore store;
    QTemporaryDir drafts;
    QStringList events; // "action/result"
    QStringList notices;
    bool enabled = true;
    std::unique_ptr<NoteService> service;

    Fixture()
    {
        NoteService::Deps deps;
        deps.store = &store;
        deps.clock = &clock;
        deps.timers = &clock;
        deps.primaryJsonEnabled = [this] { return enabled; };
        deps.storageLog = [this](const StorageEvent& e) { events << e.action + u'/' + e.result; };
        deps.draftRoot = drafts.path();
        deps.vaultRoot = drafts.path() + "/vault";
        service = std::make_unique<NoteService>(deps);
        service->onUserNotice = [this](const QString&, const QString& text) { notices << text; };
        store.noteKeys.insert("n1", "k1");
    }
    static NoteEntry entry(const QString& title = "T") { return NoteEntry("/v/notes/n1.md.enc", NoteMeta(title), {}); }
    static ordered_json doc(const std::string& text)
    {
        return {{"root", {"b1"}}, {"blocks", {{"b1", {{"type", "p"}, {"text", text}}}}}};
    }
    void hand(const std::string& text, std::optional<int> base = std::nullopt,
              PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit)
    {
        service->savePrimaryJsonDebounced(base, doc(text), entry(), "n1", origin);
    }
    std::string storedText() const
    {
        auto d = store.stored("n1");
        return d ? (*d)["doc"]["blocks"]["b1"]["text"].get<std::string>() : "<none>";
    }
};

QCoro::Task<bool> keepAfter(CompletionPtr gate)
{
    co_await gate->wait();
    co_return true;
}

} // namespace

TEST(NoteServiceSave, DebouncesHandOversIntoOneWrite)
{
    Fixture f;
    f.hand("a");
    f.clock.advance(300);
    f.hand("ab");
    f.clock.advance(300);
    f.hand("abc");
    f.clock.advance(799);
    EXPECT_TRUE(f.store.writes.empty());
    f.clock.advance(1);
    ASSERT_EQ(f.store.writes.size(), 1u);
    EXPECT_EQ(f.storedText(), "abc");
    EXPECT_FALSE(f.service->hasPendingPrimaryJson("n1"));
    EXPECT_EQ(f.store.index.value("n1").title, "T");
}

TEST(NoteServiceSave, KeepsTwoSecondsBetweenWritesUnlessFlushedExplicitly)
{
    Fixture f;
    f.hand("a");
    f.clock.advance(800); // written at t=800
    f.clock.advance(400);
    f.hand("b");          // timer fires at t=2000, 1.2 s after the write
    f.clock.advance(800);
    EXPECT_EQ(f.store.writes.size(), 1u);
    f.clock.advance(799);
    EXPECT_EQ(f.store.writes.size(), 1u);
    f.clock.advance(1);
    EXPECT_EQ(f.store.writes.size(), 2u);

    f.hand("c");
    EXPECT_TRUE(runTask(f.service->flushPrimaryJson("n1")));
    EXPECT_EQ(f.store.writes.size(), 3u);
    EXPECT_EQ(f.storedText(), "c");
}

TEST(NoteServiceSave, SkipsUnchangedVersionsAndReemits)
{
    Fixture f;
    f.hand("a");
    runTask(f.service->flushPrimaryJson("n1"));
    f.hand("a");
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_EQ(f.store.writes.size(), 1u);
    EXPECT_TRUE(f.events.contains("flushPJ/hash-skip"));

    // After a read from disk, an identical version equals the disk state.
    f.service->cleanupDebounceState("n1");
    f.service->clearPrimaryJsonCache("n1");
    runTask(f.service->tryReadPrimaryJson("n1"));
    f.events.clear();
    f.hand("a");
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_EQ(f.events, QStringList({"flushPJ/disk-equal-skip", "flushPJ/hash-skip"}));

    // A re-emit never replaces a real edit and is never written.
    f.hand("edit");
    f.hand("disk", std::nullopt, PrimaryJsonWriteOrigin::reloadReemit);
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_EQ(f.storedText(), "edit");
    f.hand("other", std::nullopt, PrimaryJsonWriteOrigin::reloadReemit);
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_EQ(f.storedText(), "edit");
    EXPECT_TRUE(f.events.contains("flushPJ/reload-reemit-skip"));
}

TEST(NoteServiceSave, DisabledWritingDropsTheVersion)
{
    Fixture f;
    f.enabled = false;
    f.hand("a");
    EXPECT_TRUE(runTask(f.service->flushPrimaryJson("n1")));
    EXPECT_TRUE(f.store.writes.empty());
    EXPECT_FALSE(f.service->hasPendingPrimaryJson("n1"));
}

TEST(NoteServiceSave, SilentWriteKeepsTimesAndLeavesIndexUnstamped)
{
    Fixture f;
    NoteEntry e = Fixture::entry();
    e.meta.updatedMs = 1234;
    EXPECT_TRUE(runTask(f.service->writePrimaryJsonSilent(Fixture::doc("m"), e, "n1")));
    ASSERT_EQ(f.store.writes.size(), 1u);
    EXPECT_EQ(f.store.writes[0].document["meta"]["updated_at"], 1234);
    EXPECT_TRUE(f.store.writes[0].silent);
    EXPECT_FALSE(f.store.writes[0].fields->updatedMs);
}

TEST(NoteServiceSave, FailedWriteKeepsTheEditPendingAndTellsTheUser)
{
    Fixture f;
    f.store.failWrites = true;
    f.hand("a");
    EXPECT_FALSE(runTask(f.service->flushPrimaryJson("n1")));
    EXPECT_TRUE(f.service->hasPendingPrimaryJson("n1"));
    EXPECT_EQ(f.notices.size(), 1);
    EXPECT_TRUE(f.events.contains("flushPJ/error"));
    EXPECT_FALSE(runTask(f.service->tryReadPrimaryJson("n1"))); // the cache holds no unwritten version
    f.store.failWrites = false;
    EXPECT_TRUE(runTask(f.service->flushAllPrimaryJson()));
    EXPECT_EQ(f.storedText(), "a");
}

TEST(NoteServiceSave, WritesOfOneNoteNeverOverlap)
{
    Fixture f;
    f.store.gate = std::make_shared<Completion>();
    f.hand("v1");
    f.clock.advance(800); // v1 write waits at the gate
    f.hand("v2");
    auto flush = f.service->flushPrimaryJson("n1"); // must wait for v1
    EXPECT_TRUE(f.store.writes.empty());
    auto gate = std::exchange(f.store.gate, nullptr);
    gate->complete();
    EXPECT_TRUE(runTask(std::move(flush)));
    ASSERT_EQ(f.store.writes.size(), 2u);
    EXPECT_EQ(f.storedText(), "v2");
}

TEST(NoteServiceCache, FiveSecondCacheAndWriteNotifications)
{
    Fixture f;
    f.store.replaceFromOutside("n1", {{"meta", {{"updated_at", 1}}}, {"doc", Fixture::doc("disk")}});
    EXPECT_TRUE(runTask(f.service->tryReadPrimaryJson("n1")));
    f.store.replaceFromOutside("n1", {{"meta", {{"updated_at", 2}}}, {"doc", Fixture::doc("newer")}});
    f.clock.advance(4900);
    EXPECT_EQ((*runTask(f.service->tryReadPrimaryJson("n1")))["meta"]["updated_at"], 1);
    f.clock.advance(100);
    EXPECT_EQ((*runTask(f.service->tryReadPrimaryJson("n1")))["meta"]["updated_at"], 2);

    // Another writer empties the entry; the service's own write keeps its fresh one.
    f.service->onExternalEncPrimaryJsonWrite("n1");
    f.events.clear();
    runTask(f.service->tryReadPrimaryJson("n1"));
    EXPECT_EQ(f.events, QStringList{"readPJ/disk"});
    f.hand("mine");
    runTask(f.service->flushPrimaryJson("n1"));
    f.events.clear();
    runTask(f.service->tryReadPrimaryJson("n1"));
    EXPECT_EQ(f.events, QStringList{"readPJ/cache-hit"});

    f.hand("pending");
    f.service->eagerCachePendingPrimaryJson("n1");
    f.service->clearAllPrimaryJsonCache();
    EXPECT_EQ(f.events.last(), "clearAllCache/ok");
    auto cached = runTask(f.service->tryReadPrimaryJson("n1"));
    EXPECT_EQ((*cached)["doc"]["blocks"]["b1"]["text"], "pending");
}

TEST(NoteServiceStale, MergesAnEditMadeOnTopOfAReplacedFile)
{
    Fixture f;
    const ordered_json base = {{"meta", {{"updated_at", 10}}},
                               {"doc", {{"root", {"a", "b"}}, {"blocks", {{"a", {{"t", "a0"}}}, {"b", {{"t", "b0"}}}}}}}};
    f.store.replaceFromOutside("n1", base);
    auto loaded = runTask(f.service->tryReadPrimaryJson("n1"));
    const int gen = f.service->onEditorDocLoaded("n1", loaded);
    ordered_json remote = base;
    remote["meta"]["updated_at"] = 20;
    remote["doc"]["blocks"]["b"]["t"] = "b-remote";
    const QByteArray previous = f.store.replaceFromOutside("n1", remote);
    runTask(f.service->handleExternalNoteSwap("n1", previous));

    ordered_json edit = base["doc"];
    edit["blocks"]["a"]["t"] = "a-local";
    f.service->savePrimaryJsonDebounced(gen, edit, Fixture::entry(), "n1");
    f.clock.advance(800);
    EXPECT_TRUE(f.events.contains("flushPJ/stale-defer")); // a timer never writes a stale version
    EXPECT_TRUE(f.store.writes.empty());
    runTask(f.service->reconcileStalePendingBeforeLoad("n1"));
    EXPECT_TRUE(f.events.contains("reconcilePJ/merged"));
    const auto merged = *f.store.stored("n1");
    EXPECT_EQ(merged["doc"]["blocks"]["a"]["t"], "a-local");
    EXPECT_EQ(merged["doc"]["blocks"]["b"]["t"], "b-remote");
    EXPECT_FALSE(f.service->hasPendingPrimaryJson("n1"));
}

TEST(NoteServiceStale, UnmergeableVersionsGoToTheConflictCopy)
{
    Fixture f;
    QStringList kept;
    bool sinkAnswers = true;
    f.service->onStalePendingArtifact = [&](const QString& id, const ordered_json&, const QString& reason) -> QCoro::Task<bool> {
        kept << id + u':' + reason;
        co_return sinkAnswers;
    };
    f.store.notePasswords.insert("n1");
    f.store.replaceFromOutside("n1", {{"meta", {{"updated_at", 1}}}, {"doc", Fixture::doc("x")}});
    const int gen = f.service->onEditorDocLoaded("n1", runTask(f.service->tryReadPrimaryJson("n1")));

    // Locked vault: the stale version waits, nothing is dropped.
    f.store.unlocked = false;
    runTask(f.service->handleExternalNoteSwap("n1", std::nullopt));
    f.hand("edit", gen);
    runTask(f.service->reconcileStalePendingBeforeLoad("n1"));
    EXPECT_TRUE(f.service->hasPendingPrimaryJson("n1"));
    f.store.unlocked = true;
    runTask(f.service->reconcileStalePendingBeforeLoad("n1"));
    EXPECT_EQ(kept, QStringList{"n1:np-locked"});
    EXPECT_EQ(f.notices.size(), 1);
    EXPECT_FALSE(f.service->hasPendingPrimaryJson("n1"));

    // The flush before a sync keeps a stale version of an open note for later.
    f.hand("again", gen);
    EXPECT_FALSE(runTask(f.service->flushAllPrimaryJson(true)));
    EXPECT_TRUE(f.events.contains("flushPJ/stale-presync-defer"));

    // A newer version on another base displaces it: the older one goes to the sink.
    f.hand("newer", gen + 1);
    EXPECT_EQ(kept.last(), "n1:displaced");

    // Without a sink an explicit flush keeps the stale version pending.
    f.service->onStalePendingArtifact = nullptr;
    runTask(f.service->handleExternalNoteSwap("n1", std::nullopt));
    EXPECT_FALSE(runTask(f.service->flushPrimaryJson("n1")));
    EXPECT_TRUE(f.events.contains("reconcilePJ/artifact-no-sink"));
    EXPECT_TRUE(f.events.contains("flushPJ/stale-artifact-failed"));
    EXPECT_TRUE(f.service->hasPendingPrimaryJson("n1"));
    EXPECT_TRUE(f.store.writes.empty());
}

TEST(NoteServiceProbe, NinthProbeEvictsOldestAndOldProbesStaySilent)
{
    Fixture f;
    QStringList reports;
    f.service->onReemitProbe = [&](const QString& id, const QString& outcome, const QString&) { reports << id + u':' + outcome; };
    for (int i = 0; i < 9; ++i) {
        f.service->armReemitProbe(QString("p%1").arg(i));
        f.clock.advance(1);
    }
    f.service->armReemitProbe("n1");
    f.clock.advance(31000);
    f.hand("a");
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_TRUE(reports.isEmpty());
    f.service->armReemitProbe("n1");
    f.hand("b");
    runTask(f.service->flushPrimaryJson("n1"));
    EXPECT_EQ(reports, QStringList{"n1:drift"});
}

TEST(NoteServiceDrafts, EncryptedAlwaysWhileAVaultIsOpenAndFailClosedWithoutKey)
{
    Fixture f;
    const NoteEntry e = Fixture::entry();
    auto save = f.service->saveDraftPayloadJson(e, R"({"blocks":[],"format":"mine"})", false);
    f.clock.advance(800);
    runTask(std::move(save));
    const QString path = QDir(f.drafts.path()).filePath(f.service->draftKeyForNote(e) + ".draft.json.enc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(stored.startsWith("mem:k1:")); // sealed with the note's key although not asked to
    auto text = runTask(f.service->tryReadDraftPayloadJson(e, true));
    ASSERT_TRUE(text);
    const auto draft = ordered_json::parse(text->toStdString());
    EXPECT_EQ(draft["format"], "mine");
    EXPECT_EQ(draft["schema_version"], 1);
    EXPECT_TRUE(f.service->isDraftMatchingBase(*text, e));
    NoteEntry changed = e;
    changed.setBody("new text", 1);
    EXPECT_FALSE(f.service->isDraftMatchingBase(*text, changed));

    f.store.unlocked = false;
    auto refused = [&]() -> QCoro::Task<bool> {
        try {
            co_await f.service->saveDraftPayloadJson(e, "{}", true);
        } catch (const NoteStoreError&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(runTask(refused()));
    f.store.unlocked = true;

    NoteEntry protectedEntry = e;
    protectedEntry.meta.hasNp = true;
    EXPECT_FALSE(runTask(f.service->tryReadDraftPayloadJson(protectedEntry, true)));

    f.service->removeDraftsForVault(f.drafts.path() + "/vault");
    EXPECT_FALSE(QFile::exists(path));
}

TEST(NoteServiceDrafts, CoalescesWritesAndAdoptsLegacyNames)
{
    Fixture f;
    const NoteEntry e = Fixture::entry();
    const QString path = QDir(f.drafts.path()).filePath(f.service->draftKeyForNote(e) + ".draft.json.enc");
    auto first = f.service->saveDraftPayloadJson(e, R"({"n":1})", true);
    f.clock.advance(500);
    auto second = f.service->saveDraftPayloadJson(e, R"({"n":2})", true);
    f.clock.advance(800);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(ordered_json::parse(runTask(f.service->tryReadDraftPayloadJson(e, true))->toStdString())["n"], 2);
    runTask(f.service->deleteDraft(e));
    EXPECT_FALSE(QFile::exists(path));

    // A draft under an older spelling of the path is renamed on first access.
    NoteEntry spaced = e;
    spaced.filePath = "  " + e.filePath + " ";
    const QString legacyKey = QString::fromLatin1(
        QCryptographicHash::hash(spaced.filePath.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
    QFile legacy(QDir(f.drafts.path()).filePath(legacyKey + ".draft.json.enc"));
    if (legacyKey != f.service->draftKeyForNote(e)) {
        ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
        legacy.write(f.store.seal("n1", R"({"n":3})").toUtf8());
        legacy.close();
        EXPECT_TRUE(runTask(f.service->tryReadDraftPayloadJson(spaced, true)));
    }
}

TEST(NoteServiceDrafts, EditorDocHandOverStoresTheSameBytesAsTheWholeDraftText)
{
    // Escapes, non-Latin text, numbers of both kinds and nested members must come out of the
    // hand-over exactly as the parse-and-rewrite of the whole text writes them.
    const std::string doc = ordered_json::parse(R"({"root":["a","b"],"blocks":{
        "a":{"id":"a","type":"heading","attrs":{"level":2},"content":{"text":"Tab\t\"q\" \\ 中文 😀","spans":[]}},
        "b":{"id":"b","type":"image","content":{"url":"att://x"},"attrs":{"width":400.5,"scale":1.0,"n":-3,"big":1e20}}}})")
                                .dump();
    const std::string whole = R"({"format":"duzovu.draft","schema_version":1,"payload_kind":"blocks_v1_sub","updated_at":5,"doc":)"
                              + doc + "}";
    Fixture f;
    NoteEntry e = Fixture::entry();
    e.setBody("body text", 1);
    // Both are stamped with the time of their save; the clock moves between them.
    auto readBack = [&] {
        QString text = runTask(f.service->tryReadDraftPayloadJson(e, true)).value_or(QString());
        return text.replace(QRegularExpression(R"("updated_at":\d+)"), R"("updated_at":0)");
    };

    auto viaText = f.service->saveDraftPayloadJson(e, QString::fromStdString(whole), true);
    f.clock.advance(5000); // past the debounce and the gap between writes of one file
    runTask(std::move(viaText));
    const auto fromText = readBack();
    auto viaDoc = f.service->saveDraftDocJson(e, QByteArray::fromStdString(doc), true);
    f.clock.advance(5000); // past the debounce and the gap between writes of one file
    runTask(std::move(viaDoc));
    const auto fromDoc = readBack();
    ASSERT_FALSE(fromText.isEmpty());
    EXPECT_EQ(fromDoc, fromText);
    EXPECT_TRUE(f.service->isDraftMatchingBase(fromDoc, e));
}

TEST(NoteServiceMeta, SaveNoteStampsOnlyChangedEntriesAndRefusesMaskedOnes)
{
    Fixture f;
    NoteEntry e("/v/notes/n1.md.enc", NoteMeta("T"), {});
    e.dirty = true;
    auto saved = runTask(f.service->saveNote(e));
    ASSERT_TRUE(saved);
    e = *saved;
    EXPECT_EQ(e.meta.updatedMs, f.clock.nowMs());
    EXPECT_EQ(e.meta.createdMs, f.clock.nowMs());
    EXPECT_FALSE(e.dirty);
    EXPECT_EQ(f.store.index.value("n1").title, "T");
    const auto stamped = e.meta.updatedMs;
    f.clock.advance(1000);
    saved = runTask(f.service->saveNote(e));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->meta.updatedMs, stamped);
    NoteEntry masked("/v/notes/n2.md.enc", NoteMeta("M"), "(Encrypted)", std::nullopt, true);
    EXPECT_FALSE(runTask(f.service->saveNote(masked)));
    EXPECT_FALSE(f.store.index.contains("n2"));
}

TEST(NoteServiceMeta, SaveNoteOutlivesTheCallersEntry)
{
    Fixture f;
    f.store.gate = std::make_shared<Completion>();
    auto entry = std::make_unique<NoteEntry>("/v/notes/n1.md.enc", NoteMeta("T"), QString());
    entry->dirty = true;
    auto save = f.service->saveNote(*entry);
    entry.reset(); // the caller's copy goes while the index write is held
    std::exchange(f.store.gate, nullptr)->complete();
    auto saved = runTask(std::move(save));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->dirty);
    EXPECT_EQ(saved->meta.updatedMs, f.clock.nowMs());
    EXPECT_EQ(f.store.index.value("n1").title, "T");
}

TEST(NoteServiceMeta, DeckDataIsPatchedAndPicturesListed)
{
    Fixture f;
    f.store.replaceFromOutside("n1", ordered_json::parse(R"({"meta":{"updated_at":1},"doc":{"blocks":{"d":{"type":"deck"}}}})"));
    EXPECT_TRUE(runTask(f.service->updateDeckData({{"slides", 1}}, "n1")));
    EXPECT_EQ((*f.store.stored("n1"))["doc"]["blocks"]["d"]["content"]["deck_data"]["slides"], 1);
    EXPECT_EQ(runTask(f.service->listDeckAttachments("n1")), QStringList{"a.png"});
    f.store.replaceFromOutside("n2", ordered_json::parse(R"({"doc":{"blocks":{}}})"));
    EXPECT_FALSE(runTask(f.service->updateDeckData({}, "n2")));
}

TEST(NoteServiceMeta, DeckUpdateWaitsForAFlushInFlightAndKeepsItsEdit)
{
    Fixture f;
    const auto deckDoc = [](const std::string& text) {
        return ordered_json{{"root", {"b1", "d"}},
                            {"blocks", {{"b1", {{"type", "p"}, {"text", text}}}, {"d", {{"type", "deck"}}}}}};
    };
    f.store.replaceFromOutside("n1", {{"meta", {{"updated_at", 1}}}, {"doc", deckDoc("disk")}});
    f.store.gate = std::make_shared<Completion>();
    f.service->savePrimaryJsonDebounced(std::nullopt, deckDoc("v1"), Fixture::entry(), "n1");
    f.clock.advance(800); // v1's write holds the note at the gate
    f.service->savePrimaryJsonDebounced(std::nullopt, deckDoc("v2"), Fixture::entry(), "n1");
    auto flush = f.service->flushPrimaryJson("n1"); // waits for v1
    auto deck = f.service->updateDeckData({{"slides", 3}}, "n1");
    std::exchange(f.store.gate, nullptr)->complete();
    EXPECT_TRUE(runTask(std::move(flush)));
    EXPECT_TRUE(runTask(std::move(deck)));
    const auto stored = *f.store.stored("n1");
    EXPECT_EQ(stored["doc"]["blocks"]["b1"]["text"], "v2");
    EXPECT_EQ(stored["doc"]["blocks"]["d"]["content"]["deck_data"]["slides"], 3);
}

// Work nobody awaits (a timer's flush, a displaced version's conflict copy, a debounced
// draft) may still be running when the vault closes and the service goes.
TEST(NoteServiceLifetime, WorkStillRunningWhenTheServiceGoesStopsQuietly)
{
    {
        Fixture f;
        auto gate = std::make_shared<Completion>();
        f.store.gate = gate;
        f.hand("a");
        f.clock.advance(800); // the timer's flush waits in the store
        f.service.reset();
        f.store.gate = nullptr;
        gate->complete();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.storedText(), "a");
    }
    {
        ManualClock clock;
        QTemporaryDir drafts;
        auto store = std::make_unique<test::InMemoryNoteFileStore>();
        NoteService::Deps deps;
        deps.store = store.get();
        deps.clock = &clock;
        deps.timers = &clock;
        deps.draftRoot = drafts.path();
        auto service = std::make_unique<NoteService>(deps);
        auto sink = std::make_shared<Completion>();
        service->onStalePendingArtifact = [sink](const QString&, const ordered_json&, const QString&) {
            return keepAfter(sink);
        };
        QStringList losses;
        service->onStalePendingLoss = [&](const QString&, const QString& reason) { losses << reason; };
        service->savePrimaryJsonDebounced(1, Fixture::doc("a"), Fixture::entry(), "n1");
        service->savePrimaryJsonDebounced(2, Fixture::doc("b"), Fixture::entry(), "n1"); // displaces "a"
        // A draft still waiting for its timer is written when the service goes.
        auto draft = service->saveDraftPayloadJson(Fixture::entry(), R"({"n":1})", true);
        const QString draftPath = QDir(drafts.path()).filePath(service->draftKeyForNote(Fixture::entry()) + ".draft.json.enc");
        service.reset();
        store.reset();
        sink->complete();
        QCoreApplication::processEvents();
        EXPECT_TRUE(losses.isEmpty());
        ASSERT_TRUE(QFile::exists(draftPath));
        runTask(std::move(draft));
    }
}

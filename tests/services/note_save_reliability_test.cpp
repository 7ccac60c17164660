#include "in_memory_note_file_store.h"
#include "services/notes/note_service.h"
#include "support/test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;
using zn::test::runTask;

namespace {

int maxEditIn(const ordered_json& document)
{
    int best = -1;
    if (!document.contains("doc") || !document["doc"].contains("blocks"))
        return best;
    for (const auto& [id, block] : document["doc"]["blocks"].items())
        if (id.rfind("e", 0) == 0)
            best = std::max(best, std::stoi(id.substr(1)));
    return best;
}

bool holdsEdit(const ordered_json& document, int k)
{
    return document.contains("doc") && document["doc"].contains("blocks")
           && document["doc"]["blocks"].contains("e" + std::to_string(k));
}

} // namespace

// Random edits, timer and explicit flushes, writes held in flight and files replaced from
// outside as sync does: every accepted edit must end in the note or in a conflict copy, and
// the note's own writes must never go back to an older edit.
TEST(NoteSaveReliability, EveryEditEndsInTheNoteOrAConflictCopy)
{
    for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);
        ManualClock clock;
        test::InMemoryNoteFileStore store;
        store.noteKeys.insert("n1", "k1");
        QTemporaryDir drafts;
        NoteService::Deps deps;
        deps.store = &store;
        deps.clock = &clock;
        deps.timers = &clock;
        deps.draftRoot = drafts.path();
        NoteService service(deps);
        std::vector<ordered_json> conflictCopies;
        service.onStalePendingArtifact = [&](const QString&, const ordered_json& doc, const QString&) -> QCoro::Task<bool> {
            conflictCopies.push_back(doc);
            co_return true;
        };
        QStringList losses;
        service.onStalePendingLoss = [&](const QString&, const QString& reason) { losses << reason; };

        const NoteEntry entry("/v/notes/n1.md.enc", NoteMeta("T"), {});
        ordered_json editorDoc = {{"root", ordered_json::array()}, {"blocks", ordered_json::object()}};
        store.replaceFromOutside("n1", {{"meta", {{"updated_at", clock.nowMs()}}}, {"doc", editorDoc}});
        int gen = service.onEditorDocLoaded("n1", runTask(service.tryReadPrimaryJson("n1")));
        int edits = 0, remotes = 0;
        std::vector<QCoro::Task<bool>> flushes;
        std::vector<QCoro::Task<void>> swaps;

        for (int step = 0; step < 400; ++step) {
            const int action = int(rng.bounded(100));
            if (action < 45) {
                const std::string id = "e" + std::to_string(edits++);
                editorDoc["blocks"][id] = {{"type", "p"}, {"text", id}};
                editorDoc["root"].push_back(id);
                service.savePrimaryJsonDebounced(gen, editorDoc, entry, "n1");
            } else if (action < 70) {
                clock.advance(qint64(rng.bounded(3000)));
            } else if (action < 78) {
                flushes.push_back(service.flushPrimaryJson("n1"));
            } else if (action < 86) {
                // Sync replaces the file with the disk version plus a block of its own.
                ordered_json remote = store.stored("n1").value_or(ordered_json::object());
                const std::string rid = "r" + std::to_string(remotes++);
                remote["doc"]["blocks"][rid] = {{"type", "p"}, {"text", rid}};
                remote["doc"]["root"].push_back(rid);
                remote["meta"]["updated_at"] = clock.nowMs();
                const QByteArray previous = store.replaceFromOutside("n1", remote);
                swaps.push_back(service.handleExternalNoteSwap("n1", previous));
            } else if (action < 91) {
                if (!store.gate)
                    store.gate = std::make_shared<Completion>();
            } else if (action < 96) {
                if (store.gate)
                    std::exchange(store.gate, nullptr)->complete();
            } else if (!store.gate) {
                // The editor reloads the note: its own edits are flushed and reconciled first.
                runTask(service.flushPrimaryJson("n1"));
                runTask(service.reconcileStalePendingBeforeLoad("n1"));
                auto loaded = runTask(service.tryReadPrimaryJson("n1"));
                if (loaded) {
                    editorDoc = (*loaded)["doc"];
                    editorDoc.erase("payload_kind");
                }
                gen = service.onEditorDocLoaded("n1", loaded);
            }
        }
        if (store.gate)
            std::exchange(store.gate, nullptr)->complete();
        for (auto& f : flushes)
            runTask(std::move(f));
        for (auto& s : swaps)
            runTask(std::move(s));
        runTask(service.reconcileStalePendingBeforeLoad("n1"));
        runTask(service.flushAllPrimaryJson());
        clock.advance(10000);

        EXPECT_FALSE(service.hasPendingPrimaryJson("n1"));
        EXPECT_TRUE(losses.isEmpty()) << losses.join(",").toStdString();
        const ordered_json finalDoc = *store.stored("n1");
        for (int k = 0; k < edits; ++k) {
            bool found = holdsEdit(finalDoc, k);
            for (const auto& copy : conflictCopies)
                found = found || holdsEdit(copy, k);
            EXPECT_TRUE(found) << "edit " << k << " lost";
        }
        int last = -1;
        for (const auto& w : store.writes) {
            const int k = maxEditIn(w.document);
            EXPECT_GE(k, last) << "a write went back to an older edit";
            last = std::max(last, k);
        }
    }
}

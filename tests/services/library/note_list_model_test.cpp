#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/note_list_model.h"

#include "services/vault_fixture.h"

#include <QDateTime>

namespace zn {
namespace {

using namespace zn::test;
using ojson = nlohmann::ordered_json;

qint64 at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

NoteEntry note(const QString& id, const QString& title, qint64 updated, std::function<void(NoteMeta&)> tweak = {})
{
    NoteMeta m(title);
    m.updatedMs = updated;
    m.createdMs = updated;
    if (tweak)
        tweak(m);
    return NoteEntry(noteFilePath("/v", id), m, kMaskedBody, std::nullopt, true);
}

QStringList idsOf(const NoteListModel& model) { return model.displayedIds(); }

TEST(NoteListRules, ScoreCountsTitleTagsAndPin)
{
    NoteListModel model;
    model.setNotes({note("a", "Abab ab", 1), note("p", "Abab ab", 2, [](NoteMeta& m) { m.pinned = true; }),
                    note("t", "x", 3, [](NoteMeta& m) { m.tags = {"ab", " ", "Today"}; })});
    model.setKeyword("  AB ");
    EXPECT_EQ(model.scoreOf("a"), 15);
    EXPECT_EQ(model.scoreOf("p"), 15.5);
    EXPECT_EQ(model.scoreOf("t"), 3);
    EXPECT_EQ(idsOf(model), (QStringList{"p", "a", "t"}));
    model.setKeyword("today"); // date-filter labels are not tags
    EXPECT_TRUE(idsOf(model).isEmpty());
}

TEST(NoteListRules, FiltersAsATable)
{
    const qint64 now = at(3, 10, 1, 0);
    std::vector<NoteEntry> notes = {
        note("task", "T", at(3, 9, 23), [](NoteMeta& m) { m.kind = NoteKind::task; }),
        note("done", "D", at(3, 10, 0, 30), [](NoteMeta& m) {
            m.kind = NoteKind::task;
            m.taskStatus = "completed";
            m.taskPriority = "high";
        }),
        note("plain", "P", at(3, 3, 1), [](NoteMeta& m) { m.pinned = true; }),
        note("locked", "L", at(3, 1, 0), [](NoteMeta& m) { m.hasNp = true; }),
        note("hidden", "H", at(3, 31, 23, 59), [](NoteMeta& m) { m.hidden = true; m.tags = {"Work"}; }),
    };
    struct Case {
        const char* name;
        std::function<void(LibraryFilters&)> set;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"none", [](LibraryFilters&) {}, {"plain", "done", "task", "locked"}},
        {"pending status", [](LibraryFilters& f) { f.taskStatus = "pending"; }, {"task"}},
        {"priority", [](LibraryFilters& f) { f.taskPriority = "high"; }, {"done"}},
        {"kind", [](LibraryFilters& f) { f.kind = NoteKind::task; }, {"done", "task"}},
        {"locked", [](LibraryFilters& f) { f.locked = true; }, {"locked"}},
        {"unlocked", [](LibraryFilters& f) { f.locked = false; }, {"plain", "done", "task"}},
        {"pinned only", [](LibraryFilters& f) { f.pinnedOnly = true; }, {"plain"}},
        {"show hidden", [](LibraryFilters& f) { f.showHidden = true; }, {"plain", "hidden", "done", "task", "locked"}},
        {"march range", [](LibraryFilters& f) { f.showHidden = true; f.timeRange = {{at(3, 1, 0), at(3, 31, 23, 59)}}; },
         {"plain", "hidden", "done", "task", "locked"}},
        {"range excludes", [](LibraryFilters& f) { f.timeRange = {{at(3, 2, 0), at(3, 9, 23)}}; }, {"plain", "task"}},
        {"focus today", [](LibraryFilters& f) { f.focus = FocusFilter::today; }, {"done"}},
        {"focus recent7", [](LibraryFilters& f) { f.focus = FocusFilter::recent7; }, {"task"}},
        {"focus pinned", [](LibraryFilters& f) { f.focus = FocusFilter::pinned; }, {"plain"}},
        {"tag any case", [](LibraryFilters& f) { f.showHidden = true; f.selectedTags = {"work"}; }, {"hidden"}},
    };
    for (const Case& c : cases) {
        NoteListModel model;
        model.setClock([now] { return now; });
        model.setNotes(notes);
        LibraryFilters f;
        c.set(f);
        model.setFilters(f);
        EXPECT_EQ(idsOf(model), c.expected) << c.name;
    }
}

TEST(NoteListRules, SortOrdersAndSizesReadOnce)
{
    NoteListModel model;
    QHash<QString, qint64> sizes{{"a", 10}, {"b", 300}, {"c", 20}};
    model.setSizeReader([&sizes](const QString& path) { return sizes.value(noteIdFromPath(path)); });
    model.setNotes({note("a", "beta", 3, [](NoteMeta& m) { m.remindAtMs = at(1, 1, 10); m.createdMs = 5; }),
                    note("b", "Alpha", 2, [](NoteMeta& m) { m.createdMs = 9; }),
                    note("c", "gamma", 1, [](NoteMeta& m) { m.remindAtMs = at(1, 1, 9); m.createdMs = 1; })});
    const std::pair<NoteSortBy, QStringList> cases[] = {
        {NoteSortBy::updated, {"a", "b", "c"}},  {NoteSortBy::created, {"b", "a", "c"}},
        {NoteSortBy::title, {"b", "a", "c"}},    {NoteSortBy::remindAt, {"c", "a", "b"}},
        {NoteSortBy::fileSize, {"b", "c", "a"}},
    };
    for (const auto& [sort, expected] : cases) {
        model.setSortBy(sort);
        EXPECT_EQ(idsOf(model), expected) << noteSortByName(sort).toStdString();
    }
    model.setKeyword("x");
    model.setKeyword("");
    EXPECT_EQ(model.sizeReads(), 3); // once per note, not per comparison or per refresh
}

TEST(NoteListRules, SemanticHitsMergeBehindKeywordHits)
{
    NoteListModel model;
    model.setNotes({note("k1", "plan one", 1), note("s1", "other", 2), note("k2", "plan two", 3),
                    note("s2", "more", 4, [](NoteMeta& m) { m.pinned = true; })});
    LibraryFilters pinned;
    pinned.pinnedOnly = true; // the plain path's base filter does not apply to the merged list...
    model.setFilters(pinned);
    model.setSemanticSearch(true, {{"s2", 0.9}, {"k2", 0.8}, {"gone", 0.7}, {"s1", 0.5}});
    model.setKeyword("plan");
    // ...but the chain's pinned-only rule that follows still does.
    EXPECT_EQ(idsOf(model), QStringList{"s2"});
    model.setFilters({});
    EXPECT_EQ(idsOf(model), (QStringList{"k1", "k2", "s2", "s1"}));
    EXPECT_TRUE(model.isKeywordHit("k2"));
    EXPECT_FALSE(model.isKeywordHit("s2"));
}

class LibraryVaultTest : public VaultFixture {
protected:
    QString addNote(const QString& title, const QString& body, std::function<void(IndexRecord&)> change = {})
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        ojson j = primaryWithText(record->id, body);
        j["meta"] = {{"title", title.toStdString()}, {"updated_at", 1}};
        j["doc"]["blocks"]["h"] = {{"type", "heading"}, {"text", "Heading of " + title.toStdString()}};
        must(repo->writePrimaryJson(record->id, j));
        if (change) {
            std::vector<std::pair<QString, EncryptedRepo::RecordChange>> c;
            c.emplace_back(record->id, change);
            must(repo->batchUpdateMeta(std::move(c), true));
        }
        return record->id;
    }
};

TEST_F(LibraryVaultTest, ScanListsFromTheIndexAndSearchFindsBodiesAndHeadings)
{
    EXPECT_TRUE(must(scanVault(repo.get(), {})).empty());
    const QString late = addNote("Late", "alpha text", [](IndexRecord& r) { r.updatedMs = 500; });
    const QString p0 = addNote("Pin zero", "x", [](IndexRecord& r) { r.pinned = true; });
    const QString p2 = addNote("Pin two", "x", [](IndexRecord& r) { r.pinned = true; });
    const QString pn = addNote("Pin none", "x", [](IndexRecord& r) { r.pinned = true; });
    const QString early = addNote("Early zebra", "x", [](IndexRecord& r) {
        r.updatedMs = 100;
        r.tags = {"Today", " ", "real"};
    });
    const QString body = addNote("Body", "the zebra is in the text", [](IndexRecord& r) { r.updatedMs = 50; });

    PinOrder pins{{noteFilePath(root(), p0), 0}, {noteFilePath(root(), p2), 2}};
    const auto notes = must(scanVault(repo.get(), pins));
    QStringList order;
    for (const NoteEntry& e : notes)
        order.append(e.id());
    EXPECT_EQ(order, (QStringList{p0, p2, pn, late, early, body}));
    EXPECT_EQ(notes[4].text(), kMaskedBody);
    EXPECT_EQ(notes[4].meta.tags, QStringList{"real"});
    for (const auto& r : must(repo->list()))
        if (r->id == early) {
            EXPECT_EQ(r->tags, QStringList{"real"}); // cleaned in the index record too
        }

    DerivedService derived;
    const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
    must(derived.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
    must(derived.rebuildAll());
    NoteListModel model;
    model.setDerivedService(&derived);
    model.setNotes(notes);
    model.setKeyword("zebra");
    EXPECT_EQ(idsOf(model), (QStringList{early, body})); // the title match ranks first
    EXPECT_EQ(model.snippetOf(body), QStringLiteral("the zebra is in the text Heading of Body"));
    model.setKeyword("heading of late");
    EXPECT_EQ(idsOf(model), QStringList{late});
}

} // namespace
} // namespace zn

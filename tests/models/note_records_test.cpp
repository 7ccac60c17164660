#include "models/json_read.h"
#include "models/note_entry.h"
#include "models/note_kind.h"
#include "models/note_meta.h"
#include "models/note_tags.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

TEST(NoteKind, MigrateKindIsExactAndCaseSensitive)
{
    const std::pair<const char*, NoteKind> cases[] = {
        {"diary", NoteKind::journal}, {"journal", NoteKind::journal}, {"idea", NoteKind::note},
        {"other", NoteKind::note},    {"task", NoteKind::task},       {"Task", NoteKind::note},
        {"meeting", NoteKind::meeting}, {"", NoteKind::note},         {" task", NoteKind::note},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(migrateKind(QString::fromUtf8(text)), kind) << text;
}

TEST(NoteEntry, IdDropsOneKnownSuffix)
{
    const std::pair<const char*, const char*> cases[] = {
        {"notes/abc.md.enc", "abc"}, {"x.md", "x"}, {"readme", "readme"}, {"b.json.enc", "b.json"}, {"a.md.enc", "a"},
    };
    for (const auto& [file, id] : cases)
        EXPECT_EQ(NoteEntry(QString::fromUtf8(file), NoteMeta(), {}).id(), QString::fromUtf8(id));
}

TEST(NoteEntry, SettersMarkDirtyAndNotifyOnlyOnChange)
{
    NoteEntry e("n.md", NoteMeta("T"), "body");
    int notified = 0;
    e.addListener([&] { ++notified; });
    e.setBody("body", 5);
    EXPECT_FALSE(e.dirty);
    EXPECT_FALSE(e.meta.updatedMs);
    e.setBody("new", 5);
    EXPECT_TRUE(e.dirty);
    EXPECT_EQ(e.meta.updatedMs, 5);
    EXPECT_EQ(notified, 0); // body changes do not notify
    e.setTitle("T");
    EXPECT_EQ(notified, 0);
    e.setTitle("U");
    e.setPinned(true);
    EXPECT_EQ(notified, 2);
    NoteEntry copy = e; // copies carry no listeners
    copy.setTitle("V");
    EXPECT_EQ(notified, 2);
}

TEST(NoteMeta, AddAliasIgnoresTitleAndDuplicatesIgnoringCase)
{
    NoteMeta m("Alpha");
    m.addAlias("  alpha ");
    m.addAlias("Beta");
    m.addAlias("BETA");
    m.addAlias("   ");
    m.addAlias(" Gamma ");
    EXPECT_EQ(m.aliases, QStringList({"Beta", "Gamma"}));
}

TEST(NoteMeta, DueSoonAndOverdue)
{
    const qint64 now = 1'000'000'000;
    NoteMeta m;
    m.dueDateMs = now + 3600000;
    EXPECT_FALSE(m.isDueSoon(now)); // not a task
    m.kind = NoteKind::task;
    m.dueDateMs = now + 86400000;
    EXPECT_TRUE(m.isDueSoon(now));
    m.dueDateMs = now;
    EXPECT_FALSE(m.isDueSoon(now));
    EXPECT_FALSE(m.isOverdue(now));
    m.dueDateMs = now - 1;
    EXPECT_TRUE(m.isOverdue(now));
}

TEST(NoteMeta, LegacyTagsSyncIntoV2)
{
    NoteMeta m;
    m.tags = {"a", "b"};
    NoteTags v2;
    v2.assignments = {TagAssignment::userStatic("a", 1), TagAssignment::userStatic("b", 1)};
    TagAssignment dyn = TagAssignment::userStatic("d", 1);
    dyn.kind = TagKind::dynamicTag;
    v2.assignments.append(dyn);
    m.tagsV2 = v2;

    m.setTags({"a", "b"}, 99); // equal list: untouched
    EXPECT_EQ(m.tagsV2, v2);

    m.setTags({"a", "c"}, 99);
    QStringList ids;
    for (const auto& a : m.tagsV2->assignments)
        ids << a.tagId;
    EXPECT_EQ(ids, QStringList({"a", "d", "c"})); // b gone, dynamic d kept, c added
    EXPECT_EQ(m.tagsV2->assignments.last().createdAt, 99);
    EXPECT_EQ(m.deriveTagsFromV2(), QStringList({"a", "c"}));
}

TEST(TagPolicy, FromJsonDefaultsAndAutoSuggestFollowsDynamic)
{
    EXPECT_EQ(TagPolicy::fromJson(ordered_json::object()), TagPolicy());
    auto p = TagPolicy::fromJson(ordered_json{{"dynamic_enabled", false}});
    EXPECT_FALSE(p.autoSuggest);
    EXPECT_FALSE(p.dynamicEnabled);
    p = TagPolicy::fromJson(ordered_json{{"auto_suggest", true}, {"dynamic_enabled", false}});
    EXPECT_TRUE(p.autoSuggest);
    EXPECT_FALSE(p.dynamicEnabled);
    EXPECT_THROW(TagPolicy::fromJson(ordered_json{{"max_tags", "20"}}), JsonTypeError);
    EXPECT_EQ(TagPolicy().toJson().dump(),
              R"({"auto_suggest":true,"max_tags":20,"inherit_parent_tags":false,"dynamic_enabled":true,"allow_multi_parent":false})");
}

TEST(NoteTags, JsonRoundTripAndTypeErrors)
{
    NoteTags t;
    t.assignments = {TagAssignment::userStatic("x", 7)};
    EXPECT_FALSE(t.toJson().contains("styles"));
    EXPECT_EQ(t.toJson()["assignments"][0].dump(),
              R"({"tag_id":"x","kind":"static","source":"user","visibility":"public","confirmed":true,"created_at":7})");
    t.styles = {{"x", {{"color", "#fff"}}}};
    EXPECT_EQ(NoteTags::fromJson(t.toJson()), t);
    EXPECT_THROW(NoteTags::fromJson(ordered_json{{"assignments", 3}}), JsonTypeError);
    EXPECT_THROW(NoteTags::fromJson(ordered_json{{"policy", ordered_json::array()}}), JsonTypeError);
    // Non-object assignments are skipped; unknown enum names read as defaults.
    auto read = NoteTags::fromJson(ordered_json::parse(R"({"assignments":[1,{"tag_id":"y","kind":"odd","source":"import"}]})"));
    ASSERT_EQ(read.assignments.size(), 1);
    EXPECT_EQ(read.assignments[0].kind, TagKind::staticTag);
    EXPECT_EQ(read.assignments[0].source, TagSource::imported);
}

TEST(NoteMeta, PrimaryMetaRoundTrip)
{
    NoteMeta m("Title");
    m.aliases = {"al"};
    m.createdMs = 10;
    m.pinned = true;
    m.kind = NoteKind::meeting;
    m.headerPresetId = "";
    m.subtitle = "sub";
    m.pageZoom = 1.25;
    m.dueDateMs = 55;
    m.isDeck = true;
    m.origin = "api";
    m.pageInkAnchors = QList<PageInkAnchorEntry>{{3, "b1", 2.5}};
    NoteStyleOverride o;
    o.fontSize = 18;
    m.styleOverride = o;
    const auto j = m.toJson(20);
    NoteMeta back = NoteMeta::fromJson(j);
    back.updatedMs.reset();
    EXPECT_EQ(back, m);
}

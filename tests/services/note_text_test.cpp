#include "services/notes/note_text.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(NoteText, NoHeaderOrUnclosedHeaderKeepsWholeText)
{
    for (const QString& text : {QString("just text"), QString("---\ntitle: x\nno close")}) {
        const auto e = parseNote("a.md", text, 1);
        EXPECT_EQ(e.title(), "Untitled");
        EXPECT_EQ(e.meta.kind, NoteKind::note);
        EXPECT_EQ(e.meta.pageZoom, 1.0);
        EXPECT_TRUE(e.meta.tags.isEmpty());
        EXPECT_EQ(e.text(), text);
    }
}

TEST(NoteText, SerializeThenParseRoundTrips)
{
    NoteMeta m("My note");
    m.aliases = {"al"};
    m.pinned = true;
    m.hidden = true;
    m.hasNp = true;
    m.kind = NoteKind::journal;
    m.createdMs = 5;
    m.updatedMs = 6;
    m.enc = true;
    m.alg = "aes-gcm";
    m.salt = "s";
    m.headerPresetId = "";
    m.subtitle = "sub";
    m.titleAlign = "center";
    m.dropCapEnabled = true;
    m.pageZoom = 2.0;
    m.isDeck = true;
    m.origin = "api";
    NoteStyleOverride o;
    o.fontSize = 18;
    m.styleOverride = o;
    NoteTags v2;
    v2.assignments = {TagAssignment::userStatic("t1", 3)};
    m.tagsV2 = v2;
    const QString text = serializeNote(m, "Body");
    EXPECT_TRUE(text.contains("page_zoom: 2.0\n"));
    EXPECT_TRUE(text.contains("tags: [\"t1\"]\n"));
    const auto e = parseNote("x.md", text, 99);
    NoteMeta expected = m;
    expected.isDeck = false;
    expected.origin.reset();
    expected.tags = {"t1"};
    EXPECT_EQ(e.meta, expected);
    EXPECT_EQ(e.text(), "\n\nBody");
}

TEST(NoteText, HeaderValueForms)
{
    struct Case {
        const char* line;
        std::function<void(const NoteEntry&)> check;
    };
    const Case cases[] = {
        {"tags: a, b\u3001c", [](const NoteEntry& e) { EXPECT_EQ(e.meta.tags, QStringList({"a", "b", "c"})); }},
        {"tags: [a, b]", [](const NoteEntry& e) { EXPECT_EQ(e.meta.tags, QStringList({"a", "b"})); }},
        {"tags: [\"a\", \" \"]", [](const NoteEntry& e) { EXPECT_EQ(e.meta.tags, QStringList({"a"})); }},
        {"page_zoom: 9", [](const NoteEntry& e) { EXPECT_EQ(e.meta.pageZoom, 4.0); }},
        {"page_zoom: 0.1", [](const NoteEntry& e) { EXPECT_EQ(e.meta.pageZoom, 0.25); }},
        {"page_zoom: big", [](const NoteEntry& e) { EXPECT_EQ(e.meta.pageZoom, 1.0); }},
        {"Pinned: TRUE", [](const NoteEntry& e) { EXPECT_TRUE(e.meta.pinned); }},
        {"origin:", [](const NoteEntry& e) { EXPECT_FALSE(e.meta.origin); }},
        {"title:", [](const NoteEntry& e) { EXPECT_EQ(e.title(), ""); }},
        {"updatedMs: 12", [](const NoteEntry& e) { EXPECT_EQ(e.meta.updatedMs, 12); }},
        {"kind: Diary", [](const NoteEntry& e) { EXPECT_EQ(e.meta.kind, NoteKind::journal); }},
        {"tags_v2: {\"policy\":{\"auto_suggest\":\"x\"}}", [](const NoteEntry& e) { EXPECT_FALSE(e.meta.tagsV2); }},
        {"style_override: {\"font_size\":\"x\"}", [](const NoteEntry& e) { EXPECT_FALSE(e.meta.styleOverride); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        c.check(parseNote("a.md", QString("---\n%1\n---\nbody").arg(QString::fromUtf8(c.line)), 1));
    }
}

TEST(NoteText, PlainTagsMigrateWithHeaderTimeAndCollapseDuplicates)
{
    const auto e = parseNote("a.md", "---\nupdated: 42\ntags: a, b, a\n---\n", 1);
    ASSERT_TRUE(e.meta.tagsV2);
    ASSERT_EQ(e.meta.tagsV2->assignments.size(), 2);
    const auto& a = e.meta.tagsV2->assignments[0];
    EXPECT_EQ(a.createdAt, 42);
    EXPECT_EQ(a.source, TagSource::imported);
    EXPECT_EQ(a.evidence, "Migrated from v1 tags");
    EXPECT_EQ(e.meta.tags, QStringList({"a", "b", "a"}));
}

#include "services/links/knowledge_service.h"
#include "services/links/note_resolver.h"
#include "services/links/wiki_link_extraction.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

NoteEntry noteEntry(const QString& id, const QString& title, const QStringList& aliases = {})
{
    NoteMeta meta(title);
    meta.aliases = aliases;
    return NoteEntry(QStringLiteral("/v/notes/") + id + QStringLiteral(".md.enc"), meta, QString());
}

QSet<QString> setOf(std::initializer_list<const char*> items)
{
    QSet<QString> out;
    for (const char* s : items)
        out.insert(QString::fromUtf8(s));
    return out;
}

TEST(NoteResolverTest, AnswersTitlesAliasesIdsAndLinkForms)
{
    NoteResolver r;
    int changed = 0;
    QObject::connect(&r, &NoteResolver::changed, [&changed] { ++changed; });
    r.rebuild({noteEntry(QStringLiteral("n1"), QStringLiteral("my note")),
               noteEntry(QStringLiteral("n2"), QStringLiteral("Plan")),
               noteEntry(QStringLiteral("n3"), QStringLiteral("Other"), {QStringLiteral("plan"), QStringLiteral(" OTHER "),
                                                                         QStringLiteral("Alt")}),
               noteEntry(QStringLiteral("n4"), QStringLiteral("  "))},
              [](const QString& path) { return NoteEntry::idFromFileName(path); });
    EXPECT_EQ(changed, 1);
    struct Row {
        const char* text;
        std::optional<QString> id;
    };
    const Row rows[] = {
        {"  My Note ", QStringLiteral("n1")},
        {"plan", QStringLiteral("n2")}, // a title wins over another note's alias
        {"alt", QStringLiteral("n3")},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"nobody", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(r.resolveToId(QString::fromUtf8(row.text)), row.id) << row.text;
    const Row links[] = {
        {"[[My Note|shown]]", QStringLiteral("n1")},
        {"[[ alt ]]", QStringLiteral("n3")},
        {"Plan|x", QStringLiteral("n2")},
        {"[[n4]]", QStringLiteral("n4")}, // an id of the list
        {"[[|only shown]]", std::nullopt},
    };
    for (const Row& row : links)
        EXPECT_EQ(r.resolveWikiLink(QString::fromUtf8(row.text)), row.id) << row.text;
}

TEST(NoteResolverTest, RenameKeepsTheOldTitleAsAlias)
{
    NoteResolver r;
    r.rebuild({noteEntry(QStringLiteral("d"), QStringLiteral("Draft"))}, {});
    EXPECT_FALSE(r.handleTitleChange(QStringLiteral("d"), QStringLiteral("Draft"), QStringLiteral(" Draft ")));
    EXPECT_FALSE(r.handleTitleChange(QStringLiteral("nobody"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_TRUE(r.handleTitleChange(QStringLiteral("d"), QStringLiteral("Draft"), QStringLiteral("Final")));
    EXPECT_EQ(r.resolveToId(QStringLiteral("draft")), std::optional<QString>(QStringLiteral("d")));
    EXPECT_EQ(r.resolveToId(QStringLiteral("final")), std::optional<QString>(QStringLiteral("d")));
    // updateNote drops keys the note no longer has.
    r.updateNote(noteEntry(QStringLiteral("d"), QStringLiteral("Third")), QStringLiteral("d"));
    EXPECT_EQ(r.resolveToId(QStringLiteral("draft")), std::nullopt);
    EXPECT_EQ(r.resolveToId(QStringLiteral("third")), std::optional<QString>(QStringLiteral("d")));
}

TEST(WikiLinkExtractionTest, TextForms)
{
    EXPECT_EQ(extractOutgoingLinks(QStringLiteral("[[Project Plan|the plan]] and [[ project plan ]], [[]] [[|x]] "
                                                  "[[a\nb]] [[Alpha]]")),
              setOf({"project plan", "alpha"}));
}

TEST(WikiLinkExtractionTest, PrimaryJsonSpansAndCanvases)
{
    const ojson primary = ojson::parse(R"({"doc":{"blocks":{
        "p":{"type":"paragraph","content":{"text":"x","spans":[
            {"kind":"wiki","data":{"target":"Beta "}},{"type":"wikilink","data":{"target":"Gamma"}},
            {"kind":"bold","data":{"target":"no"}},{"kind":"wiki","data":{"target":""}}]}},
        "c":{"type":"canvas","content":{"canvas_data":{
            "nodes":[{"id":"1","type":"note_ref","target_title":"A"},{"id":"2","type":"note_ref","target_title":"B"},
                     {"id":"3","type":"text","text":"t"}],
            "edges":[{"from":"1","to":"2"},{"from":"1","to":"3"}]}}},
        "junk":5}}})");
    EXPECT_EQ(extractOutgoingLinksFromPrimaryJson(primary), setOf({"beta ", "gamma", "a", "b"}));
    EXPECT_TRUE(extractOutgoingLinksFromPrimaryJson(ojson::object()).isEmpty());
    EXPECT_THROW(extractOutgoingLinksFromPrimaryJson(ojson::parse(R"({"doc":[]})")), std::exception);
    EXPECT_THROW(extractOutgoingLinksFromPrimaryJson(ojson::parse(
                     R"({"doc":{"blocks":{"p":{"content":{"spans":[{"kind":"wiki","data":{"target":3}}]}}}}})")),
                 std::exception);
}

// Notes read from a table: primary JSON, legacy text, or neither; n3 is locked.
struct FakeNotes {
    QHash<QString, ojson> primary;
    QHash<QString, QString> plain;
    QSet<QString> locked;
    QHash<QString, QString> cached;
    int primaryReads = 0;

    KnowledgeNoteSource source()
    {
        KnowledgeNoteSource s;
        s.hasNotePassword = [this](QString id) -> QCoro::Task<bool> { co_return locked.contains(id); };
        s.cachedNotePassword = [this](const QString& id) -> std::optional<QString> {
            return cached.contains(id) ? std::optional<QString>(cached.value(id)) : std::nullopt;
        };
        s.readPrimaryJson = [this](QString id, std::optional<QString>) -> QCoro::Task<std::optional<ojson>> {
            ++primaryReads;
            if (primary.contains(id))
                co_return primary.value(id);
            co_return std::nullopt;
        };
        s.readPlain = [this](QString id, std::optional<QString>) -> QCoro::Task<QString> {
            if (!plain.contains(id))
                throw std::runtime_error("No such file");
            co_return plain.value(id);
        };
        return s;
    }
};

ojson primaryLinkingTo(const char* target)
{
    ojson span = {{"kind", "wiki"}, {"data", {{"target", target}}}};
    return ojson{{"doc", {{"blocks", {{"b", {{"type", "paragraph"}, {"content", {{"spans", ojson::array({span})}}}}}}}}}};
}

TEST(KnowledgeServiceTest, RebuildIndexesPrimaryTextAndSkipsLockedNotes)
{
    FakeNotes notes;
    notes.primary.insert(QStringLiteral("n1"), primaryLinkingTo("Alpha"));
    notes.plain.insert(QStringLiteral("n2"), QStringLiteral("see [[alpha|see here]]"));
    notes.primary.insert(QStringLiteral("n3"), primaryLinkingTo("alpha"));
    notes.locked.insert(QStringLiteral("n3"));
    // A primary JSON of the wrong shape falls back to the text.
    notes.primary.insert(QStringLiteral("n4"), ojson::parse(R"({"doc":{"blocks":[]}})"));
    notes.plain.insert(QStringLiteral("n4"), QStringLiteral("[[Beta]]"));
    const std::vector<NoteEntry> entries = {noteEntry(QStringLiteral("n1"), QStringLiteral("One")),
                                            noteEntry(QStringLiteral("n2"), QStringLiteral("Two")),
                                            noteEntry(QStringLiteral("n3"), QStringLiteral("Three")),
                                            noteEntry(QStringLiteral("n4"), QStringLiteral("Four")),
                                            noteEntry(QStringLiteral("n5"), QStringLiteral("Empty"))};
    KnowledgeService k;
    EXPECT_FALSE(k.isIndexReady());
    runTask(k.rebuildIndex(notes.source(), {}, entries));
    EXPECT_TRUE(k.isIndexReady());
    EXPECT_EQ(k.getBacklinksFor(QStringLiteral("  ALPHA ")), setOf({"n1", "n2"}));
    EXPECT_EQ(k.getBacklinksFor(QStringLiteral("beta")), setOf({"n4"}));
    EXPECT_TRUE(k.getBacklinksFor(QStringLiteral("nobody")).isEmpty());
    EXPECT_EQ(k.allLinkSourceIds(), setOf({"n1", "n2", "n4"}));
    EXPECT_EQ(k.titleOf(QStringLiteral("n3")), std::optional<QString>(QStringLiteral("Three")));
    EXPECT_EQ(notes.primaryReads, 4); // the locked note is never read

    notes.cached.insert(QStringLiteral("n3"), QStringLiteral("pw"));
    runTask(k.rebuildIndex(notes.source(), {}, entries));
    EXPECT_EQ(k.getBacklinksFor(QStringLiteral("alpha")), setOf({"n1", "n2", "n3"}));
}

// A source whose reads of every note take a while: an old scan that finishes late.
KnowledgeNoteSource slowSource(FakeNotes& notes)
{
    KnowledgeNoteSource s = notes.source();
    auto fast = s.readPrimaryJson;
    s.readPrimaryJson = [fast](QString id, std::optional<QString> np) -> QCoro::Task<std::optional<ojson>> {
        auto wait = QCoro::sleepFor(std::chrono::milliseconds(150));
        co_await wait;
        auto read = fast(std::move(id), std::move(np));
        co_return co_await read;
    };
    return s;
}

TEST(KnowledgeServiceTest, AnOlderRebuildFinishingLateAndAClearedIndexBringNothingBack)
{
    FakeNotes before;
    before.primary.insert(QStringLiteral("n1"), primaryLinkingTo("Old target"));
    FakeNotes after;
    after.primary.insert(QStringLiteral("n1"), primaryLinkingTo("New target"));
    const std::vector<NoteEntry> entries = {noteEntry(QStringLiteral("n1"), QStringLiteral("One"))};

    KnowledgeService k;
    auto late = k.rebuildIndex(slowSource(before), {}, entries);
    runTask(k.rebuildIndex(after.source(), {}, entries));
    runTask(std::move(late));
    EXPECT_EQ(k.getBacklinksFor(QStringLiteral("new target")), setOf({"n1"}));
    EXPECT_TRUE(k.getBacklinksFor(QStringLiteral("old target")).isEmpty());
    EXPECT_TRUE(k.isIndexReady());

    // The vault closes while a scan of it still runs: the index stays empty.
    auto running = k.rebuildIndex(slowSource(before), {}, entries);
    k.clear();
    EXPECT_FALSE(k.titleOf(QStringLiteral("n1")));
    runTask(std::move(running));
    EXPECT_TRUE(k.getBacklinksFor(QStringLiteral("old target")).isEmpty());
    EXPECT_FALSE(k.titleOf(QStringLiteral("n1")));
    EXPECT_FALSE(k.isIndexReady());
}

} // namespace
} // namespace zn::test

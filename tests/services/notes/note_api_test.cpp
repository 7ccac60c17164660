#include "services/notes/note_api.h"
#include "services/signals/signal_service.h"
#include "services/vault_fixture.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

class NoteApiTest : public VaultFixture {
protected:
    ManualClock clock{QDateTime(QDate(2026, 3, 3), QTime(9, 5)).toMSecsSinceEpoch()};
    SignalService signals_{&clock};
    std::unique_ptr<NoteCreationService> creation;
    std::unique_ptr<NoteApi> api;
    QStringList ensured;

    void SetUp() override
    {
        VaultFixture::SetUp();
        creation = std::make_unique<NoteCreationService>(
            NoteCreationService::Deps{[this] { return repo.get(); }, &signals_, &clock});
        NoteApi::Deps deps;
        deps.repo = [this] { return repo.get(); };
        deps.creation = creation.get();
        // Line by line is enough to see where converted blocks land.
        deps.markdownToBlocks = [](const QString& md, const WikiLinkResolver&) {
            return NoteCreationService::docFromLines(md);
        };
        deps.ensureTag = [this](const QString& name) -> QString {
            ensured.append(name);
            return QStringLiteral("id-") + name;
        };
        deps.nowMs = [this] { return clock.nowMs(); };
        api = std::make_unique<NoteApi>(std::move(deps));
    }
    ojson readBack(const QString& id) { return must(repo->readPrimaryJson(id)).value_or(ojson()); }
};

TEST_F(NoteApiTest, CreateSanitisesTextsAndStoresOverrides)
{
    NoteApiCreateRequest request;
    request.tags = {QString(150, QLatin1Char('a')), QStringLiteral("<b></b>"), QStringLiteral("x"), QStringLiteral("x")};
    request.subtitle = QStringLiteral(" <i>sub</i> ");
    request.pinned = true;
    request.dueDate = QStringLiteral("2026-04-01");
    request.taskStatus = QStringLiteral("todo");
    request.paperStyle = QStringLiteral("grid");
    request.content = QStringLiteral("# Head\nbody");
    const NoteApiCreateResult result = must(api->apiCreateNote(request));
    EXPECT_EQ(result.title, QStringLiteral("2026-03-03 09:05"));
    EXPECT_EQ(ensured, (QStringList{QString(100, QLatin1Char('a')), QStringLiteral("x"), QStringLiteral("x")}));
    const ojson json = result.toJson();
    EXPECT_EQ(json["kind"], "journal");
    EXPECT_EQ(json["tags"][1], ojson({{"id", "id-x"}, {"name", "id-x"}}));
    EXPECT_FALSE(json.contains("status"));

    const ojson primary = readBack(result.id);
    EXPECT_EQ(primary["meta"]["pinned"], true);
    EXPECT_EQ(primary["meta"]["subtitle"], "sub");
    EXPECT_EQ(primary["meta"]["dueDateMs"], QDate(2026, 4, 1).startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(primary["meta"]["taskStatus"], "todo");
    EXPECT_EQ(primary["meta"]["style_override"]["paper_style"], "grid");
    EXPECT_EQ(primary["doc"]["root"].size(), 2u);
    // The index record is the one made in memory: not pinned there.
    for (const auto& r : must(repo->list()))
        if (r->id == result.id)
            EXPECT_FALSE(r->pinned);
    EXPECT_EQ(NoteApi::parseDueDate(QStringLiteral("soon")), std::nullopt);
}

TEST_F(NoteApiTest, BatchFailsSingleNotesIntoTheirEntriesAndSavesTheIndexOnce)
{
    ojson notes = ojson::array();
    for (int i = 0; i < 10; ++i)
        notes.push_back({{"title", "N" + std::to_string(i)}});
    notes[2]["pinned"] = "yes";
    const int before = indexWrites();
    const ojson out = must(api->apiCreateNoteBatch(notes, {}));
    EXPECT_EQ(out["successCount"], 9);
    ASSERT_EQ(out["results"].size(), 10u);
    EXPECT_EQ(out["results"][2]["status"], 500);
    EXPECT_EQ(out["results"][2]["title"], "N2");
    EXPECT_EQ(out["results"][3]["status"], 201);
    EXPECT_EQ(indexWrites(), before + 1);
    const QString id = QString::fromStdString(out["results"][0]["id"].get<std::string>());
    EXPECT_EQ(readBack(id)["meta"]["title"], "N0");

    ojson bad = ojson::array({{{"title", 5}}});
    const int now = indexWrites();
    EXPECT_EQ(must(api->apiCreateNoteBatch(bad, {}))["successCount"], 0);
    EXPECT_EQ(indexWrites(), now);
    EXPECT_THROW(must(api->apiCreateNoteBatch(ojson::array({{{"tags", "x"}}}), {})), NoteApiError);
}

TEST_F(NoteApiTest, SplicesAndTaskToggles)
{
    NoteApiCreateRequest request;
    request.title = QStringLiteral("T");
    request.content = QStringLiteral("a\n- [ ] task");
    const QString id = must(api->apiCreateNote(request)).id;
    const ojson original = readBack(id)["doc"]["root"];
    must(api->apiPrependToNote(QStringLiteral("p1\np2"), id));
    ojson root = readBack(id)["doc"]["root"];
    ASSERT_EQ(root.size(), 4u);
    EXPECT_EQ(root[2], original[0]);
    EXPECT_EQ(root[3], original[1]);
    must(api->apiAppendToNote(QStringLiteral("z"), id));
    EXPECT_EQ(readBack(id)["doc"]["root"].size(), 5u);

    const QString task = QString::fromStdString(original[1].get<std::string>());
    const QString para = QString::fromStdString(original[0].get<std::string>());
    EXPECT_TRUE(must(api->apiSetTodoChecked(task, true, id)));
    EXPECT_EQ(readBack(id)["doc"]["blocks"][task.toStdString()]["attrs"]["checked"], true);
    writtenPaths.clear();
    EXPECT_TRUE(must(api->apiSetTodoChecked(task, true, id)));
    EXPECT_TRUE(writtenPaths.isEmpty());
    EXPECT_FALSE(must(api->apiSetTodoChecked(para, true, id)));
    EXPECT_FALSE(must(api->apiSetTodoChecked(task, true, QStringLiteral("missing"))));

    must(api->apiReplaceContent(QStringLiteral("only"), id));
    const ojson doc = readBack(id)["doc"];
    EXPECT_EQ(doc["root"].size(), 1u);
    EXPECT_EQ(doc["blocks"].size(), 1u);
    EXPECT_EQ(messageOf([&] { must(api->apiAppendToNote(QStringLiteral("x"), QStringLiteral("gone"))); }),
              QStringLiteral("Note not found: gone"));
    EXPECT_EQ(messageOf([&] { must(api->apiCreateCanvasNote(ojson::object(), QStringLiteral("W"))); }),
              QStringLiteral("Whiteboard blocks are not available"));
}

} // namespace
} // namespace zn::test

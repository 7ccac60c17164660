// Keys that reach a freshly built editor before its first frame has run (a busy machine, a
// test typing at once) are edits like any other: the editor reports them in a draft.
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/vault/ui_events.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct FirstFrameCase {
    const char* name;
    bool fromStoredVersion; // opened from the vault's stored version rather than Markdown
};

class TypingBeforeFirstFrame : public ::testing::TestWithParam<FirstFrameCase> {};

TEST_P(TypingBeforeFirstFrame, KeysTypedBeforeTheFirstFrameReachADraft)
{
    ManualClock clock;
    WysController controller;
    std::vector<std::string> drafts;
    QWidget window;
    RichDocEditorConfig config;
    config.controller = &controller;
    config.settings.markdown = QStringLiteral("Pick in October.\n");
    if (GetParam().fromStoredVersion) {
        config.settings.initialDraftMap = nlohmann::ordered_json{
            {"format", "duzovu.draft"},
            {"schema_version", 1},
            {"payload_kind", "blocks_v1_sub"},
            {"doc",
             {{"root", {"p1"}},
              {"blocks",
               {{"p1",
                 {{"id", "p1"},
                  {"type", "paragraph"},
                  {"content", {{"text", "Pick in October."}, {"spans", nlohmann::ordered_json::array()}}},
                  {"attrs", nlohmann::ordered_json::object()}}}}}}}};
        config.settings.fromPrimaryJson = true;
    }
    config.callbacks.onDraftPayloadChanged = [&drafts](const DraftPayload& p) { drafts.push_back(p.json); };
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new RichDocEditor(std::move(config), &window, clock, clock);
    layout->addWidget(editor);
    window.resize(600, 400);
    window.show();

    // No event has run yet: the editor's first-frame steps are still queued.
    test::ui::keyClicks(editor->view(), QStringLiteral("Walnut "));
    ASSERT_TRUE(controller.getLivePlainText().contains(QStringLiteral("Walnut")));
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        clock.advance(200);
    }
    const bool reported = std::any_of(drafts.begin(), drafts.end(),
                                      [](const std::string& json) { return json.find("Walnut") != std::string::npos; });
    EXPECT_TRUE(reported) << drafts.size() << " drafts";
}

INSTANTIATE_TEST_SUITE_P(Openings, TypingBeforeFirstFrame,
                         ::testing::Values(FirstFrameCase{"fromMarkdown", false}, FirstFrameCase{"fromStoredVersion", true}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& info) { return std::string(info.param.name); });

} // namespace

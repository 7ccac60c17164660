#include "config/launch_args.h"

#include <gtest/gtest.h>

using namespace zn;
using Kind = LaunchPlan::Kind;

namespace {

struct Case {
    const char* name;
    QStringList args;
    Kind kind;
    bool problem;
};

} // namespace

TEST(LaunchArgs, ChoosesWindowFromCommandLine)
{
    const Case cases[] = {
        {"no arguments", {}, Kind::mainWindow, false},
        {"note package", {"/home/a/x.kxn"}, Kind::mainWindow, false},
        {"two arguments only", {"multi_window", "3"}, Kind::mainWindow, true},
        {"id not a number", {"multi_window", "x3", R"({"type":"user_guide"})"}, Kind::mainWindow, true},
        {"bad json", {"multi_window", "3", "{type"}, Kind::mainWindow, true},
        {"json not an object", {"multi_window", "3", "[1,2]"}, Kind::mainWindow, true},
        {"unknown type", {"multi_window", "3", R"({"type":"chat"})"}, Kind::mainWindow, true},
        {"editor without path", {"multi_window", "3", R"({"type":"editor","note_id":"a"})"}, Kind::mainWindow, true},
        {"editor with numeric id", {"multi_window", "3", R"({"type":"editor","note_id":5,"note_path":"p"})"}, Kind::mainWindow, true},
        {"editor", {"multi_window", "3", R"({"type":"editor","note_id":"a","note_path":"p"})"}, Kind::editor, false},
        {"guide", {"multi_window", "4", R"({"type":"user_guide","locale":"zh"})"}, Kind::userGuide, false},
        {"slides", {"multi_window", "5", R"({"type":"slides","note_id":"a","note_path":"p"})"}, Kind::slides, false},
    };
    for (const Case& c : cases) {
        const LaunchPlan plan = parseLaunchArgs(c.args);
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(!plan.problem.isEmpty(), c.problem) << c.name;
    }
}

TEST(LaunchArgs, SubWindowFieldsAreRead)
{
    const LaunchPlan editor = parseLaunchArgs({"multi_window", "42", R"({"type":"editor","note_id":"n1","note_path":"/v/n1.md.enc"})"});
    EXPECT_EQ(editor.windowId, 42);
    EXPECT_EQ(editor.noteId, "n1");
    EXPECT_EQ(editor.notePath, "/v/n1.md.enc");

    const LaunchPlan guideNoLocale = parseLaunchArgs({"multi_window", "1", R"({"type":"user_guide"})"});
    EXPECT_EQ(guideNoLocale.kind, Kind::userGuide);
    EXPECT_FALSE(guideNoLocale.locale.has_value());

    const LaunchPlan guideNullLocale = parseLaunchArgs({"multi_window", "1", R"({"type":"user_guide","locale":null})"});
    EXPECT_FALSE(guideNullLocale.locale.has_value());
}

TEST(LaunchArgs, SlidesAreBorderlessOnlyForBooleanTrue)
{
    const auto borderless = [](const char* value) {
        return parseLaunchArgs({"multi_window", "1",
                                QStringLiteral(R"({"type":"slides","note_id":"a","note_path":"p","borderless":%1})").arg(value)})
            .borderless;
    };
    EXPECT_TRUE(borderless("true"));
    EXPECT_FALSE(borderless("\"true\""));
    EXPECT_FALSE(borderless("1"));
    EXPECT_FALSE(borderless("false"));
}

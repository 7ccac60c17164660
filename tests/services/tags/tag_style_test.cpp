#include "services/tags/tag_dot_color.h"
#include "services/tags/tag_presets.h"
#include "services/tags/tag_style_registry.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

using ordered_json = nlohmann::ordered_json;

TEST(TagStyle, JsonWritesOnlyWhatIsSetAndReadsDefaults)
{
    EXPECT_EQ(TagStyle().toJson().dump(), R"({"variant":"soft"})");
    const TagStyle empty = TagStyle::fromJson(ordered_json::object());
    EXPECT_EQ(empty, TagStyle());

    TagStyle s;
    s.shape = PillShape::capsule;
    s.icon.color = QStringLiteral("#fff"); // type none: not written
    s.dynamic = DynamicStyle{};           // no part: not written
    EXPECT_EQ(s.toJson().dump(), R"({"variant":"soft","shape":"capsule"})");

    const TagStyle read = TagStyle::fromJson(ordered_json::parse(
        R"({"semantic":"teal","variant":"nope","dynamic":{"hierarchy_based":{}},"gradient":{},"priority":2})"));
    EXPECT_EQ(read.semantic, SemanticColor::neutral);
    EXPECT_EQ(read.variant, PillVariant::soft);
    EXPECT_TRUE(read.inheritsToChildren());
    EXPECT_EQ(read.gradient->colors, QStringList({"#808080", "#606060"}));
    EXPECT_EQ(read.gradient->angle, 135);
    EXPECT_EQ(TagStyle::fromJson(read.toJson()), read);
    EXPECT_FALSE(TagStyle::fromJson(ordered_json::parse(R"({"semantic":null})")).semantic);

    for (const char* bad : {R"({"color_hex":5})", R"({"priority":1.5})", R"({"icon":"x"})", R"({"gradient":{"colors":"x"}})"})
        EXPECT_THROW(TagStyle::fromJson(ordered_json::parse(bad)), nlohmann::json::exception) << bad;
}

TEST(TagStyle, PrimaryColourAndHexParsing)
{
    TagStyle s = TagStyle::fromSemantic(SemanticColor::danger);
    EXPECT_EQ(s.getPrimaryColor(false).rgba(), 0xFFDC2626u);
    EXPECT_EQ(s.getPrimaryColor(true).rgba(), 0xFFEF4444u);
    s.colorHex = QString();
    EXPECT_EQ(s.getPrimaryColor(false).rgba(), 0xFF9E9E9Eu);
    EXPECT_EQ(TagStyle().getPrimaryColor(false).rgba(), 0xFF4B5563u);
    EXPECT_EQ(parseTagHex("#3b82f6")->rgba(), 0xFF3B82F6u);
    EXPECT_EQ(parseTagHex("FF3B82F6")->rgba(), 0xFF3B82F6u);
    EXPECT_EQ(parseTagHex("#80FF0000")->rgba(), 0x80FF0000u);
    EXPECT_FALSE(parseTagHex("#ABC"));
    EXPECT_FALSE(parseTagHex("#GGGGGG"));
}

TEST(TagStyle, HashAndGradientMatchTheirReferenceValues)
{
    EXPECT_EQ(tagStringHash("abc"), 756227931u);
    const auto [from, to] = gradientAlignmentPoints(135);
    EXPECT_NEAR(from.x(), 0.6928, 1e-3);
    EXPECT_NEAR(from.y(), -0.6910, 1e-3);
    const auto [from0, to0] = gradientAlignmentPoints(0);
    EXPECT_NEAR(from0.x(), -1, 1e-9);
    EXPECT_NEAR(to0.y(), 0.2325, 1e-3);
}

TEST(TagStyle, NamesSuggestAStyleByKeywordOrByHash)
{
    struct Case {
        const char* name;
        SemanticColor color;
        const char* icon; // nullptr: no icon
    };
    const Case cases[] = {
        {"Workout", SemanticColor::work, "briefcase"}, {"Notebook", SemanticColor::learning, "book"},
        {"Device", SemanticColor::info, "code"},       {"Start", SemanticColor::warning, "star"},
        {"紧急事项", SemanticColor::danger, "alert"},   {"Alpha", SemanticColor::finance, nullptr},
        {"alpha", SemanticColor::warning, nullptr},    {"abc", SemanticColor::personal, nullptr},
        {"项目周报", SemanticColor::success, nullptr},
    };
    for (const Case& c : cases) {
        const TagStyle s = suggestStyleForName(QString::fromUtf8(c.name));
        EXPECT_EQ(s.semantic, c.color) << c.name;
        const TagIcon expected = c.icon ? TagIcon::material(c.icon) : TagIcon{};
        EXPECT_EQ(s.icon, expected) << c.name;
    }
}

TEST(TagStyle, BuiltInPresetsAndIcons)
{
    const QList<TagStylePreset> presets = builtInTagPresets(false);
    ASSERT_EQ(presets.size(), 20);
    EXPECT_EQ(presets.first().id, QStringLiteral("work"));
    EXPECT_EQ(builtInTagPresets(true).at(12).name, QStringLiteral("海洋"));
    EXPECT_EQ(builtInTagPreset("ocean", false)->style.gradient->colors, QStringList({"#06B6D4", "#3B82F6"}));
    EXPECT_FALSE(builtInTagPreset("custom_1", false));
    EXPECT_EQ(TagIcon::availableIcons().size(), 146);
    EXPECT_EQ(TagIcon::availableIcons().last(), QStringLiteral("sad"));
    EXPECT_EQ(TagIcon::material("compass").glyphName(), TagIcon::material("explore").glyphName());
    EXPECT_TRUE(TagIcon::material("nope").glyphName().isEmpty());
}

TEST(TagStyleRegistry, FallsBackToAnInheritingParentThenToTheName)
{
    TagStyleRegistry r;
    TagStyle parent = TagStyle::fromSemantic(SemanticColor::danger);
    r.registerStyle("p", parent);
    EXPECT_EQ(r.getStyle("c", QStringLiteral("p"), QStringLiteral("work")).semantic, SemanticColor::work);
    parent.dynamic = DynamicStyle{std::nullopt, std::nullopt, HierarchyStyle{}};
    r.registerStyle("p", parent);
    EXPECT_EQ(r.getStyle("c", QStringLiteral("p"), QStringLiteral("work")), parent);
    EXPECT_EQ(r.size(), 1); // lookups register nothing

    const TagStyleRegistry legacy = TagStyleRegistry::fromLegacyTagStyles(
        ordered_json::parse(R"({"a":{"color":"#112233"},"b":{"filled":false},"c":5})"));
    EXPECT_EQ(legacy.size(), 2);
    EXPECT_EQ(legacy.find("a")->colorHex, QStringLiteral("#112233"));
    EXPECT_EQ(legacy.find("a")->variant, PillVariant::filled);
    EXPECT_EQ(legacy.find("b")->colorHex, QStringLiteral("#9E9E9E"));
    EXPECT_EQ(legacy.find("b")->variant, PillVariant::outlined);
}

TEST(TagDotColor, ColouredStylesKeepTheirColourAndGreyOnesGetAHueOfTheirId)
{
    TagStyle red;
    red.colorHex = QStringLiteral("#E53935");
    EXPECT_EQ(tagDotColor(QStringLiteral("a"), red, false), QColor(0xE5, 0x39, 0x35));

    // The neutral default is grey: the dot takes a hue from the id, the same every time,
    // lighter on a dark theme.
    const TagStyle grey;
    const QColor light = tagDotColor(QStringLiteral("birds"), grey, false);
    const QColor dark = tagDotColor(QStringLiteral("birds"), grey, true);
    EXPECT_EQ(light, tagDotColor(QStringLiteral("birds"), grey, false));
    EXPECT_NEAR(light.hslSaturationF(), 0.55, 0.02);
    EXPECT_NEAR(light.lightnessF(), 0.45, 0.02);
    EXPECT_NEAR(dark.lightnessF(), 0.65, 0.02);
    EXPECT_NEAR(light.hslHue(), dark.hslHue(), 2); // 8-bit channels round the hue
}

} // namespace
} // namespace zn

#include "utils/font_availability.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

using E = FontListEntry;

std::function<bool(const QString&)> installedOnly(QStringList families)
{
    return [families](const QString& f) { return families.contains(f); };
}

} // namespace

TEST(FontAvailability, SystemFontsAreFoundAndAnswersAreCached)
{
    // fonts-noto-cjk is part of the build machine's packages.
    EXPECT_TRUE(FontAvailability::systemProbe(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_FALSE(FontAvailability::systemProbe(QStringLiteral("__zn_no_such_family__")));

    int probes = 0;
    FontAvailability availability([&](const QString& f) {
        ++probes;
        return f == QLatin1String("Noto Sans");
    });
    EXPECT_TRUE(availability.isInstalled("Noto Sans"));
    EXPECT_FALSE(availability.isInstalled("Made Up"));
    EXPECT_TRUE(availability.isInstalled("Noto Sans"));
    EXPECT_FALSE(availability.isInstalled("Made Up"));
    EXPECT_EQ(probes, 2);
}

TEST(FontList, SearchFiltersCaseInsensitivelyAndGroupsUnderHeaders)
{
    const auto test = installedOnly({"JetBrains Mono", "DejaVu Sans Mono", "Noto Sans CJK SC", "Arial"});
    const std::vector<E> mono = buildFontListEntries("Arial", test, "  MONO ");
    EXPECT_EQ(mono, (std::vector<E>{E::header("monospace"), E::item("JetBrains Mono", true),
                                    E::item("DejaVu Sans Mono", true)}));

    const std::vector<E> all = buildFontListEntries("Arial", test, "");
    EXPECT_EQ(all, (std::vector<E>{E::header("monospace"), E::item("JetBrains Mono", true),
                                   E::item("DejaVu Sans Mono", true), E::header("cjk_sc"),
                                   E::item("Noto Sans CJK SC", true), E::header("western"), E::item("Arial", true)}));
}

TEST(FontList, CurrentFamilyStaysVisibleOnlyWhenItIsInAGroup)
{
    const auto test = installedOnly({"Arial"});
    EXPECT_EQ(buildFontListEntries("Consolas", test, "cons"),
              (std::vector<E>{E::header("monospace"), E::item("Consolas", false)}));
    EXPECT_TRUE(buildFontListEntries("My Own Font", test, "my own").empty());
}

TEST(FontList, UselessTestListsEveryFamilyAsInstalled)
{
    const std::vector<E> entries = buildFontListEntries("", [](const QString&) { return false; }, "");
    size_t families = 0;
    for (const FontGroup& g : fontGroups())
        families += size_t(g.families.size());
    ASSERT_EQ(entries.size(), families + fontGroups().size());
    for (const E& e : entries)
        EXPECT_TRUE(e.kind == E::Kind::groupHeader || e.installed);
}

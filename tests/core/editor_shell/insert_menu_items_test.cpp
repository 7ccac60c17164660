#include "core/editor_shell/insert_menu_items.h"
#include "l10n/s.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

QStringList itemIds(const std::vector<InsertMenuItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.id;
    return out;
}

} // namespace

TEST(InsertMenuItems, FiltersByLabelThenId)
{
    ASSERT_EQ(insertMenuItems().size(), 14u);
    EXPECT_EQ(filterInsertMenuItems(QStringLiteral("   ")).size(), 14u);
    QStringList dividers;
    for (const auto& i : insertMenuItems())
        if (i.dividerAfter)
            dividers << i.id;
    EXPECT_EQ(dividers, (QStringList{"hr", "math", "inkCanvas"}));

    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"  TAB ", {"table"}},
        {"ink", {"link", "inkCanvas"}},
        {"inkc", {"inkCanvas"}},
        {"x", {}},
        {"c", {"codeInline", "fenceCode", "quote", "fold", "attach", "canvas", "inkCanvas", "decoration"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemIds(filterInsertMenuItems(QString::fromUtf8(c.query))), c.expected) << c.query;
}

TEST(InsertMenuItems, ActionsAreLookedUpByExactId)
{
    int ran = 0;
    InsertMenuActions actions;
    actions.onDecoration = [&] { ++ran; };
    EXPECT_FALSE(actions.forId(QStringLiteral("Link")));
    EXPECT_FALSE(actions.forId(QStringLiteral("link"))); // the host left it empty
    auto action = actions.forId(QStringLiteral("decoration"));
    ASSERT_TRUE(action);
    action();
    EXPECT_EQ(ran, 1);
}

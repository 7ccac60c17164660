#include "support/test_support.h"
#include "widgets/chrome/frost/frosted_panel.h"
#include "widgets/rich_doc_editor/block_clean_menu.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace zn;

namespace {

std::vector<BlockMenuItem> blockMenuSample()
{
    return {
        {"copy", "⧉", "Copy", true, false, false, {}},
        {"duplicate", "⎘", "Duplicate", true, false, false, QStringLiteral("Ctrl+D")},
        {"locked", "✎", "Edit", false, false, false, {}},
        BlockMenuItem::divider(),
        {"delete", "🗑", "Delete", true, true, false, {}},
    };
}

TEST(BlockCleanMenu, GeometryFollowsThePointerAndStaysInside)
{
    const auto items = blockMenuSample();
    EXPECT_EQ(blockMenuEstimatedHeight(items), 8 + 4 * 34 + 9); // 153
    const auto near = blockMenuGeometry({100, 100}, {1000, 800}, items);
    EXPECT_EQ(near.left, 100);
    EXPECT_EQ(near.top, 100);
    EXPECT_EQ(near.height, 153);
    // 100 px from the right edge of a 1000 px window: moves left to 772.
    EXPECT_EQ(blockMenuGeometry({900, 100}, {1000, 800}, items).left, 772);
    // Near the bottom: its bottom stays 8 px above the window's bottom, never above y = 8.
    EXPECT_EQ(blockMenuGeometry({100, 780}, {1000, 800}, items).top, 800 - 153 - 8);
    const auto tiny = blockMenuGeometry({10, 50}, {1000, 100}, items);
    EXPECT_EQ(tiny.maxHeight, 102);
    EXPECT_EQ(tiny.height, 102);
    EXPECT_EQ(tiny.top, 8);
}

TEST(BlockCleanMenu, ChoosingAnEntryAnswersItsIdAndOutsideClicksAnswerNothing)
{
    QWidget window;
    window.resize(600, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    std::vector<std::optional<QString>> answers;
    auto record = [&](std::optional<QString> id) { answers.push_back(std::move(id)); };

    BlockCleanMenu* menu = showBlockCleanMenu(&window, Qt::black, blockMenuSample(), Qt::white,
                                              window.mapToGlobal(QPoint(40, 40)), record);
    ASSERT_NE(menu, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(test::artifactPath(QStringLiteral("block_menu_light.png"))));
    // A disabled entry is inert.
    QTest::mouseClick(menu->row(2), Qt::LeftButton);
    EXPECT_TRUE(answers.empty());
    QTest::mouseClick(menu->row(1), Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::optional<QString>("duplicate"));
    QApplication::processEvents();

    menu = showBlockCleanMenu(&window, QColor(0xee, 0xee, 0xee), blockMenuSample(), QColor(0x20, 0x21, 0x24),
                              window.mapToGlobal(QPoint(560, 480)), record);
    QApplication::processEvents();
    auto* frosted = static_cast<FrostedPanel*>(menu->panel());
    EXPECT_EQ(frosted->x() + frosted->panelRect().right() + 1, 600 - 8);
    EXPECT_TRUE(window.grab().save(test::artifactPath(QStringLiteral("block_menu_dark.png"))));
    // A right click outside the panel closes the menu with nothing, once.
    QTest::mouseClick(menu, Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);

    // No window: done at once with nothing.
    EXPECT_EQ(showBlockCleanMenu(nullptr, Qt::black, blockMenuSample(), Qt::white, {}, record), nullptr);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[2]);
}

} // namespace

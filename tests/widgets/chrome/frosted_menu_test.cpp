#include "widgets/chrome/menu/frosted_bottom_sheet.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"

#include "widgets/chrome/chrome_test_util.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace zn;

namespace {

QList<FrostedMenuEntry> plainEntries(int n)
{
    QList<FrostedMenuEntry> out;
    for (int i = 0; i < n; ++i)
        out << FrostedMenuEntry::item(QStringLiteral("id%1").arg(i), QStringLiteral("Entry %1").arg(i));
    return out;
}

struct MenuFixture : ::testing::Test {
    QWidget window;
    std::vector<std::optional<QVariant>> results;
    FrostedMenuDone record()
    {
        return [this](std::optional<QVariant> v) { results.push_back(std::move(v)); };
    }
    void SetUp() override
    {
        window.resize(800, 800);
        window.show();
    }
    FrostedMenu* openAt(QPoint p, QList<FrostedMenuEntry> entries, FrostedMenuOptions o = {})
    {
        o.globalPosition = window.mapToGlobal(p);
        return showFrostedMenu(&window, std::move(entries), o, record());
    }
};

} // namespace

TEST(FrostedMenuPlacement, FlipsAboveAndStaysInsideTheWindow)
{
    struct Case {
        const char* name;
        QPoint anchor;
        QSize overlay;
        int entries;
        std::optional<int> maxHeight;
        int left, top;
        bool above;
    };
    const Case cases[] = {
        // Ten plain rows estimate 388: 100 from the bottom they open above.
        {"near the bottom", {100, 700}, {800, 800}, 10, std::nullopt, 100, 700 - 6 - 388, true},
        {"room below", {100, 100}, {800, 800}, 10, std::nullopt, 100, 106, false},
        {"pushed left at the right edge", {700, 100}, {800, 800}, 3, std::nullopt, 572, 106, false},
        {"narrow window starts at the margin", {100, 100}, {230, 800}, 3, std::nullopt, 8, 106, false},
        {"never above the margin", {100, 120}, {800, 140}, 10, std::nullopt, 100, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int estimate = estimateFrostedMenuHeight(plainEntries(c.entries));
        const auto at = placeFrostedMenu(c.anchor, {}, c.overlay, estimate, 220, c.maxHeight, {0, 6});
        EXPECT_EQ(at.left, c.left);
        EXPECT_EQ(at.top, c.top);
        EXPECT_EQ(at.above, c.above);
    }
    QList<FrostedMenuEntry> mixed = {FrostedMenuEntry::header(QStringLiteral("H")), FrostedMenuEntry::divider(),
                                     FrostedMenuEntry::item(1, QStringLiteral("x"))};
    EXPECT_EQ(estimateFrostedMenuHeight(mixed), 8 + 30 + 7 + 38);
    EXPECT_EQ(placeFrostedMenu({0, 0}, {}, {800, 800}, 800, 220, 200, {0, 6}).maxHeight, 200);
}

TEST_F(MenuFixture, ChoosingDismissingAndReplacing)
{
    auto entries = plainEntries(3);
    entries[1].enabled = false;
    entries << FrostedMenuEntry::divider() << FrostedMenuEntry::header(QStringLiteral("Group"))
            << FrostedMenuEntry::item(QVariant(), QStringLiteral("No value"));
    FrostedMenu* menu = openAt({100, 100}, entries);
    ASSERT_TRUE(menu);
    EXPECT_EQ(FrostedMenu::openIn(&window), menu);
    // Disabled rows, separators and headings never close the menu.
    for (int i : {1, 3, 4})
        test::click(menu->row(i));
    EXPECT_TRUE(results.empty());
    test::click(menu->row(2));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QVariant(QStringLiteral("id2")));
    EXPECT_EQ(FrostedMenu::openIn(&window), nullptr);

    // An entry without a value answers nothing, like a dismissal.
    menu = openAt({100, 100}, entries);
    test::click(menu->row(5));
    EXPECT_EQ(results.back(), std::nullopt);

    // Opening a second menu closes the first with nothing.
    openAt({100, 100}, plainEntries(2));
    FrostedMenu* second = openAt({300, 300}, plainEntries(2));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.back(), std::nullopt);
    EXPECT_EQ(FrostedMenu::openIn(&window), second);

    // Escape closes it with nothing; so does a click outside, which still reaches the button there.
    test::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(results.size(), 4u);
    auto* below = new QPushButton(QStringLiteral("below"), &window);
    below->setGeometry(600, 20, 100, 30);
    below->show();
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    openAt({100, 100}, plainEntries(2));
    test::settle();
    test::click(below);
    EXPECT_EQ(results.size(), 5u);
    EXPECT_EQ(results.back(), std::nullopt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuFixture, KeyboardChoiceAndScrollingWhenTall)
{
    auto entries = plainEntries(20);
    entries[0].enabled = false;
    FrostedMenuOptions o;
    o.menuMaxHeight = 200;
    FrostedMenu* menu = openAt({100, 100}, entries, o);
    EXPECT_EQ(menu->panelRect().height(), 200);
    EXPECT_GT(menu->scrollArea()->verticalScrollBar()->maximum(), 0);
    test::keyClick(menu, Qt::Key_Down); // skips the disabled first row
    test::keyClick(menu, Qt::Key_Down);
    test::keyClick(menu, Qt::Key_Return);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QVariant(QStringLiteral("id2")));

    // Without a window there is no menu, and the answer is nothing at once.
    QWidget hidden;
    EXPECT_EQ(showFrostedMenu(&hidden, plainEntries(1), {}, record()), nullptr);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(MenuFixture, BuiltRowClosesWithItsOwnValue)
{
    FrostedMenuEntry custom;
    custom.label = QStringLiteral("custom");
    custom.builder = [](QWidget* parent, std::function<void(QVariant)> close) {
        auto* b = new QPushButton(QStringLiteral("Pick 5"), parent);
        QObject::connect(b, &QPushButton::clicked, [close] { close(5); });
        return b;
    };
    FrostedMenu* menu = openAt({100, 100}, {custom});
    test::click(menu->findChild<QPushButton*>());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QVariant(5));
}

TEST(FrostedBottomSheet, OpensClosesAndDrags)
{
    QWidget window;
    window.resize(600, 1000);
    window.show();
    std::vector<std::optional<QVariant>> results;
    auto done = [&](std::optional<QVariant> v) { results.push_back(std::move(v)); };
    FrostedSheetOptions o;
    o.draggable = true;
    auto* sheet = showFrostedBottomSheet(
        &window, [](FrostedBottomSheet*, QScrollArea* scroll) { return new QLabel(scroll ? "scroll" : "none"); }, o,
        done);
    ASSERT_TRUE(sheet->handle());
    EXPECT_DOUBLE_EQ(sheet->sizeFraction(), 0.6);
    EXPECT_EQ(sheet->panel()->panelRect().height(), 600);
    sheet->setSizeFraction(0.95);
    EXPECT_DOUBLE_EQ(sheet->sizeFraction(), 0.9);
    sheet->setSizeFraction(0.1);
    EXPECT_DOUBLE_EQ(sheet->sizeFraction(), 0.4);
    test::click(sheet, QPoint(300, 20)); // the scrim
    ASSERT_EQ(results.size(), 1u);

    FrostedSheetOptions plain;
    plain.showHandle = false;
    sheet = showFrostedBottomSheet(
        &window,
        [](FrostedBottomSheet* s, QScrollArea*) {
            auto* b = new QPushButton(QStringLiteral("OK"));
            QObject::connect(b, &QPushButton::clicked, s, [s] { s->closeWith(QStringLiteral("ok")); });
            return b;
        },
        plain, done);
    EXPECT_EQ(sheet->handle(), nullptr);
    EXPECT_LT(sheet->panel()->panelRect().height(), 200);
    test::click(sheet->findChild<QPushButton*>());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], QVariant(QStringLiteral("ok")));
}

TEST(FrostedMenuLook, LightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(520, 420);
        test::applyTheme(&window, dark);
        auto* text = new QLabel(QStringLiteral("Meeting notes\nProject plan\nReading list\nIdeas"), &window);
        text->setGeometry(20, 20, 300, 200);
        text->setStyleSheet(QStringLiteral("font-size: 22px;"));
        window.show();
        QList<FrostedMenuEntry> entries;
        entries << FrostedMenuEntry::item(1, QStringLiteral("Select"), QStringLiteral("checklist"));
        entries << FrostedMenuEntry::divider();
        auto pin = FrostedMenuEntry::item(2, QStringLiteral("Pin"), QStringLiteral("push_pin"));
        pin.checked = true;
        entries << pin;
        auto rename = FrostedMenuEntry::item(3, QStringLiteral("Rename..."), QStringLiteral("drive_file_rename_outline"));
        rename.shortcut = QStringLiteral("F2");
        entries << rename << FrostedMenuEntry::header(QStringLiteral("Organize"));
        auto del = FrostedMenuEntry::item(4, QStringLiteral("Move to Trash"), QStringLiteral("delete"));
        del.color = 0xFFD32F2F;
        entries << del;
        auto disabled = FrostedMenuEntry::item(5, QStringLiteral("Send to Device"), QStringLiteral("send_to_mobile"));
        disabled.enabled = false;
        entries << disabled;
        FrostedMenuOptions o;
        o.globalPosition = window.mapToGlobal(QPoint(60, 40));
        o.width = 250;
        auto* menu = showFrostedMenu(&window, entries, o, {});
        ASSERT_TRUE(menu);
        test::settle(FrostedMenu::kFadeMs + 80);
        static_cast<FrostedMenuRow*>(menu->row(3))->setHovered(true);
        test::settle(20);
        test::saveShot(&window, dark ? QStringLiteral("menu_dark") : QStringLiteral("menu_light"));
        menu->closeWith(std::nullopt);
    }
}

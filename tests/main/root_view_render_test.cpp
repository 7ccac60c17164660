#include "l10n/s.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"
#include "support/test_support.h"

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

using namespace zn;

namespace {

int distinctColours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

} // namespace

TEST(RootView, RendersOffscreenInBothThemes)
{
    MainWindow window;
    window.prepareGeometry();
    EXPECT_EQ(window.minimumSize(), QSize(680, 480));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zindle Notes"));
    window.resize(900, 600);
    window.show();
    // Without a vault to open, start-up ends on the vault gate.
    ASSERT_TRUE(test::waitUntil([&] {
        return window.notesApp()->homePage()->currentScreen() == HomeScreen::vaultGate;
    }, 10000));
    test::settle(HomePage::kCrossFadeMs + 200);

    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        window.notesApp()->setThemeMode(mode);
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString name = QStringLiteral("root_view_%1.png").arg(themeModeToText(mode));
        EXPECT_TRUE(image.save(test::artifactPath(name)));
        // Something is drawn: background plus text in more than a couple of colours.
        EXPECT_GT(distinctColours(image), 4) << name.toStdString();
        // Light and dark are told apart on the page itself.
        const bool darkPage = QColor(image.pixel(5, 5)).lightness() < 128;
        EXPECT_EQ(darkPage, mode == ThemeMode::dark) << name.toStdString();
    }
    EXPECT_TRUE(window.notesApp()->isDark());
}

TEST(RootView, AppearanceOperationsAnnounceChanges)
{
    NotesApp app;
    int changes = 0;
    QObject::connect(&app, &NotesApp::appearanceChanged, [&] { ++changes; });
    app.toggleThemeMode();
    EXPECT_EQ(app.themeMode(), ThemeMode::light);
    app.pickSeed(0xFF112233);
    app.pickHighlight(0xFF445566);
    EXPECT_EQ(app.seedColor(), 0xFF112233u);
    EXPECT_EQ(app.highlightColor(), 0xFF445566u);
    EXPECT_EQ(changes, 3);
}

TEST(RootView, LanguageFollowsTheSettingsLocale)
{
    NotesApp app;
    AppSettings chinese = app.settings();
    chinese.locale = QStringLiteral("zh_CN");
    app.updateFullSettings(chinese);
    EXPECT_TRUE(S::isZh());
    // The gate is rebuilt in the new language.
    bool shownInChinese = false;
    for (const QPushButton* button : app.findChildren<QPushButton*>())
        shownInChinese |= button->text() == QStringLiteral("创建笔记库，开始旅程");
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QPushButton* button : app.findChildren<QPushButton*>())
            shownInChinese |= button->text() == QStringLiteral("创建笔记库，开始旅程");
        return shownInChinese;
    }, 10000));

    AppSettings french = chinese;
    french.locale = QStringLiteral("fr");
    app.updateFullSettings(french);
    EXPECT_FALSE(S::isZh());
}

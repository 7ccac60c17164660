#include "l10n/s.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "support/test_support.h"

#include <QColor>
#include <QImage>
#include <QLabel>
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

bool containsColour(const QImage& image, quint32 argb)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == argb)
                return true;
    return false;
}

} // namespace

TEST(RootView, RendersOffscreenInBothThemes)
{
    MainWindow window;
    window.prepareGeometry();
    EXPECT_EQ(window.minimumSize(), QSize(680, 480));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zindle Notes"));
    window.resize(900, 600);
    QCoreApplication::processEvents(); // start-up ends after the first turn: the start screen shows

    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        window.notesApp()->setThemeMode(mode);
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString name = QStringLiteral("root_view_%1.png").arg(themeModeToText(mode));
        EXPECT_TRUE(image.save(test::artifactPath(name)));
        // Something is drawn: background plus text in more than a couple of colours.
        EXPECT_GT(distinctColours(image), 4) << name.toStdString();
        // The page is the theme's surface, and the title is drawn in its primary accent.
        const KXThemeData theme = window.notesApp()->theme();
        EXPECT_EQ(image.pixel(5, 5), QColor::fromRgba(theme.scheme.surface).rgba()) << name.toStdString();
        EXPECT_TRUE(containsColour(image, theme.scheme.primary)) << name.toStdString();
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
    bool shownInChinese = false;
    for (const QLabel* label : app.findChildren<QLabel*>())
        shownInChinese |= label->text() == QStringLiteral("打开或创建一个保险库以开始。");
    EXPECT_TRUE(shownInChinese);

    AppSettings french = chinese;
    french.locale = QStringLiteral("fr");
    app.updateFullSettings(french);
    EXPECT_FALSE(S::isZh());
}

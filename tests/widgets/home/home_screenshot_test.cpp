#include "main/main_window.h"
#include "main/notes_app.h"
#include "support/test_support.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"
#include "widgets/home/home_workspace.h"
#include "widgets/home/main_view_host.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

using namespace zn;

namespace {

QLabel* stand(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Pictures of the main window for a look by eye: wide and narrow, light and dark.
TEST(HomeScreenshots, WideAndNarrowInBothThemes)
{
    struct PaletteGuard {
        QPalette saved = QApplication::palette();
        ~PaletteGuard() { QApplication::setPalette(saved); }
    } paletteGuard;
    MainWindow window;
    HomePage* page = window.notesApp()->homePage();
    test::showActive(&window);
    // Start-up ends on the gate (no vault in this test's settings); then the frame is filled
    // with stand-ins as if a vault were open.
    ASSERT_TRUE(test::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, 10000));
    page->setLibraryColumn(stand(QStringLiteral("note list")));
    page->setEditorArea(stand(QStringLiteral("editor area")));
    HomeScreenInputs inputs;
    inputs.bootstrapping = false;
    inputs.vaultOpen = true;
    page->setScreenInputs(inputs);
    test::showActive(&window);

    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        window.notesApp()->setThemeMode(mode);
        for (const QSize size : {QSize(1100, 700), QSize(600, 700)}) {
            window.resize(size);
            test::settle(50);
            if (size.width() >= 635)
                page->setSidebarCollapsed(false);
            EXPECT_EQ(page->viewState().isNarrowLayout, size.width() < 635);
            const QImage image = window.grab().toImage();
            // The theme reaches the nested views: the editor area is on the theme's surface.
            EXPECT_EQ(image.pixel(page->viewHost()->geometry().center() + QPoint(0, 80)),
                      QColor::fromRgba(window.notesApp()->theme().scheme.surface).rgba());
            const QString name = QStringLiteral("home_%1_%2.png")
                                     .arg(size.width() < 635 ? QStringLiteral("narrow") : QStringLiteral("wide"),
                                          themeModeToText(mode));
            EXPECT_TRUE(image.save(test::artifactPath(name)));
            EXPECT_TRUE(image.save(QStringLiteral("/tmp/") + name));
        }
    }
    // And the vault gate, with no vault open.
    inputs.vaultOpen = false;
    page->setScreenInputs(inputs);
    window.resize(1100, 700);
    test::settle(450);
    EXPECT_TRUE(window.grab().toImage().save(QStringLiteral("/tmp/home_gate_dark.png")));
}

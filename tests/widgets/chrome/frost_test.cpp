#include "widgets/chrome/frost/backdrop_availability.h"
#include "widgets/chrome/frost/backdrop_blur.h"
#include "widgets/chrome/frost/frost_style.h"
#include "widgets/chrome/frost/frosted_panel.h"

#include "utils/color_utils.h"
#include "widgets/chrome/chrome_test_util.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zn;

TEST(FrostStyle, FillFollowsSurfaceBrightnessAndBackdrop)
{
    const quint32 light = 0xFFFAF9F6, dark = 0xFF141414, ink = 0xFF202020;
    const FrostFill onLight = frostFill(FrostStyle::panel(), light, ink, true);
    EXPECT_FALSE(onLight.dark);
    EXPECT_EQ(onLight.shadowBase, ink);
    EXPECT_DOUBLE_EQ(onLight.saturation, 1.4);
    EXPECT_DOUBLE_EQ(onLight.sheen, 0.22);
    EXPECT_EQ(onLight.tint >> 24, quint32(std::lround(0.42 * 255)));

    const FrostFill onDark = frostFill(FrostStyle::panel(), dark, 0xFFEEEEEE, true);
    EXPECT_TRUE(onDark.dark);
    EXPECT_EQ(onDark.shadowBase, 0xFF000000u);
    EXPECT_DOUBLE_EQ(onDark.saturation, 1.25);
    EXPECT_NEAR(onDark.sheen, 0.22 * 0.6, 1e-9);

    // Without a backdrop the tint is solid; sheen and shade still apply.
    const quint32 grey = 0xFF8A8A8A;
    const FrostFill solid = frostFill(FrostStyle::panel(), grey, ink, false);
    EXPECT_EQ(solid.tint, grey);
    EXPECT_NE(solid.top, solid.tint);
    EXPECT_NE(solid.bottom, solid.tint);

    // The bar has no sheen: no highlight; a style without shade ends in the plain tint.
    const FrostFill bar = frostFill(FrostStyle::bar(), light, ink, true);
    EXPECT_EQ(bar.top, bar.tint);
    FrostStyle noShade = FrostStyle::panel();
    noShade.shade = 0;
    EXPECT_EQ(frostFill(noShade, light, ink, true).bottom, frostFill(noShade, light, ink, true).tint);

    EXPECT_EQ(FrostStyle::bar().copyWith(16), (FrostStyle{16, 0.66, 0, 0.04}));
    EXPECT_EQ(FrostStyle::floating().copyWith(10, 0.96), (FrostStyle{10, 0.96, 0.18, 0.06}));
}

TEST(FrostStyle, SaturationMatrix)
{
    const auto identity = saturationMatrix(1.0);
    const std::array<double, 20> expected{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(identity[i], expected[i], 1e-12) << i;
    // Zero saturation gives grey: every output channel takes the luma weights.
    const auto grey = saturationMatrix(0.0);
    EXPECT_NEAR(grey[0], 0.2126, 1e-12);
    EXPECT_NEAR(grey[6], 0.7152, 1e-12);
    EXPECT_NEAR(grey[12], 0.0722, 1e-12);
}

TEST(BackdropBlur, SpreadsAnEdgeAndKeepsFlatAreas)
{
    QImage img(80, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    const QImage out = blurBackdrop(img, 6, 1.0);
    ASSERT_EQ(out.size(), img.size());
    EXPECT_GT(qRed(out.pixel(2, 20)), 240);  // far from the edge: unchanged
    EXPECT_LT(qRed(out.pixel(77, 20)), 15);
    const int atEdge = qRed(out.pixel(40, 20));
    EXPECT_GT(atEdge, 60); // the edge is now a ramp
    EXPECT_LT(atEdge, 200);
    EXPECT_TRUE(blurBackdrop(QImage(), 6, 1).isNull());
}

TEST(BackdropAvailability, WindowWideSwitchTurnsPanelsOpaque)
{
    QWidget window;
    window.resize(300, 200);
    auto* inner = new QWidget(&window);
    auto* panel = new FrostedPanel(FrostStyle::popover(), inner);
    panel->setBlurBackdrop(true);
    auto* plain = new FrostedPanel(FrostStyle::popover(), inner);

    EXPECT_TRUE(BackdropAvailabilityScope::of(panel)); // no scope above: available
    EXPECT_TRUE(panel->drawsBackdrop());
    EXPECT_FALSE(plain->drawsBackdrop()); // the default is the opaque look
    EXPECT_EQ(plain->currentFill().tint >> 24, 255u);

    BackdropAvailabilityScope::setAvailable(&window, false);
    EXPECT_FALSE(panel->drawsBackdrop());
    EXPECT_EQ(panel->currentFill().tint >> 24, 255u);
    // The nearest scope wins.
    BackdropAvailabilityScope::setAvailable(inner, true);
    EXPECT_TRUE(panel->drawsBackdrop());
}

TEST(FrostedPanel, BlurredBackdropShowsWhatLiesBelowLightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(420, 260);
        test::applyTheme(&window, dark);
        auto* stripes = new QWidget(&window);
        stripes->setGeometry(0, 0, 420, 260);
        stripes->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                              " stop:0 #e53935, stop:0.5 #43a047, stop:1 #1e88e5);"));
        auto* panel = new FrostedPanel(FrostStyle::panel(), &window);
        panel->setBlurBackdrop(true);
        panel->setBorderRadius(16);
        panel->setPadding({16, 12, 16, 12});
        auto* layout = new QVBoxLayout(panel);
        layout->addWidget(new QLabel(QStringLiteral("Frosted glass")));
        panel->setGeometry(60, 50, 300, 140);
        window.show();
        test::settle(50);
        test::saveShot(&window, dark ? QStringLiteral("frost_dark") : QStringLiteral("frost_light"));
        // The panel's middle mixes the colours behind it with its tint: neither pure stripe nor pure surface.
        const QImage shot = window.grab().toImage();
        const QColor mid = shot.pixelColor(panel->geometry().center() + QPoint(0, 30));
        const QColor surface = QColor::fromRgba(panel->surfaceColor());
        EXPECT_NE(mid.rgb(), surface.rgb());
    }
}

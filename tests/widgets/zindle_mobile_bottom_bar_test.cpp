#include "widgets/zindle_mobile_bottom_bar.h"

#include "l10n/s.h"
#include "support/test_support.h"
#include "theme/design_tokens.h"
#include "utils/color_utils.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace zn;

namespace {

QImage render(ZindleMobileBottomBar& bar, quint32 background)
{
    bar.ensurePolished();
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(background));
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ZindleMobileBottomBar, ButtonsShareTheWidthAndReportTaps)
{
    ZindleMobileBottomBar bar;
    bar.resize(200, ZindleMobileBottomBar::kHeight);
    bar.show();
    EXPECT_EQ(bar.height(), 72);

    std::vector<MobileDestination> taps;
    QObject::connect(&bar, &ZindleMobileBottomBar::tapped, [&](MobileDestination d) { taps.push_back(d); });
    const int width = bar.button(MobileDestination::library)->width();
    for (int i = 0; i < 5; ++i) {
        MobileBottomBarButton* b = bar.button(static_cast<MobileDestination>(i));
        EXPECT_NEAR(b->width(), width, 1);
        EXPECT_EQ(b->toolTip(), b->text());
        b->click();
    }
    EXPECT_EQ(taps.size(), 5u);
    EXPECT_EQ(taps[3], MobileDestination::topics);
    // At 35 px a button cannot hold "Calendar" in one line.
    EXPECT_TRUE(bar.button(MobileDestination::calendar)->shownLabel().endsWith(QChar(0x2026)));

    bar.setAccessory(new QLabel(QStringLiteral("Now playing")));
    EXPECT_EQ(bar.height(), 110);
    bar.setAccessory(nullptr);
    EXPECT_EQ(bar.height(), 72);
}

TEST(ZindleMobileBottomBar, InksFollowSelectionAndBarColourInLightAndDark)
{
    struct Case {
        const char* name;
        quint32 bar;
        bool zh;
        bool accessory;
    } cases[] = {{"bottom_bar_light.png", 0xFFFFFFFF, false, false}, {"bottom_bar_dark_zh.png", 0xFF141414, true, true}};
    for (const Case& c : cases) {
        S::setLanguage(c.zh ? QStringLiteral("zh") : QStringLiteral("en"));
        ZindleMobileBottomBar bar;
        bar.setColors(c.bar, KXgetHighContrastInkColor(c.bar));
        bar.setSelected(MobileDestination::tags);
        if (c.accessory)
            bar.setAccessory(new QLabel(c.zh ? QStringLiteral("正在同步…") : QStringLiteral("Syncing…")));
        bar.resize(390, bar.height());
        bar.show();

        EXPECT_EQ(bar.button(MobileDestination::tags)->ink(), MobileNavTokens::selectedInk(c.bar));
        EXPECT_EQ(bar.button(MobileDestination::library)->ink(), MobileNavTokens::unselectedInk(c.bar));
        EXPECT_EQ(bar.button(MobileDestination::library)->text(), c.zh ? "笔记库" : "Library");

        const QImage image = render(bar, c.bar);
        EXPECT_TRUE(image.save(test::artifactPath(QString::fromLatin1(c.name))));
        // Something of the selected ink was drawn in the selected button's column.
        const QRect column = bar.button(MobileDestination::tags)->geometry().translated(
            bar.button(MobileDestination::tags)->parentWidget()->pos());
        int inked = 0;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            for (int x = column.left(); x <= column.right(); ++x)
                inked += KXcontrastRatio(image.pixel(x, y) | 0xFF000000u, c.bar) > 3.0;
        }
        EXPECT_GT(inked, 40) << c.name;
    }
    S::setLanguage(QStringLiteral("en"));
}

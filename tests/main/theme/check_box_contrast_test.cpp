// A plain check box inside the window must show its empty box in both themes.
#include "main/notes_app.h"
#include "support/test_support.h"
#include "widgets/home/home_test_support.h"

#include <QCheckBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// The largest lightness difference between the box's edge and the surface around it.
int boxEdgeContrast(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = box->grab().toImage();
    const int surface = QColor(image.pixel(image.width() - 1, image.height() - 1)).lightness();
    int best = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.left() + 2; ++x)
            if (image.rect().contains(x, y))
                best = std::max(best, std::abs(QColor(image.pixel(x, y)).lightness() - surface));
    return best;
}

TEST(ThemeCheckBox, TheEmptyBoxStandsOutInLightAndDark)
{
    NotesApp app;
    auto* layout = static_cast<QVBoxLayout*>(app.layout());
    auto* box = new QCheckBox(QStringLiteral("Show hidden notes"), &app);
    auto* ticked = new QCheckBox(QStringLiteral("Pinned only"), &app);
    ticked->setChecked(true);
    layout->addWidget(box);
    layout->addWidget(ticked);
    app.resize(400, 300);
    app.show();
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        app.setThemeMode(mode);
        test::settle(50);
        const int contrast = boxEdgeContrast(box);
        EXPECT_GE(contrast, 60) << themeModeToText(mode).toStdString();
        box->grab().toImage().save(test::artifactPath(QStringLiteral("check_box_%1.png").arg(themeModeToText(mode))));
        ticked->grab().toImage().save(test::artifactPath(QStringLiteral("check_box_ticked_%1.png").arg(themeModeToText(mode))));
    }
}

} // namespace

#include "services/tags/tag_presets.h"
#include "tag_widget_support.h"
#include "widgets/library/pill_chip.h"
#include "widgets/tags/tag_chip.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace zn::test::tags {
namespace {

QImage chipImage(const TagChipSpec& spec)
{
    const QSize size = tagChipSize(spec).toSize() + QSize(4, 4);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(spec.dark ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
    QPainter p(&img);
    paintTagChip(&p, QRectF(2, 2, size.width() - 4, size.height() - 4), spec, QDateTime::currentDateTime());
    return img;
}

QColor centreOf(const TagChipSpec& spec)
{
    const QImage img = chipImage(spec);
    return img.pixelColor(4 + 2, img.height() / 2);
}

TEST(TagChip, EachVariantFillsItsPillItsOwnWay)
{
    TagChipSpec spec;
    spec.label = "Work";
    spec.style = TagStyle::fromSemantic(SemanticColor::danger);
    spec.style.variant = PillVariant::filled;
    EXPECT_EQ(centreOf(spec).rgb(), QColor(0xDC2626).rgb());
    spec.style.variant = PillVariant::ghost;
    EXPECT_EQ(centreOf(spec).rgb(), QColor(Qt::white).rgb());
    spec.selected = true;
    EXPECT_NE(centreOf(spec).rgb(), QColor(Qt::white).rgb()); // primary at 10 %
    spec.selected = false;
    spec.style.variant = PillVariant::soft;
    const QColor soft = centreOf(spec);
    EXPECT_GT(soft.red(), soft.green()); // red tint at 8 %
    EXPECT_GT(soft.green(), 200);
    spec.style.variant = PillVariant::gradient;
    spec.style.gradient = GradientSpec{{"#000000", "#000000"}, 135, GradientType::linear};
    EXPECT_EQ(centreOf(spec).rgb(), QColor(Qt::black).rgb());
    // bg_hex replaces the base looks' background, never the gradient's.
    spec.style.bgHex = QStringLiteral("#00FF00");
    EXPECT_EQ(centreOf(spec).rgb(), QColor(Qt::black).rgb());
    spec.style.variant = PillVariant::filled;
    EXPECT_EQ(centreOf(spec).rgb(), QColor(0x00FF00).rgb());
}

TEST(TagChip, BadgesIconsAndRulesFollowTheInputs)
{
    TagChipSpec spec;
    spec.label = "  Label  ";
    const double plain = tagChipSize(spec).width();
    spec.count = 99;
    const double with99 = tagChipSize(spec).width();
    spec.count = 250;
    EXPECT_GT(tagChipSize(spec).width(), with99); // "99+"
    EXPECT_GT(with99, plain);
    spec.style.icon = TagIcon::material("no-such-icon");
    // The icon wins over the count; an unknown name keeps its place.
    EXPECT_NEAR(tagChipSize(spec).width(), plain + spec.tokens.value_or(TagThemeTokens::regular()).iconSize + 4, 1);

    // Deadlines: 24 h 59 min ahead counts as urgent; past it only the overdue colour applies.
    TagChipSpec rule;
    rule.style.dynamic = DynamicStyle{TimeBasedStyle{std::nullopt, SemanticColor::danger, std::nullopt, true},
                                      std::nullopt, std::nullopt};
    const QDateTime now = QDateTime::currentDateTime();
    rule.deadline = now.addSecs(24 * 3600 + 59 * 60);
    TagChipResolved r = resolveTagChipStyle(rule, now);
    EXPECT_EQ(r.style.semantic, SemanticColor::danger);
    EXPECT_TRUE(r.pulse);
    rule.deadline = now.addSecs(-60);
    r = resolveTagChipStyle(rule, now);
    EXPECT_FALSE(r.style.semantic);
    EXPECT_TRUE(r.pulse);

    // Depth darkening: 10 % per level, never below 0.05.
    TagChipSpec depth;
    depth.style.colorHex = QStringLiteral("#808080");
    depth.style.dynamic = DynamicStyle{std::nullopt, std::nullopt, HierarchyStyle{true, 10.0, false}};
    depth.depth = 3;
    EXPECT_NEAR(parseTagHex(*resolveTagChipStyle(depth, now).style.colorHex)->lightnessF(), 0.2, 0.01);
    depth.depth = 9;
    EXPECT_NEAR(parseTagHex(*resolveTagChipStyle(depth, now).style.colorHex)->lightnessF(), 0.05, 0.01);

    EXPECT_EQ(tagChipParseHex("EF4444"), tagChipParseHex("#EF4444"));
    EXPECT_EQ(tagChipParseHex("").rgba(), 0xFF9E9E9Eu);
    EXPECT_EQ(tagChipParseHex("#80FF0000").alpha(), 0x80);
}

TEST(TagChip, ATapPrefersOnTapOverSelection)
{
    TagChipSpec spec;
    spec.label = "pick";
    spec.selectable = true;
    TagChip chip(spec);
    chip.resize(chip.sizeHint());
    std::optional<bool> picked;
    int taps = 0;
    chip.setOnSelected([&](bool on) { picked = on; });
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(picked, true);
    chip.setOnTap([&] { ++taps; });
    picked.reset();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(picked);
}

// Every built-in preset and every variant of two colours, light and dark, for a look.
TEST(TagChip, ShotsOfEveryPresetAndVariant)
{
    for (const bool dark : {false, true}) {
        QWidget sheet;
        sheet.setPalette(tagTestPalette(dark));
        sheet.setAutoFillBackground(true);
        auto* v = new QVBoxLayout(&sheet);
        auto* presetHost = new QWidget(&sheet);
        auto* presets = new ChipFlowLayout(presetHost, 8);
        for (const TagStylePreset& p : builtInTagPresets(false))
            presets->addWidget(TagChip::fromStyle(p.name, p.style, false, presetHost));
        v->addWidget(new QLabel("Presets", &sheet));
        v->addWidget(presetHost);
        for (const SemanticColor c : {SemanticColor::work, SemanticColor::creative}) {
            auto* host = new QWidget(&sheet);
            auto* row = new ChipFlowLayout(host, 8);
            for (int i = 0; i < 6; ++i) {
                TagStyle s = TagStyle::fromSemantic(c, TagIcon::material("star"));
                s.variant = PillVariant(i);
                s.shape = PillShape(i % 3);
                row->addWidget(TagChip::fromStyle(pillVariantName(s.variant), s, false, host));
                TagChipSpec selected;
                selected.label = pillVariantName(s.variant) + " \u2713";
                selected.style = s;
                selected.selectable = true;
                selected.selected = true;
                selected.count = 7;
                row->addWidget(new TagChip(selected, host));
            }
            v->addWidget(host);
        }
        sheet.resize(720, 300);
        sheet.show();
        QApplication::processEvents();
        tagShot(&sheet, dark ? "tag_chips_dark.png" : "tag_chips_light.png");
    }
}

} // namespace
} // namespace zn::test::tags

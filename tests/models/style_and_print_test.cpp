#include "l10n/s.h"
#include "models/json_read.h"
#include "models/note_style_override.h"
#include "models/print_settings.h"
#include "models/resolved_editor_style.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

TEST(NoteStyleOverride, FromJsonClampsDropsAndRejectsWrongKinds)
{
    EXPECT_FALSE(NoteStyleOverride::fromJson(ordered_json::object()));
    auto bad = NoteStyleOverride::fromJson({{"font_color", "red"}});
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->isEmpty());

    auto o = *NoteStyleOverride::fromJson(ordered_json::parse(R"({
        "font_size": 4, "line_height": 0.5, "page_margin_left_mm": -5, "page_width_mm": 5000,
        "font_color": "#aaBB09", "paper_color": "#aabbcc0", "line_color": "aabbcc",
        "favorite_pack_ids": ["  ", 3, "p1"], "page_paper_preset": "a4", "page_orientation": "landscape",
        "paper_style": 5, "lined": "yes", "decoration_density": "dense"})"));
    EXPECT_EQ(o.fontSize, 8.0);
    EXPECT_EQ(o.lineHeight, 1.0);
    EXPECT_EQ(o.pageMarginLeftMm, 0.0);
    EXPECT_EQ(o.pageWidthMm, 2000.0);
    EXPECT_EQ(o.fontColorHex, "#aaBB09");
    EXPECT_FALSE(o.paperColorHex);
    EXPECT_FALSE(o.lineColorHex);
    EXPECT_EQ(o.favoritePackIds, QStringList{"p1"});
    EXPECT_FALSE(o.pagePaperPreset);
    EXPECT_EQ(o.pageOrientation, "landscape");
    EXPECT_FALSE(o.paperStyle); // lenient: wrong kind is absent
    EXPECT_FALSE(o.lined);
    EXPECT_FALSE(o.decorationDensity);
    EXPECT_FALSE(NoteStyleOverride::fromJson({{"favorite_pack_ids", {" ", ""}}})->favoritePackIds);

    EXPECT_THROW(NoteStyleOverride::fromJson({{"font_family", 3}}), JsonTypeError);
    EXPECT_THROW(NoteStyleOverride::fromJson({{"font_size", "12"}}), JsonTypeError);
}

TEST(NoteStyleOverride, JsonRoundTripKeepsOrder)
{
    NoteStyleOverride o;
    o.pageHeightMm = 300;
    o.fontFamily = "Serif";
    o.favoritePackIds = QStringList{"a", "b"};
    o.lined = true;
    EXPECT_EQ(o.toJson().dump(), R"({"font_family":"Serif","lined":true,"favorite_pack_ids":["a","b"],"page_height_mm":300.0})");
    EXPECT_EQ(NoteStyleOverride::fromJson(o.toJson()), o);
}

TEST(NoteStyleOverride, CanonicalStringAndDiff)
{
    NoteStyleOverride o;
    o.fontSize = 18;
    EXPECT_EQ(o.toCanonicalString(), "|18.0" + QString(22, u'|'));
    EXPECT_EQ(NoteStyleOverride().toCanonicalString(), QString(23, u'|'));

    NoteStyleOverride chosen, base;
    chosen.fontSize = 16.004;
    base.fontSize = 16.0;
    EXPECT_FALSE(NoteStyleOverride::diff(chosen, base));
    chosen.fontSize = 16.02;
    chosen.lined = false;
    auto d = NoteStyleOverride::diff(chosen, base);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fontSize, 16.02);
    EXPECT_EQ(d->lined, false);

    NoteStyleOverride full = chosen;
    full.fontFamily = "F";
    full.textAlign = "center";
    NoteStyleOverride::Clear clear;
    clear.fontFamily = true;
    auto copy = full.copyWith(clear);
    EXPECT_FALSE(copy.fontFamily);
    EXPECT_EQ(copy.textAlign, "center");
}

TEST(ResolveNoteStyle, LevelsPackIdsAndGridPaper)
{
    EditorStyleSettings s;
    s.editorFontFamily = "Global";
    s.editorLined = true;
    s.globalFavoritePackIds = {"p1", "p2"};
    NoteStyleOverride kind, note;
    kind.paperStyle = "dotgrid";
    kind.fontFamily = "Kind";
    kind.favoritePackIds = QStringList{"p2", "p3"};
    note.lined = true;
    note.favoritePackIds = QStringList{"p1", "p4"};
    note.pageMarginTopMm = 10;
    auto r = resolveNoteStyle(s, kind, note);
    EXPECT_EQ(r.fontFamily, "Kind");
    EXPECT_FALSE(r.lined);
    EXPECT_EQ(r.favoritePackIds, QStringList({"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(r.decorationDensity, "unlimited");
    EXPECT_TRUE(r.showDecorations);

    r.pageMarginTopMm = 10;
    r.pageMarginRightMm = 20;
    r.pageMarginBottomMm = 30;
    r.pageMarginLeftMm = 40;
    EXPECT_EQ(r.toAppSettings(s).pageMarginMm, 25.0);
    EXPECT_EQ(resolveNoteStyle(s, std::nullopt, std::nullopt).fontFamily, "Global");
}

TEST(PrintSettings, GeometryAndPresets)
{
    PrintSettings p;
    p.orientation = PrintOrientation::landscape;
    EXPECT_EQ(p.pageSize(), QSizeF(842, 595));
    EXPECT_NEAR(p.contentSize().width(), 698, 1e-9);
    EXPECT_NEAR(p.contentSize().height(), 451, 1e-9);
    EXPECT_NEAR(PageMargins::fromPrintMargin(PrintMargin::narrow).topMm, 12.7, 1e-9);
    EXPECT_TRUE((PageMargins{10, 10.04, 10, 10}).isUniform());
    EXPECT_FALSE((PageMargins{10, 10.05, 10, 10}).isUniform());

    p.customMargins = PageMargins::uniform(5);
    auto q = p.copyWith({.paperSize = PaperSize::a5});
    EXPECT_EQ(q.customMargins, PageMargins::uniform(5));
    auto r = q.copyWith({.clearCustomMargins = true});
    EXPECT_FALSE(r.customMargins);
    EXPECT_EQ(r.effectiveMargins(), PageMargins::fromPrintMargin(PrintMargin::standard));
    EXPECT_EQ(PageMargins{}.toJson().dump(), R"({"topMm":0.0,"rightMm":0.0,"bottomMm":0.0,"leftMm":0.0})");
}

TEST(PaperSize, PresetIdsAndLocaleDefaults)
{
    EXPECT_EQ(paperSizeFromPresetId("A5"), PaperSize::a5);
    EXPECT_EQ(paperSizeFromPresetId("Custom"), PaperSize::a4);
    EXPECT_EQ(paperSizeFromPresetId("x", PaperSize::legal), PaperSize::legal);
    const std::pair<const char*, PaperSize> locales[] = {
        {"en_US", PaperSize::letter}, {"fr-CA", PaperSize::letter}, {"en_GB", PaperSize::a4},
        {"zh_CN", PaperSize::a4},     {"en", PaperSize::a4},
    };
    for (const auto& [name, paper] : locales)
        EXPECT_EQ(paperSizeDefaultForLocale(QString::fromLatin1(name)), paper) << name;
    S::setLanguage("zh_CN");
    EXPECT_EQ(printMarginLabel(PrintMargin::none), QString::fromUtf8("无边距"));
    S::setLanguage("en");
    EXPECT_EQ(printOrientationLabel(PrintOrientation::landscape), "Landscape");
}

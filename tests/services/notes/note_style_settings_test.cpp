#include "config/app_settings.h"
#include "services/notes/note_style_settings.h"

#include <gtest/gtest.h>

namespace zn::test {
namespace {

TEST(NoteStyleSettingsTest, ResolvedStyleIsWrittenBackIntoTheApplicationSettings)
{
    AppSettings settings;
    settings.editorFontFamily = std::nullopt;
    settings.globalFavoritePackIds = {QStringLiteral("p1"), QStringLiteral("p2")};
    settings.kindThemes = {{NoteKind::task, NoteStyleOverride{}}};
    settings.kindThemes[0].second.paperStyle = QStringLiteral("dotgrid");
    settings.kindThemes[0].second.favoritePackIds = QStringList{QStringLiteral("p2"), QStringLiteral("p3")};
    NoteStyleOverride note;
    note.lined = true;
    note.fontSize = 20.0;
    note.pageMarginTopMm = 10;
    note.pageMarginRightMm = 20;
    note.pageMarginBottomMm = 30;
    note.pageMarginLeftMm = 40;
    note.favoritePackIds = QStringList{QStringLiteral("p1"), QStringLiteral("p4")};

    const ResolvedEditorStyle style = resolveNoteStyle(settings, kindThemeOf(settings, NoteKind::task), note);
    EXPECT_FALSE(style.lined); // a dot grid never has lines
    EXPECT_EQ(style.favoritePackIds,
              (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4")}));
    EXPECT_EQ(kindThemeOf(settings, NoteKind::meeting), std::nullopt);

    const AppSettings out = applyResolvedStyle(style, settings);
    EXPECT_EQ(out.editorFontSize, 20.0);
    EXPECT_EQ(out.editorPaperStyle, QStringLiteral("dotgrid"));
    EXPECT_FALSE(out.editorLined);
    EXPECT_DOUBLE_EQ(out.pageMarginMm, 25.0);
    EXPECT_EQ(out.pageMarginLeftMm, 40.0);
    EXPECT_EQ(out.editorFontFamily, std::nullopt);
    // Only style fields change; pack ids stay the settings' own.
    EXPECT_EQ(out.globalFavoritePackIds, settings.globalFavoritePackIds);
    EXPECT_EQ(out.editorLineHeight, settings.editorLineHeight);

    note.fontFamily = QStringLiteral("Serif");
    EXPECT_EQ(applyResolvedStyle(resolveNoteStyle(settings, std::nullopt, note), settings).editorFontFamily,
              std::optional<QString>(QStringLiteral("Serif")));
}

} // namespace
} // namespace zn::test

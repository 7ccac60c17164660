#include "services/notes/note_style_settings.h"

#include "config/app_settings.h"

namespace zn {

EditorStyleSettings editorStyleSettingsOf(const AppSettings& a)
{
    EditorStyleSettings s;
    s.editorFontFamily = a.editorFontFamily.value_or(QString());
    s.editorFontSize = a.editorFontSize;
    s.editorLineHeight = a.editorLineHeight;
    s.editorFontColorHex = a.editorFontColorHex;
    s.editorPaperColorHex = a.editorPaperColorHex;
    s.editorPaperStyle = a.editorPaperStyle;
    s.editorLined = a.editorLined;
    s.editorLineColorHex = a.editorLineColorHex;
    s.editorLineStyle = a.editorLineStyle;
    s.editorLigatures = a.editorLigatures;
    s.editorFirstLineIndent = a.editorFirstLineIndent;
    s.pageSizeMode = a.pageSizeMode;
    s.pagePaperPreset = a.pagePaperPreset;
    s.pageOrientation = a.pageOrientation;
    s.pageMarginTopMm = a.pageMarginTopMm;
    s.pageMarginRightMm = a.pageMarginRightMm;
    s.pageMarginBottomMm = a.pageMarginBottomMm;
    s.pageMarginLeftMm = a.pageMarginLeftMm;
    s.pageMarginMm = a.pageMarginMm;
    s.pageWidthMm = a.pageWidthMm;
    s.pageHeightMm = a.pageHeightMm;
    s.globalFavoritePackIds = a.globalFavoritePackIds;
    return s;
}

std::optional<NoteStyleOverride> kindThemeOf(const AppSettings& settings, NoteKind kind)
{
    for (const auto& [k, style] : settings.kindThemes)
        if (k == kind)
            return style;
    return std::nullopt;
}

ResolvedEditorStyle resolveNoteStyle(const AppSettings& settings, const std::optional<NoteStyleOverride>& kindOverride,
                                     const std::optional<NoteStyleOverride>& noteOverride)
{
    return resolveNoteStyle(editorStyleSettingsOf(settings), kindOverride, noteOverride);
}

AppSettings applyResolvedStyle(const ResolvedEditorStyle& style, const AppSettings& settings)
{
    const EditorStyleSettings s = style.toAppSettings(editorStyleSettingsOf(settings));
    AppSettings out = settings;
    // An unset family that resolved to nothing stays unset (the system font).
    out.editorFontFamily = s.editorFontFamily.isEmpty() && !settings.editorFontFamily
        ? std::nullopt
        : std::optional<QString>(s.editorFontFamily);
    out.editorFontSize = s.editorFontSize;
    out.editorLineHeight = s.editorLineHeight;
    out.editorFontColorHex = s.editorFontColorHex;
    out.editorPaperColorHex = s.editorPaperColorHex;
    out.editorPaperStyle = s.editorPaperStyle;
    out.editorLined = s.editorLined;
    out.editorLineColorHex = s.editorLineColorHex;
    out.editorLineStyle = s.editorLineStyle;
    out.editorLigatures = s.editorLigatures;
    out.editorFirstLineIndent = s.editorFirstLineIndent;
    out.pageSizeMode = s.pageSizeMode;
    out.pagePaperPreset = s.pagePaperPreset;
    out.pageOrientation = s.pageOrientation;
    out.pageMarginTopMm = s.pageMarginTopMm;
    out.pageMarginRightMm = s.pageMarginRightMm;
    out.pageMarginBottomMm = s.pageMarginBottomMm;
    out.pageMarginLeftMm = s.pageMarginLeftMm;
    out.pageMarginMm = s.pageMarginMm;
    out.pageWidthMm = s.pageWidthMm;
    out.pageHeightMm = s.pageHeightMm;
    return out;
}

} // namespace zn

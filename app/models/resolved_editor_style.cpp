#include "models/resolved_editor_style.h"

namespace zn {

namespace {

template <typename T>
T firstSet(const std::optional<NoteStyleOverride>& note, const std::optional<NoteStyleOverride>& kind,
           std::optional<T> NoteStyleOverride::*field, const T& fallback)
{
    if (note && (*note).*field)
        return *((*note).*field);
    if (kind && (*kind).*field)
        return *((*kind).*field);
    return fallback;
}

} // namespace

ResolvedEditorStyle resolveNoteStyle(const EditorStyleSettings& s, const std::optional<NoteStyleOverride>& kind,
                                     const std::optional<NoteStyleOverride>& note)
{
    using O = NoteStyleOverride;
    ResolvedEditorStyle r;
    r.fontFamily = firstSet(note, kind, &O::fontFamily, s.editorFontFamily);
    r.fontSize = firstSet(note, kind, &O::fontSize, s.editorFontSize);
    r.lineHeight = firstSet(note, kind, &O::lineHeight, s.editorLineHeight);
    r.fontColorHex = firstSet(note, kind, &O::fontColorHex, s.editorFontColorHex);
    r.paperColorHex = firstSet(note, kind, &O::paperColorHex, s.editorPaperColorHex);
    r.paperStyle = firstSet(note, kind, &O::paperStyle, s.editorPaperStyle);
    r.lined = firstSet(note, kind, &O::lined, s.editorLined);
    r.lineColorHex = firstSet(note, kind, &O::lineColorHex, s.editorLineColorHex);
    r.lineStyle = firstSet(note, kind, &O::lineStyle, s.editorLineStyle);
    r.ligature = firstSet(note, kind, &O::ligature, s.editorLigatures);
    r.firstLineIndent = firstSet(note, kind, &O::firstLineIndent, s.editorFirstLineIndent);
    r.showDecorations = firstSet(note, kind, &O::showDecorations, true);
    r.decorationDensity = firstSet(note, kind, &O::decorationDensity, QStringLiteral("unlimited"));
    r.pageSizeMode = firstSet(note, kind, &O::pageSizeMode, s.pageSizeMode);
    r.pagePaperPreset = firstSet(note, kind, &O::pagePaperPreset, s.pagePaperPreset);
    r.pageOrientation = firstSet(note, kind, &O::pageOrientation, s.pageOrientation);
    r.pageMarginTopMm = firstSet(note, kind, &O::pageMarginTopMm, s.pageMarginTopMm);
    r.pageMarginRightMm = firstSet(note, kind, &O::pageMarginRightMm, s.pageMarginRightMm);
    r.pageMarginBottomMm = firstSet(note, kind, &O::pageMarginBottomMm, s.pageMarginBottomMm);
    r.pageMarginLeftMm = firstSet(note, kind, &O::pageMarginLeftMm, s.pageMarginLeftMm);
    r.pageWidthMm = firstSet(note, kind, &O::pageWidthMm, s.pageWidthMm);
    r.pageHeightMm = firstSet(note, kind, &O::pageHeightMm, s.pageHeightMm);
    // Grid papers carry their own lines.
    if (r.paperStyle == QLatin1String("grid") || r.paperStyle == QLatin1String("dotgrid"))
        r.lined = false;

    auto add = [&](const QStringList& ids) {
        for (const auto& id : ids)
            if (!r.favoritePackIds.contains(id))
                r.favoritePackIds.append(id);
    };
    add(s.globalFavoritePackIds);
    if (kind && kind->favoritePackIds)
        add(*kind->favoritePackIds);
    if (note && note->favoritePackIds)
        add(*note->favoritePackIds);
    return r;
}

EditorStyleSettings ResolvedEditorStyle::toAppSettings(const EditorStyleSettings& settings) const
{
    EditorStyleSettings s = settings;
    s.editorFontFamily = fontFamily;
    s.editorFontSize = fontSize;
    s.editorLineHeight = lineHeight;
    s.editorFontColorHex = fontColorHex;
    s.editorPaperColorHex = paperColorHex;
    s.editorPaperStyle = paperStyle;
    s.editorLined = lined;
    s.editorLineColorHex = lineColorHex;
    s.editorLineStyle = lineStyle;
    s.editorLigatures = ligature;
    s.editorFirstLineIndent = firstLineIndent;
    s.pageSizeMode = pageSizeMode;
    s.pagePaperPreset = pagePaperPreset;
    s.pageOrientation = pageOrientation;
    s.pageMarginTopMm = pageMarginTopMm;
    s.pageMarginRightMm = pageMarginRightMm;
    s.pageMarginBottomMm = pageMarginBottomMm;
    s.pageMarginLeftMm = pageMarginLeftMm;
    s.pageMarginMm = (pageMarginTopMm + pageMarginRightMm + pageMarginBottomMm + pageMarginLeftMm) / 4.0;
    s.pageWidthMm = pageWidthMm;
    s.pageHeightMm = pageHeightMm;
    return s;
}

} // namespace zn

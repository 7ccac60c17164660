#pragma once
#include "models/note_style_override.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zn {

// The application-settings fields a note's style falls back to. The settings record fills
// this from its editor and page fields; the resolved style writes the same fields back.
struct EditorStyleSettings {
    QString editorFontFamily;
    double editorFontSize = 16.0;
    double editorLineHeight = 1.6;
    QString editorFontColorHex;
    QString editorPaperColorHex;
    QString editorPaperStyle;
    bool editorLined = false;
    QString editorLineColorHex;
    QString editorLineStyle;
    bool editorLigatures = true;
    bool editorFirstLineIndent = false;
    QString pageSizeMode;
    QString pagePaperPreset;
    QString pageOrientation;
    double pageMarginTopMm = 0;
    double pageMarginRightMm = 0;
    double pageMarginBottomMm = 0;
    double pageMarginLeftMm = 0;
    double pageMarginMm = 0;
    double pageWidthMm = 0;
    double pageHeightMm = 0;
    QStringList globalFavoritePackIds;

    bool operator==(const EditorStyleSettings&) const = default;
};

// The style a note is shown with, merged note override → kind override → settings.
struct ResolvedEditorStyle {
    QString fontFamily;
    double fontSize = 0;
    double lineHeight = 0;
    QString fontColorHex;
    QString paperColorHex;
    QString paperStyle;
    bool lined = false;
    QString lineColorHex;
    QString lineStyle;
    bool ligature = true;
    bool firstLineIndent = false;
    bool showDecorations = true;
    QString decorationDensity;
    QStringList favoritePackIds; // accumulated over the levels, first occurrence kept
    QString pageSizeMode;
    QString pagePaperPreset;
    QString pageOrientation;
    double pageMarginTopMm = 0;
    double pageMarginRightMm = 0;
    double pageMarginBottomMm = 0;
    double pageMarginLeftMm = 0;
    double pageWidthMm = 0;
    double pageHeightMm = 0;

    // A copy of the settings with the resolved values written in; pageMarginMm becomes the
    // mean of the four margins. Decorations and pack ids stay in this record.
    EditorStyleSettings toAppSettings(const EditorStyleSettings& settings) const;

    bool operator==(const ResolvedEditorStyle&) const = default;
};

ResolvedEditorStyle resolveNoteStyle(const EditorStyleSettings& settings,
                                     const std::optional<NoteStyleOverride>& kindOverride,
                                     const std::optional<NoteStyleOverride>& noteOverride);

} // namespace zn

#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// The optional style of a note or a note kind; an unset field defers to the next level
// (note, then kind, then the application settings). Immutable by convention: change by copy.
struct NoteStyleOverride {
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    std::optional<double> lineHeight;
    std::optional<QString> fontColorHex;
    std::optional<QString> paperColorHex;
    std::optional<QString> paperStyle;
    std::optional<bool> lined;
    std::optional<QString> lineColorHex;
    std::optional<QString> lineStyle;
    std::optional<bool> ligature;
    std::optional<QString> textAlign;
    std::optional<bool> firstLineIndent;
    std::optional<bool> showDecorations;
    std::optional<QString> decorationDensity;
    std::optional<QStringList> favoritePackIds; // an empty list counts as unset
    std::optional<QString> pageSizeMode;
    std::optional<QString> pagePaperPreset;
    std::optional<QString> pageOrientation;
    std::optional<double> pageMarginTopMm;
    std::optional<double> pageMarginRightMm;
    std::optional<double> pageMarginBottomMm;
    std::optional<double> pageMarginLeftMm;
    std::optional<double> pageWidthMm;
    std::optional<double> pageHeightMm;

    // Fields a copy can reset; each flag clears one.
    struct Clear {
        bool fontFamily = false, fontSize = false, lineHeight = false, fontColorHex = false,
             paperColorHex = false, paperStyle = false, lined = false, lineColorHex = false,
             lineStyle = false, ligature = false, textAlign = false;
    };

    bool isEmpty() const;
    NoteStyleOverride copyWith(const Clear& clear) const;

    nlohmann::ordered_json toJson() const;
    // Nothing for a null or empty object. Out-of-range numbers are clamped and unknown
    // choices dropped; a strict key of the wrong kind throws JsonTypeError.
    static std::optional<NoteStyleOverride> fromJson(const nlohmann::ordered_json& obj);

    // The chosen values that differ from their baselines (doubles by 0.01 or more); nothing
    // when none differ.
    static std::optional<NoteStyleOverride> diff(const NoteStyleOverride& chosen, const NoteStyleOverride& baseline);

    // Equal strings mean the same override.
    QString toCanonicalString() const;

    bool operator==(const NoteStyleOverride&) const = default;
};

// The level the style editor works on.
enum class StyleScope { global, kind, note };

} // namespace zn

#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

// How a note's header is laid out; stored by name in the note's header preset.
enum class HeaderStyle { defaultStyle, minimal, classic, magazine, newspaper, academic, creative };
// How much room the header leaves above the title (an application setting, by name).
enum class HeaderDensity { compact, comfortable, expanded };
enum class MetaDisplayMode { always, hoverFadeIn };

// Which optional parts a style carries.
struct HeaderStyleMeta {
    HeaderStyle style = HeaderStyle::defaultStyle;
    QString id;
    QString labelKey;
    MetaDisplayMode metaDisplayMode = MetaDisplayMode::always;
    QStringList fieldKeys;
    bool hasSubtitle = false;
    bool hasAuthorLine = false;
    bool hasAbstract = false;
    bool hasCoverImage = false;
};

QString headerStyleId(HeaderStyle style);
// None for absent or empty text; the style of that exact name; the default style otherwise.
std::optional<HeaderStyle> headerStyleFromId(const std::optional<QString>& id);
// The note's style: its stored preset, the default style when there is none or it is unknown.
HeaderStyle headerStyleOfPreset(const std::optional<QString>& presetId);
// Comfortable for empty or unknown text.
HeaderDensity headerDensityFromId(const QString& id);
const HeaderStyleMeta& headerStyleMeta(HeaderStyle style);
// The styles offered to the user, in menu order (all but creative).
QList<HeaderStyle> availableHeaderStyles();
// The space above the title for a density, a style and the width of the view.
double calculateHeaderTopMargin(HeaderDensity density, HeaderStyle style, double viewportWidth);

} // namespace zn

#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zn {

// Colours of the editor's popups, taken from the note's paper colour, and the colour
// names, rows and recent lists of the colour menus. Pure functions.

// A paper hex read strictly: empty gives the fallback; one leading "#" is removed; six
// digits are made opaque; another length gives opaque white; a non-hex digit the fallback.
QColor popupColorFromHex(const QString& hex, const QColor& fallback);
// A hex read leniently (trimmed, every "#" removed, six digits made opaque, any other
// length parsed as it is); unreadable text gives opaque white.
QColor popupColorFromHexLoose(const QString& hex);
// Black on light paper, white on dark paper; without paper the host's text colour (black
// when that is empty too).
QColor popupInkFor(const QString& paperHex, const QString& fontColorHex);
// The popup's panel colour: the paper when given, else the theme's colour.
QColor popupPaperOr(const QString& paperHex, const QColor& themeColor);

// The label of a colour name ("yellow" -> "Yellow" / "黄色"); other texts unchanged.
QString colorLabelFor(const QString& name);
// (hex without "#", label) for each key the palette holds, in the order of keys.
struct ColorSwatchSpec {
    QString hex;
    QString label;
};
std::vector<ColorSwatchSpec> buildColorRow(bool highlight, const QStringList& keys);
// The tooltip of a recent colour: its highlight name, else its text-colour name, else the hex.
QString recentColorLabel(const QString& hex);
// Moves hex to the front of a recent list, keeping at most three.
void pushRecentColorHex(QStringList& list, const QString& hex);

QStringList highlightWarmKeys();
QStringList highlightCoolKeys();
QStringList textColorWarmKeys();
QStringList textColorCoolKeys();

} // namespace zn

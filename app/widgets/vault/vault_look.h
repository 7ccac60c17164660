#pragma once
#include <QColor>
#include <QString>

class QHBoxLayout;
class QIcon;
class QWidget;

namespace zn {

// Colours and style sheets the vault screens share: the brand accent on the theme's
// surfaces, light or dark as the widget's palette says.
struct VaultLook {
    static constexpr quint32 kAccent = 0xFF5B7553;

    bool dark = false;
    QColor accent, onAccent, surface, card, text, muted, error, success, border;

    static VaultLook of(const QWidget* widget);
    static VaultLook forDark(bool dark);

    QString primaryButtonSheet() const;  // filled in the accent
    QString secondaryButtonSheet() const; // outlined
    QString linkButtonSheet() const;      // flat, accent text readable on the surface
    QString fieldSheet() const;
    QString cardSheet(const QString& objectName) const;
};

// A small icon drawn from one glyph of the interface font, for places where the icon
// theme may have nothing.
QIcon glyphIcon(const QString& glyph, const QColor& colour, int size = 18);

// Line icons drawn with the painter, so they show whatever fonts the system has.
enum class VaultIcon { lock, lockOpen, key, shield, folder, warning };
QIcon vaultIcon(VaultIcon kind, const QColor& colour, int size = 18);
// A dialog's title in its large type, after the icon.
QHBoxLayout* iconTitleRow(VaultIcon icon, const QString& title, const QColor& colour, QWidget* parent);

} // namespace zn

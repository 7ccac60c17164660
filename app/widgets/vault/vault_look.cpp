#include "widgets/vault/vault_look.h"
#include "utils/css_color.h"

#include "theme/theme_config.h"
#include "utils/color_utils.h"
#include "utils/on_color.h"

#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace zn {


VaultLook VaultLook::forDark(bool dark)
{
    const KXThemeData theme = dark ? KXTheme::getDarkTheme(kAccent) : KXTheme::getLightTheme(kAccent);
    const ColorScheme& s = theme.scheme;
    VaultLook l;
    l.dark = dark;
    l.accent = QColor::fromRgba(kAccent);
    l.onAccent = QColor::fromRgba(KXonColor(kAccent, s.surface));
    l.surface = QColor::fromRgba(s.surface);
    l.card = QColor::fromRgba(dark ? s.surfaceContainer : s.surfaceContainerLowest);
    l.text = QColor::fromRgba(s.onSurface);
    l.muted = QColor::fromRgba(s.onSurfaceVariant);
    l.error = QColor::fromRgba(s.error);
    l.success = QColor::fromRgba(KXreadableTint(0xFF2E7D32, s.surface));
    l.border = QColor::fromRgba(s.outlineVariant);
    return l;
}

VaultLook VaultLook::of(const QWidget* widget)
{
    const QColor window = widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white);
    return forDark(window.lightness() < 128);
}

QString VaultLook::primaryButtonSheet() const
{
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;padding:8px 16px;font-weight:600}"
                          "QPushButton:hover{background:%3}"
                          "QPushButton:disabled{background:%4;color:%5}")
        .arg(cssHexArgb(accent), cssHexArgb(onAccent), cssHexArgb(accent.lighter(110)), cssHexArgb(border), cssHexArgb(muted));
}

QString VaultLook::secondaryButtonSheet() const
{
    return QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:10px;padding:8px 16px}"
                          "QPushButton:hover{background:%3}"
                          "QPushButton:disabled{color:%4}")
        .arg(cssHexArgb(text), cssHexArgb(border), cssHexArgb(QColor::fromRgba(KXwithOpacity(accent.rgba(), 0.10))), cssHexArgb(muted));
}

QString VaultLook::linkButtonSheet() const
{
    const QColor ink = QColor::fromRgba(KXreadableTint(accent.rgba(), surface.rgba(), 4.5, true));
    return QStringLiteral("QPushButton{background:transparent;color:%1;border:none;padding:4px 8px}"
                          "QPushButton:hover{text-decoration:underline}"
                          "QPushButton:disabled{color:%2}")
        .arg(cssHexArgb(ink), cssHexArgb(muted));
}

QString VaultLook::fieldSheet() const
{
    return QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:8px 10px}"
                          "QLineEdit:focus{border:1.5px solid %4}")
        .arg(cssHexArgb(card), cssHexArgb(text), cssHexArgb(border), cssHexArgb(QColor::fromRgba(KXwithOpacity(accent.rgba(), 0.5))));
}

QIcon glyphIcon(const QString& glyph, const QColor& colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    f.setPixelSize(int(size * 0.8));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    p.end();
    return QIcon(pixmap);
}

QString VaultLook::cardSheet(const QString& objectName) const
{
    return QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:14px}")
        .arg(objectName, cssHexArgb(card), cssHexArgb(border));
}

} // namespace zn

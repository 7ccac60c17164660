#include "widgets/vault/vault_look.h"
#include "utils/css_color.h"

#include "theme/theme_config.h"
#include "utils/color_utils.h"
#include "utils/on_color.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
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

QIcon vaultIcon(VaultIcon kind, const QColor& colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPen pen(colour, std::max(1.2, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case VaultIcon::lock:
    case VaultIcon::lockOpen: {
        const QRectF body(s * 0.2, s * 0.45, s * 0.6, s * 0.45);
        p.drawRoundedRect(body, s * 0.08, s * 0.08);
        QPainterPath shackle;
        const double right = kind == VaultIcon::lock ? s * 0.68 : s * 0.68;
        shackle.moveTo(s * 0.32, s * 0.45);
        shackle.lineTo(s * 0.32, s * 0.3);
        shackle.arcTo(QRectF(s * 0.32, s * 0.1, s * 0.36, s * 0.36), 180, -180);
        shackle.lineTo(right, kind == VaultIcon::lock ? s * 0.45 : s * 0.3);
        p.drawPath(shackle);
        p.drawLine(QPointF(s * 0.5, s * 0.6), QPointF(s * 0.5, s * 0.72));
        break;
    }
    case VaultIcon::key:
        p.drawEllipse(QRectF(s * 0.12, s * 0.3, s * 0.36, s * 0.36));
        p.drawLine(QPointF(s * 0.48, s * 0.48), QPointF(s * 0.9, s * 0.48));
        p.drawLine(QPointF(s * 0.78, s * 0.48), QPointF(s * 0.78, s * 0.64));
        p.drawLine(QPointF(s * 0.66, s * 0.48), QPointF(s * 0.66, s * 0.6));
        break;
    case VaultIcon::shield: {
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.1);
        shield.lineTo(s * 0.85, s * 0.22);
        shield.cubicTo(s * 0.85, s * 0.6, s * 0.7, s * 0.8, s * 0.5, s * 0.92);
        shield.cubicTo(s * 0.3, s * 0.8, s * 0.15, s * 0.6, s * 0.15, s * 0.22);
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    case VaultIcon::folder: {
        QPainterPath folder;
        folder.moveTo(s * 0.1, s * 0.25);
        folder.lineTo(s * 0.4, s * 0.25);
        folder.lineTo(s * 0.48, s * 0.34);
        folder.lineTo(s * 0.9, s * 0.34);
        folder.lineTo(s * 0.9, s * 0.8);
        folder.lineTo(s * 0.1, s * 0.8);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case VaultIcon::warning: {
        QPainterPath triangle;
        triangle.moveTo(s * 0.5, s * 0.1);
        triangle.lineTo(s * 0.92, s * 0.88);
        triangle.lineTo(s * 0.08, s * 0.88);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(s * 0.5, s * 0.38), QPointF(s * 0.5, s * 0.62));
        p.drawPoint(QPointF(s * 0.5, s * 0.75));
        break;
    }
    }
    p.end();
    return QIcon(pixmap);
}

QHBoxLayout* iconTitleRow(VaultIcon icon, const QString& title, const QColor& colour, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* mark = new QLabel(parent);
    mark->setPixmap(vaultIcon(icon, colour, 22).pixmap(22, 22));
    row->addWidget(mark);
    auto* text = new QLabel(title, parent);
    text->setObjectName(QStringLiteral("dialogTitle"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600"));
    row->addWidget(text, 1);
    return row;
}

QString VaultLook::cardSheet(const QString& objectName) const
{
    return QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:14px}")
        .arg(objectName, cssHexArgb(card), cssHexArgb(border));
}

} // namespace zn

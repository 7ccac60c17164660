#include "main/theme_applier.h"

#include "utils/color_utils.h"

#include <QColor>

namespace zn {
namespace {

QColor c(quint32 argb) { return QColor::fromRgba(argb); }

QString css(quint32 argb)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(argb >> 16 & 255).arg(argb >> 8 & 255).arg(argb & 255)
        .arg(QString::number((argb >> 24) / 255.0, 'f', 3));
}

} // namespace

QPalette themePalette(const KXThemeData& t)
{
    const ColorScheme& s = t.scheme;
    QPalette p;
    p.setColor(QPalette::Window, c(s.surface));
    p.setColor(QPalette::WindowText, c(t.textColor));
    p.setColor(QPalette::Base, c(s.surfaceContainerLowest));
    p.setColor(QPalette::AlternateBase, c(s.surfaceContainerLow));
    p.setColor(QPalette::Text, c(t.textColor));
    p.setColor(QPalette::PlaceholderText, c(KXalphaBlend(t.input.hint, s.surface)));
    p.setColor(QPalette::Button, c(s.surfaceContainer));
    p.setColor(QPalette::ButtonText, c(t.textColor));
    p.setColor(QPalette::BrightText, c(s.error));
    p.setColor(QPalette::Highlight, c(s.primary));
    p.setColor(QPalette::HighlightedText, c(KXalphaBlend(s.onPrimary, s.primary)));
    p.setColor(QPalette::Link, c(s.primary));
    p.setColor(QPalette::ToolTipBase, c(s.surfaceContainerHighest));
    p.setColor(QPalette::ToolTipText, c(t.textColor));
    p.setColor(QPalette::Mid, c(KXalphaBlend(s.outline, s.surface)));
    p.setColor(QPalette::Midlight, c(KXalphaBlend(s.outlineVariant, s.surface)));
    const QColor disabled = c(KXalphaBlend(KXwithOpacity(t.textColor, 0.38), s.surface));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QString themeStyleSheet(const KXThemeData& t)
{
    const ColorScheme& s = t.scheme;
    QString out;
    // A style sheet turns off palette-based background filling, so the root surfaces are named here.
    out += QStringLiteral("QWidget#NotesApp, QWidget#HomeScreen { background: %1; }\n").arg(css(s.surface));
    // Re-applying a style sheet re-resolves fonts, so the families are named here as well.
    QStringList quoted;
    for (const QString& family : t.fontFamilies)
        quoted << QLatin1Char('"') + family + QLatin1Char('"');
    out += QStringLiteral("QWidget { font-family: %1; }\n").arg(quoted.join(QStringLiteral(", ")));
    out += QStringLiteral("QFrame[kxCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: %3px; margin: %4px %5px; }\n")
               .arg(css(t.card.fill), css(t.card.border)).arg(t.card.radius).arg(t.card.marginV).arg(t.card.marginH);
    out += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox { background: %1; border: 1.5px solid transparent;"
                          " border-radius: %2px; padding: %3px %4px; color: %5; }\n")
               .arg(css(t.input.fill)).arg(t.input.radius).arg(t.input.padV / 2).arg(t.input.padH / 2).arg(css(t.textColor));
    out += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus { border: %1px solid %2; }\n")
               .arg(t.input.focusedWidth).arg(css(t.input.focusedBorder));
    out += QStringLiteral("QListView::item, QTreeView::item { border-radius: %1px; padding: %2px %3px; color: %4; }\n")
               .arg(t.listRow.radius).arg(t.listRow.padV).arg(t.listRow.padH).arg(css(t.listRow.text));
    out += QStringLiteral("QListView::item:selected, QTreeView::item:selected { background: %1; color: %2; }\n")
               .arg(css(t.listRow.selectedFill), css(t.listRow.selectedContent));
    out += QStringLiteral("QFrame[kxSnackBar=\"true\"] { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; }\n")
               .arg(css(t.snackBar.background), css(t.snackBar.text), css(t.snackBar.border)).arg(t.snackBar.radius);
    out += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 8px; }\n")
               .arg(css(s.surfaceContainerHighest), css(t.textColor), css(s.outlineVariant));
    // Check boxes draw their own box: the default one takes its outline from the window
    // colour, which all but vanishes on a dark surface.
    const bool lightCheck = QColor::fromRgba(s.onPrimary).lightness() >= 128;
    out += QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; border: 1.5px solid %1; border-radius: 3px; background: %2; }\n"
                          "QCheckBox::indicator:hover { border-color: %3; }\n"
                          "QCheckBox::indicator:checked, QCheckBox::indicator:indeterminate { background: %3; border-color: %3; }\n"
                          "QCheckBox::indicator:checked { image: url(:/theme/icons/%4.svg); }\n"
                          "QCheckBox::indicator:disabled { border-color: %5; background: transparent; }\n"
                          "QCheckBox::indicator:checked:disabled { background: %5; }\n")
               .arg(css(s.outline), css(s.surfaceContainerLowest), css(s.primary),
                    lightCheck ? QStringLiteral("check_light") : QStringLiteral("check_dark"),
                    css(KXwithOpacity(t.textColor, 0.38)));
    // Scrollbars: a thin rounded thumb, stronger while hovered and while dragged.
    const int track = int(t.scrollbar.thickness + 2 * t.scrollbar.margin);
    out += QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: %2px; }\n"
                          "QScrollBar:horizontal { height: %1px; background: transparent; margin: %2px; }\n")
               .arg(track).arg(t.scrollbar.margin);
    out += QStringLiteral("QScrollBar::handle { background: %1; border-radius: %2px; min-height: %3px; min-width: %3px; }\n"
                          "QScrollBar::handle:hover { background: %4; }\n"
                          "QScrollBar::handle:pressed { background: %5; }\n"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
               .arg(css(t.scrollbarThumb(false, false))).arg(t.scrollbar.radius).arg(t.scrollbar.minThumbLength)
               .arg(css(t.scrollbarThumb(false, true)), css(t.scrollbarThumb(true, true)));
    return out;
}

QFont themeFont(const KXThemeData& t, const QFont& base)
{
    QFont f = base;
    QStringList families = t.fontFamilies;
    families.append(base.families());
    f.setFamilies(families);
    return f;
}

} // namespace zn

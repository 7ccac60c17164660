#include "widgets/rich_editor/note_theme_data.h"
#include "utils/css_color.h"

namespace zn {

namespace {

QColor at(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}


} // namespace

NoteThemeData NoteThemeData::generate(const QPalette& appPalette, const QFont& appFont, const QString& fontFamily,
                                      const QColor& ink, const QColor& paper)
{
    NoteThemeData t;
    t.palette = appPalette;
    QPalette& p = t.palette;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, Qt::transparent);
        p.setColor(group, QPalette::Base, Qt::transparent);
        p.setColor(group, QPalette::AlternateBase, Qt::transparent);
        p.setColor(group, QPalette::Button, Qt::transparent);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, paper);
        p.setColor(group, QPalette::Highlight, at(ink, 0.30));
        p.setColor(group, QPalette::HighlightedText, ink);
        p.setColor(group, QPalette::PlaceholderText, at(ink, 0.50));
        p.setColor(group, QPalette::ToolTipBase, paper);
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::Link, ink);
    }
    t.font = appFont;
    if (!fontFamily.trimmed().isEmpty())
        t.font.setFamily(fontFamily);
    const QString family = fontFamily.trimmed().isEmpty() ? appFont.family() : fontFamily;
    t.styleSheet =
        QStringLiteral(
            "QLineEdit, QTextEdit { background: transparent; color: %1; border: none; border-bottom: 1px solid %2;"
            " border-top-left-radius: 4px; border-top-right-radius: 4px; selection-background-color: %3;"
            " font-family: \"%7\"; }"
            "QLineEdit:focus, QTextEdit:focus { border-bottom: 1px solid %1; }"
            "QListView, QListWidget { background: transparent; color: %1; }"
            "QListView::item:selected, QListWidget::item:selected { background: %4; color: %1; }"
            "QToolTip { background: %5; color: %1; border: 1px solid %6; border-radius: 6px; padding: 6px 10px;"
            " font-size: 12px; font-weight: 500; font-family: \"%7\"; }")
            .arg(cssRgba(ink), cssRgba(at(ink, 0.20)), cssRgba(at(ink, 0.30)), cssRgba(at(ink, 0.10)), cssRgba(paper), cssRgba(at(ink, 0.15)),
                 family);
    return t;
}

} // namespace zn

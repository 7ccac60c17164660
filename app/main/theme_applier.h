#pragma once
#include "theme/theme_config.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace zn {

// Turns the theme into what Qt Widgets understand: a palette for the standard roles and
// a style sheet for the component looks (cards, inputs, list rows, scrollbars, toasts).
QPalette themePalette(const KXThemeData& theme);
QString themeStyleSheet(const KXThemeData& theme);
// The interface font: the theme's families in order, falling back to the system's.
QFont themeFont(const KXThemeData& theme, const QFont& base);

} // namespace zn

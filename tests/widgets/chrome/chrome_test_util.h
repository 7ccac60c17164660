#pragma once
// keyClick comes from the editor tests' input helpers, so a batch holding both compiles.
#include "widgets/rich_editor/ui_events.h"

#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace zn::test {

// Gives the window the program's light or dark palette and style sheet.
void applyTheme(QWidget* window, bool dark);
// Saves the widget's look to /tmp/chrome_shots/<name>.png for a look by eye.
void saveShot(QWidget* widget, const QString& name);
// A left click (press and release) at `at` (the centre by default), through the event
// filters, as a user's click arrives.
void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);
// Lets queued calls and short animations run.
void settle(int ms = 0);

} // namespace zn::test

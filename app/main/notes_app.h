#pragma once
#include "main/appearance.h"

#include <QWidget>

class QLabel;

namespace zn {

// The root view of the main window. Owns the interface-wide appearance (theme mode,
// seed and highlight colours) and builds the shell around the home screen.
// Changes apply at once and are announced through appearanceChanged().
class NotesApp : public QWidget {
    Q_OBJECT
public:
    explicit NotesApp(QWidget* parent = nullptr);

    ThemeMode themeMode() const { return _themeMode; }
    quint32 seedColor() const { return _seed; }
    quint32 highlightColor() const { return _highlight; }
    // True when the shell paints dark (dark mode, or system mode on a dark desktop).
    bool isDark() const;

    void toggleThemeMode();
    void setThemeMode(ThemeMode mode);
    void pickSeed(quint32 argb);
    void pickHighlight(quint32 argb);

Q_SIGNALS:
    void appearanceChanged();

private:
    void rebuildAppearance();

    ThemeMode _themeMode = ThemeMode::system;
    quint32 _seed = kDefaultSeedColor;
    quint32 _highlight = kDefaultHighlightColor;
    QWidget* _home = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
};

} // namespace zn

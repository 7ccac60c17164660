#pragma once
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace zn {

// The colour panel of the selection toolbar and of the context menu's Format submenu: the
// recent colours (when there are any), the warm row, the cool row and the clear button.
// A swatch calls onApply with its hex (six digits, no "#"); the clear button with none.
// Swatches are buttons named "swatch-<HEX>" (recent ones "recent-<HEX>"), the clear button
// "swatch-clear"; they take no keyboard focus, so the editor keeps its selection.
class ColorSubmenu : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool highlight = true; // the highlight palette, else the text colour palette
        QStringList recentHexes;
        std::optional<QString> activeHex;
        QColor ink = Qt::black;
        QColor paper = Qt::white;
        int swatchSize = 24;
        std::function<void(std::optional<QString> hex)> onApply;
    };
    explicit ColorSubmenu(Options options, QWidget* parent = nullptr);

private:
    QWidget* swatch(const QString& hex, const QString& label, const QString& name);
    QWidget* clearButton();

    Options _options;
};

} // namespace zn

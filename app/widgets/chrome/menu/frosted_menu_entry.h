#pragma once
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace zn {

// One row of a frosted pop-up menu. `value` is what choosing the row answers (an invalid
// QVariant answers nothing, like a dismissal). `icon` is a glyph name from chromeGlyph().
struct FrostedMenuEntry {
    QVariant value;
    QString label;
    QString icon;
    bool enabled = true;
    bool checked = false;
    std::optional<quint32> color;
    std::optional<quint32> iconColor;
    std::optional<QString> shortcut;
    std::optional<QString> tooltip; // e.g. why a disabled entry cannot be chosen
    // A non-selectable custom view shown instead of a label row.
    std::function<QWidget*(QWidget* parent)> child;
    // An interactive custom row; it may close the menu with a value through `close`.
    std::function<QWidget*(QWidget* parent, std::function<void(QVariant)> close)> builder;
    bool isDivider = false;
    bool isHeader = false;

    static FrostedMenuEntry item(QVariant value, QString label, QString icon = {})
    {
        FrostedMenuEntry e;
        e.value = std::move(value);
        e.label = std::move(label);
        e.icon = std::move(icon);
        return e;
    }
    static FrostedMenuEntry divider()
    {
        FrostedMenuEntry e;
        e.enabled = false;
        e.isDivider = true;
        return e;
    }
    static FrostedMenuEntry header(QString label, QString icon = {})
    {
        FrostedMenuEntry e;
        e.label = std::move(label);
        e.icon = std::move(icon);
        e.enabled = false;
        e.isHeader = true;
        return e;
    }
    bool selectable() const { return enabled && !isDivider && !isHeader && !child && !builder; }
};

} // namespace zn

#include "widgets/commands/command_shortcuts.h"

#include <QShortcut>
#include <QWidget>

namespace zn {

QList<QShortcut*> installCommandShortcuts(QWidget* host, const CommandRegistry& registry,
                                          const QList<QShortcut*>& previous)
{
    qDeleteAll(previous);
    QList<QShortcut*> out;
    for (const auto& [activator, handler] : registry.buildShortcutBindings()) {
        auto* shortcut = new QShortcut(activator.toKeySequence(), host);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated, host, [handler = handler] { handler(); });
        out << shortcut;
    }
    return out;
}

} // namespace zn

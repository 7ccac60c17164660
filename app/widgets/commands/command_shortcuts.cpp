#include "widgets/commands/command_shortcuts.h"

#include "core/commands/command_bindings.h"

#include <QShortcut>
#include <QWidget>

#include <set>

namespace zn {

QList<QShortcut*> installCommandShortcuts(QWidget* host, const CommandRegistry& registry,
                                          const QList<QShortcut*>& previous)
{
    qDeleteAll(previous);
    // The editor context's keys belong to the focused editor, which performs them itself;
    // as window shortcuts they would also take Tab and formatting keys from other fields.
    std::set<KeyActivator> editorKeys;
    for (const QString& id : CommandBindingContext::editorContextIds())
        if (const CommandDef* def = registry.definition(id); def && def->shortcut)
            editorKeys.insert(*def->shortcut);
    QList<QShortcut*> out;
    for (const auto& [activator, handler] : registry.buildShortcutBindings()) {
        if (editorKeys.contains(activator))
            continue;
        auto* shortcut = new QShortcut(activator.toKeySequence(), host);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated, host, [handler = handler] { handler(); });
        out << shortcut;
    }
    return out;
}

} // namespace zn

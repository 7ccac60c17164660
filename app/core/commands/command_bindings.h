#pragma once
#include "core/commands/command_registry.h"

#include <QHash>
#include <QStringList>

namespace zn {

// Where the running application says what each command does: the home state hands one
// handler per id, and the binders put them into the registry. Editor commands are bound
// under the context "main_editor" (their handlers look up the active editor each time they
// run); application commands are bound directly. UI thread only.
class CommandBindingContext {
public:
    static inline const QString mainEditorContext = QStringLiteral("main_editor");

    static CommandBindingContext& instance();
    explicit CommandBindingContext(CommandRegistry& registry = CommandRegistry::instance()) : _registry(registry) {}

    // The ids each binder binds, in binding order (70 and 32).
    static const QStringList& editorContextIds();
    static const QStringList& globalIds();

    // handlerFor is asked once per id of the list, in order; an empty editor handler leaves
    // its id unbound (still listed in the context).
    void bindEditorCommands(const std::function<CommandHandler(const QString& id)>& handlerFor);
    void bindGlobalCommands(const std::function<CommandHandler(const QString& id)>& handlerFor);

    // Ids bound through a context, in binding order (empty for an unknown context).
    QStringList boundIds(const QString& context) const { return _contextBindings.value(context); }

private:
    CommandRegistry& _registry;
    QHash<QString, QStringList> _contextBindings;
};

} // namespace zn

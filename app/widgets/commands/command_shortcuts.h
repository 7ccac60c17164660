#pragma once
#include "core/commands/command_registry.h"

#include <QList>

class QShortcut;
class QWidget;

namespace zn {

// Installs the registry's shortcut bindings (all but the editor context's, which the
// focused editor performs) as shortcuts of host and everything inside it
// (Windows-form activators: Ctrl is Control, the Windows key is Super). The shortcuts are
// children of host; call again after handlers changed, passing the previous list, which is
// deleted first.
QList<QShortcut*> installCommandShortcuts(QWidget* host, const CommandRegistry& registry,
                                          const QList<QShortcut*>& previous = {});

} // namespace zn

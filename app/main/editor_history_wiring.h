#pragma once
#include "widgets/home/home_page.h"

#include <QPointer>

namespace zn {

class HomeVaultFlow;

// Binds the version history command (Ctrl+Shift+H) to the open note's editor pane.
void wireEditorHistoryHooks(HomePage::Hooks& hooks, QPointer<HomeVaultFlow> flow);

} // namespace zn

#include "main/editor_history_wiring.h"

#include "main/home_vault_flow.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/editor_pane/editor_pane.h"

namespace zn {

void wireEditorHistoryHooks(HomePage::Hooks& hooks, QPointer<HomeVaultFlow> flow)
{
    hooks.commands.actions.insert(QStringLiteral("file.viewHistory"), [flow] {
        if (flow && flow->editorPane())
            flow->editorPane()->showHistoryDialog();
    });
}

} // namespace zn

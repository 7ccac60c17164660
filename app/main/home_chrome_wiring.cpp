#include "main/home_chrome_wiring.h"

#include "main/home_note_actions.h"
#include "main/home_vault_flow.h"
#include "models/note_entry.h"
#include "services/library/note_list_model.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/library/library_sidebar.h"

namespace zn {

HomeSidePanels::Deps sidePanelDepsFor(HomeVaultFlow* flow, std::function<AppSettings()> settings,
                                      std::function<ColorScheme()> scheme, HomePage* page)
{
    QPointer<HomeVaultFlow> f(flow);
    QPointer<HomePage> p(page);
    HomeSidePanels::Deps deps;
    deps.openNote = [f](const QString& id) {
        if (f)
            f->openNote(id);
    };
    deps.allNotes = [f] {
        QList<NoteRef> all;
        if (!f)
            return all;
        const std::vector<NoteEntry>& notes = f->noteList()->notes();
        all.reserve(qsizetype(notes.size()));
        for (const NoteEntry& n : notes)
            all.append(std::make_shared<NoteEntry>(n));
        return all;
    };
    deps.listedFlags = [f](const QString& id) -> std::optional<std::pair<bool, bool>> {
        const NoteEntry* listed = f ? f->noteList()->noteById(id) : nullptr;
        if (!listed)
            return std::nullopt;
        return std::pair<bool, bool>{listed->meta.pinned, listed->meta.hidden};
    };
    deps.settings = std::move(settings);
    deps.colorScheme = std::move(scheme);
    deps.focusMode = [p] { return p && p->viewState().focusMode; };
    deps.metaChanged = [f](NoteRef note) {
        if (f && f->noteActions())
            f->noteActions()->setFlags({note->id()}, note->meta.pinned, note->meta.hidden);
    };
    deps.togglePin = [f](const QString& id) {
        if (f)
            f->togglePin(id);
    };
    return deps;
}

void wireChromeHooks(HomePage::Hooks& hooks, QPointer<HomeVaultFlow> flow)
{
    hooks.commands.actions.insert(QStringLiteral("view.toggleToolbox"), [flow] {
        if (flow && flow->openNoteId())
            flow->sidePanels()->toggleSidePanel();
    });
    if (!flow)
        return;
    HomeNoteActions::Hooks& actions = flow->noteActions()->hooks();
    actions.showProperties = [flow] {
        if (flow)
            flow->sidePanels()->showTab(SideBarTab::info);
    };
    actions.armClipboardClear = hooks.armClipboardClear;
}

} // namespace zn

#pragma once
#include "main/home_side_panels.h"
#include "widgets/home/home_page.h"

#include <QPointer>

namespace zn {

class HomeVaultFlow;

// What the side panels need of the main window: the listed notes, opening a note, the
// settings, the focus mode, storing a flag the info view flipped, and the pin.
HomeSidePanels::Deps sidePanelDepsFor(HomeVaultFlow* flow, std::function<AppSettings()> settings,
                                      std::function<ColorScheme()> scheme, HomePage* page);

// Binds the window's commands and hooks that reach the side panels and the note menu: the
// toolbox toggle shows or hides the side panel; the menu's properties open its info view.
void wireChromeHooks(HomePage::Hooks& hooks, QPointer<HomeVaultFlow> flow);

} // namespace zn

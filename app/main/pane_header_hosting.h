#pragma once
#include "widgets/editor_pane/pane_header_deps.h"

#include <QPointer>

#include <functional>

namespace zn {

class DerivedService;
class HomeVaultFlow;

// What the panes of the main window give their note header, footer and embedded notes:
// links from the vault's derived index, titles and locks from the note list, and opening
// a note through the flow. Safe after the flow or the index is gone (nothing then).
// `setMetaPinned` stores the header's fold setting (may be empty).
PaneHeaderDeps makePaneHeaderDeps(QPointer<HomeVaultFlow> flow, DerivedService* derived,
                                  std::function<void(bool)> setMetaPinned);

} // namespace zn

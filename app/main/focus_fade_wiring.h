#pragma once

namespace zn {

class HomePage;
class TabWorkspace;

// Focus mode's scroll fade in the main window: the active pane learns whether focus mode is
// on, and the focus-mode exit button fades out while the note scrolls down and back in when
// it scrolls up or has rested. Both objects must outlive nothing: the wiring lives on the
// tabs and checks the page.
void wireFocusScrollFade(HomePage* page, TabWorkspace* tabs);

} // namespace zn

#pragma once

namespace zn {

// Gives the program's link opener its consent prompt for local files (a dialog showing the
// full path) unless one is installed already.
void ensureLinkOpenerPrompt();

} // namespace zn

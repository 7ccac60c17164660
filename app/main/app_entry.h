#pragma once

namespace zn {

// The application's entry: builds the QApplication, installs the error handlers,
// reads the command line and opens the main window or the requested sub-window.
int appMain(int argc, char** argv);

// Routes Qt warnings and errors to the diagnostic log and silences debug lines in
// release builds; exposed so tests can install it.
void installErrorHandlers();

} // namespace zn

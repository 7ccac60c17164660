#pragma once
#include <QStringList>

class QWidget;

namespace zn {

class HomeVaultFlow;

// What a later start of the program handed over: the window comes forward, and every note
// package named among the arguments is imported into the open vault only after the user
// agreed to it in a question over the window.
void handleForwardedArguments(QWidget* window, HomeVaultFlow* flow, QStringList arguments);

} // namespace zn

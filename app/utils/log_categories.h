#pragma once
#include <QLoggingCategory>

// One logging category per area. Debug lines are off in Release builds; enable them at
// run time with QT_LOGGING_RULES="zn.vault.debug=true" and the like.
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // zn.app: start-up, windows, the home state
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // zn.settings
Q_DECLARE_LOGGING_CATEGORY(lcDiag)     // zn.diagnostics: logs, packages, update check, temp files
Q_DECLARE_LOGGING_CATEGORY(lcVault)    // zn.vault: keys, index, note files, attachments, blobs, trash
Q_DECLARE_LOGGING_CATEGORY(lcImport)   // zn.import: note packages
Q_DECLARE_LOGGING_CATEGORY(lcNotes)    // zn.notes: note service, drafts, history
Q_DECLARE_LOGGING_CATEGORY(lcEditor)   // zn.editor: block editor model, view and codec
Q_DECLARE_LOGGING_CATEGORY(lcSync)     // zn.sync
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // zn.library: note list, derived index, search

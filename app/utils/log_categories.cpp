#include "utils/log_categories.h"

#ifdef QT_NO_DEBUG
#define ZN_LOG_CATEGORY(name, id) Q_LOGGING_CATEGORY(name, id, QtInfoMsg)
#else
#define ZN_LOG_CATEGORY(name, id) Q_LOGGING_CATEGORY(name, id)
#endif

ZN_LOG_CATEGORY(lcApp, "zn.app")
ZN_LOG_CATEGORY(lcSettings, "zn.settings")
ZN_LOG_CATEGORY(lcDiag, "zn.diagnostics")
ZN_LOG_CATEGORY(lcVault, "zn.vault")
ZN_LOG_CATEGORY(lcImport, "zn.import")
ZN_LOG_CATEGORY(lcNotes, "zn.notes")
ZN_LOG_CATEGORY(lcEditor, "zn.editor")
ZN_LOG_CATEGORY(lcSync, "zn.sync")
ZN_LOG_CATEGORY(lcLibrary, "zn.library")

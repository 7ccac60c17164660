#pragma once
// Internal to the localisation sources: the rows of the interface table.
#include "l10n/generated/app_localizations.h"

namespace zn {

struct L10nRow {
    AppLocalizations::Key key;
    const char* en; // UTF-8
    const char* zh; // UTF-8
};

extern const L10nRow kL10nRows[];
extern const int kL10nRowCount;

} // namespace zn

#pragma once
#include "core/update_service.h"

namespace zn {

class NotesApp;

// Runs the release-feed check of the main window through its home page (5 s after start,
// when the settings allow it): the check reads `autoCheckUpdates` and `lastUpdateCheckMs`
// from the window's settings and stores the time of each successful fetch back into them.
// It only compares build numbers; nothing is downloaded. Offline it ends quietly. The
// service belongs to the window. A null fetch is the network.
UpdateService* wireUpdateCheck(NotesApp* app, FeedFetcher fetch = {});

} // namespace zn

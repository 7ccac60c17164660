#pragma once
#include "core/editor_pane/draft_outline.h"
#include "utils/lazy_json.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace zn {

struct DraftPayload;

// The long-lived state of one editor pane: it outlives note switches and editor rebuilds.
// The three generations let late asynchronous work recognise that it belongs to a note or a
// load that is gone, and drop its result instead of applying it to what is shown now.
struct EditorPaneState {
    // --- Generations ---
    int noteSwitchGen = 0;   // moves at every note switch
    int reloadGen = 0;       // moves at every reload from disk
    int draftRestoreGen = 0; // moves at every start of a draft restore

    // --- What the block editor starts from ---
    std::optional<std::string> seedDraftJson;
    std::optional<nlohmann::ordered_json> seedDraftMap;
    std::optional<QString> seedMarkdown;
    bool draftRestored = false; // seeded from the stored primary JSON
    std::shared_ptr<const LazyJson> loadedDocMap; // shared with the queued write
    std::optional<int> loadedDiskGen;
    bool primaryJsonExists = false;  // also the loading flag while it is being read
    bool primaryJsonMissing = false; // the first draft writes the primary JSON at once
    bool reloadReemitActive = false;
    std::shared_ptr<const DraftPayload> lastDraftMap; // its map() is the history snapshot
    bool historyDirty = false;

    // --- Markdown export of notes stored as Markdown ---
    bool wysMdExportPending = false;
    qint64 wysLastEditMs = 0;
    bool wysMdExportForce = false;

    // --- Editor instances ---
    int wysReloadCount = 0;

    // --- Title editing ---
    std::optional<QString> titleAtEditStart;
    bool titleDrivesContent = false;
    bool titleFromContentSync = false;
    bool suppressTextEvents = false;

    // --- Notices and navigation ---
    std::optional<QString> displacedNotice; // path of the conflict copy
    DraftOutline outline;
    double pageZoom = 1.0;

    // Forget everything that belonged to the note being left.
    void resetForNewNote()
    {
        seedDraftJson.reset();
        seedDraftMap.reset();
        seedMarkdown.reset();
        loadedDiskGen.reset();
        lastDraftMap.reset();
        loadedDocMap.reset();
        draftRestored = false;
        historyDirty = false;
    }
};

} // namespace zn

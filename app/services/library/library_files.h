#pragma once
#include "models/list_mode.h"
#include "services/library/library_scan.h"

#include <QHash>
#include <QString>

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace zn {

// The note library's own plain files in the vault folder and its navigation preferences.
// Each has one reader and one writer here. A missing or malformed file reads as empty; a
// failed write is logged and otherwise left alone (the files are caches and orders, never
// note content).

// "pin_order.json": note file path → pin position, two-space indented.
PinOrder readPinOrder(const QString& vaultDir);
bool writePinOrder(const QString& vaultDir, const PinOrder& order);
// The position a new pin takes: one past the highest, 0 for the first. Never renumbered.
int nextPinOrderIndex(const PinOrder& order);
// Pins or unpins a path: a new pin takes the next position, a pin that has one keeps it.
void applyPinToOrder(PinOrder& order, const QString& filePath, bool pinned);

// "style_hints.json": note id → paper colour ("#EFF3E8"), compact.
using StyleHints = QHash<QString, QString>;
StyleHints readStyleHints(const QString& vaultDir);
bool writeStyleHints(const QString& vaultDir, const StyleHints& hints);

// "navPrefs" in the settings file's "ui_editor" section.
struct NavPrefs {
    QString lastDimension = QStringLiteral("all");
    std::optional<QString> lastActivity;
    std::map<QString, ListMode> viewPrefs; // dimension name → list mode
    std::optional<bool> focusStackCollapsed; // written once the user has toggled it
    bool quickFilterExpanded = true;
    std::optional<QString> lastWelcomePanelDate;
    bool searchBarHidden = false;
    bool sidebarCollapsed = false;
    double sidebarWidth = 380;
    bool toolboxOpen = false;
    int toolboxTab = 0;
    bool toolboxSwipeHintShown = false;

    nlohmann::ordered_json toJson() const;
    // Unknown names are skipped, values of the wrong kind keep the default; the sidebar
    // width is clamped to 240..800 and the toolbox tab to 0..4.
    static NavPrefs fromJson(const nlohmann::ordered_json& json);
    bool operator==(const NavPrefs&) const = default;
};

} // namespace zn

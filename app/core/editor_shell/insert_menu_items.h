#pragma once
#include <QString>

#include <functional>
#include <vector>

namespace zn {

// One thing the user can insert: stable id, icon (a freedesktop icon name), the label in
// English and Chinese, and whether a group ends after it.
struct InsertMenuItem {
    QString id;
    QString icon;
    QString labelEn;
    QString labelZh;
    bool dividerAfter = false;

    QString label() const; // in the current interface language
};

// The fourteen insertable items in menu order: inline things and the rule, blocks, drawn
// blocks, decorations.
const std::vector<InsertMenuItem>& insertMenuItems();

// The items whose label (current language) or id contains the trimmed, lower-cased query;
// all items for a blank query. Table order.
std::vector<InsertMenuItem> filterInsertMenuItems(const QString& query);

// The host's action for each item id.
struct InsertMenuActions {
    std::function<void()> onLink, onImage, onCodeInline, onHr, onTable, onFenceCode, onQuote, onFold, onAttach, onMath,
        onDiagram, onCanvas, onInkCanvas, onDecoration;

    // The action of an id (exact, case-sensitive); empty for unknown ids or unset actions.
    std::function<void()> forId(const QString& id) const;
};

} // namespace zn

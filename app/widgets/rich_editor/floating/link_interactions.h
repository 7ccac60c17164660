#pragma once
#include "widgets/rich_editor/floating/link_dialog.h"

#include <QPoint>
#include <QString>

#include <optional>

class QMenu;

namespace zn {

class RichDocEditor;

// A link under the pointer: its kind, target, node and span (both ends inclusive).
struct LinkHit {
    QString type; // "wiki" or "web"
    QString target;
    QString nodeId;
    int start = 0;
    int end = 0;
    bool operator==(const LinkHit&) const = default;
};

// The link at a point of the editor's viewport: the character under the point, before it or
// after it, and only when the point lies inside the link's own rectangles. A wiki link wins
// over a web link on the same character.
std::optional<LinkHit> linkAt(RichDocEditor& editor, QPointF viewportPos);
// The visible text of a hit (paragraphs only; empty elsewhere).
QString hoverLinkDisplayText(RichDocEditor& editor, const LinkHit& hit);
QString hoverLinkTooltipLabel(const QString& displayText, const QString& target, const QString& type);

// The link dialog's starting text and target for the selection: "[text](address)" gives
// both; an address alone is the target; any other text is the display text.
std::pair<QString, QString> linkDialogSeedFromSelection(const QString& selected);

// The whole link around a caret inside it (not just after its last character), as start
// and end (end exclusive); none when the caret is not inside a link.
std::optional<std::pair<int, int>> linkRangeAroundCaret(RichDocEditor& editor, const QString& nodeId, int caret);

// Replaces start..end (end exclusive) of a text node with the result's text carrying the
// link, as one undoable edit; a collapsed range inserts. The caret ends after the link.
void applyLinkDialogResult(RichDocEditor& editor, const QString& nodeId, int start, int end, const LinkDialogResult& result);
// Removes the link from its span (the text stays) or deletes the linked text.
void removeLinkAt(RichDocEditor& editor, const LinkHit& hit);
void deleteLinkAt(RichDocEditor& editor, const LinkHit& hit);

} // namespace zn

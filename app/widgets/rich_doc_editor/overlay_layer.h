#pragma once
#include "core/editor/mutable_document.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

class DocumentView;

// Floating widgets (selection toolbars, menus, completion lists) anchored to a place in
// the document. The layer parents each widget to the view, keeps it next to its anchor as
// the view scrolls, lays out or resizes, flips it above the anchor when there is no room
// below, keeps it inside the view horizontally, and hides it while the anchor is out of
// view. A position anchor follows edits of the text around it. The caller owns the
// widget; removing it from the layer does not delete it.
class OverlayLayer : public QObject {
    Q_OBJECT
public:
    enum class Placement { below, above };
    // The anchor's rectangle in document coordinates, or none when it is gone.
    using AnchorRect = std::function<std::optional<QRectF>()>;

    explicit OverlayLayer(DocumentView& view);

    int show(QWidget* popup, const DocumentPosition& anchor, Placement placement = Placement::below,
             QPoint offset = {4, 4});
    int show(QWidget* popup, AnchorRect anchor, Placement placement = Placement::below, QPoint offset = {4, 4});
    void remove(int id);
    void remove(QWidget* popup);
    bool contains(QWidget* popup) const;
    std::optional<DocumentPosition> anchorPosition(int id) const;

    // Called by the view after scrolling, layout and resizing.
    void reposition();
    // Called by the view with each transaction's changes.
    void mapThrough(const DocumentChangeLog& log, const MutableDocument& document);

private:
    struct Entry {
        int id = 0;
        QPointer<QWidget> widget;
        std::optional<DocumentPosition> position;
        AnchorRect rect;
        Placement placement = Placement::below;
        QPoint offset;
    };
    void place(Entry& entry);

    DocumentView& _view;
    std::vector<Entry> _entries;
    int _nextId = 1;
};

} // namespace zn

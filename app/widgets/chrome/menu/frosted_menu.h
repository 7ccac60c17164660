#pragma once
#include "widgets/chrome/frost/frosted_panel.h"
#include "widgets/chrome/menu/frosted_menu_entry.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

class QScrollArea;

namespace zn {

struct FrostedMenuOptions {
    std::optional<QPoint> globalPosition; // anchor point; none = the context widget's box
    std::optional<int> menuMaxHeight;
    QPoint offset{0, 6};
    int width = 220;
    std::optional<quint32> surface; // default: the window palette's Window/WindowText
    std::optional<quint32> onSurface;
};

// Where a menu goes inside its window (all in window coordinates).
struct FrostedMenuPlacement {
    int left = 0;
    int top = 0;
    int maxHeight = 0;
    int estimatedHeight = 0;
    bool above = false;
};
int estimateFrostedMenuHeight(const QList<FrostedMenuEntry>& entries);
FrostedMenuPlacement placeFrostedMenu(QPoint anchor, QSize anchorSize, QSize overlay, int estimatedHeight,
                                      int width, std::optional<int> menuMaxHeight, QPoint offset);

using FrostedMenuDone = std::function<void(std::optional<QVariant>)>;

// An open frosted pop-up menu: a frosted panel laid over its window, closed by a chosen
// row, a click anywhere outside it (the click still reaches what lies below), Escape, or
// the opening of another frosted menu in the same window. `done` runs exactly once.
class FrostedMenu : public FrostedPanel {
    Q_OBJECT
public:
    // `anchor` and `anchorSize` in the window's coordinates (a point has an empty size).
    FrostedMenu(QWidget* window, QList<FrostedMenuEntry> entries, const FrostedMenuOptions& options, QPoint anchor,
                QSize anchorSize, FrostedMenuDone done);
    ~FrostedMenu() override;

    void closeWith(std::optional<QVariant> value);
    // The open menu of a window, if any.
    static FrostedMenu* openIn(const QWidget* window);

    // The row widget of entry `index` (for tests and keyboard navigation).
    QWidget* row(int index) const;
    int rowCount() const { return int(_rows.size()); }
    QScrollArea* scrollArea() const { return _scroll; }

    static constexpr int kMargin = 8;
    static constexpr int kFadeMs = 120;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveHover(int step);

    QList<FrostedMenuEntry> _entries;
    QList<QWidget*> _rows;
    QScrollArea* _scroll = nullptr;
    FrostedMenuDone _done;
    bool _closed = false;
    int _hover = -1;
};

// Opens a menu anchored on `context` (or at options.globalPosition). Answers the open menu,
// or null when it cannot open (no context or window); `done` then runs at once with nothing.
FrostedMenu* showFrostedMenu(QWidget* context, QList<FrostedMenuEntry> entries, FrostedMenuOptions options,
                             FrostedMenuDone done);

} // namespace zn

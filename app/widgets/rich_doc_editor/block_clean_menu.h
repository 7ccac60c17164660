#pragma once
#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zn {

// One entry of a block's context menu.
struct BlockMenuItem {
    QString id;    // answered when the entry is chosen
    QString icon;  // a glyph drawn before the label
    QString label;
    bool enabled = true;
    bool danger = false;    // icon and label in the danger colour ("Delete")
    bool isDivider = false; // a 9 px gap, not a choice
    std::optional<QString> trailingText;

    static BlockMenuItem divider() { return {QString(), QStringLiteral("−"), QString(), false, false, true, {}}; }
};

// Where the menu goes inside an overlay of size W x H for a pointer at (x, y).
struct BlockMenuGeometry {
    int left = 0;
    int top = 0;
    int height = 0;    // the height used for placement
    int maxHeight = 0; // the panel's cap; its entries scroll beyond it
};
constexpr int kBlockMenuWidth = 220;
int blockMenuEstimatedHeight(const std::vector<BlockMenuItem>& items);
BlockMenuGeometry blockMenuGeometry(QPoint pointer, QSize overlay, const std::vector<BlockMenuItem>& items);

// The compact frosted menu that embedded blocks (image, ink canvas, whiteboard, diagram)
// open at the pointer: tinted to the note's paper and ink, closed with the chosen entry's
// id, or with none on a click (any button) outside the panel or Escape; Up, Down and Return
// choose by keys. `done` runs exactly once. The menu covers the context's window; it deletes itself when closed.
class BlockCleanMenu : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QString>)>;

    BlockCleanMenu(QWidget* window, const QColor& ink, std::vector<BlockMenuItem> items, const QColor& surface,
                   QPoint globalPosition, Done done);
    ~BlockCleanMenu() override;

    void closeWith(std::optional<QString> id);
    QWidget* panel() const { return _panel; }
    // The row of entry index (null for dividers).
    QWidget* row(int index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _panel = nullptr;
    std::vector<QWidget*> _rows;
    int _keyRow = -1; // the entry the arrow keys reached
    Done _done;
    bool _closed = false;
};

// Opens the menu over the context's window; without a window `done` runs at once with none.
BlockCleanMenu* showBlockCleanMenu(QWidget* context, const QColor& inkColor, std::vector<BlockMenuItem> items,
                                   const QColor& surfaceColor, QPoint globalPosition, BlockCleanMenu::Done done);

} // namespace zn

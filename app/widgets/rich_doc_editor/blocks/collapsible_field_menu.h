#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

namespace zn {

// The entries of a collapsible block field's text menu: cut and copy with a selection,
// paste always, select all when the field holds text.
QStringList collapsibleMenuActions(bool hasSelection, bool hasText);

// Where the menu stands in a view of `view` size: 220 wide, 38 per entry plus 8; beside
// the pointer, opening upwards when it would pass the bottom, kept 4 inside the edges.
QRectF collapsibleMenuGeometry(QPointF pointer, QSizeF view, int entries);

// The text menu of a collapsible block's fields, in place of the toolkit's own: a raised
// list over the view with a transparent layer behind it that closes it on any click.
// Choosing an entry closes the menu and runs the action ("cut", "copy", "paste",
// "selectAll"). Deletes itself when closed. UI thread only.
class CollapsibleFieldMenu : public QWidget {
public:
    static constexpr int kWidth = 220;
    static constexpr int kEntryHeight = 38;

    CollapsibleFieldMenu(QWidget* view, QPointF pointer, const QStringList& actions, QColor ink, QColor paper,
                         std::function<void(const QString& action)> choose, std::function<void()> closed);
    ~CollapsibleFieldMenu() override;

    QStringList actions() const { return _actions; }
    QRectF entryRect(int index) const;
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* _backdrop = nullptr;
    QStringList _actions;
    QColor _ink;
    QColor _paper;
    std::function<void(const QString&)> _choose;
    std::function<void()> _closed;
    int _hover = -1;
};

} // namespace zn

#pragma once
#include <QWidget>

#include <functional>
#include <vector>

namespace zn {

struct TableFunctionDef;

// The list of functions offered under a table cell's editor while a formula name is typed:
// up to six entries of 44 px, each with its signature and a one-line description; the
// highlighted one ends with a return mark. It never takes the keyboard focus, so the cell
// editor keeps typing while it shows; the editor hands it the arrow keys.
class TableFunctionList : public QWidget {
public:
    struct Look {
        QColor ink;
        QColor panel;
        QColor accent;
    };
    TableFunctionList(Look look, std::function<void(const TableFunctionDef&)> choose, QWidget* parent);

    void setEntries(std::vector<const TableFunctionDef*> entries);
    const std::vector<const TableFunctionDef*>& entries() const { return _entries; }
    int selectedIndex() const { return _selected; }
    // Moves the highlight by one, within the list; a list of one entry stays as it is.
    void moveSelection(int delta);
    const TableFunctionDef* selected() const;
    QRect entryRect(int index) const;
    // A press on the list that has not been released yet: the cell editor keeps its edit.
    bool pointerDown() const { return _pointerDown; }

    static constexpr int kEntryHeight = 44;
    static constexpr int kMaxVisible = 6;
    static constexpr int kWidth = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollToSelected();
    int indexAt(QPoint pos) const;

    Look _look;
    std::function<void(const TableFunctionDef&)> _choose;
    std::vector<const TableFunctionDef*> _entries;
    int _selected = 0;
    int _first = 0;
    bool _pointerDown = false;
};

} // namespace zn

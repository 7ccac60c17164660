#pragma once
#include <QAbstractButton>
#include <QLayout>

#include <vector>

namespace zn {

// A small pill-shaped toggle: filled with its colour at 24 % and drawn semi-bold while
// selected, a faint outline otherwise. Colours come from the palette (Highlight unless
// an active colour is given), so it reads in light and dark alike.
class PillChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillChip(const QString& text, QWidget* parent = nullptr);
    void setActiveColor(const QColor& c);
    void setSelected(bool on);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor _active;
    bool _selected = false;
};

// Lays its widgets out left to right and wraps them onto further lines.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~ChipFlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& r) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int arrange(const QRect& r, bool apply) const;
    std::vector<QLayoutItem*> _items;
    int _gap;
};

} // namespace zn

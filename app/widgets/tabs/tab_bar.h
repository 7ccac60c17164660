#pragma once
#include <QColor>
#include <QWidget>

#include <vector>

class QScrollArea;
class QToolButton;

namespace zn {

class TabStrip;

// What the bar shows of one tab.
struct TabView {
    QString title;
    bool dirty = false;
    QColor paper; // invalid: the window's base colour
};

// The 36 px strip above the editor area: one tab per open note in a horizontally scrolling
// row, a new-tab button after the last tab and a more button at the right end. The bar
// only reports what the user did; the host changes the tabs and calls setTabs.
class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    void setTabs(std::vector<TabView> tabs, int active);
    int count() const;
    int activeIndex() const;
    // The tab's box in the bar's coordinates; empty for an index outside the row.
    QRect tabRect(int index) const;
    QRect closeButtonRect(int index) const;
    QRect newTabButtonRect() const;
    QToolButton* moreButton() const { return _more; }
    TabStrip* strip() const { return _strip; }
    // Scrolls the strip so the active tab is whole, centring it when it was not.
    void ensureActiveVisible();

    static QColor edgeColor(const QColor& paper, const QColor& bar);

Q_SIGNALS:
    void activateRequested(int index);
    void closeRequested(int index);
    void contextMenuRequested(int index, const QPoint& globalPos);
    void newTabRequested();
    void newTabMenuRequested(const QPoint& globalPos);
    void moreMenuRequested(const QPoint& globalPos);
    void reorderRequested(int from, int to);
    void popOutRequested(int index);
    void hoverStarted(int index);
    void hoverEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TabStrip* _strip = nullptr;
    QScrollArea* _scroll = nullptr;
    QToolButton* _more = nullptr;
};

} // namespace zn

#pragma once
#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <optional>

namespace zn {

enum class MobileDestination { library, calendar, tags, topics, more };

// One destination of the bottom bar: icon over a one-line label, both in the bar's
// selected or unselected ink.
class MobileBottomBarButton : public QAbstractButton {
    Q_OBJECT
public:
    MobileBottomBarButton(MobileDestination destination, QWidget* parent = nullptr);

    MobileDestination destination() const { return _destination; }
    void setInk(quint32 argb, bool selected);
    quint32 ink() const { return _ink; }
    bool isSelectedDestination() const { return _selected; }
    // The label as drawn: cut with an ellipsis when the button is too narrow.
    QString shownLabel() const;

    QSize sizeHint() const override { return {64, 60}; }
    QSize minimumSizeHint() const override { return {0, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    MobileDestination _destination;
    quint32 _ink = 0xFF000000;
    bool _selected = false;
    bool _hovered = false;
};

// The bottom navigation bar of the narrow layout: five equal buttons on a frosted,
// rounded panel of the bar colour, with an optional accessory strip above them. It keeps
// no state of its own: the caller sets the selection and colours and reacts to taps.
class ZindleMobileBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 72;
    static constexpr int kHeightWithAccessory = 110;

    explicit ZindleMobileBottomBar(QWidget* parent = nullptr);

    // The selected destination, or none when `selected` is empty.
    void setSelected(std::optional<MobileDestination> selected);
    // The surface behind the bar and a high-contrast ink for it.
    void setColors(quint32 barColor, quint32 inkColor);
    // Shown in a 38-high strip above the buttons; null removes it. The bar takes ownership.
    void setAccessory(QWidget* accessory);

    MobileBottomBarButton* button(MobileDestination destination) const;

Q_SIGNALS:
    void tapped(MobileDestination destination);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyInks();
    QRectF panelRect() const;

    std::array<MobileBottomBarButton*, 5> _buttons{};
    QWidget* _strip = nullptr;
    QWidget* _accessory = nullptr;
    std::optional<MobileDestination> _selected;
    quint32 _bar = 0xFFFFFFFF;
    quint32 _ink = 0xFF1A1A1A;
};

} // namespace zn

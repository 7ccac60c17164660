#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace zn {

// The page zoom percentage at the bottom right of the editor ("100%"). A click opens a
// popover with a slider from 25 % to 400 % and a reset link; the host owns the zoom and
// sets it back with setZoom(), so the control follows changes made elsewhere. It asks for
// changes through onZoomChanged, always within 0.25..4.0.
class PageZoomControl : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;
    static constexpr int kSliderDivisions = 38;

    explicit PageZoomControl(QWidget* parent = nullptr);
    ~PageZoomControl() override;

    std::function<void(double)> onZoomChanged;
    void setZoom(double zoom);
    double zoom() const { return _zoom; }
    void setPaperColorHex(const QString& hex);
    void setPopoverDisabled(bool disabled) { _popoverDisabled = disabled; }
    void setCompact(bool compact);

    QString text() const;
    void togglePopover();
    QWidget* popover() const { return _popover; }
    QSlider* slider() const;
    // The zoom factor of a slider stop (0..38).
    static double zoomAtStop(int stop);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPopover();
    void hidePopover();
    void requestZoom(double factor);
    QFont textFont() const;

    double _zoom = 1.0;
    QString _paperHex;
    bool _popoverDisabled = false;
    bool _compact = false;
    bool _hovered = false;
    QPointer<QWidget> _popover;
    QPointer<QSlider> _slider;
    QPointer<QLabel> _popoverPercent;
};

} // namespace zn

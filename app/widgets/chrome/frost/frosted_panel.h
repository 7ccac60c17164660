#pragma once
#include "widgets/chrome/frost/frost_style.h"

#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace zn {

// A frosted-glass surface that hosts other widgets: a tinted vertical gradient in a
// rounded shape with a light edge, an optional 1-pixel border and a soft drop shadow.
//
// The widget reserves room around the panel for its shadow (see shadowMargins()); put the
// content in a layout on this widget: its contents margins already hold shadow + padding.
//
// By default the panel draws the opaque tint (the "no backdrop" look, cheap and always
// right). With setBlurBackdrop(true) and blur available in its scope, it renders what
// lies under it in its window, blurs and saturates that copy and lays the translucent
// tint over it; the copy is cached until the panel moves, resizes or invalidateBackdrop()
// is called. Colours default to the palette's Window/WindowText until setColors().
class FrostedPanel : public QWidget {
    Q_OBJECT
public:
    struct Corners {
        qreal topLeft = 16, topRight = 16, bottomRight = 16, bottomLeft = 16;
        static Corners all(qreal r) { return {r, r, r, r}; }
        static Corners top(qreal r) { return {r, r, 0, 0}; }
    };

    explicit FrostedPanel(const FrostStyle& style = FrostStyle::panel(), QWidget* parent = nullptr);

    void setFrostStyle(const FrostStyle& style);
    const FrostStyle& frostStyle() const { return _style; }
    void setColors(quint32 surface, quint32 onSurface);
    quint32 surfaceColor() const;
    quint32 onSurfaceColor() const;
    void setCorners(const Corners& corners);
    void setBorderRadius(qreal radius) { setCorners(Corners::all(radius)); }
    void setBorderColor(std::optional<quint32> color);
    void setShadow(double alpha, double blur, QPointF offset);
    void setPadding(const QMargins& padding);
    void setBlurBackdrop(bool on);
    bool blurBackdrop() const { return _blurBackdrop; }

    // Where the panel itself lies inside the widget (the widget minus the shadow room).
    QRect panelRect() const;
    QMargins shadowMargins() const;
    // Whether the blurred backdrop is what is drawn now (blur asked for and available).
    bool drawsBackdrop() const;
    // The fill as currently drawn: tells the tint, sheen and saturation in use.
    FrostFill currentFill() const;

    void invalidateBackdrop();
    // Called by BackdropAvailabilityScope when the window-wide switch flips.
    void backdropAvailabilityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateMargins();
    void scheduleBackdrop();
    void captureBackdrop();

    FrostStyle _style;
    std::optional<quint32> _surface;
    std::optional<quint32> _onSurface;
    Corners _corners;
    std::optional<quint32> _borderColor;
    double _shadowAlpha = 0.15;
    double _shadowBlur = 24;
    QPointF _shadowOffset{0, 8};
    QMargins _padding;
    bool _blurBackdrop = false;
    bool _capturing = false;
    bool _captureQueued = false;
    QImage _backdrop;
    QRect _backdropGeometry; // panel rect in window coordinates the cache was taken at
    QImage _shadowCache;
    QSize _shadowCacheSize;
};

} // namespace zn

#pragma once
#include <QColor>
#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;

namespace zn {

// The floating panel that shows the formula under the caret typeset, below the caret. It
// can be zoomed (Ctrl+wheel or a pinch, 0.6 to 4), pinned (then it stays where it is, can be dragged
// and survives caret moves) and closed (its button or Escape).
class FormulaPreview : public QFrame {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.6;
    static constexpr double kMaxZoom = 4.0;

    FormulaPreview(QColor paper, QColor ink, QWidget* parent);

    void showFormula(const QString& source, bool display, QRect caretInParent);
    bool pinned() const { return _pinned; }
    void setPinned(bool pinned);
    double zoom() const { return _zoom; }
    void zoomStep(bool up);
    QString source() const { return _source; }
    QLabel* body() const { return _body; }

Q_SIGNALS:
    void closeRequested();

protected:
    bool event(QEvent* event) override; // pinch gestures of a touchpad
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // While unpinned: a press anywhere outside closes the preview (and still reaches what
    // lies below); Escape anywhere closes it too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    bool _watchingOutside = false;
    void place(QRect caret);

    QColor _paper;
    QColor _ink;
    QString _source;
    bool _display = false;
    bool _pinned = false;
    double _zoom = 1.0;
    QPoint _pinnedAt{-1, -1};
    QPoint _dragFrom;
    QRect _caret;
    QLabel* _body = nullptr;
    QToolButton* _pin = nullptr;
};

} // namespace zn

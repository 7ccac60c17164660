#pragma once
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QFrame;
class QWidget;

namespace zn {

class Clock;
class RichDocEditor;
class TimerSource;

// The formatting bar beside a non-empty selection. It never decides on its own that the
// selection changed: the editor's settled selection reports come in through update(),
// which takes them (at most one per 100 ms, except right after the pointer is released),
// shows, moves, rebuilds or hides the bar. While a pointer drags a selection the bar is
// detached; after a right click it stays away for 500 ms; an action of the bar swallows
// the selection change it causes and rebuilds the bar in place 30 ms later.
//
// The bar is a frameless child of the editor's view, placed through the view's overlay
// layer above the selection (else below, else at an edge, beside the selection).
class SelectionToolbar : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kThrottleMs = 100;
    static constexpr qint64 kSkipMs = 30;
    static constexpr qint64 kSuppressAfterRightClickMs = 500;

    SelectionToolbar(RichDocEditor& editor, Clock& clock, TimerSource& timers);
    ~SelectionToolbar() override;

    // A selection rectangle in global coordinates; an empty rectangle for none.
    void update(const QRectF& globalRect);
    void remove(bool force = false);
    void detachKeepingRect();
    void setSkipNext();
    void setPointerDown(bool down);
    // A right click opened a menu: the bar hides and stays away for a moment.
    void suppressAfterRightClick();
    // The find panel is open (its owner tells): no bar meanwhile.
    std::function<bool()> findPanelOpen;
    // Opens the link dialog for the selection (the Link button).
    std::function<void()> onLink;

    bool isShown() const;
    QFrame* panel() const;
    bool expanded() const { return _expanded; }
    QString openSubmenu() const { return _submenu; }
    bool fontSizeMenuOpen() const { return _fontSizeMenuOpen; }

private:
    void showOrRebuild();
    void rebuild();
    QFrame* buildPanel();
    void toggleSubmenu(const QString& kind);
    void afterAction();
    void openFontSizeMenu(QWidget* anchor, double shown);
    void tapFormatPainter();
    std::optional<QRectF> anchorInViewport() const;
    QSize screenSize() const;

    RichDocEditor& _editor;
    Clock& _clock;
    TimerSource& _timers;
    QPointer<QFrame> _panel;
    int _overlayId = 0;
    std::optional<QRectF> _rectDoc; // the anchor, in document coordinates
    bool _expanded = false;
    QString _submenu; // "", "highlight", "textColor", "align"
    qint64 _lastUpdateAt = 0;
    bool _pointerDown = false;
    bool _skipNext = false;
    int _skipTimer = 0;
    bool _suppressed = false;
    int _suppressTimer = 0;
    bool _fontSizeMenuOpen = false;
    std::optional<qint64> _lastPainterTapAt;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

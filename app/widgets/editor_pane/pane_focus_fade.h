#pragma once
#include "core/editor_pane/mobile_cluster_scroll_fade_controller.h"

#include <QObject>
#include <QPointer>

class QScrollBar;

namespace zn {

class TimerSource;

// The pane's part of focus mode: while focus mode is on and the block editor of the modern
// layout scrolls, the floating action cluster hides on the way down and shows on the way
// up; 120 ms after the scrolling ends the cluster is due again 800 ms later. The host
// listens to clusterVisibleChanged and fades its cluster. Owned by the pane; the timer
// source must outlive it. UI thread only.
class PaneFocusFade : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollEndMs = 120;

    PaneFocusFade(TimerSource& timers, QObject* parent = nullptr);
    ~PaneFocusFade() override;

    // The block editor's vertical scroll bar; null while there is none. active: the modern
    // layout in block-editor mode (the only place the fade acts).
    void attach(QScrollBar* scroll, bool active);
    void setFocusMode(bool on);
    bool focusMode() const { return _focusMode; }
    bool clusterVisible() const { return _fade.visible(); }

Q_SIGNALS:
    void clusterVisibleChanged(bool visible);

private:
    void onScroll(int offset);
    void cancelScrollEnd();

    TimerSource& _timers;
    MobileClusterScrollFadeController _fade;
    QPointer<QScrollBar> _scroll;
    QMetaObject::Connection _scrollLink;
    bool _active = false;
    bool _focusMode = false;
    double _lastScrollPixels = 0;
    int _focusExitFadeTimer = 0;
};

} // namespace zn

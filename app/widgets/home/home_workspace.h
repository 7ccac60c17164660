#pragma once
#include "core/home/home_view_state.h"
#include "core/home/narrow_swipe.h"

#include <QWidget>

class QStackedWidget;
class QVariantAnimation;

namespace zn {

class EdgeDragStrip;
class FocusModeExitButton;
class MainViewHost;
class ZindleMobileBottomBar;
enum class MobileDestination;

// The working screen of the home page in its two arrangements. Wide (635 logical pixels and
// up): activity bar, sidebar with the library column, a 6-pixel resize handle, and the main
// view host with a collapse strip over its left edge. Narrow: the main view host fills the
// screen above the bottom bar, and the library column, the More panel or the topics pane
// slide in from the left over a scrim. Content comes from the slots; the state object says
// what shows. Every user action changes the state and is announced through stateChanged().
class HomeWorkspace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeHandleWidth = 6;
    static constexpr int kCollapseStripWidth = 24;
    static constexpr int kPaneAnimationMs = 280;

    HomeWorkspace(HomeViewState* state, QWidget* parent = nullptr);

    // Slots; the workspace takes ownership, null empties the slot.
    void setActivityBar(QWidget* bar);
    void setLibraryColumn(QWidget* column);
    void setMorePanel(QWidget* panel);
    void setTopicsPane(QWidget* pane);

    MainViewHost* viewHost() const { return _viewHost; }
    ZindleMobileBottomBar* bottomBar() const { return _bottomBar; }
    QWidget* sidebar() const { return _sidebar; }
    QWidget* pane() const { return _pane; }
    QWidget* resizeHandle() const { return _resizeHandle; }
    QWidget* collapseStrip() const { return _collapseStrip; }
    QWidget* libraryColumn() const { return _libraryColumn; }
    // The narrow arrangement's drag strips: the left edge pulls the pane open, the open
    // pane's right edge pushes it shut.
    EdgeDragStrip* leftEdgeStrip() const { return _leftEdge; }
    EdgeDragStrip* paneEdgeStrip() const { return _paneEdge; }
    // Shown over the main view's top right corner while focus mode is on.
    FocusModeExitButton* focusExitButton() const { return _focusExit; }

    // Renders the state: arrangement, sidebar, pane (animated), bottom bar, main view.
    void sync();
    double paneValue() const { return _paneValue; }

Q_SIGNALS:
    void stateChanged();
    // A change the navigation preferences keep (sidebar width after a drag, activity).
    void navPrefsChanged();
    // The narrow arrangement was entered or left.
    void arrangementChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyWidth();
    void relayout();
    void placeLibraryColumn();
    void onBottomBarTap(MobileDestination destination);
    void setPaneTarget(bool open);
    void makeEdgeStrips();
    void setPaneOpen(bool open);
    void placeFocusExit();

    HomeViewState* _state;
    QWidget* _activityBar = nullptr;
    QWidget* _sidebar = nullptr;
    QWidget* _libraryColumn = nullptr;
    QWidget* _resizeHandle = nullptr;
    QWidget* _collapseStrip = nullptr;
    MainViewHost* _viewHost = nullptr;
    QWidget* _scrim = nullptr;
    QWidget* _pane = nullptr;
    QStackedWidget* _panePages = nullptr;
    QWidget* _libraryPage = nullptr;
    QWidget* _morePanel = nullptr;
    QWidget* _topicsPane = nullptr;
    ZindleMobileBottomBar* _bottomBar = nullptr;
    QVariantAnimation* _paneAnimation = nullptr;
    double _paneValue = 1.0;
    EdgeDragStrip* _leftEdge = nullptr;
    EdgeDragStrip* _paneEdge = nullptr;
    FocusModeExitButton* _focusExit = nullptr;
    NarrowSwipe _swipe;
};

} // namespace zn

#pragma once
#include "core/home/home_view_state.h"

#include <QWidget>

#include <array>
#include <functional>

class QStackedWidget;

namespace zn {

// The main area of the home page: one slot per main view (editor, graph, auren, topics), of
// which only the current one shows and takes input. The editor slot holds the editor area
// in a 12-pixel margin; the graph and topics slots are built on first entry through their
// builders and kept while hidden, until a vault boundary clears them. auren stays empty.
class MainViewHost : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    explicit MainViewHost(QWidget* parent = nullptr);

    // Replaces the editor area; the host takes ownership (null leaves the slot empty).
    void setEditorArea(QWidget* editorArea);
    void setGraphBuilder(Builder builder) { _graphBuilder = std::move(builder); }
    void setTopicsBuilder(Builder builder) { _topicsBuilder = std::move(builder); }

    // Shows the state's main view, building or dropping slots as its built flags say, and
    // moves the keyboard focus into the view that became current.
    void apply(const HomeViewState& state);
    MainView currentView() const { return _current; }
    QWidget* slotContent(MainView view) const;
    QWidget* editorArea() const { return _editorArea; }

private:
    void setSlotContent(MainView view, QWidget* content);
    void focusCurrent();

    QStackedWidget* _stack = nullptr;
    std::array<QWidget*, 4> _slots{};
    std::array<QWidget*, 4> _contents{};
    QWidget* _editorArea = nullptr;
    Builder _graphBuilder;
    Builder _topicsBuilder;
    MainView _current = MainView::editor;
};

} // namespace zn

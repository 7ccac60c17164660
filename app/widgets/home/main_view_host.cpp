#include "widgets/home/main_view_host.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {
namespace {

constexpr int index(MainView view) { return static_cast<int>(view); }

} // namespace

MainViewHost::MainViewHost(QWidget* parent)
    : QWidget(parent)
    , _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MainViewHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    static const char* const names[] = {"editor_shell", "graph_view", "auren_view", "topics_view"};
    for (int i = 0; i < 4; ++i) {
        auto* slot = new QWidget(_stack);
        slot->setObjectName(QString::fromLatin1(names[i]));
        slot->setFocusPolicy(Qt::NoFocus);
        auto* slotLayout = new QVBoxLayout(slot);
        const int margin = i == index(MainView::editor) ? 12 : 0;
        slotLayout->setContentsMargins(margin, margin, margin, margin);
        _slots[static_cast<size_t>(i)] = slot;
        _stack->addWidget(slot);
    }
}

void MainViewHost::setSlotContent(MainView view, QWidget* content)
{
    const auto at = static_cast<size_t>(index(view));
    if (_contents[at] == content)
        return;
    delete _contents[at];
    _contents[at] = content;
    if (content)
        _slots[at]->layout()->addWidget(content);
}

void MainViewHost::setEditorArea(QWidget* editorArea)
{
    _editorArea = editorArea;
    setSlotContent(MainView::editor, editorArea);
}

QWidget* MainViewHost::slotContent(MainView view) const { return _contents[static_cast<size_t>(index(view))]; }

void MainViewHost::apply(const HomeViewState& state)
{
    if (state.graphViewBuilt && !slotContent(MainView::graph) && _graphBuilder)
        setSlotContent(MainView::graph, _graphBuilder());
    if (!state.graphViewBuilt)
        setSlotContent(MainView::graph, nullptr);
    if (state.topicsViewBuilt && !slotContent(MainView::topics) && _topicsBuilder)
        setSlotContent(MainView::topics, _topicsBuilder());
    if (!state.topicsViewBuilt)
        setSlotContent(MainView::topics, nullptr);

    if (state.mainView == _current)
        return;
    if (QWidget* focused = focusWidget(); focused && _current == MainView::editor)
        focused->clearFocus(); // leaving the editor: nothing inside it keeps the keys
    _current = state.mainView;
    _stack->setCurrentIndex(index(_current));
    // After the frame, as the new view may still be laying itself out.
    QTimer::singleShot(0, this, [this] { focusCurrent(); });
}

void MainViewHost::focusCurrent()
{
    QWidget* slot = _slots[static_cast<size_t>(index(_current))];
    if (!isVisible() || (slot->focusWidget() && slot->focusWidget()->hasFocus()))
        return;
    for (QWidget* child : slot->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(slot) && child->isEnabled()) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace zn

#include "widgets/rich_editor/completion/slash_menu_controller.h"

#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"

#include <QTimer>

namespace zn {

SlashMenuController::SlashMenuController(DocumentView& view, SlashMenuHost host) : _view(view), _host(std::move(host))
{
    if (!_host.afterFrame)
        _host.afterFrame = [v = QPointer<DocumentView>(&view)](std::function<void()> f) {
            if (v)
                QTimer::singleShot(0, v.data(), std::move(f));
        };
}

SlashMenuController::~SlashMenuController()
{
    *_alive = false;
    hideList();
}

void SlashMenuController::onSelectionChanged()
{
    const bool wasOpen = _state.isOpen();
    if (_state.onSelectionChanged(_view.document(), _view.composer().selection()))
        show();
    else if (wasOpen)
        hideList();
}

void SlashMenuController::show()
{
    InsertMenuOverlayList::Config c;
    c.query = _state.query();
    c.selectedIndex = _state.selectedIndex();
    c.paperColor = _host.paperColor ? _host.paperColor() : QColor(Qt::white);
    c.inkColor = _host.inkColor ? _host.inkColor() : QColor(Qt::black);
    c.disabledReason = _host.disabledReason;
    std::weak_ptr<bool> alive = _alive;
    c.onSelect = [this, alive](const QString& id) {
        if (!alive.expired())
            apply(id);
    };
    if (_list) {
        _list->reconfigure(std::move(c));
        _view.overlays().reposition();
        return;
    }
    _list = new InsertMenuOverlayList(std::move(c), &_view);
    _list->setObjectName(QStringLiteral("slashMenu"));
    _list->setFocusPolicy(Qt::NoFocus);
    DocumentView* view = &_view;
    _view.overlays().show(
        _list,
        [view]() -> std::optional<QRectF> {
            const auto& sel = view->composer().selection();
            if (!sel)
                return std::nullopt;
            return view->rectForPosition(sel->extent);
        },
        OverlayLayer::Placement::below, QPoint(0, 8));
}

void SlashMenuController::hideList()
{
    if (!_list)
        return;
    _view.overlays().remove(_list.data());
    _list->hide();
    _list->deleteLater();
    _list = nullptr;
}

void SlashMenuController::close()
{
    _state.close();
    hideList();
}

ExecutionInstruction SlashMenuController::onKey(const QKeyEvent& event)
{
    if (!_state.isOpen() || event.type() != QEvent::KeyPress)
        return ExecutionInstruction::continueExecution;
    // Enter on an item that cannot be inserted here says why and keeps the menu.
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Tab)
        && _host.disabledReason) {
        const auto items = filterInsertMenuItems(_state.query());
        const int i = _state.selectedIndex();
        if (i >= 0 && i < int(items.size())) {
            const QString why = _host.disabledReason(items[size_t(i)].id);
            if (!why.isEmpty()) {
                if (_host.toast)
                    _host.toast(why);
                return ExecutionInstruction::haltExecution;
            }
        }
    }
    const auto out = _state.onKey(event.key());
    if (out.apply)
        apply(*out.apply);
    else if (out.close)
        hideList();
    else if (out.refresh)
        show();
    return out.consumed ? ExecutionInstruction::haltExecution : ExecutionInstruction::continueExecution;
}

void SlashMenuController::apply(const QString& itemId)
{
    if (_host.disabledReason && !_host.disabledReason(itemId).isEmpty())
        return;
    const QString nodeId = _state.nodeId();
    if (nodeId.isEmpty()) {
        close();
        return;
    }
    removeSlashCommandText(_view.editor(), nodeId);
    close();
    const InsertMenuActions actions = _host.actions ? _host.actions() : InsertMenuActions{};
    std::function<void()> action = actions.forId(itemId);
    if (!action)
        return;
    std::weak_ptr<bool> alive = _alive;
    _host.afterFrame([alive, action = std::move(action)] {
        if (!alive.expired())
            action();
    });
}

} // namespace zn

#include "main/editor_edge_handle_wiring.h"

#include "config/app_settings.h"
#include "main/home_side_panels.h"
#include "main/home_vault_flow.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/tabs/tab_workspace.h"

#include <QEvent>
#include <QScrollBar>

namespace zn {

EditorEdgeHandleWiring::EditorEdgeHandleWiring(HomeVaultFlow* flow, std::function<AppSettings()> settings,
                                               std::function<void(std::function<void(AppSettings&)>)> editSettings)
    : QObject(flow), _flow(flow), _settings(std::move(settings)), _editSettings(std::move(editSettings))
{
    _toolbox.isOpen = [this] { return _flow && _flow->sidePanels() && _flow->sidePanels()->isSidePanelOpen(); };
    _toolbox.toggle = [this] {
        if (_flow && _flow->sidePanels())
            _flow->sidePanels()->toggleSidePanel();
    };
    _toolbox.introShown = [this] { return _introMarked || (_settings && _settings().toolboxHandleIntroShown); };
    _toolbox.markIntroShown = [this] {
        _introMarked = true;
        if (_editSettings)
            _editSettings([](AppSettings& s) { s.toolboxHandleIntroShown = true; });
    };
    if (TabWorkspace* tabs = flow->tabs()) {
        connect(tabs, &TabWorkspace::activePaneChanged, this, [this](EditorPane* pane) { setPane(pane); });
        connect(tabs, &TabWorkspace::currentNoteChanged, this, [this] { setPane(_flow ? _flow->editorPane() : nullptr); });
    }
    if (HomeSidePanels* side = flow->sidePanels())
        connect(side, &HomeSidePanels::sidePanelOpenChanged, this, [this] {
            if (_handle)
                _handle->toolboxChanged();
        });
}

EditorEdgeHandleWiring::~EditorEdgeHandleWiring() = default;

void EditorEdgeHandleWiring::setPane(EditorPane* pane)
{
    if (pane == _pane)
        return;
    if (_pane)
        _pane->removeEventFilter(this);
    delete _handle.data();
    _pane = pane;
    if (!_pane)
        return;
    EditorEdgeHandle::Config config;
    config.toolbox = &_toolbox;
    config.showToolboxZone = true;
    if (RichDocEditor* editor = _pane->editor())
        config.paperColorHex = editor->config().settings.paperColorHex;
    _handle = new EditorEdgeHandle(std::move(config), _pane);
    _pane->installEventFilter(this);
    _watched = _pane.data();
    place();
}

bool EditorEdgeHandleWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watched) {
        if (event->type() == QEvent::Destroy || _pane.isNull())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::ChildAdded:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EditorEdgeHandleWiring::place()
{
    if (!_pane || !_handle)
        return;
    RichDocEditor* editor = _pane->editor();
    const QWidget* win = _pane->window();
    const bool shown = editor && editor->isVisible() && win && win->width() >= kMinWindowWidth;
    _handle->setVisible(shown);
    if (!shown)
        return;
    // The paper may have changed with a rebuild of the editor.
    const QString paper = editor->config().settings.paperColorHex;
    if (paper != _handle->config().paperColorHex) {
        EditorEdgeHandle::Config config = _handle->config();
        config.paperColorHex = paper;
        _handle->setConfig(std::move(config));
    }
    QRect area = editor->geometry();
    // The page's edge is left of the scroll bar.
    if (const DocumentView* view = editor->view(); view && view->verticalScrollBar()->isVisible())
        area.setRight(area.right() - view->verticalScrollBar()->width());
    const QSize size = _handle->sizeHint();
    _handle->setGeometry(area.right() + 1 - size.width(), area.center().y() - size.height() / 2, size.width(),
                         size.height());
    _handle->raise();
}

} // namespace zn

#pragma once
#include "widgets/rich_editor/edge_handle/editor_edge_handle.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace zn {

class EditorPane;
class HomeVaultFlow;
struct AppSettings;

// Puts the edge handle on the right edge of the open note's block editor in windows at
// least 600 wide. Its toolbox zone opens and closes the window's side panel; the pulse
// that introduces it runs until it has been shown once, which the settings keep. The AI
// zone stays hidden: no AI panel opens from the editor yet.
class EditorEdgeHandleWiring : public QObject {
public:
    static constexpr int kMinWindowWidth = 600;

    EditorEdgeHandleWiring(HomeVaultFlow* flow, std::function<AppSettings()> settings,
                           std::function<void(std::function<void(AppSettings&)>)> editSettings);
    ~EditorEdgeHandleWiring() override;

    EditorEdgeHandle* handle() const { return _handle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPane(EditorPane* pane);
    void place();

    QPointer<HomeVaultFlow> _flow;
    std::function<AppSettings()> _settings;
    std::function<void(std::function<void(AppSettings&)>)> _editSettings;
    EdgeHandleToolbox _toolbox;
    QPointer<EditorPane> _pane;
    // The watched pane as a plain object: events still arrive while it is being destroyed,
    // when it is no longer an EditorPane.
    QObject* _watched = nullptr;
    QPointer<EditorEdgeHandle> _handle;
    bool _introMarked = false;
};

} // namespace zn

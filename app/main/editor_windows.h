#pragma once
#include "core/windows/window_registry.h"
#include "core/windows/window_requests.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace zn {

class EditorWindow;
class NoteEntry;
struct AppSettings;
struct EditorPaneServices;

// The main window's side of its editor windows: makes them (ids from 1 up), places them
// beside the main window, keeps the registry of which note is where, focuses one, and
// closes them all, storing their notes first. UI thread only.
class EditorWindows : public QObject {
    Q_OBJECT
public:
    struct Deps {
        QWidget* mainWindow = nullptr; // its position places new windows
        std::function<AppSettings()> settings;
        std::function<EditorPaneServices()> paneServices;
        WindowRequests::Deps requests; // how the windows reach the vault
    };

    explicit EditorWindows(Deps deps, QObject* parent = nullptr);
    ~EditorWindows() override;

    WindowRegistry& registry() { return _registry; }
    WindowRequests& requests() { return _requests; }
    QList<qint64> liveWindowIds() const;
    EditorWindow* window(qint64 id) const;
    // Opens the note in a window of its own and registers it there.
    EditorWindow* open(std::shared_ptr<NoteEntry> note);
    // Brings a live window forward; false when it is gone.
    bool focus(qint64 id);
    // Closes every editor window after storing its note; the notes they held, window by
    // window. A window whose note could not be stored stays open and its note is left out.
    QCoro::Task<QStringList> closeAll();

Q_SIGNALS:
    void notice(const QString& text);

private:
    Deps _deps;
    WindowRegistry _registry;
    WindowRequests _requests;
    QMap<qint64, QPointer<EditorWindow>> _windows;
    qint64 _nextId = 1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

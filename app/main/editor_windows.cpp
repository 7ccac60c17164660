#include "main/editor_windows.h"

#include "config/app_settings.h"
#include "models/note_entry.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/tabs/editor_window.h"

#include "utils/log_categories.h"

#include <QMainWindow>
#include <QUrl>
#include <QWidget>

namespace zn {

namespace {

QCoro::Task<std::optional<QString>> importThroughRequests(WindowRequests* requests, QString noteId, QByteArray bytes,
                                                          QString name)
{
    try {
        auto save = requests->handle(QStringLiteral("save_attachment"),
                                     {{QStringLiteral("note_id"), noteId}, {QStringLiteral("name"), name}, {QStringLiteral("data"), bytes}});
        const QVariant stored = co_await save;
        co_return QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(stored.toString()));
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "attachment from an editor window refused:" << e.what();
    }
    co_return std::nullopt;
}

} // namespace

EditorWindows::EditorWindows(Deps deps, QObject* parent)
    : QObject(parent)
    , _deps(std::move(deps))
    , _requests(_deps.requests)
{
}

EditorWindows::~EditorWindows()
{
    *_alive = false;
    for (const QPointer<EditorWindow>& w : std::as_const(_windows))
        delete w.data(); // its pane stores what it holds as it goes
}

QList<qint64> EditorWindows::liveWindowIds() const
{
    QList<qint64> ids;
    for (auto it = _windows.constBegin(); it != _windows.constEnd(); ++it)
        if (it.value())
            ids.append(it.key());
    return ids;
}

EditorWindow* EditorWindows::window(qint64 id) const { return _windows.value(id).data(); }

EditorWindow* EditorWindows::open(std::shared_ptr<NoteEntry> note)
{
    const qint64 id = _nextId++;
    WindowRequests* requests = &_requests;
    const QString noteId = note->id();
    EditorWindow::ImportImage importImage = [requests, noteId](QByteArray bytes, QString name) {
        return importThroughRequests(requests, noteId, std::move(bytes), std::move(name));
    };
    auto* w = new EditorWindow(id, note, _deps.settings(), _deps.paneServices(), std::move(importImage));
    std::optional<QPoint> mainPos;
    if (_deps.mainWindow && _deps.mainWindow->isVisible())
        mainPos = _deps.mainWindow->pos();
    w->move(EditorWindow::placeBeside(mainPos));
    // The same look as the main window: its theme lives on its central view.
    if (auto* main = qobject_cast<QMainWindow*>(_deps.mainWindow); main && main->centralWidget()) {
        w->setPalette(main->centralWidget()->palette());
        w->setStyleSheet(main->centralWidget()->styleSheet());
    }
    connect(w, &EditorWindow::notice, this, &EditorWindows::notice);
    connect(w, &EditorWindow::closed, this, [this](qint64 windowId, const QString& noteId) {
        if (_registry.findNoteWindow(noteId) == windowId)
            _registry.unregisterNote(noteId);
        _windows.remove(windowId);
    });
    _windows.insert(id, w);
    _registry.registerNote(note->id(), id);
    w->show();
    return w;
}

bool EditorWindows::focus(qint64 id)
{
    EditorWindow* w = window(id);
    if (!w)
        return false;
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
}

QCoro::Task<QStringList> EditorWindows::closeAll()
{
    const std::shared_ptr<bool> alive = _alive;
    QStringList notes;
    for (const qint64 id : liveWindowIds()) {
        QPointer<EditorWindow> w = window(id);
        if (!w)
            continue;
        const QString noteId = w->noteId();
        auto close = w->flushAndClose();
        const bool closed = co_await close;
        if (!*alive)
            co_return notes;
        if (closed)
            notes.append(noteId);
    }
    co_return notes;
}

} // namespace zn

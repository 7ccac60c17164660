#include "widgets/tabs/editor_window.h"

#include "config/app_settings.h"
#include "core/windows/window_message_bus.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "widgets/editor_pane/editor_pane.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <optional>

namespace zn {

EditorWindow::EditorWindow(qint64 windowId, std::shared_ptr<NoteEntry> note, AppSettings settings,
                           EditorPaneServices services, ImportImage importImage, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , _id(windowId)
    , _note(std::move(note))
{
    setObjectName(QStringLiteral("EditorWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(_note->title().isEmpty() ? S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题")) : _note->title());
    resize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditorPaneConfig config;
    config.note = _note;
    config.settings = settings;
    config.globalSettings = settings;
    config.isChildWindow = true;
    config.callbacks.onChanged = [] {};
    config.callbacks.onImportImage = std::move(importImage);
    QPointer<EditorWindow> self(this);
    config.callbacks.onTitleChanged = [self](const QString&, const QString& title) {
        if (self)
            self->setWindowTitle(title);
    };
    _pane = new EditorPane(std::move(config), std::move(services), this);
    connect(_pane, &EditorPane::saveFailed, this, &EditorWindow::notice);
    // The main window hears of this window's saves.
    const qint64 id = _id;
    connect(_pane, &EditorPane::saving, this, [id] { WindowMessageBus::instance().broadcast({QStringLiteral("signal_saving"), {}, QDateTime::currentMSecsSinceEpoch(), id}); });
    connect(_pane, &EditorPane::saved, this, [this, id] {
        const QDateTime now = QDateTime::currentDateTime();
        WindowMessageBus::instance().broadcast({QStringLiteral("signal_saved"), {}, now.toMSecsSinceEpoch(), id});
        WindowMessageBus::instance().broadcast({QStringLiteral("note_updated"), {{QStringLiteral("note_id"), noteId()}}, now.toMSecsSinceEpoch(), id});
    });
    connect(_pane, &EditorPane::saveFailed, this, [id](const QString& message) {
        WindowMessageBus::instance().broadcast({QStringLiteral("signal_error"), {{QStringLiteral("message"), message}}, QDateTime::currentMSecsSinceEpoch(), id});
    });
    layout->addWidget(_pane);
}

EditorWindow::~EditorWindow() { *_alive = false; }

QString EditorWindow::noteId() const { return _note->id(); }

QPoint EditorWindow::placeBeside(std::optional<QPoint> mainWindowPos)
{
    if (!mainWindowPos)
        return {100, 100};
    QPoint origin = *mainWindowPos + QPoint(60, 60);
    if (origin.x() + kSize.width() > 1366)
        origin.setX(100);
    if (origin.y() + kSize.height() > 768)
        origin.setY(60);
    return origin;
}

QCoro::Task<bool> EditorWindow::flushAndClose()
{
    const std::shared_ptr<bool> alive = _alive;
    if (_closing)
        co_return false;
    _closing = true;
    PaneFlushStatus status = PaneFlushStatus::written;
    if (_pane) {
        auto flush = _pane->flushSaveChainAsync();
        status = co_await flush;
    }
    if (!*alive)
        co_return true;
    _closing = false;
    if (status == PaneFlushStatus::failed) {
        Q_EMIT notice(S::tr(QStringLiteral("The note could not be saved; its window stays open."),
                            QStringLiteral("笔记无法保存，窗口保持打开。")));
        co_return false;
    }
    _closeAgreed = true;
    const qint64 id = _id;
    const QString note = noteId();
    Q_EMIT closed(id, note);
    close();
    co_return true;
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (_closeAgreed) {
        event->accept();
        return;
    }
    event->ignore();
    flushAndClose();
}

} // namespace zn

#include "main/main_window.h"

#include "config/window_geometry.h"
#include "main/notes_app.h"
#include "main/window_layout.h"
#include "widgets/chrome/toast/app_toast.h"
#include "widgets/chrome/toast/toast_host.h"
#include "widgets/home/home_page.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace zn {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , _notesApp(new NotesApp(this))
{
    setCentralWidget(_notesApp);
    setWindowTitle(QStringLiteral("Zindle Notes"));
    // Every notice of the window's services shows as this window's toast.
    ToastHost::attach(this);
    const auto toast = [this](const QString& message) {
        if (AppToast* toast = AppToast::of(this))
            toast->show(message);
    };
    connect(_notesApp, &NotesApp::notice, this, toast);
    connect(_notesApp, &NotesApp::settingsNotice, this, toast);
    // The saved position and size come back once the settings are known.
    NotesApp* app = _notesApp;
    auto* layout = new WindowLayoutKeeper(
        this, [app] { return app->settings(); },
        [app](std::function<void(AppSettings&)> change) { app->editSettings(std::move(change)); }, this);
    if (app->settingsLoadDone())
        layout->restore();
    else
        connect(app, &NotesApp::settingsLoaded, layout, &WindowLayoutKeeper::restore);
}

void MainWindow::prepareGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    std::optional<QSizeF> logical;
    if (screen)
        logical = QSizeF(screen->size()); // Qt already reports logical pixels
    const QSize size = initialMainWindowSize(logical);
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    setMinimumSize(kMainWindowMinimumSize);
    resize(size);
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    setWindowTitle(QStringLiteral("Zindle Notes"));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_closeAgreed) {
        event->accept();
        return;
    }
    event->ignore();
    if (!_closeAsked)
        QCoro::Task<void> closing = closeWhenAgreed(); // runs on; the window outlives it or the guard stops it
}

QCoro::Task<void> MainWindow::closeWhenAgreed()
{
    _closeAsked = true;
    QPointer<MainWindow> self(this);
    QCoro::Task<bool> asking = _notesApp->homePage()->requestClose();
    const bool agreed = co_await asking;
    if (!self)
        co_return;
    _closeAsked = false;
    if (!agreed)
        co_return;
    _closeAgreed = true;
    close();
}

} // namespace zn

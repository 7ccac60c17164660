#include "main/main_window.h"

#include "config/window_geometry.h"
#include "main/notes_app.h"

#include <QGuiApplication>
#include <QScreen>

namespace zn {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , _notesApp(new NotesApp(this))
{
    setCentralWidget(_notesApp);
    setWindowTitle(QStringLiteral("Zindle Notes"));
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

} // namespace zn

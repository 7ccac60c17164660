#include "widgets/chrome/chrome_test_util.h"

#include "main/theme_applier.h"
#include "theme/theme_config.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zn::test {

void applyTheme(QWidget* window, bool dark)
{
    const KXThemeData theme = dark ? KXTheme::getDarkTheme(0xFF4A7BD0) : KXTheme::getLightTheme(0xFF4A7BD0);
    window->setPalette(themePalette(theme));
    window->setStyleSheet(themeStyleSheet(theme));
    window->setAutoFillBackground(true);
}

void saveShot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral("/tmp/chrome_shots"));
    widget->grab().save(QStringLiteral("/tmp/chrome_shots/%1.png").arg(name));
}

void click(QWidget* widget, std::optional<QPoint> at)
{
    const QPointF local = at.value_or(widget->rect().center());
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
    QApplication::processEvents();
}

} // namespace zn::test

#include "core/home/reveal_in_file_manager.h"

#include "core/platform_utils.h"
#include "utils/log_categories.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace zn {
namespace {

constexpr int kShowItemsTimeoutMs = 3000;

void showItemsOnBus(const QString& uri, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         const bool shown = !w->isError();
                         if (!shown)
                             qCInfo(lcApp) << "no file manager answered; opening the folder instead";
                         w->deleteLater();
                         done(shown);
                     });
}

void openFolderDefault(const QString& folder)
{
    QCoro::Task<void> opening = openInFileExplorer(folder); // runs on; it reports its own failures
}

} // namespace

void revealInFileManager(const QString& path, RevealOps ops)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return;
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    std::function<void(const QString&)> openFolder =
        ops.openFolder ? ops.openFolder : std::function<void(const QString&)>(openFolderDefault);
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    auto done = [openFolder, folder](bool shown) {
        if (!shown)
            openFolder(folder);
    };
    if (ops.showItems)
        ops.showItems(uri, done);
    else
        showItemsOnBus(uri, done);
}

} // namespace zn

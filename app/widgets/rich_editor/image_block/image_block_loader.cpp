#include "widgets/rich_editor/image_block/image_block_loader.h"

#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

namespace zn {

namespace {
constexpr int kImageCacheSize = 32;
constexpr int kHeightMemory = 64;
} // namespace

ImageBlockLoader::ImageBlockLoader(Resolve resolve, DocumentView* view)
    : _resolve(std::move(resolve))
    , _view(view)
    , _self(std::make_shared<ImageBlockLoader*>(this))
{
}

ImageBlockLoader::~ImageBlockLoader() { *_self = nullptr; }

bool ImageBlockLoader::isLoadableUrl(const QString& url)
{
    return url.startsWith(QLatin1String("att://")) || url.startsWith(QLatin1String("attachment://"))
        || url.startsWith(QLatin1String("kx://asset/"));
}

ImageBlockLoader::Entry ImageBlockLoader::entry(const QString& url, const QString& nodeId)
{
    if (!isLoadableUrl(url)) {
        Entry e;
        e.state = State::unsupported;
        return e;
    }
    _watchers[url].insert(nodeId);
    const auto it = _entries.constFind(url);
    if (it != _entries.constEnd())
        return *it;
    _entries.insert(url, Entry{});
    auto task = load(_self, url);
    Q_UNUSED(task);
    return _entries.value(url);
}

void ImageBlockLoader::retry(const QString& url)
{
    if (!isLoadableUrl(url))
        return;
    _entries.insert(url, Entry{});
    auto task = load(_self, url);
    Q_UNUSED(task);
}

void ImageBlockLoader::forget(const QString& url)
{
    _entries.remove(url);
    _recent.removeAll(url);
}

std::optional<qreal> ImageBlockLoader::lastHeight(const QString& url) const
{
    const auto it = _heights.constFind(url);
    if (it == _heights.constEnd())
        return std::nullopt;
    return *it;
}

void ImageBlockLoader::rememberHeight(const QString& url, qreal height)
{
    if (!_heights.contains(url)) {
        _heightOrder << url;
        if (_heightOrder.size() > kHeightMemory)
            _heights.remove(_heightOrder.takeFirst());
    }
    _heights.insert(url, height);
}

QCoro::Task<void> ImageBlockLoader::load(std::shared_ptr<ImageBlockLoader*> self, QString url)
{
    QByteArray bytes;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(kRetryDelaysMs[attempt - 1]);
            co_await wait;
        }
        if (!*self)
            co_return;
        ImageBlockLoader* loader = *self;
        if (!loader->_resolve)
            break;
        try {
            auto resolving = loader->_resolve(url);
            bytes = co_await resolving;
        } catch (const std::exception& e) {
            qCInfo(lcEditor) << "[WYS] image load failed:" << e.what();
            bytes.clear();
        }
        if (!*self)
            co_return;
        if (!bytes.isEmpty())
            break;
    }
    (*self)->finish(url, std::move(bytes));
}

void ImageBlockLoader::finish(const QString& url, QByteArray bytes)
{
    Entry e;
    if (bytes.isEmpty()) {
        e.state = State::failed;
    } else {
        e.state = State::shown;
        e.image = QImage::fromData(bytes);
        e.bytes = std::move(bytes);
        _recent.removeAll(url);
        _recent << url;
        while (_recent.size() > kImageCacheSize)
            _entries.remove(_recent.takeFirst());
    }
    _entries.insert(url, e);
    if (!_view)
        return;
    const QSet<QString> ids = _watchers.value(url);
    for (const QString& id : ids)
        _view->relayoutNode(id);
}

} // namespace zn

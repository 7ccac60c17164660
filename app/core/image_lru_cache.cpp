#include "core/image_lru_cache.h"

namespace zn {

ImageLruCache& ImageLruCache::instance()
{
    static ImageLruCache cache;
    return cache;
}

QString ImageLruCache::cacheKey(const QString& noteId, const QString& attachmentName)
{
    return noteId + QLatin1Char('/') + attachmentName;
}

void ImageLruCache::remove(std::list<Entry>::iterator it)
{
    _total -= it->bytes.size();
    _index.remove(it->key);
    _order.erase(it);
}

std::optional<QByteArray> ImageLruCache::get(const QString& key, const Stamp& stamp)
{
    const auto found = _index.constFind(key);
    if (found == _index.cend())
        return std::nullopt;
    const auto it = *found;
    if (!(it->stamp == stamp)) {
        remove(it);
        return std::nullopt;
    }
    _order.splice(_order.end(), _order, it);
    return it->bytes;
}

void ImageLruCache::put(const QString& key, const QByteArray& bytes, const Stamp& stamp)
{
    if (const auto found = _index.constFind(key); found != _index.cend())
        remove(*found);
    _order.push_back(Entry{key, bytes, stamp});
    _index.insert(key, std::prev(_order.end()));
    _total += bytes.size();
    while (_total > kMaxBytes && !_order.empty())
        remove(_order.begin());
}

void ImageLruCache::evictForNote(const QString& noteId)
{
    const QString prefix = noteId + QLatin1Char('/');
    for (auto it = _order.begin(); it != _order.end();) {
        const auto next = std::next(it);
        if (it->key.startsWith(prefix))
            remove(it);
        it = next;
    }
}

void ImageLruCache::clear()
{
    _order.clear();
    _index.clear();
    _total = 0;
}

} // namespace zn

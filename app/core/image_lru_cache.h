#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

namespace zn {

// Decrypted bytes of recently shown attachments, bounded by total size (100 MiB) with
// least-recently-used eviction. Each entry carries a stamp of the encrypted file it came
// from, so a changed file is never served stale. UI thread only.
class ImageLruCache {
public:
    static constexpr qint64 kMaxBytes = 104857600;

    struct Stamp {
        qint64 modifiedMs = 0;
        qint64 size = 0;
        bool operator==(const Stamp&) const = default;
    };

    static ImageLruCache& instance();
    static QString cacheKey(const QString& noteId, const QString& attachmentName);

    // A hit becomes the most recent; an entry with another stamp is dropped.
    std::optional<QByteArray> get(const QString& key, const Stamp& stamp);
    void put(const QString& key, const QByteArray& bytes, const Stamp& stamp);
    void evictForNote(const QString& noteId);
    void clear();

    qint64 totalBytes() const { return _total; }
    int size() const { return int(_order.size()); }
    bool contains(const QString& key) const { return _index.contains(key); }

private:
    struct Entry {
        QString key;
        QByteArray bytes;
        Stamp stamp;
    };
    void remove(std::list<Entry>::iterator it);

    std::list<Entry> _order; // front: least recently used
    QHash<QString, std::list<Entry>::iterator> _index;
    qint64 _total = 0;
};

} // namespace zn

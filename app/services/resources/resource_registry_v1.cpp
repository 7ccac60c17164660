#include "services/resources/resource_registry_v1.h"

#include "models/json_read.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "utils/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

struct LoadedRegistry {
    QStringList order;
    std::map<QString, ResourceEntryV1> entries;
};

// Empty on any failure: the registry is only an optimisation, never the truth.
LoadedRegistry readRegistryFile(const QString& path)
{
    LoadedRegistry out;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return out;
    try {
        const ojson top = ojson::parse(file.readAll().toStdString());
        if (!top.is_object())
            return out;
        auto resources = top.find("resources");
        if (resources == top.end() || !resources->is_object())
            return out;
        for (auto it = resources->begin(); it != resources->end(); ++it) {
            if (!it.value().is_object())
                continue;
            const QString id = QString::fromStdString(it.key());
            if (!out.entries.count(id))
                out.order.append(id);
            out.entries[id] = ResourceEntryV1::fromJson(it.value());
        }
    } catch (const std::exception& e) {
        qCInfo(lcVault) << "resource registry unreadable, starting empty:" << e.what();
        return LoadedRegistry{};
    }
    return out;
}

void addSortedRef(QStringList& refs, const QString& noteId)
{
    if (noteId.isEmpty() || refs.contains(noteId))
        return;
    refs.append(noteId);
    std::sort(refs.begin(), refs.end());
}

} // namespace

ResourceRegistryV1::ResourceRegistryV1(WriteFn write, QString registryFile, QString vaultRoot, Clock* clock,
                                       TimerSource* timers)
    : _write(std::move(write)),
      _file(std::move(registryFile)),
      _root(std::move(vaultRoot)),
      _clock(clock ? clock : &Clock::system()),
      _timers(timers ? timers : &TimerSource::qt())
{
}

ResourceRegistryV1::~ResourceRegistryV1()
{
    *_alive = false;
    if (_touchTimer)
        _timers->cancel(*_touchTimer);
}

QCoro::Task<void> ResourceRegistryV1::load()
{
    if (_loaded)
        co_return;
    _loaded = true;
    const std::shared_ptr<bool> alive = _alive;
    const QString path = _file;
    auto read = runOnWorker([path] { return readRegistryFile(path); });
    LoadedRegistry loaded = co_await read;
    if (!*alive)
        co_return;
    // Entries recorded while the file was read win over the file's.
    for (const QString& id : loaded.order) {
        if (_entries.count(id))
            continue;
        _order.append(id);
        _entries[id] = std::move(loaded.entries[id]);
    }
}

const ResourceEntryV1* ResourceRegistryV1::get(const QString& resourceId) const
{
    auto it = _entries.find(resourceId);
    return it == _entries.end() ? nullptr : &it->second;
}

ResourceEntryV1* ResourceRegistryV1::find(const QString& resourceId)
{
    auto it = _entries.find(resourceId);
    return it == _entries.end() ? nullptr : &it->second;
}

QStringList ResourceRegistryV1::resourceIds() const
{
    return _order;
}

QString ResourceRegistryV1::attachmentDirPrefixFor(const QString& noteId)
{
    return QStringLiteral("notes/attachments/") + noteId + QLatin1Char('/');
}

QString ResourceRegistryV1::relativeOf(const QString& absolutePath) const
{
    QString rel = QDir(_root).relativeFilePath(absolutePath);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(rel);
}

bool ResourceRegistryV1::matchesPhysicalSize(const ResourceEntryV1& entry) const
{
    if (entry.storageRelpath.isEmpty())
        return false;
    const QString path = QDir::cleanPath(_root + QLatin1Char('/') + entry.storageRelpath);
    // A recorded path that climbs out of the vault never counts as stored content.
    if (!path.startsWith(QDir::cleanPath(_root) + QLatin1Char('/')))
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() >= entry.byteSize;
}

QCoro::Task<bool> ResourceRegistryV1::canSkipAttachmentWriteBySha256(qint64 size, QString noteId, QString resourceId,
                                                                     QString sha256Hex, QString path)
{
    Q_UNUSED(noteId);
    auto loading = load();
    co_await loading;
    if (sha256Hex.isEmpty())
        co_return false;
    const ResourceEntryV1* entry = get(resourceId);
    if (!entry)
        co_return false;
    co_return entry->storageRelpath == relativeOf(path) && entry->byteSize == size &&
        entry->sha256.value_or(QString()) == sha256Hex && matchesPhysicalSize(*entry);
}

QCoro::Task<std::optional<QString>> ResourceRegistryV1::findReusableResourceIdBySha256InNote(QString resourceId,
                                                                                             QString noteId,
                                                                                             QString sha256Hex)
{
    auto loading = load();
    co_await loading;
    if (sha256Hex.isEmpty())
        co_return std::nullopt;
    const QString prefix = attachmentDirPrefixFor(noteId);
    // std::map keeps the ids in ascending order: of two candidates the first id wins.
    for (const auto& [id, entry] : _entries) {
        if (id == resourceId || entry.sha256.value_or(QString()) != sha256Hex)
            continue;
        if (!entry.noteRefs.contains(noteId) || !entry.storageRelpath.startsWith(prefix))
            continue;
        if (matchesPhysicalSize(entry))
            co_return id;
    }
    co_return std::nullopt;
}

QCoro::Task<void> ResourceRegistryV1::upsertAttachment(qint64 size, QString noteId, QString originalName,
                                                       QString resourceId, QString sha256Hex, QString path)
{
    auto loading = load();
    co_await loading;
    const qint64 now = _clock->nowMs();
    const ResourceNameFacts facts = inferResourceFromName(originalName);
    ResourceEntryV1 next;
    QStringList refs;
    if (const ResourceEntryV1* old = get(resourceId)) {
        next.createdAt = old->createdAt;
        refs = old->noteRefs;
    } else {
        next.createdAt = now;
        _order.append(resourceId);
    }
    addSortedRef(refs, noteId);
    next.resourceId = resourceId;
    next.kind = facts.kind;
    next.mime = facts.mime;
    next.byteSize = size;
    next.lastSeenAt = now;
    next.storageRelpath = relativeOf(path);
    next.sha256 = sha256Hex;
    next.originalName = originalName;
    next.ext = facts.ext;
    next.noteRefs = refs;
    _entries[resourceId] = std::move(next);
    auto save = saveNow();
    co_await save;
}

void ResourceRegistryV1::touch(const QString& noteId, const QString& resourceId)
{
    ResourceEntryV1* entry = find(resourceId);
    if (!entry)
        return;
    entry->lastSeenAt = _clock->nowMs();
    addSortedRef(entry->noteRefs, noteId);
    _pendingSave = true;
    if (_touchTimer)
        _timers->cancel(*_touchTimer);
    _touchTimer = _timers->start(kTouchDebounceMs, [this] { onTouchTimer(); });
}

void ResourceRegistryV1::onTouchTimer()
{
    _touchTimer.reset();
    if (!_pendingSave)
        return;
    _pendingSave = false;
    // Fire and forget: the task holds no reference to this object once started.
    [](QCoro::Task<void> save) -> QCoro::Task<void> {
        try {
            co_await save;
        } catch (const std::exception& e) {
            qCInfo(lcVault) << "resource registry save failed, kept for the next save:" << e.what();
        }
    }(saveNow());
}

QString ResourceRegistryV1::encode() const
{
    ojson resources = ojson::object();
    for (const QString& id : _order) {
        auto it = _entries.find(id);
        if (it != _entries.end())
            resources[id.toStdString()] = it->second.toJson();
    }
    ojson top = ojson::object();
    top["version"] = 1;
    top["updated_at"] = _clock->nowMs();
    top["resources"] = std::move(resources);
    return QString::fromStdString(top.dump());
}

QCoro::Task<void> ResourceRegistryV1::saveNow()
{
    // The text is made before the first wait, so the write needs nothing of this object.
    const QString text = encode();
    WriteFn write = _write;
    const QString file = _file;
    auto task = write(file, text);
    co_await task;
}

} // namespace zn

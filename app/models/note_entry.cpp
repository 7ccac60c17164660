#include "models/note_entry.h"

namespace zn {

NoteEntry::NoteEntry(QString filePath, NoteMeta meta, QString body, std::optional<QDateTime> updated, bool isEncrypted)
    : filePath(std::move(filePath)), meta(std::move(meta)), isEncrypted(isEncrypted), _body(std::move(body))
{
    if (updated)
        this->meta.updatedMs = msFromDateTime(*updated);
}

NoteEntry::NoteEntry(const NoteEntry& o)
    : filePath(o.filePath), meta(o.meta), dirty(o.dirty), isEncrypted(o.isEncrypted), _body(o._body)
{
}

NoteEntry& NoteEntry::operator=(const NoteEntry& o)
{
    filePath = o.filePath;
    meta = o.meta;
    dirty = o.dirty;
    isEncrypted = o.isEncrypted;
    _body = o._body;
    return *this;
}

QString NoteEntry::idFromFileName(const QString& pathOrName)
{
    QString name = pathOrName.section(u'/', -1);
    for (const char* suffix : {".md.enc", ".enc", ".md"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(int(qstrlen(suffix)));
            break;
        }
    }
    return name;
}

QString NoteEntry::id() const { return idFromFileName(filePath); }

void NoteEntry::setTitle(const QString& title)
{
    if (title == meta.title)
        return;
    meta.title = title;
    dirty = true;
    notify();
}

void NoteEntry::setBody(const QString& body, qint64 nowMs)
{
    if (body == _body)
        return;
    _body = body;
    dirty = true;
    meta.updatedMs = nowMs;
}

void NoteEntry::setPinned(bool pinned)
{
    if (pinned == meta.pinned)
        return;
    meta.pinned = pinned;
    dirty = true;
    notify();
}

void NoteEntry::setTags(const QStringList& names, qint64 nowMs)
{
    // Handing back the very list the entry reports (legacy tags only) changes nothing.
    if (!meta.tagsV2 && names == meta.tags)
        return;
    meta.setTags(names, nowMs);
    dirty = true;
    notify();
}

QDateTime NoteEntry::updated() const { return dateTimeFromMs(meta.updatedMs.value_or(0)); }

void NoteEntry::setUpdated(const QDateTime& dt) { meta.updatedMs = msFromDateTime(dt); }

int NoteEntry::addListener(std::function<void()> listener)
{
    const int handle = _nextListener++;
    _listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void NoteEntry::removeListener(int handle)
{
    std::erase_if(_listeners, [&](const auto& p) { return p.first == handle; });
}

void NoteEntry::notify()
{
    const auto copy = _listeners;
    for (const auto& [h, fn] : copy)
        if (fn)
            fn();
}

} // namespace zn

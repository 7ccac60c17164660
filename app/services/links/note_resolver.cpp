#include "services/links/note_resolver.h"

namespace zn {

NoteResolver& NoteResolver::instance()
{
    static NoteResolver resolver;
    return resolver;
}

void NoteResolver::addKeys(const NoteEntry& entry, const QString& noteId)
{
    const QString titleKey = keyOf(entry.meta.title);
    if (!titleKey.isEmpty())
        _titles.insert(titleKey, noteId);
    for (const QString& alias : entry.meta.aliases) {
        const QString key = keyOf(alias);
        if (!key.isEmpty() && key != titleKey)
            _aliases.insert(key, noteId);
    }
}

void NoteResolver::dropKeysOf(const QString& noteId)
{
    _titles.removeIf([&](const auto& it) { return it.value() == noteId; });
    _aliases.removeIf([&](const auto& it) { return it.value() == noteId; });
}

void NoteResolver::rebuild(const std::vector<NoteEntry>& entries, const IdOfPath& idOf)
{
    _byId.clear();
    _titles.clear();
    _aliases.clear();
    _byId.reserve(qsizetype(entries.size()));
    _titles.reserve(qsizetype(entries.size()));
    for (const NoteEntry& entry : entries) {
        const QString id = idOf ? idOf(entry.filePath) : entry.id();
        _byId.insert(id, entry);
        addKeys(entry, id);
    }
    Q_EMIT changed();
}

std::optional<QString> NoteResolver::resolveToId(const QString& text) const
{
    const QString key = keyOf(text);
    if (key.isEmpty())
        return std::nullopt;
    auto title = _titles.constFind(key);
    if (title != _titles.cend())
        return *title;
    auto alias = _aliases.constFind(key);
    if (alias != _aliases.cend())
        return *alias;
    return std::nullopt;
}

std::optional<QString> NoteResolver::resolveWikiLink(const QString& link) const
{
    QString target = link.trimmed();
    if (target.startsWith(QStringLiteral("[[")) && target.endsWith(QStringLiteral("]]")))
        target = target.mid(2, target.size() - 4);
    const qsizetype bar = target.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        target = target.left(bar);
    if (auto id = resolveToId(target))
        return id;
    target = target.trimmed();
    if (_byId.contains(target))
        return target;
    return std::nullopt;
}

void NoteResolver::updateNote(const NoteEntry& entry, const QString& noteId)
{
    dropKeysOf(noteId);
    _byId.insert(noteId, entry);
    addKeys(entry, noteId);
    Q_EMIT changed();
}

bool NoteResolver::handleTitleChange(const QString& noteId, const QString& oldTitle, const QString& newTitle)
{
    if (oldTitle.trimmed() == newTitle.trimmed())
        return false;
    auto it = _byId.find(noteId);
    if (it == _byId.end())
        return false;
    NoteEntry entry = *it;
    // The title is set first: the kept copy may still hold the old one, and an alias
    // equal to the current title would be refused.
    entry.meta.title = newTitle;
    if (!oldTitle.trimmed().isEmpty())
        entry.meta.addAlias(oldTitle);
    updateNote(entry, noteId);
    return true;
}

const NoteEntry* NoteResolver::entryOf(const QString& noteId) const
{
    auto it = _byId.constFind(noteId);
    return it == _byId.cend() ? nullptr : &*it;
}

} // namespace zn

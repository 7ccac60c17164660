#include "services/tags/tag_service_v2.h"

#include "services/tags/tag_log.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#ifdef QT_NO_DEBUG
Q_LOGGING_CATEGORY(lcTags, "zn.tags", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcTags, "zn.tags")
#endif

namespace zn {

TagServiceV2::TagServiceV2(Clock clock, QObject* parent) : QObject(parent), _clock(std::move(clock)) {}

TagServiceV2::~TagServiceV2()
{
    *_alive = false;
    if (TagResolver::active() == this)
        TagResolver::setActive(nullptr);
}

// Note records are also read on workers; the graph is not theirs to touch, so there the
// resolver answers as if no tags were loaded (names stand for ids).
bool TagServiceV2::onOwnThread() const { return QThread::currentThread() == thread(); }

qint64 TagServiceV2::now() const { return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch(); }

void TagServiceV2::post(TagUpdateType type, const QString& id)
{
    // Listeners hear of a change after the step that made it, never inside it.
    QTimer::singleShot(0, this, [this, event = TagUpdateEvent{type, id}] { Q_EMIT updated(event); });
}

void TagServiceV2::track(QCoro::Task<void> task)
{
    ++_pendingSaves;
    runTracked(this, std::move(task));
}

QCoro::Task<void> TagServiceV2::runTracked(TagServiceV2* self, QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "background tag save failed:" << e.what();
    }
    self->finishPending();
}

void TagServiceV2::finishPending()
{
    // Announced after the current step, so the operation that waited for this write has
    // finished with the service before anyone waiting for quiet lets it go.
    if (--_pendingSaves == 0)
        QTimer::singleShot(0, this, [this] {
            if (_pendingSaves == 0)
                Q_EMIT savesIdle();
        });
}

QCoro::Task<void> TagServiceV2::flushPendingSaves()
{
    while (_pendingSaves > 0)
        co_await qCoro(this, &TagServiceV2::savesIdle);
}

QCoro::Task<void> TagServiceV2::retire(std::unique_ptr<TagServiceV2> service)
{
    if (TagResolver::active() == service.get())
        TagResolver::setActive(nullptr);
    while (service->_runningLoads > 0)
        co_await qCoro(service.get(), &TagServiceV2::loadIdle);
    auto flush = service->flushPendingSaves();
    co_await flush;
}

std::optional<TagNode> TagServiceV2::getTag(const QString& tagId) const
{
    const TagNode* n = _graph.getNode(tagId);
    return n ? std::optional<TagNode>(*n) : std::nullopt;
}

std::optional<QString> TagServiceV2::findActiveTagIdByName(const QString& name) const
{
    for (const QString& id : _graph.nodeOrder()) {
        const TagNode* n = _graph.getNode(id);
        if (n->isLive() && n->name == name)
            return id;
    }
    return std::nullopt;
}

TagStyle TagServiceV2::getStyle(const QString& tagId) const
{
    const TagNode* n = _graph.getNode(tagId);
    if (!n)
        return _styles.getStyle(tagId, std::nullopt, std::nullopt);
    return _styles.getStyle(tagId, n->parents.isEmpty() ? std::nullopt : std::optional(n->parents.first()), n->name);
}

QString TagServiceV2::nameOf(const QString& tagId) const
{
    const TagNode* n = _graph.getNode(tagId);
    return n && n->isLive() ? n->name : tagId;
}

QColor TagServiceV2::parseHex(const QString& text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    hex = hex.toUpper();
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    return QColor::fromRgba(ok ? QRgb(value & 0xFFFFFFFFu) : 0xFF9E9E9E);
}

QCoro::Task<TagNode> TagServiceV2::createTag(QString name, QString tagId, QStringList parents)
{
    for (const QString& p : parents) {
        if (!_graph.getNode(p))
            throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Parent tag not found: ") + p);
    }
    TagNode node;
    node.tagId = tagId;
    node.name = name;
    node.parents = parents;
    node.createdAt = now();
    if (!_graph.addTag(node))
        co_return node;
    const CycleCheckResult cycle = _graph.validateNoCycles();
    if (cycle.wouldCycle) {
        _graph.removeTag(tagId);
        throw TagOperationError(TagOperationError::Kind::state,
                                QStringLiteral("Creating tag would cause cycle: [") + cycle.path.join(QStringLiteral(", ")) +
                                    QLatin1Char(']'));
    }
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagCreated, tagId);
    co_return node;
}

QCoro::Task<void> TagServiceV2::renameTag(QString tagId, QString newName)
{
    const TagNode* n = _graph.getNode(tagId);
    if (!n)
        throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Tag not found: ") + tagId);
    const QString oldName = n->name;
    TagNode renamed = *n;
    renamed.name = newName;
    _graph.updateNode(tagId, renamed);
    auto saving = save();
    co_await saving;
    // Notes carry the tag by name: they follow the rename.
    if (_renameInNotes && oldName != newName) {
        auto retag = _renameInNotes(oldName, newName);
        const int changed = co_await retag;
        qCInfo(lcTags) << "renamed a tag in" << changed << "notes";
    }
    post(TagUpdateType::tagUpdated, tagId);
}

QCoro::Task<bool> TagServiceV2::deleteTag(QString tagId, bool force)
{
    qCDebug(lcTags) << "deleteTag (soft), force" << force << "live tags" << _graph.tagIds().size();
    if (_removeFromNotes) {
        auto removal = _removeFromNotes(nameOf(tagId));
        const TagRemovalResult result = co_await removal;
        qCInfo(lcTags) << "removed a tag from" << result.removedCount << "notes," << result.failedCount << "failed";
        if (result.failedCount > 0 && !force) {
            qCWarning(lcTags) << "aborting delete due to" << result.failedCount << "failed notes";
            co_return false;
        }
    }
    _graph.softDeleteTag(tagId, now());
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagDeleted, tagId);
    co_return true;
}

QCoro::Task<void> TagServiceV2::restoreTag(QString tagId)
{
    _graph.restoreTag(tagId);
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagCreated, tagId);
}

QCoro::Task<void> TagServiceV2::permanentlyDeleteTag(QString tagId)
{
    _graph.permanentlyDeleteTag(tagId);
    _styles.remove(tagId);
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagDeleted, tagId);
}

QCoro::Task<void> TagServiceV2::emptyRecycleBin()
{
    const QStringList ids = _graph.deletedTagIds();
    for (const QString& id : ids) {
        _styles.remove(id);
        post(TagUpdateType::tagDeleted, id);
    }
    _graph.emptyRecycleBin();
    auto saving = save();
    co_await saving;
}

QCoro::Task<void> TagServiceV2::addParent(QString childId, QString parentId)
{
    if (const auto error = _graph.addParent(childId, parentId))
        throw TagOperationError(TagOperationError::Kind::state, *error);
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, childId);
}

QCoro::Task<void> TagServiceV2::removeParent(QString childId, QString parentId)
{
    _graph.removeParent(childId, parentId);
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, childId);
}

QCoro::Task<void> TagServiceV2::moveTag(QString tagId, QStringList newParents)
{
    if (!_graph.getNode(tagId))
        throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Tag not found: ") + tagId);
    newParents.removeDuplicates();
    for (const QString& p : std::as_const(newParents)) {
        if (!_graph.getNode(p))
            throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Parent tag not found: ") + p);
        const CycleCheckResult cycle = _graph.wouldCreateCycle(tagId, p);
        if (cycle.wouldCycle)
            throw TagOperationError(TagOperationError::Kind::state, cycle.toString());
    }
    _graph.setParents(tagId, newParents);
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, tagId);
}

QCoro::Task<void> TagServiceV2::mergeTag(QString fromId, QString intoId)
{
    const TagNode* from = _graph.getNode(fromId);
    const TagNode* into = _graph.getNode(intoId);
    if (!from)
        throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Tag not found: ") + fromId);
    if (!into)
        throw TagOperationError(TagOperationError::Kind::argument, QStringLiteral("Tag not found: ") + intoId);
    if (fromId == intoId)
        co_return;
    const QString fromName = from->name;
    const QString intoName = into->name;
    // The merged tag's place in the hierarchy passes over where it closes no loop.
    QStringList parents = into->parents;
    for (const QString& p : from->parents) {
        if (p != intoId && !parents.contains(p) && !_graph.wouldCreateCycle(intoId, p).wouldCycle)
            parents.append(p);
    }
    _graph.setParents(intoId, parents);
    for (const QString& child : _graph.getChildren(fromId)) {
        QStringList childParents = _graph.getNode(child)->parents;
        const qsizetype at = childParents.indexOf(fromId);
        if (child == intoId || childParents.contains(intoId) || _graph.wouldCreateCycle(child, intoId).wouldCycle)
            childParents.removeAt(at);
        else
            childParents[at] = intoId;
        _graph.setParents(child, childParents);
    }
    if (!_styles.find(intoId)) {
        if (const TagStyle* style = _styles.find(fromId))
            _styles.registerStyle(intoId, *style);
    }
    _graph.softDeleteTag(fromId, now());
    auto saving = save();
    co_await saving;
    if (_renameInNotes) {
        auto retag = _renameInNotes(fromName, intoName);
        co_await retag;
    }
    post(TagUpdateType::tagUpdated, intoId);
    post(TagUpdateType::tagDeleted, fromId);
}

QCoro::Task<void> TagServiceV2::reorderSiblings(QStringList ids)
{
    _graph.reorderSiblings(ids);
    auto saving = save();
    co_await saving;
    for (const QString& id : std::as_const(ids))
        post(TagUpdateType::tagUpdated, id);
}

QCoro::Task<void> TagServiceV2::setSortOrder(QString tagId, std::optional<qint64> sortOrder)
{
    const TagNode* n = _graph.getNode(tagId);
    if (!n)
        co_return;
    TagNode::Changes changes;
    changes.sortOrder = sortOrder;
    changes.clearSortOrder = !sortOrder;
    _graph.updateNode(tagId, n->copyWith(changes));
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, tagId);
}

TagNode& TagServiceV2::ensureNodeFor(const QString& tagId)
{
    if (!_graph.getNode(tagId)) {
        TagNode node;
        node.tagId = tagId;
        node.name = tagId;
        node.createdAt = now();
        _graph.addTag(node);
    }
    return const_cast<TagNode&>(*_graph.getNode(tagId));
}

QCoro::Task<void> TagServiceV2::updateTagAliases(QString tagId, QStringList aliases)
{
    const TagNode& n = ensureNodeFor(tagId);
    TagNode::Changes changes;
    changes.aliases = aliases;
    _graph.updateNode(tagId, n.copyWith(changes));
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, tagId);
}

QCoro::Task<void> TagServiceV2::updateTagDescription(QString tagId, std::optional<QString> description)
{
    const TagNode& n = ensureNodeFor(tagId);
    TagNode::Changes changes;
    changes.description = description;
    changes.clearDescription = !description;
    _graph.updateNode(tagId, n.copyWith(changes));
    auto saving = save();
    co_await saving;
    post(TagUpdateType::tagUpdated, tagId);
}

QCoro::Task<void> TagServiceV2::setStyle(QString tagId, TagStyle style)
{
    _styles.registerStyle(tagId, std::move(style));
    qCDebug(lcTags) << "registered styles:" << _styles.size();
    auto saving = save();
    co_await saving;
    post(TagUpdateType::styleUpdated, tagId);
}

QString TagServiceV2::ensureTagSync(const QString& name)
{
    if (const auto id = findActiveTagIdByName(name))
        return *id;
    TagNode node;
    node.tagId = name;
    node.name = name;
    node.createdAt = now();
    if (_graph.addTag(node))
        track(save());
    return name;
}

QString TagServiceV2::resolveOrCreateTagId(const QString& name)
{
    if (!onOwnThread())
        return name;
    const QString lower = name.toLower();
    for (const QString& id : _graph.nodeOrder()) {
        const TagNode* n = _graph.getNode(id);
        if (n->isLive() && n->name.toLower() == lower)
            return id;
    }
    return ensureTagSync(name);
}

QString TagServiceV2::resolveNodeIdOrAdopt(const QString& tagId)
{
    if (_graph.getNode(tagId))
        return tagId;
    return ensureTagSync(tagId);
}

std::optional<QString> TagServiceV2::resolveLegacyTagNameSafe(const QString& name, const QStringList& currentIds)
{
    if (!onOwnThread())
        return name;
    if (const auto id = findActiveTagIdByName(name))
        return id;
    for (const TagNode& n : _graph.deletedNodes()) {
        if (n.name == name && currentIds.contains(n.tagId))
            return n.tagId;
    }
    if (!_graph.getNode(name))
        return ensureTagSync(name);
    if (currentIds.contains(name))
        return name;
    return std::nullopt;
}

std::optional<QString> TagServiceV2::displayName(const QString& tagId) const
{
    if (!onOwnThread())
        return std::nullopt;
    const TagNode* n = _graph.getNode(tagId);
    if (!n)
        return std::nullopt;
    return n->name;
}

QCoro::Task<int> TagServiceV2::adoptReferencedTags(QStringList tagIds)
{
    if (!_loaded)
        co_return 0;
    const qsizetype before = _graph.nodeCount();
    const bool ownBatch = !_inBatch;
    if (ownBatch)
        beginBatch();
    for (const QString& raw : std::as_const(tagIds)) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !_graph.getNode(id))
            ensureTagSync(id);
    }
    if (ownBatch) {
        auto ending = endBatch();
        co_await ending;
    }
    co_return int(_graph.nodeCount() - before);
}

void TagServiceV2::beginBatch()
{
    _inBatch = true;
    _saveDeferred = false;
}

QCoro::Task<void> TagServiceV2::endBatch()
{
    _inBatch = false;
    if (_saveDeferred) {
        _saveDeferred = false;
        auto saving = saveImpl();
        co_await saving;
    }
}

void TagServiceV2::notifyTagsChanged(TagsChangedEvent event)
{
    QTimer::singleShot(0, this, [this, event] {
        Q_EMIT tagsChanged(event);
        Q_EMIT updated(TagUpdateEvent{TagUpdateType::tagUpdated, event.noteId});
    });
}

} // namespace zn

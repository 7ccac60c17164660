#include "services/tags/tag_graph.h"

#include "utils/json_number.h"

#include <QQueue>

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

const QString kTagEdgeSeparator = QStringLiteral("::");

QStringList tagGraphTextArray(const ordered_json& obj, const char* key)
{
    QStringList out;
    auto it = obj.find(key);
    if (it == obj.end())
        return out;
    if (!it->is_array())
        throw TagFormatError(std::string("tag graph member is not a list: ") + key);
    for (const auto& v : *it) {
        if (v.is_string())
            out.append(QString::fromStdString(v.get<std::string>()));
    }
    return out;
}

} // namespace

QString TagGraph::edgeKey(const QString& childId, const QString& parentId) { return childId + kTagEdgeSeparator + parentId; }

QString TagGraph::pairKey(const QString& a, const QString& b)
{
    return a < b ? a + kTagEdgeSeparator + b : b + kTagEdgeSeparator + a;
}

QString CycleCheckResult::toString() const
{
    if (!wouldCycle)
        return QStringLiteral("No cycle");
    return QStringLiteral("Cycle detected: ") + path.join(QStringLiteral(" \u2192 "));
}

TagGraph TagGraph::fromJson(const ordered_json& obj)
{
    if (!obj.is_object())
        throw TagFormatError("tag graph is not an object");
    TagGraph graph;
    qint64 version = 1;
    if (auto it = obj.find("version"); it != obj.end()) {
        const auto v = jsonWholeNumber(*it);
        if (!v)
            throw TagFormatError("tag graph version is not a number");
        version = *v;
    }
    if (auto it = obj.find("tags"); it != obj.end()) {
        if (!it->is_object())
            throw TagFormatError("tag graph tags is not an object");
        for (const auto& [key, value] : it->items()) {
            if (!value.is_object())
                continue;
            graph._nodes.insert(QString::fromStdString(key), TagNode::fromJson(value));
        }
    }
    if (version >= 3) {
        for (const QString& key : tagGraphTextArray(obj, "blocked_edges")) {
            if (!graph._blockedEdges.contains(key)) {
                graph._blockedEdges.insert(key);
                graph._blockedOrder.append(key);
            }
        }
        if (auto it = obj.find("suppressed_edges"); it != obj.end()) {
            if (!it->is_object())
                throw TagFormatError("tag graph suppressed_edges is not an object");
            for (const auto& [key, value] : it->items()) {
                const auto n = jsonWholeNumber(value);
                if (!n)
                    throw TagFormatError("suppressed edge count is not a number");
                graph._suppressedEdges.insert(QString::fromStdString(key), *n);
            }
        }
        graph._allowedSuperParents = tagGraphTextArray(obj, "allowed_super_parents");
    }
    return graph;
}

ordered_json TagGraph::toJson() const
{
    ordered_json out;
    out["version"] = 3;
    ordered_json tags = ordered_json::object();
    for (const QString& id : _nodes.keys())
        tags[id.toStdString()] = _nodes.find(id)->toJson();
    out["tags"] = std::move(tags);
    if (!_blockedOrder.isEmpty()) {
        ordered_json list = ordered_json::array();
        for (const QString& k : _blockedOrder)
            list.push_back(k.toStdString());
        out["blocked_edges"] = std::move(list);
    }
    if (!_suppressedEdges.isEmpty()) {
        ordered_json map = ordered_json::object();
        for (const QString& k : _suppressedEdges.keys())
            map[k.toStdString()] = _suppressedEdges.value(k);
        out["suppressed_edges"] = std::move(map);
    }
    if (!_allowedSuperParents.isEmpty()) {
        ordered_json list = ordered_json::array();
        for (const QString& k : _allowedSuperParents)
            list.push_back(k.toStdString());
        out["allowed_super_parents"] = std::move(list);
    }
    out["inference_version"] = 1;
    return out;
}

QList<TagNode> TagGraph::nodes() const
{
    QList<TagNode> out;
    for (const QString& id : _nodes.keys()) {
        const TagNode* n = _nodes.find(id);
        if (n->isLive())
            out.append(*n);
    }
    return out;
}

QList<TagNode> TagGraph::allNodes() const
{
    QList<TagNode> out;
    out.reserve(_nodes.size());
    for (const QString& id : _nodes.keys())
        out.append(*_nodes.find(id));
    return out;
}

QStringList TagGraph::tagIds() const
{
    QStringList out;
    for (const QString& id : _nodes.keys()) {
        if (_nodes.find(id)->isLive())
            out.append(id);
    }
    return out;
}

QList<TagNode> TagGraph::deletedNodes() const
{
    QList<TagNode> out;
    for (const QString& id : _nodes.keys()) {
        const TagNode* n = _nodes.find(id);
        if (!n->isLive())
            out.append(*n);
    }
    return out;
}

QStringList TagGraph::deletedTagIds() const
{
    QStringList out;
    for (const QString& id : _nodes.keys()) {
        if (!_nodes.find(id)->isLive())
            out.append(id);
    }
    return out;
}

bool TagGraph::addTag(TagNode node)
{
    if (_nodes.contains(node.tagId))
        return false;
    const QString id = node.tagId;
    _nodes.insert(id, std::move(node));
    structureChanged();
    return true;
}

void TagGraph::updateNode(const QString& id, TagNode node)
{
    if (!_nodes.contains(id))
        return;
    _nodes.insert(id, std::move(node));
    // Cheap to be safe: a caller may have changed parents or the deleted mark.
    structureChanged();
}

void TagGraph::softDeleteTag(const QString& id, qint64 nowMs)
{
    TagNode* n = _nodes.find(id);
    if (!n || !n->isLive())
        return;
    n->deletedAt = nowMs;
    structureChanged();
}

void TagGraph::restoreTag(const QString& id)
{
    TagNode* n = _nodes.find(id);
    if (!n || n->isLive())
        return;
    n->deletedAt.reset();
    structureChanged();
}

void TagGraph::permanentlyDeleteTag(const QString& id)
{
    const TagNode* n = _nodes.find(id);
    if (n && !n->isLive())
        removeTag(id);
}

void TagGraph::emptyRecycleBin()
{
    const QStringList ids = deletedTagIds();
    for (const QString& id : ids)
        removeTag(id);
}

void TagGraph::removeTag(const QString& id)
{
    _nodes.remove(id);
    for (const QString& other : _nodes.keys())
        _nodes.find(other)->parents.removeOne(id);
    _inference.inferredEdgesByChild.remove(id);
    _inference.primaryStates.remove(id);
    const QString prefix = id + kTagEdgeSeparator;
    const QString suffix = kTagEdgeSeparator + id;
    auto touches = [&](const QString& key) { return key.startsWith(prefix) || key.endsWith(suffix); };
    for (auto it = _blockedEdges.begin(); it != _blockedEdges.end();) {
        if (touches(*it))
            it = _blockedEdges.erase(it);
        else
            ++it;
    }
    _blockedOrder.removeIf(touches);
    _suppressedEdges.removeIf([&](const QString& k, const qint64&) { return touches(k); });
    _inference.edgeStateRecords.removeIf([&](const QString& k, const EdgeStateRecord&) { return touches(k); });
    structureChanged();
}

std::optional<QString> TagGraph::addParent(const QString& childId, const QString& parentId)
{
    TagNode* child = _nodes.find(childId);
    if (!child)
        return QStringLiteral("Child tag not found: ") + childId;
    if (!_nodes.contains(parentId))
        return QStringLiteral("Parent tag not found: ") + parentId;
    if (child->parents.contains(parentId))
        return std::nullopt;
    const CycleCheckResult cycle = wouldCreateCycle(childId, parentId);
    if (cycle.wouldCycle)
        return cycle.toString();
    child = _nodes.find(childId);
    child->parents.prepend(parentId);
    structureChanged();
    return std::nullopt;
}

void TagGraph::removeParent(const QString& childId, const QString& parentId)
{
    TagNode* child = _nodes.find(childId);
    if (!child)
        return;
    child->parents.removeOne(parentId);
    structureChanged();
}

void TagGraph::setParents(const QString& childId, const QStringList& parents)
{
    TagNode* child = _nodes.find(childId);
    if (!child)
        return;
    child->parents = parents;
    structureChanged();
}

CycleCheckResult TagGraph::wouldCreateCycle(const QString& childId, const QString& parentId) const
{
    if (childId == parentId)
        return {true, {childId, childId}};
    if (!getDescendants(childId).contains(parentId))
        return {};
    QStringList path = findPath(childId, parentId);
    if (path.isEmpty())
        path = {childId, QStringLiteral("..."), parentId};
    path.append(childId);
    return {true, path};
}

QStringList TagGraph::findPath(const QString& from, const QString& to) const
{
    if (from == to)
        return {from};
    QQueue<QStringList> queue;
    queue.enqueue({from});
    QSet<QString> visited;
    while (!queue.isEmpty()) {
        QStringList path = queue.dequeue();
        const QString last = path.last();
        if (visited.contains(last))
            continue;
        visited.insert(last);
        for (const QString& child : getChildren(last)) {
            QStringList next = path;
            next.append(child);
            if (child == to)
                return next;
            queue.enqueue(std::move(next));
        }
    }
    return {};
}

bool TagGraph::dfsDetectCycle(const QString& id, QStringList path, QSet<QString>& visited, QSet<QString>& branch,
                              CycleCheckResult& out) const
{
    if (branch.contains(id)) {
        path.append(id);
        out = {true, path};
        return true;
    }
    if (visited.contains(id))
        return false;
    visited.insert(id);
    branch.insert(id);
    path.append(id);
    for (const QString& child : getChildren(id)) {
        if (dfsDetectCycle(child, path, visited, branch, out))
            return true;
    }
    branch.remove(id);
    return false;
}

CycleCheckResult TagGraph::validateNoCycles() const
{
    QSet<QString> visited;
    QSet<QString> branch;
    CycleCheckResult out;
    for (const QString& id : _nodes.keys()) {
        if (dfsDetectCycle(id, {}, visited, branch, out))
            return out;
    }
    return {};
}

void TagGraph::reorderSiblings(const QStringList& ids)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (TagNode* n = _nodes.find(ids[i]))
            n->sortOrder = qint64(i + 1) * 100;
    }
}

std::optional<QString> TagGraph::getEffectiveParent(const QString& id) const
{
    const TagNode* n = _nodes.find(id);
    if (!n || !n->isLive())
        return std::nullopt;
    if (!n->parents.isEmpty())
        return n->parents.first();
    if (!_inference.inferenceReady)
        return std::nullopt;
    auto live = [this](const QString& p) {
        const TagNode* pn = _nodes.find(p);
        return pn && pn->isLive();
    };
    if (const InferredPrimaryState* s = _inference.primaryStates.find(id); s && s->current && live(*s->current))
        return s->current;
    if (const QList<InferredEdge>* edges = _inference.inferredEdgesByChild.find(id)) {
        for (const InferredEdge& e : *edges) {
            if (e.state != InferredEdgeState::fading && live(e.parentId))
                return e.parentId;
        }
    }
    return std::nullopt;
}

void TagGraph::ensureIndex() const
{
    if (!_indexDirty)
        return;
    _manualChildren.clear();
    _effectiveChildren.clear();
    _roots.clear();
    for (const QString& id : _nodes.keys()) {
        const TagNode* n = _nodes.find(id);
        if (!n->isLive())
            continue;
        QSet<QString> seen;
        for (const QString& p : n->parents) {
            if (!seen.contains(p)) {
                seen.insert(p);
                _manualChildren[p].append(id);
            }
        }
        if (const auto parent = getEffectiveParent(id))
            _effectiveChildren[*parent].append(id);
        else
            _roots.append(id);
    }
    _indexDirty = false;
}

QStringList TagGraph::getChildren(const QString& id) const
{
    ensureIndex();
    return _manualChildren.value(id);
}

QStringList TagGraph::getDescendants(const QString& id) const
{
    QStringList out;
    QSet<QString> visited;
    QQueue<QString> queue;
    for (const QString& c : getChildren(id))
        queue.enqueue(c);
    while (!queue.isEmpty()) {
        const QString next = queue.dequeue();
        if (visited.contains(next))
            continue;
        visited.insert(next);
        out.append(next);
        for (const QString& c : getChildren(next))
            queue.enqueue(c);
    }
    return out;
}

QStringList TagGraph::getEffectiveChildren(const QString& id) const
{
    ensureIndex();
    return _effectiveChildren.value(id);
}

QStringList TagGraph::getEffectiveDescendants(const QString& id) const
{
    QStringList out;
    QSet<QString> visited;
    QQueue<QString> queue;
    for (const QString& c : getEffectiveChildren(id))
        queue.enqueue(c);
    while (!queue.isEmpty()) {
        const QString next = queue.dequeue();
        if (visited.contains(next))
            continue;
        visited.insert(next);
        out.append(next);
        for (const QString& c : getEffectiveChildren(next))
            queue.enqueue(c);
    }
    return out;
}

QStringList TagGraph::getEffectiveAncestors(const QString& id) const
{
    QStringList out;
    QSet<QString> visited;
    QString current = id;
    while (!visited.contains(current)) {
        visited.insert(current);
        const auto parent = getEffectiveParent(current);
        if (!parent || out.contains(*parent))
            break;
        out.append(*parent);
        current = *parent;
    }
    return out;
}

QStringList TagGraph::getRoots() const
{
    ensureIndex();
    return _roots;
}

} // namespace zn

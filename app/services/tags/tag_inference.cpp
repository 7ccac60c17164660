// The inferred hierarchy of TagGraph: counts of tags and tag pairs over the notes, and the
// damped choice of inferred parents from them.
#include "services/tags/tag_graph.h"

#include "utils/json_number.h"

#include <algorithm>
#include <cmath>

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

constexpr qint64 kInferMinNotes = 10;
constexpr qint64 kInferMinChildCount = 5;
constexpr qint64 kInferMinCo = 3;
constexpr double kInferMinContain = 0.6;
constexpr double kInferMinAsym = 0.2;
constexpr double kInferLiftCap = 5.0;
constexpr double kInferSuperShare = 0.7;
constexpr double kInferSuperDamping = 0.3;
constexpr int kInferParentsKept = 2;
constexpr qint64 kInferRunsToActivate = 2;
constexpr qint64 kInferRunsToSwitch = 2;
constexpr double kInferSwitchMargin = 0.08;
constexpr qint64 kInferSwitchHoldMs = 604800000;
constexpr qint64 kInferSuppressionRelease = 3;

InferredEdgeState inferParseState(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return InferredEdgeState::pending;
    return inferredEdgeStateFromName(it->get<std::string>()).value_or(InferredEdgeState::pending);
}

qint64 inferInt(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return 0;
    const auto v = jsonWholeNumber(*it);
    if (!v)
        throw TagFormatError(std::string("inference member is not a number: ") + key);
    return *v;
}

double inferReal(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw TagFormatError(std::string("inference member is not a number: ") + key);
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0;
}

std::optional<QString> inferOptText(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TagFormatError(std::string("inference member is not text: ") + key);
    return QString::fromStdString(it->get<std::string>());
}

const ordered_json& inferObject(const ordered_json& obj, const char* key)
{
    static const ordered_json kEmpty = ordered_json::object();
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return kEmpty;
    if (!it->is_object())
        throw TagFormatError(std::string("inference member is not an object: ") + key);
    return *it;
}

ordered_json inferTextOrNull(const std::optional<QString>& text)
{
    return text ? ordered_json(text->toStdString()) : ordered_json(nullptr);
}

} // namespace

ordered_json InferredEdge::toJson() const
{
    ordered_json out;
    out["parent_id"] = parentId.toStdString();
    out["support"] = support;
    out["child_total"] = childTotal;
    out["parent_total"] = parentTotal;
    out["contain"] = contain;
    out["reverse"] = reverse;
    out["asym"] = asym;
    out["lift"] = lift;
    out["score"] = score;
    out["state"] = inferredEdgeStateName(state).toStdString();
    return out;
}

InferredEdge InferredEdge::fromJson(const ordered_json& obj)
{
    InferredEdge e;
    e.parentId = inferOptText(obj, "parent_id").value_or(QString());
    e.support = inferInt(obj, "support");
    e.childTotal = inferInt(obj, "child_total");
    e.parentTotal = inferInt(obj, "parent_total");
    e.contain = inferReal(obj, "contain");
    e.reverse = inferReal(obj, "reverse");
    e.asym = inferReal(obj, "asym");
    e.lift = inferReal(obj, "lift");
    e.score = inferReal(obj, "score");
    e.state = inferParseState(obj, "state");
    return e;
}

void TagGraph::rebuildCounts(const QList<QPair<QString, QStringList>>& noteTags)
{
    TagInferenceState& s = _inference;
    s.tagCounts.clear();
    s.coCounts.clear();
    s.totalNotes = noteTags.size();
    for (const auto& [noteId, tags] : noteTags) {
        QStringList sorted = tags;
        sorted.removeDuplicates();
        for (const QString& t : std::as_const(sorted))
            ++s.tagCounts[t];
        std::sort(sorted.begin(), sorted.end());
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            for (qsizetype j = i + 1; j < sorted.size(); ++j)
                ++s.coCounts[sorted[i] + QStringLiteral("::") + sorted[j]];
        }
    }
    buildNeighborIndex();
}

void TagGraph::buildNeighborIndex()
{
    TagInferenceState& s = _inference;
    s.neighborIndex.clear();
    for (const QString& key : s.coCounts.keys()) {
        if (s.coCounts.value(key) < kInferMinCo)
            continue;
        const QStringList parts = key.split(QStringLiteral("::"));
        if (parts.size() != 2)
            continue;
        QStringList& a = s.neighborIndex[parts[0]];
        if (!a.contains(parts[1]))
            a.append(parts[1]);
        QStringList& b = s.neighborIndex[parts[1]];
        if (!b.contains(parts[0]))
            b.append(parts[0]);
    }
}

qint64 TagGraph::coCount(const QString& a, const QString& b) const
{
    return _inference.coCounts.value(pairKey(a, b), 0);
}

QSet<QString> TagGraph::manualAncestors(const QString& id) const
{
    QSet<QString> out;
    QStringList stack{id};
    QSet<QString> visited;
    while (!stack.isEmpty()) {
        const QString next = stack.takeLast();
        const TagNode* n = _nodes.find(next);
        if (!n)
            continue;
        for (const QString& p : n->parents) {
            if (!visited.contains(p)) {
                visited.insert(p);
                out.insert(p);
                stack.append(p);
            }
        }
    }
    return out;
}

bool TagGraph::isSuppressed(const QString& child, const QString& parent)
{
    const QString key = edgeKey(child, parent);
    const qint64* stored = _suppressedEdges.find(key);
    if (!stored)
        return false;
    if (coCount(child, parent) < *stored + kInferSuppressionRelease)
        return true;
    _suppressedEdges.remove(key);
    return false;
}

QStringList TagGraph::activeInferredParents(const QString& id) const
{
    QStringList out;
    if (const QList<InferredEdge>* edges = _inference.inferredEdgesByChild.find(id)) {
        for (const InferredEdge& e : *edges) {
            if (e.state == InferredEdgeState::active)
                out.append(e.parentId);
        }
    }
    return out;
}

bool TagGraph::isAlreadyReachable(const QString& child, const QString& target,
                                  const QList<InferredEdge>& candidates) const
{
    QStringList stack;
    if (const TagNode* n = _nodes.find(child)) {
        for (const QString& p : n->parents) {
            if (p != target)
                stack.append(p);
        }
    }
    for (const InferredEdge& c : candidates) {
        if (c.parentId != target)
            stack.append(c.parentId);
    }
    for (const QString& p : activeInferredParents(child)) {
        if (p != target)
            stack.append(p);
    }
    QSet<QString> visited;
    while (!stack.isEmpty()) {
        const QString next = stack.takeLast();
        if (next == target)
            return true;
        if (visited.contains(next))
            continue;
        visited.insert(next);
        if (const TagNode* n = _nodes.find(next))
            stack.append(n->parents);
        stack.append(activeInferredParents(next));
    }
    return false;
}

bool TagGraph::wouldCreateCycleStructural(const QString& child, const QString& parent) const
{
    if (parent == child)
        return true;
    QStringList stack{parent};
    QSet<QString> visited;
    while (!stack.isEmpty()) {
        const QString next = stack.takeLast();
        if (next == child)
            return true;
        if (visited.contains(next))
            continue;
        visited.insert(next);
        if (const TagNode* n = _nodes.find(next))
            stack.append(n->parents);
        stack.append(activeInferredParents(next));
    }
    return false;
}

QList<InferredEdge> TagGraph::damp(const QString& child, const QList<InferredEdge>& edges, qint64 now)
{
    QList<InferredEdge> out;
    for (InferredEdge e : edges) {
        const QString key = edgeKey(child, e.parentId);
        EdgeStateRecord* r = _inference.edgeStateRecords.find(key);
        if (!r || r->state == InferredEdgeState::fading) {
            _inference.edgeStateRecords.insert(key, {InferredEdgeState::pending, 1, now});
            e.state = InferredEdgeState::pending;
        } else if (r->state == InferredEdgeState::active) {
            e.state = InferredEdgeState::active;
        } else {
            ++r->consecutiveCount;
            if (r->consecutiveCount >= kInferRunsToActivate) {
                *r = {InferredEdgeState::active, 0, now};
                e.state = InferredEdgeState::active;
            } else {
                e.state = InferredEdgeState::pending;
            }
        }
        out.append(e);
    }
    return out;
}

void TagGraph::cleanupMissingEdges(const QSet<QString>& live, qint64 now)
{
    _inference.edgeStateRecords.removeIf([&](const QString& key, EdgeStateRecord& r) {
        if (live.contains(key))
            return false;
        if (r.state == InferredEdgeState::active) {
            r.state = InferredEdgeState::fading;
            r.lastTransitionMs = now;
            return false;
        }
        return true;
    });
}

void TagGraph::updatePrimaryStates(qint64 now)
{
    TagInferenceState& s = _inference;
    for (const QString& child : s.inferredEdgesByChild.keys()) {
        std::optional<QString> best;
        double bestScore = 0;
        for (const InferredEdge& e : *s.inferredEdgesByChild.find(child)) {
            if (e.state == InferredEdgeState::active && e.score > bestScore) {
                best = e.parentId;
                bestScore = e.score;
            }
        }
        const TagNode* n = _nodes.find(child);
        if (n && !n->parents.isEmpty())
            continue;
        InferredPrimaryState* st = s.primaryStates.find(child);
        if (!st) {
            if (best)
                s.primaryStates.insert(child, {std::nullopt, best, 1, 0});
            continue;
        }
        auto count = [&] {
            if (st->pending == best) {
                if (++st->pendingCount >= kInferRunsToSwitch) {
                    st->current = best;
                    st->pending.reset();
                    st->pendingCount = 0;
                    st->lastSwitchMs = now;
                }
            } else {
                st->pending = best;
                st->pendingCount = 1;
            }
        };
        if (!best) {
            if (!st->current)
                continue;
            st->current.reset();
        } else if (!st->current) {
            count();
            continue;
        } else if (*st->current != *best) {
            double currentScore = 0;
            for (const InferredEdge& e : *s.inferredEdgesByChild.find(child)) {
                if (e.parentId == *st->current) {
                    currentScore = e.score;
                    break;
                }
            }
            if (bestScore >= currentScore + kInferSwitchMargin && now - st->lastSwitchMs > kInferSwitchHoldMs) {
                count();
                continue;
            }
        }
        st->pending.reset();
        st->pendingCount = 0;
    }
    s.primaryStates.removeIf(
        [&](const QString& child, const InferredPrimaryState&) { return !s.inferredEdgesByChild.contains(child); });
}

void TagGraph::recomputeInference(qint64 nowMs)
{
    TagInferenceState& s = _inference;
    if (s.totalNotes < kInferMinNotes) {
        s.inferredEdgesByChild.clear();
        s.inferenceReady = true;
        structureChanged();
        return;
    }
    TagOrderedMap<QList<InferredEdge>> result;
    QSet<QString> liveKeys;
    for (const QString& child : s.tagCounts.keys()) {
        const qint64 childCount = s.tagCounts.value(child);
        const TagNode* node = _nodes.find(child);
        if (childCount < kInferMinChildCount || !node || !node->isLive())
            continue;
        QSet<QString> excluded;
        for (const QString& p : node->parents) {
            excluded.insert(p);
            excluded.unite(manualAncestors(p));
        }
        QList<InferredEdge> candidates;
        for (const QString& parent : s.neighborIndex.value(child)) {
            if (parent == child || excluded.contains(parent) || _blockedEdges.contains(edgeKey(child, parent)))
                continue;
            if (isSuppressed(child, parent))
                continue;
            const TagNode* pn = _nodes.find(parent);
            if (!pn || !pn->isLive())
                continue;
            const qint64 parentCount = s.tagCounts.value(parent, 0);
            if (parentCount == 0)
                continue;
            const qint64 co = coCount(child, parent);
            if (co < kInferMinCo)
                continue;
            InferredEdge e;
            e.parentId = parent;
            e.support = co;
            e.childTotal = childCount;
            e.parentTotal = parentCount;
            e.contain = double(co + 1) / double(childCount + 2);
            e.reverse = double(co + 1) / double(parentCount + 2);
            e.asym = e.contain - e.reverse;
            if (e.contain < kInferMinContain || e.asym < kInferMinAsym)
                continue;
            e.lift = double(co * s.totalNotes) / double(childCount * parentCount);
            double liftFactor = std::clamp(e.lift, 0.0, kInferLiftCap) / kInferLiftCap;
            if (double(parentCount) / double(s.totalNotes) > kInferSuperShare && !_allowedSuperParents.contains(parent))
                liftFactor *= kInferSuperDamping;
            e.score = e.contain * e.asym * (std::log(double(co + 1)) / std::log(2.0)) * liftFactor;
            candidates.append(e);
        }
        if (candidates.isEmpty())
            continue;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const InferredEdge& a, const InferredEdge& b) { return a.score > b.score; });
        if (candidates.size() > kInferParentsKept)
            candidates.resize(kInferParentsKept);
        if (candidates.size() == kInferParentsKept) {
            const QList<InferredEdge> kept = candidates;
            candidates.removeIf([&](const InferredEdge& e) { return isAlreadyReachable(child, e.parentId, kept); });
        }
        candidates.removeIf([&](const InferredEdge& e) { return wouldCreateCycleStructural(child, e.parentId); });
        const QList<InferredEdge> edges = damp(child, candidates, nowMs);
        for (const InferredEdge& e : edges)
            liveKeys.insert(edgeKey(child, e.parentId));
        if (!edges.isEmpty())
            result.insert(child, edges);
    }
    cleanupMissingEdges(liveKeys, nowMs);
    s.inferredEdgesByChild = std::move(result);
    updatePrimaryStates(nowMs);
    s.inferenceReady = true;
    structureChanged();
}

ordered_json TagGraph::exportInferenceCache() const
{
    const TagInferenceState& s = _inference;
    ordered_json out;
    out["cache_version"] = 1;
    out["total_notes"] = s.totalNotes;
    ordered_json counts = ordered_json::object();
    for (const QString& k : s.tagCounts.keys())
        counts[k.toStdString()] = s.tagCounts.value(k);
    out["tag_counts"] = std::move(counts);
    ordered_json co = ordered_json::object();
    for (const QString& k : s.coCounts.keys())
        co[k.toStdString()] = s.coCounts.value(k);
    out["co_counts"] = std::move(co);
    ordered_json parents = ordered_json::object();
    for (const QString& k : s.inferredEdgesByChild.keys()) {
        ordered_json list = ordered_json::array();
        for (const InferredEdge& e : *s.inferredEdgesByChild.find(k))
            list.push_back(e.toJson());
        parents[k.toStdString()] = std::move(list);
    }
    out["inferred_parents"] = std::move(parents);
    ordered_json primary = ordered_json::object();
    for (const QString& k : s.primaryStates.keys()) {
        const InferredPrimaryState& p = *s.primaryStates.find(k);
        primary[k.toStdString()] = ordered_json{{"current", inferTextOrNull(p.current)},
                                                {"pending", inferTextOrNull(p.pending)},
                                                {"pending_count", p.pendingCount},
                                                {"last_switch_ms", p.lastSwitchMs}};
    }
    out["primary_states"] = std::move(primary);
    ordered_json records = ordered_json::object();
    for (const QString& k : s.edgeStateRecords.keys()) {
        const EdgeStateRecord& r = *s.edgeStateRecords.find(k);
        records[k.toStdString()] = ordered_json{{"state", inferredEdgeStateName(r.state).toStdString()},
                                                {"consecutive_count", r.consecutiveCount},
                                                {"last_transition_ms", r.lastTransitionMs}};
    }
    out["edge_state_records"] = std::move(records);
    return out;
}

void TagGraph::importInferenceCache(const ordered_json& obj)
{
    if (!obj.is_object())
        throw TagFormatError("inference cache is not an object");
    if (inferInt(obj, "cache_version") <= 0)
        return;
    TagInferenceState& s = _inference;
    s.totalNotes = inferInt(obj, "total_notes");
    s.tagCounts.clear();
    for (const auto& [k, v] : inferObject(obj, "tag_counts").items())
        s.tagCounts.insert(QString::fromStdString(k), inferInt(ordered_json{{"v", v}}, "v"));
    s.coCounts.clear();
    for (const auto& [k, v] : inferObject(obj, "co_counts").items())
        s.coCounts.insert(QString::fromStdString(k), inferInt(ordered_json{{"v", v}}, "v"));
    buildNeighborIndex();
    s.inferredEdgesByChild.clear();
    for (const auto& [k, v] : inferObject(obj, "inferred_parents").items()) {
        QList<InferredEdge> edges;
        if (!v.is_null()) {
            if (!v.is_array())
                throw TagFormatError("inferred parents entry is not a list");
            for (const auto& e : v) {
                if (e.is_object())
                    edges.append(InferredEdge::fromJson(e));
            }
        }
        s.inferredEdgesByChild.insert(QString::fromStdString(k), edges);
    }
    s.primaryStates.clear();
    for (const auto& [k, v] : inferObject(obj, "primary_states").items()) {
        if (!v.is_object())
            continue;
        s.primaryStates.insert(QString::fromStdString(k),
                               {inferOptText(v, "current"), inferOptText(v, "pending"), inferInt(v, "pending_count"),
                                inferInt(v, "last_switch_ms")});
    }
    s.edgeStateRecords.clear();
    for (const auto& [k, v] : inferObject(obj, "edge_state_records").items()) {
        if (!v.is_object())
            continue;
        s.edgeStateRecords.insert(QString::fromStdString(k), {inferParseState(v, "state"),
                                                              inferInt(v, "consecutive_count"),
                                                              inferInt(v, "last_transition_ms")});
    }
    s.inferenceReady = true;
    structureChanged();
}

QList<InferredEdge> TagGraph::getInferredEdges(const QString& childId) const
{
    return _inference.inferredEdgesByChild.value(childId);
}

std::optional<QString> TagGraph::getInferredParent(const QString& childId) const
{
    const QStringList active = activeInferredParents(childId);
    if (active.isEmpty())
        return std::nullopt;
    return active.first();
}

int TagGraph::pendingInferredCount() const
{
    int n = 0;
    for (const QString& k : _inference.inferredEdgesByChild.keys()) {
        for (const InferredEdge& e : *_inference.inferredEdgesByChild.find(k)) {
            if (e.state != InferredEdgeState::fading)
                ++n;
        }
    }
    return n;
}

void TagGraph::confirmInferredEdge(const QString& childId, const QString& parentId)
{
    TagNode* n = _nodes.find(childId);
    if (!n)
        return;
    if (!n->parents.contains(parentId))
        n->parents.prepend(parentId);
    if (QList<InferredEdge>* edges = _inference.inferredEdgesByChild.find(childId)) {
        edges->removeIf([&](const InferredEdge& e) { return e.parentId == parentId; });
        if (edges->isEmpty())
            _inference.inferredEdgesByChild.remove(childId);
    }
    const QString key = edgeKey(childId, parentId);
    _suppressedEdges.remove(key);
    _blockedEdges.remove(key);
    _blockedOrder.removeAll(key);
    _inference.edgeStateRecords.remove(key);
    if (const InferredPrimaryState* st = _inference.primaryStates.find(childId); st && st->current == parentId)
        _inference.primaryStates.remove(childId);
    structureChanged();
}

void TagGraph::blockEdge(const QString& childId, const QString& parentId)
{
    const QString key = edgeKey(childId, parentId);
    if (!_blockedEdges.contains(key)) {
        _blockedEdges.insert(key);
        _blockedOrder.append(key);
    }
    if (QList<InferredEdge>* edges = _inference.inferredEdgesByChild.find(childId)) {
        edges->removeIf([&](const InferredEdge& e) { return e.parentId == parentId; });
        if (edges->isEmpty())
            _inference.inferredEdgesByChild.remove(childId);
    }
    _inference.edgeStateRecords.remove(key);
    if (InferredPrimaryState* st = _inference.primaryStates.find(childId); st && st->current == parentId) {
        st->current.reset();
        st->pending.reset();
        st->pendingCount = 0;
    }
    structureChanged();
}

void TagGraph::adoptInference(TagInferenceState state)
{
    _inference = std::move(state);
    structureChanged();
}

} // namespace zn

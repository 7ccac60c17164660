#pragma once
#include "services/tags/tag_ordered_map.h"
#include "services/tags/tag_node.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace zn {

// One proposed parent of a child tag, from how the two occur together on notes.
struct InferredEdge {
    QString parentId;
    qint64 support = 0;
    qint64 childTotal = 0;
    qint64 parentTotal = 0;
    double contain = 0;
    double reverse = 0;
    double asym = 0;
    double lift = 0;
    double score = 0;
    InferredEdgeState state = InferredEdgeState::pending;

    nlohmann::ordered_json toJson() const;
    static InferredEdge fromJson(const nlohmann::ordered_json& obj);
    bool operator==(const InferredEdge&) const = default;
};

struct EdgeStateRecord {
    InferredEdgeState state = InferredEdgeState::pending;
    qint64 consecutiveCount = 0;
    qint64 lastTransitionMs = 0;
    bool operator==(const EdgeStateRecord&) const = default;
};

struct InferredPrimaryState {
    std::optional<QString> current;
    std::optional<QString> pending;
    qint64 pendingCount = 0;
    qint64 lastSwitchMs = 0;
    bool operator==(const InferredPrimaryState&) const = default;
};

struct CycleCheckResult {
    bool wouldCycle = false;
    QStringList path;
    QString toString() const; // "No cycle" or "Cycle detected: A → B → A"
};

// The counts and the inferred hierarchy, computed from the notes' tags. A value, so a run
// can work on a copy away from the UI thread and hand the result back.
struct TagInferenceState {
    qint64 totalNotes = 0;
    TagOrderedMap<qint64> tagCounts;
    TagOrderedMap<qint64> coCounts; // pair key: the two ids, smaller first, joined by "::"
    QHash<QString, QStringList> neighborIndex;
    TagOrderedMap<QList<InferredEdge>> inferredEdgesByChild;
    TagOrderedMap<EdgeStateRecord> edgeStateRecords;
    TagOrderedMap<InferredPrimaryState> primaryStates;
    bool inferenceReady = false;
};

// The tags of one vault as a multi-parent hierarchy: manual parents chosen by the user and
// inferred parents that fill in for tags without one. Every query answers in the order the
// tags were added. Children of a tag come from an index (manual and effective) rebuilt in
// one pass after a structural change, so a tree build stays linear. Nothing here saves;
// the tag service does. UI thread only (a copy may be used on a worker).
class TagGraph {
public:
    static TagGraph empty() { return {}; }

    // Throws TagFormatError for a document of the wrong shape.
    static TagGraph fromJson(const nlohmann::ordered_json& obj);
    nlohmann::ordered_json toJson() const;

    const TagNode* getNode(const QString& id) const { return _nodes.find(id); }
    QList<TagNode> nodes() const;    // live
    QList<TagNode> allNodes() const; // live and in the recycle bin
    QStringList tagIds() const;      // live
    QList<TagNode> deletedNodes() const;
    QStringList deletedTagIds() const;
    const QStringList& nodeOrder() const { return _nodes.keys(); }
    qsizetype nodeCount() const { return _nodes.size(); }

    bool addTag(TagNode node);
    void updateNode(const QString& id, TagNode node);
    void softDeleteTag(const QString& id, qint64 nowMs);
    void restoreTag(const QString& id);
    void permanentlyDeleteTag(const QString& id);
    void emptyRecycleBin();
    void removeTag(const QString& id);
    std::optional<QString> addParent(const QString& childId, const QString& parentId);
    void removeParent(const QString& childId, const QString& parentId);
    // Replaces the manual parents as they are (no cycle check; callers check first).
    void setParents(const QString& childId, const QStringList& parents);
    CycleCheckResult wouldCreateCycle(const QString& childId, const QString& parentId) const;
    CycleCheckResult validateNoCycles() const;
    void reorderSiblings(const QStringList& ids);

    QStringList getChildren(const QString& id) const;
    QStringList getDescendants(const QString& id) const;
    std::optional<QString> getEffectiveParent(const QString& id) const;
    QStringList getEffectiveChildren(const QString& id) const;
    QStringList getEffectiveDescendants(const QString& id) const;
    QStringList getEffectiveAncestors(const QString& id) const;
    QStringList getRoots() const;

    // Inference (tag_inference.cpp).
    void rebuildCounts(const QList<QPair<QString, QStringList>>& noteTags);
    void recomputeInference(qint64 nowMs);
    nlohmann::ordered_json exportInferenceCache() const;
    void importInferenceCache(const nlohmann::ordered_json& obj);
    QList<InferredEdge> getInferredEdges(const QString& childId) const;
    std::optional<QString> getInferredParent(const QString& childId) const;
    int pendingInferredCount() const;
    void confirmInferredEdge(const QString& childId, const QString& parentId);
    void blockEdge(const QString& childId, const QString& parentId);
    const TagInferenceState& inference() const { return _inference; }
    void adoptInference(TagInferenceState state);

    const QSet<QString>& blockedEdges() const { return _blockedEdges; }
    const TagOrderedMap<qint64>& suppressedEdges() const { return _suppressedEdges; }
    void setSuppressedEdge(const QString& key, qint64 count) { _suppressedEdges.insert(key, count); }
    const QStringList& allowedSuperParents() const { return _allowedSuperParents; }
    void setAllowedSuperParents(QStringList ids) { _allowedSuperParents = std::move(ids); }

    static QString edgeKey(const QString& childId, const QString& parentId);
    static QString pairKey(const QString& a, const QString& b);

private:
    void structureChanged() { _indexDirty = true; }
    void ensureIndex() const;
    QStringList findPath(const QString& from, const QString& to) const;
    bool dfsDetectCycle(const QString& id, QStringList path, QSet<QString>& visited, QSet<QString>& branch,
                        CycleCheckResult& out) const;
    QList<InferredEdge> damp(const QString& child, const QList<InferredEdge>& edges, qint64 now);
    void cleanupMissingEdges(const QSet<QString>& live, qint64 now);
    void updatePrimaryStates(qint64 now);
    bool isSuppressed(const QString& child, const QString& parent);
    QSet<QString> manualAncestors(const QString& id) const;
    bool isAlreadyReachable(const QString& child, const QString& target, const QList<InferredEdge>& candidates) const;
    bool wouldCreateCycleStructural(const QString& child, const QString& parent) const;
    QStringList activeInferredParents(const QString& id) const;
    void buildNeighborIndex();
    qint64 coCount(const QString& a, const QString& b) const;

    TagOrderedMap<TagNode> _nodes;
    QSet<QString> _blockedEdges;
    QStringList _blockedOrder;
    TagOrderedMap<qint64> _suppressedEdges;
    QStringList _allowedSuperParents;
    TagInferenceState _inference;

    // Caches over the node set, rebuilt together on first use after a change.
    mutable bool _indexDirty = true;
    mutable QHash<QString, QStringList> _manualChildren;    // live children by manual parent
    mutable QHash<QString, QStringList> _effectiveChildren; // live children by effective parent
    mutable QStringList _roots;
};

} // namespace zn

#pragma once
#include "core/editor/document_change.h"
#include "core/editor/list_task_registries.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace zn {

// The document: an ordered list of nodes with unique ids, looked up by id in O(1).
//
// Every change is one of the step methods below; each step records one DocumentChange.
// Steps between beginTransaction() and the matching endTransaction() form one change
// log, handed to the document listeners (in registration order) when the outermost
// transaction ends. A step made outside any transaction is its own transaction and is
// reported at once. The Editor opens a transaction for every batch of edit requests, so
// listeners see each user action once.
//
// Ownership: the document holds shared, immutable nodes and its own side tables (task
// reminders, list start numbers). Copying a document is cheap (the node list and the
// tables are implicitly shared until one copy changes) and copies neither the listeners
// nor the step observer.
//
// Not thread-safe: one thread (the UI thread) uses a document and its listeners. A const
// copy may be handed to a worker.
class MutableDocument {
public:
    using Listener = std::function<void(const DocumentChangeLog&)>;
    using ListenerId = int;

    MutableDocument() = default;
    explicit MutableDocument(const std::vector<NodePtr>& nodes, ListTaskRegistries registries = {});
    MutableDocument(const MutableDocument& other);
    MutableDocument& operator=(const MutableDocument& other);

    // --- Reading ---
    int nodeCount() const { return int(_nodes.size()); }
    bool isEmpty() const { return _nodes.isEmpty(); }
    const QList<NodePtr>& nodes() const { return _nodes; }
    const NodePtr& nodeAt(int index) const { return _nodes.at(index); }
    NodePtr nodeById(const QString& id) const;
    template <typename T>
    std::shared_ptr<const T> nodeAs(const QString& id) const
    {
        return std::dynamic_pointer_cast<const T>(nodeById(id));
    }
    // -1 when no node has this id.
    int indexOf(const QString& id) const { return _indexById.value(id, -1); }
    bool contains(const QString& id) const { return _indexById.contains(id); }
    NodePtr firstNode() const { return _nodes.isEmpty() ? nullptr : _nodes.first(); }
    NodePtr lastNode() const { return _nodes.isEmpty() ? nullptr : _nodes.last(); }
    NodePtr nodeBefore(const QString& id) const;
    NodePtr nodeAfter(const QString& id) const;
    // The nodes from the one holding a to the one holding b, in document order.
    std::vector<NodePtr> getNodesInside(const DocumentPosition& a, const DocumentPosition& b) const;
    // Same ids in the same order with equivalent content.
    bool hasEquivalentContent(const MutableDocument& other) const;

    // --- Side tables ---
    // Reminders and list start numbers of this document's nodes, read and written by the
    // draft and Markdown codec. Changing them is not a step: nothing is recorded or told.
    const ListTaskRegistries& registries() const { return _registries; }
    ListTaskRegistries& registries() { return _registries; }

    // --- Steps (each records one change) ---
    // Inserting a null node or a node whose id is already present throws std::invalid_argument.
    void insertNodeAt(int index, const NodePtr& node); // index clamped to 0..nodeCount
    void insertNodeBefore(const QString& existingId, const NodePtr& node); // at the start when missing
    void insertNodeAfter(const QString& existingId, const NodePtr& node);  // at the end when missing
    void add(const NodePtr& node) { insertNodeAt(nodeCount(), node); }
    // The steps below answer false (and record nothing) when the node is missing.
    bool deleteNode(const QString& id);
    bool deleteNodeAt(int index);
    bool moveNode(const QString& id, int targetIndex); // targetIndex clamped
    // Puts newNode where oldId was. A different id must not be in use (throws).
    bool replaceNode(const QString& oldId, const NodePtr& newNode);
    // Text steps on a TextNode. Offsets are clamped to the text and moved off the middle
    // of a surrogate pair (an insertion goes after the pair; a deletion grows to whole
    // pairs). They answer false for a missing or non-text node.
    bool insertText(const QString& nodeId, int offset, const QString& text, const AttributionSet& attributions = {});
    bool insertAttributedText(const QString& nodeId, int offset, const AttributedText& text);
    bool deleteText(const QString& nodeId, int start, int end); // end exclusive
    bool addAttribution(const QString& nodeId, const AttributionPtr& attribution, int start, int end,
                        bool overwriteConflictingSpans = false); // inclusive; may throw on conflict
    bool removeAttribution(const QString& nodeId, const AttributionPtr& attribution, int start, int end);

    // --- Transactions and listeners ---
    void beginTransaction();
    void endTransaction();
    bool inTransaction() const { return _txDepth > 0; }
    // Changes recorded so far in the open transaction.
    const DocumentChangeLog& pendingChanges() const { return _pending; }
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    // Rollback of the open transaction: checkpoint() marks a point, rollbackTo() undoes
    // every step after it without telling anyone (the Editor uses it when a command throws).
    int checkpoint() const { return int(_inverse.size()); }
    void rollbackTo(int checkpoint);

    // The Editor's hooks: onStep runs synchronously after every step (it maps the
    // selection there); afterListeners runs when a transaction's listeners were told.
    void setStepObserver(std::function<void(const DocumentChange&)> onStep, std::function<void()> afterListeners = {})
    {
        _stepObserver = std::move(onStep);
        _afterListeners = std::move(afterListeners);
    }

    // Ids unique, index map in step with the list, every text consistent.
    bool checkInvariants(QString* why = nullptr) const;

private:
    struct Inverse {
        enum class Kind { removeAt, insertAt, move, replaceAt } kind;
        int index = 0;
        int index2 = 0;
        NodePtr node;
    };

    void record(DocumentChange change, Inverse inverse);
    void reindexFrom(int from, int to);
    void rawInsert(int index, const NodePtr& node);
    NodePtr rawRemove(int index);
    void rawReplace(int index, const NodePtr& node);
    bool replaceText(const QString& nodeId, const std::function<AttributedText(const AttributedText&)>& edit,
                     DocumentChange change);

    QList<NodePtr> _nodes;
    QHash<QString, int> _indexById;
    ListTaskRegistries _registries;

    int _txDepth = 0;
    DocumentChangeLog _pending;
    std::vector<Inverse> _inverse;
    std::vector<std::pair<ListenerId, Listener>> _listeners;
    ListenerId _nextListenerId = 1;
    std::function<void(const DocumentChange&)> _stepObserver;
    std::function<void()> _afterListeners;
};

// Maps a position through one change that was just applied to document (which is in its
// state after the change). A position in a removed node goes to the end of the node before
// it, else the start of the node after it; nothing when the document became empty.
std::optional<DocumentPosition> mapPosition(const DocumentPosition& position, const DocumentChange& change,
                                            const MutableDocument& document);

// Moves a text offset off the middle of a surrogate pair: forward (after the pair) or back.
int snapToCodePoint(const QString& text, int offset, bool forward);

} // namespace zn

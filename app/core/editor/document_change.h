#pragma once
#include "core/editor/document_node.h"

#include <variant>
#include <vector>

namespace zn {

// The small steps a document change is made of. Every mutation of a MutableDocument
// records exactly one of these, in order; positions (selections, composing regions) are
// mapped through them (see mapPosition in mutable_document.h).

// A node was inserted at index.
struct NodeInsertedEvent {
    QString nodeId;
    int index = 0;
};

// A node was removed from index; the removed node is kept for listeners that need it.
struct NodeRemovedEvent {
    QString nodeId;
    int index = 0;
    NodePtr removedNode;
};

// A node moved from one index to another.
struct NodeMovedEvent {
    QString nodeId;
    int fromIndex = 0;
    int toIndex = 0;
};

// A node was replaced by a new node with the same id (content, metadata or kind changed).
struct NodeChangeEvent {
    QString nodeId;
};

// A node was replaced at index by a node with another id.
struct NodeReplacedEvent {
    QString oldNodeId;
    QString newNodeId;
    int index = 0;
};

// Text was inserted into a text node at offset (length UTF-16 code units).
struct TextInsertionEvent {
    QString nodeId;
    int offset = 0;
    int length = 0;
};

// The text offset..offset+length-1 of a text node was removed.
struct TextDeletedEvent {
    QString nodeId;
    int offset = 0;
    int length = 0;
};

using DocumentChange = std::variant<NodeInsertedEvent, NodeRemovedEvent, NodeMovedEvent, NodeChangeEvent,
                                    NodeReplacedEvent, TextInsertionEvent, TextDeletedEvent>;

// The id of the node a change is about (the new id for a replacement).
QString changedNodeId(const DocumentChange& change);

// All steps of one transaction, in order.
struct DocumentChangeLog {
    std::vector<DocumentChange> changes;
    bool isEmpty() const { return changes.empty(); }
    // Whether any step touched the node (inserted, removed, moved, changed or replaced).
    bool touches(const QString& nodeId) const;
};

} // namespace zn

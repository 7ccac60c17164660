#pragma once
#include "core/editor/editor.h"

namespace zn {

// The framework's standard requests. Editor::defaultRequestHandlers() turns each into its
// command. Every command does nothing (and reports nothing) when a node it names is
// missing or of the wrong kind; positions are clamped into their nodes.

// --- Nodes ---
struct InsertNodeAtIndexRequest : EditRequest {
    InsertNodeAtIndexRequest(int index, NodePtr node) : index(index), node(std::move(node)) {}
    int index;
    NodePtr node;
};
struct InsertNodeAfterNodeRequest : EditRequest {
    InsertNodeAfterNodeRequest(QString existingNodeId, NodePtr newNode)
        : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString existingNodeId;
    NodePtr newNode;
};
struct InsertNodeBeforeNodeRequest : EditRequest {
    InsertNodeBeforeNodeRequest(QString existingNodeId, NodePtr newNode)
        : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString existingNodeId;
    NodePtr newNode;
};
// Puts newNode in place of the node; the selection in it is kept (clamped, converted
// between text and edge positions, and moved to the new id when the id differs).
struct ReplaceNodeRequest : EditRequest {
    ReplaceNodeRequest(QString existingNodeId, NodePtr newNode)
        : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString existingNodeId;
    NodePtr newNode;
};
// A caret inside the deleted node goes to the end of the node before it (else the start
// of the one after it).
struct DeleteNodeRequest : EditRequest {
    explicit DeleteNodeRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString nodeId;
};
struct MoveNodeRequest : EditRequest {
    MoveNodeRequest(QString nodeId, int newIndex) : nodeId(std::move(nodeId)), newIndex(newIndex) {}
    QString nodeId;
    int newIndex;
};

// --- Composer ---
struct ChangeSelectionRequest : EditRequest {
    ChangeSelectionRequest(std::optional<DocumentSelection> newSelection,
                           SelectionReason reason = SelectionReason::userInteraction)
        : newSelection(std::move(newSelection)), reason(reason) {}
    std::optional<DocumentSelection> newSelection;
    SelectionReason reason;
};
struct ClearSelectionRequest : EditRequest {};
struct ChangeComposingRegionRequest : EditRequest {
    explicit ChangeComposingRegionRequest(std::optional<DocumentRange> region) : region(std::move(region)) {}
    std::optional<DocumentRange> region;
};
struct ClearComposingRegionRequest : EditRequest {};

// --- Text ---
// Inserts text at a text position; the inserted characters carry exactly attributions.
// A caret at that position (downstream) ends up after the new text.
struct InsertTextRequest : EditRequest {
    InsertTextRequest(DocumentPosition position, QString text, AttributionSet attributions = {})
        : position(std::move(position)), text(std::move(text)), attributions(std::move(attributions)) {}
    DocumentPosition position;
    QString text;
    AttributionSet attributions;
};
struct InsertAttributedTextRequest : EditRequest {
    InsertAttributedTextRequest(DocumentPosition position, AttributedText text)
        : position(std::move(position)), text(std::move(text)) {}
    DocumentPosition position;
    AttributedText text;
};
// Deletes everything between the two ends of range, across nodes: the first and last text
// nodes are cut and joined (the first keeps its kind), nodes in between are removed, an
// atomic node goes when the range covers it whole. The selection ends collapsed at the
// start of the range.
struct DeleteContentRequest : EditRequest {
    explicit DeleteContentRequest(DocumentRange documentRange) : documentRange(std::move(documentRange)) {}
    DocumentRange documentRange;
};
// Adds, removes or toggles attributions over the characters of a range (end exclusive in
// every text node). Toggle removes when every character already carries the attribution.
struct AddTextAttributionsRequest : EditRequest {
    AddTextAttributionsRequest(DocumentRange range, AttributionSet attributions, bool overwrite = false)
        : documentRange(std::move(range)), attributions(std::move(attributions)), overwrite(overwrite) {}
    DocumentRange documentRange;
    AttributionSet attributions;
    bool overwrite;
};
struct RemoveTextAttributionsRequest : EditRequest {
    RemoveTextAttributionsRequest(DocumentRange range, AttributionSet attributions)
        : documentRange(std::move(range)), attributions(std::move(attributions)) {}
    DocumentRange documentRange;
    AttributionSet attributions;
};
struct ToggleTextAttributionsRequest : EditRequest {
    ToggleTextAttributionsRequest(DocumentRange range, AttributionSet attributions)
        : documentRange(std::move(range)), attributions(std::move(attributions)) {}
    DocumentRange documentRange;
    AttributionSet attributions;
};

// --- Blocks ---
// Splits a paragraph, list item or task at offset: the text after it, with its spans,
// goes into a new node of the same kind (same metadata and indent; a new task is not
// complete) with newNodeId; the caret goes to its start.
struct SplitParagraphRequest : EditRequest {
    SplitParagraphRequest(QString nodeId, int splitOffset, QString newNodeId)
        : nodeId(std::move(nodeId)), splitOffset(splitOffset), newNodeId(std::move(newNodeId)) {}
    QString nodeId;
    int splitOffset;
    QString newNodeId;
};
// "center", "right" or "justify" set the paragraph's "textAlign"; anything else means
// left, which removes the key.
struct ChangeParagraphAlignmentRequest : EditRequest {
    ChangeParagraphAlignmentRequest(QString nodeId, QString alignment)
        : nodeId(std::move(nodeId)), alignment(std::move(alignment)) {}
    QString nodeId;
    QString alignment;
};
struct ChangeTaskCompletionRequest : EditRequest {
    ChangeTaskCompletionRequest(QString nodeId, bool isComplete) : nodeId(std::move(nodeId)), isComplete(isComplete) {}
    QString nodeId;
    bool isComplete;
};

} // namespace zn

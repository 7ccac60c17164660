#pragma once
#include "core/editor/document_node.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zn {

class MutableDocument;

// What a copy of a selection takes: the plain text for the system clipboard (text blocks
// without marks, an image or attachment as its internal resource text, tables and rules not
// at all, zero-width spaces removed, trailing white space dropped), the selected nodes cut
// to the selection with every attribution kept, and the resources they refer to.
struct SelectionCopy {
    std::optional<QString> plainText;
    std::vector<NodePtr> nodes;
    QStringList resourceRefs; // distinct, in document order
};

// None when either end of the selection is not in the document.
std::optional<SelectionCopy> copySelection(const MutableDocument& document, const DocumentSelection& selection);

// The resource an image or attachment block refers to; empty for other nodes.
QString resourceRefOfNode(const DocumentNode& node);

} // namespace zn

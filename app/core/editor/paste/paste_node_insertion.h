#pragma once
#include "core/editor/document_node.h"

#include <QString>

#include <vector>

namespace zn {

class EditingOps;

// How pasted content lands in the document: plain text at the caret (lines become blocks of
// the caret block's kind), ready-made nodes at the caret (an empty caret block is replaced,
// a single text node merges inline, anything else goes below the caret block), and the
// deletion of a selection across blocks that paste and cut share. All through the editor's
// requests on the ops' editor; none takes an undo snapshot except where stated. UI thread.

// A code block, math block, diagram or quote: only plain text goes in.
bool isCaretInStructuralBlock(EditingOps& ops);

void insertPlainTextAtCaret(EditingOps& ops, const QString& text);

// Nodes must carry ids new to the document. The caret ends after the last node (an empty
// paragraph is added below a last node without text).
void insertParsedNodesAtCaret(EditingOps& ops, std::vector<NodePtr> nodes);

// Deletes the selection: a range inside one text block, a whole atomic block, or a run of
// blocks whose first and last text blocks are joined. Takes the "cut" snapshot unless
// skipSnapshot. Keeps a paragraph for the caret at the end.
void deleteSelectionAcross(EditingOps& ops, const DocumentSelection& selection, bool skipSnapshot);

// The image block as pasted: width 400, aligned left, no alternative text.
NodePtr makeImageBlock(const QString& id, const QString& url);
// The attachment block of a stored file.
NodePtr makeAssetBlock(const QString& id, const QString& displayName, const QString& resourceUrl,
                       std::optional<qint64> sizeBytes = std::nullopt);
// The empty caption paragraph under an image.
NodePtr makeImageCaption(const QString& id, const QString& imageId);

} // namespace zn

#pragma once
// Helpers shared by the editing operations' source files (not for other code).
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/text_style_attributions.h"

#include <algorithm>

namespace zn::ops {

inline const QString kZwsp = QString(QChar(0x200B));

template <typename T>
std::shared_ptr<const T> as(const NodePtr& node)
{
    return std::dynamic_pointer_cast<const T>(node);
}

// The caret (a collapsed selection) as node id and text offset; none otherwise.
struct Caret {
    QString nodeId;
    int offset = 0;
};
std::optional<Caret> textCaret(const DocumentComposer& composer);

inline QString kxBlockType(const DocumentNode& node) { return node.metadata().string(node_keys::kxBlockType); }
inline QString blockTypeId(const DocumentNode& node)
{
    const auto a = node.metadata().attribution(node_keys::blockType);
    return a ? a->id() : QString();
}

inline DocumentSelection caretAt(const QString& id, int offset)
{
    return DocumentSelection::collapsed(DocumentPosition::text(id, offset));
}
inline EditRequestPtr selectCaret(const QString& id, int offset)
{
    return std::make_shared<ChangeSelectionRequest>(caretAt(id, offset), SelectionReason::userInteraction);
}
inline EditRequestPtr replace(const QString& id, NodePtr node)
{
    return std::make_shared<ReplaceNodeRequest>(id, std::move(node));
}

// Metadata of a new paragraph built from another: a copy without the listed keys.
NodeMetadata metadataWithout(const NodeMetadata& metadata, std::initializer_list<QString> keys);
// "h1_body".."h6_body".
bool isHeadingBodyAttr(const Attribution& a);
bool isInlineStyleId(const QString& id); // bold .. subscript
bool isLinkAttr(const Attribution& a);   // web or wiki link
// Paragraph, list item or task.
bool isEditableTextNode(const DocumentNode& node);
std::shared_ptr<TaskNode> makeTask(const QString& id, const AttributedText& text, bool complete, int indent);
std::shared_ptr<ListItemNode> makeListItem(const QString& id, ListItemType type, const AttributedText& text, int indent);
std::shared_ptr<ParagraphNode> makeParagraph(const QString& id, const AttributedText& text, NodeMetadata metadata = {});

// Adds an attribution without overwriting conflicting spans; a conflict adds nothing.
void addWithoutOverwriting(AttributedText& text, const AttributionPtr& attribution, int start, int end);

} // namespace zn::ops

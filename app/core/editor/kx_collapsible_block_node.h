#pragma once
#include "core/editor/document_node.h"

namespace zn {

// The node of a collapsible block: a title, a body that may hold several lines, and
// whether the body is shown. Atomic for the editor's caret (its component edits the two
// texts in fields of its own). Equal to another collapsible node with the same id, flag
// and plain texts; metadata and attributions take no part. Immutable like every node.
class KXCollapsibleBlockNode : public BlockNode {
public:
    KXCollapsibleBlockNode(AttributedText contentText, QString id, bool isExpanded, AttributedText titleText,
                           NodeMetadata metadata = {});

    const AttributedText& titleText() const { return _titleText; }
    const AttributedText& contentText() const { return _contentText; }
    bool isExpanded() const { return _isExpanded; }

    // Writes "isExpanded" and, for a part given, "title" or "content" (plain text) into
    // the copy's metadata.
    std::shared_ptr<KXCollapsibleBlockNode> copyWith(bool isExpanded, std::optional<AttributedText> titleText = std::nullopt,
                                                     std::optional<AttributedText> contentText = std::nullopt) const;

    QString nodeType() const override { return QStringLiteral("collapsible"); }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    // Title, a line feed and the body, whatever the positions.
    QString copyContent(const NodePosition&, const NodePosition&) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<KXCollapsibleBlockNode>(*this); }

private:
    AttributedText _titleText;
    AttributedText _contentText;
    bool _isExpanded = true;
};

} // namespace zn

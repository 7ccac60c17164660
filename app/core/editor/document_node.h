#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/document_position.h"
#include "core/editor/node_metadata.h"

#include <memory>

namespace zn {

class DocumentNode;
using NodePtr = std::shared_ptr<const DocumentNode>;

// Metadata keys and reserved ids shared by the editor, its view and its codecs.
namespace node_keys {
inline const QString blockType = QStringLiteral("blockType");       // a NamedAttribution
inline const QString kxBlockType = QStringLiteral("kxBlockType");   // text: "code_block", "hr", "canvas", ...
inline const QString kxHeadingLevel = QStringLiteral("kxHeadingLevel");
inline const QString textAlign = QStringLiteral("textAlign");
} // namespace node_keys

inline const QString kVirtualHeaderId = QStringLiteral("__kx_virtual_header__");
inline const QString kVirtualFooterId = QStringLiteral("__kx_virtual_footer__");

// One block of a document: an id unique within the document, a metadata map, and what
// its kind adds (text, an image URL, a table grid...).
//
// Nodes are immutable once shared: the document holds NodePtr (shared_ptr to const), so a
// document copy, an undo snapshot and a view may all hold the same node. A change makes a
// new node (withText(), withMetadata(), the subclasses' withX()) and the document replaces
// the old one. clone() gives a private mutable copy for building that new node.
//
// Extension point: the program's own kinds (table, collapsible block, ...) subclass
// TextNode, BlockNode or DocumentNode, answer their own nodeType(), override
// hasEquivalentContent() when their identity is more than metadata, and bring their edit
// requests through a handler given to the Editor.
class DocumentNode {
public:
    virtual ~DocumentNode() = default;

    const QString& id() const { return _id; }
    const NodeMetadata& metadata() const { return _metadata; }
    QVariant metadataValue(const QString& key) const { return _metadata.value(key); }

    // Stable name of the kind ("paragraph", "listItem", "task", "image", ...), for view
    // and codec dispatch. Unique per class.
    virtual QString nodeType() const = 0;

    virtual NodePosition beginningPosition() const = 0;
    virtual NodePosition endPosition() const = 0;
    virtual bool containsPosition(const NodePosition& position) const = 0;
    // The nearest valid position of this node for a position of any kind: text offsets are
    // clamped; a block position becomes offset 0 or the end; offset 0 becomes upstream and
    // any other offset downstream.
    virtual NodePosition clampPosition(const NodePosition& position) const = 0;
    // Plain text of the content between two positions (order does not matter).
    virtual QString copyContent(const NodePosition& a, const NodePosition& b) const = 0;
    // Same kind and same content. The default compares the kind and the metadata.
    virtual bool hasEquivalentContent(const DocumentNode& other) const;

    // A private copy of this node (same class, same fields) for building a changed node.
    virtual std::shared_ptr<DocumentNode> clone() const = 0;
    NodePtr withMetadata(const NodeMetadata& metadata) const;
    NodePtr withId(const QString& id) const;

protected:
    DocumentNode(QString id, NodeMetadata metadata) : _id(std::move(id)), _metadata(std::move(metadata)) {}
    DocumentNode(const DocumentNode&) = default;
    DocumentNode& operator=(const DocumentNode&) = default;

    QString _id;
    NodeMetadata _metadata;
};

// A node whose content is one attributed text; its positions are TextNodePositions.
class TextNode : public DocumentNode {
public:
    const AttributedText& text() const { return _text; }
    NodePtr withText(const AttributedText& text) const;

    NodePosition beginningPosition() const override { return TextNodePosition{0}; }
    NodePosition endPosition() const override { return TextNodePosition{_text.length()}; }
    bool containsPosition(const NodePosition& position) const override;
    NodePosition clampPosition(const NodePosition& position) const override;
    QString copyContent(const NodePosition& a, const NodePosition& b) const override;

protected:
    TextNode(QString id, AttributedText text, NodeMetadata metadata)
        : DocumentNode(std::move(id), std::move(metadata)), _text(std::move(text)) {}
    TextNode(const TextNode&) = default;

    AttributedText _text;
};

// A paragraph. Its kind of block lives in metadata: "blockType" (a NamedAttribution,
// "paragraph" when none was given; "blockquote", "code_block", ...), "kxBlockType" (text:
// "hr", "canvas", "diagram", "math_block", ...), "kxHeadingLevel" (1-6), "textAlign".
class ParagraphNode : public TextNode {
public:
    ParagraphNode(QString id, AttributedText text, NodeMetadata metadata = {}, int indent = 0);
    int indent() const { return _indent; }

    QString nodeType() const override { return QStringLiteral("paragraph"); }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<ParagraphNode>(*this); }

private:
    int _indent = 0;
};

enum class ListItemType { ordered, unordered };

class ListItemNode : public TextNode {
public:
    ListItemNode(QString id, ListItemType type, AttributedText text, int indent = 0, NodeMetadata metadata = {});
    static std::shared_ptr<ListItemNode> ordered(QString id, AttributedText text, int indent = 0);
    static std::shared_ptr<ListItemNode> unordered(QString id, AttributedText text, int indent = 0);

    ListItemType type() const { return _type; }
    int indent() const { return _indent; }
    NodePtr withIndent(int indent) const;
    NodePtr withType(ListItemType type) const;

    QString nodeType() const override { return QStringLiteral("listItem"); }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<ListItemNode>(*this); }

private:
    ListItemType _type;
    int _indent = 0;
};

// A to-do item: text, completion flag and indent. Its reminder is kept elsewhere by id.
class TaskNode : public TextNode {
public:
    TaskNode(QString id, AttributedText text, bool isComplete = false, int indent = 0, NodeMetadata metadata = {});

    bool isComplete() const { return _isComplete; }
    int indent() const { return _indent; }
    NodePtr withComplete(bool isComplete) const;
    NodePtr withIndent(int indent) const;

    QString nodeType() const override { return QStringLiteral("task"); }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<TaskNode>(*this); }

private:
    bool _isComplete = false;
    int _indent = 0;
};

// An atomic node: the caret stands only before it (upstream) or after it (downstream).
class BlockNode : public DocumentNode {
public:
    NodePosition beginningPosition() const override { return UpstreamDownstreamNodePosition::upstream(); }
    NodePosition endPosition() const override { return UpstreamDownstreamNodePosition::downstream(); }
    bool containsPosition(const NodePosition& position) const override;
    NodePosition clampPosition(const NodePosition& position) const override;
    QString copyContent(const NodePosition&, const NodePosition&) const override { return {}; }

protected:
    BlockNode(QString id, NodeMetadata metadata) : DocumentNode(std::move(id), std::move(metadata)) {}
    BlockNode(const BlockNode&) = default;
};

class HorizontalRuleNode : public BlockNode {
public:
    explicit HorizontalRuleNode(QString id, NodeMetadata metadata = {}) : BlockNode(std::move(id), std::move(metadata)) {}
    QString nodeType() const override { return QStringLiteral("horizontalRule"); }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<HorizontalRuleNode>(*this); }
};

// An image: its URL (attachment, web or local form, as stored) and alternative text.
// Width and alignment live in metadata ("width", "align", "resource_id").
class ImageNode : public BlockNode {
public:
    ImageNode(QString id, QString imageUrl, QString altText = {}, NodeMetadata metadata = {});
    const QString& imageUrl() const { return _imageUrl; }
    const QString& altText() const { return _altText; }

    QString nodeType() const override { return QStringLiteral("image"); }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    QString copyContent(const NodePosition&, const NodePosition&) const override { return _altText; }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<ImageNode>(*this); }

private:
    QString _imageUrl;
    QString _altText;
};

// The note header and footer blocks that the view shows above and below the body; their
// ids are kVirtualHeaderId and kVirtualFooterId, and the codecs never write them.
class NoteHeaderNode : public BlockNode {
public:
    NoteHeaderNode() : BlockNode(kVirtualHeaderId, {}) {}
    QString nodeType() const override { return QStringLiteral("noteHeader"); }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<NoteHeaderNode>(*this); }
};

class NoteFooterNode : public BlockNode {
public:
    NoteFooterNode() : BlockNode(kVirtualFooterId, {}) {}
    QString nodeType() const override { return QStringLiteral("noteFooter"); }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<NoteFooterNode>(*this); }
};

inline bool isVirtualNodeId(const QString& id) { return id == kVirtualHeaderId || id == kVirtualFooterId; }

} // namespace zn

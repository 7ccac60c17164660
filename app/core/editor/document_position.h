#pragma once
#include <QString>

#include <optional>
#include <variant>

namespace zn {

class MutableDocument;

// Which side of an offset a text position leans to: downstream is the character after it,
// upstream the character before it (matters at line wraps and at span edges).
enum class TextAffinity { upstream, downstream };

// A caret offset in a text node, counted in UTF-16 code units of the text with
// placeholders (0..length).
struct TextNodePosition {
    int offset = 0;
    TextAffinity affinity = TextAffinity::downstream;

    bool operator==(const TextNodePosition& o) const { return offset == o.offset && affinity == o.affinity; }
};

// One of the two edges of an atomic node (image, rule, table): before it or after it.
struct UpstreamDownstreamNodePosition {
    enum class Side { upstream, downstream };
    Side side = Side::upstream;

    static UpstreamDownstreamNodePosition upstream() { return {Side::upstream}; }
    static UpstreamDownstreamNodePosition downstream() { return {Side::downstream}; }
    bool isUpstream() const { return side == Side::upstream; }
    bool isDownstream() const { return side == Side::downstream; }
    bool operator==(const UpstreamDownstreamNodePosition& o) const { return side == o.side; }
};

// A position inside one node; the node's kind decides which alternative it uses.
using NodePosition = std::variant<TextNodePosition, UpstreamDownstreamNodePosition>;

inline bool isTextPosition(const NodePosition& p) { return std::holds_alternative<TextNodePosition>(p); }
inline const TextNodePosition* asTextPosition(const NodePosition& p) { return std::get_if<TextNodePosition>(&p); }
// A pointer into a temporary would dangle at the end of the statement.
const TextNodePosition* asTextPosition(const NodePosition&&) = delete;

// A position in the document: a node id and a position inside that node.
struct DocumentPosition {
    QString nodeId;
    NodePosition nodePosition = TextNodePosition{};

    static DocumentPosition text(const QString& nodeId, int offset,
                                 TextAffinity affinity = TextAffinity::downstream)
    {
        return {nodeId, TextNodePosition{offset, affinity}};
    }
    static DocumentPosition upstream(const QString& nodeId)
    {
        return {nodeId, UpstreamDownstreamNodePosition::upstream()};
    }
    static DocumentPosition downstream(const QString& nodeId)
    {
        return {nodeId, UpstreamDownstreamNodePosition::downstream()};
    }
    // The text offset, or -1 for a block position.
    int textOffset() const;
    bool operator==(const DocumentPosition& o) const { return nodeId == o.nodeId && nodePosition == o.nodePosition; }
    bool operator!=(const DocumentPosition& o) const { return !(*this == o); }
};

// Orders two positions within one node: negative when a comes first. Text offsets compare
// numerically (affinity ignored); upstream comes before downstream; a text position against
// a block position counts offset 0 as upstream and anything else as downstream.
int compareNodePositions(const NodePosition& a, const NodePosition& b);

// start..end in document order (start never after end).
struct DocumentRange {
    DocumentPosition start;
    DocumentPosition end;
    bool operator==(const DocumentRange& o) const { return start == o.start && end == o.end; }
};

// A selection: base is where it began, extent where it ends (the caret). Collapsed when
// they are equal. It may run backwards and may cross nodes; normalize() orders it.
struct DocumentSelection {
    DocumentPosition base;
    DocumentPosition extent;

    static DocumentSelection collapsed(const DocumentPosition& position) { return {position, position}; }
    bool isCollapsed() const { return base == extent; }
    // Whether base comes after extent in the document (false when a node is missing).
    bool isUpstream(const MutableDocument& document) const;
    // start and end in document order. Positions whose nodes are missing keep their order.
    DocumentRange normalize(const MutableDocument& document) const;
    DocumentSelection collapseUpstream(const MutableDocument& document) const;
    DocumentSelection collapseDownstream(const MutableDocument& document) const;
    bool operator==(const DocumentSelection& o) const { return base == o.base && extent == o.extent; }
    bool operator!=(const DocumentSelection& o) const { return !(*this == o); }
};

QString toString(const DocumentPosition& p);
QString toString(const DocumentSelection& s);

} // namespace zn

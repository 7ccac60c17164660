#include "core/editor/document_position.h"

#include "core/editor/mutable_document.h"

namespace zn {

int DocumentPosition::textOffset() const
{
    const auto* t = asTextPosition(nodePosition);
    return t ? t->offset : -1;
}

int compareNodePositions(const NodePosition& a, const NodePosition& b)
{
    auto rank = [](const NodePosition& p) -> int {
        if (const auto* t = asTextPosition(p))
            return t->offset;
        return std::get<UpstreamDownstreamNodePosition>(p).isUpstream() ? 0 : 1;
    };
    const auto* ta = asTextPosition(a);
    const auto* tb = asTextPosition(b);
    if (ta && tb)
        return ta->offset - tb->offset;
    if (!ta && !tb)
        return rank(a) - rank(b);
    // Mixed kinds: reduce the text side to an edge.
    const int ea = ta ? (ta->offset == 0 ? 0 : 1) : rank(a);
    const int eb = tb ? (tb->offset == 0 ? 0 : 1) : rank(b);
    return ea - eb;
}

bool DocumentSelection::isUpstream(const MutableDocument& document) const
{
    const int bi = document.indexOf(base.nodeId);
    const int ei = document.indexOf(extent.nodeId);
    if (bi < 0 || ei < 0)
        return false;
    if (bi != ei)
        return bi > ei;
    return compareNodePositions(base.nodePosition, extent.nodePosition) > 0;
}

DocumentRange DocumentSelection::normalize(const MutableDocument& document) const
{
    return isUpstream(document) ? DocumentRange{extent, base} : DocumentRange{base, extent};
}

DocumentSelection DocumentSelection::collapseUpstream(const MutableDocument& document) const
{
    return collapsed(normalize(document).start);
}

DocumentSelection DocumentSelection::collapseDownstream(const MutableDocument& document) const
{
    return collapsed(normalize(document).end);
}

QString toString(const DocumentPosition& p)
{
    if (const auto* t = asTextPosition(p.nodePosition))
        return QStringLiteral("%1@%2%3").arg(p.nodeId).arg(t->offset)
            .arg(t->affinity == TextAffinity::upstream ? QStringLiteral("^") : QString());
    return QStringLiteral("%1@%2").arg(p.nodeId,
        std::get<UpstreamDownstreamNodePosition>(p.nodePosition).isUpstream() ? QStringLiteral("up")
                                                                             : QStringLiteral("down"));
}

QString toString(const DocumentSelection& s)
{
    return QStringLiteral("[%1 -> %2]").arg(toString(s.base), toString(s.extent));
}

} // namespace zn

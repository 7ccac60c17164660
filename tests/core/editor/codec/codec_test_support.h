#pragma once
#include "core/editor/codec/json_variant.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/document_node.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/text_style_attributions.h"

#include <vector>

namespace zn::codec_test {

inline AttributionPtr named(const char* id) { return NamedAttribution::get(QString::fromLatin1(id)); }

// Text with attributions given as (attribution, start, end) triples.
struct Mark {
    AttributionPtr a;
    int start;
    int end;
};
inline AttributedText styled(const QString& text, std::initializer_list<Mark> marks = {},
                             const std::map<int, PlaceholderPtr>& placeholders = {})
{
    AttributedText t(text, {}, placeholders);
    for (const auto& m : marks)
        t.addAttribution(m.a, m.start, m.end);
    return t;
}

inline NodePtr para(const QString& id, AttributedText text, NodeMetadata md = {})
{
    return std::make_shared<ParagraphNode>(id, std::move(text), std::move(md));
}
inline NodePtr para(const QString& id, const QString& text, NodeMetadata md = {})
{
    return para(id, AttributedText(text), std::move(md));
}

inline NodeMetadata kx(const char* kind, std::initializer_list<QPair<QString, QVariant>> more = {})
{
    NodeMetadata md(more);
    md.set(QStringLiteral("kxBlockType"), QString::fromLatin1(kind));
    return md;
}

inline NodeMetadata blockType(const char* id, std::initializer_list<QPair<QString, QVariant>> more = {})
{
    NodeMetadata md(more);
    md.setAttribution(QStringLiteral("blockType"), named(id));
    return md;
}

inline QList<NodePtr> withHeaderFooter(const std::vector<NodePtr>& body)
{
    QList<NodePtr> out;
    out << std::make_shared<NoteHeaderNode>();
    for (const auto& n : body)
        out << n;
    out << std::make_shared<NoteFooterNode>();
    return out;
}

} // namespace zn::codec_test

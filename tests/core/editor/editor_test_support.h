#pragma once
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"

namespace zn::test {

inline NodePtr paragraph(const QString& id, const QString& text)
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text));
}

inline QString textOf(const MutableDocument& doc, const QString& id)
{
    auto n = doc.nodeAs<TextNode>(id);
    return n ? n->text().toPlainText() : QStringLiteral("<none>");
}

inline QStringList ids(const MutableDocument& doc)
{
    QStringList out;
    for (const auto& n : doc.nodes())
        out << n->id();
    return out;
}

inline DocumentSelection caret(const QString& id, int offset)
{
    return DocumentSelection::collapsed(DocumentPosition::text(id, offset));
}

} // namespace zn::test

#pragma once
#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/text_style_attributions.h"

#include <gtest/gtest.h>

namespace zn::test {

inline AttributionPtr named(const char* id) { return NamedAttribution::get(QString::fromLatin1(id)); }

inline NodePtr p(const QString& id, const QString& text, NodeMetadata m = {})
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text), std::move(m));
}
inline NodePtr styled(const QString& id, const QString& text, const AttributionPtr& a, int s, int e)
{
    AttributedText t(text);
    t.addAttribution(a, s, e);
    return std::make_shared<ParagraphNode>(id, t);
}
inline NodeMetadata meta(std::initializer_list<QPair<QString, QVariant>> entries) { return NodeMetadata(entries); }
inline NodeMetadata quoteMeta()
{
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, named("blockquote"));
    return m;
}

// A document with an editor and the editing operations over it; snapshots and toasts
// are recorded.
struct OpsSession {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor;
    QStringList snapshots;
    QStringList toasts;
    QStringList drafts;
    std::vector<ActiveFormatting> published;
    std::unique_ptr<EditingOps> ops;

    explicit OpsSession(const std::vector<NodePtr>& nodes) : doc(nodes), editor(doc, composer)
    {
        EditingHost host;
        host.pushSnapshot = [this](const QString& tag, bool) { snapshots << tag; };
        host.toast = [this](const QString& m) { toasts << m; };
        host.emitDraftNow = [this](const QString& r) { drafts << r; };
        host.publishFormatting = [this](const ActiveFormatting& f) { published.push_back(f); };
        ops = std::make_unique<EditingOps>(editor, host);
    }
    void caret(const QString& id, int offset)
    {
        composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(id, offset)));
    }
    void select(const QString& a, int ao, const QString& b, int bo)
    {
        composer.setSelectionWithReason(DocumentSelection{DocumentPosition::text(a, ao), DocumentPosition::text(b, bo)});
    }
    std::shared_ptr<const TextNode> text(const QString& id) const { return doc.nodeAs<TextNode>(id); }
    bool has(const QString& id, int offset, const char* attr) const
    {
        return text(id)->text().hasAttributionAt(offset, named(attr));
    }
    bool prefs(const char* attr) const { return composer.preferences().currentAttributions().contains(named(attr)); }
};

} // namespace zn::test

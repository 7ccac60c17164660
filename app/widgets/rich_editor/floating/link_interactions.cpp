#include "widgets/rich_editor/floating/link_interactions.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/text_style_attributions.h"
#include "l10n/s.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QRegularExpression>

namespace zn {

namespace {

std::optional<LinkHit> linkCandidateAt(const TextNode& node, int o)
{
    const AttributedText& text = node.text();
    if (o < 0 || o >= text.length())
        return std::nullopt;
    const auto wiki = text.getAttributionSpansInRange(
        [](const Attribution& a) { return dynamic_cast<const WikiLinkAttribution*>(&a) != nullptr; }, o, o);
    if (!wiki.empty()) {
        const auto& s = wiki.front();
        return LinkHit{QStringLiteral("wiki"), static_cast<const WikiLinkAttribution&>(*s.attribution).target(), node.id(),
                       s.start, s.end};
    }
    const auto web = text.getAttributionSpansInRange(
        [](const Attribution& a) { return dynamic_cast<const LinkAttribution*>(&a) != nullptr; }, o, o);
    if (!web.empty()) {
        const auto& s = web.front();
        return LinkHit{QStringLiteral("web"), static_cast<const LinkAttribution&>(*s.attribution).url(), node.id(), s.start,
                       s.end};
    }
    return std::nullopt;
}

void runLinkEdit(RichDocEditor& editor, const std::function<void(Editor&)>& edit)
{
    if (RichEditingSession* s = editor.editing())
        s->ops().pushSnapshot(QStringLiteral("link"), true);
    edit(editor.session().editor());
    editor.session().noteEdit();
    editor.session().markDirty();
}

} // namespace

std::optional<LinkHit> linkAt(RichDocEditor& editor, QPointF viewportPos)
{
    DocumentView* view = editor.view();
    if (!view || editor.isLoadingDocument())
        return std::nullopt;
    const QPointF doc = view->viewportToDocument(viewportPos);
    const auto pos = view->positionAt(doc);
    if (!pos)
        return std::nullopt;
    const NodePtr n = editor.session().document().nodeById(pos->nodeId);
    const auto* node = dynamic_cast<const TextNode*>(n.get());
    const int p = pos->textOffset();
    if (!node || p < 0)
        return std::nullopt;
    const int len = node->text().length();
    std::vector<int> offsets{p};
    if (p > 0)
        offsets.push_back(p - 1);
    if (p + 1 < len)
        offsets.push_back(p + 1);
    for (int o : offsets) {
        const auto hit = linkCandidateAt(*node, o);
        if (!hit)
            continue;
        const DocumentSelection span{DocumentPosition::text(hit->nodeId, hit->start),
                                     DocumentPosition::text(hit->nodeId, hit->end + 1)};
        for (const QRectF& r : view->selectionRects(span))
            if (r.contains(doc))
                return hit;
    }
    return std::nullopt;
}

QString hoverLinkDisplayText(RichDocEditor& editor, const LinkHit& hit)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(editor.session().document().nodeById(hit.nodeId).get());
    if (!p || p->text().isEmpty())
        return {};
    const int n = p->text().length();
    const int a = std::clamp(hit.start, 0, n - 1);
    const int b = std::clamp(hit.end, 0, n - 1);
    return b < a ? QString() : p->text().toPlainText().mid(a, b - a + 1);
}

QString hoverLinkTooltipLabel(const QString& displayText, const QString& target, const QString& type)
{
    const QString d = displayText.trimmed();
    if (type == QLatin1String("wiki")) {
        if (d.isEmpty() || d == target)
            return S::tr(QStringLiteral("Wikilink: "), QStringLiteral("双链：")) + target;
        return S::tr(QStringLiteral("Wikilink: %1\nTarget: %2"), QStringLiteral("双链：%1\n目标：%2")).arg(d, target);
    }
    if (type == QLatin1String("web")) {
        if (d.isEmpty() || d == target)
            return QStringLiteral("URL：") + target;
        return S::tr(QStringLiteral("Link: %1\nURL: %2"), QStringLiteral("链接：%1\nURL：%2")).arg(d, target);
    }
    return target;
}

std::pair<QString, QString> linkDialogSeedFromSelection(const QString& selected)
{
    static const QRegularExpression kMdLink(QStringLiteral(R"(^\[([^\]]*)\]\(([^)]*)\)$)"));
    static const QRegularExpression kBracketLink(QStringLiteral(R"(^\[\[([^\]]+)\]\]$)"));
    const QString t = selected.trimmed();
    // Raw note-link text: "[[target]]" or "[[target|text]]" (the text keeps any further "|").
    if (const auto m = kBracketLink.match(t); m.hasMatch()) {
        const QString inner = m.captured(1);
        const qsizetype bar = inner.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return {inner, inner};
        return {inner.mid(bar + 1), inner.left(bar)};
    }
    if (const auto m = kMdLink.match(t); m.hasMatch())
        return {m.captured(1), m.captured(2)};
    if (isWebLinkTarget(t) && !t.contains(QLatin1Char(' ')))
        return {QString(), t};
    return {selected, QString()};
}

std::optional<std::pair<int, int>> linkRangeAroundCaret(RichDocEditor& editor, const QString& nodeId, int caret)
{
    const auto* node = dynamic_cast<const TextNode*>(editor.session().document().nodeById(nodeId).get());
    if (!node || caret <= 0)
        return std::nullopt;
    const auto hit = linkCandidateAt(*node, caret - 1);
    if (!hit || hit->end < caret)
        return std::nullopt;
    return std::make_pair(hit->start, hit->end + 1);
}

void applyLinkDialogResult(RichDocEditor& editor, const QString& nodeId, int start, int end, const LinkDialogResult& result)
{
    const auto* node = dynamic_cast<const TextNode*>(editor.session().document().nodeById(nodeId).get());
    if (!node)
        return;
    const int len = node->text().length();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    AttributionPtr link;
    if (result.type == QLatin1String("wiki"))
        link = std::make_shared<WikiLinkAttribution>(result.target);
    else
        link = std::make_shared<LinkAttribution>(result.target);
    const QString text = result.text.isEmpty() ? result.target : result.text;
    runLinkEdit(editor, [&](Editor& e) {
        std::vector<EditRequestPtr> batch;
        if (end > start)
            batch.push_back(std::make_shared<DeleteContentRequest>(
                DocumentRange{DocumentPosition::text(nodeId, start), DocumentPosition::text(nodeId, end)}));
        batch.push_back(std::make_shared<InsertTextRequest>(DocumentPosition::text(nodeId, start), text, AttributionSet{link}));
        batch.push_back(std::make_shared<ChangeSelectionRequest>(
            DocumentSelection::collapsed(DocumentPosition::text(nodeId, start + int(text.size()))),
            SelectionReason::userInteraction));
        e.execute(batch);
    });
}

void removeLinkAt(RichDocEditor& editor, const LinkHit& hit)
{
    const auto* node = dynamic_cast<const TextNode*>(editor.session().document().nodeById(hit.nodeId).get());
    if (!node)
        return;
    // Every link attribution over the span goes; the text and other styles stay.
    AttributionSet links;
    for (const auto& s : node->text().getAttributionSpansInRange(
             [](const Attribution& a) {
                 return dynamic_cast<const LinkAttribution*>(&a) || dynamic_cast<const WikiLinkAttribution*>(&a);
             },
             hit.start, hit.end))
        links.insert(s.attribution);
    if (links.isEmpty())
        return;
    runLinkEdit(editor, [&](Editor& e) {
        e.execute(std::make_shared<RemoveTextAttributionsRequest>(
            DocumentRange{DocumentPosition::text(hit.nodeId, hit.start), DocumentPosition::text(hit.nodeId, hit.end + 1)},
            links));
    });
}

void deleteLinkAt(RichDocEditor& editor, const LinkHit& hit)
{
    if (!editor.session().document().contains(hit.nodeId))
        return;
    runLinkEdit(editor, [&](Editor& e) {
        e.execute(std::make_shared<DeleteContentRequest>(
            DocumentRange{DocumentPosition::text(hit.nodeId, hit.start), DocumentPosition::text(hit.nodeId, hit.end + 1)}));
    });
}

} // namespace zn

#include "core/editor_shell/wiki_link_rewrite.h"

#include "core/editor/mutable_document.h"
#include "core/editor/text_style_attributions.h"
#include "utils/log_categories.h"

#include <algorithm>
#include <stdexcept>

namespace zn {

namespace {

const WikiLinkAttribution* asWikiLink(const AttributionPtr& a) { return dynamic_cast<const WikiLinkAttribution*>(a.get()); }

bool targetsOld(const QString& target, const QString& oldLower)
{
    const QString t = target.toLower();
    return t == oldLower || t.startsWith(oldLower + QLatin1Char('#'));
}

QString retarget(const QString& target, const QString& newTitle, qsizetype oldLength)
{
    return newTitle + (target.size() > oldLength ? target.mid(oldLength) : QString());
}

std::vector<AttributionSpan> allSpans(const AttributedText& text)
{
    if (text.isEmpty())
        return {};
    return text.getAttributionSpansInRange([](const Attribution&) { return true; }, 0, text.length() - 1);
}

void addSpan(AttributedText& text, const AttributionPtr& a, int start, int end)
{
    try {
        text.addAttribution(a, start, end, false);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "wiki link rewrite: span kept out:" << e.what();
    }
}

// A node of the same kind, id and metadata carrying the new text.
NodePtr withText(const NodePtr& node, const AttributedText& text)
{
    NodeMetadata meta = node->metadata();
    auto ensureType = [&meta](const char* type) {
        if (!meta.contains(QStringLiteral("blockType")))
            meta.setAttribution(QStringLiteral("blockType"), NamedAttribution::get(QString::fromLatin1(type)));
    };
    if (const auto* task = dynamic_cast<const TaskNode*>(node.get())) {
        ensureType("task");
        return std::make_shared<TaskNode>(node->id(), text, task->isComplete(), task->indent(), meta);
    }
    if (const auto* item = dynamic_cast<const ListItemNode*>(node.get())) {
        ensureType("listItem");
        return std::make_shared<ListItemNode>(node->id(), item->type(), text, item->indent(), meta);
    }
    if (const auto* p = dynamic_cast<const ParagraphNode*>(node.get())) {
        ensureType("paragraph");
        return std::make_shared<ParagraphNode>(node->id(), text, meta, p->indent());
    }
    return nullptr;
}

bool isRewritable(const NodePtr& n)
{
    const DocumentNode& node = *n;
    return typeid(node) == typeid(ParagraphNode) || typeid(node) == typeid(ListItemNode) || typeid(node) == typeid(TaskNode);
}

struct Replacement {
    int oldStart = 0;
    int oldEndExcl = 0;
    int delta = 0;
};

// Maps an offset of the old text into the rebuilt one. Inside a replaced link text the
// offset keeps its distance from the start (at most the new title's end); a span end on the
// link text's last character goes to the new title's last character, so the link and the
// formatting over it cover the whole new title.
int mapOffset(int p, const std::vector<Replacement>& records, int newLength, bool isEnd = false)
{
    int shift = 0;
    for (const auto& r : records) {
        if (p < r.oldStart)
            break;
        if (p < r.oldEndExcl) {
            if (isEnd && p == r.oldEndExcl - 1)
                return r.oldStart + r.delta + newLength - 1;
            return r.oldStart + r.delta + std::min(p - r.oldStart, newLength - 1);
        }
        shift = newLength + r.delta - (r.oldEndExcl - r.oldStart);
    }
    return p + shift;
}

} // namespace

bool renameWikiLinkTargets(MutableDocument& document, const QString& oldTitle, const QString& newTitle)
{
    if (oldTitle == newTitle)
        return false;
    const QString oldLower = oldTitle.toLower();
    const qsizetype L = oldTitle.size();
    bool changed = false;
    const QList<NodePtr> nodes = document.nodes();
    for (const NodePtr& node : nodes) {
        if (!isRewritable(node))
            continue;
        const AttributedText& original = static_cast<const TextNode&>(*node).text();
        const QString s = original.toPlainText();
        if (s.isEmpty())
            continue;
        std::vector<AttributionSpan> links, textLinks;
        for (const auto& span : allSpans(original))
            if (const auto* w = asWikiLink(span.attribution); w && targetsOld(w->target(), oldLower)) {
                links.push_back(span);
                if (s.mid(span.start, span.end - span.start + 1).toLower() == oldLower)
                    textLinks.push_back(span);
            }
        if (links.empty())
            continue;
        // Links showing other words keep their text and only change their target.
        AttributedText text = original;
        for (const auto& link : links) {
            if (std::find(textLinks.begin(), textLinks.end(), link) != textLinks.end())
                continue;
            text.removeAttribution(link.attribution, link.start, link.end);
            addSpan(text, std::make_shared<WikiLinkAttribution>(retarget(asWikiLink(link.attribution)->target(), newTitle, L)),
                    link.start, link.end);
        }
        if (!textLinks.empty()) {
            std::sort(textLinks.begin(), textLinks.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
            QString built;
            std::vector<Replacement> records;
            int previousEnd = 0;
            int delta = 0;
            for (const auto& link : textLinks) {
                if (link.start < previousEnd)
                    continue; // overlapping link texts: the first one wins
                built += s.mid(previousEnd, link.start - previousEnd) + newTitle;
                records.push_back({link.start, link.end + 1, delta});
                delta += int(newTitle.size()) - (link.end + 1 - link.start);
                previousEnd = link.end + 1;
            }
            built += s.mid(previousEnd);
            const int newLength = int(newTitle.size());
            std::map<int, PlaceholderPtr> placeholders;
            for (const auto& [p, ph] : text.placeholders())
                placeholders[mapOffset(p, records, newLength)] = ph;
            QString bare = built;
            for (auto it = placeholders.rbegin(); it != placeholders.rend(); ++it)
                bare.remove(it->first, 1);
            AttributedText rebuilt(bare, {}, placeholders);
            for (const auto& span : allSpans(text)) {
                const int start = mapOffset(span.start, records, newLength);
                const int end = mapOffset(span.end, records, newLength, true);
                if (start > end || start < 0 || end >= rebuilt.length())
                    continue;
                AttributionPtr a = span.attribution;
                if (const auto* w = asWikiLink(a); w && targetsOld(w->target(), oldLower))
                    a = std::make_shared<WikiLinkAttribution>(retarget(w->target(), newTitle, L));
                addSpan(rebuilt, a, start, end);
            }
            text = rebuilt;
        }
        if (text == original)
            continue;
        if (NodePtr replacement = withText(node, text)) {
            document.replaceNode(node->id(), replacement);
            changed = true;
        }
    }
    return changed;
}

bool addWikiLinkToText(MutableDocument& document, const QString& text, int occurrence, const QString& target)
{
    if (text.isEmpty())
        return false;
    const QString t = text.toLower();
    const int n = int(t.size());
    int seen = 0;
    for (const NodePtr& node : document.nodes()) {
        if (!isRewritable(node))
            continue;
        const AttributedText& at = static_cast<const TextNode&>(*node).text();
        const QString lower = at.toPlainText().toLower();
        for (int b = int(lower.indexOf(t)); b >= 0; b = int(lower.indexOf(t, b + n))) {
            const auto covering = at.getAttributionSpansInRange(
                [](const Attribution& a) { return dynamic_cast<const WikiLinkAttribution*>(&a) != nullptr; }, b, b + n - 1);
            if (!covering.empty())
                continue;
            if (seen++ != occurrence)
                continue;
            AttributedText linked = at;
            addSpan(linked, std::make_shared<WikiLinkAttribution>(target), b, b + n - 1);
            if (NodePtr replacement = withText(node, linked))
                document.replaceNode(node->id(), replacement);
            return true;
        }
    }
    return false;
}

} // namespace zn

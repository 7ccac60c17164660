#include "core/editor/paste/selection_copy.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/mutable_document.h"
#include "core/editor/paste/paste_text_rules.h"

namespace zn {

namespace {

// Zero-width spaces and the invisible markers around styled runs stay out of copied text.
QString stripZwsps(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c != QChar(0x200B) && !isStyleSentinel(c))
            out += c;
    return out;
}

bool isAssetParagraph(const DocumentNode& n)
{
    return dynamic_cast<const ParagraphNode*>(&n) && n.metadata().string(node_keys::kxBlockType) == QLatin1String("asset")
        && !n.metadata().string(QStringLiteral("resource_id")).trimmed().isEmpty();
}

QString displayNameFor(const QString& given, const QString& reference)
{
    const QString name = given.trimmed();
    if (!name.isEmpty())
        return name;
    const QUrl u(reference);
    if (!u.isValid())
        return {};
    const QString last = u.path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return !last.isEmpty() ? last : u.host();
}

std::optional<QString> resourceText(const DocumentNode& n)
{
    if (const auto* img = dynamic_cast<const ImageNode*>(&n)) {
        const QString ref = img->imageUrl().trimmed();
        if (ref.isEmpty())
            return std::nullopt;
        return encodeInternalResourceClipboardText(displayNameFor(img->altText(), ref), ref);
    }
    if (isAssetParagraph(n)) {
        const QString ref = n.metadata().string(QStringLiteral("resource_id")).trimmed();
        const auto* p = static_cast<const ParagraphNode*>(&n);
        return encodeInternalResourceClipboardText(displayNameFor(stripZwsps(p->text().toPlainText()), ref), ref);
    }
    return std::nullopt;
}

bool isCopyTextBlock(const DocumentNode& n)
{
    return dynamic_cast<const ParagraphNode*>(&n) || dynamic_cast<const ListItemNode*>(&n) || dynamic_cast<const TaskNode*>(&n);
}

} // namespace

QString resourceRefOfNode(const DocumentNode& node)
{
    if (const auto* img = dynamic_cast<const ImageNode*>(&node))
        return img->imageUrl().trimmed();
    if (dynamic_cast<const ParagraphNode*>(&node) && node.metadata().string(node_keys::kxBlockType) == QLatin1String("asset"))
        return node.metadata().string(QStringLiteral("resource_id")).trimmed();
    return {};
}

std::optional<SelectionCopy> copySelection(const MutableDocument& doc, const DocumentSelection& selection)
{
    if (!doc.contains(selection.base.nodeId) || !doc.contains(selection.extent.nodeId))
        return std::nullopt;
    const DocumentRange range = selection.normalize(doc);
    const int from = doc.indexOf(range.start.nodeId);
    const int to = doc.indexOf(range.end.nodeId);
    SelectionCopy out;
    QString text;
    for (int i = from; i <= to; ++i) {
        const NodePtr& node = doc.nodeAt(i);
        if (isVirtualNodeId(node->id()))
            continue;
        const bool isStart = i == from;
        const bool isEnd = i == to;
        // --- Plain text ---
        std::optional<QString> entry;
        bool always = false;
        int lo = 0;
        int hi = 0;
        if (const auto* t = dynamic_cast<const TextNode*>(node.get()); t && isCopyTextBlock(*node)) {
            const int len = t->text().length();
            const auto* sp = asTextPosition(range.start.nodePosition);
            const auto* ep = asTextPosition(range.end.nodePosition);
            lo = isStart && sp ? std::clamp(sp->offset, 0, len) : 0;
            hi = isEnd && ep ? std::clamp(ep->offset, 0, len) : len;
            if (from == to && !(sp && ep)) {
                lo = 0;
                hi = len;
            }
            if (hi < lo)
                std::swap(lo, hi);
            if (const auto r = resourceText(*node)) {
                entry = *r;
            } else {
                entry = t->text().toPlainText().mid(lo, hi - lo);
                always = from != to;
            }
            // --- The node cut to the selection, spans and all ---
            if (lo > 0 || hi < len)
                out.nodes.push_back(t->withText(t->text().copyText(lo, hi)));
            else
                out.nodes.push_back(node);
        } else {
            entry = resourceText(*node);
            out.nodes.push_back(node);
        }
        if (entry) {
            const QString clean = stripZwsps(*entry);
            if (always || !clean.isEmpty()) {
                if (!text.isEmpty())
                    text += QLatin1Char('\n');
                text += clean;
            }
        }
        const QString ref = resourceRefOfNode(*node);
        if (!ref.isEmpty() && !out.resourceRefs.contains(ref))
            out.resourceRefs << ref;
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (!text.isEmpty())
        out.plainText = text;
    return out;
}

} // namespace zn

#include "core/editor/codec/legacy_content_migrations.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"

#include <QUrl>

#include <typeinfo>

namespace zn {

namespace {

bool isCodeOrMath(const NodeMetadata& md)
{
    for (const char* id : {"code_block", "math_block"}) {
        if (auto a = md.attribution(node_keys::blockType); a && a->id() == QLatin1String(id))
            return true;
        if (md.string(node_keys::blockType) == QLatin1String(id))
            return true;
    }
    return false;
}

bool isLegacyMath(const Attribution& a)
{
    return isNamedAttr(a, QLatin1String("math_inline")) || dynamic_cast<const KxMathInlineAttribution*>(&a);
}

} // namespace

AttributedText normalizeLegacyInlineMathDollarInAttributedText(const AttributedText& text)
{
    const QString& s = text.toPlainText();
    if (!s.contains(QLatin1Char('$')) || s.contains(QLatin1String("$$")))
        return text;
    struct Pair {
        int open;
        int close;
    };
    std::vector<Pair> pairs;
    int pending = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] != QLatin1Char('$'))
            continue;
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('$')) {
            ++i;
            continue;
        }
        if (pending < 0) {
            pending = i;
        } else {
            if (i - pending > 1)
                pairs.push_back({pending, i});
            pending = -1;
        }
    }
    if (pairs.empty())
        return text;

    QString out;
    std::vector<int> map(size_t(s.size()), -1);
    std::map<int, PlaceholderPtr> placeholders;
    std::vector<std::pair<int, QString>> formulas;
    int p = 0;
    for (const auto& pr : pairs) {
        for (; p < pr.open; ++p) {
            map[size_t(p)] = int(out.size());
            if (auto ph = text.placeholderAt(p))
                placeholders.emplace(int(out.size()), ph);
            out += s[p];
        }
        map[size_t(pr.open)] = int(out.size());
        formulas.emplace_back(int(out.size()), s.mid(pr.open + 1, pr.close - pr.open - 1));
        out += AttributedText::kPlaceholderChar;
        p = pr.close + 1;
    }
    for (; p < s.size(); ++p) {
        map[size_t(p)] = int(out.size());
        if (auto ph = text.placeholderAt(p))
            placeholders.emplace(int(out.size()), ph);
        out += s[p];
    }
    AttributedText result = AttributedText::fromPlainText(out);
    for (const auto& [pos, ph] : placeholders) {
        result.removeRegion(pos, pos + 1);
        result.insertPlaceholder(pos, ph);
    }
    for (const auto& span : text.spans().spans()) {
        if (isLegacyMath(*span.attribution))
            continue;
        int first = -1;
        int last = -1;
        for (int k = span.start; k <= span.end && k < int(map.size()); ++k)
            if (map[size_t(k)] >= 0) {
                if (first < 0)
                    first = map[size_t(k)];
                last = map[size_t(k)];
            }
        if (first < 0 || last < first)
            continue;
        try {
            result.addAttribution(span.attribution, first, last);
        } catch (const IncompatibleOverlappingAttributionsException&) {
            // A span the new text refuses is left out; the characters stay.
        }
    }
    for (const auto& [at, latex] : formulas) {
        try {
            result.addAttribution(std::make_shared<const KxMathInlineAttribution>(latex), at, at);
        } catch (const IncompatibleOverlappingAttributionsException&) {
            // Another formula span already there wins.
        }
    }
    return result;
}

std::vector<NodePtr> normalizeLegacyInlineMathDollarInNodes(const std::vector<NodePtr>& nodes)
{
    std::vector<NodePtr> out;
    out.reserve(nodes.size());
    for (const auto& node : nodes) {
        const auto* text = dynamic_cast<const TextNode*>(node.get());
        const bool eligible = text
            && (typeid(*node) == typeid(ListItemNode) || typeid(*node) == typeid(TaskNode)
                || (typeid(*node) == typeid(ParagraphNode) && !isCodeOrMath(node->metadata())));
        if (!eligible) {
            out.push_back(node);
            continue;
        }
        AttributedText converted = normalizeLegacyInlineMathDollarInAttributedText(text->text());
        out.push_back(converted.toPlainText() == text->text().toPlainText() ? node : text->withText(converted));
    }
    return out;
}

std::optional<AttributedText> repairWikiLinkAttributions(const AttributedText& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString& s = text.toPlainText();
    bool overgrown = false;
    for (const auto& span : text.spans().spans())
        if (auto w = dynamic_cast<const WikiLinkAttribution*>(span.attribution.get())) {
            const QString covered = s.mid(span.start, span.end - span.start + 1);
            if (w->target().size() < covered.size() && covered.startsWith(w->target()))
                overgrown = true;
        }
    if (!overgrown)
        return std::nullopt;
    // Same characters and placeholders; the spans are rebuilt below.
    AttributedText result(text.textWithoutPlaceholders(), {}, text.placeholders());
    auto add = [&](const AttributionPtr& a, int start, int end) {
        if (start < 0 || end >= result.length() || start > end)
            return;
        try {
            result.addAttribution(a, start, end);
        } catch (const IncompatibleOverlappingAttributionsException&) {
            // Conflicting spans are not overwritten.
        }
    };
    for (const auto& span : text.spans().spans()) {
        auto w = dynamic_cast<const WikiLinkAttribution*>(span.attribution.get());
        if (!w) {
            add(span.attribution, span.start, span.end);
            continue;
        }
        const QString covered = s.mid(span.start, span.end - span.start + 1);
        if (covered == w->target())
            add(span.attribution, span.start, span.end);
        else if (w->target().size() < covered.size() && covered.startsWith(w->target()) && !w->target().isEmpty())
            add(span.attribution, span.start, span.start + int(w->target().size()) - 1);
    }
    return result;
}

std::optional<QString> tryLocalFilePathFromImageUrl(const QString& url)
{
    const QString t = kxTrim(url);
    if (t.isEmpty())
        return std::nullopt;
    const QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("att://")) || lower.startsWith(QLatin1String("attachment://"))
        || lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
        || lower.startsWith(QLatin1String("data:")))
        return std::nullopt;
    QString path;
    if (lower.startsWith(QLatin1String("file://"))) {
        const QUrl u(t);
        if (!u.isValid() || !u.isLocalFile())
            return std::nullopt;
        path = u.toLocalFile();
    } else if (t.contains(QLatin1String("://"))) {
        return std::nullopt;
    } else {
        const QByteArray decoded = QByteArray::fromPercentEncoding(t.toUtf8());
        const QString d = QString::fromUtf8(decoded);
        path = d.toUtf8() == decoded ? d : t;
    }
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

std::optional<QString> coerceToAttachmentUrl(const std::optional<QString>& text)
{
    if (!text || kxTrim(*text).isEmpty())
        return std::nullopt;
    const QString t = kxTrim(*text);
    if (t.startsWith(QLatin1String("att://")) || t.startsWith(QLatin1String("attachment://")))
        return t;
    qsizetype at = t.indexOf(QLatin1String("att://"));
    if (at < 0)
        at = t.indexOf(QLatin1String("attachment://"));
    if (at < 0)
        return std::nullopt;
    QString rest = t.mid(at);
    if (const qsizetype paren = rest.indexOf(QLatin1Char(')')); paren >= 0)
        rest = rest.left(paren);
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (isKxWhiteSpace(rest[i])) {
            rest = rest.left(i);
            break;
        }
    rest = kxTrim(rest);
    return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
}

QString resourceIdFromAttachmentUrl(const QString& url)
{
    QString rest;
    if (url.startsWith(QLatin1String("att://")))
        rest = url.mid(6);
    else if (url.startsWith(QLatin1String("attachment://")))
        rest = url.mid(13);
    else
        return {};
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

} // namespace zn

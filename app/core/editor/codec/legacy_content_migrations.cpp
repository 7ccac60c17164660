#include "core/editor/codec/legacy_content_migrations.h"

#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/draft_text_spans.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"
#include "utils/log_categories.h"

#include <QRegularExpression>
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
        const DocumentNode& n = *node;
        const auto* text = dynamic_cast<const TextNode*>(&n);
        const bool eligible = text
            && (typeid(n) == typeid(ListItemNode) || typeid(n) == typeid(TaskNode)
                || (typeid(n) == typeid(ParagraphNode) && !isCodeOrMath(n.metadata())));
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

namespace {

struct LinkMatch {
    bool wiki = false;
    int start = 0;
    int end = 0; // exclusive
    QString inner; // wiki: the text between the brackets; web: the label
    QString url;
};

// The next wiki or Markdown link at or after from that no "!" precedes; equal starts go
// to the wiki link.
std::optional<LinkMatch> nextLink(const QString& text, int from)
{
    static const QRegularExpression wikiRe(QStringLiteral("\\[\\[([^\\]]+?)\\]\\]"));
    static const QRegularExpression webRe(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
    auto find = [&](const QRegularExpression& re) -> std::optional<QRegularExpressionMatch> {
        for (auto it = re.globalMatch(text, from); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedStart() > 0 && text[m.capturedStart() - 1] == QLatin1Char('!'))
                continue;
            return m;
        }
        return std::nullopt;
    };
    const auto w = find(wikiRe);
    const auto m = find(webRe);
    if (!w && !m)
        return std::nullopt;
    if (w && (!m || w->capturedStart() <= m->capturedStart()))
        return LinkMatch{true, int(w->capturedStart()), int(w->capturedEnd()), w->captured(1), {}};
    const auto [end, url] = balancedWebLinkEnd(text, *m);
    return LinkMatch{false, int(m->capturedStart()), end, m->captured(1), url};
}

} // namespace

LegacyLinkConversion legacyLinksToNativeTextAndSpans(const QString& text)
{
    LegacyLinkConversion out;
    out.indexMap.assign(size_t(text.size()), -1);
    auto copy = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            out.indexMap[size_t(i)] = int(out.text.size());
            out.text += text[i];
        }
    };
    int p = 0;
    while (p < text.size()) {
        const auto m = nextLink(text, p);
        if (!m) {
            copy(p, int(text.size()));
            break;
        }
        copy(p, m->start);
        int labelAt = 0;
        QString label;
        QString target;
        if (m->wiki) {
            const qsizetype bar = m->inner.indexOf(QLatin1Char('|'));
            target = kxTrim(bar < 0 ? m->inner : m->inner.left(bar));
            label = bar < 0 ? m->inner : m->inner.mid(bar + 1);
            labelAt = m->start + 2 + (bar < 0 ? 0 : int(bar) + 1);
        } else {
            label = m->inner;
            target = kxTrim(m->url);
            labelAt = m->start + 1;
        }
        const int first = int(out.text.size());
        copy(labelAt, labelAt + int(label.size()));
        if (!label.isEmpty() && !target.isEmpty()) {
            OrderedJson span = OrderedJson::object();
            span["kind"] = m->wiki ? "wiki" : "link";
            span["start"] = first;
            span["end"] = first + int(label.size()) - 1;
            span["data"] = m->wiki ? OrderedJson{{"target", toStd(target)}} : OrderedJson{{"url", toStd(target)}};
            out.spans.push_back(std::move(span));
        }
        p = m->end;
    }
    return out;
}

int mapLegacyLinkCaretOffsetToVisibleOffset(const QString& oldText, int caret, int newLength)
{
    caret = std::clamp(caret, 0, int(oldText.size()));
    int f = 0;
    int v = 0;
    while (f < caret) {
        const auto m = nextLink(oldText, f);
        if (!m || m->start >= caret) {
            v += caret - f;
            break;
        }
        v += m->start - f;
        const qsizetype bar = m->wiki ? m->inner.indexOf(QLatin1Char('|')) : -1;
        const int labelStart = m->wiki ? m->start + 2 + (bar < 0 ? 0 : int(bar) + 1) : m->start + 1;
        const int labelLength = m->wiki ? int(bar < 0 ? m->inner.size() : m->inner.size() - bar - 1) : int(m->inner.size());
        if (m->end >= caret) {
            v += std::clamp(caret - labelStart, 0, labelLength);
            break;
        }
        v += labelLength;
        f = m->end;
    }
    return std::clamp(v, 0, newLength);
}

std::optional<NodePtr> normalizeLegacyLinksInParagraph(const ParagraphNode& paragraph)
{
    const AttributedText& text = paragraph.text();
    if (text.isEmpty())
        return std::nullopt;
    const QString kx = paragraph.metadata().string(node_keys::kxBlockType);
    for (const char* skip : {"code_block", "math_block", "asset", "hr", "diagram"})
        if (kx == QLatin1String(skip))
            return std::nullopt;
    if (hrRe().match(kxTrim(text.toPlainText())).hasMatch())
        return std::nullopt;
    for (const auto& span : text.spans().spans()) {
        const QString id = span.attribution->id();
        if (isNamedAttr(*span.attribution, QLatin1String("hr_line"))
            || (id.size() == 7 && id.startsWith(QLatin1Char('h')) && id.endsWith(QLatin1String("_body"))))
            return std::nullopt;
    }
    const bool reparse = text.toPlainText().contains(QLatin1String("[[")) || text.toPlainText().contains(QLatin1String("]("));
    bool hiddenSyntax = false;
    for (const auto& span : text.spans().spans())
        if (dynamic_cast<const WikiSyntaxAttribution*>(span.attribution.get())
            || isNamedAttr(*span.attribution, QLatin1String("inline_code_marker")))
            hiddenSyntax = true;
    if (!reparse && !hiddenSyntax)
        return std::nullopt;
    const DraftContent visible = paragraphToVisibleTextAndSpans(text);
    QString newText = visible.text;
    OrderedJson spans = visible.spans;
    if (reparse) {
        const LegacyLinkConversion c = legacyLinksToNativeTextAndSpans(visible.text);
        OrderedJson moved = OrderedJson::array();
        for (const auto& s : visible.spans) {
            const auto* st = jsonMember(s, "start");
            const auto* en = jsonMember(s, "end");
            if (!st || !en || !st->is_number_integer() || !en->is_number_integer())
                continue;
            const int a = st->get<int>();
            const int b = en->get<int>();
            int first = -1;
            int last = -1;
            for (int k = std::max(a, 0); k <= b && k < int(c.indexMap.size()); ++k)
                if (c.indexMap[size_t(k)] >= 0) {
                    if (first < 0)
                        first = c.indexMap[size_t(k)];
                    last = c.indexMap[size_t(k)];
                }
            if (first < 0 || last < first)
                continue;
            OrderedJson m = s;
            m["start"] = first;
            m["end"] = last;
            moved.push_back(std::move(m));
        }
        for (const auto& s : c.spans)
            moved.push_back(s);
        spans = std::move(moved);
        newText = c.text;
    }
    if (newText == text.toPlainText())
        return std::nullopt;
    AttributedText result(newText);
    try {
        applyInlineSpansToAttributedText(result, spans, 0, int(newText.size()));
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "legacy link conversion left a paragraph as it was:" << e.what();
        return std::nullopt;
    }
    return std::make_shared<ParagraphNode>(paragraph.id(), result, paragraph.metadata(), paragraph.indent());
}

} // namespace zn

#include "core/editor/codec/draft_text_spans.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"

#include <functional>
#include <vector>

namespace zn {

namespace {

// One span kind of the draft: which attributions it takes and how its data is written.
struct SpanKind {
    const char* kind;
    std::function<bool(const Attribution&)> matches;
    std::function<OrderedJson(const Attribution&)> data; // null when the kind has no data
};

SpanKind named(const char* kind, const char* id)
{
    const QString qid = QString::fromLatin1(id);
    return {kind, [qid](const Attribution& a) { return isNamedAttr(a, qid); }, nullptr};
}

template <typename T>
SpanKind typed(const char* kind, const char* key, std::function<OrderedJson(const T&)> value)
{
    return {kind, [](const Attribution& a) { return dynamic_cast<const T*>(&a) != nullptr; },
            [key, value](const Attribution& a) {
                OrderedJson d = OrderedJson::object();
                d[key] = value(static_cast<const T&>(a));
                return d;
            }};
}

const SpanKind& kBold() { static const SpanKind k = named("bold", "bold"); return k; }
const SpanKind& kItalic() { static const SpanKind k = named("italic", "italics"); return k; }
const SpanKind& kUnderline() { static const SpanKind k = named("underline", "underline"); return k; }
const SpanKind& kStrike() { static const SpanKind k = named("strike", "strikethrough"); return k; }
const SpanKind& kSup() { static const SpanKind k = named("superscript", "superscript"); return k; }
const SpanKind& kSub() { static const SpanKind k = named("subscript", "subscript"); return k; }
const SpanKind& kCode() { static const SpanKind k = named("code", "inline_code"); return k; }
const SpanKind& kMathLegacy() { static const SpanKind k = named("math_inline", "math_inline"); return k; }

const std::vector<SpanKind>& trailingKinds()
{
    // Orders 11 to 15.
    static const std::vector<SpanKind> kinds = {
        typed<LinkAttribution>("link", "url", [](const LinkAttribution& a) { return toStd(a.url()); }),
        typed<WikiLinkAttribution>("wiki", "target", [](const WikiLinkAttribution& a) { return toStd(a.target()); }),
        typed<KxHighlightAttribution>("highlight", "color",
                                      [](const KxHighlightAttribution& a) { return toStd(a.color()); }),
        typed<KxTextColorAttribution>("text_color", "color",
                                      [](const KxTextColorAttribution& a) { return toStd(a.color()); }),
        typed<KxFontSizeAttribution>("font_size", "scale",
                                     [](const KxFontSizeAttribution& a) { return OrderedJson(a.scale()); }),
    };
    return kinds;
}

const SpanKind& kMathNew()
{
    static const SpanKind k = typed<KxMathInlineAttribution>(
        "math_inline_new", "latex", [](const KxMathInlineAttribution& a) { return toStd(a.latex()); });
    return k;
}

OrderedJson spanJson(const SpanKind& kind, const Attribution& a, int start, int end)
{
    OrderedJson s = OrderedJson::object();
    s["kind"] = kind.kind;
    if (kind.data)
        s["data"] = kind.data(a);
    s["start"] = start;
    s["end"] = end;
    return s;
}

OrderedJson placeholderSpan(const QString& latex, int at)
{
    OrderedJson s = OrderedJson::object();
    s["kind"] = "math_inline_new";
    s["start"] = at;
    s["end"] = at;
    s["data"] = OrderedJson::object({{"latex", toStd(latex)}});
    return s;
}

void placeholderSpans(const AttributedText& text, const std::function<std::optional<int>(int)>& mapPos,
                      OrderedJson& out)
{
    for (const auto& [pos, ph] : text.placeholders()) {
        const auto* m = dynamic_cast<const InlineMathPlaceholder*>(ph.get());
        if (!m)
            continue;
        if (auto p = mapPos(pos))
            out.push_back(placeholderSpan(m->latex(), *p));
    }
}

} // namespace

DraftContent paragraphToVisibleTextAndSpans(const AttributedText& text)
{
    const QString& t = text.toPlainText();
    const int n = int(t.size());
    if (n == 0)
        return {};
    std::vector<char> hidden(size_t(n), 0);
    for (const auto& s : text.spans().spans())
        if (isHiddenAttribution(*s.attribution))
            for (int i = std::max(0, s.start); i <= s.end && i < n; ++i)
                hidden[size_t(i)] = 1;
    std::vector<int> map(size_t(n), -1);
    QString visible;
    visible.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (hidden[size_t(i)])
            continue;
        map[size_t(i)] = int(visible.size());
        visible.append(t[i]);
    }
    if (visible.isEmpty())
        return {};

    auto mapStart = [&](int a, int b) -> int {
        for (int i = std::max(a, 0); i <= b && i < n; ++i)
            if (map[size_t(i)] >= 0)
                return map[size_t(i)];
        return -1;
    };
    auto mapEnd = [&](int a, int b) -> int {
        for (int i = std::min(b, n - 1); i >= a && i >= 0; --i)
            if (map[size_t(i)] >= 0)
                return map[size_t(i)];
        return -1;
    };

    DraftContent out;
    out.text = visible;
    auto exportKind = [&](const SpanKind& kind) {
        for (const auto& s : text.spans().spans()) {
            if (!kind.matches(*s.attribution) || s.end < s.start)
                continue;
            const int p = mapStart(s.start, s.end);
            const int q = mapEnd(s.start, s.end);
            if (p < 0 || q < 0 || q < p)
                continue;
            out.spans.push_back(spanJson(kind, *s.attribution, p, q));
        }
    };
    for (const SpanKind* k : {&kBold(), &kItalic(), &kUnderline(), &kStrike(), &kSup(), &kSub(), &kCode(),
                              &kMathLegacy(), &kMathNew()})
        exportKind(*k);
    placeholderSpans(text, [&](int g) -> std::optional<int> {
        if (g < 0 || g >= n || map[size_t(g)] < 0)
            return std::nullopt;
        return map[size_t(g)];
    }, out.spans);
    for (const auto& k : trailingKinds())
        exportKind(k);
    return out;
}

DraftContent draftAttributedTextToTextAndSpans(const AttributedText& text)
{
    const QString& t = text.toPlainText();
    const int n = int(t.size());
    if (n == 0)
        return {};
    OrderedJson spans = OrderedJson::array();
    auto exportKind = [&](const SpanKind& kind) {
        for (const auto& s : text.spans().spans())
            if (kind.matches(*s.attribution) && s.end >= s.start)
                spans.push_back(spanJson(kind, *s.attribution, s.start, s.end));
    };
    for (const SpanKind* k : {&kBold(), &kItalic(), &kUnderline(), &kStrike(), &kCode(), &kSup(), &kSub(),
                              &kMathLegacy(), &kMathNew()})
        exportKind(*k);
    placeholderSpans(text, [&](int g) -> std::optional<int> {
        if (g < 0 || g >= n)
            return std::nullopt;
        return g;
    }, spans);
    for (const auto& k : trailingKinds())
        exportKind(k);

    bool hasSentinel = false;
    for (QChar c : t)
        if (isStyleSentinel(c)) {
            hasSentinel = true;
            break;
        }
    if (!hasSentinel)
        return {t, std::move(spans)};

    std::vector<int> map(size_t(n), -1);
    QString stripped;
    stripped.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (isStyleSentinel(t[i]))
            continue;
        map[size_t(i)] = int(stripped.size());
        stripped.append(t[i]);
    }
    OrderedJson moved = OrderedJson::array();
    for (auto& s : spans) {
        const auto start = jsonInt(s, "start");
        const auto end = jsonInt(s, "end");
        if (!start || !end)
            continue;
        int a = int(std::clamp<qint64>(*start, 0, n - 1));
        while (a < n && map[size_t(a)] < 0)
            ++a;
        int b = int(std::clamp<qint64>(*end, 0, n - 1));
        while (b >= 0 && map[size_t(b)] < 0)
            --b;
        if (a >= n || b < 0 || b < a)
            continue;
        s["start"] = map[size_t(a)];
        s["end"] = map[size_t(b)];
        moved.push_back(std::move(s));
    }
    return {stripped, std::move(moved)};
}

DraftContent draftStripPrefixAndShiftSpans(int prefixLength, const OrderedJson& spans, const QString& text)
{
    if (prefixLength <= 0)
        return {text, spans.is_array() ? spans : OrderedJson::array()};
    if (text.isEmpty())
        return {};
    DraftContent out;
    out.text = prefixLength < text.size() ? text.mid(prefixLength) : QString();
    const qint64 m = out.text.size();
    if (!spans.is_array())
        return out;
    for (const auto& s : spans) {
        const auto start = jsonInt(s, "start");
        const auto end = jsonInt(s, "end");
        if (!start || !end)
            continue;
        if (*end - prefixLength < 0 || m == 0 || std::max<qint64>(0, *start - prefixLength) >= m)
            continue;
        const qint64 ns = std::max<qint64>(0, *start - prefixLength);
        const qint64 ne = std::min<qint64>(*end - prefixLength, m - 1);
        if (ne < ns)
            continue;
        OrderedJson c = s;
        c["start"] = ns;
        c["end"] = ne;
        out.spans.push_back(std::move(c));
    }
    return out;
}

std::optional<int> detectHeadingLevelFromAttr(const AttributedText& text)
{
    const int len = int(text.textWithoutPlaceholders().size());
    if (len == 0)
        return std::nullopt;
    for (int level = 1; level <= 6; ++level) {
        const auto attr = headingBodyAttr(level);
        for (const auto& s : text.spans().spans())
            if (s.start <= len - 1 && s.end >= 0 && attributionsEqual(s.attribution, attr))
                return level;
    }
    return std::nullopt;
}

} // namespace zn

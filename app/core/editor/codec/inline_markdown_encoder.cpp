#include "core/editor/codec/inline_markdown_encoder.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zn {

namespace {

bool isDropped(QChar c) { return c.unicode() == kZeroWidthSpace || isStyleSentinel(c); }

QString normUrl(const QString& url)
{
    QString s = kxTrim(url);
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

bool isAlreadyLegacyWebLink(const QString& r, int s, int e, const QString& url)
{
    const int n = int(r.size());
    if (s <= 0 || e < s || e >= n)
        return false;
    if (r[s - 1] != QLatin1Char('['))
        return false;
    const int close = int(r.indexOf(QLatin1Char(']'), s));
    if (close != e + 1 || close >= n - 1)
        return false;
    if (r[close + 1] != QLatin1Char('('))
        return false;
    // The URL ends at the ")" that balances the "(", as the reader reads it: "a_(b)" stays whole.
    int paren = -1;
    for (int i = close + 2, depth = 0; i < n && paren < 0; ++i) {
        if (r[i] == QLatin1Char('('))
            ++depth;
        else if (r[i] == QLatin1Char(')') && depth-- == 0)
            paren = i;
    }
    if (paren < 0)
        return false;
    const QString inner = normUrl(r.mid(close + 2, paren - close - 2));
    return !inner.isEmpty() && inner == normUrl(url);
}

bool isAlreadyLegacyWiki(const QString& r, int s, int e, const QString& target)
{
    const int n = int(r.size());
    if (s < 0 || e < s || e >= n)
        return false;
    const int o = int(r.lastIndexOf(QLatin1String("[["), s));
    const int c = int(r.indexOf(QLatin1String("]]"), e));
    if (o < 0 || c < 0 || c < o + 2)
        return false;
    const QString inner = r.mid(o + 2, c - o - 2);
    const int bar = int(inner.indexOf(QLatin1Char('|')));
    QString targetPart = inner;
    QString label = inner;
    int labelStart = o + 2;
    if (bar >= 0) {
        targetPart = inner.left(bar);
        label = inner.mid(bar + 1);
        labelStart = o + 3 + bar;
    }
    const QString tp = kxTrim(targetPart);
    return s == labelStart && e == labelStart + int(label.size()) - 1 && !tp.isEmpty() && tp == kxTrim(target);
}

} // namespace

QString formatScale(double scale)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, scale);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (std::isfinite(scale) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString encodeAttributedTextToInlineMarkdown(const AttributedText& text)
{
    const QString& r = text.toPlainText();
    const int n = int(r.size());
    if (n == 0 || (n == 1 && r[0].unicode() == kZeroWidthSpace))
        return {};
    std::vector<int> map(size_t(n), -1);
    QString v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (isDropped(r[i]))
            continue;
        map[size_t(i)] = int(v.size());
        v.append(r[i]);
    }
    if (v.isEmpty())
        return {};
    auto mapStart = [&](int raw) {
        for (int i = std::clamp(raw, 0, n - 1); i < n; ++i)
            if (map[size_t(i)] >= 0)
                return map[size_t(i)];
        return -1;
    };
    auto mapEnd = [&](int raw) {
        if (raw < 0)
            return -1;
        for (int i = std::min(raw, n - 1); i >= 0; --i)
            if (map[size_t(i)] >= 0)
                return map[size_t(i)];
        return -1;
    };

    std::vector<InlineSpan> spans;
    auto add = [&](const QString& kind, int rawStart, int rawEnd, const QString& value = {},
                   std::optional<double> scale = std::nullopt) {
        const int a = mapStart(rawStart);
        const int b = mapEnd(rawEnd);
        if (a < 0 || b < 0 || b < a)
            return;
        spans.push_back({kind, a, b, value, scale});
    };
    const auto& all = text.spans().spans();
    auto addSimple = [&](const char* id, const char* kind) {
        for (const auto& s : all)
            if (isNamedAttr(*s.attribution, QLatin1String(id)))
                add(QLatin1String(kind), s.start, s.end);
    };
    addSimple("bold", "bold");
    addSimple("italics", "italic");
    addSimple("underline", "underline");
    addSimple("strikethrough", "strike");
    addSimple("superscript", "superscript");
    addSimple("subscript", "subscript");
    addSimple("inline_code", "code");

    bool legacyMath = false;
    {
        std::vector<int> marks;
        for (int i = 0; i < n; ++i)
            if (r[i].unicode() == sentinel::legacyMath)
                marks.push_back(i);
        for (size_t i = 0; i + 1 < marks.size(); i += 2) {
            if (marks[i + 1] == marks[i] + 1)
                continue;
            const size_t before = spans.size();
            add(QStringLiteral("math_inline"), marks[i] + 1, marks[i + 1] - 1);
            legacyMath = legacyMath || spans.size() > before;
        }
    }
    if (!legacyMath)
        addSimple("math_inline", "math_inline");

    for (const auto& s : all) {
        const auto* m = dynamic_cast<const KxMathInlineAttribution*>(s.attribution.get());
        if (!m)
            continue;
        for (int i = std::max(0, s.start); i <= s.end && i < n; ++i)
            if (r[i] == AttributedText::kPlaceholderChar && map[size_t(i)] >= 0)
                spans.push_back({QStringLiteral("math_inline_new"), map[size_t(i)], map[size_t(i)], m->latex(), {}});
    }
    for (const auto& [pos, ph] : text.placeholders()) {
        const auto* m = dynamic_cast<const InlineMathPlaceholder*>(ph.get());
        if (m && pos >= 0 && pos < n && map[size_t(pos)] >= 0)
            spans.push_back({QStringLiteral("math_inline_new"), map[size_t(pos)], map[size_t(pos)], m->latex(), {}});
    }
    for (const auto& s : all) {
        if (const auto* l = dynamic_cast<const LinkAttribution*>(s.attribution.get())) {
            if (!isAlreadyLegacyWebLink(r, s.start, s.end, l->url()))
                add(QStringLiteral("link"), s.start, s.end, l->url());
        } else if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(s.attribution.get())) {
            if (!isAlreadyLegacyWiki(r, s.start, s.end, w->target()))
                add(QStringLiteral("wiki"), s.start, s.end, w->target());
        }
    }
    for (const auto& s : all)
        if (const auto* h = dynamic_cast<const KxHighlightAttribution*>(s.attribution.get()))
            add(QStringLiteral("highlight"), s.start, s.end, h->color());
    for (const auto& s : all)
        if (const auto* c = dynamic_cast<const KxTextColorAttribution*>(s.attribution.get()))
            add(QStringLiteral("text_color"), s.start, s.end, c->color());
    for (const auto& s : all)
        if (const auto* f = dynamic_cast<const KxFontSizeAttribution*>(s.attribution.get()))
            add(QStringLiteral("font_size"), s.start, s.end, {}, f->scale());

    std::stable_sort(spans.begin(), spans.end(), [](const InlineSpan& a, const InlineSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return textAndSpansToInlineMarkdown(v, spans);
}

QString textAndSpansToInlineMarkdown(const QString& text, const std::vector<InlineSpan>& spans)
{
    if (text.isEmpty() || spans.empty())
        return text;
    const int n = int(text.size());
    std::map<int, QString> formulas;
    for (const auto& s : spans)
        if (s.kind == QLatin1String("math_inline_new") && s.start >= 0 && s.start < n && !s.value.isEmpty())
            formulas[s.start] = QLatin1Char('$') + s.value + QLatin1Char('$');

    // Markers by position: closers first (descending priority), then openers (ascending).
    struct Placed {
        int pos;
        int order; // closers before openers, then by priority
        int seq;
        QString s;
    };
    std::vector<Placed> markers;
    markers.reserve(spans.size() * 2);
    auto addSpan = [&](int start, int end, const QString& open, const QString& close, int pri) {
        if (start < 0 || end < start || start >= n)
            return;
        const int seq = int(markers.size());
        markers.push_back({start, 1000 + pri, seq, open});
        markers.push_back({std::clamp(end, 0, n - 1) + 1, 1000 - pri, seq + 1, close});
    };
    const QString q = QStringLiteral("\"");
    for (const auto& s : spans) {
        const QString& k = s.kind;
        if (k == QLatin1String("wiki")) {
            if (s.value.isEmpty())
                continue;
            const QString covered = s.start >= 0 && s.start < n ? text.mid(s.start, std::min(s.end, n - 1) - s.start + 1) : QString();
            addSpan(s.start, s.end, covered == s.value ? QStringLiteral("[[") : QStringLiteral("[[") + s.value + QLatin1Char('|'),
                    QStringLiteral("]]"), 9);
        } else if (k == QLatin1String("link")) {
            if (!s.value.isEmpty())
                addSpan(s.start, s.end, QStringLiteral("["), QStringLiteral("](") + s.value + QLatin1Char(')'), 10);
        } else if (k == QLatin1String("bold")) {
            addSpan(s.start, s.end, QStringLiteral("**"), QStringLiteral("**"), 20);
        } else if (k == QLatin1String("math_inline")) {
            addSpan(s.start, s.end, QStringLiteral("$"), QStringLiteral("$"), 25);
        } else if (k == QLatin1String("italic")) {
            addSpan(s.start, s.end, QStringLiteral("*"), QStringLiteral("*"), 30);
        } else if (k == QLatin1String("code")) {
            addSpan(s.start, s.end, QStringLiteral("`"), QStringLiteral("`"), 40);
        } else if (k == QLatin1String("strike")) {
            addSpan(s.start, s.end, QStringLiteral("~~"), QStringLiteral("~~"), 50);
        } else if (k == QLatin1String("highlight")) {
            if (!s.value.isEmpty())
                addSpan(s.start, s.end, QStringLiteral("<mark style=") + q + QStringLiteral("background:") + s.value + q + QLatin1Char('>'),
                        QStringLiteral("</mark>"), 55);
        } else if (k == QLatin1String("text_color")) {
            if (!s.value.isEmpty())
                addSpan(s.start, s.end, QStringLiteral("<span style=") + q + QStringLiteral("color:") + s.value + q + QLatin1Char('>'),
                        QStringLiteral("</span>"), 56);
        } else if (k == QLatin1String("font_size")) {
            if (s.scale && std::abs(*s.scale - 1.0) > 0.01)
                addSpan(s.start, s.end,
                        QStringLiteral("<span style=") + q + QStringLiteral("font-size:") + formatScale(*s.scale)
                            + QStringLiteral("em") + q + QLatin1Char('>'),
                        QStringLiteral("</span>"), 57);
        } else if (k == QLatin1String("underline")) {
            addSpan(s.start, s.end, QStringLiteral("<u>"), QStringLiteral("</u>"), 60);
        } else if (k == QLatin1String("superscript")) {
            addSpan(s.start, s.end, QStringLiteral("<sup>"), QStringLiteral("</sup>"), 65);
        } else if (k == QLatin1String("subscript")) {
            addSpan(s.start, s.end, QStringLiteral("<sub>"), QStringLiteral("</sub>"), 66);
        }
    }

    std::sort(markers.begin(), markers.end(), [](const Placed& a, const Placed& b) {
        if (a.pos != b.pos)
            return a.pos < b.pos;
        if (a.order != b.order)
            return a.order < b.order;
        return a.seq < b.seq;
    });
    QString out;
    out.reserve(n + 16 * int(spans.size()));
    size_t m = 0;
    for (int pos = 0; pos <= n; ++pos) {
        while (m < markers.size() && markers[m].pos == pos)
            out += markers[m++].s;
        if (pos == n)
            break;
        const QChar c = text[pos];
        if (c == AttributedText::kPlaceholderChar) {
            if (auto it = formulas.find(pos); it != formulas.end())
                out += it->second;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace zn

#include "core/editor/codec/paragraph_display_styling.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"

#include <QUuid>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace zn {

namespace {

// The patterns follow the stored text's own rules: "\s" is the ECMAScript white-space set,
// "." stops at line terminators, "$" anchors at the very end, and letters that must match
// in either case are spelled out (PCRE's caseless mode would also take "ſ" for "s").
#define ZN_SP_CHARS R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})"
#define ZN_SP "[" ZN_SP_CHARS "]"
#define ZN_DOT R"([^\n\r\x{2028}\x{2029}])"

// Callers keep the result in a static, so each pattern is compiled once.
QRegularExpression re(const char* pattern) { return QRegularExpression(QString::fromUtf8(pattern)); }

const QChar kFormulaMark(0xFFFC);
const QString kCaretText = QString(QChar(kZeroWidthSpace));

void tryAdd(AttributedText& t, const AttributionPtr& a, int start, int end)
{
    if (start < 0 || end < start || end >= t.length())
        return;
    try {
        t.addAttribution(a, start, end, false);
    } catch (const IncompatibleOverlappingAttributionsException&) {
        // A span the text refuses is skipped; the other matches still count.
    }
}

bool carries(const AttributedText& t, const AttributionPtr& a) { return !t.spans().getAttributionSpans(a).empty(); }

QString wrapMatches(const QString& s, const QRegularExpression& pattern, QChar sentinel)
{
    QString out;
    int last = 0;
    auto it = pattern.globalMatch(s);
    if (!it.hasNext())
        return s;
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += sentinel;
        out += m.capturedView(1);
        out += sentinel;
        last = int(m.capturedEnd());
    }
    out += QStringView(s).mid(last);
    return out;
}

std::vector<int> positionsOf(const QString& s, QChar c)
{
    std::vector<int> out;
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == c)
            out.push_back(i);
    return out;
}

// "inline_code_marker" on both sentinels of each pair, attribution over the run between.
void markPairs(AttributedText& t, const std::vector<int>& positions, const AttributionPtr& run)
{
    const auto marker = namedAttr(QStringLiteral("inline_code_marker"));
    for (size_t k = 0; k + 1 < positions.size(); k += 2) {
        const int o = positions[k];
        const int c = positions[k + 1];
        tryAdd(t, marker, o, o);
        if (c - 1 >= o + 1)
            tryAdd(t, run, o + 1, c - 1);
        tryAdd(t, marker, c, c);
    }
}

bool isUrlPunctuation(QChar c)
{
    static const QString set = QStringLiteral(".,;:)]}!?\"'\uFF0C\u3002\uFF01\uFF1F\uFF1B\uFF1A\u3001\uFF09\u3011\u300F\u300B");
    return set.contains(c);
}

bool blocksBareUrl(const Attribution& a)
{
    return isNamedAttr(a, QLatin1String("inline_code")) || isNamedAttr(a, QLatin1String("inline_code_marker"))
        || dynamic_cast<const WikiSyntaxAttribution*>(&a) || dynamic_cast<const LinkAttribution*>(&a)
        || dynamic_cast<const WikiLinkAttribution*>(&a);
}

DocumentPosition shiftedPosition(const DocumentPosition& p, const QString& nodeId, int shift, int length)
{
    if (p.nodeId != nodeId)
        return p;
    const auto* tp = asTextPosition(p.nodePosition);
    if (!tp)
        return p;
    return DocumentPosition::text(nodeId, std::clamp(tp->offset + shift, 0, length), TextAffinity::downstream);
}

QString freshNodeId(const ParagraphTextHost& host)
{
    return host.newNodeId ? host.newNodeId() : QUuid::createUuid().toString(QUuid::WithoutBraces);
}

NodePtr caretParagraph(const ParagraphTextHost& host)
{
    return std::make_shared<ParagraphNode>(freshNodeId(host), AttributedText::fromPlainText(kCaretText));
}

// Document steps of one replacement, reported to listeners as one change.
struct DocumentTransaction {
    explicit DocumentTransaction(MutableDocument& d) : doc(d) { doc.beginTransaction(); }
    ~DocumentTransaction() { doc.endTransaction(); }
    MutableDocument& doc;
};

} // namespace

const QRegularExpression& hrRe()
{
    static const QRegularExpression r = re("^" ZN_SP R"(*(?:-{3,}|\*{3,}|_{3,}))" ZN_SP R"(*\z)");
    return r;
}

QString replaceInlineMathDollarWithPlaceholder(const QString& s, QStringList& latexOut)
{
    if (s.isEmpty())
        return s;
    const int n = int(s.size());
    const QChar dollar(u'$');
    const QChar backslash(u'\\');
    QString out;
    out.reserve(n);
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c != dollar) {
            out += c;
            ++i;
            continue;
        }
        if (i > 0 && s[i - 1] == backslash) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && s[i + 1] == dollar) {
            out += QStringLiteral("$$");
            i += 2;
            continue;
        }
        int close = -1;
        for (int j = i + 1; j < n; ++j) {
            if (s[j] == dollar && s[j - 1] != backslash && !(j + 1 < n && s[j + 1] == dollar)) {
                close = j;
                break;
            }
        }
        if (close < 0) {
            out += c;
            ++i;
            continue;
        }
        latexOut.append(s.mid(i + 1, close - i - 1));
        out += kFormulaMark;
        i = close + 1;
    }
    return out;
}

AttributedText applyVisualStylesFromSentinels(const QString& s)
{
    AttributedText t = AttributedText::fromPlainText(s);
    static const std::pair<char16_t, const char*> kinds[] = {
        {sentinel::bold, "bold"},           {sentinel::italics, "italics"},
        {sentinel::strike, "strikethrough"}, {sentinel::underline, "underline"},
        {sentinel::superscript, "superscript"}, {sentinel::subscript, "subscript"},
    };
    for (const auto& [ch, name] : kinds)
        markPairs(t, positionsOf(s, QChar(ch)), namedAttr(QString::fromLatin1(name)));
    return t;
}

std::pair<int, QString> balancedWebLinkEnd(const QString& text, const QRegularExpressionMatch& match)
{
    std::pair<int, QString> result{int(match.capturedEnd()), match.captured(2)};
    const int q = int(match.capturedStart()) + int(match.capturedLength(1)) + 2;
    if (q < 0 || q >= text.size() || text[q] != QLatin1Char('('))
        return result;
    int depth = 1;
    for (int k = q + 1; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 1)
                return {k + 1, text.mid(q + 1, k - q - 1)};
            --depth;
        }
    }
    return result;
}

void applyWikiLinkSyntax(AttributedText& t)
{
    if (t.isEmpty())
        return;
    const QString text = t.toPlainText();
    const auto& syntax = wikiSyntaxAttr();
    const auto notAfterBang = [&](qsizetype at) { return at == 0 || text[at - 1] != QLatin1Char('!'); };

    static const QRegularExpression wikiRe = re(R"(\[\[([^\]]+?)\]\])");
    for (auto it = wikiRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int n = int(m.capturedStart());
        const int b = int(m.capturedEnd());
        if (!notAfterBang(n))
            continue;
        tryAdd(t, syntax, n, n + 1);
        tryAdd(t, syntax, b - 2, b - 1);
        const QString inner = m.captured(1);
        const int p = int(inner.indexOf(QLatin1Char('|')));
        if (p < 0) {
            tryAdd(t, std::make_shared<const WikiLinkAttribution>(kxTrim(inner)), n + 2, b - 3);
        } else {
            tryAdd(t, syntax, n + 2, n + 2 + p);
            if (n + p + 3 <= b - 3)
                tryAdd(t, std::make_shared<const WikiLinkAttribution>(kxTrim(inner.left(p))), n + p + 3, b - 3);
        }
    }

    static const QRegularExpression linkRe = re(R"(\[([^\]]+)\]\(([^)]+)\))");
    const auto marker = namedAttr(QStringLiteral("inline_code_marker"));
    int previousEnd = -1;
    for (auto it = linkRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int i = int(m.capturedStart());
        if (!notAfterBang(i) || i < previousEnd)
            continue;
        const auto [end, url] = balancedWebLinkEnd(text, m);
        const int labelLength = int(m.capturedLength(1));
        tryAdd(t, marker, i, i);
        tryAdd(t, std::make_shared<const LinkAttribution>(url), i + 1, i + labelLength);
        tryAdd(t, marker, i + labelLength + 1, end - 1);
        previousEnd = end;
    }
}

void applyPlainUrlAttribution(AttributedText& t)
{
    if (t.isEmpty())
        return;
    static const QRegularExpression urlRe =
        re(R"((?:[hH][tT][tT][pP]://|[hH][tT][tT][pP][sS]://|[wW][wW][wW]\.)[^)" ZN_SP_CHARS
           R"(<>()\[\]{}"'\x{FF0C}\x{3002}\x{FF01}\x{FF1F}\x{FF1B}\x{FF1A}\x{3001}]+)");
    const QString text = t.toPlainText();
    for (auto it = urlRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int a = int(m.capturedStart());
        int e = int(m.capturedEnd());
        while (e > a && isUrlPunctuation(text[e - 1]))
            --e;
        if (e <= a)
            continue;
        if (!t.getAttributionSpansInRange(blocksBareUrl, a, e - 1).empty())
            continue;
        QString url = text.mid(a, e - a);
        if (url.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            url.prepend(QLatin1String("https://"));
        tryAdd(t, std::make_shared<const LinkAttribution>(url), a, e - 1);
    }
}

AttributedText toDisplayWithStyling(const QString& stored, bool inFence)
{
    if (inFence)
        return AttributedText::fromPlainText(stored);

    static const std::pair<QRegularExpression, char16_t> steps[] = {
        {re("`([^`]*)`"), sentinel::code},
        {re("~~(" ZN_DOT "+?)~~"), sentinel::strike},
        {re("<[uU]>(" ZN_DOT R"(+?)<\/[uU]>)"), sentinel::underline},
        {re("<[sS][uU][pP]>(" ZN_DOT R"(*?)<\/[sS][uU][pP]>)"), sentinel::superscript},
        {re("<[sS][uU][bB]>(" ZN_DOT R"(*?)<\/[sS][uU][bB]>)"), sentinel::subscript},
        {re(R"(\*\*()" ZN_DOT R"(+?)\*\*)"), sentinel::bold},
        {re(R"((?<!\*)\*(?!\*)()" ZN_DOT R"(+?)(?<!\*)\*(?!\*))"), sentinel::italics},
    };
    QString s = stored;
    for (const auto& [pattern, ch] : steps)
        s = wrapMatches(s, pattern, QChar(ch));

    QStringList formulas;
    s = replaceInlineMathDollarWithPlaceholder(s, formulas);
    AttributedText t = applyVisualStylesFromSentinels(s);

    if (!formulas.isEmpty()) {
        std::map<int, PlaceholderPtr> placeholders;
        QString plain;
        plain.reserve(s.size());
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == kFormulaMark && int(placeholders.size()) < formulas.size()) {
                placeholders.emplace(i, std::make_shared<const InlineMathPlaceholder>(formulas[int(placeholders.size())]));
                continue;
            }
            plain += s[i];
        }
        if (!placeholders.empty()) {
            // Same positions as before, so the spans carry over unchanged.
            AttributedText withFormulas(plain, {}, placeholders);
            for (const auto& span : t.spans().spans())
                tryAdd(withFormulas, span.attribution, span.start, span.end);
            t = std::move(withFormulas);
        }
    }

    markPairs(t, positionsOf(t.toPlainText(), QChar(sentinel::code)), namedAttr(QStringLiteral("inline_code")));

    applyWikiLinkSyntax(t);
    applyPlainUrlAttribution(t);

    if (t.toPlainText().contains(QChar(sentinel::legacyMath))) {
        const auto marks = positionsOf(t.toPlainText(), QChar(sentinel::legacyMath));
        const auto marker = namedAttr(QStringLiteral("inline_code_marker"));
        const auto math = namedAttr(QStringLiteral("math_inline"));
        for (size_t k = 0; k + 1 < marks.size(); k += 2) {
            const int d = marks[k];
            const int e = marks[k + 1];
            if (e <= d + 1)
                continue;
            tryAdd(t, math, d + 1, e - 1);
            tryAdd(t, marker, d, d);
            tryAdd(t, marker, e, e);
        }
    }
    return t;
}

bool isHrNode(const ParagraphNode& paragraph)
{
    if (paragraph.metadata().string(node_keys::kxBlockType) == QLatin1String("hr"))
        return true;
    const AttributedText& text = paragraph.text();
    if (!text.isEmpty() && carries(text, namedAttr(QStringLiteral("hr_line"))))
        return true;
    const QString plain = text.toPlainText() == kCaretText ? QString() : text.toPlainText();
    return hrRe().match(kxTrim(plain)).hasMatch();
}

bool isAtomicParagraphNode(const ParagraphNode& paragraph)
{
    if (isHrNode(paragraph))
        return true;
    static const QStringList atomic = {QStringLiteral("hr"),         QStringLiteral("asset"),
                                       QStringLiteral("math_block"), QStringLiteral("code_block"),
                                       QStringLiteral("diagram"),    QStringLiteral("canvas"),
                                       QStringLiteral("ink_canvas")};
    return atomic.contains(paragraph.metadata().string(node_keys::kxBlockType));
}

void setParagraphText(ParagraphTextHost& host, const ParagraphNode& paragraph, const QString& input,
                      const SetParagraphTextOptions& options)
{
    MutableDocument& doc = host.document;
    const QString id = paragraph.id();
    if (!doc.contains(id))
        throw std::invalid_argument("setParagraphText: the paragraph is not in the document");
    // paragraph may be the document's own node, which the replacement below releases.
    const NodePtr keepAlive = doc.nodeById(id);

    if (options.recordHistory && !(host.isRestoringHistory && host.isRestoringHistory()) && host.recordSnapshot)
        host.recordSnapshot(QStringLiteral("_setParagraphText"));

    const AttributedText& old = paragraph.text();
    const QString oldTrimmed = kxTrim(old.toPlainText());
    const bool code = (old.isEmpty() ? (old.hasAttributionAt(0, namedAttr(QStringLiteral("code_block")))
                                        || old.hasAttributionAt(0, namedAttr(QStringLiteral("code_block_placeholder"))))
                                     : carries(old, namedAttr(QStringLiteral("code_block"))))
        || oldTrimmed == QLatin1String("```");
    const bool formulaBlock = carries(old, namedAttr(QStringLiteral("latex_block"))) || oldTrimmed == QLatin1String("$$");
    const bool inFence = code || formulaBlock;
    std::optional<int> headingLevel;
    if (!old.isEmpty()) {
        for (int level = 1; level <= 6 && !headingLevel; ++level)
            if (carries(old, headingBodyAttr(level)))
                headingLevel = level;
    }
    const bool wasRule = carries(old, namedAttr(QStringLiteral("hr_line")));

    QString s = input;
    const QString trimmed = kxTrim(s);

    // A rule: the paragraph becomes the rule text, with a paragraph after it for the caret.
    if (!inFence && options.allowBlockAutoConvert && (wasRule || hrRe().match(trimmed).hasMatch())) {
        NodeMetadata md = paragraph.metadata();
        md.set(node_keys::kxBlockType, QStringLiteral("hr"));
        AttributedText rule = AttributedText::fromPlainText(kRuleText);
        rule.addAttribution(namedAttr(QStringLiteral("hr_line")), 0, int(kRuleText.size()) - 1);
        {
            DocumentTransaction tx(doc);
            doc.replaceNode(id, std::make_shared<ParagraphNode>(id, std::move(rule), md, paragraph.indent()));
            NodePtr next = doc.nodeAfter(id);
            if (!next || !std::dynamic_pointer_cast<const ParagraphNode>(next)) {
                next = caretParagraph(host);
                doc.insertNodeAfter(id, next);
            }
            host.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(next->id(), 0)));
        }
        if (host.requestRebuild)
            host.requestRebuild();
        return;
    }

    // A block formula typed or pasted as "$$...$$".
    static const QRegularExpression blockMathRe = re("^" ZN_SP R"(*\$\$()" ZN_DOT R"(+?)\$\$)" ZN_SP R"(*\z)");
    if (!inFence && options.allowBlockAutoConvert) {
        if (const auto m = blockMathRe.match(trimmed); m.hasMatch()) {
            const QString formula = kxTrim(m.captured(1));
            NodeMetadata md;
            md.setAttribution(node_keys::blockType, namedAttr(QStringLiteral("math_block")));
            md.set(node_keys::kxBlockType, QStringLiteral("math_block"));
            {
                DocumentTransaction tx(doc);
                doc.replaceNode(id, std::make_shared<ParagraphNode>(
                                        id, AttributedText::fromPlainText(formula.isEmpty() ? kCaretText : formula), md));
                NodePtr next = doc.nodeAfter(id);
                const auto nextParagraph = std::dynamic_pointer_cast<const ParagraphNode>(next);
                if (!nextParagraph
                    || attributionsEqual(nextParagraph->metadata().attribution(node_keys::blockType),
                                         namedAttr(QStringLiteral("math_block")))) {
                    next = caretParagraph(host);
                    doc.insertNodeAfter(id, next);
                }
                host.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(next->id(), 0)));
            }
            if (host.requestRebuild)
                host.requestRebuild();
            if (host.emitDraftNow)
                host.emitDraftNow(QStringLiteral("pasteBlockMath"));
            return;
        }
    }

    NodeMetadata md = paragraph.metadata();
    int caretShift = 0;
    if (!inFence && options.allowMdPrefixAutoConvert) {
        static const QRegularExpression quoteRe = re("^(" ZN_SP "{0,3})(>+)(" ZN_SP "+)(" ZN_DOT R"(*)\z)");
        static const QRegularExpression headingRe =
            re("^(" ZN_SP "{0,3})([#\uFF03]{1,6})(" ZN_SP "+)(" ZN_DOT R"(*)\z)");
        const auto prefixLength = [](const QRegularExpressionMatch& m) {
            return int(m.capturedLength(1) + m.capturedLength(2) + m.capturedLength(3));
        };
        const auto quote = quoteRe.match(s);
        if (quote.hasMatch()
            && !attributionsEqual(md.attribution(node_keys::blockType), namedAttr(QStringLiteral("blockquote")))) {
            md.setAttribution(node_keys::blockType, namedAttr(QStringLiteral("blockquote")));
            caretShift = -prefixLength(quote);
            s = quote.captured(4).isEmpty() ? kCaretText : quote.captured(4);
        } else if (const auto heading = headingRe.match(s); heading.hasMatch()) {
            const int level = int(heading.capturedLength(2));
            md.set(node_keys::kxHeadingLevel, level);
            headingLevel = level;
            caretShift = -prefixLength(heading);
            s = heading.captured(4).isEmpty() ? kCaretText : heading.captured(4);
        }
    }

    AttributedText display = toDisplayWithStyling(s, inFence);
    const int last = display.length() - 1; // an empty text holds no span
    if (inFence && last >= 0) {
        if (code) {
            display.addAttribution(namedAttr(QStringLiteral("code_block")), 0, last);
            if (kxTrim(display.toPlainText()) == QLatin1String("```"))
                display.addAttribution(namedAttr(QStringLiteral("code_fence_marker")), 0, last);
        }
        if (formulaBlock)
            display.addAttribution(namedAttr(QStringLiteral("latex_block")), 0, last);
    }
    if (!inFence && headingLevel && last >= 0)
        display.addAttribution(headingBodyAttr(*headingLevel), 0, last);

    const auto selectionBefore = host.composer.selection();
    const int length = display.length();
    {
        DocumentTransaction tx(doc);
        doc.replaceNode(id, std::make_shared<ParagraphNode>(id, std::move(display), md, paragraph.indent()));
        if (options.explicitSelectionAfterEdit) {
            const auto& sel = *options.explicitSelectionAfterEdit;
            host.composer.setSelectionWithReason(DocumentSelection{shiftedPosition(sel.base, id, caretShift, length),
                                                                   shiftedPosition(sel.extent, id, caretShift, length)});
        }
    }
    if (host.requestRebuild)
        host.requestRebuild();

    if (options.explicitSelectionAfterEdit || options.suppressCaretRestoreOnce || !selectionBefore)
        return;
    const DocumentSelection restored{shiftedPosition(selectionBefore->base, id, 0, length),
                                     shiftedPosition(selectionBefore->extent, id, 0, length)};
    if (!host.afterNextFrame) {
        host.composer.setSelectionWithReason(restored);
        return;
    }
    host.afterNextFrame([&composer = host.composer, mounted = host.isMounted, restored] {
        if (!mounted || mounted())
            composer.setSelectionWithReason(restored);
    });
}

} // namespace zn

#include "core/highlight/highlighter.h"

#include "core/highlight/highlight_rules.h"
#include "core/highlight/language_registry.h"

#include <bit>
#include <climits>

namespace zn {

namespace {

bool isWordStart(QChar c, const WordTable& t)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_')
        return true;
    if (u < 128)
        return !t.extraStart.isEmpty() && t.extraStart.contains(c);
    return c.isLetter();
}

bool isWordPart(QChar c, const WordTable& t)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
        return true;
    if (u < 128)
        return !t.extraPart.isEmpty() && t.extraPart.contains(c);
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 128;
}

bool isDigitIn(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (base == 16)
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (base == 8)
        return u >= '0' && u <= '7';
    if (base == 2)
        return u == '0' || u == '1';
    return u >= '0' && u <= '9';
}

// Length of a C-style number at p (0x1F, 0b1010, 1'000, 1_000, 3.14e-2f, 10px, 42u64), or 0.
int matchNumber(QStringView s, int p)
{
    const int n = static_cast<int>(s.size());
    if (p > 0 && isAsciiWordChar(s[p - 1]))
        return 0;
    int i = p;
    auto digits = [&](int base) {
        const int from = i;
        while (i < n && (isDigitIn(s[i], base) || ((s[i] == u'_' || s[i] == u'\'') && i > from && i + 1 < n && isDigitIn(s[i + 1], base))))
            ++i;
        return i > from;
    };
    if (s[i] == u'.') {
        if (i + 1 >= n || !isDigitIn(s[i + 1], 10) || (p > 0 && s[p - 1] == u'.')) // not "..10"
            return 0;
    } else if (!isDigitIn(s[i], 10)) {
        return 0;
    }
    if (s[i] == u'0' && i + 1 < n && QStringView(u"xXbBoO").contains(s[i + 1])) {
        const char16_t k = s[i + 1].toLower().unicode();
        const int base = k == 'x' ? 16 : k == 'b' ? 2 : 8;
        i += 2;
        if (!digits(base))
            return 1; // just the "0"
    } else {
        digits(10);
        if (i < n && s[i] == u'.' && (i + 1 >= n || (s[i + 1] != u'.' && !(s[i + 1].isLetter() && s[i + 1] != u'e' && s[i + 1] != u'E' && s[i + 1] != u'f' && s[i + 1] != u'F')))) {
            ++i;
            digits(10);
        }
        if (i < n && (s[i] == u'e' || s[i] == u'E')) {
            int j = i + 1;
            if (j < n && (s[j] == u'+' || s[j] == u'-'))
                ++j;
            if (j < n && isDigitIn(s[j], 10)) {
                i = j;
                digits(10);
            }
        }
    }
    while (i < n && isAsciiWordChar(s[i]) && s[i].unicode() < 128) // suffix: u, L, f, i32, px, n
        ++i;
    return i - p;
}

// Appends spans, joining a span to the one before when they touch and share a scope.
struct Emitter {
    QList<HighlightSpan>& out;
    qsizetype firstOfLine;
    int offset;

    void add(int start, int length, HighlightScope scope)
    {
        if (length <= 0 || scope == HighlightScope::None)
            return;
        start += offset;
        if (out.size() > firstOfLine) {
            HighlightSpan& last = out.last();
            if (last.scope == scope && last.end() == start) {
                last.length += length;
                return;
            }
        }
        out.append(HighlightSpan{start, length, scope});
    }
};

struct LineScanner {
    const HighlightLanguage& lang;
    QStringView line;
    const QString& subject; // the line as a QString over the same characters, for patterns
    HighlightState& state;
    Emitter& emit;
    HighlightScope pendingTitle = HighlightScope::None;
    int indent = 0; // blanks at the start of the line

    // Tries one rule at p; on a match emits its spans, applies its action, returns its length.
    int tryRule(const HighlightMode& mode, const HighlightRule& r, int p)
    {
        const int n = static_cast<int>(line.size());
        const HighlightScope inherit = r.action == HighlightRule::Action::Push || r.action == HighlightRule::Action::Swap
            ? lang.modes()[r.target].scope
            : mode.scope;
        const HighlightScope base = r.scope != HighlightScope::None ? r.scope : inherit;
        if (r.lineStart && p > indent)
            return 0;
        int len = 0;
        switch (r.kind) {
        case HighlightRule::Kind::Literal:
            if (!line.sliced(p).startsWith(r.literal))
                return 0;
            len = static_cast<int>(r.literal.size());
            emit.add(p, len, base);
            break;
        case HighlightRule::Kind::Number:
            len = matchNumber(line, p);
            if (len == 0)
                return 0;
            emit.add(p, len, base);
            break;
        case HighlightRule::Kind::Word: {
            const WordTable& t = lang.wordTables()[static_cast<std::size_t>(r.wordTable)];
            if (!isWordStart(line[p], t) || (p > 0 && isWordPart(line[p - 1], t)))
                return 0;
            int i = p + 1;
            while (i < n && isWordPart(line[i], t))
                ++i;
            len = i - p;
            HighlightScope scope = HighlightScope::None;
            HighlightScope next = HighlightScope::None;
            if (const WordTable::Entry* e = t.find(line.sliced(p, len))) {
                scope = e->scope;
                next = e->next;
            }
            if (scope == HighlightScope::None && t.bangMacros && i < n && line[i] == u'!' && (i + 1 >= n || line[i + 1] != u'=')) {
                scope = HighlightScope::BuiltIn;
                ++i;
                ++len;
            } else if (scope == HighlightScope::None && pendingTitle != HighlightScope::None) {
                scope = pendingTitle;
            } else if (scope == HighlightScope::None && t.callsAreTitles) {
                int j = i;
                while (j < n && (line[j] == u' ' || line[j] == u'\t'))
                    ++j;
                if (j < n && line[j] == u'(')
                    scope = HighlightScope::TitleFunction;
            }
            emit.add(p, len, scope != HighlightScope::None ? scope : base);
            pendingTitle = next;
            return len; // words take no action
        }
        case HighlightRule::Kind::Terminator: {
            const QString& term = state.terminator;
            if (term.isEmpty())
                return 0;
            if (r.terminatorWholeLine) {
                for (int i = 0; i < p; ++i) {
                    if (line[i] != u'\t' && line[i] != u' ')
                        return 0;
                }
                if (line.sliced(p).trimmed() != term)
                    return 0;
                len = n - p;
            } else {
                if (!line.sliced(p).startsWith(term))
                    return 0;
                len = static_cast<int>(term.size());
            }
            emit.add(p, len, base);
            break;
        }
        case HighlightRule::Kind::Regex: {
            const QRegularExpressionMatch m =
                r.regex.match(subject, p, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch() || m.capturedLength(0) <= 0)
                return 0;
            len = static_cast<int>(m.capturedLength(0));
            // With groups, the text between them keeps the rule's own scope or the mode's.
            const HighlightScope gap = r.groups.empty() ? base : (r.scope != HighlightScope::None ? r.scope : mode.scope);
            int cursor = p;
            const int groups = static_cast<int>(r.groups.size());
            for (int g = 0; g < groups; ++g) {
                const HighlightScope gs = r.groups[static_cast<std::size_t>(g)];
                const int gStart = static_cast<int>(m.capturedStart(g + 1));
                if (gs == HighlightScope::None || gStart < cursor || m.capturedLength(g + 1) <= 0)
                    continue;
                emit.add(cursor, gStart - cursor, gap);
                emit.add(gStart, static_cast<int>(m.capturedLength(g + 1)), gs);
                cursor = gStart + static_cast<int>(m.capturedLength(g + 1));
            }
            emit.add(cursor, p + len - cursor, gap);
            if (r.terminatorFromGroup && r.action == HighlightRule::Action::Push && state.depth < HighlightState::MaxDepth)
                state.terminator = r.terminatorPrefix + m.captured(1) + r.terminatorSuffix;
            break;
        }
        }
        if (r.action == HighlightRule::Action::Push) {
            state.push(r.target);
        } else if (r.action == HighlightRule::Action::Pop || r.action == HighlightRule::Action::Swap) {
            if (mode.usesTerminator)
                state.terminator.clear();
            state.pop();
            if (r.action == HighlightRule::Action::Swap)
                state.push(r.target);
        }
        pendingTitle = HighlightScope::None;
        return len;
    }

    void run()
    {
        const int n = static_cast<int>(line.size());
        while (indent < n && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        int p = 0;
        while (p < n) {
            const HighlightMode& mode = lang.modes()[static_cast<std::size_t>(state.top())];
            const QChar c = line[p];
            std::uint64_t candidates = c.unicode() < 128 ? mode.asciiRules[c.unicode()] : mode.otherRules;
            int len = 0;
            while (candidates != 0 && len == 0) {
                const int i = std::countr_zero(candidates);
                candidates &= candidates - 1;
                len = tryRule(mode, mode.rules[static_cast<std::size_t>(i)], p);
            }
            if (len > 0) {
                p += len;
                continue;
            }
            emit.add(p, 1, mode.scope);
            if (c != u' ' && c != u'\t')
                pendingTitle = HighlightScope::None;
            ++p;
        }
        // Constructs that end with their line (line comments, preprocessor lines, strings
        // that cannot span lines) close now, unless a trailing "\" continues the line.
        const bool continued = n > 0 && line[n - 1] == u'\\';
        while (state.depth > 0) {
            const HighlightMode& mode = lang.modes()[static_cast<std::size_t>(state.top())];
            if (mode.becomesAtLineEnd >= 0) {
                state.pop();
                state.push(mode.becomesAtLineEnd);
                break;
            }
            if (!mode.endsAtLineEnd || (continued && mode.continuesWithBackslash))
                break;
            if (mode.usesTerminator)
                state.terminator.clear();
            state.pop();
        }
    }
};

} // namespace

HighlightState highlightLine(const HighlightLanguage& language, QStringView line, HighlightState state,
                             QList<HighlightSpan>& out, int offset)
{
    if (line.size() > INT_MAX - offset)
        return state;
    if (state.top() >= static_cast<int>(language.modes().size()))
        state = HighlightState(); // a state of another language: start afresh
    const QString subject = QString::fromRawData(line.data(), line.size());
    Emitter emit{out, out.size(), offset};
    LineScanner scanner{language, line, subject, state, emit};
    scanner.run();
    return state;
}

QList<HighlightSpan> highlightText(const HighlightLanguage& language, QStringView text)
{
    QList<HighlightSpan> out;
    if (text.size() > INT_MAX)
        return out;
    HighlightState state;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = n;
        qsizetype lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == u'\r')
            --lineEnd;
        state = highlightLine(language, text.sliced(start, lineEnd - start), std::move(state), out, static_cast<int>(start));
        if (last)
            break;
        start = end + 1;
    }
    return out;
}

QList<HighlightSpan> highlightText(QStringView languageName, QStringView text)
{
    const HighlightLanguage* language = findHighlightLanguage(languageName);
    if (!language)
        return {};
    return highlightText(*language, text);
}

} // namespace zn

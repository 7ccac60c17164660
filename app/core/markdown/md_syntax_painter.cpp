#include "core/markdown/md_syntax_painter.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace zn {

namespace {

class MdLinePaint {
public:
    explicit MdLinePaint(int size) : _mask(size_t(size), false) {}

    void paint(int s, int e, MdRunKind kind, int level = 0)
    {
        if (s >= e)
            return;
        runs << MdRun{s, e, kind, level};
        std::fill(_mask.begin() + s, _mask.begin() + e, true);
    }
    // Painted only when none of its characters is taken yet.
    void offer(int s, int e, MdRunKind kind)
    {
        if (s >= e || std::any_of(_mask.begin() + s, _mask.begin() + e, [](bool b) { return b; }))
            return;
        paint(s, e, kind);
    }

    QList<MdRun> runs;

private:
    std::vector<bool> _mask;
};

void mdPaintCode(const QString& line, MdLinePaint& out)
{
    struct Token {
        QRegularExpression re;
        MdRunKind kind;
    };
    static const std::vector<Token> tokens{
        {QRegularExpression(QStringLiteral("//[^\\n]*")), MdRunKind::codeComment},
        {QRegularExpression(QStringLiteral("\"[^\\n\"]*\"")), MdRunKind::codeString},
        {QRegularExpression(QStringLiteral("'[^\\n']*'")), MdRunKind::codeString},
        {QRegularExpression(
             QStringLiteral("\\b(class|return|if|else|void|int|double|bool|var|final|const|import|from|as)\\b")),
         MdRunKind::codeKeyword},
        {QRegularExpression(QStringLiteral("\\b\\d+\\b")), MdRunKind::codeNumber},
    };
    MdLinePaint local(int(line.size()));
    for (const Token& t : tokens) {
        auto it = t.re.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            local.offer(int(m.capturedStart()), int(m.capturedEnd()), t.kind);
        }
    }
    std::sort(local.runs.begin(), local.runs.end(), [](const MdRun& a, const MdRun& b) { return a.start < b.start; });
    int h = 0;
    for (const MdRun& r : local.runs) {
        out.paint(h, r.start, MdRunKind::code);
        out.paint(r.start, r.end, r.kind);
        h = r.end;
    }
    out.paint(h, int(line.size()), MdRunKind::code);
}

bool mdIsRule(const QString& line)
{
    int dashes = 0;
    for (QChar c : line) {
        if (c == QLatin1Char('-'))
            ++dashes;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return dashes >= 3;
}

void mdPaintHeadingsAndLists(const QString& line, MdLinePaint& out)
{
    const int n = int(line.size());
    int k = 0;
    while (k < n && (line.at(k) == QLatin1Char(' ') || line.at(k) == QLatin1Char('\t')))
        ++k;
    int m = 0;
    while (k + m < n && (line.at(k + m) == QLatin1Char('#') || line.at(k + m) == QChar(0xFF03)))
        ++m;
    if (m >= 1) {
        const int l = k + m;
        if (l < n && line.at(l) == QLatin1Char(' ')) {
            out.paint(0, l + 1, MdRunKind::headingMarker);
            out.paint(l + 1, n, MdRunKind::heading, std::min(m, 4));
        }
        return;
    }
    if (k + 1 >= n)
        return;
    const QChar c0 = line.at(k);
    const QChar c1 = line.at(k + 1);
    const bool taskCandidate = (c0 == QLatin1Char('-') || c0 == QLatin1Char('*')) && k + 3 < n && c1 == QLatin1Char(' ')
        && line.at(k + 2) == QLatin1Char('[');
    if (taskCandidate) {
        if (k + 5 <= n && line.at(k + 4) == QLatin1Char(']')) {
            out.paint(0, k + 5, MdRunKind::taskMarker);
            if (line.at(k + 3) == QLatin1Char('x') || line.at(k + 3) == QLatin1Char('X'))
                out.paint(k + 5, n, MdRunKind::taskDoneText);
        }
        return;
    }
    if ((c0 == QLatin1Char('-') || c0 == QLatin1Char('*') || c0 == QLatin1Char('+')) && c1 == QLatin1Char(' ')) {
        if (k > 0)
            out.paint(0, k, MdRunKind::bulletIndent);
        out.paint(k, k + 1, MdRunKind::bullet, std::min(k / 2, 2));
    }
}

} // namespace

QList<MdRun> paintMarkdownLine(const QString& line, bool& inFence)
{
    const int n = int(line.size());
    MdLinePaint out(n);
    static const QRegularExpression fence(QStringLiteral("^\\s*```([A-Za-z0-9_\\-\\+\\.]*)"));
    static const QRegularExpression callout(QStringLiteral("^\\s*>\\s*\\[\\!(NOTE|TIP|INFO|WARNING|DANGER)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (fence.match(line).hasMatch()) {
        out.paint(0, n, MdRunKind::fenceLine);
        inFence = !inFence;
        return out.runs;
    }
    if (inFence) {
        mdPaintCode(line, out);
        return out.runs;
    }
    int j = 0;
    while (j < n && (line.at(j) == QLatin1Char(' ') || line.at(j) == QLatin1Char('\t')))
        ++j;
    if (j < n && line.at(j) == QLatin1Char('|')) {
        int from = 0;
        for (int i = 0; i <= n; ++i) {
            if (i == n || line.at(i) == QLatin1Char('|')) {
                out.paint(from, i, MdRunKind::tableCell);
                if (i < n)
                    out.paint(i, i + 1, MdRunKind::tablePipe);
                from = i + 1;
            }
        }
        return out.runs;
    }
    if (callout.match(line).hasMatch()) {
        out.paint(0, n, MdRunKind::callout);
        return out.runs;
    }
    if (mdIsRule(line)) {
        out.paint(0, n, MdRunKind::rule);
        return out.runs;
    }
    int q = 0;
    while (q < n && line.at(q) == QLatin1Char(' '))
        ++q;
    if (q < n && line.at(q) == QLatin1Char('>')) {
        out.paint(0, q + 1, MdRunKind::quotePrefix);
        out.paint(q + 1, n, MdRunKind::quoteBody);
    } else {
        mdPaintHeadingsAndLists(line, out);
    }

    struct Inline {
        QRegularExpression re;
        MdRunKind kind;
    };
    static const std::vector<Inline> inlines{
        {QRegularExpression(QStringLiteral("`([^`\\n]+?)`")), MdRunKind::inlineCode},
        {QRegularExpression(QStringLiteral("\\*\\*([^*\\n]+?)\\*\\*")), MdRunKind::bold},
        {QRegularExpression(QStringLiteral("(?<!\\*)\\*([^*\\n]+?)\\*(?!\\*)")), MdRunKind::italic},
        {QRegularExpression(QStringLiteral("~~([^~\\n]+?)~~")), MdRunKind::strike},
        {QRegularExpression(QStringLiteral("\\[([^\\]\\n]+?)\\]\\(([^)\\s]+)\\)")), MdRunKind::link},
        {QRegularExpression(QStringLiteral("!\\[.*?\\]\\(.*?\\)")), MdRunKind::link},
        {QRegularExpression(QStringLiteral("\\$[^$\\n]+\\$")), MdRunKind::math},
    };
    for (const Inline& in : inlines) {
        auto it = in.re.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            out.offer(int(m.capturedStart()), int(m.capturedEnd()), in.kind);
        }
    }
    std::sort(out.runs.begin(), out.runs.end(), [](const MdRun& a, const MdRun& b) { return a.start < b.start; });
    return out.runs;
}

} // namespace zn

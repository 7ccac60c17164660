#include "core/editor/find/find_pattern.h"

#include "l10n/s.h"

namespace zn {

FindPattern FindPattern::compile(const QString& query, const FindOptions& options)
{
    FindPattern p;
    if (query.isEmpty())
        return p;
    p._empty = false;
    QString body = options.useRegex ? query : QRegularExpression::escape(query);
    // Word characters are ASCII letters, digits and underscore only: CJK text borders a word.
    if (options.wholeWord)
        body = QStringLiteral("(?<![A-Za-z0-9_])(?:") + body + QStringLiteral(")(?![A-Za-z0-9_])");
    // A leading limit only ever lowers PCRE2's own; a user's own leading limit can lower it
    // further but never raise it.
    const QString pattern = QStringLiteral("(*LIMIT_MATCH=%1)").arg(kMatchStepLimit) + body;
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    p._regex = QRegularExpression(pattern, flags);
    return p;
}

FindPattern::Status FindPattern::collect(const QString& text, const QElapsedTimer& clock, qint64 budgetMs,
                                         std::vector<TextMatch>& out) const
{
    if (_empty || !_regex.isValid())
        return Status::ok;
    int offset = 0;
    const int length = int(text.size());
    while (offset <= length) {
        const QRegularExpressionMatch m = _regex.match(text, offset);
        // An invalid match is PCRE2 giving up (step, depth or heap limit): too complex.
        if (!m.isValid())
            return Status::tooComplex;
        if (!m.hasMatch())
            break;
        const int start = int(m.capturedStart());
        const int end = int(m.capturedEnd());
        out.push_back({start, end});
        if (end > start) {
            offset = end;
        } else {
            // Step over the empty match, keeping surrogate pairs whole.
            offset = end + 1;
            if (end < length && text.at(end).isHighSurrogate() && end + 1 < length && text.at(end + 1).isLowSurrogate())
                offset = end + 2;
        }
        if (clock.elapsed() > budgetMs)
            return Status::tooComplex;
    }
    if (clock.elapsed() > budgetMs)
        return Status::tooComplex;
    return Status::ok;
}

QString findRegexErrorText(const QString& description) { return QStringLiteral("Regex error: ") + description; }

QString findTooComplexText()
{
    return S::tr(QStringLiteral("Regex too complex: the search was stopped"),
                 QStringLiteral("正则表达式过于复杂，已停止搜索"));
}

} // namespace zn

#pragma once
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

namespace zn {

// The three options of a search; all off for a new editor.
struct FindOptions {
    bool caseSensitive = false;
    bool wholeWord = false;
    bool useRegex = false;
    bool operator==(const FindOptions&) const = default;
};

// start..end (end exclusive) of one match in a text.
struct TextMatch {
    int start = 0;
    int end = 0;
    bool operator==(const TextMatch&) const = default;
};

// A user query compiled for searching note texts: literal unless the regex option is on,
// wrapped in ASCII word boundaries for whole words, multi-line, no Unicode or dot-all mode.
//
// A user's regular expression must never freeze the editor: every match attempt carries a
// backtracking limit, and a search as a whole stops at a time budget. Either way the
// search answers tooComplex instead of a wrong (partial) list. Thread-safe once compiled.
class FindPattern {
public:
    // Backtracking steps one match attempt may take (PCRE2's own default is 10,000,000).
    static constexpr int kMatchStepLimit = 1'000'000;
    static constexpr qint64 kDefaultBudgetMs = 400;

    enum class Status { ok, tooComplex };

    // An empty query compiles to a pattern that searches nothing.
    static FindPattern compile(const QString& query, const FindOptions& options);

    bool isEmpty() const { return _empty; }
    bool isValid() const { return _empty || _regex.isValid(); }
    // The engine's description of a compile failure; empty when valid.
    QString errorString() const { return isValid() ? QString() : _regex.errorString(); }

    // Appends every non-overlapping match in text, left to right; a pattern that can match
    // nothing yields an empty match at every position, the end of the text included.
    // deadline is shared by all texts of one search.
    Status collect(const QString& text, const QElapsedTimer& clock, qint64 budgetMs, std::vector<TextMatch>& out) const;

private:
    QRegularExpression _regex;
    bool _empty = true;
};

// Error texts shown in the find panel.
QString findRegexErrorText(const QString& description); // "Regex error: " + description
QString findTooComplexText();

} // namespace zn

#pragma once
#include "core/highlight/highlight_scope.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace zn {

// The rule model of the highlighter: a language is a list of modes (its top level, a
// string, a block comment, ...), each mode an ordered list of rules tried at every
// position; the first rule that matches there wins, otherwise one character takes the
// mode's scope. Rules can open a mode (push) or close the current one (pop).
// A language is built once and never changed afterwards, so one instance serves all
// threads.

// Words of a language sorted into scopes (keyword, type, built_in, literal, ...).
struct WordTable {
    struct Entry {
        HighlightScope scope = HighlightScope::None;
        // The scope of the next plain word on the line ("class" -> title.class_).
        HighlightScope next = HighlightScope::None;
    };
    struct ViewHash {
        std::size_t operator()(QStringView v) const noexcept { return qHash(v); }
    };

    // Adds the space-separated words of `words` (static storage: the table keeps views).
    void add(HighlightScope scope, const char16_t* words);
    // Makes the plain word after any of `words` take `next`.
    void follow(const char16_t* words, HighlightScope next);
    const Entry* find(QStringView word) const;

    std::unordered_map<QStringView, Entry, ViewHash> entries;
    bool caseInsensitive = false; // words are stored lower case, looked up lower-cased
    bool callsAreTitles = false;  // a plain word before "(" is title.function_
    bool bangMacros = false;      // a plain word before "!" (not "!=") is a built_in macro call
    QString extraStart;           // characters besides letters and "_" that start a word
    QString extraPart;            // characters besides letters, digits and "_" inside a word
};

struct HighlightRule {
    enum class Kind : std::uint8_t {
        Literal,    // the text `literal`
        Regex,      // `regex`, anchored at the position
        Word,       // a whole word, scoped through words[wordTable]
        Number,     // a C-style number with prefix, separators, exponent and suffix
        Terminator, // the state's terminator (raw string, heredoc end)
    };
    enum class Action : std::uint8_t { None, Push, Pop, Swap }; // Swap: pop, then push

    Kind kind = Kind::Literal;
    Action action = Action::None;
    HighlightScope scope = HighlightScope::None;   // None: the scope of the mode it belongs to
    std::uint8_t target = 0;                       // the mode a push opens
    std::int8_t wordTable = -1;
    bool terminatorFromGroup = false; // a push keeps prefix + group 1 + suffix as terminator
    bool terminatorWholeLine = false; // Terminator: only as the whole line (heredoc)
    bool lineStart = false;           // only where nothing but blanks comes before it
    QString literal;                  // Literal text
    QString terminatorPrefix;         // a terminator-keeping push: text before group 1
    QString terminatorSuffix;         // ... and after it
    QString firstChars;               // characters a match can start with; empty: any
    QRegularExpression regex;
    std::vector<HighlightScope> groups; // scope of capture group i + 1 (None: rule scope)

    // Builders, used by the language definitions.
    static HighlightRule lit(const QString& text, HighlightScope scope = HighlightScope::None);
    static HighlightRule re(const QString& pattern, const QString& firstChars,
                            HighlightScope scope = HighlightScope::None,
                            std::initializer_list<HighlightScope> groups = {});
    static HighlightRule word(int table);
    static HighlightRule number(HighlightScope scope = HighlightScope::Number);
    static HighlightRule terminatorRule(bool wholeLine);
    HighlightRule push(int mode) &&;
    HighlightRule pop() &&;
    HighlightRule swap(int mode) &&;
    HighlightRule atLineStart() &&;
    // A push that keeps `prefix` + capture group 1 + `suffix` as the text closing the mode.
    HighlightRule pushUntil(int mode, const QString& prefix, const QString& suffix) &&;
};

struct HighlightMode {
    HighlightScope scope = HighlightScope::None; // text no rule matched
    bool endsAtLineEnd = false;                  // closed at the end of its line ...
    bool continuesWithBackslash = false;         // ... unless the line ends with "\"
    int becomesAtLineEnd = -1;                   // replaced by this mode at the end of its line
    std::vector<HighlightRule> rules;

    // Per starting character, the rules worth trying (bit i: rules[i]); set by finish().
    std::array<std::uint64_t, 128> asciiRules{};
    std::uint64_t otherRules = 0;
    bool usesTerminator = false;
};

class HighlightLanguage {
public:
    explicit HighlightLanguage(QString name);

    const QString& name() const { return _name; }
    const std::vector<HighlightMode>& modes() const { return _modes; }
    const std::vector<WordTable>& wordTables() const { return _words; }

    // Building (before finish()).
    int addMode(HighlightScope scope, bool endsAtLineEnd = false);
    HighlightMode& mode(int index) { return _modes[static_cast<std::size_t>(index)]; }
    void addRules(int mode, std::initializer_list<HighlightRule> rules);
    void addRule(int mode, HighlightRule rule);
    int addWordTable(WordTable table);
    WordTable& wordTable(int index) { return _words[static_cast<std::size_t>(index)]; }
    // Compiles the patterns and the per-character rule sets; call once, last.
    void finish();

private:
    QString _name;
    std::vector<HighlightMode> _modes;
    std::vector<WordTable> _words;
};

} // namespace zn

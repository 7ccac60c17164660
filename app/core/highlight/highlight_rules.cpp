#include "core/highlight/highlight_rules.h"

#include "utils/log_categories.h"

#include <utility>

namespace zn {

void WordTable::add(HighlightScope scope, const char16_t* words)
{
    const QStringView all(words);
    for (QStringView w : all.tokenize(u' ', Qt::SkipEmptyParts))
        entries[w].scope = scope;
}

void WordTable::follow(const char16_t* words, HighlightScope next)
{
    const QStringView all(words);
    for (QStringView w : all.tokenize(u' ', Qt::SkipEmptyParts))
        entries[w].next = next;
}

const WordTable::Entry* WordTable::find(QStringView word) const
{
    if (caseInsensitive) {
        std::array<char16_t, 64> lower{};
        if (word.size() > static_cast<qsizetype>(lower.size()))
            return nullptr;
        for (qsizetype i = 0; i < word.size(); ++i)
            lower[static_cast<std::size_t>(i)] = word[i].toLower().unicode();
        const auto it = entries.find(QStringView(lower.data(), word.size()));
        return it == entries.end() ? nullptr : &it->second;
    }
    const auto it = entries.find(word);
    return it == entries.end() ? nullptr : &it->second;
}

HighlightRule HighlightRule::lit(const QString& text, HighlightScope scope)
{
    HighlightRule r;
    r.kind = Kind::Literal;
    r.literal = text;
    r.firstChars = text.left(1);
    r.scope = scope;
    return r;
}

HighlightRule HighlightRule::re(const QString& pattern, const QString& firstChars, HighlightScope scope,
                                std::initializer_list<HighlightScope> groups)
{
    HighlightRule r;
    r.kind = Kind::Regex;
    r.regex.setPattern(pattern);
    r.firstChars = firstChars;
    r.scope = scope;
    r.groups.assign(groups.begin(), groups.end());
    return r;
}

HighlightRule HighlightRule::word(int table)
{
    HighlightRule r;
    r.kind = Kind::Word;
    r.wordTable = static_cast<std::int8_t>(table);
    return r;
}

HighlightRule HighlightRule::number(HighlightScope scope)
{
    HighlightRule r;
    r.kind = Kind::Number;
    r.scope = scope;
    r.firstChars = QStringLiteral("0123456789.");
    return r;
}

HighlightRule HighlightRule::terminatorRule(bool wholeLine)
{
    HighlightRule r;
    r.kind = Kind::Terminator;
    r.terminatorWholeLine = wholeLine;
    return r;
}

HighlightRule HighlightRule::push(int mode) &&
{
    action = Action::Push;
    target = static_cast<std::uint8_t>(mode);
    return std::move(*this);
}

HighlightRule HighlightRule::pop() &&
{
    action = Action::Pop;
    return std::move(*this);
}

HighlightRule HighlightRule::swap(int mode) &&
{
    action = Action::Swap;
    target = static_cast<std::uint8_t>(mode);
    return std::move(*this);
}

HighlightRule HighlightRule::atLineStart() &&
{
    lineStart = true;
    return std::move(*this);
}

HighlightRule HighlightRule::pushUntil(int mode, const QString& prefix, const QString& end) &&
{
    action = Action::Push;
    target = static_cast<std::uint8_t>(mode);
    terminatorFromGroup = true;
    terminatorPrefix = prefix;
    terminatorSuffix = end;
    return std::move(*this);
}

HighlightLanguage::HighlightLanguage(QString name)
    : _name(std::move(name))
{
    addMode(HighlightScope::None); // mode 0: the top level
}

int HighlightLanguage::addMode(HighlightScope scope, bool endsAtLineEnd)
{
    HighlightMode m;
    m.scope = scope;
    m.endsAtLineEnd = endsAtLineEnd;
    _modes.push_back(std::move(m));
    return static_cast<int>(_modes.size()) - 1;
}

void HighlightLanguage::addRules(int mode, std::initializer_list<HighlightRule> rules)
{
    for (const HighlightRule& r : rules)
        addRule(mode, r);
}

void HighlightLanguage::addRule(int m, HighlightRule rule)
{
    mode(m).rules.push_back(std::move(rule));
}

int HighlightLanguage::addWordTable(WordTable table)
{
    _words.push_back(std::move(table));
    return static_cast<int>(_words.size()) - 1;
}

void HighlightLanguage::finish()
{
    if (_modes.size() > 255)
        qCWarning(lcEditor) << "Highlight language" << _name << "has more modes than a state can name";
    for (HighlightMode& m : _modes) {
        m.asciiRules.fill(0);
        m.otherRules = 0;
        if (m.rules.size() > 64) {
            qCWarning(lcEditor) << "Highlight language" << _name << "has a mode with more than 64 rules; the rest are ignored";
            m.rules.resize(64);
        }
        for (std::size_t i = 0; i < m.rules.size(); ++i) {
            HighlightRule& r = m.rules[i];
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (r.kind == HighlightRule::Kind::Regex) {
                r.regex.optimize();
                if (!r.regex.isValid())
                    qCWarning(lcEditor) << "Highlight language" << _name << "has an invalid pattern:" << r.regex.errorString();
            }
            if (r.kind == HighlightRule::Kind::Terminator)
                m.usesTerminator = true;
            QString first = r.firstChars;
            bool other = false;
            if (r.kind == HighlightRule::Kind::Word) {
                const WordTable& t = _words[static_cast<std::size_t>(r.wordTable)];
                first = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") + t.extraStart;
                other = true;
            }
            if (first.isEmpty()) {
                for (auto& mask : m.asciiRules)
                    mask |= bit;
                m.otherRules |= bit;
                continue;
            }
            for (QChar c : std::as_const(first)) {
                if (c.unicode() < 128)
                    m.asciiRules[c.unicode()] |= bit;
                else
                    other = true;
            }
            if (other)
                m.otherRules |= bit;
        }
    }
}

} // namespace zn

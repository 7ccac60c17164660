#pragma once
#include <QLatin1StringView>
#include <QStringView>

#include <cstdint>

namespace zn {

// The classes a highlighter gives to pieces of code, named as highlight.js names them, so
// one colour table keyed by those names serves the editor, the preview and the exports.
// None means plain text (no span is emitted for it).
enum class HighlightScope : std::uint8_t {
    None,
    Keyword, BuiltIn, Type, Literal, Number, String, Subst, Comment, Doctag, Meta,
    Title, TitleFunction, TitleClass, Params, Variable, Attr, Attribute, Tag, Name,
    SelectorTag, SelectorClass, SelectorId, SelectorAttr, SelectorPseudo, Property,
    Operator, Punctuation, Regexp, Symbol, Section, Bullet, Code, Emphasis, Strong, Link,
    Quote, Deletion, Addition,
    Count
};

// The highlight.js name of a scope ("title.function_", "selector-tag", ...); empty for None.
QLatin1StringView highlightScopeName(HighlightScope scope);

// The scope of a highlight.js name; None when the name is unknown.
HighlightScope highlightScopeFromName(QStringView name);

} // namespace zn

#include "core/highlight/highlight_scope.h"

#include <array>

namespace zn {

namespace {

// In the order of HighlightScope.
constexpr std::array<const char*, static_cast<int>(HighlightScope::Count)> kScopeNames = {
    "",
    "keyword", "built_in", "type", "literal", "number", "string", "subst", "comment", "doctag", "meta",
    "title", "title.function_", "title.class_", "params", "variable", "attr", "attribute", "tag", "name",
    "selector-tag", "selector-class", "selector-id", "selector-attr", "selector-pseudo", "property",
    "operator", "punctuation", "regexp", "symbol", "section", "bullet", "code", "emphasis", "strong", "link",
    "quote", "deletion", "addition",
};

} // namespace

QLatin1StringView highlightScopeName(HighlightScope scope)
{
    const auto i = static_cast<std::size_t>(scope);
    return i < kScopeNames.size() ? QLatin1StringView(kScopeNames[i]) : QLatin1StringView();
}

HighlightScope highlightScopeFromName(QStringView name)
{
    if (name.isEmpty())
        return HighlightScope::None;
    for (std::size_t i = 1; i < kScopeNames.size(); ++i) {
        if (name == QLatin1StringView(kScopeNames[i]))
            return static_cast<HighlightScope>(i);
    }
    return HighlightScope::None;
}

} // namespace zn

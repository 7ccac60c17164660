// Markdown.
#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

std::unique_ptr<HighlightLanguage> makeMarkdown()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("markdown"));
    // A fenced block runs to a line holding just the same fence.
    const int fenced = lang->addMode(S::Code);
    lang->addRule(fenced, R::terminatorRule(true).pop());
    lang->addRules(0, {
        R::re(QStringLiteral(R"((```+|~~~+).*)"), QStringLiteral("`~"), S::Code).atLineStart().pushUntil(fenced, QString(), QString()),
        R::re(QStringLiteral(R"(#{1,6}(?:[ \t].*)?$)"), QStringLiteral("#"), S::Section).atLineStart(),
        R::re(QStringLiteral(R"(^(?:=+|-{2,})[ \t]*$)"), QStringLiteral("=-"), S::Section),
        R::re(QStringLiteral(R"(>.*)"), QStringLiteral(">"), S::Quote).atLineStart(),
        R::re(QStringLiteral(R"((?:[*+-]|\d{1,9}[.)])(?=[ \t]|$))"), QStringLiteral("*+-0123456789"), S::Bullet).atLineStart(),
        R::re(QStringLiteral(R"(`[^`]+`|``.+?``)"), QStringLiteral("`"), S::Code),
        R::re(QStringLiteral(R"(\*\*[^*]+\*\*|(?<!\w)__[^_]+__(?!\w))"), QStringLiteral("*_"), S::Strong),
        R::re(QStringLiteral(R"(\*[^*\s](?:[^*]*[^*\s])?\*|(?<!\w)_[^_\s](?:[^_]*[^_\s])?_(?!\w))"), QStringLiteral("*_"), S::Emphasis),
        R::re(QStringLiteral(R"(!?\[([^\]]*)\]\(([^)\s]*)[^)]*\))"), QStringLiteral("![") , S::None, {S::String, S::Link}),
        R::re(QStringLiteral(R"(^\[([^\]]+)\]:[ \t]*(\S+))"), QStringLiteral("["), S::None, {S::Symbol, S::Link}),
        R::re(QStringLiteral(R"(<(?:https?|mailto|ftp):[^>\s]*>)"), QStringLiteral("<"), S::Link),
    });
    lang->finish();
    return lang;
}

} // namespace zn::highlight_parts

#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

HighlightRule docTags()
{
    return R::re(QStringLiteral(R"(\b(?:TODO|FIXME|NOTE|BUG|HACK|XXX)\b:?)"), QStringLiteral("TFNBHX"), S::Doctag);
}

int lineComment(HighlightLanguage& lang)
{
    const int m = lang.addMode(S::Comment, true);
    lang.addRule(m, docTags());
    return m;
}

int blockComment(HighlightLanguage& lang, const QString& open, const QString& close, bool nested)
{
    const int m = lang.addMode(S::Comment);
    lang.addRule(m, R::lit(close).pop());
    if (nested)
        lang.addRule(m, R::lit(open).push(m));
    lang.addRule(m, docTags());
    return m;
}

int quotedString(HighlightLanguage& lang, const QString& quote, bool oneLine)
{
    const int m = lang.addMode(S::String, oneLine);
    lang.mode(m).continuesWithBackslash = true;
    lang.addRules(m, {R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")), R::lit(quote).pop()});
    return m;
}

} // namespace zn::highlight_parts

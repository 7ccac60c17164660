// JSON, YAML, SQL and diffs.
#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

std::unique_ptr<HighlightLanguage> makeJson()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("json"));
    WordTable t;
    t.add(S::Literal, u"true false null");
    const int words = lang->addWordTable(std::move(t));
    const int line = lineComment(*lang);
    const int block = blockComment(*lang, QStringLiteral("/*"), QStringLiteral("*/"));
    const int str = quotedString(*lang, QStringLiteral("\""), true);
    lang->addRules(0, {
        R::re(QStringLiteral(R"("(?:\\.|[^"\\])*"(?=\s*:))"), QStringLiteral("\""), S::Attr),
        R::lit(QStringLiteral("\"")).push(str),
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::re(QStringLiteral(R"(-?(?=[0-9]))"), QStringLiteral("-"), S::Number),
        R::number(),
        R::re(QStringLiteral(R"([{}\[\],:])"), QStringLiteral("{}[],:"), S::Punctuation),
        R::word(words),
    });
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeYaml()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("yaml"));
    WordTable t;
    t.add(S::Literal, u"true false yes no on off null");
    t.caseInsensitive = true;
    const int words = lang->addWordTable(std::move(t));
    const int comment = lineComment(*lang);
    const int dq = quotedString(*lang, QStringLiteral("\""), false);
    const int sq = lang->addMode(S::String);
    lang->addRules(sq, {R::lit(QStringLiteral("''")), R::lit(QStringLiteral("'")).pop()});
    lang->addRules(0, {
        R::re(QStringLiteral(R"((?:---|\.\.\.)(?=\s|$))"), QStringLiteral("-."), S::Meta).atLineStart(),
        R::re(QStringLiteral(R"((?<!\S)#)"), QStringLiteral("#")).push(comment),
        R::re(QStringLiteral(R"(-(?=[ \t]|$))"), QStringLiteral("-"), S::Bullet),
        R::re(QStringLiteral(R"((?:[\w*@./-][\w*@ ()./-]*?|"[^"]*"|'[^']*')(?=[ \t]*:(?:[ \t]|$)))"),
              QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_*@./-\"'"), S::Attr),
        R::lit(QStringLiteral("\"")).push(dq),
        R::lit(QStringLiteral("'")).push(sq),
        R::re(QStringLiteral(R"(!!?[\w-]*)"), QStringLiteral("!"), S::Type),
        R::re(QStringLiteral(R"([&*][\w-]+)"), QStringLiteral("&*"), S::Symbol),
        R::re(QStringLiteral(R"(~(?=\s|$))"), QStringLiteral("~"), S::Literal),
        R::number(),
        R::word(words),
    });
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeSql()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("sql"));
    WordTable t;
    t.caseInsensitive = true;
    t.add(S::Keyword,
          u"add all alter and any as asc autoincrement begin between by cascade case check column commit "
          u"constraint create cross current_date current_time current_timestamp database default delete desc "
          u"distinct drop else end escape except exists explain foreign from full glob group having if ignore "
          u"in index inner insert intersect into is join key left like limit natural not of offset on or order "
          u"outer over partition pragma primary references rename replace returning right rollback row rows "
          u"select set table temp temporary then to transaction trigger union unique update using vacuum values "
          u"view when where window with without recursive");
    t.add(S::Type,
          u"bigint binary bit blob bool boolean char character date datetime decimal double float int integer "
          u"interval json jsonb money nchar numeric nvarchar real serial smallint text time timestamp tinyint "
          u"uuid varbinary varchar");
    t.add(S::Literal, u"true false null");
    t.add(S::BuiltIn,
          u"abs avg cast coalesce count date_trunc group_concat ifnull length lower max min now nullif round "
          u"substr substring sum trim upper");
    const int words = lang->addWordTable(std::move(t));
    const int line = lineComment(*lang);
    const int block = blockComment(*lang, QStringLiteral("/*"), QStringLiteral("*/"));
    const int str = lang->addMode(S::String);
    lang->addRules(str, {R::lit(QStringLiteral("''")), R::lit(QStringLiteral("'")).pop()});
    lang->addRules(0, {
        R::lit(QStringLiteral("--")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::lit(QStringLiteral("'")).push(str),
        R::re(QStringLiteral(R"("(?:[^"]|"")*")"), QStringLiteral("\""), S::String),
        R::number(),
        R::word(words),
    });
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeDiff()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("diff"));
    lang->addRules(0, {
        R::re(QStringLiteral(R"(^(?:diff |index |--- |\+\+\+ |\*\*\* ).*)"), QStringLiteral("di-+*"), S::Meta),
        R::re(QStringLiteral(R"(^@@.*)"), QStringLiteral("@"), S::Meta),
        R::re(QStringLiteral(R"(^[+>].*)"), QStringLiteral("+>"), S::Addition),
        R::re(QStringLiteral(R"(^[-<].*)"), QStringLiteral("-<"), S::Deletion),
    });
    lang->finish();
    return lang;
}

} // namespace zn::highlight_parts

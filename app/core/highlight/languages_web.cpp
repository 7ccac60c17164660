// JavaScript, TypeScript, CSS and HTML/XML (with script and style elements).
#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

namespace {

const QString kNameStart = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-");

WordTable javaScriptWords(bool typeScript)
{
    WordTable t;
    t.add(S::Keyword,
          u"as async await break case catch class const continue debugger default delete do else export extends "
          u"finally for from function get if import in instanceof let new of return set static super switch "
          u"this throw try typeof var void while with yield");
    t.add(S::Literal, u"true false null undefined NaN Infinity");
    t.add(S::BuiltIn,
          u"console window document globalThis Math JSON Promise Array Object String Number Boolean Symbol "
          u"BigInt Map Set WeakMap WeakSet Date RegExp Error TypeError RangeError Reflect Proxy Intl require "
          u"module exports process setTimeout setInterval clearTimeout clearInterval fetch parseInt parseFloat "
          u"arguments");
    t.follow(u"class extends", S::TitleClass);
    t.follow(u"function", S::TitleFunction);
    if (typeScript) {
        t.add(S::Keyword,
              u"abstract declare enum implements interface keyof namespace private protected public readonly "
              u"type infer is asserts satisfies override unique accessor");
        t.add(S::Type, u"any unknown never string number boolean object symbol bigint");
        t.follow(u"interface enum implements", S::TitleClass);
    }
    t.callsAreTitles = true;
    t.extraStart = QStringLiteral("$");
    t.extraPart = QStringLiteral("$");
    return t;
}

struct ScriptModes {
    int words, line, block, sq, dq, tmpl, subst, params;
};

void addScriptCode(HighlightLanguage& lang, int mode, const ScriptModes& m)
{
    lang.addRules(mode, {
        R::lit(QStringLiteral("//")).push(m.line),
        R::lit(QStringLiteral("/*")).push(m.block),
        R::lit(QStringLiteral("'")).push(m.sq),
        R::lit(QStringLiteral("\"")).push(m.dq),
        R::lit(QStringLiteral("`")).push(m.tmpl),
        // A regular expression where a value starts: not after a name, a number or a closing
        // bracket (a division), looking back over up to two blanks.
        R::re(QStringLiteral(R"((?<![\w)\]$]|[\w)\]$][ \t]|[\w)\]$][ \t]{2})/(?![/*])(?:\\.|\[(?:\\.|[^\]\\])*\]|[^/\\\[])+/[dgimsuyv]*)"),
              QStringLiteral("/"), S::Regexp),
        R::re(QStringLiteral(R"((function)(\s*\*?\s*)([A-Za-z_$][\w$]*)?(\s*)(\())"), QStringLiteral("f"), S::None,
              {S::Keyword, S::None, S::TitleFunction, S::None, S::Params}).push(m.params),
        R::number(),
        R::re(QStringLiteral(R"((\.)([A-Za-z_$][\w$]*)(?![\w$]|\s*\())"), QStringLiteral("."), S::None, {S::None, S::Property}),
        R::word(m.words),
    });
}

ScriptModes buildScript(HighlightLanguage& lang, bool typeScript)
{
    ScriptModes m{};
    m.words = lang.addWordTable(javaScriptWords(typeScript));
    m.line = lineComment(lang);
    m.block = blockComment(lang, QStringLiteral("/*"), QStringLiteral("*/"));
    lang.addRule(m.block, R::re(QStringLiteral(R"(@[A-Za-z]+)"), QStringLiteral("@"), S::Doctag));
    m.sq = quotedString(lang, QStringLiteral("'"), true);
    m.dq = quotedString(lang, QStringLiteral("\""), true);
    m.tmpl = lang.addMode(S::String);
    m.subst = lang.addMode(S::Subst);
    m.params = lang.addMode(S::Params);
    lang.addRules(m.tmpl, {
        R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")),
        R::lit(QStringLiteral("`")).pop(),
        R::lit(QStringLiteral("${")).push(m.subst),
    });
    lang.addRules(m.subst, {R::lit(QStringLiteral("}")).pop(), R::lit(QStringLiteral("{")).push(m.subst)});
    addScriptCode(lang, m.subst, m);
    lang.addRules(m.params, {R::lit(QStringLiteral(")")).pop(), R::lit(QStringLiteral("(")).push(m.params)});
    addScriptCode(lang, m.params, m);
    return m;
}

std::unique_ptr<HighlightLanguage> makeScript(const QString& name, bool typeScript)
{
    auto lang = std::make_unique<HighlightLanguage>(name);
    const ScriptModes m = buildScript(*lang, typeScript);
    if (typeScript)
        lang->addRule(0, R::re(QStringLiteral(R"(@[A-Za-z_][\w.]*)"), QStringLiteral("@"), S::Meta));
    addScriptCode(*lang, 0, m);
    lang->finish();
    return lang;
}

struct StyleModes {
    int comment, block, dq, sq;
};

StyleModes buildStyle(HighlightLanguage& lang)
{
    StyleModes m{};
    m.comment = blockComment(lang, QStringLiteral("/*"), QStringLiteral("*/"));
    m.block = lang.addMode(S::None);
    m.dq = quotedString(lang, QStringLiteral("\""), true);
    m.sq = quotedString(lang, QStringLiteral("'"), true);
    lang.addRules(m.block, {
        R::lit(QStringLiteral("}")).pop(),
        R::lit(QStringLiteral("{")).push(m.block),
        R::lit(QStringLiteral("/*")).push(m.comment),
        R::lit(QStringLiteral("\"")).push(m.dq),
        R::lit(QStringLiteral("'")).push(m.sq),
        R::re(QStringLiteral(R"(--[\w-]+|[A-Za-z-][\w-]*(?=\s*:[^{;]*(?:;|}|$)))"), kNameStart, S::Attribute),
        R::re(QStringLiteral(R"(#[0-9a-fA-F]{3,8}\b)"), QStringLiteral("#"), S::Number),
        R::re(QStringLiteral(R"(!\s*important\b)"), QStringLiteral("!"), S::Meta),
        R::re(QStringLiteral(R"([A-Za-z-][\w-]*(?=\())"), kNameStart, S::BuiltIn),
        R::re(QStringLiteral(R"(@[\w-]+)"), QStringLiteral("@"), S::Keyword),
        R::number(),
        R::re(QStringLiteral(R"([A-Za-z_-][\w-]*)"), kNameStart), // a value word stays plain
    });
    return m;
}

void addStyleSelectors(HighlightLanguage& lang, int mode, const StyleModes& m)
{
    lang.addRules(mode, {
        R::lit(QStringLiteral("/*")).push(m.comment),
        R::lit(QStringLiteral("{")).push(m.block),
        R::lit(QStringLiteral("\"")).push(m.dq),
        R::lit(QStringLiteral("'")).push(m.sq),
        R::re(QStringLiteral(R"(@[\w-]+)"), QStringLiteral("@"), S::Keyword),
        R::re(QStringLiteral(R"(\.[A-Za-z_-][\w-]*)"), QStringLiteral("."), S::SelectorClass),
        R::re(QStringLiteral(R"(#[A-Za-z_-][\w-]*)"), QStringLiteral("#"), S::SelectorId),
        R::re(QStringLiteral(R"(\[[^\]]*\])"), QStringLiteral("["), S::SelectorAttr),
        R::re(QStringLiteral(R"(::?[A-Za-z-][\w-]*)"), QStringLiteral(":"), S::SelectorPseudo),
        R::number(),
        R::re(QStringLiteral(R"([A-Za-z][\w-]*)"), QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"), S::SelectorTag),
    });
}

} // namespace

std::unique_ptr<HighlightLanguage> makeJavaScript()
{
    return makeScript(QStringLiteral("javascript"), false);
}

std::unique_ptr<HighlightLanguage> makeTypeScript()
{
    return makeScript(QStringLiteral("typescript"), true);
}

std::unique_ptr<HighlightLanguage> makeCss()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("css"));
    const StyleModes m = buildStyle(*lang);
    addStyleSelectors(*lang, 0, m);
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeXml()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("xml"));
    const int comment = blockComment(*lang, QStringLiteral("<!--"), QStringLiteral("-->"));
    const int cdata = lang->addMode(S::String);
    lang->addRule(cdata, R::lit(QStringLiteral("]]>")).pop());
    const int meta = lang->addMode(S::Meta);
    lang->addRules(meta, {
        R::lit(QStringLiteral(">")).pop(),
        R::re(QStringLiteral(R"("[^"]*"|'[^']*')"), QStringLiteral("\"'"), S::String),
    });
    const int instruction = lang->addMode(S::Meta);
    lang->addRules(instruction, {
        R::lit(QStringLiteral("?>")).pop(),
        R::re(QStringLiteral(R"("[^"]*"|'[^']*')"), QStringLiteral("\"'"), S::String),
    });
    const int tag = lang->addMode(S::Tag);
    const int scriptTag = lang->addMode(S::Tag);
    const int styleTag = lang->addMode(S::Tag);
    const int scriptBody = lang->addMode(S::None);
    const int styleBody = lang->addMode(S::None);
    const QList<HighlightRule> attributes = {
        R::re(QStringLiteral(R"([A-Za-z_:@][\w:.-]*)"), kNameStart + QStringLiteral(":@"), S::Attr),
        R::re(QStringLiteral(R"("[^"]*"|'[^']*')"), QStringLiteral("\"'"), S::String),
    };
    lang->addRules(tag, {R::lit(QStringLiteral("/>")).pop(), R::lit(QStringLiteral(">")).pop()});
    lang->addRules(scriptTag, {R::lit(QStringLiteral("/>")).pop(), R::lit(QStringLiteral(">")).swap(scriptBody)});
    lang->addRules(styleTag, {R::lit(QStringLiteral("/>")).pop(), R::lit(QStringLiteral(">")).swap(styleBody)});
    for (int m : {tag, scriptTag, styleTag}) {
        for (const HighlightRule& r : attributes)
            lang->addRule(m, r);
    }
    const HighlightRule closeScript = R::re(QStringLiteral(R"((</)(script)(\s*>))"), QStringLiteral("<"), S::Tag,
                                            {S::None, S::Name, S::None}).pop();
    const HighlightRule closeStyle = R::re(QStringLiteral(R"((</)(style)(\s*>))"), QStringLiteral("<"), S::Tag,
                                           {S::None, S::Name, S::None}).pop();
    lang->addRule(scriptBody, closeScript);
    addScriptCode(*lang, scriptBody, buildScript(*lang, false));
    lang->addRule(styleBody, closeStyle);
    addStyleSelectors(*lang, styleBody, buildStyle(*lang));
    lang->addRules(0, {
        R::lit(QStringLiteral("<!--")).push(comment),
        R::lit(QStringLiteral("<![CDATA[")).push(cdata),
        R::re(QStringLiteral(R"(<![A-Za-z]+)"), QStringLiteral("<"), S::Meta).push(meta),
        R::re(QStringLiteral(R"(<\?[\w-]*)"), QStringLiteral("<"), S::Meta).push(instruction),
        R::re(QStringLiteral(R"((<)(script)(?![\w:.-]))"), QStringLiteral("<"), S::Tag, {S::None, S::Name}).push(scriptTag),
        R::re(QStringLiteral(R"((<)(style)(?![\w:.-]))"), QStringLiteral("<"), S::Tag, {S::None, S::Name}).push(styleTag),
        R::re(QStringLiteral(R"((</?)([A-Za-z_][\w:.-]*))"), QStringLiteral("<"), S::Tag, {S::None, S::Name}).push(tag),
        R::re(QStringLiteral(R"(&(?:[A-Za-z][A-Za-z0-9]*|#[0-9]+|#x[0-9a-fA-F]+);)"), QStringLiteral("&"), S::Symbol),
    });
    lang->finish();
    return lang;
}

} // namespace zn::highlight_parts

// Python and the shells (bash, sh, zsh, and console sessions).
#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

namespace {

WordTable pythonWords()
{
    WordTable t;
    t.add(S::Keyword,
          u"and as assert async await break class continue def del elif else except finally for from global if "
          u"import in is lambda nonlocal not or pass raise return try while with yield match case");
    t.add(S::Literal, u"True False None Ellipsis NotImplemented");
    t.add(S::BuiltIn,
          u"abs all any bin bool bytearray bytes callable chr classmethod compile complex dict dir divmod "
          u"enumerate eval exec filter float format frozenset getattr globals hasattr hash help hex id input "
          u"int isinstance issubclass iter len list locals map max memoryview min next object oct open ord pow "
          u"print property range repr reversed round set setattr slice sorted staticmethod str sum super tuple "
          u"type vars zip __import__ self cls");
    t.follow(u"class", S::TitleClass);
    t.follow(u"def", S::TitleFunction);
    t.callsAreTitles = true;
    return t;
}

// Python's code rules (top level, f-string substitutions, parameter lists) into `mode`.
struct PythonModes {
    int words, comment, params, subst;
    int strings[4];  // """ ''' " '
    int fstrings[4]; // the same with {} substitutions
};

void addPythonCode(HighlightLanguage& lang, int mode, const PythonModes& m)
{
    const QString quotes[4] = {QStringLiteral("\"\"\""), QStringLiteral("'''"), QStringLiteral("\""), QStringLiteral("'")};
    lang.addRule(mode, R::lit(QStringLiteral("#")).push(m.comment));
    for (int i = 0; i < 4; ++i) {
        lang.addRule(mode, R::re(QStringLiteral("(?:[fF][rR]?|[rR][fF])") + quotes[i], QStringLiteral("fFrR")).push(m.fstrings[i]));
        lang.addRule(mode, R::re(QStringLiteral("[rRbBuU]{0,2}") + quotes[i], QStringLiteral("rRbBuU") + quotes[i].left(1)).push(m.strings[i]));
    }
    lang.addRules(mode, {
        R::re(QStringLiteral(R"((def)(\s+)([A-Za-z_]\w*)(\s*)(\())"), QStringLiteral("d"), S::None,
              {S::Keyword, S::None, S::TitleFunction, S::None, S::Params}).push(m.params),
        R::re(QStringLiteral(R"(@[A-Za-z_][\w.]*)"), QStringLiteral("@"), S::Meta).atLineStart(),
        R::number(),
        R::word(m.words),
    });
}

} // namespace

std::unique_ptr<HighlightLanguage> makePython()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("python"));
    PythonModes m{};
    m.words = lang->addWordTable(pythonWords());
    m.comment = lineComment(*lang);
    m.params = lang->addMode(S::Params);
    m.subst = lang->addMode(S::Subst);
    const QString quotes[4] = {QStringLiteral("\"\"\""), QStringLiteral("'''"), QStringLiteral("\""), QStringLiteral("'")};
    for (int i = 0; i < 4; ++i) {
        const bool oneLine = i >= 2;
        m.strings[i] = quotedString(*lang, quotes[i], oneLine);
        m.fstrings[i] = lang->addMode(S::String, oneLine);
        lang->mode(m.fstrings[i]).continuesWithBackslash = true;
        lang->addRules(m.fstrings[i], {
            R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")),
            R::lit(QStringLiteral("{{")),
            R::lit(QStringLiteral("}}")),
            R::lit(quotes[i]).pop(),
            R::lit(QStringLiteral("{")).push(m.subst),
        });
    }
    lang->addRules(m.params, {R::lit(QStringLiteral(")")).pop(), R::lit(QStringLiteral("(")).push(m.params)});
    addPythonCode(*lang, m.params, m);
    lang->addRules(m.subst, {R::lit(QStringLiteral("}")).pop(), R::lit(QStringLiteral("{")).push(m.subst)});
    addPythonCode(*lang, m.subst, m);
    addPythonCode(*lang, 0, m);
    lang->finish();
    return lang;
}

namespace {

WordTable shellWords()
{
    WordTable t;
    t.add(S::Keyword, u"if then else elif fi for while until in do done case esac function select time coproc");
    t.add(S::BuiltIn,
          u"alias bg bind break builtin caller cd command compgen complete continue declare dirs disown echo "
          u"enable eval exec exit export fc fg getopts hash help history jobs kill let local logout mapfile popd "
          u"printf pushd pwd read readarray readonly return set shift shopt source suspend test times trap type "
          u"typeset ulimit umask unalias unset wait");
    t.add(S::Literal, u"true false");
    t.follow(u"function", S::TitleFunction);
    t.callsAreTitles = true;
    t.extraPart = QStringLiteral("-");
    return t;
}

struct ShellModes {
    int words, comment, dq, sq, subst, backtick, heredocLine, heredoc;
};

void addShellCode(HighlightLanguage& lang, int mode, const ShellModes& m)
{
    lang.addRules(mode, {
        R::re(QStringLiteral(R"(#!.*)"), QStringLiteral("#"), S::Meta).atLineStart(),
        R::re(QStringLiteral(R"((?<!\S)#)"), QStringLiteral("#")).push(m.comment),
        R::lit(QStringLiteral("\"")).push(m.dq),
        R::lit(QStringLiteral("'")).push(m.sq),
        R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")),
        R::lit(QStringLiteral("$(")).push(m.subst),
        R::lit(QStringLiteral("`")).push(m.backtick),
        R::re(QStringLiteral(R"(\$\{[^}]*\}|\$(?:[A-Za-z_]\w*|[0-9@#?$!*-]))"), QStringLiteral("$"), S::Variable),
        R::re(QStringLiteral(R"(<<-?[ \t]*['"]?([A-Za-z_][\w-]*)['"]?)"), QStringLiteral("<"), S::Meta)
            .pushUntil(m.heredocLine, QString(), QString()),
        R::number(),
        R::word(m.words),
    });
}

void buildShell(HighlightLanguage& lang, ShellModes& m)
{
    m.words = lang.addWordTable(shellWords());
    m.comment = lineComment(lang);
    m.dq = lang.addMode(S::String);
    m.sq = lang.addMode(S::String);
    m.subst = lang.addMode(S::Subst);
    m.backtick = lang.addMode(S::Subst);
    m.heredocLine = lang.addMode(S::None);
    m.heredoc = lang.addMode(S::String);
    lang.mode(m.heredocLine).becomesAtLineEnd = m.heredoc;
    lang.addRules(m.dq, {
        R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")),
        R::lit(QStringLiteral("\"")).pop(),
        R::lit(QStringLiteral("$(")).push(m.subst),
        R::lit(QStringLiteral("`")).push(m.backtick),
        R::re(QStringLiteral(R"(\$\{[^}]*\}|\$(?:[A-Za-z_]\w*|[0-9@#?$!*-]))"), QStringLiteral("$"), S::Variable),
    });
    lang.addRule(m.sq, R::lit(QStringLiteral("'")).pop());
    lang.addRules(m.subst, {R::lit(QStringLiteral(")")).pop(), R::lit(QStringLiteral("(")).push(m.subst)});
    addShellCode(lang, m.subst, m);
    lang.addRule(m.backtick, R::lit(QStringLiteral("`")).pop());
    addShellCode(lang, m.heredocLine, m);
    lang.addRule(m.heredoc, R::terminatorRule(true).pop());
}

} // namespace

std::unique_ptr<HighlightLanguage> makeShell()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("bash"));
    ShellModes m{};
    buildShell(*lang, m);
    addShellCode(*lang, 0, m);
    lang->finish();
    return lang;
}

// A terminal session: prompt lines hold shell commands, the other lines are output.
std::unique_ptr<HighlightLanguage> makeConsole()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("console"));
    ShellModes m{};
    buildShell(*lang, m);
    const int command = lang->addMode(S::None, true);
    lang->mode(command).continuesWithBackslash = true;
    addShellCode(*lang, command, m);
    lang->addRule(0, R::re(QStringLiteral(R"((?:[\w.@~:/-]*)?[$#%>] )"), QString(), S::Meta).atLineStart().push(command));
    lang->finish();
    return lang;
}

} // namespace zn::highlight_parts

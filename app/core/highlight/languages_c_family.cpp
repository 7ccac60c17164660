// C, C++, Java, Go and Rust.
#include "core/highlight/language_parts.h"

namespace zn::highlight_parts {

namespace {

const char16_t* const kCKeywords =
    u"auto break case const continue default do else enum extern for goto if inline register restrict "
    u"return sizeof static struct switch typedef union volatile while _Alignas _Alignof _Atomic _Generic "
    u"_Noreturn _Static_assert _Thread_local";
const char16_t* const kCTypes =
    u"char double float int long short signed unsigned void bool _Bool _Complex size_t ssize_t ptrdiff_t "
    u"int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t intptr_t uintptr_t wchar_t FILE";
const char16_t* const kCBuiltIns =
    u"printf fprintf sprintf snprintf scanf malloc calloc realloc free memcpy memmove memset strlen strcmp "
    u"strcpy strncpy fopen fclose fread fwrite puts putchar getchar exit abort assert";

const char16_t* const kCppKeywords =
    u"alignas alignof and asm catch class concept consteval constexpr constinit const_cast co_await "
    u"co_return co_yield decltype delete dynamic_cast explicit export final friend mutable namespace new "
    u"noexcept not operator or override private protected public reinterpret_cast requires static_assert "
    u"static_cast template this thread_local throw try typeid typename using virtual xor";
const char16_t* const kCppTypes = u"char8_t char16_t char32_t";
const char16_t* const kCppBuiltIns =
    u"std string wstring string_view vector map unordered_map set unordered_set list deque array pair tuple "
    u"optional variant unique_ptr shared_ptr weak_ptr make_unique make_shared move forward cout cerr cin endl "
    u"function size_t";

// Comments, preprocessor lines, strings, characters and numbers of C and C++.
void addCCommon(HighlightLanguage& lang, int words, bool cpp)
{
    const int line = lineComment(lang);
    const int block = blockComment(lang, QStringLiteral("/*"), QStringLiteral("*/"));
    const int str = quotedString(lang, QStringLiteral("\""), true);
    const int meta = lang.addMode(S::Meta, true);
    lang.mode(meta).continuesWithBackslash = true;
    lang.addRules(meta, {
        R::re(QStringLiteral(R"(<[^>]*>)"), QStringLiteral("<"), S::String),
        R::lit(QStringLiteral("\"")).push(str),
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
    });
    lang.addRules(0, {
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::re(QStringLiteral(R"(#\s*[A-Za-z_]+)"), QStringLiteral("#"), S::Meta).atLineStart().push(meta),
    });
    if (cpp) {
        const int raw = lang.addMode(S::String);
        lang.addRule(raw, R::terminatorRule(false).pop());
        lang.addRule(0, R::re(QStringLiteral(R"re((?:u8|[uUL])?R"([^()\\ \t"]{0,16})\()re"), QStringLiteral("uULR"), S::String)
                            .pushUntil(raw, QStringLiteral(")"), QStringLiteral("\"")));
    }
    lang.addRules(0, {
        R::re(QStringLiteral(R"re((?:u8|[uUL])")re"), QStringLiteral("uUL")).push(str),
        R::lit(QStringLiteral("\"")).push(str),
        R::re(QStringLiteral(R"((?:u8|[uUL])?'(?:\\.[^'\n]*?|[^'\\])')"), QStringLiteral("uUL'"), S::String),
        R::number(),
        R::word(words),
    });
}

WordTable cWords()
{
    WordTable t;
    t.add(S::Keyword, kCKeywords);
    t.add(S::Type, kCTypes);
    t.add(S::BuiltIn, kCBuiltIns);
    t.add(S::Literal, u"true false NULL");
    t.follow(u"struct union enum", S::TitleClass);
    t.callsAreTitles = true;
    return t;
}

} // namespace

std::unique_ptr<HighlightLanguage> makeC()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("c"));
    const int words = lang->addWordTable(cWords());
    addCCommon(*lang, words, false);
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeCpp()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("cpp"));
    WordTable t = cWords();
    t.add(S::Keyword, kCppKeywords);
    t.add(S::Type, kCppTypes);
    t.add(S::BuiltIn, kCppBuiltIns);
    t.add(S::Literal, u"nullptr");
    t.follow(u"class struct union enum namespace concept", S::TitleClass);
    const int words = lang->addWordTable(std::move(t));
    addCCommon(*lang, words, true);
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeJava()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("java"));
    WordTable t;
    t.add(S::Keyword,
          u"abstract assert break case catch class const continue default do else enum extends final finally "
          u"for goto if implements import instanceof interface native new package private protected public "
          u"record return sealed permits static strictfp super switch synchronized this throw throws transient "
          u"try var void volatile while yield non-sealed");
    t.add(S::Type, u"boolean byte char double float int long short");
    t.add(S::Literal, u"true false null");
    t.add(S::BuiltIn, u"String Object System Integer Long Double Boolean List Map Set ArrayList HashMap Math");
    t.follow(u"class interface enum record extends implements", S::TitleClass);
    t.callsAreTitles = true;
    const int words = lang->addWordTable(std::move(t));
    const int line = lineComment(*lang);
    const int block = blockComment(*lang, QStringLiteral("/*"), QStringLiteral("*/"));
    lang->addRule(block, R::re(QStringLiteral(R"(@[A-Za-z]+)"), QStringLiteral("@"), S::Doctag));
    const int textBlock = lang->addMode(S::String);
    lang->addRules(textBlock, {R::re(QStringLiteral(R"(\\.)"), QStringLiteral("\\")), R::lit(QStringLiteral("\"\"\"")).pop()});
    const int str = quotedString(*lang, QStringLiteral("\""), true);
    lang->addRules(0, {
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::lit(QStringLiteral("\"\"\"")).push(textBlock),
        R::lit(QStringLiteral("\"")).push(str),
        R::re(QStringLiteral(R"('(?:\\.[^'\n]*?|[^'\\])')"), QStringLiteral("'"), S::String),
        R::re(QStringLiteral(R"(@(?!interface\b)[A-Za-z_][\w.]*)"), QStringLiteral("@"), S::Meta),
        R::number(),
        R::word(words),
    });
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeGo()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("go"));
    WordTable t;
    t.add(S::Keyword,
          u"break case chan const continue default defer else fallthrough for func go goto if import interface "
          u"map package range return select struct switch type var");
    t.add(S::Type,
          u"bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune string uint "
          u"uint8 uint16 uint32 uint64 uintptr any comparable");
    t.add(S::Literal, u"true false nil iota");
    t.add(S::BuiltIn, u"append cap clear close complex copy delete imag len make max min new panic print println real recover");
    t.follow(u"func", S::TitleFunction);
    t.follow(u"type", S::TitleClass);
    t.callsAreTitles = true;
    const int words = lang->addWordTable(std::move(t));
    const int line = lineComment(*lang);
    const int block = blockComment(*lang, QStringLiteral("/*"), QStringLiteral("*/"));
    const int str = quotedString(*lang, QStringLiteral("\""), true);
    const int raw = lang->addMode(S::String);
    lang->addRule(raw, R::lit(QStringLiteral("`")).pop());
    lang->addRules(0, {
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::lit(QStringLiteral("\"")).push(str),
        R::lit(QStringLiteral("`")).push(raw),
        R::re(QStringLiteral(R"('(?:\\.[^'\n]*?|[^'\\])')"), QStringLiteral("'"), S::String),
        R::number(),
        R::word(words),
    });
    lang->finish();
    return lang;
}

std::unique_ptr<HighlightLanguage> makeRust()
{
    auto lang = std::make_unique<HighlightLanguage>(QStringLiteral("rust"));
    WordTable t;
    t.add(S::Keyword,
          u"as async await break const continue crate dyn else enum extern fn for if impl in let loop match mod "
          u"move mut pub ref return self Self static struct super trait type union unsafe use where while "
          u"abstract become box do final macro override priv try typeof unsized virtual yield");
    t.add(S::Type,
          u"i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 str char bool String Vec Option Result "
          u"Box Rc Arc HashMap HashSet");
    t.add(S::Literal, u"true false Some None Ok Err");
    t.follow(u"fn", S::TitleFunction);
    t.follow(u"struct enum trait union", S::TitleClass);
    t.callsAreTitles = true;
    t.bangMacros = true;
    const int words = lang->addWordTable(std::move(t));
    const int line = lineComment(*lang);
    const int block = blockComment(*lang, QStringLiteral("/*"), QStringLiteral("*/"), true);
    const int str = quotedString(*lang, QStringLiteral("\""), false);
    const int raw = lang->addMode(S::String);
    lang->addRule(raw, R::terminatorRule(false).pop());
    const int attribute = lang->addMode(S::Meta);
    lang->addRules(attribute, {R::lit(QStringLiteral("]")).pop(), R::lit(QStringLiteral("\"")).push(str)});
    lang->addRules(0, {
        R::lit(QStringLiteral("//")).push(line),
        R::lit(QStringLiteral("/*")).push(block),
        R::re(QStringLiteral(R"re(b?r(#*)")re"), QStringLiteral("br"), S::String).pushUntil(raw, QStringLiteral("\""), QString()),
        R::re(QStringLiteral(R"(b")"), QStringLiteral("b")).push(str),
        R::lit(QStringLiteral("\"")).push(str),
        R::re(QStringLiteral(R"(b?'(?:\\.[^'\n]*?|[^'\\])')"), QStringLiteral("b'"), S::String),
        R::re(QStringLiteral(R"('[A-Za-z_]\w*)"), QStringLiteral("'"), S::Symbol),
        R::re(QStringLiteral(R"(#!?\[)"), QStringLiteral("#")).push(attribute),
        R::number(),
        R::word(words),
    });
    lang->finish();
    return lang;
}

} // namespace zn::highlight_parts

#include "core/highlight/highlight_palette.h"
#include "core/highlight/highlight_rules.h"
#include "core/highlight/highlighter.h"
#include "core/highlight/language_registry.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace zn;
using Scope = HighlightScope;

namespace {

struct TokenCase {
    const char* language;
    const char* snippet;
    const char* token; // its first occurrence in the snippet, or the nth
    Scope scope;       // None: the token is plain
    int nth = 0;
};

// The scope covering all of [start, start + length), None when plain, or Count when the
// token is split between scopes.
Scope scopeOf(const QList<HighlightSpan>& spans, int start, int length)
{
    for (const HighlightSpan& s : spans) {
        if (s.end() <= start || s.start >= start + length)
            continue;
        return s.start <= start && s.end() >= start + length ? s.scope : Scope::Count;
    }
    return Scope::None;
}

QString describeSpans(const QList<HighlightSpan>& spans, const QString& text)
{
    QString out;
    for (const HighlightSpan& s : spans)
        out += QStringLiteral("[%1 '%2'] ").arg(highlightScopeName(s.scope), text.mid(s.start, s.length));
    return out;
}

const TokenCase kTokens[] = {
    // C
    {"c", "int main(void) { return 0; }", "int", Scope::Type},
    {"c", "int main(void) { return 0; }", "main", Scope::TitleFunction},
    {"c", "int main(void) { return 0; }", "return", Scope::Keyword},
    {"c", "int main(void) { return 0; }", "0", Scope::Number},
    {"c", "#include <stdio.h>\nint x;", "#include", Scope::Meta},
    {"c", "#include <stdio.h>\nint x;", "<stdio.h>", Scope::String},
    {"c", "#include <stdio.h>\nint x;", "int", Scope::Type},
    {"c", "/* a\n b */ int x;", " b */", Scope::Comment},
    {"c", "/* a\n b */ int x;", "int", Scope::Type},
    {"c", "char c = '\\n'; // note", "'\\n'", Scope::String},
    {"c", "char c = '\\n'; // note", "// note", Scope::Comment},
    {"c", "#define MAX(a) \\\n  ((a) + 1)\nint y;", "((a) + 1)", Scope::Meta},
    {"c", "#define MAX(a) \\\n  ((a) + 1)\nint y;", "int", Scope::Type},
    {"c", "struct point { int x; };", "point", Scope::TitleClass},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", "3.5e-2f", Scope::Number},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", ".5", Scope::Number},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", "0x1Fu", Scope::Number},
    {"c", "int x1 = y2;", "1", Scope::None},
    // C++
    {"cpp", "auto s = R\"x(a \"quoted\"\n )\" still)x\"; int z;", " )\" still)x\"", Scope::String},
    {"cpp", "auto s = R\"x(a \"quoted\"\n )\" still)x\"; int z;", "int", Scope::Type},
    {"cpp", "auto s = R\"(one)\" + 1;", "1", Scope::Number},
    {"c++", "class Foo : public Bar {};", "Foo", Scope::TitleClass},
    {"c++", "class Foo : public Bar {};", "public", Scope::Keyword},
    {"cpp", "std::vector<int> v{1'000, 0x1F};", "1'000", Scope::Number},
    {"cpp", "std::vector<int> v{1'000, 0x1F};", "std", Scope::BuiltIn},
    {"cpp", "auto p = nullptr; // TODO: fix", "nullptr", Scope::Literal},
    {"cpp", "auto p = nullptr; // TODO: fix", "TODO:", Scope::Doctag},
    {"hpp", "template <typename T> T f();", "template", Scope::Keyword},
    {"cc", "x = u8\"text\" L'c';", "u8\"text\"", Scope::String},
    {"cc", "x = u8\"text\" L'c';", "L'c'", Scope::String},
    {"cpp", "s = \"a\\\"b\"; n = 1;", "\"a\\\"b\"", Scope::String},
    {"cpp", "s = \"a\\\"b\"; n = 1;", "1", Scope::Number},
    {"cpp", "s = \"open\nint k;", "int", Scope::Type}, // a string does not run past its line
    // Python
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "def", Scope::Keyword},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "greet", Scope::TitleFunction},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "name, greeting=", Scope::Params},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "\"hi\"", Scope::String},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "{greeting}", Scope::Subst},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", ", ", Scope::String, 1},
    {"py", "x = '''first\nsecond # not a comment\n''' # real", "second # not a comment", Scope::String},
    {"py", "x = '''first\nsecond # not a comment\n''' # real", "# real", Scope::Comment},
    {"py", "s = r\"\"\"raw\n\\d\"\"\"\ny = 1", "\\d", Scope::String},
    {"py", "s = r\"\"\"raw\n\\d\"\"\"\ny = 1", "1", Scope::Number},
    {"python3", "class Dog(Animal):\n    pass", "Dog", Scope::TitleClass},
    {"python3", "class Dog(Animal):\n    pass", "pass", Scope::Keyword},
    {"py", "@app.route('/')\nasync def f(): await g()", "@app.route", Scope::Meta},
    {"py", "print(True, None)", "print", Scope::BuiltIn},
    {"py", "print(True, None)", "None", Scope::Literal},
    // JavaScript
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "`a ", Scope::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "b", Scope::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "`c ", Scope::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "d", Scope::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", " e", Scope::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "f ", Scope::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "${g}", Scope::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", ";", Scope::None},
    {"js", "const s = `x ${ {a: 1}.a } y`;", "{a: ", Scope::Subst},
    {"js", "const s = `x ${ {a: 1}.a } y`;", " y`", Scope::String},
    {"javascript", "function add(a, b) { return a + b; }", "add", Scope::TitleFunction},
    {"javascript", "function add(a, b) { return a + b; }", "a, b", Scope::Params},
    {"javascript", "function add(a, b) { return a + b; }", "return", Scope::Keyword},
    {"jsx", "const re = /ab+c/gi; const q = x / y / z;", "/ab+c/gi", Scope::Regexp},
    {"jsx", "const re = /ab+c/gi; const q = x / y / z;", "/ y /", Scope::None},
    {"mjs", "console.log(obj.value, null)", "console", Scope::BuiltIn},
    {"mjs", "console.log(obj.value, null)", "log", Scope::TitleFunction},
    {"mjs", "console.log(obj.value, null)", "value", Scope::Property},
    {"mjs", "console.log(obj.value, null)", "null", Scope::Literal},
    {"js", "/* multi\nline */ let x = 1n;", "line */", Scope::Comment},
    {"js", "/* multi\nline */ let x = 1n;", "let", Scope::Keyword},
    {"js", "/* multi\nline */ let x = 1n;", "1n", Scope::Number},
    // TypeScript
    {"ts", "interface Point { x: number; }", "interface", Scope::Keyword},
    {"ts", "interface Point { x: number; }", "Point", Scope::TitleClass},
    {"ts", "interface Point { x: number; }", "number", Scope::Type},
    {"tsx", "@Component({})\nclass A {}", "@Component", Scope::Meta},
    {"tsx", "@Component({})\nclass A {}", "A", Scope::TitleClass},
    // Java
    {"java", "public class Main extends Base {", "Main", Scope::TitleClass},
    {"java", "public class Main extends Base {", "Base", Scope::TitleClass},
    {"java", "public class Main extends Base {", "public", Scope::Keyword},
    {"java", "String s = \"\"\"\n  text \"inner\"\n  \"\"\"; int n;", "text \"inner\"", Scope::String},
    {"java", "String s = \"\"\"\n  text \"inner\"\n  \"\"\"; int n;", "int", Scope::Type},
    {"java", "/** @param x the value */", "@param", Scope::Doctag},
    {"java", "@Override void f() {}", "@Override", Scope::Meta},
    // Go
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "func", Scope::Keyword},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "main", Scope::TitleFunction},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "Println", Scope::TitleFunction},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "string`", Scope::String},
    {"go", "var x int = nil", "int", Scope::Type},
    {"go", "var x int = nil", "nil", Scope::Literal},
    // Rust
    {"rs", "fn main() { println!(\"hi\"); }", "main", Scope::TitleFunction},
    {"rs", "fn main() { println!(\"hi\"); }", "println!", Scope::BuiltIn},
    {"rs", "fn main() { println!(\"hi\"); }", "\"hi\"", Scope::String},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "r#\"a \"quoted\" b\"#", Scope::String},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "'a", Scope::Symbol},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "str", Scope::Type},
    {"rust", "/* outer /* inner */ still */ x", "still */", Scope::Comment},
    {"rust", "/* outer /* inner */ still */ x", " x", Scope::None},
    {"rust", "#[derive(Debug)]\nstruct P;", "#[derive(Debug)]", Scope::Meta},
    {"rust", "#[derive(Debug)]\nstruct P;", "P", Scope::TitleClass},
    {"rust", "let c = 'x'; for i in 0..10 {}", "'x'", Scope::String},
    {"rust", "let c = 'x'; for i in 0..10 {}", "0", Scope::Number},
    {"rust", "let c = 'x'; for i in 0..10 {}", "..", Scope::None},
    // Shells
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "#!/bin/bash", Scope::Meta},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "# comment", Scope::Comment},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "echo", Scope::BuiltIn},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "\"Hello ", Scope::String},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "$USER", Scope::Variable},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "'raw $x'", Scope::String},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "#b", Scope::None},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "<<EOF", Scope::Meta},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "out", Scope::None},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "body fi", Scope::String},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "fi", Scope::Keyword, 1},
    {"zsh", "x=$(ls -l | wc -l) # count", "$(ls -l | wc -l)", Scope::Subst},
    {"zsh", "x=$(ls -l | wc -l) # count", "# count", Scope::Comment},
    {"console", "$ npm install\nadded 3 packages", "$ ", Scope::Meta},
    {"console", "$ npm install\nadded 3 packages", "3", Scope::None},
    // SQL
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "SELECT", Scope::Keyword},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "FROM", Scope::Keyword},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "'it''s'", Scope::String},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "-- note", Scope::Comment},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "name", Scope::None},
    {"sql", "create table t (id integer, n varchar(10));", "create", Scope::Keyword},
    {"sql", "create table t (id integer, n varchar(10));", "integer", Scope::Type},
    {"sql", "create table t (id integer, n varchar(10));", "10", Scope::Number},
    // JSON, YAML
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "\"key\"", Scope::Attr},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "\"value\"", Scope::String},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "-1.5e3", Scope::Number},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "true", Scope::Literal},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "{", Scope::Punctuation},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "# settings", Scope::Comment},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "name", Scope::Attr},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "app", Scope::None},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "-", Scope::Bullet},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "\"one\"", Scope::String},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "two", Scope::Attr},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "2", Scope::Number},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "yes", Scope::Literal},
    // HTML, XML, CSS
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "<!DOCTYPE", Scope::Meta},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "div", Scope::Name},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "class", Scope::Attr},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "\"x\"", Scope::String},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "&amp;", Scope::Symbol},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", " text", Scope::None},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "</", Scope::Tag},
    {"html", "<!-- a\nb -->\n<p>", "b -->", Scope::Comment},
    {"html", "<!-- a\nb -->\n<p>", "p", Scope::Name},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "let", Scope::Keyword},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "\"<b>\"", Scope::String},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "script", Scope::Name, 1},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "b", Scope::Name, 1},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", ".a", Scope::SelectorClass},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", "#b", Scope::SelectorId},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", "color", Scope::Attribute},
    {"svg", "<svg width=\"10\"/>", "width", Scope::Attr},
    {"xml", "<?xml version=\"1.0\"?>", "<?xml", Scope::Meta},
    {"xml", "<?xml version=\"1.0\"?>", "\"1.0\"", Scope::String},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "a", Scope::SelectorTag},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", ":hover", Scope::SelectorPseudo},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "margin", Scope::Attribute},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "10px", Scope::Number},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "!important", Scope::Meta},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "#fff", Scope::Number},
    {"css", "/* a\nb */ @media screen {", "b */", Scope::Comment},
    {"css", "/* a\nb */ @media screen {", "@media", Scope::Keyword},
    // Markdown and diffs
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "# Title", Scope::Section},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "**bold**", Scope::Strong},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "*it*", Scope::Emphasis},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "`code`", Scope::Code},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "-", Scope::Bullet},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "> quote", Scope::Quote},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "site", Scope::String},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "https://x.org", Scope::Link},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "let x;", Scope::Code},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "after", Scope::None},
    {"markdown", "snake_case_name and 2 * 3 * 4", "_case_", Scope::None},
    {"markdown", "snake_case_name and 2 * 3 * 4", "* 3 *", Scope::None},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "-old", Scope::Deletion},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "+new", Scope::Addition},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "@@ -1 +1 @@", Scope::Meta},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", " same", Scope::None},
};

// The lines of a text as highlightText() splits them.
QList<QStringView> splitLines(const QString& text)
{
    QList<QStringView> lines;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

// Spans ordered, not overlapping, inside the text, never over a line break, never plain.
void expectWellFormed(const QList<HighlightSpan>& spans, const QString& text, const char* what)
{
    int last = 0;
    for (const HighlightSpan& s : spans) {
        ASSERT_GE(s.start, last) << what;
        ASSERT_GT(s.length, 0) << what;
        ASSERT_LE(s.end(), text.size()) << what;
        ASSERT_NE(s.scope, Scope::None) << what;
        ASSERT_LT(s.scope, Scope::Count) << what;
        ASSERT_EQ(text.mid(s.start, s.length).indexOf(u'\n'), -1) << what;
        last = s.end();
    }
}

} // namespace

TEST(HighlighterTest, TokensTakeTheirScopes)
{
    for (const TokenCase& c : kTokens) {
        const QString text = QString::fromUtf8(c.snippet);
        const QString token = QString::fromUtf8(c.token);
        qsizetype at = -1;
        for (int i = 0; i <= c.nth; ++i)
            at = text.indexOf(token, at + 1);
        if (at < 0) {
            ADD_FAILURE() << c.language << ": no '" << c.token << "' in the snippet";
            continue;
        }
        const QList<HighlightSpan> spans = highlightText(QString::fromUtf8(c.language), text);
        EXPECT_EQ(scopeOf(spans, static_cast<int>(at), static_cast<int>(token.size())), c.scope)
            << c.language << " '" << c.token << "' expected " << highlightScopeName(c.scope).data() << "\n  in: "
            << describeSpans(spans, text).toStdString();
    }
}

TEST(HighlighterTest, LineByLineEqualsWholeTextAndSpansAreWellFormed)
{
    for (const TokenCase& c : kTokens) {
        const QString text = QString::fromUtf8(c.snippet);
        const HighlightLanguage* lang = findHighlightLanguage(QString::fromUtf8(c.language));
        ASSERT_NE(lang, nullptr) << c.language;
        const QList<HighlightSpan> whole = highlightText(*lang, text);
        expectWellFormed(whole, text, c.snippet);
        QList<HighlightSpan> perLine;
        HighlightState state;
        int offset = 0;
        for (QStringView line : splitLines(text)) {
            state = highlightLine(*lang, line, state, perLine, offset);
            offset = static_cast<int>(line.data() - text.data()) + static_cast<int>(line.size());
            offset = static_cast<int>(text.indexOf(u'\n', offset)) + 1;
        }
        EXPECT_EQ(perLine, whole) << c.language << ": " << c.snippet;
    }
}

TEST(HighlighterTest, CarriageReturnsAreNotPartOfALine)
{
    const QString crlf = QStringLiteral("/* a\r\nb */ int x;\r\n");
    const QString lf = QStringLiteral("/* a\nb */ int x;\n");
    QList<HighlightSpan> a = highlightText(u"c", crlf);
    const QList<HighlightSpan> b = highlightText(u"c", lf);
    ASSERT_EQ(a.size(), b.size());
    for (HighlightSpan& s : a) {
        if (s.start > 4)
            s.start -= 1; // one "\r" before the second line
    }
    EXPECT_EQ(a, b);
}

// What an editor does: keep every line's end state and, after an edit, re-highlight from the
// edited line until a line ends as it ended before.
TEST(HighlighterTest, RehighlightingFromAnEditedLineUntilTheStateSettlesMatchesAFreshRun)
{
    struct Edit {
        const char* language;
        const char* before;
        int line;
        const char* newLine;
    };
    const Edit edits[] = {
        {"cpp", "int a;\nint b;\nint c;\nint d;", 1, "int b; /* open"},
        {"cpp", "int a;\n/* x\nint b;\n*/ int c;\nint d;", 1, "// x"},
        {"python", "a = 1\nb = 2\nc = 3", 0, "a = '''"},
        {"js", "let a = `x\n${b}\ny`;\nlet c;", 0, "let a = 1;"},
        {"bash", "cat <<END\nx\nEND\necho hi", 0, "cat file"},
        {"rust", "let a;\nlet b;", 0, "/* /* a */"},
        {"md", "text\n# head\nmore", 0, "```"},
    };
    for (const Edit& e : edits) {
        const HighlightLanguage* lang = findHighlightLanguage(QString::fromUtf8(e.language));
        ASSERT_NE(lang, nullptr);
        QStringList lines = QString::fromUtf8(e.before).split(u'\n');
        std::vector<QList<HighlightSpan>> spans(static_cast<std::size_t>(lines.size()));
        std::vector<HighlightState> ends(static_cast<std::size_t>(lines.size()));
        HighlightState state;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            state = highlightLine(*lang, lines[i], state, spans[static_cast<std::size_t>(i)]);
            ends[static_cast<std::size_t>(i)] = state;
        }
        lines[e.line] = QString::fromUtf8(e.newLine);
        state = e.line == 0 ? HighlightState() : ends[static_cast<std::size_t>(e.line - 1)];
        for (qsizetype i = e.line; i < lines.size(); ++i) {
            auto& lineSpans = spans[static_cast<std::size_t>(i)];
            lineSpans.clear();
            state = highlightLine(*lang, lines[i], state, lineSpans);
            const bool settled = state == ends[static_cast<std::size_t>(i)];
            ends[static_cast<std::size_t>(i)] = state;
            if (settled && i > e.line)
                break;
        }
        const QString after = lines.join(u'\n');
        QList<HighlightSpan> incremental;
        int offset = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (HighlightSpan s : spans[static_cast<std::size_t>(i)]) {
                s.start += offset;
                incremental << s;
            }
            offset += static_cast<int>(lines[i].size()) + 1;
        }
        EXPECT_EQ(incremental, highlightText(*lang, after)) << e.language << ": " << after.toStdString();
    }
}

TEST(HighlighterTest, NamesAndAliasesFindTheirLanguage)
{
    const struct {
        const char* written;
        const char* language; // nullptr: unknown
    } cases[] = {
        {"cpp", "cpp"}, {"C++", "cpp"}, {"cc", "cpp"}, {"h", "cpp"}, {"HPP", "cpp"}, {"c", "c"},
        {"py", "python"}, {"Python3", "python"}, {"js", "javascript"}, {"jsx", "javascript"},
        {"mjs", "javascript"}, {"ts", "typescript"}, {"TSX", "typescript"}, {"golang", "go"},
        {"rs", "rust"}, {"sh", "bash"}, {"zsh", "bash"}, {"shell", "bash"}, {"console", "console"},
        {"yml", "yaml"}, {"html", "xml"}, {"svg", "xml"}, {"md", "markdown"}, {"Markdown", "markdown"},
        {"json", "json"}, {"sql", "sql"}, {"css", "css"}, {"java", "java"}, {"diff", "diff"},
        {"  python  ", "python"}, {"cpp {.numberLines}", "cpp"}, {"js title=\"a.js\"", "javascript"},
        {"brainfuck", nullptr}, {"", nullptr}, {"   ", nullptr},
    };
    for (const auto& c : cases) {
        const HighlightLanguage* lang = findHighlightLanguage(QString::fromUtf8(c.written));
        if (!c.language) {
            EXPECT_EQ(lang, nullptr) << c.written;
            continue;
        }
        ASSERT_NE(lang, nullptr) << c.written;
        EXPECT_EQ(lang->name(), QString::fromUtf8(c.language)) << c.written;
    }
    EXPECT_TRUE(highlightText(u"brainfuck", u"+[>+<-]").isEmpty());
}

// Random text from each language's own characters: no crash, sanitizer report or malformed
// span, however unbalanced the brackets, quotes and comments.
TEST(HighlighterTest, RandomTextGivesWellFormedSpansInEveryLanguage)
{
    const QString alphabet = QStringLiteral("ab_1 \t\n\"'`$#{}()[]<>/*\\-+=:;.,!@&%|?~rRuLfx中😀\r");
    QRandomGenerator rng(42);
    for (const QString& name : highlightLanguageNames()) {
        const HighlightLanguage* lang = findHighlightLanguage(name);
        ASSERT_NE(lang, nullptr) << name.toStdString();
        for (int round = 0; round < 150; ++round) {
            QString text;
            const int length = rng.bounded(1, 120);
            for (int i = 0; i < length; ++i)
                text += alphabet[rng.bounded(static_cast<int>(alphabet.size()))];
            expectWellFormed(highlightText(*lang, text), text, qPrintable(name));
        }
    }
}

TEST(HighlighterTest, DeepNestingIsBoundedAndLeavesWellFormedSpans)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("`${");
    const QList<HighlightSpan> spans = highlightText(u"js", text);
    expectWellFormed(spans, text, "nested template literals");
    QList<HighlightSpan> out;
    const HighlightState end = highlightLine(*findHighlightLanguage(u"js"), text, HighlightState(), out);
    EXPECT_EQ(end.depth, HighlightState::MaxDepth);
}

TEST(HighlighterTest, AStateFromAnotherLanguageStartsAfresh)
{
    const HighlightLanguage* xml = findHighlightLanguage(u"xml");
    const HighlightLanguage* diff = findHighlightLanguage(u"diff");
    QList<HighlightSpan> out;
    const HighlightState inComment = highlightLine(*xml, u"<!-- open", HighlightState(), out);
    ASSERT_GT(inComment.top(), 0);
    out.clear();
    highlightLine(*diff, u"+added", inComment, out);
    EXPECT_EQ(out, (QList<HighlightSpan>{{0, 6, Scope::Addition}}));
}

TEST(HighlightPaletteTest, EveryScopeHasANameAndThemesStyleTheCommonOnes)
{
    for (int i = 1; i < static_cast<int>(Scope::Count); ++i) {
        const auto scope = static_cast<Scope>(i);
        const QString name = highlightScopeName(scope);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_EQ(highlightScopeFromName(name), scope) << name.toStdString();
    }
    for (HighlightTheme theme : {HighlightTheme::Light, HighlightTheme::Dark}) {
        for (Scope scope : {Scope::Keyword, Scope::String, Scope::Comment, Scope::Number, Scope::TitleFunction, Scope::TitleClass, Scope::BuiltIn,
                        Scope::Addition, Scope::Deletion}) {
            EXPECT_TRUE(highlightStyle(theme, scope).color.isValid()) << highlightScopeName(scope).data();
        }
        // A dotted name without its own row takes its first part's.
        EXPECT_EQ(highlightStyle(theme, u"title.function_"), highlightStyle(theme, u"title"));
        EXPECT_EQ(highlightStyle(theme, u"no-such-scope"), HighlightStyle());
        EXPECT_NE(highlightForeground(theme), highlightBackground(theme));
    }
    EXPECT_NE(highlightStyle(HighlightTheme::Light, Scope::Keyword), highlightStyle(HighlightTheme::Dark, Scope::Keyword));
    EXPECT_TRUE(highlightStyle(HighlightTheme::Light, Scope::Strong).bold);
    EXPECT_TRUE(highlightStyle(HighlightTheme::Dark, Scope::Emphasis).italic);
}

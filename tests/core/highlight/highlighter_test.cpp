#include "core/highlight/highlight_palette.h"
#include "core/highlight/highlight_rules.h"
#include "core/highlight/highlighter.h"
#include "core/highlight/language_registry.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace zn;
using S = HighlightScope;

namespace {

struct TokenCase {
    const char* language;
    const char* snippet;
    const char* token; // its first occurrence in the snippet, or the nth
    S scope;           // None: the token is plain
    int nth = 0;
};

// The scope covering all of [start, start + length), None when plain, or Count when the
// token is split between scopes.
S scopeOf(const QList<HighlightSpan>& spans, int start, int length)
{
    for (const HighlightSpan& s : spans) {
        if (s.end() <= start || s.start >= start + length)
            continue;
        return s.start <= start && s.end() >= start + length ? s.scope : S::Count;
    }
    return S::None;
}

QString describe(const QList<HighlightSpan>& spans, const QString& text)
{
    QString out;
    for (const HighlightSpan& s : spans)
        out += QStringLiteral("[%1 '%2'] ").arg(highlightScopeName(s.scope), text.mid(s.start, s.length));
    return out;
}

const TokenCase kTokens[] = {
    // C
    {"c", "int main(void) { return 0; }", "int", S::Type},
    {"c", "int main(void) { return 0; }", "main", S::TitleFunction},
    {"c", "int main(void) { return 0; }", "return", S::Keyword},
    {"c", "int main(void) { return 0; }", "0", S::Number},
    {"c", "#include <stdio.h>\nint x;", "#include", S::Meta},
    {"c", "#include <stdio.h>\nint x;", "<stdio.h>", S::String},
    {"c", "#include <stdio.h>\nint x;", "int", S::Type},
    {"c", "/* a\n b */ int x;", " b */", S::Comment},
    {"c", "/* a\n b */ int x;", "int", S::Type},
    {"c", "char c = '\\n'; // note", "'\\n'", S::String},
    {"c", "char c = '\\n'; // note", "// note", S::Comment},
    {"c", "#define MAX(a) \\\n  ((a) + 1)\nint y;", "((a) + 1)", S::Meta},
    {"c", "#define MAX(a) \\\n  ((a) + 1)\nint y;", "int", S::Type},
    {"c", "struct point { int x; };", "point", S::TitleClass},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", "3.5e-2f", S::Number},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", ".5", S::Number},
    {"c", "x = 3.5e-2f + .5 + 0x1Fu;", "0x1Fu", S::Number},
    {"c", "int x1 = y2;", "1", S::None},
    // C++
    {"cpp", "auto s = R\"x(a \"quoted\"\n )\" still)x\"; int z;", " )\" still)x\"", S::String},
    {"cpp", "auto s = R\"x(a \"quoted\"\n )\" still)x\"; int z;", "int", S::Type},
    {"cpp", "auto s = R\"(one)\" + 1;", "1", S::Number},
    {"c++", "class Foo : public Bar {};", "Foo", S::TitleClass},
    {"c++", "class Foo : public Bar {};", "public", S::Keyword},
    {"cpp", "std::vector<int> v{1'000, 0x1F};", "1'000", S::Number},
    {"cpp", "std::vector<int> v{1'000, 0x1F};", "std", S::BuiltIn},
    {"cpp", "auto p = nullptr; // TODO: fix", "nullptr", S::Literal},
    {"cpp", "auto p = nullptr; // TODO: fix", "TODO:", S::Doctag},
    {"hpp", "template <typename T> T f();", "template", S::Keyword},
    {"cc", "x = u8\"text\" L'c';", "u8\"text\"", S::String},
    {"cc", "x = u8\"text\" L'c';", "L'c'", S::String},
    {"cpp", "s = \"a\\\"b\"; n = 1;", "\"a\\\"b\"", S::String},
    {"cpp", "s = \"a\\\"b\"; n = 1;", "1", S::Number},
    {"cpp", "s = \"open\nint k;", "int", S::Type}, // a string does not run past its line
    // Python
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "def", S::Keyword},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "greet", S::TitleFunction},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "name, greeting=", S::Params},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "\"hi\"", S::String},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", "{greeting}", S::Subst},
    {"python", "def greet(name, greeting=\"hi\"):\n    return f\"{greeting}, {name}\"", ", ", S::String, 1},
    {"py", "x = '''first\nsecond # not a comment\n''' # real", "second # not a comment", S::String},
    {"py", "x = '''first\nsecond # not a comment\n''' # real", "# real", S::Comment},
    {"py", "s = r\"\"\"raw\n\\d\"\"\"\ny = 1", "\\d", S::String},
    {"py", "s = r\"\"\"raw\n\\d\"\"\"\ny = 1", "1", S::Number},
    {"python3", "class Dog(Animal):\n    pass", "Dog", S::TitleClass},
    {"python3", "class Dog(Animal):\n    pass", "pass", S::Keyword},
    {"py", "@app.route('/')\nasync def f(): await g()", "@app.route", S::Meta},
    {"py", "print(True, None)", "print", S::BuiltIn},
    {"py", "print(True, None)", "None", S::Literal},
    // JavaScript
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "`a ", S::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "b", S::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "`c ", S::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "d", S::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", " e", S::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "f ", S::String},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", "${g}", S::Subst},
    {"js", "const s = `a ${b + `c ${d}`} e\nf ${g}`;", ";", S::None},
    {"js", "const s = `x ${ {a: 1}.a } y`;", "{a: ", S::Subst},
    {"js", "const s = `x ${ {a: 1}.a } y`;", " y`", S::String},
    {"javascript", "function add(a, b) { return a + b; }", "add", S::TitleFunction},
    {"javascript", "function add(a, b) { return a + b; }", "a, b", S::Params},
    {"javascript", "function add(a, b) { return a + b; }", "return", S::Keyword},
    {"jsx", "const re = /ab+c/gi; const q = x / y / z;", "/ab+c/gi", S::Regexp},
    {"jsx", "const re = /ab+c/gi; const q = x / y / z;", "/ y /", S::None},
    {"mjs", "console.log(obj.value, null)", "console", S::BuiltIn},
    {"mjs", "console.log(obj.value, null)", "log", S::TitleFunction},
    {"mjs", "console.log(obj.value, null)", "value", S::Property},
    {"mjs", "console.log(obj.value, null)", "null", S::Literal},
    {"js", "/* multi\nline */ let x = 1n;", "line */", S::Comment},
    {"js", "/* multi\nline */ let x = 1n;", "let", S::Keyword},
    {"js", "/* multi\nline */ let x = 1n;", "1n", S::Number},
    // TypeScript
    {"ts", "interface Point { x: number; }", "interface", S::Keyword},
    {"ts", "interface Point { x: number; }", "Point", S::TitleClass},
    {"ts", "interface Point { x: number; }", "number", S::Type},
    {"tsx", "@Component({})\nclass A {}", "@Component", S::Meta},
    {"tsx", "@Component({})\nclass A {}", "A", S::TitleClass},
    // Java
    {"java", "public class Main extends Base {", "Main", S::TitleClass},
    {"java", "public class Main extends Base {", "Base", S::TitleClass},
    {"java", "public class Main extends Base {", "public", S::Keyword},
    {"java", "String s = \"\"\"\n  text \"inner\"\n  \"\"\"; int n;", "text \"inner\"", S::String},
    {"java", "String s = \"\"\"\n  text \"inner\"\n  \"\"\"; int n;", "int", S::Type},
    {"java", "/** @param x the value */", "@param", S::Doctag},
    {"java", "@Override void f() {}", "@Override", S::Meta},
    // Go
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "func", S::Keyword},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "main", S::TitleFunction},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "Println", S::TitleFunction},
    {"golang", "func main() {\n\tfmt.Println(`raw\nstring`)\n}", "string`", S::String},
    {"go", "var x int = nil", "int", S::Type},
    {"go", "var x int = nil", "nil", S::Literal},
    // Rust
    {"rs", "fn main() { println!(\"hi\"); }", "main", S::TitleFunction},
    {"rs", "fn main() { println!(\"hi\"); }", "println!", S::BuiltIn},
    {"rs", "fn main() { println!(\"hi\"); }", "\"hi\"", S::String},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "r#\"a \"quoted\" b\"#", S::String},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "'a", S::Symbol},
    {"rust", "let s = r#\"a \"quoted\" b\"#; let t: &'a str;", "str", S::Type},
    {"rust", "/* outer /* inner */ still */ x", "still */", S::Comment},
    {"rust", "/* outer /* inner */ still */ x", " x", S::None},
    {"rust", "#[derive(Debug)]\nstruct P;", "#[derive(Debug)]", S::Meta},
    {"rust", "#[derive(Debug)]\nstruct P;", "P", S::TitleClass},
    {"rust", "let c = 'x'; for i in 0..10 {}", "'x'", S::String},
    {"rust", "let c = 'x'; for i in 0..10 {}", "0", S::Number},
    {"rust", "let c = 'x'; for i in 0..10 {}", "..", S::None},
    // Shells
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "#!/bin/bash", S::Meta},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "# comment", S::Comment},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "echo", S::BuiltIn},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "\"Hello ", S::String},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "$USER", S::Variable},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "'raw $x'", S::String},
    {"bash", "#!/bin/bash\n# comment\necho \"Hello $USER\" 'raw $x' a#b", "#b", S::None},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "<<EOF", S::Meta},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "out", S::None},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "body fi", S::String},
    {"sh", "if [ -f x ]; then\n  cat <<EOF > out\nbody fi\nEOF\nfi", "fi", S::Keyword, 1},
    {"zsh", "x=$(ls -l | wc -l) # count", "$(ls -l | wc -l)", S::Subst},
    {"zsh", "x=$(ls -l | wc -l) # count", "# count", S::Comment},
    {"console", "$ npm install\nadded 3 packages", "$ ", S::Meta},
    {"console", "$ npm install\nadded 3 packages", "3", S::None},
    // SQL
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "SELECT", S::Keyword},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "FROM", S::Keyword},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "'it''s'", S::String},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "-- note", S::Comment},
    {"sql", "SELECT name FROM users WHERE id = 'it''s' -- note", "name", S::None},
    {"sql", "create table t (id integer, n varchar(10));", "create", S::Keyword},
    {"sql", "create table t (id integer, n varchar(10));", "integer", S::Type},
    {"sql", "create table t (id integer, n varchar(10));", "10", S::Number},
    // JSON, YAML
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "\"key\"", S::Attr},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "\"value\"", S::String},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "-1.5e3", S::Number},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "true", S::Literal},
    {"json", "{\"key\": \"value\", \"n\": -1.5e3, \"ok\": true}", "{", S::Punctuation},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "# settings", S::Comment},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "name", S::Attr},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "app", S::None},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "-", S::Bullet},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "\"one\"", S::String},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "two", S::Attr},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "2", S::Number},
    {"yml", "# settings\nname: app\nlist:\n  - \"one\"\n  - two: 2\nflag: yes\n", "yes", S::Literal},
    // HTML, XML, CSS
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "<!DOCTYPE", S::Meta},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "div", S::Name},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "class", S::Attr},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "\"x\"", S::String},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "&amp;", S::Symbol},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", " text", S::None},
    {"html", "<!DOCTYPE html>\n<div class=\"x\">&amp; text</div>", "</", S::Tag},
    {"html", "<!-- a\nb -->\n<p>", "b -->", S::Comment},
    {"html", "<!-- a\nb -->\n<p>", "p", S::Name},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "let", S::Keyword},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "\"<b>\"", S::String},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "script", S::Name, 1},
    {"html", "<script>\nlet a = \"<b>\";\n</script>\n<b>x</b>", "b", S::Name, 1},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", ".a", S::SelectorClass},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", "#b", S::SelectorId},
    {"html", "<style>\n.a #b p { color: red; }\n</style>", "color", S::Attribute},
    {"svg", "<svg width=\"10\"/>", "width", S::Attr},
    {"xml", "<?xml version=\"1.0\"?>", "<?xml", S::Meta},
    {"xml", "<?xml version=\"1.0\"?>", "\"1.0\"", S::String},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "a", S::SelectorTag},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", ":hover", S::SelectorPseudo},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "margin", S::Attribute},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "10px", S::Number},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "!important", S::Meta},
    {"css", "a:hover { margin: 10px !important; color: #fff; }", "#fff", S::Number},
    {"css", "/* a\nb */ @media screen {", "b */", S::Comment},
    {"css", "/* a\nb */ @media screen {", "@media", S::Keyword},
    // Markdown and diffs
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "# Title", S::Section},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "**bold**", S::Strong},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "*it*", S::Emphasis},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "`code`", S::Code},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "-", S::Bullet},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "> quote", S::Quote},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "site", S::String},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "https://x.org", S::Link},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "let x;", S::Code},
    {"md", "# Title\n\nSome **bold** and *it* and `code`.\n\n- item\n> quote\n[site](https://x.org)\n```js\nlet x;\n```\nafter", "after", S::None},
    {"markdown", "snake_case_name and 2 * 3 * 4", "_case_", S::None},
    {"markdown", "snake_case_name and 2 * 3 * 4", "* 3 *", S::None},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "-old", S::Deletion},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "+new", S::Addition},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", "@@ -1 +1 @@", S::Meta},
    {"diff", "--- a/f\n+++ b/f\n@@ -1 +1 @@\n-old\n+new\n same", " same", S::None},
};

// The lines of a text as highlightText() splits them.
QList<QStringView> linesOf(const QString& text)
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
        ASSERT_NE(s.scope, S::None) << what;
        ASSERT_LT(s.scope, S::Count) << what;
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
            << describe(spans, text).toStdString();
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
        for (QStringView line : linesOf(text)) {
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
    EXPECT_EQ(out, (QList<HighlightSpan>{{0, 6, S::Addition}}));
}

TEST(HighlightPaletteTest, EveryScopeHasANameAndThemesStyleTheCommonOnes)
{
    for (int i = 1; i < static_cast<int>(S::Count); ++i) {
        const auto scope = static_cast<S>(i);
        const QString name = highlightScopeName(scope);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_EQ(highlightScopeFromName(name), scope) << name.toStdString();
    }
    for (HighlightTheme theme : {HighlightTheme::Light, HighlightTheme::Dark}) {
        for (S scope : {S::Keyword, S::String, S::Comment, S::Number, S::TitleFunction, S::TitleClass, S::BuiltIn,
                        S::Addition, S::Deletion}) {
            EXPECT_TRUE(highlightStyle(theme, scope).color.isValid()) << highlightScopeName(scope).data();
        }
        // A dotted name without its own row takes its first part's.
        EXPECT_EQ(highlightStyle(theme, u"title.function_"), highlightStyle(theme, u"title"));
        EXPECT_EQ(highlightStyle(theme, u"no-such-scope"), HighlightStyle());
        EXPECT_NE(highlightForeground(theme), highlightBackground(theme));
    }
    EXPECT_NE(highlightStyle(HighlightTheme::Light, S::Keyword), highlightStyle(HighlightTheme::Dark, S::Keyword));
    EXPECT_TRUE(highlightStyle(HighlightTheme::Light, S::Strong).bold);
    EXPECT_TRUE(highlightStyle(HighlightTheme::Dark, S::Emphasis).italic);
}

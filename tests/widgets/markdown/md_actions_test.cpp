// The source mode's formatting commands as pure edits. A value is written with "|" for a
// caret, or "[" and "]" around a selection (base at "[").
#include "core/markdown/md_actions.h"
#include "core/markdown/md_find.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

MdTextValue mdv(QString s)
{
    const int caret = int(s.indexOf(QLatin1Char('|')));
    if (caret >= 0) {
        s.remove(caret, 1);
        return {s, caret, caret};
    }
    const int a = int(s.indexOf(QLatin1Char('[')));
    s.remove(a, 1);
    const int b = int(s.lastIndexOf(QLatin1Char(']')));
    s.remove(b, 1);
    return {s, a, b};
}

QString mdShow(const MdTextValue& v)
{
    QString s = v.text;
    if (v.collapsed())
        return s.insert(v.base, QLatin1Char('|'));
    s.insert(v.end(), v.base < v.extent ? QLatin1Char(']') : QLatin1Char('['));
    s.insert(v.start(), v.base < v.extent ? QLatin1Char('[') : QLatin1Char(']'));
    return s;
}

struct MdEditCase {
    const char* name;
    MdEdit edit;
    const char* before;
    const char* after;
};

TEST(MdActions, EditsFollowTheirRules)
{
    const std::vector<MdEditCase> cases{
        {"bold wraps the caret's word", MdActions::toggleBold(), "say he|llo now", "say **[hello]** now"},
        {"bold again unwraps", MdActions::toggleBold(), "say **[hello]** now", "say [hello] now"},
        {"italic on a bold word unwraps the inner pair", MdActions::toggleItalic(), "**he|llo**", "*[hello]*"},
        {"bold over its own markers wraps again", MdActions::toggleBold(), "[**a**]", "**[**a**]**"},
        {"spaces stay outside the markers", MdActions::toggleBold(), "x[ ab ]y", "x **[ab]** y"},
        {"code between spaces inserts an empty pair", MdActions::toggleCodeInline(), "a | b", "a `|` b"},
        {"an empty pair is removed again", MdActions::toggleCodeInline(), "a `|` b", "a | b"},
        {"underline uses tags", MdActions::toggleUnderline(), "[w]", "<u>[w]</u>"},
        {"bullet turns numbers and tasks into bullets", MdActions::toggleBullet(), "[1. a\n- [ ] b]",
         "[- a\n- b]"},
        {"bullet again removes the markers", MdActions::toggleBullet(), "[- a\n- b]", "[a\nb]"},
        {"quote skips blank lines", MdActions::toggleQuote(), "[a\n\nb]", "[> a\n\n> b]"},
        {"task on an indented line", MdActions::toggleTaskSmart(), "  ab|", "  - [ ] ab|"},
        {"task ticks an open box", MdActions::toggleTaskSmart(), "- [ ] a|", "- [x] a|"},
        {"task clears an X", MdActions::toggleTaskSmart(), "- [X] a|", "- [ ] a|"},
        {"task replaces a number", MdActions::toggleTaskSmart(), "3. a|", "- [ ] a|"},
        {"task on the line after a task ticks it", MdActions::toggleTaskSmart(), "- [ ] a\nb|", "- [x] a\nb|"},
        {"ordered counts per indentation", MdActions::toggleOrdered(), "[a\n  b\nc\n  d]",
         "1. a\n  1. b\n[2. c\n  2. d]"}, // the selection moves by the growth
        {"ordered again removes numbers", MdActions::toggleOrdered(), "[1. a\n  1. b]", "[a\n  b]"},
        {"heading 2 replaces level 1", MdActions::setHeading(2), "# a|", "[## a]"},
        {"heading 2 on level 2 removes it", MdActions::setHeading(2), "## a|", "[a]"},
        {"heading 0 removes a marker", MdActions::setHeading(0), "### a|", "[a]"},
        {"heading keeps a deep indentation", MdActions::setHeading(1), "    a|", "[#     a]"},
        {"fence splits the line", MdActions::insertFence(), "a [b] c", "a \n```\nb\n```\n| c"},
        {"empty fence puts the caret inside", MdActions::insertFence(), "|", "```\n|\n```"},
        {"indent at the line start selects the new spaces", MdActions::indent(), "|ab", "[  ]ab"},
        {"outdent keeps the caret on its character", MdActions::outdent(), "  a|b", "a|b"},
        {"outdent leaves an inner tab", MdActions::outdent(), "a\t|b", "a\t|b"},
        {"fold on a caret selects the placeholder", MdActions::toggleFold(false), "|",
         "<details>\n<summary>Click to expand</summary>\n\n[Enter content here...]\n</details>"},
        {"fold closes an open block", MdActions::toggleFold(false),
         "[<details open>\n<summary>S</summary>\n\nbody\n</details>]",
         "<details>\n<summary>S</summary>[\n\nbody\n]</details>"},
    };
    for (const MdEditCase& c : cases)
        EXPECT_EQ(mdShow(c.edit(mdv(QString::fromUtf8(c.before)))), QString::fromUtf8(c.after)) << c.name;
}

TEST(MdActions, NoSelectionChangesNothingAndUnknownIdsHaveNoEdit)
{
    const MdTextValue none{QStringLiteral("abc"), -1, -1};
    for (const char* id : {"bold", "italic", "strike", "underline", "code", "sup", "sub", "quote", "bullet", "ordered",
                           "task", "fence"}) {
        const MdEdit edit = MdActions::forFormatId(QString::fromLatin1(id));
        ASSERT_TRUE(edit) << id;
        EXPECT_EQ(edit(none), none) << id;
    }
    EXPECT_FALSE(MdActions::forFormatId(QStringLiteral("link")));
}

TEST(MdActions, ListContinuationAfterABreak)
{
    EXPECT_EQ(mdListContinuation(QStringLiteral("  - [x] done")), QStringLiteral("  - [ ] "));
    EXPECT_EQ(mdListContinuation(QStringLiteral("+ item")), QStringLiteral("- "));
    EXPECT_EQ(mdListContinuation(QStringLiteral("9. nine")), QStringLiteral("10. "));
    EXPECT_EQ(mdListContinuation(QStringLiteral("> quote")), QString());
    EXPECT_EQ(mdListContinuation(QString()), QString());
}

TEST(MdFind, MatchesDoNotOverlapAndMarksSkipCode)
{
    EXPECT_EQ(mdFindMatches(QStringLiteral("aaaa"), QStringLiteral("aa")), (QList<int>{0, 2}));
    EXPECT_EQ(mdFindMatches(QStringLiteral("Abc abc"), QStringLiteral("abc")), (QList<int>{4}));
    EXPECT_EQ(mdReplaceAll(QStringLiteral("a.b.c"), QStringLiteral("."), QString()), QStringLiteral("abc"));
    EXPECT_EQ(mdWrapMarkOutsideCode(QStringLiteral("Foo `foo`\n```\nfoo\n```\n(f*)"), QStringLiteral("foo")),
              QStringLiteral("==Foo== `foo`\n```\nfoo\n```\n(f*)"));
    EXPECT_EQ(mdWrapMarkOutsideCode(QStringLiteral("a (f*) b"), QStringLiteral("(f*)")), QStringLiteral("a ==(f*)== b"));
    EXPECT_EQ(mdWrapMarkOutsideCode(QStringLiteral("a b"), QStringLiteral("  ")), QStringLiteral("a b"));
}

} // namespace
} // namespace zn

#include "../ops/ops_fixture.h"
#include "core/editor/completion/wiki_completion.h"
#include "core/editor/ops/raw_link_keys.h"
#include "core/editor/ops/wiki_link_writer.h"

using namespace zn;
using namespace zn::test;

namespace {

AttributedText linkedText(const QString& text, const QString& target, int start, int end)
{
    AttributedText t(text);
    t.addAttribution(std::make_shared<WikiLinkAttribution>(target), start, end);
    return t;
}

const WikiLinkAttribution* wikiLinkAtOffset(const OpsSession& s, const QString& id, int offset)
{
    for (const auto& a : s.text(id)->text().getAllAttributionsAt(offset))
        if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get()))
            return w;
    return nullptr;
}

QString completionCaretString(const OpsSession& s)
{
    const auto& sel = s.composer.selection();
    if (!sel)
        return "none";
    const auto b = sel->base.textOffset();
    const auto e = sel->extent.textOffset();
    return b == e ? QString::number(e) : QStringLiteral("%1-%2").arg(b).arg(e);
}

TEST(WikiTrigger, FindsTheQueryAfterBracketsAndAfterLinkText)
{
    struct Case {
        const char* text;
        int caret;
        bool opens;
        int start;
        const char* query;
    } cases[] = {
        {"see [[alp", 9, true, 4, "alp"},
        {"[[", 2, true, 0, ""},
        {"[[Alpha#In", 10, true, 0, "Alpha#In"},
        {"[[a]b", 5, false, 0, ""},
        {"[[a[b", 5, false, 0, ""},
        {"plain", 5, false, 0, ""},
    };
    for (const auto& c : cases) {
        OpsSession s({p("a", QString::fromLatin1(c.text))});
        s.caret("a", c.caret);
        const auto t = wikiTriggerAt(s.doc, s.composer.selection());
        ASSERT_EQ(t.has_value(), c.opens) << c.text;
        if (t) {
            EXPECT_EQ(t->start, c.start) << c.text;
            EXPECT_EQ(t->query, QString::fromLatin1(c.query)) << c.text;
        }
    }
    // Over 48 characters after "[[" the 50-character window no longer sees them.
    OpsSession longer({p("a", "[[" + QString(49, 'x'))});
    longer.caret("a", 51);
    EXPECT_FALSE(wikiTriggerAt(longer.doc, longer.composer.selection()));
    // "#" right after link text asks for that note's headings, replacing from the link.
    OpsSession after({std::make_shared<ParagraphNode>("a", linkedText("go Alpha#in", "Alpha#Old", 3, 7))});
    after.caret("a", 11);
    const auto t = wikiTriggerAt(after.doc, after.composer.selection());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->start, 3);
    EXPECT_EQ(t->query, "Alpha#in");
    // Inside link text nothing opens.
    after.caret("a", 5);
    EXPECT_FALSE(wikiTriggerAt(after.doc, after.composer.selection()));
}

TEST(WikiCompletions, HeadingAndBlockRows)
{
    const std::vector<NoteBlockInfo> blocks = {{"b1", "Intro text", "heading2", "Intro"},
                                               {"b2", "Some body", "paragraph", ""},
                                               {"b3", "Outro", "heading1", ""}};
    auto rows = buildInlineWikiCompletions(false, blocks, "Alpha", false, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (WikiCompletion{"Alpha#Intro", "Intro", "Alpha \u203A Intro", QString("heading2")}));
    EXPECT_EQ(rows[1].insertText, "Alpha#Outro"); // no heading text: the preview
    EXPECT_EQ(buildInlineWikiCompletions(false, blocks, "Alpha", true, "INT")[0].displayText, "Intro");
    rows = buildInlineWikiCompletions(true, blocks, "Alpha", false, "body");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].insertText, "Alpha#^b2");
    EXPECT_EQ(rows[0].displayText, "Some body");
    const auto q = parseWikiHeadingQuery(" Alpha #^x");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->note, "Alpha");
    EXPECT_TRUE(q->blockMode);
    EXPECT_EQ(q->rest, "x");
}

TEST(WikiLinkWriter, TitleIsPendingUntilTheCaretLeavesThenBecomesLinkText)
{
    OpsSession s({p("a", "go [[alp end")});
    s.caret("a", 8);
    PendingWikiLink pending;
    ASSERT_TRUE(applyWikiCompletion(s.editor, pending, "Alpha", 3, "Alpha"));
    EXPECT_EQ(s.text("a")->text().toPlainText(), "go [[Alpha]] end");
    EXPECT_EQ(completionCaretString(s), "10"); // before "]]"
    pending.maybeFinalize(s.editor);  // still there: waits
    EXPECT_TRUE(pending.isPending());
    s.caret("a", 12);
    pending.maybeFinalize(s.editor);
    EXPECT_FALSE(pending.isPending());
    EXPECT_EQ(s.text("a")->text().toPlainText(), "go Alpha end");
    ASSERT_NE(wikiLinkAtOffset(s, "a", 3), nullptr);
    EXPECT_EQ(wikiLinkAtOffset(s, "a", 3)->target(), "Alpha");
    EXPECT_EQ(wikiLinkAtOffset(s, "a", 8), nullptr);
    EXPECT_EQ(completionCaretString(s), "8"); // right after the link text
}

TEST(WikiLinkWriter, AnAliasTypedIntoAPendingLinkKeepsThePlainText)
{
    OpsSession s({p("a", "[[al")});
    s.caret("a", 4);
    PendingWikiLink pending;
    ASSERT_TRUE(applyWikiCompletion(s.editor, pending, "Alpha", 0, "Alpha"));
    s.editor.execute(std::make_shared<InsertTextRequest>(DocumentPosition::text("a", 7), "|x"));
    s.caret("a", 11);
    pending.maybeFinalize(s.editor);
    EXPECT_EQ(s.text("a")->text().toPlainText(), "[[Alpha|x]]");
    EXPECT_EQ(wikiLinkAtOffset(s, "a", 2), nullptr);
}

TEST(WikiLinkWriter, HeadingRowReplacesUpToTheClosingBrackets)
{
    AttributedText t("x [[Alpha#In]] y");
    t.addAttribution(named("bold"), 15, 15);
    OpsSession s({std::make_shared<ParagraphNode>("a", t)});
    s.caret("a", 12);
    PendingWikiLink pending;
    ASSERT_TRUE(applyWikiCompletion(s.editor, pending, "Alpha#Intro", 2, "Alpha \u203A Intro"));
    EXPECT_EQ(s.text("a")->text().toPlainText(), "x Alpha \u203A Intro y");
    EXPECT_EQ(wikiLinkAtOffset(s, "a", 2)->target(), "Alpha#Intro");
    EXPECT_TRUE(s.has("a", 16, "bold"));
    EXPECT_FALSE(pending.isPending());
    // A blank target writes nothing; an empty text uses the target.
    EXPECT_FALSE(insertWikiLinkCore(s.editor, "x", "a", 0, 0, "  "));
    ASSERT_TRUE(insertWikiLinkCore(s.editor, "", "a", 0, 0, "Beta"));
    EXPECT_TRUE(s.text("a")->text().toPlainText().startsWith("Betax"));
}

TEST(RawLinkKeys, BracketTextMovesAndDeletesAsAUnit)
{
    struct Case {
        const char* key; // L, R, B (Backspace), D (Delete)
        int caret;
        const char* after; // caret offset or "start-end" selection; "-" when not handled
    } cases[] = {
        // "ab[[Alpha]]cd"
        {"R", 2, "4"}, {"R", 3, "4"}, {"R", 5, "-"}, {"R", 9, "11"}, {"L", 11, "9"}, {"L", 4, "2"}, {"L", 3, "2"},
        {"B", 11, "2-11"}, {"D", 2, "2-11"}, {"B", 6, "2-11"}, {"B", 2, "-"}, {"R", 13, "-"},
    };
    for (const auto& c : cases) {
        OpsSession s({p("a", "ab[[Alpha]]cd")});
        s.caret("a", c.caret);
        const QString k = QString::fromLatin1(c.key);
        const bool handled = k == "L" || k == "R" ? rawLinkNavigation(s.editor, k == "R")
                                                  : rawLinkDeletionProtection(s.editor, k == "B");
        const QString expected = QString::fromLatin1(c.after);
        EXPECT_EQ(handled, expected != "-") << c.key << c.caret;
        if (handled) {
            EXPECT_EQ(completionCaretString(s), expected) << c.key << c.caret;
        }
    }
}

TEST(RawLinkKeys, MarkdownLinkKeepsItsTextEditable)
{
    // "[site](addr)": 0 '[', 1-4 site, 5 ']', 6 '(', 7-10 addr, 11 ')'
    struct Case {
        const char* key;
        int caret;
        const char* after;
    } cases[] = {
        {"B", 3, "-"}, {"B", 12, "0-12"}, {"B", 9, "0-12"}, {"R", 5, "12"}, {"L", 12, "6"}, {"D", 0, "0-12"},
    };
    for (const auto& c : cases) {
        OpsSession s({p("a", "[site](addr)")});
        s.caret("a", c.caret);
        const QString k = QString::fromLatin1(c.key);
        const bool handled = k == "L" || k == "R" ? rawLinkNavigation(s.editor, k == "R")
                                                  : rawLinkDeletionProtection(s.editor, k == "B");
        const QString expected = QString::fromLatin1(c.after);
        EXPECT_EQ(handled, expected != "-") << c.key << c.caret;
        if (handled) {
            EXPECT_EQ(completionCaretString(s), expected) << c.key << c.caret;
        }
    }
    // An expanded selection is left to the framework.
    OpsSession s({p("a", "[[A]]")});
    s.select("a", 0, "a", 2);
    EXPECT_FALSE(rawLinkNavigation(s.editor, true));
    EXPECT_FALSE(rawLinkDeletionProtection(s.editor, true));
}

} // namespace

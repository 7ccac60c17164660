#include "codec_test_support.h"

#include "core/editor/codec/paragraph_display_styling.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

const QString kStylingZwsp = QString(QChar(0x200B));

// "id@start-end" per span (links and wiki links with their payload), then the placeholders.
QString describe(const AttributedText& t)
{
    QStringList out;
    for (const auto& s : t.spans().spans()) {
        QString id = s.attribution->id();
        if (auto link = std::dynamic_pointer_cast<const LinkAttribution>(s.attribution))
            id += QLatin1Char(':') + link->url();
        else if (auto wiki = std::dynamic_pointer_cast<const WikiLinkAttribution>(s.attribution))
            id += QLatin1Char(':') + wiki->target();
        out << QStringLiteral("%1@%2-%3").arg(id).arg(s.start).arg(s.end);
    }
    for (const auto& [at, p] : t.placeholders())
        out << QStringLiteral("ph@%1:%2").arg(at).arg(std::static_pointer_cast<const InlineMathPlaceholder>(p)->latex());
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST(ParagraphDisplayStyling, StoredTextBecomesDisplayText)
{
    struct Case {
        const char* name;
        QString stored;
        QString text;
        QString spans;
        bool inFence = false;
    };
    const Case cases[] = {
        {"bold word in a sentence", u"a **bold** word"_qs, u"a \u2061bold\u2061 word"_qs,
         u"inline_code_marker@2-2, bold@3-6, inline_code_marker@7-7"_qs},
        {"single asterisks italic, double bold", u"*it* and **b**"_qs, u"\u2062it\u2062 and \u2061b\u2061"_qs,
         u"inline_code_marker@0-0, italics@1-2, inline_code_marker@3-3, inline_code_marker@9-9, bold@10-10, inline_code_marker@11-11"_qs},
        {"tags in any case, empty superscript", u"<U>x</u> <sup></sup> <SUB>2</SUB>"_qs,
         u"\u2065x\u2065 \uE000\uE000 \uE0012\uE001"_qs,
         u"inline_code_marker@0-0, underline@1-1, inline_code_marker@2-2, inline_code_marker@4-5, inline_code_marker@7-7, subscript@8-8, inline_code_marker@9-9"_qs},
        {"adjacent backticks give markers only", u"a``b `c`"_qs, u"a\u2063\u2063b \u2063c\u2063"_qs,
         u"inline_code_marker@1-2, inline_code_marker@5-5, inline_code@6-6, inline_code_marker@7-7"_qs},
        {"asterisks inside inline code become italics", u"`a*b*c`"_qs, u"\u2063a\u2062b\u2062c\u2063"_qs,
         u"inline_code_marker@0-0, inline_code@1-5, inline_code_marker@2-2, italics@3-3, inline_code_marker@4-4, inline_code_marker@6-6"_qs},
        {"dollar formulas, escaped, double and unclosed", u"x $a^2$ y \\$5 $$ z $open"_qs,
         u"x \uFFFC y \\$5 $$ z $open"_qs, u"ph@2:a^2"_qs},
        {"wiki link with label, trimmed target, embed left alone", u"see [[ Target | label ]] and ![[Embed]]"_qs,
         u"see [[ Target | label ]] and ![[Embed]]"_qs, u"WikiSyntax@4-14, WikiLink:Target@15-21, WikiSyntax@22-23"_qs},
        {"markdown link with balanced parentheses, image left alone", u"[a](u_(v)) ![b](c)"_qs,
         u"[a](u_(v)) ![b](c)"_qs, u"inline_code_marker@0-0, link:u_(v)@1-1, inline_code_marker@2-9"_qs},
        {"bare www address loses its full stop", u"Go www.example.com. now"_qs, u"Go www.example.com. now"_qs,
         u"link:https://www.example.com@3-17"_qs},
        {"no second link inside code or a link", u"`http://x.y` [l](http://a.b)"_qs, u"\u2063http://x.y\u2063 [l](http://a.b)"_qs,
         u"inline_code_marker@0-0, inline_code@1-10, inline_code_marker@11-11, inline_code_marker@13-13, link:http://a.b@14-14, inline_code_marker@15-27"_qs},
        {"legacy formula markers, empty pair ignored", u"\u2066x^2\u2066 and \u2066\u2066"_qs, u"\u2066x^2\u2066 and \u2066\u2066"_qs,
         u"inline_code_marker@0-0, math_inline@1-3, inline_code_marker@4-4"_qs},
        {"ranges after a formula count its placeholder", u"$x$ [[T]]"_qs, u"\uFFFC [[T]]"_qs,
         u"WikiSyntax@2-3, WikiLink:T@4-4, WikiSyntax@5-6, ph@0:x"_qs},
        {"fence keeps the text as typed", u"**x** $y$"_qs, u"**x** $y$"_qs, QString(), true},
        {"line break stops a run", u"**a\nb**"_qs, u"**a\nb**"_qs, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedText t = toDisplayWithStyling(c.stored, c.inFence);
        EXPECT_EQ(t.toPlainText(), c.text);
        EXPECT_EQ(describe(t), c.spans);
        EXPECT_TRUE(t.isConsistent());
    }
}

TEST(ParagraphDisplayStyling, RecognisersToleratesOddText)
{
    // A link over a range that already carries another link is skipped, not thrown.
    AttributedText t = styled(u"http://a.b"_qs, {{std::make_shared<const LinkAttribution>(u"other"_qs), 0, 2}});
    applyPlainUrlAttribution(t);
    EXPECT_EQ(describe(t), u"link:other@0-2"_qs);
    // A lone surrogate neither crashes nor links.
    EXPECT_NO_THROW(toDisplayWithStyling(QString(QChar(0xD800)) + u"**a** http://x"_qs));
    AttributedText empty;
    applyWikiLinkSyntax(empty);
    applyPlainUrlAttribution(empty);
    EXPECT_TRUE(empty.spans().isEmpty());
}

TEST(ParagraphDisplayStyling, RuleAndAtomicParagraphs)
{
    struct Case {
        const char* name;
        NodePtr node;
        bool hr;
        bool atomic;
    };
    const Case cases[] = {
        {"rule block type", para("x", kStylingZwsp, kx("hr")), true, true},
        {"rule attribution", para("x", styled(kRuleText, {{named("hr_line"), 0, 6}})), true, true},
        {"rule text with spaces", para("x", u"  ***  "_qs), true, true},
        {"two hyphens", para("x", u"--"_qs), false, false},
        {"mixed marks", para("x", u"-*-"_qs), false, false},
        {"caret text only", para("x", kStylingZwsp), false, false},
        {"canvas", para("x", kStylingZwsp, kx("canvas")), false, true},
        {"code block", para("x", u"int x;"_qs, kx("code_block")), false, true},
        {"caption", para("x", u"cap"_qs, kx("image_caption")), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& p = static_cast<const ParagraphNode&>(*c.node);
        EXPECT_EQ(isHrNode(p), c.hr);
        EXPECT_EQ(isAtomicParagraphNode(p), c.atomic);
    }
}

namespace {

class SetParagraphText : public ::testing::Test {
protected:
    void load(std::vector<NodePtr> nodes)
    {
        nodes.push_back(std::make_shared<NoteFooterNode>());
        doc = MutableDocument(nodes);
    }
    const ParagraphNode& p(const QString& id = u"p"_qs) { return static_cast<const ParagraphNode&>(*doc.nodeById(id)); }
    void set(const QString& s, SetParagraphTextOptions options = {}) { setParagraphText(host, p(), s, options); }
    QStringList ids() const
    {
        QStringList out;
        for (const auto& n : doc.nodes())
            out << n->id();
        return out;
    }
    DocumentSelection caret(const QString& id, int offset) { return DocumentSelection::collapsed(DocumentPosition::text(id, offset)); }
    // Metadata as a paragraph holds it (with its default block type).
    static NodeMetadata paraMd(const NodeMetadata& md) { return ParagraphNode(u"x"_qs, {}, md).metadata(); }
    static SetParagraphTextOptions with(const std::function<void(SetParagraphTextOptions&)>& change)
    {
        SetParagraphTextOptions o;
        change(o);
        return o;
    }

    MutableDocument doc;
    DocumentComposer composer;
    QStringList snapshots, drafts;
    int rebuilds = 0;
    bool restoring = false;
    bool mounted = true;
    std::vector<std::function<void()>> frames;
    ParagraphTextHost host{doc,
                           composer,
                           [this](const QString& r) { snapshots << r; },
                           [this] { return restoring; },
                           [this] { ++rebuilds; },
                           [this](const QString& r) { drafts << r; },
                           [this](std::function<void()> f) { frames.push_back(std::move(f)); },
                           [this] { return mounted; },
                           [] { return u"new"_qs; }};
};

} // namespace

TEST_F(SetParagraphText, RuleTextBecomesARuleWithACaretParagraph)
{
    load({para("p", u"old"_qs, NodeMetadata{{"textAlign", "center"}})});
    set(u" --- "_qs);
    EXPECT_EQ(ids(), (QStringList{u"p"_qs, u"new"_qs, kVirtualFooterId}));
    EXPECT_EQ(p().text(), styled(kRuleText, {{named("hr_line"), 0, 6}}));
    EXPECT_EQ(p().metadata(), paraMd(NodeMetadata{{"textAlign", "center"}, {"kxBlockType", "hr"}}));
    EXPECT_EQ(p(u"new"_qs).text().toPlainText(), kStylingZwsp);
    EXPECT_EQ(composer.selection(), caret(u"new"_qs, 0));
    EXPECT_EQ(rebuilds, 1);

    // With a paragraph after it, no caret paragraph is added.
    load({para("p", u"old"_qs), para("q", u"next"_qs)});
    set(u"***"_qs);
    EXPECT_EQ(ids(), (QStringList{u"p"_qs, u"q"_qs, kVirtualFooterId}));
    EXPECT_EQ(composer.selection(), caret(u"q"_qs, 0));

    // Not in a fence, not when block conversion is off.
    load({para("p", styled(u"x"_qs, {{named("code_block"), 0, 0}}))});
    set(u"---"_qs);
    EXPECT_EQ(p().text(), styled(u"---"_qs, {{named("code_block"), 0, 2}}));
    load({para("p", u"old"_qs)});
    set(u"---"_qs, with([](auto& o) { o.allowBlockAutoConvert = false; }));
    EXPECT_EQ(p().text(), AttributedText(u"---"_qs));
    EXPECT_EQ(ids().size(), 2);
}

TEST_F(SetParagraphText, BlockFormulaMovesTheCaretAndEmitsTheDraft)
{
    load({para("p", u"old"_qs, NodeMetadata{{"textAlign", "center"}}), para("m", u"x"_qs, blockType("math_block"))});
    set(u"  $$ E=mc^2 $$ "_qs);
    EXPECT_EQ(ids(), (QStringList{u"p"_qs, u"new"_qs, u"m"_qs, kVirtualFooterId}));
    EXPECT_EQ(p().text(), AttributedText(u"E=mc^2"_qs));
    EXPECT_EQ(p().metadata(), blockType("math_block", {{"kxBlockType", "math_block"}}));
    EXPECT_EQ(composer.selection(), caret(u"new"_qs, 0));
    EXPECT_EQ(drafts, QStringList{u"pasteBlockMath"_qs});
}

TEST_F(SetParagraphText, PrefixesHeadingsAndFences)
{
    struct Case {
        const char* name;
        AttributedText old;
        NodeMetadata oldMd;
        QString s;
        AttributedText text;
        NodeMetadata md;
    };
    const Case cases[] = {
        {"quote prefix", AttributedText(), {}, u"> quoted"_qs, AttributedText(u"quoted"_qs), blockType("blockquote")},
        {"quote prefix on a quote stays", AttributedText(u"q"_qs), blockType("blockquote"), u"> q"_qs,
         AttributedText(u"> q"_qs), blockType("blockquote")},
        {"heading prefix", AttributedText(), {}, u"## Title"_qs, styled(u"Title"_qs, {{named("h2_body"), 0, 4}}),
         NodeMetadata{{"kxHeadingLevel", 2}}},
        {"full-width heading mark, empty rest", AttributedText(), {}, u"\uFF03 "_qs,
         styled(kStylingZwsp, {{named("h1_body"), 0, 0}}), NodeMetadata{{"kxHeadingLevel", 1}}},
        {"seven marks are not a heading", AttributedText(), {}, u"####### x"_qs, AttributedText(u"####### x"_qs), {}},
        {"heading kept without a prefix", styled(u"old"_qs, {{named("h3_body"), 0, 2}}), {}, u"new **b**"_qs,
         styled(u"new \u2061b\u2061"_qs, {{named("h3_body"), 0, 6}, {named("inline_code_marker"), 4, 4},
                                        {named("bold"), 5, 5}, {named("inline_code_marker"), 6, 6}}), {}},
        {"fence line stays a fence", styled(u"```"_qs, {{named("code_block"), 0, 2}}), {}, u"```"_qs,
         styled(u"```"_qs, {{named("code_block"), 0, 2}, {named("code_fence_marker"), 0, 2}}), {}},
        {"formula block keeps its markup", AttributedText(u"$$"_qs), {}, u"# **x**"_qs,
         styled(u"# **x**"_qs, {{named("latex_block"), 0, 6}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load({para("p", c.old, c.oldMd)});
        set(c.s);
        EXPECT_EQ(p().text(), c.text);
        EXPECT_EQ(p().metadata(), paraMd(c.md));
        EXPECT_EQ(ids().size(), 2);
    }
}

TEST_F(SetParagraphText, SelectionHistoryAndFrames)
{
    // An explicit selection moves by the removed prefix, clamped to the new text.
    load({para("p", u"old"_qs), para("q", u"other"_qs)});
    set(u">  quoted"_qs, with([](auto& o) {
            o.explicitSelectionAfterEdit =
                DocumentSelection{DocumentPosition::text(u"p"_qs, 9, TextAffinity::upstream), DocumentPosition::text(u"p"_qs, 1)};
        }));
    EXPECT_EQ(composer.selection(), (DocumentSelection{DocumentPosition::text(u"p"_qs, 6), DocumentPosition::text(u"p"_qs, 0)}));
    EXPECT_TRUE(frames.empty());

    // Otherwise the old selection comes back after the next frame, clamped, while mounted.
    load({para("p", u"a long old text"_qs), para("q", u"other"_qs)});
    composer.setSelectionWithReason(DocumentSelection{DocumentPosition::text(u"q"_qs, 2), DocumentPosition::text(u"p"_qs, 12)});
    set(u"abc"_qs);
    ASSERT_EQ(frames.size(), 1u);
    composer.clearSelection();
    frames[0]();
    EXPECT_EQ(composer.selection(), (DocumentSelection{DocumentPosition::text(u"q"_qs, 2), DocumentPosition::text(u"p"_qs, 3)}));
    composer.clearSelection();
    mounted = false;
    frames[0]();
    EXPECT_FALSE(composer.selection());
    frames.clear();
    set(u"x"_qs, with([](auto& o) { o.suppressCaretRestoreOnce = true; }));
    EXPECT_TRUE(frames.empty());

    // History is recorded only when asked and not while restoring.
    snapshots.clear();
    set(u"y"_qs, with([](auto& o) { o.recordHistory = true; }));
    restoring = true;
    set(u"z"_qs, with([](auto& o) { o.recordHistory = true; }));
    set(u"w"_qs);
    EXPECT_EQ(snapshots, QStringList{u"_setParagraphText"_qs});

    // The paragraph must be in the document.
    auto stray = std::make_shared<ParagraphNode>(u"gone"_qs, AttributedText(u"x"_qs));
    EXPECT_THROW(setParagraphText(host, *stray, u"y"_qs), std::invalid_argument);
}

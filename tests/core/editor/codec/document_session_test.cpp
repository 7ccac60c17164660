#include "codec_test_support.h"

#include "core/editor/codec/document_session.h"
#include "core/editor/codec/draft_probes.h"
#include "core/editor/codec/reload_selection_anchor.h"
#include "core/editor/default_edit_commands.h"
#include "utils/text_stats.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

struct Session {
    ManualClock clock;
    std::vector<std::string> drafts;
    QStringList markdowns;
    std::vector<int> counts;
    DocumentSession session;

    explicit Session(bool forceInitialDraft = true, const QString& title = {})
        : session(DocumentSessionConfig{.header = std::make_shared<NoteHeaderNode>(),
                                        .footer = std::make_shared<NoteFooterNode>(),
                                        .firstLineIndent = false,
                                        .forceInitialDraftEmit = forceInitialDraft,
                                        .chineseUi = false,
                                        .noteTitle = title,
                                        .onDraftPayloadChanged = [this](const DraftPayload& p) { drafts.push_back(p.json); },
                                        .onMarkdownChanged = [this](const QString& md) { markdowns << md; },
                                        .onWordCountChanged = [this](int words) { counts.push_back(words); }},
                  clock, clock)
    {
    }

    QStringList texts()
    {
        QStringList out;
        for (const auto& n : session.document().nodes())
            if (auto t = dynamic_cast<const TextNode*>(n.get()))
                out << t->text().toPlainText();
            else
                out << n->nodeType();
        return out;
    }
    void type(const QString& text)
    {
        const auto sel = session.composer().selection();
        session.editor().execute(makeRequest<InsertTextRequest>(sel->extent, text, AttributionSet{}));
        session.noteEdit();
    }
};

const QString kZwsp = QString(QChar(0x200B));

QString sessionTextOf(const MutableDocument& doc, const QString& id)
{
    auto n = doc.nodeAs<TextNode>(id);
    return n ? n->text().toPlainText() : QStringLiteral("<none>");
}

DocumentSelection caretAt(const QString& id, int offset) { return DocumentSelection::collapsed(DocumentPosition::text(id, offset)); }

QString linesOf(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(DocumentSession, LargeDocumentsAreBuiltAfterThePlaceholder)
{
    {
        Session s;
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 200; ++i)
            nodes.push_back(para(QStringLiteral("p%1").arg(i), QStringLiteral("x")));
        s.session.buildFromNodes(nodes);
        EXPECT_FALSE(s.session.isLoading()); // exactly 200: at once
        nodes.push_back(para(QStringLiteral("p200"), QStringLiteral("x")));
        s.session.buildFromNodes(nodes);
        EXPECT_TRUE(s.session.isLoading());
        EXPECT_EQ(s.session.document().nodeCount(), 1);
        s.clock.advance(DocumentSession::kPlaceholderDelayMs);
        EXPECT_FALSE(s.session.isLoading());
        EXPECT_GT(s.session.document().nodeCount(), 201);
    }
    {
        Session s;
        QString md = QString(4999, QLatin1Char('a'));
        s.session.buildFromMarkdown(md);
        EXPECT_FALSE(s.session.isLoading());
        md += QLatin1Char('a');
        s.session.buildFromMarkdown(md);
        ASSERT_TRUE(s.session.isLoading());
        EXPECT_EQ(s.texts(), QStringList{QStringLiteral("Loading document (4.9 KB)...")});
        EXPECT_TRUE(s.session.echoGuard().hasMark());
        // A newer build abandons the pending one.
        s.session.buildFromMarkdown(QStringLiteral("small"));
        s.clock.advance(DocumentSession::kPlaceholderDelayMs);
        EXPECT_EQ(s.texts()[1], QStringLiteral("small"));
    }
    {
        // The host asked for the initial draft of a large note: it comes once the note is built.
        Session s;
        s.session.buildFromMarkdown(linesOf(800));
        s.clock.advance(DocumentSession::kPlaceholderDelayMs);
        ASSERT_EQ(s.drafts.size(), 1u);
        EXPECT_NE(s.drafts[0].find("line 799"), std::string::npos);
    }
}

TEST(DocumentSession, DraftTickDefersWhileTypingAndForcesAfterThreeSeconds)
{
    Session s;
    s.session.buildFromMarkdown(QStringLiteral("hello"));
    s.session.setFocused(true);
    s.clock.advance(1000);
    EXPECT_TRUE(s.drafts.empty()); // nothing changed

    s.type(QStringLiteral("a"));
    s.clock.advance(120); // never exported yet: the first change goes out at once
    ASSERT_EQ(s.drafts.size(), 1u);
    s.clock.advance(3000);
    s.type(QStringLiteral("c"));
    s.clock.advance(120); // typing: deferred
    EXPECT_EQ(s.drafts.size(), 1u);
    s.clock.advance(400); // a pause: exported
    ASSERT_EQ(s.drafts.size(), 2u);
    EXPECT_NE(s.drafts[1].find("achello"), std::string::npos);

    // Typing without a pause still exports every 3 s.
    const size_t before = s.drafts.size();
    for (int i = 0; i < 40; ++i) {
        s.type(QStringLiteral("b"));
        s.clock.advance(100);
    }
    EXPECT_GE(s.drafts.size() - before, 1u);
    EXPECT_LE(s.drafts.size() - before, 2u);
}

TEST(DocumentSession, MarkdownFromOutside)
{
    Session s;
    s.session.buildFromMarkdown(QStringLiteral("first\n") + kZwsp + QStringLiteral("\nlast"));
    // The caret in the empty line: the inserted nodes take its place.
    const QString emptyId = s.session.document().nodeAt(2)->id();
    s.session.composer().setSelectionWithReason(caretAt(emptyId, 0));
    s.session.insertMarkdownAtCursor(QStringLiteral("# T\n- item"));
    EXPECT_EQ(s.texts(), (QStringList{"noteHeader", "first", "T", "item", "last", "noteFooter"}));
    EXPECT_EQ(s.markdowns.size(), 1);
    EXPECT_EQ(s.drafts.size(), 1u);
    EXPECT_NE(s.drafts.back().find("\"_raw_md\""), std::string::npos);

    // After the last node: an empty line follows the inserted nodes.
    const QString lastId = s.session.document().nodeAt(4)->id();
    s.session.composer().setSelectionWithReason(caretAt(lastId, 2));
    s.session.insertMarkdownAtCursor(QStringLiteral("tail"));
    EXPECT_EQ(s.texts().mid(4), (QStringList{"last", "tail", kZwsp, "noteFooter"}));

    // No selection: appended, always with an empty line after.
    s.session.composer().clearSelection();
    s.session.appendMarkdownAtEnd(QStringLiteral("end"));
    EXPECT_EQ(s.texts().mid(6), (QStringList{kZwsp, "end", kZwsp, "noteFooter"}));

    // Replace all: the history survives with the document before it last, no redo, and the
    // given text is reported as it is.
    s.clock.advance(1000);
    const int undoBefore = s.session.history().undoCount();
    s.session.replaceAllMarkdown(QStringLiteral("new  text"));
    EXPECT_EQ(s.markdowns.last(), QStringLiteral("new  text"));
    EXPECT_EQ(s.session.history().undoCount(), undoBefore + 1);
    EXPECT_EQ(s.session.history().redoCount(), 0);
    s.session.history().undo();
    EXPECT_EQ(s.texts().mid(6), (QStringList{kZwsp, "end", kZwsp, "noteFooter"}));
}

TEST(ReloadAnchor, ResolvesSelectionAfterReload)
{
    MutableDocument doc({std::make_shared<NoteHeaderNode>(), para("a", QStringLiteral("short")), para("b", QStringLiteral("text")),
                         std::make_shared<ImageNode>("img", QStringLiteral("att://x")), std::make_shared<NoteFooterNode>()});
    const auto kept = resolveReloadSelection(doc, 0, DocumentSelection{DocumentPosition::text("a", 1), DocumentPosition::text("b", 99)});
    EXPECT_EQ(kept, (DocumentSelection{DocumentPosition::text("a", 1), DocumentPosition::text("b", 4)}));
    EXPECT_EQ(resolveReloadSelection(doc, 5, DocumentSelection::collapsed(DocumentPosition::text("gone", 1))),
              DocumentSelection::collapsed(DocumentPosition::upstream("img")));
    EXPECT_EQ(resolveReloadSelection(doc, 0, DocumentSelection::collapsed(DocumentPosition::text("img", 3))),
              DocumentSelection::collapsed(DocumentPosition::upstream("img")));
    EXPECT_FALSE(resolveReloadSelection(doc, -1, std::nullopt));
    EXPECT_EQ(captureReloadAnchor(doc, DocumentSelection::collapsed(DocumentPosition::text("b", 0)), true).caretBlockIndex, 1);
}

TEST(ReloadAnchor, EchoGuardAndNormalisation)
{
    const QString z = QString(QChar(0x200B));
    EXPECT_EQ(normalizeMarkdownForLoopGuard(QStringLiteral("a\r\nb\n\n\n")), normalizeMarkdownForLoopGuard(QStringLiteral("a\nb")));
    EXPECT_EQ(normalizeMarkdownForLoopGuard(z + QStringLiteral("\n<ZWSP>\n| a |  \t")), QStringLiteral("\n\n| a |\n"));
    EXPECT_EQ(normalizeMarkdownForLoopGuard(QStringLiteral("```\n") + z + QStringLiteral("\n| a |  \n~~~")),
              QStringLiteral("```\n") + z + QStringLiteral("\n| a |  \n~~~\n"));
    EXPECT_EQ(normalizeMarkdownForLoopGuard(QStringLiteral("  ") + z), QStringLiteral("  ") + z + QStringLiteral("\n"));
    EXPECT_EQ(normalizeMarkdownForLoopGuard(QString()), QStringLiteral("\n"));

    ManualClock clock;
    ExternalEchoGuard guard(clock);
    guard.mark(QStringLiteral("a\n"));
    EXPECT_FALSE(guard.isOwnEcho(QStringLiteral("b")));
    EXPECT_TRUE(guard.isOwnEcho(QStringLiteral("a\r\n\n")));
    EXPECT_FALSE(guard.isOwnEcho(QStringLiteral("a"))); // consumed
    guard.mark(QStringLiteral("a"));
    clock.advance(ExternalEchoGuard::kWindowMs);
    EXPECT_FALSE(guard.isOwnEcho(QStringLiteral("a")));
    EXPECT_FALSE(guard.hasMark());
}

TEST(DraftProbes, DraftsAndMarkdown)
{
    EXPECT_FALSE(extractMarkdownFromDraftJson(R"({"payload_kind":"markdown_cache","markdown":5})"));
    EXPECT_EQ(extractMarkdownFromDraftJson(R"({"payload_kind":"markdown_cache","markdown":"m"})"), QStringLiteral("m"));
    const std::string twoRaw = R"({"payload_kind":"blocks_v1_sub","doc":{"blocks":{)"
                               R"("a":{"type":"raw","content":{"raw_kind":"html","raw":"x"}},)"
                               R"("b":{"type":"raw","content":{"raw_kind":"markdown","raw":"md"}}}}})";
    EXPECT_EQ(extractMarkdownFromDraftJson(twoRaw), QStringLiteral("md"));
    EXPECT_FALSE(hasStructuredBlocksInDraft(twoRaw));
    EXPECT_TRUE(hasStructuredBlocksInDraft(std::string(R"({"payload_kind":"blocks_v1_sub","doc":{"blocks":{"a":{"type":"paragraph"}}}})")));
    EXPECT_FALSE(isBlocksV1SubDraft(std::string("not json")));

    EXPECT_TRUE(mdHasHrOutsideFrontYaml(QStringLiteral("---\ntitle: a\n---\n\n***")));
    EXPECT_FALSE(mdHasHrOutsideFrontYaml(QStringLiteral("---\ntitle: a\n---\ntext")));
    EXPECT_TRUE(mdHasHrOutsideFrontYaml(QStringLiteral("---\ntitle: a")));
    EXPECT_FALSE(mdHasCollapsibleOutsideFrontYaml(QStringLiteral("---\n<details>\n---\n")));
    EXPECT_TRUE(mdHasCollapsibleOutsideFrontYaml(QStringLiteral("---\n<details>\n---\n  <details open>")));
}

TEST(DocumentSession, TypedShortcutsOnceTheChangeSettled)
{
    struct Case {
        const char* before;   // the paragraph's text, caret at its end
        const char* typed;    // typed at the caret
        const char* after;    // the paragraph's text afterwards
        int headingLevel;     // 0: none
        bool quote;
        int caret;            // -1: not checked
    };
    const Case cases[] = {
        {"", "## ", "\u200B", 2, false, 0},
        {"\uFF03", " Title", "Title", 1, false, 5},
        {"####### x", "y", "####### xy", 0, false, -1},
        {"#", "x", "#x", 0, false, -1},
        {"", "> quote", "quote", 0, true, 5},
        {"", "   >> a", "a", 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Session s;
        s.session.buildFromMarkdown(QString::fromUtf8(c.before).isEmpty() ? QStringLiteral("\u200B") : QString::fromUtf8(c.before));
        const NodePtr first = s.session.document().nodeAt(1);
        const int end = dynamic_cast<const TextNode&>(*first).text().length();
        s.session.composer().setSelectionWithReason(caretAt(first->id(), QString::fromUtf8(c.before).isEmpty() ? 0 : end));
        s.type(QString::fromUtf8(c.typed));
        s.clock.advance(1);
        const auto p = s.session.document().nodeAs<ParagraphNode>(first->id());
        ASSERT_TRUE(p);
        EXPECT_EQ(QString(p->text().toPlainText()).remove(QChar(0x200B)), QString::fromUtf8(c.after).remove(QChar(0x200B)));
        EXPECT_EQ(p->metadataValue(QStringLiteral("kxHeadingLevel")).toInt(), c.headingLevel);
        const auto bt = p->metadata().attribution(QStringLiteral("blockType"));
        EXPECT_EQ(bt && bt->id() == QLatin1String("blockquote"), c.quote);
        if (c.caret >= 0) {
            EXPECT_EQ(s.session.composer().selection(), caretAt(first->id(), c.caret));
        }
    }
}

TEST(DocumentSession, RuleAndLinkShortcutsWhileTyping)
{
    Session s;
    s.session.buildFromMarkdown(QStringLiteral("--\nnext"));
    const QString id = s.session.document().nodeAt(1)->id();
    s.session.composer().setSelectionWithReason(caretAt(id, 2));
    s.type(QStringLiteral("-"));
    s.clock.advance(1);
    EXPECT_EQ(s.session.document().nodeById(id)->metadata().string(QStringLiteral("kxBlockType")), QStringLiteral("hr"));
    ASSERT_FALSE(s.drafts.empty());
    EXPECT_NE(s.session.composer().selection()->extent.nodeId, id);

    // Typed link syntax becomes a link once complete; the caret stays after it.
    s.clock.advance(1000);
    const QString nextId = s.session.document().nodeAt(2)->id();
    s.session.composer().setSelectionWithReason(caretAt(nextId, 4));
    s.type(QStringLiteral(" [x](u)"));
    s.clock.advance(1);
    EXPECT_EQ(sessionTextOf(s.session.document(), nextId), QStringLiteral("next x"));
    EXPECT_EQ(s.session.composer().selection(), caretAt(nextId, 6));
    EXPECT_TRUE(s.session.legacyLinksNormalized());

    // Undoing the rule conversion gives back the typed line, which is not converted again.
    s.clock.advance(1000);
    for (int i = 0; i < 5 && s.session.document().nodeById(id)->metadata().string(QStringLiteral("kxBlockType")) == QLatin1String("hr"); ++i) {
        ASSERT_TRUE(s.session.history().undo());
        s.clock.advance(1);
    }
    EXPECT_EQ(sessionTextOf(s.session.document(), id), QStringLiteral("---"));
    s.clock.advance(1000);
    EXPECT_EQ(sessionTextOf(s.session.document(), id), QStringLiteral("---"));
}

TEST(DocumentSession, LegacyLinksOfEveryParagraphOnOpen)
{
    Session s;
    s.session.buildFromMarkdown(QStringLiteral("# [a](b)\nsee [x](https://e.org)\n```\n[c](d)\n```"));
    const QStringList before = s.texts();
    EXPECT_FALSE(s.session.legacyLinksNormalized());
    EXPECT_TRUE(s.session.normalizeLegacyLinksOnOpen());
    EXPECT_TRUE(s.session.legacyLinksNormalized());
    QStringList expected = before;
    expected[2] = QStringLiteral("see x");
    EXPECT_EQ(s.texts(), expected); // the heading and the code keep their text
    EXPECT_FALSE(s.session.normalizeLegacyLinksOnOpen());
}

TEST(DocumentSession, InitialDraftOnlyWhenTheStoredOneFallsShort)
{
    const std::string blocks = R"({"payload_kind":"blocks_v1_sub","doc":{"root":["a"],"blocks":{"a":{"type":"paragraph","content":{"text":"x"}}}}})";
    const std::string rawOnly = R"({"payload_kind":"blocks_v1_sub","doc":{"root":["r"],"blocks":{"r":{"type":"raw","content":{"raw_kind":"markdown","raw":"x"}}}}})";
    struct Case {
        const char* name;
        bool force;
        std::optional<std::string> stored;
        bool linkText; // the note holds legacy link text converted on open
        bool emits;
    };
    const Case cases[] = {
        {"nothing stored", false, std::nullopt, false, false},
        {"nothing stored, forced", true, std::nullopt, false, true},
        {"a blocks draft", false, blocks, false, false},
        {"a blocks draft, links converted", false, blocks, true, true},
        {"only raw Markdown", false, rawOnly, false, true},
        {"a Markdown cache", false, std::string(R"({"payload_kind":"markdown_cache","markdown":"x"})"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.force);
        s.session.buildFromMarkdown(c.linkText ? QStringLiteral("see [x](https://e.org)") : QStringLiteral("plain"));
        s.session.normalizeLegacyLinksOnOpen();
        EXPECT_EQ(s.session.emitInitialDraft(c.stored), c.emits);
        EXPECT_EQ(s.drafts.size(), c.emits ? 1u : 0u);
        if (c.emits) {
            EXPECT_NE(s.drafts[0].find("\"_raw_md\""), std::string::npos);
            EXPECT_FALSE(s.session.emitInitialDraft(c.stored)); // once
        }
    }
    // Not while a long note loads: the placeholder is no draft of it.
    Session s(true);
    s.session.buildFromMarkdown(linesOf(800));
    EXPECT_FALSE(s.session.emitInitialDraft(blocks));
    s.session.emitDraftNow(QStringLiteral("test"));
    EXPECT_TRUE(s.drafts.empty());
}

TEST(DocumentSession, ConfirmedLocalImagesBecomeAttachmentsInOneDraft)
{
    Session s;
    s.session.initWithNodes({std::make_shared<ImageNode>("img1", QStringLiteral("/home/u/a.png")),
                             std::make_shared<ImageNode>("img2", QStringLiteral("/home/u/b.png")), para("p", QStringLiteral("text"))});
    EXPECT_EQ(s.session.applyImportedLocalImages({}), 0);
    EXPECT_TRUE(s.drafts.empty());

    const int changed = s.session.applyImportedLocalImages(
        {{QStringLiteral("img1"), QStringLiteral("![](att://r1) ")}, {QStringLiteral("img2"), std::nullopt}, {QStringLiteral("p"), QStringLiteral("att://r2")}});
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(s.drafts.size(), 1u);
    EXPECT_NE(s.drafts[0].find(R"("resource_id":"r1")"), std::string::npos);
    EXPECT_NE(s.drafts[0].find("/home/u/b.png"), std::string::npos); // failed import: left as it was
    EXPECT_FALSE(s.session.draftDirty());
    EXPECT_TRUE(s.session.markdownStale());
    EXPECT_TRUE(s.session.lastMarkdown().isEmpty()); // the next Markdown export is never skipped as unchanged
}

TEST(DocumentSession, ReloadFromOutsideRebuildsWithNewViewKeys)
{
    Session s;
    s.session.buildFromMarkdown(QStringLiteral("old"));
    const int epoch = s.session.subtreeEpoch();
    const QString editorKey = s.session.editorKey();
    s.type(QStringLiteral("x"));

    s.session.reloadFromMarkdown(QStringLiteral("new\ntext"));
    EXPECT_FALSE(s.session.reloadInProgress());
    EXPECT_EQ(s.texts(), (QStringList{"noteHeader", "new", "text", "noteFooter"}));
    EXPECT_EQ(s.session.subtreeEpoch(), epoch + 1);
    EXPECT_NE(s.session.editorKey(), editorKey);
    EXPECT_NE(s.session.layoutKey(), s.session.editorKey());
    EXPECT_EQ(s.session.lastMarkdown(), QStringLiteral("new\ntext"));
    EXPECT_EQ(s.session.history().undoCount(), 1); // the history starts anew from the reloaded note
    EXPECT_TRUE(s.session.lastDraftJson().empty());

    // A long note: nothing goes out until the new document is built, and an older reload
    // still parsing is dropped.
    const size_t drafts = s.drafts.size();
    s.session.reloadFromMarkdown(linesOf(700));
    s.session.reloadFromMarkdown(linesOf(800));
    EXPECT_TRUE(s.session.reloadInProgress());
    EXPECT_EQ(s.session.subtreeEpoch(), epoch + 3); // two placeholders
    s.session.emitDraftNow(QStringLiteral("during_reload"));
    s.session.onTick();
    EXPECT_EQ(s.drafts.size(), drafts);
    s.clock.advance(DocumentSession::kPlaceholderDelayMs);
    EXPECT_FALSE(s.session.reloadInProgress());
    EXPECT_EQ(s.session.document().nodeCount(), 802);
    EXPECT_EQ(s.session.subtreeEpoch(), epoch + 4);
    for (size_t i = drafts; i < s.drafts.size(); ++i)
        EXPECT_EQ(s.drafts[i].find("Loading document"), std::string::npos);
}

TEST(DocumentSession, LivePlainTextAndWordCount)
{
    Session s(true, QStringLiteral("My note"));
    KXTableNode::Grid grid = {{AttributedText(QStringLiteral("c1")), AttributedText()}, {AttributedText(QStringLiteral("c3")), AttributedText(QStringLiteral("c4"))}};
    OrderedJson board = {{"nodes", {{{"text", "card"}, {"label", 5}, {"target_title", "Linked"}}, "junk"}}, {"edges", {{{"label", "edge"}}}}};
    s.session.initWithNodes({
        para("p", QStringLiteral("first line")),
        std::make_shared<KXTableNode>(grid, "t"),
        std::make_shared<KXCollapsibleBlockNode>(AttributedText(QStringLiteral("body")), "c", true, AttributedText(QStringLiteral("Title"))),
        para("board", kZwsp, kx("canvas", {{"canvasData", jsonToVariant(board)}})),
        ListItemNode::unordered("l", AttributedText(QStringLiteral("item"))),
        std::make_shared<TaskNode>("task", AttributedText(QStringLiteral("todo")), false),
        std::make_shared<ImageNode>("img", QStringLiteral("att://r")),
    });
    EXPECT_EQ(s.session.computeLivePlainText(),
              QStringLiteral("My note\n\nfirst linec1\nc3\nc4\nTitle\nbody\ncard\nLinked\nedge\n\nitem\ntodo\n") + kZwsp);
    const int words = s.session.wordCount();
    EXPECT_EQ(words, countWords(s.session.computeLivePlainText()));
    ASSERT_FALSE(s.counts.empty());
    EXPECT_EQ(s.counts.back(), words);

    // Typing reaches the count once the draft went out; a title change at once.
    s.session.composer().setSelectionWithReason(caretAt(QStringLiteral("p"), 10));
    s.type(QStringLiteral(" more words"));
    s.clock.advance(3000);
    EXPECT_EQ(s.session.wordCount(), words + 2);
    s.session.setNoteTitle(QString());
    EXPECT_EQ(s.session.wordCount(), words);
    EXPECT_EQ(s.counts.back(), words);
}

TEST(DocumentSession, TypedTextContinuesLinksFormulasAndHeadings)
{
    const auto link = std::make_shared<const LinkAttribution>(QStringLiteral("https://a.org"));
    const auto other = std::make_shared<const LinkAttribution>(QStringLiteral("https://b.org"));
    const AttributionPtr math = named("math_inline");
    struct Case {
        const char* name;
        NodePtr paragraph; // id "p"
        int caret;
        const char* typed;
        AttributionPtr expected; // must cover the whole text afterwards, or
        int coveredEnd;          // the end it must reach from 0 (-1: the typed character stays outside)
    };
    const Case cases[] = {
        {"inside a link", para("p", styled(QStringLiteral("abcd"), {{link, 0, 3}})), 2, "Z", link, 4},
        {"between two links", para("p", styled(QStringLiteral("abcd"), {{link, 0, 1}, {other, 2, 3}})), 2, "Z", link, 1},
        {"after a formula", para("p", styled(QStringLiteral("x+y"), {{math, 0, 2}})), 3, "2", math, 3},
        {"a space after a formula", para("p", styled(QStringLiteral("x+y"), {{math, 0, 2}})), 3, " ", math, 2},
        {"end of a heading", para("p", styled(QStringLiteral("Title"), {{named("h2_body"), 0, 4}}), NodeMetadata{{"kxHeadingLevel", 2}}), 5, "s",
         named("h2_body"), 5},
        {"a heading known by its level", para("p", QStringLiteral("abc"), NodeMetadata{{"kxHeadingLevel", 3}}), 3, "d", named("h3_body"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.session.initWithNodes({c.paragraph});
        s.session.composer().setSelectionWithReason(caretAt(QStringLiteral("p"), c.caret));
        s.type(QString::fromLatin1(c.typed));
        s.clock.advance(1);
        const auto p = s.session.document().nodeAs<ParagraphNode>(QStringLiteral("p"));
        ASSERT_TRUE(p);
        const auto spans = p->text().spans().getAttributionSpans(c.expected);
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().start, 0);
        EXPECT_EQ(spans.front().end, c.coveredEnd);
        EXPECT_EQ(s.session.composer().selection(), caretAt(QStringLiteral("p"), c.caret + 1));
    }
}

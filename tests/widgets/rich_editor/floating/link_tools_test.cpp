#include "core/links/link_opener.h"
#include "floating_test_host.h"
#include "support/test_support.h"
#include "widgets/rich_editor/floating/link_dialog.h"
#include "widgets/rich_editor/floating/link_interactions.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

QCoro::Task<bool> linkToolsDecline() { co_return false; }
QCoro::Task<std::optional<LinkDialogResult>> linkToolsAnswer(LinkDialogResult r) { co_return r; }
QCoro::Task<std::vector<LinkDialogBlock>> linkToolsBlocks(std::vector<LinkDialogBlock> blocks) { co_return blocks; }

// The program's opener with the desktop replaced by a recorder for the test's life.
struct RecordingDesktop {
    std::vector<QUrl> opened;
    std::vector<QString> asked;
    LinkOpener::Platform saved;
    RecordingDesktop()
    {
        saved = LinkOpener::instance().platform();
        LinkOpener::Platform p;
        p.openUrl = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
        p.confirmLocalFile = [this](QString path) {
            asked.push_back(path);
            return linkToolsDecline();
        };
        LinkOpener::instance().setPlatform(p);
    }
    ~RecordingDesktop() { LinkOpener::instance().setPlatform(saved); }
};

QString linkMarkdown() { return QStringLiteral("See the site and the note here.\n\nPlain words only.\n"); }

// "site" (offsets 8..11) links to the web, "note" (offsets 21..24) to a note.
void addLinks(FloatingHost& h, const QString& id, const QString& url)
{
    h.addAttribution(id, 8, 12, std::make_shared<LinkAttribution>(url));
    h.addAttribution(id, 21, 25, std::make_shared<WikiLinkAttribution>(QStringLiteral("Other note")));
}

void ctrlClick(FloatingHost& h, QPoint p)
{
    QTest::mouseClick(h.view().viewport(), Qt::LeftButton, Qt::ControlModifier, p);
    h.settle();
}

} // namespace

TEST(LinkTools, HitTestingFindsTheLinkUnderThePointerOnly)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
    addLinks(h, id, QStringLiteral("https://example.org"));
    const auto web = linkAt(*h.editor, h.charCenter(id, 9));
    ASSERT_TRUE(web);
    EXPECT_EQ(*web, (LinkHit{QStringLiteral("web"), QStringLiteral("https://example.org"), id, 8, 11}));
    const auto wiki = linkAt(*h.editor, h.charCenter(id, 22));
    ASSERT_TRUE(wiki);
    EXPECT_EQ(wiki->type, QStringLiteral("wiki"));
    EXPECT_EQ(wiki->target, QStringLiteral("Other note"));
    EXPECT_FALSE(linkAt(*h.editor, h.charCenter(id, 2)));
    EXPECT_EQ(hoverLinkDisplayText(*h.editor, *web), QStringLiteral("site"));
    EXPECT_EQ(hoverLinkTooltipLabel(QStringLiteral("site"), QStringLiteral("https://e.org"), QStringLiteral("web")),
              QStringLiteral("Link: site\nURL: https://e.org"));
    EXPECT_EQ(hoverLinkTooltipLabel(QStringLiteral("https://e.org"), QStringLiteral("https://e.org"), QStringLiteral("web")),
              QStringLiteral("URL：https://e.org"));
    EXPECT_EQ(hoverLinkTooltipLabel({}, QStringLiteral("Other"), QStringLiteral("wiki")), QStringLiteral("Wikilink: Other"));
}

TEST(LinkTools, CtrlClickOpensThroughTheOpenerOrTheHost)
{
    RecordingDesktop desktop;
    struct Case {
        QString url;
        bool opened;
        bool toast;
    };
    const std::vector<Case> cases{{QStringLiteral("https://example.org/x"), true, false},
                                  {QStringLiteral("javascript:alert(1)"), false, true},
                                  {QStringLiteral("vscode://file/etc"), false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        desktop.opened.clear();
        FloatingHost h(linkMarkdown());
        const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
        addLinks(h, id, c.url);
        ctrlClick(h, h.charCenter(id, 9));
        EXPECT_EQ(desktop.opened.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(h.editor->toast() != nullptr, c.toast) << "a refused link says why";
        // A wiki link goes to the host.
        ctrlClick(h, h.charCenter(id, 22));
        EXPECT_EQ(h.linkClicks, std::vector<QString>{QStringLiteral("Other note")});
    }
    // Attachment addresses go to the host, a local file asks first.
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    f.close();
    h.addAttribution(id, 8, 12, std::make_shared<LinkAttribution>(QUrl::fromLocalFile(f.fileName()).toString()));
    desktop.opened.clear();
    ctrlClick(h, h.charCenter(id, 9));
    EXPECT_EQ(desktop.asked, std::vector<QString>{QFileInfo(f.fileName()).absoluteFilePath()});
    EXPECT_TRUE(desktop.opened.empty()) << "declined";
    h.tools().openExternalUrl(QStringLiteral("att://n1/report.pdf"));
    h.settle();
    EXPECT_EQ(h.attachments, std::vector<QString>{QStringLiteral("att://n1/report.pdf")});
}

TEST(LinkTools, HoverShowsTheTooltipAfterItsDelay)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
    addLinks(h, id, QStringLiteral("https://example.org"));
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 9));
    h.settle();
    EXPECT_TRUE(h.tools().hoveringLink());
    h.clock.advance(FloatingTools::kWebHoverMs - 50);
    EXPECT_FALSE(h.tools().linkPreview());
    h.clock.advance(60);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    auto* label = h.tools().linkPreview()->findChild<QLabel*>(QStringLiteral("linkTooltipLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Link: site\nURL: https://example.org"));
    // Off the link: gone. A note link waits longer.
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 2));
    h.settle();
    EXPECT_FALSE(h.tools().linkPreview());
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 22));
    h.clock.advance(FloatingTools::kWebHoverMs + 10);
    h.settle();
    EXPECT_FALSE(h.tools().linkPreview());
    h.clock.advance(FloatingTools::kNoteHoverMs);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    EXPECT_EQ(h.tools().linkPreview()->findChild<QLabel*>(QStringLiteral("linkTooltipLabel"))->text(),
              QStringLiteral("Wikilink: note\nTarget: Other note"));
}

TEST(LinkTools, LinkMenusCopyRemoveDeleteAndEdit)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
    addLinks(h, id, QStringLiteral("https://example.org"));
    auto menuAt = [&](int offset) {
        QWidget* vp = h.view().viewport();
        const QPoint p = h.charCenter(id, offset);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
        QApplication::sendEvent(vp, &e);
        h.settle();
        return h.tools().linkMenu();
    };
    auto choose = [&](QMenu* m, const QString& text) {
        QAction* a = FloatingHost::actionNamed(m, text);
        ASSERT_TRUE(a) << text.toStdString();
        a->trigger();
        m->close();
        h.settle();
    };
    QMenu* wiki = menuAt(22);
    ASSERT_TRUE(wiki);
    EXPECT_FALSE(h.tools().contextMenu()) << "a link gets its own menu";
    choose(wiki, QStringLiteral("Copy Link"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[[Other note]]"));

    QMenu* web = menuAt(9);
    ASSERT_TRUE(web);
    EXPECT_TRUE(FloatingHost::actionNamed(web, QStringLiteral("Open Web Page")));
    choose(web, QStringLiteral("Remove Link"));
    EXPECT_FALSE(h.markAt<LinkAttribution>(id, 9));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("See the site and the note here."));

    // Edit: the dialog gets the text and the address; its answer replaces the span.
    h.addAttribution(id, 8, 12, std::make_shared<LinkAttribution>(QStringLiteral("https://example.org")));
    LinkDialogOptions seen;
    h.tools().linkDialogRunner = [&seen](LinkDialogOptions o) {
        seen = o;
        LinkDialogResult r;
        r.type = QStringLiteral("md");
        r.target = QStringLiteral("https://example.com");
        r.text = QStringLiteral("place");
        return linkToolsAnswer(r);
    };
    choose(menuAt(9), QStringLiteral("Edit Link"));
    EXPECT_EQ(seen.initialText, QStringLiteral("site"));
    EXPECT_EQ(seen.initialTarget, QStringLiteral("https://example.org"));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("See the place and the note here."));
    ASSERT_TRUE(h.markAt<LinkAttribution>(id, 10));
    EXPECT_EQ(h.markAt<LinkAttribution>(id, 10)->url(), QStringLiteral("https://example.com"));

    choose(menuAt(23), QStringLiteral("Delete Link"));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("See the place and the  here."));
}

TEST(LinkTools, ToolbarLinkButtonInsertsTheDialogsLink)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("Plain words only."));
    std::optional<LinkDialogOptions> seen;
    h.tools().linkDialogRunner = [&seen](LinkDialogOptions o) {
        seen = o;
        LinkDialogResult r;
        r.type = QStringLiteral("wiki");
        r.target = QStringLiteral("Other note#Plan");
        r.text = QStringLiteral("words");
        return linkToolsAnswer(r);
    };
    h.selectSettled(id, 6, 11);
    ASSERT_TRUE(h.toolbar().isShown());
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("link")), Qt::LeftButton);
    h.settle();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->initialText, QStringLiteral("words"));
    EXPECT_TRUE(seen->initialTarget.isEmpty());
    ASSERT_TRUE(h.markAt<WikiLinkAttribution>(id, 7));
    EXPECT_EQ(h.markAt<WikiLinkAttribution>(id, 7)->target(), QStringLiteral("Other note#Plan"));
    EXPECT_EQ(linkDialogSeedFromSelection(QStringLiteral("[doc](https://a.b)")),
              (std::pair<QString, QString>{QStringLiteral("doc"), QStringLiteral("https://a.b")}));
}

TEST(LinkDialog, ModesResultsAndLocalFilePath)
{
    LinkDialogOptions o;
    o.queryWikiLinks = [](const QString&) { return QStringList{QStringLiteral("Plan"), QStringLiteral("Plan#Goals")}; };
    {
        LinkDialog d(o);
        EXPECT_FALSE(d.webMode());
        // Blanks: Insert does nothing.
        QTest::keyClicks(d.targetField(), QStringLiteral("   "));
        QTest::mouseClick(d.insertButton(), Qt::LeftButton);
        EXPECT_FALSE(d.linkResult());
        d.targetField()->clear();
        QTest::keyClicks(d.targetField(), QStringLiteral("Pl"));
        EXPECT_EQ(d.suggestions()->count(), 2);
        d.chooseSuggestion(QStringLiteral("Plan#Goals"));
        EXPECT_EQ(d.textField()->text(), QStringLiteral("Goals"));
        QTest::mouseClick(d.insertButton(), Qt::LeftButton);
        ASSERT_TRUE(d.linkResult());
        EXPECT_EQ(d.linkResult()->type, QStringLiteral("wiki"));
        EXPECT_EQ(d.linkResult()->target, QStringLiteral("Plan#Goals"));
        EXPECT_EQ(d.linkResult()->text, QStringLiteral("Goals"));
    }
    {
        LinkDialog d(o);
        QTest::keyClicks(d.targetField(), QStringLiteral("mailto:a@b.c"));
        EXPECT_TRUE(d.webMode());
        d.standaloneBox()->setChecked(true);
        QTest::mouseClick(d.insertButton(), Qt::LeftButton);
        ASSERT_TRUE(d.linkResult());
        EXPECT_EQ(d.linkResult()->type, QStringLiteral("md"));
        EXPECT_EQ(d.linkResult()->text, QStringLiteral("mailto:a@b.c")) << "an empty display text gives the target";
        EXPECT_FALSE(d.linkResult()->asBlock);
    }
    {
        // A file: target is shown as the path it points to.
        LinkDialogOptions f = o;
        f.initialTarget = QStringLiteral("file:///home/user/secret/run.sh");
        LinkDialog d(f);
        EXPECT_TRUE(d.webMode());
        EXPECT_TRUE(d.hintLine()->text().contains(QStringLiteral("/home/user/secret/run.sh")));
        EXPECT_TRUE(d.hintLine()->text().contains(QStringLiteral("local file link")));
    }
    {
        LinkDialogOptions f = o;
        f.pickFile = [](QWidget*) { return QStringLiteral("/tmp/report 1.pdf"); };
        LinkDialog d(f);
        QTest::mouseClick(d.fileButton(), Qt::LeftButton);
        QTest::mouseClick(d.insertButton(), Qt::LeftButton);
        ASSERT_TRUE(d.linkResult());
        EXPECT_EQ(d.linkResult()->target, QStringLiteral("file:///tmp/report 1.pdf"));
        EXPECT_EQ(d.linkResult()->text, QStringLiteral("report 1.pdf"));
        EXPECT_EQ(d.linkResult()->type, QStringLiteral("md"));
    }
}

TEST(LinkDialog, BlocksAimTheTargetAtAHeadingOrABlock)
{
    LinkDialogOptions o;
    o.initialTarget = QStringLiteral("Plan#Old");
    int fetches = 0;
    o.fetchBlocks = [&fetches](QString title) {
        ++fetches;
        EXPECT_EQ(title, QStringLiteral("Plan"));
        return linkToolsBlocks({{QStringLiteral("b1"), QStringLiteral("Goals"), QStringLiteral("heading2"), QStringLiteral("Goals")},
                                {QStringLiteral("b2"), QStringLiteral("Some paragraph"), QStringLiteral("paragraph"), {}}});
    };
    LinkDialog d(o);
    test::runTask(d.loadBlocks());
    EXPECT_EQ(d.blockList()->count(), 2);
    test::runTask(d.loadBlocks());
    EXPECT_EQ(fetches, 1) << "Refresh reloads only for another note";
    d.chooseBlock(0);
    EXPECT_EQ(d.target(), QStringLiteral("Plan#Goals"));
    EXPECT_EQ(d.textField()->text(), QStringLiteral("Goals"));
    d.chooseBlock(0);
    EXPECT_EQ(d.target(), QStringLiteral("Plan"));
    d.textField()->clear();
    d.chooseBlock(1);
    QTest::mouseClick(d.insertButton(), Qt::LeftButton);
    ASSERT_TRUE(d.linkResult());
    EXPECT_EQ(d.linkResult()->target, QStringLiteral("Plan#^b2"));
    EXPECT_EQ(d.linkResult()->blockId, QStringLiteral("b2"));
    EXPECT_EQ(d.linkResult()->text, QStringLiteral("Some paragraph"));
}

namespace {

// The link command, answered by the dialog.
std::optional<LinkDialogOptions> linkByKeys(FloatingHost& h, LinkDialogResult answer)
{
    std::optional<LinkDialogOptions> seen;
    h.tools().linkDialogRunner = [&seen, answer](LinkDialogOptions o) {
        seen = o;
        return linkToolsAnswer(answer);
    };
    // The link command's entry (Ctrl+K and the toolbar's button run it).
    h.tools().insertLink();
    h.settle();
    return seen;
}

LinkDialogResult webLink(const QString& url, const QString& text = {})
{
    LinkDialogResult r;
    r.type = QStringLiteral("md");
    r.target = url;
    r.text = text;
    return r;
}

TEST(LinkInsertFlow, ACaretInsideALinkEditsTheWholeLinkAndOneJustAfterItInsertsANewOne)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("See the site and the note here."));
    addLinks(h, id, QStringLiteral("https://old.example"));
    h.select(id, 10, 10); // inside "site"
    ASSERT_TRUE(linkByKeys(h, webLink(QStringLiteral("https://new.example"))));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("See the site and the note here."));
    for (int o = 8; o <= 11; ++o) {
        ASSERT_TRUE(h.markAt<LinkAttribution>(id, o)) << o;
        EXPECT_EQ(h.markAt<LinkAttribution>(id, o)->url(), QStringLiteral("https://new.example"));
    }
    // Right after the last character: a new link at the caret, the old one untouched.
    h.select(id, 12, 12);
    ASSERT_TRUE(linkByKeys(h, webLink(QStringLiteral("https://more.example"), QStringLiteral("!"))));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("See the site! and the note here."));
    EXPECT_EQ(h.markAt<LinkAttribution>(id, 11)->url(), QStringLiteral("https://new.example"));
    EXPECT_EQ(h.markAt<LinkAttribution>(id, 12)->url(), QStringLiteral("https://more.example"));
}

TEST(LinkInsertFlow, RawBracketTextSeedsTheDialogAndBecomesLinkText)
{
    const std::pair<QString, std::pair<QString, QString>> seeds[] = {
        {QStringLiteral("[[Other note|the plan|v2]]"), {QStringLiteral("the plan|v2"), QStringLiteral("Other note")}},
        {QStringLiteral("[[Other note]]"), {QStringLiteral("Other note"), QStringLiteral("Other note")}},
        {QStringLiteral("[doc](https://a.b)"), {QStringLiteral("doc"), QStringLiteral("https://a.b")}},
    };
    for (const auto& [selected, seed] : seeds)
        EXPECT_EQ(linkDialogSeedFromSelection(selected), seed) << selected.toStdString();

    // Raw text as an older note holds it (the reader would turn it into a link on load).
    FloatingHost h(QStringLiteral("Read  today.\n"));
    const QString id = h.idWithText(QStringLiteral("Read  today."));
    ASSERT_FALSE(id.isEmpty());
    h.editor->session().editor().execute(std::make_shared<InsertTextRequest>(
        DocumentPosition::text(id, 5), QStringLiteral("[[Other note|the plan]]"), AttributionSet{}));
    h.settle();
    ASSERT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("Read [[Other note|the plan]] today."));
    h.select(id, 5, 28);
    LinkDialogResult wiki;
    wiki.type = QStringLiteral("wiki");
    wiki.target = QStringLiteral("Other note");
    wiki.text = QStringLiteral("the plan");
    const auto seen = linkByKeys(h, wiki);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->initialTarget, QStringLiteral("Other note"));
    EXPECT_EQ(seen->initialText, QStringLiteral("the plan"));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("Read the plan today."));
    ASSERT_TRUE(h.markAt<WikiLinkAttribution>(id, 5));
    EXPECT_EQ(h.markAt<WikiLinkAttribution>(id, 5)->target(), QStringLiteral("Other note"));
}

TEST(LinkInsertFlow, WithoutAnySelectionTheLinkGoesToTheEndOfTheNote)
{
    struct Case {
        QString markdown;
        QString expectLast; // the text of the last body block afterwards
    };
    const Case cases[] = {
        {QStringLiteral("First\n\nLast words\n"), QStringLiteral("Last wordssite")},
        {QStringLiteral("First\n\n- an item\n"), QStringLiteral("site")}, // a new paragraph after the list
    };
    for (const auto& c : cases) {
        FloatingHost h(c.markdown);
        h.editor->session().composer().clearSelection();
        h.controller.rememberSelection(std::nullopt);
        h.tools().linkDialogRunner = [](LinkDialogOptions) { return linkToolsAnswer(webLink(QStringLiteral("https://s.example"), QStringLiteral("site"))); };
        h.tools().insertLink();
        h.settle();
        const auto& doc = h.doc();
        NodePtr last;
        for (int i = doc.nodeCount() - 1; i >= 0 && !last; --i)
            if (!isVirtualNodeId(doc.nodeAt(i)->id()))
                last = doc.nodeAt(i);
        ASSERT_TRUE(last);
        const auto* t = dynamic_cast<const TextNode*>(last.get());
        ASSERT_NE(t, nullptr);
        QString shown = t->text().toPlainText();
        EXPECT_EQ(shown.remove(QChar(0x200B)), c.expectLast) << c.markdown.toStdString();
        EXPECT_TRUE(h.markAt<LinkAttribution>(last->id(), t->text().length() - 1));
    }
}

TEST(LinkInsertFlow, ANoteLinkAsABlockInsertsAReferenceBlockBelowTheLine)
{
    FloatingHost h(linkMarkdown());
    const QString id = h.idWithText(QStringLiteral("Plain words only."));
    h.select(id, 5, 5);
    LinkDialogResult wiki;
    wiki.type = QStringLiteral("wiki");
    wiki.target = QStringLiteral("Other note");
    wiki.asBlock = true;
    wiki.refMode = RefMode::embed;
    ASSERT_TRUE(linkByKeys(h, wiki));
    EXPECT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("Plain words only.")); // the line stays
    const NodePtr next = h.doc().nodeAfter(id);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->metadata().string(node_keys::kxBlockType), QStringLiteral("ref_block"));
    EXPECT_EQ(next->metadata().string(QStringLiteral("ref_mode")), QStringLiteral("embed"));
    EXPECT_EQ(next->metadata().string(QStringLiteral("target_title")), QStringLiteral("Other note"));
}

} // namespace

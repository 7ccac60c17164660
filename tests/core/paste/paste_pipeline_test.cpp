#include "../editor/editor_test_support.h"
#include "../editor/ops/ops_fixture.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/paste/copy_cut.h"
#include "core/editor/paste/internal_rich_clipboard.h"
#include "core/editor/paste/paste_node_insertion.h"
#include "core/editor/paste/paste_pipeline.h"
#include "core/editor/paste/paste_text_rules.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

namespace {

QString readPasteFixture(const QString& name)
{
    QFile f(zn::test::dataPath(QStringLiteral("paste/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// One line per block: its kind and its text (tables as rows x columns).
QStringList pastedBlocks(const MutableDocument& doc)
{
    QStringList out;
    for (const auto& n : doc.nodes()) {
        if (const auto* t = dynamic_cast<const KXTableNode*>(n.get())) {
            out << QStringLiteral("table %1x%2").arg(t->rowCount()).arg(t->colCount());
        } else if (const auto* img = dynamic_cast<const ImageNode*>(n.get())) {
            out << QStringLiteral("image ") + img->imageUrl();
        } else if (const auto* l = dynamic_cast<const ListItemNode*>(n.get())) {
            out << QStringLiteral("li ") + l->text().toPlainText();
        } else if (const auto* k = dynamic_cast<const TaskNode*>(n.get())) {
            out << (k->isComplete() ? QStringLiteral("done ") : QStringLiteral("task ")) + k->text().toPlainText();
        } else if (const auto* p = dynamic_cast<const ParagraphNode*>(n.get())) {
            const QString kx = p->metadata().string(node_keys::kxBlockType);
            const auto bt = p->metadata().attribution(node_keys::blockType);
            QString kind = kx.isEmpty() ? (bt ? bt->id() : QStringLiteral("paragraph")) : kx;
            if (p->metadata().contains(node_keys::kxHeadingLevel))
                kind = QStringLiteral("h") + p->metadata().value(node_keys::kxHeadingLevel).toString();
            QString text;
            // The editor keeps invisible markers around styled runs; the words are what count here.
            for (const QChar c : p->text().toPlainText())
                if (c != QChar(0x200B) && !isStyleSentinel(c))
                    text += c;
            out << (text.isEmpty() ? kind : kind + QLatin1Char(' ') + text);
        } else {
            out << n->nodeType();
        }
    }
    return out;
}

// A note editor with an in-memory attachment store standing in for the vault.
struct PasteSession : OpsSession {
    std::map<QString, QByteArray> stored;
    QString noteId = QStringLiteral("note-a");
    std::unique_ptr<PastePipeline> pipeline;
    std::unique_ptr<CopyCut> copyCut;
    QString clipboardText;
    bool clipboardWorks = true;
    bool notePassword = false;
    bool downloads = true;

    explicit PasteSession(const std::vector<NodePtr>& nodes) : OpsSession(nodes)
    {
        PasteHost host;
        host.ops = [this] { return ops.get(); };
        host.importBytes = [this](QByteArray bytes, QString name) { return storeLater(this, std::move(bytes), std::move(name)); };
        host.readResource = [this](QString url) { return readNow(this, std::move(url)); };
        host.noteId = [this] { return noteId; };
        host.toast = [this](const QString& m) { toasts << m; };
        host.downloadHtmlImages = [this] { return downloads; };
        pipeline = std::make_unique<PastePipeline>(host);
        CopyCutHost cc;
        cc.ops = host.ops;
        cc.writeText = [this](const QString& text) {
            if (clipboardWorks)
                clipboardText = text;
            return clipboardWorks;
        };
        cc.readResource = host.readResource;
        cc.noteId = host.noteId;
        cc.noteHasPassword = [this] { return notePassword; };
        cc.toast = host.toast;
        copyCut = std::make_unique<CopyCut>(cc);
    }
    bool paste(ClipboardPayload payload) { return runTask(pipeline->paste(std::move(payload))); }

    static QCoro::Task<std::optional<QString>> storeLater(PasteSession* s, QByteArray bytes, QString name)
    {
        const QString url = QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(s->noteId + QLatin1Char('-') + name));
        s->stored[url] = bytes;
        // A real store answers later: the paste waits across a turn of the event loop.
        QTimer later;
        later.setSingleShot(true);
        later.start(0);
        co_await later;
        co_return url;
    }
    static QCoro::Task<QByteArray> readNow(PasteSession* s, QString url)
    {
        const auto it = s->stored.find(url);
        co_return it == s->stored.end() ? QByteArray() : it->second;
    }
};

ClipboardPayload pasteText(const QString& text)
{
    ClipboardPayload p;
    p.text = text;
    return p;
}

class PastePipelineTest : public ::testing::Test {
protected:
    void SetUp() override { InternalRichClipboard::instance().clear(); }
    void TearDown() override { InternalRichClipboard::instance().clear(); }
};

} // namespace

TEST_F(PastePipelineTest, ClipboardPayloadsBecomeTheExpectedBlocks)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    for (const QString& path : {pdf, png}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path.endsWith(QLatin1String(".png")) ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray("%PDF-1.4"));
    }
    struct Case {
        const char* name;
        ClipboardPayload payload;
        const char* handler;
        QStringList expected;
    };
    ClipboardPayload image;
    image.imageBytes = QByteArray("\x89PNG\r\n\x1a\n", 8);
    image.imageMime = QStringLiteral("image/png");
    ClipboardPayload sheet = pasteText(QStringLiteral("a\tb\nc\td\n"));
    sheet.imageBytes = image.imageBytes; // a spreadsheet also offers its picture
    sheet.html = QStringLiteral("<table><tr><td colspan=2>a</td></tr><tr><td>c</td><td>d</td></tr></table>");
    ClipboardPayload files;
    files.text = pdf + QLatin1Char('\n') + png;
    files.fileUrls = {QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt"))),
                      QUrl::fromLocalFile(png)};
    ClipboardPayload lo = pasteText(QStringLiteral("Quarterly plan"));
    lo.html = readPasteFixture(QStringLiteral("libreoffice_writer.html"));
    ClipboardPayload ff = pasteText(QStringLiteral("Getting started"));
    ff.html = readPasteFixture(QStringLiteral("firefox_page.html"));
    const Case cases[] = {
        {"two plain lines", pasteText(QStringLiteral("one\ntwo")), "PlainText", {"paragraph one", "paragraph two"}},
        {"markdown text", pasteText(QStringLiteral("# Title\n- first\n- second")), "MarkdownTextPaste",
         {"h1 Title", "li first", "li second"}},
        {"tab-separated", sheet, "TsvTablePaste", {"table 2x2", "paragraph"}},
        {"clipboard image", image, "ImagePaste", {"image att://note-a-pasted-", "paragraph"}},
        {"file list", files, "FileUriPaste", {"asset report.pdf", "image att://note-a-shot.png", "paragraph"}},
        {"a path typed as text is text", pasteText(QStringLiteral("/etc/hostname")), "PlainText", {"paragraph /etc/hostname"}},
        {"LibreOffice Writer", lo, "HtmlPaste",
         {"h1 Quarterly plan",
          "paragraph The first part is important, the second is gone and H2O is water. See [the plan](https://example.org/plan).", "h2 Steps",
          "li Collect the figures", "li Check them", "li twice", "table 2x3", "blockquote Measure twice, cut once.",
          "paragraph Bold by style and italic by style."}},
    };
    for (const Case& c : cases) {
        PasteSession s({p("a", "")});
        s.downloads = false;
        s.caret("a", 0);
        EXPECT_TRUE(s.paste(c.payload)) << c.name;
        EXPECT_EQ(s.pipeline->lastHandler(), QString::fromLatin1(c.handler)) << c.name;
        QStringList got = pastedBlocks(s.doc);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << got.join(QStringLiteral(" / ")).toStdString();
        for (int i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].startsWith(c.expected[i])) << c.name << ": " << got[i].toStdString();
    }
}

TEST_F(PastePipelineTest, FirefoxHtmlKeepsTasksCodeAndMergedCellsAndDropsUndownloadedImagesToLinks)
{
    PasteSession s({p("a", "")});
    s.downloads = false;
    s.caret("a", 0);
    ClipboardPayload ff = pasteText(QStringLiteral("Getting started"));
    ff.html = readPasteFixture(QStringLiteral("firefox_page.html"));
    ASSERT_TRUE(s.paste(ff));
    const QStringList got = pastedBlocks(s.doc);
    EXPECT_TRUE(got.contains(QStringLiteral("done Download"))) << got.join(" / ").toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("task Configure")));
    EXPECT_TRUE(got.contains(QStringLiteral("code_block sudo apt install zindle\nzindle --version")) || got.join("|").contains("zindle --version"));
    bool sawMerge = false;
    for (const auto& n : s.doc.nodes())
        if (const auto* t = dynamic_cast<const KXTableNode*>(n.get()))
            sawMerge = t->metadata().value(QStringLiteral("mergedCells")).isValid();
    EXPECT_TRUE(sawMerge);
    // Downloads off: the picture stays a link to where it was.
    bool linkKept = false;
    for (const auto& n : s.doc.nodes())
        if (const auto* t = dynamic_cast<const TextNode*>(n.get()))
            linkKept |= t->text().toPlainText() == QStringLiteral("[Screenshot](https://cdn.example.org/shots/screen.png)");
    EXPECT_TRUE(linkKept) << got.join(" / ").toStdString();
}

TEST_F(PastePipelineTest, OversizedTabSeparatedTextPastesAsTextNotATable)
{
    PasteSession s({p("a", "")});
    s.caret("a", 0);
    QString wide;
    for (int r = 0; r < 2; ++r)
        wide += QStringList(QList<QString>(kTsvMaxColumns + 1, QStringLiteral("x"))).join(QLatin1Char('\t')) + QLatin1Char('\n');
    ClipboardPayload payload = pasteText(wide);
    payload.html = QStringLiteral("<table><tr><td>x</td><td>x</td></tr></table>");
    ASSERT_TRUE(s.paste(payload));
    for (const auto& n : s.doc.nodes())
        EXPECT_EQ(dynamic_cast<const KXTableNode*>(n.get()), nullptr);
    EXPECT_GE(s.doc.nodeCount(), 2);
}

TEST_F(PastePipelineTest, CopyThenPasteKeepsEveryAttributionAndGivesNewIds)
{
    AttributedText rich(QStringLiteral("Hello bold world"));
    rich.addAttribution(named("bold"), 6, 9);
    rich.addAttribution(named("italics"), 0, 4);
    PasteSession s({std::make_shared<ParagraphNode>("a", rich), std::make_shared<ListItemNode>("l", ListItemType::unordered, AttributedText("item")),
                    p("z", "")});
    s.select("a", 0, "l", 4);
    ASSERT_TRUE(s.copyCut->copy());
    EXPECT_EQ(s.clipboardText, QStringLiteral("Hello bold world\nitem"));
    s.caret("z", 0);
    ASSERT_TRUE(s.paste(pasteText(s.clipboardText)));
    EXPECT_EQ(s.pipeline->lastHandler(), QStringLiteral("InternalRichClipboard"));
    ASSERT_GE(s.doc.nodeCount(), 4);
    const auto pasted = s.doc.nodeAs<ParagraphNode>(s.doc.nodeAt(2)->id());
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->id(), QStringLiteral("a"));
    EXPECT_TRUE(pasted->text().hasAttributionAt(7, named("bold")));
    EXPECT_TRUE(pasted->text().hasAttributionAt(1, named("italics")));
    EXPECT_FALSE(pasted->text().hasAttributionAt(11, named("bold")));
    EXPECT_TRUE(dynamic_cast<const ListItemNode*>(s.doc.nodeAt(3).get()));
    // The same copy pastes again as an independent set of blocks.
    s.caret(s.doc.lastNode()->id(), 0);
    ASSERT_TRUE(s.paste(pasteText(s.clipboardText)));
    QSet<QString> ids;
    for (const auto& n : s.doc.nodes())
        ids.insert(n->id());
    EXPECT_EQ(ids.size(), s.doc.nodeCount());
}

TEST_F(PastePipelineTest, PartialCopyCutsSpansToTheSelection)
{
    AttributedText rich(QStringLiteral("Hello world"));
    rich.addAttribution(named("bold"), 0, 10);
    PasteSession s({std::make_shared<ParagraphNode>("a", rich), p("b", "tail")});
    s.select("a", 6, "b", 2);
    ASSERT_TRUE(s.copyCut->copy());
    EXPECT_EQ(s.clipboardText, QStringLiteral("world\nta"));
    const auto copy = InternalRichClipboard::instance().copyFor(QStringLiteral("  world\nta "));
    ASSERT_TRUE(copy);
    const auto* first = dynamic_cast<const TextNode*>(copy->nodes.at(0).get());
    EXPECT_EQ(first->text().toPlainText(), QStringLiteral("world"));
    EXPECT_TRUE(first->text().hasAttributionAt(4, named("bold")));
    EXPECT_FALSE(InternalRichClipboard::instance().copyFor(QStringLiteral("other")));
}

TEST_F(PastePipelineTest, RichCopyIntoAnotherNoteStoresItsImagesThere)
{
    PasteSession s({makeImageBlock("img", QStringLiteral("att://note-a-pic.png")), p("z", "")});
    s.stored[QStringLiteral("att://note-a-pic.png")] = QByteArray("\x89PNGdata", 8);
    s.composer.setSelectionWithReason(DocumentSelection{DocumentPosition::upstream("img"), DocumentPosition::downstream("img")});
    ASSERT_TRUE(s.copyCut->copy());
    EXPECT_EQ(s.clipboardText, QStringLiteral("att://note-a-pic.png@@note-a-pic.png"));
    QCoreApplication::processEvents();
    EXPECT_GT(InternalRichClipboard::instance().heldResourceBytes(), 0);
    // The same editor now shows note B, which cannot read note A's attachment.
    s.noteId = QStringLiteral("note-b");
    s.stored.erase(QStringLiteral("att://note-a-pic.png"));
    s.caret("z", 0);
    ASSERT_TRUE(s.paste(pasteText(s.clipboardText)));
    bool found = false;
    for (const auto& n : s.doc.nodes())
        if (const auto* img = dynamic_cast<const ImageNode*>(n.get()); img && img->id() != QStringLiteral("img")) {
            EXPECT_TRUE(img->imageUrl().startsWith(QStringLiteral("att://note-b-"))) << img->imageUrl().toStdString();
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(PastePipelineTest, UnreadableResourceOfAnotherNoteIsSkippedWithAMessage)
{
    PasteSession s({p("z", "")});
    s.caret("z", 0);
    ASSERT_TRUE(s.paste(pasteText(QStringLiteral("att://gone.png"))));
    EXPECT_EQ(s.pipeline->lastHandler(), QStringLiteral("InternalResourceText"));
    EXPECT_EQ(pastedBlocks(s.doc), QStringList{QStringLiteral("paragraph")});
    ASSERT_FALSE(s.toasts.isEmpty());
    EXPECT_TRUE(s.toasts.last().contains(QStringLiteral("skipped")));
}

TEST_F(PastePipelineTest, RichClipboardIsClearedAndSkipsNotePasswordNotes)
{
    PasteSession s({p("a", "secret text"), p("z", "")});
    s.notePassword = true;
    s.select("a", 0, "a", 6);
    ASSERT_TRUE(s.copyCut->copy());
    EXPECT_TRUE(InternalRichClipboard::instance().isEmpty());
    s.notePassword = false;
    ASSERT_TRUE(s.copyCut->copy());
    EXPECT_FALSE(InternalRichClipboard::instance().isEmpty());
    InternalRichClipboard::instance().clear(); // what lock, auto-lock and a vault switch do
    s.caret("z", 0);
    ASSERT_TRUE(s.paste(pasteText(s.clipboardText)));
    EXPECT_EQ(s.pipeline->lastHandler(), QStringLiteral("PlainText"));
}

TEST_F(PastePipelineTest, RichClipboardCapsTheBytesItHolds)
{
    RichClipboardCopy copy;
    copy.plainText = QStringLiteral("x");
    copy.resourceBytes[QStringLiteral("att://big")] = QByteArray(int(InternalRichClipboard::kMaxResourceBytes / 2 + 1), 'a');
    copy.resourceBytes[QStringLiteral("att://big2")] = QByteArray(int(InternalRichClipboard::kMaxResourceBytes / 2 + 1), 'b');
    ASSERT_TRUE(InternalRichClipboard::instance().store(std::move(copy), false));
    EXPECT_LE(InternalRichClipboard::instance().heldResourceBytes(), InternalRichClipboard::kMaxResourceBytes);
    EXPECT_EQ(InternalRichClipboard::instance().copyFor(QStringLiteral("x"))->resourceBytes.size(), 1u);
}

TEST_F(PastePipelineTest, FailedCutKeepsTheSelectionAndSaysSo)
{
    PasteSession s({p("a", "keep me"), p("b", "")});
    s.clipboardWorks = false;
    s.select("a", 0, "a", 4);
    EXPECT_FALSE(s.copyCut->cut());
    EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral("keep me"));
    ASSERT_TRUE(s.composer.selection());
    EXPECT_FALSE(s.composer.selection()->isCollapsed());
    ASSERT_FALSE(s.toasts.isEmpty());
    EXPECT_TRUE(s.toasts.last().contains(QStringLiteral("Cut failed")));

    s.clipboardWorks = true;
    EXPECT_TRUE(s.copyCut->cut());
    EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral(" me"));
    EXPECT_EQ(s.clipboardText, QStringLiteral("keep"));
}

TEST_F(PastePipelineTest, InsertionRules)
{
    {   // Two lines in the middle of a paragraph: the tail stays with the first line.
        PasteSession s({p("a", "abcd")});
        s.caret("a", 2);
        s.paste(pasteText(QStringLiteral("X\nY")));
        EXPECT_EQ(pastedBlocks(s.doc), (QStringList{QStringLiteral("paragraph abXcd"), QStringLiteral("paragraph Y")}));
    }
    {   // Lines pasted into a task continue as unchecked tasks.
        PasteSession s({std::make_shared<TaskNode>("t", AttributedText("do"), true, 1)});
        s.caret("t", 2);
        s.paste(pasteText(QStringLiteral(" it\nnext\nlast")));
        EXPECT_EQ(pastedBlocks(s.doc), (QStringList{QStringLiteral("done do it"), QStringLiteral("task next"), QStringLiteral("task last")}));
    }
    {   // A code block keeps multi-line text inside, even when the clipboard holds HTML.
        NodeMetadata code;
        code.set(node_keys::kxBlockType, QStringLiteral("code_block"));
        PasteSession s({p("c", "x", code)});
        s.caret("c", 1);
        ClipboardPayload payload = pasteText(QStringLiteral("1\n2"));
        payload.html = QStringLiteral("<ul><li>1</li><li>2</li></ul>");
        s.paste(payload);
        EXPECT_EQ(s.doc.nodeCount(), 1);
        EXPECT_EQ(textOf(s.doc, "c"), QStringLiteral("x1\n2"));
    }
    {   // One parsed paragraph inside bold text becomes bold too.
        PasteSession s({styled("a", "abcd", named("bold"), 0, 3)});
        s.caret("a", 2);
        ClipboardPayload payload = pasteText(QStringLiteral("Z"));
        payload.html = QStringLiteral("<p><span style=\"color:red\">Z</span></p>");
        s.paste(payload);
        EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral("abZcd"));
        EXPECT_TRUE(s.has("a", 2, "bold"));
    }
}

TEST_F(PastePipelineTest, SecondPasteWhileOneRunsIsIgnored)
{
    PasteSession s({p("a", "")});
    s.caret("a", 0);
    ClipboardPayload image;
    image.imageBytes = QByteArray("\x89PNG", 4);
    // The store answers after a turn of the event loop; a second paste meanwhile does nothing.
    auto first = s.pipeline->paste(image);
    EXPECT_TRUE(s.pipeline->isPasting() || s.pipeline->lastHandler() == QStringLiteral("ImagePaste"));
    if (s.pipeline->isPasting()) {
        auto second = s.pipeline->paste(pasteText(QStringLiteral("x")));
        EXPECT_FALSE(runTask(std::move(second)));
    }
    EXPECT_TRUE(runTask(std::move(first)));
}

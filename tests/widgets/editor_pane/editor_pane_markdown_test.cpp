// The pane's Markdown mode on a real vault: switching between the block editor, the source
// and the preview, the toolbar in both modes, the source's keys, find and links.
#include "pane_fixture.h"

#include "core/links/link_opener.h"
#include "widgets/markdown/editor_toolbar.h"
#include "widgets/markdown/markdown_body.h"
#include "widgets/markdown/markdown_find_bar.h"
#include "widgets/markdown/markdown_preview.h"
#include "widgets/markdown/markdown_source_edit.h"

#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace zn;
using namespace zn::test;

namespace {

// Every block kind the note codec reads and writes.
const char* const kPaneMdAllKinds = R"(# Heading one
## Heading two
### Heading three

A paragraph with **bold**, *italic*, ~~strike~~, `code`, a [link](https://example.com), a [[Wiki Note]] and $x^2$.

- bullet
  - nested bullet
1. first
2. second
- [ ] open task
- [x] done task

> a quote

```cpp
int main() { return 0; }
```

| Name | Value |
| --- | --- |
| a | 1 |

---

After the rule.

$$
E = mc^2
$$

<details>
<summary>Folded</summary>

inside the fold
</details>

Last line.)";

QCoro::Task<bool> paneMdDecline() { co_return false; }

QCoro::Task<std::optional<QString>> paneMdSaveAttachment(EncryptedRepo* repo, QString noteId, QByteArray bytes, QString name)
{
    auto saving = repo->saveAttachment(std::move(bytes), noteId, name);
    co_await saving;
    co_return QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(name));
}

class EditorPaneMarkdown : public PaneFixture {
protected:
    // A note the vault knows only by its Markdown body: the editor builds it from the text.
    std::shared_ptr<NoteEntry> markdownNote(const QString& body)
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("T")));
        noteId = record->id;
        return entryOf(record->id, body);
    }

    MarkdownSourceEdit* source() const { return pane->markdownBody()->source(); }

    void toMarkdown()
    {
        pane->setEditingMode(QStringLiteral("markdown"));
        settle();
        ASSERT_FALSE(pane->isWysiwyg());
        ASSERT_TRUE(source()->isVisible());
    }

    void toBlocks()
    {
        pane->setEditingMode(QStringLiteral("wysiwyg"));
        waitForEditor();
        QTest::qWait(150); // what was typed in the source follows the reload
        settle();
    }

    void clickToolbar(const QString& name)
    {
        QToolButton* b = pane->toolbar()->button(name);
        ASSERT_TRUE(b) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    void chooseMenu(const QString& menu, const QString& label)
    {
        QMenu* m = pane->toolbar()->menu(menu);
        ASSERT_TRUE(m);
        for (QAction* a : m->actions())
            if (a->text() == label) {
                ASSERT_TRUE(a->isEnabled()) << label.toStdString();
                a->trigger();
                settle();
                return;
            }
        FAIL() << "no entry " << label.toStdString();
    }

    void shot(const QString& name)
    {
        settle();
        EXPECT_TRUE(window->grab().toImage().save(artifactPath(name)));
    }

    QString noteId;
};

TEST_F(EditorPaneMarkdown, SwitchingModesKeepsTheDocument)
{
    auto first = markdownNote(QString::fromUtf8(kPaneMdAllKinds));
    open(first);
    // The note as the vault gives it back: its blocks stored, then opened again.
    ASSERT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    open(entryOf(noteId, first->text()));
    const QString exported = pane->controller()->exportMarkdownNow(false);
    ASSERT_TRUE(exported.contains(QStringLiteral("| Name | Value |")));
    shot(QStringLiteral("pane_mode_blocks.png"));

    for (int round = 0; round < 2; ++round) {
        toMarkdown();
        EXPECT_EQ(source()->toPlainText().toStdString(), exported.toStdString()) << "round " << round;
        shot(QStringLiteral("pane_mode_source.png"));

        pane->togglePreview();
        settle();
        MarkdownPreview* preview = pane->markdownBody()->preview();
        ASSERT_TRUE(preview->isVisible());
        EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("Heading one")));
        EXPECT_EQ(preview->rendered().detailsCount, 1);
        EXPECT_GE(preview->rendered().formulas.size(), 2);
        shot(QStringLiteral("pane_mode_preview.png"));
        pane->togglePreview();
        settle();

        toBlocks();
        EXPECT_EQ(pane->controller()->exportMarkdownNow(false).toStdString(), exported.toStdString()) << "round " << round;
    }
    EXPECT_EQ(pane->config().note->text().toStdString(), exported.toStdString()) << "the note's body is the document's Markdown";
}

TEST_F(EditorPaneMarkdown, SourceEditsReachTheBlockEditorAndTheVault)
{
    const QString id = storedNote({QStringLiteral("First paragraph")});
    open(entryOf(id));
    toMarkdown();
    source()->setFocus();
    QTest::keyClick(source(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(source(), Qt::Key_Return);
    QTest::keyClicks(source(), QStringLiteral("Typed in the source"));
    settle();
    EXPECT_GT(changes, 0);

    toBlocks();
    ASSERT_TRUE(waitUntil([this] { return editorText().contains(QStringLiteral("Typed in the source")); }));
    EXPECT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    ASSERT_TRUE(waitUntil([&] { return storedText(id).contains(QStringLiteral("Typed in the source")); }));
    EXPECT_TRUE(storedText(id).contains(QStringLiteral("First paragraph")));
}

TEST_F(EditorPaneMarkdown, ToolbarCommandsRunInBothModes)
{
    struct ToolbarCase {
        const char* name;
        std::function<void()> press;
        QString markdown; // what the word becomes in the source
        QString exported; // what the block editor's Markdown holds afterwards
    };
    const QString bulletLabel = QStringLiteral("Bullet List");
    const std::vector<ToolbarCase> cases{
        {"bold", [this] { clickToolbar(QStringLiteral("bold")); }, QStringLiteral("**word**"), QStringLiteral("**word**")},
        {"italic", [this] { clickToolbar(QStringLiteral("italic")); }, QStringLiteral("*word*"), QStringLiteral("*word*")},
        {"underline", [this] { clickToolbar(QStringLiteral("underline")); }, QStringLiteral("<u>word</u>"),
         QStringLiteral("<u>word</u>")},
        {"strike", [this] { clickToolbar(QStringLiteral("strike")); }, QStringLiteral("~~word~~"), QStringLiteral("~~word~~")},
        {"heading 2", [this] { chooseMenu(QStringLiteral("heading"), QStringLiteral("Heading 2")); },
         QStringLiteral("## word"), QStringLiteral("## word")},
        {"bullet", [this, bulletLabel] { chooseMenu(QStringLiteral("list"), bulletLabel); }, QStringLiteral("- word"),
         QStringLiteral("- word")},
        {"numbered", [this] { chooseMenu(QStringLiteral("list"), QStringLiteral("Numbered List")); },
         QStringLiteral("1. word"), QStringLiteral("1. word")},
        {"checklist", [this] { chooseMenu(QStringLiteral("list"), QStringLiteral("Checklist")); },
         QStringLiteral("- [ ] word"), QStringLiteral("- [ ] word")},
        {"quote", [this] { chooseMenu(QStringLiteral("insert"), QStringLiteral("Blockquote")); }, QStringLiteral("> word"),
         QStringLiteral("> word")},
        {"inline code", [this] { chooseMenu(QStringLiteral("insert"), QStringLiteral("Inline Code")); },
         QStringLiteral("`word`"), QStringLiteral("`word`")},
        {"code block", [this] { chooseMenu(QStringLiteral("insert"), QStringLiteral("Code Block")); },
         QStringLiteral("```\nword\n```"), QStringLiteral("```")},
    };

    const QString id = storedNote({QStringLiteral("word")});
    open(entryOf(id));
    for (const ToolbarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Block editor: the word selected, the command through the toolbar.
        pane->controller()->replaceAllMarkdown(QStringLiteral("word"));
        settle();
        pane->controller()->selectAll();
        settle();
        c.press();
        EXPECT_TRUE(pane->controller()->exportMarkdownNow(false).contains(c.exported))
            << pane->controller()->exportMarkdownNow(false).toStdString();

        // Markdown source: the same button on the same word.
        toMarkdown();
        source()->setValue({QStringLiteral("word"), 0, 4});
        c.press();
        EXPECT_EQ(source()->toPlainText(), c.markdown);
        EXPECT_EQ(pane->config().note->text(), c.markdown) << "the note body follows the source";
        // Undo on the toolbar takes the command back in the source.
        clickToolbar(QStringLiteral("undo"));
        EXPECT_EQ(source()->toPlainText(), QStringLiteral("word"));
        toBlocks();
    }
    // In the source the block-only inserts are offered but do nothing; there is no Clear
    // Formatting button.
    toMarkdown();
    EXPECT_FALSE(pane->toolbar()->button(QStringLiteral("clearFormatting"))->isVisible());
    for (QAction* a : pane->toolbar()->menu(QStringLiteral("insert"))->actions())
        if (a->text() == QLatin1String("Diagram") || a->text() == QLatin1String("Horizontal Rule"))
            EXPECT_FALSE(a->isEnabled());
}

TEST_F(EditorPaneMarkdown, SourceKeysContinueListsIndentAndFind)
{
    open(markdownNote(QString()));
    toMarkdown();
    EXPECT_EQ(source()->toPlainText(), QString()) << "an empty note is an empty source";
    source()->setFocus();
    QTest::keyClicks(source(), QStringLiteral("  - [x] done"));
    QTest::keyClick(source(), Qt::Key_Return);
    QTest::keyClicks(source(), QStringLiteral("next"));
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("  - [x] done\n  - [ ] next"));
    QTest::keyClick(source(), Qt::Key_Tab);
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("  - [x] done\n    - [ ] next"));
    EXPECT_TRUE(source()->hasFocus()) << "Tab stays in the source";
    QTest::keyClick(source(), Qt::Key_Backtab);
    QTest::keyClick(source(), Qt::Key_Home);
    QTest::keyClick(source(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(source(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("  - [x] done\n  **- [ ] next**"));
    source()->setValue({QStringLiteral("aa aa aa"), 0, 0});

    // Ctrl+G: find with replace; Enter steps; Replace takes the current match.
    QTest::keyClick(source(), Qt::Key_G, Qt::ControlModifier);
    MarkdownFindBar* bar = pane->markdownBody()->findBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(waitUntil([bar] { return bar->queryField()->hasFocus(); }));
    QTest::keyClicks(bar->queryField(), QStringLiteral("aa"));
    EXPECT_EQ(pane->markdownBody()->matches(), (QList<int>{0, 3, 6}));
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("1/3"));
    QTest::keyClick(bar->queryField(), Qt::Key_Return);
    EXPECT_EQ(source()->textCursor().selectionStart(), 3);
    QTest::keyClicks(bar->replaceField(), QStringLiteral("b"));
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("mdFindReplaceOne")), Qt::LeftButton);
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("aa b aa"));
    EXPECT_EQ(source()->textCursor().selectionStart(), 5) << "the next occurrence is selected";
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("mdFindReplaceAll")), Qt::LeftButton);
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("b b b"));
    EXPECT_EQ(source()->textCursor().position(), 0);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("None"));
    QTest::keyClick(bar->queryField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(pane->markdownBody()->matches().isEmpty());
    EXPECT_EQ(pane->config().note->text(), QStringLiteral("b b b"));
}

TEST_F(EditorPaneMarkdown, PreviewLinksGoThroughTheLinkOpener)
{
    const LinkOpener::Platform saved = LinkOpener::instance().platform();
    QStringList opened;
    QStringList asked;
    LinkOpener::Platform p;
    p.openUrl = [&opened](const QUrl& u) {
        opened << u.toString();
        return true;
    };
    p.confirmLocalFile = [&asked](QString path) {
        asked << path;
        return paneMdDecline();
    };
    LinkOpener::instance().setPlatform(p);
    QStringList tapped;
    open(markdownNote(QStringLiteral("[web](https://example.com/a) [file](file:///etc/passwd) [[Other]] [rel](notes/x)")),
         [&tapped](EditorPaneConfig& c) { c.callbacks.onLinkTap = [&tapped](const QString& t) { tapped << t; }; });
    toMarkdown();
    pane->togglePreview();
    settle();
    MarkdownPreview* preview = pane->markdownBody()->preview();
    for (const char* href : {"https://example.com/a", "file:///etc/passwd", "zn-wiki:Other", "notes/x"})
        Q_EMIT preview->anchorClicked(QUrl(QString::fromLatin1(href)));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/a")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("/etc/passwd")}) << "a local file opens only after its path was shown";
    EXPECT_EQ(tapped, (QStringList{QStringLiteral("Other"), QStringLiteral("notes/x")}));
    LinkOpener::instance().setPlatform(saved);
}

TEST_F(EditorPaneMarkdown, TablesImagesAndAttachmentsEndEncryptedInTheVault)
{
    QTemporaryDir files;
    const QString png = files.filePath(QStringLiteral("pic.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(png));
    const QString txt = files.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret plain words of the attachment");
    }
    QStringList picked;
    QStringList notices;
    open(markdownNote(QString()), [&](EditorPaneConfig& c) {
        c.callbacks.onImportImage = [this](QByteArray bytes, QString name) {
            return paneMdSaveAttachment(&*repo, noteId, std::move(bytes), std::move(name));
        };
        c.callbacks.pickFiles = [&picked](bool) { return picked; };
    });
    QObject::connect(pane, &EditorPane::paneNotice, [&notices](const QString& m) { notices << m; });
    toMarkdown();

    // Tables: the dialog's unreadable field counts as 2; a huge request is cut and said so.
    pane->handleTable();
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("tableSizeDialog"));
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("tableRows"))->setText(QStringLiteral("abc"));
    dialog->accept();
    settle();
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("\n| Header | Header |\n| --- | --- |\n| Content | Content |\n"
                                                      "| Content | Content |\n"));
    pane->insertTable(100000, 1000);
    ASSERT_EQ(notices.size(), 1);
    const QStringList lines = source()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 6 + 2 + 500 + 1);
    EXPECT_EQ(lines[6].count(QStringLiteral("Header")), 64);

    // An image and two attachments, one of which cannot be read.
    source()->setValue({QString(), 0, 0});
    picked = {png};
    chooseMenu(QStringLiteral("insert"), QStringLiteral("Image"));
    ASSERT_TRUE(waitUntil([this] { return source()->toPlainText().contains(QStringLiteral("att://pic.png")); }));
    EXPECT_EQ(source()->toPlainText(), QStringLiteral("\n![pic.png;400;align=left](att://pic.png)\n"));
    picked = {txt, files.filePath(QStringLiteral("missing.bin"))};
    chooseMenu(QStringLiteral("insert"), QStringLiteral("Attachment"));
    ASSERT_TRUE(waitUntil([this] { return source()->toPlainText().contains(QStringLiteral("att://notes.txt")); }));
    EXPECT_TRUE(source()->toPlainText().contains(QStringLiteral("[📎 notes.txt](att://notes.txt)")));
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; }));
    EXPECT_TRUE(notices[1].startsWith(QStringLiteral("1 file(s) couldn't be inserted")));

    // The preview shows the picture from the vault.
    pane->markdownBody()->preview()->imageLoader = [this](const QString& id) -> std::optional<QImage> {
        const QByteArray bytes = runTask(repo->readAttachment(noteId, id));
        return QImage::fromData(bytes);
    };
    pane->togglePreview();
    settle();
    ASSERT_EQ(pane->markdownBody()->preview()->rendered().images.size(), 1);
    pane->togglePreview();

    // In the block editor the same commands place a table block and the picture.
    toBlocks();
    pane->insertTable(2, 3);
    picked = {png};
    pane->handleImage(true);
    EXPECT_TRUE(waitUntil([this] { return pane->controller()->exportMarkdownNow(false).count(QStringLiteral("pic.png)")) >= 2; }))
        << pane->controller()->exportMarkdownNow(false).toStdString();
    EXPECT_TRUE(pane->controller()->exportMarkdownNow(false).contains(QStringLiteral("| --- | --- | --- |")))
        << pane->controller()->exportMarkdownNow(false).toStdString();

    // The vault holds both files, and never in the clear.
    const QStringList names = runTask(repo->listAttachmentNames(noteId));
    EXPECT_TRUE(names.contains(QStringLiteral("pic.png")) && names.contains(QStringLiteral("notes.txt")))
        << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(runTask(repo->readAttachment(noteId, QStringLiteral("notes.txt"))),
              QByteArray("secret plain words of the attachment"));
    QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("secret plain words")) << it.filePath().toStdString();
    }
}

TEST_F(EditorPaneMarkdown, ScreenshotsInTheDarkTheme)
{
    open(markdownNote(QString::fromUtf8(kPaneMdAllKinds)), [](EditorPaneConfig& c) {
        c.settings.editorPaperColorHex = QStringLiteral("#1F2124");
        c.settings.editorFontColorHex = QStringLiteral("#E3E6EA");
    });
    shot(QStringLiteral("pane_mode_blocks_dark.png"));
    toMarkdown();
    QTest::keyClick(source(), Qt::Key_F, Qt::ControlModifier);
    settle();
    shot(QStringLiteral("pane_mode_source_dark.png"));
    pane->togglePreview();
    pane->markdownBody()->preview()->toggleDetails(0);
    shot(QStringLiteral("pane_mode_preview_dark.png"));
}

} // namespace

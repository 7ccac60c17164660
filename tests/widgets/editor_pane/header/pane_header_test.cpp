// The note header and footer as the pane shows them: the nodes it makes from the note and
// the link index, the metadata the header's fields store, and covers taken in.
#include "../pane_fixture.h"

#include "core/editor/blocks/note_footer_block.h"
#include "core/editor/blocks/note_header_block.h"
#include "core/outline/backlink_source.h"
#include "widgets/editor_pane/pane_header_wiring.h"
#include "widgets/editor_pane/pane_note_links.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_editor/floating/floating_tools.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QPushButton>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

namespace {

class FakeLinkIndex : public BacklinkSource {
public:
    bool ready = true;
    QList<BacklinkRef> incoming, outgoing;
    QStringList byTitle;
    bool isInitialized() const override { return ready; }
    QList<BacklinkRef> backlinksTo(const QString&) const override { return incoming; }
    QList<BacklinkRef> outgoingLinksFrom(const QString&) const override { return outgoing; }
    QStringList backlinksForTitle(const QString&) const override { return byTitle; }
};

ListedTitleLookup listedOf(QHash<QString, QString> titles)
{
    return [titles](const QString& id) -> std::optional<QString> {
        if (titles.contains(id))
            return titles.value(id);
        return std::nullopt;
    };
}

TEST(PaneNoteLinks, RowsPerDistinctTargetAndPerLinkingNote)
{
    FakeLinkIndex index;
    const auto listed = listedOf({{QStringLiteral("a"), QStringLiteral("Apple")}, {QStringLiteral("b"), QStringLiteral("Bean")}});
    // Two links to the same note, one plain and one to a block, make two rows; a repeated
    // pair makes none; a note not in the list is titled by its id and marked missing.
    index.outgoing = {{QStringLiteral("me"), QStringLiteral("a"), std::nullopt, {}},
                      {QStringLiteral("me"), QStringLiteral("a"), QStringLiteral("blk1"), {}},
                      {QStringLiteral("me"), QStringLiteral("a"), std::nullopt, {}},
                      {QStringLiteral("me"), QStringLiteral("ghost"), std::nullopt, {}}};
    const QList<BacklinkEntry> out = outgoingNoteLinks(QStringLiteral("me"), index, listed);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0], (BacklinkEntry{"a", "Apple", std::nullopt, true}));
    EXPECT_EQ(out[1], (BacklinkEntry{"a", "Apple", QStringLiteral("blk1"), true}));
    EXPECT_EQ(out[2], (BacklinkEntry{"ghost", "ghost", std::nullopt, false}));

    // Two links from one note make one incoming row with the first link's block.
    index.incoming = {{QStringLiteral("b"), QStringLiteral("me"), QStringLiteral("x1"), {}},
                      {QStringLiteral("b"), QStringLiteral("me"), std::nullopt, {}}};
    const QList<BacklinkEntry> in = incomingNoteLinks(QStringLiteral("me"), QStringLiteral("Me"), index, listed);
    ASSERT_EQ(in.size(), 1);
    EXPECT_EQ(in[0], (BacklinkEntry{"b", "Bean", QStringLiteral("x1"), true}));

    // Before the index is ready: nothing outgoing; incoming by title, without blocks.
    index.ready = false;
    index.byTitle = {QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_TRUE(outgoingNoteLinks(QStringLiteral("me"), index, listed).isEmpty());
    const auto early = incomingNoteLinks(QStringLiteral("me"), QStringLiteral("Me"), index, listed);
    ASSERT_EQ(early.size(), 2);
    EXPECT_FALSE(early[0].blockId.has_value());
}

void paneHeaderMouseMove(QWidget* w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

QByteArray paneCoverPng(QColor color)
{
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QCoro::Task<std::optional<QString>> paneStoreResource(QHash<QString, QByteArray>* store, QByteArray bytes, QString name)
{
    store->insert(name, bytes);
    co_return name;
}

QCoro::Task<std::optional<QByteArray>> paneReadResource(QHash<QString, QByteArray>* store, QString name)
{
    if (!store->contains(name))
        co_return std::nullopt;
    co_return store->value(name);
}

class PaneHeaderTest : public PaneFixture {
protected:
    std::shared_ptr<FakeLinkIndex> index = std::make_shared<FakeLinkIndex>();
    QHash<QString, QByteArray> resources; // what the host stored
    QStringList opened;

    EditorPane* openWithHeader(std::shared_ptr<NoteEntry> note)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        EditorPaneServices services;
        services.notes = notes.get();
        services.vaultRoot = root();
        services.clock = &clock;
        services.timers = &clock;
        services.header.links = index;
        services.header.listedTitle = listedOf({{QStringLiteral("other"), QStringLiteral("Other note")}});
        services.header.openNote = [this](const QString& id) { opened << id; };
        QHash<QString, QByteArray>* store = &resources;
        services.header.importResource = [store](QString, QByteArray bytes, QString name) {
            return paneStoreResource(store, std::move(bytes), std::move(name));
        };
        services.header.readResource = [store](QString, QString name) { return paneReadResource(store, std::move(name)); };
        pane = new EditorPane(configFor(std::move(note)), services, window.get());
        layout->addWidget(pane);
        window->resize(760, 620);
        window->show();
        QApplication::setActiveWindow(window.get());
        waitForEditor();
        return pane;
    }

    NoteHeaderWidget* header() const { return pane->editor()->findChild<NoteHeaderWidget*>(QStringLiteral("noteHeader")); }
};

TEST_F(PaneHeaderTest, TheNoteOpensUnderItsHeaderAndOverItsFooter)
{
    index->incoming = {{QStringLiteral("other"), QStringLiteral("x"), std::nullopt, {}}};
    const QString id = storedNote({QStringLiteral("Body line")});
    auto note = entryOf(id);
    note->meta.title = QStringLiteral("Pond survey");
    openWithHeader(note);
    const MutableDocument& doc = pane->editor()->session().document();
    ASSERT_GE(doc.nodeCount(), 3);
    const auto* head = dynamic_cast<const NoteHeaderBlockNode*>(doc.nodeAt(0).get());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->data().title, QStringLiteral("Pond survey"));
    EXPECT_EQ(head->data().backlinkCount, 1);
    const auto* foot = dynamic_cast<const NoteFooterBlockNode*>(doc.lastNode().get());
    ASSERT_NE(foot, nullptr);
    ASSERT_EQ(foot->incomingLinks().size(), 1);
    EXPECT_EQ(foot->incomingLinks()[0].title, QStringLiteral("Other note"));
    // The footer opens listed notes through the host.
    foot->hooks()->onOpenNote(QStringLiteral("other"), {});
    foot->hooks()->onOpenNote(QStringLiteral("ghost"), {});
    EXPECT_EQ(opened, QStringList{QStringLiteral("other")});
    // The header's title field is the pane's title field; the pane's own line is hidden.
    ASSERT_NE(header(), nullptr);
    EXPECT_EQ(pane->titleField(), header()->titleField());
    EXPECT_EQ(pane->titleField()->text(), QStringLiteral("Pond survey"));
    // Body text stays the note's: the virtual blocks are never stored.
    typeParagraph(QStringLiteral("More"));
    tick(EditorPane::kTitleDebounceMs + 3000);
    runTask(notes->flushAllPrimaryJsonBarrier());
    EXPECT_EQ(storedText(id), QStringLiteral("Body line\nMore"));

    // A new link in the index reaches the footer and the badge.
    index->incoming.push_back({QStringLiteral("third"), QStringLiteral("x"), std::nullopt, {}});
    Q_EMIT index->changed();
    settle();
    const auto* foot2 = dynamic_cast<const NoteFooterBlockNode*>(pane->editor()->session().document().lastNode().get());
    ASSERT_NE(foot2, nullptr);
    EXPECT_EQ(foot2->incomingLinks().size(), 2);
    EXPECT_FALSE(foot2->incomingLinks()[1].exists);
}

TEST_F(PaneHeaderTest, HeaderFieldsEditTheNoteMetadata)
{
    const QString id = storedNote({QStringLiteral("Body")});
    auto note = entryOf(id);
    note->meta.headerPresetId = QStringLiteral("academic");
    openWithHeader(note);
    NoteHeaderWidget* h = header();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->authorField()->isVisible());

    // The title commits into the note.
    h->titleField()->setFocus(Qt::MouseFocusReason);
    h->titleField()->selectAll();
    keyClicks(h->titleField(), QStringLiteral("Field notes"));
    keyClick(h->titleField(), Qt::Key_Return, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(note->title(), QStringLiteral("Field notes"));

    // Subtitle, author line and abstract become the note's metadata when they are left.
    const int before = changes;
    h->subtitleField()->setFocus(Qt::MouseFocusReason);
    keyClicks(h->subtitleField(), QStringLiteral("  spring  "));
    h->authorField()->setFocus(Qt::MouseFocusReason);
    keyClicks(h->authorField(), QStringLiteral("R. Lee"));
    h->abstractField()->setFocus(Qt::MouseFocusReason);
    keyClicks(h->abstractField(), QStringLiteral("Two lines"));
    pane->editor()->view()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(note->meta.subtitle, QStringLiteral("spring"));
    EXPECT_EQ(note->meta.authorLine, QStringLiteral("R. Lee"));
    EXPECT_EQ(note->meta.abstractText, QStringLiteral("Two lines"));
    EXPECT_GE(changes, before + 3);
    // The header follows with the stored values.
    const auto* head = dynamic_cast<const NoteHeaderBlockNode*>(pane->editor()->session().document().nodeAt(0).get());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->data().authorLine, QStringLiteral("R. Lee"));

    // Committing the same value again changes nothing.
    const int after = changes;
    h->subtitleField()->setFocus(Qt::MouseFocusReason);
    pane->editor()->view()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(changes, after);
}

TEST_F(PaneHeaderTest, CoversComeFromFilesAndBytesOnlyWhenTheyAreImages)
{
    const QString id = storedNote({QStringLiteral("Body")});
    auto note = entryOf(id);
    note->meta.headerPresetId = QStringLiteral("magazine");
    openWithHeader(note);
    PaneHeaderWiring* wiring = pane->headerWiring();

    // A text file named like an image is refused; a real image is taken.
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("fake.png"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho hi\n");
    f.close();
    wiring->setCoverFilePicker([fake] { return std::optional<QString>(fake); });
    wiring->pickCover();
    settle();
    EXPECT_FALSE(note->meta.coverImageId.has_value());
    EXPECT_TRUE(resources.isEmpty());

    const QString real = dir.filePath(QStringLiteral("sky.png"));
    QFile r(real);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write(paneCoverPng(QColor(40, 120, 220)));
    r.close();
    wiring->setCoverFilePicker([real] { return std::optional<QString>(real); });
    wiring->pickCover();
    ASSERT_TRUE(waitUntil([&] { return note->meta.coverImageId.has_value(); }));
    EXPECT_TRUE(note->meta.coverImageId->startsWith(QStringLiteral("kx_cover_")));
    EXPECT_TRUE(note->meta.coverImageId->endsWith(QStringLiteral(".png")));
    ASSERT_TRUE(waitUntil([&] { return header() && header()->coverState() == NoteHeaderWidget::CoverState::shown; }));

    // Removing asks twice.
    NoteHeaderWidget* h = header();
    const QPoint inCover = h->coverRect().center().toPoint();
    paneHeaderMouseMove(h, inCover);
    auto buttonAt = [&](const QString& label) {
        for (const auto& [l, rect] : h->coverButtons())
            if (l == label)
                return rect.center().toPoint();
        return QPoint(-1, -1);
    };
    const QPoint remove = buttonAt(QStringLiteral("Remove Cover"));
    ASSERT_NE(remove, QPoint(-1, -1));
    mouseClick(h, remove);
    EXPECT_TRUE(h->isConfirmingCoverRemove());
    EXPECT_TRUE(note->meta.coverImageId.has_value());
    mouseClick(h, buttonAt(QStringLiteral("Confirm Remove")));
    settle();
    EXPECT_FALSE(note->meta.coverImageId.has_value());

    // Bytes that are no image are refused.
    CoverImageSource junk;
    junk.kind = CoverImageSource::Kind::bytes;
    junk.bytes = QByteArray("GIF89a but not really");
    wiring->importCover(junk);
    settle();
    EXPECT_FALSE(note->meta.coverImageId.has_value());
}

TEST_F(PaneHeaderTest, ARightClickInAHeaderFieldOpensTheHeaderFieldMenu)
{
    const QString id = storedNote({QStringLiteral("Body")});
    auto note = entryOf(id);
    note->meta.headerPresetId = QStringLiteral("magazine");
    note->meta.subtitle = QStringLiteral("Early tide");
    openWithHeader(note);
    NoteHeaderWidget* h = header();
    ASSERT_NE(h, nullptr);
    QLineEdit* sub = h->subtitleField();
    sub->setFocus(Qt::MouseFocusReason);
    sub->setSelection(0, 6); // "Early "
    const QPoint at = sub->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, sub->mapToGlobal(at));
    QApplication::sendEvent(sub, &e);
    QFrame* menu = pane->editor()->floatingTools()->headerFieldMenu();
    ASSERT_NE(menu, nullptr);
    QStringList rows;
    QPushButton* cut = nullptr;
    for (QPushButton* b : menu->findChildren<QPushButton*>()) {
        rows << b->text();
        if (b->text() == QLatin1String("Cut"))
            cut = b;
    }
    ASSERT_NE(cut, nullptr) << rows.join(',').toStdString();
    cut->click();
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Early "));
    EXPECT_EQ(sub->text(), QStringLiteral("tide"));
    // The cut is committed to the note.
    EXPECT_EQ(note->meta.subtitle, QStringLiteral("tide"));

    // A pasted text of two lines lands as one line in the subtitle.
    QApplication::clipboard()->setText(QStringLiteral("low\n\nwater "));
    sub->setCursorPosition(0);
    QApplication::sendEvent(sub, &e);
    menu = pane->editor()->floatingTools()->headerFieldMenu();
    ASSERT_NE(menu, nullptr);
    for (QPushButton* b : menu->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Paste"))
            b->click();
    settle();
    EXPECT_EQ(sub->text(), QStringLiteral("low water tide"));
    EXPECT_EQ(note->meta.subtitle, QStringLiteral("low water tide"));
}

} // namespace

#include "core/editor/text_style_attributions.h"
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/breathing_caret_layer.h"
#include "widgets/rich_editor/editor_loading_overlay.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include "ui_events.h"
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

QString mixedMarkdown()
{
    QString md = QStringLiteral("# Plan\n\nFirst paragraph of the note.\n\n- [ ] Buy milk and bread for the week\n\n");
    for (int i = 0; i < 40; ++i)
        md += QStringLiteral("Filler paragraph %1 with enough words to take a line.\n\n").arg(i);
    md += QStringLiteral("## Later\n\nLast words.\n");
    return md;
}

// A plain window hosting one editor beside a line edit (somewhere else to put focus),
// on a clock the test steps.
struct Host {
    // What the callbacks write to and the controller outlive the editor, as the host's do.
    ManualClock clock;
    WysController controller;
    std::vector<DraftPayload> drafts;
    std::vector<bool> focusReports;
    std::vector<int> wordCounts;
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    RichDocEditor* editor = nullptr;

    explicit Host(RichDocEditorSettings settings = {})
    {
        RichDocEditorConfig config;
        if (settings.markdown.isEmpty())
            settings.markdown = mixedMarkdown();
        config.settings = std::move(settings);
        config.callbacks = callbacks();
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
    }

    RichDocEditorCallbacks callbacks()
    {
        RichDocEditorCallbacks c;
        c.onDraftPayloadChanged = [this](const DraftPayload& p) { drafts.push_back(p); };
        c.onFocusChanged = [this](bool f) { focusReports.push_back(f); };
        c.onWordCountChanged = [this](int w) { wordCounts.push_back(w); };
        return c;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    void reconfigureMarkdown(const QString& md)
    {
        RichDocEditorConfig c = editor->config();
        c.settings.markdown = md;
        editor->reconfigure(std::move(c));
        settle();
    }

    QString textOf(const QString& id) const
    {
        const NodePtr n = editor->session().document().nodeById(id);
        const auto* t = dynamic_cast<const TextNode*>(n.get());
        return t ? t->text().toPlainText() : QString();
    }

    QString idWithText(const QString& text) const
    {
        for (const auto& n : editor->session().document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == text)
                return n->id();
        return {};
    }

    std::optional<DocumentSelection> selection() const { return editor->session().composer().selection(); }
};

} // namespace

TEST(RichDocEditor, HostDrivesTheEditorThroughItsController)
{
    Host h;
    ASSERT_EQ(h.controller.attached(), h.editor);
    const QStringList ids = h.controller.getDocumentNodeIds();
    ASSERT_GE(ids.size(), 44);
    EXPECT_FALSE(h.wordCounts.empty());

    // Focus: the editor takes it after the first frame and tells the host.
    h.controller.requestFocus();
    h.settle();
    EXPECT_TRUE(h.controller.editorHasFocus());
    ASSERT_FALSE(h.focusReports.empty());
    EXPECT_TRUE(h.focusReports.back());
    EXPECT_EQ(h.selection()->extent.nodeId, ids.first());

    // Caret moves with the keys.
    test::keyClick(h.editor->view(), Qt::Key_Down);
    EXPECT_EQ(h.selection()->extent.nodeId, ids.at(1));

    // Scroll to the second heading and to the task: caret at its start, top 60 px down.
    int viewportChanges = 0;
    QObject::connect(&h.controller, &WysController::viewportChanged, [&] { ++viewportChanges; });
    h.controller.scrollToHeader(1);
    h.settle();
    const QString later = h.idWithText(QStringLiteral("Later"));
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(h.selection(), DocumentSelection::collapsed(DocumentPosition::text(later, 0)));
    ASSERT_TRUE(h.editor->scrollTarget());
    const int target = *h.editor->scrollTarget();
    const QScrollBar* bar = h.editor->view()->verticalScrollBar();
    const auto rect = h.controller.getBlockRect(later);
    ASSERT_TRUE(rect);
    EXPECT_EQ(target, std::clamp(int(std::lround(rect->top())) - 60, 0, bar->maximum()));
    EXPECT_TRUE(test::waitUntil([&] { return !h.editor->scrollTarget(); }));
    // Blocks measured on the way may shift the page; the heading still sits 60 px down,
    // unless the page could not scroll that far.
    const auto rectNow = h.controller.getBlockRect(later);
    const double offset = h.controller.scrollOffset();
    EXPECT_TRUE(std::abs(rectNow->top() - offset - 60) <= 2 || offset == bar->maximum())
        << rectNow->top() << " " << offset << " " << bar->maximum();
    EXPECT_GT(viewportChanges, 0);
    EXPECT_EQ(h.controller.findBlockIdAtViewportY(rectNow->top() - offset + 2), later);

    h.controller.scrollToTaskByText(QStringLiteral("Buy milk and bread for the party"));
    h.settle();
    const QString task = h.idWithText(QStringLiteral("Buy milk and bread for the week"));
    EXPECT_EQ(h.selection()->extent.nodeId, task);
    EXPECT_TRUE(test::waitUntil([&] { return !h.editor->scrollTarget(); }));
    const auto taskRect = h.controller.getBlockRect(task);
    EXPECT_EQ(h.controller.scrollOffset(), std::max(0, int(std::lround(taskRect->top())) - 60));

    // Apply a change through the controller and take it back.
    const QString first = h.idWithText(QStringLiteral("First paragraph of the note."));
    h.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(first, 0), DocumentPosition::text(first, 5)});
    h.controller.bold();
    h.settle();
    const auto boldAt0 = [&] {
        const auto* t = dynamic_cast<const TextNode*>(h.editor->session().document().nodeById(first).get());
        return t->text().hasAttributionAt(0, NamedAttribution::get(QStringLiteral("bold")));
    };
    EXPECT_TRUE(boldAt0());
    EXPECT_TRUE(h.controller.activeFormatting().bold);
    EXPECT_TRUE(h.controller.undoState().canUndo);
    h.controller.undo();
    h.settle();
    EXPECT_FALSE(boldAt0());
    EXPECT_TRUE(h.controller.undoState().canRedo);
}

TEST(RichDocEditor, ReportsTheSelectionRectangleOnceItSettles)
{
    Host h;
    h.controller.requestFocus();
    h.settle();
    std::vector<QRectF> rects;
    QObject::connect(h.editor, &RichDocEditor::selectionRectReported, [&](const QRectF& r) { rects.push_back(r); });
    const QString first = h.idWithText(QStringLiteral("First paragraph of the note."));
    h.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(first, 0), DocumentPosition::text(first, 5)});
    EXPECT_TRUE(rects.empty());
    h.clock.advance(149);
    EXPECT_TRUE(rects.empty());
    h.clock.advance(1);
    ASSERT_EQ(rects.size(), 1u);
    const QRectF r = rects.front();
    rects.clear();
    EXPECT_FALSE(r.isNull());
    const QPoint viewTopLeft = h.editor->view()->viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(r.top(), viewTopLeft.y());
    EXPECT_GT(r.width(), 0);

    // A collapsed selection reports "none" at once.
    h.editor->session().composer().setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(first, 2)));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(rects.front().isNull());
}

TEST(RichDocEditor, ControllerWithoutEditorAnswersNeutrally)
{
    WysController controller;
    controller.bold();
    controller.scrollToHeader(0);
    EXPECT_FALSE(controller.flushDraftNow());
    EXPECT_FALSE(controller.forceEmitDraft());
    EXPECT_EQ(controller.exportMarkdownNow(true), QString());
    EXPECT_EQ(controller.scrollOffset(), 0);
    EXPECT_EQ(controller.findBlockIdAtViewportY(10), std::nullopt);
    EXPECT_FALSE(controller.captureReloadAnchor());

    {
        Host h;
        EXPECT_EQ(h.controller.attached(), h.editor);
        delete h.editor;
        EXPECT_EQ(h.controller.attached(), nullptr);
        h.controller.bold(); // dropped with a log line
        EXPECT_FALSE(h.controller.hasSelection());
    }
}

TEST(RichDocEditor, OwnEchoGuardKeepsLocalWorkAndReloadsRealChanges)
{
    Host h;
    const int epoch = h.editor->loadEpoch();
    const QString firstId = h.idWithText(QStringLiteral("First paragraph of the note."));

    // The editor's own export coming back (with Windows line ends) is no change.
    QString own = h.controller.exportMarkdownNow(false);
    h.reconfigureMarkdown(own.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    EXPECT_EQ(h.editor->loadEpoch(), epoch);
    EXPECT_EQ(h.idWithText(QStringLiteral("First paragraph of the note.")), firstId);

    // The user types, then focus leaves the editor.
    h.controller.requestFocus();
    h.settle();
    test::keyClicks(h.editor->view(), QStringLiteral("Typed "));
    h.elsewhere->setFocus();
    h.settle();
    ASSERT_FALSE(h.editor->isFocusWithinThisEditor());
    const QString typedId = h.selection()->extent.nodeId;
    const QString typed = h.textOf(typedId);
    ASSERT_TRUE(typed.startsWith(QStringLiteral("Typed ")));

    // 3 s after the last key an outside change is ignored.
    h.clock.advance(3000);
    h.reconfigureMarkdown(QStringLiteral("Outside one\n"));
    EXPECT_EQ(h.editor->loadEpoch(), epoch);
    EXPECT_EQ(h.textOf(typedId), typed);

    // 6 s after it, with focus elsewhere, the document reloads and undo starts over.
    h.clock.advance(3000);
    h.reconfigureMarkdown(QStringLiteral("Outside two\n"));
    EXPECT_EQ(h.editor->loadEpoch(), epoch + 1);
    EXPECT_FALSE(h.idWithText(QStringLiteral("Outside two")).isEmpty());
    EXPECT_TRUE(h.textOf(typedId).isEmpty());
    EXPECT_FALSE(h.controller.undoState().canUndo);
    EXPECT_FALSE(h.editor->isReloading());

    // While focus is inside, outside changes are never applied.
    h.controller.requestFocus();
    h.settle();
    h.clock.advance(60'000);
    h.reconfigureMarkdown(QStringLiteral("Outside three\n"));
    EXPECT_EQ(h.editor->loadEpoch(), epoch + 1);
    EXPECT_TRUE(h.idWithText(QStringLiteral("Outside three")).isEmpty());
}

TEST(RichDocEditor, LargeMarkdownShowsThePlaceholderThenTheFullDocument)
{
    QString md;
    for (int i = 0; i < 200; ++i)
        md += QStringLiteral("Paragraph number %1 of a long note.\n\n").arg(i);
    ASSERT_GE(md.size(), 5000);
    RichDocEditorSettings s;
    s.markdown = md;
    Host h(s);
    EXPECT_TRUE(h.editor->isLoadingDocument());
    auto* overlay = qobject_cast<EditorLoadingOverlay*>(h.editor->loadingOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->titleText().startsWith(QStringLiteral("Loading document · ")));
    EXPECT_TRUE(overlay->titleText().endsWith(QStringLiteral(" KB…")));
    EXPECT_TRUE(h.controller.getDocumentNodeIds().isEmpty()); // not ready yet
    EXPECT_FALSE(h.controller.flushDraftNow());

    h.clock.advance(50);
    h.settle();
    EXPECT_FALSE(h.editor->isLoadingDocument());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_GE(h.controller.getDocumentNodeIds().size(), 200);
}

TEST(RichDocEditor, FontSizeIsClampedAndKeptAcrossReconfigurations)
{
    RichDocEditorSettings s;
    s.fontSize = 12;
    Host h(s);
    EXPECT_EQ(h.editor->runtimeFontSize(), 12);
    RichDocEditorConfig c = h.editor->config();
    c.settings.fontSize = 300;
    h.editor->reconfigure(c);
    EXPECT_EQ(h.editor->runtimeFontSize(), 128);
    h.editor->reconfigure(c);
    EXPECT_EQ(h.editor->runtimeFontSize(), 128);
}

TEST(RichDocEditor, PaintsAMixedNoteOnLightAndDarkPaper)
{
    const QString md = QStringLiteral(
        "# Weekly plan\n\nA paragraph with **bold**, *italic*, `code` and a [[Known note]] beside a [[Missing note]].\n\n"
        "- First item\n- Second item\n\n- [ ] Open task\n- [x] Done task\n\n> A quoted line of text.\n\n"
        "## Details\n\n1. One\n2. Two\n\n---\n\nClosing words on ruled paper.\n");
    for (const bool dark : {false, true}) {
        RichDocEditorSettings s;
        s.markdown = md;
        s.lined = true;
        s.lineHeight = 1.7;
        s.fontSize = 16;
        s.paperColorHex = dark ? QStringLiteral("1E1F22") : QStringLiteral("FFFDF7");
        s.fontColorHex = dark ? QStringLiteral("E8E6E3") : QStringLiteral("2B2B2B");
        s.knownNoteTitles = {QStringLiteral("Known note")};
        Host h(s);
        h.window.resize(720, 640);
        h.settle();
        const QImage image = h.editor->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // The paper colour fills the page.
        const QColor corner = image.pixelColor(image.width() - 30, image.height() - 10);
        EXPECT_EQ(dark, corner.lightnessF() < 0.5);
        image.save(zn::test::artifactPath(dark ? QStringLiteral("rich_doc_editor_dark.png")
                                               : QStringLiteral("rich_doc_editor_light.png")));
    }
}

TEST(RichDocEditor, CaretBreathesAndSnapsBackOnEveryMove)
{
    Host h;
    h.controller.requestFocus();
    h.settle();
    BreathingCaretLayer* caret = h.editor->caretLayer();
    ASSERT_TRUE(caret);
    EXPECT_GT(caret->opacity(), 0.9); // it began at full strength a moment ago
    EXPECT_TRUE(caret->isBreathing());
    ASSERT_TRUE(caret->caretRect());
    EXPECT_DOUBLE_EQ(caret->caretRect()->width(), 2);

    test::wait(400);
    EXPECT_LT(caret->opacity(), 1.0);
    test::keyClick(h.editor->view(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(caret->opacity(), 1.0); // typing or moving shows it at full strength

    h.editor->session().composer().clearSelection();
    EXPECT_DOUBLE_EQ(caret->opacity(), 0.0);
    EXPECT_FALSE(caret->isBreathing());
    EXPECT_FALSE(caret->caretRect());
}

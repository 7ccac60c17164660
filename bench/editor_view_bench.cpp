// The block editor's view on a 10,000-block note: open to first paint, keypress to
// repainted caret in a middle paragraph, and scrolling top to bottom by pages.
// Compared with QTextEdit showing the same text, the nearest stock alternative.
// The hosted rich editor (stylesheet, ruled paper) on a 5,000-block note: open to the
// placeholder's first paint and to the full build; keypress to repaint at 10,000 blocks.
#include "core/editor/blocks/note_footer_block.h"
#include "core/editor/blocks/note_header_block.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/blocks/list_numbering.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/text_style_attributions.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/blocks/block_builders.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

using namespace zn;

namespace {

constexpr int kBlocks = 10000;

std::vector<NodePtr> bigDocument()
{
    std::vector<NodePtr> nodes;
    nodes.reserve(kBlocks);
    const auto bold = NamedAttribution::get("bold");
    for (int i = 0; i < kBlocks; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        AttributedText t(QStringLiteral("Block %1: a line of note text that is long enough to wrap once or twice "
                                        "in a window of ordinary width, with a few bold words.")
                             .arg(i));
        t.addAttribution(bold, 10, 18);
        switch (i % 10) {
        case 3:
            nodes.push_back(ListItemNode::unordered(id, t));
            break;
        case 6:
            nodes.push_back(std::make_shared<TaskNode>(id, t, i % 20 == 6));
            break;
        case 9: {
            NodeMetadata m;
            m.setAttribution(node_keys::blockType, NamedAttribution::get(i % 100 == 9 ? "header2" : "paragraph"));
            nodes.push_back(std::make_shared<ParagraphNode>(id, t, m));
            break;
        }
        default:
            nodes.push_back(std::make_shared<ParagraphNode>(id, t));
        }
    }
    return nodes;
}

struct Session {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor;
    DocumentView view;
    explicit Session(const std::vector<NodePtr>& nodes) : doc(nodes), editor(doc, composer), view(editor)
    {
        view.resize(900, 700);
    }
};

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const auto nodes = bigDocument();
    for (auto _ : state) {
        Session s(nodes);
        s.view.show();
        s.view.viewport()->repaint();
        benchmark::DoNotOptimize(s.view.componentCount());
        state.PauseTiming();
        s.view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_QTextEditOpenToFirstPaint(benchmark::State& state)
{
    QString text;
    for (const auto& n : bigDocument())
        text += static_cast<const TextNode&>(*n).text().toPlainText() + QLatin1Char('\n');
    for (auto _ : state) {
        QTextEdit edit;
        edit.resize(900, 700);
        edit.setPlainText(text);
        edit.show();
        edit.viewport()->repaint();
    }
}
BENCHMARK(BM_QTextEditOpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_KeypressToRepaintedCaret(benchmark::State& state)
{
    Session s(bigDocument());
    s.view.show();
    s.view.activateWindow();
    s.view.setFocus();
    const QString middle = QStringLiteral("n%1").arg(kBlocks / 2);
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition::text(middle, 20))));
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Type a character, then take it back every other round so the text stays put.
        const bool back = (i++ % 2) == 1;
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        back ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(&s.view, &press);
        s.view.viewport()->repaint();
    }
    state.counters["blocks"] = kBlocks;
}
BENCHMARK(BM_KeypressToRepaintedCaret)->Unit(benchmark::kMillisecond);

void BM_ScrollTopToBottomByPages(benchmark::State& state)
{
    const auto nodes = bigDocument();
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(nodes);
        s.view.show();
        s.view.viewport()->repaint();
        state.ResumeTiming();
        pages = 0;
        auto* bar = s.view.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            s.view.viewport()->repaint();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ScrollTopToBottomByPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QTextEditScrollTopToBottomByPages(benchmark::State& state)
{
    QString text;
    for (const auto& n : bigDocument())
        text += static_cast<const TextNode&>(*n).text().toPlainText() + QLatin1Char('\n');
    QTextEdit edit;
    edit.resize(900, 700);
    edit.setPlainText(text);
    edit.show();
    edit.document()->size(); // finish the document's background layout first
    QApplication::processEvents();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        auto* bar = edit.verticalScrollBar();
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            edit.viewport()->repaint();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_QTextEditScrollTopToBottomByPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- The hosted rich editor ---

DocumentView* richView(RichDocEditor& editor) { return editor.view(); }

QString bigMarkdown(int blocks)
{
    QString md;
    for (int i = 0; i < blocks; ++i) {
        switch (i % 10) {
        case 3:
            md += QStringLiteral("- Item %1 of a list with **bold** words in it\n\n").arg(i);
            break;
        case 6:
            md += QStringLiteral("- [ ] Task %1 that still has to be done\n\n").arg(i);
            break;
        case 9:
            md += QStringLiteral("## Heading %1\n\n").arg(i);
            break;
        default:
            md += QStringLiteral("Block %1: a line of note text that is long enough to wrap once or twice in a "
                                 "window of ordinary width, with a few **bold** words.\n\n")
                      .arg(i);
        }
    }
    return md;
}

RichDocEditorConfig richConfig(const QString& md)
{
    RichDocEditorConfig c;
    c.settings.markdown = md;
    c.settings.lined = true;
    c.settings.lineHeight = 1.7;
    c.settings.fontSize = 16;
    return c;
}

void BM_RichEditorOpen5000ToPlaceholderPaint(benchmark::State& state)
{
    const QString md = bigMarkdown(5000);
    ManualClock clock;
    for (auto _ : state) {
        RichDocEditor editor(richConfig(md), nullptr, clock, clock);
        editor.resize(900, 700);
        editor.show();
        richView(editor)->viewport()->repaint();
        benchmark::DoNotOptimize(editor.isLoadingDocument());
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RichEditorOpen5000ToPlaceholderPaint)->Unit(benchmark::kMillisecond);

void BM_RichEditorOpen5000ToFullBuildPaint(benchmark::State& state)
{
    const QString md = bigMarkdown(5000);
    ManualClock clock;
    for (auto _ : state) {
        RichDocEditor editor(richConfig(md), nullptr, clock, clock);
        editor.resize(900, 700);
        editor.show();
        richView(editor)->viewport()->repaint();
        clock.advance(DocumentSession::kPlaceholderDelayMs);
        richView(editor)->viewport()->repaint();
        benchmark::DoNotOptimize(richView(editor)->componentCount());
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RichEditorOpen5000ToFullBuildPaint)->Unit(benchmark::kMillisecond);

void BM_QTextEditOpen5000MarkdownToFirstPaint(benchmark::State& state)
{
    const QString md = bigMarkdown(5000);
    for (auto _ : state) {
        QTextEdit edit;
        edit.resize(900, 700);
        edit.setMarkdown(md);
        edit.show();
        edit.viewport()->repaint();
    }
}
BENCHMARK(BM_QTextEditOpen5000MarkdownToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_RichEditorKeypressRuled10000(benchmark::State& state)
{
    ManualClock clock;
    RichDocEditor editor(richConfig(bigMarkdown(kBlocks)), nullptr, clock, clock);
    editor.resize(900, 700);
    editor.show();
    clock.advance(DocumentSession::kPlaceholderDelayMs);
    editor.activateWindow();
    DocumentView* view = richView(editor);
    view->setFocus();
    const NodePtr middle = editor.session().document().nodeAt(editor.session().document().nodeCount() / 2 + 1);
    editor.session().editor().execute(
        std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::text(middle->id(), 0))));
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const bool back = (i++ % 2) == 1;
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        back ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(view, &press);
        view->viewport()->repaint();
    }
    state.counters["blocks"] = editor.session().document().nodeCount();
}
BENCHMARK(BM_RichEditorKeypressRuled10000)->Unit(benchmark::kMillisecond);

// The baseline of the case above: the same Markdown in a QTextEdit, one key and a repaint.
void BM_QTextEditKeypress10000(benchmark::State& state)
{
    QTextEdit edit;
    edit.resize(900, 700);
    edit.setMarkdown(bigMarkdown(kBlocks));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QTextCursor cursor(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const bool back = (i++ % 2) == 1;
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        back ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(&edit, &press);
        edit.viewport()->repaint();
    }
    state.counters["blocks"] = edit.document()->blockCount();
}
BENCHMARK(BM_QTextEditKeypress10000)->Unit(benchmark::kMillisecond);

// --- The program's block kinds ---
// A 5,000-block note mixing every block kind the program draws itself (nested numbered
// and bulleted lists, tasks, rules, code with a language, quotes, images with captions,
// collapsible blocks) against the same number of plain paragraphs without the builders.

NodePtr typedParagraph(const QString& id, const QString& text, const char* blockType, NodeMetadata m = {})
{
    m.setAttribution(node_keys::blockType, NamedAttribution::get(blockType));
    return std::make_shared<ParagraphNode>(id, AttributedText(text), m);
}

std::vector<NodePtr> everyKindDocument(int count)
{
    std::vector<NodePtr> nodes;
    nodes.reserve(size_t(count));
    const QString line = QStringLiteral("A line of note text that is long enough to wrap in a narrow window.");
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("k%1").arg(i);
        switch (i % 12) {
        case 0: nodes.push_back(ListItemNode::ordered(id, AttributedText(line), 0)); break;
        case 1: nodes.push_back(ListItemNode::ordered(id, AttributedText(line), 1)); break;
        case 2: nodes.push_back(ListItemNode::unordered(id, AttributedText(line), i % 24 == 2 ? 0 : 1)); break;
        case 3: nodes.push_back(std::make_shared<TaskNode>(id, AttributedText(line), i % 24 == 3)); break;
        case 4: {
            NodeMetadata m;
            m.set(node_keys::kxBlockType, QStringLiteral("hr"));
            nodes.push_back(std::make_shared<ParagraphNode>(id, AttributedText(QString(QChar(0x200B))), m));
            break;
        }
        case 5: {
            NodeMetadata m;
            m.set(QStringLiteral("language"), QStringLiteral("cpp"));
            nodes.push_back(typedParagraph(id, QStringLiteral("int main() {\n    return 42; // the answer\n}"),
                                           "code_block", m));
            break;
        }
        case 6: nodes.push_back(typedParagraph(id, line, "blockquote")); break;
        case 7: nodes.push_back(std::make_shared<ImageNode>(id, QStringLiteral("att://img"), QStringLiteral("photo"))); break;
        case 8: {
            NodeMetadata m;
            m.set(node_keys::kxBlockType, QStringLiteral("image_caption"));
            nodes.push_back(std::make_shared<ParagraphNode>(id, AttributedText(QStringLiteral("A caption")), m));
            break;
        }
        case 9:
            nodes.push_back(std::make_shared<KXCollapsibleBlockNode>(AttributedText(line), id, i % 24 == 9,
                                                                     AttributedText(QStringLiteral("Details"))));
            break;
        default: nodes.push_back(std::make_shared<ParagraphNode>(id, AttributedText(line))); break;
        }
    }
    return nodes;
}

std::vector<NodePtr> plainDocument(int count)
{
    std::vector<NodePtr> nodes;
    const QString line = QStringLiteral("A line of note text that is long enough to wrap in a narrow window.");
    for (int i = 0; i < count; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("p%1").arg(i), AttributedText(line)));
    return nodes;
}

void BM_EveryBlockKind5000ToFirstPaint(benchmark::State& state)
{
    auto nodes = everyKindDocument(5000);
    // The note's header (magazine: cover area, subtitle) and footer around the body.
    NoteHeaderData header;
    header.noteId = QStringLiteral("bench");
    header.title = QStringLiteral("Every kind of block");
    header.tags = {QStringLiteral("bench")};
    header.headerStyle = HeaderStyle::magazine;
    header.subtitle = QStringLiteral("Five thousand blocks");
    nodes.insert(nodes.begin(), std::make_shared<NoteHeaderBlockNode>(header, std::make_shared<NoteHeaderHooks>()));
    nodes.push_back(std::make_shared<NoteFooterBlockNode>(
        QStringLiteral("bench"), QList<BacklinkEntry>{{QStringLiteral("a"), QStringLiteral("Alpha"), std::nullopt, true}},
        QList<BacklinkEntry>{}, std::make_shared<NoteFooterHooks>()));
    BlockBuildersConfig config;
    config.hierarchyStyle = OrderedListHierarchyStyle::outline;
    for (auto _ : state) {
        Session s(nodes);
        s.view.setComponentBuilders(programComponentBuilders(config));
        s.view.show();
        s.view.viewport()->repaint();
        benchmark::DoNotOptimize(s.view.componentCount());
        state.PauseTiming();
        s.view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EveryBlockKind5000ToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PlainParagraphs5000ToFirstPaint(benchmark::State& state)
{
    const auto nodes = plainDocument(5000);
    for (auto _ : state) {
        Session s(nodes);
        s.view.show();
        s.view.viewport()->repaint();
        benchmark::DoNotOptimize(s.view.componentCount());
        state.PauseTiming();
        s.view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainParagraphs5000ToFirstPaint)->Unit(benchmark::kMillisecond);

// List numbering of a 5,000-item list nested four deep, every item's numeral in the
// outline style, against a bare per-level counter over the same items.
std::vector<NodePtr> nestedList(int count)
{
    std::vector<NodePtr> nodes;
    const int pattern[] = {0, 1, 2, 3, 3, 2, 1, 1, 0};
    for (int i = 0; i < count; ++i)
        nodes.push_back(ListItemNode::ordered(QStringLiteral("l%1").arg(i), AttributedText(QStringLiteral("item")),
                                              pattern[i % 9]));
    return nodes;
}

void BM_ListNumbering5000Nested(benchmark::State& state)
{
    const MutableDocument doc(nestedList(5000));
    for (auto _ : state) {
        ListNumbering numbering(doc, ListBreakBehavior::headingOnly);
        int total = 0;
        for (int i = 0; i < doc.nodeCount(); ++i) {
            const auto& item = static_cast<const ListItemNode&>(*doc.nodeAt(i));
            total += int(hierarchicalNumeralWithSuffix(numbering.ancestorOrdinalsAt(i), OrderedListHierarchyStyle::outline,
                                                       item.indent(), numbering.ordinalAt(i))
                             .size());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ListNumbering5000Nested)->Unit(benchmark::kMillisecond);

void BM_BareLevelCounters5000Nested(benchmark::State& state)
{
    const MutableDocument doc(nestedList(5000));
    for (auto _ : state) {
        int counters[8] = {};
        int total = 0;
        for (int i = 0; i < doc.nodeCount(); ++i) {
            const int level = static_cast<const ListItemNode&>(*doc.nodeAt(i)).indent();
            ++counters[level];
            for (int l = level + 1; l < 8; ++l)
                counters[l] = 0;
            QStringList parts;
            for (int l = 0; l <= level; ++l)
                parts << QString::number(counters[l]);
            total += int((parts.join(QLatin1Char('.')) + QLatin1Char('.')).size());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareLevelCounters5000Nested)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

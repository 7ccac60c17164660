// The block editor's view on a 10,000-block note: open to first paint, keypress to
// repainted caret in a middle paragraph, and scrolling top to bottom by pages.
// Compared with QTextEdit showing the same text, the nearest stock alternative.
#include "core/editor/default_edit_commands.h"
#include "core/editor/text_style_attributions.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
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

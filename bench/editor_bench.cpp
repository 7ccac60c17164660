// Block editor model: the costs that decide whether typing stays smooth in long notes.
// Compared with QTextDocument (Qt's own rich-text model) doing the same edit; find, replace
// and block moves compared with bare QString and document steps over the same note.
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/find/find_replace_engine.h"
#include "core/editor/ops/block_move_engine.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace zn;

namespace {

constexpr int kBlocks = 10000;

std::vector<NodePtr> makeNodes(int count)
{
    std::vector<NodePtr> nodes;
    nodes.reserve(size_t(count));
    const auto bold = NamedAttribution::get(QStringLiteral("bold"));
    for (int i = 0; i < count; ++i) {
        AttributedText text(QStringLiteral("Paragraph %1 of a long note, with some words in it.").arg(i));
        text.addAttribution(bold, 10, 14);
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n_%1").arg(i), text));
    }
    return nodes;
}

// Type one character in a middle paragraph through the editor, with a document listener,
// a selection listener and an edit listener attached (as the view and the draft tick are).
void BM_InsertCharacterMidDocument(benchmark::State& state)
{
    MutableDocument doc(makeNodes(kBlocks));
    DocumentComposer composer;
    Editor editor(doc, composer);
    int told = 0;
    doc.addListener([&](const DocumentChangeLog& log) { told += int(log.changes.size()); });
    composer.addSelectionListener([&] { ++told; });
    editor.addListener([&](const std::vector<EditEvent>& events) { told += int(events.size()); });
    int i = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("n_%1").arg(4500 + (i++ % 1000));
        auto node = doc.nodeAs<TextNode>(id);
        const DocumentPosition at = DocumentPosition::text(id, node->text().length() / 2);
        composer.setSelectionWithReason(DocumentSelection::collapsed(at));
        editor.execute(makeRequest<InsertTextRequest>(at, QStringLiteral("x"), AttributionSet{}));
    }
    benchmark::DoNotOptimize(told);
}
BENCHMARK(BM_InsertCharacterMidDocument);

// The same edit in QTextDocument, with a contentsChange listener.
void BM_QTextDocumentInsertCharacterMidDocument(benchmark::State& state)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(700);
    for (int i = 0; i < kBlocks; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Paragraph %1 of a ").arg(i));
        cursor.insertText(QStringLiteral("long"), boldFormat);
        cursor.insertText(QStringLiteral(" note, with some words in it."), QTextCharFormat());
    }
    int told = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) { ++told; });
    int i = 0;
    for (auto _ : state) {
        QTextBlock block = doc.findBlockByNumber(4500 + (i++ % 1000));
        QTextCursor c(block);
        c.setPosition(block.position() + block.length() / 2);
        c.insertText(QStringLiteral("x"));
    }
    benchmark::DoNotOptimize(told);
}
BENCHMARK(BM_QTextDocumentInsertCharacterMidDocument);

void BM_LookupById(benchmark::State& state)
{
    MutableDocument doc(makeNodes(kBlocks));
    QStringList ids;
    for (int i = 0; i < 1024; ++i)
        ids << QStringLiteral("n_%1").arg((i * 7919) % kBlocks);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.nodeById(ids[i++ & 1023]));
}
BENCHMARK(BM_LookupById);

// A copy shares the node list until one side changes.
void BM_DocumentCopy(benchmark::State& state)
{
    MutableDocument doc(makeNodes(kBlocks));
    for (auto _ : state) {
        MutableDocument copy = doc;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DocumentCopy);

// The full price of a copy: copy, then change one character of it.
void BM_DocumentCopyThenEdit(benchmark::State& state)
{
    MutableDocument doc(makeNodes(kBlocks));
    for (auto _ : state) {
        MutableDocument copy = doc;
        copy.insertText(QStringLiteral("n_5000"), 3, QStringLiteral("x"));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DocumentCopyThenEdit);

// Heap bytes per block of a document of plain paragraphs (about 55 characters, one bold span).
void BM_MemoryPerBlock(benchmark::State& state)
{
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto* doc = new MutableDocument(makeNodes(kBlocks));
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_block"] = double(after - before) / kBlocks;
        delete doc;
    }
}
BENCHMARK(BM_MemoryPerBlock)->Iterations(1);

// --- Find and replace, block moves: a 5,000-block note where "note" is a common word ---

constexpr int kFindBlocks = 5000;

std::vector<NodePtr> makeFindNodes()
{
    std::vector<NodePtr> nodes;
    nodes.reserve(kFindBlocks);
    for (int i = 0; i < kFindBlocks; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(
            QStringLiteral("f_%1").arg(i),
            AttributedText(QStringLiteral("Block %1 of a long note: this note mentions the note twice.").arg(i))));
    return nodes;
}

FindHost findBenchHost(Editor& editor)
{
    FindHost host;
    host.editor = [&editor] { return &editor; };
    return host;
}

void BM_FindAllCommonWord(benchmark::State& state)
{
    MutableDocument doc(makeFindNodes());
    DocumentComposer composer;
    Editor editor(doc, composer);
    FindReplaceEngine engine(findBenchHost(editor));
    int found = 0;
    for (auto _ : state)
        found = engine.findAll(QStringLiteral("note"));
    state.counters["matches"] = found;
}
BENCHMARK(BM_FindAllCommonWord)->Unit(benchmark::kMillisecond);

// Baseline: QString::indexOf over the same texts, counting the matches.
void BM_FindAllIndexOfBaseline(benchmark::State& state)
{
    const std::vector<NodePtr> nodes = makeFindNodes();
    const QString word = QStringLiteral("note");
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& n : nodes) {
            const QString& text = static_cast<const TextNode&>(*n).text().toPlainText();
            for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = found;
}
BENCHMARK(BM_FindAllIndexOfBaseline)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllCommonWord(benchmark::State& state)
{
    const std::vector<NodePtr> nodes = makeFindNodes();
    for (auto _ : state) {
        state.PauseTiming();
        MutableDocument doc(nodes);
        DocumentComposer composer;
        Editor editor(doc, composer);
        FindReplaceEngine engine(findBenchHost(editor));
        state.ResumeTiming();
        engine.replaceAllMatches(QStringLiteral("note"), QStringLiteral("page"));
        benchmark::DoNotOptimize(doc.nodeCount());
    }
}
BENCHMARK(BM_ReplaceAllCommonWord)->Unit(benchmark::kMillisecond);

// Baseline: QString::replace over the same texts, one new node per block, one batch.
void BM_ReplaceAllStringBaseline(benchmark::State& state)
{
    const std::vector<NodePtr> nodes = makeFindNodes();
    for (auto _ : state) {
        state.PauseTiming();
        MutableDocument doc(nodes);
        DocumentComposer composer;
        Editor editor(doc, composer);
        state.ResumeTiming();
        std::vector<EditRequestPtr> requests;
        for (const auto& n : doc.nodes()) {
            QString text = static_cast<const TextNode&>(*n).text().toPlainText();
            text.replace(QStringLiteral("note"), QStringLiteral("page"), Qt::CaseInsensitive);
            requests.push_back(std::make_shared<ReplaceNodeRequest>(
                n->id(), std::make_shared<ParagraphNode>(n->id(), AttributedText(text))));
        }
        editor.execute(requests);
        benchmark::DoNotOptimize(doc.nodeCount());
    }
}
BENCHMARK(BM_ReplaceAllStringBaseline)->Unit(benchmark::kMillisecond);

struct BenchMoveContext : BlockMoveContext {
    Editor& ed;
    explicit BenchMoveContext(Editor& e) : ed(e) {}
    Editor& editor() override { return ed; }
    int virtualHeaderOffset() const override { return 0; }
    void pushHistorySnapshot(bool, const QString&) override {}
    void markDirtyAndSerialize(const QString&) override {}
    void invalidateCaches() override {}
    void refreshUI() override {}
    void ensureNodeVisible(const QString&) override {}
};

// One block of the middle of the note moved up by one, through the engine.
void BM_MoveBlockInLongNote(benchmark::State& state)
{
    MutableDocument doc(makeFindNodes());
    DocumentComposer composer;
    Editor editor(doc, composer);
    BenchMoveContext context(editor);
    const QStringList ids{QStringLiteral("f_2500")};
    int direction = -1;
    for (auto _ : state) {
        BlockMoveEngine::moveBlocks(context, ids, direction);
        direction = -direction;
    }
}
BENCHMARK(BM_MoveBlockInLongNote);

// Baseline: the same move as one bare move step on the document.
void BM_MoveNodeStepBaseline(benchmark::State& state)
{
    MutableDocument doc(makeFindNodes());
    const QString id = QStringLiteral("f_2500");
    int target = 2499;
    for (auto _ : state) {
        doc.moveNode(id, target);
        target = target == 2499 ? 2500 : 2499;
    }
}
BENCHMARK(BM_MoveNodeStepBaseline);

} // namespace

int main(int argc, char** argv)
{
    // QTextDocument needs a GUI application for its fonts; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

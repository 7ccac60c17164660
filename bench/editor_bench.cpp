// Block editor model: the costs that decide whether typing stays smooth in long notes.
// Compared with QTextDocument (Qt's own rich-text model) doing the same edit.
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"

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

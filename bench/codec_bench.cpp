// Document codec: incremental draft assembly per tick, Markdown export and Markdown
// reading against cmark-gfm on the same text, undo snapshots of a large document, and the
// footer's word count against a bare count of the same text.
#include "core/editor/codec/document_session.h"
#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/snapshot_undo_history.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/text_style_attributions.h"
#include "utils/text_stats.h"

#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QCoreApplication>

#include <fstream>
#include <set>
#include <string>

using namespace zn;

namespace {

AttributionPtr named(const char* id) { return NamedAttribution::get(QString::fromLatin1(id)); }

// A note of n blocks: mostly paragraphs with inline marks, some headings, lists, tasks,
// code and a table every 100 blocks.
QList<NodePtr> makeDocument(int n)
{
    QList<NodePtr> nodes;
    nodes << std::make_shared<NoteHeaderNode>();
    for (int i = 0; i < n; ++i) {
        const QString id = QStringLiteral("n_%1").arg(i);
        AttributedText text(QStringLiteral("Block %1 has some bold, italic and a link to a site, plus 中文 text.").arg(i));
        text.addAttribution(named("bold"), 14, 17);
        text.addAttribution(named("italics"), 20, 25);
        text.addAttribution(std::make_shared<const LinkAttribution>(QStringLiteral("https://example.com")), 40, 43);
        switch (i % 10) {
        case 0: {
            AttributedText h(QStringLiteral("Heading %1").arg(i));
            h.addAttribution(named("h2_body"), 0, h.length() - 1);
            nodes << std::make_shared<ParagraphNode>(id, h, NodeMetadata{{"kxHeadingLevel", 2}});
            break;
        }
        case 3:
            nodes << ListItemNode::unordered(id, text);
            break;
        case 4:
            nodes << std::make_shared<TaskNode>(id, text, i % 20 == 4);
            break;
        case 7: {
            NodeMetadata md{{"kxBlockType", "code_block"}, {"language", "cpp"}};
            nodes << std::make_shared<ParagraphNode>(id, AttributedText(QStringLiteral("int x = %1;\nreturn x;").arg(i)), md);
            break;
        }
        default:
            if (i % 100 == 50) {
                KXTableNode::Grid grid(4, std::vector<AttributedText>(3, AttributedText(QStringLiteral("cell"))));
                nodes << std::make_shared<KXTableNode>(grid, id);
            } else {
                nodes << std::make_shared<ParagraphNode>(id, text);
            }
        }
    }
    nodes << std::make_shared<NoteFooterNode>();
    return nodes;
}

void BM_IncrementalDraftTick(benchmark::State& state)
{
    QList<NodePtr> nodes = makeDocument(int(state.range(0)));
    const ListTaskRegistries registries;
    DraftWriter writer;
    writer.assemble(nodes, registries);
    int edit = 0;
    for (auto _ : state) {
        // One typed character in one paragraph, then the tick's assembly.
        const int at = 1 + (edit++ * 37) % (nodes.size() - 2);
        if (auto t = std::dynamic_pointer_cast<const TextNode>(nodes[at])) {
            AttributedText text = t->text();
            text.insertString(text.length(), QStringLiteral("x"));
            nodes[at] = t->withText(text);
        }
        auto payload = writer.assemble(nodes, registries);
        benchmark::DoNotOptimize(payload);
    }
    state.SetLabel("one edit per tick");
}
BENCHMARK(BM_IncrementalDraftTick)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_FullDraftAssembly(benchmark::State& state)
{
    QList<NodePtr> nodes = makeDocument(int(state.range(0)));
    const ListTaskRegistries registries;
    DraftWriter writer;
    for (auto _ : state) {
        auto payload = writer.assemble(nodes, registries, true);
        benchmark::DoNotOptimize(payload);
    }
}
BENCHMARK(BM_FullDraftAssembly)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MarkdownExport(benchmark::State& state)
{
    const QList<NodePtr> nodes = makeDocument(int(state.range(0)));
    for (auto _ : state) {
        QString md = exportMarkdown(nodes, ListTaskRegistries());
        benchmark::DoNotOptimize(md);
    }
}
BENCHMARK(BM_MarkdownExport)->Arg(5000)->Unit(benchmark::kMillisecond);

// The reference: cmark-gfm (tables, task lists) parsing the same Markdown and rendering HTML.
void BM_CmarkGfmToHtml(benchmark::State& state)
{
    const QByteArray md = exportMarkdown(makeDocument(int(state.range(0))), ListTaskRegistries()).toUtf8();
    cmark_gfm_core_extensions_ensure_registered();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char* name : {"table", "tasklist", "strikethrough"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, md.constData(), size_t(md.size()));
        cmark_node* doc = cmark_parser_finish(parser);
        char* html = cmark_render_html(doc, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
        benchmark::DoNotOptimize(html);
        free(html);
        cmark_node_free(doc);
        cmark_parser_free(parser);
    }
}
BENCHMARK(BM_CmarkGfmToHtml)->Arg(5000)->Unit(benchmark::kMillisecond);

// Reading 5,000 blocks of the program's Markdown into editor nodes...
void BM_MarkdownRead(benchmark::State& state)
{
    const QList<NodePtr> nodes = makeDocument(int(state.range(0)));
    const QString md = exportMarkdown(nodes, ListTaskRegistries());
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownReader::read(md));
    state.counters["bytes"] = double(md.toUtf8().size());
}
BENCHMARK(BM_MarkdownRead)->Arg(5000)->Unit(benchmark::kMillisecond);

// ...beside cmark-gfm parsing the same text into its tree (no rendering).
void BM_CmarkGfmParse(benchmark::State& state)
{
    const QByteArray md = exportMarkdown(makeDocument(int(state.range(0))), ListTaskRegistries()).toUtf8();
    cmark_gfm_core_extensions_ensure_registered();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char* name : {"table", "tasklist", "strikethrough"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, md.constData(), size_t(md.size()));
        cmark_node* doc = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(doc);
        cmark_node_free(doc);
        cmark_parser_free(parser);
    }
}
BENCHMARK(BM_CmarkGfmParse)->Arg(5000)->Unit(benchmark::kMillisecond);

std::vector<NodePtr> asVector(const QList<NodePtr>& list) { return {list.begin(), list.end()}; }

struct UndoBench {
    explicit UndoBench(int n) : doc(asVector(makeDocument(n))) {}
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor{doc, composer};
    ManualClock clock;
    SnapshotUndoHistory history{editor, clock, clock};
    int edits = 0;
    void edit()
    {
        editor.execute(makeRequest<InsertTextRequest>(DocumentPosition::text(QStringLiteral("n_%1").arg(1 + 10 * (edits++ % 400)), 0),
                                                      QStringLiteral("x"), AttributionSet{}));
    }
};

// One snapshot of a 5,000-block document that was just edited (the common case: a push
// before each edit).
void BM_UndoSnapshot(benchmark::State& state)
{
    UndoBench b(int(state.range(0)));
    for (auto _ : state) {
        b.edit();
        b.history.pushSnapshot(QStringLiteral("edit"), true);
        if (b.history.undoCount() >= SnapshotUndoHistory::kMaxUndo)
            b.history.clear();
    }
}
BENCHMARK(BM_UndoSnapshot)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Restoring that snapshot: one edit undone (only the changed node is replaced).
void BM_UndoRestore(benchmark::State& state)
{
    UndoBench b(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        b.clock.advance(SnapshotUndoHistory::kCooldownMs);
        b.history.pushSnapshot(QStringLiteral("edit"), true);
        b.edit();
        state.ResumeTiming();
        b.history.undo();
    }
}
BENCHMARK(BM_UndoRestore)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The footer's word count of a 5,000-block note (at most every 800 ms while typing, and
// after each forced draft)...
void BM_LiveWordCount(benchmark::State& state)
{
    ManualClock clock;
    DocumentSessionConfig config;
    config.noteTitle = QStringLiteral("Title");
    DocumentSession session(config, clock, clock);
    session.initWithNodes(asVector(makeDocument(int(state.range(0)))), {.skipEpochBump = false, .skipInitSnapshot = true, .skipMathNormalize = true});
    for (auto _ : state) {
        session.refreshWordCount();
        benchmark::DoNotOptimize(session.wordCount());
    }
}
BENCHMARK(BM_LiveWordCount)->Arg(5000)->Unit(benchmark::kMillisecond);

// ...beside the bare minimum: every text node's characters joined and counted.
void BM_BareTextWordCount(benchmark::State& state)
{
    const QList<NodePtr> nodes = makeDocument(int(state.range(0)));
    for (auto _ : state) {
        QString text;
        for (const auto& n : nodes)
            if (auto t = std::dynamic_pointer_cast<const TextNode>(n))
                text += t->text().toPlainText() + QLatin1Char('\n');
        benchmark::DoNotOptimize(countWords(text));
    }
}
BENCHMARK(BM_BareTextWordCount)->Arg(5000)->Unit(benchmark::kMillisecond);

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Memory held by 100 snapshots of a 5,000-block document, one edit between each.
void BM_HundredSnapshotsMemory(benchmark::State& state)
{
    for (auto _ : state) {
        UndoBench b(int(state.range(0)));
        const long before = residentKb();
        for (int i = 0; i < SnapshotUndoHistory::kMaxUndo; ++i) {
            b.edit();
            b.history.pushSnapshot(QStringLiteral("edit"), true);
        }
        state.counters["rssKiB"] = double(residentKb() - before);
        state.counters["snapshots"] = b.history.undoCount();
        // What the snapshots hold beyond the live document: their node lists (one pointer
        // pair per node, shared between equal lists) and the nodes the document no longer has.
        std::set<const void*> lists;
        std::set<const DocumentNode*> live;
        for (const auto& n : b.doc.nodes())
            live.insert(n.get());
        std::set<const DocumentNode*> dead;
        size_t listBytes = 0;
        for (const auto& snap : b.history.undoSnapshots()) {
            if (lists.insert(snap.nodes.constData()).second && snap.nodes.constData() != b.doc.nodes().constData())
                listBytes += size_t(snap.nodes.size()) * sizeof(NodePtr);
            for (const auto& n : snap.nodes)
                if (!live.count(n.get()))
                    dead.insert(n.get());
        }
        state.counters["listKiB"] = double(listBytes) / 1024.0;
        state.counters["oldNodes"] = double(dead.size());
    }
}
BENCHMARK(BM_HundredSnapshotsMemory)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The work a keystroke costs between the editor's document and the note service, on a
// 5,000-block note, without the widgets: the explicit draft emit (only the changed block
// re-encoded), the pane's hand-off (the queued write's map, left to be built when it is
// written; the outline) and the draft file's bytes, made in one copy of the editor's text and
// kept as UTF-8 to the file. Beside it the same steps done the way that re-encodes and
// re-reads everything, and a bare baseline: a JSON array of the note's 5,000 lines written out.
#include "core/editor/codec/draft_writer.h"
#include "core/editor_pane/draft_outline.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

constexpr int kHandoffBlocks = 5000;

QString handoffLine(int i, int edit)
{
    return QStringLiteral("Block %1: a line of note text that is long enough to wrap once in a window of ordinary "
                          "width.%2")
        .arg(i)
        .arg(edit ? QString(edit % 26, QLatin1Char('a')) : QString());
}

MutableDocument handoffDocument()
{
    std::vector<NodePtr> nodes;
    for (int i = 0; i < kHandoffBlocks; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("b%1").arg(i), AttributedText(handoffLine(i, 0))));
    return MutableDocument(nodes);
}

// One typed character in the middle of the note: a new node object for that block.
void typeInto(MutableDocument& doc, int edit)
{
    const QString id = QStringLiteral("b%1").arg(kHandoffBlocks / 2);
    doc.replaceNode(id, std::make_shared<ParagraphNode>(id, AttributedText(handoffLine(kHandoffBlocks / 2, edit))));
}

struct HandoffService {
    QTemporaryDir drafts;
    std::unique_ptr<NoteService> notes;
    NoteEntry entry{QStringLiteral("/v/notes/n1.md.enc"), NoteMeta(QStringLiteral("Long")), QString()};

    HandoffService()
    {
        NoteService::Deps deps;
        deps.draftRoot = drafts.path();
        notes = std::make_unique<NoteService>(deps);
    }
};

void handoffNow(benchmark::State& state)
{
    MutableDocument doc = handoffDocument();
    DraftWriter writer;
    writer.assemble(doc, true);
    HandoffService service;
    int edit = 0;
    for (auto _ : state) {
        typeInto(doc, ++edit);
        const std::optional<DraftPayload> emitted = writer.assembleNow(doc);
        auto payload = std::make_shared<DraftPayload>();
        payload->updatedAt = emitted->updatedAt;
        payload->root = emitted->root;
        payload->blocks = emitted->blocks;
        QByteArray text = service.notes->draftTextForDoc(service.entry, emitted->docJson());
        auto map = std::make_shared<const LazyJson>([payload] { return payload->docMap(); });
        service.notes->cachePrimaryJsonPending(std::nullopt, map, service.entry, QStringLiteral("n1"));
        std::vector<const ojson*> blocks;
        blocks.reserve(payload->blocks.size());
        for (const auto& b : payload->blocks)
            blocks.push_back(b.get());
        benchmark::DoNotOptimize(deriveTitleAndOutlineFromBlocks(blocks));
        auto saving = service.notes->saveDraftText(service.entry, std::move(text), false);
        Q_UNUSED(saving);
    }
}

// The same hand-off as the pane made it before: the whole draft copied into the shared
// payload, its doc text copied again, and the file's text passed through UTF-16 and back.
void handoffWithCopies(benchmark::State& state)
{
    MutableDocument doc = handoffDocument();
    DraftWriter writer;
    writer.assemble(doc, true);
    HandoffService service;
    int edit = 0;
    for (auto _ : state) {
        typeInto(doc, ++edit);
        auto payload = std::make_shared<const DraftPayload>(*writer.assembleNow(doc));
        auto map = std::make_shared<const LazyJson>([payload] { return payload->docMap(); });
        service.notes->cachePrimaryJsonPending(std::nullopt, map, service.entry, QStringLiteral("n1"));
        std::vector<const ojson*> blocks;
        blocks.reserve(payload->blocks.size());
        for (const auto& b : payload->blocks)
            blocks.push_back(b.get());
        benchmark::DoNotOptimize(deriveTitleAndOutlineFromBlocks(blocks));
        const std::string_view d = payload->docJson();
        const QByteArray docBytes(d.data(), qsizetype(d.size()));
        const QByteArray text = service.notes->draftTextForDoc(
            service.entry, std::string_view(docBytes.constData(), size_t(docBytes.size())));
        const QString utf16 = QString::fromUtf8(text);
        auto saving = service.notes->saveDraftText(service.entry, utf16.toUtf8(), false);
        Q_UNUSED(saving);
    }
}

void handoffReencodeAll(benchmark::State& state)
{
    MutableDocument doc = handoffDocument();
    DraftWriter writer;
    HandoffService service;
    int edit = 0;
    for (auto _ : state) {
        typeInto(doc, ++edit);
        const DraftPayload payload = *writer.assemble(doc, true);
        const ojson map = payload.map();
        const ojson lastDraft = map;
        service.notes->cachePrimaryJsonPending(std::nullopt, map["doc"], service.entry, QStringLiteral("n1"));
        benchmark::DoNotOptimize(deriveTitleAndOutlineFromBlocksDraftMap(map));
        auto saving = service.notes->saveDraftPayloadJson(service.entry, QString::fromStdString(payload.json), false);
        Q_UNUSED(saving);
    }
}

void handoffBareLines(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < kHandoffBlocks; ++i)
        lines << handoffLine(i, 0);
    int edit = 0;
    for (auto _ : state) {
        lines[kHandoffBlocks / 2] = handoffLine(kHandoffBlocks / 2, ++edit);
        ojson j = ojson::array();
        for (const QString& line : lines)
            j.push_back(line.toStdString());
        benchmark::DoNotOptimize(j.dump());
    }
}

} // namespace

BENCHMARK(handoffNow)->Name("keystroke_handoff/changed_block_only")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(handoffWithCopies)->Name("keystroke_handoff/changed_block_only_with_text_copies")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(handoffReencodeAll)->Name("keystroke_handoff/reencode_and_reparse_all")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(handoffBareLines)->Name("keystroke_handoff/bare_json_of_lines")->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

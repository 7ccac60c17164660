// Primary JSON build + canonical hash of a large note, and block merge of two versions.
#include "core/sync/block_level_merge.h"
#include "services/notes/primary_json.h"

#include <QCryptographicHash>
#include <benchmark/benchmark.h>

using namespace zn;
using nlohmann::ordered_json;

namespace {

ordered_json blockDoc(int blocks, const std::string& tag)
{
    ordered_json root = ordered_json::array();
    ordered_json map = ordered_json::object();
    auto& m = map.get_ref<ordered_json::object_t&>();
    for (int i = 0; i < blocks; ++i) {
        const std::string id = "blk" + std::to_string(i);
        root.push_back(id);
        m.emplace_back(id, ordered_json{{"id", id},
                                        {"type", i % 7 == 0 ? "heading" : "paragraph"},
                                        {"text", tag + " line " + std::to_string(i) + " lorem ipsum dolor sit amet"},
                                        {"attrs", {{"level", i % 3}, {"marks", ordered_json::array()}}}});
    }
    return {{"root", root}, {"blocks", map}};
}

void BM_BuildAndHashPrimaryJson5000(benchmark::State& state)
{
    const ordered_json doc = blockDoc(5000, "x");
    NoteMeta meta("Bench note");
    meta.tags = {"a", "b"};
    const NoteEntry entry("notes/n.md.enc", meta, {});
    for (auto _ : state) {
        const ordered_json pj = buildV2PrimaryJson(doc, entry, "n", 1000);
        benchmark::DoNotOptimize(canonHashOf(pj));
    }
}
BENCHMARK(BM_BuildAndHashPrimaryJson5000)->Unit(benchmark::kMillisecond);

// The floor: SHA-256 of the already compact text, no building and no canonical form.
void BM_Sha256OfCompactText5000(benchmark::State& state)
{
    const ordered_json pj = buildV2PrimaryJson(blockDoc(5000, "x"), NoteEntry("notes/n.md.enc", NoteMeta("B"), {}), "n", 1);
    for (auto _ : state) {
        const std::string text = pj.dump();
        benchmark::DoNotOptimize(QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                          QCryptographicHash::Sha256));
    }
}
BENCHMARK(BM_Sha256OfCompactText5000)->Unit(benchmark::kMillisecond);

void BM_BlockMerge2000(benchmark::State& state)
{
    const ordered_json base = {{"meta", {{"updated_at", 1}}}, {"doc", blockDoc(2000, "base")}};
    ordered_json local = base, remote = base;
    local["meta"]["updated_at"] = 3;
    remote["meta"]["updated_at"] = 2;
    for (int i = 0; i < 2000; i += 10)
        local["doc"]["blocks"]["blk" + std::to_string(i)]["text"] = "local edit";
    for (int i = 5; i < 2000; i += 10)
        remote["doc"]["blocks"]["blk" + std::to_string(i)]["text"] = "remote edit";
    for (auto _ : state) {
        auto r = blockLevelMerge(&base, local, remote, 9);
        benchmark::DoNotOptimize(r.mergedDoc);
    }
}
BENCHMARK(BM_BlockMerge2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

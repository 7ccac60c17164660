// The draft reader: any bytes as a draft document. What it reads, the draft writer writes;
// that draft must read back to the same draft, so nothing is lost the second time round.
#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/draft_writer.h"
#include "core/editor/list_task_registries.h"
#include "fuzz_support.h"

using namespace zn;

namespace {

DraftReadOptions fixedIds()
{
    DraftReadOptions options;
    options.newNodeId = [n = 0]() mutable { return QStringLiteral("n_fuzz_%1").arg(++n); };
    return options;
}

std::optional<DraftPayload> written(const std::vector<NodePtr>& nodes, const ListTaskRegistries& registries)
{
    DraftWriter writer([] { return qint64(1700000000123); });
    return writer.assemble(QList<NodePtr>(nodes.begin(), nodes.end()), registries, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string json(reinterpret_cast<const char*>(data), size);
    ListTaskRegistries registries;
    const auto nodes = DraftReader::tryBuildNodes(json, registries, fixedIds());
    if (!nodes)
        return 0;
    fuzz::check(!nodes->empty(), "a draft read as no node at all");
    const std::optional<DraftPayload> first = written(*nodes, registries);
    if (!first)
        return 0;
    ListTaskRegistries again;
    const auto reread = DraftReader::tryBuildNodes(first->json, again, fixedIds());
    fuzz::check(reread.has_value(), "a written draft does not read back", QString::fromStdString(first->json));
    const std::optional<DraftPayload> second = written(*reread, again);
    fuzz::check(second && second->json == first->json, "a draft changes when read back",
                QString::fromStdString(first->json) + QStringLiteral("\n")
                    + (second ? QString::fromStdString(second->json) : QStringLiteral("<none>")));
    return 0;
}

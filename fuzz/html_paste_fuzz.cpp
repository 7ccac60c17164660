// The HTML paste converter: any bytes as pasted HTML. The Markdown it writes reads into
// blocks as a paste does (merged areas laid on the tables they belong to), and every
// merged area it reports is a well-formed rectangle within the span caps.
#include "core/editor/codec/json_variant.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/list_task_registries.h"
#include "core/editor/paste/html_to_markdown.h"
#include "fuzz_support.h"

using namespace zn;

namespace {

void checkRegions(const TableMergeRegions& tables, const char* where)
{
    for (const auto& regions : tables) {
        for (const MergeRegion& r : regions) {
            const QString detail = QStringLiteral("%1: %2,%3..%4,%5")
                                       .arg(QLatin1String(where))
                                       .arg(r.startRow)
                                       .arg(r.startCol)
                                       .arg(r.endRow)
                                       .arg(r.endCol);
            fuzz::check(r.startRow >= 0 && r.startCol >= 0, "a merged area starts before the table", detail);
            fuzz::check(r.endRow >= r.startRow && r.endCol >= r.startCol, "a merged area ends before it starts", detail);
            fuzz::check(r.endRow - r.startRow < HtmlToMarkdown::kMaxRegionSpan
                            && r.endCol - r.startCol < HtmlToMarkdown::kMaxRegionSpan,
                        "a merged area wider than the cap", detail);
            fuzz::check(r.startRow != r.endRow || r.startCol != r.endCol, "a merged area of one cell", detail);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(fuzz::bytesOf(data, size));
    (void)htmlHasRichTags(html);
    const HtmlMarkdown converted = HtmlToMarkdown::convert(html);
    checkRegions(converted.tables, "converted");
    checkRegions(HtmlToMarkdown::extractMergedCells(html), "extracted");
    if (converted.markdown.trimmed().isEmpty())
        return 0;

    ListTaskRegistries registries;
    MarkdownReadOptions options;
    options.newNodeId = [n = 0]() mutable { return QStringLiteral("n_fuzz_%1").arg(++n); };
    options.registries = &registries;
    std::vector<NodePtr> nodes = MarkdownReader::read(converted.markdown, options);
    fuzz::check(!nodes.empty(), "converted HTML read as no block");
    // As the paste does: each table written takes the merged areas that fit it.
    size_t t = 0;
    for (NodePtr& n : nodes) {
        if (t >= converted.tables.size())
            break;
        const auto* table = dynamic_cast<const KXTableNode*>(n.get());
        if (!table)
            continue;
        OrderedJson kept = OrderedJson::array();
        for (const MergeRegion& r : converted.tables[t++])
            if (r.endRow < table->rowCount() && r.endCol < table->colCount())
                kept.push_back(OrderedJson{{"startRow", r.startRow}, {"startCol", r.startCol}, {"endRow", r.endRow},
                                           {"endCol", r.endCol}});
        if (kept.empty())
            continue;
        NodeMetadata md = table->metadata();
        md.set(QStringLiteral("mergedCells"), jsonToVariant(kept));
        n = table->copyWith(std::nullopt, std::nullopt, md);
    }
    // The blocks are sound enough to be written out again.
    (void)exportMarkdown(QList<NodePtr>(nodes.begin(), nodes.end()), registries);
    return 0;
}

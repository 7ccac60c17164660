// The note Markdown reader: any text; it never fails and gives at least one node, and the
// nodes it makes can be written out as Markdown again.
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/list_task_registries.h"
#include "fuzz_support.h"

using namespace zn;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString markdown = QString::fromUtf8(fuzz::bytesOf(data, size));
    ListTaskRegistries registries;
    MarkdownReadOptions options;
    options.newNodeId = [n = 0]() mutable { return QStringLiteral("n_fuzz_%1").arg(++n); };
    options.registries = &registries;
    options.chineseUi = size % 2 == 1;
    const std::vector<NodePtr> nodes = MarkdownReader::read(markdown, options);
    fuzz::check(!nodes.empty(), "Markdown read as no node at all");
    const QString exported = exportMarkdown(QList<NodePtr>(nodes.begin(), nodes.end()), registries);
    // The exported text is the program's own dialect: it must read again.
    fuzz::check(!MarkdownReader::read(exported, options).empty(), "exported Markdown read as no node");
    return 0;
}

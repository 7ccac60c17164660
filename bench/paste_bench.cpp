// HTML paste: a 1 MB clipboard page of headings, styled paragraphs, lists, tasks, code and
// tables turned into editor blocks (HTML to the note's Markdown, then its reader), beside a
// bare gumbo parse of the same bytes. Goal: under 200 ms to blocks.
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/paste/html_to_markdown.h"

#include <benchmark/benchmark.h>

#include <gumbo.h>

#include <QString>

using namespace zn;

namespace {

QByteArray makePage(qsizetype target)
{
    QByteArray page = "<html><head><meta charset=\"utf-8\"><style>p{margin:0}</style></head><body>";
    int i = 0;
    while (page.size() < target) {
        const QByteArray n = QByteArray::number(i++);
        page += "<h2 style=\"font-weight:500\">Section " + n + "</h2>";
        page += "<p style=\"line-height:1.5\">Paragraph " + n
            + " with <b>bold</b>, <i>italic</i>, <span style=\"text-decoration: underline\">underlined</span> and "
              "<a href=\"https://example.org/page/" + n + "\">a link</a>, plus <code>code()</code> and 中文 text.</p>";
        page += "<ul><li>first item " + n + "</li><li>second <em>item</em><ul><li>nested</li></ul></li></ul>";
        page += "<ul><li><input type=\"checkbox\" checked> done " + n + "</li><li><input type=\"checkbox\"> open</li></ul>";
        page += "<blockquote><p>A quote " + n + "</p></blockquote>";
        page += "<pre><code class=\"language-cpp\">int x = " + n + ";\nreturn x;</code></pre>";
        page += "<table><tr><th>Key</th><th colspan=\"2\">Value</th></tr><tr><td>a" + n
            + "</td><td>1</td><td>2</td></tr><tr><td rowspan=\"2\">b</td><td>3</td><td>4</td></tr></table>";
    }
    page += "</body></html>";
    return page;
}

const QByteArray& page()
{
    static const QByteArray p = makePage(1024 * 1024);
    return p;
}

void BM_BareGumboParse(benchmark::State& state)
{
    const QByteArray& html = page();
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
        benchmark::DoNotOptimize(out->root);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
}
BENCHMARK(BM_BareGumboParse)->Unit(benchmark::kMillisecond);

void BM_PasteHtmlToBlocks(benchmark::State& state)
{
    const QString html = QString::fromUtf8(page());
    size_t blocks = 0;
    for (auto _ : state) {
        const HtmlMarkdown md = HtmlToMarkdown::convert(html);
        const std::vector<NodePtr> nodes = MarkdownReader::read(md.markdown);
        blocks = nodes.size();
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["blocks"] = double(blocks);
    state.SetBytesProcessed(int64_t(state.iterations()) * page().size());
}
BENCHMARK(BM_PasteHtmlToBlocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

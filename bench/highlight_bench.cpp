// Code highlighting: 10,000 lines of C++ through the highlighter, beside a bare baseline
// over the same text (one pass of a precompiled identifier pattern).
#include "core/highlight/highlighter.h"
#include "core/highlight/language_registry.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

using namespace zn;

namespace {

// 10,000 lines of typical C++: includes, comments, classes, functions, strings, numbers.
const QString& cppText()
{
    static const QString text = [] {
        const QString block = QStringLiteral(
            "#include <vector>\n"
            "/* A block comment\n"
            "   across lines. */\n"
            "namespace demo {\n"
            "class Widget%1 : public Base {\n"
            "public:\n"
            "    // TODO: tidy up\n"
            "    int compute(const std::vector<int>& values, double factor = 1.5e3) const\n"
            "    {\n"
            "        auto total = 0x1F + values.size() * 1'000;\n"
            "        for (int v : values) { total += v; }\n"
            "        const char* name = \"widget \\\"%1\\\"\";\n"
            "        return static_cast<int>(total * factor) + printf(\"%d\", v);\n"
            "    }\n"
            "    auto raw = R\"x(raw text)x\";\n"
            "    bool ok = true; void* p = nullptr;\n"
            "};\n"
            "} // namespace demo\n"
            "\n"
            "\n");
        QString all;
        for (int i = 0; i < 500; ++i) // 20 lines each
            all += block.arg(i);
        return all;
    }();
    return text;
}

void BM_HighlightCpp(benchmark::State& state)
{
    const HighlightLanguage* cpp = findHighlightLanguage(u"cpp");
    const QString& text = cppText();
    std::size_t spans = 0;
    for (auto _ : state) {
        const QList<HighlightSpan> out = highlightText(*cpp, text);
        spans = static_cast<std::size_t>(out.size());
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["spans"] = static_cast<double>(spans);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_HighlightCpp)->Unit(benchmark::kMillisecond);

// The baseline: every identifier found once by one precompiled pattern, nothing classified.
void BM_BaselineIdentifierPass(benchmark::State& state)
{
    static const QRegularExpression identifier(QStringLiteral(R"([A-Za-z_]\w*)"));
    const QString& text = cppText();
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        QRegularExpressionMatchIterator it = identifier.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            count += static_cast<std::size_t>(m.capturedLength());
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_BaselineIdentifierPass)->Unit(benchmark::kMillisecond);

// Editing: one line re-highlighted from its stored start state.
void BM_HighlightOneLine(benchmark::State& state)
{
    const HighlightLanguage* cpp = findHighlightLanguage(u"cpp");
    const QString line = QStringLiteral("        return static_cast<int>(total * factor) + printf(\"%d\", v);");
    QList<HighlightSpan> out;
    for (auto _ : state) {
        out.clear();
        const HighlightState end = highlightLine(*cpp, line, HighlightState(), out);
        benchmark::DoNotOptimize(end.depth);
    }
}
BENCHMARK(BM_HighlightOneLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

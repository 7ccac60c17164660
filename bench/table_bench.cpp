// The table block: scrolling a 5,000-row grid by one page (goal: under 8 ms), fitting the
// columns of a 200 x 50 table to their text, and recomputing a 1,000-cell sheet whose every
// cell sums a ten-cell range of formula cells (goal: under 50 ms). Each sits beside a bare
// baseline measured in the same run: the same number of cell texts drawn straight with
// QPainter, the same texts measured straight with QFontMetricsF, and the same sums over a
// plain array of numbers.
#include "core/editor/editor.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_formula_evaluator.h"
#include "widgets/rich_doc_editor/table/table_auto_fit.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace zn;

namespace {

std::shared_ptr<KXTableNode> benchTable(int rows, int cols, bool formulas)
{
    KXTableNode::Grid grid(static_cast<size_t>(rows), std::vector<AttributedText>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid[size_t(r)][size_t(c)] = AttributedText(formulas && c == cols - 1 && r > 0
                                                            ? QStringLiteral("=A%1*2").arg(r + 1)
                                                            : QStringLiteral("cell %1·%2").arg(r).arg(c));
    return std::make_shared<KXTableNode>(std::move(grid), QStringLiteral("t"));
}

constexpr int kBenchPage = 600;

void BM_TableScrollOnePage5000Rows(benchmark::State& state)
{
    auto table = benchTable(5000, 6, true);
    MutableDocument document({table});
    DocumentComposer composer;
    Editor editor(document, composer);
    auto host = std::make_shared<TableEditHost>(editor, TableEditHost::Callbacks{});
    TableGridWidget grid(host, table, {}, {});
    grid.resize(900, grid.heightForWidth(900));
    QImage image(900, kBenchPage, QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        // One page further down: only the rows of that page are laid out and drawn.
        top = (top + kBenchPage) % (grid.height() - kBenchPage);
        grid.render(&image, QPoint(), QRegion(0, top, 900, kBenchPage));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TableScrollOnePage5000Rows)->Unit(benchmark::kMillisecond);

void BM_BareDrawOnePageOfCellTexts(benchmark::State& state)
{
    const int rows = kBenchPage / 36 + 1;
    QImage image(900, kBenchPage, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 6; ++c) {
                const QRect cell(44 + c * 140, r * 36, 140, 36);
                p.drawRect(cell);
                p.drawText(cell.adjusted(8, 2, -8, -2), Qt::AlignVCenter | Qt::TextWordWrap,
                           QStringLiteral("cell %1·%2").arg(r).arg(c));
            }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareDrawOnePageOfCellTexts)->Unit(benchmark::kMillisecond);

void BM_TableAutoFit200x50(benchmark::State& state)
{
    auto table = benchTable(200, 50, false);
    const QFont font;
    for (auto _ : state)
        benchmark::DoNotOptimize(tableAutoFitWidths(*table, font));
}
BENCHMARK(BM_TableAutoFit200x50)->Unit(benchmark::kMillisecond);

void BM_BareMeasure200x50Texts(benchmark::State& state)
{
    auto table = benchTable(200, 50, false);
    const QFont font;
    for (auto _ : state) {
        const QFontMetricsF metrics(font);
        double widest = 0;
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 50; ++c)
                widest = std::max(widest, metrics.horizontalAdvance(table->cellAt(r, c).toPlainText()));
        benchmark::DoNotOptimize(widest);
    }
}
BENCHMARK(BM_BareMeasure200x50Texts)->Unit(benchmark::kMillisecond);

// 100 rows x 10 columns; row 1 holds small formulas, every later cell sums the ten
// formula cells of the row above.
std::vector<std::vector<QString>> benchSheet()
{
    std::vector<std::vector<QString>> cells(100, std::vector<QString>(10));
    for (int c = 0; c < 10; ++c)
        cells[0][size_t(c)] = QStringLiteral("=%1+1").arg(c);
    for (int r = 1; r < 100; ++r)
        for (int c = 0; c < 10; ++c)
            cells[size_t(r)][size_t(c)] = QStringLiteral("=SUM(A%1:J%1)").arg(r);
    return cells;
}

void BM_TableRecompute1000CellSheet(benchmark::State& state)
{
    const auto cells = benchSheet();
    for (auto _ : state) {
        TableFormulaEvaluator::Sheet sheet([&cells](int64_t r, int64_t c) { return cells[size_t(r)][size_t(c)]; }, 100, 10);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 10; ++c)
                benchmark::DoNotOptimize(sheet.evaluateCell(r, c));
    }
}
BENCHMARK(BM_TableRecompute1000CellSheet)->Unit(benchmark::kMillisecond);

void BM_BareSum1000CellSheet(benchmark::State& state)
{
    std::vector<std::vector<double>> values(100, std::vector<double>(10));
    for (auto _ : state) {
        for (int c = 0; c < 10; ++c)
            values[0][size_t(c)] = c + 1;
        for (int r = 1; r < 100; ++r) {
            double sum = 0;
            for (int c = 0; c < 10; ++c)
                sum += values[size_t(r - 1)][size_t(c)];
            for (int c = 0; c < 10; ++c)
                values[size_t(r)][size_t(c)] = sum;
        }
        benchmark::DoNotOptimize(values.back().back());
    }
}
BENCHMARK(BM_BareSum1000CellSheet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Formula typesetting: parse + layout + paint of 1,000 typical formulas into an image,
// beside the bare cost of drawing the same source strings as plain text with QPainter.
#include "core/typeset/math_box_cache.h"
#include "core/typeset/math_fonts.h"
#include "core/typeset/math_typesetter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace zn;

namespace {

// Formulas of the kinds notes hold, varied by an index so no two are the same.
QStringList typicalFormulas(int n)
{
    const char* patterns[] = {
        "x_{%1}^2 + y_{%1}^2 = r^2",
        "\\frac{a_{%1} + b}{c - d}",
        "\\sum_{i=1}^{%1} i = \\frac{n(n+1)}{2}",
        "\\int_0^{%1} e^{-x^2}\\,dx",
        "\\sqrt{x^2 + %1}",
        "\\left( \\frac{1}{%1} \\right)^n",
        "\\alpha_{%1} \\leq \\beta + \\gamma \\cdot \\delta",
        "\\begin{pmatrix} %1 & 0 \\\\ 0 & 1 \\end{pmatrix}",
        "f(x) = \\begin{cases} %1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}",
        "\\lim_{n \\to \\infty} \\left(1 + \\frac{1}{n}\\right)^{%1}",
        "\\mathbb{R}^{%1} \\to \\mathbb{R}",
        "\\hat{x}_{%1} = \\bar{y} + \\vec{v}",
    };
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromLatin1(patterns[i % std::size(patterns)]).arg(i);
    return out;
}

constexpr int kFormulas = 1000;
constexpr qreal kPixelSize = 18;

QImage canvas()
{
    QImage image(QSize(800, 120), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_TypesetAndPaint1000(benchmark::State& state)
{
    const QStringList formulas = typicalFormulas(kFormulas);
    MathTypesetter typesetter;
    QImage image = canvas();
    // Fonts and glyph metrics load once per process; measure the steady state.
    for (const QString& f : formulas)
        benchmark::DoNotOptimize(typesetter.typeset(f, MathMode::Display, kPixelSize, Qt::black));
    for (auto _ : state) {
        QPainter painter(&image);
        for (const QString& f : formulas) {
            MathResult result = typesetter.typeset(f, MathMode::Display, kPixelSize, Qt::black);
            std::get<MathBox>(result).paint(painter, QPointF(10, 60));
        }
    }
    state.counters["formulas"] = benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypesetAndPaint1000)->Unit(benchmark::kMillisecond);

// Cached boxes: what a view pays to repaint formulas it has laid out before.
void BM_CachedPaint1000(benchmark::State& state)
{
    const QStringList formulas = typicalFormulas(kFormulas);
    MathBoxCache cache(kFormulas);
    QImage image = canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        for (const QString& f : formulas) {
            MathResult result = cache.get(f, MathMode::Display, kPixelSize, Qt::black);
            std::get<MathBox>(result).paint(painter, QPointF(10, 60));
        }
    }
    state.counters["formulas"] = benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CachedPaint1000)->Unit(benchmark::kMillisecond);

// The baseline: the source strings drawn as plain text in a serif font.
void BM_DrawTextBaseline1000(benchmark::State& state)
{
    const QStringList formulas = typicalFormulas(kFormulas);
    QImage image = canvas();
    QFont font(QStringLiteral("serif"));
    font.setPixelSize(int(kPixelSize));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (const QString& f : formulas)
            painter.drawText(QPointF(10, 60), f);
    }
    state.counters["formulas"] = benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawTextBaseline1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

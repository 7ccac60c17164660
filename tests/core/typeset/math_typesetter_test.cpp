#include "core/typeset/math_box_cache.h"
#include "core/typeset/math_fonts.h"
#include "core/typeset/math_typesetter.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zn;

namespace {

struct InvalidFormula {
    int offset = 0;
    QString latex;
};

QStringList fixtureLines(const QString& name)
{
    QFile file(test::dataPath(QStringLiteral("typeset/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    return lines;
}

QStringList validFormulas() { return fixtureLines(QStringLiteral("valid_formulas.txt")); }

std::vector<InvalidFormula> invalidFormulas()
{
    std::vector<InvalidFormula> out;
    for (const QString& line : fixtureLines(QStringLiteral("invalid_formulas.txt"))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        out.push_back({line.left(tab).toInt(), line.mid(tab + 1)});
    }
    return out;
}

MathBox typesetOk(const QString& latex, MathMode mode = MathMode::Text, qreal px = 20,
                  const QColor& color = Qt::black)
{
    MathResult result = MathTypesetter().typeset(latex, mode, px, color);
    if (auto* error = std::get_if<MathParseError>(&result)) {
        ADD_FAILURE() << latex.toStdString() << ": " << error->message.toStdString() << " at "
                      << error->offset;
        return {};
    }
    return std::get<MathBox>(result);
}

// Bounding rectangle of the pixels painted (alpha above a threshold), in image pixels.
QRect inkRect(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(MathTypesetter, EveryFormulaOfTheTableTypesetsInBothModes)
{
    const QStringList formulas = validFormulas();
    ASSERT_GE(formulas.size(), 100);
    for (const QString& latex : formulas) {
        for (MathMode mode : {MathMode::Text, MathMode::Display}) {
            const MathBox box = typesetOk(latex, mode);
            EXPECT_FALSE(box.isEmpty()) << latex.toStdString();
            EXPECT_GT(box.width(), 0) << latex.toStdString();
            EXPECT_GT(box.height() + box.depth(), 0) << latex.toStdString();
            EXPECT_TRUE(std::isfinite(box.width()) && std::isfinite(box.height()) && std::isfinite(box.depth()));
        }
    }
}

TEST(MathTypesetter, MalformedFormulasReportWhereTheProblemStarts)
{
    const auto formulas = invalidFormulas();
    ASSERT_GE(formulas.size(), 30u);
    for (const InvalidFormula& f : formulas) {
        MathResult result = MathTypesetter().typeset(f.latex, MathMode::Display, 20, Qt::black);
        const auto* error = std::get_if<MathParseError>(&result);
        ASSERT_NE(error, nullptr) << f.latex.toStdString();
        EXPECT_EQ(error->offset, f.offset) << f.latex.toStdString() << ": " << error->message.toStdString();
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_GE(error->offset, 0);
        EXPECT_LE(error->offset, f.latex.size());
    }
}

TEST(MathTypesetter, RefusesFormulasThatWouldExhaustStackOrMemory)
{
    struct Case {
        QString latex;
        int offset;
    };
    const QString braces = QString(5000, QLatin1Char('{')) + QStringLiteral("x") + QString(5000, QLatin1Char('}'));
    QString roots;
    for (int i = 0; i < 5000; ++i)
        roots += QStringLiteral("\\sqrt");
    roots += QStringLiteral("x");
    const Case cases[] = {
        {braces, -1},
        {roots, -1},
        {QStringLiteral("a \\hspace{100000em} b"), 9},
        {QStringLiteral("\\begin{matrix} a \\\\[1000000pt] b \\end{matrix}"), 20},
    };
    for (const Case& c : cases) {
        MathResult result = MathTypesetter().typeset(c.latex, MathMode::Display, 20, Qt::black);
        const auto* error = std::get_if<MathParseError>(&result);
        ASSERT_NE(error, nullptr) << c.latex.left(40).toStdString();
        if (c.offset >= 0) {
            EXPECT_EQ(error->offset, c.offset) << error->message.toStdString();
        }
    }
    // Nested \\left...\\middle...\\right pairs lay out in linear, not exponential, time.
    QString middles;
    for (int i = 0; i < 25; ++i)
        middles += QStringLiteral("\\left( a \\middle| ");
    for (int i = 0; i < 25; ++i)
        middles += QStringLiteral(" b \\right)");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(typesetOk(middles).isEmpty());
    EXPECT_LT(clock.elapsed(), 3000);
    // Nesting as deep as real notes go is fine.
    const QString nested = QString(30, QLatin1Char('{')) + QStringLiteral("x") + QString(30, QLatin1Char('}'));
    EXPECT_FALSE(typesetOk(nested).isEmpty());
    // A picture beyond the size limit is refused, not allocated.
    const MathBox wide = typesetOk(QStringLiteral("a \\hspace{99em} b"), MathMode::Text, 1024);
    EXPECT_TRUE(wide.toImage(2.0).isNull());
    EXPECT_FALSE(typesetOk(QStringLiteral("x"), MathMode::Text, std::numeric_limits<qreal>::quiet_NaN()).isEmpty());
}

TEST(MathTypesetter, DisplayStylePutsLimitsAboveAndBelow)
{
    const MathBox text = typesetOk(QStringLiteral("\\sum_{i=1}^{n} i"), MathMode::Text);
    const MathBox display = typesetOk(QStringLiteral("\\sum_{i=1}^{n} i"), MathMode::Display);
    // Limits stacked over a larger sign: taller and narrower than scripts beside it.
    EXPECT_GT(display.height(), text.height() * 1.3);
    EXPECT_GT(display.depth(), text.depth() * 1.3);
    const MathBox forced = typesetOk(QStringLiteral("\\sum\\nolimits_{i=1}^{n} i"), MathMode::Display);
    EXPECT_LT(forced.height(), display.height());
}

TEST(MathTypesetter, FractionSitsAroundTheAxisAndScalesItsParts)
{
    const MathBox x = typesetOk(QStringLiteral("x"));
    const MathBox frac = typesetOk(QStringLiteral("\\frac{x}{x}"));
    const MathBox dfrac = typesetOk(QStringLiteral("\\dfrac{x}{x}"));
    EXPECT_GT(frac.height(), x.height());
    EXPECT_GT(frac.depth(), 0.2 * 20);
    // Text-style fractions use script-size parts; \dfrac keeps them full size.
    EXPECT_LT(frac.width(), dfrac.width());
    EXPECT_GT(dfrac.height(), frac.height());
}

TEST(MathTypesetter, NestedScriptsShrinkToScriptscriptSize)
{
    const qreal x = typesetOk(QStringLiteral("x")).width();
    const qreal x2 = typesetOk(QStringLiteral("x^x")).width() - x;
    const qreal x3 = typesetOk(QStringLiteral("x^{x^x}")).width() - x - x2;
    EXPECT_NEAR(x2 / x, 0.7, 0.2);
    EXPECT_LT(x3, x2);
}

TEST(MathTypesetter, DelimitersGrowWithTheirContents)
{
    const MathBox small = typesetOk(QStringLiteral("\\left( x \\right)"));
    const MathBox tall = typesetOk(QStringLiteral("\\left( \\frac{\\frac{a}{b}}{\\frac{c}{d}} \\right)"), MathMode::Display);
    const MathBox body = typesetOk(QStringLiteral("\\frac{\\frac{a}{b}}{\\frac{c}{d}}"), MathMode::Display);
    const MathBox huge = typesetOk(
        QStringLiteral("\\left( \\begin{matrix} 1 \\\\ 2 \\\\ 3 \\\\ 4 \\\\ 5 \\\\ 6 \\end{matrix} \\right)"));
    const MathBox matrix = typesetOk(QStringLiteral("\\begin{matrix} 1 \\\\ 2 \\\\ 3 \\\\ 4 \\\\ 5 \\\\ 6 \\end{matrix}"));
    EXPECT_GT(tall.height() + tall.depth(), small.height() + small.depth());
    EXPECT_GE(tall.height() + tall.depth(), 0.9 * (body.height() + body.depth()));
    // Beyond the largest glyph the delimiter is built from pieces: still covers the rows.
    EXPECT_GE(huge.height() + huge.depth(), 0.9 * (matrix.height() + matrix.depth()));
}

TEST(MathTypesetter, ArrayEndingInARowBreakShowsNoEmptyRow)
{
    const MathBox one = typesetOk(QStringLiteral("\\begin{array}{|c|} \\hline a \\\\ \\hline \\end{array}"));
    const MathBox plain = typesetOk(QStringLiteral("\\begin{array}{|c|} \\hline a \\end{array}"));
    EXPECT_NEAR(one.height() + one.depth(), plain.height() + plain.depth(), 0.5);
    const MathBox two = typesetOk(QStringLiteral("\\begin{matrix} a \\\\ b \\\\ \\end{matrix}"));
    const MathBox twoPlain = typesetOk(QStringLiteral("\\begin{matrix} a \\\\ b \\end{matrix}"));
    EXPECT_NEAR(two.height() + two.depth(), twoPlain.height() + twoPlain.depth(), 0.5);
}

TEST(MathTypesetter, PaintsInsideItsBoxInTheRequestedColour)
{
    const MathBox box = typesetOk(QStringLiteral("\\int_0^1 \\frac{x^2}{\\sqrt{y}}\\,dx"), MathMode::Display,
                                  24, QColor(200, 0, 0));
    const QImage image = box.toImage(1.0, 4);
    const QRect ink = inkRect(image);
    ASSERT_FALSE(ink.isEmpty());
    const QRectF bounds(4 - 2, 4 - 2, box.width() + 4, box.height() + box.depth() + 4);
    EXPECT_TRUE(bounds.contains(QRectF(ink))) << "ink outside the box";
    bool sawRed = false;
    for (int y = ink.top(); y <= ink.bottom() && !sawRed; ++y)
        for (int x = ink.left(); x <= ink.right() && !sawRed; ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            sawRed = c.alpha() == 255 && c.red() > 150 && c.green() < 50 && c.blue() < 50;
        }
    EXPECT_TRUE(sawRed);

    const QImage hiDpi = box.toImage(2.0, 4);
    EXPECT_EQ(hiDpi.width(), int(std::ceil((box.width() + 8) * 2)));
    EXPECT_EQ(hiDpi.devicePixelRatio(), 2.0);
}

TEST(MathTypesetter, PaintsIntoAPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formula.pdf"));
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        ASSERT_TRUE(painter.isActive());
        const MathBox box = typesetOk(QStringLiteral("\\sum_{k=0}^{n} \\binom{n}{k} = 2^n"), MathMode::Display, 200);
        box.paint(painter, QPointF(100, 100 + box.height()));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The formula fonts are embedded, so the file is far larger than an empty page.
    EXPECT_GT(bytes.size(), 5000);
}

TEST(MathTypesetter, ColourCommandsColourOnlyTheirPart)
{
    const MathBox box = typesetOk(QStringLiteral("\\textcolor{#0000ff}{W} W"), MathMode::Text, 40);
    const QImage image = box.toImage(1.0);
    int blue = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 255)
                continue;
            if (c.blue() > 200 && c.red() < 50 && c.green() < 50)
                ++blue;
            else if (c.blue() < 50 && c.red() < 50 && c.green() < 50)
                ++black;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(black, 20);
}

TEST(MathTypesetter, TextInOtherScriptsIsDrawnFromASystemFont)
{
    // The formula fonts hold Latin and Greek only; Chinese in \\text must still show.
    const MathBox box = typesetOk(QStringLiteral("\\text{面积}"), MathMode::Text, 30);
    EXPECT_GT(box.width(), 1.5 * 30);
    const QRect ink = inkRect(box.toImage(1.0));
    EXPECT_GT(ink.width(), 30);
    EXPECT_GT(ink.height(), 15);
}

TEST(MathTypesetter, FallsBackToASystemFontWithoutTheFormulaFonts)
{
    QTemporaryDir empty;
    MathFonts fonts(empty.path());
    EXPECT_FALSE(fonts.complete());
    MathTypesetter typesetter(fonts);
    MathResult result = typesetter.typeset(QStringLiteral("\\left(\\frac{a}{b}\\right)^2 + \\sum_i x_i"),
                                           MathMode::Display, 20, Qt::black);
    ASSERT_TRUE(std::holds_alternative<MathBox>(result));
    const MathBox& box = std::get<MathBox>(result);
    EXPECT_GT(box.width(), 20);
    EXPECT_FALSE(inkRect(box.toImage(1.0)).isEmpty());
}

TEST(MathFonts, KeepsABoundedNumberOfSizes)
{
    MathFonts fonts;
    MathTypesetter typesetter(fonts);
    MathResult first = typesetter.typeset(QStringLiteral("\\frac{a}{b}"), MathMode::Text, 10, Qt::black);
    // A slow zoom: every step a new size.
    for (int i = 0; i < 600; ++i)
        typesetter.typeset(QStringLiteral("x^2"), MathMode::Text, 10 + i * 0.25, Qt::black);
    EXPECT_LE(fonts.cachedSizes(), MathFonts::kMaxCachedSizes);
    // Boxes made before keep painting with their own fonts.
    EXPECT_FALSE(inkRect(std::get<MathBox>(first).toImage(2.0)).isEmpty());
}

TEST(MathBoxCache, ReusesLayoutsAndForgetsTheLeastRecentlyUsed)
{
    MathBoxCache cache(2);
    auto first = cache.get(QStringLiteral("x^2"), MathMode::Text, 16, Qt::black);
    auto again = cache.get(QStringLiteral("x^2"), MathMode::Text, 16, Qt::black);
    ASSERT_TRUE(std::holds_alternative<MathBox>(first));
    EXPECT_EQ(cache.size(), 1);
    // Size, mode and colour are part of the key.
    cache.get(QStringLiteral("x^2"), MathMode::Display, 16, Qt::black);
    EXPECT_EQ(cache.size(), 2);
    cache.get(QStringLiteral("x^2"), MathMode::Text, 16, Qt::black); // touch: now most recent
    auto bigger = cache.get(QStringLiteral("x^2"), MathMode::Text, 32, Qt::black);
    EXPECT_EQ(cache.size(), 2);
    EXPECT_GT(std::get<MathBox>(bigger).width(), std::get<MathBox>(again).width() * 1.8);
    // Errors are remembered like boxes.
    auto error = cache.get(QStringLiteral("\\frac{"), MathMode::Text, 16, Qt::black);
    ASSERT_TRUE(std::holds_alternative<MathParseError>(error));
    EXPECT_EQ(std::get<MathParseError>(error).offset, 5);
    EXPECT_EQ(cache.size(), 2);
}

// A sheet of the whole table, for a person to look at: test-artifacts/typeset_sheet.png.
TEST(MathTypesetter, RendersTheTableAsASheet)
{
    const QStringList formulas = validFormulas();
    const qreal px = 18;
    const int columnWidth = 620;
    struct Cell {
        QString latex;
        MathBox text, display;
    };
    std::vector<Cell> cells;
    qreal totalHeight = 0;
    for (const QString& latex : formulas) {
        Cell c{latex, typesetOk(latex, MathMode::Text, px), typesetOk(latex, MathMode::Display, px)};
        totalHeight += std::max(c.text.height() + c.text.depth(), c.display.height() + c.display.depth()) + 14;
        cells.push_back(std::move(c));
    }
    QImage sheet(QSize(columnWidth * 2 + 20, int(totalHeight) + 20), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal y = 10;
    for (const Cell& c : cells) {
        const qreal ascent = std::max(c.text.height(), c.display.height());
        const qreal rowHeight = std::max(c.text.height() + c.text.depth(), c.display.height() + c.display.depth());
        const qreal baseline = y + ascent;
        painter.setPen(QColor(220, 220, 255));
        painter.drawLine(QPointF(0, baseline), QPointF(sheet.width(), baseline));
        c.text.paint(painter, QPointF(10, baseline));
        c.display.paint(painter, QPointF(columnWidth + 10, baseline));
        y += rowHeight + 14;
    }
    painter.end();
    ASSERT_TRUE(sheet.save(test::artifactPath(QStringLiteral("typeset_sheet.png"))));
    // The same in screen-sized pages, easier to look through.
    for (int top = 0, page = 1; top < sheet.height(); top += 900, ++page)
        ASSERT_TRUE(sheet.copy(0, top, sheet.width(), std::min(900, sheet.height() - top))
                        .save(test::artifactPath(QStringLiteral("typeset_sheet_%1.png").arg(page))));
}

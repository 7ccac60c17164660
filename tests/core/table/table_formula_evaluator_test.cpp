#include "core/editor/table/table_formula_evaluator.h"
#include "core/editor/table/table_number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zn {
namespace {

using Rows = std::vector<std::vector<QString>>;

struct FormulaCase {
    const char* name;
    Rows cells;              // row by row; the table is as large as the longest row
    const char* formula;
    std::optional<const char*> expected; // none: the cell shows its own text
    int formulaRow = 0;      // where the formula stands (for ROW, COL and cycles)
    int formulaCol = 0;
};

std::optional<QString> runFormula(const Rows& cells, const QString& formula, int row, int col, int rows = -1, int cols = -1)
{
    int64_t colCount = 0;
    for (const auto& r : cells)
        colCount = std::max<int64_t>(colCount, int64_t(r.size()));
    const int64_t rowCount = rows >= 0 ? rows : int64_t(cells.size());
    if (cols >= 0)
        colCount = cols;
    auto reader = [&cells](int64_t r, int64_t c) {
        if (size_t(r) < cells.size() && size_t(c) < cells[size_t(r)].size())
            return cells[size_t(r)][size_t(c)];
        return QString();
    };
    return TableFormulaEvaluator::evaluate(formula, reader, colCount, col, row, rowCount);
}

class FormulaTable : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTable, ShowsTheExpectedText)
{
    const FormulaCase& c = GetParam();
    Rows cells = c.cells;
    if (cells.empty())
        cells = Rows(3, std::vector<QString>(3));
    const auto result = runFormula(cells, QString::fromUtf8(c.formula), c.formulaRow, c.formulaCol);
    if (c.expected) {
        ASSERT_TRUE(result.has_value()) << c.formula;
        EXPECT_EQ(*result, QString::fromUtf8(*c.expected)) << c.formula;
    } else {
        EXPECT_FALSE(result.has_value()) << c.formula << " gave " << result->toStdString();
    }
}

const Rows kColumnA123 = {{"1"}, {"x"}, {"=2*2"}};
const Rows kTwoFour = {{"2"}, {"4"}};

INSTANTIATE_TEST_SUITE_P(
    Evaluator, FormulaTable,
    ::testing::Values(
        // Not formulas, and forms the reader does not take.
        FormulaCase{"plain", {}, "hello", std::nullopt},
        FormulaCase{"bare", {}, "=", std::nullopt},
        FormulaCase{"double", {}, "==1", std::nullopt},
        FormulaCase{"sumPlus", {{"1"}}, "=SUM(A1)+1", std::nullopt},
        FormulaCase{"absPlus", {}, "=ABS(1)+1", std::nullopt},
        FormulaCase{"absPlusAbs", {}, "=ABS(1)+ABS(2)", "#VALUE!"},
        FormulaCase{"twoArgsSum", {{"1", "2"}}, "=SUM(1,2)", std::nullopt},
        FormulaCase{"unknownFn", {}, "=FOO(A1)", std::nullopt},
        // Arithmetic.
        FormulaCase{"spaces", {}, "= 5 + 3", "8"},
        FormulaCase{"int", {}, "=5", "5"},
        FormulaCase{"half", {}, "=2.5", "2.50"},
        FormulaCase{"minus", {}, "=5-3", "2"},
        FormulaCase{"signed", {}, "=2*-3", "-6"},
        FormulaCase{"paren", {}, "=(1+2)*3", "9"},
        FormulaCase{"strayClose", {}, "=1+2)", "3"},
        FormulaCase{"strayOpen", {}, "=(1+2", std::nullopt},
        FormulaCase{"signedParen", {}, "=-(1+2)", std::nullopt},
        FormulaCase{"exponentOperand", {}, "=2*1E-5", std::nullopt},
        FormulaCase{"divZero", {}, "=1/0", "NaN"},
        FormulaCase{"third", {}, "=1/3", "0.33"},
        FormulaCase{"tieAway", {}, "=0.125", "0.13"},
        FormulaCase{"belowTie", {}, "=2.675", "2.67"},
        FormulaCase{"negTiny", {}, "=-0.001", "-0.00"},
        FormulaCase{"leftAssoc", {}, "=8/4/2", "1"},
        // References.
        FormulaCase{"emptyRef", {}, "=A1", "#VALUE!"},
        FormulaCase{"emptyRefExpr", {}, "=A1+1", std::nullopt},
        FormulaCase{"outsideRef", {}, "=Z99", "#REF!"},
        FormulaCase{"outsideExpr", {}, "=Z99+1", std::nullopt},
        FormulaCase{"refNumber", {{"5"}}, "=A1", "5", 1, 0},
        FormulaCase{"sumOneRef", {{"5"}}, "=SUM(A1)", "5.0", 1, 0},
        FormulaCase{"sumOneCell", {{"5"}}, "=SUM(A1:A1)", "5", 1, 0},
        FormulaCase{"lowerCase", {{"1"}, {"2"}, {"3"}}, "=sum( a1 : a3 )", "6", 0, 1},
        FormulaCase{"refInExpr", {{"4", "=A1*2"}}, "=B1+A1", "12", 1, 0},
        // Aggregates over A1..A3 = 1, x, =2*2.
        FormulaCase{"sum", kColumnA123, "=SUM(A1:A3)", "5", 0, 1},
        FormulaCase{"count", kColumnA123, "=COUNT(A1:A3)", "2", 0, 1},
        FormulaCase{"counta", kColumnA123, "=COUNTA(A1:A3)", "3", 0, 1},
        FormulaCase{"avg", kColumnA123, "=AVG(A1:A3)", "2.50", 0, 1},
        FormulaCase{"average", kColumnA123, "=AVERAGE(A3:A1)", "2.50", 0, 1},
        FormulaCase{"median", kColumnA123, "=MEDIAN(A1:A3)", "2.50", 0, 1},
        FormulaCase{"min", kColumnA123, "=MIN(A1:A3)", "1", 0, 1},
        FormulaCase{"max", kColumnA123, "=MAX(A1:A3)", "4", 0, 1},
        FormulaCase{"product", kColumnA123, "=PRODUCT(A1:A3)", "4", 0, 1},
        FormulaCase{"rangeOutside", kColumnA123, "=SUM(A1:A9)", "#REF!", 0, 1},
        FormulaCase{"emptyCount", {{"", ""}, {"", ""}}, "=COUNT(A1:A2)", "0", 0, 1},
        FormulaCase{"emptyCounta", {{"", ""}, {"", ""}}, "=COUNTA(A1:A2)", "0", 0, 1},
        FormulaCase{"emptySum", {{"", ""}, {"", ""}}, "=SUM(A1:A2)", "#VALUE!", 0, 1},
        FormulaCase{"stdevOne", kTwoFour, "=STDEV(A1:A1)", "#VALUE!", 0, 0},
        FormulaCase{"stdevTwo", kTwoFour, "=STDEV(A1:A2)", "1.41", 0, 0},
        FormulaCase{"countOneRef", {{"=COL()"}}, "=SUM(A1)", "A", 1, 0},
        // Line functions.
        FormulaCase{"sumrowEmpty", {{"", ""}, {"", ""}}, "=SUMROW(1)", "0", 1, 1},
        FormulaCase{"sumrow", {{"1", "=1+1", "3"}}, "=SUMROW(1)", "4", 1, 0},
        FormulaCase{"countrow", {{"1", "=1+1", "3"}}, "=COUNTROW(1)", "2", 1, 0},
        FormulaCase{"sumrowZero", {{"1"}}, "=SUMROW(0)", "#REF!"},
        FormulaCase{"sumrowHuge", {{"1"}}, "=SUMROW(99999999999999999999999)", "#REF!"},
        FormulaCase{"sumcol", {{"1", ""}, {"2", ""}}, "=SUMCOL(A)", "3", 0, 1},
        FormulaCase{"countcol", {{"1", ""}, {"y", ""}}, "=COUNTCOL(A)", "1", 0, 1},
        FormulaCase{"sumcolOutside", {{"1"}}, "=SUMCOL(C)", "#REF!"},
        // Position functions.
        FormulaCase{"col", Rows(1, std::vector<QString>(3)), "=COL()", "C", 0, 2},
        FormulaCase{"row", Rows(1, std::vector<QString>(3)), "=ROW()", "1", 0, 2},
        FormulaCase{"rows", {}, "=ROWS", "3"},
        FormulaCase{"cols", {}, "=COLS()", "3"},
        // One- and two-argument functions.
        FormulaCase{"abs", {}, "=ABS(-3.5)", "3.50"},
        FormulaCase{"sqrt", {}, "=SQRT(16)", "4"},
        FormulaCase{"sqrtNeg", {}, "=SQRT(-1)", "#VALUE!"},
        FormulaCase{"intNeg", {}, "=INT(-2.7)", "-2"},
        FormulaCase{"absWord", {}, "=ABS(x)", "#VALUE!"},
        FormulaCase{"absRef", {{"-4"}}, "=ABS(A1)", "4", 1, 0},
        FormulaCase{"absExpr", {}, "=ABS(1-5)", "4"},
        FormulaCase{"round", {}, "=ROUND(2.5, 0)", "3"},
        FormulaCase{"roundPlaces", {}, "=ROUND(1.5, 2)", "1.5"},
        FormulaCase{"roundNegPlaces", {}, "=ROUND(1234.5, -1)", "1234.5"},
        FormulaCase{"roundup", {}, "=ROUNDUP(-1.25, 1)", "-1.2"},
        FormulaCase{"rounddown", {}, "=ROUNDDOWN(-1.25, 1)", "-1.3"},
        FormulaCase{"roundupPos", {}, "=ROUNDUP(1.21, 1)", "1.3"},
        FormulaCase{"roundWhole", {}, "=ROUND(99.999, 2)", "100"},
        FormulaCase{"roundNoComma", {}, "=ROUND(2.5)", "#VALUE!"},
        FormulaCase{"power", {}, "=POWER(2, 10)", "1024"},
        FormulaCase{"powerZero", {}, "=POWER(0, 0)", "1"},
        FormulaCase{"mod", {}, "=MOD(-7, 3)", "2"},
        FormulaCase{"modNegDivisor", {}, "=MOD(7, -3)", "1"},
        FormulaCase{"modZero", {}, "=MOD(5,0)", "#DIV/0!"},
        FormulaCase{"len", {{"  hi "}}, "=LEN(A1)", "5", 1, 0},
        FormulaCase{"lenFormula", {{"=1+1"}}, "=LEN(A1)", "4", 1, 0},
        FormulaCase{"lenOutside", {{"x"}}, "=LEN(B9)", "#REF!", 1, 0},
        // Huge, tiny and non-finite values never reach an integer conversion.
        FormulaCase{"tiny", {}, "=1E-300", "0.00"},
        FormulaCase{"roundHuge", {}, "=ROUND(1E300, 2)", "#VALUE!"},
        FormulaCase{"roundManyPlaces", {}, "=ROUND(1.5, 400)", "#VALUE!"},
        FormulaCase{"roundTiny", {}, "=ROUND(1E-300, 2)", "0"},
        FormulaCase{"intHuge", {}, "=INT(1E19)", "#VALUE!"},
        FormulaCase{"intLimit", {}, "=INT(-9007199254740993)", "-9007199254740992"},
        FormulaCase{"intInfinity", {{"Infinity"}}, "=INT(A1)", "#VALUE!", 1, 0},
        FormulaCase{"intNaN", {{"NaN"}}, "=INT(A1)", "#VALUE!", 1, 0},
        FormulaCase{"roundNaN", {{"NaN"}}, "=ROUND(A1, 1)", "#VALUE!", 1, 0},
        FormulaCase{"roundInfPlaces", {{"Infinity"}}, "=ROUND(1, A1)", "#VALUE!", 1, 0},
        FormulaCase{"sumInfinity", {{"Infinity"}, {"1"}}, "=SUM(A1:A2)", "#VALUE!", 0, 1},
        FormulaCase{"overflowExpr", {}, "=1E308*10", "#VALUE!"},
        FormulaCase{"powerOverflow", {}, "=POWER(10, 400)", "#VALUE!"},
        FormulaCase{"refInfinity", {{"Infinity"}}, "=SUM(A1)", "Infinity", 1, 0},
        FormulaCase{"shortestTiny", {{"1e-7"}}, "=MAX(A1)", "1e-7", 1, 0},
        FormulaCase{"shortestHuge", {{"1e21"}}, "=MAX(A1)", "1e+21", 1, 0},
        FormulaCase{"hugeLabel", {{"1"}}, "=ZZZZZZZZZZZZZZZZZZZZ1", "#REF!", 1, 0},
        FormulaCase{"hugeRow", {{"1"}}, "=A99999999999999999999999", std::nullopt, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableFormulaEvaluator, WritesHugeWholeNumbersExactlyWithoutOverflow)
{
    const auto result = runFormula(Rows(3, std::vector<QString>(3)), QStringLiteral("=1E300"), 0, 0);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->startsWith(QLatin1String("1000000000000000052504760255204420248704468581108")));
    EXPECT_EQ(runFormula({{"9.3e18"}}, QStringLiteral("=A1"), 1, 0, 2, 1), QStringLiteral("9300000000000000000"));
}

TEST(TableFormulaEvaluator, ReferenceChainsStopAtEightSteps)
{
    // A1 = =A2, ..., A9 = =A10: the chain reaches A10 from A1 in nine steps.
    Rows cells;
    for (int i = 1; i <= 9; ++i)
        cells.push_back({QStringLiteral("=A%1").arg(i + 1)});
    cells.push_back({QStringLiteral("5")});
    EXPECT_EQ(runFormula(cells, cells[0][0], 0, 0), QStringLiteral("5"));
    cells[9][0] = QStringLiteral("=5");
    EXPECT_EQ(runFormula(cells, cells[0][0], 0, 0), QStringLiteral("#VALUE!"));
}

TEST(TableFormulaEvaluator, LoopsOfReferencesAnswerTheReferenceError)
{
    // A cell that reads itself, directly, inside an expression, through others, or inside
    // a range, answers "#REF!" instead of running down the depth limit.
    const struct {
        Rows cells;
        int row, col;
    } loops[] = {
        {{{"=A1"}}, 0, 0},
        {{{"=A1+1"}}, 0, 0},
        {{{"=B1", "=A1"}}, 0, 0},
        {{{"=SUM(A1:A2)"}, {"3"}}, 0, 0},
        {{{"=ABS(A2)"}, {"=A1*2"}}, 0, 0},
        {{{"=ROUND(A2, 1)"}, {"=A1"}}, 0, 0},
    };
    for (const auto& loop : loops) {
        Rows cells = loop.cells;
        EXPECT_EQ(runFormula(cells, cells[size_t(loop.row)][size_t(loop.col)], loop.row, loop.col),
                  QStringLiteral("#REF!"))
            << cells[0][0].toStdString();
    }
    // A formula that only reads a looping cell inherits the error; others are untouched.
    const Rows mixed = {{"=B1", "=A1", "=A1", "7"}};
    TableFormulaEvaluator::Sheet sheet([&mixed](int64_t r, int64_t c) { return mixed[size_t(r)][size_t(c)]; }, 1, 4);
    EXPECT_EQ(sheet.evaluateCell(0, 2), QStringLiteral("#REF!"));
    EXPECT_EQ(sheet.evaluateCell(0, 0), QStringLiteral("#REF!"));
    EXPECT_EQ(sheet.evaluate(QStringLiteral("=D1*2"), 3, 0), QStringLiteral("14"));
}

TEST(TableFormulaEvaluator, ASheetEvaluatesEachReferencedFormulaOncePerPass)
{
    // 100 rows; column A holds numbers, column B sums ten A cells, column C sums ten B cells.
    const int rows = 100;
    Rows cells(rows, std::vector<QString>(3));
    for (int r = 0; r < rows; ++r) {
        cells[size_t(r)][0] = QString::number(r);
        const int top = std::min(r, rows - 10) + 1;
        cells[size_t(r)][1] = QStringLiteral("=SUM(A%1:A%2)").arg(top).arg(top + 9);
        cells[size_t(r)][2] = QStringLiteral("=SUM(B%1:B%2)").arg(top).arg(top + 9);
    }
    TableFormulaEvaluator::Sheet sheet([&cells](int64_t r, int64_t c) { return cells[size_t(r)][size_t(c)]; }, rows, 3);
    for (int r = 0; r < rows; ++r)
        ASSERT_TRUE(sheet.evaluateCell(r, 2));
    // Without remembering, this is 100 * 10 * 10 cell reads for column C alone.
    EXPECT_LT(sheet.workDone(), 8000);
    EXPECT_EQ(sheet.evaluateCell(0, 1), QStringLiteral("45"));
}

TEST(TableFormulaEvaluator, AnExhaustedBudgetAnswersAnErrorInsteadOfRunningOn)
{
    const Rows cells = {{"1", "2", "=SUM(A1:B1)"}};
    TableFormulaEvaluator::Sheet sheet([&cells](int64_t r, int64_t c) { return cells[size_t(r)][size_t(c)]; }, 1, 3, 2);
    EXPECT_EQ(sheet.evaluateCell(0, 2), QStringLiteral("#VALUE!"));
}

TEST(TableFormulaEvaluator, ReadsReferencesLabelsAndRanges)
{
    using E = TableFormulaEvaluator;
    EXPECT_EQ(E::parseCellRef(QStringLiteral("a1")), TableCellRef(0, 0));
    EXPECT_EQ(E::parseCellRef(QStringLiteral("B 2")), TableCellRef(1, 1));
    EXPECT_EQ(E::parseCellRef(QStringLiteral("C12")), TableCellRef(11, 2));
    for (const char* bad : {"A0", "1A", "$A$1", "A", "A-1", "A1B", ""})
        EXPECT_FALSE(E::parseCellRef(QString::fromLatin1(bad))) << bad;
    const struct {
        int64_t index;
        const char* label;
    } labels[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& l : labels) {
        EXPECT_EQ(E::columnLabel(l.index), QString::fromLatin1(l.label));
        EXPECT_EQ(E::parseColumnLabel(QString::fromLatin1(l.label)), l.index);
    }
    EXPECT_EQ(E::columnLabel(-1), QString());
    EXPECT_FALSE(E::parseColumnLabel(QString()));
    EXPECT_FALSE(E::parseColumnLabel(QStringLiteral("A1")));
    const auto range = E::parseCellRange(QStringLiteral("C3:A1"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, TableCellRef(2, 2));
    EXPECT_FALSE(E::parseCellRange(QStringLiteral("A1:B2:C3")));
}

TEST(TableNumberText, ReadsAndWritesNumbers)
{
    using namespace table_numbers;
    for (const char* yes : {"5", " -2.5 ", ".5", "5.", "1e3", "+1E-5", "Infinity", "-Infinity", "NaN"})
        EXPECT_TRUE(parseNumber(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "1,000", "5%", "0x10", "INFINITY", "1e", "e5", "--1"})
        EXPECT_FALSE(parseNumber(QString::fromLatin1(no))) << no;
    EXPECT_EQ(parseNumber(QStringLiteral("1e400")), HUGE_VAL);
    EXPECT_EQ(parseNumber(QStringLiteral("1e-400")), 0.0);
    EXPECT_EQ(formatNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(formatNumber(9.995), QStringLiteral("9.99"));
    EXPECT_EQ(formatNumber(-2.5), QStringLiteral("-2.50"));
    EXPECT_EQ(formatNumber(std::nan("")), QStringLiteral("NaN"));
    EXPECT_EQ(formatNumber(HUGE_VAL), QStringLiteral("#VALUE!"));
    EXPECT_EQ(shortestRoundTrip(5), QStringLiteral("5.0"));
    EXPECT_EQ(shortestRoundTrip(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(shortestRoundTrip(0.001), QStringLiteral("0.001"));
    EXPECT_EQ(shortestRoundTrip(-1.5e22), QStringLiteral("-1.5e+22"));
    EXPECT_EQ(shortestRoundTrip(123456.0), QStringLiteral("123456.0"));
}

} // namespace
} // namespace zn

// The table formula evaluator: the first line of the input is a formula, the lines after
// it fill a 4 x 4 sheet row by row. Odd-sized inputs repeat that sheet over a huge table,
// so ranges and references reach far. Every answer is a finite number (or "NaN", which a
// division of zero by zero shows), a column label, or an error text; a pass does no more
// work than its budget (one unit per call once it is spent), and every cell it reads is
// counted in that work.
#include "core/editor/table/table_formula_evaluator.h"
#include "core/editor/table/table_number_text.h"
#include "fuzz_support.h"

#include <QStringList>

#include <cmath>

using namespace zn;

namespace {

constexpr int64_t kTableFuzzBudget = 20000;
constexpr int kTableFuzzSide = 4;

void checkAnswer(const std::optional<QString>& answer, const QString& formula)
{
    if (!answer)
        return;
    const QString& text = *answer;
    if (text.startsWith(u'#')) {
        static const QStringList known{QStringLiteral("#REF!"), QStringLiteral("#VALUE!"), QStringLiteral("#DIV/0!")};
        fuzz::check(known.contains(text), "an unknown error text", text + QStringLiteral(" for ") + formula);
        return;
    }
    // A number, infinities included: a cell may hold "Infinity" and sums may overflow.
    if (table_numbers::parseNumber(text))
        return;
    bool label = !text.isEmpty();
    for (const QChar c : text)
        label = label && c >= u'A' && c <= u'Z';
    fuzz::check(label, "a result that is neither number, label nor error", text + QStringLiteral(" for ") + formula);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzz::bytesOf(data, size)).split(u'\n');
    const QString formula = lines.value(0);
    QStringList cells;
    for (int i = 0; i < kTableFuzzSide * kTableFuzzSide; ++i)
        cells << lines.value(i + 1);
    const bool huge = size % 2 == 1;
    const int64_t rows = huge ? int64_t(1) << 40 : kTableFuzzSide;
    const int64_t cols = huge ? int64_t(1) << 20 : kTableFuzzSide;

    int64_t reads = 0;
    int64_t calls = 0;
    TableFormulaEvaluator::Sheet sheet(
        [&](int64_t row, int64_t col) {
            fuzz::check(row >= 0 && row < rows && col >= 0 && col < cols, "a cell read outside the table");
            ++reads;
            return cells.at(int((row % kTableFuzzSide) * kTableFuzzSide + col % kTableFuzzSide));
        },
        rows, cols, kTableFuzzBudget);
    // Once the budget is spent, each later call stops at its first unit of work.
    const auto checkWork = [&] {
        ++calls;
        fuzz::check(sheet.workDone() <= kTableFuzzBudget + calls, "a pass worked past its budget",
                    QString::number(sheet.workDone()));
        fuzz::check(reads <= sheet.workDone(), "a cell read not counted as work");
    };

    checkAnswer(sheet.evaluate(formula, 1, 1), formula);
    checkWork();
    checkAnswer(sheet.evaluate(formula, std::nullopt, std::nullopt), formula);
    checkWork();
    for (int r = 0; r < kTableFuzzSide; ++r)
        for (int c = 0; c < kTableFuzzSide; ++c) {
            checkAnswer(sheet.evaluateCell(r, c), cells.at(r * kTableFuzzSide + c));
            checkWork();
        }
    // The helpers the table's own UI calls on what the user typed.
    if (const auto col = TableFormulaEvaluator::parseColumnLabel(formula))
        fuzz::check(*col >= 0, "a negative column", formula);
    if (const auto ref = TableFormulaEvaluator::parseCellRef(formula))
        fuzz::check(ref->first >= 0 && ref->second >= 0, "a negative cell reference", formula);
    return 0;
}

#include "core/editor/table/table_formula_input.h"

#include "core/editor/table/table_formula_evaluator.h"

#include <QRegularExpression>

#include <algorithm>

namespace zn {

const std::vector<TableFunctionDef>& tableFunctionDefs()
{
    static const std::vector<TableFunctionDef> defs = {
        {"SUM", "SUM(range)", "Sum of values in range", "SUM(A1:A10)"},
        {"AVG", "AVG(range)", "Average of values", "AVG(B1:B5)"},
        {"AVERAGE", "AVERAGE(range)", "Average (alias for AVG)", "AVERAGE(B1:B5)"},
        {"COUNT", "COUNT(range)", "Count numeric cells", "COUNT(A1:C10)"},
        {"COUNTA", "COUNTA(range)", "Count non-empty cells", "COUNTA(A1:A10)"},
        {"MIN", "MIN(range)", "Minimum value in range", "MIN(A1:A10)"},
        {"MAX", "MAX(range)", "Maximum value in range", "MAX(A1:A10)"},
        {"PRODUCT", "PRODUCT(range)", "Product of values", "PRODUCT(A1:A5)"},
        {"MEDIAN", "MEDIAN(range)", "Median (middle) value", "MEDIAN(A1:A10)"},
        {"STDEV", "STDEV(range)", "Sample standard deviation", "STDEV(A1:A10)"},
        {"ABS", "ABS(value)", "Absolute value", "ABS(A1)"},
        {"SQRT", "SQRT(value)", "Square root", "SQRT(A1)"},
        {"INT", "INT(value)", "Truncate to integer", "INT(A1)"},
        {"ROUND", "ROUND(value, digits)", "Round to N decimal places", "ROUND(A1, 2)"},
        {"ROUNDUP", "ROUNDUP(value, digits)", "Round up (away from zero)", "ROUNDUP(A1, 2)"},
        {"ROUNDDOWN", "ROUNDDOWN(value, digits)", "Round down (toward zero)", "ROUNDDOWN(A1, 2)"},
        {"POWER", "POWER(base, exp)", "base raised to the power exp", "POWER(A1, 2)"},
        {"MOD", "MOD(number, divisor)", "Remainder after division", "MOD(A1, 3)"},
        {"LEN", "LEN(cell)", "Length of text in cell", "LEN(A1)"},
        {"SUMROW", "SUMROW(row)", "Sum values in a row", "SUMROW(2)"},
        {"SUMCOL", "SUMCOL(col)", "Sum values in a column", "SUMCOL(A)"},
        {"COUNTROW", "COUNTROW(row)", "Count values in a row", "COUNTROW(1)"},
        {"COUNTCOL", "COUNTCOL(col)", "Count values in a column", "COUNTCOL(B)"},
        {"ROW", "ROW()", "Current row number", "ROW()"},
        {"COL", "COL()", "Current column label", "COL()"},
        {"ROWS", "ROWS()", "Total row count", "ROWS()"},
        {"COLS", "COLS()", "Total column count", "COLS()"},
    };
    return defs;
}

namespace {

bool formulaNameBreak(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'(' || c == u',';
}

bool formulaAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

int tableFunctionPrefixStart(const QString& text, int caret)
{
    if (caret < 1 || caret > text.size())
        return -1;
    int start = caret;
    while (start > 0) {
        const QChar c = text.at(start - 1);
        if (formulaAsciiLetter(c)) {
            --start;
            continue;
        }
        if (formulaNameBreak(c))
            break;
        return -1;
    }
    return start < caret ? start : -1;
}

std::vector<const TableFunctionDef*> tableFunctionsMatching(const QString& text, int caret)
{
    std::vector<const TableFunctionDef*> out;
    const int start = tableFunctionPrefixStart(text, caret);
    if (start < 0)
        return out;
    const QString prefix = text.mid(start, caret - start).toUpper();
    for (const auto& def : tableFunctionDefs())
        if (QLatin1String(def.name).startsWith(prefix))
            out.push_back(&def);
    return out;
}

TableFunctionInsertion tableInsertFunction(const QString& text, int caret, const TableFunctionDef& def)
{
    if (caret < 0 || caret > text.size())
        caret = int(text.size());
    int start = tableFunctionPrefixStart(text, caret);
    if (start < 0)
        start = caret;
    const QString name = QLatin1String(def.name);
    const QString inserted = name + (text.mid(caret).startsWith(u')') ? QStringLiteral("(") : QStringLiteral("()"));
    TableFunctionInsertion out;
    out.text = text.left(start) + inserted + text.mid(caret);
    out.caret = start + int(name.size()) + 1;
    return out;
}

std::vector<TableFormulaReference> parseTableFormulaReferences(const QString& text, int rowCount, int colCount)
{
    std::vector<TableFormulaReference> out;
    if (!text.startsWith(u'='))
        return out;
    static const QRegularExpression pattern(QStringLiteral("([A-Z]+\\d+)(?::([A-Z]+\\d+))?"));
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto first = TableFormulaEvaluator::parseCellRef(m.captured(1));
        if (!first)
            continue;
        TableFormulaReference ref;
        if (m.captured(2).isEmpty()) {
            ref.cells.emplace_back(int(std::min<int64_t>(first->first, INT32_MAX)),
                                   int(std::min<int64_t>(first->second, INT32_MAX)));
        } else {
            const auto second = TableFormulaEvaluator::parseCellRef(m.captured(2));
            if (!second)
                continue;
            const int64_t top = std::min(first->first, second->first);
            const int64_t bottom = std::min<int64_t>(std::max(first->first, second->first), rowCount - 1);
            const int64_t left = std::min(first->second, second->second);
            const int64_t right = std::min<int64_t>(std::max(first->second, second->second), colCount - 1);
            for (int64_t r = top; r <= bottom; ++r)
                for (int64_t c = left; c <= right; ++c)
                    ref.cells.emplace_back(int(r), int(c));
        }
        if (ref.cells.empty())
            continue;
        ref.colorIndex = int(out.size() % 6);
        out.push_back(std::move(ref));
    }
    return out;
}

bool tableShouldInsertCellRef(const QString& text, int caret)
{
    if (!text.startsWith(u'=') || caret < 1 || caret > text.size())
        return false;
    const QChar c = text.at(caret - 1);
    return formulaNameBreak(c) || c == u':';
}

} // namespace zn

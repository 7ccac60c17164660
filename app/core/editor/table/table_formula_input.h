#pragma once
#include <QString>

#include <utility>
#include <vector>

namespace zn {

// One function the formula input offers while a name is typed. The texts are English in
// both languages of the interface.
struct TableFunctionDef {
    const char* name;
    const char* signature;
    const char* description;
    const char* example;
};

// Every function the evaluator knows, in the order the list shows them.
const std::vector<TableFunctionDef>& tableFunctionDefs();

// Where the function name being typed before `caret` starts, or -1: the name runs left
// over letters up to an operator, "(", "," or the start of the text; a digit, a blank or
// any other character before it means no name is being typed.
int tableFunctionPrefixStart(const QString& text, int caret);
// The functions whose names begin with the typed name (any case), in list order.
std::vector<const TableFunctionDef*> tableFunctionsMatching(const QString& text, int caret);

// The typed name replaced by the function's name and its parentheses, the caret between
// them; only "(" is added when a ")" already follows the caret.
struct TableFunctionInsertion {
    QString text;
    int caret = 0;
};
TableFunctionInsertion tableInsertFunction(const QString& text, int caret, const TableFunctionDef& def);

// One cell reference of a formula with the cells it covers and its tint (0..5, by its
// position among the formula's references).
struct TableFormulaReference {
    std::vector<std::pair<int, int>> cells;
    int colorIndex = 0;
    bool operator==(const TableFormulaReference&) const = default;
};
// The upper-case references of a formula ("=A1+B1:C2"); a range keeps only its cells that
// lie in the table. None for a text that is no formula.
std::vector<TableFormulaReference> parseTableFormulaReferences(const QString& text, int rowCount, int colCount);

// Whether a click on a cell while this formula is edited inserts the cell's reference:
// the caret follows "=", an operator, "(", "," or ":".
bool tableShouldInsertCellRef(const QString& text, int caret);

} // namespace zn

#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zn {

// A zero-based (row, column) of a table cell.
using TableCellRef = std::pair<int64_t, int64_t>;

// Computes what a table cell holding a formula ("=SUM(A1:A3)", "=A1*2", "=ROUND(B2, 1)")
// shows in place of its text. Cells are read through a callback, only inside the given
// row and column counts.
//
// One TableFormulaEvaluator::Sheet is one evaluation pass over one version of a table: it
// remembers every cell result it computes, so a formula referenced by many others is
// worked out once per pass. A reference that comes back to a cell still being evaluated
// answers "#REF!" for every formula on that loop, and a pass stops doing new work after a
// fixed budget (later formulas answer "#VALUE!"). A Sheet must not outlive the cells its
// reader reads; make a new one whenever the table changes.
class TableFormulaEvaluator {
public:
    using CellReader = std::function<QString(int64_t row, int64_t col)>;

    class Sheet {
    public:
        Sheet(CellReader getCell, int64_t rowCount, int64_t colCount, int64_t workBudget = kDefaultWorkBudget);
        ~Sheet();
        Sheet(const Sheet&) = delete;
        Sheet& operator=(const Sheet&) = delete;

        // The text to show for `formula` standing in the given cell (none: show the text
        // itself). The cell position may be absent, as for a formula outside the table.
        std::optional<QString> evaluate(const QString& formula, std::optional<int64_t> currentCol,
                                        std::optional<int64_t> currentRow);
        // The result of the cell's own text; none for a non-formula.
        std::optional<QString> evaluateCell(int64_t row, int64_t col);
        // Units of work spent so far (cells read and formulas evaluated).
        int64_t workDone() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> _impl;
    };

    static constexpr int64_t kDefaultWorkBudget = 4'000'000;

    // One formula on its own (a fresh Sheet for this call only).
    static std::optional<QString> evaluate(const QString& formula, const CellReader& getCell, int64_t colCount,
                                           std::optional<int64_t> currentCol, std::optional<int64_t> currentRow,
                                           int64_t rowCount);

    static std::optional<TableCellRef> parseCellRef(const QString& text);
    static std::optional<std::pair<TableCellRef, TableCellRef>> parseCellRange(const QString& text);
    static std::optional<int64_t> parseColumnLabel(const QString& text);
    static QString columnLabel(int64_t index);
    static QString formatNumber(double v);
};

} // namespace zn

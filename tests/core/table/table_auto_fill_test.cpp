#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_auto_fill.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

std::shared_ptr<KXTableNode> fillTable(const std::vector<std::vector<QString>>& texts)
{
    KXTableNode::Grid grid;
    for (const auto& row : texts) {
        std::vector<AttributedText> cells;
        for (const auto& t : row)
            cells.emplace_back(t);
        grid.push_back(std::move(cells));
    }
    return std::make_shared<KXTableNode>(std::move(grid), QStringLiteral("t"));
}

TEST(TableAutoFill, CountsNumbersAndTextsOnFromTheSource)
{
    const struct {
        const char* source;
        int k;
        bool forward;
        const char* expected;
    } cases[] = {
        {"3", 1, true, "4"},           {"3", 4, true, "7"},          {"3", 2, false, "1"},
        {"0.25", 3, true, "3.25"},     {"2.5", 1, true, "3.50"},      {"1.0", 1, true, "2"},
        {" 7 ", 1, true, "8"},         {"Week 1", 2, true, "Week 3"}, {"A1B", 1, true, "A2B"},
        {"rev 2.9", 1, true, "rev 2.10"}, {"abc", 3, true, "abc"},   {"Item 007", 1, true, "Item 8"},
        {"2024-01-31", 1, true, "2024-01-32"}, {"=A1+1", 1, true, "=A1+2"}, {"=SUM(A1:A3)", 1, true, "=SUM(A1:A4)"},
        // Text counting goes up whichever way the fill runs.
        {"Week 5", 1, false, "Week 6"},
        // No whole-number arithmetic past 2^63 or on non-finite values: the source repeats.
        {"NaN", 1, true, "NaN"},       {"Infinity", 1, true, "Infinity"}, {"-inf", 1, true, "-inf"},
        {"1e300", 1, true, "1e300"},   {"9223372036854775807", 1, true, "9223372036854775807"},
        {"x99999999999999999999", 1, true, "x99999999999999999999"},
        {"n9223372036854775807", 1, true, "n9223372036854775807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableAutoFillValue(QString::fromUtf8(c.source), c.k, c.forward), QString::fromUtf8(c.expected))
            << c.source << " k=" << c.k;
}

TEST(TableAutoFill, DragsFillTheSourceColumnOrRow)
{
    auto t = fillTable({{"1", "a", "x"}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}});
    using Cells = std::vector<std::tuple<int, int, QString>>;
    EXPECT_EQ(tableAutoFillCells(*t, 0, 0, 3, 0), (Cells{{1, 0, "2"}, {2, 0, "3"}, {3, 0, "4"}}));
    // A diagonal drag fills only the source column; a drag along the row fills the row.
    EXPECT_EQ(tableAutoFillCells(*t, 0, 0, 2, 2), (Cells{{1, 0, "2"}, {2, 0, "3"}}));
    EXPECT_EQ(tableAutoFillCells(*t, 0, 0, 0, 2), (Cells{{0, 1, "2"}, {0, 2, "3"}}));
    EXPECT_EQ(tableAutoFillCells(*t, 3, 0, 3, 0), Cells{});
    // Upwards counts down; an end outside the table stops at its edge.
    auto u = fillTable({{""}, {""}, {"3"}});
    EXPECT_EQ(tableAutoFillCells(*u, 2, 0, -5, 0), (Cells{{1, 0, "2"}, {0, 0, "1"}}));
}

TEST(TableAutoFill, ADoublePressFillsAsFarAsTheNeighbourColumn)
{
    std::vector<std::vector<QString>> rows(14, {"", "", ""});
    rows[0] = {"n", "1", ""};
    for (int r = 1; r <= 5; ++r)
        rows[size_t(r)][0] = QStringLiteral("x");
    auto t = fillTable(rows);
    EXPECT_EQ(tableAutoFillColumnExtent(*t, 0, 1), 5);
    // Without neighbours: ten rows; an empty source or the last row: nothing.
    EXPECT_EQ(tableAutoFillColumnExtent(*t, 0, 0), 10);
    EXPECT_EQ(tableAutoFillColumnExtent(*t, 0, 2), 0);
    auto shortTable = fillTable({{"1", ""}, {"", ""}, {"", ""}});
    EXPECT_EQ(tableAutoFillColumnExtent(*shortTable, 0, 0), 2);
    EXPECT_EQ(tableAutoFillColumnExtent(*shortTable, 2, 0), 2);
}

} // namespace
} // namespace zn

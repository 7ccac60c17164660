#include "core/editor/table/table_formula_input.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace zn {
namespace {

QStringList namesOffered(const QString& text, int caret = -1)
{
    QStringList out;
    for (const auto* def : tableFunctionsMatching(text, caret < 0 ? int(text.size()) : caret))
        out << QLatin1String(def->name);
    return out;
}

TEST(TableFormulaInput, OffersTheFunctionsBeginningWithTheTypedName)
{
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"=S", {"SUM", "STDEV", "SQRT", "SUMROW", "SUMCOL"}},
        {"=SU", {"SUM", "SUMROW", "SUMCOL"}},
        {"=SUM", {"SUM", "SUMROW", "SUMCOL"}}, // a complete name still offers its list
        {"=sum", {"SUM", "SUMROW", "SUMCOL"}},
        {"=A", {"AVG", "AVERAGE", "ABS"}},
        {"=A1", {}},                // a digit ends the name
        {"=SUM(A1, S", {}},         // a blank stands before the name
        {"=SUM(A1,S", {"SUM", "STDEV", "SQRT", "SUMROW", "SUMCOL"}},
        {"=STD", {"STDEV"}},
        {"=B2*RO", {"ROUND", "ROUNDUP", "ROUNDDOWN", "ROW", "ROWS"}},
        {"=", {}},
        {"=XYZ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOffered(QString::fromUtf8(c.text)), c.names) << c.text;
    EXPECT_EQ(tableFunctionDefs().size(), 27u);
    EXPECT_EQ(tableFunctionPrefixStart(QStringLiteral("SU"), 2), 0);
    EXPECT_EQ(tableFunctionPrefixStart(QStringLiteral("=SU"), 0), -1);
    EXPECT_EQ(tableFunctionPrefixStart(QStringLiteral("=SU"), 9), -1);
}

TEST(TableFormulaInput, InsertingAFunctionReplacesTheTypedLetters)
{
    const auto& defs = tableFunctionDefs();
    const auto find = [&](const char* name) -> const TableFunctionDef& {
        return *std::find_if(defs.begin(), defs.end(), [&](const auto& d) { return qstrcmp(d.name, name) == 0; });
    };
    auto r = tableInsertFunction(QStringLiteral("=sum"), 4, find("SUM"));
    EXPECT_EQ(r.text, QStringLiteral("=SUM()"));
    EXPECT_EQ(r.caret, 5);
    // A ")" after the caret: only "(" goes in.
    r = tableInsertFunction(QStringLiteral("=RO)"), 3, find("ROUND"));
    EXPECT_EQ(r.text, QStringLiteral("=ROUND()"));
    EXPECT_EQ(r.caret, 7);
    // A caret beyond the text inserts at the end; no typed name inserts at the caret.
    r = tableInsertFunction(QStringLiteral("=A1+"), 99, find("ABS"));
    EXPECT_EQ(r.text, QStringLiteral("=A1+ABS()"));
    EXPECT_EQ(r.caret, 8);
}

TEST(TableFormulaInput, ReferencesCoverTheirCellsWithTintsInOrder)
{
    using Cells = std::vector<std::pair<int, int>>;
    auto refs = parseTableFormulaReferences(QStringLiteral("=A1+B1:C2"), 5, 5);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0], (TableFormulaReference{Cells{{0, 0}}, 0}));
    EXPECT_EQ(refs[1], (TableFormulaReference{Cells{{0, 1}, {0, 2}, {1, 1}, {1, 2}}, 1}));
    // A range is cut to the table; a single reference outside it still counts.
    refs = parseTableFormulaReferences(QStringLiteral("=A1:Z9"), 2, 2);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].cells, (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    refs = parseTableFormulaReferences(QStringLiteral("=LOG2"), 2, 2);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].colorIndex, 0);
    // Lower case is not tinted, a range wholly outside covers nothing, a text is no formula,
    // and the seventh reference takes the first tint again.
    EXPECT_TRUE(parseTableFormulaReferences(QStringLiteral("=a1+b2"), 3, 3).empty());
    EXPECT_TRUE(parseTableFormulaReferences(QStringLiteral("=X50:Y60"), 3, 3).empty());
    EXPECT_TRUE(parseTableFormulaReferences(QStringLiteral("A1"), 3, 3).empty());
    refs = parseTableFormulaReferences(QStringLiteral("=A1+A2+A3+B1+B2+B3+C1"), 3, 3);
    ASSERT_EQ(refs.size(), 7u);
    EXPECT_EQ(refs[6].colorIndex, 0);
    // A huge row number stays a valid, far-away cell.
    refs = parseTableFormulaReferences(QStringLiteral("=A99999999999:B99999999999"), 3, 3);
    EXPECT_TRUE(refs.empty());
}

TEST(TableFormulaInput, AClickInsertsAReferenceOnlyAfterAnOperator)
{
    const struct {
        const char* text;
        int caret;
        bool inserts;
    } cases[] = {{"=", 1, true},      {"=A1+", 4, true}, {"=SUM(", 5, true}, {"=SUM(A1:", 8, true},
                 {"=A1", 3, false},   {"A+", 2, false},  {"=", 0, false},    {"=+", 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(tableShouldInsertCellRef(QString::fromUtf8(c.text), c.caret), c.inserts) << c.text << " " << c.caret;
}

} // namespace
} // namespace zn

#include "core/editor/codec/json_variant.h"
#include "core/editor/editor.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "core/editor/table/table_requests.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

using Texts = std::vector<std::vector<QString>>;

std::shared_ptr<KXTableNode> tableOf(const Texts& texts, NodeMetadata metadata = {})
{
    KXTableNode::Grid grid;
    for (const auto& row : texts) {
        std::vector<AttributedText> cells;
        for (const auto& t : row)
            cells.emplace_back(t);
        grid.push_back(std::move(cells));
    }
    return std::make_shared<KXTableNode>(std::move(grid), QStringLiteral("t"), KXTableNode::ImageGrid{}, std::move(metadata));
}

Texts textsOf(const KXTableNode& t)
{
    Texts out;
    for (const auto& row : t.cells()) {
        out.emplace_back();
        for (const auto& c : row)
            out.back().push_back(c.toPlainText());
    }
    return out;
}

// A document holding one table, run through an Editor with the table's handler.
struct TableDoc {
    explicit TableDoc(std::shared_ptr<KXTableNode> table) : document({table}), editor(document, composer)
    {
        editor.addRequestHandler(kxTableRequestHandler, true);
        host = std::make_unique<TableEditHost>(editor, TableEditHost::Callbacks{
            .recordSnapshot = [this](const QString& r) { snapshots << r; },
            .afterMutation = [this](const QString& r) { mutations << r; },
            .notify = [this](const QString& m) { messages << m; },
            .markDocumentDirty = [this] { ++dirty; },
        });
    }
    std::shared_ptr<const KXTableNode> table() const { return document.nodeAs<KXTableNode>(QStringLiteral("t")); }
    Texts texts() const { return textsOf(*table()); }

    MutableDocument document;
    DocumentComposer composer;
    Editor editor;
    std::unique_ptr<TableEditHost> host;
    QStringList snapshots, mutations, messages;
    int dirty = 0;
};

TEST(TableCommands, InsertRemoveAndMoveClampAndRefuse)
{
    TableDoc d(tableOf({{"A"}, {"B"}, {"C"}}));
    const QString id = QStringLiteral("t");
    EXPECT_TRUE(d.host->insertRow(id, 99));
    EXPECT_EQ(d.texts(), (Texts{{"A"}, {"B"}, {"C"}, {""}}));
    EXPECT_TRUE(d.host->insertRow(id, -2));
    EXPECT_EQ(d.texts(), (Texts{{""}, {"A"}, {"B"}, {"C"}, {""}}));
    EXPECT_TRUE(d.host->removeRow(id, 7));
    EXPECT_TRUE(d.host->removeRow(id, 0));
    EXPECT_EQ(d.texts(), (Texts{{"A"}, {"B"}, {"C"}}));
    EXPECT_TRUE(d.host->moveRow(id, 0, 2));
    EXPECT_EQ(d.texts(), (Texts{{"B"}, {"C"}, {"A"}}));
    EXPECT_TRUE(d.host->moveRow(id, 2, 0));
    EXPECT_EQ(d.texts(), (Texts{{"A"}, {"B"}, {"C"}}));
    EXPECT_EQ(d.snapshots, (QStringList{"tableRow+", "tableRow+", "tableRow-", "tableRow-", "tableRowMove", "tableRowMove"}));
    EXPECT_EQ(d.snapshots, d.mutations);

    // Refusals change nothing, record no undo step and tell the user.
    EXPECT_FALSE(d.host->removeColumn(id, 0));
    EXPECT_FALSE(d.host->moveRow(id, 1, 1)); // equal indices: nothing at all, not even a message
    EXPECT_FALSE(d.host->moveRow(id, 0, 5));
    EXPECT_FALSE(d.host->insertRow(QStringLiteral("missing"), 0));
    EXPECT_EQ(d.snapshots.size(), 6);
    EXPECT_EQ(d.messages.size(), 3);
    EXPECT_EQ(d.messages.front(), QStringLiteral("A table keeps at least one column."));
}

TEST(TableCommands, ColumnsMoveWithTheirAlignmentsAndWidths)
{
    NodeMetadata m;
    m.set(table_keys::columnAligns, QVariantList{"left", "center", "right"});
    m.set(table_keys::columnWidths, QVariantList{100, 200, 300});
    TableDoc d(tableOf({{"a", "b", "c"}}, m));
    ASSERT_TRUE(d.host->moveColumn(QStringLiteral("t"), 0, 2));
    EXPECT_EQ(d.texts(), (Texts{{"b", "c", "a"}}));
    EXPECT_EQ(d.table()->metadata().value(table_keys::columnAligns).toList(), (QVariantList{"center", "right", "left"}));
    EXPECT_EQ(d.table()->metadata().value(table_keys::columnWidths).toList(), (QVariantList{200, 300, 100}));

    // A widths list too short for the target stays as it was; the older map form is re-keyed.
    NodeMetadata old;
    old.set(table_keys::columnWidths, QVariantList{100});
    old.set(table_keys::columnAligns, QVariant::fromValue(OrderedJsonObject(OrderedJson{{"0", "right"}, {"2", "center"}, {"x", "left"}})));
    TableDoc e(tableOf({{"a", "b", "c"}}, old));
    ASSERT_TRUE(e.host->moveColumn(QStringLiteral("t"), 2, 0));
    EXPECT_EQ(e.table()->metadata().value(table_keys::columnWidths).toList(), (QVariantList{100}));
    EXPECT_EQ(tableColumnAlign(e.table()->metadata(), 0), KXColumnAlign::center);
    EXPECT_EQ(tableColumnAlign(e.table()->metadata(), 1), KXColumnAlign::right);
    EXPECT_EQ(variantJsonObject(e.table()->metadata().value(table_keys::columnAligns))->size(), 2u);
}

TEST(TableCommands, MovesThatWouldTearAMergedRegionAreRefused)
{
    NodeMetadata m;
    m.set(table_keys::mergedCells, tableMergedRegionsValue({TableRegion{1, 1, 2, 2}}));
    TableDoc d(tableOf({{"a", "b", "c", "d"}, {"e", "f", "g", "h"}, {"i", "j", "k", "l"}, {"m", "n", "o", "p"}}, m));
    const QString id = QStringLiteral("t");
    // Rows 1..2 and columns 1..2 hold the region: a move whose span meets them is refused.
    EXPECT_FALSE(d.host->moveRow(id, 0, 1));
    EXPECT_FALSE(d.host->moveRow(id, 3, 0));
    EXPECT_FALSE(d.host->moveColumn(id, 3, 2));
    EXPECT_EQ(d.messages.size(), 3);
    EXPECT_EQ(d.messages.front(), QStringLiteral("Merged cells are in the way. Unmerge them to move this row or column."));
    EXPECT_TRUE(d.snapshots.isEmpty());
    // Moves beside the region go through and leave it where it is; a column move across a
    // region that spans every column it crosses is still refused.
    NodeMetadata top;
    top.set(table_keys::mergedCells, tableMergedRegionsValue({TableRegion{2, 0, 3, 0}}));
    TableDoc e(tableOf({{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}, top));
    EXPECT_TRUE(e.host->moveRow(id, 0, 1));
    EXPECT_FALSE(e.host->moveColumn(id, 1, 0));
    EXPECT_EQ(e.texts()[0][0], QStringLiteral("c"));
    EXPECT_EQ(tableMergedRegions(e.table()->metadata()), (std::vector<TableRegion>{{2, 0, 3, 0}}));
}

TEST(TableCommands, MergeJoinsTextsDropsImagesAndReplacesOverlaps)
{
    auto base = tableOf({{" x ", ""}, {"y", "z"}, {"p", "q"}});
    KXTableNode::ImageGrid images{{QStringLiteral("att://1"), std::nullopt}, {std::nullopt, QStringLiteral("att://2")}};
    NodeMetadata m;
    m.set(table_keys::mergedCells, tableMergedRegionsValue({TableRegion{1, 0, 2, 0}, TableRegion{2, 1, 2, 1}}));
    TableDoc d(std::make_shared<KXTableNode>(base->cells(), QStringLiteral("t"), images, m));
    ASSERT_TRUE(d.host->mergeCells(QStringLiteral("t"), 1, 1, 0, 0));
    EXPECT_EQ(d.texts(), (Texts{{"x\ny\nz", ""}, {"", ""}, {"p", "q"}}));
    EXPECT_FALSE(d.table()->cellImageAt(0, 0));
    EXPECT_FALSE(d.table()->cellImageAt(1, 1));
    EXPECT_EQ(tableMergedRegions(d.table()->metadata()), (std::vector<TableRegion>{{2, 1, 2, 1}, {0, 0, 1, 1}}));
    // The stored form keeps its member order.
    const auto stored = variantToJson(d.table()->metadata().value(table_keys::mergedCells));
    EXPECT_EQ(stored.back().dump(), R"({"startRow":0,"startCol":0,"endRow":1,"endCol":1})");

    EXPECT_FALSE(d.host->mergeCells(QStringLiteral("t"), 2, 0, 2, 0));
    EXPECT_TRUE(d.host->unmergeCells(QStringLiteral("t"), 1, 1));
    EXPECT_EQ(tableMergedRegions(d.table()->metadata()), (std::vector<TableRegion>{{2, 1, 2, 1}}));
    EXPECT_EQ(d.texts()[0][0], QStringLiteral("x\ny\nz"));
    EXPECT_FALSE(d.host->unmergeCells(QStringLiteral("t"), 0, 0));
    EXPECT_EQ(d.messages, (QStringList{"Select two or more cells to merge.", "This cell is not merged."}));
}

TEST(TableCommands, SortKeepsTheHeaderAndComparesNumbersAsNumbers)
{
    TableDoc d(tableOf({{"head"}, {"10"}, {"9"}, {"apple"}, {"Banana"}}));
    ASSERT_TRUE(d.host->sortByColumn(QStringLiteral("t"), 0, true));
    EXPECT_EQ(d.texts(), (Texts{{"head"}, {"9"}, {"10"}, {"apple"}, {"Banana"}}));
    ASSERT_TRUE(d.host->sortByColumn(QStringLiteral("t"), 0, false));
    EXPECT_EQ(d.texts(), (Texts{{"head"}, {"Banana"}, {"apple"}, {"10"}, {"9"}}));
    TableDoc two(tableOf({{"h"}, {"b"}}));
    EXPECT_FALSE(two.host->sortByColumn(QStringLiteral("t"), 0, true));
    EXPECT_EQ(two.messages.size(), 1);
}

TEST(TableCommands, CellTextAndMetadataUpdates)
{
    TableDoc d(tableOf({{"a", "b"}}));
    ASSERT_TRUE(d.host->updateCellText(QStringLiteral("t"), 0, 1, QStringLiteral("=1+1")));
    EXPECT_EQ(d.texts(), (Texts{{"a", "=1+1"}}));
    EXPECT_FALSE(d.host->updateCellText(QStringLiteral("t"), 3, 0, QStringLiteral("x")));
    TableEditHost::CellBatch batch;
    batch.cells = {{0, 0, "p"}, {0, 1, "q"}, {5, 5, "ignored"}};
    ASSERT_TRUE(d.host->updateCells(QStringLiteral("t"), batch, QStringLiteral("tablePaste")));
    EXPECT_EQ(d.texts(), (Texts{{"p", "q"}}));
    EXPECT_EQ(d.mutations.back(), QStringLiteral("tablePaste"));
    ASSERT_TRUE(d.host->updateMetadata(QStringLiteral("t"), QStringLiteral("frameWidth"), QVariant()));
    EXPECT_TRUE(d.table()->metadata().contains(QStringLiteral("frameWidth")));
    EXPECT_EQ(d.dirty, 1);
    // Nodes compare by metadata only, and every edit keeps the id.
    EXPECT_EQ(d.table()->id(), QStringLiteral("t"));
}

TEST(TableCommands, ActiveCellIsForgottenOnlyByItsOwnTable)
{
    TableDoc d(tableOf({{"a"}}));
    d.host->reportActiveCell(QStringLiteral("t"), 0, 0);
    d.host->forgetActiveCellOf(QStringLiteral("other"));
    EXPECT_TRUE(d.host->activeTableCell());
    d.host->forgetActiveCellOf(QStringLiteral("t"));
    EXPECT_FALSE(d.host->activeTableCell());
}

TEST(TableMetadata, ReadsSizesAlignmentsColoursAndRegions)
{
    NodeMetadata m;
    m.set(table_keys::columnWidths, QVariantList{0, "x", 10, 5000, 200});
    m.set(table_keys::rowHeights, QVariantList{10, 40});
    m.set(table_keys::columnAligns, QVariantList{"right"});
    m.set(table_keys::cellAligns, QVariant::fromValue(OrderedJsonObject(OrderedJson{{"0,0", "centre"}})));
    m.set(table_keys::cellColors, QVariant::fromValue(OrderedJsonObject(
                                      OrderedJson{{"0,0", "#FF8000"}, {"0,1", "#fff"}, {"1,0", "ff8000"}, {"1,1", "#ff800080"}})));
    m.set(table_keys::cellFontSizes, QVariant::fromValue(OrderedJsonObject(OrderedJson{{"0,0", 1}, {"0,1", "2"}})));
    m.set(table_keys::mergedCells, QVariantList{QVariantMap{{"startRow", 0}}, QVariantMap{{"startRow", 0}, {"startCol", 0}, {"endRow", 2}, {"endCol", 1}},
                                                QVariantMap{{"startRow", 1}, {"startCol", 1}, {"endRow", 1}, {"endCol", 1}}});
    EXPECT_EQ(tableColumnWidth(m, 0), 140);
    EXPECT_EQ(tableColumnWidth(m, 1), 140);
    EXPECT_EQ(tableColumnWidth(m, 2), 60);
    EXPECT_EQ(tableColumnWidth(m, 3), 2000);
    EXPECT_EQ(tableColumnWidth(m, 4), 200);
    EXPECT_EQ(tableColumnWidth(m, 9), 140);
    EXPECT_EQ(tableRowHeight(m, 0), 28);
    EXPECT_EQ(tableRowHeight(m, 1), 40);
    EXPECT_EQ(tableCellAlign(m, 0, 0), KXColumnAlign::left); // "centre" is no alignment, even over a right column
    EXPECT_EQ(tableCellAlign(m, 1, 0), KXColumnAlign::right);
    EXPECT_EQ(tableCellColor(m, 0, 0), QColor(0xFF, 0x80, 0x00));
    for (int c : {1})
        EXPECT_FALSE(tableCellColor(m, 0, c));
    EXPECT_FALSE(tableCellColor(m, 1, 0));
    EXPECT_FALSE(tableCellColor(m, 1, 1));
    EXPECT_EQ(tableCellFontSize(m, 0, 0), 1.0);
    EXPECT_FALSE(tableCellFontSize(m, 0, 1));
    EXPECT_EQ(tableMergedRegionAt(m, 1, 1), (TableRegion{0, 0, 2, 1}));
    EXPECT_FALSE(tableMergedRegionAt(m, 3, 0));
    EXPECT_EQ(tableColorText(QColor(0xAB, 0x01, 0xFF)), QStringLiteral("#ab01ff"));
}

} // namespace
} // namespace zn

#pragma once
#include "core/editor/document_node.h"

#include <optional>

namespace zn {

// The node of a table block: a rectangular grid of cells (attributed texts, at least one
// row and one column), an optional image resource id per cell, and the table's metadata
// ("columnWidths", "rowHeights", "columnAligns", "cellColors", "mergedCells", ... kept as
// given; the table feature reads them). An atomic node: the caret stands before or after
// it. Two table nodes compare equal when their metadata is equal (cells take no part);
// every edit makes a new node with the same id. Immutable like every node.
class KXTableNode : public BlockNode {
public:
    using Grid = std::vector<std::vector<AttributedText>>;
    using ImageGrid = std::vector<std::vector<std::optional<QString>>>;

    // Normalises: no rows gives 2 x 2 empty cells; short rows are padded with empty cells
    // to the longest row (at least one column); images are cut or padded to the grid.
    KXTableNode(Grid cells, QString id, ImageGrid cellImages = {}, NodeMetadata metadata = {});
    // max(rows, 1) x max(columns, 1) empty cells.
    static std::shared_ptr<KXTableNode> empty(int rows, int columns, QString id);

    std::shared_ptr<KXTableNode> copyWith(std::optional<Grid> cells = std::nullopt,
                                          std::optional<ImageGrid> cellImages = std::nullopt,
                                          std::optional<NodeMetadata> metadata = std::nullopt) const;

    const Grid& cells() const { return _cells; }
    const ImageGrid& cellImages() const { return _cellImages; }
    int rowCount() const { return int(_cells.size()); }
    int colCount() const { return _cells.empty() ? 0 : int(_cells.front().size()); }
    const AttributedText& cellAt(int row, int col) const { return _cells.at(size_t(row)).at(size_t(col)); }
    std::optional<QString> cellImageAt(int row, int col) const { return _cellImages.at(size_t(row)).at(size_t(col)); }

    QString nodeType() const override { return QStringLiteral("table"); }
    // The whole table whatever the positions: cells joined by tabs, rows by line feeds.
    QString copyContent(const NodePosition&, const NodePosition&) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<KXTableNode>(*this); }

private:
    Grid _cells;
    ImageGrid _cellImages;
};

} // namespace zn

#include "core/editor/kx_table_node.h"

#include <algorithm>

namespace zn {

KXTableNode::KXTableNode(Grid cells, QString id, ImageGrid cellImages, NodeMetadata metadata)
    : BlockNode(std::move(id), std::move(metadata))
{
    if (cells.empty()) {
        _cells.assign(2, std::vector<AttributedText>(2));
    } else {
        size_t cols = 1;
        for (const auto& row : cells)
            cols = std::max(cols, row.size());
        _cells = std::move(cells);
        for (auto& row : _cells)
            row.resize(cols);
    }
    const size_t cols = _cells.front().size();
    _cellImages.assign(_cells.size(), std::vector<std::optional<QString>>(cols));
    for (size_t r = 0; r < _cells.size() && r < cellImages.size(); ++r)
        for (size_t c = 0; c < cols && c < cellImages[r].size(); ++c)
            _cellImages[r][c] = cellImages[r][c];
}

std::shared_ptr<KXTableNode> KXTableNode::empty(int rows, int columns, QString id)
{
    Grid grid(size_t(std::max(rows, 1)), std::vector<AttributedText>(size_t(std::max(columns, 1))));
    return std::make_shared<KXTableNode>(std::move(grid), std::move(id));
}

std::shared_ptr<KXTableNode> KXTableNode::copyWith(std::optional<Grid> cells, std::optional<ImageGrid> cellImages,
                                                   std::optional<NodeMetadata> metadata) const
{
    return std::make_shared<KXTableNode>(cells ? std::move(*cells) : _cells, _id,
                                         cellImages ? std::move(*cellImages) : _cellImages,
                                         metadata ? std::move(*metadata) : _metadata);
}

QString KXTableNode::copyContent(const NodePosition&, const NodePosition&) const
{
    QStringList rows;
    for (const auto& row : _cells) {
        QStringList texts;
        for (const auto& cell : row)
            texts << cell.toPlainText();
        rows << texts.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace zn

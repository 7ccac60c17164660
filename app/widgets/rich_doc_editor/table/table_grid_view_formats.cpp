// The grid's view-only formats: zebra stripes, the frame's alignment and the width mode,
// and fitting the rows to their content.
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "widgets/rich_doc_editor/table/table_auto_fit.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <cmath>

namespace zn {

double TableGridWidget::fillWidthFor(int width) const
{
    return std::max(0, width - kRowHeaderWidth - 1);
}

void TableGridWidget::updateFrameLead()
{
    // A table narrower than the block sits where its alignment puts it.
    const int natural = kRowHeaderWidth + int(std::ceil(_geometry.totalWidth())) + 1;
    const int spare = std::max(0, width() - natural);
    switch (_frameAlign) {
    case FrameAlign::left:
        _frameLead = 0;
        break;
    case FrameAlign::center:
        _frameLead = spare / 2;
        break;
    case FrameAlign::right:
        _frameLead = spare;
        break;
    }
}

void TableGridWidget::toggleZebraStripes()
{
    _zebraStripes = !_zebraStripes;
    update();
}

void TableGridWidget::setFrameAlign(FrameAlign align)
{
    if (align == _frameAlign)
        return;
    _frameAlign = align;
    if (align != FrameAlign::left && _widthMode == WidthMode::fitWindow && _widthOverrides.empty()) {
        // A table filling the block cannot show its alignment: it shrinks to its content.
        autoFitColumns();
    } else if (align == FrameAlign::left && _widthMode == WidthMode::fitContent && !tableFrameWidth(_node->metadata())) {
        _widthMode = WidthMode::fitWindow;
        _widthOverrides.clear();
        rebuildGeometry();
        _host->updateMetadata(_node->id(), table_keys::columnWidths, QVariant());
    }
    rebuildGeometry();
    placeEditor();
    update();
}

void TableGridWidget::resetTableWidth()
{
    _widthMode = WidthMode::fitWindow;
    rebuildGeometry();
    placeEditor();
    update();
}

void TableGridWidget::autoFitRows()
{
    const auto heights = tableAutoFitHeights(*_node, _look.font, _geometry.columnWidths());
    _host->updateMetadata(_node->id(), table_keys::rowHeights, tableNumberList(heights));
}

} // namespace zn

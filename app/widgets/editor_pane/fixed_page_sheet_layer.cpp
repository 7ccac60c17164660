#include "widgets/editor_pane/fixed_page_sheet_layer.h"

#include "core/editor_pane/page_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zn {

namespace {

constexpr qreal kSheetRadius = 3;
constexpr int kSheetShadowSteps = 8;

} // namespace

QRectF FixedPageSheetLayer::sheetRect(const DocumentView& view) const
{
    const QMarginsF pad = view.stylesheet().documentPadding;
    const qreal height = std::max(_page.height(), view.documentHeight() - kPageSpaceAbove - kPageSpaceBelow);
    return {pad.left() - _margins.left(), kPageSpaceAbove, _page.width(), height};
}

QColor FixedPageSheetLayer::deskColor(const QColor& paper)
{
    return paper.lightnessF() >= 0.45 ? paper.darker(112) : paper.lighter(135);
}

void FixedPageSheetLayer::paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect)
{
    if (_page.isEmpty())
        return;
    const QColor paper = view.palette().color(QPalette::Base);
    const bool darkPaper = paper.lightnessF() < 0.45;
    const QRectF sheet = sheetRect(view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The desk: everything outside the sheet, so the ruled lines stop at its edges.
    QPainterPath desk;
    desk.addRect(visibleRect);
    QPainterPath page;
    page.addRoundedRect(sheet, kSheetRadius, kSheetRadius);
    painter.fillPath(desk.subtracted(page), deskColor(paper));
    // A soft shadow below and around the sheet, then its thin border.
    painter.setPen(Qt::NoPen);
    for (int i = kSheetShadowSteps; i >= 1; --i) {
        QColor shade(0, 0, 0, (darkPaper ? 16 : 9) - i);
        if (shade.alpha() <= 0)
            continue;
        QPainterPath ring;
        ring.addRoundedRect(sheet.adjusted(-i, -i + 2, i, i + 2), kSheetRadius + i, kSheetRadius + i);
        painter.fillPath(ring.subtracted(page), shade);
    }
    QColor ink = view.palette().color(QPalette::Text);
    ink.setAlphaF(darkPaper ? 0.22 : 0.14);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(sheet.adjusted(0.5, 0.5, -0.5, -0.5), kSheetRadius, kSheetRadius);
    painter.restore();
}

} // namespace zn

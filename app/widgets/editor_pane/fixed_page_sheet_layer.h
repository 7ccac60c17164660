#pragma once
#include "widgets/rich_doc_editor/document_view.h"

#include <QMarginsF>
#include <QSizeF>

namespace zn {

// The fixed page's sheet: painted over the view's paper after the ruled lines, it covers
// everything outside the sheet with a desk colour and draws the sheet's soft shadow and
// thin border, so the text, the rules and the paper show only on the sheet. The sheet sits
// where the view's padding puts the text (its left edge is the padding minus the left
// margin); it is at least one page high and grows with the note. Colours follow the view's
// palette (its base is the paper), so a theme switch needs nothing more.
class FixedPageSheetLayer : public DocumentLayer {
public:
    FixedPageSheetLayer(QSizeF page, QMarginsF margins) : _page(page), _margins(margins) {}
    void setPage(QSizeF page, QMarginsF margins)
    {
        _page = page;
        _margins = margins;
    }
    QSizeF page() const { return _page; }

    // The sheet in document coordinates for the view as it is laid out now.
    QRectF sheetRect(const DocumentView& view) const;
    // The desk around the sheet for a paper colour: a little darker, or lighter on dark paper.
    static QColor deskColor(const QColor& paper);

    void paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect) override;

private:
    QSizeF _page;
    QMarginsF _margins;
};

} // namespace zn

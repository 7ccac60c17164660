#include "widgets/rich_editor/zoom/editor_footer_row.h"

#include "utils/color_utils.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/editor_status_bar.h"
#include "widgets/rich_editor/page_zoom_control.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QHBoxLayout>
#include <QScrollBar>

namespace zn {

namespace {
constexpr int kFooterCompactWidth = 600;
constexpr int kFooterNoPopoverWidth = 360;
} // namespace

EditorFooterRow::EditorFooterRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editorFooterRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 2);
    row->setSpacing(6);
    _status = new EditorStatusBar(this);
    _zoom = new PageZoomControl(this);
    _zoom->onZoomChanged = [this](double z) {
        if (onZoomChanged)
            onZoomChanged(z);
    };
    row->addWidget(_status, 1);
    row->addWidget(_zoom, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void EditorFooterRow::setZoom(double zoom) { _zoom->setZoom(zoom); }

void EditorFooterRow::attach(RichDocEditor* editor)
{
    disconnect(_installed);
    _status->setScrollBar(editor && editor->view() ? editor->view()->verticalScrollBar() : nullptr);
    if (!editor)
        return;
    // Each new view brings its own scroll bar.
    _installed = connect(editor, &RichDocEditor::documentInstalled, this, [this, editor] {
        _status->setScrollBar(editor->view() ? editor->view()->verticalScrollBar() : nullptr);
    });
}

void EditorFooterRow::setWordCount(int words) { _status->setWordCount(words); }

void EditorFooterRow::setPaperColorHex(const QString& hex)
{
    _status->setPaperColorHex(hex);
    _zoom->setPaperColorHex(hex);
    // The row continues the note's paper; without a paper colour the theme's shows.
    const bool paper = !hex.trimmed().isEmpty();
    setAutoFillBackground(paper);
    if (paper) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(KXcolorWithFallback(hex, 0xFFFFFFFF)));
        setPalette(pal);
    }
}

void EditorFooterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void EditorFooterRow::applyWidth()
{
    const QWidget* win = window();
    const int w = win ? win->width() : width();
    _status->setAvailableWidth(w);
    _status->setCompact(w < kFooterCompactWidth);
    _zoom->setCompact(w < kFooterCompactWidth);
    _zoom->setPopoverDisabled(w < kFooterNoPopoverWidth);
}

} // namespace zn

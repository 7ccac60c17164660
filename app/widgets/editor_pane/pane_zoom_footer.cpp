#include "widgets/editor_pane/pane_zoom_footer.h"

#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/zoom/editor_footer_row.h"

#include <QPointer>

namespace zn {

namespace {
constexpr const char* kPaneZoomFooterName = "znPaneZoomFooter";
} // namespace

PaneZoomFooter& PaneZoomFooter::of(EditorPane& pane)
{
    if (auto* found = dynamic_cast<PaneZoomFooter*>(
            pane.findChild<QObject*>(QString::fromLatin1(kPaneZoomFooterName), Qt::FindDirectChildrenOnly)))
        return *found;
    return *new PaneZoomFooter(pane);
}

PaneZoomFooter::PaneZoomFooter(EditorPane& pane) : QObject(&pane), _pane(pane)
{
    setObjectName(QString::fromLatin1(kPaneZoomFooterName));
    _row = new EditorFooterRow(&pane);
    _row->setZoom(pane.pageZoom());
    _row->onZoomChanged = [this](double zoom) { _pane.setPageZoom(zoom); };
    connect(&pane, &EditorPane::pageZoomChanged, _row, &EditorFooterRow::setZoom);
}

QWidget* PaneZoomFooter::row() const { return _row; }

void PaneZoomFooter::decorate(RichDocEditorConfig& config)
{
    _row->setPaperColorHex(config.settings.paperColorHex);
    auto previous = std::move(config.callbacks.onWordCountChanged);
    config.callbacks.onWordCountChanged = [row = QPointer<EditorFooterRow>(_row), previous](int words) {
        if (row)
            row->setWordCount(words);
        if (previous)
            previous(words);
    };
}

void PaneZoomFooter::attach(RichDocEditor* editor)
{
    _row->setZoom(_pane.pageZoom());
    _row->attach(editor);
}

} // namespace zn

#include "widgets/rich_editor/math/math_block_builder.h"

#include "core/editor/ops/math_ops.h"
#include "widgets/rich_doc_editor/blocks/math_block_surface.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/math/math_entry_points.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QPointer>
#include <QTimer>

namespace zn {

namespace {

class MathBlockBuilder : public ComponentBuilder {
public:
    MathBlockBuilder(DocumentView& view, QColor ink, qreal fontSize) : _view(&view), _ink(ink), _fontSize(fontSize) {}

    std::unique_ptr<BlockComponent> create(const ComponentContext&, const NodePtr& node) override
    {
        if (!MathOps::isMathBlock(*node))
            return nullptr;
        QPointer<DocumentView> view = _view;
        // After the press is done: the formula editor is modal and the view still handles
        // the rest of the click.
        auto tap = [view](const QString& latex, const QString& nodeId) {
            if (!view)
                return;
            QTimer::singleShot(0, view.data(), [view, latex, nodeId] {
                auto* editor = view ? qobject_cast<RichDocEditor*>(view->parentWidget()) : nullptr;
                if (!editor || !editor->completion() || editor->completion()->math().isDialogOpen())
                    return;
                QCoro::Task<void> editing = editor->completion()->math().onBlockMathTap(latex, nodeId);
                Q_UNUSED(editing); // guarded inside
            });
        };
        return std::make_unique<MathBlockSurface>(node, _ink, _fontSize, std::move(tap));
    }

private:
    QPointer<DocumentView> _view;
    QColor _ink;
    qreal _fontSize;
};

} // namespace

std::shared_ptr<ComponentBuilder> mathBlockBuilder(DocumentView& view, QColor ink, qreal fontSize)
{
    return std::make_shared<MathBlockBuilder>(view, ink, fontSize);
}

} // namespace zn

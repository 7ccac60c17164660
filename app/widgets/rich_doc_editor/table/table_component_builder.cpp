#include "widgets/rich_doc_editor/table/table_component_builder.h"

#include "core/editor/kx_table_node.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/document_view.h"

namespace zn {

std::shared_ptr<ComponentBuilder> tableComponentBuilder(std::shared_ptr<TableEditHost> host, TableGridWidget::Look look)
{
    return std::make_shared<FunctionComponentBuilder>(
        [](const DocumentNode& node) { return dynamic_cast<const KXTableNode*>(&node) != nullptr; },
        [host, look](const ComponentContext& c, const NodePtr& node) -> std::unique_ptr<BlockComponent> {
            QPointer<DocumentView> view(&c.view);
            auto* widget = new TableGridWidget(host, std::dynamic_pointer_cast<const KXTableNode>(node), look,
                                               [view](bool on) {
                                                   // Queued: a grid going away with its view
                                                   // must not call into the view's teardown.
                                                   if (view)
                                                       QMetaObject::invokeMethod(
                                                           view.data(),
                                                           [view, on] {
                                                               if (view)
                                                                   view->setCaretSuppressed(on);
                                                           },
                                                           Qt::QueuedConnection);
                                               },
                                               c.widgetParent);
            return std::make_unique<WidgetBlockComponent>(node, widget, [](QWidget* w, const NodePtr& n) {
                static_cast<TableGridWidget*>(w)->setNode(std::dynamic_pointer_cast<const KXTableNode>(n));
            });
        });
}

} // namespace zn

#include "widgets/rich_editor/table/table_editor_wiring.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_requests.h"
#include "widgets/rich_doc_editor/table/table_component_builder.h"
#include "widgets/rich_editor/math/math_edit_dialog.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <QPointer>

#include <cmath>

namespace zn {

namespace {

// Moves the caret into the paragraph after the table, adding an empty one when the next
// block is not a paragraph.
void placeCaretAfterTableNode(Editor& editor, const QString& nodeId)
{
    MutableDocument& doc = editor.document();
    const int index = doc.indexOf(nodeId);
    if (index < 0)
        return;
    const NodePtr next = index + 1 < doc.nodeCount() ? doc.nodeAt(index + 1) : nullptr;
    QString target;
    if (next && dynamic_cast<const ParagraphNode*>(next.get()) && !isVirtualNodeId(next->id())) {
        target = next->id();
    } else {
        target = editor.newNodeId();
        editor.execute(std::make_shared<InsertNodeAtIndexRequest>(index + 1,
                                                                   std::make_shared<ParagraphNode>(target, AttributedText())));
    }
    editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::text(target, 0)),
                                                            SelectionReason::userInteraction));
}

} // namespace

namespace {
const char* const kTableWiringName = "tableEditorWiring";
} // namespace

TableEditorWiring* TableEditorWiring::attach(RichDocEditor& richEditor, Editor& editor)
{
    delete of(richEditor);
    auto* wiring = new TableEditorWiring(richEditor, editor);
    wiring->setObjectName(QString::fromLatin1(kTableWiringName));
    return wiring;
}

TableEditorWiring* TableEditorWiring::of(const RichDocEditor& richEditor)
{
    for (QObject* child : richEditor.children())
        if (child->objectName() == QLatin1String(kTableWiringName))
            if (auto* wiring = dynamic_cast<TableEditorWiring*>(child))
                return wiring;
    return nullptr;
}

TableEditorWiring::TableEditorWiring(RichDocEditor& richEditor, Editor& editor)
    : QObject(&richEditor), _richEditor(richEditor)
{
    editor.addRequestHandler(kxTableRequestHandler, true);
    QPointer<RichDocEditor> rich(&richEditor);
    Editor* ed = &editor;
    TableEditHost::Callbacks c;
    c.recordSnapshot = [rich](const QString& reason) {
        if (rich)
            rich->session().history().pushSnapshot(reason, true);
    };
    c.afterMutation = [rich](const QString& reason) {
        if (!rich)
            return;
        rich->noteTableMutation();
        rich->session().noteEdit();
        // Cell text goes out with the next periodic draft; structure changes at once.
        if (reason == QLatin1String("tableCell"))
            rich->markDirty();
        else
            rich->session().emitDraftNow(reason);
    };
    c.notify = [rich](const QString& message) {
        if (rich)
            rich->showEditorToast(message);
    };
    c.markDocumentDirty = [rich] {
        if (rich)
            rich->markDirty();
    };
    c.placeCaretAfterTable = [rich, ed](const QString& nodeId) {
        if (!rich)
            return;
        placeCaretAfterTableNode(*ed, nodeId);
        rich->ensureFocus();
    };
    c.undo = [rich] {
        if (rich)
            rich->undo();
    };
    c.redo = [rich] {
        if (rich)
            rich->redo();
    };
    c.paperColorHex = [rich]() -> std::optional<QString> {
        if (!rich || rich->config().settings.paperColorHex.isEmpty())
            return std::nullopt;
        return rich->config().settings.paperColorHex;
    };
    _host = std::make_shared<TableEditHost>(editor, std::move(c));
}

TableEditorWiring::~TableEditorWiring() = default;

std::vector<std::shared_ptr<ComponentBuilder>> TableEditorWiring::builders(const RichDocEditor& richEditor,
                                                                          const EditorTypography& typography)
{
    const TableEditorWiring* wiring = of(richEditor);
    if (!wiring)
        return {};
    const auto& s = richEditor.config().settings;
    TableGridWidget::Look look;
    look.ink = QColor::fromRgba(typography.textColor);
    look.paper = richDocPaperColor(s.paperColorHex, richEditor.palette().color(QPalette::Base));
    look.font = QFont(s.fontFamily.trimmed().isEmpty() ? QStringLiteral("zindlenotesSans") : s.fontFamily);
    look.font.setPixelSize(std::max(1, int(std::lround(typography.fontSize * 0.9))));
    look.resolveImage = richEditor.config().callbacks.onImageResolve;
    look.importImage = richEditor.config().callbacks.onImportImageBytes;
    look.openFormulaDialog = [paper = look.paper, ink = look.ink](QWidget* parent,
                                                                 std::function<void(std::optional<QString>)> closed) {
        auto* dialog = new MathEditDialog(QString(), false, paper, ink, parent->palette().color(QPalette::Highlight), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, closed = std::move(closed)](int) {
            const auto result = dialog->result();
            closed(result ? std::optional<QString>(result->latex) : std::nullopt);
        });
        dialog->open();
    };
    return {tableComponentBuilder(wiring->_host, look)};
}

} // namespace zn

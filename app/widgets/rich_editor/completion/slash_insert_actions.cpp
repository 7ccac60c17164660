#include "widgets/rich_editor/completion/slash_insert_actions.h"

#include "core/editor/attribution.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/embedded_inserts.h"
#include "l10n/s.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/math/math_entry_points.h"
#include "widgets/rich_editor/rich_doc_editor.h"

namespace zn {

namespace {

const std::function<void()>* hostCallbackFor(const RichDocEditor& editor, const QString& id)
{
    const auto& c = editor.config().callbacks;
    if (id == u"image")
        return &c.onInsertImage;
    if (id == u"attach")
        return &c.onInsertAttachment;
    if (id == u"decoration")
        return &c.onOpenDecorations;
    if (id == u"link")
        return &editor.linkDialogHandler();
    return nullptr;
}

} // namespace

QString slashItemUnavailableReason(const RichDocEditor& editor, const QString& itemId)
{
    const auto* callback = hostCallbackFor(editor, itemId);
    if (!callback || *callback)
        return {};
    return S::tr(QStringLiteral("Not available in this window yet"), QStringLiteral("此窗口暂不支持此操作"));
}

InsertMenuActions slashInsertActions(RichDocEditor& editor, EditingOps& ops, MathEntryPoints& math)
{
    InsertMenuActions a;
    EditingOps* o = &ops;
    RichDocEditor* e = &editor;
    MathEntryPoints* m = &math;
    a.onLink = editor.linkDialogHandler();
    a.onImage = editor.config().callbacks.onInsertImage;
    a.onAttach = editor.config().callbacks.onInsertAttachment;
    a.onDecoration = editor.config().callbacks.onOpenDecorations;
    a.onCodeInline = [o] { o->toggleInlineAttribution(NamedAttribution::get(QStringLiteral("inline_code"))); };
    a.onHr = [o] { EmbeddedInserts(*o).insertHrBlock(); };
    a.onTable = [o] { EmbeddedInserts(*o).insertTable(3, 3); };
    a.onFenceCode = [o] { o->toggleCodeBlockNode(); };
    a.onQuote = [o] { o->toggleBlockquoteNode(); };
    a.onFold = [o] { EmbeddedInserts(*o).insertFoldMarker(); };
    a.onMath = [m] { m->openFormulaEditorFromMenu(); };
    a.onDiagram = [o] { EmbeddedInserts(*o).insertDiagramBlock(); };
    a.onCanvas = [o] { EmbeddedInserts(*o).insertCanvasBlock(); };
    a.onInkCanvas = [o, e] {
        InkCanvasContext c;
        if (DocumentView* v = e->view(); v && v->viewport()->width() > 0)
            c.contentWidth = v->viewport()->width() - v->stylesheet().documentPadding.left()
                             - v->stylesheet().documentPadding.right();
        if (const QWidget* w = e->window())
            c.portraitWindow = w->height() > w->width();
        c.paperStyle = e->config().settings.paperStyle;
        c.lineStyle = e->config().settings.lineStyle;
        c.lineColor = e->config().settings.lineColorHex;
        EmbeddedInserts(*o).insertInkCanvasBlock(c);
    };
    return a;
}

} // namespace zn

#include "widgets/rich_editor/floating/link_insert_place.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/embedded_inserts.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/floating/link_dialog.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QDateTime>

namespace zn {

namespace {

QString linkParagraphId()
{
    static int sequence = 0;
    return QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(++sequence);
}

} // namespace

LinkInsertPlace linkFallbackPlace(const MutableDocument& doc)
{
    const int leading = doc.nodeCount() > 0 && doc.nodeAt(0)->id() == kVirtualHeaderId ? 1 : 0;
    for (int i = doc.nodeCount() - 1; i >= 0; --i) {
        const NodePtr n = doc.nodeAt(i);
        if (isVirtualNodeId(n->id()))
            continue;
        if (const auto* p = dynamic_cast<const ParagraphNode*>(n.get()))
            return {n->id(), p->text().length(), std::nullopt};
        return {QString(), 0, i + 1};
    }
    return {QString(), 0, leading};
}

QString makeLinkParagraph(RichDocEditor& editor, int index)
{
    const QString id = linkParagraphId();
    editor.session().editor().execute(
        std::make_shared<InsertNodeAtIndexRequest>(index, std::make_shared<ParagraphNode>(id, AttributedText())));
    return id;
}

void insertLinkAsRefBlock(RichDocEditor& editor, const QString& nodeId, int offset, const LinkDialogResult& result)
{
    RichEditingSession* session = editor.editing();
    if (!session || !editor.session().document().contains(nodeId))
        return;
    // The block goes after the caret's block: the caret may have left while the dialog was open.
    editor.session().editor().execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition::text(nodeId, offset)), SelectionReason::userInteraction));
    RefBlockRequest r;
    r.blockId = result.blockId;
    r.displayText = result.text.trimmed();
    r.mode = result.refMode == RefMode::embed ? QStringLiteral("embed") : QStringLiteral("reference");
    r.preview = result.refPreview == RefPreview::title  ? QStringLiteral("title")
                : result.refPreview == RefPreview::full ? QStringLiteral("full")
                                                        : QStringLiteral("snippet");
    r.targetTitle = result.target.trimmed();
    EmbeddedInserts(session->ops()).insertRefBlock(r, std::nullopt);
}

} // namespace zn

#include "core/editor/ops/editing_ops.h"

#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/ops/ops_internal.h"

#include "utils/log_categories.h"

namespace zn {

namespace ops {

std::optional<Caret> textCaret(const DocumentComposer& composer)
{
    const auto& sel = composer.selection();
    if (!sel || !sel->isCollapsed())
        return std::nullopt;
    const auto* t = asTextPosition(sel->extent.nodePosition);
    if (!t)
        return std::nullopt;
    return Caret{sel->extent.nodeId, t->offset};
}

NodeMetadata metadataWithout(const NodeMetadata& metadata, std::initializer_list<QString> keys)
{
    NodeMetadata out = metadata;
    for (const auto& k : keys)
        out.remove(k);
    return out;
}

bool isHeadingBodyAttr(const Attribution& a)
{
    static const QStringList ids{"h1_body", "h2_body", "h3_body", "h4_body", "h5_body", "h6_body"};
    return typeid(a) == typeid(NamedAttribution) && ids.contains(a.id());
}

bool isInlineStyleId(const QString& id)
{
    static const QStringList ids{"bold", "italics", "underline", "strikethrough", "inline_code", "superscript",
                                 "subscript"};
    return ids.contains(id);
}

bool isLinkAttr(const Attribution& a)
{
    return dynamic_cast<const LinkAttribution*>(&a) || dynamic_cast<const WikiLinkAttribution*>(&a);
}

bool isEditableTextNode(const DocumentNode& node)
{
    return dynamic_cast<const ParagraphNode*>(&node) || dynamic_cast<const ListItemNode*>(&node)
        || dynamic_cast<const TaskNode*>(&node);
}

std::shared_ptr<TaskNode> makeTask(const QString& id, const AttributedText& text, bool complete, int indent)
{
    return std::make_shared<TaskNode>(id, text, complete, indent);
}

std::shared_ptr<ListItemNode> makeListItem(const QString& id, ListItemType type, const AttributedText& text, int indent)
{
    return std::make_shared<ListItemNode>(id, type, text, indent);
}

std::shared_ptr<ParagraphNode> makeParagraph(const QString& id, const AttributedText& text, NodeMetadata metadata)
{
    return std::make_shared<ParagraphNode>(id, text, std::move(metadata));
}

void addWithoutOverwriting(AttributedText& text, const AttributionPtr& attribution, int start, int end)
{
    try {
        text.addAttribution(attribution, start, end, false);
    } catch (const IncompatibleOverlappingAttributionsException& e) {
        qCDebug(lcEditor) << "attribution not added over a conflicting span:" << e.what();
    }
}

} // namespace ops

using namespace ops;

bool isEffectivelyEmptyText(const QString& text)
{
    QString s = text;
    s.remove(QChar(0x200B));
    return s.trimmed().isEmpty();
}

std::pair<AttributedText, AttributedText> splitAttributedTextKeepingSpans(const AttributedText& text, int offset)
{
    const int n = text.length();
    const int o = std::clamp(offset, 0, n);
    AttributedText left = text.copyText(0, o);
    AttributedText right = text.copyText(o, n);
    return {left, right};
}

void removeAllHeadingBodyAttributions(AttributedText& text)
{
    if (text.isEmpty())
        return;
    text.removeAttributionsWhere([](const Attribution& a) { return isHeadingBodyAttr(a); }, 0, text.length() - 1);
}

bool isParagraphQuote(const ParagraphNode& paragraph) { return blockTypeId(paragraph) == u"blockquote"; }

EditingOps::EditingOps(Editor& editor, EditingHost host)
    : _editor(editor), _host(std::move(host)),
      _painter([this] { if (_host.painterChanged) _host.painterChanged(); },
               [this] { if (_host.painterDisarmed) _host.painterDisarmed(); })
{
}

EditingOps::~EditingOps() { *_alive = false; }

MutableDocument& EditingOps::document() { return _editor.document(); }
DocumentComposer& EditingOps::composer() { return _editor.composer(); }

void EditingOps::setSuppressEditorCaret(bool suppressed)
{
    _suppressEditorCaret = suppressed;
    if (suppressed)
        guardCursorAgainstHiddenZones();
}

QString EditingOps::newNodeId() { return _editor.newNodeId(); }

void EditingOps::pushSnapshot(const QString& tag, bool force)
{
    if (_host.pushSnapshot)
        _host.pushSnapshot(tag, force);
}

bool EditingOps::restoring() const { return _host.isRestoring && _host.isRestoring(); }

void EditingOps::afterFrame(std::function<void()> work)
{
    if (!_host.afterNextFrame) {
        work();
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    _host.afterNextFrame([alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a)
            work();
    });
}

void EditingOps::rebuild()
{
    if (_host.rebuild && mounted())
        _host.rebuild();
}

bool EditingOps::mounted() const { return !_host.isMounted || _host.isMounted(); }

void EditingOps::emitDraftNow(const QString& reason)
{
    if (_host.emitDraftNow)
        _host.emitDraftNow(reason);
}

void EditingOps::setParagraphTextVia(const ParagraphNode& paragraph, const QString& text, bool allowMdPrefix,
                                     bool allowBlock, bool recordHistory, bool suppressCaretRestoreOnce,
                                     std::optional<DocumentSelection> selectionAfter)
{
    ParagraphTextHost textHost{document(), composer(), {}, {}, {}, {}, {}, {}, {}};
    textHost.recordSnapshot = [this](const QString& reason) { pushSnapshot(reason, false); };
    textHost.isRestoringHistory = [this] { return restoring(); };
    textHost.requestRebuild = [this] { rebuild(); };
    textHost.emitDraftNow = [this](const QString& reason) { emitDraftNow(reason); };
    if (_host.afterNextFrame)
        textHost.afterNextFrame = [this](std::function<void()> f) { afterFrame(std::move(f)); };
    textHost.isMounted = [this] { return mounted(); };
    textHost.newNodeId = [this] { return newNodeId(); };
    SetParagraphTextOptions options;
    options.allowMdPrefixAutoConvert = allowMdPrefix;
    options.allowBlockAutoConvert = allowBlock;
    options.recordHistory = recordHistory;
    options.suppressCaretRestoreOnce = suppressCaretRestoreOnce;
    options.explicitSelectionAfterEdit = std::move(selectionAfter);
    setParagraphText(textHost, paragraph, text, options);
}

} // namespace zn

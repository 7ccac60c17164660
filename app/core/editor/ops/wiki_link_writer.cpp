#include "core/editor/ops/wiki_link_writer.h"

#include "core/editor/completion/text_range_replace.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/text_style_attributions.h"

#include <QRegularExpression>

#include <algorithm>

namespace zn {

namespace {

EditRequestPtr placeCaret(const QString& nodeId, int offset)
{
    return std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::text(nodeId, offset)),
                                                    SelectionReason::userInteraction);
}

NodePtr paragraphWith(const ParagraphNode& old, const AttributedText& text)
{
    return std::make_shared<ParagraphNode>(old.id(), text, old.metadata(), old.indent());
}

} // namespace

bool insertWikiLinkCore(Editor& editor, const QString& displayText, const QString& nodeId, int end, int start,
                        const QString& target)
{
    const QString shown = displayText.isEmpty() ? target : displayText;
    if (shown.isEmpty() || target.trimmed().isEmpty())
        return false;
    const auto para = editor.document().nodeAs<ParagraphNode>(nodeId);
    if (!para)
        return false;
    const int n = para->text().length();
    const int a = std::clamp(start, 0, n);
    const int b = std::clamp(end, a, n);
    AttributedText text = replaceTextRange(para->text(), a, b, shown);
    text.addAttribution(std::make_shared<WikiLinkAttribution>(target), a, a + int(shown.size()) - 1, true);
    editor.execute({std::make_shared<ReplaceNodeRequest>(nodeId, paragraphWith(*para, text)),
                    placeCaret(nodeId, a + int(shown.size()))});
    removeWikiLinkFromComposerPreferences(editor.composer());
    return true;
}

void removeWikiLinkFromComposerPreferences(DocumentComposer& composer)
{
    const AttributionSet current = composer.preferences().currentAttributions();
    const bool hasLink = std::any_of(current.begin(), current.end(), [](const AttributionPtr& a) {
        return dynamic_cast<const WikiLinkAttribution*>(a.get()) != nullptr;
    });
    if (!hasLink)
        return;
    composer.preferences().clearStyles();
    for (const auto& a : current)
        if (!dynamic_cast<const WikiLinkAttribution*>(a.get()))
            composer.preferences().addStyle(a);
}

void PendingWikiLink::set(const QString& target, const QString& nodeId, int start)
{
    _target = target;
    _nodeId = nodeId;
    _start = start;
}

void PendingWikiLink::clear()
{
    _target.reset();
    _nodeId.reset();
    _start.reset();
}

void PendingWikiLink::maybeFinalize(Editor& editor)
{
    if (!isPending())
        return;
    const auto& sel = editor.composer().selection();
    if (sel && sel->extent.nodeId == *_nodeId) {
        if (const auto* pos = asTextPosition(sel->extent.nodePosition)) {
            const auto para = editor.document().nodeAs<ParagraphNode>(*_nodeId);
            if (!para) {
                clear();
                return;
            }
            const QString& text = para->text().toPlainText();
            const int o = pos->offset;
            if (o >= 0 && o < text.size() - 1 && text.mid(o, 2) == QLatin1String("]]"))
                return; // still right before the closing brackets
        }
    }
    finalize(editor);
}

void PendingWikiLink::finalize(Editor& editor)
{
    const auto target = std::exchange(_target, std::nullopt);
    const auto nodeId = std::exchange(_nodeId, std::nullopt);
    const auto start = std::exchange(_start, std::nullopt);
    if (!target || !nodeId || !start)
        return;
    const auto para = editor.document().nodeAs<ParagraphNode>(*nodeId);
    if (!para)
        return;
    const QString bracket = QStringLiteral("[[") + *target + QStringLiteral("]]");
    if (para->text().toPlainText().mid(*start, bracket.size()) != bracket)
        return; // edited since: stays plain text
    insertWikiLinkCore(editor, QString(), *nodeId, *start + int(bracket.size()), *start, *target);
}

bool applyWikiCompletion(Editor& editor, PendingWikiLink& pending, const QString& insertText, int start,
                         const QString& displayText, bool* titleWritten)
{
    pending.clear();
    if (titleWritten)
        *titleWritten = false;
    const auto& sel = editor.composer().selection();
    if (!sel)
        return false;
    const auto para = editor.document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    if (!para || !pos)
        return false;
    const QString& t = para->text().toPlainText();
    const int o = std::clamp(pos->offset, 0, int(t.size()));
    if (insertText.contains(QLatin1Char('#'))) {
        int end = o;
        static const QRegularExpression closing(QStringLiteral("^[^\\[\\n]*?\\]\\]"));
        if (o < t.size())
            if (const auto m = closing.match(t.mid(o)); m.hasMatch())
                end = o + int(m.capturedEnd());
        return insertWikiLinkCore(editor, displayText, para->id(), end, start, insertText);
    }
    if (titleWritten)
        *titleWritten = true;
    pending.set(insertText, para->id(), start);
    const int from = std::clamp(start + 2, 0, o);
    const AttributedText text = replaceTextRange(para->text(), from, o, insertText + QStringLiteral("]]"));
    editor.execute({std::make_shared<ReplaceNodeRequest>(para->id(), paragraphWith(*para, text)),
                    placeCaret(para->id(), start + 2 + int(insertText.size()))});
    return true;
}

} // namespace zn

#include "core/editor/completion/slash_menu_state.h"

#include "core/editor/completion/text_range_replace.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor_shell/insert_menu_items.h"

#include <QRegularExpression>

#include <algorithm>

namespace zn {

std::optional<SlashTrigger> slashTriggerAt(const MutableDocument& document,
                                           const std::optional<DocumentSelection>& selection)
{
    if (!selection || !selection->isCollapsed())
        return std::nullopt;
    const auto* pos = asTextPosition(selection->extent.nodePosition);
    const auto para = document.nodeAs<ParagraphNode>(selection->extent.nodeId);
    if (!pos || !para)
        return std::nullopt;
    const QString& text = para->text().toPlainText();
    const QString before = text.left(std::clamp(pos->offset, 0, int(text.size())));
    // ASCII word characters only, as typed commands are.
    static const QRegularExpression pattern(QStringLiteral("^/([A-Za-z0-9_]*)$"));
    const auto m = pattern.match(before);
    if (!m.hasMatch())
        return std::nullopt;
    return SlashTrigger{para->id(), m.captured(1)};
}

bool SlashMenuState::onSelectionChanged(const MutableDocument& document,
                                        const std::optional<DocumentSelection>& selection)
{
    const auto trigger = slashTriggerAt(document, selection);
    if (!trigger) {
        close();
        return false;
    }
    const bool fresh = !_open || _nodeId != trigger->nodeId;
    _query = trigger->query;
    _nodeId = trigger->nodeId;
    const int count = int(filterInsertMenuItems(_query).size());
    if (count == 0 || fresh || _selectedIndex >= count)
        _selectedIndex = 0;
    _open = true;
    return true;
}

SlashMenuState::KeyOutcome SlashMenuState::onKey(int key)
{
    KeyOutcome out;
    if (!_open)
        return out;
    const auto items = filterInsertMenuItems(_query);
    const int n = int(items.size());
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        out.consumed = true;
        if (n > 0) {
            _selectedIndex = (_selectedIndex + (key == Qt::Key_Down ? 1 : n - 1)) % n;
            out.refresh = true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        out.consumed = true;
        if (n > 0)
            out.apply = items[size_t(std::clamp(_selectedIndex, 0, n - 1))].id;
        else
            out.close = true;
        break;
    case Qt::Key_Escape:
        out.consumed = true;
        out.close = true;
        break;
    case Qt::Key_Space:
        out.close = true; // the space is typed as usual
        break;
    default:
        break;
    }
    if (out.close)
        close();
    return out;
}

void SlashMenuState::close()
{
    _open = false;
    _query.clear();
    _nodeId.clear();
    _selectedIndex = 0;
}

bool removeSlashCommandText(Editor& editor, const QString& nodeId)
{
    const auto para = editor.document().nodeAs<ParagraphNode>(nodeId);
    if (!para)
        return false;
    const AttributedText& text = para->text();
    int end = text.length();
    const auto& sel = editor.composer().selection();
    if (sel && sel->extent.nodeId == nodeId)
        if (const auto* pos = asTextPosition(sel->extent.nodePosition))
            end = std::clamp(pos->offset, 0, text.length());
    const AttributedText next = replaceTextRange(text, 0, end, QString());
    auto node = std::make_shared<ParagraphNode>(nodeId, next, para->metadata(), para->indent());
    editor.execute({std::make_shared<ReplaceNodeRequest>(nodeId, node),
                    std::make_shared<ChangeSelectionRequest>(
                        DocumentSelection::collapsed(DocumentPosition::text(nodeId, 0)),
                        SelectionReason::userInteraction)});
    return true;
}

} // namespace zn

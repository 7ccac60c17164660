#include "core/editor/find/find_replace_engine.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/find/find_text_edit.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "utils/log_categories.h"

#include <QElapsedTimer>

#include <algorithm>
#include <map>

namespace zn {

namespace {

// Reference and asset paragraphs stand for other content and are not searched.
bool findSkipsParagraph(const ParagraphNode& p)
{
    const auto a = p.metadata().attribution(node_keys::blockType);
    const QString id = a ? a->id() : QString();
    return id == QLatin1String("ref_block") || id == QLatin1String("asset_block");
}

DocumentSelection findWholeBlock(const QString& id)
{
    return {DocumentPosition::upstream(id), DocumentPosition::downstream(id)};
}

bool findRangeFits(const TextMatch& r, int length) { return r.start >= 0 && r.end >= r.start && r.end <= length; }

KXTableNode::Grid findReplaceInCell(const KXTableNode& table, int row, int col, const std::vector<TextMatch>& ranges,
                                    const QString& replacement)
{
    KXTableNode::Grid cells = table.cells();
    AttributedText& cell = cells[size_t(row)][size_t(col)];
    cell = replaceTextRanges(cell, ranges, replacement);
    return cells;
}

bool findCellExists(const KXTableNode& table, int row, int col)
{
    return row >= 0 && col >= 0 && row < table.rowCount() && size_t(col) < table.cells()[size_t(row)].size();
}

} // namespace

FindReplaceEngine::FindReplaceEngine(FindHost host) : _host(std::move(host)) {}

Editor* FindReplaceEngine::editor() const { return _host.editor ? _host.editor() : nullptr; }

void FindReplaceEngine::clearSearchState()
{
    _matches.clear();
    _tableMatches.clear();
    _collapsibleMatches.clear();
    _currentIndex = -1;
}

int FindReplaceEngine::findAll(const QString& query, bool autoSelect, bool keepIndex)
{
    _query = query;
    _error.reset();
    const int remembered = _currentIndex;
    _matches.clear();
    _tableMatches.clear();
    _collapsibleMatches.clear();
    if (!keepIndex)
        _currentIndex = -1;
    Editor* ed = editor();
    if (query.isEmpty() || !ed) {
        _currentIndex = -1;
        return 0;
    }
    const FindPattern pattern = FindPattern::compile(query, _options);
    if (!pattern.isValid()) {
        _error = findRegexErrorText(pattern.errorString());
        _currentIndex = -1;
        return 0;
    }
    if (!collect(ed->document(), pattern)) {
        // A partial list would read as "no more matches": show none and say why.
        qCInfo(lcEditor) << "find: search stopped, expression too complex";
        clearSearchState();
        _error = findTooComplexText();
        return 0;
    }
    const int count = matchCount();
    if (count == 0) {
        _currentIndex = -1;
        return 0;
    }
    _currentIndex = (!keepIndex || remembered < 0) ? 0 : std::clamp(remembered, 0, count - 1);
    if (autoSelect)
        selectMatch(_currentIndex);
    return count;
}

bool FindReplaceEngine::collect(const MutableDocument& document, const FindPattern& pattern)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<TextMatch> found;
    auto run = [&](const QString& text) {
        found.clear();
        return pattern.collect(text, clock, _budgetMs, found) == FindPattern::Status::ok;
    };
    for (const NodePtr& node : document.nodes()) {
        const QString& id = node->id();
        if (isVirtualNodeId(id))
            continue;
        if (const auto* table = dynamic_cast<const KXTableNode*>(node.get())) {
            const int cols = table->colCount();
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < cols && size_t(c) < table->cells()[size_t(r)].size(); ++c) {
                    if (!run(table->cellAt(r, c).toPlainText()))
                        return false;
                    for (const TextMatch& m : found) {
                        _tableMatches.insert(matchCount(), {r, c, m.start, m.end});
                        _matches.push_back(findWholeBlock(id));
                    }
                }
            continue;
        }
        if (const auto* fold = dynamic_cast<const KXCollapsibleBlockNode*>(node.get())) {
            for (const bool inTitle : {true, false}) {
                if (!run((inTitle ? fold->titleText() : fold->contentText()).toPlainText()))
                    return false;
                for (const TextMatch& m : found) {
                    _collapsibleMatches.insert(matchCount(), {inTitle, m.start, m.end});
                    _matches.push_back(findWholeBlock(id));
                }
            }
            continue;
        }
        const auto* text = dynamic_cast<const TextNode*>(node.get());
        if (!text)
            continue;
        if (const auto* p = dynamic_cast<const ParagraphNode*>(text); p && findSkipsParagraph(*p))
            continue;
        if (!run(text->text().toPlainText()))
            return false;
        for (const TextMatch& m : found)
            _matches.push_back({DocumentPosition::text(id, m.start), DocumentPosition::text(id, m.end)});
    }
    return true;
}

void FindReplaceEngine::selectMatch(int index)
{
    Editor* ed = editor();
    if (!ed || index < 0 || index >= matchCount())
        return;
    const DocumentSelection match = _matches[size_t(index)];
    ed->execute(std::make_shared<ChangeSelectionRequest>(match, SelectionReason::userInteraction));
    if (_host.revealMatch)
        _host.revealMatch(match);
}

int FindReplaceEngine::navigateMatch(int delta)
{
    const int count = matchCount();
    if (count == 0)
        return -1;
    _currentIndex = ((std::max(_currentIndex, 0) + delta) % count + count) % count;
    selectMatch(_currentIndex);
    return _currentIndex;
}

void FindReplaceEngine::replaceCurrentMatch(const QString& replacement)
{
    Editor* ed = editor();
    if (!ed || _currentIndex < 0 || _currentIndex >= matchCount())
        return;
    const int index = _currentIndex;
    const DocumentSelection match = _matches[size_t(index)];
    const NodePtr node = ed->document().nodeById(match.base.nodeId);
    if (!node)
        return;
    auto snapshot = [this](const char* reason) {
        if (_host.pushSnapshot && !(_host.isRestoring && _host.isRestoring()))
            _host.pushSnapshot(QString::fromLatin1(reason));
    };
    NodePtr next;
    if (const auto* table = dynamic_cast<const KXTableNode*>(node.get())) {
        const auto info = _tableMatches.constFind(index);
        if (info == _tableMatches.constEnd() || !findCellExists(*table, info->row, info->col)
            || !findRangeFits({info->start, info->end}, table->cellAt(info->row, info->col).length()))
            return;
        snapshot("_replaceTableMatch");
        next = table->copyWith(findReplaceInCell(*table, info->row, info->col, {{info->start, info->end}}, replacement));
    } else if (const auto* fold = dynamic_cast<const KXCollapsibleBlockNode*>(node.get())) {
        const auto info = _collapsibleMatches.constFind(index);
        if (info == _collapsibleMatches.constEnd())
            return;
        const AttributedText& part = info->inTitle ? fold->titleText() : fold->contentText();
        if (!findRangeFits({info->start, info->end}, part.length()))
            return;
        snapshot("_replaceCollapsibleMatch");
        const AttributedText changed = replaceTextRanges(part, {{info->start, info->end}}, replacement);
        next = info->inTitle ? fold->copyWith(fold->isExpanded(), changed, std::nullopt)
                             : fold->copyWith(fold->isExpanded(), std::nullopt, changed);
    } else if (const auto* text = dynamic_cast<const TextNode*>(node.get())) {
        const int a = match.base.textOffset();
        const int b = match.extent.textOffset();
        const TextMatch range{std::min(a, b), std::max(a, b)};
        if (!findRangeFits(range, text->text().length()))
            return;
        snapshot("_replaceMatch");
        next = text->withText(replaceTextRanges(text->text(), {range}, replacement));
    } else {
        return;
    }
    ed->execute(std::make_shared<ReplaceNodeRequest>(node->id(), next));
    afterReplace();
    if (_query.isEmpty())
        return;
    // The replaced text no longer matches, so the same index now names the next match.
    const int count = findAll(_query, false, true);
    if (count > 0) {
        _currentIndex = std::clamp(_currentIndex, 0, count - 1);
        selectMatch(_currentIndex);
    } else {
        _currentIndex = -1;
    }
}

void FindReplaceEngine::replaceAllMatches(const QString& query, const QString& replacement)
{
    Editor* ed = editor();
    if (!ed || query.isEmpty())
        return;
    if (findAll(query) == 0)
        return;
    if (_host.pushSnapshot && !(_host.isRestoring && _host.isRestoring()))
        _host.pushSnapshot(QStringLiteral("replaceAll"));

    // Every match of a node (or of a table cell, or a collapsible part) is applied to one
    // new node, so the whole change is one edit of one node per node touched.
    struct Pending {
        std::vector<TextMatch> text;
        std::map<std::pair<int, int>, std::vector<TextMatch>> cells;
        std::vector<TextMatch> title;
        std::vector<TextMatch> body;
    };
    std::vector<QString> order;
    QHash<QString, Pending> pending;
    for (int i = 0; i < matchCount(); ++i) {
        const DocumentSelection& m = _matches[size_t(i)];
        const QString& id = m.base.nodeId;
        auto it = pending.find(id);
        if (it == pending.end()) {
            order.push_back(id);
            it = pending.insert(id, {});
        }
        if (const auto t = _tableMatches.constFind(i); t != _tableMatches.constEnd())
            it->cells[{t->row, t->col}].push_back({t->start, t->end});
        else if (const auto c = _collapsibleMatches.constFind(i); c != _collapsibleMatches.constEnd())
            (c->inTitle ? it->title : it->body).push_back({c->start, c->end});
        else
            it->text.push_back({std::min(m.base.textOffset(), m.extent.textOffset()),
                                std::max(m.base.textOffset(), m.extent.textOffset())});
    }
    std::vector<EditRequestPtr> requests;
    requests.reserve(order.size());
    const MutableDocument& doc = ed->document();
    for (const QString& id : order) {
        const Pending& p = pending[id];
        const NodePtr node = doc.nodeById(id);
        if (!node)
            continue;
        NodePtr next;
        if (const auto* table = dynamic_cast<const KXTableNode*>(node.get())) {
            KXTableNode::Grid cells = table->cells();
            for (const auto& [cell, ranges] : p.cells)
                if (findCellExists(*table, cell.first, cell.second)) {
                    AttributedText& t = cells[size_t(cell.first)][size_t(cell.second)];
                    t = replaceTextRanges(t, ranges, replacement);
                }
            next = table->copyWith(std::move(cells));
        } else if (const auto* fold = dynamic_cast<const KXCollapsibleBlockNode*>(node.get())) {
            std::optional<AttributedText> title;
            std::optional<AttributedText> body;
            if (!p.title.empty())
                title = replaceTextRanges(fold->titleText(), p.title, replacement);
            if (!p.body.empty())
                body = replaceTextRanges(fold->contentText(), p.body, replacement);
            next = fold->copyWith(fold->isExpanded(), title, body);
        } else if (const auto* text = dynamic_cast<const TextNode*>(node.get()); text && !p.text.empty()) {
            next = text->withText(replaceTextRanges(text->text(), p.text, replacement));
        }
        if (next)
            requests.push_back(std::make_shared<ReplaceNodeRequest>(id, next));
    }
    if (!requests.empty())
        ed->execute(requests);
    clearSearchState();
    afterReplace();
}

void FindReplaceEngine::afterReplace()
{
    if (_host.documentChanged)
        _host.documentChanged();
}

std::optional<QString> FindReplaceEngine::selectedText(const MutableDocument& document,
                                                       const std::optional<DocumentSelection>& selection)
{
    if (!selection || selection->isCollapsed() || selection->base.nodeId != selection->extent.nodeId)
        return std::nullopt;
    const auto text = document.nodeAs<TextNode>(selection->base.nodeId);
    const int a = selection->base.textOffset();
    const int b = selection->extent.textOffset();
    if (!text || a < 0 || b < 0)
        return std::nullopt;
    const int len = text->text().length();
    const int from = std::clamp(std::min(a, b), 0, len);
    const int to = std::clamp(std::max(a, b), 0, len);
    return text->text().toPlainText().mid(from, to - from);
}

} // namespace zn

// Keeps the caret in the body and out of hidden syntax runs; body positions.
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/ops/ops_internal.h"

#include "utils/log_categories.h"

namespace zn {

using namespace ops;

namespace {

bool isHiddenAt(const AttributedText& text, int i)
{
    if (i < 0 || i >= text.length())
        return false;
    if (text.toPlainText().at(i) == QChar(0x2066))
        return true;
    for (const auto& a : text.getAllAttributionsAt(i))
        if (a && isHiddenAttribution(*a))
            return true;
    return false;
}

// Sets the selection without an edit, guarded against re-entry.
struct BusyScope {
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace

std::optional<DocumentPosition> EditingOps::firstBodyPosition() const
{
    for (const auto& n : const_cast<EditingOps*>(this)->document().nodes())
        if (!isVirtualNodeId(n->id()))
            return DocumentPosition{n->id(), n->beginningPosition()};
    return std::nullopt;
}

std::optional<DocumentPosition> EditingOps::lastBodyPosition() const
{
    const auto& nodes = const_cast<EditingOps*>(this)->document().nodes();
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
        if (!isVirtualNodeId((*it)->id()))
            return DocumentPosition{(*it)->id(), (*it)->endPosition()};
    return std::nullopt;
}

bool EditingOps::selectAllBody()
{
    const auto first = firstBodyPosition();
    const auto last = lastBodyPosition();
    if (!first || !last)
        return false;
    _editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{*first, *last}));
    return true;
}

void EditingOps::guardCursorAgainstHiddenZones()
{
    if (_caretGuardBusy)
        return;
    auto& c = composer();
    const auto sel = c.selection();
    if (sel && sel->extent.nodeId == kVirtualHeaderId) {
        BusyScope busy(_caretGuardBusy);
        if (_host.focusTitleAtEnd && _host.focusTitleAtEnd())
            return;
        if (const auto first = firstBodyPosition())
            c.setSelectionWithReason(DocumentSelection::collapsed(*first));
        return;
    }
    if (sel && sel->extent.nodeId == kVirtualFooterId) {
        BusyScope busy(_caretGuardBusy);
        if (const auto last = lastBodyPosition())
            c.setSelectionWithReason(DocumentSelection::collapsed(*last));
        return;
    }
    if (_suppressEditorCaret) {
        if (sel) {
            BusyScope busy(_caretGuardBusy);
            c.clearSelection();
        }
        _lastGuardedSelection.reset();
        return;
    }
    if (!sel) {
        _lastGuardedSelection.reset();
        return;
    }
    const auto caret = textCaret(c);
    const auto para = caret ? document().nodeAs<ParagraphNode>(caret->nodeId) : nullptr;
    if (!para) {
        _lastGuardedSelection = sel;
        return;
    }
    const AttributedText& text = para->text();
    const int n = text.length();
    const int x = std::clamp(caret->offset, 0, n);
    if (isHiddenAt(text, x)) {
        int b = x;
        while (b > 0 && isHiddenAt(text, b - 1))
            --b;
        int e = x;
        while (e < n && isHiddenAt(text, e))
            ++e;
        std::optional<int> prev;
        if (_lastGuardedSelection && _lastGuardedSelection->isCollapsed()
            && _lastGuardedSelection->extent.nodeId == para->id())
            if (const auto* p = asTextPosition(_lastGuardedSelection->extent.nodePosition))
                prev = p->offset;
        const int target = prev ? (x < *prev ? b : e) : ((x - b) < (e - x) ? b : e);
        if (target != x) {
            BusyScope busy(_caretGuardBusy);
            c.setSelectionWithReason(caretAt(para->id(), target));
            return;
        }
    }
    // A caret at the end of a wiki link's visible text selects the link whole.
    if (n > 0) {
        const int i = std::clamp(x, 0, n - 1);
        const auto spans = text.getAttributionSpansInRange(
            [](const Attribution& a) { return dynamic_cast<const WikiLinkAttribution*>(&a) != nullptr; }, i, i);
        if (!spans.empty() && spans.front().start < x && x <= spans.front().end) {
            BusyScope busy(_caretGuardBusy);
            c.setSelectionWithReason(DocumentSelection{DocumentPosition::text(para->id(), spans.front().start),
                                                       DocumentPosition::text(para->id(), spans.front().end + 1)});
            return;
        }
    }
    _lastGuardedSelection = sel;
}

void EditingOps::ensureTrailingCaretParagraph()
{
    auto& doc = document();
    if (doc.isEmpty()) {
        doc.insertNodeAt(0, makeParagraph(newNodeId(), AttributedText(kZwsp)));
        return;
    }
    // With the virtual footer present, the last body node decides and the paragraph goes
    // before the footer, so the footer stays last.
    int last = doc.nodeCount() - 1;
    if (doc.nodeAt(last)->id() == kVirtualFooterId)
        --last;
    if (last >= 0) {
        const auto p = as<ParagraphNode>(doc.nodeAt(last));
        if (p && !isHrNode(*p) && kxBlockType(*p) != u"asset")
            return;
    }
    doc.insertNodeAt(last + 1, makeParagraph(newNodeId(), AttributedText(kZwsp)));
}

NodePtr EditingOps::nearestCaretParagraph(int index) const
{
    const auto& nodes = const_cast<EditingOps*>(this)->document().nodes();
    const int n = int(nodes.size());
    if (n == 0)
        return nullptr;
    auto suitable = [](const NodePtr& node) {
        const auto p = as<ParagraphNode>(node);
        if (!p || isHrNode(*p))
            return false;
        const QString kx = kxBlockType(*p);
        return kx != u"asset" && kx != u"math_block" && kx != u"diagram";
    };
    const int start = std::clamp(index, 0, n - 1);
    for (int i = start; i < n; ++i)
        if (suitable(nodes.at(i)))
            return nodes.at(i);
    for (int i = start - 1; i >= 0; --i)
        if (suitable(nodes.at(i)))
            return nodes.at(i);
    for (const auto& node : nodes)
        if (as<ParagraphNode>(node))
            return node;
    return nullptr;
}

} // namespace zn

#include "widgets/rich_doc_editor/ime_deltas.h"

#include "core/editor/default_edit_commands.h"

#include <QInputMethodEvent>

#include <stdexcept>

namespace zn {

namespace {

constexpr QChar kBlockChar = QLatin1Char('~');

bool isTextNode(const NodePtr& n) { return dynamic_cast<const TextNode*>(n.get()) != nullptr; }

} // namespace

std::optional<int> TextEditingDelta::maxOffset() const
{
    switch (kind) {
    case Kind::insertion:
        return start;
    case Kind::deletion:
    case Kind::replacement:
        return end;
    case Kind::nonText:
        if (selectionBase >= 0 && selectionExtent >= 0)
            return std::max(selectionBase, selectionExtent);
        return std::nullopt;
    }
    return std::nullopt;
}

int TextEditingDelta::lengthChange() const
{
    switch (kind) {
    case Kind::insertion:
        return int(text.size());
    case Kind::deletion:
        return start - end;
    case Kind::replacement:
        return int(text.size()) + start - end;
    case Kind::nonText:
        return 0;
    }
    return 0;
}

QString describeDeltaShapes(const std::vector<TextEditingDelta>& deltas)
{
    QStringList parts;
    for (const auto& d : deltas) {
        switch (d.kind) {
        case TextEditingDelta::Kind::insertion:
            parts << QStringLiteral("ins@%1+%2").arg(d.start).arg(d.text.size());
            break;
        case TextEditingDelta::Kind::deletion:
            parts << QStringLiteral("del[%1,%2)").arg(d.start).arg(d.end);
            break;
        case TextEditingDelta::Kind::replacement:
            parts << QStringLiteral("rep[%1,%2)+%3").arg(d.start).arg(d.end).arg(d.text.size());
            break;
        case TextEditingDelta::Kind::nonText:
            parts << QStringLiteral("nontext");
            break;
        }
    }
    return parts.join(QLatin1Char(','));
}

bool deltasReferenceOutOfRange(const std::vector<TextEditingDelta>& deltas, int textLength)
{
    int n = textLength;
    for (const auto& d : deltas) {
        const auto max = d.maxOffset();
        if (max && *max > n)
            return true;
        n += d.lengthChange();
        if (n < 0)
            return true;
    }
    return false;
}

namespace {

TextEditingDelta makeTextDelta(const QString& oldText, int start, int end, const QString& text)
{
    TextEditingDelta d;
    d.oldText = oldText;
    d.start = start;
    d.end = end;
    d.text = text;
    if (start == end)
        d.kind = TextEditingDelta::Kind::insertion;
    else if (text.isEmpty())
        d.kind = TextEditingDelta::Kind::deletion;
    else
        d.kind = TextEditingDelta::Kind::replacement;
    return d;
}

} // namespace

std::vector<TextEditingDelta> deltasFromInputMethodEvent(const ImeEditingValue& value, const QInputMethodEvent& event)
{
    std::vector<TextEditingDelta> out;
    if (value.selectionBase < 0)
        return out;
    const int len = int(value.text.size());
    const int s0 = std::clamp(std::min(value.selectionBase, value.selectionExtent), 0, len);
    const int s1 = std::clamp(std::max(value.selectionBase, value.selectionExtent), 0, len);
    const bool composing = value.hasComposing();
    // What the new text takes the place of: the preedit, else the selection.
    const int bs = composing ? std::clamp(value.composingStart, 0, len) : s0;
    const int be = composing ? std::clamp(value.composingEnd, bs, len) : s1;

    const QString commit = event.commitString();
    const QString preedit = event.preeditString();
    int preeditCursor = int(preedit.size());
    std::optional<std::pair<int, int>> selectionAttr;
    for (const auto& a : event.attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            preeditCursor = std::clamp(a.start, 0, int(preedit.size()));
        else if (a.type == QInputMethodEvent::Selection)
            selectionAttr = std::make_pair(a.start, a.length);
    }
    const QString newText = commit + preedit;

    auto finish = [&](TextEditingDelta& d, int at) {
        const int afterCommit = at + int(commit.size());
        if (!preedit.isEmpty()) {
            d.composingStart = afterCommit;
            d.composingEnd = afterCommit + int(preedit.size());
            d.selectionBase = d.selectionExtent = afterCommit + preeditCursor;
        } else {
            d.selectionBase = d.selectionExtent = afterCommit;
        }
    };

    if (event.replacementLength() > 0 || event.replacementStart() != 0) {
        // Qt counts the replacement range from the cursor in the text without the
        // preedit (or selection): remove that first, then replace the range.
        QString rest = value.text;
        rest.remove(bs, be - bs);
        if (be > bs) {
            TextEditingDelta removal = makeTextDelta(value.text, bs, be, QString());
            removal.selectionBase = removal.selectionExtent = bs;
            out.push_back(removal);
        }
        const int restLength = int(rest.size());
        const int a = std::clamp(bs + event.replacementStart(), 0, restLength);
        const int b = std::clamp(a + event.replacementLength(), a, restLength);
        if (a != b || !newText.isEmpty()) {
            TextEditingDelta d = makeTextDelta(rest, a, b, newText);
            finish(d, a);
            out.push_back(d);
        }
    } else if (bs != be || !newText.isEmpty()) {
        TextEditingDelta d = makeTextDelta(value.text, bs, be, newText);
        finish(d, bs);
        out.push_back(d);
    }
    if (selectionAttr) {
        QString text = value.text;
        int composingStart = -1, composingEnd = -1;
        if (!out.empty()) {
            const auto& last = out.back();
            if (last.kind != TextEditingDelta::Kind::nonText)
                text = last.oldText.left(last.start) + last.text + last.oldText.mid(last.end);
            composingStart = last.composingStart;
            composingEnd = last.composingEnd;
        }
        const int n = int(text.size());
        TextEditingDelta d;
        d.oldText = text;
        d.selectionBase = std::clamp(selectionAttr->first, 0, n);
        d.selectionExtent = std::clamp(selectionAttr->first + selectionAttr->second, 0, n);
        d.composingStart = composingStart;
        d.composingEnd = composingEnd;
        out.push_back(d);
    }
    return out;
}

std::vector<TextEditingDelta> deltasForTypedText(const ImeEditingValue& value, const QString& text)
{
    if (value.selectionBase < 0 || text.isEmpty())
        return {};
    const int len = int(value.text.size());
    const int s0 = std::clamp(std::min(value.selectionBase, value.selectionExtent), 0, len);
    const int s1 = std::clamp(std::max(value.selectionBase, value.selectionExtent), 0, len);
    TextEditingDelta d = makeTextDelta(value.text, s0, s1, text);
    d.selectionBase = d.selectionExtent = s0 + int(text.size());
    return {d};
}

// ---------------------------------------------------------------------------------------

DocumentImeSerialization::DocumentImeSerialization(const MutableDocument& document, const QString& firstId,
                                                   const QString& lastId)
{
    int a = document.indexOf(firstId), b = document.indexOf(lastId);
    if (a < 0)
        a = b;
    if (b < 0)
        b = a;
    if (a > b)
        std::swap(a, b);
    if (a < 0)
        return;
    for (int i = a; i <= b; ++i) {
        const NodePtr& n = document.nodeAt(i);
        if (i > a)
            _text += QLatin1Char('\n');
        Segment s;
        s.id = n->id();
        s.start = int(_text.size());
        if (const auto* t = dynamic_cast<const TextNode*>(n.get())) {
            _text += t->text().toPlainText();
            s.length = t->text().length();
        } else {
            _text += kBlockChar;
            s.length = 1;
            s.isText = false;
        }
        _segments.push_back(s);
        _ids << s.id;
    }
}

std::optional<DocumentImeSerialization> DocumentImeSerialization::forComposer(const MutableDocument& document,
                                                                              const DocumentComposer& composer)
{
    const auto& sel = composer.selection();
    if (!sel || !document.contains(sel->base.nodeId) || !document.contains(sel->extent.nodeId))
        return std::nullopt;
    int a = std::min(document.indexOf(sel->base.nodeId), document.indexOf(sel->extent.nodeId));
    int b = std::max(document.indexOf(sel->base.nodeId), document.indexOf(sel->extent.nodeId));
    if (const auto& region = composer.composingRegion()) {
        for (const auto* p : {&region->start, &region->end}) {
            const int i = document.indexOf(p->nodeId);
            if (i >= 0) {
                a = std::min(a, i);
                b = std::max(b, i);
            }
        }
    }
    return DocumentImeSerialization(document, document.nodeAt(a)->id(), document.nodeAt(b)->id());
}

int DocumentImeSerialization::offsetOf(const DocumentPosition& position) const
{
    for (const auto& s : _segments) {
        if (s.id != position.nodeId)
            continue;
        if (s.isText) {
            const auto* tp = asTextPosition(position.nodePosition);
            return s.start + std::clamp(tp ? tp->offset : 0, 0, s.length);
        }
        const auto* ud = std::get_if<UpstreamDownstreamNodePosition>(&position.nodePosition);
        const bool downstream = ud ? ud->isDownstream() : asTextPosition(position.nodePosition)->offset > 0;
        return s.start + (downstream ? 1 : 0);
    }
    return -1;
}

std::optional<DocumentPosition> DocumentImeSerialization::positionAt(int offset) const
{
    if (_segments.empty() || offset < 0 || offset > _text.size())
        return std::nullopt;
    for (const auto& s : _segments) {
        if (offset > s.start + s.length)
            continue;
        const int local = std::max(0, offset - s.start);
        if (s.isText)
            return DocumentPosition::text(s.id, local);
        return local == 0 ? DocumentPosition::upstream(s.id) : DocumentPosition::downstream(s.id);
    }
    return std::nullopt;
}

ImeEditingValue DocumentImeSerialization::value(const DocumentComposer& composer) const
{
    ImeEditingValue v;
    v.text = _text;
    if (const auto& sel = composer.selection()) {
        v.selectionBase = offsetOf(sel->base);
        v.selectionExtent = offsetOf(sel->extent);
    }
    if (const auto& region = composer.composingRegion()) {
        const int a = offsetOf(region->start), b = offsetOf(region->end);
        if (a >= 0 && b >= 0) {
            v.composingStart = std::min(a, b);
            v.composingEnd = std::max(a, b);
        }
    }
    return v;
}

// ---------------------------------------------------------------------------------------

std::optional<ImeEditingValue> DocumentImeClient::currentEditingValue() const
{
    auto ser = DocumentImeSerialization::forComposer(_editor.document(), _editor.composer());
    if (!ser)
        return std::nullopt;
    return ser->value(_editor.composer());
}

void DocumentImeClient::updateEditingValueWithDeltas(const std::vector<TextEditingDelta>& deltas)
{
    if (deltas.empty())
        return;
    _editor.startTransaction();
    try {
        for (const auto& d : deltas)
            applyOne(d);
    } catch (...) {
        _editor.endTransaction();
        throw;
    }
    _editor.endTransaction();
}

void DocumentImeClient::insertText(const DocumentPosition& at, const QString& text)
{
    auto& doc = _editor.document();
    const QStringList lines = text.split(QLatin1Char('\n'));
    DocumentPosition caret = at;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            const NodePtr node = doc.nodeById(caret.nodeId);
            if (!node)
                return;
            const QString newId = _editor.newNodeId();
            if (isTextNode(node)) {
                _editor.execute(std::make_shared<SplitParagraphRequest>(caret.nodeId, caret.textOffset(), newId));
            } else {
                // A line break next to an atomic block opens a paragraph on that side.
                auto paragraph = std::make_shared<ParagraphNode>(newId, AttributedText());
                const auto* ud = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
                EditRequestPtr insert;
                if (ud && ud->isUpstream())
                    insert = std::make_shared<InsertNodeBeforeNodeRequest>(caret.nodeId, paragraph);
                else
                    insert = std::make_shared<InsertNodeAfterNodeRequest>(caret.nodeId, paragraph);
                _editor.execute({insert, std::make_shared<ChangeSelectionRequest>(
                                             DocumentSelection::collapsed(DocumentPosition::text(newId, 0)))});
            }
            caret = DocumentPosition::text(newId, 0);
        }
        const QString& line = lines.at(i);
        if (line.isEmpty())
            continue;
        const NodePtr node = doc.nodeById(caret.nodeId);
        if (!node)
            return;
        if (!isTextNode(node)) {
            // Typing next to an atomic block starts a paragraph beside it.
            const QString newId = _editor.newNodeId();
            auto paragraph = std::make_shared<ParagraphNode>(newId, AttributedText());
            const auto* ud = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
            EditRequestPtr insert = ud && ud->isUpstream()
                ? EditRequestPtr(std::make_shared<InsertNodeBeforeNodeRequest>(caret.nodeId, paragraph))
                : EditRequestPtr(std::make_shared<InsertNodeAfterNodeRequest>(caret.nodeId, paragraph));
            _editor.execute({insert, std::make_shared<ChangeSelectionRequest>(
                                         DocumentSelection::collapsed(DocumentPosition::text(newId, 0)))});
            caret = DocumentPosition::text(newId, 0);
        }
        const AttributionSet styles = _editor.composer().preferences().currentAttributions();
        _editor.execute(std::make_shared<InsertTextRequest>(caret, line, styles));
        caret = DocumentPosition::text(caret.nodeId, caret.textOffset() + int(line.size()));
        const auto& sel = _editor.composer().selection();
        if (!sel || sel->extent != caret)
            _editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(caret)));
    }
}

void DocumentImeClient::insertAtCaret(const QString& text)
{
    const auto value = currentEditingValue();
    if (!value)
        return;
    updateEditingValueWithDeltas(deltasForTypedText(*value, text));
}

void DocumentImeClient::applyOne(const TextEditingDelta& d)
{
    auto& doc = _editor.document();
    auto& composer = _editor.composer();
    const auto ser = DocumentImeSerialization::forComposer(doc, composer);
    if (!ser)
        throw std::out_of_range("no selection for input-method text");
    const int len = int(ser->text().size());
    const auto max = d.maxOffset();
    if (d.start < 0 || d.end < d.start || (max && *max > len))
        throw std::out_of_range(QStringLiteral("delta %1 outside a text of %2")
                                    .arg(describeDeltaShapes({d}))
                                    .arg(len)
                                    .toStdString());
    const QString firstId = ser->nodeIds().first();

    switch (d.kind) {
    case TextEditingDelta::Kind::insertion:
        insertText(*ser->positionAt(d.start), d.text);
        break;
    case TextEditingDelta::Kind::deletion:
    case TextEditingDelta::Kind::replacement: {
        const auto a = ser->positionAt(d.start);
        const auto b = ser->positionAt(d.end);
        _editor.execute(std::make_shared<DeleteContentRequest>(DocumentRange{*a, *b}));
        if (d.kind == TextEditingDelta::Kind::replacement && composer.selection())
            insertText(composer.selection()->extent, d.text);
        break;
    }
    case TextEditingDelta::Kind::nonText:
        break;
    }

    // The selection and composing region the delta asks for, over the nodes from where
    // the value began to where the caret now is.
    const auto& sel = composer.selection();
    const QString lastId = sel ? sel->extent.nodeId : firstId;
    const QString startId = doc.contains(firstId) ? firstId : lastId;
    if (!doc.contains(startId))
        return;
    const DocumentImeSerialization after(doc, startId, lastId);
    // Where the document's structure added characters the delta did not (a paragraph
    // opened beside an atomic block), offsets after the edit shift by the difference.
    int shift = 0;
    const int editStart = d.start;
    if (d.kind != TextEditingDelta::Kind::nonText) {
        const QString& before = ser->text();
        const int expected = int(before.size()) + d.lengthChange();
        shift = int(after.text().size()) - expected;
    }
    auto mapped = [&](int offset) { return offset <= editStart ? offset : offset + shift; };
    std::vector<EditRequestPtr> requests;
    // With plain typing the caret already stands after the new text; keep it there.
    const bool trustCaret = shift != 0 && d.composingStart < 0;
    if (!trustCaret && d.selectionBase >= 0 && d.selectionExtent >= 0) {
        const auto base = after.positionAt(mapped(d.selectionBase));
        const auto extent = after.positionAt(mapped(d.selectionExtent));
        if (base && extent)
            requests.push_back(std::make_shared<ChangeSelectionRequest>(DocumentSelection{*base, *extent}));
    }
    if (d.composingStart >= 0 && d.composingEnd >= d.composingStart) {
        const auto a = after.positionAt(mapped(d.composingStart));
        const auto b = after.positionAt(mapped(d.composingEnd));
        if (a && b)
            requests.push_back(std::make_shared<ChangeComposingRegionRequest>(DocumentRange{*a, *b}));
    } else if (composer.composingRegion()) {
        requests.push_back(std::make_shared<ClearComposingRegionRequest>());
    }
    if (!requests.empty())
        _editor.execute(requests);
}

} // namespace zn

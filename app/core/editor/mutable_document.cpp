#include "core/editor/mutable_document.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace zn {

QString changedNodeId(const DocumentChange& change)
{
    return std::visit(
        [](const auto& c) -> QString {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, NodeReplacedEvent>)
                return c.newNodeId;
            else
                return c.nodeId;
        },
        change);
}

bool DocumentChangeLog::touches(const QString& nodeId) const
{
    for (const auto& c : changes) {
        if (changedNodeId(c) == nodeId)
            return true;
        if (const auto* r = std::get_if<NodeReplacedEvent>(&c); r && r->oldNodeId == nodeId)
            return true;
    }
    return false;
}

MutableDocument::MutableDocument(const std::vector<NodePtr>& nodes, ListTaskRegistries registries)
    : _registries(std::move(registries))
{
    _nodes.reserve(qsizetype(nodes.size()));
    for (const auto& n : nodes) {
        if (!n || _indexById.contains(n->id()))
            throw std::invalid_argument("MutableDocument: null node or duplicate id");
        _indexById.insert(n->id(), int(_nodes.size()));
        _nodes.append(n);
    }
}

MutableDocument::MutableDocument(const MutableDocument& other)
    : _nodes(other._nodes), _indexById(other._indexById), _registries(other._registries)
{
}

MutableDocument& MutableDocument::operator=(const MutableDocument& other)
{
    if (this != &other) {
        _nodes = other._nodes;
        _indexById = other._indexById;
        _registries = other._registries;
    }
    return *this;
}

NodePtr MutableDocument::nodeById(const QString& id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : _nodes.at(i);
}

NodePtr MutableDocument::nodeBefore(const QString& id) const
{
    const int i = indexOf(id);
    return i > 0 ? _nodes.at(i - 1) : nullptr;
}

NodePtr MutableDocument::nodeAfter(const QString& id) const
{
    const int i = indexOf(id);
    return i >= 0 && i + 1 < nodeCount() ? _nodes.at(i + 1) : nullptr;
}

std::vector<NodePtr> MutableDocument::getNodesInside(const DocumentPosition& a, const DocumentPosition& b) const
{
    const int ia = indexOf(a.nodeId);
    const int ib = indexOf(b.nodeId);
    if (ia < 0 || ib < 0)
        return {};
    std::vector<NodePtr> out;
    for (int i = std::min(ia, ib); i <= std::max(ia, ib); ++i)
        out.push_back(_nodes.at(i));
    return out;
}

bool MutableDocument::hasEquivalentContent(const MutableDocument& other) const
{
    if (nodeCount() != other.nodeCount())
        return false;
    for (int i = 0; i < nodeCount(); ++i) {
        const auto& a = _nodes.at(i);
        const auto& b = other._nodes.at(i);
        if (a->id() != b->id() || (a != b && !a->hasEquivalentContent(*b)))
            return false;
    }
    return true;
}

// --- raw list edits keep the index map in step ---

void MutableDocument::reindexFrom(int from, int to)
{
    for (int i = std::max(from, 0); i <= to && i < nodeCount(); ++i)
        _indexById[_nodes.at(i)->id()] = i;
}

void MutableDocument::rawInsert(int index, const NodePtr& node)
{
    _nodes.insert(index, node);
    _indexById.insert(node->id(), index);
    reindexFrom(index + 1, nodeCount() - 1);
}

NodePtr MutableDocument::rawRemove(int index)
{
    NodePtr node = _nodes.takeAt(index);
    _indexById.remove(node->id());
    reindexFrom(index, nodeCount() - 1);
    return node;
}

void MutableDocument::rawReplace(int index, const NodePtr& node)
{
    const QString oldId = _nodes.at(index)->id();
    _nodes[index] = node;
    if (oldId != node->id()) {
        _indexById.remove(oldId);
        _indexById.insert(node->id(), index);
    }
}

// --- steps ---

void MutableDocument::record(DocumentChange change, Inverse inverse)
{
    const bool implicit = _txDepth == 0;
    if (implicit)
        beginTransaction();
    _pending.changes.push_back(change);
    _inverse.push_back(std::move(inverse));
    if (_stepObserver)
        _stepObserver(change);
    if (implicit)
        endTransaction();
}

void MutableDocument::insertNodeAt(int index, const NodePtr& node)
{
    if (!node)
        throw std::invalid_argument("MutableDocument: null node");
    if (contains(node->id()))
        throw std::invalid_argument("MutableDocument: duplicate node id " + node->id().toStdString());
    index = std::clamp(index, 0, nodeCount());
    rawInsert(index, node);
    record(NodeInsertedEvent{node->id(), index}, {Inverse::Kind::removeAt, index, 0, nullptr});
}

void MutableDocument::insertNodeBefore(const QString& existingId, const NodePtr& node)
{
    const int i = indexOf(existingId);
    insertNodeAt(i < 0 ? 0 : i, node);
}

void MutableDocument::insertNodeAfter(const QString& existingId, const NodePtr& node)
{
    const int i = indexOf(existingId);
    insertNodeAt(i < 0 ? nodeCount() : i + 1, node);
}

bool MutableDocument::deleteNode(const QString& id) { return deleteNodeAt(indexOf(id)); }

bool MutableDocument::deleteNodeAt(int index)
{
    if (index < 0 || index >= nodeCount())
        return false;
    NodePtr node = rawRemove(index);
    record(NodeRemovedEvent{node->id(), index, node}, {Inverse::Kind::insertAt, index, 0, node});
    return true;
}

bool MutableDocument::moveNode(const QString& id, int targetIndex)
{
    const int from = indexOf(id);
    if (from < 0)
        return false;
    targetIndex = std::clamp(targetIndex, 0, nodeCount() - 1);
    if (targetIndex == from)
        return true;
    _nodes.move(from, targetIndex);
    reindexFrom(std::min(from, targetIndex), std::max(from, targetIndex));
    record(NodeMovedEvent{id, from, targetIndex}, {Inverse::Kind::move, targetIndex, from, nullptr});
    return true;
}

bool MutableDocument::replaceNode(const QString& oldId, const NodePtr& newNode)
{
    if (!newNode)
        throw std::invalid_argument("MutableDocument: null node");
    const int index = indexOf(oldId);
    if (index < 0)
        return false;
    if (newNode->id() != oldId && contains(newNode->id()))
        throw std::invalid_argument("MutableDocument: duplicate node id " + newNode->id().toStdString());
    NodePtr old = _nodes.at(index);
    rawReplace(index, newNode);
    if (newNode->id() == oldId)
        record(NodeChangeEvent{oldId}, {Inverse::Kind::replaceAt, index, 0, old});
    else
        record(NodeReplacedEvent{oldId, newNode->id(), index}, {Inverse::Kind::replaceAt, index, 0, old});
    return true;
}

int snapToCodePoint(const QString& text, int offset, bool forward)
{
    if (offset > 0 && offset < text.size() && text.at(offset - 1).isHighSurrogate() && text.at(offset).isLowSurrogate())
        return forward ? offset + 1 : offset - 1;
    return offset;
}

bool MutableDocument::replaceText(const QString& nodeId,
                                  const std::function<AttributedText(const AttributedText&)>& edit,
                                  DocumentChange change)
{
    const int index = indexOf(nodeId);
    if (index < 0)
        return false;
    const auto* textNode = dynamic_cast<const TextNode*>(_nodes.at(index).get());
    if (!textNode)
        return false;
    NodePtr old = _nodes.at(index);
    NodePtr updated = textNode->withText(edit(textNode->text())); // may throw; nothing changed yet
    rawReplace(index, updated);
    record(std::move(change), {Inverse::Kind::replaceAt, index, 0, old});
    return true;
}

bool MutableDocument::insertText(const QString& nodeId, int offset, const QString& text,
                                 const AttributionSet& attributions)
{
    auto node = nodeAs<TextNode>(nodeId);
    if (!node)
        return false;
    if (text.isEmpty())
        return true;
    const QString& current = node->text().toPlainText();
    offset = snapToCodePoint(current, std::clamp(offset, 0, int(current.size())), true);
    return replaceText(
        nodeId,
        [&](const AttributedText& t) {
            AttributedText copy = t;
            copy.insertString(offset, text, attributions);
            return copy;
        },
        TextInsertionEvent{nodeId, offset, int(text.size())});
}

bool MutableDocument::insertAttributedText(const QString& nodeId, int offset, const AttributedText& text)
{
    auto node = nodeAs<TextNode>(nodeId);
    if (!node)
        return false;
    if (text.isEmpty())
        return true;
    const QString& current = node->text().toPlainText();
    offset = snapToCodePoint(current, std::clamp(offset, 0, int(current.size())), true);
    return replaceText(
        nodeId,
        [&](const AttributedText& t) {
            AttributedText copy = t;
            copy.insert(offset, text);
            return copy;
        },
        TextInsertionEvent{nodeId, offset, text.length()});
}

bool MutableDocument::deleteText(const QString& nodeId, int start, int end)
{
    auto node = nodeAs<TextNode>(nodeId);
    if (!node)
        return false;
    const QString& current = node->text().toPlainText();
    start = std::clamp(start, 0, int(current.size()));
    end = std::clamp(end, start, int(current.size()));
    start = snapToCodePoint(current, start, false);
    end = snapToCodePoint(current, end, true);
    if (end == start)
        return true;
    return replaceText(
        nodeId,
        [&](const AttributedText& t) {
            AttributedText copy = t;
            copy.removeRegion(start, end);
            return copy;
        },
        TextDeletedEvent{nodeId, start, end - start});
}

bool MutableDocument::addAttribution(const QString& nodeId, const AttributionPtr& attribution, int start, int end,
                                     bool overwriteConflictingSpans)
{
    return replaceText(
        nodeId,
        [&](const AttributedText& t) {
            AttributedText copy = t;
            copy.addAttribution(attribution, start, end, overwriteConflictingSpans);
            return copy;
        },
        NodeChangeEvent{nodeId});
}

bool MutableDocument::removeAttribution(const QString& nodeId, const AttributionPtr& attribution, int start, int end)
{
    return replaceText(
        nodeId,
        [&](const AttributedText& t) {
            AttributedText copy = t;
            copy.removeAttribution(attribution, start, end);
            return copy;
        },
        NodeChangeEvent{nodeId});
}

// --- transactions ---

void MutableDocument::beginTransaction() { ++_txDepth; }

void MutableDocument::endTransaction()
{
    if (_txDepth == 0)
        return;
    if (--_txDepth > 0)
        return;
    _inverse.clear();
    if (_pending.isEmpty()) {
        if (_afterListeners)
            _afterListeners();
        return;
    }
    DocumentChangeLog log = std::move(_pending);
    _pending = {};
    // Copy: a listener may add or remove listeners while being told.
    const auto listeners = _listeners;
    for (const auto& [id, fn] : listeners) {
        const bool stillThere = std::any_of(_listeners.begin(), _listeners.end(),
                                            [id = id](const auto& l) { return l.first == id; });
        if (stillThere)
            fn(log);
    }
    if (_afterListeners)
        _afterListeners();
}

MutableDocument::ListenerId MutableDocument::addListener(Listener listener)
{
    const ListenerId id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void MutableDocument::removeListener(ListenerId id)
{
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(), [id](const auto& l) { return l.first == id; }),
                     _listeners.end());
}

void MutableDocument::rollbackTo(int checkpoint)
{
    checkpoint = std::clamp(checkpoint, 0, int(_inverse.size()));
    while (int(_inverse.size()) > checkpoint) {
        Inverse inv = std::move(_inverse.back());
        _inverse.pop_back();
        _pending.changes.pop_back();
        switch (inv.kind) {
        case Inverse::Kind::removeAt:
            rawRemove(inv.index);
            break;
        case Inverse::Kind::insertAt:
            rawInsert(inv.index, inv.node);
            break;
        case Inverse::Kind::move: {
            _nodes.move(inv.index, inv.index2);
            reindexFrom(std::min(inv.index, inv.index2), std::max(inv.index, inv.index2));
            break;
        }
        case Inverse::Kind::replaceAt:
            rawReplace(inv.index, inv.node);
            break;
        }
    }
}

bool MutableDocument::checkInvariants(QString* why) const
{
    auto fail = [&](const QString& m) {
        if (why)
            *why = m;
        return false;
    };
    if (_indexById.size() != _nodes.size())
        return fail(QStringLiteral("index map has %1 ids for %2 nodes").arg(_indexById.size()).arg(_nodes.size()));
    for (int i = 0; i < nodeCount(); ++i) {
        const auto& n = _nodes.at(i);
        if (!n)
            return fail(QStringLiteral("null node at %1").arg(i));
        if (_indexById.value(n->id(), -1) != i)
            return fail(QStringLiteral("index of %1 is not %2").arg(n->id()).arg(i));
        if (const auto* t = dynamic_cast<const TextNode*>(n.get())) {
            QString w;
            if (!t->text().isConsistent(&w))
                return fail(n->id() + QStringLiteral(": ") + w);
        }
    }
    return true;
}

// --- position mapping ---

namespace {

std::optional<DocumentPosition> edgeOf(const NodePtr& node, bool end)
{
    if (!node)
        return std::nullopt;
    return DocumentPosition{node->id(), end ? node->endPosition() : node->beginningPosition()};
}

} // namespace

std::optional<DocumentPosition> mapPosition(const DocumentPosition& position, const DocumentChange& change,
                                            const MutableDocument& document)
{
    return std::visit(
        [&](const auto& c) -> std::optional<DocumentPosition> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, NodeRemovedEvent>) {
                if (position.nodeId != c.nodeId)
                    return position;
                if (c.index > 0 && c.index - 1 < document.nodeCount())
                    return edgeOf(document.nodeAt(c.index - 1), true);
                if (c.index < document.nodeCount())
                    return edgeOf(document.nodeAt(c.index), false);
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, NodeChangeEvent>) {
                if (position.nodeId != c.nodeId)
                    return position;
                auto node = document.nodeById(c.nodeId);
                if (!node)
                    return std::nullopt;
                return DocumentPosition{c.nodeId, node->clampPosition(position.nodePosition)};
            } else if constexpr (std::is_same_v<T, NodeReplacedEvent>) {
                if (position.nodeId != c.oldNodeId)
                    return position;
                auto node = document.nodeById(c.newNodeId);
                if (!node)
                    return std::nullopt;
                return DocumentPosition{c.newNodeId, node->clampPosition(position.nodePosition)};
            } else if constexpr (std::is_same_v<T, TextInsertionEvent>) {
                const auto* t = asTextPosition(position.nodePosition);
                if (position.nodeId != c.nodeId || !t)
                    return position;
                const bool shift = t->offset > c.offset
                    || (t->offset == c.offset && t->affinity == TextAffinity::downstream);
                return shift ? DocumentPosition::text(c.nodeId, t->offset + c.length, t->affinity) : position;
            } else if constexpr (std::is_same_v<T, TextDeletedEvent>) {
                const auto* t = asTextPosition(position.nodePosition);
                if (position.nodeId != c.nodeId || !t || t->offset <= c.offset)
                    return position;
                const int offset = t->offset >= c.offset + c.length ? t->offset - c.length : c.offset;
                return DocumentPosition::text(c.nodeId, offset, t->affinity);
            } else {
                return position; // inserted or moved nodes leave positions alone
            }
        },
        change);
}

} // namespace zn

#include "widgets/rich_doc_editor/blocks/list_numbering_cache.h"

#include "core/editor/editor.h"

namespace zn {

ListNumbering& ListNumberingCache::numbering()
{
    const auto& nodes = _editor.document().nodes();
    bool same = _numbering && _counted.size() == size_t(nodes.size())
                && _countedRegistries == _editor.document().registries();
    for (qsizetype i = 0; same && i < nodes.size(); ++i)
        same = _counted[size_t(i)] == nodes[i].get();
    if (!same) {
        _counted.clear();
        _counted.reserve(size_t(nodes.size()));
        for (const auto& n : nodes)
            _counted.push_back(n.get());
        _countedRegistries = _editor.document().registries();
        _numbering.emplace(_editor.document(), _behavior);
    }
    return *_numbering;
}

int ListNumberingCache::ordinal(const QString& nodeId)
{
    const int index = _editor.document().indexOf(nodeId);
    return index < 0 ? 1 : std::max(1, numbering().ordinalAt(index));
}

QList<int> ListNumberingCache::ancestorOrdinals(const QString& nodeId)
{
    return numbering().ancestorOrdinalsAt(_editor.document().indexOf(nodeId));
}

int ListNumberingCache::relativeUnorderedIndent(const QString& nodeId)
{
    return computeRelativeUnorderedIndent(_editor.document(), nodeId);
}

} // namespace zn

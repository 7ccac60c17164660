#pragma once
#include "core/editor/blocks/list_numbering.h"
#include "core/editor/list_task_registries.h"

#include <optional>
#include <vector>

namespace zn {

class DocumentNode;
class Editor;

// The list numbers of one editor's document, shared by the list components of its view
// and computed again whenever the document's nodes differ from those it counted (the view
// lays blocks out while it is being told of a change, before any later listener could
// say so). The editor must outlive it. UI thread only.
class ListNumberingCache {
public:
    ListNumberingCache(Editor& editor, ListBreakBehavior behavior) : _editor(editor), _behavior(behavior) {}

    int ordinal(const QString& nodeId);
    QList<int> ancestorOrdinals(const QString& nodeId);
    int relativeUnorderedIndent(const QString& nodeId);

private:
    ListNumbering& numbering();

    Editor& _editor;
    ListBreakBehavior _behavior;
    std::optional<ListNumbering> _numbering;
    std::vector<const DocumentNode*> _counted;
    ListTaskRegistries _countedRegistries; // start numbers change without a node change
};

} // namespace zn

#include "core/editor/document_composer.h"

#include <algorithm>

namespace zn {

ListenerList::Id ListenerList::add(std::function<void()> callback)
{
    const Id id = _next++;
    _items.emplace_back(id, std::move(callback));
    return id;
}

void ListenerList::remove(Id id)
{
    _items.erase(std::remove_if(_items.begin(), _items.end(), [id](const auto& i) { return i.first == id; }),
                 _items.end());
}

bool ListenerList::contains(Id id) const
{
    return std::any_of(_items.begin(), _items.end(), [id](const auto& i) { return i.first == id; });
}

void ListenerList::notify() const
{
    const auto items = _items; // callbacks may change the list
    for (const auto& [id, fn] : items)
        if (contains(id))
            fn();
}

void DocumentComposer::setSelectionWithReason(const std::optional<DocumentSelection>& selection,
                                              SelectionReason reason)
{
    if (selection == _selection.value())
        return;
    _reason = reason;
    _selection.setValue(selection);
}

} // namespace zn

#include "core/outline/outline_tracker.h"

#include "core/editor/mutable_document.h"

namespace zn {

OutlineTracker::OutlineTracker(MutableDocument* document, std::function<void(const BlockOutline&)> onChanged)
    : _document(document), _onChanged(std::move(onChanged))
{
    _outline = deriveBlockOutline(*_document);
    _listener = _document->addListener([this](const DocumentChangeLog&) { refresh(); });
}

OutlineTracker::~OutlineTracker() { _document->removeListener(_listener); }

void OutlineTracker::refresh()
{
    BlockOutline fresh = deriveBlockOutline(*_document);
    if (fresh == _outline)
        return;
    _outline = std::move(fresh);
    if (_onChanged)
        _onChanged(_outline);
}

} // namespace zn

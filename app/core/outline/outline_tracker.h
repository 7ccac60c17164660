#pragma once
#include "core/outline/outline_derive.h"

#include <functional>

namespace zn {

class MutableDocument;

// Keeps the outline of a block document current: re-derives it after each change the
// document reports and calls onChanged only when the headings or tasks really differ.
// The document must outlive the tracker. UI thread only, like the document.
class OutlineTracker {
public:
    OutlineTracker(MutableDocument* document, std::function<void(const BlockOutline&)> onChanged);
    ~OutlineTracker();
    OutlineTracker(const OutlineTracker&) = delete;
    OutlineTracker& operator=(const OutlineTracker&) = delete;

    const BlockOutline& outline() const { return _outline; }
    // Re-derives now (after a document was swapped in wholesale, say).
    void refresh();

private:
    MutableDocument* _document;
    std::function<void(const BlockOutline&)> _onChanged;
    BlockOutline _outline;
    int _listener = 0;
};

} // namespace zn

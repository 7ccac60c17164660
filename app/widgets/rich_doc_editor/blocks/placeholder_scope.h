#pragma once
#include "widgets/rich_doc_editor/block_component.h"

namespace zn {

// The inline views of placeholder characters (formulas in text) that the program's text
// components get: the builders set them for the time they make a component, from their
// configuration. UI thread only.
const InlinePlaceholderBuilder& currentBlockPlaceholders();

class BlockPlaceholderScope {
public:
    explicit BlockPlaceholderScope(const InlinePlaceholderBuilder& builder);
    ~BlockPlaceholderScope();
    BlockPlaceholderScope(const BlockPlaceholderScope&) = delete;
    BlockPlaceholderScope& operator=(const BlockPlaceholderScope&) = delete;

private:
    const InlinePlaceholderBuilder* _previous;
};

} // namespace zn

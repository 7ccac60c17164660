#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

namespace zn {

namespace {
const InlinePlaceholderBuilder kNoBlockPlaceholders;
const InlinePlaceholderBuilder* gBlockPlaceholders = &kNoBlockPlaceholders;
} // namespace

const InlinePlaceholderBuilder& currentBlockPlaceholders() { return *gBlockPlaceholders; }

BlockPlaceholderScope::BlockPlaceholderScope(const InlinePlaceholderBuilder& builder) : _previous(gBlockPlaceholders)
{
    gBlockPlaceholders = &builder;
}

BlockPlaceholderScope::~BlockPlaceholderScope() { gBlockPlaceholders = _previous; }

} // namespace zn

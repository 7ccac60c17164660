#include "widgets/rich_doc_editor/blocks/block_kind.h"

#include "widgets/rich_doc_editor/blocks/rule_component.h"
#include "widgets/rich_doc_editor/editor_styles.h"

#include <typeinfo>

namespace zn {

bool sameBlockKind(const DocumentNode& shown, const DocumentNode& now)
{
    if (typeid(shown) != typeid(now))
        return false;
    if (!dynamic_cast<const ParagraphNode*>(&now))
        return true;
    static const QString embedKey = QStringLiteral("embedTarget");
    return blockTypeName(shown) == blockTypeName(now)
           && shown.metadata().string(node_keys::kxBlockType) == now.metadata().string(node_keys::kxBlockType)
           && shown.metadata().contains(embedKey) == now.metadata().contains(embedKey)
           && isRuleParagraph(shown) == isRuleParagraph(now)
           // An empty paragraph on ruled paper has a component of its own.
           && static_cast<const TextNode&>(shown).text().isEmpty()
                  == static_cast<const TextNode&>(now).text().isEmpty();
}

} // namespace zn

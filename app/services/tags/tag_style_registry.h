#pragma once
#include "services/tags/tag_ordered_map.h"
#include "services/tags/tag_style.h"

#include <optional>

namespace zn {

// The style of each tag by tag id, in the order styles were registered.
class TagStyleRegistry {
public:
    // The tag's own style; else its primary parent's when that one passes to children;
    // else the style suggested for its name (or id). Registers nothing.
    TagStyle getStyle(const QString& tagId, const std::optional<QString>& parentId,
                      const std::optional<QString>& name) const;
    const TagStyle* find(const QString& tagId) const { return _styles.find(tagId); }
    void registerStyle(const QString& tagId, TagStyle style) { _styles.insert(tagId, std::move(style)); }
    void remove(const QString& tagId) { _styles.remove(tagId); }
    const TagOrderedMap<TagStyle>& all() const { return _styles; }
    qsizetype size() const { return _styles.size(); }
    bool isEmpty() const { return _styles.isEmpty(); }

    nlohmann::ordered_json toJson() const;
    // Entries that are not objects are skipped; a style of the wrong shape throws.
    static TagStyleRegistry fromJson(const nlohmann::ordered_json& obj);
    // The oldest style map: {"color": "#RRGGBB", "filled": bool} per tag.
    static TagStyleRegistry fromLegacyTagStyles(const nlohmann::ordered_json& obj);

private:
    TagOrderedMap<TagStyle> _styles;
};

} // namespace zn

#include "services/tags/tag_style_registry.h"

#include "services/tags/tag_node.h"
#include "services/tags/tag_presets.h"

namespace zn {

using ordered_json = nlohmann::ordered_json;

TagStyle TagStyleRegistry::getStyle(const QString& tagId, const std::optional<QString>& parentId,
                                    const std::optional<QString>& name) const
{
    if (const TagStyle* own = _styles.find(tagId))
        return *own;
    if (parentId) {
        if (const TagStyle* parent = _styles.find(*parentId); parent && parent->inheritsToChildren())
            return *parent;
    }
    return suggestStyleForName(name.value_or(tagId));
}

ordered_json TagStyleRegistry::toJson() const
{
    ordered_json out = ordered_json::object();
    for (const QString& id : _styles.keys())
        out[id.toStdString()] = _styles.find(id)->toJson();
    return out;
}

TagStyleRegistry TagStyleRegistry::fromJson(const ordered_json& obj)
{
    if (!obj.is_object())
        throw TagFormatError("tag styles are not an object");
    TagStyleRegistry registry;
    for (const auto& [key, value] : obj.items()) {
        if (!value.is_object())
            continue;
        try {
            registry._styles.insert(QString::fromStdString(key), TagStyle::fromJson(value));
        } catch (const nlohmann::json::exception& e) {
            throw TagFormatError(std::string("tag style of the wrong shape: ") + e.what());
        }
    }
    return registry;
}

TagStyleRegistry TagStyleRegistry::fromLegacyTagStyles(const ordered_json& obj)
{
    TagStyleRegistry registry;
    if (!obj.is_object())
        return registry;
    for (const auto& [key, value] : obj.items()) {
        if (!value.is_object())
            continue;
        TagStyle s;
        auto color = value.find("color");
        s.colorHex = color != value.end() && color->is_string() ? QString::fromStdString(color->get<std::string>())
                                                                : QStringLiteral("#9E9E9E");
        auto filled = value.find("filled");
        s.variant = filled != value.end() && filled->is_boolean() && !filled->get<bool>() ? PillVariant::outlined
                                                                                           : PillVariant::filled;
        registry._styles.insert(QString::fromStdString(key), s);
    }
    return registry;
}

} // namespace zn

#include "models/note_tags.h"

#include "models/json_read.h"

namespace zn {

const TagPolicy& TagPolicy::defaults()
{
    static const TagPolicy policy;
    return policy;
}

nlohmann::ordered_json TagPolicy::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["auto_suggest"] = autoSuggest;
    j["max_tags"] = maxTags;
    j["inherit_parent_tags"] = inheritParentTags;
    j["dynamic_enabled"] = dynamicEnabled;
    j["allow_multi_parent"] = allowMultiParent;
    return j;
}

TagPolicy TagPolicy::fromJson(const nlohmann::ordered_json& obj)
{
    TagPolicy p;
    const auto dynamic = json::strictBool(obj, "dynamic_enabled");
    p.dynamicEnabled = dynamic.value_or(true);
    p.autoSuggest = json::strictBool(obj, "auto_suggest").value_or(dynamic.value_or(true));
    p.maxTags = int(json::strictInt(obj, "max_tags").value_or(20));
    p.inheritParentTags = json::strictBool(obj, "inherit_parent_tags").value_or(false);
    p.allowMultiParent = json::strictBool(obj, "allow_multi_parent").value_or(false);
    return p;
}

QList<TagAssignment> NoteTags::staticTags() const
{
    QList<TagAssignment> out;
    for (const auto& a : assignments)
        if (a.kind == TagKind::staticTag)
            out.append(a);
    return out;
}

QStringList NoteTags::staticTagIds() const
{
    QStringList out;
    for (const auto& a : assignments)
        if (a.kind == TagKind::staticTag)
            out.append(a.tagId);
    return out;
}

QList<TagAssignment> NoteTags::publicStaticTags() const
{
    QList<TagAssignment> out;
    for (const auto& a : assignments)
        if (a.kind == TagKind::staticTag && a.visibility == TagVisibility::publicTag)
            out.append(a);
    return out;
}

nlohmann::ordered_json NoteTags::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["assignments"] = nlohmann::ordered_json::array();
    for (const auto& a : assignments)
        j["assignments"].push_back(a.toJson());
    j["policy"] = policy.toJson();
    if (styles.is_object() && !styles.empty())
        j["styles"] = styles;
    return j;
}

NoteTags NoteTags::fromJson(const nlohmann::ordered_json& obj)
{
    NoteTags t;
    if (!obj.is_object())
        throw JsonTypeError("tags_v2 is not an object");
    if (auto it = obj.find("assignments"); it != obj.end() && !it->is_null()) {
        if (!it->is_array())
            throw JsonTypeError("\"assignments\" is not a list");
        for (const auto& el : *it)
            if (el.is_object())
                t.assignments.append(TagAssignment::fromJson(el));
    }
    if (auto it = obj.find("policy"); it != obj.end() && !it->is_null()) {
        if (!it->is_object())
            throw JsonTypeError("\"policy\" is not an object");
        t.policy = TagPolicy::fromJson(*it);
    }
    if (auto it = obj.find("styles"); it != obj.end() && !it->is_null()) {
        if (!it->is_object())
            throw JsonTypeError("\"styles\" is not an object");
        t.styles = *it;
    }
    return t;
}

} // namespace zn

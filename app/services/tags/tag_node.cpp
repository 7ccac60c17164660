#include "services/tags/tag_node.h"

#include "utils/json_number.h"

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

QStringList tagTextList(const ordered_json& obj, const char* key)
{
    QStringList out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array())
        return out;
    for (const auto& v : *it) {
        if (v.is_string())
            out.append(QString::fromStdString(v.get<std::string>()));
    }
    return out;
}

std::optional<QString> tagOptText(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TagFormatError(std::string("tag member is not text: ") + key);
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> tagOptTime(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    const auto value = jsonWholeNumber(*it);
    if (!value)
        throw TagFormatError(std::string("tag member is not a number: ") + key);
    return value;
}

ordered_json tagJsonList(const QStringList& list)
{
    ordered_json out = ordered_json::array();
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

TagNode TagNode::copyWith(const Changes& changes) const
{
    TagNode copy = *this;
    if (changes.aliases)
        copy.aliases = *changes.aliases;
    if (changes.description)
        copy.description = changes.description;
    if (changes.lastUsedAt)
        copy.lastUsedAt = changes.lastUsedAt;
    if (changes.deletedAt)
        copy.deletedAt = changes.deletedAt;
    if (changes.sortOrder)
        copy.sortOrder = changes.sortOrder;
    if (changes.clearDescription)
        copy.description.reset();
    if (changes.clearDeletedAt)
        copy.deletedAt.reset();
    if (changes.clearSortOrder)
        copy.sortOrder.reset();
    return copy;
}

ordered_json TagNode::toJson() const
{
    ordered_json out;
    out["tag_id"] = tagId.toStdString();
    out["name"] = name.toStdString();
    if (!parents.isEmpty())
        out["parents"] = tagJsonList(parents);
    if (styleId)
        out["style_id"] = styleId->toStdString();
    if (createdAt)
        out["created_at"] = *createdAt;
    if (lastUsedAt)
        out["last_used_at"] = *lastUsedAt;
    if (!aliases.isEmpty())
        out["aliases"] = tagJsonList(aliases);
    if (description)
        out["description"] = description->toStdString();
    if (deletedAt)
        out["deleted_at"] = *deletedAt;
    if (sortOrder)
        out["sort_order"] = *sortOrder;
    return out;
}

TagNode TagNode::fromJson(const ordered_json& obj)
{
    if (!obj.is_object())
        throw TagFormatError("tag is not an object");
    TagNode node;
    node.tagId = tagOptText(obj, "tag_id").value_or(QString());
    node.name = tagOptText(obj, "name").value_or(QString());
    node.parents = tagTextList(obj, "parents");
    node.styleId = tagOptText(obj, "style_id");
    node.createdAt = tagOptTime(obj, "created_at");
    node.lastUsedAt = tagOptTime(obj, "last_used_at");
    node.aliases = tagTextList(obj, "aliases");
    node.description = tagOptText(obj, "description");
    node.deletedAt = tagOptTime(obj, "deleted_at");
    node.sortOrder = tagOptTime(obj, "sort_order");
    return node;
}

QString inferredEdgeStateName(InferredEdgeState state)
{
    switch (state) {
        case InferredEdgeState::active:
            return QStringLiteral("active");
        case InferredEdgeState::fading:
            return QStringLiteral("fading");
        case InferredEdgeState::pending:
            break;
    }
    return QStringLiteral("pending");
}

std::optional<InferredEdgeState> inferredEdgeStateFromName(const std::string& name)
{
    if (name == "pending")
        return InferredEdgeState::pending;
    if (name == "active")
        return InferredEdgeState::active;
    if (name == "fading")
        return InferredEdgeState::fading;
    return std::nullopt;
}

} // namespace zn

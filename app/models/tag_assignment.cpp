#include "models/tag_assignment.h"

#include "models/json_read.h"

namespace zn {

namespace {
TagResolver* g_resolver = nullptr;

const char* kindName(TagKind k) { return k == TagKind::dynamicTag ? "dynamic" : "static"; }
const char* sourceName(TagSource s)
{
    switch (s) {
    case TagSource::ai: return "ai";
    case TagSource::rule: return "rule";
    case TagSource::imported: return "import";
    case TagSource::user: break;
    }
    return "user";
}
const char* visibilityName(TagVisibility v) { return v == TagVisibility::privateTag ? "private" : "public"; }
} // namespace

TagAssignment TagAssignment::userStatic(const QString& tagId, qint64 nowMs)
{
    TagAssignment a;
    a.tagId = tagId;
    a.createdAt = nowMs;
    return a;
}

nlohmann::ordered_json TagAssignment::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["tag_id"] = json::u8(tagId);
    j["kind"] = kindName(kind);
    j["source"] = sourceName(source);
    j["visibility"] = visibilityName(visibility);
    if (confidence)
        j["confidence"] = *confidence;
    j["confirmed"] = confirmed;
    j["created_at"] = createdAt;
    if (evidence)
        j["evidence"] = json::u8(*evidence);
    return j;
}

TagAssignment TagAssignment::fromJson(const nlohmann::ordered_json& obj)
{
    TagAssignment a;
    a.tagId = json::strictString(obj, "tag_id").value_or(QString());
    const QString kind = json::strictString(obj, "kind").value_or(QString());
    a.kind = kind == QLatin1String("dynamic") ? TagKind::dynamicTag : TagKind::staticTag;
    const QString source = json::strictString(obj, "source").value_or(QString());
    a.source = source == QLatin1String("ai")       ? TagSource::ai
               : source == QLatin1String("rule")   ? TagSource::rule
               : source == QLatin1String("import") ? TagSource::imported
                                                   : TagSource::user;
    const QString vis = json::strictString(obj, "visibility").value_or(QString());
    a.visibility = vis == QLatin1String("private") ? TagVisibility::privateTag : TagVisibility::publicTag;
    a.confidence = json::strictNumber(obj, "confidence");
    a.confirmed = json::strictBool(obj, "confirmed").value_or(true);
    a.createdAt = json::strictInt(obj, "created_at").value_or(0);
    a.evidence = json::strictString(obj, "evidence");
    return a;
}

TagResolver* TagResolver::active() { return g_resolver; }
void TagResolver::setActive(TagResolver* resolver) { g_resolver = resolver; }

} // namespace zn

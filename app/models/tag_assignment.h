#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

enum class TagKind { staticTag, dynamicTag };                 // "static", "dynamic"
enum class TagSource { user, ai, rule, imported };             // "user", "ai", "rule", "import"
enum class TagVisibility { publicTag, privateTag };            // "public", "private"

// One tag on one note, as stored in a note's v2 tag data.
struct TagAssignment {
    QString tagId;
    TagKind kind = TagKind::staticTag;
    TagSource source = TagSource::user;
    TagVisibility visibility = TagVisibility::publicTag;
    std::optional<double> confidence;
    bool confirmed = true;
    qint64 createdAt = 0;
    std::optional<QString> evidence;

    // Static, by the user, public, confirmed, created at nowMs.
    static TagAssignment userStatic(const QString& tagId, qint64 nowMs);

    nlohmann::ordered_json toJson() const;
    // Unknown enum names read as the defaults; a value of the wrong kind throws JsonTypeError.
    static TagAssignment fromJson(const nlohmann::ordered_json& obj);

    bool operator==(const TagAssignment&) const = default;
};

// The tag service's view used by note records. While no vault's tags are loaded there is no
// active resolver, and tag ids stand for names and names for ids.
class TagResolver {
public:
    virtual ~TagResolver() = default;
    virtual std::optional<QString> displayName(const QString& tagId) const = 0;
    // Id for a legacy tag name given the note's static ids; nothing drops the name.
    virtual std::optional<QString> resolveLegacyTagNameSafe(const QString& name, const QStringList& staticIds) = 0;
    virtual QString resolveOrCreateTagId(const QString& name) = 0;

    static TagResolver* active();
    static void setActive(TagResolver* resolver); // nullptr while tags are not loaded
};

} // namespace zn

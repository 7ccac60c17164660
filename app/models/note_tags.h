#pragma once
#include "models/tag_assignment.h"

#include <QList>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace zn {

// The tag policy of one note.
struct TagPolicy {
    bool autoSuggest = true;
    int maxTags = 20;
    bool inheritParentTags = false;
    bool dynamicEnabled = true;
    bool allowMultiParent = false;

    static const TagPolicy& defaults();
    nlohmann::ordered_json toJson() const;
    // Absent keys take defaults; an absent "auto_suggest" follows "dynamic_enabled".
    // A value of the wrong kind throws JsonTypeError.
    static TagPolicy fromJson(const nlohmann::ordered_json& obj);

    bool operator==(const TagPolicy&) const = default;
};

// A note's v2 tag data.
struct NoteTags {
    QList<TagAssignment> assignments;
    TagPolicy policy;
    nlohmann::ordered_json styles = nlohmann::ordered_json::object();

    static NoteTags empty() { return {}; }

    QList<TagAssignment> staticTags() const;
    QStringList staticTagIds() const;
    QList<TagAssignment> publicStaticTags() const;

    nlohmann::ordered_json toJson() const; // "styles" only when not empty
    // Throws JsonTypeError when "assignments" is not a list or "policy"/"styles" not objects.
    static NoteTags fromJson(const nlohmann::ordered_json& obj);

    bool operator==(const NoteTags&) const = default;
};

} // namespace zn

#pragma once
#include "services/tags/tag_style.h"

#include <QList>

namespace zn {

// A style for a tag name: keyword groups (English and Chinese) give a colour and icon;
// any other name gets a colour from its hash, the same on every machine.
TagStyle suggestStyleForName(const QString& name);

struct TagStylePreset {
    QString id;
    QString name; // in the interface language
    TagStyle style;
    bool isBuiltIn = true;
    nlohmann::ordered_json toJson() const;
};

// The twenty ready-made styles of the style editor, built anew per call.
QList<TagStylePreset> builtInTagPresets(bool chinese);
std::optional<TagStylePreset> builtInTagPreset(const QString& id, bool chinese);

} // namespace zn

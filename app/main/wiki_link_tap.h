#pragma once
#include <QString>

#include <optional>

namespace zn {

// What a tapped wiki link names: a note (by title, alias or id) and maybe a block in it.
// A "#" from the second character on starts the anchor; a text that begins with "#" is
// taken whole as the target.
struct WikiLinkTap {
    QString target;
    std::optional<QString> anchor;
};

std::optional<WikiLinkTap> parseWikiLinkTap(const QString& text);

} // namespace zn

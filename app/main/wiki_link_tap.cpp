#include "main/wiki_link_tap.h"

namespace zn {

std::optional<WikiLinkTap> parseWikiLinkTap(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash < 1)
        return WikiLinkTap{t, std::nullopt};
    WikiLinkTap tap{t.left(hash).trimmed(), std::nullopt};
    const QString anchor = t.mid(hash + 1).trimmed();
    if (!anchor.isEmpty())
        tap.anchor = anchor;
    return tap;
}

} // namespace zn

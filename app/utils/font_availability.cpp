#include "utils/font_availability.h"

#include "l10n/s.h"

#include <QFontDatabase>

namespace zn {

FontAvailability& FontAvailability::instance()
{
    static FontAvailability availability;
    return availability;
}

FontAvailability::FontAvailability(Probe probe)
    : _probe(std::move(probe))
{
}

bool FontAvailability::isInstalled(const QString& family)
{
    std::lock_guard lock(_mutex);
    auto it = _cache.constFind(family);
    if (it != _cache.constEnd())
        return it.value();
    const bool installed = _probe(family);
    _cache.insert(family, installed);
    return installed;
}

bool FontAvailability::systemProbe(const QString& family)
{
    // hasFamily also answers for substitutes; the family itself must be listed.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

const std::vector<FontGroup>& fontGroups()
{
    static const std::vector<FontGroup> groups = {
        {QStringLiteral("monospace"),
         {"Cascadia Code", "Consolas", "JetBrains Mono", "Fira Code", "Source Code Pro", "MesloLGS NF", "SF Mono",
          "Ubuntu Mono", "DejaVu Sans Mono", "Monaco", "Menlo", "Courier New"}},
        {QStringLiteral("cjk_sc"),
         {"Microsoft YaHei UI", "Microsoft YaHei", "SimSun", "SimHei", "NSimSun", "FangSong", "KaiTi", "DengXian",
          "PingFang SC", "Hiragino Sans GB", "Songti SC", "Heiti SC", "Kaiti SC", "Noto Sans CJK SC",
          "Noto Serif CJK SC", "Source Han Sans CN", "Source Han Serif CN", "WenQuanYi Zen Hei"}},
        {QStringLiteral("cjk_jp"),
         {"Yu Gothic UI", "Yu Gothic", "Meiryo UI", "Meiryo", "MS Gothic", "MS Mincho", "Hiragino Kaku Gothic ProN",
          "Hiragino Mincho ProN", "Noto Sans CJK JP", "Noto Serif CJK JP", "Source Han Sans JP", "Source Han Serif JP"}},
        {QStringLiteral("cjk_kr"),
         {"Malgun Gothic", "Gulim", "Batang", "Apple SD Gothic Neo", "Noto Sans CJK KR", "Noto Serif CJK KR",
          "Source Han Sans KR", "Source Han Serif KR"}},
        {QStringLiteral("western"),
         {"Segoe UI", "Segoe UI Variable", "Arial", "Tahoma", "Verdana", "Calibri", "Cambria", "Times New Roman",
          "Georgia", "Inter", "Roboto", "Open Sans", "Noto Sans", "Noto Serif", "SF Pro Text", "Helvetica Neue",
          "Helvetica"}},
    };
    return groups;
}

std::vector<FontListEntry> buildFontListEntries(const QString& currentFamily,
                                                const std::function<bool(const QString&)>& isInstalled,
                                                const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();

    bool trusted = false;
    for (const FontGroup& group : fontGroups()) {
        for (const QString& family : group.families) {
            if (isInstalled(family)) {
                trusted = true;
                break;
            }
        }
        if (trusted)
            break;
    }

    std::vector<FontListEntry> entries;
    for (const FontGroup& group : fontGroups()) {
        std::vector<FontListEntry> items;
        for (const QString& family : group.families) {
            if (!query.isEmpty() && !family.toLower().contains(query))
                continue;
            if (!trusted || isInstalled(family))
                items.push_back(FontListEntry::item(family, true));
            else if (family == currentFamily)
                items.push_back(FontListEntry::item(family, false));
        }
        if (items.empty())
            continue;
        entries.push_back(FontListEntry::header(group.key));
        entries.insert(entries.end(), items.begin(), items.end());
    }
    return entries;
}

QString noMatchingFontsText() { return S::tr(QStringLiteral("No matching fonts"), QStringLiteral("没有匹配的字体")); }

} // namespace zn

#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace zn {

// Answers whether a font family is installed. The answer per family is cached for the
// life of the object. The default probe asks QFontDatabase (needs a QGuiApplication);
// tests pass their own. Thread-safe.
class FontAvailability {
public:
    using Probe = std::function<bool(const QString& family)>;

    static FontAvailability& instance();
    explicit FontAvailability(Probe probe = systemProbe);

    bool isInstalled(const QString& family);

    static bool systemProbe(const QString& family);

private:
    Probe _probe;
    std::mutex _mutex;
    QHash<QString, bool> _cache;
};

// One group of the font pickers: a key the pickers label themselves, and its families.
struct FontGroup {
    QString key;
    QStringList families;
};
// "monospace", "cjk_sc", "cjk_jp", "cjk_kr", "western", in picker order.
const std::vector<FontGroup>& fontGroups();

struct FontListEntry {
    enum class Kind { groupHeader, item };
    Kind kind = Kind::item;
    QString text;           // the group key of a header, the family of an item
    bool installed = false; // items only

    static FontListEntry header(const QString& groupKey) { return {Kind::groupHeader, groupKey, false}; }
    static FontListEntry item(const QString& family, bool installed) { return {Kind::item, family, installed}; }
    bool operator==(const FontListEntry&) const = default;
};

// The picker's entries: installed families of every group matching the search text (case-
// insensitive substring), each non-empty group under its header. The family in use stays
// listed, flagged missing, when it is in a group but not installed. When the test passes
// no family at all it is taken to be useless and every family counts as installed.
std::vector<FontListEntry> buildFontListEntries(const QString& currentFamily,
                                                const std::function<bool(const QString&)>& isInstalled,
                                                const QString& searchText);
// What the pickers show when the list is empty.
QString noMatchingFontsText();

} // namespace zn

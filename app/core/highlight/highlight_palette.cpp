#include "core/highlight/highlight_palette.h"

#include <QLatin1StringView>

#include <array>

namespace zn {

namespace {

struct Row {
    const char* scope;
    QRgb color;      // 0: the text colour
    QRgb background; // 0: none
    bool bold;
    bool italic;
};

// After GitHub's light code colours.
constexpr Row kLight[] = {
    {"keyword", 0xffd73a49, 0, false, false},
    {"doctag", 0xffd73a49, 0, false, false},
    {"type", 0xffd73a49, 0, false, false},
    {"title", 0xff6f42c1, 0, false, false},
    {"attr", 0xff005cc5, 0, false, false},
    {"attribute", 0xff005cc5, 0, false, false},
    {"literal", 0xff005cc5, 0, false, false},
    {"meta", 0xff005cc5, 0, false, false},
    {"number", 0xff005cc5, 0, false, false},
    {"operator", 0xff005cc5, 0, false, false},
    {"variable", 0xff005cc5, 0, false, false},
    {"property", 0xff005cc5, 0, false, false},
    {"selector-attr", 0xff005cc5, 0, false, false},
    {"selector-class", 0xff005cc5, 0, false, false},
    {"selector-id", 0xff005cc5, 0, false, false},
    {"regexp", 0xff032f62, 0, false, false},
    {"string", 0xff032f62, 0, false, false},
    {"link", 0xff032f62, 0, false, false},
    {"built_in", 0xffe36209, 0, false, false},
    {"symbol", 0xffe36209, 0, false, false},
    {"comment", 0xff6a737d, 0, false, false},
    {"code", 0xff6a737d, 0, false, false},
    {"name", 0xff22863a, 0, false, false},
    {"quote", 0xff22863a, 0, false, false},
    {"selector-tag", 0xff22863a, 0, false, false},
    {"selector-pseudo", 0xff22863a, 0, false, false},
    {"subst", 0xff24292e, 0, false, false},
    {"section", 0xff005cc5, 0, true, false},
    {"bullet", 0xff735c0f, 0, false, false},
    {"emphasis", 0xff24292e, 0, false, true},
    {"strong", 0xff24292e, 0, true, false},
    {"addition", 0xff22863a, 0xfff0fff4, false, false},
    {"deletion", 0xffb31d28, 0xffffeef0, false, false},
};

// After GitHub's dark code colours.
constexpr Row kDark[] = {
    {"keyword", 0xffff7b72, 0, false, false},
    {"doctag", 0xffff7b72, 0, false, false},
    {"type", 0xffff7b72, 0, false, false},
    {"title", 0xffd2a8ff, 0, false, false},
    {"attr", 0xff79c0ff, 0, false, false},
    {"attribute", 0xff79c0ff, 0, false, false},
    {"literal", 0xff79c0ff, 0, false, false},
    {"meta", 0xff79c0ff, 0, false, false},
    {"number", 0xff79c0ff, 0, false, false},
    {"operator", 0xff79c0ff, 0, false, false},
    {"variable", 0xff79c0ff, 0, false, false},
    {"property", 0xff79c0ff, 0, false, false},
    {"selector-attr", 0xff79c0ff, 0, false, false},
    {"selector-class", 0xff79c0ff, 0, false, false},
    {"selector-id", 0xff79c0ff, 0, false, false},
    {"regexp", 0xffa5d6ff, 0, false, false},
    {"string", 0xffa5d6ff, 0, false, false},
    {"link", 0xffa5d6ff, 0, false, false},
    {"built_in", 0xffffa657, 0, false, false},
    {"symbol", 0xffffa657, 0, false, false},
    {"comment", 0xff8b949e, 0, false, false},
    {"code", 0xff8b949e, 0, false, false},
    {"name", 0xff7ee787, 0, false, false},
    {"quote", 0xff7ee787, 0, false, false},
    {"selector-tag", 0xff7ee787, 0, false, false},
    {"selector-pseudo", 0xff7ee787, 0, false, false},
    {"subst", 0xffc9d1d9, 0, false, false},
    {"section", 0xff1f6feb, 0, true, false},
    {"bullet", 0xfff2cc60, 0, false, false},
    {"emphasis", 0xffc9d1d9, 0, false, true},
    {"strong", 0xffc9d1d9, 0, true, false},
    {"addition", 0xffaff5b4, 0xff033a16, false, false},
    {"deletion", 0xffffdcd7, 0xff67060c, false, false},
};

template <std::size_t N>
const Row* findRow(const Row (&rows)[N], QStringView name)
{
    for (const Row& r : rows) {
        if (name == QLatin1StringView(r.scope))
            return &r;
    }
    return nullptr;
}

} // namespace

HighlightStyle highlightStyle(HighlightTheme theme, QStringView scopeName)
{
    const auto find = [theme](QStringView name) {
        return theme == HighlightTheme::Dark ? findRow(kDark, name) : findRow(kLight, name);
    };
    const Row* row = find(scopeName);
    if (!row) {
        const qsizetype dot = scopeName.indexOf(u'.');
        if (dot > 0)
            row = find(scopeName.first(dot));
    }
    HighlightStyle style;
    if (!row)
        return style;
    if (row->color != 0)
        style.color = QColor::fromRgba(row->color);
    if (row->background != 0)
        style.background = QColor::fromRgba(row->background);
    style.bold = row->bold;
    style.italic = row->italic;
    return style;
}

HighlightStyle highlightStyle(HighlightTheme theme, HighlightScope scope)
{
    // Resolved once per theme, so views can ask per span.
    using Table = std::array<HighlightStyle, static_cast<std::size_t>(HighlightScope::Count)>;
    const auto resolve = [](HighlightTheme t) {
        Table table;
        for (std::size_t i = 1; i < table.size(); ++i) {
            const QString name = highlightScopeName(static_cast<HighlightScope>(i));
            table[i] = highlightStyle(t, QStringView(name));
        }
        return table;
    };
    static const Table light = resolve(HighlightTheme::Light);
    static const Table dark = resolve(HighlightTheme::Dark);
    const auto i = static_cast<std::size_t>(scope);
    if (i >= light.size())
        return {};
    return theme == HighlightTheme::Dark ? dark[i] : light[i];
}

QColor highlightForeground(HighlightTheme theme)
{
    return theme == HighlightTheme::Dark ? QColor(0xc9, 0xd1, 0xd9) : QColor(0x24, 0x29, 0x2e);
}

QColor highlightBackground(HighlightTheme theme)
{
    return theme == HighlightTheme::Dark ? QColor(0x0d, 0x11, 0x17) : QColor(0xff, 0xff, 0xff);
}

} // namespace zn

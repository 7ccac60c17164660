#include "models/note_style_override.h"

#include "models/json_read.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace zn {

using nlohmann::ordered_json;

bool NoteStyleOverride::isEmpty() const
{
    return !fontFamily && !fontSize && !lineHeight && !fontColorHex && !paperColorHex && !paperStyle
           && !lined && !lineColorHex && !lineStyle && !ligature && !textAlign && !firstLineIndent
           && !showDecorations && !decorationDensity && (!favoritePackIds || favoritePackIds->isEmpty())
           && !pageSizeMode && !pagePaperPreset && !pageOrientation && !pageMarginTopMm
           && !pageMarginRightMm && !pageMarginBottomMm && !pageMarginLeftMm && !pageWidthMm
           && !pageHeightMm;
}

NoteStyleOverride NoteStyleOverride::copyWith(const Clear& c) const
{
    NoteStyleOverride o = *this;
    if (c.fontFamily) o.fontFamily.reset();
    if (c.fontSize) o.fontSize.reset();
    if (c.lineHeight) o.lineHeight.reset();
    if (c.fontColorHex) o.fontColorHex.reset();
    if (c.paperColorHex) o.paperColorHex.reset();
    if (c.paperStyle) o.paperStyle.reset();
    if (c.lined) o.lined.reset();
    if (c.lineColorHex) o.lineColorHex.reset();
    if (c.lineStyle) o.lineStyle.reset();
    if (c.ligature) o.ligature.reset();
    if (c.textAlign) o.textAlign.reset();
    return o;
}

ordered_json NoteStyleOverride::toJson() const
{
    ordered_json j = ordered_json::object();
    auto s = [&](const char* k, const std::optional<QString>& v) { if (v) j[k] = json::u8(*v); };
    auto d = [&](const char* k, const std::optional<double>& v) { if (v) j[k] = *v; };
    auto b = [&](const char* k, const std::optional<bool>& v) { if (v) j[k] = *v; };
    s("font_family", fontFamily);
    d("font_size", fontSize);
    d("line_height", lineHeight);
    s("font_color", fontColorHex);
    s("paper_color", paperColorHex);
    s("paper_style", paperStyle);
    b("lined", lined);
    s("line_color", lineColorHex);
    s("line_style", lineStyle);
    b("ligature", ligature);
    s("text_align", textAlign);
    b("first_line_indent", firstLineIndent);
    b("show_decorations", showDecorations);
    s("decoration_density", decorationDensity);
    if (favoritePackIds && !favoritePackIds->isEmpty()) {
        ordered_json arr = ordered_json::array();
        for (const auto& id : *favoritePackIds)
            arr.push_back(json::u8(id));
        j["favorite_pack_ids"] = arr;
    }
    s("page_size_mode", pageSizeMode);
    s("page_paper_preset", pagePaperPreset);
    s("page_orientation", pageOrientation);
    d("page_margin_top_mm", pageMarginTopMm);
    d("page_margin_right_mm", pageMarginRightMm);
    d("page_margin_bottom_mm", pageMarginBottomMm);
    d("page_margin_left_mm", pageMarginLeftMm);
    d("page_width_mm", pageWidthMm);
    d("page_height_mm", pageHeightMm);
    return j;
}

namespace {

std::optional<double> clamped(const ordered_json& obj, const char* key, double lo, double hi)
{
    auto v = json::strictNumber(obj, key);
    if (!v)
        return std::nullopt;
    return std::clamp(*v, lo, hi);
}

std::optional<QString> hexColour(const ordered_json& obj, const char* key)
{
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    auto v = json::strictString(obj, key);
    if (v && re.match(*v).hasMatch())
        return v;
    return std::nullopt;
}

std::optional<QString> oneOf(const ordered_json& obj, const char* key, std::initializer_list<const char*> allowed)
{
    auto v = json::strictString(obj, key);
    if (!v)
        return std::nullopt;
    for (const char* a : allowed)
        if (*v == QLatin1String(a))
            return v;
    return std::nullopt;
}

std::optional<QString> lenientString(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string())
        return json::qs(it->get<std::string>());
    return std::nullopt;
}

std::optional<bool> lenientBool(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it != obj.end() && it->is_boolean())
        return it->get<bool>();
    return std::nullopt;
}

} // namespace

std::optional<NoteStyleOverride> NoteStyleOverride::fromJson(const ordered_json& obj)
{
    if (!obj.is_object() || obj.empty())
        return std::nullopt;
    NoteStyleOverride o;
    o.fontFamily = json::strictString(obj, "font_family");
    o.fontSize = clamped(obj, "font_size", 8.0, 72.0);
    o.lineHeight = clamped(obj, "line_height", 1.0, 3.0);
    o.fontColorHex = hexColour(obj, "font_color");
    o.paperColorHex = hexColour(obj, "paper_color");
    o.paperStyle = lenientString(obj, "paper_style");
    o.lined = lenientBool(obj, "lined");
    o.lineColorHex = hexColour(obj, "line_color");
    o.lineStyle = lenientString(obj, "line_style");
    o.ligature = lenientBool(obj, "ligature");
    o.textAlign = lenientString(obj, "text_align");
    o.firstLineIndent = lenientBool(obj, "first_line_indent");
    o.showDecorations = lenientBool(obj, "show_decorations");
    o.decorationDensity = oneOf(obj, "decoration_density", {"unlimited", "normal", "minimal"});
    if (auto it = obj.find("favorite_pack_ids"); it != obj.end() && it->is_array()) {
        QStringList ids;
        for (const auto& el : *it)
            if (el.is_string()) {
                const QString id = json::qs(el.get<std::string>());
                if (!id.trimmed().isEmpty())
                    ids.append(id);
            }
        if (!ids.isEmpty())
            o.favoritePackIds = ids;
    }
    o.pageSizeMode = oneOf(obj, "page_size_mode", {"adaptive", "fixed"});
    o.pagePaperPreset = oneOf(obj, "page_paper_preset", {"A4", "Letter", "Legal", "A5", "Custom"});
    o.pageOrientation = oneOf(obj, "page_orientation", {"portrait", "landscape"});
    o.pageMarginTopMm = clamped(obj, "page_margin_top_mm", 0.0, 100.0);
    o.pageMarginRightMm = clamped(obj, "page_margin_right_mm", 0.0, 100.0);
    o.pageMarginBottomMm = clamped(obj, "page_margin_bottom_mm", 0.0, 100.0);
    o.pageMarginLeftMm = clamped(obj, "page_margin_left_mm", 0.0, 100.0);
    o.pageWidthMm = clamped(obj, "page_width_mm", 10.0, 2000.0);
    o.pageHeightMm = clamped(obj, "page_height_mm", 10.0, 2000.0);
    return o;
}

std::optional<NoteStyleOverride> NoteStyleOverride::diff(const NoteStyleOverride& c, const NoteStyleOverride& b)
{
    NoteStyleOverride o;
    auto eq = [](const auto& x, const auto& y) { return x == y; };
    auto pick = [&](auto field) {
        if (!eq(c.*field, b.*field))
            o.*field = c.*field;
    };
    auto pickD = [&](std::optional<double> NoteStyleOverride::*field) {
        const auto& x = c.*field;
        const auto& y = b.*field;
        const bool same = (!x && !y) || (x && y && std::fabs(*x - *y) < 0.01);
        if (!same)
            o.*field = x;
    };
    pick(&NoteStyleOverride::fontFamily);
    pickD(&NoteStyleOverride::fontSize);
    pickD(&NoteStyleOverride::lineHeight);
    pick(&NoteStyleOverride::fontColorHex);
    pick(&NoteStyleOverride::paperColorHex);
    pick(&NoteStyleOverride::paperStyle);
    pick(&NoteStyleOverride::lined);
    pick(&NoteStyleOverride::lineColorHex);
    pick(&NoteStyleOverride::lineStyle);
    pick(&NoteStyleOverride::ligature);
    pick(&NoteStyleOverride::textAlign);
    pick(&NoteStyleOverride::firstLineIndent);
    pick(&NoteStyleOverride::showDecorations);
    pick(&NoteStyleOverride::decorationDensity);
    pick(&NoteStyleOverride::favoritePackIds);
    pick(&NoteStyleOverride::pageSizeMode);
    pick(&NoteStyleOverride::pagePaperPreset);
    pick(&NoteStyleOverride::pageOrientation);
    pickD(&NoteStyleOverride::pageMarginTopMm);
    pickD(&NoteStyleOverride::pageMarginRightMm);
    pickD(&NoteStyleOverride::pageMarginBottomMm);
    pickD(&NoteStyleOverride::pageMarginLeftMm);
    pickD(&NoteStyleOverride::pageWidthMm);
    pickD(&NoteStyleOverride::pageHeightMm);
    if (o.isEmpty())
        return std::nullopt;
    return o;
}

QString NoteStyleOverride::toCanonicalString() const
{
    QStringList parts;
    auto s = [&](const std::optional<QString>& v) { parts << v.value_or(QString()); };
    auto d = [&](const std::optional<double>& v) { parts << (v ? json::shortestDouble(*v) : QString()); };
    auto b = [&](const std::optional<bool>& v) {
        parts << (v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QString());
    };
    s(fontFamily); d(fontSize); d(lineHeight); s(fontColorHex); s(paperColorHex); s(paperStyle);
    b(lined); s(lineColorHex); s(lineStyle); b(ligature); s(textAlign); b(firstLineIndent);
    b(showDecorations); s(decorationDensity);
    parts << (favoritePackIds ? favoritePackIds->join(u',') : QString());
    s(pageSizeMode); s(pagePaperPreset); s(pageOrientation);
    d(pageMarginTopMm); d(pageMarginRightMm); d(pageMarginBottomMm); d(pageMarginLeftMm);
    d(pageWidthMm); d(pageHeightMm);
    return parts.join(u'|');
}

} // namespace zn

#include "services/tags/tag_style.h"

#include "utils/json_number.h"

#include <array>
#include <cmath>
#include <QHash>

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

const std::array<const char*, 15> kTagSemanticNames = {"neutral", "primary", "secondary", "success", "warning",
                                                       "danger", "info", "work", "personal", "creative",
                                                       "learning", "health", "finance", "travel", "social"};
const std::array<const char*, 6> kTagVariantNames = {"filled", "outlined", "soft", "ghost", "glass", "gradient"};
const std::array<const char*, 3> kTagShapeNames = {"rounded", "capsule", "square"};
const std::array<const char*, 5> kTagIconTypeNames = {"none", "material", "emoji", "custom", "lucide"};

const std::array<std::pair<QRgb, QRgb>, 15> kTagPalette = {{{0xFF4B5563, 0xFF9CA3AF},
                                                            {0xFF2563EB, 0xFF3B82F6},
                                                            {0xFF4B5563, 0xFF9CA3AF},
                                                            {0xFF16A34A, 0xFF22C55E},
                                                            {0xFFD97706, 0xFFFBBF24},
                                                            {0xFFDC2626, 0xFFEF4444},
                                                            {0xFF2563EB, 0xFF3B82F6},
                                                            {0xFF2563EB, 0xFF60A5FA},
                                                            {0xFF7C3AED, 0xFFA78BFA},
                                                            {0xFFDB2777, 0xFFF472B6},
                                                            {0xFF059669, 0xFF34D399},
                                                            {0xFF10B981, 0xFF6EE7B7},
                                                            {0xFF0D9488, 0xFF2DD4BF},
                                                            {0xFFF59E0B, 0xFFFCD34D},
                                                            {0xFFEC4899, 0xFFF9A8D4}}};

template <typename Enum, size_t N>
std::optional<Enum> styleEnumByName(const std::array<const char*, N>& names, const std::string& name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return Enum(i);
    }
    return std::nullopt;
}

// A present, non-null member; throws type_error through get<> when of the wrong type.
const ordered_json* styleMember(const ordered_json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> styleOptString(const ordered_json& obj, const char* key)
{
    const ordered_json* v = styleMember(obj, key);
    if (!v)
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<double> styleOptReal(const ordered_json& obj, const char* key)
{
    const ordered_json* v = styleMember(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw ordered_json::type_error::create(302, std::string("number expected for ") + key, v);
    return v->get<double>();
}

std::optional<qint64> styleOptInt(const ordered_json& obj, const char* key)
{
    const ordered_json* v = styleMember(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        throw ordered_json::type_error::create(302, std::string("integer expected for ") + key, v);
    return jsonWholeNumber(*v);
}

bool styleOptBool(const ordered_json& obj, const char* key, bool fallback)
{
    const ordered_json* v = styleMember(obj, key);
    return v ? v->get<bool>() : fallback;
}

std::optional<SemanticColor> styleOptSemantic(const ordered_json& obj, const char* key)
{
    const ordered_json* v = styleMember(obj, key);
    if (!v)
        return std::nullopt;
    return styleEnumByName<SemanticColor>(kTagSemanticNames, v->get<std::string>()).value_or(SemanticColor::neutral);
}

void stylePutReal(ordered_json& out, const char* key, const std::optional<double>& value)
{
    if (value)
        out[key] = *value;
}

// The coarse cosine the gradient direction is defined with.
double tagApproxCos(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = x - std::trunc(x / 6.28) * 6.28;
    const double a = std::abs(r);
    if (a < 1.57)
        return 1 - a * a / 2;
    return -(1 - (a - 3.14) * (a - 3.14) / 2);
}

} // namespace

ColorPair semanticPalette(SemanticColor color)
{
    const auto& [light, dark] = kTagPalette.at(size_t(color));
    return {QColor::fromRgba(light), QColor::fromRgba(dark)};
}

ordered_json ColorPair::toJson() const
{
    return ordered_json{{"light", formatTagHex(light).toStdString()}, {"dark", formatTagHex(dark).toStdString()}};
}

QString semanticColorName(SemanticColor color) { return QString::fromLatin1(kTagSemanticNames.at(size_t(color))); }
QString pillVariantName(PillVariant variant) { return QString::fromLatin1(kTagVariantNames.at(size_t(variant))); }
QString pillShapeName(PillShape shape) { return QString::fromLatin1(kTagShapeNames.at(size_t(shape))); }

std::optional<QColor> parseTagHex(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    hex = hex.toUpper();
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(value);
}

QString formatTagHex(const QColor& color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

quint32 tagStringHash(const QString& text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= (1u << 30) - 1;
    return h == 0 ? 1 : h;
}

const QStringList& TagIcon::availableIcons()
{
    static const QStringList names = QStringLiteral(
        "work briefcase task check calendar clock alarm target timer event schedule clipboard todo done progress "
        "star flag bookmark pin alert warning info priority verified new trending hot home folder label tag archive "
        "inbox list grid category dashboard palette brush camera music movie design photo video mic draw edit color "
        "image book school science code lightbulb brain idea library quiz article note notebook language history "
        "research health fitness heart meditation food sleep spa run bike water medicine pet money wallet bank "
        "chart savings receipt shopping store gift people person group chat email call share forum family "
        "celebration cake travel car map location explore hotel beach mountain train ship world compass computer "
        "phone cloud link api bug terminal database security wifi bluetooth download upload settings sun moon rain "
        "snow flower tree leaf fire bolt key lock trophy diamond rocket magic puzzle game tools recycle bulb "
        "thumb_up smile sad")
                                         .split(QLatin1Char(' '));
    return names;
}

QString TagIcon::glyphName() const
{
    if (type != TagIconType::material || !value || !availableIcons().contains(*value))
        return {};
    static const QHash<QString, QString> renamed = {
        {"briefcase", "business_center"}, {"task", "task_alt"}, {"check", "check_circle"},
        {"calendar", "calendar_today"}, {"clock", "schedule"}, {"target", "track_changes"},
        {"schedule", "date_range"}, {"clipboard", "assignment"}, {"todo", "checklist"},
        {"done", "done_all"}, {"progress", "pending_actions"}, {"pin", "push_pin"}, {"alert", "error"},
        {"priority", "priority_high"}, {"new", "fiber_new"}, {"trending", "trending_up"}, {"hot", "whatshot"},
        {"tag", "local_offer"}, {"grid", "grid_view"}, {"camera", "camera_alt"}, {"music", "music_note"},
        {"design", "design_services"}, {"video", "videocam"}, {"color", "color_lens"}, {"brain", "psychology"},
        {"idea", "emoji_objects"}, {"library", "local_library"}, {"notebook", "menu_book"},
        {"language", "translate"}, {"heart", "favorite"}, {"compass", "explore"}};
    return renamed.value(*value, *value);
}

ordered_json TagIcon::toJson() const
{
    ordered_json out;
    out["type"] = kTagIconTypeNames.at(size_t(type));
    if (value)
        out["value"] = value->toStdString();
    if (color)
        out["color"] = color->toStdString();
    return out;
}

TagIcon TagIcon::fromJson(const ordered_json& obj)
{
    TagIcon icon;
    if (const ordered_json* t = styleMember(obj, "type"))
        icon.type = styleEnumByName<TagIconType>(kTagIconTypeNames, t->get<std::string>()).value_or(TagIconType::none);
    icon.value = styleOptString(obj, "value");
    icon.color = styleOptString(obj, "color");
    return icon;
}

ordered_json GradientSpec::toJson() const
{
    ordered_json list = ordered_json::array();
    for (const QString& c : colors)
        list.push_back(c.toStdString());
    return ordered_json{{"colors", list}, {"angle", angle}, {"type", type == GradientType::radial ? "radial" : "linear"}};
}

GradientSpec GradientSpec::fromJson(const ordered_json& obj)
{
    GradientSpec spec;
    if (const ordered_json* list = styleMember(obj, "colors")) {
        if (!list->is_array())
            throw ordered_json::type_error::create(302, "list expected for colors", list);
        spec.colors.clear();
        for (const auto& c : *list)
            spec.colors.append(QString::fromStdString(c.get<std::string>()));
    }
    spec.angle = styleOptReal(obj, "angle").value_or(135);
    if (const ordered_json* t = styleMember(obj, "type"))
        spec.type = t->get<std::string>() == "radial" ? GradientType::radial : GradientType::linear;
    return spec;
}

ordered_json DynamicStyle::toJson() const
{
    ordered_json out = ordered_json::object();
    if (timeBased) {
        ordered_json t;
        if (timeBased->urgentWithinHours)
            t["urgent_within_hours"] = *timeBased->urgentWithinHours;
        if (timeBased->urgentColor)
            t["urgent_color"] = semanticColorName(*timeBased->urgentColor).toStdString();
        if (timeBased->overdueColor)
            t["overdue_color"] = semanticColorName(*timeBased->overdueColor).toStdString();
        t["pulse_when_urgent"] = timeBased->pulseWhenUrgent;
        out["time_based"] = t;
    }
    if (stateBased) {
        ordered_json s;
        stylePutReal(s, "completed_opacity", stateBased->completedOpacity);
        s["completed_strikethrough"] = stateBased->completedStrikethrough;
        stylePutReal(s, "archived_opacity", stateBased->archivedOpacity);
        out["state_based"] = s;
    }
    if (hierarchyBased) {
        ordered_json h;
        h["inherit_from_parent"] = hierarchyBased->inheritFromParent;
        stylePutReal(h, "depth_darken_percent", hierarchyBased->depthDarkenPercent);
        h["show_depth_indicator"] = hierarchyBased->showDepthIndicator;
        out["hierarchy_based"] = h;
    }
    return out;
}

DynamicStyle DynamicStyle::fromJson(const ordered_json& obj)
{
    if (!obj.is_object())
        throw ordered_json::type_error::create(302, "object expected for dynamic", &obj);
    DynamicStyle d;
    if (const ordered_json* t = styleMember(obj, "time_based")) {
        TimeBasedStyle s;
        s.urgentWithinHours = styleOptInt(*t, "urgent_within_hours");
        s.urgentColor = styleOptSemantic(*t, "urgent_color");
        s.overdueColor = styleOptSemantic(*t, "overdue_color");
        s.pulseWhenUrgent = styleOptBool(*t, "pulse_when_urgent", false);
        d.timeBased = s;
    }
    if (const ordered_json* t = styleMember(obj, "state_based")) {
        StateBasedStyle s;
        s.completedOpacity = styleOptReal(*t, "completed_opacity");
        s.completedStrikethrough = styleOptBool(*t, "completed_strikethrough", false);
        s.archivedOpacity = styleOptReal(*t, "archived_opacity");
        d.stateBased = s;
    }
    if (const ordered_json* t = styleMember(obj, "hierarchy_based")) {
        HierarchyStyle s;
        s.inheritFromParent = styleOptBool(*t, "inherit_from_parent", true);
        s.depthDarkenPercent = styleOptReal(*t, "depth_darken_percent");
        s.showDepthIndicator = styleOptBool(*t, "show_depth_indicator", false);
        d.hierarchyBased = s;
    }
    return d;
}

TagStyle TagStyle::fromSemantic(SemanticColor color, TagIcon icon)
{
    TagStyle style;
    style.semantic = color;
    style.icon = std::move(icon);
    return style;
}

QColor TagStyle::getPrimaryColor(bool dark) const
{
    if (colorHex)
        return parseTagHex(*colorHex).value_or(QColor::fromRgba(0xFF9E9E9E));
    if (semantic) {
        const ColorPair pair = semanticPalette(*semantic);
        return dark ? pair.dark : pair.light;
    }
    return QColor::fromRgba(dark ? 0xFF9CA3AF : 0xFF4B5563);
}

bool TagStyle::inheritsToChildren() const
{
    return dynamic && dynamic->hierarchyBased && dynamic->hierarchyBased->inheritFromParent;
}

ordered_json TagStyle::toJson() const
{
    ordered_json out = ordered_json::object();
    if (semantic)
        out["semantic"] = semanticColorName(*semantic).toStdString();
    if (colorHex)
        out["color_hex"] = colorHex->toStdString();
    if (bgHex)
        out["bg_hex"] = bgHex->toStdString();
    if (textHex)
        out["text_hex"] = textHex->toStdString();
    out["variant"] = kTagVariantNames.at(size_t(variant));
    if (icon.type != TagIconType::none)
        out["icon"] = icon.toJson();
    if (gradient)
        out["gradient"] = gradient->toJson();
    if (shape != PillShape::rounded)
        out["shape"] = kTagShapeNames.at(size_t(shape));
    stylePutReal(out, "glow_intensity", glowIntensity);
    stylePutReal(out, "border_radius", borderRadius);
    stylePutReal(out, "elevation", elevation);
    stylePutReal(out, "opacity", opacity);
    stylePutReal(out, "border_width", borderWidth);
    stylePutReal(out, "font_scale", fontScale);
    if (fontWeight)
        out["font_weight"] = *fontWeight;
    stylePutReal(out, "letter_spacing", letterSpacing);
    if (dynamic && !dynamic->isEmpty())
        out["dynamic"] = dynamic->toJson();
    if (priority != 0)
        out["priority"] = priority;
    if (accessibilityLabel)
        out["accessibility_label"] = accessibilityLabel->toStdString();
    return out;
}

TagStyle TagStyle::fromJson(const ordered_json& obj)
{
    if (!obj.is_object())
        throw ordered_json::type_error::create(302, "object expected for a tag style", &obj);
    TagStyle s;
    s.semantic = styleOptSemantic(obj, "semantic");
    s.colorHex = styleOptString(obj, "color_hex");
    s.bgHex = styleOptString(obj, "bg_hex");
    s.textHex = styleOptString(obj, "text_hex");
    if (const ordered_json* v = styleMember(obj, "variant"))
        s.variant = styleEnumByName<PillVariant>(kTagVariantNames, v->get<std::string>()).value_or(PillVariant::soft);
    if (const ordered_json* v = styleMember(obj, "icon")) {
        if (!v->is_object())
            throw ordered_json::type_error::create(302, "object expected for icon", v);
        s.icon = TagIcon::fromJson(*v);
    }
    if (const ordered_json* v = styleMember(obj, "gradient")) {
        if (!v->is_object())
            throw ordered_json::type_error::create(302, "object expected for gradient", v);
        s.gradient = GradientSpec::fromJson(*v);
    }
    if (const ordered_json* v = styleMember(obj, "shape"))
        s.shape = styleEnumByName<PillShape>(kTagShapeNames, v->get<std::string>()).value_or(PillShape::rounded);
    s.glowIntensity = styleOptReal(obj, "glow_intensity");
    s.borderRadius = styleOptReal(obj, "border_radius");
    s.elevation = styleOptReal(obj, "elevation");
    s.opacity = styleOptReal(obj, "opacity");
    s.borderWidth = styleOptReal(obj, "border_width");
    s.fontScale = styleOptReal(obj, "font_scale");
    s.fontWeight = styleOptInt(obj, "font_weight");
    s.letterSpacing = styleOptReal(obj, "letter_spacing");
    if (const ordered_json* v = styleMember(obj, "dynamic"))
        s.dynamic = DynamicStyle::fromJson(*v);
    s.priority = styleOptInt(obj, "priority").value_or(0);
    s.accessibilityLabel = styleOptString(obj, "accessibility_label");
    return s;
}

// The gradient end points in alignment coordinates (-1..1 across the box).
std::pair<QPointF, QPointF> gradientAlignmentPoints(double angle)
{
    const double theta = angle * 3.14159 / 180;
    const double c = tagApproxCos(theta);
    const double s = tagApproxCos(theta - 1.57);
    return {QPointF(-c, -s), QPointF(c, s)};
}

} // namespace zn

#include "models/ink_canvas_attrs.h"

#include "utils/json_number.h"

#include <algorithm>
#include <array>

namespace zn {

namespace {

using Json = nlohmann::ordered_json;

const Json* jsonMember(const Json& obj, const char* key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<QString> stringAt(const Json& obj, const char* key)
{
    const Json* v = jsonMember(obj, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<double> numberAt(const Json& obj, const char* key)
{
    const Json* v = jsonMember(obj, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

qint64 wholeAt(const Json& obj, const char* key)
{
    const Json* v = jsonMember(obj, key);
    return v ? jsonWholeNumber(*v).value_or(0) : 0;
}

bool isTrue(const Json& obj, const char* key)
{
    const Json* v = jsonMember(obj, key);
    return v && v->is_boolean() && v->get<bool>();
}

QString readPaperStyle(const Json& obj)
{
    static const std::array<const char*, 8> kPapers = {"blank", "line", "grid", "dotgrid", "cornell", "todo", "cream", "kraft"};
    if (auto p = stringAt(obj, "paper_style"))
        for (const char* known : kPapers)
            if (*p == QLatin1String(known))
                return *p;
    // Older canvases named their background "bg".
    const QString bg = stringAt(obj, "bg").value_or(QString());
    if (bg == QLatin1String("grid") || bg == QLatin1String("blank"))
        return bg;
    if (bg == QLatin1String("lines"))
        return QStringLiteral("line");
    return QStringLiteral("dotgrid");
}

} // namespace

InkLayer InkLayer::fromJson(const Json& json)
{
    InkLayer l;
    l.id = wholeAt(json, "id");
    l.name = stringAt(json, "name").value_or(QStringLiteral("Layer %1").arg(l.id));
    if (const Json* v = jsonMember(json, "visible"); v && v->is_boolean())
        l.visible = v->get<bool>();
    if (auto o = numberAt(json, "opacity"))
        l.opacity = std::clamp(*o, 0.0, 1.0);
    if (const Json* v = jsonMember(json, "locked"); v && v->is_boolean())
        l.locked = v->get<bool>();
    return l;
}

Json InkLayer::toJson() const
{
    Json j = {{"id", id}, {"name", name.toStdString()}, {"visible", visible}};
    if (opacity != 1.0)
        j["opacity"] = opacity;
    if (locked)
        j["locked"] = true;
    return j;
}

InkCanvasAttrs InkCanvasAttrs::fromJson(const Json& json)
{
    InkCanvasAttrs a;
    a.paperStyle = readPaperStyle(json);
    if (auto s = stringAt(json, "line_style"); s && !s->isEmpty())
        a.lineStyle = *s;
    a.lineColorHex = stringAt(json, "line_color").value_or(QString());
    a.lineHeight = numberAt(json, "line_height").value_or(28);
    if (const Json* layers = jsonMember(json, "layers"); layers && layers->is_array())
        for (const Json& l : *layers)
            if (l.is_object())
                a.layers.push_back(InkLayer::fromJson(l));
    if (const Json* decorations = jsonMember(json, "decorations"); decorations && decorations->is_array())
        for (const Json& d : *decorations)
            if (d.is_object())
                a.decorations.push_back(d);
    a.width = numberAt(json, "width").value_or(2000);
    a.height = numberAt(json, "height").value_or(1500);
    a.strokeBlobId = stringAt(json, "stroke_blob_id");
    a.strokeCount = wholeAt(json, "stroke_count");
    a.activeLayerId = wholeAt(json, "active_layer_id");
    a.shapeSnapEnabled = isTrue(json, "shape_snap_enabled");
    a.snapToGrid = isTrue(json, "snap_to_grid");
    a.embedHeight = numberAt(json, "embed_height");
    if (auto s = stringAt(json, "align"); s && (*s == QLatin1String("left") || *s == QLatin1String("right")))
        a.align = *s;
    if (auto s = stringAt(json, "page_mode"); s && (*s == QLatin1String("auto") || *s == QLatin1String("fixed")))
        a.pageMode = *s;
    return a;
}

Json InkCanvasAttrs::toJson() const
{
    Json j = {{"width", width}, {"height", height}, {"paper_style", paperStyle.toStdString()}, {"line_style", lineStyle.toStdString()}};
    if (!lineColorHex.isEmpty())
        j["line_color"] = lineColorHex.toStdString();
    j["line_height"] = lineHeight;
    if (strokeBlobId)
        j["stroke_blob_id"] = strokeBlobId->toStdString();
    j["stroke_count"] = strokeCount;
    j["layer_count"] = layerCount();
    if (!layers.empty()) {
        Json list = Json::array();
        for (const InkLayer& l : layers)
            list.push_back(l.toJson());
        j["layers"] = std::move(list);
    }
    j["active_layer_id"] = activeLayerId;
    if (shapeSnapEnabled)
        j["shape_snap_enabled"] = true;
    if (snapToGrid)
        j["snap_to_grid"] = true;
    if (!decorations.empty())
        j["decorations"] = Json(decorations);
    if (embedHeight)
        j["embed_height"] = *embedHeight;
    if (align != QLatin1String("center"))
        j["align"] = align.toStdString();
    if (pageMode != QLatin1String("fixed"))
        j["page_mode"] = pageMode.toStdString();
    return j;
}

bool InkCanvasAttrs::operator==(const InkCanvasAttrs& o) const
{
    return width == o.width && height == o.height && paperStyle == o.paperStyle && lineStyle == o.lineStyle
        && lineColorHex == o.lineColorHex && lineHeight == o.lineHeight && strokeBlobId == o.strokeBlobId
        && strokeCount == o.strokeCount && layers == o.layers && activeLayerId == o.activeLayerId
        && shapeSnapEnabled == o.shapeSnapEnabled && snapToGrid == o.snapToGrid && decorations == o.decorations
        && embedHeight == o.embedHeight;
}

} // namespace zn

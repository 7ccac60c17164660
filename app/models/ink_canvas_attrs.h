#pragma once
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace zn {

// One layer of a handwriting canvas. Equality covers every field.
struct InkLayer {
    qint64 id = 0;
    QString name;
    bool visible = true;
    double opacity = 1.0;
    bool locked = false;

    // Never fails: a missing or unusable key takes its default ("Layer <id>" for the name,
    // opacity clamped to 0..1).
    static InkLayer fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const InkLayer&) const = default;
};

// The attributes of an ink-canvas block: drawing surface, paper and ruling, the blob that
// holds its ink, layers, snapping, decorations and placement in the note. Stored as the
// block's attrs object. An immutable value.
//
// Decorations are kept as the JSON objects they were stored as: their own record reads them
// where they are shown.
struct InkCanvasAttrs {
    double width = 2000;
    double height = 1500;
    QString paperStyle = QStringLiteral("dotgrid");
    QString lineStyle = QStringLiteral("solid");
    QString lineColorHex; // empty: the paper's own ruling colour
    double lineHeight = 28;
    std::optional<QString> strokeBlobId;
    qint64 strokeCount = 0;
    std::vector<InkLayer> layers; // empty: one implicit layer
    qint64 activeLayerId = 0;
    bool shapeSnapEnabled = false;
    bool snapToGrid = false;
    std::vector<nlohmann::ordered_json> decorations;
    std::optional<double> embedHeight;
    QString align = QStringLiteral("center"); // "left", "center" or "right"
    QString pageMode = QStringLiteral("fixed"); // "fixed" or "auto"

    int layerCount() const { return layers.empty() ? 1 : int(layers.size()); }
    bool isAutoPage() const { return pageMode == QLatin1String("auto"); }

    // Never fails on content: every missing or unusable key takes its default; the older
    // key "bg" stands in for "paper_style".
    static InkCanvasAttrs fromJson(const nlohmann::ordered_json& json);
    // Keys in their fixed order; optional ones only when set or not at their default.
    nlohmann::ordered_json toJson() const;

    // Placement ("align", "pageMode") is not part of the drawing: it does not count.
    bool operator==(const InkCanvasAttrs& other) const;
};

} // namespace zn

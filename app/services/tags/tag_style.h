#pragma once
#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace zn {

enum class SemanticColor { neutral, primary, secondary, success, warning, danger, info, work, personal, creative,
                           learning, health, finance, travel, social };
enum class PillVariant { filled, outlined, soft, ghost, glass, gradient };
enum class PillShape { rounded, capsule, square };
enum class TagIconType { none, material, emoji, custom, lucide };
enum class GradientType { linear, radial };

// The palette entry of a semantic colour: one colour for light themes, one for dark.
struct ColorPair {
    QColor light;
    QColor dark;
    nlohmann::ordered_json toJson() const;
};
ColorPair semanticPalette(SemanticColor color);

QString semanticColorName(SemanticColor color);
QString pillVariantName(PillVariant variant);
QString pillShapeName(PillShape shape);

// "#3b82f6", "3B82F6" and "FF3B82F6" all parse; anything else (three digits, junk) does not.
std::optional<QColor> parseTagHex(const QString& text);
QString formatTagHex(const QColor& color); // "#RRGGBB", alpha dropped

// The program-wide 30-bit string hash: stable across runs and machines, never 0.
quint32 tagStringHash(const QString& text);

struct TagIcon {
    TagIconType type = TagIconType::none;
    std::optional<QString> value; // material icon name or emoji text
    std::optional<QString> color;

    static TagIcon material(const QString& name) { return {TagIconType::material, name, std::nullopt}; }
    static TagIcon emoji(const QString& text) { return {TagIconType::emoji, text, std::nullopt}; }
    // The names of the material icon map, in map order.
    static const QStringList& availableIcons();
    // The glyph name of the icon font for a known material icon; empty otherwise.
    QString glyphName() const;

    nlohmann::ordered_json toJson() const;
    static TagIcon fromJson(const nlohmann::ordered_json& obj);
    bool operator==(const TagIcon&) const = default;
};

struct GradientSpec {
    QStringList colors{QStringLiteral("#808080"), QStringLiteral("#606060")};
    double angle = 135;
    GradientType type = GradientType::linear;

    nlohmann::ordered_json toJson() const;
    static GradientSpec fromJson(const nlohmann::ordered_json& obj);
    bool operator==(const GradientSpec&) const = default;
};

struct TimeBasedStyle {
    std::optional<qint64> urgentWithinHours;
    std::optional<SemanticColor> urgentColor;
    std::optional<SemanticColor> overdueColor;
    bool pulseWhenUrgent = false;
    bool operator==(const TimeBasedStyle&) const = default;
};
struct StateBasedStyle {
    std::optional<double> completedOpacity;
    bool completedStrikethrough = false;
    std::optional<double> archivedOpacity;
    bool operator==(const StateBasedStyle&) const = default;
};
struct HierarchyStyle {
    bool inheritFromParent = true;
    std::optional<double> depthDarkenPercent;
    bool showDepthIndicator = false;
    bool operator==(const HierarchyStyle&) const = default;
};
struct DynamicStyle {
    std::optional<TimeBasedStyle> timeBased;
    std::optional<StateBasedStyle> stateBased;
    std::optional<HierarchyStyle> hierarchyBased;
    bool isEmpty() const { return !timeBased && !stateBased && !hierarchyBased; }
    nlohmann::ordered_json toJson() const;
    static DynamicStyle fromJson(const nlohmann::ordered_json& obj);
    bool operator==(const DynamicStyle&) const = default;
};

// How one tag looks. A value; its JSON form is the one wire form of a tag's look.
// fromJson throws nlohmann::json::type_error for a present value of the wrong JSON type;
// unknown enum names fall back to the defaults.
struct TagStyle {
    std::optional<SemanticColor> semantic;
    std::optional<QString> colorHex;
    std::optional<QString> bgHex;
    std::optional<QString> textHex;
    PillVariant variant = PillVariant::soft;
    TagIcon icon;
    std::optional<GradientSpec> gradient;
    PillShape shape = PillShape::rounded;
    std::optional<double> glowIntensity;
    std::optional<double> borderRadius;
    std::optional<double> elevation;
    std::optional<double> opacity;
    std::optional<double> borderWidth;
    std::optional<double> fontScale;
    std::optional<qint64> fontWeight;
    std::optional<double> letterSpacing;
    std::optional<DynamicStyle> dynamic;
    qint64 priority = 0;
    std::optional<QString> accessibilityLabel;

    static TagStyle fromSemantic(SemanticColor color, TagIcon icon = {});

    // Explicit colour, else the semantic colour, else the neutral grey of the theme.
    QColor getPrimaryColor(bool dark) const;
    bool inheritsToChildren() const;

    nlohmann::ordered_json toJson() const;
    static TagStyle fromJson(const nlohmann::ordered_json& obj);
    bool operator==(const TagStyle&) const = default;
};

// Start and end of a linear gradient at `angle` degrees, in alignment coordinates
// (-1..1 across the box, y downwards).
std::pair<QPointF, QPointF> gradientAlignmentPoints(double angle);

} // namespace zn


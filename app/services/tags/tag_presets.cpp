#include "services/tags/tag_presets.h"

namespace zn {

namespace {

struct TagKeywordGroup {
    QStringList keywords;
    SemanticColor color;
    const char* icon;
};

const QList<TagKeywordGroup>& tagKeywordGroups()
{
    static const QList<TagKeywordGroup> groups = {
        {{"urgent", "critical", "asap", "紧急", "重要"}, SemanticColor::danger, "alert"},
        {{"done", "complete", "finished", "完成", "已完成"}, SemanticColor::success, "check"},
        {{"todo", "pending", "later", "待办", "稍后"}, SemanticColor::warning, "clock"},
        {{"star", "favorite", "starred", "收藏", "星标"}, SemanticColor::warning, "star"},
        {{"work", "job", "office", "business", "工作", "职场"}, SemanticColor::work, "briefcase"},
        {{"personal", "private", "life", "个人", "生活"}, SemanticColor::personal, "person"},
        {{"study", "learn", "course", "book", "学习", "读书", "课程"}, SemanticColor::learning, "book"},
        {{"code", "dev", "programming", "tech", "代码", "开发", "技术"}, SemanticColor::info, "code"},
        {{"health", "fitness", "workout", "gym", "健康", "运动", "健身"}, SemanticColor::health, "fitness"},
        {{"money", "finance", "budget", "invest", "理财", "投资", "财务"}, SemanticColor::finance, "money"},
        {{"travel", "trip", "vacation", "旅行", "出行", "旅游"}, SemanticColor::travel, "travel"},
        {{"idea", "creative", "design", "art", "创意", "设计", "想法"}, SemanticColor::creative, "lightbulb"},
        {{"meeting", "call", "team", "people", "会议", "团队", "协作"}, SemanticColor::social, "people"},
    };
    return groups;
}

TagStyle tagPresetStyle(std::optional<SemanticColor> semantic, PillVariant variant, TagIcon icon,
                        std::optional<double> glow = std::nullopt, QStringList gradient = {})
{
    TagStyle s;
    s.semantic = semantic;
    s.variant = variant;
    s.icon = std::move(icon);
    s.glowIntensity = glow;
    if (!gradient.isEmpty())
        s.gradient = GradientSpec{std::move(gradient), 135, GradientType::linear};
    return s;
}

} // namespace

TagStyle suggestStyleForName(const QString& name)
{
    const QString lower = name.toLower();
    for (const TagKeywordGroup& g : tagKeywordGroups()) {
        for (const QString& k : g.keywords) {
            if (lower.contains(k))
                return TagStyle::fromSemantic(g.color, TagIcon::material(QString::fromLatin1(g.icon)));
        }
    }
    static const SemanticColor kHashed[] = {SemanticColor::info,     SemanticColor::success,  SemanticColor::warning,
                                            SemanticColor::personal, SemanticColor::creative, SemanticColor::learning,
                                            SemanticColor::health,   SemanticColor::finance};
    return TagStyle::fromSemantic(kHashed[tagStringHash(name) % 8]);
}

nlohmann::ordered_json TagStylePreset::toJson() const
{
    return nlohmann::ordered_json{
        {"id", id.toStdString()}, {"name", name.toStdString()}, {"style", style.toJson()}, {"is_built_in", isBuiltIn}};
}

QList<TagStylePreset> builtInTagPresets(bool chinese)
{
    using S = SemanticColor;
    using V = PillVariant;
    auto m = [](const char* n) { return TagIcon::material(QString::fromLatin1(n)); };
    auto e = [](const char* t) { return TagIcon::emoji(QString::fromUtf8(t)); };
    struct Row {
        const char* id;
        const char* en;
        const char* zh;
        TagStyle style;
    };
    const QList<Row> rows = {
        {"work", "Work", "工作", tagPresetStyle(S::work, V::filled, m("work"))},
        {"personal", "Personal", "个人", tagPresetStyle(S::personal, V::soft, m("person"))},
        {"important", "Important", "重要", tagPresetStyle(S::danger, V::filled, m("star"), 0.3)},
        {"archive", "Archive", "归档", tagPresetStyle(S::neutral, V::ghost, m("archive"))},
        {"project", "Project", "项目", tagPresetStyle(S::creative, V::outlined, m("folder"))},
        {"idea", "Idea", "灵感", tagPresetStyle(S::warning, V::soft, m("lightbulb"), 0.2)},
        {"urgent", "Urgent", "紧急", tagPresetStyle(S::danger, V::filled, m("warning"), 0.4)},
        {"completed", "Completed", "已完成", tagPresetStyle(S::success, V::soft, m("check"))},
        {"reading", "Reading", "阅读", tagPresetStyle(S::learning, V::soft, m("book"))},
        {"meeting", "Meeting", "会议", tagPresetStyle(S::work, V::glass, m("event"))},
        {"code", "Code", "代码", tagPresetStyle(S::info, V::outlined, m("code"))},
        {"in_progress", "In Progress", "进行中", tagPresetStyle(S::warning, V::filled, m("progress"))},
        {"ocean", "Ocean", "海洋", tagPresetStyle(std::nullopt, V::gradient, m("explore"), std::nullopt, {"#06B6D4", "#3B82F6"})},
        {"sunset", "Sunset", "日落", tagPresetStyle(std::nullopt, V::gradient, m("sun"), std::nullopt, {"#F59E0B", "#EF4444"})},
        {"forest", "Forest", "森林", tagPresetStyle(std::nullopt, V::gradient, m("leaf"), std::nullopt, {"#10B981", "#059669"})},
        {"aurora", "Aurora", "极光", tagPresetStyle(std::nullopt, V::gradient, m("bolt"), std::nullopt, {"#8B5CF6", "#EC4899"})},
        {"journal", "Journal", "日记", tagPresetStyle(S::warning, V::soft, e("\U0001F4DD"))},
        {"favorite", "Favorite", "收藏", tagPresetStyle(S::creative, V::filled, e("\u2764\uFE0F"), 0.2)},
        {"travel", "Travel", "旅行", tagPresetStyle(S::travel, V::soft, e("\u2708\uFE0F"))},
        {"inspiration", "Inspiration", "灵感板",
         tagPresetStyle(std::nullopt, V::gradient, e("\U0001F4A1"), 0.15, {"#1E3A8A", "#7C3AED"})},
    };
    QList<TagStylePreset> out;
    for (const Row& r : rows)
        out.append({QString::fromLatin1(r.id), QString::fromUtf8(chinese ? r.zh : r.en), r.style, true});
    return out;
}

std::optional<TagStylePreset> builtInTagPreset(const QString& id, bool chinese)
{
    for (const TagStylePreset& p : builtInTagPresets(chinese)) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

} // namespace zn

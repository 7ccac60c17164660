#include "services/tags/rule_based_recommender.h"

#include "services/tags/tag_graph.h"
#include "utils/json_number.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

// The toolkit and language words of the tables: "qt" and "cpp" ("Qt", "Cpp" as tag ids).
struct RuleKeywordRow {
    QStringList keywords;
    QStringList tags;
};

const QList<RuleKeywordRow>& ruleKeywordTable()
{
    static const QList<RuleKeywordRow> rows = {
        {{"qt", "cpp", "react", "javascript", "typescript", "python", "api", "database", "sql"}, {"Tech", "Development"}},
        {{"code"}, {"Tech"}},
        {{"bug", "error", "fix"}, {"Tech", "Debug"}},
        {{"meeting", "project"}, {"Work"}},
        {{"deadline"}, {"Work", "Important"}},
        {{"task", "todo", "client", "review", "report", "会议", "项目", "任务", "客户", "报告", "工作"}, {"Work"}},
        {{"diary", "journal", "thought"}, {"Personal"}},
        {{"idea"}, {"Personal", "Ideas"}},
        {{"dream", "日记"}, {"Personal"}},
        {{"想法"}, {"Personal", "Ideas"}},
        {{"感想", "生活", "个人"}, {"Personal"}},
        {{"study", "learn", "course"}, {"Learning"}},
        {{"book"}, {"Learning", "Reading"}},
        {{"read"}, {"Reading"}},
        {{"note", "学习", "课程", "笔记"}, {"Learning"}},
        {{"阅读", "书"}, {"Reading"}},
        {{"health"}, {"Health"}},
        {{"exercise", "workout"}, {"Health", "Fitness"}},
        {{"diet", "sleep", "健康"}, {"Health"}},
        {{"运动", "锻炼"}, {"Health", "Fitness"}},
        {{"budget", "expense", "income", "investment", "money", "预算", "支出", "收入", "理财"}, {"Finance"}},
        {{"important"}, {"Important"}},
        {{"urgent"}, {"Important", "Urgent"}},
        {{"priority", "重要"}, {"Important"}},
        {{"紧急"}, {"Important", "Urgent"}},
    };
    return rows;
}

struct RuleStructureRow {
    QString pattern;
    QStringList tags;
};

const QList<RuleStructureRow>& ruleStructureTable()
{
    static const QList<RuleStructureRow> rows = {
        {"```(?:cpp|qt)", {"Tech", "Qt"}},
        {"```(?:js|javascript|ts|typescript)", {"Tech", "JavaScript"}},
        {"```(?:py|python)", {"Tech", "Python"}},
        {"```(?:java|kotlin)", {"Tech", "Java"}},
        {"```(?:sql|mysql|postgres)", {"Tech", "Database"}},
        {"```(?:sh|bash|shell|zsh)", {"Tech", "Shell"}},
        {"```(?:html|css|scss)", {"Tech", "Web"}},
        {"```", {"Tech"}},
        {"\\- \\[[ x]\\]", {"Tasks"}},
        {"- \\[x\\]", {"Done"}},
        {"(?:participants|attendees|与会者|参会人|出席)", {"Meeting"}},
        {"(?:agenda|议程)", {"Meeting"}},
        {"(?:action items|待办事项)", {"Meeting", "Tasks"}},
        {"\\[\\[.+?\\]\\]", {"Reference"}},
        {"https?://", {"Reference", "Web"}},
        {"\\$\\$.+?\\$\\$", {"Math", "Learning"}},
        {"\\$[^$]+\\$", {"Math"}},
        {"^#{1,2}\\s+(?:summary|总结|conclusion|结论)", {"Summary"}},
        {"^#{1,2}\\s+(?:todo|待办|tasks|任务)", {"Tasks"}},
        {"^#{1,2}\\s+(?:reference|参考|links|链接)", {"Reference"}},
    };
    return rows;
}

const QHash<QString, QStringList>& ruleStaticCoOccurrence()
{
    static const QHash<QString, QStringList> table = {
        {"Qt", {"Cpp", "Mobile", "UI"}},          {"React", {"JavaScript", "Web", "Frontend"}},
        {"Python", {"Data", "ML"}},               {"API", {"Backend", "Web"}},
        {"Database", {"Backend", "SQL"}},         {"Meeting", {"Work", "Notes"}},
        {"Project", {"Work", "Planning"}},        {"Review", {"Work", "Feedback"}},
        {"Course", {"Learning", "Notes"}},        {"Book", {"Reading", "Notes"}},
        {"Tutorial", {"Learning", "Practice"}},   {"Journal", {"Personal", "Reflection"}},
        {"Ideas", {"Personal", "Creative"}},      {"Goals", {"Personal", "Planning"}},
        {"Health", {"Wellness"}},                 {"Fitness", {"Health", "Exercise"}},
        {"Finance", {"Budget", "Planning"}},
    };
    return table;
}

QString ruleQuoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

ordered_json ruleTextList(const QStringList& list)
{
    ordered_json out = ordered_json::array();
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

TagRecommendation ruleRec(const QString& tagId, double confidence, QStringList reasons, ordered_json evidence)
{
    return {tagId, confidence, QStringLiteral("rule"), std::move(reasons), std::move(evidence), std::nullopt};
}

void ruleKeywords(const QString& text, const QStringList& current, QList<TagRecommendation>& out)
{
    QStringList order;
    QHash<QString, QStringList> matched;
    for (const RuleKeywordRow& row : ruleKeywordTable()) {
        for (const QString& k : row.keywords) {
            if (!RuleBasedRecommender::matchWord(text, k))
                continue;
            for (const QString& tag : row.tags) {
                if (current.contains(tag))
                    continue;
                if (!matched.contains(tag))
                    order.append(tag);
                QStringList& words = matched[tag];
                if (!words.contains(k))
                    words.append(k);
            }
        }
    }
    for (const QString& tag : std::as_const(order)) {
        const QStringList& words = matched[tag];
        QStringList reasons;
        for (const QString& w : words)
            reasons.append(QStringLiteral("Contains keyword ") + ruleQuoted(w));
        out.append(ruleRec(tag, std::clamp(0.5 + 0.1 * double(words.size()), 0.0, 0.95), reasons,
                           ordered_json{{"keywords", ruleTextList(words)}}));
    }
}

void ruleLibrary(const TagGraph& graph, const QString& text, const QStringList& current, qint64 nowMs,
                 QList<TagRecommendation>& out)
{
    const TagInferenceState& inf = graph.inference();
    int made = 0;
    for (const TagNode& n : graph.nodes()) {
        if (current.contains(n.tagId))
            continue;
        if (made >= 5)
            break;
        if (n.name.size() < 2)
            continue;
        std::optional<QString> hit;
        for (const QString& candidate : QStringList{n.name} + n.aliases) {
            if (candidate.size() >= 2 && RuleBasedRecommender::matchWord(text, candidate.toLower())) {
                hit = candidate;
                break;
            }
        }
        if (!hit)
            continue;
        double confidence = 0.65;
        if (inf.totalNotes > 10 && double(inf.tagCounts.value(n.tagId, 0)) / double(inf.totalNotes) > 0.3)
            confidence = 0.45;
        if (n.lastUsedAt && (nowMs - *n.lastUsedAt) / 86400000 <= 7)
            confidence = std::min(0.85, confidence + 0.05);
        out.append(ruleRec(n.tagId, confidence, {QStringLiteral("Tag name ") + ruleQuoted(*hit) + QStringLiteral(" found in content")},
                           ordered_json{{"library_match", hit->toStdString()}, {"tag_id", n.tagId.toStdString()}}));
        ++made;
    }
}

void ruleHierarchy(const TagGraph& graph, const QStringList& current, QList<TagRecommendation>& out)
{
    for (const QString& t : current) {
        // Ancestors along manual parents, breadth first, each once.
        QStringList queue;
        if (const TagNode* n = graph.getNode(t))
            queue = n->parents;
        QSet<QString> seen;
        while (!queue.isEmpty()) {
            const QString a = queue.takeFirst();
            if (seen.contains(a))
                continue;
            seen.insert(a);
            if (!current.contains(a))
                out.append(ruleRec(a, 0.6, {QStringLiteral("Parent of ") + ruleQuoted(t) + QStringLiteral(" tag")},
                                   ordered_json{{"inherited_from", t.toStdString()}, {"relationship", "parent"}}));
            if (const TagNode* an = graph.getNode(a))
                queue.append(an->parents);
        }
        const TagNode* node = graph.getNode(t);
        if (!node)
            continue;
        for (const QString& p : node->parents) {
            for (const QString& c : graph.getChildren(p)) {
                if (c == t || current.contains(c))
                    continue;
                out.append(ruleRec(c, 0.4,
                                   {QStringLiteral("Sibling of ") + ruleQuoted(t) + QStringLiteral(" (under ") + ruleQuoted(p) +
                                    QLatin1Char(')')},
                                   ordered_json{{"sibling_of", t.toStdString()}, {"common_parent", p.toStdString()}}));
            }
        }
    }
}

void ruleStructure(const QString& content, const QStringList& current, QList<TagRecommendation>& out)
{
    QStringList order;
    QHash<QString, QPair<QStringList, int>> scores;
    for (const RuleStructureRow& row : ruleStructureTable()) {
        const QRegularExpression re(row.pattern, QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = re.globalMatch(content); it.hasNext(); it.next())
            ++count;
        if (count == 0)
            continue;
        for (const QString& tag : row.tags) {
            if (current.contains(tag))
                continue;
            if (!scores.contains(tag))
                order.append(tag);
            auto& s = scores[tag];
            s.first.append(row.pattern);
            s.second += count;
        }
    }
    for (const QString& tag : std::as_const(order)) {
        const auto& s = scores[tag];
        QStringList reasons;
        for (const QString& p : s.first)
            reasons.append(QStringLiteral("Document structure: ") + p);
        out.append(ruleRec(tag, std::clamp(0.5 + 0.05 * s.second, 0.0, 0.85), reasons,
                           ordered_json{{"structure_patterns", ruleTextList(s.first)}, {"match_count", s.second}}));
    }
}

void ruleVaultCoOccurrence(const TagGraph& graph, const QStringList& current, QList<TagRecommendation>& out)
{
    const TagInferenceState& inf = graph.inference();
    if (inf.totalNotes < 5)
        return;
    QSet<QString> made;
    for (const QString& a : current) {
        const qint64 countA = inf.tagCounts.value(a, 0);
        if (countA < 2)
            continue;
        for (const QString& key : inf.coCounts.keys()) {
            const QStringList parts = key.split(QStringLiteral("::"));
            if (parts.size() != 2 || (parts[0] != a && parts[1] != a))
                continue;
            const QString b = parts[0] == a ? parts[1] : parts[0];
            const TagNode* bn = graph.getNode(b);
            if (current.contains(b) || made.contains(b) || (bn && !bn->isLive()))
                continue;
            const qint64 co = inf.coCounts.value(key);
            const double p = double(co) / double(countA);
            if (p < 0.2)
                continue;
            made.insert(b);
            out.append(ruleRec(b, std::clamp(0.8 * p, 0.3, 0.85),
                               {QStringLiteral("Often used with ") + ruleQuoted(a) +
                                QStringLiteral(" (%1% co-occurrence)").arg(qint64(p * 100))},
                               ordered_json{{"data_co_occurrence_with", a.toStdString()}, {"p_b_given_a", p},
                                            {"co_count", co}, {"count_a", countA}}));
        }
    }
}

void ruleStaticCo(const QStringList& current, QList<TagRecommendation>& out)
{
    QSet<QString> made;
    for (const QString& t : current) {
        const auto it = ruleStaticCoOccurrence().constFind(t);
        if (it == ruleStaticCoOccurrence().cend())
            continue;
        for (const QString& related : *it) {
            if (current.contains(related) || made.contains(related))
                continue;
            made.insert(related);
            out.append(ruleRec(related, 0.55, {QStringLiteral("Often appears with ") + ruleQuoted(t)},
                               ordered_json{{"static_co_occurrence_with", t.toStdString()}}));
        }
    }
}

} // namespace

bool RuleBasedRecommender::isCjkKeyword(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F);
    });
}

bool RuleBasedRecommender::matchWord(const QString& lowerText, const QString& word)
{
    if (isCjkKeyword(word))
        return lowerText.contains(word);
    // Word characters are ASCII letters, digits and the underscore only.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(word);
    if (it == cache.end()) {
        const QString boundaryBefore = QStringLiteral("(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))");
        it = cache.insert(word, QRegularExpression(boundaryBefore + QRegularExpression::escape(word) + boundaryBefore,
                                                   QRegularExpression::CaseInsensitiveOption));
    }
    return it->match(lowerText).hasMatch();
}

QList<TagRecommendation> RuleBasedRecommender::suggest(const TagGraph& graph, const QString& content,
                                                       const QStringList& currentTagIds, const QString& title, qint64 nowMs)
{
    const QString text = title.toLower() + QLatin1Char(' ') + content.toLower();
    QList<TagRecommendation> all;
    ruleKeywords(text, currentTagIds, all);
    ruleLibrary(graph, text, currentTagIds, nowMs, all);
    ruleHierarchy(graph, currentTagIds, all);
    ruleStructure(content, currentTagIds, all);
    ruleVaultCoOccurrence(graph, currentTagIds, all);
    ruleStaticCo(currentTagIds, all);
    std::stable_sort(all.begin(), all.end(),
                     [](const TagRecommendation& a, const TagRecommendation& b) { return a.confidence > b.confidence; });
    QList<TagRecommendation> out;
    QSet<QString> seen;
    for (const TagRecommendation& r : std::as_const(all)) {
        if (seen.contains(r.tagId) || currentTagIds.contains(r.tagId))
            continue;
        seen.insert(r.tagId);
        out.append(r);
    }
    return out;
}

} // namespace zn

#pragma once
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace zn {

class TagGraph;

// One proposed tag for a note.
struct TagRecommendation {
    QString tagId;
    double confidence = 0;
    QString source; // "rule" here
    QStringList reasons;
    nlohmann::ordered_json evidence = nlohmann::ordered_json::object();
    std::optional<QString> suggestedName;
};

// Recommends tags for a note from local rules only: a keyword table, the vault's own tag
// names and aliases, the tag hierarchy, the note's structure (code fences, task lists,
// links, formulas, headings), the vault's co-occurrence counts and a built-in table of tags
// that go together. The best single entry per tag wins; tags the note has are never
// proposed. Reads the graph only; `nowMs` dates the recent-use bonus.
class RuleBasedRecommender {
public:
    static QString providerId() { return QStringLiteral("rule"); }
    static QList<TagRecommendation> suggest(const TagGraph& graph, const QString& content, const QStringList& currentTagIds,
                                            const QString& title, qint64 nowMs);

    static bool isCjkKeyword(const QString& word);
    static bool matchWord(const QString& lowerText, const QString& word);
};

} // namespace zn

#include "core/home/command_search.h"

#include "core/commands/command_labels.h"
#include "l10n/s.h"

#include <algorithm>

namespace zn {
namespace {

bool startsWord(const QString& t, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar before = t.at(i - 1);
    if (before == u'.' || before == u'_' || before == u' ')
        return true;
    // A caseless character (digit, CJK, symbol) after anything counts as a start too.
    const QChar here = t.at(i);
    return before == before.toLower() && here == here.toUpper();
}

} // namespace

int fuzzyCommandScore(const QString& query, const QString& target)
{
    if (query.isEmpty() || target.isEmpty())
        return 0;
    qsizetype j = 0;
    int score = 0;
    int run = 0;
    bool previousMatched = false;
    for (qsizetype i = 0; i < target.size() && j < query.size(); ++i) {
        if (target.at(i) == query.at(j)) {
            if (previousMatched) {
                run += 5;
                score += 10 + run;
            } else {
                run = 0;
                score += 10;
            }
            if (startsWord(target, i))
                score += 15;
            previousMatched = true;
            ++j;
        } else {
            previousMatched = false;
            run = 0;
        }
    }
    if (j < query.size())
        return 0;
    const int lengthPenalty = static_cast<int>((target.size() - query.size()) / 3);
    return std::max(1, score - lengthPenalty);
}

std::vector<CommandDef> rankCommands(const std::vector<CommandDef>& commands, const QString& query,
                                     const CommandLabelFn& label)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return commands;
    std::vector<std::pair<int, const CommandDef*>> scored;
    for (const CommandDef& def : commands) {
        const QString id = def.id.toLower();
        int best = 0;
        if (id == q) {
            best = 1000;
        } else {
            const int s = fuzzyCommandScore(q, id);
            best = s > 0 ? s + 100 : 0;
        }
        best = std::max(best, fuzzyCommandScore(q, label(def).toLower()));
        for (const QString& keyword : def.keywords) {
            const int s = fuzzyCommandScore(q, keyword.toLower());
            if (s > 0)
                best = std::max(best, s + 50);
        }
        if (best > 0)
            scored.emplace_back(best, &def);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CommandDef> out;
    out.reserve(scored.size());
    for (const auto& entry : scored)
        out.push_back(*entry.second);
    return out;
}

QString commandDisplayLabel(const CommandDef& def)
{
    return commandLabel(S::isZh(), def.labelKey).value_or(def.labelKey);
}

std::optional<QString> getCommandShortcut(const CommandRegistry& registry, const QString& commandId)
{
    return registry.getShortcutText(commandId);
}

QString buildTooltipWithShortcut(const CommandRegistry& registry, const QString& label, const QString& commandId)
{
    const std::optional<QString> shortcut = getCommandShortcut(registry, commandId);
    if (!shortcut || shortcut->isEmpty())
        return label;
    return label + QStringLiteral(" (") + *shortcut + QLatin1Char(')');
}

} // namespace zn

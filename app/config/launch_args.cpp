#include "config/launch_args.h"

#include <nlohmann/json.hpp>

namespace zn {

LaunchPlan parseLaunchArgs(const QStringList& args)
{
    LaunchPlan plan;
    if (args.isEmpty() || args.first() != QLatin1String("multi_window")) {
        plan.rest = args;
        return plan;
    }
    if (args.size() <= 2) {
        plan.problem = QStringLiteral("multi_window needs a window id and a JSON configuration");
        return plan;
    }
    bool ok = false;
    const qint64 id = args.at(1).toLongLong(&ok, 10);
    if (!ok) {
        plan.problem = QStringLiteral("multi_window: the window id \"%1\" is not a number").arg(args.at(1));
        return plan;
    }
    const nlohmann::json cfg = nlohmann::json::parse(args.at(2).toStdString(), nullptr, false);
    if (cfg.is_discarded() || !cfg.is_object()) {
        plan.problem = QStringLiteral("multi_window: the configuration is not a JSON object");
        return plan;
    }
    const auto text = [&](const char* key) -> std::optional<QString> {
        const auto it = cfg.find(key);
        if (it == cfg.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const std::optional<QString> type = text("type");
    LaunchPlan sub;
    sub.windowId = id;
    if (type == QLatin1String("editor") || type == QLatin1String("slides")) {
        const auto noteId = text("note_id");
        const auto notePath = text("note_path");
        if (!noteId || !notePath) {
            plan.problem = QStringLiteral("multi_window: \"note_id\" and \"note_path\" must be texts");
            return plan;
        }
        sub.kind = *type == QLatin1String("editor") ? LaunchPlan::Kind::editor : LaunchPlan::Kind::slides;
        sub.noteId = *noteId;
        sub.notePath = *notePath;
        if (sub.kind == LaunchPlan::Kind::slides) {
            const auto it = cfg.find("borderless");
            sub.borderless = it != cfg.end() && it->is_boolean() && it->get<bool>();
        }
        return sub;
    }
    if (type == QLatin1String("user_guide")) {
        sub.kind = LaunchPlan::Kind::userGuide;
        sub.locale = text("locale");
        return sub;
    }
    plan.problem = QStringLiteral("multi_window: unknown window type");
    return plan;
}

} // namespace zn

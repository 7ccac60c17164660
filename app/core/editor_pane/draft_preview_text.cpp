#include "core/editor_pane/draft_preview_text.h"

#include "utils/log_categories.h"

#include <QStringList>

#include <algorithm>

#include <unordered_map>

namespace zn {

namespace {

using nlohmann::ordered_json;

QString previewLineOf(const ordered_json& block)
{
    if (!block.is_object())
        return {};
    const std::string type = block.value("type", std::string());
    const ordered_json empty = ordered_json::object();
    const auto content = block.find("content");
    const ordered_json& c = content != block.end() && content->is_object() ? *content : empty;
    const auto attrsIt = block.find("attrs");
    const ordered_json& attrs = attrsIt != block.end() && attrsIt->is_object() ? *attrsIt : empty;
    QString text = QString::fromStdString(c.value("text", std::string()));
    if (type == "heading") {
        const auto level = attrs.value("level", ordered_json(1));
        const int n = level.is_number_integer() ? std::clamp(level.get<int>(), 1, 6) : 1;
        return QString(n, QLatin1Char('#')) + QLatin1Char(' ') + text;
    }
    if (type == "todo_item")
        return (attrs.value("checked", false) ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + text;
    if (type == "list_item")
        return QStringLiteral("• ") + text;
    if (type == "blockquote")
        return QStringLiteral("> ") + text;
    if (type == "hr")
        return QStringLiteral("———");
    if (type == "raw")
        return QString::fromStdString(c.value("raw", std::string()));
    return text;
}

} // namespace

QString draftPreviewText(const ordered_json& draft)
{
    try {
        const auto doc = draft.find("doc");
        if (doc == draft.end() || !doc->is_object())
            return {};
        const auto root = doc->find("root");
        const auto blocks = doc->find("blocks");
        if (root == doc->end() || !root->is_array() || blocks == doc->end() || !blocks->is_object())
            return {};
        std::unordered_map<std::string_view, const ordered_json*> byId;
        byId.reserve(blocks->size());
        for (auto it = blocks->begin(); it != blocks->end(); ++it)
            byId.try_emplace(std::string_view(it.key()), &it.value());
        QStringList lines;
        for (const auto& id : *root) {
            const auto it = id.is_string() ? byId.find(id.get_ref<const std::string&>()) : byId.end();
            if (it != byId.end())
                lines << previewLineOf(*it->second);
        }
        return lines.join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        qCDebug(lcEditor) << "preview of a draft failed:" << e.what();
        return {};
    }
}

} // namespace zn

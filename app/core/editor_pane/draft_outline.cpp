#include "core/editor_pane/draft_outline.h"

#include "utils/log_categories.h"

#include <algorithm>

namespace zn {

namespace {

using nlohmann::ordered_json;

struct BlockView {
    QString type;
    QString text;
    const ordered_json* attrs = nullptr;
};

std::optional<BlockView> blockAt(const ordered_json& blocks, const ordered_json& id)
{
    if (!id.is_string())
        return std::nullopt;
    const auto it = blocks.find(id.get<std::string>());
    if (it == blocks.end() || !it->is_object())
        return std::nullopt;
    const auto type = it->find("type");
    const auto content = it->find("content");
    if (type == it->end() || !type->is_string() || content == it->end() || !content->is_object())
        return std::nullopt;
    BlockView v;
    v.type = QString::fromStdString(type->get<std::string>());
    const auto text = content->find("text");
    if (text != content->end() && text->is_string())
        v.text = QString::fromStdString(text->get<std::string>()).trimmed();
    const auto attrs = it->find("attrs");
    if (attrs != it->end() && attrs->is_object())
        v.attrs = &*attrs;
    return v;
}

std::optional<qint64> intAttr(const ordered_json* attrs, const char* key)
{
    if (!attrs)
        return std::nullopt;
    const auto it = attrs->find(key);
    if (it == attrs->end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

DraftOutline deriveTitleAndOutlineFromBlocksDraftMap(const ordered_json& draft)
{
    try {
        if (!draft.is_object() || draft.value("payload_kind", ordered_json()) != "blocks_v1_sub")
            return {};
        const auto doc = draft.find("doc");
        if (doc == draft.end() || !doc->is_object())
            return {};
        const auto root = doc->find("root");
        const auto blocks = doc->find("blocks");
        if (root == doc->end() || !root->is_array() || blocks == doc->end() || !blocks->is_object())
            return {};
        DraftOutline out;
        int offset = 0;
        for (const auto& id : *root) {
            const auto b = blockAt(*blocks, id);
            if (!b || b->text.isEmpty())
                continue;
            if (b->type == QLatin1String("heading")) {
                const int level = int(std::clamp<qint64>(intAttr(b->attrs, "level").value_or(1), 1, 6));
                out.headings.append({level, b->text, offset});
                offset += level + 1 + int(b->text.size()) + 1;
                if (out.title.isEmpty())
                    out.title = b->text;
            } else if (b->type == QLatin1String("todo_item")) {
                bool done = false;
                if (b->attrs) {
                    const auto c = b->attrs->find("checked");
                    done = c != b->attrs->end() && c->is_boolean() && c->get<bool>();
                }
                out.tasks.append({b->text, done, int(intAttr(b->attrs, "indent").value_or(0))});
            }
        }
        if (out.title.isEmpty())
            for (const auto& id : *root)
                if (const auto b = blockAt(*blocks, id); b && !b->text.isEmpty()
                    && (b->type == QLatin1String("paragraph") || b->type == QLatin1String("todo_item")
                        || b->type == QLatin1String("list_item"))) {
                    out.title = b->text;
                    break;
                }
        return out;
    } catch (const std::exception& e) {
        qCDebug(lcEditor) << "outline of a draft failed:" << e.what();
        return {};
    }
}

} // namespace zn

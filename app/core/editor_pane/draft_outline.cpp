#include "core/editor_pane/draft_outline.h"

#include "utils/log_categories.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace zn {

namespace {

using nlohmann::ordered_json;

// The parts of a block the outline reads; the text is decoded only when it is needed.
struct OutlineBlockView {
    std::string_view type;
    const std::string* text = nullptr;
    const ordered_json* attrs = nullptr;

    QString trimmedText() const { return text ? QString::fromStdString(*text).trimmed() : QString(); }
};

std::optional<OutlineBlockView> outlineBlockView(const ordered_json* b)
{
    if (!b || !b->is_object())
        return std::nullopt;
    const auto type = b->find("type");
    const auto content = b->find("content");
    if (type == b->end() || !type->is_string() || content == b->end() || !content->is_object())
        return std::nullopt;
    OutlineBlockView v;
    v.type = type->get_ref<const std::string&>();
    const auto text = content->find("text");
    if (text != content->end() && text->is_string())
        v.text = &text->get_ref<const std::string&>();
    const auto attrs = b->find("attrs");
    if (attrs != b->end() && attrs->is_object())
        v.attrs = &*attrs;
    return v;
}

std::optional<qint64> outlineIntAttr(const ordered_json* attrs, const char* key)
{
    if (!attrs)
        return std::nullopt;
    const auto it = attrs->find(key);
    if (it == attrs->end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

DraftOutline deriveTitleAndOutlineFromBlocks(const std::vector<const ordered_json*>& blocks)
{
    try {
        DraftOutline out;
        int offset = 0;
        for (const ordered_json* block : blocks) {
            const auto b = outlineBlockView(block);
            if (!b || (b->type != "heading" && b->type != "todo_item"))
                continue;
            const QString text = b->trimmedText();
            if (text.isEmpty())
                continue;
            if (b->type == "heading") {
                const int level = int(std::clamp<qint64>(outlineIntAttr(b->attrs, "level").value_or(1), 1, 6));
                out.headings.append({level, text, offset});
                offset += level + 1 + int(text.size()) + 1;
                if (out.title.isEmpty())
                    out.title = text;
            } else {
                bool done = false;
                if (b->attrs) {
                    const auto c = b->attrs->find("checked");
                    done = c != b->attrs->end() && c->is_boolean() && c->get<bool>();
                }
                out.tasks.append({text, done, int(outlineIntAttr(b->attrs, "indent").value_or(0))});
            }
        }
        if (out.title.isEmpty())
            for (const ordered_json* block : blocks) {
                const auto b = outlineBlockView(block);
                if (!b || (b->type != "paragraph" && b->type != "todo_item" && b->type != "list_item"))
                    continue;
                if (QString text = b->trimmedText(); !text.isEmpty()) {
                    out.title = std::move(text);
                    break;
                }
            }
        return out;
    } catch (const std::exception& e) {
        qCDebug(lcEditor) << "outline of a draft failed:" << e.what();
        return {};
    }
}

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
        // One index of the blocks: looking each id up in the object would be quadratic.
        std::unordered_map<std::string_view, const ordered_json*> byId;
        byId.reserve(blocks->size());
        for (auto it = blocks->begin(); it != blocks->end(); ++it)
            byId.try_emplace(std::string_view(it.key()), &it.value());
        std::vector<const ordered_json*> inOrder;
        inOrder.reserve(root->size());
        for (const auto& id : *root) {
            const auto it = id.is_string() ? byId.find(id.get_ref<const std::string&>()) : byId.end();
            inOrder.push_back(it == byId.end() ? nullptr : it->second);
        }
        return deriveTitleAndOutlineFromBlocks(inOrder);
    } catch (const std::exception& e) {
        qCDebug(lcEditor) << "outline of a draft failed:" << e.what();
        return {};
    }
}

} // namespace zn

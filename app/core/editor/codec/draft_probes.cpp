#include "core/editor/codec/draft_probes.h"

#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/text_style_helpers.h"

#include <QStringList>

namespace zn {

namespace {

std::optional<OrderedJson> parseObject(const std::string& json)
{
    OrderedJson v = OrderedJson::parse(json, nullptr, false);
    if (v.is_discarded() || !v.is_object())
        return std::nullopt;
    return v;
}

bool isKind(const OrderedJson& draft, const char* kind)
{
    const auto it = draft.find("payload_kind");
    return it != draft.end() && it->is_string() && it->get<std::string>() == kind;
}

const OrderedJson* blocksOf(const OrderedJson& draft)
{
    const auto doc = draft.find("doc");
    if (doc == draft.end() || !doc->is_object())
        return nullptr;
    const auto blocks = doc->find("blocks");
    return blocks != doc->end() && blocks->is_object() ? &*blocks : nullptr;
}

// The body lines: after a front matter closed within 200 lines, else from the first
// non-blank line.
QStringList bodyLines(const QString& markdown)
{
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && kxTrim(lines[first]).isEmpty())
        ++first;
    if (first == lines.size())
        return {};
    if (kxTrim(lines[first]) == QLatin1String("---"))
        for (qsizetype i = first + 1; i < lines.size() && i <= first + 200; ++i)
            if (kxTrim(lines[i]) == QLatin1String("---"))
                return lines.mid(i + 1);
    return lines.mid(first);
}

} // namespace

bool isBlocksV1SubDraft(const std::optional<std::string>& json)
{
    if (!json || json->empty())
        return false;
    const auto v = parseObject(*json);
    return v && isKind(*v, "blocks_v1_sub");
}

bool hasStructuredBlocksInDraft(const std::optional<std::string>& json)
{
    if (!isBlocksV1SubDraft(json))
        return false;
    const auto v = parseObject(*json);
    const OrderedJson* blocks = v ? blocksOf(*v) : nullptr;
    if (!blocks)
        return false;
    for (const auto& [id, block] : blocks->items()) {
        if (!block.is_object())
            continue;
        const auto type = block.find("type");
        if (type != block.end() && type->is_string() && type->get<std::string>() != "raw")
            return true;
    }
    return false;
}

std::optional<QString> extractMarkdownFromDraftMap(const OrderedJson& draft)
{
    if (!draft.is_object())
        return std::nullopt;
    if (isKind(draft, "markdown_cache")) {
        const auto md = draft.find("markdown");
        return md != draft.end() && md->is_string() ? std::optional<QString>(fromStd(md->get<std::string>())) : std::nullopt;
    }
    if (!isKind(draft, "blocks_v1_sub"))
        return std::nullopt;
    const OrderedJson* blocks = blocksOf(draft);
    if (!blocks)
        return std::nullopt;
    for (const auto& [id, block] : blocks->items()) {
        if (!block.is_object())
            continue;
        const auto type = block.find("type");
        const auto content = block.find("content");
        if (type == block.end() || *type != "raw" || content == block.end() || !content->is_object())
            continue;
        const auto kind = content->find("raw_kind");
        const auto raw = content->find("raw");
        if (kind != content->end() && *kind == "markdown" && raw != content->end() && raw->is_string())
            return fromStd(raw->get<std::string>());
    }
    return std::nullopt;
}

std::optional<QString> extractMarkdownFromDraftJson(const std::string& json)
{
    const auto v = parseObject(json);
    return v ? extractMarkdownFromDraftMap(*v) : std::nullopt;
}

bool mdHasHrOutsideFrontYaml(const QString& markdown)
{
    if (markdown.isEmpty())
        return false;
    for (const QString& line : bodyLines(markdown)) {
        const QString t = kxTrim(QString(line).remove(QChar(kZeroWidthSpace)));
        if (!t.isEmpty() && hrRe().match(t).hasMatch())
            return true;
    }
    return false;
}

bool mdHasCollapsibleOutsideFrontYaml(const QString& markdown)
{
    if (markdown.isEmpty())
        return false;
    for (const QString& line : bodyLines(markdown)) {
        int k = 0;
        while (k < line.size() && isKxWhiteSpace(line[k]))
            ++k;
        if (QStringView(line).mid(k).startsWith(QLatin1String("<details")))
            return true;
    }
    return false;
}

} // namespace zn

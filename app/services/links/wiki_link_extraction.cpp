#include "services/links/wiki_link_extraction.h"

#include "models/json_read.h"

#include <QHash>
#include <QRegularExpression>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString lowerOf(const std::string& s)
{
    return QString::fromStdString(s).toLower();
}

const ojson* memberOfKind(const ojson& obj, const char* key, bool (ojson::*is)() const noexcept, const char* what)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    if (!((*it).*is)())
        throw JsonTypeError(std::string(key) + " must be " + what);
    return &*it;
}

// Lenient: a canvas that does not read adds nothing.
void addCanvasLinks(const ojson& canvas, QSet<QString>& out)
{
    auto nodes = canvas.find("nodes");
    if (nodes == canvas.end() || !nodes->is_array())
        return;
    QHash<QString, const ojson*> byId;
    for (const ojson& node : *nodes) {
        if (!node.is_object())
            continue;
        auto id = node.find("id");
        if (id != node.end() && id->is_string())
            byId.insert(QString::fromStdString(id->get<std::string>()), &node);
        auto type = node.find("type");
        auto title = node.find("target_title");
        if (type != node.end() && *type == "note_ref" && title != node.end() && title->is_string() &&
            !title->get<std::string>().empty())
            out.insert(lowerOf(title->get<std::string>()));
    }
    // Older boards name the ends "from_node" / "to_node".
    auto refTitle = [&](const ojson& edge, const char* key, const char* olderKey) -> std::optional<QString> {
        auto end = edge.find(key);
        if (end == edge.end())
            end = edge.find(olderKey);
        if (end == edge.end() || !end->is_string())
            return std::nullopt;
        const ojson* node = byId.value(QString::fromStdString(end->get<std::string>()));
        if (!node)
            return std::nullopt;
        auto type = node->find("type");
        auto title = node->find("target_title");
        if (type == node->end() || *type != "note_ref" || title == node->end() || !title->is_string())
            return std::nullopt;
        return lowerOf(title->get<std::string>());
    };
    auto edges = canvas.find("edges");
    if (edges == canvas.end() || !edges->is_array())
        return;
    for (const ojson& edge : *edges) {
        if (!edge.is_object())
            continue;
        const auto from = refTitle(edge, "from", "from_node");
        const auto to = refTitle(edge, "to", "to_node");
        if (from && to) {
            out.insert(*from);
            out.insert(*to);
        }
    }
}

} // namespace

QSet<QString> extractOutgoingLinks(const QString& text)
{
    static const QRegularExpression wiki(QStringLiteral("\\[\\[([^\\]\\n]+?)\\]\\]"));
    QSet<QString> out;
    auto it = wiki.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString target = m.captured(1);
        const qsizetype bar = target.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            target = target.left(bar);
        target = target.trimmed();
        if (!target.isEmpty())
            out.insert(target.toLower());
    }
    return out;
}

QSet<QString> extractOutgoingLinksFromPrimaryJson(const ojson& primary)
{
    QSet<QString> out;
    if (!primary.is_object())
        return out;
    const ojson* doc = memberOfKind(primary, "doc", &ojson::is_object, "an object");
    if (!doc)
        return out;
    const ojson* blocks = memberOfKind(*doc, "blocks", &ojson::is_object, "an object");
    if (!blocks)
        return out;
    for (const ojson& block : *blocks) {
        if (!block.is_object())
            continue;
        const ojson* content = memberOfKind(block, "content", &ojson::is_object, "an object");
        if (!content)
            continue;
        const ojson* spans = memberOfKind(*content, "spans", &ojson::is_array, "a list");
        if (!spans) {
            const ojson* type = memberOfKind(block, "type", &ojson::is_string, "a string");
            const ojson* canvas = memberOfKind(*content, "canvas_data", &ojson::is_object, "an object");
            if (type && *type == "canvas" && canvas)
                addCanvasLinks(*canvas, out);
            continue;
        }
        for (const ojson& span : *spans) {
            if (!span.is_object())
                continue;
            const ojson* kind = memberOfKind(span, "kind", &ojson::is_string, "a string");
            if (!kind)
                kind = memberOfKind(span, "type", &ojson::is_string, "a string");
            if (!kind || (*kind != "wiki" && *kind != "wikilink"))
                continue;
            const ojson* data = memberOfKind(span, "data", &ojson::is_object, "an object");
            if (!data)
                continue;
            const ojson* target = memberOfKind(*data, "target", &ojson::is_string, "a string");
            if (target && !target->get<std::string>().empty())
                out.insert(lowerOf(target->get<std::string>()));
        }
    }
    return out;
}

} // namespace zn

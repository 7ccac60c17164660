#include "services/derived/derived_builders.h"

#include "utils/json_number.h"

#include <QSet>

#include <algorithm>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& what)
{
    throw DerivedIndexFormatError("note derivation: " + what);
}

const ojson* member(const ojson& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> textAt(const ojson& object, const char* key)
{
    const ojson* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(v->get<std::string>());
}

// Lenient: only a text counts, anything else is skipped.
QString textIfString(const ojson& object, const char* key)
{
    const ojson* v = member(object, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

const ojson& objectOrEmpty(const ojson* v)
{
    static const ojson kEmpty = ojson::object();
    return v && v->is_object() ? *v : kEmpty;
}

// The block's "text", or the "text" of its "content".
std::optional<QString> blockText(const ojson& block)
{
    if (auto t = textAt(block, "text"))
        return t;
    if (const ojson* c = member(block, "content"); c && c->is_object())
        return textAt(*c, "text");
    return std::nullopt;
}

void line(QString& out, const QString& text)
{
    if (!text.isEmpty()) {
        out += text;
        out += QLatin1Char('\n');
    }
}

void rowText(QString& out, const ojson& table)
{
    const ojson* rows = member(table, "rows");
    if (!rows || !rows->is_array())
        return;
    for (const ojson& row : *rows) {
        const ojson* cells = member(row, "cells");
        if (!cells || !cells->is_array())
            continue;
        for (const ojson& cell : *cells) {
            const QString t = textIfString(cell, "text");
            if (!t.isEmpty())
                out += t + QLatin1Char(' ');
        }
    }
}

void gridText(QString& out, const ojson& table)
{
    const ojson* cells = member(table, "cells");
    if (!cells || !cells->is_array())
        return;
    for (const ojson& row : *cells) {
        if (!row.is_array())
            continue;
        for (const ojson& cell : row) {
            const QString t = textIfString(cell, "text");
            if (!t.isEmpty())
                out += t + QLatin1Char(' ');
        }
        out += QLatin1Char('\n');
    }
}

void deckText(QString& out, const ojson& deck)
{
    // A deck of the wrong shape contributes nothing; the rest of the note is indexed.
    const ojson* slides = member(deck, "slides");
    if (slides && !slides->is_array())
        return;
    QString buf;
    try {
        line(buf, textAt(deck, "title").value_or(QString()));
        line(buf, textAt(deck, "subtitle").value_or(QString()));
        if (slides) {
            for (const ojson& slide : *slides) {
                if (!slide.is_object())
                    continue;
                line(buf, textAt(slide, "title").value_or(QString()));
                line(buf, textAt(slide, "subtitle").value_or(QString()));
                if (const ojson* bullets = member(slide, "bullets"); bullets && bullets->is_array())
                    for (const ojson& b : *bullets)
                        line(buf, b.is_string() ? QString::fromStdString(b.get<std::string>()) : textIfString(b, "text"));
                line(buf, textAt(slide, "body").value_or(QString()));
                const ojson& emphasis = objectOrEmpty(member(slide, "emphasis"));
                line(buf, textAt(emphasis, "value").value_or(QString()));
                line(buf, textAt(emphasis, "label").value_or(QString()));
                line(buf, textAt(objectOrEmpty(member(slide, "media")), "caption").value_or(QString()));
                line(buf, textAt(slide, "speaker_notes").value_or(QString()));
                const ojson* rows = member(objectOrEmpty(member(slide, "table")), "rows");
                if (rows && rows->is_array()) {
                    for (const ojson& row : *rows) {
                        if (!row.is_array())
                            continue;
                        for (const ojson& cell : row)
                            if (cell.is_string() && !cell.get<std::string>().empty())
                                buf += QString::fromStdString(cell.get<std::string>()) + QLatin1Char(' ');
                        buf += QLatin1Char('\n');
                    }
                }
            }
        }
    } catch (const DerivedIndexFormatError&) {
        return; // an unreadable deck adds no text
    }
    out += buf;
}

struct CanvasNode {
    QString id;
    QString type;
    QString text;
    QString label;
    QString targetTitle;
    bool hasTargetTitle = false;
    QString targetNoteId;
};

struct CanvasEdge {
    QString id;
    QString from;
    QString to;
    std::optional<QString> label;
};

// Never fails: an element of the wrong shape is skipped.
void readCanvas(const ojson& data, std::vector<CanvasNode>& nodes, std::vector<CanvasEdge>& edges)
{
    if (const ojson* list = member(data, "nodes"); list && list->is_array()) {
        for (const ojson& n : *list) {
            if (!n.is_object())
                continue;
            CanvasNode node;
            node.id = textIfString(n, "id");
            node.type = textIfString(n, "type");
            node.text = textIfString(n, "text");
            node.label = textIfString(n, "label");
            node.hasTargetTitle = member(n, "target_title") && n["target_title"].is_string();
            node.targetTitle = textIfString(n, "target_title");
            node.targetNoteId = textIfString(n, "target_note_id");
            nodes.push_back(node);
        }
    }
    if (const ojson* list = member(data, "edges"); list && list->is_array()) {
        for (const ojson& e : *list) {
            if (!e.is_object())
                continue;
            CanvasEdge edge;
            edge.id = textIfString(e, "id");
            edge.from = member(e, "from") ? textIfString(e, "from") : textIfString(e, "from_node");
            edge.to = member(e, "to") ? textIfString(e, "to") : textIfString(e, "to_node");
            if (const ojson* l = member(e, "label"); l && l->is_string())
                edge.label = QString::fromStdString(l->get<std::string>());
            edges.push_back(edge);
        }
    }
}

void appendPlainText(QString& out, const ojson& blocks);

void appendBlockText(QString& out, const ojson& block)
{
    const QString type = textIfString(block, "type");
    const ojson& content = objectOrEmpty(member(block, "content"));
    const ojson& attrs = objectOrEmpty(member(block, "attrs"));
    if (type == u"hr" || type == u"image" || type == u"asset")
        return;
    if (type == u"canvas") {
        if (const ojson* data = member(content, "canvas_data"); data && data->is_object()) {
            std::vector<CanvasNode> nodes;
            std::vector<CanvasEdge> edges;
            readCanvas(*data, nodes, edges);
            for (const CanvasNode& n : nodes) {
                line(out, n.text);
                line(out, n.label);
                line(out, n.targetTitle);
            }
            for (const CanvasEdge& e : edges)
                line(out, e.label.value_or(QString()));
        }
        return;
    }
    if (type == u"collapsible") {
        for (const char* part : {"title", "body"})
            if (const ojson* p = member(content, part); p && p->is_object())
                line(out, textIfString(*p, "text"));
        return;
    }
    if (type == u"deck") {
        if (const ojson* deck = member(content, "deck_data"); deck && deck->is_object())
            deckText(out, *deck);
        return;
    }
    if (type == u"raw") {
        line(out, textIfString(content, "raw"));
        return;
    }
    const std::optional<QString> text = blockText(block);
    line(out, text.value_or(QString()));
    if ((type == u"code" || type == u"code_block") && !text)
        line(out, textAt(attrs, "code").value_or(QString()));
    if (type == u"math_block") {
        auto latex = textAt(content, "latex");
        line(out, latex ? *latex : textAt(attrs, "latex").value_or(QString()));
    }
    if (type == u"table") {
        rowText(out, attrs);
        if (member(block, "content")) {
            rowText(out, content);
            gridText(out, content);
        }
    }
    if (const ojson* children = member(block, "children"); children && children->is_array()) {
        QString inner;
        appendPlainText(inner, *children);
        out += inner.trimmed();
        out += QLatin1Char('\n');
    }
}

void appendPlainText(QString& out, const ojson& blocks)
{
    for (const ojson& block : blocks)
        if (block.is_object())
            appendBlockText(out, block);
}

void appendHeadings(QStringList& out, const ojson& blocks)
{
    for (const ojson& block : blocks) {
        if (!block.is_object())
            continue;
        const QString type = textIfString(block, "type");
        if (type.startsWith(QLatin1String("header")) || type == u"heading") {
            const QString t = blockText(block).value_or(QString());
            if (!t.isEmpty())
                out.append(t);
        }
        if (const ojson* children = member(block, "children"); children && children->is_array())
            appendHeadings(out, *children);
    }
}

template <typename Entry, typename KeyOf>
void removeNote(OrderedMap<std::vector<Entry>>& map, const QString& noteId, KeyOf)
{
    for (auto& item : map)
        std::erase_if(item.second, [&noteId](const Entry& e) { return e.noteId == noteId; });
    map.removeIf([](const auto& item) { return item.second.empty(); });
}

template <typename Entry, typename KeyOf>
void appendEntries(OrderedMap<std::vector<Entry>>& map, const std::vector<Entry>& entries, KeyOf keyOf)
{
    for (const Entry& e : entries)
        map[keyOf(e)].push_back(e);
}

const auto tagKey = [](const TagIndexEntry& e) { return e.tagId; };
const auto resourceKey = [](const ResourceIndexEntry& e) { return e.resourceId; };
const auto backlinkKey = [](const BacklinkIndexEntry& e) { return e.targetNoteId; };

} // namespace

ojson SearchResult::toJson() const
{
    ojson out = ojson::object();
    out["note_id"] = noteId.toStdString();
    out["title"] = title.toStdString();
    if (snippet)
        out["snippet"] = snippet->toStdString();
    out["score"] = score;
    out["title_match"] = titleMatch;
    out["content_match"] = contentMatch;
    return out;
}

NoteDerivationInput NoteDerivationInput::fromNoteJson(const QString& noteId, const ojson& note, qint64 nowMs)
{
    NoteDerivationInput in;
    in.noteId = noteId;
    const ojson* meta = member(note, "meta");
    if (meta && !meta->is_object())
        fail("\"meta\" is not an object");
    const ojson& m = objectOrEmpty(meta);
    if (const ojson* u = member(m, "updated_at")) {
        const std::optional<qint64> whole = jsonWholeNumber(*u);
        if (!whole)
            fail("\"updated_at\" is not a number");
        in.updatedAt = *whole;
    } else {
        in.updatedAt = nowMs;
    }
    in.title = textAt(m, "title").value_or(QStringLiteral("Untitled"));
    const ojson* blocks = member(objectOrEmpty(member(note, "doc")), "blocks");
    if (blocks && blocks->is_array()) {
        in.blocks = *blocks;
    } else if (blocks && blocks->is_object()) {
        for (const auto& b : blocks->items())
            in.blocks.push_back(b.value());
    }
    for (auto [key, field] : {std::pair{"refs", &in.refs}, {"resources", &in.resources}, {"tags", &in.tags}}) {
        const ojson* v = member(note, key);
        if (v && !v->is_object())
            fail(std::string("\"") + key + "\" is not an object");
        if (v)
            *field = *v;
    }
    return in;
}

// ---- search ----

namespace SearchIndexBuilder {

QString extractPlainText(const ojson& blocks)
{
    QString out;
    if (blocks.is_array())
        appendPlainText(out, blocks);
    return out.trimmed();
}

std::optional<QStringList> extractHeadings(const ojson& blocks)
{
    QStringList out;
    if (blocks.is_array())
        appendHeadings(out, blocks);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString extractSnippet(const QString& text, const QString& lowerQuery)
{
    const int at = int(text.toLower().indexOf(lowerQuery));
    if (at < 0)
        return QString();
    constexpr int kContext = 50;
    const int start = std::max(0, at - kContext);
    const int end = std::min(int(text.size()), at + int(lowerQuery.size()) + kContext);
    QString window = text.mid(start, end - start);
    if (start > 0)
        window.prepend(QStringLiteral("..."));
    if (end < text.size())
        window.append(QStringLiteral("..."));
    return window.simplified();
}

SearchIndexEntry buildForNote(const NoteDerivationInput& note)
{
    SearchIndexEntry e;
    e.noteId = note.noteId;
    e.updatedAt = note.updatedAt;
    e.title = note.title;
    e.plainText = extractPlainText(note.blocks);
    e.headings = extractHeadings(note.blocks);
    return e;
}

void updateNoteInIndex(SearchMap& map, const NoteDerivationInput& note)
{
    map.insertOrReplace(note.noteId, buildForNote(note));
}

SearchMap buildFull(const std::vector<NoteDerivationInput>& notes)
{
    SearchMap map;
    for (const auto& note : notes)
        map.insertOrReplace(note.noteId, buildForNote(note));
    return map;
}

std::vector<SearchResult> search(const SearchMap& map, const QString& query, int limit)
{
    std::vector<SearchResult> hits;
    if (query.isEmpty() || limit <= 0)
        return hits;
    const QString lower = query.toLower();
    // Case-insensitive find needs no lower-cased copy of every text per keystroke.
    for (const auto& [id, entry] : map) {
        const bool titleMatch = entry.title.contains(lower, Qt::CaseInsensitive);
        const bool contentMatch = entry.plainText.contains(lower, Qt::CaseInsensitive);
        if (!titleMatch && !contentMatch)
            continue;
        SearchResult r;
        r.noteId = id;
        r.title = entry.title;
        r.titleMatch = titleMatch;
        r.contentMatch = contentMatch;
        r.score = (titleMatch ? 10 : 0) + (contentMatch ? 1 : 0);
        if (titleMatch && entry.title.size() == lower.size() && entry.title.toLower() == lower)
            r.score += 20;
        hits.push_back(std::move(r));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchResult& a, const SearchResult& b) {
        return a.score > b.score;
    });
    if (int(hits.size()) > limit)
        hits.resize(size_t(limit));
    // Snippets only for the hits that are returned.
    for (SearchResult& r : hits)
        if (r.contentMatch)
            r.snippet = extractSnippet(map.find(r.noteId)->plainText, lower);
    return hits;
}

} // namespace SearchIndexBuilder

// ---- tags ----

namespace TagIndexBuilder {

std::vector<TagIndexEntry> buildForNote(const NoteDerivationInput& note)
{
    std::vector<TagIndexEntry> assigned;
    std::vector<TagIndexEntry> legacy;
    if (const ojson* list = member(note.tags, "assignments"); list && list->is_array()) {
        for (const ojson& a : *list) {
            if (!a.is_object())
                continue;
            TagIndexEntry e;
            e.noteId = note.noteId;
            e.updatedAt = note.updatedAt;
            e.tagId = textAt(a, "tag_id").value_or(QString());
            if (e.tagId.isEmpty())
                continue;
            const QString kind = textAt(a, "kind").value_or(QStringLiteral("static"));
            bool confirmed = true;
            if (const ojson* c = member(a, "confirmed")) {
                if (!c->is_boolean())
                    fail("\"confirmed\" is not a boolean");
                confirmed = c->get<bool>();
            }
            if (const ojson* c = member(a, "confidence")) {
                if (!c->is_number())
                    fail("\"confidence\" is not a number");
                e.confidence = c->get<double>();
            }
            e.isStatic = kind == u"static" || confirmed;
            assigned.push_back(e);
        }
    }
    if (!assigned.empty())
        return assigned;
    if (const ojson* list = member(note.tags, "tag_ids"); list && list->is_array()) {
        for (const ojson& t : *list) {
            if (!t.is_string() || t.get<std::string>().empty())
                continue;
            TagIndexEntry e;
            e.noteId = note.noteId;
            e.updatedAt = note.updatedAt;
            e.tagId = QString::fromStdString(t.get<std::string>());
            legacy.push_back(e);
        }
    }
    return legacy;
}

void removeNoteFromIndex(TagMap& map, const QString& noteId) { removeNote(map, noteId, tagKey); }

void updateNoteInIndex(TagMap& map, const NoteDerivationInput& note)
{
    removeNoteFromIndex(map, note.noteId);
    appendEntries(map, buildForNote(note), tagKey);
}

TagMap buildFull(const std::vector<NoteDerivationInput>& notes)
{
    TagMap map;
    for (const auto& note : notes)
        appendEntries(map, buildForNote(note), tagKey);
    return map;
}

} // namespace TagIndexBuilder

// ---- resources ----

namespace ResourceIndexBuilder {

std::vector<ResourceIndexEntry> buildForNote(const NoteDerivationInput& note)
{
    std::vector<ResourceIndexEntry> out;
    QSet<QString> seen;
    auto add = [&](const QString& id, const QString& type, std::optional<QString> block) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        out.push_back(ResourceIndexEntry{note.noteId, note.updatedAt, id, type, std::move(block)});
    };
    for (const ojson& block : note.blocks) {
        if (!block.is_object())
            continue;
        const QString type = textIfString(block, "type");
        if (type != u"image" && type != u"file")
            continue;
        if (auto rid = textAt(objectOrEmpty(member(block, "attrs")), "resource_id"))
            add(*rid, type, textAt(block, "id"));
    }
    for (auto [key, type] : {std::pair{"images", "image"}, {"files", "file"}}) {
        if (const ojson* declared = member(note.resources, key); declared && declared->is_object())
            for (const auto& item : declared->items())
                add(QString::fromStdString(item.key()), QString::fromLatin1(type), std::nullopt);
    }
    return out;
}

void removeNoteFromIndex(ResourceMap& map, const QString& noteId) { removeNote(map, noteId, resourceKey); }

void updateNoteInIndex(ResourceMap& map, const NoteDerivationInput& note)
{
    removeNoteFromIndex(map, note.noteId);
    appendEntries(map, buildForNote(note), resourceKey);
}

ResourceMap buildFull(const std::vector<NoteDerivationInput>& notes)
{
    ResourceMap map;
    for (const auto& note : notes)
        appendEntries(map, buildForNote(note), resourceKey);
    return map;
}

} // namespace ResourceIndexBuilder

// ---- links ----

namespace BacklinksBuilder {

std::vector<BacklinkIndexEntry> buildForNote(const NoteDerivationInput& note)
{
    std::vector<BacklinkIndexEntry> out;
    const ojson* declared = member(note.refs, "declared");
    if (!declared || !declared->is_object())
        return out;
    for (const auto& item : declared->items()) {
        const ojson& value = objectOrEmpty(&item.value());
        const ojson& target = objectOrEmpty(member(value, "target"));
        BacklinkIndexEntry e;
        e.noteId = note.noteId;
        e.updatedAt = note.updatedAt;
        e.targetNoteId = textAt(target, "note_id").value_or(QString());
        if (e.targetNoteId.isEmpty())
            continue;
        e.targetBlockId = textAt(target, "block_id");
        e.refId = QString::fromStdString(item.key());
        e.context = textAt(value, "context");
        out.push_back(std::move(e));
    }
    return out;
}

void removeNoteFromIndex(BacklinkMap& map, const QString& noteId) { removeNote(map, noteId, backlinkKey); }

void updateNoteInIndex(BacklinkMap& map, const NoteDerivationInput& note)
{
    removeNoteFromIndex(map, note.noteId);
    appendEntries(map, buildForNote(note), backlinkKey);
}

BacklinkMap buildFull(const std::vector<NoteDerivationInput>& notes)
{
    BacklinkMap map;
    for (const auto& note : notes)
        appendEntries(map, buildForNote(note), backlinkKey);
    return map;
}

void appendCanvasEdgeBacklinks(BacklinkMap& map, const QString& noteId, qint64 updatedAt, const ojson& note)
{
    const ojson* blocks = member(objectOrEmpty(member(note, "doc")), "blocks");
    if (!blocks || !blocks->is_object())
        return;
    for (const auto& item : blocks->items()) {
        const ojson& block = item.value();
        if (!block.is_object() || textIfString(block, "type") != u"canvas")
            continue;
        const ojson* data = member(objectOrEmpty(member(block, "content")), "canvas_data");
        if (!data || !data->is_object())
            continue;
        std::vector<CanvasNode> nodes;
        std::vector<CanvasEdge> edges;
        readCanvas(*data, nodes, edges);
        QHash<QString, CanvasNode> byId;
        for (const CanvasNode& n : nodes)
            byId.insert(n.id, n);
        auto isCard = [](const CanvasNode& n) { return n.type == u"note_ref" && !n.targetNoteId.isEmpty(); };
        auto titleOf = [](const CanvasNode& n) { return n.hasTargetTitle ? n.targetTitle : n.targetNoteId; };
        for (const CanvasNode& n : nodes) {
            if (!isCard(n))
                continue;
            BacklinkIndexEntry e{noteId, updatedAt, n.targetNoteId, std::nullopt, QStringLiteral("canvas_") + n.id,
                                 std::nullopt};
            if (n.hasTargetTitle)
                e.context = n.targetTitle;
            map[e.targetNoteId].push_back(e);
        }
        for (const CanvasEdge& edge : edges) {
            auto from = byId.constFind(edge.from);
            auto to = byId.constFind(edge.to);
            if (from == byId.constEnd() || to == byId.constEnd() || !isCard(*from) || !isCard(*to))
                continue;
            BacklinkIndexEntry e{noteId, updatedAt, to->targetNoteId, std::nullopt,
                                 QStringLiteral("canvas_edge_") + edge.id, std::nullopt};
            e.context = edge.label ? *edge.label : titleOf(*from) + QStringLiteral(" → ") + titleOf(*to);
            map[e.targetNoteId].push_back(e);
        }
    }
}

} // namespace BacklinksBuilder

void deriveNoteInto(DerivedIndex& index, const NoteDerivationInput& input, const ojson& note)
{
    BacklinksBuilder::updateNoteInIndex(index.backlinks, input);
    BacklinksBuilder::appendCanvasEdgeBacklinks(index.backlinks, input.noteId, input.updatedAt, note);
    index.dropOutgoing();
    ResourceIndexBuilder::updateNoteInIndex(index.resources, input);
    TagIndexBuilder::updateNoteInIndex(index.tags, input);
    SearchIndexBuilder::updateNoteInIndex(index.search, input);
}

void removeNoteFrom(DerivedIndex& index, const QString& noteId)
{
    BacklinksBuilder::removeNoteFromIndex(index.backlinks, noteId);
    ResourceIndexBuilder::removeNoteFromIndex(index.resources, noteId);
    TagIndexBuilder::removeNoteFromIndex(index.tags, noteId);
    index.search.remove(noteId);
    index.dropOutgoing();
}

} // namespace zn

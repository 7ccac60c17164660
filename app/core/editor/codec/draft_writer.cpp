#include "core/editor/codec/draft_writer.h"

#include "core/editor/codec/draft_text_spans.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/list_task_registries.h"

#include <QDateTime>
#include <QSet>
#include <QRegularExpression>
#include <QUrl>

#include <typeinfo>

namespace zn {

namespace {

// White space as the editor's patterns read it (ECMAScript \s).
const QString kWs = QStringLiteral("[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
                                   "\\x{202f}\\x{205f}\\x{3000}\\x{feff}]");

template <typename T>
const T* exactly(const DocumentNode& n)
{
    return typeid(n) == typeid(T) ? static_cast<const T*>(&n) : nullptr;
}

bool blockTypeIs(const NodeMetadata& md, const char* id)
{
    if (auto a = md.attribution(node_keys::blockType))
        return a->id() == QLatin1String(id);
    return md.string(node_keys::blockType) == QLatin1String(id);
}

bool kxBlockTypeIs(const NodeMetadata& md, const char* id)
{
    return md.string(node_keys::kxBlockType) == QLatin1String(id);
}

bool hasNamedSpan(const AttributedText& t, const char* id, int from = 0, int to = INT_MAX)
{
    for (const auto& s : t.spans().spans())
        if (s.end >= from && s.start <= to && isNamedAttr(*s.attribution, QLatin1String(id)))
            return true;
    return false;
}

OrderedJson block(const QString& id, const char* type)
{
    OrderedJson b = OrderedJson::object();
    b["id"] = toStd(id);
    b["type"] = type;
    return b;
}

void putAlign(OrderedJson& attrs, const NodeMetadata& md)
{
    const QVariant a = md.value(node_keys::textAlign);
    if (a.typeId() == QMetaType::QString && a.toString() != QLatin1String("left"))
        attrs["align"] = toStd(a.toString());
}

void putReminder(OrderedJson& attrs, const QString& id, const ListTaskRegistries& registries)
{
    if (auto r = registries.taskReminder(id)) {
        if (r->dueDateMs)
            attrs["dueDateMs"] = *r->dueDateMs;
        if (r->reminderMinutesBefore)
            attrs["reminderMinutesBefore"] = *r->reminderMinutesBefore;
    }
}

// id, type, content, attrs (attrs only when given and, if optional, not empty).
OrderedJson contentFirst(const QString& id, const char* type, OrderedJson content,
                         std::optional<OrderedJson> attrs, bool attrsOnlyWhenNotEmpty = false)
{
    OrderedJson b = block(id, type);
    b["content"] = std::move(content);
    if (attrs && !(attrsOnlyWhenNotEmpty && attrs->empty()))
        b["attrs"] = std::move(*attrs);
    return b;
}

OrderedJson attrsFirst(const QString& id, const char* type, OrderedJson attrs, OrderedJson content)
{
    OrderedJson b = block(id, type);
    b["attrs"] = std::move(attrs);
    b["content"] = std::move(content);
    return b;
}

QString percentDecode(const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); }

OrderedJson serializeParagraph(const ParagraphNode& p, const ListTaskRegistries& registries)
{
    const QString& id = p.id();
    const NodeMetadata& md = p.metadata();
    const AttributedText& text = p.text();
    const QString& raw = text.toPlainText();
    auto visible = [&] { return paragraphToVisibleTextAndSpans(text); };
    auto whole = [&] { return draftAttributedTextToTextAndSpans(text).toJson(); };

    // Heading.
    std::optional<int> level = detectHeadingLevelFromAttr(text);
    if (!level)
        if (auto n = variantToInteger(md.value(node_keys::kxHeadingLevel)))
            level = int(*n);
    if (level) {
        OrderedJson attrs = OrderedJson::object();
        attrs["level"] = *level;
        putAlign(attrs, md);
        return attrsFirst(id, "heading", std::move(attrs), visible().toJson());
    }

    // Lines marked as tasks or list items by attributions.
    if (!raw.isEmpty()) {
        const bool checked = hasNamedSpan(text, "todo_checked");
        if (checked || hasNamedSpan(text, "todo_unchecked")) {
            OrderedJson attrs = OrderedJson::object();
            attrs["indent"] = "";
            attrs["checked"] = checked;
            putReminder(attrs, id, registries);
            return attrsFirst(id, "todo_item", std::move(attrs), visible().toJson());
        }
        if (hasNamedSpan(text, "list_ul"))
            return attrsFirst(id, "list_item", {{"list_type", "unordered"}, {"indent", ""}}, visible().toJson());
        if (hasNamedSpan(text, "list_ol"))
            return attrsFirst(id, "list_item", {{"list_type", "ordered"}, {"number", 1}, {"indent", ""}},
                              visible().toJson());
    }

    // Lines that begin with a typed task box, bullet or number.
    static const QRegularExpression todoRe(QStringLiteral("^(%1*)(\\x{2610}|\\x{2611})%1+").arg(kWs));
    static const QRegularExpression bulletRe(QStringLiteral("^(%1*)\\x{2022}%1+").arg(kWs));
    static const QRegularExpression numberRe(QStringLiteral("^(%1*)([0-9]+)\\)%1+").arg(kWs));
    if (!raw.isEmpty()) {
        if (auto m = todoRe.match(raw); m.hasMatch()) {
            const QString indent = m.captured(1);
            const auto v = visible();
            auto c = draftStripPrefixAndShiftSpans(int(indent.size()) + 2, v.spans, v.text);
            OrderedJson attrs = OrderedJson::object();
            attrs["indent"] = toStd(indent);
            attrs["checked"] = m.captured(2) == QChar(0x2611);
            return attrsFirst(id, "todo_item", std::move(attrs), c.toJson());
        }
        if (auto m = bulletRe.match(raw); m.hasMatch()) {
            const QString indent = m.captured(1);
            const auto v = visible();
            auto c = draftStripPrefixAndShiftSpans(int(indent.size()) + 2, v.spans, v.text);
            return attrsFirst(id, "list_item", {{"list_type", "unordered"}, {"indent", toStd(indent)}}, c.toJson());
        }
        if (auto m = numberRe.match(raw); m.hasMatch()) {
            const QString indent = m.captured(1);
            bool ok = false;
            int number = m.captured(2).toInt(&ok);
            if (!ok)
                number = 1;
            // The prefix is measured on the digits as typed ("01) " is four characters).
            const auto v = visible();
            auto c = draftStripPrefixAndShiftSpans(int(indent.size() + m.captured(2).size()) + 2, v.spans, v.text);
            OrderedJson attrs = OrderedJson::object();
            attrs["list_type"] = "ordered";
            attrs["number"] = number;
            attrs["indent"] = toStd(indent);
            return attrsFirst(id, "list_item", std::move(attrs), c.toJson());
        }
    }

    // Code block.
    {
        const bool marked = blockTypeIs(md, "code_block") || kxBlockTypeIs(md, "code_block");
        std::optional<DraftContent> v;
        bool isCode = marked;
        if (!isCode) {
            v = visible();
            isCode = !v->text.isEmpty() && hasNamedSpan(text, "code_block", 0, int(v->text.size()) - 1);
        }
        if (isCode) {
            if (!v)
                v = visible();
            OrderedJson content = OrderedJson::object();
            content["text"] = v->text == QString(QChar(kZeroWidthSpace)) ? std::string() : toStd(v->text);
            content["spans"] = OrderedJson::array();
            OrderedJson attrs = OrderedJson::object();
            const QString lang = kxTrim(md.string(QStringLiteral("language")));
            if (!lang.isEmpty())
                attrs["language"] = toStd(lang);
            return contentFirst(id, "code_block", std::move(content), std::move(attrs));
        }
    }

    if (blockTypeIs(md, "asset_block") || kxBlockTypeIs(md, "asset")) {
        OrderedJson attrs = OrderedJson::object();
        attrs["resource_id"] = toStd(md.string(QStringLiteral("resource_id")));
        attrs["mime"] = toStd(md.string(QStringLiteral("mime")));
        if (auto n = variantToInteger(md.value(QStringLiteral("size_bytes"))))
            attrs["size_bytes"] = *n;
        return contentFirst(id, "asset", whole(), std::move(attrs));
    }
    if (blockTypeIs(md, "math_block") || kxBlockTypeIs(md, "math_block"))
        return contentFirst(id, "math_block", whole(), OrderedJson::object());
    if (blockTypeIs(md, "diagram") || kxBlockTypeIs(md, "diagram")) {
        OrderedJson attrs = OrderedJson::object();
        const QVariant lang = md.value(QStringLiteral("diagramLanguage"));
        attrs["language"] = lang.typeId() == QMetaType::QString ? toStd(lang.toString()) : std::string("mermaid");
        if (auto options = variantJsonObject(md.value(QStringLiteral("diagramOptions"))))
            attrs["options"] = std::move(*options);
        const QVariant width = md.value(QStringLiteral("diagramWidth"));
        if (variantIsNumber(width))
            attrs["displayWidth"] = variantToJson(width);
        const QVariant renderWidth = md.value(QStringLiteral("diagramRenderWidth"));
        if (variantIsNumber(renderWidth))
            attrs["renderWidth"] = variantToJson(renderWidth);
        const QVariant align = md.value(QStringLiteral("diagramAlign"));
        if (align.typeId() == QMetaType::QString && align.toString() != QLatin1String("center"))
            attrs["align"] = toStd(align.toString());
        return contentFirst(id, "diagram", whole(), std::move(attrs));
    }
    if (blockTypeIs(md, "ref_block") || kxBlockTypeIs(md, "ref_block")) {
        OrderedJson attrs = OrderedJson::object();
        for (const char* key : {"ref_id", "ref_mode", "target_note_id", "target_block_id", "ref_preview", "target_title"}) {
            const QVariant v = md.value(QString::fromLatin1(key));
            if (v.typeId() == QMetaType::QString)
                attrs[key] = toStd(v.toString());
        }
        return contentFirst(id, "ref_block", whole(), std::move(attrs));
    }
    if (kxBlockTypeIs(md, "canvas") || kxBlockTypeIs(md, "deck")) {
        const bool canvas = kxBlockTypeIs(md, "canvas");
        OrderedJson content = OrderedJson::object();
        if (auto data = variantJsonObject(md.value(canvas ? QStringLiteral("canvasData") : QStringLiteral("deckData"))))
            content[canvas ? "canvas_data" : "deck_data"] = std::move(*data);
        return contentFirst(id, canvas ? "canvas" : "deck", std::move(content), std::nullopt);
    }
    if (kxBlockTypeIs(md, "ink_canvas")) {
        OrderedJson attrs = variantJsonObject(md.value(QStringLiteral("kxInkCanvasAttrs"))).value_or(OrderedJson::object());
        return contentFirst(id, "ink_canvas", OrderedJson::object(), std::move(attrs));
    }
    if (kxBlockTypeIs(md, "image_caption"))
        return contentFirst(id, "image_caption", whole(),
                            OrderedJson{{"for_node_id", toStd(md.string(QStringLiteral("_captionFor")))}});
    {
        const QString r = raw == QString(QChar(kZeroWidthSpace)) ? QString() : raw;
        if (kxBlockTypeIs(md, "hr") || (!r.isEmpty() && text.hasAttributionAt(0, namedAttr(QStringLiteral("hr_line")))))
            return contentFirst(id, "hr", OrderedJson::object(), OrderedJson::object());
    }
    if (blockTypeIs(md, "blockquote")) {
        OrderedJson attrs = OrderedJson::object();
        putAlign(attrs, md);
        return contentFirst(id, "blockquote", visible().toJson(), std::move(attrs), true);
    }
    {
        const QString target = md.string(QStringLiteral("embedTarget"));
        if (!target.isEmpty())
            return attrsFirst(id, "embed", {{"target", toStd(target)}}, OrderedJson::object());
    }
    OrderedJson attrs = OrderedJson::object();
    putAlign(attrs, md);
    return contentFirst(id, "paragraph", visible().toJson(), std::move(attrs), true);
}

OrderedJson serializeTable(const KXTableNode& t)
{
    const int rows = t.rowCount();
    const int cols = t.colCount();
    OrderedJson cells = OrderedJson::array();
    for (int r = 0; r < rows; ++r) {
        OrderedJson row = OrderedJson::array();
        for (int c = 0; c < cols; ++c) {
            OrderedJson cell = draftAttributedTextToTextAndSpans(t.cellAt(r, c)).toJson();
            if (auto img = t.cellImageAt(r, c); img && !img->isEmpty()) {
                cell["type"] = "asset";
                cell["resource_id"] = toStd(*img);
            }
            row.push_back(std::move(cell));
        }
        cells.push_back(std::move(row));
    }
    OrderedJson content = OrderedJson::object();
    content["rows"] = rows;
    content["cols"] = cols;
    content["cells"] = std::move(cells);
    OrderedJson attrs = OrderedJson::object();
    const NodeMetadata& md = t.metadata();
    for (const char* key : {"columnWidths", "rowHeights", "mergedCells"}) {
        const QVariant v = md.value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull())
            attrs[key] = variantToJson(v);
    }
    for (const auto& [key, value] : md.entries()) {
        if (key == QLatin1String("blockType") || key == QLatin1String("columnWidths")
            || key == QLatin1String("rowHeights") || key == QLatin1String("mergedCells"))
            continue;
        attrs[toStd(key)] = variantToJson(value);
    }
    return contentFirst(t.id(), "table", std::move(content), std::move(attrs), true);
}

OrderedJson serializeImage(const ImageNode& img)
{
    const QString& url = img.imageUrl();
    QString resourceId;
    if (url.startsWith(QLatin1String("att://")))
        resourceId = percentDecode(url.mid(6));
    else if (url.startsWith(QLatin1String("attachment://")))
        resourceId = percentDecode(url.mid(13));
    else
        resourceId = img.metadata().string(QStringLiteral("resource_id"));
    OrderedJson content = OrderedJson::object();
    if (!resourceId.isEmpty())
        content["resource_id"] = toStd(resourceId);
    content["url"] = toStd(url);
    content["alt"] = toStd(img.altText());
    OrderedJson attrs = OrderedJson::object();
    for (const char* key : {"width", "align"}) {
        const QVariant v = img.metadata().value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull())
            attrs[key] = variantToJson(v);
    }
    return contentFirst(img.id(), "image", std::move(content), std::move(attrs));
}

size_t textHash(const AttributedText& t) { return hashCombine(qHash(t.toPlainText()), DraftWriter::attrTextSpansHash(t)); }

size_t metadataHash(const NodeMetadata& md)
{
    size_t h = 0x3e7a;
    for (const auto& [key, value] : md.entries())
        h = hashCombine(hashCombine(h, qHash(key)), variantHash(value));
    return h;
}

size_t registryHash(const QString& id, const ListTaskRegistries& registries)
{
    size_t h = 0x77;
    if (auto r = registries.taskReminder(id))
        h = hashCombine(hashCombine(h, r->dueDateMs ? qHash(*r->dueDateMs) + 1 : 0),
                        r->reminderMinutesBefore ? qHash(*r->reminderMinutesBefore) + 1 : 0);
    if (auto n = registries.listStartNumber(id))
        h = hashCombine(h, qHash(*n) + 2);
    return h;
}

// JSON string of an id, as written in "root" and "blocks".
std::string jsonString(const QString& s) { return OrderedJson(toStd(s)).dump(); }

} // namespace

OrderedJson DraftPayload::docMap() const
{
    OrderedJson root = OrderedJson::array();
    OrderedJson blocksObj = OrderedJson::object();
    // The object's own insert searches its members one by one; appending directly keeps a
    // large draft linear. A repeated id keeps its first place and takes the later block.
    auto& members = static_cast<OrderedJson::object_t::Container&>(blocksObj.get_ref<OrderedJson::object_t&>());
    members.reserve(blocks.size());
    root.get_ref<OrderedJson::array_t&>().reserve(blocks.size());
    std::unordered_map<std::string, size_t> seen;
    seen.reserve(blocks.size());
    for (int i = 0; i < this->root.size(); ++i) {
        std::string id = toStd(this->root[i]);
        root.push_back(id);
        const OrderedJson& b = *blocks[size_t(i)];
        const auto [at, added] = seen.try_emplace(id, members.size());
        if (added)
            members.emplace_back(std::move(id), b);
        else
            members[at->second].second = b;
    }
    return OrderedJson{{"root", std::move(root)}, {"blocks", std::move(blocksObj)}};
}

OrderedJson DraftPayload::map() const
{
    OrderedJson m = OrderedJson::object();
    m["format"] = draft_format::format;
    m["schema_version"] = draft_format::schemaVersion;
    m["payload_kind"] = draft_format::payloadKind;
    m["updated_at"] = updatedAt;
    m["doc"] = docMap();
    return m;
}

std::string_view DraftPayload::docJson() const
{
    // The members before "doc" are fixed words and a number, so the first match is the key.
    static constexpr std::string_view key = R"(,"doc":)";
    const size_t at = json.find(key);
    if (at == std::string::npos || json.empty() || json.back() != '}')
        return {};
    const size_t from = at + key.size();
    return std::string_view(json).substr(from, json.size() - 1 - from);
}

DraftWriter::DraftWriter(ClockMs nowMs) : _nowMs(std::move(nowMs))
{
    if (!_nowMs)
        _nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void DraftWriter::reset()
{
    _cache.clear();
    _previousIds.clear();
    _lastDraftHash = 0;
}

QStringList DraftWriter::cachedIds() const
{
    QStringList out;
    for (const auto& [id, e] : _cache)
        out.append(id);
    return out;
}

std::optional<OrderedJson> DraftWriter::serializeNodeToBlock(const DocumentNode& node, const ListTaskRegistries& registries)
{
    if (isVirtualNodeId(node.id()))
        return std::nullopt;
    if (auto t = exactly<KXTableNode>(node))
        return serializeTable(*t);
    if (auto c = exactly<KXCollapsibleBlockNode>(node)) {
        OrderedJson content = OrderedJson::object();
        content["title"] = draftAttributedTextToTextAndSpans(c->titleText()).toJson();
        content["body"] = draftAttributedTextToTextAndSpans(c->contentText()).toJson();
        return contentFirst(c->id(), "collapsible", std::move(content), OrderedJson{{"expanded", c->isExpanded()}});
    }
    if (auto img = exactly<ImageNode>(node))
        return serializeImage(*img);
    if (auto li = exactly<ListItemNode>(node)) {
        OrderedJson attrs = OrderedJson::object();
        attrs["list_type"] = li->type() == ListItemType::ordered ? "ordered" : "unordered";
        attrs["number"] = 1;
        attrs["indent"] = li->indent();
        if (auto n = registries.listStartNumber(li->id()))
            attrs["start_number"] = *n;
        return attrsFirst(li->id(), "list_item", std::move(attrs), draftAttributedTextToTextAndSpans(li->text()).toJson());
    }
    if (auto task = exactly<TaskNode>(node)) {
        OrderedJson attrs = OrderedJson::object();
        attrs["checked"] = task->isComplete();
        attrs["indent"] = task->indent();
        putReminder(attrs, task->id(), registries);
        return attrsFirst(task->id(), "todo_item", std::move(attrs),
                          draftAttributedTextToTextAndSpans(task->text()).toJson());
    }
    if (auto p = exactly<ParagraphNode>(node))
        return serializeParagraph(*p, registries);
    return std::nullopt;
}

size_t DraftWriter::attrTextSpansHash(const AttributedText& text)
{
    if (text.isEmpty())
        return 0;
    size_t h = 0;
    for (const auto& s : text.spans().spans())
        h = hashCombine(hashCombine(hashCombine(h, size_t(s.start)), size_t(s.end)), s.attribution->hash());
    for (const auto& [pos, ph] : text.placeholders())
        h = hashCombine(hashCombine(h, size_t(pos)), ph ? ph->hash() : 0);
    return h;
}

size_t DraftWriter::nodeFingerprint(const DocumentNode& node)
{
    // Every value the serialiser reads enters, so a cached block is never stale.
    if (auto t = exactly<TaskNode>(node))
        return hashCombine(hashCombine(hashCombine(0x7a5c, textHash(t->text())), t->isComplete() ? 2 : 1),
                           size_t(t->indent()));
    if (auto li = exactly<ListItemNode>(node))
        return hashCombine(hashCombine(hashCombine(0x115e, textHash(li->text())),
                                       li->type() == ListItemType::ordered ? 2 : 1),
                           size_t(li->indent()));
    if (auto p = exactly<ParagraphNode>(node))
        return hashCombine(hashCombine(0x9a4a, textHash(p->text())), metadataHash(p->metadata()));
    if (auto img = exactly<ImageNode>(node))
        return hashCombine(hashCombine(hashCombine(0x13a9, qHash(img->imageUrl())), qHash(img->altText())),
                           metadataHash(img->metadata()));
    if (auto t = exactly<KXTableNode>(node)) {
        size_t h = (size_t(t->colCount()) << 16) ^ size_t(t->rowCount());
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->colCount(); ++c) {
                h = hashCombine(h, textHash(t->cellAt(r, c)));
                const auto img = t->cellImageAt(r, c);
                h = hashCombine(h, img ? qHash(*img) + 1 : 0);
            }
        return hashCombine(h, metadataHash(t->metadata()));
    }
    if (auto c = exactly<KXCollapsibleBlockNode>(node))
        return hashCombine(hashCombine(hashCombine(0xc011, textHash(c->titleText())), textHash(c->contentText())),
                           c->isExpanded() ? 2 : 1);
    return std::hash<const void*>()(&node);
}

std::optional<DraftPayload> DraftWriter::assemble(const MutableDocument& document, bool force)
{
    return assemble(document.nodes(), document.registries(), force);
}

std::optional<DraftPayload> DraftWriter::assembleNow(const MutableDocument& document)
{
    return assembleNow(document.nodes(), document.registries());
}

std::optional<DraftPayload> DraftWriter::assembleNow(const QList<NodePtr>& nodes, const ListTaskRegistries& registries)
{
    return assembleImpl(nodes, registries, false, true);
}

std::optional<DraftPayload> DraftWriter::assemble(const QList<NodePtr>& nodes, const ListTaskRegistries& registries,
                                                  bool force)
{
    return assembleImpl(nodes, registries, force, false);
}

std::optional<DraftPayload> DraftWriter::assembleImpl(const QList<NodePtr>& nodes, const ListTaskRegistries& registries,
                                                      bool force, bool emitUnchanged)
{
    QStringList ids;
    ids.reserve(nodes.size());
    for (const auto& n : nodes)
        ids.append(n->id());
    const bool idsChanged = ids != _previousIds;
    if (idsChanged)
        force = true;
    bool changed = force;
    _lastSerialised = 0;

    DraftPayload payload;
    std::vector<const Entry*> entries;
    entries.reserve(size_t(nodes.size()));
    for (const auto& node : nodes) {
        const QString& id = node->id();
        if (isVirtualNodeId(id))
            continue;
        const size_t ext = registryHash(id, registries);
        auto it = _cache.find(id);
        std::optional<size_t> fp;
        bool reuse = false;
        if (!force && it != _cache.end() && it->second.block) {
            Entry& e = it->second;
            if (e.node == node) {
                // The same immutable object: only the registries can have moved.
                reuse = e.ext == ext;
            } else {
                fp = nodeFingerprint(*node);
                reuse = *fp == e.fingerprint && e.ext == ext;
                if (reuse)
                    e.node = node;
            }
        }
        if (!reuse) {
            auto b = serializeNodeToBlock(*node, registries);
            if (!b)
                continue;
            Entry e;
            e.node = node;
            e.fingerprint = fp ? *fp : nodeFingerprint(*node);
            e.ext = ext;
            e.json = b->dump();
            e.block = std::make_shared<const OrderedJson>(std::move(*b));
            e.idJson = jsonString(id);
            it = _cache.insert_or_assign(id, std::move(e)).first;
            changed = true;
            ++_lastSerialised;
        }
        payload.root.append(id);
        payload.blocks.push_back(it->second.block);
        entries.push_back(&it->second);
    }
    _previousIds = ids;
    if (idsChanged) {
        const QSet<QString> live(ids.begin(), ids.end());
        for (auto it = _cache.begin(); it != _cache.end();) {
            if (!live.contains(it->first))
                it = _cache.erase(it);
            else
                ++it;
        }
    }
    if (!changed && !emitUnchanged && _lastDraftHash != 0)
        return std::nullopt;
    if (payload.root.isEmpty())
        return std::nullopt;

    payload.updatedAt = _nowMs();
    size_t size = 160;
    for (const Entry* e : entries)
        size += 2 * e->idJson.size() + e->json.size() + 2;
    std::string& out = payload.json;
    out.reserve(size);
    out += R"({"format":"duzovu.draft","schema_version":1,"payload_kind":"blocks_v1_sub","updated_at":)";
    out += std::to_string(payload.updatedAt);
    out += R"(,"doc":{"root":[)";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += ',';
        out += entries[i]->idJson;
    }
    out += R"(],"blocks":{)";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += ',';
        out += entries[i]->idJson;
        out += ':';
        out += entries[i]->json;
    }
    out += "}}}";
    _lastDraftHash = std::hash<std::string>()(out) | 1;
    return payload;
}

} // namespace zn

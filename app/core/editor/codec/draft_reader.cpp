#include "core/editor/codec/draft_reader.h"

#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/list_task_registries.h"
#include "core/editor/text_style_attributions.h"
#include "models/ink_canvas_attrs.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

namespace zn {

namespace {

const QString kDraftZws = QString(QChar(kZeroWidthSpace));

class DraftReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const OrderedJson& emptyJsonObject()
{
    static const OrderedJson o = OrderedJson::object();
    return o;
}

const OrderedJson& emptyArray()
{
    static const OrderedJson a = OrderedJson::array();
    return a;
}

const OrderedJson& objectOr(const OrderedJson* j) { return j && j->is_object() ? *j : emptyJsonObject(); }
const OrderedJson& arrayOr(const OrderedJson* j) { return j && j->is_array() ? *j : emptyArray(); }

// Strict percent-decoding: a "%" not followed by two hex digits, or bytes that are not
// UTF-8, make the URL unreadable.
QString strictPercentDecode(const QString& s)
{
    QByteArray out;
    const QByteArray in = s.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        if (i + 2 >= in.size() || !isxdigit(uchar(in[i + 1])) || !isxdigit(uchar(in[i + 2])))
            throw DraftReadError("bad percent-encoding");
        out.append(char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    QString decoded = QString::fromUtf8(out);
    if (decoded.toUtf8() != out)
        throw DraftReadError("bad percent-encoding");
    return decoded;
}

QString percentEncodeComponent(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "!~*'()")); }

QString defaultNodeId()
{
    // Drafts are also read on workers: the counter is shared between threads.
    static std::atomic<quint64> seq{0};
    return QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(seq.fetch_add(1, std::memory_order_relaxed));
}

// Deeper than any note nests; bounds what a damaged draft makes the views and the Markdown
// export allocate for one line's indent.
constexpr qint64 kMaxIndent = 100;
// Cells of one table (rows times columns): far beyond a real table, far below memory.
constexpr qint64 kMaxTableCells = 1000000;

int readIndent(const OrderedJson& attrs) { return int(std::clamp<qint64>(jsonInt(attrs, "indent").value_or(0), 0, kMaxIndent)); }

// A whole number that fits an int; none otherwise (a wrapped value would be a wrong one).
std::optional<int> jsonIntInRange(const OrderedJson& obj, const char* key)
{
    const auto v = jsonInt(obj, key);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

void setAlign(NodeMetadata& md, const OrderedJson& attrs)
{
    if (auto a = jsonString(attrs, "align"); a && *a != QLatin1String("left"))
        md.set(node_keys::textAlign, *a);
}

AttributedText spannedText(const QString& text, const OrderedJson& spans)
{
    AttributedText t = buildAtWithMathPlaceholders(text, spans);
    if (!text.isEmpty())
        applyInlineSpansToAttributedText(t, spans, 0, t.length());
    return t;
}

AttributedText plainSpannedText(const QString& text, const OrderedJson& spans)
{
    AttributedText t = AttributedText::fromPlainText(text.isEmpty() ? kDraftZws : text);
    if (!text.isEmpty())
        applyInlineSpansToAttributedText(t, spans, 0, t.length());
    return t;
}

std::shared_ptr<ParagraphNode> paragraph(const QString& id, AttributedText text, NodeMetadata md = {})
{
    return std::make_shared<ParagraphNode>(id, std::move(text), std::move(md));
}

void textMeta(NodeMetadata& md, const char* blockType, const char* kxBlockType)
{
    if (blockType)
        md.setAttribution(node_keys::blockType, namedAttr(QString::fromLatin1(blockType)));
    if (kxBlockType)
        md.set(node_keys::kxBlockType, QString::fromLatin1(kxBlockType));
}

// A value that must be a string or null; anything else makes the draft unreadable.
std::optional<QString> stringOrNull(const OrderedJson& obj, const char* key)
{
    const auto* m = jsonMember(obj, key);
    if (!m || m->is_null())
        return std::nullopt;
    if (!m->is_string())
        throw DraftReadError("expected a string");
    return fromStd(m->get_ref<const std::string&>());
}

bool isLoadingNotice(const QString& text)
{
    const QString t = kxTrim(text);
    return (t.startsWith(QStringLiteral("正在加载文档")) || t.startsWith(QLatin1String("Loading document")))
        && (t.contains(QLatin1String("KB")) || t.contains(QLatin1String("blocks"))) && t.endsWith(QLatin1String("..."));
}

class Builder {
public:
    Builder(const OrderedJson& blocks, const DraftReadOptions& options, ListTaskRegistries& registries)
        : _blocks(blocks), _options(options), _registries(registries)
    {
    }

    std::vector<NodePtr> run(const OrderedJson& root)
    {
        bool hasBlocks = false;
        for (const auto& [key, b] : _blocks.items())
            if (b.is_object() && jsonString(b, "type").value_or(QStringLiteral("raw")) != QLatin1String("raw")
                && jsonMember(b, "type")->is_string()) {
                hasBlocks = true;
                break;
            }
        QString skipped;
        if (hasBlocks) {
            bool rawMarkdown = false;
            for (const auto& [key, b] : _blocks.items()) {
                if (!b.is_object() || jsonString(b, "type") != QStringLiteral("raw"))
                    continue;
                const auto& c = objectOr(jsonMember(b, "content"));
                const auto raw = jsonString(c, "raw");
                if (jsonString(c, "raw_kind") == QStringLiteral("markdown") && raw && !raw->isEmpty()) {
                    rawMarkdown = true;
                    break;
                }
            }
            if (rawMarkdown) {
                QStringList real;
                for (const auto& r : root) {
                    if (!r.is_string())
                        continue;
                    const auto* b = jsonMember(_blocks, r.get_ref<const std::string&>().c_str());
                    if (b && b->is_object()) {
                        const auto type = jsonString(*b, "type");
                        if (type && *type != QLatin1String("raw"))
                            real.append(fromStd(r.get<std::string>()));
                    }
                }
                if (real.size() == 1) {
                    const auto* b = jsonMember(_blocks, toStd(real.front()).c_str());
                    const auto text = jsonString(objectOr(jsonMember(*b, "content")), "text");
                    if (text && isLoadingNotice(*text)) {
                        skipped = real.front();
                        hasBlocks = false;
                    }
                }
            }
        }
        _hasBlocks = hasBlocks;

        QSet<QString> seen;
        for (const auto& r : root) {
            if (!r.is_string())
                continue;
            const QString id = fromStd(r.get<std::string>());
            if (id == skipped || seen.contains(id))
                continue;
            seen.insert(id);
            const auto* b = jsonMember(_blocks, r.get_ref<const std::string&>().c_str());
            if (!b || !b->is_object())
                continue;
            const auto type = jsonString(*b, "type");
            const auto* content = jsonMember(*b, "content");
            if (!type || !content || !content->is_object())
                continue;
            build(id, *type, *content, objectOr(jsonMember(*b, "attrs")));
        }
        return std::move(_out);
    }

private:
    void build(const QString& id, const QString& type, const OrderedJson& content, const OrderedJson& attrs)
    {
        if (type == QLatin1String("raw"))
            return buildRaw(id, content);
        if (type == QLatin1String("image"))
            return buildImage(id, content, attrs);
        if (type == QLatin1String("collapsible")) {
            auto part = [&](const char* key) {
                const auto& o = objectOr(jsonMember(content, key));
                return spannedText(jsonString(o, "text").value_or(QString()), arrayOr(jsonMember(o, "spans")));
            };
            AttributedText title = part("title");
            AttributedText body = part("body");
            const auto* expanded = jsonMember(attrs, "expanded");
            _out.push_back(std::make_shared<KXCollapsibleBlockNode>(std::move(body), id,
                                                                    expanded && expanded->is_boolean() && expanded->get<bool>(),
                                                                    std::move(title)));
            return;
        }
        if (type == QLatin1String("table"))
            return buildTable(id, content, attrs);
        if (type == QLatin1String("canvas") || type == QLatin1String("deck")) {
            const bool canvas = type == QLatin1String("canvas");
            NodeMetadata md;
            md.set(node_keys::kxBlockType, type);
            const auto* data = jsonMember(content, canvas ? "canvas_data" : "deck_data");
            if (data && data->is_object())
                md.set(canvas ? QStringLiteral("canvasData") : QStringLiteral("deckData"), jsonToVariant(*data));
            _out.push_back(paragraph(id, AttributedText::fromPlainText(kDraftZws), std::move(md)));
            return;
        }
        if (type == QLatin1String("ink_canvas")) {
            // Read through the attributes record, so every key carries its value or its
            // default (a block without attrs is the default canvas).
            NodeMetadata md;
            md.set(node_keys::kxBlockType, type);
            md.set(QStringLiteral("kxInkCanvasAttrs"), jsonToVariant(InkCanvasAttrs::fromJson(attrs).toJson()));
            _out.push_back(paragraph(id, AttributedText::fromPlainText(kDraftZws), std::move(md)));
            return;
        }
        static const QSet<QString> textTypes = {
            QStringLiteral("blockquote"), QStringLiteral("code_block"), QStringLiteral("asset"),
            QStringLiteral("math_block"), QStringLiteral("diagram"),    QStringLiteral("hr"),
            QStringLiteral("ref_block"),  QStringLiteral("embed"),      QStringLiteral("image_caption"),
            QStringLiteral("paragraph"),  QStringLiteral("heading"),    QStringLiteral("list_item"),
            QStringLiteral("todo_item")};
        if (!textTypes.contains(type))
            return;
        QString text;
        if (const auto* t = jsonMember(content, "text"); t && t->is_string())
            text = fromStd(t->get_ref<const std::string&>());
        else if (!t && (type == QLatin1String("hr") || type == QLatin1String("embed")))
            text.clear();
        else
            return;
        OrderedJson spans = arrayOr(jsonMember(content, "spans"));
        if (type != QLatin1String("code_block") && type != QLatin1String("math_block")) {
            auto n = normalizeLegacyInlineMathDollarInBlocks(text, spans);
            text = n.text;
            spans = std::move(n.spans);
        }
        buildText(id, type, text, spans, attrs);
    }

    void buildText(const QString& id, const QString& type, const QString& text, const OrderedJson& spans,
                   const OrderedJson& attrs)
    {
        NodeMetadata md;
        if (type == QLatin1String("blockquote")) {
            textMeta(md, "blockquote", nullptr);
            setAlign(md, attrs);
            _out.push_back(paragraph(id, text.isEmpty() ? AttributedText::fromPlainText(kDraftZws) : spannedText(text, spans), md));
        } else if (type == QLatin1String("code_block")) {
            textMeta(md, "code_block", "code_block");
            if (auto lang = jsonString(attrs, "language"); lang && !kxTrim(*lang).isEmpty())
                md.set(QStringLiteral("language"), kxTrim(*lang));
            _out.push_back(paragraph(id, buildCodeBlockText(text), md));
        } else if (type == QLatin1String("asset")) {
            textMeta(md, "asset_block", "asset");
            md.set(QStringLiteral("resource_id"), jsonString(attrs, "resource_id").value_or(QString()));
            md.set(QStringLiteral("mime"), jsonString(attrs, "mime").value_or(QString()));
            if (auto size = jsonWholeNumber(attrs, "size_bytes"))
                md.set(QStringLiteral("size_bytes"), *size);
            _out.push_back(paragraph(id, plainSpannedText(text, spans), md));
        } else if (type == QLatin1String("math_block")) {
            textMeta(md, "math_block", "math_block");
            _out.push_back(paragraph(id, plainSpannedText(text, spans), md));
        } else if (type == QLatin1String("diagram")) {
            textMeta(md, "diagram", "diagram");
            md.set(QStringLiteral("diagramLanguage"), stringOrNull(attrs, "language").value_or(QStringLiteral("mermaid")));
            if (const auto* o = jsonMember(attrs, "options"); o && o->is_object())
                md.set(QStringLiteral("diagramOptions"), jsonToVariant(*o));
            if (const auto* w = jsonMember(attrs, "displayWidth"); w && w->is_number())
                md.set(QStringLiteral("diagramWidth"), w->get<double>());
            if (auto w = jsonWholeNumber(attrs, "renderWidth"))
                md.set(QStringLiteral("diagramRenderWidth"), *w);
            if (auto a = stringOrNull(attrs, "align"))
                md.set(QStringLiteral("diagramAlign"), *a);
            _out.push_back(paragraph(id, plainSpannedText(text, spans), md));
        } else if (type == QLatin1String("hr")) {
            md.set(node_keys::kxBlockType, QStringLiteral("hr"));
            AttributedText rule = AttributedText::fromPlainText(kRuleText);
            rule.addAttribution(namedAttr(QStringLiteral("hr_line")), 0, int(kRuleText.size()) - 1);
            _out.push_back(paragraph(id, std::move(rule), md));
        } else if (type == QLatin1String("ref_block")) {
            textMeta(md, "ref_block", "ref_block");
            for (const char* key : {"ref_id", "ref_mode", "target_note_id", "target_block_id", "ref_preview", "target_title"})
                if (auto v = jsonString(attrs, key))
                    md.set(QString::fromLatin1(key), *v);
            _out.push_back(paragraph(id, plainSpannedText(text, spans), md));
        } else if (type == QLatin1String("embed")) {
            const auto target = jsonString(attrs, "target");
            if (!target || target->isEmpty())
                return;
            md.set(QStringLiteral("embedTarget"), *target);
            const QString shown = text.isEmpty() ? QStringLiteral("![[") + *target + QStringLiteral("]]") : text;
            _out.push_back(paragraph(id, AttributedText::fromPlainText(shown), md));
        } else if (type == QLatin1String("image_caption")) {
            md.set(node_keys::kxBlockType, QStringLiteral("image_caption"));
            md.set(QStringLiteral("_captionFor"), jsonString(attrs, "for_node_id").value_or(QString()));
            _out.push_back(paragraph(id, spannedText(text, spans), md));
        } else if (type == QLatin1String("paragraph")) {
            setAlign(md, attrs);
            _out.push_back(paragraph(id, spannedText(text, spans), md));
        } else if (type == QLatin1String("heading")) {
            const int level = int(std::clamp<qint64>(jsonInt(attrs, "level").value_or(1), 1, 6));
            AttributedText t = buildAtWithMathPlaceholders(text, spans);
            if (!t.isEmpty()) {
                t.addAttribution(headingBodyAttr(level), 0, t.length() - 1);
                applyInlineSpansToAttributedText(t, spans, 0, t.length());
            }
            md.set(node_keys::kxHeadingLevel, level);
            setAlign(md, attrs);
            _out.push_back(paragraph(id, std::move(t), md));
        } else if (type == QLatin1String("list_item")) {
            const bool ordered = jsonString(attrs, "list_type") == QStringLiteral("ordered");
            const int indent = readIndent(attrs);
            if (auto start = jsonIntInRange(attrs, "start_number"))
                _registries.setListStartNumber(id, *start);
            _out.push_back(std::make_shared<ListItemNode>(id, ordered ? ListItemType::ordered : ListItemType::unordered,
                                                          spannedText(text, spans), indent));
        } else if (type == QLatin1String("todo_item")) {
            const auto* c = jsonMember(attrs, "checked");
            const bool checked = c && c->is_boolean() && c->get<bool>();
            const int indent = readIndent(attrs);
            const auto due = jsonInt(attrs, "dueDateMs");
            const auto minutes = jsonIntInRange(attrs, "reminderMinutesBefore");
            if (due || minutes)
                _registries.setTaskReminder(id, TaskReminderData{due, minutes});
            _out.push_back(std::make_shared<TaskNode>(id, spannedText(text, spans), checked, indent));
        }
    }

    void buildRaw(const QString& id, const OrderedJson& content)
    {
        if (_hasBlocks && id == QLatin1String("_raw_md"))
            return;
        const auto raw = jsonString(content, "raw");
        if (jsonString(content, "raw_kind") != QStringLiteral("markdown") || !raw || raw->isEmpty())
            return;
        std::vector<NodePtr> nodes;
        if (_options.markdownToNodes) {
            nodes = _options.markdownToNodes(*raw);
        } else {
            MarkdownReadOptions read;
            read.newNodeId = _options.newNodeId;
            read.registries = &_registries;
            nodes = MarkdownReader::read(*raw, read);
        }
        for (auto& n : nodes)
            _out.push_back(std::move(n));
    }

    void buildImage(const QString& id, const OrderedJson& content, const OrderedJson& attrs)
    {
        QString resourceId;
        QString url;
        if (auto r = jsonString(content, "resource_id"); r && !r->isEmpty()) {
            resourceId = *r;
            url = QStringLiteral("att://") + percentEncodeComponent(resourceId);
        } else if (auto u = jsonString(content, "url"); u && !u->isEmpty()) {
            url = *u;
            if (url.startsWith(QLatin1String("att://")))
                resourceId = strictPercentDecode(url.mid(6));
            else if (url.startsWith(QLatin1String("attachment://")))
                resourceId = strictPercentDecode(url.mid(13));
        }
        if (url.isEmpty())
            return;
        NodeMetadata md;
        for (const char* key : {"width", "align"})
            if (const auto* v = jsonMember(attrs, key); v && !v->is_null())
                md.set(QString::fromLatin1(key), jsonToVariant(*v));
        if (!resourceId.isEmpty())
            md.set(QStringLiteral("resource_id"), resourceId);
        _out.push_back(std::make_shared<ImageNode>(id, url, QString(), md));
        if (auto alt = jsonString(content, "alt"); alt && !alt->isEmpty()) {
            NodeMetadata cm;
            cm.set(node_keys::kxBlockType, QStringLiteral("image_caption"));
            cm.set(QStringLiteral("_captionFor"), id);
            const QString cid = _options.newNodeId ? _options.newNodeId() : defaultNodeId();
            _out.push_back(paragraph(cid, AttributedText::fromPlainText(*alt), cm));
        }
    }

    void buildTable(const QString& id, const OrderedJson& content, const OrderedJson& attrs)
    {
        auto dim = [&](const char* key) {
            const auto v = jsonInt(content, key);
            return v && *v >= 1 ? int(std::min<qint64>(*v, 10000)) : 2;
        };
        const int rows = dim("rows");
        const int cols = dim("cols");
        if (qint64(rows) * cols > kMaxTableCells)
            throw DraftReadError("table too large");
        KXTableNode::Grid grid;
        grid.assign(size_t(rows), std::vector<AttributedText>(size_t(cols)));
        KXTableNode::ImageGrid images;
        images.assign(size_t(rows), std::vector<std::optional<QString>>(size_t(cols)));
        const auto& cells = arrayOr(jsonMember(content, "cells"));
        for (size_t r = 0; r < size_t(rows) && r < cells.size(); ++r) {
            if (!cells[r].is_array())
                continue;
            for (size_t c = 0; c < size_t(cols) && c < cells[r].size(); ++c) {
                const auto& cell = cells[r][c];
                if (!cell.is_object())
                    continue;
                if (jsonString(cell, "type") == QStringLiteral("asset"))
                    if (auto rid = jsonString(cell, "resource_id"); rid && !rid->isEmpty())
                        images[r][c] = *rid;
                grid[r][c] = spannedText(jsonString(cell, "text").value_or(QString()), arrayOr(jsonMember(cell, "spans")));
            }
        }
        NodeMetadata md;
        for (const auto& [key, value] : attrs.items())
            if (!value.is_null())
                md.set(fromStd(key), jsonToVariant(value));
        _out.push_back(std::make_shared<KXTableNode>(std::move(grid), id, std::move(images), std::move(md)));
    }

    const OrderedJson& _blocks;
    const DraftReadOptions& _options;
    ListTaskRegistries& _registries;
    bool _hasBlocks = false;
    std::vector<NodePtr> _out;
};

} // namespace

std::optional<std::vector<NodePtr>> DraftReader::tryBuildNodes(const std::string& json, ListTaskRegistries& registries,
                                                               const DraftReadOptions& options)
{
    const OrderedJson draft = OrderedJson::parse(json, nullptr, false);
    if (draft.is_discarded() || !draft.is_object())
        return std::nullopt;
    return tryBuildNodesFromMap(draft, registries, options);
}

std::optional<std::vector<NodePtr>> DraftReader::tryBuildNodesFromMap(const OrderedJson& draft,
                                                                     ListTaskRegistries& registries,
                                                                     const DraftReadOptions& options)
{
    if (options.clearRegistries)
        registries.clear();
    if (jsonString(draft, "payload_kind") != QString::fromLatin1(draft_format::payloadKind))
        return std::nullopt;
    const auto* doc = jsonMember(draft, "doc");
    if (!doc || !doc->is_object())
        return std::nullopt;
    const auto* root = jsonMember(*doc, "root");
    const auto* blocks = jsonMember(*doc, "blocks");
    if (!root || !root->is_array() || !blocks || !blocks->is_object())
        return std::nullopt;
    // Entries land in the caller's registries only with the nodes they belong to.
    ListTaskRegistries read = registries;
    try {
        std::vector<NodePtr> nodes = Builder(*blocks, options, read).run(*root);
        sanitizeCaptionOrphanage(nodes);
        if (nodes.empty())
            return std::nullopt;
        registries = std::move(read);
        return nodes;
    } catch (const DraftReadError& e) {
        qCDebug(lcEditor) << "draft unreadable:" << e.what();
        return std::nullopt;
    } catch (const std::exception&) {
        // Not the message: an attribution's or a Markdown reader's may quote the note.
        qCDebug(lcEditor) << "draft unreadable: a block could not be built";
        return std::nullopt;
    }
}

void applyInlineSpansToAttributedText(AttributedText& text, const OrderedJson& spans, int offset, int length)
{
    if (length <= 0 || !spans.is_array())
        return;
    for (const auto& span : spans) {
        const auto kind = jsonString(span, "kind");
        const auto start = jsonInt(span, "start");
        const auto end = jsonInt(span, "end");
        if (!kind || !start || !end)
            continue;
        // Into int range first: offset plus a stored value near the qint64 limits overflows.
        auto place = [&](qint64 v) {
            const qint64 within = std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            return int(std::clamp<qint64>(offset + within, 0, length - 1));
        };
        const int s = place(*start);
        const int e = place(*end);
        if (e < s)
            continue;
        const auto& data = objectOr(jsonMember(span, "data"));
        AttributionPtr attr;
        static const QHash<QString, QString> namedKinds = {
            {"bold", "bold"},           {"italic", "italics"},        {"underline", "underline"},
            {"strike", "strikethrough"}, {"superscript", "superscript"}, {"subscript", "subscript"},
            {"code", "inline_code"},    {"math_inline", "math_inline"}};
        if (auto it = namedKinds.constFind(*kind); it != namedKinds.constEnd()) {
            attr = namedAttr(it.value());
        } else if (*kind == QLatin1String("math_inline_new")) {
            const auto latex = stringOrNull(data, "latex");
            if (text.placeholderAt(s) || !latex || latex->isEmpty())
                continue;
            attr = std::make_shared<const KxMathInlineAttribution>(*latex);
        } else if (*kind == QLatin1String("link")) {
            const auto url = jsonString(data, "url");
            if (!url || url->isEmpty())
                continue;
            try {
                text.addAttribution(std::make_shared<const LinkAttribution>(*url), s, e);
            } catch (const IncompatibleOverlappingAttributionsException&) {
                // Older drafts hold overlapping links: the first one wins, the read goes on.
                qCDebug(lcEditor) << "draft: overlapping link skipped at" << s << e;
            }
            continue;
        } else if (*kind == QLatin1String("wiki")) {
            const auto target = jsonString(data, "target");
            if (!target || target->isEmpty())
                continue;
            attr = std::make_shared<const WikiLinkAttribution>(*target);
        } else if (*kind == QLatin1String("highlight") || *kind == QLatin1String("text_color")) {
            const auto color = jsonString(data, "color");
            if (!color || color->isEmpty())
                continue;
            if (*kind == QLatin1String("highlight"))
                attr = std::make_shared<const KxHighlightAttribution>(*color);
            else
                attr = std::make_shared<const KxTextColorAttribution>(*color);
        } else if (*kind == QLatin1String("font_size")) {
            const auto* scale = jsonMember(data, "scale");
            if (!scale || !scale->is_number())
                continue;
            attr = std::make_shared<const KxFontSizeAttribution>(scale->get<double>());
        } else {
            continue;
        }
        text.addAttribution(attr, s, e); // a conflict ends the read
    }
}

AttributedText buildCodeBlockText(const QString& text)
{
    AttributedText t = AttributedText::fromPlainText(text.isEmpty() ? kDraftZws : text);
    t.addAttribution(namedAttr(QStringLiteral("code_block")), 0, t.length() - 1);
    return t;
}

void sanitizeCaptionOrphanage(std::vector<NodePtr>& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto* p = dynamic_cast<const ParagraphNode*>(nodes[i].get());
        if (!p || typeid(*p) != typeid(ParagraphNode) || p->metadata().string(node_keys::kxBlockType) != QLatin1String("image_caption"))
            continue;
        const QString& t = p->text().toPlainText();
        bool afterImage = false;
        if (i > 0) {
            const DocumentNode& previous = *nodes[i - 1];
            afterImage = typeid(previous) == typeid(ImageNode);
        }
        if (!t.isEmpty() && t != kDraftZws && afterImage)
            continue;
        NodeMetadata md = p->metadata();
        md.remove(node_keys::kxBlockType);
        md.remove(QStringLiteral("_captionFor"));
        nodes[i] = std::make_shared<ParagraphNode>(p->id(), p->text(), md);
    }
}

DraftContent normalizeLegacyInlineMathDollarInBlocks(const QString& text, const OrderedJson& spans)
{
    DraftContent unchanged{text, spans.is_array() ? spans : OrderedJson::array()};
    if (!text.contains(QLatin1Char('$')) || text.contains(QLatin1String("$$")))
        return unchanged;
    for (const auto& s : unchanged.spans)
        if (jsonString(s, "kind") == QStringLiteral("math_inline"))
            return unchanged;
    static const QRegularExpression re(QStringLiteral("\\$([^\\$]+?)\\$"));
    std::vector<std::pair<int, int>> matches; // [a, b)
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        matches.emplace_back(int(m.capturedStart()), int(m.capturedEnd()));
    }
    if (matches.empty())
        return unchanged;
    const int n = int(text.size());
    std::vector<int> map(size_t(n), 0);
    for (const auto& [a, b] : matches) {
        map[size_t(a)] = -1;
        map[size_t(b - 1)] = -1;
    }
    QString out;
    for (int i = 0; i < n; ++i) {
        if (map[size_t(i)] == -1)
            continue;
        map[size_t(i)] = int(out.size());
        out.append(text[i]);
    }
    auto mapped = [&](qint64 p) { return p < 0 || p >= n ? -1 : map[size_t(p)]; };
    OrderedJson result = OrderedJson::array();
    for (const auto& s : unchanged.spans) {
        const auto kind = jsonString(s, "kind");
        const auto start = jsonInt(s, "start");
        const auto end = jsonInt(s, "end");
        if (!s.is_object() || !kind || !start || !end)
            continue;
        const int a = mapped(*start);
        const int b = mapped(*end);
        if (a < 0 || b < 0)
            continue;
        OrderedJson c = s;
        c["start"] = std::min(a, b);
        c["end"] = std::max(a, b);
        result.push_back(std::move(c));
    }
    if (!out.isEmpty())
        for (const auto& [a, b] : matches)
            result.push_back(OrderedJson{{"kind", "math_inline"}, {"start", map[size_t(a + 1)]}, {"end", map[size_t(b - 2)]}});
    auto key = [](const OrderedJson& s, const char* k) { return jsonInt(s, k).value_or(0); };
    std::stable_sort(result.begin(), result.end(), [&](const OrderedJson& x, const OrderedJson& y) {
        if (key(x, "start") != key(y, "start"))
            return key(x, "start") < key(y, "start");
        return key(x, "end") < key(y, "end");
    });
    return {out, std::move(result)};
}

AttributedText buildAtWithMathPlaceholders(const QString& text, const OrderedJson& spans)
{
    std::map<int, QString> latexAt;
    if (spans.is_array())
        for (const auto& s : spans) {
            if (jsonString(s, "kind") != QStringLiteral("math_inline_new"))
                continue;
            const auto start = jsonInt(s, "start");
            const auto* data = jsonMember(s, "data");
            if (!start || *start < 0 || *start >= text.size() || !data || !data->is_object())
                continue;
            const auto latex = jsonString(*data, "latex");
            if (latex && !latex->isEmpty())
                latexAt[int(*start)] = *latex;
        }
    if (latexAt.empty() || !text.contains(AttributedText::kPlaceholderChar))
        return AttributedText::fromPlainText(text);
    QString chars;
    std::map<int, PlaceholderPtr> placeholders;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == AttributedText::kPlaceholderChar) {
            if (auto it = latexAt.find(i); it != latexAt.end()) {
                placeholders[i] = std::make_shared<const InlineMathPlaceholder>(it->second);
                continue;
            }
        }
        chars.append(text[i]);
    }
    return AttributedText(chars, {}, placeholders);
}

} // namespace zn

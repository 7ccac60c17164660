#include "core/editor/codec/markdown_exporter.h"

#include "core/editor/codec/inline_markdown_encoder.h"
#include "core/editor/codec/json_variant.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/list_task_registries.h"
#include "utils/json_number.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <typeinfo>

namespace zn {

namespace {

const QString kExportWs = QStringLiteral("[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
                                   "\\x{202f}\\x{205f}\\x{3000}\\x{feff}]");
const QString kExportZws = QString(QChar(kZeroWidthSpace));

QRegularExpression wsRegex(const QString& pattern) { return QRegularExpression(pattern.arg(kExportWs)); }

template <typename T>
const T* exactNode(const DocumentNode& n)
{
    return typeid(n) == typeid(T) ? static_cast<const T*>(&n) : nullptr;
}

bool carriesAttribution(const AttributedText& t, const char* id)
{
    for (const auto& s : t.spans().spans())
        if (isNamedAttr(*s.attribution, QLatin1String(id)))
            return true;
    return false;
}

bool hasBlockType(const NodeMetadata& md, const char* id)
{
    if (auto a = md.attribution(node_keys::blockType))
        return a->id() == QLatin1String(id);
    return md.string(node_keys::blockType) == QLatin1String(id);
}

QString orEmpty(const QString& t) { return t == kExportZws ? QString() : t; }

QString fenceContent(const QString& t)
{
    const QString s = orEmpty(t);
    if (s.isEmpty())
        return {};
    return s.endsWith(QLatin1Char('\n')) ? s : s + QLatin1Char('\n');
}

QString inlineMd(const AttributedText& t) { return encodeAttributedTextToInlineMarkdown(t); }

int listLength(const std::optional<OrderedJson>& object, const char* key)
{
    const OrderedJson* v = object ? jsonMember(*object, key) : nullptr;
    return v && v->is_array() ? int(v->size()) : 0;
}

QString dataFence(const std::optional<OrderedJson>& data, const QString& comment, const char* word)
{
    QString out = QStringLiteral("\n");
    const bool isMap = data.has_value();
    if (isMap)
        out += comment + QLatin1Char('\n');
    out += QStringLiteral("```") + QLatin1String(word) + QLatin1Char('\n');
    if (isMap) {
        // Replacing bad UTF-8 (which our strings never hold) keeps the data where throwing
        // would have lost all of it.
        out += fromStd(data->dump(-1, ' ', false, OrderedJson::error_handler_t::replace)) + QLatin1Char('\n');
    }
    out += QStringLiteral("```\n\n");
    return out;
}

QString taskComment(const QString& id, const ListTaskRegistries& registries)
{
    const auto r = registries.taskReminder(id);
    if (!r || !r->dueDateMs)
        return {};
    QString out = QStringLiteral(" <!-- due:")
        + QDateTime::fromMSecsSinceEpoch(*r->dueDateMs).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (r->reminderMinutesBefore)
        out += QStringLiteral(" remind:") + QString::number(*r->reminderMinutesBefore);
    return out + QStringLiteral(" -->");
}

QString imageLine(const ImageNode& img)
{
    QString out = QStringLiteral("![") + img.altText();
    const QVariant w = img.metadata().value(QStringLiteral("width"));
    if (variantIsNumber(w))
        if (auto px = jsonWholeNumber(OrderedJson(std::round(w.toDouble())))) // none past qint64
            out += QLatin1Char(';') + QString::number(*px);
    const QString align = img.metadata().string(QStringLiteral("align"));
    if (align == QLatin1String("center"))
        out += QStringLiteral(";align=center");
    else if (align == QLatin1String("right"))
        out += QStringLiteral(";align=right");
    QString url = img.imageUrl();
    if (url.startsWith(QLatin1String("att://")))
        url = QStringLiteral("kx://asset/") + url.mid(6);
    return out + QStringLiteral("](") + url + QStringLiteral(")\n");
}

QString tableLines(const KXTableNode& t)
{
    const int rows = t.rowCount();
    const int cols = t.colCount();
    if (rows == 0 || cols == 0)
        return {};
    auto line = [&](int r) -> QString {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << escCell(inlineMd(t.cellAt(r, c)));
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    QString out = line(0);
    QStringList sep;
    for (int c = 0; c < cols; ++c)
        sep << QStringLiteral("---");
    out += QStringLiteral("| ") + sep.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    for (int r = 1; r < rows; ++r)
        out += line(r);
    return out + QLatin1Char('\n');
}

QString plainParagraph(const ParagraphNode& p)
{
    const AttributedText& text = p.text();
    const NodeMetadata& md = p.metadata();
    QString s = toMarkdownLine(inlineMd(text));

    int level = 0;
    for (const auto& span : text.spans().spans()) {
        const QString id = span.attribution->id();
        if (id.size() == 7 && id.startsWith(QLatin1Char('h')) && id.endsWith(QLatin1String("_body"))
            && isNamedAttr(*span.attribution, id)) {
            const int l = id[1].digitValue();
            if (l >= 1 && l <= 6 && (level == 0 || l < level))
                level = l;
        }
    }
    if (level == 0)
        if (auto n = variantToInteger(md.value(node_keys::kxHeadingLevel)); n && *n >= 1 && *n <= 6)
            level = int(*n);
    auto firstLineEnd = [&] {
        const int i = int(s.indexOf(QLatin1Char('\n')));
        return i < 0 ? int(s.size()) : i;
    };
    if (level > 0) {
        static const QRegularExpression headingRe = wsRegex(QStringLiteral("^%1*#{1,6}%1"));
        if (!headingRe.match(s).hasMatch()) {
            const int e = firstLineEnd();
            QString first = s.left(e);
            int k = 0;
            while (k < first.size() && isKxWhiteSpace(first[k]))
                ++k;
            s = QString(level, QLatin1Char('#')) + QLatin1Char(' ') + first.mid(k) + s.mid(e);
        }
    }
    if (carriesAttribution(text, "todo_checked") || carriesAttribution(text, "todo_unchecked")) {
        static const QRegularExpression boxRe = wsRegex(QStringLiteral("^%1*[\\x{2610}\\x{2611}]%1"));
        if (!boxRe.match(s).hasMatch())
            s = (carriesAttribution(text, "todo_checked") ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + s;
    } else if (carriesAttribution(text, "list_ol")) {
        static const QRegularExpression olRe = wsRegex(QStringLiteral("^%1*[0-9]+\\)%1"));
        if (!olRe.match(s).hasMatch())
            s = QStringLiteral("1) ") + s;
    } else if (carriesAttribution(text, "list_ul")) {
        static const QRegularExpression ulRe = wsRegex(QStringLiteral("^%1*\\x{2022}%1"));
        if (!ulRe.match(s).hasMatch())
            s = QStringLiteral("\u2022 ") + s;
    }
    if (hasBlockType(md, "blockquote") || carriesAttribution(text, "blockquote")) {
        QString out;
        for (const auto& line : s.split(QLatin1Char('\n')))
            out += QStringLiteral("> ") + line + QLatin1Char('\n');
        return out;
    }
    return s + QLatin1Char('\n');
}

QString paragraphLines(const ParagraphNode& p)
{
    const NodeMetadata& md = p.metadata();
    const AttributedText& text = p.text();
    const QString& t = text.toPlainText();
    const QString kx = md.string(node_keys::kxBlockType);

    if (kx == QLatin1String("image_caption")) {
        const QString c = kxTrim(orEmpty(t));
        if (c.isEmpty())
            return {};
        return QLatin1Char('*') + QString(c).replace(QLatin1Char('*'), QStringLiteral("\\*")) + QStringLiteral("*\n");
    }
    if (hasBlockType(md, "asset_block") || kx == QLatin1String("asset")) {
        QString url = md.string(QStringLiteral("resource_id"));
        if (!url.contains(QLatin1String("://")))
            url = QStringLiteral("kx://asset/") + url;
        return QLatin1Char('[') + orEmpty(t) + QStringLiteral("](") + url + QStringLiteral(")\n\n");
    }
    if (hasBlockType(md, "math_block") || kx == QLatin1String("math_block"))
        return QStringLiteral("\n$$\n") + orEmpty(t) + QStringLiteral("\n$$\n\n");
    if (hasBlockType(md, "diagram") || kx == QLatin1String("diagram")) {
        const QVariant lang = md.value(QStringLiteral("diagramLanguage"));
        const QString word = lang.typeId() == QMetaType::QString ? lang.toString() : QStringLiteral("mermaid");
        return QStringLiteral("\n```") + word + QLatin1Char('\n') + fenceContent(t) + QStringLiteral("```\n\n");
    }
    if (kx == QLatin1String("canvas")) {
        const auto data = variantJsonObject(md.value(QStringLiteral("canvasData")));
        return dataFence(data,
                         QStringLiteral("<!-- Canvas: %1 nodes, %2 edges -->").arg(listLength(data, "nodes")).arg(listLength(data, "edges")),
                         "canvas");
    }
    if (kx == QLatin1String("deck")) {
        const auto data = variantJsonObject(md.value(QStringLiteral("deckData")));
        return dataFence(data, QStringLiteral("<!-- Deck: %1 slides -->").arg(listLength(data, "slides")), "deck");
    }
    if (const QString target = md.string(QStringLiteral("embedTarget")); !target.isEmpty())
        return QStringLiteral("![[") + target + QStringLiteral("]]\n\n");
    if (hasBlockType(md, "ref_block") || kx == QLatin1String("ref_block")) {
        const QString title = md.string(QStringLiteral("target_title"));
        if (!title.isEmpty()) {
            QString out = md.string(QStringLiteral("ref_mode")) == QLatin1String("embed") ? QStringLiteral("![[") : QStringLiteral("[[");
            out += title;
            if (const QString b = md.string(QStringLiteral("target_block_id")); !b.isEmpty())
                out += QStringLiteral("#^") + b;
            if (const QString pv = md.string(QStringLiteral("ref_preview")); !pv.isEmpty() && pv != QLatin1String("snippet"))
                out += QStringLiteral("?preview=") + pv;
            return out + QStringLiteral("]]\n\n");
        }
    }
    if (kx != QLatin1String("hr") && t == kExportZws)
        return kExportZws + QLatin1Char('\n');
    if (kx == QLatin1String("hr") || (!t.isEmpty() && carriesAttribution(text, "hr_line")))
        return QStringLiteral("***\n\n");
    if (hasBlockType(md, "code_block") || kx == QLatin1String("code_block") || (!t.isEmpty() && carriesAttribution(text, "code_block"))) {
        const QVariant lang = md.value(QStringLiteral("language"));
        const QString word = lang.typeId() == QMetaType::QString ? kxTrim(lang.toString()) : QString();
        return QStringLiteral("```") + word + QLatin1Char('\n') + fenceContent(t) + QStringLiteral("```\n\n");
    }
    if (t.isEmpty() && text.placeholders().empty())
        return kExportZws + QLatin1Char('\n');
    if (carriesAttribution(text, "latex_block") || carriesAttribution(text, "code_block"))
        return t + QLatin1Char('\n');
    return plainParagraph(p);
}

} // namespace

QString exportMarkdown(const QList<NodePtr>& nodes, const ListTaskRegistries& registries, const MarkdownExportState& state)
{
    if (state.backgroundLoad)
        return state.pendingMarkdown.isEmpty() ? state.lastMarkdown : state.pendingMarkdown;
    QString out;
    for (const auto& node : nodes) {
        const DocumentNode& n = *node;
        if (auto task = exactNode<TaskNode>(n)) {
            out += QString(2 * qsizetype(task->indent()), QLatin1Char(' ')) + QStringLiteral("- ")
                + (task->isComplete() ? QStringLiteral("[x]") : QStringLiteral("[ ]")) + QLatin1Char(' ')
                + toMarkdownLine(inlineMd(task->text())) + taskComment(task->id(), registries) + QLatin1Char('\n');
        } else if (auto li = exactNode<ListItemNode>(n)) {
            out += QString(2 * qsizetype(li->indent()), QLatin1Char(' '))
                + (li->type() == ListItemType::ordered ? QStringLiteral("1. ") : QStringLiteral("- "))
                + toMarkdownLine(inlineMd(li->text())) + QLatin1Char('\n');
        } else if (auto img = exactNode<ImageNode>(n)) {
            out += imageLine(*img);
        } else if (auto table = exactNode<KXTableNode>(n)) {
            out += tableLines(*table);
        } else if (auto c = exactNode<KXCollapsibleBlockNode>(n)) {
            out += QStringLiteral("<details") + (c->isExpanded() ? QStringLiteral(" open") : QString())
                + QStringLiteral(">\n<summary>") + inlineMd(c->titleText()) + QStringLiteral("</summary>\n\n")
                + inlineMd(c->contentText()) + QStringLiteral("\n\n</details>\n");
        } else if (auto p = exactNode<ParagraphNode>(n)) {
            out += paragraphLines(*p);
        } else {
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QString toMarkdownLine(const QString& line)
{
    static const QRegularExpression fenceRe = wsRegex(QStringLiteral("^%1*```"));
    static const QRegularExpression quoteRe = wsRegex(QStringLiteral("^%1*>+%1*(.*)\\z"));
    static const QRegularExpression fullHashRe = wsRegex(QStringLiteral("^(%1*)(\\x{ff03}{1,6})%1+(.*)\\z"));
    static const QRegularExpression boxRe = wsRegex(QStringLiteral("^(%1*)([\\x{2611}\\x{2610}])%1+(.*)\\z"));
    static const QRegularExpression bulletRe = wsRegex(QStringLiteral("^(%1*)[\\x{2022}\\x{25e6}\\x{25aa}]%1+(.*)\\z"));
    static const QRegularExpression numberRe = wsRegex(QStringLiteral("^(%1*)([0-9]+)\\)%1+(.*)\\z"));

    // Every rule below starts with a marker character after optional white space; most
    // lines have none, so skip the patterns for them.
    int k = 0;
    while (k < line.size() && isKxWhiteSpace(line[k]))
        ++k;
    if (k == line.size())
        return restoreStyling(line);
    const char16_t c = line[k].unicode();
    const bool marker = c == u'`' || c == 0x2015 || c == u'>' || c == 0xFF03 || c == 0x2611 || c == 0x2610
        || c == 0x2022 || c == 0x25E6 || c == 0x25AA || (c >= u'0' && c <= u'9');
    if (!marker)
        return restoreStyling(line);
    if (fenceRe.match(line).hasMatch())
        return line;
    {
        const QString t = kxTrim(line);
        if (t.size() >= 7 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() == 0x2015; }))
            return QStringLiteral("---");
    }
    if (auto m = quoteRe.match(line); m.hasMatch())
        return restoreStyling(m.captured(1));
    if (auto m = fullHashRe.match(line); m.hasMatch())
        return QString(m.captured(1).size(), QLatin1Char(' ')) + QString(m.captured(2).size(), QLatin1Char('#'))
            + QLatin1Char(' ') + restoreStyling(m.captured(3));
    if (auto m = boxRe.match(line); m.hasMatch())
        return m.captured(1) + QStringLiteral("- ")
            + (m.captured(2) == QChar(0x2611) ? QStringLiteral("[x]") : QStringLiteral("[ ]")) + QLatin1Char(' ')
            + restoreStyling(m.captured(3));
    if (auto m = bulletRe.match(line); m.hasMatch())
        return m.captured(1) + QStringLiteral("- ") + restoreStyling(m.captured(2));
    if (auto m = numberRe.match(line); m.hasMatch())
        return m.captured(1) + m.captured(2) + QStringLiteral(". ") + restoreStyling(m.captured(3));
    return restoreStyling(line);
}

QString restoreStyling(const QString& text)
{
    struct Rule {
        QRegularExpression re;
        QString replacement;
    };
    static const std::vector<Rule> rules = {
        {QRegularExpression(QStringLiteral("\\x{2062}([^\\x{2062}]+)\\x{2062}")), QStringLiteral("*\\1*")},
        {QRegularExpression(QStringLiteral("\\x{2061}([^\\x{2061}]+)\\x{2061}")), QStringLiteral("**\\1**")},
        {QRegularExpression(QStringLiteral("\\x{2064}([^\\x{2064}]+)\\x{2064}")), QStringLiteral("~~\\1~~")},
        {QRegularExpression(QStringLiteral("\\x{2065}([^\\x{2065}]+)\\x{2065}")), QStringLiteral("<u>\\1</u>")},
        {QRegularExpression(QStringLiteral("\\x{e000}(.*?)\\x{e000}")), QStringLiteral("<sup>\\1</sup>")},
        {QRegularExpression(QStringLiteral("\\x{e001}(.*?)\\x{e001}")), QStringLiteral("<sub>\\1</sub>")},
    };
    bool any = false;
    for (QChar c : text)
        if (isStyleSentinel(c)) {
            any = true;
            break;
        }
    if (!any)
        return text;
    QString s = text;
    for (const auto& r : rules)
        s.replace(r.re, r.replacement);
    return s;
}

QString escCell(const QString& cell)
{
    static const QRegularExpression barRe(QStringLiteral("(?<!\\\\)\\|"));
    QString s = cell;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(barRe, QStringLiteral("\\|"));
    return s;
}

} // namespace zn

#include "core/editor/paste/html_to_markdown.h"

#include "utils/log_categories.h"

#include <gumbo.h>

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace zn {

namespace {

// Pathological nesting stops here instead of exhausting the stack.
constexpr int kHtmlMaxDepth = 400;

struct GumboDoc {
    explicit GumboDoc(const QByteArray& utf8)
        : bytes(utf8)
        , out(gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), size_t(bytes.size())))
    {
    }
    ~GumboDoc() { gumbo_destroy_output(&kGumboDefaultOptions, out); }
    GumboDoc(const GumboDoc&) = delete;
    GumboDoc& operator=(const GumboDoc&) = delete;
    QByteArray bytes; // gumbo points into it
    GumboOutput* out;
};

bool isElement(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }
GumboTag tagOf(const GumboNode* n) { return isElement(n) ? n->v.element.tag : GUMBO_TAG_UNKNOWN; }

QString attr(const GumboNode* n, const char* name)
{
    if (!isElement(n))
        return {};
    const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

int spanAttr(const GumboNode* n, const char* name, int cap)
{
    bool ok = false;
    const int v = attr(n, name).trimmed().toInt(&ok);
    if (!ok)
        return 1;
    return std::clamp(v, 1, cap);
}

template <typename F>
void forChildren(const GumboNode* n, F&& f)
{
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i)
        f(static_cast<const GumboNode*>(kids.data[i]));
}

bool isSkipped(GumboTag t)
{
    switch (t) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_SVG:
        return true;
    default:
        return false;
    }
}

bool isBlockTag(GumboTag t)
{
    switch (t) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
        return true;
    default:
        return false;
    }
}

// Runs of white space (no-break spaces too) become one space, as a browser shows them.
QString collapseWhite(const char* text)
{
    const QString s = QString::fromUtf8(text);
    QString out;
    out.reserve(s.size());
    bool inSpace = false;
    for (const QChar c : s) {
        if (c.isSpace() || c == QChar(0x00A0)) {
            if (!inSpace)
                out += QLatin1Char(' ');
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    return out;
}

// Marks that a style attribute asks for (Word, LibreOffice and browsers write them).
struct StyleMarks {
    bool bold = false, italic = false, underline = false, strike = false;
};
StyleMarks marksOfStyle(const QString& style)
{
    StyleMarks m;
    if (style.isEmpty())
        return m;
    const QString s = style.toLower();
    static const QRegularExpression weight(QStringLiteral("font-weight\\s*:\\s*(bold|bolder|[6-9]00)"));
    m.bold = weight.match(s).hasMatch();
    static const QRegularExpression italic(QStringLiteral("font-style\\s*:\\s*(italic|oblique)"));
    m.italic = italic.match(s).hasMatch();
    static const QRegularExpression deco(QStringLiteral("text-decoration(?:-line)?\\s*:[^;]*"));
    const auto d = deco.match(s);
    if (d.hasMatch()) {
        m.underline = d.captured().contains(QLatin1String("underline"));
        m.strike = d.captured().contains(QLatin1String("line-through"));
    }
    return m;
}

// Moves the white space around a marked run outside its marks ("** a**" is no bold).
QString wrapMark(const QString& inner, const QString& open, const QString& close)
{
    int a = 0;
    int b = int(inner.size());
    while (a < b && inner.at(a).isSpace())
        ++a;
    while (b > a && inner.at(b - 1).isSpace())
        --b;
    if (a == b)
        return inner;
    return inner.left(a) + open + inner.mid(a, b - a) + close + inner.mid(b);
}

class Converter {
public:
    HtmlMarkdown result;

    void blocks(const GumboNode* n, int depth)
    {
        if (depth > kHtmlMaxDepth)
            return;
        if (n->type == GUMBO_NODE_DOCUMENT) {
            const GumboVector& kids = n->v.document.children;
            for (unsigned i = 0; i < kids.length; ++i)
                blocks(static_cast<const GumboNode*>(kids.data[i]), depth + 1);
            return;
        }
        if (!isElement(n)) {
            if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA || n->type == GUMBO_NODE_WHITESPACE)
                _inline += collapseWhite(n->v.text.text);
            return;
        }
        const GumboTag t = tagOf(n);
        if (isSkipped(t))
            return;
        switch (t) {
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: {
            flush();
            const QString text = inlineOf(n, depth).trimmed();
            if (!text.isEmpty())
                put(QString(int(t - GUMBO_TAG_H1) + 1, QLatin1Char('#')) + QLatin1Char(' ') + text);
            return;
        }
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
            flush();
            list(n, depth);
            return;
        case GUMBO_TAG_BLOCKQUOTE: {
            flush();
            Converter inner;
            inner._listDepth = 0;
            inner._cellBudget = _cellBudget;
            forChildren(n, [&](const GumboNode* c) { inner.blocks(c, depth + 1); });
            inner.flush();
            _cellBudget = inner._cellBudget;
            for (const QString& l : std::as_const(inner._lines))
                put(QStringLiteral("> ") + l);
            for (auto& tbl : inner.result.tables)
                result.tables.push_back(std::move(tbl));
            result.truncated |= inner.result.truncated;
            return;
        }
        case GUMBO_TAG_PRE:
            flush();
            codeBlock(n);
            return;
        case GUMBO_TAG_TABLE:
            flush();
            table(n, depth);
            return;
        case GUMBO_TAG_HR:
            flush();
            put(QStringLiteral("---"));
            return;
        case GUMBO_TAG_BR:
            flush();
            return;
        case GUMBO_TAG_LI:
            // A stray item outside a list: its text as a bullet.
            flush();
            listItem(n, false, 0, depth);
            return;
        default:
            break;
        }
        if (isBlockTag(t)) {
            flush();
            forChildren(n, [&](const GumboNode* c) { blocks(c, depth + 1); });
            flush();
            return;
        }
        _inline += inlineOf(n, depth);
    }

    void flush()
    {
        const QString line = _inline.trimmed();
        _inline.clear();
        if (!line.isEmpty())
            put(line);
    }

    QString joined() const { return _lines.join(QLatin1Char('\n')); }
    void setBudget(int cells) { _cellBudget = cells; }

private:
    void put(const QString& line) { _lines << line; }

    QString inlineOf(const GumboNode* n, int depth)
    {
        if (depth > kHtmlMaxDepth)
            return {};
        if (!isElement(n)) {
            if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA || n->type == GUMBO_NODE_WHITESPACE)
                return collapseWhite(n->v.text.text);
            return {};
        }
        const GumboTag t = tagOf(n);
        if (isSkipped(t))
            return {};
        if (t == GUMBO_TAG_BR)
            return QStringLiteral(" ");
        if (t == GUMBO_TAG_IMG) {
            const QString src = attr(n, "src").trimmed();
            if (src.isEmpty())
                return {};
            QString alt = attr(n, "alt");
            alt.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            return QStringLiteral("![") + alt.simplified() + QStringLiteral("](") + src + QLatin1Char(')');
        }
        if (t == GUMBO_TAG_INPUT)
            return {};
        QString inner;
        forChildren(n, [&](const GumboNode* c) { inner += inlineOf(c, depth + 1); });
        switch (t) {
        case GUMBO_TAG_B:
        case GUMBO_TAG_STRONG:
            return wrapMark(inner, QStringLiteral("**"), QStringLiteral("**"));
        case GUMBO_TAG_I:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_CITE:
        case GUMBO_TAG_VAR:
            return wrapMark(inner, QStringLiteral("*"), QStringLiteral("*"));
        case GUMBO_TAG_U:
        case GUMBO_TAG_INS:
            return wrapMark(inner, QStringLiteral("<u>"), QStringLiteral("</u>"));
        case GUMBO_TAG_S:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_DEL:
            return wrapMark(inner, QStringLiteral("~~"), QStringLiteral("~~"));
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_KBD:
        case GUMBO_TAG_TT:
        case GUMBO_TAG_SAMP:
            return wrapMark(inner, QStringLiteral("`"), QStringLiteral("`"));
        case GUMBO_TAG_SUP:
            return wrapMark(inner, QStringLiteral("<sup>"), QStringLiteral("</sup>"));
        case GUMBO_TAG_SUB:
            return wrapMark(inner, QStringLiteral("<sub>"), QStringLiteral("</sub>"));
        case GUMBO_TAG_A: {
            const QString href = attr(n, "href").trimmed();
            const QString text = inner.trimmed();
            // A link that only wraps an image pastes as the image.
            if (text.startsWith(QLatin1String("![")) && text.endsWith(QLatin1Char(')')) && text.count(QLatin1String("![")) == 1)
                return inner;
            const QString scheme = QUrl(href).scheme().toLower();
            if (href.isEmpty() || text.isEmpty() || href.startsWith(QLatin1Char('#')) || scheme == QLatin1String("javascript")
                || scheme == QLatin1String("data"))
                return inner;
            QString label = text;
            label.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
            QString target = href;
            target.replace(QLatin1Char(' '), QStringLiteral("%20")).replace(QLatin1Char(')'), QStringLiteral("%29"));
            return QStringLiteral("[") + label + QStringLiteral("](") + target + QLatin1Char(')');
        }
        default:
            break;
        }
        if (isBlockTag(t))
            return QLatin1Char(' ') + inner + QLatin1Char(' ');
        const StyleMarks m = marksOfStyle(attr(n, "style"));
        if (m.bold)
            inner = wrapMark(inner, QStringLiteral("**"), QStringLiteral("**"));
        if (m.italic)
            inner = wrapMark(inner, QStringLiteral("*"), QStringLiteral("*"));
        if (m.underline)
            inner = wrapMark(inner, QStringLiteral("<u>"), QStringLiteral("</u>"));
        if (m.strike)
            inner = wrapMark(inner, QStringLiteral("~~"), QStringLiteral("~~"));
        return inner;
    }

    void list(const GumboNode* n, int depth)
    {
        const bool ordered = tagOf(n) == GUMBO_TAG_OL;
        bool ok = false;
        int number = attr(n, "start").toInt(&ok);
        if (!ok)
            number = 1;
        forChildren(n, [&](const GumboNode* c) {
            const GumboTag t = tagOf(c);
            if (t == GUMBO_TAG_LI) {
                listItem(c, ordered, number++, depth + 1);
            } else if (t == GUMBO_TAG_UL || t == GUMBO_TAG_OL) {
                ++_listDepth;
                list(c, depth + 1);
                --_listDepth;
            } else if (isElement(c)) {
                _inline += inlineOf(c, depth + 1);
                flush();
            }
        });
    }

    // A checkbox input as the item's first content makes it a task.
    static std::optional<bool> taskState(const GumboNode* li, int depth)
    {
        if (depth > 8)
            return std::nullopt;
        std::optional<bool> found;
        bool sawText = false;
        forChildren(li, [&](const GumboNode* c) {
            if (found || sawText)
                return;
            if (c->type == GUMBO_NODE_TEXT) {
                sawText = true;
                return;
            }
            if (!isElement(c))
                return;
            if (tagOf(c) == GUMBO_TAG_INPUT && attr(c, "type").toLower() == QLatin1String("checkbox")) {
                found = gumbo_get_attribute(&c->v.element.attributes, "checked") != nullptr;
                return;
            }
            if (tagOf(c) == GUMBO_TAG_P || tagOf(c) == GUMBO_TAG_LABEL || tagOf(c) == GUMBO_TAG_SPAN)
                found = taskState(c, depth + 1);
        });
        return found;
    }

    void listItem(const GumboNode* li, bool ordered, int number, int depth)
    {
        const QString indent(2 * _listDepth, QLatin1Char(' '));
        const std::optional<bool> task = taskState(li, 0);
        QString marker = ordered ? QString::number(number) + QStringLiteral(". ") : QStringLiteral("- ");
        if (task)
            marker = *task ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
        QString text;
        bool wrote = false;
        const auto writeItem = [&] {
            const QString t = text.simplified();
            if (!wrote || !t.isEmpty())
                put(indent + (wrote ? QStringLiteral("  ") : marker) + t);
            wrote = true;
            text.clear();
        };
        forChildren(li, [&](const GumboNode* c) {
            const GumboTag t = tagOf(c);
            if (t == GUMBO_TAG_UL || t == GUMBO_TAG_OL) {
                writeItem();
                ++_listDepth;
                list(c, depth + 1);
                --_listDepth;
            } else if (t == GUMBO_TAG_TABLE || t == GUMBO_TAG_PRE || t == GUMBO_TAG_BLOCKQUOTE) {
                writeItem();
                blocks(c, depth + 1);
            } else if (t == GUMBO_TAG_P || t == GUMBO_TAG_DIV) {
                if (!text.trimmed().isEmpty())
                    text += QLatin1Char(' ');
                text += inlineOf(c, depth + 1);
            } else {
                text += inlineOf(c, depth + 1);
            }
        });
        if (!wrote || !text.trimmed().isEmpty())
            writeItem();
    }

    void codeBlock(const GumboNode* pre)
    {
        QString lang;
        static const QRegularExpression langRe(QStringLiteral("(?:language|lang)-([A-Za-z0-9_+#-]+)"));
        const auto pickLang = [&](const GumboNode* e) {
            const auto m = langRe.match(attr(e, "class"));
            if (m.hasMatch() && lang.isEmpty())
                lang = m.captured(1);
        };
        pickLang(pre);
        QString code;
        std::function<void(const GumboNode*, int)> raw = [&](const GumboNode* n, int d) {
            if (d > kHtmlMaxDepth)
                return;
            if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
                code += QString::fromUtf8(n->v.text.text);
                return;
            }
            if (!isElement(n))
                return;
            if (tagOf(n) == GUMBO_TAG_BR) {
                code += QLatin1Char('\n');
                return;
            }
            if (tagOf(n) == GUMBO_TAG_CODE)
                pickLang(n);
            forChildren(n, [&](const GumboNode* c) { raw(c, d + 1); });
        };
        raw(pre, 0);
        code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (code.endsWith(QLatin1Char('\n')))
            code.chop(1);
        // A fence inside the code must not close the block early.
        code.replace(QRegularExpression(QStringLiteral("^```"), QRegularExpression::MultilineOption), QStringLiteral(" ```"));
        put(QStringLiteral("```") + lang);
        for (const QString& l : code.split(QLatin1Char('\n')))
            put(l);
        put(QStringLiteral("```"));
    }

    static void collectRows(const GumboNode* n, std::vector<const GumboNode*>& rows, int depth)
    {
        if (depth > 4)
            return;
        forChildren(n, [&](const GumboNode* c) {
            const GumboTag t = tagOf(c);
            if (t == GUMBO_TAG_TR)
                rows.push_back(c);
            else if (t == GUMBO_TAG_THEAD || t == GUMBO_TAG_TBODY || t == GUMBO_TAG_TFOOT)
                collectRows(c, rows, depth + 1);
        });
    }

    QString cellText(const GumboNode* cell, int depth)
    {
        QString text;
        forChildren(cell, [&](const GumboNode* c) {
            if (tagOf(c) == GUMBO_TAG_TABLE) {
                // A nested table flattens into its cell's text.
                std::vector<const GumboNode*> rows;
                collectRows(c, rows, 0);
                for (const GumboNode* r : rows)
                    forChildren(r, [&](const GumboNode* k) {
                        if (tagOf(k) == GUMBO_TAG_TD || tagOf(k) == GUMBO_TAG_TH)
                            text += QLatin1Char(' ') + cellText(k, depth + 1);
                    });
                return;
            }
            text += inlineOf(c, depth + 1) + (isBlockTag(tagOf(c)) ? QStringLiteral(" ") : QString());
        });
        text = text.simplified();
        text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
        return text;
    }

    void table(const GumboNode* tableNode, int depth)
    {
        std::vector<const GumboNode*> rows;
        collectRows(tableNode, rows, 0);
        std::vector<QStringList> grid;
        std::vector<MergeRegion> regions;
        std::vector<std::vector<bool>> taken;
        int columns = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList cells;
            int cursor = 0;
            if (taken.size() <= r)
                taken.resize(r + 1);
            bool overBudget = false;
            forChildren(rows[r], [&](const GumboNode* c) {
                const GumboTag t = tagOf(c);
                if ((t != GUMBO_TAG_TD && t != GUMBO_TAG_TH) || overBudget)
                    return;
                const int colspan = spanAttr(c, "colspan", HtmlToMarkdown::kMaxColspan);
                if (_cellBudget < colspan) {
                    overBudget = true;
                    return;
                }
                _cellBudget -= colspan;
                cells << cellText(c, depth);
                for (int k = 1; k < colspan; ++k)
                    cells << QString();
                // The merged areas as copied, for the table to show them merged again.
                const int rs = spanAttr(c, "rowspan", HtmlToMarkdown::kMaxRegionSpan);
                const int cs = std::min(colspan, HtmlToMarkdown::kMaxRegionSpan);
                int col = cursor;
                while (col < int(taken[r].size()) && taken[r][size_t(col)])
                    ++col;
                if (cs > 1 || rs > 1)
                    regions.push_back({int(r), col, int(r) + rs - 1, col + cs - 1});
                if (taken.size() < r + size_t(rs))
                    taken.resize(r + size_t(rs));
                for (int rr = int(r); rr < int(r) + rs; ++rr) {
                    auto& row = taken[size_t(rr)];
                    if (int(row.size()) < col + cs)
                        row.resize(size_t(col + cs), false);
                    for (int cc = col; cc < col + cs; ++cc)
                        row[size_t(cc)] = true;
                }
                cursor = col + cs;
            });
            if (overBudget) {
                result.truncated = true;
                qCWarning(lcEditor) << "[HtmlPasteHandler] table cut at" << grid.size() << "rows: cell cap reached";
                break;
            }
            if (cells.isEmpty())
                continue;
            columns = std::max(columns, int(cells.size()));
            grid.push_back(std::move(cells));
        }
        if (grid.empty())
            return;
        if (columns < 2) {
            // One column is no table in the note's Markdown: its cells become paragraphs.
            for (const QStringList& row : grid)
                if (!row.first().isEmpty())
                    put(QString(row.first()).replace(QStringLiteral("\\|"), QStringLiteral("|")));
            return;
        }
        const auto line = [columns](QStringList cells) -> QString {
            while (cells.size() < columns)
                cells << QString();
            for (QString& c : cells)
                if (c.isEmpty())
                    c = QStringLiteral(" ");
            return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        };
        put(line(grid.front()));
        QStringList sep;
        for (int c = 0; c < columns; ++c)
            sep << QStringLiteral("---");
        put(QStringLiteral("| ") + sep.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
        for (size_t r = 1; r < grid.size(); ++r)
            put(line(grid[r]));
        result.tables.push_back(std::move(regions));
    }

    QStringList _lines;
    QString _inline;
    int _listDepth = 0;
    int _cellBudget = HtmlToMarkdown::kMaxTableCells;
};

// Merge regions straight from the DOM, for every table in document order.
void collectRegions(const GumboNode* n, TableMergeRegions& out, int depth)
{
    if (depth > kHtmlMaxDepth || (!isElement(n) && n->type != GUMBO_NODE_DOCUMENT))
        return;
    const GumboVector& kids = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
    if (tagOf(n) == GUMBO_TAG_TABLE) {
        std::vector<const GumboNode*> rows;
        std::function<void(const GumboNode*, int)> gather = [&](const GumboNode* p, int d) {
            if (d > 4)
                return;
            forChildren(p, [&](const GumboNode* c) {
                if (tagOf(c) == GUMBO_TAG_TR)
                    rows.push_back(c);
                else if (tagOf(c) == GUMBO_TAG_THEAD || tagOf(c) == GUMBO_TAG_TBODY || tagOf(c) == GUMBO_TAG_TFOOT)
                    gather(c, d + 1);
            });
        };
        gather(n, 0);
        std::vector<MergeRegion> regions;
        std::vector<std::vector<bool>> taken(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            int cursor = 0;
            forChildren(rows[r], [&](const GumboNode* c) {
                if (tagOf(c) != GUMBO_TAG_TD && tagOf(c) != GUMBO_TAG_TH)
                    return;
                const int cs = spanAttr(c, "colspan", HtmlToMarkdown::kMaxRegionSpan);
                const int rs = spanAttr(c, "rowspan", HtmlToMarkdown::kMaxRegionSpan);
                int col = cursor;
                while (col < int(taken[r].size()) && taken[r][size_t(col)])
                    ++col;
                if (cs > 1 || rs > 1)
                    regions.push_back({int(r), col, int(r) + rs - 1, col + cs - 1});
                if (taken.size() < r + size_t(rs))
                    taken.resize(r + size_t(rs));
                for (int rr = int(r); rr < int(r) + rs; ++rr) {
                    auto& row = taken[size_t(rr)];
                    if (int(row.size()) < col + cs)
                        row.resize(size_t(col + cs), false);
                    for (int cc = col; cc < col + cs; ++cc)
                        row[size_t(cc)] = true;
                }
                cursor = col + cs;
            });
        }
        out.push_back(std::move(regions));
    }
    for (unsigned i = 0; i < kids.length; ++i)
        collectRegions(static_cast<const GumboNode*>(kids.data[i]), out, depth + 1);
}

} // namespace

HtmlMarkdown HtmlToMarkdown::convert(const QString& html)
{
    const GumboDoc doc(html.toUtf8());
    Converter c;
    c.blocks(doc.out->document, 0);
    c.flush();
    c.result.markdown = c.joined();
    return std::move(c.result);
}

TableMergeRegions HtmlToMarkdown::extractMergedCells(const QString& html)
{
    QString source = html;
    // Spreadsheets put bare rows on the clipboard; a parser drops rows outside a table.
    if (!html.contains(QLatin1String("<table"), Qt::CaseInsensitive) && html.contains(QLatin1String("<tr"), Qt::CaseInsensitive))
        source = QStringLiteral("<table>") + html + QStringLiteral("</table>");
    const GumboDoc doc(source.toUtf8());
    TableMergeRegions out;
    collectRegions(doc.out->document, out, 0);
    return out;
}

bool htmlHasRichTags(const QString& html)
{
    static const char* const markers[] = {"<img", "<table", "<ul", "<ol", "<li", "<h1", "<h2", "<h3",
                                          "<h4", "<h5", "<h6", "<blockquote", "<pre", "<code", "<b>", "<b ",
                                          "<strong", "<em", "<i>", "<i ", "<a ", "<span ", "<sup", "<sub"};
    for (const char* m : markers)
        if (html.contains(QLatin1String(m)))
            return true;
    return false;
}

} // namespace zn

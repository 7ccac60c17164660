#pragma once
#include <QString>
#include <QStringList>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <functional>

namespace zn::codec_test {

// The block structure cmark-gfm (tables, task lists) reads from a Markdown text, one line
// per block, nested blocks indented: "heading 2", "list bullet", " task x", "table 2x3", ...
inline QStringList gfmStructure(const QString& markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "tasklist", "strikethrough"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* doc = cmark_parser_finish(parser);

    QStringList out;
    std::function<void(cmark_node*, int)> walk = [&](cmark_node* node, int depth) {
        for (cmark_node* n = cmark_node_first_child(node); n; n = cmark_node_next(n)) {
            const QString type = QString::fromLatin1(cmark_node_get_type_string(n));
            const QString pad(depth, QLatin1Char(' '));
            if (type == QLatin1String("heading")) {
                out << pad + QStringLiteral("heading %1").arg(cmark_node_get_heading_level(n));
            } else if (type == QLatin1String("list")) {
                out << pad + (cmark_node_get_list_type(n) == CMARK_ORDERED_LIST ? QStringLiteral("list ordered") : QStringLiteral("list bullet"));
                walk(n, depth + 1);
            } else if (type == QLatin1String("item")) {
                out << pad + QStringLiteral("item");
                walk(n, depth + 1);
            } else if (type == QLatin1String("tasklist")) {
                out << pad + (cmark_gfm_extensions_get_tasklist_item_checked(n) ? QStringLiteral("task x") : QStringLiteral("task _"));
                walk(n, depth + 1);
            } else if (type == QLatin1String("table")) {
                int rows = 0;
                for (cmark_node* r = cmark_node_first_child(n); r; r = cmark_node_next(r))
                    ++rows;
                out << pad + QStringLiteral("table %1x%2").arg(cmark_gfm_extensions_get_table_columns(n)).arg(rows);
            } else if (type == QLatin1String("code_block")) {
                out << pad + QStringLiteral("code ") + QString::fromUtf8(cmark_node_get_fence_info(n));
            } else if (type == QLatin1String("block_quote")) {
                out << pad + QStringLiteral("quote");
                walk(n, depth + 1);
            } else if (type == QLatin1String("paragraph")) {
                if (cmark_node_get_type(cmark_node_parent(n)) != CMARK_NODE_ITEM)
                    out << pad + QStringLiteral("paragraph");
            } else {
                out << pad + type;
            }
        }
    };
    walk(doc, 0);
    cmark_node_free(doc);
    cmark_parser_free(parser);
    return out;
}

// The inline kinds ("code", "emph", "image", "link", "strikethrough", "strong") of each
// paragraph and heading cmark-gfm reads, in document order, sorted within a block.
inline QStringList gfmInlineKinds(const QString& markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "tasklist", "strikethrough"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* doc = cmark_parser_finish(parser);
    QStringList out;
    std::function<void(cmark_node*, QStringList&)> inlines = [&](cmark_node* node, QStringList& kinds) {
        for (cmark_node* n = cmark_node_first_child(node); n; n = cmark_node_next(n)) {
            const QString type = QString::fromLatin1(cmark_node_get_type_string(n));
            if (type != QLatin1String("text") && type != QLatin1String("softbreak") && !kinds.contains(type))
                kinds << type;
            inlines(n, kinds);
        }
    };
    std::function<void(cmark_node*)> blocks = [&](cmark_node* node) {
        for (cmark_node* n = cmark_node_first_child(node); n; n = cmark_node_next(n)) {
            const int t = cmark_node_get_type(n);
            if (t == CMARK_NODE_PARAGRAPH || t == CMARK_NODE_HEADING) {
                QStringList kinds;
                inlines(n, kinds);
                kinds.sort();
                out << kinds.join(QLatin1Char(' '));
            } else {
                blocks(n);
            }
        }
    };
    blocks(doc);
    cmark_node_free(doc);
    cmark_parser_free(parser);
    return out;
}

} // namespace zn::codec_test

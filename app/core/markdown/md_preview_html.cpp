#include "core/markdown/md_preview_html.h"

#include "core/markdown/md_find.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace zn {

namespace {

const QChar kMdPhOpen(0xE000);
const QChar kMdPhClose(0xE001);

QString mdPlaceholder(QChar kind, int index)
{
    return QString(kMdPhOpen) + kind + QString::number(index) + kMdPhClose;
}

// Collects what the extra syntaxes turn into while the text is rewritten for the standard
// parser; every construct leaves a placeholder that the HTML pass fills.
struct MdPreviewBuild {
    const MdPreviewOptions& options;
    MdPreviewDocument doc;
    QStringList fragments; // HTML of each placeholder, by index
    int equation = 0;

    int add(QString html)
    {
        fragments << std::move(html);
        return int(fragments.size() - 1);
    }

    QString formula(QString latex, bool display)
    {
        QString label;
        if (display) {
            static const QRegularExpression notag(QStringLiteral("\\\\notag\\b"));
            static const QRegularExpression starTag(QStringLiteral("\\\\tag\\*\\s*\\{([^}]*)\\}"));
            static const QRegularExpression tag(QStringLiteral("\\\\tag\\s*\\{([^}]*)\\}"));
            if (const auto m = starTag.match(latex); m.hasMatch()) {
                label = m.captured(1);
                latex.remove(m.capturedStart(), m.capturedLength());
            } else if (const auto t = tag.match(latex); t.hasMatch()) {
                label = QLatin1Char('(') + t.captured(1) + QLatin1Char(')');
                latex.remove(t.capturedStart(), t.capturedLength());
            } else if (notag.match(latex).hasMatch()) {
                latex.remove(notag);
            } else {
                label = QStringLiteral("(%1)").arg(++equation);
            }
        }
        doc.formulas << MdPreviewFormula{latex.trimmed(), display};
        const QString src = QStringLiteral("zn-formula:%1").arg(doc.formulas.size() - 1);
        if (!display)
            return QStringLiteral("<img src=\"%1\" style=\"vertical-align: middle\"/>").arg(src);
        return QStringLiteral("<table width=\"100%\" class=\"zn-equation\"><tr><td width=\"12%\"></td>"
                              "<td align=\"center\"><img src=\"%1\"/></td>"
                              "<td width=\"12%\" align=\"right\" valign=\"middle\">%2</td></tr></table>")
            .arg(src, label.toHtmlEscaped());
    }

    QString wikiLink(const QString& inner) const
    {
        QString target = inner;
        QString label = inner;
        if (const int bar = int(inner.indexOf(QLatin1Char('|'))); bar >= 0) {
            target = inner.left(bar).trimmed();
            label = inner.mid(bar + 1).trimmed();
        }
        const QString href = QStringLiteral("zn-wiki:") + QString::fromLatin1(QUrl::toPercentEncoding(target));
        return QStringLiteral("<a href=\"%1\" style=\"color: #448AFF\">%2</a>").arg(href, label.toHtmlEscaped());
    }

    QString image(const QString& alt, const QString& source)
    {
        const QUrl url(source.trimmed());
        const QString scheme = url.scheme().toLower();
        // The note's own attachments only, in each form the editor writes them.
        const bool asset = scheme == QLatin1String("kx") && url.host() == QLatin1String("asset");
        if (!url.isValid() || (scheme != QLatin1String("att") && scheme != QLatin1String("attachment") && !asset))
            return {};
        QString id = url.host(QUrl::FullyDecoded).isEmpty() || asset ? url.path(QUrl::FullyDecoded)
                                                                      : url.host(QUrl::FullyDecoded);
        if (id.startsWith(QLatin1Char('/')))
            id.remove(0, 1);
        // The host is lower-cased by the URL parser; the id is taken as written.
        static const QRegularExpression raw(QStringLiteral("^[A-Za-z]+://([^/?#]+)"));
        if (const auto m = raw.match(source.trimmed()); m.hasMatch() && !asset)
            id = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        double width = 0;
        QString align = QStringLiteral("left");
        QStringList caption;
        static const QRegularExpression sep(QStringLiteral("[;；]"));
        static const QRegularExpression widthRe(QStringLiteral("^\\d+(\\.\\d+)?$"));
        if (alt.contains(sep)) {
            for (QString part : alt.split(sep)) {
                part = part.trimmed();
                if (part.isEmpty())
                    continue;
                if (widthRe.match(part).hasMatch())
                    width = part.toDouble();
                else if (part.startsWith(QStringLiteral("align="), Qt::CaseInsensitive)) {
                    const QString a = part.mid(part.indexOf(QLatin1Char('=')) + 1).trimmed().toLower();
                    if (a == QLatin1String("center"))
                        align = QStringLiteral("center");
                    else if (a == QLatin1String("right"))
                        align = QStringLiteral("right");
                } else {
                    caption << part;
                }
            }
        } else if (!alt.trimmed().isEmpty()) {
            caption << alt.trimmed();
        }
        doc.images << MdPreviewImage{id, width};
        QString html = QStringLiteral("<div align=\"%1\"><img src=\"zn-att:%2\"/>").arg(align).arg(doc.images.size() - 1);
        if (!caption.isEmpty())
            html += QStringLiteral("<br/><span style=\"font-size: small\">%1</span>")
                        .arg(caption.join(QLatin1Char(' ')).toHtmlEscaped());
        return html + QStringLiteral("</div>");
    }

    QString details(const QString& content)
    {
        const int index = doc.detailsCount++;
        static const QRegularExpression summaryRe(QStringLiteral("<summary>(.*?)</summary>"),
                                                  QRegularExpression::DotMatchesEverythingOption);
        QString title = options.chinese ? QStringLiteral("点击展开详情") : QStringLiteral("Click to expand");
        QString body = content.trimmed();
        if (const auto m = summaryRe.match(content); m.hasMatch()) {
            title = m.captured(1).trimmed();
            QString rest = content;
            rest.remove(m.capturedStart(), m.capturedLength());
            body = rest.trimmed();
        }
        const bool open = options.expandedDetails.contains(index);
        QString html = QStringLiteral("<div class=\"zn-details\"><p><a href=\"zn-details:%1\" style=\"text-decoration: none; "
                                      "color: %2; font-weight: 600\">%3&nbsp;%4</a></p>")
                           .arg(index)
                           .arg(options.inkHex, open ? QStringLiteral("▾") : QStringLiteral("▸"), title.toHtmlEscaped());
        if (open)
            html += QStringLiteral("<blockquote>") + renderGfmHtml(body.isEmpty() ? QStringLiteral(" ") : body)
                + QStringLiteral("</blockquote>");
        return html + QStringLiteral("</div>");
    }

    // The inline syntaxes of one stretch of text outside inline code.
    QString inlineSegment(const QString& segment)
    {
        struct Rule {
            QRegularExpression re;
            int kind; // 0 dollar math, 1 paren math, 2 mark, 3 image, 4 wiki link
        };
        static const std::vector<Rule> rules{
            {QRegularExpression(QStringLiteral("(?<!\\\\)\\$(?!\\$)(.+?)(?<!\\\\)\\$(?!\\$)")), 0},
            {QRegularExpression(QStringLiteral("\\\\\\((.+?)\\\\\\)")), 1},
            {QRegularExpression(QStringLiteral("==(.+?)==")), 2},
            {QRegularExpression(QStringLiteral("!\\[([^\\]]*)\\]\\s*\\(([^)]*)\\)")), 3},
            {QRegularExpression(QStringLiteral("\\[\\[(.*?)\\]\\]")), 4},
        };
        QString out;
        int at = 0;
        while (at < segment.size()) {
            // The earliest match of any rule wins; at the same offset the earlier rule.
            int best = -1;
            QRegularExpressionMatch bestMatch;
            for (int r = 0; r < int(rules.size()); ++r) {
                const auto m = rules[size_t(r)].re.match(segment, at);
                if (m.hasMatch() && (best < 0 || m.capturedStart() < bestMatch.capturedStart())) {
                    best = r;
                    bestMatch = m;
                }
            }
            if (best < 0)
                break;
            out += segment.mid(at, bestMatch.capturedStart() - at);
            QString html;
            switch (rules[size_t(best)].kind) {
            case 0:
            case 1:
                html = formula(bestMatch.captured(1), false);
                break;
            case 2:
                out += mdPlaceholder(QLatin1Char('M'), 0) + bestMatch.captured(1) + mdPlaceholder(QLatin1Char('m'), 0);
                at = int(bestMatch.capturedEnd());
                continue;
            case 3:
                html = image(bestMatch.captured(1), bestMatch.captured(2));
                break;
            default:
                html = wikiLink(bestMatch.captured(1));
                break;
            }
            out += mdPlaceholder(QLatin1Char('H'), add(html));
            at = int(bestMatch.capturedEnd());
        }
        return out + segment.mid(at);
    }

    QString inlineLine(const QString& line)
    {
        QStringList parts = line.split(QLatin1Char('`'));
        for (int i = 0; i < parts.size(); i += 2)
            parts[i] = inlineSegment(parts[i]);
        return parts.join(QLatin1Char('`'));
    }

    QString rewrite(const QString& text)
    {
        static const QRegularExpression fence(QStringLiteral("^\\s*(```|~~~)"));
        static const QRegularExpression texOpen(QStringLiteral("^\\s*(\\$\\$|\\\\\\[)\\s*$"));
        static const QRegularExpression texClose(QStringLiteral("^\\s*(\\$\\$|\\\\\\])\\s*$"));
        static const QRegularExpression detailsOpen(QStringLiteral("^<details>"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression detailsClose(QStringLiteral("^</details>"), QRegularExpression::CaseInsensitiveOption);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QStringList out;
        bool inFence = false;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (fence.match(line).hasMatch()) {
                inFence = !inFence;
                out << line;
                continue;
            }
            if (inFence) {
                out << line;
                continue;
            }
            if (const auto m = texOpen.match(line); m.hasMatch()) {
                const QString closer = m.captured(1) == QLatin1String("$$") ? QStringLiteral("$$") : QStringLiteral("\\]");
                QString body;
                for (++i; i < lines.size(); ++i) {
                    const auto c = texClose.match(lines[i]);
                    if (c.hasMatch() && c.captured(1) == closer)
                        break;
                    body += lines[i] + QLatin1Char('\n');
                }
                out << QString() << mdPlaceholder(QLatin1Char('H'), add(formula(body, true))) << QString();
                continue;
            }
            if (detailsOpen.match(line).hasMatch()) {
                QStringList body;
                for (++i; i < lines.size() && !detailsClose.match(lines[i]).hasMatch(); ++i)
                    body << lines[i];
                out << QString() << mdPlaceholder(QLatin1Char('H'), add(details(body.join(QLatin1Char('\n')))))
                    << QString();
                continue;
            }
            out << inlineLine(line);
        }
        return out.join(QLatin1Char('\n'));
    }

    QString fill(QString html) const
    {
        html.replace(mdPlaceholder(QLatin1Char('M'), 0),
                     QStringLiteral("<span style=\"background-color: rgba(255,255,0,0.6); color: #000000\">"));
        html.replace(mdPlaceholder(QLatin1Char('m'), 0), QStringLiteral("</span>"));
        for (int i = 0; i < fragments.size(); ++i) {
            const QString ph = mdPlaceholder(QLatin1Char('H'), i);
            html.replace(QStringLiteral("<p>") + ph + QStringLiteral("</p>"), fragments[i]);
            html.replace(ph, fragments[i]);
        }
        return html;
    }
};

} // namespace

QString renderGfmHtml(const QString& markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    // Raw HTML is kept for <u>, <sup>, <sub> and friends; the tag filter drops what could
    // script or embed, and the view loads no resource it did not make itself.
    const int options = CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS;
    cmark_parser* parser = cmark_parser_new(options);
    for (const char* name : {"table", "strikethrough", "tasklist", "autolink", "tagfilter"})
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, ext);
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* doc = cmark_parser_finish(parser);
    char* html = cmark_render_html(doc, options, cmark_parser_get_syntax_extensions(parser));
    const QString out = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(doc);
    cmark_parser_free(parser);
    return out;
}

MdPreviewDocument renderMarkdownPreview(const QString& markdown, const MdPreviewOptions& options)
{
    MdPreviewBuild build{options, {}, {}, 0};
    const QString source = options.query.trimmed().isEmpty() ? markdown : mdWrapMarkOutsideCode(markdown, options.query);
    const QString rewritten = build.rewrite(source + QStringLiteral("\n\u200B"));
    QString html = build.fill(renderGfmHtml(rewritten));
    // The rich text view knows neither form controls nor <del>: task boxes become box
    // glyphs and struck text a line-through span.
    static const QRegularExpression checked(QStringLiteral("<input type=\"checkbox\" checked=\"\" disabled=\"\" />"));
    static const QRegularExpression unchecked(QStringLiteral("<input type=\"checkbox\" disabled=\"\" />"));
    html.replace(checked, QStringLiteral("☑"));
    html.replace(unchecked, QStringLiteral("☐"));
    html.replace(QStringLiteral("<del>"), QStringLiteral("<span style=\"text-decoration: line-through\">"));
    html.replace(QStringLiteral("</del>"), QStringLiteral("</span>"));
    build.doc.html = html;
    return std::move(build.doc);
}

} // namespace zn

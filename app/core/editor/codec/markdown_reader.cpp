#include "core/editor/codec/markdown_reader.h"

#include "core/editor/codec/legacy_list_prefixes.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

namespace zn {

namespace {

// "\s" of the dialect is the ECMAScript white-space set; Qt's "\s" without UCP is ASCII only.
#define ZN_MR_SP R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"
#define ZN_MR_DOT R"([^\n\r\x{2028}\x{2029}])"

QRegularExpression rx(const char* pattern) { return QRegularExpression(QString::fromUtf8(pattern)); }

const QRegularExpression& fenceRe()
{
    static const auto r = rx("^" ZN_MR_SP "*```");
    return r;
}
const QRegularExpression& latexFenceRe()
{
    static const auto r = rx(R"(^)" ZN_MR_SP R"(*\$\$)" ZN_MR_SP R"(*\z)");
    return r;
}
const QRegularExpression& quoteRe()
{
    static const auto r = rx("^(" ZN_MR_SP "*)(>+)" ZN_MR_SP "*(" ZN_MR_DOT "*)\\z");
    return r;
}
const QRegularExpression& headerRe()
{
    static const auto r = rx("^" ZN_MR_SP "{0,3}(#{1,6})" ZN_MR_SP "+(" ZN_MR_DOT "*)\\z");
    return r;
}
const QRegularExpression& taskRe()
{
    static const auto r = rx("^(" ZN_MR_SP "*)[-*+]" ZN_MR_SP "+\\[( |x|X)\\]" ZN_MR_SP "+(" ZN_MR_DOT "*)\\z");
    return r;
}
const QRegularExpression& ulRe()
{
    static const auto r = rx("^(" ZN_MR_SP "*)[-*+]" ZN_MR_SP "+(" ZN_MR_DOT "*)\\z");
    return r;
}
const QRegularExpression& olRe()
{
    static const auto r = rx("^(" ZN_MR_SP "*)([0-9]+)\\." ZN_MR_SP "+(" ZN_MR_DOT "*)\\z");
    return r;
}
const QRegularExpression& imageRe()
{
    static const auto r = rx(R"(^!\[()" ZN_MR_DOT R"(*?)\]\(()" ZN_MR_DOT R"(+?)\))" ZN_MR_SP R"(*\z)");
    return r;
}

// Letters of the schemes in either case, spelled out (caseless PCRE would take "ſ" for "s").
const QRegularExpression& attachmentLineRe()
{
    static const auto r = rx(R"(^\[()" ZN_MR_DOT R"(*?)\]\(([aA][tT][tT]://[^)]+|[aA][tT][tT][aA][cC][hH][mM][eE][nN][tT]://[^)]+|[kK][xX]://[aA][sS][sS][eE][tT]/[^)]+)\))" ZN_MR_SP R"(*\z)");
    return r;
}
const QRegularExpression& summaryRe()
{
    static const auto r = rx("<summary>(" ZN_MR_DOT "*?)</summary>");
    return r;
}
const QRegularExpression& blockRefRe()
{
    static const auto r = rx(R"(^(!?)\[\[([^\]#\?]+)(?:#\^([^\]\?]+))?(?:\?([^\]]+))?\]\]\z)");
    return r;
}
const QRegularExpression& embedRe()
{
    static const auto r = rx(R"(^!\[\[([^\]]+)\]\]\z)");
    return r;
}
const QRegularExpression& delimiterCellRe()
{
    static const auto r = rx("^:?-{3,}:?\\z");
    return r;
}
const QRegularExpression& captionRe()
{
    static const auto r = rx(R"(^\*(?!\*)([^*]+)\*(?!\*)\z|^_(?!_)([^_]+)_(?!_)\z)");
    return r;
}
const QRegularExpression& divAlignRe()
{
    static const auto r = rx(R"([aA][lL][iI][gG][nN]=["']?)" ZN_MR_SP R"(*([lL][eE][fF][tT]|[cC][eE][nN][tT][eE][rR]|[rR][iI][gG][hH][tT]))" ZN_MR_SP R"(*["']?)");
    return r;
}
const QRegularExpression& divImageRe()
{
    static const auto r = rx(R"(!\[()" ZN_MR_DOT R"(*?)\]\(()" ZN_MR_DOT R"(+?)\))");
    return r;
}

const QString kReaderZws = QString(QChar(kZeroWidthSpace));

QRegularExpressionMatch noMatch() { return {}; }

QString readerNodeId()
{
    static std::atomic<quint64> seq{0};
    return QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(seq.fetch_add(1));
}

bool isBlank(const QString& s)
{
    for (QChar c : s)
        if (!isKxWhiteSpace(c))
            return false;
    return true;
}

QString trimEnd(const QString& s)
{
    int e = int(s.size());
    while (e > 0 && isKxWhiteSpace(s[e - 1]))
        --e;
    return s.left(e);
}

QString trimStart(const QString& s)
{
    int k = 0;
    while (k < s.size() && isKxWhiteSpace(s[k]))
        ++k;
    return s.mid(k);
}

AttributedText styledText(const QString& s)
{
    if (hasInlineStyles(s))
        return toDisplayWithStyling(s);
    AttributedText t = AttributedText::fromPlainText(s);
    applyWikiLinkSyntax(t);
    return t;
}

AttributedText convertedText(const QString& s) { return toDisplayWithStyling(s); }

AttributedText wholeText(const QString& s, std::initializer_list<const char*> attributions)
{
    AttributedText t = AttributedText::fromPlainText(s);
    if (!t.isEmpty())
        for (const char* a : attributions)
            t.addAttribution(namedAttr(QString::fromLatin1(a)), 0, t.length() - 1);
    return t;
}

NodeMetadata withBlockType(const char* blockType, std::initializer_list<QPair<QString, QVariant>> more = {})
{
    NodeMetadata md;
    md.setAttribution(node_keys::blockType, namedAttr(QString::fromLatin1(blockType)));
    for (const auto& [k, v] : more)
        md.set(k, v);
    return md;
}

bool isTableSeparatorLine(const QString& line)
{
    QString t = kxTrim(line);
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('|')))
        t.chop(1);
    const QStringList parts = t.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return false;
    for (const QString& p : parts) {
        const QString c = kxTrim(p);
        if (c.isEmpty() || !delimiterCellRe().match(c).hasMatch())
            return false;
    }
    return true;
}

QStringList splitTableRowCells(const QString& line)
{
    QString t = kxTrim(line);
    if (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('|')))
        t.chop(1);
    QStringList cells;
    QString cur;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\\') && i + 1 < t.size() && t[i + 1] == QLatin1Char('|')) {
            cur += QLatin1Char('|');
            ++i;
        } else if (c == QLatin1Char('|')) {
            cells << kxTrim(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    cells << kxTrim(cur);
    return cells;
}

AttributedText parseCellInline(const QString& cell) { return cell.isEmpty() ? AttributedText() : styledText(cell); }

std::optional<double> parseNumber(const QString& s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// One call's line loop.
class Reader {
public:
    Reader(const QString& markdown, const MarkdownReadOptions& options) : _options(options)
    {
        QString text = markdown;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        _lines = text.split(QLatin1Char('\n'));
        // The line feed that ends the last line starts no blank line of its own.
        if (_lines.size() > 1 && _lines.last().isEmpty())
            _lines.removeLast();
    }

    std::vector<NodePtr> run()
    {
        for (_i = 0; _i < _lines.size(); ++_i)
            visit();
        if (_inFence) {
            _out.push_back(para(wholeText(_fenceOpening, {"code_block", "code_fence_marker"})));
            for (const QString& l : _codeLines)
                _out.push_back(para(wholeText(l, {"code_block"})));
        }
        convertLegacyPrefixParagraphsToListTask(_out, _options.registries);
        if (_out.empty())
            _out.push_back(std::make_shared<ParagraphNode>(nid(), AttributedText()));
        return std::move(_out);
    }

private:
    QString nid() { return _options.newNodeId ? _options.newNodeId() : readerNodeId(); }

    NodePtr para(AttributedText text, NodeMetadata md = {})
    {
        return std::make_shared<ParagraphNode>(nid(), std::move(text), std::move(md));
    }
    void emptyLine() { _out.push_back(std::make_shared<ParagraphNode>(nid(), AttributedText(kReaderZws))); }

    void visit()
    {
        const QString& raw = _lines[_i];
        const bool hadZws = raw.contains(QChar(kZeroWidthSpace));
        const QString line = hadZws ? QString(raw).remove(QChar(kZeroWidthSpace)) : raw;
        const QString trimmed = kxTrim(line);
        // Every line pattern starts with a marker after optional white space: most lines
        // (plain paragraphs) skip them all.
        const char16_t lead = trimmed.isEmpty() ? u'\0' : trimmed[0].unicode();
        const bool listLead = lead == u'-' || lead == u'*' || lead == u'+';

        // 1. A line that held only U+200B keeps an empty line.
        if (!_inDetails && !_inFence && !_inMath && hadZws && trimmed.isEmpty()) {
            emptyLine();
            _contentSeen = true;
            _blankRun = 0;
            return;
        }
        // 2-3. Collapsible sections. A "<details" line inside an open fence or math block
        // belongs to that block.
        if (!_inFence && !_inMath && trimmed.startsWith(QLatin1String("<details"))) {
            _inDetails = true;
            _detailsOpen = trimmed.contains(QLatin1String("open"));
            _detailsBody.clear();
            _detailsTitle = _options.chineseUi ? QStringLiteral("点击展开详情") : QStringLiteral("Click to expand");
            return;
        }
        if (_inDetails) {
            if (trimmed == QLatin1String("</details>")) {
                _inDetails = false;
                _out.push_back(std::make_shared<KXCollapsibleBlockNode>(AttributedText(kxTrim(_detailsBody)), nid(),
                                                                        _detailsOpen, AttributedText(_detailsTitle),
                                                                        NodeMetadata()));
            } else if (const auto m = summaryRe().match(line); m.hasMatch()) {
                _detailsTitle = m.captured(1);
            } else {
                if (!_detailsBody.isEmpty())
                    _detailsBody += QLatin1Char('\n');
                _detailsBody += line;
            }
            return;
        }
        // 4. Aligned image in a <div> line.
        if (!_inFence && !_inMath && trimmed.toLower().startsWith(QLatin1String("<div"))
            && trimmed.toLower().endsWith(QLatin1String("</div>")) && readAlignedImage(trimmed))
            return;
        // 5. Blank lines: the first after content separates, each further one is kept.
        if (!_inFence && !_inMath) {
            if (isBlank(line)) {
                ++_blankRun;
                if (_contentSeen && _blankRun > 1)
                    emptyLine();
                return;
            }
            _contentSeen = true;
            _blankRun = 0;
        }
        // 6-7. Display math. Inside a code fence a "$$" line is code.
        if (!_inFence && lead == u'$' && latexFenceRe().match(line).hasMatch()) {
            if (_inMath) {
                const QString body = trimEnd(_mathLines.join(QLatin1Char('\n')));
                _out.push_back(para(AttributedText(body.isEmpty() ? kReaderZws : body),
                                    withBlockType("math_block", {{node_keys::kxBlockType, QStringLiteral("math_block")}})));
                _inMath = false;
            } else {
                _inMath = true;
            }
            _mathLines.clear();
            return;
        }
        if (_inMath) {
            _mathLines << line;
            return;
        }
        if (!_inFence) {
            // 8. Attachment line.
            if (const auto m = lead == u'[' ? attachmentLineRe().match(trimmed) : noMatch(); m.hasMatch()) {
                readAttachment(kxTrim(m.captured(1)), kxTrim(m.captured(2)));
                return;
            }
            // 9. Block reference.
            if (const auto m = lead == u'[' || lead == u'!' ? blockRefRe().match(trimmed) : noMatch(); m.hasMatch() && readBlockRef(m))
                return;
            // 10. Embed.
            if (const auto m = lead == u'!' ? embedRe().match(trimmed) : noMatch(); m.hasMatch()) {
                NodeMetadata md;
                md.set(QStringLiteral("embedTarget"), m.captured(1));
                _out.push_back(para(AttributedText(QStringLiteral("![[") + m.captured(1) + QStringLiteral("]]")), md));
                return;
            }
        }
        // 11-12. Code fences.
        if (lead == u'`' && fenceRe().match(line).hasMatch()) {
            if (_inFence) {
                closeFence();
            } else {
                _inFence = true;
                _fenceOpening = line;
                QString lang = trimStart(trimEnd(line));
                lang = kxTrim(lang.mid(3));
                _fenceLanguage = lang.isEmpty() ? std::nullopt : std::optional<QString>(lang);
                _codeLines.clear();
            }
            return;
        }
        if (_inFence) {
            _codeLines << line;
            return;
        }
        // 13. Table.
        if (line.contains(QLatin1Char('|')) && _i + 1 < _lines.size() && isTableSeparatorLine(_lines[_i + 1])
            && readTable(line))
            return;
        // 14. Whole-line image.
        if (const auto m = line.startsWith(QLatin1Char('!')) ? imageRe().match(line) : noMatch(); m.hasMatch()) {
            readImage(m.captured(1), m.captured(2));
            return;
        }
        // 15. Quote, with the quote lines directly after it.
        if (const auto m = lead == u'>' ? quoteRe().match(line) : noMatch(); m.hasMatch()) {
            QStringList quoteLines{m.captured(3)};
            while (_i + 1 < _lines.size()) {
                const QString next = QString(_lines[_i + 1]).remove(QChar(kZeroWidthSpace));
                const auto n = quoteRe().match(next);
                if (!n.hasMatch())
                    break;
                quoteLines << n.captured(3);
                ++_i;
            }
            const QString joined = quoteLines.join(QLatin1Char('\n'));
            _out.push_back(para(convertedText(joined.isEmpty() ? kReaderZws : joined), withBlockType("blockquote")));
            return;
        }
        // 16. A table-like line that is no table.
        if (lead == u'|') {
            _out.push_back(para(wholeText(line, {"table_line"})));
            return;
        }
        // 17. Rule.
        if ((lead == u'-' || lead == u'*' || lead == u'_') && hrRe().match(line).hasMatch()) {
            NodeMetadata md;
            md.set(node_keys::kxBlockType, QStringLiteral("hr"));
            _out.push_back(para(wholeText(kRuleText, {"hr_line"}), md));
            return;
        }
        // 18. Heading.
        if (const auto m = lead == u'#' ? headerRe().match(line) : noMatch(); m.hasMatch()) {
            const int level = int(m.capturedLength(1));
            AttributedText t = convertedText(m.captured(2));
            if (!t.isEmpty())
                t.addAttribution(headingBodyAttrForLevel(level), 0, t.length() - 1);
            NodeMetadata md;
            md.set(node_keys::kxHeadingLevel, level);
            _out.push_back(para(std::move(t), md));
            return;
        }
        // 19. Task; its trailing due comment becomes its reminder.
        if (const auto m = listLead ? taskRe().match(line) : noMatch(); m.hasMatch()) {
            QString body = m.captured(3);
            const QString id = nid();
            if (const auto due = findDueComment(body)) {
                body = body.left(due->cutAt);
                if (due->reminder && _options.registries)
                    _options.registries->setTaskReminder(id, due->reminder);
            }
            _out.push_back(std::make_shared<TaskNode>(id, styledText(body), kxTrim(m.captured(2)).toLower() == QLatin1String("x"),
                                                      int(m.capturedLength(1)) / 2));
            return;
        }
        // 20-21. List items.
        if (const auto m = listLead ? ulRe().match(line) : noMatch(); m.hasMatch()) {
            _out.push_back(std::make_shared<ListItemNode>(nid(), ListItemType::unordered, styledText(m.captured(2)),
                                                          int(m.capturedLength(1)) / 2));
            return;
        }
        if (const auto m = lead >= u'0' && lead <= u'9' ? olRe().match(line) : noMatch(); m.hasMatch()) {
            _out.push_back(std::make_shared<ListItemNode>(nid(), ListItemType::ordered, styledText(m.captured(3)),
                                                          int(m.capturedLength(1)) / 2));
            return;
        }
        // 22. Ordinary paragraph.
        _out.push_back(para(styledText(line)));
    }

    void closeFence()
    {
        const QString body = _codeLines.join(QLatin1Char('\n'));
        const QString text = body.isEmpty() ? kReaderZws : body;
        if (_fenceLanguage == QLatin1String("mermaid")) {
            _out.push_back(para(AttributedText(text),
                                withBlockType("diagram", {{node_keys::kxBlockType, QStringLiteral("diagram")},
                                                          {QStringLiteral("diagramLanguage"), QStringLiteral("mermaid")}})));
        } else {
            NodeMetadata md = withBlockType("code_block", {{node_keys::kxBlockType, QStringLiteral("code_block")}});
            if (_fenceLanguage)
                md.set(QStringLiteral("language"), *_fenceLanguage);
            _out.push_back(para(wholeText(text, {"code_block"}), md));
        }
        _inFence = false;
        _codeLines.clear();
        _fenceOpening.clear();
        _fenceLanguage.reset();
    }

    void readAttachment(QString name, const QString& address)
    {
        if (name.isEmpty()) {
            const QUrl url(address);
            const QString path = url.isValid() ? url.path() : QString();
            const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            name = segments.isEmpty() ? address : segments.last();
        }
        NodeMetadata md = withBlockType("asset_block", {{node_keys::kxBlockType, QStringLiteral("asset")},
                                                        {QStringLiteral("resource_id"), address},
                                                        {QStringLiteral("mime"), guessMimeFromName(name)}});
        _out.push_back(para(AttributedText(name.isEmpty() ? kReaderZws : name), md));
    }

    bool readBlockRef(const QRegularExpressionMatch& m)
    {
        const bool bang = m.captured(1) == QLatin1String("!");
        const QString title = m.captured(2);
        const QString blockId = m.captured(3);
        const QString query = m.captured(4);
        QString preview = QStringLiteral("snippet");
        if (!query.isEmpty()) {
            QString q = query;
            q.replace(QLatin1Char('+'), QLatin1Char(' '));
            const QUrlQuery parsed(q);
            if (parsed.hasQueryItem(QStringLiteral("preview")))
                preview = parsed.queryItemValue(QStringLiteral("preview"), QUrl::FullyDecoded);
        }
        if (blockId.isEmpty() && !(bang && !title.isEmpty() && !query.isEmpty()))
            return false;
        const QString refId = nid();
        NodeMetadata md = withBlockType("ref_block", {{node_keys::kxBlockType, QStringLiteral("ref_block")},
                                                      {QStringLiteral("ref_id"), refId},
                                                      {QStringLiteral("ref_mode"), bang ? QStringLiteral("embed") : QStringLiteral("reference")},
                                                      {QStringLiteral("target_note_id"), title}});
        if (!blockId.isEmpty())
            md.set(QStringLiteral("target_block_id"), blockId);
        md.set(QStringLiteral("ref_preview"), preview);
        md.set(QStringLiteral("target_title"), title);
        _out.push_back(para(AttributedText(title), md));
        return true;
    }

    bool readTable(const QString& line)
    {
        const QStringList header = splitTableRowCells(line);
        if (header.size() < 2)
            return false;
        const int cols = int(header.size());
        KXTableNode::Grid grid;
        auto row = [&](const QStringList& cells) {
            std::vector<AttributedText> r;
            for (int j = 0; j < cols; ++j)
                r.push_back(j < cells.size() ? parseCellInline(cells[j]) : AttributedText());
            grid.push_back(std::move(r));
        };
        row(header);
        int k = int(_i) + 2;
        for (; k < _lines.size(); ++k) {
            const QString& l = _lines[k];
            if (kxTrim(l).isEmpty() || !l.contains(QLatin1Char('|')) || fenceRe().match(l).hasMatch()
                || latexFenceRe().match(l).hasMatch())
                break;
            row(splitTableRowCells(l));
        }
        _out.push_back(std::make_shared<KXTableNode>(std::move(grid), nid()));
        _i = k - 1;
        return true;
    }

    NodePtr imageNode(const QString& address, std::optional<double> width, const QString& align)
    {
        NodeMetadata md;
        if (width)
            md.set(QStringLiteral("width"), *width);
        md.set(QStringLiteral("align"), align);
        return std::make_shared<ImageNode>(nid(), address, QString(), md);
    }

    void caption(const QString& imageId, const QString& text)
    {
        NodeMetadata md;
        md.set(node_keys::kxBlockType, QStringLiteral("image_caption"));
        md.set(QStringLiteral("_captionFor"), imageId);
        _out.push_back(para(AttributedText(text), md));
    }

    void readImage(QString alt, const QString& address)
    {
        static const QRegularExpression sepRe(QStringLiteral("[;\\x{FF1B}]"));
        std::optional<double> width;
        QString align = QStringLiteral("left");
        // The writer puts size and alignment into the alt of every image it writes.
        if (alt.contains(sepRe)) {
            QStringList kept;
            for (const QString& part : alt.split(sepRe)) {
                const QString p = kxTrim(part);
                if (p.isEmpty())
                    continue;
                if (const auto n = parseNumber(p)) {
                    width = n;
                } else if (p.toLower().startsWith(QLatin1String("align="))) {
                    const QString v = kxTrim(p.mid(6).section(QLatin1Char('='), 0, 0)).toLower();
                    align = v == QLatin1String("center") || v == QLatin1String("right") ? v : QStringLiteral("left");
                } else {
                    kept << part;
                }
            }
            alt = kept.join(QLatin1Char(';'));
        }
        const NodePtr image = imageNode(address, width, align);
        _out.push_back(image);
        int k = int(_i) + 1;
        while (k < _lines.size() && kxTrim(_lines[k]).isEmpty())
            ++k;
        if (k < _lines.size()) {
            const auto m = captionRe().match(kxTrim(_lines[k]));
            if (m.hasMatch()) {
                QString c = kxTrim(m.captured(1));
                if (c.isEmpty())
                    c = kxTrim(m.captured(2));
                if (!c.isEmpty()) {
                    caption(image->id(), c);
                    _i = k;
                    return;
                }
            }
        }
        if (!alt.isEmpty())
            caption(image->id(), alt);
    }

    bool readAlignedImage(const QString& trimmed)
    {
        const auto a = divAlignRe().match(trimmed);
        const auto m = divImageRe().match(trimmed);
        if (!a.hasMatch() || !m.hasMatch())
            return false;
        QString alt = m.captured(1);
        std::optional<double> width;
        if (alt.contains(QLatin1Char('|'))) {
            QStringList parts = alt.split(QLatin1Char('|'));
            if (const auto n = parseNumber(kxTrim(parts.last()))) {
                width = n;
                parts.removeLast();
                alt = parts.join(QLatin1Char('|'));
            }
        }
        const NodePtr image = imageNode(m.captured(2), width, a.captured(1).toLower());
        _out.push_back(image);
        if (!alt.isEmpty())
            caption(image->id(), alt);
        // Reading goes on after the line; blank-line counting sees it as content.
        _contentSeen = true;
        _blankRun = 0;
        return true;
    }

    const MarkdownReadOptions& _options;
    QStringList _lines;
    qsizetype _i = 0;
    std::vector<NodePtr> _out;

    bool _inDetails = false;
    bool _detailsOpen = false;
    QString _detailsTitle;
    QString _detailsBody;
    bool _inFence = false;
    QString _fenceOpening;
    std::optional<QString> _fenceLanguage;
    QStringList _codeLines;
    bool _inMath = false;
    QStringList _mathLines;
    bool _contentSeen = false;
    int _blankRun = 0;
};

} // namespace

bool hasInlineStyles(const QString& line)
{
    for (QChar c : line)
        switch (c.unicode()) {
        case u'$':
        case u'~':
        case u'<':
        case u'*':
        case u'`':
        case u'[':
            return true;
        default:
            break;
        }
    return false;
}

QString guessMimeFromName(const QString& name)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
    };
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return QStringLiteral("application/octet-stream");
    return types.value(name.mid(dot + 1).toLower(), QStringLiteral("application/octet-stream"));
}

std::vector<NodePtr> MarkdownReader::read(const QString& markdown, const MarkdownReadOptions& options)
{
    Reader reader(markdown, options);
    return reader.run();
}

} // namespace zn

#include "core/editor/codec/reload_selection_anchor.h"

#include <QStringList>

namespace zn {

namespace {

QList<NodePtr> bodyBlocks(const MutableDocument& document)
{
    QList<NodePtr> out;
    for (const auto& n : document.nodes())
        if (!isVirtualNodeId(n->id()))
            out << n;
    return out;
}

QString trimLeading(const QString& s)
{
    int k = 0;
    while (k < s.size() && s[k].isSpace())
        ++k;
    return s.mid(k);
}

} // namespace

ReloadAnchor captureReloadAnchor(const MutableDocument& document, const std::optional<DocumentSelection>& selection,
                                 bool hadFocus)
{
    ReloadAnchor a{selection, -1, hadFocus};
    if (selection) {
        const QList<NodePtr> body = bodyBlocks(document);
        for (qsizetype i = 0; i < body.size(); ++i)
            if (body[i]->id() == selection->base.nodeId) {
                a.caretBlockIndex = int(i);
                break;
            }
    }
    return a;
}

std::optional<DocumentPosition> clampReloadPosition(const MutableDocument& document, const DocumentPosition& position)
{
    const NodePtr node = document.nodeById(position.nodeId);
    if (!node)
        return std::nullopt;
    const int offset = position.textOffset();
    if (const auto* text = dynamic_cast<const TextNode*>(node.get())) {
        if (offset < 0)
            return DocumentPosition::text(position.nodeId, 0);
        if (offset <= text->text().length())
            return position;
        return DocumentPosition::text(position.nodeId, text->text().length());
    }
    if (offset >= 0)
        return DocumentPosition{position.nodeId, node->beginningPosition()};
    return position;
}

std::optional<DocumentSelection> resolveReloadSelection(const MutableDocument& document, int caretBlockIndex,
                                                        const std::optional<DocumentSelection>& selection)
{
    if (selection) {
        const auto base = clampReloadPosition(document, selection->base);
        const auto extent = clampReloadPosition(document, selection->extent);
        if (base && extent)
            return DocumentSelection{*base, *extent};
    }
    const QList<NodePtr> body = bodyBlocks(document);
    if (caretBlockIndex < 0 || body.isEmpty())
        return std::nullopt;
    const NodePtr& block = body[std::min<qsizetype>(caretBlockIndex, body.size() - 1)];
    return DocumentSelection::collapsed(DocumentPosition{block->id(), block->beginningPosition()});
}

QString normalizeMarkdownForLoopGuard(const QString& markdown)
{
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    bool inFence = false;
    for (QString& line : lines) {
        const QString lead = trimLeading(line);
        if (lead.startsWith(QLatin1String("```")) || lead.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        if (line == QStringLiteral("\u200B") || line == QLatin1String("<ZWSP>"))
            line.clear();
        if (lead.startsWith(QLatin1Char('|'))) {
            int e = int(line.size());
            while (e > 0 && (line[e - 1] == QLatin1Char(' ') || line[e - 1] == QLatin1Char('\t')))
                --e;
            line.truncate(e);
        }
    }
    QString out = lines.join(QLatin1Char('\n'));
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out + QLatin1Char('\n');
}

void ExternalEchoGuard::mark(const QString& markdown)
{
    _markdown = normalizeMarkdownForLoopGuard(markdown);
    _markedAtMs = _clock.nowMs();
}

bool ExternalEchoGuard::isOwnEcho(const QString& markdown)
{
    if (!_markdown)
        return false;
    if (_clock.nowMs() - _markedAtMs >= kWindowMs) {
        _markdown.reset();
        return false;
    }
    if (normalizeMarkdownForLoopGuard(markdown) != *_markdown)
        return false;
    _markdown.reset();
    return true;
}

} // namespace zn
